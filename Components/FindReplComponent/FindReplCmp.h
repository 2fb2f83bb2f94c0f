#pragma once
// Find and replace: the search engine, its "Search Result" bar and going to a hit.

#include "Components/FindReplComponent/AppOpenDocuments.h"
#include "Components/FindReplComponent/Finder/Finder.h"
#include "Components/FindReplComponent/Finder/SearchIter.h"
#include "Components/FindReplComponent/UI/FindSettings.h"
#include "Components/FindReplComponent/UI/IncrementalSearch.h"
#include "Interface/IFindEngine.h"
#include "Interface/SDKImpl.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <boost/signals2/connection.hpp>

#include <memory>
#include <vector>

namespace TE {
namespace SDK {
class IFinderController;
class IBar;
class IOutputWnd;
class IMainFrame;
class IView;
class IDocument;
} // namespace SDK
} // namespace TE

class CFindReplUIImpl;
class CFinderController;

class CFindReplCmp : public TE::SDK::CApplicationComponent, public TE::SDK::IFindEngine
{
public:
    CFindReplCmp();
    ~CFindReplCmp() override;

    void InitComponent(TE::SDK::IApplication *app) override;
    std::wstring GetComponentName() override { return L"CFindReplCmp"; }
    virtual TE::SDK::IFinderController *GetFinderController();

    TE::Find::CFinder &GetFinder() { return m_finder; }
    TE::Find::CSearchState &GetSearchState() { return *m_pState; }
    const CFindSettings &GetSettings() const { return m_settings; }
    TE::Find::CIncrementalSearchManager &GetIncrementalSearch() { return m_incremental; }
    // Null before the main frame exists.
    CFindReplUIImpl *GetUI() const { return m_pUI; }
    TE::SDK::IBar *GetResultBar() const { return m_pBar; }
    // Null before the main frame exists and once the window is gone.
    TE::SDK::IOutputWnd *GetOutputWnd() const;

    bool FindAll(const std::wstring &find, int flags, int scope, const std::wstring &lookIn,
                 const std::wstring &masks) override;
    int ReplaceAll(const std::wstring &find, const std::wstring &replace, int flags, int scope,
                   const std::wstring &lookIn, const std::wstring &masks) override;
    bool IsFindAllRunning() override { return m_finder.IsFindAllRunning(); }
    void StopFindAll() override { m_finder.StopFindAll(); }
    void WaitFindAll() override { m_finder.WaitFindAll(); }
    bool IsOutputPending() const override;
    void GoToResult(int outputLine, bool select) override;
    void FindNextOrPrevious(const std::wstring &find, int flags, bool backwards) override;
    void ReplaceNextOrPrevious(const std::wstring &find, const std::wstring &replace, int flags,
                               bool backwards) override;

private:
    // Where the messages of find and replace next show.
    QWidget *IterMessageParent() const;
    void OnMainFrameCreated(TE::SDK::IMainFrame *frame);
    void BindOutput();
    void OnViewCreate(TE::SDK::IView *view);
    // The last request: options and scope from the settings store, then "find.xml".
    void LoadFindData();
    void SaveFindData();
    // Tells the user, once, that "find.xml" did not read and where it was kept.
    void ReportLoadProblem();
    QString FindDataPath() const;
    // Keeps the hits of a document's file where they are through its edits.
    void Follow(TE::SDK::IDocument *document);
    void FollowOpenDocuments();
    void RunIter(const std::wstring &find, const std::wstring &replace, int flags, bool backwards, bool replacing);

    TE::Find::CFinder m_finder;
    TE::Find::CIncrementalSearchManager m_incremental;
    CFindSettings m_settings;
    CFindReplUIImpl *m_pUI = nullptr;
    std::unique_ptr<CFinderController> m_pController;
    // Views tell the state of selection changes and edits for as long as it lives.
    std::shared_ptr<TE::Find::CSearchState> m_pState;
    std::unique_ptr<TE::Find::CIterSearcher> m_pIter;
    // The request of the last find or replace next and previous.
    QStringList m_lastIterRequest;
    boost::signals2::scoped_connection m_viewCreate;
    boost::signals2::scoped_connection m_documentOpened;
    boost::signals2::scoped_connection m_appClosing;
    boost::signals2::scoped_connection m_appStarted;
    bool m_bLoaded = false;
    // What the user is told about a find history that did not read, until shown.
    QString m_sLoadProblem;
    std::unique_ptr<QObject> m_pNotices = std::make_unique<QObject>();
    std::vector<boost::signals2::scoped_connection> m_followed;
    std::unique_ptr<CAppOpenDocuments> m_pDocuments;
    TE::SDK::IOutputWnd *m_pWindow = nullptr;
    QPointer<QObject> m_pWindowObject;
    TE::SDK::IBar *m_pBar = nullptr;
    boost::signals2::scoped_connection m_frameCreated;
    boost::signals2::scoped_connection m_doubleClick;
    boost::signals2::scoped_connection m_barDestroyed;
    // The sink the worker thread posts through; emptied when the window goes.
    // The hits find all lists before it stops, from the settings.
    int MaxHits() const;
    int MatchTimeLimitMs() const;
    struct SSink;
    std::shared_ptr<SSink> m_pSink;
};
