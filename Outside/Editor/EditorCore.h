#pragma once
// What every buffer and view of the editor shares with the component: the settings,
// the application and the editing context menu. Shared by ownership so that buffers
// and views that outlive the component at shut-down still find it.

#include "Outside/Editor/EditorSettings.h"

#include <QPoint>

#include <memory>

class QsciScintilla;
class QsciScintillaBase;

namespace TE {
namespace SDK {
class IApplication;
class IContextMenuManager;
} // namespace SDK

namespace Editor {

class IEditor;

class CEditorCore
{
public:
    CEditorCore();
    ~CEditorCore();
    CEditorCore(const CEditorCore &) = delete;
    CEditorCore &operator=(const CEditorCore &) = delete;

    CEditorSettings &GetSettings() { return m_settings; }
    TE::SDK::IApplication *GetApp() const { return m_pApp; }
    void SetApp(TE::SDK::IApplication *app) { m_pApp = app; }
    void SetEditor(IEditor *editor) { m_pEditor = editor; }
    void SetContextMenuManager(TE::SDK::IContextMenuManager *manager) { m_pMenus = manager; }

    // The editing context menu at a global point, with the editor's sigEditorAddCtxMenu
    // raised before it shows. Nothing without a context-menu manager.
    void PopupContextMenu(const QPoint &globalPos);

    // The hidden engine that reads and styles the documents without an engine of their
    // own, placed on doc (null: left where it is). Its notices go to nobody.
    QsciScintillaBase *Reader(void *doc);
    // The reader is taken off doc.
    void Leave(void *doc);
    bool IsReaderOn(void *doc) const { return m_reader && doc == m_pReaderDoc; }

private:
    std::unique_ptr<QsciScintilla> m_reader;
    // Where the reader rests when it leaves a document, and the document it is on.
    void *m_pRestDoc = nullptr;
    void *m_pReaderDoc = nullptr;
    CEditorSettings m_settings;
    TE::SDK::IApplication *m_pApp = nullptr;
    IEditor *m_pEditor = nullptr;
    TE::SDK::IContextMenuManager *m_pMenus = nullptr;
};

} // namespace Editor
} // namespace TE
