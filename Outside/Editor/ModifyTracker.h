#pragma once
// The modification state of a buffer: Scintilla's save point.

#include "Interface/IEditorBuffer.h"

class QsciScintillaBase;

namespace TE {
namespace Editor {

class CSciDocument;

class CModifyTracker final : public IModifyTracker
{
public:
    explicit CModifyTracker(const CSciDocument &doc);

    // The document's own engine is made: its save-point notices are the signal's.
    void Watch(QsciScintillaBase *engine);

    void SetSaved() override;
    int IsModified() override;

private:
    const CSciDocument &m_doc;
};

} // namespace Editor
} // namespace TE
