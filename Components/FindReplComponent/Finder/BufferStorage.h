#pragma once
// Buffer storages: they make the text source for each name a search covers.

#include "FileList.h"
#include "FindText.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace TE {
namespace Find {

class CFindData;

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

// The active document's selection when the scope is the selection; not valid otherwise.
SSelectionPart TakeSelection(IOpenDocuments *documents, int scope);
// The names of the documents a scope covers: the active document, the open documents, the
// selection (when there is one) or the project's files; none for folders.
QStringList ScopeNames(IOpenDocuments *documents, int scope, const SSelectionPart &selection);

// Makes the source of each name a search covers: kSelectionName stands for the selection
// of the active document, any other name for a document or a file. Find and replace next
// and previous walk the names of a request through it, one source at a time.
class CBufferStorage : public ISearchTexts
{
public:
    explicit CBufferStorage(IOpenDocuments *documents = nullptr)
        : m_pDocuments(documents)
    {}
    void SetOpenDocuments(IOpenDocuments *documents);
    // Makes the detector of the encodings of files that are not open, at the start of each
    // run and on the thread that starts it; without one the engine's own rule decodes them.
    void SetEncodingDetector(std::function<FileEncodingDetector()> makeDetector);
    // Takes a new detector from the maker (none without a maker).
    void TakeEncodingDetector();
    bool DetectsEncodings() const { return static_cast<bool>(m_detect); }
    const FileEncodingDetector &Detector() const { return m_detect; }

    const SSelectionPart &GetSelection() const { return m_selection; }
    // The selected part; CNoBuffer without a selection.
    std::unique_ptr<CPartOfBuffer> CreatePartSource() const;
    // The text of the active editing view; CNoBuffer without one.
    std::unique_ptr<CFindText> CreateCurrentViewSource() const;
    // An open document, else the file read from disk; selecting or replacing in a file that
    // is not open opens it in an editor.
    virtual std::unique_ptr<CFindText> CreateFileSource(const QString &name) const;
    // The active view for the current-document scope, the selection for kSelectionName,
    // else as CreateFileSource.
    std::unique_ptr<CFindText> CreateSource(const QString &name) const;

    // Takes the names of the request and the first of them.
    void Init(const CFindData &data) override;
    // The source of the current name, made again when another view has become active.
    CFindText &GetCurrentText() override;
    bool Next() override;
    void Reload() override;
    // The name the current text is listed under.
    QString GetCurrentName() const override;

protected:
    IOpenDocuments *m_pDocuments;
    SSelectionPart m_selection;
    bool m_currentDocument = false;
    std::function<FileEncodingDetector()> m_makeDetector;
    // The detector of the current run.
    FileEncodingDetector m_detect;

private:
    CMainFileList m_names;
    std::unique_ptr<CFindText> m_pCurrent;
    QString m_currentName;
    // The document of the active view when the current source was made.
    QString m_madeWhileActive;
};

// The sources of replace all: an open document, else the file read from disk. With
// openReplaced a file that is not open is opened in an editor once it has replacements.
class CClosedBufferStorage : public CBufferStorage
{
public:
    CClosedBufferStorage(IOpenDocuments *documents, SSelectionPart selection, bool openReplaced = false,
                         FileEncodingDetector detect = FileEncodingDetector());
    std::unique_ptr<CFindText> CreateFileSource(const QString &name) const override;

private:
    bool m_openReplaced;
};

// The sources of a find-all run on the worker thread: open documents from the copies taken
// on the user-interface thread, other files from disk, the selection from its copy. It is
// filled before the worker starts and only read afterwards, so helpers may make sources
// for several names at once.
class CClosedBufferStorageForThread : public CBufferStorage
{
public:
    // detect: the detector of the run, taken on the user-interface thread.
    void Init(std::map<QString, FindString> openTexts, SSelectionPart selection,
              FileEncodingDetector detect = FileEncodingDetector());
    using CBufferStorage::Init;

    bool IsOpen(const QString &name) const { return m_openTexts.count(name) != 0; }
    // An open document's copy, else the file read from disk.
    std::unique_ptr<CFindText> CreateFileSource(const QString &name) const override;

private:
    std::map<QString, FindString> m_openTexts;
};

} // namespace Find
} // namespace TE
