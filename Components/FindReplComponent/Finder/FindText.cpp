/*
 * Gives a search one view of text that may come from an open document, a part of one, or a file on
 * disk. SetText brings line ends to "\n" and builds the line table, and positions count in that
 * form. Changes to open documents go through IOpenDocuments, after which the text is read again. A
 * closed file is written directly: ApplyToRaw carries the replacements over to the text with its
 * own line ends, and CEditTextStore encodes the result as the file was encoded. The store keeps
 * the bytes it read, to test first that decoding lost nothing.
 */
#include "FindText.h"

#include "App/Document/EncodingGuess.h"
#include "nativedlg/FileWriter.h"
#include "nativedlg/TextFile.h"

#include <QFile>
#include <QTextCodec>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <stdexcept>

namespace TE {
namespace Find {

FindString FromQString(const QString &text)
{
    // One UTF-16 unit becomes one wchar_t, also where wchar_t is wider. A character outside the
    // basic plane stays two units, so positions agree with those in the QString.
    return FindString(text.utf16(), text.utf16() + text.size());
}

QString ToQString(const FindString &text)
{
    // The characters start uninitialized, which is fine because the loop sets each of them. Only
    // the low 16 bits of a wchar_t are kept.
    QString q(static_cast<int>(text.size()), Qt::Uninitialized);
    QChar *out = q.data();
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = QChar(static_cast<ushort>(text[i]));
    return q;
}

void CFindText::SetText(FindString &&text)
{
    // Text without "\r" is taken over without a copy; otherwise the other overload builds the
    // normalised text.
    if (std::wmemchr(text.data(), L'\r', text.size()))
        SetText(static_cast<const FindString &>(text));
    else {
        m_text = std::move(text);
        BuildLines();
    }
}

void CFindText::SetText(const FindString &text)
{
    const wchar_t *data = text.data();
    const size_t size = text.size();
    if (!size || !std::wmemchr(data, L'\r', size)) {
        m_text = text;
    } else {
        m_text.clear();
        m_text.reserve(size);
        for (size_t i = 0; i < size; ++i) {
            // Both "\r\n" and a lone "\r" become one "\n": "a\r\nb\rc" turns into "a\nb\nc".
            // ApplyToRaw counts the same way, and the two must stay in step.
            if (data[i] == L'\r') {
                m_text.push_back(L'\n');
                if (i + 1 < size && data[i + 1] == L'\n')
                    ++i;
            } else {
                m_text.push_back(data[i]);
            }
        }
    }
    BuildLines();
}

void CFindText::BuildLines()
{
    // Lines are stored as start and end, the end lying past the "\n": "ab\nc" gives (0,3) and
    // (3,4). The last entry is added without a test, so "ab\n" has an empty last line (3,3) and an
    // empty text has one line (0,0).
    m_lines.clear();
    const wchar_t *begin = m_text.data();
    const wchar_t *end = begin + m_text.size();
    const wchar_t *start = begin;
    for (const wchar_t *p = begin; p < end && (p = std::wmemchr(p, L'\n', static_cast<size_t>(end - p)));) {
        ++p;
        m_lines.emplace_back(static_cast<int>(start - begin), static_cast<int>(p - begin));
        start = p;
    }
    m_lines.emplace_back(static_cast<int>(start - begin), static_cast<int>(m_text.size()));
}

int CFindText::LineOf(int pos) const
{
    // The position just past the last character is allowed, as an empty match or a caret can stand
    // there.
    if (pos < 0 || pos > static_cast<int>(m_text.size()))
        throw std::out_of_range("0 <= nPos && nPos <= (int)m_text.size()");
    // The first line whose end is past pos; pos at the very end belongs to the last line.
    auto it = std::upper_bound(m_lines.begin(), m_lines.end(), pos,
                               [](int p, const std::pair<int, int> &line) { return p < line.second; });
    if (it == m_lines.end())
        return static_cast<int>(m_lines.size()) - 1;
    return static_cast<int>(it - m_lines.begin());
}

FindString CFindText::GetLine(int pos) const
{
    return GetLine(pos, FindString::npos);
}

FindString CFindText::GetLine(int pos, size_t maxLength) const
{
    // The table is empty only before the first SetText; LineOf would then have no line to give.
    if (m_lines.empty())
        return FindString();
    const auto &line = m_lines[static_cast<size_t>(LineOf(pos))];
    // The line comes with its "\n" unless maxLength cuts it off. The limit spares copying a huge
    // line of which little is shown.
    return m_text.substr(static_cast<size_t>(line.first),
                         std::min(static_cast<size_t>(line.second - line.first), maxLength));
}

STextPoint CFindText::PosToPoint(int pos) const
{
    if (m_lines.empty())
        return STextPoint();
    const int y = LineOf(pos);
    // Column and line both count from 0, the column in wchar_t units from the line's start.
    return STextPoint{pos - m_lines[static_cast<size_t>(y)].first, y};
}

int CFindText::GetLineEnd(int pos) const
{
    // Gives the position of the "\n" itself, not the one after it, and the text's size on the last
    // line. A negative pos counts as 0.
    const size_t found = m_text.find(L'\n', static_cast<size_t>(std::max(pos, 0)));
    return found == FindString::npos ? static_cast<int>(m_text.size()) : static_cast<int>(found);
}

void CFindText::Select(int start, int end)
{
    m_selStart = start;
    m_selEnd = end;
}

void CFindText::GetSelection(int &start, int &end)
{
    // The selection may have been set backwards, so the ends are put in order here.
    start = std::min(m_selStart, m_selEnd);
    end = std::max(m_selStart, m_selEnd);
}

void CFindText::Replace(const FindString &text)
{
    int start, end;
    GetSelection(start, end);
    start = std::clamp(start, 0, GetSize());
    // start is limited first because std::clamp needs its lower bound not to exceed the upper one.
    end = std::clamp(end, start, GetSize());
    // Changed in a copy and set again, so that the inserted text gets its line ends normalised and
    // the line table is rebuilt.
    FindString changed = m_text;
    changed.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), text);
    SetText(std::move(changed));
    Select(start + static_cast<int>(text.size()), start + static_cast<int>(text.size()));
}

