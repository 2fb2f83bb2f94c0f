#include "Outside/Parser/WebLanguages.h"

#include "Outside/Parser/ParseDriver.h"

#include <QString>

#include <functional>

namespace TE {
namespace SyntaxParser {

namespace {

std::wstring Lower(const std::wstring &text)
{
    return QString::fromStdWString(text).toLower().toStdWString();
}

// A state whose Process is a function of the states system that owns it.
template<typename System>
class CFnState : public CLangState
{
public:
    using Fn = std::function<CState *(System &, CFnState &, const CToken &)>;
    CFnState(System *system, Fn fn)
        : CLangState(system)
        , m_fn(std::move(fn))
        , m_system(*system)
    {}
    CState *Process(const CToken &token) override { return m_fn(m_system, *this, token); }

    std::function<bool(const CToken &)> m_canEnter;
    std::function<void(CState *)> m_onEnter;
    bool CanEnter(const CToken &token) override { return m_canEnter && m_canEnter(token); }
    void OnEnter(CState *previous) override
    {
        if (m_onEnter)
            m_onEnter(previous);
    }

private:
    Fn m_fn;
    System &m_system;
};

template<typename System>
CFnState<System> *MakeState(System *system, typename CFnState<System>::Fn fn)
{
    return new CFnState<System>(system, std::move(fn));
}

bool IsQuote(const CToken &token, wchar_t quote)
{
    return token.m_sText.size() == 1 && token.m_sText[0] == quote;
}

} // namespace

// --- PHP ------------------------------------------------------------------------------

CPhpStatesSystem::CPhpStatesSystem()
    : CLangSystem(L"PHP")
{
    m_bCaseless = true;
    using S = CPhpStatesSystem;
    using St = CFnState<S>;

    auto *tag = MakeState<S>(this, [](S &php, St &, const CToken &token) -> CState * {
        php.Single(token, php.Kind(L"Block start"));
        return php.code;
    });
    tag->m_canEnter = [](const CToken &token) {
        return token.GetType() == Delimiter && (Lower(token.m_sText) == L"<?php" || token.m_sText == L"<?=");
    };
    tag->m_onEnter = [this](CState *previous) { m_pReturn = previous; };
    openTag = AddState(tag);

    // "?>" ends PHP from code and from line comments.
    auto closeTag = [](S &php, const CToken &token) -> CState * {
        php.Single(token, php.Kind(L"Block end"));
        CState *back = php.m_pReturn;
        php.m_pReturn = nullptr;
        return back ? back : php.code;
    };

    code = AddState(MakeState<S>(this, [closeTag](S &php, St &, const CToken &token) -> CState * {
        const std::wstring &t = token.m_sText;
        if (t == L"?>")
            return closeTag(php, token);
        if (t == L"//" || (t == L"#" && php.Peek(token, 1) != L"[")) {
            php.Flush();
            php.Put(token, php.Kind(L"Comment"));
            return php.lineComment;
        }
        if (t == L"/*") {
            php.Flush();
            php.Put(token, php.Kind(L"Comment"));
            return php.blockComment;
        }
        if (t == L"'" || t == L"\"") {
            php.Flush();
            php.Put(token, php.Kind(L"String"));
            return t == L"'" ? php.sqString : php.dqString;
        }
        if (t == L"<<<") {
            php.Flush();
            php.Put(token, php.Kind(L"String"));
            php.m_sLabel.clear();
            return php.heredocHead;
        }
        if (t == L"$") {
            php.Single(token, php.Kind(L"Variable sigil"));
            return php.variable;
        }
        if (token.GetType() == Number) {
            php.Single(token, php.Kind(L"Number"));
            return php.code;
        }
        if (IsWord(token) && php.IsKeyword(t)) {
            php.Single(token, php.Kind(L"Keyword"));
            return php.code;
        }
        php.Put(token, php.Kind(L"Code"));
        return php.code;
    }));

    variable = AddState(MakeState<S>(this, [](S &php, St &, const CToken &token) -> CState * {
        if (IsWord(token) && token.m_ptSpaceStart == token.m_ptStart) {
            php.Single(token, php.Kind(L"Variable"));
            return php.code;
        }
        return php.code->Process(token);
    }));

    lineComment = AddState(MakeState<S>(this, [closeTag](S &php, St &, const CToken &token) -> CState * {
        if (token.m_sText == L"?>") {
            php.Flush();
            return closeTag(php, token);
        }
        if (IsLineEnd(token)) {
            php.Flush();
            php.Put(token, php.Kind(L"Code"));
            return php.code;
        }
        php.Put(token, php.Kind(L"Comment"));
        return php.lineComment;
    }));

    blockComment = AddState(MakeState<S>(this, [](S &php, St &, const CToken &token) -> CState * {
        php.Put(token, php.Kind(L"Comment"));
        if (token.m_sText == L"*/") {
            php.Flush();
            return php.code;
        }
        return php.blockComment;
    }));

    // Strings end at the first quote that no backslash escapes.
    auto stringState = [](wchar_t quote) {
        return [quote](S &php, St &self, const CToken &token) -> CState * {
            php.Put(token, php.Kind(L"String"));
            if (token.m_sText == L"\\") {
                php.m_pEscapedIn = &self;
                return php.escape;
            }
            if (IsQuote(token, quote)) {
                php.Flush();
                return php.code;
            }
            return &self;
        };
    };
    sqString = AddState(MakeState<S>(this, stringState(L'\'')));
    dqString = AddState(MakeState<S>(this, stringState(L'"')));
    escape = AddState(MakeState<S>(this, [](S &php, St &, const CToken &token) -> CState * {
        php.Put(token, php.Kind(L"String"));
        return php.m_pEscapedIn ? php.m_pEscapedIn : php.dqString;
    }));

    // "<<<" [quote] label [quote], then the body from the next line.
    heredocHead = AddState(MakeState<S>(this, [](S &php, St &, const CToken &token) -> CState * {
        if (IsLineEnd(token)) {
            if (php.m_sLabel.empty()) {
                php.Flush();
                return php.code->Process(token);
            }
            php.Put(token, php.Kind(L"String"));
            return php.heredocLineStart;
        }
        if (IsWord(token) && php.m_sLabel.empty()) {
            php.m_sLabel = token.m_sText;
        } else if (!(token.m_sText == L"'" || token.m_sText == L"\"")) {
            // Not a heredoc after all.
            php.Flush();
            php.m_sLabel.clear();
            return php.code->Process(token);
        }
        php.Put(token, php.Kind(L"String"));
        return php.heredocHead;
    }));
    heredocLineStart = AddState(MakeState<S>(this, [](S &php, St &, const CToken &token) -> CState * {
        php.Put(token, php.Kind(L"String"));
        if (IsLineEnd(token))
            return php.heredocLineStart;
        if (IsWord(token) && token.m_sText == php.m_sLabel) {
            php.Flush();
            php.m_sLabel.clear();
            return php.code;
        }
        return php.heredocBody;
    }));
    heredocBody = AddState(MakeState<S>(this, [](S &php, St &, const CToken &token) -> CState * {
        php.Put(token, php.Kind(L"String"));
        return IsLineEnd(token) ? php.heredocLineStart : php.heredocBody;
    }));

    SetStartState(code);
    MarkNoTemplates({lineComment, blockComment, sqString, dqString, escape, heredocHead,
                     heredocLineStart, heredocBody});
    ISynRegion *keyword = Kind(L"Keyword");
    for (const wchar_t *word :
         {L"abstract", L"and", L"array", L"as", L"break", L"callable", L"case", L"catch", L"class",
          L"clone", L"const", L"continue", L"declare", L"default", L"do", L"echo", L"else",
          L"elseif", L"empty", L"enddeclare", L"endfor", L"endforeach", L"endif", L"endswitch",
          L"endwhile", L"enum", L"eval", L"exit", L"die", L"extends", L"final", L"finally", L"fn",
          L"for", L"foreach", L"function", L"global", L"goto", L"if", L"implements", L"include",
          L"include_once", L"instanceof", L"insteadof", L"interface", L"isset", L"list",
          L"match", L"namespace", L"new", L"or", L"print", L"private", L"protected", L"public",
          L"readonly", L"require", L"require_once", L"return", L"static", L"switch", L"throw",
          L"trait", L"try", L"unset", L"use", L"var", L"while", L"xor", L"yield", L"true",
          L"false", L"null"})
        AddKeyword(word, keyword);
}

CState *CPhpStatesSystem::GetEmbeddedState(CState *hostState, int)
{
    if (!hostState || hostState->GetStatesSystem() == this)
        return nullptr;
    return openTag;
}

std::wstring CPhpStatesSystem::SaveExtra() const
{
    return m_sLabel;
}

void CPhpStatesSystem::RestoreExtra(const std::wstring &extra)
{
    m_sLabel = extra;
    m_pEscapedIn = nullptr;
}

// --- HTML -----------------------------------------------------------------------------

CHtmlStatesSystem::CHtmlStatesSystem()
    : CLangSystem(L"HTML")
{
    using S = CHtmlStatesSystem;
    using St = CFnState<S>;

    auto openTag = [](S &html, const CToken &token) -> CState * {
        html.Single(token, html.Kind(L"Tag bracket"));
        html.m_sTag.clear();
        html.m_bClosing = token.m_sText == L"</";
        return html.tagName;
    };

    text = AddState(MakeState<S>(this, [openTag](S &html, St &, const CToken &token) -> CState * {
        const std::wstring &t = token.m_sText;
        if (t == L"<!--") {
            html.Flush();
            html.Put(token, html.Kind(L"Comment"));
            return html.comment;
        }
        if (t == L"</" || (t == L"<" && !html.Peek(token, 1).empty()
                           && (QChar::isLetter(static_cast<uint>(html.Peek(token, 1)[0]))
                               || html.Peek(token, 1) == L"!" || html.Peek(token, 1) == L"?"))) {
            return openTag(html, token);
        }
        html.Put(token, html.Kind(L"Text"));
        return html.text;
    }));

    comment = AddState(MakeState<S>(this, [](S &html, St &, const CToken &token) -> CState * {
        html.Put(token, html.Kind(L"Comment"));
        if (token.m_sText == L"-->") {
            html.Flush();
            return html.text;
        }
        return html.comment;
    }));

    tagName = AddState(MakeState<S>(this, [](S &html, St &, const CToken &token) -> CState * {
        if ((IsWord(token) || token.m_sText == L"!" || token.m_sText == L"?") && html.m_sTag.empty()
            && token.m_ptSpaceStart == token.m_ptStart) {
            html.m_sTag = Lower(token.m_sText);
            html.Put(token, html.Kind(L"Tag name"));
            return html.tagName;
        }
        if ((IsWord(token) || token.m_sText == L"-" || token.m_sText == L":")
            && token.m_ptSpaceStart == token.m_ptStart) {
            // Names with "-" or ":" ("my-element", "svg:rect").
            html.m_sTag += Lower(token.m_sText);
            html.Put(token, html.Kind(L"Tag name"));
            return html.tagName;
        }
        html.Flush();
        return html.tagInside->Process(token);
    }));

    tagInside = AddState(MakeState<S>(this, [openTag](S &html, St &, const CToken &token) -> CState * {
        const std::wstring &t = token.m_sText;
        if (t == L">") {
            html.Single(token, html.Kind(L"Tag bracket"));
            if (!html.m_bClosing && html.m_sTag == L"style")
                return html.styleContent;
            if (!html.m_bClosing && html.m_sTag == L"script")
                return html.scriptContent;
            return html.text;
        }
        if (t == L"<" || t == L"</") {
            // An unclosed tag: a new one starts.
            html.Flush();
            return openTag(html, token);
        }
        if (t == L"=") {
            html.Single(token, html.Kind(L"Attribute separator"));
            return html.attrValue;
        }
        if (t == L"\"" || t == L"'") {
            html.Flush();
            html.Put(token, html.Kind(L"Attribute value"));
            return t == L"\"" ? html.attrDq : html.attrSq;
        }
        if (IsWord(token) || token.GetType() == Number) {
            html.Put(token, html.Kind(L"Attribute name"));
            return html.tagInside;
        }
        if ((t == L"-" || t == L":") && token.m_ptSpaceStart == token.m_ptStart) {
            html.Put(token, html.Kind(L"Attribute name"));
            return html.tagInside;
        }
        html.Put(token, html.Kind(L"Tag text"));
        return html.tagInside;
    }));

    attrValue = AddState(MakeState<S>(this, [](S &html, St &, const CToken &token) -> CState * {
        const std::wstring &t = token.m_sText;
        if (t == L"\"" || t == L"'") {
            html.Flush();
            html.Put(token, html.Kind(L"Attribute value"));
            return t == L"\"" ? html.attrDq : html.attrSq;
        }
        if (t == L">" || IsLineEnd(token) || t == L"<")
            return html.tagInside->Process(token);
        // An unquoted value runs to the next blank.
        html.Put(token, html.Kind(L"Attribute value"));
        return html.attrValue;
    }));

    auto quoted = [](wchar_t quote) {
        return [quote](S &html, St &self, const CToken &token) -> CState * {
            html.Put(token, html.Kind(L"Attribute value"));
            if (IsQuote(token, quote)) {
                html.Flush();
                return html.tagInside;
            }
            return &self;
        };
    };
    attrDq = AddState(MakeState<S>(this, quoted(L'"')));
    attrSq = AddState(MakeState<S>(this, quoted(L'\'')));

    // CSS and JavaScript take everything here but their end tag.
    auto rawContent = [openTag](S &html, St &self, const CToken &token) -> CState * {
        if (token.m_sText == L"</") {
            html.Flush();
            return openTag(html, token);
        }
        html.Put(token, html.Kind(L"Text"));
        return &self;
    };
    styleContent = AddState(MakeState<S>(this, rawContent));
    scriptContent = AddState(MakeState<S>(this, rawContent));

    SetStartState(text);
    MarkNoTemplates({comment});
}

std::wstring CHtmlStatesSystem::SaveExtra() const
{
    return (m_bClosing ? L"/" : L"") + m_sTag;
}

void CHtmlStatesSystem::RestoreExtra(const std::wstring &extra)
{
    m_bClosing = !extra.empty() && extra[0] == L'/';
    m_sTag = m_bClosing ? extra.substr(1) : extra;
}

// --- CSS and JavaScript ---------------------------------------------------------------

CRawTextSystem::CRawTextSystem(const std::wstring &language, const std::wstring &endTag)
    : CLangSystem(language)
    , m_sEndTag(endTag)
{}

bool CRawTextSystem::IsEnd(const CToken &token) const
{
    if (token.m_sText != L"</")
        return false;
    const std::wstring after = Lower(Peek(token, int(m_sEndTag.size()) + 1));
    if (after.compare(0, m_sEndTag.size(), m_sEndTag) != 0)
        return false;
    return after.size() == m_sEndTag.size()
           || !QChar::isLetterOrNumber(static_cast<uint>(after[m_sEndTag.size()]));
}

CState *CRawTextSystem::Leave(const CToken &token)
{
    Flush();
    CState *back = m_pReturn;
    m_pReturn = nullptr;
    if (!back)
        return GetStartState();
    return back->Process(token);
}

namespace {

// Strings and escapes of CSS and JavaScript: they end at the unescaped quote, and a
// line end closes a string left open.
template<typename System>
void AddStringStates(System *system, const wchar_t *stringKind)
{
    using St = CFnState<System>;
    system->string = system->AddStateOf(MakeState<System>(system, [stringKind](System &lang, St &self, const CToken &token) -> CState * {
        if (lang.IsEnd(token))
            return lang.Leave(token);
        if (IsLineEnd(token) && lang.m_cQuote != L'`') {
            lang.Flush();
            lang.Put(token, lang.Kind(L"Code"));
            return lang.base;
        }
        lang.Put(token, lang.Kind(stringKind));
        if (token.m_sText == L"\\")
            return lang.escape;
        if (IsQuote(token, lang.m_cQuote)) {
            lang.Flush();
            return lang.base;
        }
        return &self;
    }));
    system->escape = system->AddStateOf(MakeState<System>(system, [stringKind](System &lang, St &, const CToken &token) -> CState * {
        if (lang.IsEnd(token))
            return lang.Leave(token);
        lang.Put(token, lang.Kind(stringKind));
        return lang.string;
    }));
}

} // namespace

CCssStatesSystem::CCssStatesSystem()
    : CRawTextSystem(L"CSS", L"style")
{
    m_bCaseless = true;
    using S = CCssStatesSystem;
    using St = CFnState<S>;
    auto *entry = MakeState<S>(this, [](S &css, St &, const CToken &token) -> CState * {
        const std::wstring &t = token.m_sText;
        if (css.IsEnd(token))
            return css.Leave(token);
        if (t == L"/*") {
            css.Flush();
            css.Put(token, css.Kind(L"Comment"));
            return css.comment;
        }
        if (t == L"\"" || t == L"'") {
            css.Flush();
            css.m_cQuote = t[0];
            css.Put(token, css.Kind(L"String"));
            return css.string;
        }
        if (token.GetType() == Number) {
            css.Single(token, css.Kind(L"Number"));
            return css.base;
        }
        if (IsWord(token) && css.IsKeyword(t)) {
            css.Single(token, css.Kind(L"Keyword"));
            return css.base;
        }
        css.Put(token, css.Kind(L"Code"));
        return css.base;
    });
    entry->m_canEnter = [this](const CToken &token) { return !IsEnd(token); };
    entry->m_onEnter = [this](CState *previous) {
        if (previous && previous->GetStatesSystem() != this)
            m_pReturn = previous;
    };
    base = AddState(entry);
    comment = AddState(MakeState<S>(this, [](S &css, St &, const CToken &token) -> CState * {
        if (css.IsEnd(token))
            return css.Leave(token);
        css.Put(token, css.Kind(L"Comment"));
        if (token.m_sText == L"*/") {
            css.Flush();
            return css.base;
        }
        return css.comment;
    }));
    AddStringStates(this, L"String");
    SetStartState(base);
    MarkNoTemplates({comment, string, escape});
    ISynRegion *keyword = Kind(L"Keyword");
    for (const wchar_t *word : {L"important", L"inherit", L"initial", L"unset", L"none", L"auto",
                                L"media", L"import", L"charset", L"font", L"keyframes",
                                L"supports", L"page", L"namespace"})
        AddKeyword(word, keyword);
}

CState *CCssStatesSystem::GetEmbeddedState(CState *hostState, int flag)
{
    auto *html = hostState ? dynamic_cast<CHtmlStatesSystem *>(hostState->GetStatesSystem()) : nullptr;
    if (flag != 0 || !html || hostState != html->styleContent)
        return nullptr;
    return base;
}

std::wstring CCssStatesSystem::SaveExtra() const
{
    return std::wstring(1, m_cQuote);
}

void CCssStatesSystem::RestoreExtra(const std::wstring &extra)
{
    m_cQuote = extra.empty() ? L'"' : extra[0];
}

CJsStatesSystem::CJsStatesSystem()
    : CRawTextSystem(L"JS", L"script")
{
    using S = CJsStatesSystem;
    using St = CFnState<S>;
    auto *entry = MakeState<S>(this, [](S &js, St &, const CToken &token) -> CState * {
        const std::wstring &t = token.m_sText;
        if (js.IsEnd(token))
            return js.Leave(token);
        if (t == L"//") {
            js.Flush();
            js.Put(token, js.Kind(L"Comment"));
            return js.lineComment;
        }
        if (t == L"/*") {
            js.Flush();
            js.Put(token, js.Kind(L"Comment"));
            return js.blockComment;
        }
        if (t == L"\"" || t == L"'" || t == L"`") {
            js.Flush();
            js.m_cQuote = t[0];
            js.Put(token, js.Kind(L"String"));
            return js.string;
        }
        if (token.GetType() == Number) {
            js.Single(token, js.Kind(L"Number"));
            return js.base;
        }
        if (IsWord(token) && js.IsKeyword(t)) {
            js.Single(token, js.Kind(L"Keyword"));
            return js.base;
        }
        js.Put(token, js.Kind(L"Code"));
        return js.base;
    });
    entry->m_canEnter = [this](const CToken &token) { return !IsEnd(token); };
    entry->m_onEnter = [this](CState *previous) {
        if (previous && previous->GetStatesSystem() != this)
            m_pReturn = previous;
    };
    base = AddState(entry);
    lineComment = AddState(MakeState<S>(this, [](S &js, St &, const CToken &token) -> CState * {
        if (js.IsEnd(token))
            return js.Leave(token);
        if (IsLineEnd(token)) {
            js.Flush();
            js.Put(token, js.Kind(L"Code"));
            return js.base;
        }
        js.Put(token, js.Kind(L"Comment"));
        return js.lineComment;
    }));
    blockComment = AddState(MakeState<S>(this, [](S &js, St &, const CToken &token) -> CState * {
        if (js.IsEnd(token))
            return js.Leave(token);
        js.Put(token, js.Kind(L"Comment"));
        if (token.m_sText == L"*/") {
            js.Flush();
            return js.base;
        }
        return js.blockComment;
    }));
    AddStringStates(this, L"String");
    SetStartState(base);
    MarkNoTemplates({lineComment, blockComment, string, escape});
    ISynRegion *keyword = Kind(L"Keyword");
    for (const wchar_t *word :
         {L"break", L"case", L"catch", L"class", L"const", L"continue", L"debugger", L"default",
          L"delete", L"do", L"else", L"export", L"extends", L"finally", L"for", L"function", L"if",
          L"import", L"in", L"instanceof", L"let", L"new", L"return", L"super", L"switch",
          L"this", L"throw", L"try", L"typeof", L"var", L"void", L"while", L"with", L"yield",
          L"async", L"await", L"null", L"true", L"false", L"undefined"})
        AddKeyword(word, keyword);
}

CState *CJsStatesSystem::GetEmbeddedState(CState *hostState, int flag)
{
    auto *html = hostState ? dynamic_cast<CHtmlStatesSystem *>(hostState->GetStatesSystem()) : nullptr;
    if (flag != 0 || !html || hostState != html->scriptContent)
        return nullptr;
    return base;
}

std::wstring CJsStatesSystem::SaveExtra() const
{
    return std::wstring(1, m_cQuote);
}

void CJsStatesSystem::RestoreExtra(const std::wstring &extra)
{
    m_cQuote = extra.empty() ? L'"' : extra[0];
}

void InstallWebLanguages(CParseDriver &driver)
{
    driver.SetStatesSystem(new CHtmlStatesSystem);
    driver.SetStatesSystem(new CPhpStatesSystem);
    driver.SetStatesSystem(new CCssStatesSystem);
    driver.SetStatesSystem(new CJsStatesSystem);
}

} // namespace SyntaxParser
} // namespace TE
