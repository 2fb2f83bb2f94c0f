#pragma once
// Buffer storages: they make the text source for each name a search covers.

#include "FindText.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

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

// The open documents as the engine sees them. Texts are taken on the user-interface
// thread; the worker only reads the copies.
class IOpenDocuments
{
public:
    virtual ~IOpenDocuments() = default;
    // Names (paths or titles) of the open documents, in the document manager's order.
    virtual QStringList GetNames() = 0;
    // The text of an open document with lines joined by "\n"; false when it is not open.
    virtual bool GetText(const QString &name, FindString &text) = 0;
    // Replaces the whole text of an open document in one undo step.
    virtual bool ReplaceWholeText(const QString &name, const FindString &text) = 0;
    // The files of the open project, the active document first when it is one of them.
    virtual QStringList GetProjectNames() { return QStringList(); }
    // The active document's selection: the document's name, its whole text with lines joined
    // by "\n" and the selected range in it; false without an active document.
    virtual bool GetSelection(QString &name, FindString &text, int &start, int &end)
    {
        (void)name, (void)text, (void)start, (void)end;
        return false;
    }
    // Replaces the active document's selection in one undo step; the selection then covers
    // the new text.
    virtual bool ReplaceSelection(const FindString &text)
    {
        (void)text;
        return false;
    }
};

// The text of a document that may be open: while it is, its text as the document holds it,
// and a new whole text goes to the document in one undo step.
class CAppFromDiskFindText : public CFindText
{
public:
    CAppFromDiskFindText(IOpenDocuments &documents, const QString &name, FindString text);
    EWriteBack ReplaceWholeText(const FindString &text, const std::vector<SReplacement> &replacements) override;

private:
    IOpenDocuments &m_documents;
    QString m_name;
};

// Makes the source of each name a search covers: kSelectionName stands for the selection
// of the active document, any other name for a document or a file.
class CBufferStorage
{
public:
    virtual ~CBufferStorage() = default;

    const SSelectionPart &GetSelection() const { return m_selection; }
    // The selected part; CNoBuffer without a selection.
    std::unique_ptr<CPartOfBuffer> CreatePartSource() const;
    virtual std::unique_ptr<CFindText> CreateFileSource(const QString &name) const = 0;
    // The selection for kSelectionName, else as CreateFileSource.
    std::unique_ptr<CFindText> CreateSource(const QString &name) const;

protected:
    SSelectionPart m_selection;
};

// The sources of replace all: an open document, else the file read from disk.
class CClosedBufferStorage : public CBufferStorage
{
public:
    CClosedBufferStorage(IOpenDocuments *documents, SSelectionPart selection);
    std::unique_ptr<CFindText> CreateFileSource(const QString &name) const override;

private:
    IOpenDocuments *m_pDocuments;
};

// The sources of a find-all run on the worker thread: open documents from the copies taken
// on the user-interface thread, other files from disk, the selection from its copy. It is
// filled before the worker starts and only read afterwards, so helpers may make sources
// for several names at once.
class CClosedBufferStorageForThread : public CBufferStorage
{
public:
    void Init(std::map<QString, FindString> openTexts, SSelectionPart selection);

    bool IsOpen(const QString &name) const { return m_openTexts.count(name) != 0; }
    // An open document's copy, else the file read from disk.
    std::unique_ptr<CFindText> CreateFileSource(const QString &name) const override;

private:
    std::map<QString, FindString> m_openTexts;
};

} // namespace Find
} // namespace TE
