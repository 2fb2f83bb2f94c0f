#include "Components/FindReplComponent/FindReplCmp.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBarManager.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IEncoding.h"
#include "Interface/IMainFrame.h"
#include "Interface/ITERegistryManager.h"
#include "Interface/IOutputWnd.h"
#include "Interface/IViewEdit.h"
#include "Components/FindReplComponent/CurrentVEFindText.h"
#include "Components/FindReplComponent/UI/FindReplUIImpl.h"
#include "Components/FindReplComponent/UI/FindReplaceDlg.h"
#include "Lib/BrokenFile.h"
#include "Lib/MessageBox.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <QWidget>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

using namespace TE::SDK;

// The output window as the worker thread reaches it. Lines wait in a queue and reach the
// window in batches on its own thread, each batch in one step, so that a search with many
// hits neither floods the event queue with one event per line nor holds up the window:
// between two batches every other event is served. The window is let go under the same
// lock once Qt destroys it.
struct CFindReplCmp::SSink : std::enable_shared_from_this<SSink>
{
    std::mutex guard;
    IOutputWnd *window = nullptr;
    QObject *windowObject = nullptr;
    std::deque<std::wstring> pending;
    bool flushPosted = false;

    void Post(const std::wstring &text)
    {
        std::lock_guard<std::mutex> lock(guard);
        if (!window)
            return;
        pending.push_back(text);
        if (!flushPosted)
            PostFlush();
    }
    // Lines not shown yet go: the window is about to be cleared.
    void DropPending()
    {
        std::lock_guard<std::mutex> lock(guard);
        pending.clear();
    }
    void Drop()
    {
        std::lock_guard<std::mutex> lock(guard);
        window = nullptr;
        windowObject = nullptr;
        pending.clear();
    }
    bool HasPending()
    {
        std::lock_guard<std::mutex> lock(guard);
        return !pending.empty();
    }

private:
    // Under the guard.
    void PostFlush()
    {
        if (!windowObject)
            return;
        flushPosted = true;
        std::weak_ptr<SSink> self = weak_from_this();
        QMetaObject::invokeMethod(
            windowObject,
            [self] {
                if (auto sink = self.lock())
                    sink->Flush();
            },
            Qt::QueuedConnection);
    }
    // On the window's thread: a batch of lines in one step of the window (each step costs
    // the window about as much as some hundred lines, so batches are large), the rest in a
    // later event, so that the window serves other events in between.
    void Flush()
    {
        constexpr size_t kBatch = 1024;
        std::vector<std::wstring> batch;
        IOutputWnd *target = nullptr;
        {
            std::lock_guard<std::mutex> lock(guard);
            target = window;
            const size_t n = std::min(pending.size(), kBatch);
            batch.assign(std::make_move_iterator(pending.begin()),
                         std::make_move_iterator(pending.begin() + static_cast<std::ptrdiff_t>(n)));
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(n));
            flushPosted = false;
            if (target && !pending.empty())
                PostFlush();
        }
        if (target && !batch.empty())
            target->AddStrings(std::move(batch), -1);
    }
};

// One search of find or replace next and previous on its helper thread: the request, its
// limit (stop and time) and the outcome.
struct CFindReplCmp::SIterJob
{
    explicit SIterJob(int timeLimitMs)
        : limit(timeLimitMs)
    {}
    TE::Find::CMatchLimit limit;
    TE::Find::FindString find;
    TE::Find::FindString text;
    std::unique_ptr<TE::Find::FindString> replace;
    int start = 0;
    int flags = 0;
    TE::Find::CSearchResults results;
    std::exception_ptr error;
    std::mutex guard;
    std::condition_variable ended;
    bool finished = false;
    // Only on the user-interface thread: the loop that waits for the end.
    QEventLoop *loop = nullptr;
};

