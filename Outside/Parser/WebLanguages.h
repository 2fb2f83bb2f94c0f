#pragma once
// The built-in web languages as states systems: HTML as the host, with PHP
// ("<?php ... ?>", "<?= ... ?>"), CSS ("<style>") and JavaScript ("<script>") embedded.

#include "Outside/Parser/LangBase.h"

#include <utility>
#include <vector>

namespace TE {
namespace SyntaxParser {

class CParseDriver;

// Region kinds by the address of their name's literal: looking a kind up by name costs a
// string and a map search, too much for every token.
class CKindCache
{
public:
    ISynRegion *Get(CLangSystem &system, const wchar_t *name)
    {
        // Runs of tokens ask for the same kind.
        if (m_nLast < m_aEntries.size() && m_aEntries[m_nLast].first == name)
            return m_aEntries[m_nLast].second;
        for (size_t i = 0; i < m_aEntries.size(); ++i) {
            if (m_aEntries[i].first == name) {
                m_nLast = i;
                return m_aEntries[i].second;
            }
        }
        ISynRegion *kind = system.Kind(name);
        m_aEntries.emplace_back(name, kind);
        return kind;
    }

private:
    std::vector<std::pair<const wchar_t *, ISynRegion *>> m_aEntries;
    size_t m_nLast = 0;
};

class CPhpStatesSystem : public CLangSystem
{
public:
    CPhpStatesSystem();
    // PHP opens from any state of another language: the interpreter sees "<?php"
    // before anything else does.
    CState *GetEmbeddedState(CState *hostState, int flag) override;
    ISynRegion *K(const wchar_t *name) { return m_kinds.Get(*this, name); }
    // Keywords are caseless; ASCII words are looked up without a conversion.
    bool IsPhpKeyword(const std::wstring &word) const;

    CState *openTag = nullptr;
    CState *code = nullptr;
    CState *variable = nullptr;
    CState *lineComment = nullptr;
    CState *blockComment = nullptr;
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

    // Where the lexing goes on inside the innermost open string or expression, or back
    // to code (closing the string region) when none is open.
    CState *Resume();
    // The string states' shared part: escapes and the start of an expression; null
    // for a plain string token.
    CState *Interpolate(const CToken &token, CState *self);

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

private:
    CKindCache m_kinds;

protected:
    std::wstring SaveExtra() const override;
    void RestoreExtra(const std::wstring &extra) override;
    bool ExtraMatches(const std::wstring &extra) const override;
};

class CHtmlStatesSystem : public CLangSystem
{
public:
    CHtmlStatesSystem();
    ISynRegion *K(const wchar_t *name) { return m_kinds.Get(*this, name); }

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
    CKindCache m_kinds;

protected:
    std::wstring SaveExtra() const override;
    void RestoreExtra(const std::wstring &extra) override;
    bool ExtraMatches(const std::wstring &extra) const override;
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
    ISynRegion *K(const wchar_t *name) { return m_kinds.Get(*this, name); }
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

    CKindCache m_kinds;
    CStatesSystemBase *m_pHostSeen = nullptr;
    CHtmlStatesSystem *m_pHtmlHost = nullptr;
};

class CCssStatesSystem : public CRawTextSystem
{
public:
    CCssStatesSystem();
    CState *GetEmbeddedState(CState *hostState, int flag) override;

    CState *base = nullptr;
    CState *comment = nullptr;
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
};

// Installs HTML as the host and PHP, CSS and JavaScript embedded in it.
void InstallWebLanguages(CParseDriver &driver);

} // namespace SyntaxParser
} // namespace TE
