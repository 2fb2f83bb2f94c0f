/*
 * Recovers what stands before the word at the caret by moving one shared reader backwards, a
 * character at a time. A query first passes the typed word, then alternates SkipSeparator with
 * reading a name or operand until no separator follows. Text is rebuilt by inserting at the front,
 * since its letters arrive last to first. Each step starts on the character where the previous one
 * stopped, so the order of the calls matters and a reader already used no longer starts at the
 * caret.
 */
#include "PluginLib/PhpACBackParser.h"

#include "Lib/GRBase/reader.h"

#include <QChar>

#include <boost/make_shared.hpp>

#include <algorithm>

namespace TE {
namespace SyntaxParser {

namespace {

bool IsNameChar(wchar_t c)
{
    // QChar holds one 16-bit unit, so a wider character is refused before the cast could cut it
    // down to some unrelated letter.
    return c == L'_' || (c != 0 && c <= 0xFFFF && QChar(static_cast<ushort>(c)).isLetterOrNumber());
}

// A line feed is no blank: chains end at line ends.
bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

bool IsOneOf(wchar_t c, const std::wstring &set)
{
    return c != 0 && set.find(c) != std::wstring::npos;
}

// What may stand right before a separator for the chain to go on.
bool CanEndOperand(wchar_t c)
{
    return IsNameChar(c) || c == L')' || c == L']' || c == L'_';
}

} // namespace

BackReaderPtr MakeCaretReader(const IReader &document, const Base::CTextPoint &caret, int linesAbove)
{
    const Base::CTextPoint start(0, std::max(0, caret.y - std::max(0, linesAbove)));
    return boost::make_shared<CBackSimpleReader>(document.GetText(start, caret));
}

wchar_t CPhpACBackParser::SkipBlanks(IReader &reader)
{
    // Moves before it looks, so the character the reader stands on is passed over unseen. That
    // suits both a fresh reader and one standing on a blank.
    if (!reader.Next())
        return 0;
    wchar_t c = reader.GetChar();
    while (IsBlank(c)) {
        if (!reader.Next())
            return 0;
        c = reader.GetChar();
    }
    return c;
}

wchar_t CPhpACBackParser::SkipSeparator(IReader &reader, const std::wstring &separator)
{
    // Starts on the current character without moving. For "a -> b" and "->", with the reader on
    // the blank before b, it passes that blank, matches '>' and '-', passes the other blank and
    // returns 'a'. Blanks inside the separator are a mismatch, and so is a separator with nothing
    // before it.
    wchar_t c = reader.GetChar();
    if (IsBlank(c))
        c = SkipBlanks(reader);
    for (auto it = separator.rbegin(); it != separator.rend(); ++it) {
        if (c != *it || !reader.Next())
            return 0;
        c = reader.GetChar();
    }
    if (IsBlank(c))
        c = SkipBlanks(reader);
    return c;
}

// The reader must stand on the closer and, on success, is left on the matching opener. Only
// brackets of the closer's own kind are counted. Going back over "f(a(b))", depth rises to 2 at
// the inner ')', falls to 1 at the inner '(' and the next '(' ends the walk with text "(a(b)".
bool CPhpACBackParser::WalkBrackets(IReader &reader, wchar_t closer, std::wstring *text)
{
    const wchar_t opener = closer == L')' ? L'(' : L'[';
    if (!reader.Next())
        return false;
    int depth = 1;
    for (;;) {
        const wchar_t c = reader.GetChar();
        if (text)
            text->insert(text->begin(), c);
        if (c == closer) {
            ++depth;
        } else if (c == opener) {
            if (depth == 1)
                return true;
            --depth;
        }
        if (!reader.Next())
            return false;
    }
}

bool CPhpACBackParser::SkipBrackets(IReader &reader, wchar_t closer)
{
    return WalkBrackets(reader, closer, nullptr);
}

bool CPhpACBackParser::CollectBrackets(IReader &reader, wchar_t closer, std::wstring &text)
{
    return WalkBrackets(reader, closer, &text);
}

// Passes blanks and bracket groups until a name begins, then reads the name and returns the
// character before it. In "foo[1](2)" both groups are passed and the name is foo. A name that
// begins the text is still filled in although the result is 0, so a caller that needs the name
// must not take 0 for failure.
wchar_t CPhpACBackParser::WalkOperand(IReader &reader, std::wstring *name, std::wstring *brackets, bool *unbalanced)
{
    for (;;) {
        const wchar_t c = reader.GetChar();
        if (IsBlank(c)) {
            if (!reader.Next())
                break;
        } else if (IsNameChar(c)) {
            break;
        } else if (c == L')' || c == L']') {
            if (!WalkBrackets(reader, c, brackets)) {
                // Set only here, because the 0 returned looks the same as the one for a text that
                // simply ended.
                if (unbalanced)
                    *unbalanced = true;
                return 0;
            }
            if (!reader.Next())
                break;
        } else {
            return 0;
        }
    }
    // The last character of the name, when the loop found one (a text that ran out on
    // blanks or brackets gives an empty name).
    wchar_t c = reader.GetChar();
    if (name && IsNameChar(c))
        name->insert(name->begin(), c);
    if (!reader.Next())
        return 0;
    c = reader.GetChar();
    while (IsNameChar(c)) {
        if (name)
            name->insert(name->begin(), c);
        if (!reader.Next())
            return 0;
        c = reader.GetChar();
    }
    return c;
}

wchar_t CPhpACBackParser::SkipOperand(IReader &reader)
{
    return WalkOperand(reader, nullptr, nullptr);
}

wchar_t CPhpACBackParser::ReadOperand(IReader &reader, std::wstring &name)
{
    return WalkOperand(reader, &name, nullptr);
}

wchar_t CPhpACBackParser::ReadOperandWithBrackets(IReader &reader, std::wstring &name, std::wstring &brackets)
{
    return WalkOperand(reader, &name, &brackets);
}

wchar_t CPhpACBackParser::OpenChain(IReader &reader, const std::wstring &separator)
{
    // The callers use separator.back() once this has returned a character, which needs a separator
    // that is not empty.
    if (separator.empty())
        return 0;
    wchar_t c = SkipBlanks(reader);
    if (!c)
        return 0;
    // The word being typed (empty right after the separator).
    while (IsNameChar(c) && reader.Next())
        c = reader.GetChar();
    if (IsBlank(c))
        c = SkipBlanks(reader);
    // Only the last character is tested; SkipSeparator checks the whole separator later. "a>b"
    // with "->" passes here and fails there.
    return c == separator.back() ? c : 0;
}

std::vector<std::wstring> CPhpACBackParser::GetNameChain(const BackReaderPtr &readerPtr,
                                                         const std::wstring &separator,
                                                         const std::wstring &wordChars,
                                                         const std::wstring &nameChars)
{
    std::vector<std::wstring> names;
    if (!readerPtr)
        return names;
    IReader &reader = *readerPtr;
    wchar_t c = SkipBlanks(reader);
    if (!c)
        return names;
    // Has its own loop instead of OpenChain because wordChars widens the typed word: with "$" in
    // it, "$ba" is passed whole.
    while (IsNameChar(c) || IsOneOf(c, wordChars)) {
        if (!reader.Next())
            break;
        c = reader.GetChar();
    }
    wchar_t e = SkipSeparator(reader, separator);
    if (!e)
        return names;
    std::wstring name;
    for (;;) {
        if (!IsNameChar(e) && !IsOneOf(e, nameChars)) {
            // Anything else ends a name; only a separator lets the chain go on, so a
            // bracket ends it.
            if (name.empty())
                break;
            names.push_back(name);
            name.clear();
            e = SkipSeparator(reader, separator);
            if (!e)
                break;
            continue;
        }
        name.insert(name.begin(), e);
        // The text ended inside a name, which is complete as it stands and is kept.
        if (!reader.Next()) {
            if (!name.empty())
                names.push_back(name);
            break;
        }
        e = reader.GetChar();
    }
    return names;
}

// A mismatch after a separator discards the links already found, while a chain that merely stops
// keeps them. For "foo()->a[0]->b" and "->" the links are a as Name, then foo as Call; the start
// of the text makes c 0 and ends the loop.
ChainLinks CPhpACBackParser::ReadChain(const BackReaderPtr &readerPtr, const std::wstring &separator, ChainForm form)
{
    ChainLinks links;
    if (!readerPtr)
        return links;
    IReader &reader = *readerPtr;
    wchar_t c = OpenChain(reader, separator);
    while (c != 0 && c == separator.back()) {
        const wchar_t k = SkipSeparator(reader, separator);
        if (!k)
            return {};
        // WalkOperand returns 0 at once on the colon itself, so the loop ends after this link is
        // added.
        const bool colon = form == ChainForm::Access && k == L':';
        if (!CanEndOperand(k) && !colon)
            return {};
        std::wstring name;
        std::wstring brackets;
        bool unbalanced = false;
        c = WalkOperand(reader, &name, form == ChainForm::CallsWithArguments ? &brackets : nullptr, &unbalanced);
        // A bracket group that never opens is a mismatch like any other, not an empty
        // call.
        if (unbalanced)
            return {};
        // Without this a blank before the operand, as in "x-> a->b", would hide the next separator
        // from the loop condition.
        if (IsBlank(c))
            c = SkipBlanks(reader);
        SChainLink link;
        if (colon) {
            // The colon is no operand: the link stays empty and the chain ends here.
            link.kind = SChainLink::Arguments;
        } else if (form == ChainForm::CallsWithArguments && k == L')' && !IsNameChar(c)) {
            // In "= Foo(1)->b" the character before the name is '=', so the link carries "(1". In
            // "new Foo(1)->b" it is a letter, and the link is a Call named Foo.
            link.text = brackets;
            link.kind = SChainLink::Arguments;
        } else {
            link.text = name;
            link.kind = k == L')' ? SChainLink::Call : SChainLink::Name;
        }
        links.push_back(link);
    }
    return links;
}

ChainLinks CPhpACBackParser::GetCallChain(const BackReaderPtr &reader, const std::wstring &separator)
{
    return ReadChain(reader, separator, ChainForm::Calls);
}

ChainLinks CPhpACBackParser::GetCallChainWithArguments(const BackReaderPtr &reader, const std::wstring &separator)
{
    return ReadChain(reader, separator, ChainForm::CallsWithArguments);
}

ChainLinks CPhpACBackParser::GetAccessChain(const BackReaderPtr &reader, const std::wstring &separator)
{
    return ReadChain(reader, separator, ChainForm::Access);
}

std::wstring CPhpACBackParser::ParseBackward(const BackReaderPtr &readerPtr, const std::wstring &separator)
{
    if (!readerPtr)
        return {};
    IReader &reader = *readerPtr;
    wchar_t c = OpenChain(reader, separator);
    if (!c)
        return {};
    // The expression ends where the separator begins.
    const Base::CTextPoint last = reader.GetPos();
    // The reader is on the separator's last character: for "->" at column 6 the end is 6 - 2 + 1 =
    // 5.
    const Base::CTextPoint end(std::max(0, last.x - static_cast<int>(separator.size()) + 1), last.y);
    while (c == separator.back()) {
        const wchar_t k = SkipSeparator(reader, separator);
        if (!k || !CanEndOperand(k))
            return {};
        c = SkipOperand(reader);
        if (IsBlank(c))
            c = SkipBlanks(reader);
    }
    // An operand without "$" that begins the text also ends up here, since no character stands
    // before it.
    if (!c)
        return {};
    // The "$" belongs to the expression; another character lies outside it, so the reader goes
    // back one step towards the caret.
    if (c != L'$')
        reader.Prev();
    return reader.GetText(reader.GetPos(), end);
}

} // namespace SyntaxParser
} // namespace TE
