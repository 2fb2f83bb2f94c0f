#pragma once
// Text sources: a copy of a text with uniform line breaks, its line table, and the text
// of a file that is not open, kept so that a write-back changes only what was replaced.

#include "Search.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class QTextCodec;

namespace TE {
namespace Find {

struct STextPoint
{
    int x = 0; // column
    int y = 0; // line
};

// Replacements made on the normalised text of a store, applied to the store's own text so
// that line breaks and bytes outside the hits stay as read.
struct SReplacement
{
    int start = 0;
    int end = 0;
    FindString text;
};

// What became of a new text put where a source's text lives.
enum class EWriteBack
{
    Written,
    CannotWrite,
    // The file's bytes would not come back unchanged outside the replacements.
    NotUnchanged,
};

class CFindText;

class CFindData;

// Tells the encoding of a file that is not open from its bytes and its path, as the program
// tells it when it opens the file: a text codec's name, or empty to leave it to the engine's
// own rule. The helpers of a find-all run call it at the same time.
using FileEncodingDetector = std::function<QByteArray(const QByteArray &bytes, const QString &path)>;
// The names of the codecs a run's detector can give a file without a byte-order mark, zero
// bytes or escape sequences (ESC, "~{"). Called on a worker thread.
using FileEncodingNames = std::function<std::vector<QByteArray>()>;

// The open documents as the engine sees them. Texts are taken on the user-interface
// thread; the worker only reads the copies.
class IOpenDocuments
{
public:
    virtual ~IOpenDocuments() = default;
    // Names (paths or titles) of the open documents, in the document manager's order.
    virtual QStringList GetNames() = 0;
    // The name of the document of the active editing view; empty without one.
    virtual QString GetActiveName() { return QString(); }
    virtual bool IsOpen(const QString &name)
    {
        FindString text;
        return GetText(name, text);
    }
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
    // The selection of an open document's view as offsets, start not after end.
    virtual bool GetDocumentSelection(const QString &name, int &start, int &end)
    {
        (void)name, (void)start, (void)end;
        return false;
    }
    // Brings the document's window to the front and selects the range in its view.
    virtual bool Select(const QString &name, int start, int end)
    {
        (void)name, (void)start, (void)end;
        return false;
    }
    // Replaces the selection of the document's view in one undo step; afterwards the
    // selection covers the new text, or with collapse is empty at its end.
    virtual bool ReplaceSelection(const QString &name, const FindString &text, bool collapse)
    {
        (void)name, (void)text, (void)collapse;
        return false;
    }
    // Opens a file in an editor window, decoded with the named encoding (empty: as the
    // application detects it); false when it cannot be opened.
    virtual bool Open(const QString &path, const QByteArray &encoding)
    {
        (void)path, (void)encoding;
        return false;
    }
    // Opens a file as Open does and gives its document the text in one undo step; it may
    // do so later, once the work of now is done. False when it cannot be done at all.
    virtual bool OpenWithText(const QString &path, const QByteArray &encoding, const FindString &text)
    {
        return Open(path, encoding) && ReplaceWholeText(path, text);
    }
    // The text of the active editing view; null without one.
    virtual std::unique_ptr<CFindText> CreateCurrentViewSource() { return nullptr; }
};

class CFindText
{
public:
    virtual ~CFindText() = default;

    // Stores the text with "\r\n" and then "\r" turned into "\n", and builds the line table.
    virtual void SetText(const FindString &text);
    // The same, taking over the text's storage.
    void SetText(FindString &&text);
    const FindString &GetText() const { return m_text; }
    // The line holding pos, with its "\n".
    FindString GetLine(int pos) const;
    // At most the first maxLength characters of that line.
    virtual FindString GetLine(int pos, size_t maxLength) const;
    virtual STextPoint PosToPoint(int pos) const;
    int GetLineEnd(int pos) const;
    // The place of an offset in the text the source stands for (the whole document for a
    // part of one); hits are listed with it.
    virtual int ToDocument(int pos) const { return pos; }
    int GetStart() const { return 0; }
    int GetSize() const { return static_cast<int>(m_text.size()); }
    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    // The offset where a line (counted from 0) starts; -1 for a line the text does not have.
    int GetLineStart(int line) const
    {
        return line >= 0 && line < GetLineCount() ? m_lines[static_cast<size_t>(line)].first : -1;
    }
    // Shows the range as the selection where the text lives; a text held only here
    // remembers it.
    virtual void Select(int start, int end);
    // The current selection, start not after end.
    virtual void GetSelection(int &start, int &end);
    // Replaces the current selection; afterwards the selection is empty at the end of the
    // insert. A text held only here changes here.
    virtual void Replace(const FindString &text);
    // Ends the replacements of one run.
    virtual void EndReplace() {}
    // Puts text in place of the whole text where it lives; replacements are the same change
    // as ranges of this source's text. A text held only here cannot be written.
    virtual EWriteBack ReplaceWholeText(const FindString &text, const std::vector<SReplacement> &replacements)
    {
        (void)text, (void)replacements;
        return EWriteBack::CannotWrite;
    }

protected:
    int LineOf(int pos) const;
    void BuildLines();

