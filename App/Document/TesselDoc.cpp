/*
 * Holds one open document: its text buffer, its path and title, and the frames that show it.
 * Loading goes from ReadFile to ReadBytes, which settles encoding, byte-order mark and line break;
 * EncodeForSave later turns the buffer back into bytes from that same state. Changes in the buffer
 * arrive through OnBufferModified and end up as a star in the title. Closing asks through
 * QueryClose and then runs DoClose, which either hides the document or deletes it, so a caller
 * must not touch the object afterwards. Attached documents are counted when modified, saved along
 * with this one and detached when it closes.
 */
#include "App/Document/TesselDoc.h"

#include "App/App/DocManager.h"
#include "App/Document/DocPath.h"
#include "App/Document/EncodingGuess.h"
#include "App/Document/SaveAsDialog.h"
#include "App/View/ChildFrame.h"
#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IEditor.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IEncoding.h"
#include "Interface/IMainFrame.h"
#include "Interface/IRecentFiles.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/MessageBox.h"
#include "nativedlg/FileWriter.h"
#include "nativedlg/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>

#include <algorithm>
#include <cstdio>
#include <utility>

using namespace TE::SDK;
using TE::Encoding::IEnc;

namespace {
// Goes with __LINE__ into validity checks and exceptions, so that an error names its place.
const char kSourceFile[] = "App/Document/TesselDoc";

// Takes off one leading star, so "*a.cpp" gives "a.cpp". Title code calls it before putting a star
// on again, which keeps stars from piling up.
std::wstring WithoutModifiedMark(const std::wstring &title)
{
    return !title.empty() && title[0] == L'*' ? title.substr(1) : title;
}

// The byte-order mark of the encoding that the bytes begin with; empty for none.
QByteArray MarkOf(const QByteArray &bytes, int mib)
{
    static const QByteArray utf8("\xEF\xBB\xBF", 3);
    static const QByteArray be16("\xFE\xFF", 2);
    static const QByteArray le16("\xFF\xFE", 2);
    // The explicit length is needed here: the mark begins with zero bytes, and a C string would
    // end at the first of them.
    static const QByteArray be32("\x00\x00\xFE\xFF", 4);
    static const QByteArray le32("\xFF\xFE\x00\x00", 4);
    std::vector<QByteArray> marks;
    switch (mib) {
    case 106:
        marks = {utf8};
        break;
    case 1013:
        marks = {be16};
        break;
    case 1014:
        marks = {le16};
        break;
    case 1015:
        // This number names no byte order, so both marks are tried and the one found tells the
        // order.
        marks = {be16, le16};
        break;
    case 1018:
        marks = {be32};
        break;
    case 1019:
        marks = {le32};
        break;
    case 1017:
        marks = {be32, le32};
        break;
    default:
        break;
    }
    // Only marks of the given encoding are compared. Bytes FF FE 00 00 thus give the two-byte mark
    // for 1014 and the four-byte mark for 1019.
    for (const QByteArray &mark : marks) {
        if (bytes.startsWith(mark))
            return mark;
    }
    return QByteArray();
}

// The text-file coding that writes the encoding without a mark of its own: the UTF forms
// by their own number (the mark goes in front separately), the rest by their codec.
int UnmarkedCoding(int mib, const QByteArray &mark)
{
    // For 1015 and 1017 the mark decides the byte order; without a big-endian mark the result is
    // little-endian. SaveMark falls back to little-endian marks too, so mark and body agree.
    switch (mib) {
    case 106:
        return CTextFileBase::Utf8;
    case 1013:
        return CTextFileBase::Utf16BE;
    case 1014:
        return CTextFileBase::Utf16LE;
    case 1015:
        return mark.startsWith("\xFE\xFF") ? int(CTextFileBase::Utf16BE) : int(CTextFileBase::Utf16LE);
    case 1017:
        return mark.startsWith(QByteArray("\x00\x00", 2)) ? 1018 : 1019;
    default:
        return mib;
    }
}

// The bytes the document writes for a text: the mark, then the text in the encoding.
bool EncodeWithMark(const QString &text, int mib, const QByteArray &mark, QByteArray &bytes, int *firstBad)
{
    // The text is encoded into a local first, so bytes stays as it was on failure. ReadBytes
    // passes a null firstBad because it needs only a yes or no.
    QByteArray body;
    if (!CTextFileBase::EncodeText(text, UnmarkedCoding(mib, mark), body, firstBad))
        return false;
    bytes = mark + body;
    return true;
}
} // namespace

CTesselDoc::CTesselDoc()
{
    // SetFlagValue changes only entries already in the list, so the keys have to be put in here.
    m_flagValues.push_back({0, 0});
    m_flagValues.push_back({1, 0});
    if (IApplication *app = TE::SDK::GetApplication())
        m_viewCreate = app->sigViewCreate.connect([this](IView *view) { OnViewEvent(view); });
}