bool CAppFindTextBase::Reread()
{
    FindString text;
    // On failure the former text stays in place.
    if (!m_pDocuments || !m_pDocuments->GetText(m_document, text))
        return false;
    SetText(std::move(text));
    return true;
}

CAppFindText::CAppFindText(IOpenDocuments &documents, const QString &name)
    : CAppFindTextBase(&documents, name)
{
    // Throwing here means that an object made this way has the document's text. CPartOfBuffer uses
    // the other constructor, since it sets its text itself and may have no documents.
    if (!Reread())
        throw CNoBuffer();
}

void CAppFindText::Select(int start, int end)
{
    if (m_pDocuments)
        m_pDocuments->Select(m_document, start, end);
}

void CAppFindText::GetSelection(int &start, int &end)
{
    if (!m_pDocuments || !m_pDocuments->GetDocumentSelection(m_document, start, end))
        start = end = 0;
}

void CAppFindText::Replace(const FindString &text)
{
    // Replaces what the document has selected, so the wanted range must be selected first. The
    // text is read again because positions behind the change have moved.
    if (m_pDocuments && m_pDocuments->ReplaceSelection(m_document, text, false))
        Reread();
}

EWriteBack CAppFindText::ReplaceWholeText(const FindString &text, const std::vector<SReplacement> &replacements)
{
    (void)replacements;
    // The document takes the complete new text, which is why the list of single replacements is
    // not needed.
    if (!m_pDocuments || !m_pDocuments->ReplaceWholeText(m_document, text))
        return EWriteBack::CannotWrite;
    Reread();
    return EWriteBack::Written;
}

