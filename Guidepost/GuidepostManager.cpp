/*
 * Keeps the help handlers in an active and a parked list, loads their indexes on a worker thread
 * and asks the active ones for topics on the word at the caret. StartLoading copies the lists for
 * the thread; OnInintFinished then marks the data as loaded, fills the index panel and shows the
 * first topics. Until that mark is set, neither the bar nor the context help asks a handler.
 * Afterwards a caret move registers a timer, whose tick looks up the topics and stops it again,
 * while ShowContextHelp does a similar lookup at once and shows a dialog.
 */
#include "Guidepost/GuidepostManager.h"

#include "Guidepost/ActiveCaret.h"
#include "Guidepost/GuidepostCtrl.h"
#include "Guidepost/LanguageGuideposts.h"
#include "Guidepost/PhpGuidepost.h"
#include "Guidepost/PythonGuidepost.h"
#include "Guidepost/SelectHelpPagesDlg.h"
#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IGRDocumentParts.h"
#include "Interface/IMainFrame.h"
#include "Interface/IOutputBar.h"
#include "Interface/IViewEdit.h"
#include "Lib/Trace.h"

#include <QElapsedTimer>
#include <QMainWindow>

#include <boost/make_shared.hpp>

#include <algorithm>

namespace TE {
namespace DynHelp {

using TE::SyntaxParser::GRDocumentPtr;

namespace {

// Takes the qualifiers from the first component that can give them. The result is never empty:
// with no parsed document or no qualifier it holds one empty string, so the callers' loops still
// ask each handler once.
std::vector<std::wstring> QualifiersAt(const GRDocumentPtr &parsed, const Base::CTextPoint &pos)
{
    std::vector<std::wstring> qualifiers;
    if (parsed) {
        for (const auto &component : parsed->GetComponents(L"IFunctionHelpTTManager")) {
            if (auto *help
                = dynamic_cast<TE::SyntaxParser::IFunctionHelpTTManager *>(component.get())) {
                qualifiers = help->GetQualifiers(pos);
                break;
            }
        }
    }
    if (qualifiers.empty())
        qualifiers.emplace_back();
    return qualifiers;
}

// Moves the first handler of the class to the end of the other list and hands it back in moved.
// With A, B in from and C in to, moving A leaves B in from and C, A in to. When none matches,
// nothing changes.
bool MoveFirst(std::vector<GuidepostHandlerPtr> &from,
               std::vector<GuidepostHandlerPtr> &to,
               const std::wstring &className,
               GuidepostHandlerPtr &moved)
{
    const auto it
        = std::find_if(from.begin(), from.end(), [&className](const GuidepostHandlerPtr &handler) {
              return handler && handler->GetClassName() == className;
          });
    if (it == from.end())
        return false;
    moved = *it;
    to.push_back(moved);
    from.erase(it);
    return true;
}

} // namespace

void CGuidepostManagerThread::run()
{
    QElapsedTimer timer;
    timer.start();
    m_pManager->LoadHandlers();
    TE::Base::Trace(QStringLiteral("help indexes loaded in %1 ms").arg(timer.elapsed()));
}

CGuidepostManager::CGuidepostManager(TE::SDK::IApplication *app, bool builtInHandlers)
    : m_pApp(app)
{
    if (builtInHandlers) {
        // The order in which they are asked and listed.
        m_active.push_back(boost::make_shared<CPhpGuidepost>(app));
        m_active.push_back(boost::make_shared<CHtmlGuidpost>(app));
        m_active.push_back(boost::make_shared<CMySQLGuidpost>(app));
        m_active.push_back(boost::make_shared<CJSCanvasGuidepost>(app));
        m_active.push_back(boost::make_shared<CNodeJSGuidpost>(app));
        const auto css = boost::make_shared<CCSSGuidpost>(app);
        m_active.push_back(css);
        // The SCSS handler gets a plain pointer to the CSS one. Parking the CSS handler keeps it
        // alive, since it only moves between the two lists.
        m_active.push_back(boost::make_shared<CSCSSGuidepost>(app, css.get()));
        m_active.push_back(boost::make_shared<CQSSGuidepost>(app));
        m_active.push_back(boost::make_shared<CPythonGuidepost>(app));
    }
}

CGuidepostManager::~CGuidepostManager()
{
    // New work from the timer and the views is cut off first; then the thread is waited for, as it
    // still reads members of this object.
    StopTimer();
    m_viewConnections.clear();
    WaitForLoading();
    delete m_pThread.data();
}

// Handlers have to be added before StartLoading, which copies both lists: only handlers in those
// copies are loaded.
void CGuidepostManager::AddHandler(const GuidepostHandlerPtr &handler, bool active)
{
    if (!handler)
        return;
    (active ? m_active : m_parked).push_back(handler);
}

// Makes a parked handler active; false means that none has the class name. Until loading has
// finished only the lists change, and OnInintFinished does the rest. Afterwards the data is read
// first, so that the index panel gets a loaded handler.
bool CGuidepostManager::RemoveHandler(const std::wstring &className)
{
    GuidepostHandlerPtr moved;
    if (!MoveFirst(m_parked, m_active, className, moved))
        return false;
    if (m_bLoaded) {
        LoadActivated();
        if (m_pIndex)
            m_pIndex->AddHandlerIndex(moved);
    }
    return true;
}

// Parks an active handler, the reverse of RemoveHandler. A handler that was loaded once is no
// longer in m_unloaded, so making it active again does not reload it.
bool CGuidepostManager::RemoveHandler2(const std::wstring &className)
{
    GuidepostHandlerPtr moved;
    if (!MoveFirst(m_active, m_parked, className, moved))
        return false;
    if (m_bLoaded && m_pIndex)
        m_pIndex->RemoveHandlerIndex(moved);
    return true;
}

void CGuidepostManager::OnTimer()
{
    RefreshTopics();
    StopTimer();
}

void CGuidepostManager::StopTimer()
{
    if (m_pTimers) {
        try {
            m_pTimers->StopTimer(this);
        } catch (...) {
        }
    }
}

void CGuidepostManager::StartLoading(TE::SDK::IApplication *app,
                                     IHelpIndexPanel *index,
                                     CGuidepostCtrl *tree)
{
    if (m_bLoading || m_bLoaded)
        return;
    m_pApp = app;
    m_pIndex = index;
    m_pTree = tree;
    TE::SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    m_pTimers = frame ? frame->GetTimerController() : nullptr;
    // The thread walks this copy, so handlers can move between the active and parked lists
    // meanwhile.
    m_loadList = m_active;
    // A parked handler's data is not read until it is made active.
    m_unloaded = m_parked;
    // The preferences are GUI-thread objects: the help sources are declared here, and the
    // thread only reads files.
    for (const auto *list : {&m_loadList, &m_unloaded}) {
        for (const GuidepostHandlerPtr &handler : *list) {
            if (auto *simple = dynamic_cast<CSimpleGuidepost *>(handler.get()))
                simple->RegisterSettings();
        }
    }
    m_bLoading = true;
    auto *thread = new CGuidepostManagerThread(this);
    m_pThread = thread;
    // The signal comes from the worker thread, so Qt queues the call and the slot runs in the
    // thread the manager lives in.
    connect(thread, &QThread::finished, this, &CGuidepostManager::OnInintFinished);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}

void CGuidepostManager::LoadHandlers()
{
    for (const GuidepostHandlerPtr &handler : m_loadList)
        LoadHandler(handler);
}

void CGuidepostManager::LoadHandler(const GuidepostHandlerPtr &handler)
{
    // Whatever one handler throws, it keeps what it has and the others still load; the
    // failure is named in the output.
    QString failure;
    try {
        handler->Reload(m_pApp);
        return;
    } catch (const TE::Base::CException &error) {
        failure = error.GetQText();
    } catch (const std::exception &error) {
        failure = QString::fromLocal8Bit(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    ReportLoadFailure(handler, failure);
}

// Loads handlers that have become active since the lists were copied. With A, B in m_unloaded and
// only B active, A stays while B is removed and loaded. The removal comes first, so a handler that
// fails is not tried again at the next call.
void CGuidepostManager::LoadActivated()
{
    for (auto it = m_unloaded.begin(); it != m_unloaded.end();) {
        if (std::find(m_active.begin(), m_active.end(), *it) == m_active.end()) {
            ++it;
            continue;
        }
        const GuidepostHandlerPtr handler = *it;
        it = m_unloaded.erase(it);
        LoadHandler(handler);
    }
}

void CGuidepostManager::ReportLoadFailure(const GuidepostHandlerPtr &handler,
                                          const QString &failure)
{
    QString name;
    // The handler that has just failed may throw here too; the report then goes out with a
    // placeholder name.
    try {
        name = QString::fromStdWString(handler->GetClassName());
    } catch (...) {
    }
    if (name.isEmpty())
        name = QStringLiteral("(unnamed)");
    const QString line
        = QStringLiteral("Help: the help source %1 could not be loaded: %2").arg(name, failure);
    TE::Base::Trace(line);
    TE::SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    TE::SDK::IOutputBar *output = frame ? frame->GetOutputBar() : nullptr;
    if (output)
        output->PostString(line.toStdWString(), 1);
}

void CGuidepostManager::WaitForLoading()
{
    if (m_pThread)
        m_pThread->wait();
}

void CGuidepostManager::OnInintFinished()
{
    if (m_bLoaded)
        return;
    m_bLoaded = true;
    m_bLoading = false;
    m_loadList.clear();
    // Made active while the thread was loading the others.
    LoadActivated();
    if (m_pIndex) {
        QElapsedTimer timer;
        timer.start();
        m_pIndex->AddHandlerIndexes(std::vector<GuidepostHandlerPtr>(m_active));
        TE::Base::Trace(
            QStringLiteral(
                "help index bar given its handlers in %1 ms (its rows are made when it is read)")
                .arg(timer.elapsed()));
    }
    // The caret may have stopped on a word while the handlers loaded (a document opened at
    // start-up): its topics are shown now, not after the next caret move.
    RefreshTopics();
    emit loadingFinished();
}

void CGuidepostManager::WatchView(TE::SDK::IView *view)
{
    auto *standard = dynamic_cast<TE::SDK::IStandartView *>(view);
    TE::Editor::IViewEdit *edit = standard ? standard->GetViewEdit() : nullptr;
    if (!edit)
        return;
    auto &connections = m_viewConnections[view];
    connections.emplace_back(edit->sigCaretMoved.connect([this] { OnCaretMoved(); }));
    connections.emplace_back(view->sigViewDestroy.connect([this](TE::SDK::IView *gone) {
        StopTimer();
        m_viewConnections.erase(gone);
        // What the bar shows belonged to a caret that may be gone.
        if (m_pTree)
            m_pTree->ShowTopics({});
    }));
}

void CGuidepostManager::OnCaretMoved()
{
    if (m_pTimers)
        m_pTimers->AddTimer(this);
}

SCaretWord CGuidepostManager::ReadWordAtCaret(GRDocumentPtr &parsed)
{
    SActiveCaret at;
    if (!GetActiveCaret(m_pApp, at))
        return {};
    parsed = at.parsed;
    TE::Editor::IDocBuffer *buffer = at.edit->GetDocBuffer();
    if (!buffer)
        return {};
    QString extra;
    if (parsed) {
        if (TE::SyntaxParser::IStatesInfo *states = parsed->GetStatesInfo()) {
            // The language is asked at the later end of a selection: with the anchor at column 9
            // and the caret at column 3 of one line, that is column 9. Without a selection it is
            // the caret.
            const Base::CTextPoint end
                = at.hasSelection && at.caret < at.anchor ? at.anchor : at.caret;
            extra = QString::fromStdWString(states->GetWordChars(states->GetLanguageAt(end)));
        }
    }
    const auto lineText = [buffer](int line) {
        const int length = buffer->GetLineLength(line);
        return QString::fromStdWString(
            buffer->GetRangeText(Base::CTextPoint(0, line), Base::CTextPoint(length, line), L"\n"));
    };
    return FindWordAtCaret(
        lineText, buffer->GetLinesCount(), at.anchor, at.caret, at.hasSelection, extra);
}

// Any failure in reading counts as no word. With needWord an empty word gives false and leaves
// qualifiers untouched; without it the result is true even for an empty word.
bool CGuidepostManager::PrepareQuery(std::wstring &word,
                                     std::vector<std::wstring> &qualifiers,
                                     bool needWord)
{
    GRDocumentPtr parsed;
    SCaretWord found;
    try {
        found = ReadWordAtCaret(parsed);
    } catch (...) {
        found = SCaretWord();
    }
    word = found.word.toLower().toStdWString();
    if (needWord && word.empty())
        return false;
    qualifiers = QualifiersAt(parsed, found.pos);
    return true;
}

// If any title begins with "::", only such topics stay, without the prefix: "::count" and "strlen"
// become "count" alone. Otherwise the list comes back unchanged.
HelpTopics CGuidepostManager::ApplyQualifierRule(const HelpTopics &topics)
{
    HelpTopics marked;
    for (const HelpTopic &topic : topics) {
        if (topic.first.compare(0, 2, L"::") == 0)
            marked.emplace_back(topic.first.substr(2), topic.second);
    }
    return marked.empty() ? topics : marked;
}

void CGuidepostManager::RefreshTopics()
{
    // Handlers still loading on the thread are not asked.
    if (!m_bLoaded)
        return;
    try {
        std::wstring word;
        std::vector<std::wstring> qualifiers;
        // With no word at the caret the bar keeps the topics it has.
        if (!PrepareQuery(word, qualifiers, true))
            return;
        HelpTopics topics;
        // The loop runs over a copy, so a change of the active list while a handler is asked does
        // not break it.
        for (const GuidepostHandlerPtr &handler : std::vector<GuidepostHandlerPtr>(m_active)) {
            for (const std::wstring &qualifier : qualifiers) {
                try {
                    if (handler->FindSymbolAtCaret())
                        handler->GetTopics(word, topics, qualifier);
                } catch (...) {
                }
            }
        }
        if (m_pTree)
            m_pTree->ShowTopics(ApplyQualifierRule(topics));
    } catch (...) {
    }
}

void CGuidepostManager::ShowContextHelp()
{
    if (!m_bLoaded)
        return;
    std::wstring word;
    std::vector<std::wstring> qualifiers;
    PrepareQuery(word, qualifiers, false);
    HelpTopics topics;
    // Here the qualifier is the outer loop, unlike in RefreshTopics. With handlers A, B and
    // qualifiers x, y the order is A and B for x, then A and B for y, so every handler is asked
    // about the first qualifier before the second one is tried.
    for (const std::wstring &qualifier : qualifiers) {
        for (const GuidepostHandlerPtr &handler : std::vector<GuidepostHandlerPtr>(m_active)) {
            try {
                if (handler->FindSymbolAtCaret())
                    handler->GetTopics(word, topics, qualifier);
            } catch (...) {
            }
        }
    }
    topics = ApplyQualifierRule(topics);
    TE::SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    CSelectHelpPagesDlg dialog(
        frame ? frame->GetMainWindow() : nullptr, topics, m_pApp ? m_pApp->GetScaleFactor() : 1.0f);
    dialog.Run();
}

} // namespace DynHelp
} // namespace TE
