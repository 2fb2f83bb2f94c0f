/*
 * Keeps one hidden Scintilla widget, made on first need and moved from document to document, and
 * shows the editing context menu. Reader puts the widget on a document and remembers which one;
 * Leave puts it back on the document it was made with. The destructor leaves first and then gives
 * up the extra reference that Reader took.
 */
#include "Outside/Editor/EditorCore.h"

#include "Interface/IMenu.h"
#include "Outside/Editor/EditCommands.h"
#include "Outside/Editor/SciCall.h"
#include "Outside/Editor/SciDocument.h"

#include <Qsci/qsciscintilla.h>

namespace TE {
namespace Editor {

using namespace TE::SDK;

CEditorCore::CEditorCore() = default;

CEditorCore::~CEditorCore()
{
    if (!m_reader)
        return;
    // Back on its own document, which it releases as it goes.
    Leave(m_pReaderDoc);
    Sci(m_reader.get(),
        QsciScintillaBase::SCI_RELEASEDOCUMENT,
        0,
        reinterpret_cast<long>(m_pRestDoc));
}

QsciScintillaBase *CEditorCore::Reader(void *doc)
{
    if (!m_reader) {
        m_reader = std::make_unique<QsciScintilla>();
        QsciScintilla *reader = m_reader.get();
        // Nothing laid out, nothing measured per line on a change of document.
        Sci(reader, QsciScintillaBase::SCI_SETWRAPMODE, QsciScintillaBase::SC_WRAP_NONE);
        Sci(reader, QsciScintillaBase::SCI_SETLAYOUTCACHE, QsciScintillaBase::SC_CACHE_NONE);
        Sci(reader,
            QsciScintillaBase::SCI_ANNOTATIONSETVISIBLE,
            QsciScintillaBase::ANNOTATION_HIDDEN);
        Sci(reader, QsciScintillaBase::SCI_SETMODEVENTMASK, 0);
        m_pRestDoc = reinterpret_cast<void *>(Sci(reader, QsciScintillaBase::SCI_GETDOCPOINTER));
        // A Scintilla view gives up its reference when it moves to another document. This extra
        // one keeps the rest document alive meanwhile, so that Leave can return to it.
        Sci(reader, QsciScintillaBase::SCI_ADDREFDOCUMENT, 0, reinterpret_cast<long>(m_pRestDoc));
        m_pReaderDoc = m_pRestDoc;
    }
    if (doc && doc != m_pReaderDoc) {
        CSciDocument::Show(m_reader.get(), doc);
        m_pReaderDoc = doc;
    }
    return m_reader.get();
}

void CEditorCore::Leave(void *doc)
{
    // Moves the reader only if it is on doc; a call for some other document, or for the rest
    // document, changes nothing.
    if (m_reader && doc && doc == m_pReaderDoc && doc != m_pRestDoc) {
        CSciDocument::Show(m_reader.get(), m_pRestDoc);
        m_pReaderDoc = m_pRestDoc;
    }
}

void CEditorCore::PopupContextMenu(const QPoint &globalPos)
{
    if (!m_pMenus)
        return;
    IContextMenu *menu = m_pMenus->CreateContextMenu(1);
    if (!menu)
        return;
    AppendEditCommands(menu->GetMenuItem({}), true);
    if (m_pEditor)
        m_pEditor->sigEditorAddCtxMenu(menu);
    menu->Popup(globalPos);
    m_pMenus->DestroyContextMenu(menu);
}

} // namespace Editor
} // namespace TE
