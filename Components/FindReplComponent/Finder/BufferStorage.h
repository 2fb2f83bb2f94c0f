#pragma once
// Buffer storages: they make the text source for each name a search covers.

#include "FindText.h"

#include <QString>

#include <map>
#include <memory>

namespace TE {
namespace Find {

// The selected part of the active document that the selection scope searches, under the
// name kSelectionName. Hits are given at their places in the whole document.
struct SSelectionPart
{
    bool valid = false;
    QString name; // the document the hits are listed under
    FindString text; // the whole document
    int start = 0;
    int end = 0;
};

// The name a text is listed under: the selection's document for the selection.
FindString ShownName(const QString &name, const SSelectionPart &selection);

// The sources of a find-all run on the worker thread: open documents from the copies taken
// on the user-interface thread, other files from disk, the selection from its copy. It is
// filled before the worker starts and only read afterwards, so helpers may make sources
// for several names at once.
class CClosedBufferStorageForThread
{
public:
    void Init(std::map<QString, FindString> openTexts, SSelectionPart selection);

    bool IsOpen(const QString &name) const { return m_openTexts.count(name) != 0; }
    const SSelectionPart &GetSelection() const { return m_selection; }

    // An open document's copy, else the file read from disk.
    std::unique_ptr<CFindText> CreateFileSource(const QString &name) const;
    // The selected part; CNoBuffer without a selection.
    std::unique_ptr<CPartOfBuffer> CreatePartSource() const;
    // The selection for kSelectionName, else as CreateFileSource.
    std::unique_ptr<CFindText> CreateSource(const QString &name) const;

private:
    std::map<QString, FindString> m_openTexts;
    SSelectionPart m_selection;
};

} // namespace Find
} // namespace TE
