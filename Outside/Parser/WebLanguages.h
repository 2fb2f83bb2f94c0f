#pragma once
// The built-in web languages as states systems: HTML as the host, with PHP
// ("<?php ... ?>", "<?= ... ?>"), CSS ("<style>") and JavaScript ("<script>") embedded.

#include "Interface/IStatesRegistry.h"
#include "Outside/Parser/LangBase.h"

#include <utility>
#include <vector>

namespace TE {
namespace SyntaxParser {

class CParseDriver;

class CPhpStatesSystem : public CLangSystem
{
public:
    CPhpStatesSystem();
    // PHP opens from any state of another language: the interpreter sees "<?php"
    // before anything else does.
    CState *GetEmbeddedState(CState *hostState, int flag) override;
    // The program's token kinds (the states registry's): one region per token of php's
    // own tokenizer in code; comments, attributes, strings and heredocs whole.
    // Inside an attribute everything is the attribute's: its code, strings and comments.
    ISynRegion *T(IStatesRegistry::EPhpKind kind) const
    {
        if (m_nAttribute > 0) {
            const bool text = kind == IStatesRegistry::StringStart || kind == IStatesRegistry::StringEnd
                              || kind == IStatesRegistry::StringText || kind == IStatesRegistry::Heredoc;
            return m_aIgn[text ? IStatesRegistry::AttributeString : IStatesRegistry::Attribute];
        }
        return m_aTok[kind];
    }
    ISynRegion *I(IStatesRegistry::EIgnorable kind) const
    {
        if (m_nAttribute > 0 && kind <= IStatesRegistry::UnclosedComment)
            return m_aIgn[IStatesRegistry::AttributeComment];
        if (m_nAttribute > 0 && kind == IStatesRegistry::LineEnd)
            return m_aIgn[IStatesRegistry::Attribute];
        return m_aIgn[kind];
    }
    // What the text of a string is in: a heredoc's or a quoted string's.
    ISynRegion *StringKind() const
    {
        return !m_aNest.empty() && (m_aNest.front()[0] == L'h' || m_aNest.front()[0] == L'n')
                   ? T(IStatesRegistry::Heredoc)
                   : T(IStatesRegistry::StringText);
    }
    // Names, variables, numbers, operators, line comments and one-line strings without
    // expressions in code, and the lines of a comment that go on in the next one, read
    // straight from the line.
    void LexDirect(SDirectLex &lex) override;
    void LexCode(SDirectLex &lex);
    void LexComment(SDirectLex &lex);
    // Keywords are caseless; ASCII words are looked up without a conversion.
    bool IsPhpKeyword(std::wstring_view word) const;

    CState *openTag = nullptr;
    CState *code = nullptr;
    // The rest of a token that the line tokenizer gave in pieces ("===", "1.5e3", a
    // name with characters beyond ASCII): m_nRest more characters of m_pRestKind.
    CState *rest = nullptr;
    CState *lineComment = nullptr;
    CState *blockComment = nullptr;
    CState *docComment = nullptr;
    CState *sqString = nullptr;
    CState *dqString = nullptr;
    CState *btString = nullptr;
    CState *escape = nullptr;
    CState *heredocHead = nullptr;
    CState *heredocLineStart = nullptr;
    CState *heredocBody = nullptr;
    // An expression in a string ("{$a['k']}", "${a}"): string to the end of the braces.
    CState *interp = nullptr;
    // Takes a string's opening quote or "<<<" (after code, an expression in a string, or
    // the "b" of a binary string b'...').
    CState *prefixed = nullptr;
    // Comments in an expression of a string: string too, but they hide braces and quotes.
    CState *interpLineComment = nullptr;
    CState *interpBlockComment = nullptr;
    // The rest of a closing heredoc label that the tokenizer cut in pieces (a label
    // with a character beyond ASCII that is no letter).
    CState *heredocLabelRest = nullptr;
    // "__halt_compiler" read: three more tokens ("(", ")", ";"), then the rest of the
    // text is data, no PHP.
    CState *haltHead = nullptr;
    CState *halted = nullptr;