// Listeners are told first, while frames, buffer and file type are still in place; only then is
// each of them let go.
CTesselDoc::~CTesselDoc()
{
    m_viewCreate.disconnect();
    sigDocDestroy(this);
    // The loop runs over a copy, so a frame may be taken out of m_frames while it is being
    // retired.
    for (CChildFrame *frame : std::set<CChildFrame *>(m_frames))
        frame->Retire();
    m_frames.clear();
    m_pMainFrame = nullptr;
    ReleaseBuffer();
    if (m_pFileType && m_pFileType->m_nValid == TE::Base::IBase::Alive)
        m_pFileType->Release();
    m_pFileType = nullptr;
    m_flagValues.clear();
}

// The connection is cut before the release, so the outgoing buffer can no longer reach
// OnBufferModified. The pointer is cleared, which makes a second call do nothing. A new buffer
// needs ConnectBuffer again.
void CTesselDoc::ReleaseBuffer()
{
    m_bufferModified.disconnect();
    if (m_pBuffer && m_pBuffer->m_nValid == TE::Base::IBase::Alive)
        m_pBuffer->Release();
    m_pBuffer = nullptr;
}

// A missing application is given to the check as 0, the same way GetBuffer and GetEncSys treat
// their pointers.
IApplication *CTesselDoc::GetApplication()
{
    IApplication *app = TE::SDK::GetApplication();
    TE::Base::CheckValidity(app ? app->m_nValid : 0, __LINE__, kSourceFile);
    return app;
}

// Uses the global application pointer without the validity check, so a message can be shown even
// with no application or main frame; the box then has no parent.
void CTesselDoc::Warn(const std::wstring &text)
{
    IApplication *app = TE::SDK::GetApplication();
    IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    TE::Base::ShowMessage(frame ? frame->GetMainWindow() : nullptr,
                          QMessageBox::Warning,
                          QStringLiteral("Warning"),
                          QString::fromStdWString(text),
                          QMessageBox::Ok,
                          QMessageBox::Ok);
}

// ---------------------------------------------------------------------------------------
// Windows and views

void CTesselDoc::AddFrame(CChildFrame *frame)
{
    if (frame)
        m_frames.insert(frame);
}

void CTesselDoc::RemoveFrame(CChildFrame *frame)
{
    // When the main frame goes, the first frame in the set takes its place. The set is ordered by
    // pointer, so this is not necessarily the oldest window. With no frame left the pointer is
    // null.
    m_frames.erase(frame);
    if (m_pMainFrame == frame)
        m_pMainFrame = m_frames.empty() ? nullptr : *m_frames.begin();
}

// A frame that has the focus wins; otherwise the main frame's focused view is used. If that is
// missing too, the call throws, so it must not be used as a plain test for a view.
IView *CTesselDoc::GetActiveView()
{
    for (CChildFrame *frame : m_frames) {
        if (frame->HasFocusedView())
            return frame->GetFocusedView();
    }
    if (m_pMainFrame) {
        if (IView *view = m_pMainFrame->GetFocusedView())
            return view;
    }
    throw TE::Base::CWorkError("No view", __LINE__, kSourceFile);
}

void CTesselDoc::Activate()
{
    if (m_pMainFrame)
        m_pMainFrame->Activate();
}

// Gives at most one view for each frame, its first; frames without a view are left out.
std::vector<IView *> CTesselDoc::GetViews()
{
    std::vector<IView *> views;
    for (CChildFrame *frame : m_frames) {
        if (IView *first = frame->GetFirstView())
            views.push_back(first);
    }
    return views;
}

// The application's signal reports views of other documents as well, so the view's document is
// compared before the event is passed on.
void CTesselDoc::OnViewEvent(IView *view)
{
    if (view && view->GetDocument() == this)
        sigDocViewEvent(view);
}

// ---------------------------------------------------------------------------------------
// Titles

std::wstring CTesselDoc::GetTitle()
{
    // This is the full path once there is one. Before that it is the display title without its
    // star, such as "New1.cpp".
    return m_sPath.empty() ? GetPlainTitle() : m_sPath;
}

std::wstring CTesselDoc::GetPlainTitle()
{
    return m_sPath.empty() ? WithoutModifiedMark(m_sDisplayTitle) : m_sPath;
}

// Returns the display title, star included, not the path; GetTitle gives the path.
std::wstring CTesselDoc::GetPathName()
{
    return m_sDisplayTitle;
}

// The name passed in counts only when the current title has no dot. With the path "/a/b.txt" the
// result is "b.txt" whatever name says; with "/a/Makefile" the last part of name is taken. The
// star is added anew from IsModified each time.
void CTesselDoc::UpdateTitle(const std::wstring &name)
{
    std::wstring title = TE::Doc::FileNameOf(GetTitle());
    if (title.empty() || title.find(L'.') == std::wstring::npos) {
        title = WithoutModifiedMark(name);
        const size_t slash = title.find_last_of(L"/\\");
        // A name that ends in a slash is kept whole, since cutting it would leave nothing.
        if (slash != std::wstring::npos && slash + 1 < title.size())
            title = title.substr(slash + 1);
    }
    if (IsModified())
        title = L"*" + title;
    m_sDisplayTitle = title;
    sigDocTitleChanged(this);
}

