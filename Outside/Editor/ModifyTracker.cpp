/*
 * Keeps the modified state in Scintilla's save point, so undoing back to the saved text counts as
 * unmodified again. After Watch, sigModified follows the engine's notices; for a document without
 * its own engine, SetSaved raises it directly.
 */
#include "Outside/Editor/ModifyTracker.h"

#include "Outside/Editor/SciCall.h"
#include "Outside/Editor/SciDocument.h"

namespace TE {
namespace Editor {

CModifyTracker::CModifyTracker(const CSciDocument &doc)
    : m_doc(doc)
{}

void CModifyTracker::Watch(QsciScintillaBase *engine)
{
    // The engine is also the context object, so both connections end with it.
    QObject::connect(
        engine, &QsciScintillaBase::SCN_SAVEPOINTLEFT, engine, [this]() { sigModified(1); });
    QObject::connect(
        engine, &QsciScintillaBase::SCN_SAVEPOINTREACHED, engine, [this]() { sigModified(0); });
}

void CModifyTracker::SetSaved()
{
    QsciScintillaBase *engine = m_doc.Engine();
    const bool own = m_doc.HasOwnEngine();
    Sci(engine, QsciScintillaBase::SCI_SETSAVEPOINT);
    // Scintilla tells of the save point every time; the reader tells nobody.
    if (!own)
        sigModified(0);
}

int CModifyTracker::IsModified()
{
    return Sci(m_doc.Engine(), QsciScintillaBase::SCI_GETMODIFY) ? 1 : 0;
}

} // namespace Editor
} // namespace TE