CFindReplCmp::CFindReplCmp()
    : m_pState(std::make_shared<TE::Find::CSearchState>())
    , m_pSink(std::make_shared<SSink>())
{
    m_pIter = std::make_unique<TE::Find::CIterSearcher>(m_finder.GetFindData(), *m_pState,
                                                        [this](const QString &text) {
                                                            TE::Base::ShowMessage(IterMessageParent(),
                                                                                  QMessageBox::Information,
                                                                                  QStringLiteral("Find and Replace"),
                                                                                  text, QMessageBox::Ok,
                                                                                  QMessageBox::Ok);
                                                        });
    // A run of find or replace next that fails tells why in the search results.
    m_pIter->SetErrorOutput([this](const TE::Find::FindString &line) {
        if (m_pBar)
            m_pBar->Show();
        m_finder.GetOutput().AddText(line);
    });
    // Edits between two presses start a new search.
    m_pState->StartTracking();
    m_pIter->SetSearchRunner([this](TE::Find::CSearchResults &results, const TE::Find::FindString &find,
                                    const TE::Find::FindString &text, int start, int flags,
                                    const TE::Find::FindString *replaceWith) {
        RunIterSearch(results, find, text, start, flags, replaceWith);
    });
}

int CFindReplCmp::MatchTimeLimitMs() const
{
    // The setting "MatchTimeLimitMs" under "FindReplace": how long a regular-expression
    // search of one document or file may take, 0 for no limit.
    if (ITERegistryManager *settings = m_pApp ? m_pApp->GetRegistryManager() : nullptr) {
        bool ok = false;
        const int value =
            QString::fromStdWString(settings->GetValue(L"FindReplace", L"MatchTimeLimitMs")).toInt(&ok);
        if (ok && value >= 0)
            return value;
    }
    return TE::Find::kDefaultMatchTimeLimitMs;
}

void CFindReplCmp::StopIterSearch()
{
    if (m_pIterJob)
        m_pIterJob->limit.RequestStop();
}

void CFindReplCmp::ShowIterRunning(bool running)
{
    if (CFindReplaceDlg *dialog = m_pUI ? m_pUI->GetDialog() : nullptr)
        dialog->SetSearchRunning(running);
}

void CFindReplCmp::RunIterSearch(TE::Find::CSearchResults &results, const TE::Find::FindString &find,
                                 const TE::Find::FindString &text, int start, int flags,
                                 const TE::Find::FindString *replaceWith)
{
    // A plain search takes about as long as reading the text once.
    if (!(flags & TE::Find::FF_REGEX)) {
        TE::Find::Search(results, find, text, start, flags, replaceWith);
        return;
    }
    auto job = std::make_shared<SIterJob>(MatchTimeLimitMs());
    job->find = find;
    job->replace = replaceWith ? std::make_unique<TE::Find::FindString>(*replaceWith) : nullptr;
    job->text = text;
    job->start = start;
    job->flags = flags;
    QPointer<QObject> notices = m_pNotices.get();
    std::thread worker([job, notices] {
        {
            TE::Find::CMatchLimitScope scope(&job->limit);
            try {
                TE::Find::Search(job->results, job->find, job->text, job->start, job->flags, job->replace.get());
            } catch (...) {
                job->error = std::current_exception();
            }
        }
        {
            std::lock_guard<std::mutex> lock(job->guard);
            job->finished = true;
        }
        job->ended.notify_all();
        if (QObject *target = notices.data()) {
            QMetaObject::invokeMethod(
                target,
                [job] {
                    if (job->loop)
                        job->loop->quit();
                },
                Qt::QueuedConnection);
        }
    });
    bool finished = false;
    {
        // Most expressions are done at once: then the window never shows a running search.
        std::unique_lock<std::mutex> lock(job->guard);
        finished = job->ended.wait_for(lock, std::chrono::milliseconds(30), [&job] { return job->finished; });
    }
    bool changed = false;
    if (!finished) {
        // The user goes on working meanwhile; what the search began with must still be there
        // when it ends.
        TE::Editor::IViewEdit *edit = m_pApp ? m_pApp->FindActiveViewEdit() : nullptr;
        QPointer<QWidget> view = edit ? edit->GetEditWidget() : nullptr;
        const unsigned changes = m_pState->GetChanges();
        IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
        const std::vector<std::wstring> titles = documents ? documents->GetDocumentTitles() : std::vector<std::wstring>();
        m_pIterJob = job;
        ShowIterRunning(true);
        QEventLoop loop;
        job->loop = &loop;
        bool done = false;
        {
            std::lock_guard<std::mutex> lock(job->guard);
            done = job->finished;
        }
        if (!done)
            loop.exec();
        job->loop = nullptr;
        // The loop also ends when the program quits.
        job->limit.RequestStop();
        m_pIterJob.reset();
        ShowIterRunning(false);
        TE::Editor::IViewEdit *now = m_pApp ? m_pApp->FindActiveViewEdit() : nullptr;
        changed = view.isNull() || !now || now->GetEditWidget() != view.data() || m_pState->GetChanges() != changes
            || (documents && documents->GetDocumentTitles() != titles);
    }
    worker.join();
    // A view that went away or changed under the search is not touched: the run ends.
    if (changed)
        throw TE::Find::CSearchInterrupted(false, job->limit.GetTimeLimitMs());
    if (job->error)
        std::rethrow_exception(job->error);
    results = std::move(job->results);
}

