/*
 * Keeps a checksum for each watched document and compares it with the file on disk when a check is
 * due. Opening a document starts its watch, saving refreshes the checksum, and destroying the
 * document ends the watch. Activating the main window, or a direct request, starts a timer, and
 * the check runs when it fires. While the manager is locked, a pending flag holds the request
 * until the unlock. Init has to come first, because the timer is reached through the application
 * it stores.
 */
#include "App/Document/ReopenManager.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IMainFrame.h"
#include "Interface/IViewEdit.h"
#include "Lib/MessageBox.h"
#include "nativedlg/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>

#include <algorithm>
#include <array>

using namespace TE::SDK;

namespace {
// Built on the first call and shared afterwards. Entry i is the byte i after eight shift steps,
// each applying the polynomial when a 1 bit drops out. For i = 128, seven shifts leave 1 and the
// eighth drops that bit, so the entry is 0xEDB88320.
const std::array<uint32_t, 256> &crcTable()
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
            t[i] = c;
        }
        return t;
    }();
    return table;
}

QString documentPath(IDocument *document)
{
    return QString::fromStdWString(document->GetTitle());
}
} // namespace

CReopenManager::~CReopenManager()
{
    // The timer controller was given a bare pointer to this object, so it has to be withdrawn
    // before the object goes.
    if (ITimerController *timers = TimerController())
        timers->StopTimer(this);
    // The slots capture this; destroying the scoped connections disconnects them. The manager's
    // own go first, so no newly opened document can add a watch while the watches are cleared.
    m_connections.clear();
    m_watches.clear();
}

bool CReopenManager::FileChecksum(const QString &path, uint32_t &checksum)
{
    checksum = 0;
    QFile file(path);
    QString error;
    // A named pipe put in the file's place would hold the check up for good.
    if (!OpenRegularFile(file, error))
        return false;
    try {
        const auto &table = crcTable();
        // The register starts with all bits set and is inverted at the end, as CRC-32 requires. An
        // empty file therefore yields 0 with a true result; the return value, not the 0, tells it
        // from a failure.
        uint32_t crc = 0xFFFFFFFFu;
        char chunk[4096];
        for (;;) {
            const qint64 read = file.read(chunk, sizeof chunk);
            if (read < 0)
                return false;
            if (read == 0)
                break;
            for (qint64 i = 0; i < read; ++i)
                crc = table[(crc ^ uchar(chunk[i])) & 0xFFu] ^ (crc >> 8);
        }
        checksum = crc ^ 0xFFFFFFFFu;
        return true;
    } catch (...) {
        checksum = 0;
        return false;
    }
}

void CReopenManager::Init(IDocManager *docManager, IApplication *app)
{
    m_pDocManager = docManager;
    m_pApp = app;
    m_nCheckPending = 0;
    m_nLocked = 0;
    if (m_pDocManager) {
        m_connections.emplace_back(m_pDocManager->sigDocumentOpened.connect([this](IDocument *document) {
            if (auto *standard = dynamic_cast<IStandartDocument *>(document))
                Watch(standard);
        }));
    }
    try {
        if (!m_pApp)
            return;
        // The file explorer reports no changes of its own yet; its presence is what
        // the activation check depends on.
        m_pApp->GetComponent(L"IExplorer");
        if (IMainFrame *frame = m_pApp->GetMainFrame()) {
            m_connections.emplace_back(frame->sigActivationChanged.connect([this](bool active) {
                if (active)
                    RequestCheck(0);
            }));
        }
    } catch (...) {
        // Without the file explorer the manager checks on request only.
    }
}

void CReopenManager::OnViewCreate(IView *) {}

// Locks do not nest: this is a flag, not a count, so one Unlock ends any number of Lock calls.
void CReopenManager::Lock()
{
    m_nLocked = 1;
}

void CReopenManager::Unlock()
{
    // Cleared before the request is repeated, as RequestCheck would otherwise find the lock still
    // set and put the request back to pending.
    m_nLocked = 0;
    if (m_nCheckPending)
        RequestCheck(0);
}

ITimerController *CReopenManager::TimerController() const
{
    if (!m_pApp)
        return nullptr;
    IMainFrame *frame = m_pApp->GetMainFrame();
    return frame ? frame->GetTimerController() : nullptr;
}

void CReopenManager::RequestCheck(int)
{
    if (m_nLocked) {
        m_nCheckPending = 1;
        return;
    }
    // From here on the timer carries the request. Left set, the flag would make the next Unlock
    // start another check.
    m_nCheckPending = 0;
    if (ITimerController *timers = TimerController())
        timers->AddTimer(this);
}

void CReopenManager::UnignoreFile(const std::wstring &path)
{
    const auto it = std::find(m_ignored.begin(), m_ignored.end(), path);
    if (it != m_ignored.end())
        m_ignored.erase(it);
}

// A path is stored once, which is why UnignoreFile can stop at the first match. It has to equal
// the document's title exactly for CheckFiles to skip the file.
void CReopenManager::IgnoreFile(const std::wstring &path)
{
    if (std::find(m_ignored.begin(), m_ignored.end(), path) == m_ignored.end())
        m_ignored.push_back(path);
}

void CReopenManager::ForgetFile(const std::wstring &path)
{
    for (auto it = m_watches.begin(); it != m_watches.end(); ++it) {
        if (it->first->GetTitle() == path) {
            // Erasing invalidates the iterator, so the loop must end here.
            m_watches.erase(it);
            return;
        }
    }
}