    // Where the lexing goes on inside the innermost open string or expression, or back
    // to code (closing the string region) when none is open.
    CState *Resume();
    // Where code goes on after a comment.
    CState *AfterComment() { return m_nHalt > 0 ? haltHead : code; }
    // The string states' shared part: escapes and the start of an expression; null
    // for a plain string token.
    CState *Interpolate(const CToken &token, CState *self);
    // The token starts a region of total characters of kind; the tokens after it that
    // the region still covers follow through the rest state, back to back.
    CState *Spanning(const CToken &token, ISynRegion *kind, size_t total, CState *back, bool flush);

    // The string state an escape returns to.
    CState *m_pEscapedIn = nullptr;
    // The heredoc label being read, and whether it is a nowdoc's ('LABEL').
    std::wstring m_sLabel;
    bool m_bNowdoc = false;
    // The previous string token was a "$" (a "{" right after it opens "${...}").
    bool m_bDollar = false;
    // Open strings and expressions, innermost last: "\"", "`", "{", "h<label>" for a
    // heredoc, "n<label>" for a nowdoc.
    std::vector<std::wstring> m_aNest;
    // Tokens still due after "__halt_compiler" (comments not counted).
    int m_nHalt = 0;
    // Characters of a closing heredoc label still to come.
    size_t m_nLabelLeft = 0;
    // Open brackets of the attribute being read ("#[" counts): code in between is the
    // attribute's.
    int m_nAttribute = 0;
    // The token being finished by the rest state: characters left, its kind, the state
    // after it and whether its region closes then. Tokens never cross a line end.
    size_t m_nRest = 0;
    ISynRegion *m_pRestKind = nullptr;
    CState *m_pRestBack = nullptr;
    bool m_bRestFlush = true;
    // The kind of the line comment being read.
    ISynRegion *m_pLineCommentKind = nullptr;
    // What the previous word of the line makes of the next name (declarations, members).
    enum class EExpect { None, Member, FunctionName, ClassName, InterfaceName, TraitName, EnumName,
                         ConstantName, NamespaceName, AliasName, HeaderName, CaseName };
    EExpect m_eExpect = EExpect::None;
    // After "->" or "?->": the next name is a member's, a keyword's too (blanks, line
    // ends and comments between).
    bool m_bProperty = false;

private:
    ISynRegion *m_aTok[IStatesRegistry::PhpKindCount] = {};
    ISynRegion *m_aIgn[IStatesRegistry::IgnorableCount] = {};

protected:
    std::wstring SaveExtra() const override;
    void RestoreExtra(const std::wstring &extra) override;
    bool ExtraMatches(const std::wstring &extra) const override;

public:
    bool SavesInLine() const override { return true; }
    bool SaveInLine(std::wstring &local) const override;
    void RestoreInLine(const std::wstring &local, size_t &at) override;
};

class CHtmlStatesSystem : public CLangSystem
{
public:
    CHtmlStatesSystem();
    // The region kinds the states put tokens in, by index: made on first use, then one
    // load per token. Brackets, quotes and the openers and closers of comments, doctypes
    // and processing instructions have kinds of their own, painted in the colours of
    // the bracket, value and comment kinds they were cut from.
    enum EKind {
        KindText,
        KindTagOpen,
        KindEndTagOpen,
        KindTagClose,
        KindSelfClose,
        KindTagName,
        KindAttributeName,
        KindAttributeSeparator,
        KindValueOpenQuote,
        KindAttributeValue,
        KindValueCloseQuote,
        KindTagText,
        KindCommentOpen,
        KindComment,
        KindCommentClose,
        KindDoctypeOpen,
        KindDoctypeClose,
        KindProcessingOpen,
        KindProcessingClose,
        KindCount
    };
    ISynRegion *K(EKind kind)
    {
        ISynRegion *made = m_aKindsMade[kind];
        return made ? made : MakeKind(kind);
    }
    // The program's one kind of each, what every document's regions carry.
    static ISynRegion *SharedKindOf(EKind kind);
    // The kind of that full name ("HTML:Tag open"); null for none.
    static ISynRegion *SharedKindNamed(const std::wstring &fullName);
    // A bracket of a tag, doctype or processing instruction ("<", "</", ">", "/>", "?>"),
    // and of those the ones that open.
    static bool IsBracket(const ISynRegion *kind);
    static bool IsOpener(const ISynRegion *kind);
    // The blanks right before the token on its line, as kind: the text of a comment or
    // a quoted value holds its blanks (the tokens of its text do not).
    void PutBlanksBefore(const CToken &token, ISynRegion *kind);