QWidget *CFindReplCmp::IterMessageParent() const
{
    // Over the find dialog while the user works in it, else over the main window.
    if (m_pUI && m_pUI->IsDialogVisible())
        return m_pUI->GetDialog();
    if (m_pApp && m_pApp->GetMainFrame())
        return m_pApp->GetMainFrame()->GetMainWindow();
    return nullptr;
}

CFindReplCmp::~CFindReplCmp()
{
    if (m_pUI)
        m_pUI->Release();
    m_pUI = nullptr;
    m_pController.reset();
    m_finder.StopFindAll();
    m_finder.WaitFindAll();
    m_pSink->Drop();
    m_finder.SetOpenDocuments(nullptr);
}

TE::SDK::IFinderController *CFindReplCmp::GetFinderController()
{
    return m_pController.get();
}

void CFindReplCmp::InitComponent(IApplication *app)
{
    TE::Base::CheckValidity(app ? app->m_nValid : 0, __LINE__, __FILE__);
    CApplicationComponent::InitComponent(app);
    m_pDocuments = std::make_unique<CAppOpenDocuments>(app);
    m_finder.SetOpenDocuments(m_pDocuments.get());
    // Files that are not open are read in the encoding the program would open them in; each
    // run takes the encodings service's settings and memory as they are when it starts.
    m_finder.SetEncodingDetector([app]() -> TE::Find::FileEncodingDetector {
        TE::Encoding::IEncoding *encodings = app->GetEncoding();
        if (!encodings)
            return nullptr;
        TE::Encoding::FileEncodingDetector detect = encodings->MakeFileEncodingDetector();
        return [detect](const QByteArray &bytes, const QString &path) {
            TE::Encoding::IEnc *found = detect(bytes, path.toStdWString());
            return found ? found->GetName().toLatin1() : QByteArray();
        };
    });
    // A text beyond ASCII is searched in the bytes it takes in each encoding the detector can
    // name: a file that holds none of them is not told.
    m_finder.SetEncodingNames([app]() -> TE::Find::FileEncodingNames {
        TE::Encoding::IEncoding *encodings = app->GetEncoding();
        return encodings ? encodings->MakeFileEncodingNames() : nullptr;
    });
    // Files of a folder search are read and searched on several helpers; the listing
    // keeps the order of the walk.
    m_finder.SetReadAhead(static_cast<int>(std::thread::hardware_concurrency()));
    std::shared_ptr<SSink> sink = m_pSink;
    m_finder.GetOutput().SetSink([sink](const TE::Find::FindString &text) { sink->Post(text); });
    m_viewCreate = app->sigViewCreate.connect([this](IView *view) { OnViewCreate(view); });
    m_appClosing = app->sigAppClosing.connect([this] {
        StopIterSearch();
        m_finder.StopFindAll();
        m_finder.WaitFindAll();
        SaveFindData();
    });
    // The find history that did not read is reported once the main window is up.
    m_appStarted = app->sigAppStarted.connect([this] {
        QTimer::singleShot(0, m_pNotices.get(), [this] { ReportLoadProblem(); });
    });
    if (IDocManager *documents = app->GetDocManager())
        m_documentOpened = documents->sigDocumentOpened.connect([this](IDocument *document) { Follow(document); });
    if (IMainFrame *frame = app->GetMainFrame()) {
        m_frameCreated = frame->sigMainFrameCreated.connect([this](IMainFrame *created) {
            OnMainFrameCreated(created);
        });
    }
    // The user interface comes after the result bar, which its handlers use.
    m_settings.Init(app);
    m_pUI = new CFindReplUIImpl;
    m_pController = std::make_unique<CFinderController>(m_pUI);
    m_pUI->Init(app, this);
    m_incremental.Init(app, this);
}