void CReopenManager::Watch(IStandartDocument *document)
{
    // A second watch on the same document would connect its signals twice, so it is refused.
    if (!document || m_watches.count(document))
        return;
    SWatch entry;
    entry.pDocument = document;
    FileChecksum(documentPath(document), entry.nChecksum);
    entry.connections.emplace_back(document->sigDocDestroy.connect([this](IDocument *d) { Unwatch(d); }));
    entry.connections.emplace_back(document->sigDocSaved.connect([this](IDocument *d) { OnSaved(d); }));
    m_watches.emplace(document, std::move(entry));
}

void CReopenManager::Unwatch(IDocument *document)
{
    // The pointer serves just as a map key, and nothing is read from a document that is being
    // destroyed. Erasing the entry also drops its signal connections.
    const auto it = m_watches.find(static_cast<IStandartDocument *>(document));
    if (it != m_watches.end())
        m_watches.erase(it);
}

void CReopenManager::OnSaved(IDocument *document)
{
    auto *standard = dynamic_cast<IStandartDocument *>(document);
    if (!standard)
        return;
    const auto it = m_watches.find(standard);
    if (it == m_watches.end()) {
        Watch(standard);
        return;
    }
    // The program's own save changes the file too. Without the new checksum the next check would
    // take that save for an outside change.
    FileChecksum(documentPath(standard), it->second.nChecksum);
}

void CReopenManager::OnTimer()
{
    // Stopping the timer first makes it a single shot and keeps it off while the check waits for
    // an answer to its question.
    if (ITimerController *timers = TimerController())
        timers->StopTimer(this);
    // A check due while locked (a save or a reload in progress) waits for the unlock.
    if (m_nLocked) {
        m_nCheckPending = 1;
        return;
    }
    CheckFiles();
}

void CReopenManager::CheckFiles()
{
    // Changed documents are collected first and reloaded after the loop, because a reload can
    // remove entries from the map being walked.
    std::vector<IStandartDocument *> hidden;
    std::vector<IStandartDocument *> shown;
    for (auto &[document, entry] : m_watches) {
        try {
            const std::wstring title = document->GetTitle();
            if (std::find(m_ignored.begin(), m_ignored.end(), title) != m_ignored.end())
                continue;
            const QString path = QString::fromStdWString(title);
            // A file that is gone is passed over, and its old checksum stays for the time it comes
            // back.
            if (!QFileInfo::exists(path))
                continue;
            uint32_t checksum = 0;
            if (!FileChecksum(path, checksum) || checksum == entry.nChecksum)
                continue;
            // Stored before the question is asked, so answering No is remembered: the same change
            // is not offered again, but a further one is.
            entry.nChecksum = checksum;
            (document->IsNew() ? hidden : shown).push_back(document);
        } catch (...) {
            // One document that fails does not keep the others from being checked.
        }
    }

    // A reload may close documents: each one is looked up again before it is touched.
    const auto stillWatched = [this](IStandartDocument *document) { return m_watches.count(document) != 0; };
    for (IStandartDocument *document : hidden) {
        try {
            if (stillWatched(document))
                document->Reload();
        } catch (...) {
        }
    }
    if (shown.empty())
        return;

    QString text;
    for (IStandartDocument *document : shown)
        text += documentPath(document) + QLatin1Char('\n');
    text += QStringLiteral("The file has been modified outside of Tessel. \nDo you want to reopen it?");
    QWidget *parent = nullptr;
    try {
        if (IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr)
            parent = frame->GetMainWindow();
    } catch (...) {
    }
    const int answer = TE::Base::ShowMessage(parent,
                                             QMessageBox::Question,
                                             QStringLiteral("Reopen"),
                                             text,
                                             QMessageBox::Yes | QMessageBox::No,
                                             QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return;
    for (IStandartDocument *document : shown) {
        try {
            if (stillWatched(document))
                ReloadKeepingCaret(document);
        } catch (...) {
            // The others still reload.
        }
    }
}

void CReopenManager::ReloadKeepingCaret(IStandartDocument *document)
{
    TE::Editor::IViewEdit *edit = nullptr;
    try {
        if (auto *view = dynamic_cast<IStandartView *>(document->GetActiveView()))
            edit = view->GetViewEdit();
    } catch (...) {
        edit = nullptr;
    }
    if (!edit) {
        // Nothing to put back: a document without an editor view just reloads.
        document->Reload();
        return;
    }
    TE::Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
    // Taken as line and column, since an iterator into the old text would not survive the reload.
    const auto remembered = caret->GetSelection().GetEnd().GetPos();
    TE::Editor::IViewBuffer *buffer = edit->GetViewBuffer();
    // Nothing may point into text the reload removes.
    caret->SetSelection(TE::Editor::CViewTextRange(buffer->CreateIterator()), 0);

    document->Reload();

    buffer = edit->GetViewBuffer();
    TE::Editor::CViewIterator at = buffer->CreateIterator();
    // If the line no longer exists, the caret stays where the fresh iterator starts. Otherwise the
    // column is limited to the line's last character: column 12 on a line of length 5 becomes 4,
    // and on an empty line the -1 is raised to 0.
    if (remembered.y >= 0 && remembered.y < buffer->GetLinesCount()) {
        const int length = buffer->GetLineLength(remembered.y);
        int column = remembered.x;
        if (column >= length)
            column = length - 1;
        at.SetPos(std::max(0, column), remembered.y);
    }
    caret->SetSelection(TE::Editor::CViewTextRange(at), 0);
    edit->GetPositioning()->GetScroller()->Refresh(0);
}