// A title without a dot gets the first extension of the file type: "New1" with "cpp" becomes
// "New1.cpp". UpdateTitle then accepts it because the stored title still has no dot.
void CTesselDoc::RefreshTitle()
{
    std::wstring name = TE::Doc::FileNameOf(GetTitle());
    if (name.find(L'.') == std::wstring::npos) {
        name = WithoutModifiedMark(name);
        if (m_pFileType) {
            TE::Base::CheckValidity(m_pFileType->m_nValid, __LINE__, kSourceFile);
            const std::vector<std::wstring> extensions = m_pFileType->GetExtensions();
            if (!extensions.empty())
                name += L"." + extensions.front();
        }
    }
    if (IsModified())
        name = L"*" + name;
    UpdateTitle(name);
}

// Changes only what the document believes its path to be; no file is moved, unlike in Rename. The
// path is set before UpdateTitle, which reads it, and listeners get the former path.
void CTesselDoc::SetTitleString(const std::wstring &path)
{
    const std::wstring old = m_sPath;
    m_sPath = path;
    UpdateTitle(path);
    sigDocRename(this, old);
}

// ---------------------------------------------------------------------------------------
// Content

void CTesselDoc::ConnectBuffer()
{
    // The old connection goes first, so one change is reported once. This has to run after each
    // new m_pBuffer, because ReleaseBuffer cuts the link.
    m_bufferModified.disconnect();
    if (m_pBuffer) {
        m_bufferModified = m_pBuffer->GetModifyTracker()->sigModified.connect(
            [this](int state) { OnBufferModified(state); });
    }
}

// Makes an empty or prefilled document without a file. Failures caught here show a warning and
// return 0. The application's signals come after buffer and title are set, so their handlers can
// use both.
int CTesselDoc::InitNew(const std::wstring &text)
{
    try {
        IApplication *app = GetApplication();
        TE::Encoding::IEncoding *encodings = app->GetEncoding();
        m_pEncoding = encodings ? encodings->GetDefaultEncoding() : nullptr;
        m_sLineBreak = encodings ? encodings->GetDefaultLineBreak() : std::wstring(L"\n");
        m_byteOrderMark.clear();
        // Nothing was read from a file, so no save has to warn about characters lost in reading.
        m_bReadExactly = true;
        m_bKeepLineEnds = true;
        ReleaseBuffer();
        auto editor = app->GetComponentAs<TE::Editor::IEditor>(L"IEditor");
        if (!editor)
            throw TE::Base::CWorkError("No editor", __LINE__, kSourceFile);
        m_pBuffer = editor->CreateBuffer(text);

        std::wstring name = m_sDisplayTitle;
        // An extension the document manager has set for this creation goes before the file type's
        // first one; with neither, the name stays as it is.
        const std::wstring &extension = CTEDocManager::PendingExtension();
        if (!extension.empty()) {
            name += L"." + extension;
        } else if (m_pFileType) {
            const std::vector<std::wstring> extensions = m_pFileType->GetExtensions();
            if (!extensions.empty())
                name += L"." + extensions.front();
        }
        UpdateTitle(name);
        sigDocRename(this, name);
        app->sigDocumentReady(this, 1);
        app->sigDocumentLoaded(this, 1);
        // Connected after the two signals, so changes their handlers make to the buffer do not
        // reach OnBufferModified.
        ConnectBuffer();
        return 1;
    } catch (const std::exception &) {
        Warn(L"Can't create new Document!!!");
        return 0;
    }
}

// Goes through the whole of InitNew, with its signals, and then swaps the buffer for an empty one
// in clone mode. The second ConnectBuffer is needed because the first one watched the released
// buffer.
int CTesselDoc::InitClone()
{
    if (!InitNew(std::wstring()))
        return 0;
    try {
        IApplication *app = GetApplication();
        if (TE::Encoding::IEncoding *encodings = app->GetEncoding()) {
            m_pEncoding = encodings->GetDefaultEncoding();
            m_sLineBreak = encodings->GetDefaultLineBreak();
        }
        ReleaseBuffer();
        m_pBuffer = app->GetComponentAs<TE::Editor::IEditor>(L"IEditor")->CreateBuffer(std::wstring());
        m_pBuffer->SetCloneMode(1);
        ConnectBuffer();
        return 1;
    } catch (const std::exception &) {
        Warn(L"Can't create new Document!!!");
        return 0;
    }
}