CPartOfBuffer::CPartOfBuffer(const FindString &document, int start, int end, IOpenDocuments *documents,
                             const QString &name)
    : CAppFindText(documents, name, nullptr)
    , m_start(start)
    , m_end(end)
{
    // start and end count in the normalised text, since the part is cut out after SetText. The
    // whole is kept too, for the lines and points given in the document's terms.
    m_whole.SetText(document);
    CFindText::SetText(m_whole.GetText().substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

void CPartOfBuffer::RereadPart()
{
    FindString whole;
    if (!m_pDocuments || !m_pDocuments->GetText(m_document, whole))
        return;
    m_whole.SetText(std::move(whole));
    // The document may have become shorter, so the range is limited before substr, which throws
    // for a start past the end.
    m_start = std::clamp(m_start, 0, m_whole.GetSize());
    m_end = std::clamp(m_end, m_start, m_whole.GetSize());
    CFindText::SetText(m_whole.GetText().substr(static_cast<size_t>(m_start), static_cast<size_t>(m_end - m_start)));
}

void CPartOfBuffer::Select(int start, int end)
{
    // Positions of the part are moved by its start: with m_start 100, a match at 5 to 8 selects
    // 105 to 108.
    CAppFindText::Select(start + m_start, end + m_start);
}

void CPartOfBuffer::GetSelection(int &start, int &end)
{
    if (!m_pDocuments) {
        start = end = 0;
        return;
    }
    CAppFindText::GetSelection(start, end);
    // A selection reaching outside is cut to the part: for a part from 100 to 150, a document
    // selection of 90 to 120 becomes 0 to 20.
    start = std::clamp(start - m_start, 0, GetSize());
    end = std::clamp(end - m_start, start, GetSize());
}

void CPartOfBuffer::Replace(const FindString &text)
{
    int start = 0, end = 0;
    // The selection has to be read before the replacement, as its old length is needed to move the
    // part's end.
    if (!m_pDocuments || !m_pDocuments->GetDocumentSelection(m_document, start, end))
        return;
    if (!m_pDocuments->ReplaceSelection(m_document, text, false))
        return;
    // Putting 5 characters in place of 3 moves an end of 150 to 152. Without this the part would
    // lose its tail or take in text behind it.
    m_end += static_cast<int>(text.size()) + start - end;
    RereadPart();
}

EWriteBack CPartOfBuffer::ReplaceWholeText(const FindString &text, const std::vector<SReplacement> &replacements)
{
    (void)replacements;
    int start = 0, end = 0;
    // The text goes over the document's current selection, not over the stored range; the part
    // then becomes just the inserted text.
    if (!m_pDocuments || !m_pDocuments->GetDocumentSelection(m_document, start, end)
        || !m_pDocuments->ReplaceSelection(m_document, text, false))
        return EWriteBack::CannotWrite;
    m_start = start;
    m_end = start + static_cast<int>(text.size());
    RereadPart();
    return EWriteBack::Written;
}

FindString CPartOfBuffer::GetLine(int pos, size_t maxLength) const
{
    // The line is taken from the whole document, so it may begin before the part does.
    return m_whole.GetLine(ToDocument(pos), maxLength);
}

STextPoint CPartOfBuffer::PosToPoint(int pos) const
{
    return m_whole.PosToPoint(ToDocument(pos));
}

namespace {

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF) into UTF-16
// units; false on the first invalid sequence.
bool DecodeUtf8(const QByteArray &bytes, int from, FindString &out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + from;
    const auto *end = reinterpret_cast<const unsigned char *>(bytes.constData()) + bytes.size();
    out.clear();
    // One unit per byte is enough: a four-byte sequence gives two units, and shorter ones give
    // one. The size is corrected at the end. After a failure the contents are unfinished, and both
    // callers overwrite them.
    out.resize(static_cast<size_t>(end - p));
    wchar_t *o = &out[0];
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            *o++ = static_cast<wchar_t>(c);
            ++p;
            continue;
        }
        unsigned cp;
        int extra;
        unsigned min;
        // The lead byte tells how many bytes follow, and min is the smallest code point that needs
        // that length.
        if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F, extra = 1, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F, extra = 2, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07, extra = 3, min = 0x10000;
        } else {
            // Reached by a continuation byte standing first and by lead bytes from F8 up.
            return false;
        }
        // The sequence is cut off by the end of the data; tested before the following bytes are
        // read.
        if (end - p <= extra)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        // The bytes C0 80, for example, come to 0, which is below 0x80 and so refused as overlong.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
        if (cp >= 0x10000) {
            // Split into a surrogate pair: U+1F600 leaves 0xF600, which gives D83D and DE00.
            cp -= 0x10000;
            *o++ = static_cast<wchar_t>(0xD800 + (cp >> 10));
            *o++ = static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
        } else {
            *o++ = static_cast<wchar_t>(cp);
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return true;
}

} // namespace