    FindString m_text;
    std::vector<std::pair<int, int>> m_lines;
    int m_selStart = 0;
    int m_selEnd = 0;
};

// The texts a run of find or replace next and previous walks: the current one, then the
// following names.
class ISearchTexts
{
public:
    virtual ~ISearchTexts() = default;
    // Starts over with the names of the request.
    virtual void Init(const CFindData &data) = 0;
    // The text being searched; CNoBuffer when there is none.
    virtual CFindText &GetCurrentText() = 0;
    // Moves to the next name; false when none is left.
    virtual bool Next() = 0;
    // The current text is read again where it lives before it is searched again.
    virtual void Reload() = 0;
    // The name the current text is listed under, for the error lines of a run.
    virtual QString GetCurrentName() const { return QString(); }
};

// A text of an open document, read and changed through the open documents.
class CAppFindTextBase : public CFindText
{
public:
    // The name of the document that holds the text.
    const QString &GetDocument() const { return m_document; }

protected:
    CAppFindTextBase(IOpenDocuments *documents, const QString &document)
        : m_pDocuments(documents)
        , m_document(document)
    {}
    // Takes the document's text again; false when it is not open.
    bool Reread();

    IOpenDocuments *m_pDocuments;
    QString m_document;
};

// The whole text of an open document. Selecting brings its window to the front; each
// replacement is one undo step.
class CAppFindText : public CAppFindTextBase
{
public:
    // CNoBuffer when the document is not open.
    CAppFindText(IOpenDocuments &documents, const QString &name);
    void Select(int start, int end) override;
    void GetSelection(int &start, int &end) override;
    // Afterwards the selection covers the inserted text.
    void Replace(const FindString &text) override;
    EWriteBack ReplaceWholeText(const FindString &text, const std::vector<SReplacement> &replacements) override;

protected:
    // A text its maker takes.
    CAppFindText(IOpenDocuments *documents, const QString &name, std::nullptr_t)
        : CAppFindTextBase(documents, name)
    {}
};

// The selected part of a document. Its text is the characters between the range start and
// end; lines and points are answered for the document position (offset + range start), and
// selections are given and taken as offsets of the part.
class CPartOfBuffer : public CAppFindText
{
public:
    // document: the whole text with lines joined by "\n"; start and end: offsets into it.
    // With the open documents, the part is selected and replaced in the view of name.
    CPartOfBuffer(const FindString &document, int start, int end, IOpenDocuments *documents = nullptr,
                  const QString &name = QString());
    using CFindText::GetLine;
    FindString GetLine(int pos, size_t maxLength) const override;
    STextPoint PosToPoint(int pos) const override;
    int ToDocument(int pos) const override { return pos + m_start; }
    const CFindText &GetWhole() const { return m_whole; }
    void Select(int start, int end) override;
    void GetSelection(int &start, int &end) override;
    void Replace(const FindString &text) override;
    // Replaces the view's selection, which then is the part.
    EWriteBack ReplaceWholeText(const FindString &text, const std::vector<SReplacement> &replacements) override;

private:
    // Takes the document's text again and the part between the range ends.
    void RereadPart();

    CFindText m_whole;
    int m_start;
    int m_end;
};

// The text of a file on disk: the bytes as read, the encoding that decodes them and the
// decoded text with its own line breaks.
class CEditTextStore
{
public:
    enum ELoad
    {
        Loaded,
        CannotRead,
        Binary,
        // A binary file that holds other files.
        Archive,
    };