void CFindReplCmp::OnMainFrameCreated(IMainFrame *frame)
{
    TE::Base::CheckValidity(frame ? frame->m_nValid : 0, __LINE__, __FILE__);
    if (m_pWindow)
        return;
    // The file types are registered by now, and give the default masks.
    LoadFindData();
    m_pWindow = frame->CreateOutputWnd();
    m_pWindowObject = dynamic_cast<QObject *>(m_pWindow);
    auto *widget = dynamic_cast<QWidget *>(m_pWindow);
    if (IDocBarManager *bars = frame->GetDocBarManager(); bars && widget) {
        m_pBar = bars->CreateBar(L"Search Result", widget, 1, 6);
        if (m_pBar)
            m_barDestroyed = m_pBar->sigDestroyed.connect([this](IBar *) { m_pBar = nullptr; });
    }
    BindOutput();
}

void CFindReplCmp::BindOutput()
{
    if (!m_pWindow)
        return;
    {
        std::lock_guard<std::mutex> lock(m_pSink->guard);
        m_pSink->window = m_pWindow;
        m_pSink->windowObject = m_pWindowObject.data();
    }
    if (m_pWindowObject) {
        std::shared_ptr<SSink> sink = m_pSink;
        QObject::connect(m_pWindowObject.data(), &QObject::destroyed, [sink] { sink->Drop(); });
    }
    m_doubleClick = m_pWindow->sigLineDoubleClicked.connect(
        [this](IOutputWnd *, int line) { GoToResult(line, true); });
}

IOutputWnd *CFindReplCmp::GetOutputWnd() const
{
    if (!m_pWindow || !m_pWindowObject)
        return nullptr;
    return m_pWindow->m_nValid == TE::Base::IBase::Alive ? m_pWindow : nullptr;
}

bool CFindReplCmp::FindAll(const std::wstring &find, int flags, int scope, const std::wstring &lookIn,
                           const std::wstring &masks)
{
    IOutputWnd *window = GetOutputWnd();
    if (!window || m_finder.IsFindAllRunning() || m_pIterJob)
        return false;
    TE::Find::CFindData &data = m_finder.GetFindData();
    data.SetRequest(QString::fromStdWString(find), data.GetReplaceText(), QString::fromStdWString(lookIn),
                    QString::fromStdWString(masks), flags, scope);
    m_finder.SetMaxHits(MaxHits());
    m_finder.SetMatchTimeLimit(MatchTimeLimitMs());
    // The window is cleared here, on its own thread, before the worker posts anything; lines
    // of an earlier search that have not reached it yet go too.
    m_pSink->DropPending();
    window->Clear();
    if (m_pBar)
        m_pBar->Show();
    FollowOpenDocuments();
    return m_finder.StartFindAll();
}

int CFindReplCmp::ReplaceAll(const std::wstring &find, const std::wstring &replace, int flags, int scope,
                             const std::wstring &lookIn, const std::wstring &masks)
{
    IOutputWnd *window = GetOutputWnd();
    if (!window || m_finder.IsFindAllRunning() || m_pIterJob)
        return 0;
    m_finder.GetFindData().SetRequest(QString::fromStdWString(find), QString::fromStdWString(replace),
                                      QString::fromStdWString(lookIn), QString::fromStdWString(masks),
                                      flags, scope);
    m_finder.SetMatchTimeLimit(MatchTimeLimitMs());
    m_pSink->DropPending();
    window->Clear();
    if (m_pBar)
        m_pBar->Show();
    FollowOpenDocuments();
    const int replaced = m_finder.RunReplaceAll();
    QWidget *parent = m_pApp->GetMainFrame() ? m_pApp->GetMainFrame()->GetMainWindow() : nullptr;
    TE::Base::ShowMessage(parent, QMessageBox::Information, QStringLiteral("Replace"),
                          QString::number(replaced)
                              + QCoreApplication::translate("Finder", " occurence(s) replaced."),
                          QMessageBox::Ok, QMessageBox::Ok);
    return replaced;
}

