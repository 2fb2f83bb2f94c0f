/*
 * Keeps one text in a Scintilla document and turns Scintilla's raw change events into the buffer's
 * own signals. Scintilla announces a change before making it, so BeforeInsert and BeforeDelete
 * record it as the buffer's single pending edit, and FlushPending, run once the change is in
 * place, updates the views and raises the signals. The next edit, a FlushAll or a zero timer
 * triggers that flush. Scintilla counts in UTF-8 bytes while callers use points and UTF-16
 * offsets, and m_text converts between them. Line records and remembered line ends are shifted as
 * edits pass through.
 */
#include "Outside/Editor/EditorBuffer.h"

#include "Interface/IDocument.h"
#include "Interface/IWnd.h"
#include "Outside/Editor/ChangeContext.h"
#include "Outside/Editor/Colouring.h"
#include "Outside/Editor/EditorCore.h"
#include "Outside/Editor/EventGuard.h"
#include "Outside/Editor/ModifyTracker.h"
#include "Outside/Editor/PendingEdits.h"
#include "Outside/Editor/SciCall.h"
#include "Outside/Editor/ViewEdit.h"
#include "nativedlg/TextFile.h"

#include <Qsci/qsciscintilla.h>

#include <QTimer>

#include <algorithm>
#include <functional>

namespace TE {
namespace Editor {

using Base = QsciScintillaBase;

namespace {

// The document separates lines with a bare line feed, so "a\nb" with the separator "\r\n" comes
// out as "a\r\nb". The result can therefore be longer than GetTextLength says.
std::wstring Join(QString text, const std::wstring &separator)
{
    if (separator != L"\n")
        text.replace(QLatin1Char('\n'), QString::fromStdWString(separator));
    return text.toStdWString();
}

// Every character goes in, a leading U+FEFF and U+0000 included.
QByteArray ToDocumentBytes(const std::wstring &text)
{
    return CSciText::Normalize(CTextFileBase::WideToQString(text)).toUtf8();
}

// Line ends as remembered: NewLineEnd for a line made since, which takes the caller's.
constexpr unsigned char NewLineEnd = 0;
constexpr unsigned char Lf = 1;
constexpr unsigned char CrLf = 2;
constexpr unsigned char Cr = 3;

// The line end of every line but the last, as the text has them.
std::vector<unsigned char> LineEndsOf(const std::wstring &text)
{
    std::vector<unsigned char> ends;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n') {
            ends.push_back(Lf);
        } else if (text[i] == L'\r') {
            // A carriage return directly followed by a line feed is one end, and the line feed is
            // skipped below. "a\r\nb\rc\n" gives CrLf, Cr, Lf.
            const bool pair = i + 1 < text.size() && text[i + 1] == L'\n';
            ends.push_back(pair ? CrLf : Cr);
            i += pair ? 1 : 0;
        }
    }
    return ends;
}

const wchar_t *LineEndText(unsigned char end, const std::wstring &newLineEnd)
{
    switch (end) {
    case Lf:
        return L"\n";
    case CrLf:
        return L"\r\n";
    case Cr:
        return L"\r";
    default:
        return newLineEnd.c_str();
    }
}

} // namespace

// SetupEngine uses m_tracker, so the callback given to m_doc must not run before the tracker has
// been made.
CEditorBuffer::CEditorBuffer(std::shared_ptr<CEditorCore> core, const std::wstring &text)
    : m_core(std::move(core))
    , m_doc(*m_core, [this](QsciScintilla *engine) { SetupEngine(engine); })
    , m_text(m_doc)
    , m_tracker(std::make_unique<CModifyTracker>(m_doc))
    , m_colouring(std::make_unique<CColouring>(m_doc, m_text, *this))
{
    LoadText(text);
    // The text the buffer starts with counts as unmodified.
    Sci(m_doc.Engine(), Base::SCI_SETSAVEPOINT);
}

