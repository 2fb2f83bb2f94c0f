/*
 * Keeps the list of recently used files and the list of files of the last session, both stored in
 * the registry manager as numbered records. A new editor view gets its recorded caret, collapsed
 * blocks and remote name back through Restore, and signals then keep a copy of its state current
 * in m_views. When the view closes or is destroyed, Capture passes that copy to AddFile, which
 * puts it at the front of the list and saves. SetRegistryManager has to come first for stored
 * records to be loaded; without a registry the lists are not saved.
 */
#include "Components/StdComponent/RecentFilesManager.h"

#include "App/Document/TesselDoc.h"
#include "App/View/CodeColapsing/CodeColapsingManager.h"
#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IEncoding.h"
#include "Interface/IPreferences.h"
#include "Interface/ITERegistryManager.h"
#include "Interface/IViewEdit.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <exception>

using namespace TE::SDK;

namespace {

// The bare keys hold the values that belong to a whole list, "LastEncoding" and "Size"; the
// prefixes lead to the numbered records below them.
const wchar_t kRecentFilesKey[] = L"RFiles";
const wchar_t kRecentPrefix[] = L"RFiles/";
const wchar_t kWorkingFilesKey[] = L"WFiles";
const wchar_t kWorkingPrefix[] = L"WFiles/";
const wchar_t kSize[] = L"Size";
const wchar_t kLastEncoding[] = L"LastEncoding";

const wchar_t kFileName[] = L"FileName";
const wchar_t kRemote[] = L"FTP";
const wchar_t kEncoding[] = L"Encoding";
const wchar_t kCursorPos[] = L"CursorPos";
const wchar_t kSecondTab[] = L"SecondTab";
const wchar_t kBlocks[] = L"Blocks";

// A damaged "Size" must not make start-up read for ever.
constexpr int kMaxWorkingFiles = 10000;

// Index 0 with the recent prefix gives "RFiles/File0".
std::wstring RecordKey(const wchar_t *prefix, int index)
{
    return prefix + (L"File" + std::to_wstring(index));
}

// An absent record shows itself by an empty file name, which callers test for. An empty encoding
// text becomes -1, the mark for no encoding known, and not 0, which would count as a recorded
// value.
SRecentFileInfo ReadRecord(ITERegistryManager *registry, const std::wstring &key)
{
    SRecentFileInfo info;
    info.sFileName = registry->GetValue(key, kFileName);
    info.sRemoteName = registry->GetValue(key, kRemote);
    const std::wstring encoding = registry->GetValue(key, kEncoding);
    info.nEncoding = encoding.empty() ? -1 : WStringToInt(encoding);
    CRecentFilesManager::CaretFromText(registry->GetValue(key, kCursorPos), info.nCaretX, info.nCaretY);
    info.bSecondGroup = registry->GetValue(key, kSecondTab) == L"1";
    info.aCollapsed = CRecentFilesManager::BlocksFromText(registry->GetValue(key, kBlocks));
    return info;
}

// Uses the same value names and text forms as ReadRecord; the two have to change together, or
// stored lists no longer load.
void WriteRecord(ITERegistryManager *registry, const std::wstring &key, const SRecentFileInfo &info)
{
    registry->SetValue(key, kFileName, info.sFileName);
    registry->SetValue(key, kRemote, info.sRemoteName);
    registry->SetValue(key, kEncoding, std::to_wstring(info.nEncoding));
    registry->SetValue(key, kCursorPos, CRecentFilesManager::CaretToText(info.nCaretX, info.nCaretY));
    registry->SetValue(key, kSecondTab, info.bSecondGroup ? L"1" : L"0");
    registry->SetValue(key, kBlocks, CRecentFilesManager::BlocksToText(info.aCollapsed));
}

// A key with any value at all counts, so a record that lost its file name is still found and
// deleted.
bool RecordExists(ITERegistryManager *registry, const std::wstring &key)
{
    return !registry->GetValueNames(key).empty() || !registry->GetValue(key, kFileName).empty();
}

// Drops the records from index first on, as long as there are any.
void DeleteRecordsFrom(ITERegistryManager *registry, const wchar_t *prefix, int first)
{
    // Stops at the first index without a record, so the records must be numbered without gaps;
    // those behind a gap would stay.
    for (int i = first;; ++i) {
        const std::wstring key = RecordKey(prefix, i);
        if (!RecordExists(registry, key))
            break;
        registry->DeleteKey(key);
    }
}

// "C:\Tmp\A.txt" becomes "c:/tmp/a.txt". This form serves only the search for remote copy folders;
// IsSamePath keeps case apart.
std::wstring LowerPath(const std::wstring &path)
{
    QString text = QString::fromStdWString(path).toLower();
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return text.toStdWString();
}

// Text up to the next separator from pos; false when there is none.
bool TakeField(const std::wstring &text, size_t &pos, wchar_t separator, int &value)
{
    // On success pos moves behind the separator, ready for the next field; on failure pos and
    // value stay as they were.
    const size_t end = text.find(separator, pos);
    if (end == std::wstring::npos)
        return false;
    value = WStringToInt(text.substr(pos, end - pos));
    pos = end + 1;
    return true;
}

bool IsAlive(int valid)
{
    return valid == TE::Base::IBase::Alive;
}

} // namespace