int CFindReplCmp::MaxHits() const
{
    // The setting "MaxHits" under "FindReplace": the hits find all lists before it stops,
    // 0 for no limit.
    if (ITERegistryManager *settings = m_pApp ? m_pApp->GetRegistryManager() : nullptr) {
        bool ok = false;
        const int value = QString::fromStdWString(settings->GetValue(L"FindReplace", L"MaxHits")).toInt(&ok);
        if (ok && value >= 0)
            return value;
    }
    return TE::Find::kDefaultMaxHits;
}

bool CFindReplCmp::IsOutputPending() const
{
    return m_pSink->HasPending();
}

void CFindReplCmp::GoToResult(int outputLine, bool select)
{
    TE::Find::CFindOutputMgr::SHitPlace place;
    if (!m_finder.GetOutput().GetHit(outputLine, place))
        return;
    if (select) {
        if (IOutputWnd *window = GetOutputWnd())
            window->SelectLine(outputLine);
    }
    IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
    IDocument *document = documents ? documents->OpenFile(place.name, nullptr) : nullptr;
    if (!document)
        return;
    auto *view = dynamic_cast<IStandartView *>(document->GetActiveView());
    if (!view)
        throw TE::Base::CCriticalError("pView", __LINE__, __FILE__);
    view->ActivateFrame();
    TE::Editor::IViewEdit *edit = view->GetViewEdit();
    if (!edit)
        return;
    if (QWidget *widget = edit->GetEditWidget())
        widget->setFocus();
    const TE::CTextPoint at(place.column, place.line);
    edit->GetPositioning()->GetCaret()->SetDocSelection(at, at);
    edit->GetPositioning()->GetScroller()->EnsureCaretVisible();
}

void CFindReplCmp::OnViewCreate(IView *view)
{
    TE::Base::CheckValidity(view ? view->m_nValid : 0, __LINE__, __FILE__);
    auto *standard = dynamic_cast<IStandartView *>(view);
    TE::Editor::IViewEdit *edit = standard ? standard->GetViewEdit() : nullptr;
    if (!edit)
        return;
    std::weak_ptr<TE::Find::CSearchState> state = m_pState;
    edit->sigSelectionChanged.connect([state] {
        if (auto held = state.lock())
            held->OnSelectionChanged();
    });
    if (TE::Editor::IDocBuffer *buffer = edit->GetDocBuffer()) {
        buffer->sigChanged.connect([state](TE::Editor::IDocBuffer::IChangeContext *) {
            if (auto held = state.lock())
                held->OnBufferChanged();
        });
    }
}

void CFindReplCmp::RunIter(const std::wstring &find, const std::wstring &replace, int flags, bool backwards,
                           bool replacing)
{
    // Nothing to look for; or a search that is still running, which ends first.
    if (find.empty() || m_pIterJob)
        return;
    TE::Find::CFindData &data = m_finder.GetFindData();
    const QString findText = QString::fromStdWString(find);
    const QString replaceText = QString::fromStdWString(replace);
    const int newFlags = backwards ? flags | TE::Find::FF_BACKWARDS : flags & ~TE::Find::FF_BACKWARDS;
    data.SetRequest(findText, replaceText, data.GetLookIn(), data.GetMasks(), newFlags, data.GetScope());
    // Another text, other options or another scope make a new search; so does another
    // replacement text, so that a replace always puts in the text the user gave.
    const QStringList request{findText, replaceText, QString::number(newFlags & ~TE::Find::FF_BACKWARDS),
                              QString::number(data.GetScope()), data.GetLookIn(), data.GetMasks()};
    if (request != m_lastIterRequest)
        m_pState->ClearStarted();
    m_lastIterRequest = request;
    // The texts of the scope, one after the other, from the current one.
    TE::Find::CBufferStorage &texts = m_finder.GetPlainStorage();
    if (replacing) {
        if (backwards)
            m_pIter->ReplacePrevious(texts);
        else
            m_pIter->ReplaceNext(texts);
    } else if (backwards) {
        m_pIter->FindPrevious(texts);
    } else {
        m_pIter->FindNext(texts);
    }
}