// Picks the encoding in this order: the one chosen by the caller, the one remembered in the recent
// files, the one detected from the content. It stores encoding, mark and line break and returns
// the text, but leaves the buffer to the caller. With no encoding at all it throws before any of
// these fields change.
std::wstring CTesselDoc::ReadBytes(const QByteArray &bytes, const std::wstring &path, IEnc *chosen, bool useRecentFiles)
{
    IApplication *app = GetApplication();
    TE::Encoding::IEncoding *encodings = app->GetEncoding();
    const IEnc::StringBuffer buffer(bytes);
    IEnc *encoding = chosen;
    // A byte-order mark tells more than a record made before another program rewrote
    // the file.
    if (!encoding && useRecentFiles && encodings && !TE::Encoding::StartsWithByteOrderMark(bytes)) {
        ITERegistryManager *registry = app->GetRegistryManager();
        IRecentFilesManager *recent = registry ? registry->GetRecentFilesManager() : nullptr;
        if (recent) {
            for (const SRecentFileInfo &info : recent->GetFiles()) {
                if (!TE::Doc::SamePath(info.sFileName, path))
                    continue;
                // An entry without a known encoding leaves it to the content.
                IEnc *remembered = encodings->FindByMib(info.nEncoding);
                // The remembered encoding counts only when the one found bears exactly the
                // recorded number; otherwise detection decides.
                if (remembered && remembered->GetMib() == info.nEncoding)
                    encoding = remembered;
                // The first entry for this path ends the search, even if its encoding could not be
                // used.
                break;
            }
        }
    }
    if (!encoding && encodings)
        encoding = encodings->DetectEncoding(buffer, path, 1);
    if (!encoding)
        throw TE::Base::CAccessViolation(__LINE__, kSourceFile);
    m_pEncoding = encoding;
    m_byteOrderMark = MarkOf(bytes, encoding->GetMib());
    m_bKeepLineEnds = true;

    std::wstring text = encoding->Decode(buffer);
    // The mark is kept in m_byteOrderMark and put in front again on saving. Left in the text as
    // well, it would be written twice.
    if (!m_byteOrderMark.isEmpty() && !text.empty() && text[0] == 0xFEFF)
        text.erase(0, 1);
    // Whether an unchanged save would write these very bytes; when not, saving asks.
    QByteArray again;
    // SaveMark reads the encoding and mark set above, so this must come after them. Example: bytes
    // 61 00 read as 1015 have no mark, but saving would put FF FE in front; the result differs and
    // m_bReadExactly becomes false.
    m_bReadExactly = EncodeWithMark(CTextFileBase::WideToQString(text), encoding->GetMib(), SaveMark(), again, nullptr)
                     && again == bytes;

    // The first line end of the text decides, whatever the width of its units.
    m_sLineBreak = encodings ? encodings->GetDefaultLineBreak() : std::wstring(L"\n");
    // In "a\r\nb" the first end is at 1 and a line feed follows, giving CR LF; "a\rb" gives CR.
    // Text with no line end keeps the default.
    const size_t end = text.find_first_of(L"\r\n");
    if (end != std::wstring::npos) {
        if (text[end] == L'\n')
            m_sLineBreak = L"\n";
        else
            m_sLineBreak = end + 1 < text.size() && text[end + 1] == L'\n' ? L"\r\n" : L"\r";
    }
    return text;
}

// Shows its own warning on failure, so callers just return. After a false result bytes may hold
// part of the file and must not be used.
bool CTesselDoc::ReadFile(const std::wstring &path, QByteArray &bytes)
{
    QFile file(QString::fromStdWString(path));
    QString error;
    bool notRegular = false;
    // Pipes, devices and sockets are not read: reading could wait for good.
    if (!OpenRegularFile(file, error, &notRegular)) {
        Warn(notRegular ? TE::Doc::NotRegularFileMessage(path) : L"'" + path + L"' " + error.toStdWString());
        return false;
    }
    bytes = file.readAll();
    // readAll does not report a failure by itself; what it returns could be a shortened file, so
    // the error state is checked.
    if (file.error() != QFileDevice::NoError) {
        Warn(L"'" + path + L"' " + file.errorString().toStdWString());
        return false;
    }
    return true;
}

int CTesselDoc::LoadFile(const std::wstring &path)
{
    // The encoding chosen for this load only: the next load decides its own.
    IEnc *chosen = std::exchange(CTEDocManager::PendingEncoding(), nullptr);
    QByteArray bytes;
    if (!ReadFile(path, bytes))
        return 0;
    try {
        IApplication *app = GetApplication();
        const std::wstring text = ReadBytes(bytes, path, chosen, true);
        auto editor = app->GetComponentAs<TE::Editor::IEditor>(L"IEditor");
        if (!editor)
            throw TE::Base::CWorkError("No editor", __LINE__, kSourceFile);
        // The old buffer is let go only after the text has been decoded and the editor found, so a
        // failure up to here leaves it in place.
        ReleaseBuffer();
        m_pBuffer = editor->CreateBuffer(text);
        // Unlike in InitNew, the buffer is connected before the signals, so changes their handlers
        // make count as modifications.
        ConnectBuffer();

        m_sPath = path;
        UpdateTitle(path);
        app->sigDocumentLoaded(this, 0);
        UpdateTitle(TE::Doc::FileNameOf(path));
        sigDocRename(this, path);
        app->sigDocumentReady(this, 1);
        return 1;
    } catch (const TE::Base::CException &error) {
        Warn(L"'" + path + L"' " + error.GetQText().toStdWString());
        return 0;
    }
}