    CState *text = nullptr;
    CState *comment = nullptr;
    CState *tagName = nullptr;
    CState *tagInside = nullptr;
    CState *attrValue = nullptr;
    CState *attrDq = nullptr;
    CState *attrSq = nullptr;
    CState *styleContent = nullptr;
    CState *scriptContent = nullptr;

    // The tag being read, lower case, and whether it is a closing one.
    std::wstring m_sTag;
    bool m_bClosing = false;

private:
    ISynRegion *MakeKind(EKind kind);
    ISynRegion *m_aKindsMade[KindCount] = {};

protected:
    std::wstring SaveExtra() const override;
    void RestoreExtra(const std::wstring &extra) override;
    bool ExtraMatches(const std::wstring &extra) const override;

public:
    // The tag being read is all the language keeps, within a line as across lines.
    bool SavesInLine() const override { return true; }
    bool SaveInLine(std::wstring &) const override { return true; }
};

// CSS and JavaScript enter from HTML's style and script content and leave at the
// matching end tag, wherever they are.
class CRawTextSystem : public CLangSystem
{
public:
    CRawTextSystem(const std::wstring &language, const std::wstring &endTag);
    bool IsEnd(const CToken &token) const;
    // Closes what grows and lets the host state take the end tag.
    CState *Leave(const CToken &token);
    // The element's content starts: entered from a state of the host. A template
    // language embedded beside this one goes back to the state it left, which is no
    // new start.
    bool EnteredFromHost(const CState *previous) const
    {
        return previous && GetHostSystem() && previous->GetStatesSystem() == GetHostSystem();
    }
    // The region kinds the states put tokens in, by index: made on first use, then one
    // load per token.
    enum EKind { KindCode, KindKeyword, KindString, KindNumber, KindComment, KindCount };
    ISynRegion *K(EKind kind)
    {
        ISynRegion *made = m_aKindsMade[kind];
        return made ? made : MakeKind(kind);
    }
    // The HTML host, when the host is HTML. Asked for every token of the host: the type
    // check runs once per host.
    CHtmlStatesSystem *HtmlHost()
    {
        if (GetHostSystem() != m_pHostSeen)
            SeeHost();
        return m_pHtmlHost;
    }

    std::wstring m_sEndTag;

private:
    void SeeHost();
    ISynRegion *MakeKind(EKind kind);

    ISynRegion *m_aKindsMade[KindCount] = {};
    CStatesSystemBase *m_pHostSeen = nullptr;
    CHtmlStatesSystem *m_pHtmlHost = nullptr;
};

class CJsStatesSystem : public CRawTextSystem
{
public:
    CJsStatesSystem();
    CState *GetEmbeddedState(CState *hostState, int flag) override;

    CState *base = nullptr;
    CState *lineComment = nullptr;
    CState *blockComment = nullptr;
    CState *string = nullptr;
    CState *escape = nullptr;
    wchar_t m_cQuote = L'"';

protected:
    std::wstring SaveExtra() const override;
    void RestoreExtra(const std::wstring &extra) override;
    bool ExtraMatches(const std::wstring &extra) const override
    {
        return extra.size() == 1 && extra[0] == m_cQuote;
    }

public:
    // The quote is all the language keeps, within a line as across lines.
    bool SavesInLine() const override { return true; }
    bool SaveInLine(std::wstring &) const override { return true; }
};

// Installs HTML as the host and PHP, CSS and JavaScript embedded in it.
void InstallWebLanguages(CParseDriver &driver);

} // namespace SyntaxParser
} // namespace TE