CClosedFileFindText::CClosedFileFindText(const QString &path, bool keepStoreText, const FileEncodingDetector &detect)
    : m_path(path)
{
    m_load = m_store.Load(path, detect);
    m_loaded = m_load == CEditTextStore::Loaded;
    // ReplaceWholeText encodes and maps the store's own text, so a caller who means to write must
    // have it kept. Otherwise the text is taken from the store. After a failed load it is empty.
    if (keepStoreText)
        SetText(m_store.GetText());
    else
        SetText(m_store.TakeText());
}

EWriteBack CClosedFileFindText::ReplaceWholeText(const FindString &text, const std::vector<SReplacement> &replacements)
{
    (void)text;
    // Nothing is written over a file that was not read as text, nor under a name that the
    // writer would take for another file.
    if (!m_loaded || !QtReachesFileName(m_path))
        return EWriteBack::CannotWrite;
    QByteArray bytes;
    // If the loaded text does not encode back to the same bytes, writing would also alter places
    // no replacement touched. The file is then left alone, as it is when the new text does not fit
    // its encoding.
    if (!m_store.RoundTrips() || !m_store.Encode(ApplyToRaw(m_store.GetText(), replacements), bytes))
        return EWriteBack::NotUnchanged;
    if (!CEditTextStore::WriteFile(m_path, bytes))
        return EWriteBack::CannotWrite;
    SetText(text);
    return EWriteBack::Written;
}

CAppFromDiskFindText::CAppFromDiskFindText(IOpenDocuments &documents, const QString &path,
                                           const FileEncodingDetector &detect)
    : CAppFindTextBase(&documents, path)
{
    // An open document comes before the file on disk, since it may hold changes not saved yet.
    m_open = Reread();
    if (!m_open && m_store.Load(path, detect) == CEditTextStore::Loaded)
        SetText(m_store.GetText());
}

bool CAppFromDiskFindText::OpenDocument()
{
    // The document is opened on first need, in the encoding found by the load. m_open becomes true
    // only when its text could be read as well, and that text takes the place of the one from
    // disk.
    if (!m_open)
        m_open = m_pDocuments->Open(m_document, m_store.EncodingName()) && Reread();
    return m_open;
}

void CAppFromDiskFindText::Select(int start, int end)
{
    if (OpenDocument())
        m_pDocuments->Select(m_document, start, end);
}

void CAppFromDiskFindText::GetSelection(int &start, int &end)
{
    // Asking for the selection does not open the file; until it is open the answer is 0, 0.
    if (!m_open || !m_pDocuments->GetDocumentSelection(m_document, start, end))
        start = end = 0;
}

void CAppFromDiskFindText::Replace(const FindString &text)
{
    if (OpenDocument() && m_pDocuments->ReplaceSelection(m_document, text, true))
        Reread();
}

EWriteBack CAppFromDiskFindText::ReplaceWholeText(const FindString &text, const std::vector<SReplacement> &replacements)
{
    (void)replacements;
    if (m_open) {
        if (!m_pDocuments->ReplaceWholeText(m_document, text))
            return EWriteBack::CannotWrite;
        Reread();
        return EWriteBack::Written;
    }
    // A file not open yet opens with its new text (many at once each in a turn of its own).
    if (!m_pDocuments->OpenWithText(m_document, m_store.EncodingName(), text))
        return EWriteBack::CannotWrite;
    // m_open stays false here, so the next Select or Replace still goes through OpenDocument and
    // reads the document's text.
    SetText(text);
    return EWriteBack::Written;
}

