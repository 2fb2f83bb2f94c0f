/*
 * Holds the text helpers the template-tag convertors work with and the map that finds a convertor
 * by tag name. The helpers take arguments as raw PHP source, quotes included, and reduce them to
 * plain text, flags, key and value pairs or a file path. They report no errors: input they cannot
 * read gives an empty result or leaves the output as it was.
 */
#include "WPFuncConvertor.h"

#include <QFileInfo>
#include <QString>

#include <locale>

namespace TE {
namespace Inkwell {

namespace {

bool IsBlank(wchar_t c)
{
    // Blanks are judged by the global C++ locale.
    return std::use_facet<std::ctype<wchar_t>>(std::locale()).is(std::ctype_base::space, c);
}

std::wstring Trimmed(const std::wstring &text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

bool IsQuote(wchar_t c)
{
    return c == L'\'' || c == L'"';
}

} // namespace

std::wstring CWPFuncConvertor::GetStringArg(const std::wstring &argument)
{
    // Too short to hold a pair of quotes, so it counts as empty.
    if (argument.size() < 2)
        return std::wstring();
    std::wstring text = Trimmed(argument);
    if (text.compare(0, 3, L"__(") == 0) {
        // The translated string's quotes are gone with the call: stripping quotes again
        // would cut one that ends the string itself ("Say \"hi\"").
        text.erase(0, 3);
        UnwrapTranslateCall(text);
        return text;
    }
    // Each end is checked by itself, so unquoted text such as true comes back unchanged.
    if (!text.empty() && IsQuote(text.front()))
        text.erase(0, 1);
    if (!text.empty() && IsQuote(text.back()))
        text.pop_back();
    return text;
}

void CWPFuncConvertor::UnwrapTranslateCall(std::wstring &text)
{
    // For "'Read \'more\'', 'inkwell')" the bracket and the opening quote go, the two escaped
    // quotes are stepped over, and the cut falls at the next one, leaving "Read \'more\'" with its
    // backslashes.
    text = Trimmed(text);
    if (!text.empty() && text.back() == L')')
        text.pop_back();
    if (!text.empty() && IsQuote(text.front())) {
        const wchar_t quote = text.front();
        text.erase(0, 1);
        size_t at = 0;
        // The at > 0 test covers an empty string, whose closing quote is at index 0 with nothing
        // before it.
        while ((at = text.find(quote, at)) != std::wstring::npos && at > 0 && text[at - 1] == L'\\')
            ++at;
        if (at != std::wstring::npos)
            text.resize(at);
        return;
    }
    // An unquoted first argument ends at the first comma: "$title, 'inkwell'" gives "$title".
    const size_t comma = text.find(L',');
    if (comma != std::wstring::npos)
        text.resize(comma);
}

bool IsTrue(const std::wstring &value)
{
    const std::wstring text = Trimmed(value);
    return text == L"1" || ToLower(text) == L"true";
}

void ParseQueryArgs(const std::wstring &argument, WPQueryArgs &args)
{
    std::wstring text = Trimmed(argument);
    if (text.empty() || !IsQuote(text.front()))
        return;
    text.erase(0, 1);
    if (!text.empty() && IsQuote(text.back()))
        text.pop_back();

    size_t start = 0;
    // Each round takes one pair and moves past its "&". 'Show_Count=1&depth=' stores show_count as
    // "1" and depth as an empty value.
    while (start < text.size()) {
        const size_t eq = text.find(L'=', start);
        std::wstring key;
        std::wstring value;
        size_t next = text.size();
        if (eq == std::wstring::npos) {
            // No "=" is left, so the whole rest becomes a key with an empty value and the loop
            // ends.
            key = Trimmed(text.substr(start));
        } else {
            key = Trimmed(text.substr(start, eq - start));
            // A pair with nothing before "=" is kept under a key that includes the "=" itself:
            // "=5" is stored as "=".
            if (key.empty())
                key = text.substr(start, eq - start + 1);
            const size_t amp = text.find(L'&', eq + 1);
            const size_t valueEnd = amp == std::wstring::npos ? text.size() : amp;
            value = Trimmed(text.substr(eq + 1, valueEnd - eq - 1));
            if (amp != std::wstring::npos)
                next = amp + 1;
        }
        args.emplace(ToLower(key), value);
        start = next;
    }
}

std::wstring ToUpper(const std::wstring &text)
{
    std::wstring upper = text;
    // Converts character by character in the global locale, so the length stays the same; ToLower
    // goes through QString and does not depend on that locale.
    std::use_facet<std::ctype<wchar_t>>(std::locale()).toupper(&upper[0], &upper[0] + upper.size());
    return upper;
}

std::wstring ToLower(const std::wstring &text)
{
    return QString::fromStdWString(text).toLower().toStdWString();
}

std::wstring NormalizePath(const std::wstring &path)
{
    std::wstring normal = path;
    if (!normal.empty() && normal.back() == L'/')
        normal.pop_back();
    return normal;
}

std::wstring ResolveIncludePath(const std::wstring &themeFolder, const std::wstring &argument)
{
    if (themeFolder.empty() || argument.empty())
        return std::wstring();
    // The added "/" is what the first round cuts off, so the theme folder itself is tried first.
    // For "/site/themes/a" and "header.php" the tries are /site/themes/a/header.php,
    // /site/themes/header.php, /site/header.php and /header.php; then no slash is left and the
    // result is empty.
    std::wstring base = NormalizePath(themeFolder) + L'/';
    std::wstring rel = NormalizePath(argument);
    if (rel.empty() || rel.front() != L'/')
        rel.insert(rel.begin(), L'/');
    for (;;) {
        const size_t slash = base.rfind(L'/');
        if (slash == std::wstring::npos)
            return std::wstring();
        base.resize(slash);
        const QFileInfo file(QString::fromStdWString(base + rel));
        // A folder of the same name does not count, and the search goes on upwards.
        if (file.exists() && !file.isDir())
            return file.canonicalFilePath().toStdWString();
    }
}

CWPConvertorMap::CWPConvertorMap(IWPThemeEngine *engine)
    : m_convertors(CreateFuncConvertors(engine))
{
    // m_byName holds plain pointers into objects owned by m_convertors, so both must live
    // together. emplace keeps the first convertor when two claim the same name.
    for (const auto &convertor : m_convertors)
        for (const std::wstring &name : convertor->GetFuncNames())
            m_byName.emplace(name, convertor.get());
}

CWPFuncConvertor *CWPConvertorMap::Find(const std::wstring &name) const
{
    const auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second;
}

std::vector<std::wstring> CWPConvertorMap::GetNames() const
{
    // The names come out sorted and without repeats, as the map keeps them.
    std::vector<std::wstring> names;
    names.reserve(m_byName.size());
    for (const auto &entry : m_byName)
        names.push_back(entry.first);
    return names;
}

} // namespace Inkwell
} // namespace TE
