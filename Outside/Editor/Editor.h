#pragma once
// The code editor component ("IEditor"): buffers with their views, the clipboard, the
// editor settings and preferences, the "&Edit" menu and the editing context menu.

#include "Interface/IEditor.h"
#include "Interface/SDKImpl.h"
#include "Interface/Signals.h"

#include <boost/signals2/connection.hpp>

#include <memory>

namespace TE {
namespace SDK {
class IMenu;
}

namespace Editor {

class CEditorCore;
class CClipboard;

class CEditor : public TE::SDK::CApplicationComponent, public IEditor
{
public:
    CEditor();
    ~CEditor() override;

    // Declares the editor's preferences and hooks the menus of the main frame.
    void InitComponent(TE::SDK::IApplication *app) override;
    std::wstring GetComponentName() override { return L"IEditor"; }

    IEditorBuffer *CreateBuffer(const std::wstring &text) override;
    IClipboard *GetClipboard() override;
    IEditorSettings *GetSettings() override;
    IViewEdit *GetActiveEdit() override;

private:
    // Creates "&Edit" after "&File" in both menu sets and fills it.
    void FillEditMenu(TE::SDK::IMenu *menu);

    std::shared_ptr<CEditorCore> m_core;
    std::unique_ptr<CClipboard> m_clipboard;
    boost::signals2::scoped_connection m_fillMenu;
    boost::signals2::scoped_connection m_fillContextMenus;
};

} // namespace Editor
} // namespace TE