// What the manager knows of one open editor view. Our views let go of their editing
// object and document before the destroy event, so the state is kept up to date here
// while they are known and recorded from this copy when the view goes.
struct CRecentFilesManager::SWatchedView
{
    // The last state read; it stays usable when the view has already let go of its document.
    SRecentFileInfo record;
    // A document of our own with a path (untitled documents are not recorded).
    bool bStored = false;
    // Set from the document's IsNew; Capture adds no record while it is true.
    bool bHidden = false;
    // The blocks handed to the collapsing manager when the file opened; they stay the
    // file's blocks while the manager has none of its own.
    std::vector<SBlockRange> restored;
    // Declared last and so destroyed first: the slots that refer to this object are cut before its
    // other members go.
    std::vector<boost::signals2::scoped_connection> connections;

    // Runs when the view appears and again on rename, save, hide and destroy. A document that does
    // not qualify only clears bStored; the other fields keep their values, but Capture then adds
    // nothing.
    void ReadDocument(IDocument *document)
    {
        auto *own = dynamic_cast<CTesselDoc *>(document);
        bStored = own && IsAlive(own->m_nValid) && !own->GetTitleString().empty();
        if (!bStored)
            return;
        record.sFileName = own->GetTitle();
        TE::Encoding::IEnc *encoding = own->GetEncSys();
        record.nEncoding = encoding ? encoding->GetMib() : -1;
        record.sRemoteName = own->GetRemoteName();
        // The recent list does not track the tab group; only session records handed to
        // SaveWorkingFiles can carry it.
        record.bSecondGroup = false;
        bHidden = own->IsNew() != 0;
    }

    void ReadView(IStandartView *view)
    {
        // With the editing object gone, the caret and blocks from the last reading stay in place.
        TE::Editor::IViewEdit *edit = view->GetViewEdit();
        if (!edit || !IsAlive(edit->m_nValid))
            return;
        const TE::CTextPoint caret = edit->GetPositioning()->GetCaret()->GetDocCaret();
        record.nCaretX = caret.x;
        record.nCaretY = caret.y;
        auto *collapsing = dynamic_cast<CCodeColapsingManager *>(view->GetCodeColapsingManager());
        // An inactive manager has no blocks of its own yet. Storing its empty list would lose the
        // blocks of a file that is opened and closed quickly, so the restored ones are written
        // back.
        if (collapsing && collapsing->IsActive())
            record.aCollapsed = collapsing->GetCollapsedBlocks();
        else
            record.aCollapsed = restored;
    }
};

CRecentFilesManager::CRecentFilesManager(IApplication *app)
    : m_pApp(app)
{
    if (m_pApp)
        m_viewCreate = m_pApp->sigViewCreate.connect([this](IView *view) { OnViewCreate(view); });
}

// The views are dropped without being captured, which also cuts their slots. The final save still
// uses the registry, so it must outlive this object or be taken away before with
// SetRegistryManager(nullptr).
CRecentFilesManager::~CRecentFilesManager()
{
    m_viewCreate.disconnect();
    m_views.clear();
    SaveRecentFiles();
}