namespace {

// The byte-order mark the bytes start with in the form of mib, and the codec of the byte
// order it shows; an empty mark when they start with none.
QByteArray MarkOf(const QByteArray &bytes, int mib, int &markedMib)
{
    // The size is given with each mark because some contain zero bytes, where a plain C string
    // would end.
    static const struct
    {
        int mib;     // the form
        int marked;  // its byte order
        const char *mark;
        int size;
    } marks[] = {
        {106, 106, "\xEF\xBB\xBF", 3},
        {1017, 1019, "\xFF\xFE\x00\x00", 4}, {1017, 1018, "\x00\x00\xFE\xFF", 4},
        {1018, 1018, "\x00\x00\xFE\xFF", 4}, {1019, 1019, "\xFF\xFE\x00\x00", 4},
        {1015, 1014, "\xFF\xFE", 2}, {1015, 1013, "\xFE\xFF", 2},
        {1013, 1013, "\xFE\xFF", 2}, {1014, 1014, "\xFF\xFE", 2},
    };
    markedMib = mib;
    for (const auto &entry : marks) {
        // Only marks of the asked form count; bytes that are a mark in another encoding stay part
        // of the text.
        if (entry.mib == mib && bytes.startsWith(QByteArray(entry.mark, entry.size))) {
            markedMib = entry.marked;
            return bytes.left(entry.size);
        }
    }
    return QByteArray();
}

} // namespace

CEditTextStore::ELoad CEditTextStore::Load(const QString &path, const FileEncodingDetector &detect)
{
    // Everything from an earlier load is dropped first, so a failed one leaves no text or codec
    // behind.
    m_bytes.clear();
    m_bom.clear();
    m_pCodec = nullptr;
    m_sText.clear();
    m_error.clear();
    QFile file(path);
    if (!OpenRegularFile(file, m_error))
        return CannotRead;
    // The classification reads only the start (a whole number of wide units): a binary file
    // is not read further.
    m_bytes = file.read(TE::Encoding::kContentProbe);
    if (file.error() == QFileDevice::NoError) {
        switch (TE::Encoding::ClassifyContent(m_bytes)) {
        case TE::Encoding::EContent::Text: break;
        case TE::Encoding::EContent::Binary: m_bytes.clear(); return Binary;
        case TE::Encoding::EContent::Archive: m_bytes.clear(); return Archive;
        }
        m_bytes += file.readAll();
    }
    // Covers both reads: a read that fails midway just returns fewer bytes, and the error shows
    // only here. A text cut short must not pass as loaded.
    if (file.error() != QFileDevice::NoError) {
        m_error = file.errorString();
        m_bytes.clear();
        return CannotRead;
    }
    if (detect) {
        // Zero bytes stand in a text only in its UTF-16 and UTF-32 forms, and whether the
        // bytes are in one of those shows in their start.
        constexpr int kWideProbe = 4096;
        const bool zeros = std::memchr(m_bytes.constData(), 0, static_cast<size_t>(m_bytes.size())) != nullptr;
        const QByteArray name = detect(zeros ? m_bytes.left(kWideProbe) : m_bytes, path);
        // A name without a codec, like an absent detector, leaves the choice to the tests below.
        if (QTextCodec *codec = TE::Encoding::CodecNamed(name))
            return Decode(codec);
    }
    // UTF-16 and UTF-32 by their marks, or without one by their units.
    QTextCodec *marked = QTextCodec::codecForUtfText(m_bytes, nullptr);
    // 106 is UTF-8, which goes on to the strict decoder below instead.
    if (marked && marked->mibEnum() != 106)
        return Decode(marked);
    if (const int wide = marked ? 0 : TE::Encoding::UnmarkedUnicodeMib(m_bytes)) {
        if (QTextCodec *codec = QTextCodec::codecForMib(wide))
            return Decode(codec);
    }
    if (marked) {
        m_bom = m_bytes.left(3);
        m_pCodec = marked;
    }
    // Bytes that pass as strict UTF-8 are taken as such, so plain ASCII and empty files load as
    // UTF-8 too.
    if (DecodeUtf8(m_bytes, m_bom.size(), m_sText)) {
        static QTextCodec *const utf8 = QTextCodec::codecForMib(106);
        m_pCodec = utf8;
        return Loaded;
    }
    static QTextCodec *const cp1252 = QTextCodec::codecForName("windows-1252");
    // A codec is set already when the file had a UTF-8 mark. Its invalid bytes then become
    // replacement characters, and RoundTrips reports that the file cannot be given back.
    if (!m_pCodec)
        m_pCodec = cp1252;
    const QByteArray body = m_bytes.mid(m_bom.size());
    // The mark has been cut off already; this flag keeps the converter from looking for one
    // itself, and from writing one in Encode.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    m_sText = FromQString(m_pCodec->toUnicode(body.constData(), body.size(), &state));
    return Loaded;
}