CEditorBuffer::~CEditorBuffer()
{
    // An edit still pending is dropped unreported, and the shared list must not keep a pointer to
    // a dead buffer.
    m_pending.bActive = false;
    PendingBuffers().erase(std::remove(PendingBuffers().begin(), PendingBuffers().end(), this), PendingBuffers().end());
    // Walks a copy, so a view that calls RemoveView while it is told does not upset the loop.
    for (CViewEdit *view : std::vector<CViewEdit *>(m_views))
        view->OnBufferGone();
    // The modification handler captures this, so the engine must stop calling it before the buffer
    // is gone.
    if (m_doc.HasOwnEngine())
        m_doc.Engine()->disconnect();
}

QsciScintilla *CEditorBuffer::Own()
{
    return m_doc.OwnEngine();
}

void CEditorBuffer::SetupEngine(QsciScintilla *engine)
{
    engine->setUtf8(true);
    // With only the two "before" events let through, the modification handler runs while the
    // document still holds the old text, which is what the position conversions there rely on.
    Sci(engine, Base::SCI_SETMODEVENTMASK, Base::SC_MOD_BEFOREINSERT | Base::SC_MOD_BEFOREDELETE);
    // The engine is never shown: no layout work.
    Sci(engine, Base::SCI_SETWRAPMODE, Base::SC_WRAP_NONE);
    Sci(engine, Base::SCI_SETLAYOUTCACHE, Base::SC_CACHE_NONE);
    m_tracker->Watch(engine);
    QObject::connect(
        engine,
        &Base::SCN_MODIFIED,
        engine,
        [this](int position, int type, const char *, int length, int, int, int, int, int, int) {
            OnModified(position, type, length);
        });
}

// Hands out the buffer's own engine, the one SetupEngine has connected, so edits made through it
// are noticed here.
QsciScintilla *CEditorBuffer::GetEngine()
{
    return Own();
}