    // Reads and decodes the file in the encoding detect names (with its byte-order mark
    // kept apart); without a detector or an answer, a byte-order mark chooses UTF-8 or
    // UTF-16, else a UTF-16 or UTF-32 form without a mark, else valid UTF-8, else
    // windows-1252. A binary file (as the encodings service classifies the bytes) loads as
    // empty.
    ELoad Load(const QString &path, const FileEncodingDetector &detect = FileEncodingDetector());
    // Why the last load could not read the file.
    const QString &GetError() const { return m_error; }
    const FindString &GetText() const { return m_sText; }
    FindString TakeText() { return std::move(m_sText); }
    // The text encoded back, with the byte-order mark read; false when it cannot give the
    // text again.
    bool Encode(const FindString &text, QByteArray &bytes) const;
    // Whether the read bytes come back unchanged through decoding and encoding.
    bool RoundTrips() const;
    // Writes bytes atomically; false on failure.
    static bool WriteFile(const QString &path, const QByteArray &bytes);
    QByteArray EncodingName() const;

private:
    // Decodes the bytes read in codec.
    ELoad Decode(QTextCodec *codec);

    QByteArray m_bytes;
    QByteArray m_bom;
    QTextCodec *m_pCodec = nullptr;
    FindString m_sText;
    QString m_error;
};

// Applies replacements, given in increasing order in offsets of the normalised text, to
// the raw text (whose "\r\n" or "\r" count as one character there).
FindString ApplyToRaw(const FindString &raw, const std::vector<SReplacement> &replacements);

// There is no text to search (no selection, no document). The engine runs on Qt Core alone,
// so it does not take the application's exception family.
class CNoBuffer : public std::runtime_error
{
public:
    CNoBuffer() : std::runtime_error(std::string()) {}
};

// The text of an open document as the worker of a find-all run reads it: the copy taken on
// the user-interface thread. It is never selected or changed.
class CAppFindTextInThread : public CAppFindText
{
public:
    explicit CAppFindTextInThread(const FindString &text)
        : CAppFindText(nullptr, QString(), nullptr)
    {
        SetText(text);
    }
    void Select(int, int) override {}
    void GetSelection(int &start, int &end) override { start = end = 0; }
    void Replace(const FindString &) override {}
    EWriteBack ReplaceWholeText(const FindString &, const std::vector<SReplacement> &) override
    {
        return EWriteBack::CannotWrite;
    }
};

// The text of a file that is not open, read from disk through its store. A file that cannot
// be read, or is binary, is an empty text and not loaded.
class CClosedFileFindText : public CFindText
{
public:
    // keepStoreText: false hands the decoded text over to the source (a read-only search
    // needs no second copy); true keeps it in the store for a write-back.
    explicit CClosedFileFindText(const QString &path, bool keepStoreText = true,
                                 const FileEncodingDetector &detect = FileEncodingDetector());
    bool IsLoaded() const { return m_loaded; }
    CEditTextStore::ELoad GetLoad() const { return m_load; }
    CEditTextStore &GetStore() { return m_store; }
    const CEditTextStore &GetStore() const { return m_store; }
    // Writes the file with only the replaced ranges changed, in the encoding it was read in.
    EWriteBack ReplaceWholeText(const FindString &text, const std::vector<SReplacement> &replacements) override;

private:
    QString m_path;
    CEditTextStore m_store;
    CEditTextStore::ELoad m_load = CEditTextStore::CannotRead;
    bool m_loaded = false;
};

// The text of a document that may be open: while it is, its text as the document holds it,
// else the file read from disk. Selecting or replacing in a file that is not open opens it
// in an editor window first.
class CAppFromDiskFindText : public CAppFindTextBase
{
public:
    CAppFromDiskFindText(IOpenDocuments &documents, const QString &path,
                         const FileEncodingDetector &detect = FileEncodingDetector());
    bool IsOpen() const { return m_open; }
    // Opens the file in an editor when it is not open yet, in the encoding it was read in,
    // and reads its text from there; false when that fails.
    bool OpenDocument();
    void Select(int start, int end) override;
    // (0, 0) while the file is not open.
    void GetSelection(int &start, int &end) override;
    void Replace(const FindString &text) override;
    // In the editor, in one undo step; the document stays modified and unsaved.
    EWriteBack ReplaceWholeText(const FindString &text, const std::vector<SReplacement> &replacements) override;

private:
    CEditTextStore m_store;
    bool m_open = false;
};

FindString FromQString(const QString &text);
QString ToQString(const FindString &text);

} // namespace Find
} // namespace TE
