#pragma once
// Function tooltips: the "IFunctionHelpTTManager" of a parsed document with its handlers,
// the layer's own handler for PHP built-in and project functions, and the one tooltip
// handler of the layer in the tooltip manager, which asks the active document's handlers
// at the caret (keyboard tooltips after "(" and ",") and at the mouse.

#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IToolTipManager.h"

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
namespace SyntaxParser {

class CPhpCompletion;
class CJsCompletion;
class IGRDocument;

// The signature as HTML with the parameter of that index in bold (none when out of range;
// the last one when it is variadic and the index is past it).
std::wstring SignatureHtml(const std::wstring &signature,
                           const std::vector<std::wstring> &parameters,
                           int current);

class CPhpFunctionTTHandler final : public IFunctionToolTipHandler
{
public:
    CPhpFunctionTTHandler(IGRDocument &document, CPhpCompletion &php)
        : m_document(document)
        , m_php(php)
    {}

    bool PrepareByName(const std::wstring &owner, const std::wstring &name) override;
    bool Prepare(int column, int line, bool onlyArguments) override;
    std::vector<std::wstring> GetOwnerNames(const Base::CTextPoint &pos) override;
    std::wstring GetText() override { return m_sText; }
    Editor::CViewIterator GetStartPos() override;
    Editor::CViewTextRange GetHotRange() override;
    std::wstring GetName() override { return L"CPhpFunctionTTHandler"; }

    // What the last successful Prepare found, in document positions.
    Base::CTextPoint GetNameStart() const { return m_nameStart; }
    int GetArgument() const { return m_nArgument; }

private:
    IGRDocument &m_document;
    CPhpCompletion &m_php;
    std::wstring m_sText;
    Base::CTextPoint m_nameStart;
    Base::CTextPoint m_hotStart;
    Base::CTextPoint m_hotEnd;
    int m_nArgument = -1;
};

class CFunctionHelpTTManager final : public IFunctionHelpTTManager
{
public:
    explicit CFunctionHelpTTManager(CPhpCompletion *php, CJsCompletion *js = nullptr)
        : m_pPhp(php)
        , m_pJs(js)
    {}

    void InitComponent(IGRDocument *document) override;
    std::vector<std::wstring> GetQualifiers(const Base::CTextPoint &pos) override;
    void AddHandler(const FunctionTTHandlerPtr &handler) override;
    void RemoveHandler(const std::wstring &name) override;
    std::vector<FunctionTTHandlerPtr> GetHandlers() override { return m_handlers; }
    // At the caret (onlyArguments) a handler not prepared there is asked again at the end
    // of the name before the innermost "(" left open within the caret's line and the ten
    // above it; the layer's own handler, which finds the call itself, is not.
    FunctionTTHandlerPtr FindHandler(const Base::CTextPoint &pos, bool onlyArguments) override;

private:
    // Where that name ends; false when the caret is in no call with a name.
    bool CallNameBefore(const Base::CTextPoint &pos, Base::CTextPoint &name) const;

    IGRDocument *m_pDocument = nullptr;
    CPhpCompletion *m_pPhp;
    CJsCompletion *m_pJs;
    // The layer's own handler, asked after those added.
    FunctionTTHandlerPtr m_pOwn;
    std::vector<FunctionTTHandlerPtr> m_handlers;
};

// The layer's handler in the tooltip manager.
class CFunctionToolTips final : public SDK::IToolTipHandler
{
public:
    explicit CFunctionToolTips(SDK::IApplication *app)
        : m_pApp(app)
    {}

    bool CheckPosition(int x, int y) override;
    bool HasKeyboardToolTip() override;
    std::wstring GetText() override { return m_sText; }
    Base::CTextPoint GetTextPosition() override { return m_anchor; }
    QPoint GetScreenPos() override { return QPoint(0, 0); }
    int GetPriority() override { return 5; }
    bool IsHtml() override { return true; }
    QRect GetHotRect() override { return m_hot; }

private:
    // The active document's handler prepared at the position.
    bool Ask(const Base::CTextPoint &pos, bool onlyArguments, bool mouse);

    SDK::IApplication *m_pApp;
    std::wstring m_sText;
    Base::CTextPoint m_anchor;
    QRect m_hot;
};

} // namespace SyntaxParser
} // namespace TE