void CEditorBuffer::LoadText(const std::wstring &text)
{
    // Edits not yet reported must go out while their positions still fit the old text.
    FlushAll();
    const QByteArray bytes = ToDocumentBytes(text);
    QsciScintillaBase *engine = m_doc.Engine();
    // Scintilla refuses changes to a read-only document, so the flag is lifted for the load and
    // put back afterwards.
    const long readOnly = Sci(engine, Base::SCI_GETREADONLY);
    // While this is set BeforeInsert and BeforeDelete record nothing. The caller has to announce
    // the new text itself, as SetText does.
    m_bLoading = true;
    Sci(engine, Base::SCI_SETREADONLY, 0);
    Sci(engine, Base::SCI_SETUNDOCOLLECTION, 0);
    // By length: a C string would end the text at its first NUL.
    SciS(engine, Base::SCI_SETTEXT, 0, "");
    SciS(engine, Base::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
    Sci(engine, Base::SCI_EMPTYUNDOBUFFER);
    Sci(engine, Base::SCI_SETUNDOCOLLECTION, 1);
    Sci(engine, Base::SCI_SETREADONLY, readOnly);
    m_bLoading = false;
    // The load bypassed the per-edit bookkeeping, so whatever was derived from the old text is
    // thrown away here.
    m_text.Invalidate();
    m_lines.Reset();
    m_colouring->Forget();
    RememberLineEnds(text);
}

void CEditorBuffer::RememberLineEnds(const std::wstring &text)
{
    m_lineEnds = LineEndsOf(text);
    // Ends are mixed as soon as two neighbours differ. A text with "\r\n" throughout leaves the
    // list empty and is later written with the caller's line end, while CrLf, Lf is kept as CrLf,
    // Lf, NewLineEnd.
    const bool mixed = std::adjacent_find(m_lineEnds.begin(), m_lineEnds.end(), std::not_equal_to<unsigned char>())
                       != m_lineEnds.end();
    if (!mixed) {
        // Nothing kept, not even the room the list grew into.
        std::vector<unsigned char>().swap(m_lineEnds);
        return;
    }
    // One entry per line; the last line has no end.
    m_lineEnds.push_back(NewLineEnd);
    m_lineEnds.shrink_to_fit();
}

void CEditorBuffer::LineEndsInserted(int line, int count)
{
    // An empty list means the ends were uniform, and it must stay empty: adding entries would make
    // GetTextWithLineEnds take the per-line path.
    if (m_lineEnds.empty() || count <= 0)
        return;
    // The line's own end moves down to the last of the lines it became.
    const size_t at = std::min(size_t(std::max(line, 0)), m_lineEnds.size());
    m_lineEnds.insert(m_lineEnds.begin() + long(at), size_t(count), NewLineEnd);
}

void CEditorBuffer::LineEndsRemoved(int firstLine, int lastLine)
{
    if (m_lineEnds.empty() || lastLine <= firstLine)
        return;
    // The joined line ends as the last of the joined lines did.
    const size_t from = std::min(size_t(std::max(firstLine, 0)), m_lineEnds.size());
    const size_t to = std::min(size_t(lastLine), m_lineEnds.size());
    m_lineEnds.erase(m_lineEnds.begin() + long(from), m_lineEnds.begin() + long(to));
}

std::wstring CEditorBuffer::GetTextWithLineEnds(const std::wstring &newLineEnd)
{
    // An insertion shifts the remembered ends only when it is flushed, so without this the list
    // could be out of step with the lines.
    FlushPending();
    if (m_lineEnds.empty())
        return GetWholeText(newLineEnd);
    std::wstring text;
    const int lines = GetLinesCount();
    for (int line = 0; line < lines; ++line) {
        text += m_text.GetLineText(line).toStdWString();
        if (line + 1 < lines)
            text += LineEndText(size_t(line) < m_lineEnds.size() ? m_lineEnds[size_t(line)] : NewLineEnd, newLineEnd);
    }
    return text;
}

// The buffer deletes itself, so it must live on the heap and the caller's pointer is dead
// afterwards. The destructor tells the views that remain.
void CEditorBuffer::Release()
{
    delete this;
}

IColouring *CEditorBuffer::GetColouring()
{
    return m_colouring.get();
}

IModifyTracker *CEditorBuffer::GetModifyTracker()
{
    return m_tracker.get();
}

IViewEdit *CEditorBuffer::CreateViewEdit(IWnd *wnd, ICodeColapsingManager *manager)
{
    // A clone looks for its master when a view is made, before the view exists, so that the view
    // starts on the shared document.
    if (m_nClone && !m_bHasMaster)
        FindMaster(wnd);
    Own();
    auto *view = new CViewEdit(this, wnd, manager);
    m_views.push_back(view);
    return view;
}

void CEditorBuffer::RemoveView(CViewEdit *view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

// Goes from the window to its frame, the frame's document and that document's buffer. If a link is
// missing the buffer simply keeps its own text, and the next CreateViewEdit tries again.
void CEditorBuffer::FindMaster(IWnd *wnd)
{
    auto *view = dynamic_cast<TE::SDK::IStandartView *>(wnd);
    TE::SDK::IChildFrame *frame = view ? view->GetChildFrame() : nullptr;
    auto *document = dynamic_cast<TE::SDK::IStandartDocument *>(frame ? frame->GetDocument() : nullptr);
    if (!document)
        return;
    IEditorBuffer *master = document->GetBuffer();
    if (master && master != this)
        SetMaster(master);
}

// Only sets the mark. The document is not shared until CreateViewEdit finds a master or SetMaster
// is called.
void CEditorBuffer::SetCloneMode(int clone)
{
    m_nClone = clone ? 1 : 0;
}

void CEditorBuffer::SetMaster(IEditorBuffer *master)
{
    // Pending edits refer to the document about to be replaced, so they are reported before the
    // switch.
    FlushAll();
    auto *source = dynamic_cast<CEditorBuffer *>(master);
    if (!source || source == this)
        return;
    // Both hear of every edit, whichever view makes it.
    source->Own();
    Own();
    m_doc.Share(source->GetSciDocument());
    m_bHasMaster = true;
    // Cached text and line records belong to the former document. They are dropped before the
    // views and signal handlers can read through them.
    m_text.Invalidate();
    m_lines.Reset();
    m_colouring->ShareWith(source->GetColouringImpl());
    for (CViewEdit *view : m_views)
        view->ShowDocument(m_doc.Pointer());
    NotifyViews(true);
    sigReset();
    sigStylesReset();
    sigTextChanged();
}

// Replaces the text without an undo step or insert and remove signals. Listeners get the reset
// signals instead, after the views have been updated.
void CEditorBuffer::SetText(const std::wstring &text)
{
    LoadText(text);
    NotifyViews(true);
    sigReset();
    sigStylesReset();
    sigTextChanged();
}

int CEditorBuffer::IsReadOnly()
{
    return Sci(m_doc.Engine(), Base::SCI_GETREADONLY) ? 1 : 0;
}

void CEditorBuffer::SetReadOnly(int readOnly)
{
    Sci(m_doc.Engine(), Base::SCI_SETREADONLY, readOnly ? 1 : 0);
}

// Unlike SetText, this is an ordinary edit: the user can undo it in one step and listeners hear of
// a removal and an insertion. Returns false, with nothing changed, when the document is read-only.
bool CEditorBuffer::ReplaceWholeText(const std::wstring &text)
{
    QsciScintilla *engine = Own();
    if (Sci(engine, Base::SCI_GETREADONLY))
        return false;
    FlushAll();
    const QByteArray bytes = ToDocumentBytes(text);
    // Through the target, which takes a length: the text may hold NULs.
    Sci(engine, Base::SCI_BEGINUNDOACTION);
    Sci(engine, Base::SCI_SETTARGETRANGE, 0, Sci(engine, Base::SCI_GETLENGTH));
    SciS(engine, Base::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
    Sci(engine, Base::SCI_ENDUNDOACTION);
    // The replacement reaches the handlers as a delete and then an insert. BeforeInsert flushes
    // the delete, and this call reports the insert before the method returns.
    FlushAll();
    return true;
}

std::wstring CEditorBuffer::GetRangeText(const CTextPoint &from, const CTextPoint &to, const std::wstring &separator)
{
    return Join(m_text.GetText(from, to), separator);
}

std::wstring CEditorBuffer::GetWholeText(const std::wstring &separator)
{
    return Join(m_text.GetWholeText(), separator);
}

int CEditorBuffer::GetTextLength()
{
    return m_text.GetLength();
}

int CEditorBuffer::ToOffset(const CTextPoint &pt)
{
    return m_text.ToOffset(pt);
}

CTextPoint CEditorBuffer::FromOffset(int offset)
{
    return m_text.FromOffset(offset);
}

bool CEditorBuffer::IsValidPos(const CTextPoint &pt)
{
    return m_text.IsValid(pt);
}

void CEditorBuffer::InsertText(const CTextPoint &at, const std::wstring &text)
{
    QsciScintilla *engine = Own();
    const long pos = m_text.ToBytes(at);
    const QByteArray bytes = ToDocumentBytes(text);
    // Through the target, which takes a length: the text may hold NULs.
    const long targetStart = Sci(engine, Base::SCI_GETTARGETSTART);
    // The target is borrowed, so the caller's range is saved here and restored below, shifted by
    // the inserted bytes. With 5 bytes inserted at 12, a target of 10 to 20 becomes 10 to 25;
    // inserted at 10, it becomes 15 to 25.
    const long targetEnd = Sci(engine, Base::SCI_GETTARGETEND);
    Sci(engine, Base::SCI_SETTARGETRANGE, static_cast<unsigned long>(pos), pos);
    SciS(engine, Base::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
    const auto moved = [&](long at) { return at >= pos ? at + long(bytes.size()) : at; };
    Sci(engine, Base::SCI_SETTARGETRANGE, static_cast<unsigned long>(moved(targetStart)), moved(targetEnd));
    FlushAll();
}

void CEditorBuffer::RemoveText(const CTextPoint &from, const CTextPoint &to)
{
    QsciScintilla *engine = Own();
    const long a = m_text.ToBytes(from);
    const long b = m_text.ToBytes(to);
    // The points may come in either order: bytes 9 and 4 delete 5 bytes starting at 4.
    Sci(engine, Base::SCI_DELETERANGE, static_cast<unsigned long>(std::min(a, b)), std::abs(b - a));
    FlushAll();
}

int CEditorBuffer::GetLinesCount() const
{
    return m_text.GetLinesCount();
}

int CEditorBuffer::GetLineLength(int line) const
{
    return m_text.GetLineLength(line);
}

SDocCharData CEditorBuffer::GetCharData(int column, int line) const
{
    SDocCharData data;
    const QString text = m_text.GetLineText(line);
    // A column outside the line gives a default record, not an error.
    if (column < 0 || column >= text.size())
        return data;
    data.m_ch = text.at(column).unicode();
    const CTextPoint pt(column, line);
    // The low half of a surrogate pair shares the marks of its character.
    const CTextPoint owner = m_text.IsValid(pt) ? pt : CTextPoint(column - 1, line);
    m_colouring->ReadChar(m_text.ToBytes(owner), data);
    return data;
}

void CEditorBuffer::SetCharData(int column, int line, const SDocCharData &data)
{
    const CTextPoint pt(column, line);
    if (!m_text.IsValid(pt))
        return;
    // Marks are stored by byte, so the character's full UTF-8 length goes along: a character of
    // two bytes passes 2.
    m_colouring->WriteChar(m_text.ToBytes(pt), m_text.CharBytes(pt), data);
}

std::wstring CEditorBuffer::GetLineText(int line) const
{
    return m_text.GetLineText(line).toStdWString();
}

TE::Base::SDocLineInfo &CEditorBuffer::GetLineInfo(int line)
{
    // The line must exist. The current line count is passed on with it to the record store.
    TE_ASSERT(0 <= line && line < GetLinesCount());
    return m_lines.Get(line, GetLinesCount());
}

const TE::Base::SDocLineInfo *CEditorBuffer::FindLineInfo(int line) const
{
    return m_lines.Find(line);
}

void CEditorBuffer::NotifyViews(bool completed)
{
    for (CViewEdit *view : m_views)
        view->OnTextModified(completed);
}

// One list for all buffers: an edit in a shared document can leave several of them pending at
// once.
std::vector<CEditorBuffer *> &CEditorBuffer::PendingBuffers()
{
    static std::vector<CEditorBuffer *> buffers;
    return buffers;
}

void CEditorBuffer::FlushAll()
{
    // Handlers may edit again: take the list as it is now, flush until nothing is left.
    while (!PendingBuffers().empty()) {
        CEditorBuffer *buffer = PendingBuffers().front();
        // Taken off before the flush because FlushPending returns early, without touching the
        // list, when the edit is no longer active. The loop would then never end.
        PendingBuffers().erase(PendingBuffers().begin());
        buffer->FlushPending();
    }
}

void CEditorBuffer::Pend()
{
    m_pending.bActive = true;
    PendingBuffers().push_back(this);
    // From here until the flush the document changes underneath m_text, so nothing read in between
    // may be cached. FlushPending turns caching on again.
    m_text.SetCaching(false);
    NotifyViews(false);
    // Paths that edit without passing a flush point are caught up on the next turn.
    if (!m_bFlushScheduled) {
        // At most one timer call is outstanding per buffer. If the edit has been flushed by then,
        // FlushPending finds nothing active and returns.
        m_bFlushScheduled = true;
        QTimer::singleShot(0, Own(), [this]() {
            m_bFlushScheduled = false;
            FlushPending();
        });
    }
}

void CEditorBuffer::OnModified(long position, int type, long length)
{
    // Scintilla is in the middle of the change: nothing may leave this handler.
    try {
        if (type & Base::SC_MOD_BEFOREINSERT)
            BeforeInsert(position, length);
        else if (type & Base::SC_MOD_BEFOREDELETE)
            BeforeDelete(position, length);
    } catch (...) {
        ShowWarning(CurrentExceptionText());
    }
}

void CEditorBuffer::BeforeInsert(long position, long length)
{
    // There is room for one pending edit only, so the previous one is reported before its fields
    // are overwritten. This also makes the conversions below work on up-to-date text.
    FlushPending();
    if (m_bLoading || length <= 0)
        return;
    // The text is not handed over before it is in: it is measured when flushed.
    const CTextPoint start = m_text.FromBytes(position);
    m_pending.bInsert = true;
    m_pending.start = start;
    // Nothing is removed, so the removed range is empty. The length in UTF-16 units stays open
    // until FlushPending can read the inserted bytes.
    m_pending.removedEnd = start;
    m_pending.nOffset = m_text.ToOffset(start);
    m_pending.nBytePos = position;
    m_pending.nByteLength = length;
    RunWarned([this]() { sigStyleChanging(); });
    Pend();
}

void CEditorBuffer::BeforeDelete(long position, long length)
{
    FlushPending();
    if (m_bLoading || length <= 0)
        return;
    const CTextPoint start = m_text.FromBytes(position);
    const CTextPoint end = m_text.FromBytes(position + length);
    m_pending.bInsert = false;
    m_pending.start = start;
    m_pending.removedEnd = end;
    m_pending.nOffset = m_text.ToOffset(start);
    // The length must be measured now, while the text is still there. The iterators made below can
    // also read the doomed text for the same reason.
    m_pending.nLength = m_text.ToOffset(end) - m_pending.nOffset;
    const CTextIterator startIt = CreateIterator(start);
    const CTextIterator endIt = CreateIterator(end);
    RunWarned([this]() { sigStyleChanging(); });
    RunWarned([&]() { sigTextRemoving(startIt, endIt); });
    RunWarned([&]() { sigTextRemovingCount(startIt, m_pending.nLength); });
    // Whole lines removed take their records; lines joined inside keep the first one's.
    const bool wholeLines = start.x == 0 && end.x == 0;
    m_lines.RemoveLines(wholeLines ? start.y : start.y + 1, end.y - start.y);
    LineEndsRemoved(start.y, end.y);
    Pend();
}

void CEditorBuffer::FlushPending()
{
    if (!m_pending.bActive)
        return;
    // Works on a copy with the active flag already cleared, since a handler called below may edit
    // again and fill m_pending anew, or flush, which must not report this edit twice.
    SPendingEdit edit = m_pending;
    m_pending.bActive = false;
    PendingBuffers().erase(std::remove(PendingBuffers().begin(), PendingBuffers().end(), this), PendingBuffers().end());
    m_text.SetCaching(true);
    if (edit.bInsert) {
        // Points straight into Scintilla's buffer and is only good until the document changes, so
        // it is used up before any view or handler runs.
        const char *bytes
            = reinterpret_cast<const char *>(Sci(m_doc.Engine(),
                                                 Base::SCI_GETRANGEPOINTER,
                                                 static_cast<unsigned long>(edit.nBytePos),
                                                 edit.nByteLength));
        int lineBreaks = 0;
        edit.nLength = CSciText::Utf16Length(bytes, edit.nByteLength, &lineBreaks);
        // Whole lines inserted before a line push its record down.
        const bool wholeLines = edit.start.x == 0 && bytes[edit.nByteLength - 1] == '\n';
        m_lines.InsertLines(wholeLines ? edit.start.y : edit.start.y + 1, lineBreaks);
        LineEndsInserted(edit.start.y, lineBreaks);
        m_colouring->Inserted(edit.nBytePos, edit.nByteLength);
    }
    // Records, line ends and colouring are settled by now, so views and handlers see them in step
    // with the text. For a removal, BeforeDelete has already shifted the records and line ends.
    NotifyViews(true);
    if (edit.bInsert) {
        const CTextPoint endPt = m_text.FromOffset(edit.nOffset + edit.nLength);
        const CTextIterator start = CreateIterator(edit.start);
        const CTextIterator end = CreateIterator(endPt);
        RunWarned([&]() { sigTextInserted(start, end); });
        RunWarned([&]() { sigTextInsertedCount(start, edit.nLength); });
        CChangeContext context(m_text, edit.start, edit.nOffset, edit.start, 0, edit.nLength);
        RunWarned([&]() { sigChanged(&context); });
    } else {
        // A removal gives the old end point and length with nothing inserted; the insertion above
        // gives an empty removed range. Its text signals went out in BeforeDelete, so only the
        // change signals remain.
        CChangeContext context(m_text, edit.start, edit.nOffset, edit.removedEnd, edit.nLength, 0);
        RunWarned([&]() { sigChanged(&context); });
    }
    RunWarned([this]() { sigTextChanged(); });
}

// Covers all buffers, not one, so a caller needs no buffer at hand to have outstanding edits
// reported.
void FlushPendingEdits()
{
    CEditorBuffer::FlushAll();
}

} // namespace Editor
} // namespace TE