// The pending encoding is taken before the question, so it is used up even if the user cancels.
// Answering Save writes the file first, and that new content is then read back. Exceptions from
// ReadBytes go on to the caller.
void CTesselDoc::Reload()
{
    IEnc *chosen = std::exchange(CTEDocManager::PendingEncoding(), nullptr);
    if (!QueryClose())
        return;
    QByteArray bytes;
    if (!ReadFile(m_sPath, bytes))
        return;
    // The recent-files record is not consulted here: without a chosen encoding the content
    // decides.
    const std::wstring text = ReadBytes(bytes, m_sPath, chosen, false);
    // The text is replaced inside the same buffer, so its connection stays. The new text is then
    // declared the saved state.
    GetBuffer()->SetText(text);
    GetBuffer()->GetModifyTracker()->SetSaved();
    sigDocReloaded(this);
}

TE::Editor::IEditorBuffer *CTesselDoc::GetBuffer()
{
    TE::Base::CheckValidity(m_pBuffer ? m_pBuffer->m_nValid : 0, __LINE__, kSourceFile);
    return m_pBuffer;
}

IEnc *CTesselDoc::GetEncSys()
{
    TE::Base::CheckValidity(m_pEncoding ? m_pEncoding->m_nValid : 0, __LINE__, kSourceFile);
    return m_pEncoding;
}

// The first file type is kept until the destructor releases it. A later, different one is released
// here at once, so the caller must not go on using it; passing the same one again does nothing.
void CTesselDoc::SetLinkedObject(IFileType *fileType)
{
    if (!m_pFileType) {
        TE::Base::CheckValidity(fileType ? fileType->m_nValid : 0, __LINE__, kSourceFile);
        m_pFileType = fileType;
    } else if (fileType && fileType != m_pFileType && fileType->m_nValid == TE::Base::IBase::Alive) {
        fileType->Release();
    }
}

void CTesselDoc::SetRemoteName(const std::wstring &name)
{
    m_sRemoteName = name;
    if (ITERegistryManager *registry = GetApplication()->GetRegistryManager()) {
        if (IRecentFilesManager *recent = registry->GetRecentFilesManager())
            recent->SetRemoteName(GetTitle(), name);
    }
    // Listeners are told twice: once while the display title reads "FTP", then again with the real
    // title back in place.
    const std::wstring title = m_sDisplayTitle;
    m_sDisplayTitle = L"FTP";
    sigDocTitleChanged(this);
    m_sDisplayTitle = title;
    sigDocTitleChanged(this);
}

void CTesselDoc::OnBufferModified(int state)
{
    // The nonzero second argument sets every flag, whatever the key, so each flag's user learns of
    // the change.
    if (state)
        SetFlagValue(0, 1);
    if (state != IsModified()) {
        m_nModified = state;
        UpdateTitle(m_sDisplayTitle);
    }
}

// ---------------------------------------------------------------------------------------
// Saving

QByteArray CTesselDoc::SaveMark()
{
    // A mark found in the file is written back. A UTF-8 file that had none stays without one.
    if (!m_byteOrderMark.isEmpty())
        return m_byteOrderMark;
    // "UTF-16" and "UTF-32" name forms that carry their mark.
    switch (GetEncSys()->GetMib()) {
    case 1015:
        return QByteArray("\xFF\xFE", 2);
    case 1017:
        return QByteArray("\xFF\xFE\x00\x00", 4);
    default:
        return QByteArray();
    }
}

bool CTesselDoc::EncodeForSave(const std::wstring &path, QByteArray &bytes)
{
    IEnc *encoding = GetEncSys();
    TE::Editor::IEditorBuffer *buffer = GetBuffer();
    // Lines keep the line ends they were read with unless the user chose others.
    const QString text = CTextFileBase::WideToQString(m_bKeepLineEnds ? buffer->GetTextWithLineEnds(m_sLineBreak)
                                                                       : buffer->GetWholeText(m_sLineBreak));
    int bad = -1;
    if (!EncodeWithMark(text, encoding->GetMib(), SaveMark(), bytes, &bad)) {
        // Two units are taken so that a surrogate pair gives one character: D83D DE00 is shown as
        // U+1F600. Short values are padded to four digits, as in U+00E9.
        const QString character = bad >= 0 && bad < text.size()
                                      ? QStringLiteral("U+%1")
                                            .arg(text.mid(bad, 2).toUcs4().value(0), 4, 16, QLatin1Char('0'))
                                            .toUpper()
                                      : QString();
        Warn(L"'" + path + L"' " + encoding->GetName().toStdWString() + L" cannot hold the character "
             + character.toStdWString() + L".");
        return false;
    }
    return true;
}

// The whole text is encoded before the file is touched, so a character the encoding cannot hold
// leaves the file as it was.
bool CTesselDoc::SaveTo(const std::wstring &path)
{
    QByteArray bytes;
    if (!EncodeForSave(path, bytes))
        return false;
    // The file keeps its owner, group, mode and links; a failed write leaves the old bytes.
    const TE::FileWrite::SResult written = TE::FileWrite::WriteUserFile(QString::fromStdWString(path), bytes);
    if (!written.bOk) {
        Warn(L"'" + path + L"' " + written.sError.toStdWString());
        return false;
    }
    return true;
}

