#include "Outside/Editor/ModifyTracker.h"

#include "Outside/Editor/SciCall.h"

namespace TE {
namespace Editor {

CModifyTracker::CModifyTracker(QsciScintillaBase *engine)
    : m_pEngine(engine)
{
    QObject::connect(engine, &QsciScintillaBase::SCN_SAVEPOINTLEFT, engine, [this]() { sigModified(1); });
    QObject::connect(engine, &QsciScintillaBase::SCN_SAVEPOINTREACHED, engine, [this]() { sigModified(0); });
}

void CModifyTracker::SetSaved()
{
    Sci(m_pEngine, QsciScintillaBase::SCI_SETSAVEPOINT);
}

int CModifyTracker::IsModified()
{
    return Sci(m_pEngine, QsciScintillaBase::SCI_GETMODIFY) ? 1 : 0;
}

} // namespace Editor
} // namespace TE
