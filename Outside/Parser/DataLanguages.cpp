/*
 * Colours JSON, XML and SQL one token at a time. Each language is a CLangSystem made of states: a
 * state takes a token, puts it into a region of some kind and returns the state for the next
 * token, while Flush ends the region being gathered. Quoted texts and numbers are states shared by
 * the languages; a system enters them through Open and they leave through m_pAfter, which the
 * system's constructor sets. What the current state alone does not tell at a line start, such as
 * JSON's nesting, goes through SaveExtra and RestoreExtra as a string.
 */
#include "Outside/Parser/DataLanguages.h"

#include "Outside/Parser/LangBase.h"
#include "Outside/Parser/ParseDriver.h"

#include <QChar>

namespace TE {
namespace SyntaxParser {

namespace {

// True when no blanks were skipped before the token, so it touches what stands before it. A token
// at column 0 passes as well; a caller to whom the line start matters has to test x itself. A line
// end does not count, which is what makes numbers, names and variables stop there.
bool Adjacent(const CToken &token)
{
    return token.m_ptSpaceStart == token.m_ptStart && token.GetType() != LineEnd;
}

bool IsDigitChar(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

bool IsHexChar(wchar_t c)
{
    return IsDigitChar(c) || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

bool IsExponentMark(wchar_t c)
{
    return c == L'e' || c == L'E';
}

// Digits, optionally followed by an exponent mark and its digits ("12", "5e", "5e10").
bool IsDecimalPiece(const std::wstring &text)
{
    size_t i = 0;
    while (i < text.size() && IsDigitChar(text[i]))
        ++i;
    // At least one digit must come first, so "e5" is a word and not a number.
    if (i == 0)
        return false;
    if (i == text.size())
        return true;
    if (!IsExponentMark(text[i]))
        return false;
    // A mark with nothing behind it passes, because the sign of an exponent comes as a token of
    // its own: "5e-3" arrives as "5e", "-", "3".
    for (++i; i < text.size(); ++i) {
        if (!IsDigitChar(text[i]))
            return false;
    }
    return true;
}

// "0x1F" or "0b101".
bool IsRadixNumber(const std::wstring &text)
{
    // The prefix alone is no number: "0x" has two characters and fails here, "0x1" passes.
    if (text.size() < 3 || text[0] != L'0')
        return false;
    const bool hex = text[1] == L'x' || text[1] == L'X';
    const bool bin = text[1] == L'b' || text[1] == L'B';
    if (!hex && !bin)
        return false;
    for (size_t i = 2; i < text.size(); ++i) {
        if (hex ? !IsHexChar(text[i]) : (text[i] != L'0' && text[i] != L'1'))
            return false;
    }
    return true;
}

// Named ahead because the two states point at each other: the body goes to its tail after an
// escape, and the tail goes back to the body.
class CQuotedState;

// The one token after a backslash or the second quote of a doubled one: it belongs to
// the quoted text whatever it is.
class CQuoteTailState : public CLangState
{
public:
    CQuoteTailState(CLangSystem *system, CQuotedState *body, ISynRegion *kind)
        : CLangState(system)
        , m_pBody(body)
        , m_pKind(kind)
    {}
    CState *Process(const CToken &token) override;

private:
    CQuotedState *m_pBody;
    ISynRegion *m_pKind;
};

// A quoted text, quotes included, running over lines up to the closing quote. A
// backslash (where allowed) keeps the next character inside; so does a doubled quote
// (where allowed).
class CQuotedState : public CLangState
{
public:
    // Bits that can be combined. SQL strings use BackslashEscapes | DoubledQuotes (3), JSON
    // strings only 1, SQL's backquoted names only 2, and the quotes inside an XML declaration only
    // 4, where neither escape holds.
    enum
    {
        BackslashEscapes = 1,
        DoubledQuotes = 2,
        // The quoted text is part of a larger region that goes on after it.
        InsideRegion = 4
    };

    CQuotedState(CLangSystem *system, wchar_t quote, ISynRegion *kind, int rules)
        : CLangState(system)
        , m_cQuote(quote)
        , m_pKind(kind)
        , m_nRules(rules)
    {
        // The tail only stores the pointer it gets here, so it does not matter that this object is
        // still being built.
        m_pTail = system->AddStateOf(new CQuoteTailState(system, this, kind));
    }

    // Puts the opening quote and returns the state for what follows it.
    CState *Open(const CToken &token)
    {
        // A quoted text of its own must not run together with what was gathered before it; inside
        // a larger region the quote has to join what is pending.
        if (!(m_nRules & InsideRegion))
            m_pLang->Flush();
        m_pLang->Put(token, m_pKind);
        return this;
    }

    CState *Process(const CToken &token) override
    {
        // Put comes before the tests, so the closing quote, the backslash and the first quote of a
        // doubled pair all belong to the region.
        m_pLang->Put(token, m_pKind);
        if (IsChar(token, m_cQuote)) {
            // The next character tells a doubled quote from a closing one. In 'it''s' the quote
            // after "it" sees another quote and goes to the tail, which takes the second one
            // unread; the quote after "s" sees none and closes the text.
            if ((m_nRules & DoubledQuotes) && m_pLang->Peek(token, 1) == std::wstring(1, m_cQuote))
                return m_pTail;
            if (!(m_nRules & InsideRegion))
                m_pLang->Flush();
            return m_pAfter;
        }
        if ((m_nRules & BackslashEscapes) && IsChar(token, L'\\'))
            return m_pTail;
        return this;
    }

    // Where the closing quote leads.
    CState *m_pAfter = nullptr;

private:
    wchar_t m_cQuote;
    ISynRegion *m_pKind;
    int m_nRules;
    CQuoteTailState *m_pTail = nullptr;
};

CState *CQuoteTailState::Process(const CToken &token)
{
    // The tokenizer skips blanks: a backslash before a blank keeps only the blank.
    if (token.m_ptSpaceStart != token.m_ptStart)
        return m_pBody->Process(token);
    // Put without looking at what it is: an escaped quote does not close the text, and the second
    // of two backslashes does not escape what follows it. So in "a\\" the last quote closes.
    m_pLang->Put(token, m_pKind);
    return m_pBody;
}

// A number cut by the tokenizer into pieces ("1", ".", "5e", "-", "3"): the pieces that
// follow each other directly and can continue it join it.
class CNumberState : public CLangState
{
public:
    CNumberState(CLangSystem *system, ISynRegion *kind)
        : CLangState(system)
        , m_pKind(kind)
    {}

    // Whether a token opens a number; sign and dot only with a digit right behind.
    bool Opens(const CToken &token, bool withSign, bool withDot) const
    {
        // Looks only and changes nothing, so a caller can ask before it decides. The sign and the
        // dot are let in by the caller: JSON allows "-5" but not ".5", SQL allows ".5" in some
        // places and leaves "-" to its operators.
        const std::wstring &t = token.m_sText;
        if (token.GetType() == Number)
            return IsDecimalPiece(t) || IsRadixNumber(t);
        if ((withSign && t == L"-") || (withDot && t == L".")) {
            // The very next character has to be a digit: "-5" opens a number, "- 5" and "-x" do
            // not.
            const std::wstring next = m_pLang->Peek(token, 1);
            return !next.empty() && IsDigitChar(next[0]);
        }
        return false;
    }

    CState *Open(const CToken &token)
    {
        // One state object serves all the numbers of a language, so the marks left by the last
        // number are cleared before the first piece is taken.
        m_pLang->Flush();
        m_bDot = false;
        m_bExponent = false;
        Take(token);
        // Take files a "-" as the sign of an exponent, after which only plain digits may come. At
        // the start it has to be LeadingSign instead, so that "-" can be followed by a piece such
        // as "5e3".
        if (token.m_sText == L"-")
            m_nLast = LeadingSign;
        return this;
    }

    // Joins a token only if it touches the last piece and may follow it. For "1.5e-3": "1" gives
    // Digits, "." joins and gives Dot, "5e" joins and gives ExponentMark, "-" joins and gives
    // Sign, "3" joins as plain digits. In "1.2.3" the second dot is refused because m_bDot is set,
    // and the number ends at "1.2".
    CState *Process(const CToken &token) override
    {
        const std::wstring &t = token.m_sText;
        bool joins = false;
        if (Adjacent(token)) {
            if (t == L".")
                joins = m_nLast == Digits && !m_bDot && !m_bExponent;
            else if (t == L"+" || t == L"-")
                joins = m_nLast == ExponentMark;
            else if (token.GetType() == Number && (m_nLast == Dot || m_nLast == LeadingSign))
                joins = IsDecimalPiece(t);
            else if (token.GetType() == Number && m_nLast == Sign)
                joins = t.find_first_not_of(L"0123456789") == std::wstring::npos;
        }
        if (joins) {
            Take(token);
            return this;
        }
        m_pLang->Flush();
        // The token that ended the number is not part of it, so it is passed on at once; otherwise
        // the comma after "12" in a JSON array would be lost to the state that must see it.
        return m_pAfter ? m_pAfter->Process(token) : nullptr;
    }

    // The state that takes the token after the number.
    CState *m_pAfter = nullptr;

private:
    // The kind of the last piece taken; with the two flags it decides what may come next.
    // LeadingSign and Sign are told apart because a decimal piece with its own exponent may follow
    // the first, but only digits the second.
    enum ELast
    {
        Digits,
        LeadingSign,
        Dot,
        ExponentMark,
        Sign
    };

    void Take(const CToken &token)
    {
        const std::wstring &t = token.m_sText;
        m_pLang->Put(token, m_pKind);
        if (t == L".") {
            m_bDot = true;
            m_nLast = Dot;
        } else if (t == L"-" || t == L"+") {
            m_nLast = Sign;
        } else if (IsRadixNumber(t)) {
            // Nothing continues a hexadecimal or binary number.
            m_bDot = true;
            // With both flags set the dot test in Process fails, and Digits lets no sign or
            // further number in, so "0x1F" stays closed.
            m_bExponent = true;
            m_nLast = Digits;
        } else {
            // "5e" ends in its mark and waits for a sign; "5e10" already holds its exponent and
            // counts as Digits. Both set m_bExponent, so a dot after "5e10" does not join.
            const size_t mark = t.find_first_of(L"eE");
            if (mark != std::wstring::npos)
                m_bExponent = true;
            m_nLast = mark != std::wstring::npos && mark + 1 == t.size() ? ExponentMark : Digits;
        }
    }

    ISynRegion *m_pKind;
    // Set once a dot was taken or none may come any more.
    bool m_bDot = false;
    bool m_bExponent = false;
    ELast m_nLast = Digits;
};

// --- JSON ------------------------------------------------------------------------------

class CJsonSystem : public CLangSystem
{
public:
    // Keys and strings follow the same rules and differ only in their kind, so each has a state of
    // its own and Value picks one at the opening quote. Both, and the number, lead back to Value.
    CJsonSystem()
        : CLangSystem(L"JSON")
    {
        m_pValue = AddState(new CStepState<CJsonSystem>(this, &CJsonSystem::Value));
        m_pNumber = AddState(new CNumberState(this, Kind(L"Number")));
        m_pNumber->m_pAfter = m_pValue;
        const int escapes = CQuotedState::BackslashEscapes;
        m_pKey = AddState(new CQuotedState(this, L'"', Kind(L"Key"), escapes));
        m_pKey->m_pAfter = m_pValue;
        m_pString = AddState(new CQuotedState(this, L'"', Kind(L"String"), escapes));
        m_pString->m_pAfter = m_pValue;
        SetStartState(m_pValue);
        ISynRegion *keyword = Kind(L"Keyword");
        for (const wchar_t *word : {L"true", L"false", L"null"})
            AddKeyword(word, keyword);
    }

    // The one state for everything outside quotes and numbers. It does not check the grammar; it
    // only keeps track of whether the next string is a key. In {"a": [1, "b"]} the "{" makes "a" a
    // key, ":" and "[" clear the flag, and the "," finds "[" on top of the nesting, so "b" is a
    // string.
    CState *Value(const CToken &token)
    {
        if (IsLineEnd(token)) {
            // The key flag is left alone, so a key on the line after "{" or "," is still seen as
            // one.
            Flush();
            return m_pValue;
        }
        ISynRegion *punctuation = Kind(L"Punctuation");
        if (IsChar(token, L'{') || IsChar(token, L'[')) {
            Single(token, punctuation);
            Push(token.m_sText[0]);
            m_bKeyNext = token.m_sText[0] == L'{';
            return m_pValue;
        }
        if (IsChar(token, L'}') || IsChar(token, L']')) {
            Single(token, punctuation);
            // Either closing bracket takes the innermost open one off; which of the two it was is
            // not compared.
            Pop();
            // After a closed value only a "," can bring the next key.
            m_bKeyNext = false;
            return m_pValue;
        }
        if (IsChar(token, L',')) {
            Single(token, punctuation);
            // The comma is where the nesting is needed: it brings a key in an object but a value
            // in an array or outside all brackets.
            m_bKeyNext = Top() == L'{';
            return m_pValue;
        }
        if (IsChar(token, L':')) {
            Single(token, punctuation);
            m_bKeyNext = false;
            return m_pValue;
        }
        if (IsChar(token, L'"')) {
            // Read before it is cleared: the flag holds for one string only, and the text after
            // the closing quote must find it off.
            const bool key = m_bKeyNext;
            m_bKeyNext = false;
            return key ? m_pKey->Open(token) : m_pString->Open(token);
        }
        if (m_pNumber->Opens(token, true, false)) {
            m_bKeyNext = false;
            return m_pNumber->Open(token);
        }
        // Words other than the three keywords, and stray characters, get no region; the flush
        // keeps what was gathered before from running on across them.
        Flush();
        if (IsWord(token) && IsKeyword(token.m_sText)) {
            Single(token, Kind(L"Keyword"));
            m_bKeyNext = false;
        }
        return m_pValue;
    }

protected:
    std::wstring SaveExtra() const override
    {
        // Writes the flag, the count of unkept brackets, a colon and the kept brackets. After a
        // "," in an object within an array this gives "k0:[{".
        return (m_bKeyNext ? L"k" : L"v") + std::to_wstring(m_nUnkept) + L":" + m_sNesting;
    }

    void RestoreExtra(const std::wstring &extra) override
    {
        // Starts from the state of an empty text (no key, no nesting), which is what stays when
        // the string is empty or has no colon. From "k0:[{" the colon is found at 2, the count is
        // the "0" between, and "[{" becomes the nesting.
        m_bKeyNext = !extra.empty() && extra[0] == L'k';
        m_nUnkept = 0;
        m_sNesting.clear();
        const size_t colon = extra.find(L':');
        if (extra.size() < 2 || colon == std::wstring::npos)
            return;
        m_nUnkept = std::stoi(extra.substr(1, colon - 1));
        m_sNesting = extra.substr(colon + 1);
    }

private:
    // Line checkpoints copy the nesting: past this depth only the count is kept.
    static constexpr size_t kKeptDepth = 256;

    // At depth 300 the string holds the outer 256 brackets and m_nUnkept the other 44. Pop
    // therefore has to use up the count before it touches the string, since the uncounted brackets
    // are the innermost. Until then Top answers with the last bracket kept.
    void Push(wchar_t bracket)
    {
        if (m_sNesting.size() < kKeptDepth)
            m_sNesting.push_back(bracket);
        else
            ++m_nUnkept;
    }

    void Pop()
    {
        if (m_nUnkept > 0)
            --m_nUnkept;
        else if (!m_sNesting.empty())
            m_sNesting.pop_back();
    }

    // A blank stands for "no bracket open"; it equals neither bracket, so a comma outside all
    // brackets asks for no key.
    wchar_t Top() const { return m_sNesting.empty() ? L' ' : m_sNesting.back(); }

    CState *m_pValue = nullptr;
    CNumberState *m_pNumber = nullptr;
    CQuotedState *m_pKey = nullptr;
    CQuotedState *m_pString = nullptr;
    // The open objects ('{') and arrays ('['), innermost last.
    std::wstring m_sNesting;
    // Brackets open beyond kKeptDepth; above zero only while m_sNesting is full.
    int m_nUnkept = 0;
    // A string here is a key: right after "{" or after "," inside an object.
    bool m_bKeyNext = false;
};

// --- XML -------------------------------------------------------------------------------

bool IsNameStart(wchar_t c)
{
    return c == L'_' || c == L':' || QChar::isLetter(static_cast<uint>(c));
}

// "&name;", "&#123;" or "&#x1F;" right after the ampersand.
bool IsEntityBody(const std::wstring &after)
{
    // Sees only the characters the caller peeked (64 here), so the ";" has to come within them.
    // For "#x1F;" the digits start at 2 and end at 4, where the ";" stands. "amp;" passes too,
    // while "#;" has no digit and " b" no name, so a lone "&" stays ordinary text.
    size_t i = 0;
    if (!after.empty() && after[0] == L'#') {
        i = 1;
        const bool hex = i < after.size() && (after[i] == L'x' || after[i] == L'X');
        if (hex)
            ++i;
        const size_t digits = i;
        while (i < after.size() && (hex ? IsHexChar(after[i]) : IsDigitChar(after[i])))
            ++i;
        if (i == digits)
            return false;
    } else {
        if (after.empty() || !IsNameStart(after[0]))
            return false;
        for (i = 1; i < after.size(); ++i) {
            const wchar_t c = after[i];
            if (!(c == L'-' || c == L'.' || c == L'_' || c == L':'
                  || QChar::isLetterOrNumber(static_cast<uint>(c))))
                break;
        }
    }
    return i < after.size() && after[i] == L';';
}

// Text is the hub. Comments, CDATA, instructions and declarations each have a state that runs to
// their own end mark and comes back to it. A tag goes through its name, then TagInside, which
// visits AfterEquals and a value state for each attribute until ">" returns to Text. Of the fields
// only m_nDepth is saved for a line start; the state itself tells the rest.
class CXmlSystem : public CLangSystem
{
public:
    CXmlSystem()
        : CLangSystem(L"XML")
    {
        using St = CStepState<CXmlSystem>;
        m_pText = AddState(new St(this, &CXmlSystem::Text));
        m_pComment = AddState(new St(this, &CXmlSystem::Comment));
        m_pCdata = AddState(new St(this, &CXmlSystem::Cdata));
        m_pInstruction = AddState(new St(this, &CXmlSystem::Instruction));
        m_pDoctype = AddState(new St(this, &CXmlSystem::Doctype));
        m_pDoctypeComment = AddState(new St(this, &CXmlSystem::DoctypeComment));
        // A declaration is one region from "<!" to ">". Its quoted parts use the same kind and
        // must not flush, or it would be cut at each quote.
        const int inside = CQuotedState::InsideRegion;
        m_pDoctypeDq = AddState(new CQuotedState(this, L'"', Kind(L"Doctype"), inside));
        m_pDoctypeDq->m_pAfter = m_pDoctype;
        m_pDoctypeSq = AddState(new CQuotedState(this, L'\'', Kind(L"Doctype"), inside));
        m_pDoctypeSq->m_pAfter = m_pDoctype;
        m_pTagName = AddState(new St(this, &CXmlSystem::TagName));
        m_pTagInside = AddState(new St(this, &CXmlSystem::TagInside));
        m_pAfterEquals = AddState(new St(this, &CXmlSystem::AfterEquals));
        m_pBareValue = AddState(new St(this, &CXmlSystem::BareValue));
        m_pValueDq = AddState(new St(this, &CXmlSystem::ValueDq));
        m_pValueSq = AddState(new St(this, &CXmlSystem::ValueSq));
        m_pEntity = AddState(new St(this, &CXmlSystem::Entity));
        SetStartState(m_pText);
    }

    // Each "<" is judged by the characters behind it, so one that opens nothing, as in "a < b",
    // falls through to the end and stays text.
    CState *Text(const CToken &token)
    {
        const std::wstring &t = token.m_sText;
        if (IsLineEnd(token)) {
            Flush();
            return m_pText;
        }
        if (t == L"<!--") {
            Flush();
            Put(token, Kind(L"Comment"));
            return m_pComment;
        }
        if (t.compare(0, 2, L"<?") == 0) {
            // "<?php" and "<?=" come as one token.
            Flush();
            Put(token, Kind(L"Processing instruction"));
            return m_pInstruction;
        }
        if (t == L"<") {
            // Eight characters are just enough for "![CDATA[". The token itself is only the "<";
            // the rest of the opening is put by the state entered here, as more of the same
            // region.
            const std::wstring after = Peek(token, 8);
            if (after == L"![CDATA[") {
                Flush();
                Put(token, Kind(L"CDATA"));
                m_nBrackets = 0;
                return m_pCdata;
            }
            // Takes any declaration with a letter behind "<!", such as "<!ELEMENT", not just a
            // DOCTYPE.
            if (after.size() >= 2 && after[0] == L'!' && QChar::isLetter(static_cast<uint>(after[1]))) {
                Flush();
                Put(token, Kind(L"Doctype"));
                m_nDepth = 0;
                return m_pDoctype;
            }
            // Needed besides the "<?" test above, for a "<" that comes as a token of its own with
            // the "?" still to follow.
            if (!after.empty() && after[0] == L'?') {
                Flush();
                Put(token, Kind(L"Processing instruction"));
                return m_pInstruction;
            }
            if (!after.empty() && IsNameStart(after[0]))
                return OpenTag(token);
        }
        if (t == L"</") {
            const std::wstring after = Peek(token, 1);
            if (!after.empty() && IsNameStart(after[0]))
                return OpenTag(token);
        }
        if (t == L"&" && IsEntityBody(Peek(token, 64)))
            return OpenEntity(token, m_pText);
        Put(token, Kind(L"Text"));
        return m_pText;
    }

    CState *Comment(const CToken &token)
    {
        // Line ends are put like any other token, so a comment over many lines stays one region up
        // to its "-->".
        Put(token, Kind(L"Comment"));
        if (token.m_sText == L"-->") {
            Flush();
            return m_pText;
        }
        return m_pComment;
    }

    // Ends at "]]>" written in one piece.
    CState *Cdata(const CToken &token)
    {
        Put(token, Kind(L"CDATA"));
        // Counts the "]" that touch each other. In "]]>" the count goes to 1, then 2, and the ">"
        // that touches them ends the section; "]]]>" ends it too, with 3. In "] ]>" the blank
        // starts the count again at 1, so the section goes on. A line end sets it to 0.
        if (IsChar(token, L'>') && Adjacent(token) && m_nBrackets >= 2) {
            Flush();
            m_nBrackets = 0;
            return m_pText;
        }
        if (IsChar(token, L']'))
            m_nBrackets = Adjacent(token) && m_nBrackets > 0 ? m_nBrackets + 1 : 1;
        else
            m_nBrackets = 0;
        return m_pCdata;
    }

    CState *Instruction(const CToken &token)
    {
        Put(token, Kind(L"Processing instruction"));
        if (token.m_sText == L"?>") {
            Flush();
            return m_pText;
        }
        return m_pInstruction;
    }

    // "<!DOCTYPE ...>" and other declarations; an internal subset in brackets may hold
    // ">" of its own, and so may quoted texts and comments.
    CState *Doctype(const CToken &token)
    {
        // Quotes are looked at first, so a ">" or bracket inside them does not reach the tests
        // below. In <!DOCTYPE a [<!ENTITY b "x>y">]> the "[" makes the depth 1, the ">" after the
        // quoted text is passed over, "]" brings the depth back to 0 and the last ">" ends the
        // declaration.
        if (IsChar(token, L'"'))
            return m_pDoctypeDq->Open(token);
        if (IsChar(token, L'\''))
            return m_pDoctypeSq->Open(token);
        Put(token, Kind(L"Doctype"));
        if (token.m_sText == L"<!--")
            return m_pDoctypeComment;
        if (IsChar(token, L'['))
            ++m_nDepth;
        else if (IsChar(token, L']') && m_nDepth > 0)
            --m_nDepth;
        else if (IsChar(token, L'>') && m_nDepth == 0) {
            Flush();
            return m_pText;
        }
        return m_pDoctype;
    }

    CState *DoctypeComment(const CToken &token)
    {
        Put(token, Kind(L"Doctype"));
        return token.m_sText == L"-->" ? m_pDoctype : m_pDoctypeComment;
    }

    // The name right after "<" or "</": letters, digits and "-", ".", ":", "_".
    CState *TagName(const CToken &token)
    {
        // Names come in pieces: "ns:my-tag" is a word, ":", a word, "-" and a word, all put into
        // one region as long as they touch.
        const bool namePart = IsWord(token) || token.GetType() == Number || IsNamePunctuation(token);
        if (Adjacent(token) && namePart) {
            Put(token, Kind(L"Tag name"));
            return m_pTagName;
        }
        Flush();
        // The token that ended the name, perhaps the ">" itself, still has to be judged as part of
        // the tag.
        return TagInside(token);
    }

    CState *TagInside(const CToken &token)
    {
        const std::wstring &t = token.m_sText;
        // A tag may run over several lines, so a line end closes only the region and not the tag.
        if (IsLineEnd(token)) {
            Flush();
            return m_pTagInside;
        }
        if (IsChar(token, L'>')) {
            // Joins a pending "/" into "/>".
            Put(token, Kind(L"Tag bracket"));
            Flush();
            return m_pText;
        }
        // Only a "/" right before ">" is a bracket; any other falls through to the end and gets no
        // colour. It is left pending so that the ">" can join it.
        if (IsChar(token, L'/') && Peek(token, 1) == L">") {
            Flush();
            Put(token, Kind(L"Tag bracket"));
            return m_pTagInside;
        }
        if (!t.empty() && t[0] == L'<') {
            // The tag was left open: what follows starts anew.
            Flush();
            return Text(token);
        }
        if (IsChar(token, L'=')) {
            Flush();
            return m_pAfterEquals;
        }
        // A quote opens a value even without "=" before it, so a ">" inside the quotes does not
        // end the tag.
        if (IsChar(token, L'"') || IsChar(token, L'\'')) {
            Flush();
            Put(token, Kind(L"Attribute value"));
            return t[0] == L'"' ? m_pValueDq : m_pValueSq;
        }
        ISynRegion *name = Kind(L"Attribute name");
        if (IsWord(token) || token.GetType() == Number) {
            // A word goes on with the name being gathered only if it touches it: "xml:lang"
            // becomes one region, "a b" two.
            if (!Adjacent(token) || m_pPending != name)
                Flush();
            Put(token, name);
            return m_pTagInside;
        }
        // Punctuation can carry a name on but not start one, so a lone "-" between attributes
        // falls through to the flush.
        if (IsNamePunctuation(token) && Adjacent(token) && m_pPending == name) {
            Put(token, name);
            return m_pTagInside;
        }
        Flush();
        return m_pTagInside;
    }

    // Waits for the value over blanks and line ends, so it may stand on the line after the "=". If
    // the tag ends first, as in "<a b=>", TagInside deals with that token.
    CState *AfterEquals(const CToken &token)
    {
        const std::wstring &t = token.m_sText;
        if (IsLineEnd(token))
            return m_pAfterEquals;
        if (IsChar(token, L'"') || IsChar(token, L'\'')) {
            Put(token, Kind(L"Attribute value"));
            return t[0] == L'"' ? m_pValueDq : m_pValueSq;
        }
        if (IsChar(token, L'>') || (!t.empty() && t[0] == L'<')
            || (IsChar(token, L'/') && Peek(token, 1) == L">"))
            return TagInside(token);
        // An unquoted value: what follows directly.
        Put(token, Kind(L"Attribute value"));
        return m_pBareValue;
    }

    CState *BareValue(const CToken &token)
    {
        const std::wstring &t = token.m_sText;
        // A "/" ends the value only when ">" follows: in "b=x/y>" it belongs to the value, in
        // "b=x/>" it closes the tag.
        if (Adjacent(token) && !IsChar(token, L'>') && t[0] != L'<' && !IsChar(token, L'"')
            && !IsChar(token, L'\'') && !(IsChar(token, L'/') && Peek(token, 1) == L">")) {
            Put(token, Kind(L"Attribute value"));
            return m_pBareValue;
        }
        Flush();
        return TagInside(token);
    }

    // Which quote ends the value is told by the state and not by a field, so nothing extra has to
    // be saved when a value runs over a line end.
    CState *ValueDq(const CToken &token) { return Value(token, L'"', m_pValueDq); }
    CState *ValueSq(const CToken &token) { return Value(token, L'\'', m_pValueSq); }

    CState *Entity(const CToken &token)
    {
        // The way back was noted by OpenEntity. For a value it is that value's own state, which
        // still knows the quote it waits for; text is the answer when nothing was noted.
        CState *back = m_pEntityReturn ? m_pEntityReturn : m_pText;
        // A reference does not cross lines: the line end is given back to the state that the
        // reference interrupted.
        if (IsLineEnd(token)) {
            Flush();
            return back->Process(token);
        }
        Put(token, Kind(L"Entity"));
        if (IsChar(token, L';')) {
            Flush();
            m_pEntityReturn = nullptr;
            return back;
        }
        return m_pEntity;
    }

protected:
    std::wstring SaveExtra() const override
    {
        // Depth 0 is written as an empty string, which RestoreExtra reads back as 0.
        return m_nDepth ? std::to_wstring(m_nDepth) : std::wstring();
    }

    void RestoreExtra(const std::wstring &extra) override
    {
        m_nDepth = extra.empty() ? 0 : std::stoi(extra);
        // Neither of these lasts past a line end.
        m_nBrackets = 0;
        m_pEntityReturn = nullptr;
    }

private:
    static bool IsNamePunctuation(const CToken &token)
    {
        return IsChar(token, L'-') || IsChar(token, L'.') || IsChar(token, L':');
    }

    // Flushes on both sides, so the "<" or "</" is a region by itself and joins neither the text
    // before it nor the name after it.
    CState *OpenTag(const CToken &token)
    {
        Flush();
        Put(token, Kind(L"Tag bracket"));
        Flush();
        return m_pTagName;
    }

    CState *OpenEntity(const CToken &token, CState *back)
    {
        Flush();
        Put(token, Kind(L"Entity"));
        m_pEntityReturn = back;
        return m_pEntity;
    }

    // XML has no backslash escapes: a value ends at its first matching quote.
    CState *Value(const CToken &token, wchar_t quote, CState *self)
    {
        // A reference splits the value: "a&amp;b" in quotes gives the opening quote with a, then
        // the entity, then b with the closing quote.
        if (IsChar(token, L'&') && IsEntityBody(Peek(token, 64)))
            return OpenEntity(token, self);
        Put(token, Kind(L"Attribute value"));
        if (IsChar(token, quote)) {
            Flush();
            return m_pTagInside;
        }
        return self;
    }

    CState *m_pText = nullptr;
    CState *m_pComment = nullptr;
    CState *m_pCdata = nullptr;
    CState *m_pInstruction = nullptr;
    CState *m_pDoctype = nullptr;
    CState *m_pDoctypeComment = nullptr;
    CQuotedState *m_pDoctypeDq = nullptr;
    CQuotedState *m_pDoctypeSq = nullptr;
    CState *m_pTagName = nullptr;
    CState *m_pTagInside = nullptr;
    CState *m_pAfterEquals = nullptr;
    CState *m_pBareValue = nullptr;
    CState *m_pValueDq = nullptr;
    CState *m_pValueSq = nullptr;
    CState *m_pEntity = nullptr;

    // Open brackets of a declaration's internal subset.
    int m_nDepth = 0;
    // "]" read in a row inside CDATA.
    int m_nBrackets = 0;
    // Where an entity reference goes back to (text or an attribute value).
    CState *m_pEntityReturn = nullptr;
};

// --- SQL -------------------------------------------------------------------------------

bool IsOperatorChar(wchar_t c)
{
    // Holds "?" and ":" as well, which Code looks at earlier: a "?" alone is a variable there, and
    // a ":" gets as far as the operators only when no name follows it, as in ":=".
    return std::wstring(L"=<>!+-*/%&|^~:?").find(c) != std::wstring::npos;
}

// Code is the hub that all other states come back to. Quoted texts and block comments may run over
// line ends; line comments and variables stop there.
class CSqlSystem : public CLangSystem
{
public:
    CSqlSystem()
        : CLangSystem(L"SQL")
    {
        // The keyword list is written in lower case; with this set, "SELECT" counts as well.
        m_bCaseless = true;
        using St = CStepState<CSqlSystem>;
        // Strings take both ways to keep a quote inside: 'it\'s' and 'it''s' are each one string.
        const int stringRules = CQuotedState::BackslashEscapes | CQuotedState::DoubledQuotes;
        m_pCode = AddState(new St(this, &CSqlSystem::Code));
        m_pLineComment = AddState(new St(this, &CSqlSystem::LineComment));
        m_pBlockComment = AddState(new St(this, &CSqlSystem::BlockComment));
        m_pVariable = AddState(new St(this, &CSqlSystem::VariableName));
        m_pNumber = AddState(new CNumberState(this, Kind(L"Number")));
        m_pNumber->m_pAfter = m_pCode;
        m_pSqString = AddState(new CQuotedState(this, L'\'', Kind(L"String"), stringRules));
        m_pSqString->m_pAfter = m_pCode;
        m_pDqString = AddState(new CQuotedState(this, L'"', Kind(L"String"), stringRules));
        m_pDqString->m_pAfter = m_pCode;
        // Backquoted names know no backslash escapes, only the doubled backquote.
        m_pIdentifier = AddState(
            new CQuotedState(this, L'`', Kind(L"Identifier"), CQuotedState::DoubledQuotes));
        m_pIdentifier->m_pAfter = m_pCode;
        SetStartState(m_pCode);
        AddKeywords();
    }

    // The order of the tests matters: quotes and comment openings come first, and "-", ":" and "?"
    // are looked at for their special meanings before the operator test near the end would take
    // them.
    CState *Code(const CToken &token)
    {
        const std::wstring &t = token.m_sText;
        if (IsLineEnd(token)) {
            Flush();
            return m_pCode;
        }
        if (IsChar(token, L'\''))
            return m_pSqString->Open(token);
        if (IsChar(token, L'"'))
            return m_pDqString->Open(token);
        if (IsChar(token, L'`'))
            return m_pIdentifier->Open(token);
        if (t == L"/*") {
            Flush();
            Put(token, Kind(L"Comment"));
            return m_pBlockComment;
        }
        if (IsChar(token, L'#') || (IsChar(token, L'-') && IsDashComment(Peek(token, 2)))) {
            Flush();
            Put(token, Kind(L"Comment"));
            return m_pLineComment;
        }
        if (IsChar(token, L'@')) {
            Flush();
            Put(token, Kind(L"Variable"));
            // Tells VariableName that one more "@" belongs to the opening, so that "@@" is taken
            // as one start while a later "@" ends the name.
            m_bSecondSigil = Peek(token, 1) == L"@";
            m_bVariableNamed = false;
            return m_pVariable;
        }
        if (IsChar(token, L':')) {
            const std::wstring next = Peek(token, 1);
            // A letter or "_" has to follow directly, so ":id" is a variable and ":=" is left to
            // the operators.
            if (!next.empty() && (next[0] == L'_' || QChar::isLetter(static_cast<uint>(next[0])))) {
                Flush();
                Put(token, Kind(L"Variable"));
                m_bSecondSigil = false;
                m_bVariableNamed = false;
                return m_pVariable;
            }
        }
        if (IsChar(token, L'?')) {
            Single(token, Kind(L"Variable"));
            return m_pCode;
        }
        // ".5" but not the dot of "t.5": a dot after white space or at the line start.
        if (m_pNumber->Opens(token, false, !Adjacent(token) || token.m_ptStart.x == 0))
            return m_pNumber->Open(token);
        // Other words, such as the names of tables and columns, get no region.
        if (IsWord(token) && IsKeyword(t)) {
            Single(token, Kind(L"Keyword"));
            return m_pCode;
        }
        if (token.GetType() == Delimiter && IsOperator(t)) {
            ISynRegion *op = Kind(L"Operator");
            // Operator characters that touch share a region, so "<" and "=" coming apart still
            // make one "<="; in "= -" the blank separates them.
            if (m_pPending != op || !Adjacent(token))
                Flush();
            Put(token, op);
            return m_pCode;
        }
        Flush();
        return m_pCode;
    }

    CState *LineComment(const CToken &token)
    {
        // The flush comes before the line end is taken, so the region ends with the comment's last
        // character.
        if (IsLineEnd(token)) {
            Flush();
            return m_pCode;
        }
        Put(token, Kind(L"Comment"));
        return m_pLineComment;
    }

    CState *BlockComment(const CToken &token)
    {
        Put(token, Kind(L"Comment"));
        if (token.m_sText == L"*/") {
            Flush();
            return m_pCode;
        }
        return m_pBlockComment;
    }

    // After "@", "@@" or ":": the name that follows directly; "@@" names may be
    // qualified ("@@session.sql_mode").
    CState *VariableName(const CToken &token)
    {
        // Trace of "@@session.sql_mode": the second "@" uses up m_bSecondSigil and sets
        // m_bQualified, "session" sets m_bVariableNamed, the dot joins because both are set and a
        // letter follows, and "sql_mode" joins as a word. In "@a.b" m_bQualified is not set, so
        // the variable ends at "@a".
        if (Adjacent(token)) {
            if (IsChar(token, L'@') && m_bSecondSigil) {
                m_bSecondSigil = false;
                m_bQualified = true;
                Put(token, Kind(L"Variable"));
                return m_pVariable;
            }
            if (IsWord(token) || token.GetType() == Number || IsChar(token, L'$')) {
                m_bVariableNamed = true;
                Put(token, Kind(L"Variable"));
                return m_pVariable;
            }
            if (IsChar(token, L'.') && m_bQualified && m_bVariableNamed) {
                const std::wstring next = Peek(token, 1);
                // A dot with no name behind it is left out of the variable.
                if (!next.empty() && (next[0] == L'_' || QChar::isLetter(static_cast<uint>(next[0])))) {
                    Put(token, Kind(L"Variable"));
                    return m_pVariable;
                }
            }
        }
        Flush();
        // Cleared here because Code resets the other two flags when it opens a variable but not
        // this one; left set, it would let a later "@a.b" take its dot in.
        m_bQualified = false;
        return Code(token);
    }

protected:
    void RestoreExtra(const std::wstring &) override
    {
        m_bSecondSigil = false;
        m_bVariableNamed = false;
        m_bQualified = false;
    }

private:
    // "--" opens a comment only with white space, a control character or the line end
    // right behind it.
    static bool IsDashComment(const std::wstring &after)
    {
        // The text passed in starts after the first "-". For "-- x" it is "- " and opens a
        // comment; for "--5" it is "-5" and does not, so both signs stay operators. A length of 1
        // means that the line ends right behind the "--".
        return !after.empty() && after[0] == L'-' && (after.size() == 1 || after[1] <= L' ');
    }

    static bool IsOperator(const std::wstring &text)
    {
        // An empty text has to be refused here, because the loop below finds nothing wrong with it
        // and would call it an operator.
        if (text.empty() || text == L"?")
            return false;
        for (wchar_t c : text) {
            if (!IsOperatorChar(c))
                return false;
        }
        return true;
    }

    void AddKeywords();

    CState *m_pCode = nullptr;
    CState *m_pLineComment = nullptr;
    CState *m_pBlockComment = nullptr;
    CState *m_pVariable = nullptr;
    CNumberState *m_pNumber = nullptr;
    CQuotedState *m_pSqString = nullptr;
    CQuotedState *m_pDqString = nullptr;
    CQuotedState *m_pIdentifier = nullptr;

    // A variable never spans a line: none of these is kept at a line start.
    // "@@": the second "@" is still to come.
    bool m_bSecondSigil = false;
    // Set once a part of the name was taken, so that a dot right behind "@@" does not join.
    bool m_bVariableNamed = false;
    // Set by the second "@": only such a variable may hold dots.
    bool m_bQualified = false;
};

void CSqlSystem::AddKeywords()
{
    // Code looks up one token at a time, so only single words can be listed: "GROUP BY" is found
    // as "group" and "by". A listed word is coloured wherever it stands outside quotes, comments
    // and variables, even when it names a column.
    ISynRegion *keyword = Kind(L"Keyword");
    for (const wchar_t *word :
         {L"accessible", L"action", L"add", L"after", L"against", L"aggregate", L"algorithm",
          L"all", L"alter", L"analyze", L"and", L"any", L"as", L"asc", L"ascii", L"asensitive",
          L"auto_increment", L"avg_row_length", L"before", L"begin", L"between", L"bigint",
          L"binary", L"bit", L"blob", L"bool", L"boolean", L"both", L"btree", L"by", L"call",
          L"cascade", L"cascaded", L"case", L"change", L"char", L"character", L"charset",
          L"check", L"checksum", L"close", L"coalesce", L"collate", L"collation", L"column",
          L"columns", L"comment", L"commit", L"committed", L"compressed", L"concurrent",
          L"condition", L"constraint", L"continue", L"convert", L"create", L"cross", L"current",
          L"current_date", L"current_time", L"current_timestamp", L"current_user", L"cursor",
          L"data", L"database", L"databases", L"date", L"datetime", L"day", L"day_hour",
          L"day_minute", L"day_second", L"deallocate", L"dec", L"decimal", L"declare",
          L"default", L"definer", L"delayed", L"delete", L"delimiter", L"desc", L"describe",
          L"deterministic", L"distinct", L"distinctrow", L"div", L"do", L"double", L"drop",
          L"dual", L"duplicate", L"dynamic", L"each", L"else", L"elseif", L"enable", L"enclosed",
          L"end", L"engine", L"engines", L"enum", L"escape", L"escaped", L"event", L"events",
          L"exists", L"exit", L"explain", L"false", L"fetch", L"fields", L"first", L"fixed",
          L"float", L"flush", L"for", L"force", L"foreign", L"from", L"full", L"fulltext",
          L"function", L"global", L"grant", L"grants", L"group", L"handler", L"hash", L"having",
          L"high_priority", L"hour", L"identified", L"if", L"ignore", L"in", L"index", L"indexes",
          L"infile", L"inner", L"inout", L"insert", L"int", L"integer", L"interval", L"into",
          L"invoker", L"is", L"isolation", L"iterate", L"join", L"json", L"key", L"keys", L"kill",
          L"language", L"last", L"leading", L"leave", L"left", L"level", L"like", L"limit",
          L"lines", L"load", L"local", L"localtime", L"localtimestamp", L"lock", L"logs",
          L"long", L"longblob", L"longtext", L"loop", L"low_priority", L"match", L"mediumblob",
          L"mediumint", L"mediumtext", L"merge", L"minute", L"mod", L"mode", L"modifies",
          L"modify", L"month", L"names", L"natural", L"next", L"no", L"not", L"null", L"numeric",
          L"offset", L"on", L"open", L"optimize", L"option", L"optionally", L"or", L"order",
          L"out", L"outer", L"outfile", L"over", L"partition", L"password", L"precision",
          L"prepare", L"primary", L"privileges", L"procedure", L"process", L"purge", L"quick",
          L"range", L"read", L"reads", L"real", L"recursive", L"references", L"regexp",
          L"release", L"rename", L"repair", L"repeat", L"repeatable", L"replace", L"require",
          L"restrict", L"return", L"returning", L"returns", L"revoke", L"right", L"rlike",
          L"rollback", L"row", L"rows", L"savepoint", L"schema", L"schemas", L"second",
          L"security", L"select", L"separator", L"serializable", L"session", L"set", L"share",
          L"show", L"signal", L"signed", L"smallint", L"spatial", L"sql", L"sql_calc_found_rows",
          L"sqlexception", L"sqlstate", L"sqlwarning", L"start", L"starting", L"status",
          L"straight_join", L"table", L"tables", L"temporary", L"terminated", L"text", L"then",
          L"time", L"timestamp", L"tinyblob", L"tinyint", L"tinytext", L"to", L"trailing",
          L"transaction", L"trigger", L"triggers", L"true", L"truncate", L"type", L"uncommitted",
          L"undo", L"union", L"unique", L"unknown", L"unlock", L"unsigned", L"until", L"update",
          L"usage", L"use", L"user", L"using", L"utc_date", L"utc_time", L"utc_timestamp",
          L"value", L"values", L"varbinary", L"varchar", L"varcharacter", L"variables",
          L"varying", L"view", L"warnings", L"when", L"where", L"while", L"window", L"with",
          L"work", L"write", L"xor", L"year", L"year_month", L"zerofill"})
        AddKeyword(word, keyword);
}

} // namespace

void InstallJsonLanguage(CParseDriver &driver)
{
    // Each driver gets a system of its own, here and in the two functions below. The system
    // carries the place reached in its text (nesting, flags, the last piece of a number), so two
    // texts sharing one would overwrite each other's.
    driver.SetStatesSystem(new CJsonSystem);
}

void InstallXmlLanguage(CParseDriver &driver)
{
    driver.SetStatesSystem(new CXmlSystem);
}

void InstallSqlLanguage(CParseDriver &driver)
{
    driver.SetStatesSystem(new CSqlSystem);
}

} // namespace SyntaxParser
} // namespace TE
