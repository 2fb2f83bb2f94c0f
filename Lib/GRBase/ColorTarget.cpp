#include "Lib/GRBase/ColorTarget.h"

#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IViewEdit.h"

#include <QObject>
#include <QVariant>

namespace TE {
namespace SyntaxParser {

namespace {

// The editing object of the document's active view when that is an editor view; null
// otherwise. Each document has its own: a document in the background is redrawn too.
Editor::IViewEdit *ActiveViewEdit(SDK::IStandartDocument *document)
{
    if (!document || document->m_nValid != Base::IBase::Alive)
        return nullptr;
    SDK::IView *view = nullptr;
    try {
        view = document->GetActiveView();
    } catch (const Base::CException &) {
        return nullptr;
    }
    if (!view || view->m_nValid != Base::IBase::Alive)
        return nullptr;
    // A view that waits to be shown has no editing widget yet and nothing to redraw:
    // asking for its view edit would make one.
    if (auto *object = dynamic_cast<QObject *>(view)) {
        if (object->property("waitsToAttach").toBool())
            return nullptr;
    }
    auto *standard = dynamic_cast<SDK::IStandartView *>(view);
    return standard ? standard->GetViewEdit() : nullptr;
}

} // namespace

CDocumentColorTarget::CDocumentColorTarget(SDK::IStandartDocument *document)
    : m_pDocument(document)
{}

Editor::IColouring *CDocumentColorTarget::GetColouring()
{
    Editor::IEditorBuffer *buffer = m_pDocument ? m_pDocument->GetBuffer() : nullptr;
    return buffer ? buffer->GetColouring() : nullptr;
}

void CDocumentColorTarget::RedrawLines(int firstLine, int lastLine)
{
    if (Editor::IViewEdit *edit = ActiveViewEdit(m_pDocument))
        edit->RedrawLines(firstLine, lastLine);
}

void CDocumentColorTarget::Refresh()
{
    if (Editor::IViewEdit *edit = ActiveViewEdit(m_pDocument))
        edit->Refresh();
}

} // namespace SyntaxParser
} // namespace TE
