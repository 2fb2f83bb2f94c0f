// Ready-made markup: elements with their standard child, document types and skeletons,
// XSL pieces, comments, pictures, and placeholder text.
#include "Plugins/Expando/ZCEngine.h"

#include <QString>

#include <cstdlib>

namespace TE {
namespace Expando {

namespace {

// One further level of indentation inside a template.
const std::wstring T = L"\t";
const std::wstring XDECL = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// This and TITLE end with their own line break, so whatever follows them has to begin with its
// indentation.
const std::wstring HEQUIV = L"<meta http-equiv=\"Content-Type\" content=\"text/html;charset=UTF-8\" />\n";
const std::wstring TITLE = L"<title>Document</title>\n";
const std::wstring XHTMLNS = L"http://www.w3.org/1999/xhtml";
const std::wstring XSLTNS = L"http://www.w3.org/1999/XSL/Transform";
const std::wstring D4T = L"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                         L"\"http://www.w3.org/TR/html4/loose.dtd\">";
const std::wstring D4S = L"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">";
const std::wstring DXT = L"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                         L"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">";
const std::wstring DXS = L"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                         L"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">";
const std::wstring DXXS = L"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                          L"\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">";

// Lowercases by Unicode rules whatever the C locale is, so names and flags can be compared with
// lower-case literals.
std::wstring Lower(const std::wstring &text)
{
    return QString::fromStdWString(text).toLower().toStdWString();
}

// Raises the first character and leaves the rest as it is. An empty word stays empty.
std::wstring Capitalised(const std::wstring &word)
{
    QString text = QString::fromStdWString(word);
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text.toStdWString();
}

// The empty test comes first because back() must not be called on an empty string.
bool EndsWith(const std::wstring &text, wchar_t c)
{
    return !text.empty() && text.back() == c;
}

} // namespace

std::wstring CZCEngine::GetChildTemplate(const std::wstring &name, const std::wstring &I) const
{
    const std::wstring n = Lower(name);
    // Outside XSL mode "choose" matches none of the later cases either and ends with the empty
    // result.
    if (xslMode && n == L"choose")
        return L"<xsl:choose>\n" + I + T + L"<xsl:when test=\"\"></xsl:when>\n" + I + T
            + L"<xsl:otherwise></xsl:otherwise>\n" + I + L"</xsl:choose>";
    // The tag is written from the lowercased name, so "OL" gives "<ol>".
    if (n == L"ul" || n == L"ol")
        return L"<" + n + L">\n" + I + T + L"<li></li>\n" + I + L"</" + n + L">";
    if (n == L"dl")
        return L"<dl>\n" + I + T + L"<dt></dt>\n" + I + T + L"<dd></dd>\n" + I + L"</dl>";
    if (n == L"table")
        return L"<table>\n" + I + T + L"<tr>\n" + I + T + T + L"<td></td>\n" + I + T + L"</tr>\n" + I + L"</table>";
    if (n == L"tr")
        return L"<tr>\n" + I + T + L"<td></td>\n" + I + L"</tr>";
    if (n == L"map")
        return L"<map name=\"\">\n" + I + T + L"<area shape=\"\" coords=\"\" href=\"\" alt=\"\" />\n" + I + L"</map>";
    if (n == L"select")
        return L"<select name=\"\" id=\"\">\n" + I + T + L"<option value=\"\"></option>\n" + I + L"</select>";
    if (n == L"optgroup")
        return L"<optgroup>\n" + I + T + L"<option value=\"\"></option>\n" + I + L"</optgroup>";
    if (n == L"colgroup")
        return L"<colgroup>\n" + I + T + L"<col />\n" + I + L"</colgroup>";
    if (n == L"pic" || n == L"picture")
        return L"<picture>\n" + I + T + L"<source srcset=\"\" />\n" + I + T + L"<img src=\"\" alt=\"\" />\n" + I
            + L"</picture>";
    return std::wstring();
}

// Returns the markup before and after the content, and two empty strings when nothing built in
// matches. An element without room for content has its whole markup in the first half. The parser
// must hold the tree that node belongs to. For placeholder text the call also changes state: it
// clears firstPlaceholderText, so the order in which nodes are written matters.
std::pair<std::wstring, std::wstring> CZCEngine::GetBuiltinSnippet(int node,
                                                                   const std::wstring &name,
                                                                   const std::wstring &I)
{
    CZCTree &tree = m_pParser->tree;
    const SZCNode &n = tree[node];
    const std::wstring lname = Lower(name);
    const std::wstring flag = Lower(n.flag);
    // Starts at the title line, because the callers have already written the charset line with its
    // line break. It ends with the indentation for the first line of the body's content.
    const std::wstring BODYSTART = I + T + TITLE + I + L"</head>\n" + I + L"<body>\n" + I + T;
    const std::wstring HTMLEND = L"\n" + I + L"</body>\n" + I + L"</html>";

    // The names are compared whole, so "!!!4t" does not stop here and the order of these tests is
    // free.
    if (lname == L"!!!")
        return {xslMode ? XDECL : L"<!DOCTYPE html>", std::wstring()};
    if (lname == L"xsl") {
        // Without a flag this is the stylesheet's root, whose content goes between the two halves.
        if (flag.empty())
            return {XDECL + L"\n<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"" + XSLTNS + L"\">\n",
                    L"</xsl:stylesheet>"};
        if (flag == L"when")
            return {L"<xsl:when test=\"\"></xsl:when>", std::wstring()};
        // Any other flag becomes the element name, written as typed and not lowercased: the flag
        // "sort" gives "<xsl:sort></xsl:sort>".
        return {L"<xsl:" + n.flag + L"></xsl:" + n.flag + L">", std::wstring()};
    }
    if (lname == L"!!!4t")
        return {D4T, std::wstring()};
    if (lname == L"!!!4s")
        return {D4S, std::wstring()};
    if (lname == L"!!!xt")
        return {DXT, std::wstring()};
    if (lname == L"!!!xs")
        return {DXS, std::wstring()};
    if (lname == L"!!!xxs")
        return {DXXS, std::wstring()};
    if (lname == L"doc")
        return {L"<html>\n<head>\n" + I + T + L"<meta charset=\"UTF-8\" />\n" + I + T + TITLE + L"</head>\n<body>\n" + I + T,
                L"\n" + I + L"</body>\n</html>\n"};
    if (lname == L"doc4")
        return {L"<html>\n<head>\n" + I + T + HEQUIV + I + T + TITLE + L"</head>\n<body>\n" + I + T,
                L"\n" + I + L"</body>\n</html>\n"};
    if (lname == L"c")
        return {L"<!-- " + n.text + L" -->", std::wstring()};
    if (lname == L"cc") {
        if (flag == L"ie")
            return {L"<!--[if IE]>\n" + I + L"\n", I + L"<![endif]-->"};
        // The extra "<!-->" ends the comment for browsers that don't know conditional comments, so
        // they show the content. The second half hides the closing mark from them in a comment of
        // its own.
        if (flag == L"noie")
            return {L"<!--[if !IE]><!-->\n" + I + T + L"\n", I + L"<!--<![endif]-->"};
        if (flag == L"ie6")
            return {L"<!--[if lte IE 6]>\n" + I + T + L"\n", I + L"<![endif]-->"};
        return {};
    }
    // This tests the node's own name, while the other cases test the name passed in.
    if (Lower(n.name) == L"ri") {
        if (flag == L"art" || flag == L"a")
            return {L"<picture>\n" + I + T + L"<source media=\"(min - width:)\" srcset=\"\" />\n" + I + T
                        + L"<img src=\"\" alt=\"\" />\n",
                    I + L"</picture>"};
        if (flag == L"type" || flag == L"t")
            return {L"<picture>\n" + I + T + L"<source srcset=\"\" type=\"image/\" />\n" + I + T
                        + L"<img src=\"\" alt=\"\" />\n",
                    I + L"</picture>"};
        return {};
    }
    if (lname == L"html") {
        // Ends with the indentation for the charset line, which each variant then adds before
        // BODYSTART.
        const std::wstring head = L"\n" + I + L"<head>\n" + I + T;
        // Begins with a line break because a document type always stands before it.
        const std::wstring xmlHtml = L"\n" + I + L"<html xmlns=\"" + XHTMLNS + L"\" xml:lang=\"en\">";
        // This variant gives the bare root element, with no document type, head or body.
        if (flag == L"xml")
            return {L"<html xmlns=\"" + XHTMLNS + L"\">", L"</html>"};
        if (flag == L"4t")
            return {D4T + L"\n" + I + L"<html lang=\"en\">" + head + HEQUIV + BODYSTART, HTMLEND};
        if (flag == L"4s")
            return {D4S + L"\n" + I + L"<html lang=\"en\">" + head + HEQUIV + BODYSTART, HTMLEND};
        if (flag == L"xt")
            return {DXT + xmlHtml + head + HEQUIV + BODYSTART, HTMLEND};
        if (flag == L"xs")
            return {DXS + xmlHtml + head + HEQUIV + BODYSTART, HTMLEND};
        if (flag == L"xxs")
            return {DXXS + xmlHtml + head + HEQUIV + BODYSTART, HTMLEND};
        if (flag == L"5")
            return {L"<!DOCTYPE HTML>\n" + I + L"<html lang=\"en-US\">" + head + L"<meta charset=\"UTF-8\">\n" + BODYSTART,
                    HTMLEND};
        return {};
    }
    if (lname == L"!")
        return {L"<!DOCTYPE HTML>\n" + I + L"<html lang=\"en-US\">\n<head>\n" + I + T + L"<meta charset=\"UTF-8\">\n" + I + T
                    + TITLE + I + L"</head>\n" + I + L"<body>\n" + I + T,
                L"\n" + I + L"</body>\n" + I + L"</html>"};

    // Placeholder text: "lorem", then a language and a word count.
    if (lname.find(L"lorem") == std::wstring::npos)
        return {};
    std::wstring language;
    // Reading goes on after the five letters of "lorem", first letters and then digits.
    // "loremru10" gives the language "ru" and the count 10; "lorem" gives no language and no
    // digits, hence 30 words.
    size_t at = 5;
    while (at < lname.size() && QChar::isLetter(uint(lname[at])))
        language += lname[at++];
    std::wstring digits;
    while (at < lname.size() && lname[at] >= L'0' && lname[at] <= L'9')
        digits += lname[at++];
    const int count = digits.empty() ? 30 : ParseDecimal(digits);
    // The word count falls under the same limit as the number of elements. Testing it before any
    // text is made stops a huge number without the work; a count equal to the limit still passes.
    if (count > m_nMaxElements)
        throw SZCTooLarge();
    // The flag is passed on and then cleared, so a later placeholder in the same run does not
    // start with the well-known opening words again.
    const std::wstring text = GeneratePlaceholderText(language, count, firstPlaceholderText);
    firstPlaceholderText = false;

    std::wstring cls;
    for (const auto &attribute : n.attributes) {
        // The attribute's name is numbered before it is compared, and case does not matter. The
        // first class found is used; other attributes do not reach the placeholder's element.
        if (QString::fromStdWString(ApplyNumbering(attribute.first)).compare(QLatin1String("class"), Qt::CaseInsensitive) == 0) {
            cls = L" class=\"" + ApplyNumbering(attribute.second) + L"\"";
            break;
        }
    }
    // The wrapper depends on the parent. Directly under the root the text gets a div, under a ul
    // an li. Under any other parent that is not repeated it gets a span. Without a parent the name
    // is empty and the count is 1, which also gives a span.
    const int parent = tree.Parent(node);
    const std::wstring parentName = parent >= 0 ? tree[parent].name : std::wstring();
    const int parentCount = parent >= 0 ? tree[parent].repeatCount : 1;
    if (parentName == L"root")
        return {L"<div" + cls + L">" + text + L"</div>", std::wstring()};
    if (parentName == L"ul")
        return {L"<li" + cls + L">" + text + L"</li>", std::wstring()};
    // Under a repeated parent, such as p*3, the text is written bare so that each copy holds just
    // its words. A class still needs an element to carry it, so then the span stays.
    if (parentCount == 1 || !cls.empty())
        return {L"<span" + cls + L">" + text + L"</span>", std::wstring()};
    return {text, std::wstring()};
}

// --- placeholder text ---------------------------------------------------------------------

std::wstring CZCEngine::GeneratePlaceholderText(const std::wstring &language, int count, bool first) const
{
    // Latin serves for an empty language and for any that is neither "ru" nor "sp".
    const std::vector<std::wstring> *firstWords = &latinFirst;
    const std::vector<std::wstring> *pool = &latinPool;
    if (language == L"ru") {
        firstWords = &russianFirst;
        pool = &russianPool;
    } else if (language == L"sp") {
        firstWords = &spanishFirst;
        pool = &spanishPool;
    }
    std::vector<std::wstring> words;
    int counter = 0;
    // The opening words form the first sentence. The count is tested first because the lines below
    // index the first and the last word, which do not exist for a count of 0.
    if (first && count > 0) {
        const int take = std::min(count, int(firstWords->size()));
        words.assign(firstWords->begin(), firstWords->begin() + take);
        // The comma goes after the fifth word. With six or more words that is not the last one, so
        // it cannot meet the full stop added below.
        if (take >= 6)
            words[4] += L",";
        words[0] = Capitalised(words[0]);
        words[size_t(take - 1)] += L".";
        counter = take;
    }
    while (counter < count) {
        // A sentence has 2 to 29 words, cut to what is still wanted. With 22 words left and a draw
        // of 25 it has 22, so the last sentence may be a single word.
        const int n = std::min(std::rand() % 28 + 2, count - counter);
        std::vector<std::wstring> sentence = PickWords(*pool, n);
        // Commas come before the end mark. They are not put on the last word, so the mark does not
        // follow a comma.
        InsertCommas(sentence);
        sentence[0] = Capitalised(sentence[0]);
        // The full stop stands twice among the four marks, so about half the sentences end with
        // it.
        sentence.back() += std::wstring(1, L"?!.."[std::rand() % 4]);
        words.insert(words.end(), sentence.begin(), sentence.end());
        // Counts the words asked for, not those received, so the loop ends even when the pool is
        // too small to fill a sentence.
        counter += n;
    }
    std::wstring out;
    for (const std::wstring &word : words) {
        if (!out.empty())
            out += L" ";
        out += word;
    }
    return out;
}

// Draws entries at random without using one twice in the same sentence. Words come out in the
// order drawn, and there may be fewer than n.
std::vector<std::wstring> CZCEngine::PickWords(const std::vector<std::wstring> &pool, int n) const
{
    std::vector<int> drawn;
    const int range = int(pool.size()) - 1;
    // The second condition ends the loop once each index in the range has been drawn; without it
    // the search for a new one would go on forever. With n at 5 and a range of 3 the result has
    // three words. It also keeps the remainder below from dividing by zero when the range is 0.
    while (int(drawn.size()) < n && int(drawn.size()) < range) {
        const int index = std::rand() % range;
        if (std::find(drawn.begin(), drawn.end(), index) == drawn.end())
            drawn.push_back(index);
    }
    std::vector<std::wstring> words;
    for (int index : drawn)
        words.push_back(pool[size_t(index)]);
    return words;
}

// Adds commas at random places, with the number of tries depending on the sentence's length.
void CZCEngine::InsertCommas(std::vector<std::wstring> &sentence)
{
    const int w = int(sentence.size());
    // A single word would make the divisor w - 1 below zero.
    if (w < 2)
        return;
    // The tries are 1 to 3 for two or three words, 0 or 1 for up to six, 0 to 2 for up to twelve,
    // and 1 to 3 beyond that.
    int attempts = 0;
    if (w <= 3)
        attempts = std::rand() % 3 + 1;
    else if (w <= 6)
        attempts = std::rand() % 2;
    else if (w <= 12)
        attempts = std::rand() % 3;
    else
        attempts = std::rand() % 3 + 1;
    for (int i = 0; i < attempts; ++i) {
        // The index runs from 0 to w - 2, which leaves out the last word.
        std::wstring &word = sentence[size_t(std::rand() % (w - 1))];
        // Two tries may hit the same word. The second then changes nothing, so there can be fewer
        // commas than tries.
        if (!EndsWith(word, L','))
            word += L",";
    }
}

} // namespace Expando
} // namespace TE