// No is the default button, and only an explicit Yes lets the save go on.
bool CTesselDoc::ConfirmInexactSave()
{
    IApplication *app = GetApplication();
    IMainFrame *frame = app->GetMainFrame();
    const int answer = TE::Base::ShowMessage(frame ? frame->GetMainWindow() : nullptr,
                                             QMessageBox::Question,
                                             QStringLiteral("Warning"),
                                             QStringLiteral("The file was not read exactly as ") + GetEncSys()->GetName()
                                                 + QStringLiteral(". Saving it may change characters that could not "
                                                                  "be read. Save anyway?"),
                                             QMessageBox::Yes | QMessageBox::No,
                                             QMessageBox::No);
    return answer == QMessageBox::Yes;
}

// The question comes up only when the document's own file would be overwritten; saving elsewhere
// leaves the original bytes in place. Path and state change only after the write has succeeded.
int CTesselDoc::SaveToPath(const std::wstring &newPath)
{
    // Writing over the file that did not decode exactly loses what could not be read.
    if (!m_bReadExactly && !m_sPath.empty() && TE::Doc::SamePath(newPath, m_sPath) && !ConfirmInexactSave())
        return 0;
    if (!SaveTo(newPath))
        return 0;
    // The file now holds exactly what was encoded, so later saves need not ask. The modified state
    // is cleared before UpdateTitle so that the star can go.
    m_bReadExactly = true;
    m_nModified = 0;
    m_sPath = newPath;
    UpdateTitle(newPath);
    GetBuffer()->GetModifyTracker()->SetSaved();
    sigDocSaved(this);
    return 1;
}

// Saves this document directly: it does not send sigDocBeforeSave or turn to a master, as DoSave
// does.
int CTesselDoc::Save()
{
    return m_sPath.empty() ? SaveAs() : SaveToPath(m_sPath);
}

// Changed attached documents are saved first. A clone then hands over to its master, which does
// the same for its own attached ones; the result is that of this last step.
int CTesselDoc::SaveWithAttached()
{
    for (IDocument *attached : m_attached) {
        if (attached->IsModified())
            attached->Save();
    }
    if (m_nClone && m_pMaster)
        return m_pMaster->SaveWithAttached();
    return DoSave(m_sPath, 1);
}

// For a clone the master does the work and sends the signal in its own name. An empty path leads
// to the dialog.
int CTesselDoc::DoSave(const std::wstring &path, int flag)
{
    if (m_nClone && m_pMaster)
        return m_pMaster->DoSave(path, flag);
    sigDocBeforeSave(this);
    return path.empty() ? SaveAs() : SaveToPath(path);
}

// Null means there is nothing to close: the path is not open, it belongs to this very document, or
// the lookup threw.
IDocument *CTesselDoc::OtherDocumentOf(const std::wstring &path)
{
    IDocManager *manager = GetApplication()->GetDocManager();
    if (!manager)
        return nullptr;
    try {
        IDocument *other = manager->FindDocument(path);
        return other == this ? nullptr : other;
    } catch (const TE::Base::CException &) {
        return nullptr;
    }
}

int CTesselDoc::SaveAs()
{
    IApplication *app = GetApplication();
    SSaveAsRequest request;
    request.sFolder = TE::Doc::FolderOf(GetTitle());
    request.sName = TE::Doc::FileNameOf(GetPlainTitle());
    if (m_pFileType) {
        const std::vector<std::wstring> extensions = m_pFileType->GetExtensions();
        if (!extensions.empty())
            request.sDefaultExtension = extensions.front();
    }
    if (IDocManager *manager = app->GetDocManager())
        request.sFilter = manager->GetOpenFilter();
    request.sLineBreak = m_sLineBreak;
    request.pEncoding = m_pEncoding;
    if (!CSaveAsDialog::Run(app, request))
        return 0;

    const std::wstring oldTitle = GetPlainTitle();
    const std::wstring newPath = TE::Doc::ToNativePath(request.sPath);
    // Another open document of that file is asked first: it may hold unsaved work.
    if (!TE::Doc::SamePath(newPath, oldTitle)) {
        // Close may ask about unsaved work. A refusal ends the call before any setting of this
        // document has changed.
        if (IDocument *other = OtherDocumentOf(newPath)) {
            if (!other->Close())
                return 0;
        }
    }
    // SaveToPath reads these four values from the members, so the new choices must be in place
    // before it runs; the old ones are kept to undo them if the save fails.
    IEnc *oldEncoding = m_pEncoding;
    const std::wstring oldLineBreak = m_sLineBreak;
    const QByteArray oldMark = m_byteOrderMark;
    const bool oldKeepLineEnds = m_bKeepLineEnds;
    if (request.pEncoding && request.pEncoding != m_pEncoding) {
        m_pEncoding = request.pEncoding;
        // The mark belonged to the old encoding.
        m_byteOrderMark.clear();
    }
    // Another line break chosen: every line takes it.
    if (request.sLineBreak != m_sLineBreak)
        m_bKeepLineEnds = false;
    SetEncodingText(request.sLineBreak);
    if (!SaveToPath(newPath)) {
        m_pEncoding = oldEncoding;
        m_sLineBreak = oldLineBreak;
        m_byteOrderMark = oldMark;
        m_bKeepLineEnds = oldKeepLineEnds;
        return 0;
    }
    // SaveToPath has already sent sigDocSaved, so listeners hear of the save before the new name.
    // The old title is the former path, or the plain title of a document that had none.
    sigDocRename(this, oldTitle);
    if (IDocManager *manager = app->GetDocManager())
        manager->sigDocumentSavedAs(this, oldTitle);
    return 1;
}

