#pragma once
// The built-in web languages as states systems: HTML as the host, with PHP
// ("<?php ... ?>", "<?= ... ?>"), CSS ("<style>") and JavaScript ("<script>") embedded.

#include "Outside/Parser/LangBase.h"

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

    CState *openTag = nullptr;
    CState *code = nullptr;
    CState *variable = nullptr;
    CState *lineComment = nullptr;
    CState *blockComment = nullptr;
    CState *sqString = nullptr;
    CState *dqString = nullptr;
    CState *escape = nullptr;
    CState *heredocHead = nullptr;
    CState *heredocLineStart = nullptr;
    CState *heredocBody = nullptr;

    // The string state an escape returns to.
    CState *m_pEscapedIn = nullptr;
    std::wstring m_sLabel;

protected:
    std::wstring SaveExtra() const override;
    void RestoreExtra(const std::wstring &extra) override;
};

class CHtmlStatesSystem : public CLangSystem
{
public:
    CHtmlStatesSystem();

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

protected:
    std::wstring SaveExtra() const override;
    void RestoreExtra(const std::wstring &extra) override;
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

    std::wstring m_sEndTag;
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
};

// Installs HTML as the host and PHP, CSS and JavaScript embedded in it.
void InstallWebLanguages(CParseDriver &driver);

} // namespace SyntaxParser
} // namespace TE