// Only the two slash kinds are equal: "C:\a" matches "C:/a", but "C:/A" does not. Since each
// character is compared with its counterpart, different lengths can never match.
bool CRecentFilesManager::IsSamePath(const std::wstring &a, const std::wstring &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const wchar_t ca = a[i] == L'\\' ? L'/' : a[i];
        const wchar_t cb = b[i] == L'\\' ? L'/' : b[i];
        if (ca != cb)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Stored forms

std::wstring CRecentFilesManager::CaretToText(int x, int y)
{
    return std::to_wstring(x) + L":" + std::to_wstring(y);
}

// "12:5" gives x 12 and y 5; text without a colon, such as that of a missing value, gives the
// start of the document.
void CRecentFilesManager::CaretFromText(const std::wstring &text, int &x, int &y)
{
    const size_t colon = text.find(L':');
    if (colon == std::wstring::npos) {
        x = 0;
        y = 0;
        return;
    }
    x = WStringToInt(text.substr(0, colon));
    y = WStringToInt(text.substr(colon + 1));
}

// A block from (0, 3) to (1, 9) is written as "0:3:1:9;", x before y. The closing semicolon is
// part of the form, as BlocksFromText needs it to accept the last block.
std::wstring CRecentFilesManager::BlocksToText(const std::vector<SBlockRange> &blocks)
{
    std::wstring text;
    for (const SBlockRange &block : blocks) {
        text += std::to_wstring(block.nStartX) + L":" + std::to_wstring(block.nStartY) + L":"
                + std::to_wstring(block.nEndX) + L":" + std::to_wstring(block.nEndY) + L";";
    }
    return text;
}

std::vector<SBlockRange> CRecentFilesManager::BlocksFromText(const std::wstring &text)
{
    std::vector<SBlockRange> blocks;
    size_t pos = 0;
    while (pos < text.size()) {
        SBlockRange block;
        // An incomplete block ends the reading and is dropped, while the ones before it stay:
        // "0:3:1:9;2:4" gives one block, because no colon follows the 4.
        if (!TakeField(text, pos, L':', block.nStartX) || !TakeField(text, pos, L':', block.nStartY)
            || !TakeField(text, pos, L':', block.nEndX) || !TakeField(text, pos, L';', block.nEndY))
            break;
        blocks.push_back(block);
    }
    return blocks;
}

void CRecentFilesManager::ClampCaret(int &x, int &y, const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Splitting gives at least one line even for empty text, so the upper bound is never below 0.
    y = std::clamp(y, 0, lines.size() - 1);
    QString line = lines.at(y);
    // The carriage return belongs to the line end, not to the text. For "ab\r\ncd" a caret at x 9,
    // y 0 therefore ends at x 2, behind the "b".
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    x = std::clamp(x, 0, line.size());
    // Never between the halves of a surrogate pair.
    if (x > 0 && x < line.size() && line.at(x).isLowSurrogate() && line.at(x - 1).isHighSurrogate())
        --x;
}

// ---------------------------------------------------------------------------------------
// The recent-files list

void CRecentFilesManager::SetRegistryManager(ITERegistryManager *registry)
{
    m_pRegistry = registry;
    m_aFiles.clear();
    m_nLastEncoding = 0;
    if (!m_pRegistry)
        return;
    m_nLastEncoding = WStringToInt(m_pRegistry->GetValue(kRecentFilesKey, kLastEncoding));
    // The index runs on past duplicates while the limit counts only kept records. With a limit of
    // 3 and stored paths a, a, b, c, four records are read and a, b, c are kept. The first of two
    // equal paths wins, being the more recent one.
    for (int i = 0; m_aFiles.size() < static_cast<size_t>(std::max(m_nLimit, 0)); ++i) {
        SRecentFileInfo info = ReadRecord(m_pRegistry, RecordKey(kRecentPrefix, i));
        if (info.sFileName.empty())
            break;
        const bool seen = std::any_of(m_aFiles.begin(), m_aFiles.end(), [&info](const SRecentFileInfo &known) {
            return IsSamePath(known.sFileName, info.sFileName);
        });
        if (!seen)
            m_aFiles.push_back(std::move(info));
    }
}

std::vector<SRecentFileInfo> CRecentFilesManager::GetFiles()
{
    return m_aFiles;
}

SRecentFileInfo CRecentFilesManager::GetFileInfo(const std::wstring &path)
{
    for (const SRecentFileInfo &info : m_aFiles) {
        if (IsSamePath(info.sFileName, path))
            return info;
    }
    // A record with an empty file name stands for "not found".
    return SRecentFileInfo();
}

// Moves or adds the record to the front and saves; the changed signal is left to the caller.
void CRecentFilesManager::AddFile(const SRecentFileInfo &info)
{
    if (info.sFileName.empty())
        return;
    // The old record of the same path goes first, so using a listed file again pushes nothing out:
    // with a limit of 3, adding b to a, b, c gives b, a, c.
    m_aFiles.erase(std::remove_if(m_aFiles.begin(),
                                  m_aFiles.end(),
                                  [&info](const SRecentFileInfo &known) {
                                      return IsSamePath(known.sFileName, info.sFileName);
                                  }),
                   m_aFiles.end());
    // Handled apart because the limit minus one, taken as an unsigned size below, would wrap
    // around.
    if (m_nLimit <= 0) {
        m_aFiles.clear();
    } else {
        if (m_aFiles.size() >= static_cast<size_t>(m_nLimit)) {
            // One place is freed for the new record: with a limit of 3, adding d to a, b, c drops
            // c and gives d, a, b. If c is still an open document, its record waits in m_waiting,
            // where Restore finds it should a view of it be created later.
            for (size_t i = static_cast<size_t>(m_nLimit) - 1; i < m_aFiles.size(); ++i) {
                if (IsOpen(m_aFiles[i].sFileName))
                    m_waiting.push_back(m_aFiles[i]);
            }
            m_aFiles.resize(static_cast<size_t>(m_nLimit) - 1);
        }
        m_aFiles.insert(m_aFiles.begin(), info);
    }
    SaveRecentFiles();
}

// Writes this one value straight away, without rewriting the records.
void CRecentFilesManager::SetLastEncoding(int mib)
{
    m_nLastEncoding = mib;
    if (m_pRegistry)
        m_pRegistry->SetValue(kRecentFilesKey, kLastEncoding, std::to_wstring(mib));
}

// A negative count acts as 0. Lowering the limit cuts the oldest records for good, since the
// shorter list is saved; raising it later does not bring them back.
void CRecentFilesManager::SetMaxCount(int count)
{
    m_nLimit = std::max(count, 0);
    if (m_aFiles.size() > static_cast<size_t>(m_nLimit)) {
        m_aFiles.resize(static_cast<size_t>(m_nLimit));
        SaveRecentFiles();
    }
    sigChanged();
}

// The signal goes out even when no record changed, but the registry is written only after a real
// change.
void CRecentFilesManager::SetRemoteName(const std::wstring &title, const std::wstring &remoteName)
{
    bool changed = false;
    for (SRecentFileInfo &info : m_aFiles) {
        if (IsSamePath(info.sFileName, title) && info.sRemoteName != remoteName) {
            info.sRemoteName = remoteName;
            changed = true;
        }
    }
    if (changed)
        SaveRecentFiles();
    sigChanged();
}

void CRecentFilesManager::SaveRecentFiles()
{
    if (!m_pRegistry)
        return;
    m_pRegistry->SetValue(kRecentFilesKey, kLastEncoding, std::to_wstring(m_nLastEncoding));
    // All old records go before the new ones are written, so a list that became shorter leaves no
    // tail that the next load would pick up.
    DeleteRecordsFrom(m_pRegistry, kRecentPrefix, 0);
    for (size_t i = 0; i < m_aFiles.size(); ++i)
        WriteRecord(m_pRegistry, RecordKey(kRecentPrefix, static_cast<int>(i)), m_aFiles[i]);
}

// ---------------------------------------------------------------------------------------
// The session list

void CRecentFilesManager::SaveWorkingFiles(const std::vector<SRecentFileInfo> &files)
{
    if (!m_pRegistry)
        return;
    m_pRegistry->SetValue(kWorkingFilesKey, kSize, std::to_wstring(files.size()));
    for (size_t i = 0; i < files.size(); ++i)
        WriteRecord(m_pRegistry, RecordKey(kWorkingPrefix, static_cast<int>(i)), files[i]);
    // The records were overwritten in place, so only a longer earlier session leaves some behind:
    // after 5 files and now 3, File3 and File4 are deleted.
    DeleteRecordsFrom(m_pRegistry, kWorkingPrefix, static_cast<int>(files.size()));
}

std::vector<SRecentFileInfo> CRecentFilesManager::GetWorkingFiles()
{
    std::vector<SRecentFileInfo> files;
    if (!m_pRegistry)
        return files;
    // The stored size drives the loop, not the first empty record as in the recent list, so it is
    // held between 0 and the maximum.
    const int count = std::clamp(WStringToInt(m_pRegistry->GetValue(kWorkingFilesKey, kSize)), 0, kMaxWorkingFiles);

    // Without an explorer that says otherwise, remote files come back and no local file
    // counts as a working copy of one.
    bool reopenRemote = true;
    std::vector<std::wstring> copyFolders;
    try {
        IApplication::ComponentPtr component;
        if (m_pApp)
            component = m_pApp->GetComponent(L"IExplorer");
        if (auto *remote = dynamic_cast<IRemoteFilesInfo *>(component.get())) {
            reopenRemote = remote->IsReopenRemoteFiles();
            for (const std::wstring &folder : remote->GetRemoteCopyFolders()) {
                // An empty folder is skipped because a search for empty text succeeds in every
                // path, which would drop all local files.
                if (!folder.empty())
                    copyFolders.push_back(LowerPath(folder));
            }
        }
    } catch (const std::exception &) {
        // The exception may have come after part of the answers was taken, so both go back to
        // their defaults.
        reopenRemote = true;
        copyFolders.clear();
    }

    for (int i = 0; i < count; ++i) {
        SRecentFileInfo info = ReadRecord(m_pRegistry, RecordKey(kWorkingPrefix, i));
        // A record without a name is passed over and the rest is still read.
        if (info.sFileName.empty())
            continue;
        // Remote files are decided by the explorer's setting alone; the folder test below is for
        // records without a remote name.
        if (!info.sRemoteName.empty()) {
            if (reopenRemote)
                files.push_back(std::move(info));
            continue;
        }
        const std::wstring lower = LowerPath(info.sFileName);
        const bool isCopy = std::any_of(copyFolders.begin(), copyFolders.end(), [&lower](const std::wstring &folder) {
            // The folder may stand anywhere in the path, not just at its start; both sides went
            // through LowerPath, so case and slash kind do not matter.
            return lower.find(folder) != std::wstring::npos;
        });
        if (!isCopy)
            files.push_back(std::move(info));
    }
    return files;
}

// ---------------------------------------------------------------------------------------
// Editor views

void CRecentFilesManager::OnViewCreate(IView *view)
{
    auto *standard = dynamic_cast<IStandartView *>(view);
    if (!standard)
        return;
    try {
        // Held by pointer, so the address of the state stays the same inside the map and the slots
        // below can refer to it.
        auto watched = std::make_unique<SWatchedView>();
        SWatchedView &state = *watched;
        state.connections.emplace_back(view->sigViewClose.connect([this](IView *closed) { Capture(closed); }));
        // Capture must come before the erase, which destroys the record it reads. The erase also
        // disconnects this very slot while it runs, so nothing may follow it that uses the state.
        state.connections.emplace_back(view->sigViewDestroy.connect([this](IView *gone) {
            Capture(gone);
            m_views.erase(gone);
        }));
        m_views[view] = std::move(watched);

        IStandartDocument *document = standard->GetStandartDocument();
        if (!document)
            return;
        // Restoring comes before the first reading and before the caret is followed; otherwise the
        // fresh view's caret and empty block list would be taken for the file's state.
        Restore(standard, state);
        state.ReadDocument(document);
        state.ReadView(standard);

        // Follow the view and its document while both live.
        if (TE::Editor::IViewEdit *edit = standard->GetViewEdit()) {
            // The slot holds bare references to the state and the view; it is cut when the state
            // leaves m_views, at the latest on the destroy event.
            state.connections.emplace_back(edit->sigCaretMoved.connect([&state, standard] { state.ReadView(standard); }));
        }
        if (TE::Editor::ICodeColapsingManager *collapsing = standard->GetCodeColapsingManager()) {
            state.connections.emplace_back(
                collapsing->sigBlockChanged.connect(
                    [&state, standard](const TE::Editor::SCollapsingBlock *) { state.ReadView(standard); }));
        }
        const auto readDocument = [&state](IDocument *changed) { state.ReadDocument(changed); };
        // After a rename or a save under another name the record has to carry the new path, or
        // Capture would list the old one.
        state.connections.emplace_back(document->sigDocRename.connect(
            [readDocument](IDocument *changed, const std::wstring &) { readDocument(changed); }));
        state.connections.emplace_back(document->sigDocSaved.connect(readDocument));
        state.connections.emplace_back(document->sigDocHidden.connect(
            [readDocument](IDocument *changed, int) { readDocument(changed); }));
        state.connections.emplace_back(document->sigDocDestroy.connect(readDocument));
    } catch (const std::exception &) {
        // A view that cannot be followed keeps no record.
    }
    sigChanged();
}

// Without a document manager, or when the lookup throws, the file counts as not open, and AddFile
// then drops its record instead of keeping it waiting.
bool CRecentFilesManager::IsOpen(const std::wstring &title) const
{
    IDocManager *manager = m_pApp ? m_pApp->GetDocManager() : nullptr;
    if (!manager)
        return false;
    try {
        return manager->FindDocument(title) != nullptr;
    } catch (const std::exception &) {
        return false;
    }
}

// Needs a view that has a document; OnViewCreate checks this before the call.
void CRecentFilesManager::Restore(IStandartView *view, SWatchedView &watched)
{
    IStandartDocument *document = view->GetStandartDocument();
    SRecentFileInfo info = GetFileInfo(document->GetTitle());
    const auto waiting = std::find_if(m_waiting.begin(), m_waiting.end(), [document](const SRecentFileInfo &known) {
        return IsSamePath(known.sFileName, document->GetTitle());
    });
    // The listed record wins over the waiting one, being newer. The waiting one is removed in both
    // cases, so it cannot be applied again to a later view.
    if (waiting != m_waiting.end()) {
        if (info.sFileName.empty())
            info = *waiting;
        m_waiting.erase(waiting);
    }
    if (info.sFileName.empty())
        return;
    if (!info.sRemoteName.empty() && document->GetRemoteName() != info.sRemoteName)
        document->SetRemoteName(info.sRemoteName);

    // Remembered as well as handed over, because ReadView falls back on it until the collapsing
    // manager is active.
    watched.restored = info.aCollapsed;
    if (auto *collapsing = dynamic_cast<CCodeColapsingManager *>(view->GetCodeColapsingManager()))
        collapsing->SetPendingBlocks(info.aCollapsed);

    TE::Editor::IViewEdit *edit = view->GetViewEdit();
    TE::Editor::IDocBuffer *buffer = edit ? edit->GetDocBuffer() : nullptr;
    // An empty buffer has no position to put the caret on, so the caret stays where it is.
    if (!buffer || buffer->GetLinesCount() <= 0)
        return;
    // The file may have changed since: the caret goes to the nearest place in the text.
    TE::Editor::IPositioning *positioning = edit->GetPositioning();
    const TE::CTextPoint caret(info.nCaretX, info.nCaretY);
    positioning->GetCaret()->SetDocCaret(buffer->ClampPos(caret));
    positioning->GetScroller()->EnsureCaretVisible();
}

// Runs for both the close and the destroy event. The second run does not double the entry, as
// AddFile replaces a record with the same path.
void CRecentFilesManager::Capture(IView *view)
{
    const auto found = m_views.find(view);
    if (found == m_views.end())
        return;
    SWatchedView &watched = *found->second;
    try {
        // A view that still has its document and editing object is read as it is now.
        auto *standard = dynamic_cast<IStandartView *>(view);
        // The view's validity is tested before its document is asked for; a view already taken
        // apart is recorded from the copy in m_views.
        IDocument *document = standard && IsAlive(view->m_nValid) ? view->GetDocument() : nullptr;
        if (document && IsAlive(document->m_nValid)) {
            watched.ReadDocument(document);
            watched.ReadView(standard);
        }
        // Untitled documents and those of other kinds leave here without a record and without the
        // changed signal.
        if (!watched.bStored)
            return;
        if (!watched.bHidden)
            AddFile(watched.record);
    } catch (const std::exception &) {
        // The changed event goes out all the same.
    }
    sigChanged();
}