int CTesselDoc::Rename(const std::wstring &newPath)
{
    const QString target = QString::fromStdWString(newPath);
    if (m_sPath == TE::Doc::ToNativePath(newPath))
        return 1;
    const QFileInfo existing(target);
    if (existing.exists()) {
        if (existing.isDir()) {
            Warn(L"Cannot rename file\r\nDestination path is folder!");
            return 0;
        }
        // A target that counts as this document's own file is renamed without asking. For another
        // file the user must agree, and a document open on it must close first.
        if (!TE::Doc::SamePath(newPath, m_sPath)) {
            IApplication *app = GetApplication();
            IMainFrame *frame = app->GetMainFrame();
            const int answer = TE::Base::ShowMessage(frame ? frame->GetMainWindow() : nullptr,
                                                     QMessageBox::Question,
                                                     QStringLiteral("Warning"),
                                                     QStringLiteral("File ") + target
                                                         + QStringLiteral(" already exists.\r\nDo you want to replace it?"),
                                                     QMessageBox::Yes | QMessageBox::No,
                                                     QMessageBox::NoButton);
            if (answer != QMessageBox::Yes)
                return 0;
            if (IDocument *other = OtherDocumentOf(newPath)) {
                if (!other->Close())
                    return 0;
            }
        }
    }
    // rename(2) replaces the target in one step: the old file stays until the new one
    // has its name.
    const QByteArray from = QFile::encodeName(QString::fromStdWString(m_sPath));
    const QByteArray to = QFile::encodeName(target);
    // A document without a path has no file to rename and gets the same warning. rename also fails
    // across file systems; m_sPath then stays as it was.
    if (m_sPath.empty() || std::rename(from.constData(), to.constData()) != 0) {
        Warn(L"Invalid file name.");
        return 0;
    }
    const std::wstring old = m_sPath;
    m_sPath = TE::Doc::ToNativePath(newPath);
    UpdateTitle(m_sPath);
    sigDocRename(this, old);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Closing

int CTesselDoc::IsModified()
{
    // With m_nOwnStateOnly set, attached documents do not count; otherwise one changed attached
    // document makes this one modified too.
    if (m_nOwnStateOnly)
        return m_nModified;
    for (IDocument *attached : m_attached) {
        if (attached->IsModified())
            return 1;
    }
    return m_nModified;
}

// Returns 1 when closing may go on. No question is asked for a discarded or unmodified document,
// nor for a hidden one unless it reports only its own state.
int CTesselDoc::QueryClose()
{
    if (m_nDiscarded || !IsModified() || (m_nHidden && !m_nOwnStateOnly))
        return 1;
    std::wstring name = TE::Doc::FileNameOf(m_sPath);
    if (m_sPath.empty()) {
        name = WithoutModifiedMark(m_sDisplayTitle);
        if (name.empty())
            name = L"NewFile";
    }
    IApplication *app = GetApplication();
    IMainFrame *frame = app->GetMainFrame();
    const int answer = TE::Base::ShowMessage(frame ? frame->GetMainWindow() : nullptr,
                                             QMessageBox::Question,
                                             QStringLiteral("Tessel IDE"),
                                             QStringLiteral("Save changes to ") + QString::fromStdWString(name)
                                                 + QLatin1Char('?'),
                                             QMessageBox::Save | QMessageBox::Cancel | QMessageBox::Discard,
                                             QMessageBox::Save);
    switch (answer) {
    // A save that fails or is cancelled returns 0, which stops the closing and keeps the text.
    case QMessageBox::Save:
        return SaveWithAttached();
    case QMessageBox::Cancel:
        return 0;
    case QMessageBox::Discard:
        m_nModified = 0;
        return 1;
    default:
        return 1;
    }
}

// A document marked to be kept open gets no close request, so DoClose only hides it. Otherwise it
// is deleted there, and nothing after that call may use a member.
int CTesselDoc::Close()
{
    if (!QueryClose())
        return 0;
    if (!m_nKeepOpen)
        m_nCloseRequested = 1;
    DoClose();
    return 1;
}

// Only sets the flags: the next Close asks nothing and deletes the document even if it was to be
// kept open.
void CTesselDoc::Discard()
{
    m_nDiscarded = 1;
    m_nKeepOpen = 0;
    m_nCloseRequested = 1;
}

// Skips the question, so unsaved changes are lost without notice if the document is deleted. One
// marked to be kept open is still only hidden.
void CTesselDoc::ForceClose()
{
    if (!m_nKeepOpen)
        m_nCloseRequested = 1;
    DoClose();
}

int CTesselDoc::OnFrameClose(IChildFrame *frame)
{
    // The last window takes the document with it and may be refused by the user. With more windows
    // only this one goes, without a question.
    if (m_frames.size() < 2)
        return Close();
    auto *child = dynamic_cast<CChildFrame *>(frame);
    // Taken out before it is retired, so the main frame has already passed to another window.
    RemoveFrame(child);
    if (child)
        child->Retire();
    return 1;
}

void CTesselDoc::DoClose()
{
    // Hiding leaves text and frames in place. m_nHidden also keeps a later QueryClose from asking,
    // unless m_nOwnStateOnly is set.
    if (m_nKeepOpen && !m_nCloseRequested) {
        if (m_pMainFrame)
            m_pMainFrame->SetHidden(1);
        m_nHidden = 1;
        sigDocHidden(this, 1);
        return;
    }
    if (m_pMainFrame) {
        m_pMainFrame->AttachWaitingViews();
        m_pMainFrame->SetClosing(1);
    }
    // Comes before the deletion, because attached documents may point back here through m_pMaster.
    DetachAttached();
    if (m_pMainFrame)
        m_pMainFrame->RemoveViewsOfDocument(this);
    // Must stay the last step: after it no member may be read, here or in the callers.
    if (m_nCloseRequested)
        delete this;
}

void CTesselDoc::DetachAttached()
{
    try {
        // Works on a copy because a closing document takes itself out of m_attached through the
        // handler set in AttachObject.
        for (IDocument *document : std::vector<IDocument *>(m_attached)) {
            // Closing one of them may have taken another with it.
            if (std::find(m_attached.begin(), m_attached.end(), document) == m_attached.end())
                continue;
            auto *attached = dynamic_cast<CTesselDoc *>(document);
            if (!attached)
                continue;
            // Counts how many documents hold this one. Attached to two, it goes from 2 to 1 and
            // stays kept open; the second detaching brings 0 and lets it go.
            if (--attached->m_nAttachCount <= 0)
                attached->m_nKeepOpen = 0;
            // Nobody could close a hidden document by hand, so it is closed here. It may be
            // deleted by that, so the loop moves on without touching it again.
            if (attached->m_nHidden) {
                attached->Close();
                continue;
            }
            if (!attached->m_nKeepOpen) {
                if (IView *view = attached->GetActiveView()) {
                    if (IChildFrame *frame = view->GetChildFrame())
                        frame->SetFlag(0);
                }
            }
            attached->m_pMaster = nullptr;
        }
    } catch (const std::exception &) {
        // A document that went on the way ends the detaching.
    }
    m_attached.clear();
    m_attachedGone.clear();
}

void CTesselDoc::AttachObject(IDocument *document)
{
    // Attaching the same document twice must not raise its count twice, since DetachAttached
    // lowers it once.
    if (!document || std::find(m_attached.begin(), m_attached.end(), document) != m_attached.end())
        return;
    m_attached.push_back(document);
    // A document destroyed earlier than this one drops out of both containers, so no stale pointer
    // stays behind.
    m_attachedGone[document] = document->sigDocDestroy.connect([this](IDocument *gone) {
        m_attached.erase(std::remove(m_attached.begin(), m_attached.end(), gone), m_attached.end());
        m_attachedGone.erase(gone);
    });
    if (auto *attached = dynamic_cast<CTesselDoc *>(document)) {
        ++attached->m_nAttachCount;
        // From now on closing its last window only hides the document, until the last holder
        // detaches it or Discard is called.
        attached->m_nKeepOpen = 1;
    }
}

void CTesselDoc::SetState(int state)
{
    // Only 1 has an effect; other values do not take the mark away again.
    if (state == 1)
        m_nKeepOpen = 1;
}

// ---------------------------------------------------------------------------------------
// Flags

int CTesselDoc::GetFlagValue(int key)
{
    // An unknown key gives 0, the same as a flag that is not set.
    for (const SFlagValue &flag : m_flagValues) {
        if (flag.nKey == key)
            return flag.nValue;
    }
    return 0;
}

// Either sets every flag or clears a single one. After (0, 1) both keys hold 1; a following (1, 0)
// clears key 1 and leaves key 0 set.
void CTesselDoc::SetFlagValue(int key, int all)
{
    for (SFlagValue &flag : m_flagValues) {
        if (all)
            flag.nValue = 1;
        else if (flag.nKey == key)
            flag.nValue = 0;
    }
}

// Asks the directly attached documents only; this document's own flag is not looked at.
int CTesselDoc::IsFlagSetInAttached(int key)
{
    for (IDocument *attached : m_attached) {
        if (attached->GetFlagValue(key))
            return 1;
    }
    return 0;
}

void CTesselDoc::NotifyApplication(int argument)
{
    GetApplication()->sigDocumentEvent(argument, this);
}