CEditTextStore::ELoad CEditTextStore::Decode(QTextCodec *codec)
{
    const int mib = codec->mibEnum();
    // The mark is kept apart and written back as it was read.
    int markedMib = mib;
    m_bom = MarkOf(m_bytes, mib, markedMib);
    // A form that leaves the byte order open is narrowed to the order its mark shows, so that
    // Encode writes the same order back.
    if (markedMib != mib) {
        if (QTextCodec *marked = QTextCodec::codecForMib(markedMib))
            codec = marked;
    }
    m_pCodec = codec;
    // Invalid UTF-8 falls through to the codec, which puts in replacement characters rather than
    // fail.
    if (codec->mibEnum() == 106 && DecodeUtf8(m_bytes, m_bom.size(), m_sText))
        return Loaded;
    const QByteArray body = m_bytes.mid(m_bom.size());
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    m_sText = FromQString(m_pCodec->toUnicode(body.constData(), body.size(), &state));
    return Loaded;
}

bool CEditTextStore::Encode(const FindString &text, QByteArray &bytes) const
{
    // There is no codec before a successful load, so there is nothing to encode with.
    if (!m_pCodec)
        return false;
    const QString q = ToQString(text);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    bytes = m_bom + m_pCodec->fromUnicode(q.constData(), q.size(), &state);
    if (state.invalidChars != 0)
        return false;
    // The encoding must give the text back: a character it cannot hold would be lost.
    QTextCodec::ConverterState back(QTextCodec::IgnoreHeader);
    const QByteArray body = bytes.mid(m_bom.size());
    return m_pCodec->toUnicode(body.constData(), body.size(), &back) == q;
}

bool CEditTextStore::RoundTrips() const
{
    QByteArray again;
    // Compares with the file's complete bytes, mark included, so any byte the decoding did not
    // preserve shows up.
    return Encode(m_sText, again) && again == m_bytes;
}

bool CEditTextStore::WriteFile(const QString &path, const QByteArray &bytes)
{
    return TE::FileWrite::WriteUserFile(path, bytes).bOk;
}

QByteArray CEditTextStore::EncodingName() const
{
    return m_pCodec ? m_pCodec->name() : QByteArray();
}

FindString ApplyToRaw(const FindString &raw, const std::vector<SReplacement> &replacements)
{
    FindString out;
    out.reserve(raw.size());
    size_t r = 0;   // position in raw
    int n = 0;      // matching position in the normalised text
    // Moves both positions on together. A "\r\n" is two characters in raw but one in the
    // normalised text; a lone "\r" is one in both.
    auto advance = [&](int to, bool copy) {
        while (n < to && r < raw.size()) {
            const size_t width = (raw[r] == L'\r' && r + 1 < raw.size() && raw[r + 1] == L'\n') ? 2 : 1;
            if (copy)
                out.append(raw, r, width);
            r += width;
            ++n;
        }
    };
    // The replacements must be in ascending order and not overlap, since the positions only move
    // forward. Raw "a\r\nbc" with 2 to 3 replaced by "X" copies "a\r\n", skips "b", adds "X" and
    // ends as "a\r\nXc".
    for (const auto &rep : replacements) {
        advance(rep.start, true);
        // Steps over the replaced text without copying it; with start equal to end nothing is
        // skipped and the text is inserted.
        advance(rep.end, false);
        out += rep.text;
    }
    out.append(raw, r, FindString::npos);
    return out;
}

} // namespace Find
} // namespace TE
