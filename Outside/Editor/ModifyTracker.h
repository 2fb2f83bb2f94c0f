#pragma once
// The modification state of a buffer: Scintilla's save point.

#include "Interface/IEditorBuffer.h"

class QsciScintillaBase;

namespace TE {
namespace Editor {

class CModifyTracker final : public IModifyTracker
{
public:
    explicit CModifyTracker(QsciScintillaBase *engine);

    void SetSaved() override;
    int IsModified() override;

private:
    QsciScintillaBase *m_pEngine;
};

} // namespace Editor
} // namespace TE
