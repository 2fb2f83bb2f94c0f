#pragma once
// Text sources: a copy of a text with uniform line breaks, its line table, and the text
// of a file that is not open, kept so that a write-back changes only what was replaced.

#include "Search.h"

#include <QByteArray>
#include <QString>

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
};

// The selected part of a document. Its text is the characters between the range start and
// end; lines and points are answered for the document position (offset + range start).
class CPartOfBuffer : public CFindText
{
public:
    // document: the whole text with lines joined by "\n"; start and end: offsets into it.
    CPartOfBuffer(const FindString &document, int start, int end);
    using CFindText::GetLine;
    FindString GetLine(int pos, size_t maxLength) const override;
    STextPoint PosToPoint(int pos) const override;
    int ToDocument(int pos) const override { return pos + m_start; }
    const CFindText &GetDocument() const { return m_document; }

private:
    CFindText m_document;
    int m_start;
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
    };

    // Reads and decodes the file: a byte-order mark chooses UTF-8 or UTF-16, else valid
    // UTF-8, else windows-1252. A file holding a NUL byte is binary and loads as empty.
    ELoad Load(const QString &path);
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
    QByteArray m_bytes;
    QByteArray m_bom;
    QTextCodec *m_pCodec = nullptr;
    FindString m_sText;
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
class CAppFindTextInThread : public CFindText
{
public:
    explicit CAppFindTextInThread(const FindString &text) { SetText(text); }
};

// The text of a file that is not open, read from disk through its store. A file that cannot
// be read, or is binary, is an empty text and not loaded.
class CClosedFileFindText : public CFindText
{
public:
    // keepStoreText: false hands the decoded text over to the source (a read-only search
    // needs no second copy); true keeps it in the store for a write-back.
    explicit CClosedFileFindText(const QString &path, bool keepStoreText = true);
    bool IsLoaded() const { return m_loaded; }
    CEditTextStore &GetStore() { return m_store; }
    // Writes the file with only the replaced ranges changed, in the encoding it was read in.
    EWriteBack ReplaceWholeText(const FindString &text, const std::vector<SReplacement> &replacements) override;

private:
    QString m_path;
    CEditTextStore m_store;
    bool m_loaded = false;
};

FindString FromQString(const QString &text);
QString ToQString(const FindString &text);

} // namespace Find
} // namespace TE
