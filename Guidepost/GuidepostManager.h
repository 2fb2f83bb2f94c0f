#pragma once
// The help manager: the registry of help handlers (active ones are asked and listed,
// parked ones wait for a plug-in to activate them), loading their help data on a
// background thread, and the help for the word at the caret: in the "Dynamic Help" bar
// once the caret has rested for half a second, and on "Context Help".

#include "Guidepost/WordAtCaret.h"
#include "Interface/IGuidepost.h"
#include "Interface/IParserComponent.h"
#include "Interface/ITimerController.h"

#include <boost/signals2/connection.hpp>

#include <QObject>
#include <QPointer>
#include <QThread>

#include <map>
#include <memory>
#include <vector>

namespace TE {
namespace SDK {
class IView;
}
namespace DynHelp {

class CGuidepostCtrl;
class CGuidepostManager;

// Where the handlers whose indexes are listed go (the "Index" bar).
class IHelpIndexPanel
{
public:
    virtual void AddHandlerIndex(const GuidepostHandlerPtr &handler) = 0;
    // Several at once, in this order; a panel may list them in one pass.
    virtual void AddHandlerIndexes(const std::vector<GuidepostHandlerPtr> &handlers)
    {
        for (const GuidepostHandlerPtr &handler : handlers)
            AddHandlerIndex(handler);
    }
    virtual void RemoveHandlerIndex(const GuidepostHandlerPtr &handler) = 0;

protected:
    virtual ~IHelpIndexPanel() = default;
};

class CGuidepostManagerThread final : public QThread
{
    Q_OBJECT
public:
    explicit CGuidepostManagerThread(CGuidepostManager *manager)
        : m_pManager(manager)
    {}

protected:
    void run() override;

private:
    CGuidepostManager *m_pManager;
};

class CGuidepostManager : public QObject, public IGuidepostManager, public TE::SDK::ITimerHandler
{
    Q_OBJECT
public:
    // Builds the built-in handlers when asked to.
    explicit CGuidepostManager(TE::SDK::IApplication *app, bool builtInHandlers = true);
    ~CGuidepostManager() override;

    void AddHandler(const GuidepostHandlerPtr &handler, bool active) override;
    bool RemoveHandler(const std::wstring &className) override;
    bool RemoveHandler2(const std::wstring &className) override;

    void OnTimer() override;
    int GetInterval() override { return 500; }
    std::wstring GetName() override { return L"GuidepostManager"; }

    // Registers the handlers' help sources here, then loads the active handlers' data on
    // a thread; a parked handler's data loads when it is made active (on this thread
    // once the loading has finished).
    void StartLoading(TE::SDK::IApplication *app, IHelpIndexPanel *index, CGuidepostCtrl *tree);
    // The loading thread's work.
    void LoadHandlers();
    // An output line naming the handler whose loading failed (any thread).
    void ReportLoadFailure(const GuidepostHandlerPtr &handler, const QString &failure);
    bool IsLoaded() const { return m_bLoaded; }
    // Blocks until the loading thread has finished (for shut-down and tests).
    void WaitForLoading();

    // Follows the caret of a standard view.
    void WatchView(TE::SDK::IView *view);
    // A caret moved: the refresh comes when it has rested for GetInterval.
    void OnCaretMoved();

    void RefreshTopics();
    void ShowContextHelp();

    const std::vector<GuidepostHandlerPtr> &GetActiveHandlers() const { return m_active; }
    const std::vector<GuidepostHandlerPtr> &GetParkedHandlers() const { return m_parked; }

    // Only topics found through a qualifier, unmarked, when there are any; else all.
    static HelpTopics ApplyQualifierRule(const HelpTopics &topics);

signals:
    void loadingFinished();

protected:
    // The word at the active caret, as written, and the caret's parsed document.
    virtual SCaretWord ReadWordAtCaret(TE::SyntaxParser::GRDocumentPtr &parsed);

private slots:
    void OnInintFinished();

private:
    // The lower-case word, its parsed document and the qualifiers at the word.
    bool PrepareQuery(std::wstring &word, std::vector<std::wstring> &qualifiers, bool needWord);
    void StopTimer();
    // Loads one handler's data, reporting a failure as the loading thread does.
    void LoadHandler(const GuidepostHandlerPtr &handler);
    // Loads the handlers parked at the start of the loading that are active now.
    void LoadActivated();

    bool m_bLoaded = false;
    bool m_bLoading = false;
    TE::SDK::IApplication *m_pApp = nullptr;
    IHelpIndexPanel *m_pIndex = nullptr;
    QPointer<CGuidepostCtrl> m_pTree;
    TE::SDK::ITimerController *m_pTimers = nullptr;
    std::vector<GuidepostHandlerPtr> m_active;
    std::vector<GuidepostHandlerPtr> m_parked;
    std::vector<GuidepostHandlerPtr> m_loadList;
    // Parked when the loading started, and not loaded since.
    std::vector<GuidepostHandlerPtr> m_unloaded;
    QPointer<CGuidepostManagerThread> m_pThread;
    std::map<TE::SDK::IView *, std::vector<boost::signals2::scoped_connection>> m_viewConnections;
};

} // namespace DynHelp
} // namespace TE