void CFindReplCmp::FindNextOrPrevious(const std::wstring &find, int flags, bool backwards)
{
    RunIter(find, m_finder.GetFindData().GetReplaceText().toStdWString(), flags, backwards, false);
}

void CFindReplCmp::ReplaceNextOrPrevious(const std::wstring &find, const std::wstring &replace, int flags,
                                         bool backwards)
{
    RunIter(find, replace, flags, backwards, true);
}

void CFindReplCmp::FollowOpenDocuments()
{
    m_followed.clear();
    IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
    if (!documents)
        return;
    for (const std::wstring &title : documents->GetDocumentTitles()) {
        try {
            Follow(documents->FindDocument(title));
        } catch (const std::exception &) {
        }
    }
}

void CFindReplCmp::Follow(IDocument *document)
{
    auto *standard = dynamic_cast<IStandartDocument *>(document);
    if (!standard)
        return;
    TE::Editor::IDocBuffer *buffer = nullptr;
    try {
        TE::Editor::IEditorBuffer *editor = standard->GetBuffer();
        buffer = editor ? editor->GetDocBuffer() : nullptr;
    } catch (const std::exception &) {
        return;
    }
    if (!buffer)
        return;
    const std::wstring name = standard->GetPlainTitle();
    m_followed.emplace_back(buffer->sigChanged.connect([this, name](TE::Editor::IDocBuffer::IChangeContext *change) {
        m_finder.GetOutput().MoveHits(name, [change](int &offset, int &column, int &line) {
            TE::Editor::SDocPosition position{offset, column, line};
            try {
                change->Move(position);
                offset = position.nOffset;
                column = position.nColumn;
                line = position.nLine;
            } catch (const std::exception &) {
                offset = column = line = 0;
            }
        });
    }));
}

QString CFindReplCmp::FindDataPath() const
{
    QString folder = QString::fromStdWString(m_pApp->GetUserDataPath());
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("find.xml");
}

void CFindReplCmp::LoadFindData()
{
    TE::Find::CFindData &data = m_finder.GetFindData();
    if (ITERegistryManager *settings = m_pApp->GetRegistryManager(); settings && settings->IsKeyExist(L"FindReplace")) {
        const QString options = QString::fromStdWString(settings->GetValue(L"FindReplace", L"FindOptions"));
        if (!options.isEmpty())
            data.SetFlags(options.toInt());
        const QString where = QString::fromStdWString(settings->GetValue(L"FindReplace", L"FindWhere"));
        if (!where.isEmpty())
            data.SetScope(where.toInt());
    }
    QStringList extensions;
    if (IDocManager *documents = m_pApp->GetDocManager()) {
        for (IFileType *type : documents->GetFileTypes()) {
            for (const std::wstring &extension : type->GetExtensions())
                extensions.append(QString::fromStdWString(extension));
        }
    }
    const QString path = FindDataPath();
    QString error;
    if (data.Load(path, extensions, &error)) {
        m_bLoaded = true;
        return;
    }
    // A file that did not read is kept aside before the history goes over it; one that
    // could not even be copied is not written at all.
    m_bLoaded = TE::Base::KeepBrokenFile(path);
    m_sLoadProblem = TE::Base::BrokenFileMessage(path, error, m_bLoaded);
}

void CFindReplCmp::ReportLoadProblem()
{
    if (m_sLoadProblem.isEmpty() || !m_pApp)
        return;
    const QString text = m_sLoadProblem;
    m_sLoadProblem.clear();
    IMainFrame *frame = m_pApp->GetMainFrame();
    TE::Base::ShowMessage(frame ? frame->GetMainWindow() : nullptr, QMessageBox::Warning, QStringLiteral("Warning"),
                          text, QMessageBox::Ok, QMessageBox::Ok);
}

void CFindReplCmp::SaveFindData()
{
    // Nothing was read, so nothing may be written over what the file holds.
    if (!m_bLoaded || !m_pApp)
        return;
    TE::Find::CFindData &data = m_finder.GetFindData();
    data.Save(FindDataPath());
    if (ITERegistryManager *settings = m_pApp->GetRegistryManager()) {
        settings->SetValue(L"FindReplace", L"FindOptions", std::to_wstring(data.GetFlags()));
        settings->SetValue(L"FindReplace", L"FindWhere", std::to_wstring(data.GetScope()));
    }
}
