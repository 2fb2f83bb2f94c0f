/*
 * Makes one shared core, ties it to the application in InitComponent and passes it to each buffer
 * that CreateBuffer makes. Since a buffer holds the core by shared pointer, the core can outlive
 * the component, so the destructor clears the pointers it was lent. GetActiveEdit asks the
 * application and answers null while m_pApp is not set.
 */
#include "Outside/Editor/Editor.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"
#include "Outside/Editor/Clipboard.h"
#include "Outside/Editor/EditCommands.h"
#include "Outside/Editor/EditorBuffer.h"
#include "Outside/Editor/EditorCore.h"

namespace TE {
namespace Editor {

using namespace TE::SDK;

CEditor::CEditor()
    : m_core(std::make_shared<CEditorCore>())
    , m_clipboard(std::make_unique<CClipboard>())
{
    m_core->SetEditor(this);
}

CEditor::~CEditor()
{
    // Buffers and views that outlive the component keep the settings, not the editor.
    m_core->SetEditor(nullptr);
    m_core->SetContextMenuManager(nullptr);
}

void CEditor::InitComponent(IApplication *app)
{
    CApplicationComponent::InitComponent(app);
    m_core->SetApp(app);
    m_core->GetSettings().Attach(app->GetASManager());
    // Without a main frame neither signal is connected. Both connections are scoped members, so
    // the lambdas that capture this are cut off when the editor is destroyed.
    if (IMainFrame *frame = app->GetMainFrame()) {
        m_fillMenu = frame->sigFillLiteMenu.connect([this](IMenu *menu) { FillEditMenu(menu); });
        m_fillContextMenus = frame->sigFillContextMenus.connect(
            [this](IContextMenuManager *manager) { m_core->SetContextMenuManager(manager); });
    }
}

void CEditor::FillEditMenu(IMenu *menu)
{
    AppendEditCommands(menu->GetMenuItem({})->InsertSubMenu(new CEmptyCmd(L"&Edit"), 1), false);
}

IEditorBuffer *CEditor::CreateBuffer(const std::wstring &text)
{
    return new CEditorBuffer(m_core, text);
}

IClipboard *CEditor::GetClipboard()
{
    return m_clipboard.get();
}

IEditorSettings *CEditor::GetSettings()
{
    return &m_core->GetSettings();
}

IViewEdit *CEditor::GetActiveEdit()
{
    return m_pApp ? m_pApp->GetActiveViewEdit() : nullptr;
}

} // namespace Editor
} // namespace TE
