#pragma once
// The project checker and its errors cache. When a project has opened and the parser
// reports that it is ready, the errors cached in the project file come back for files
// that did not change since the project was closed, and the changed files (all of them
// without a usable cache) are checked on a worker thread of the thread manager: PHP
// files are linted, every file is re-parsed under the HTML and style checkers. A change
// of the project's PHP language checks every file again. Closing the project writes the
// errors of its files into the cache.

#include "Interface/ICAComponent.h"
#include "Interface/IThreadManager.h"

#include <QEvent>
#include <QObject>

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
namespace Portfolio {
class IPortfolio;
}

namespace Linter {

class CCAComponent;
class CCAErrorsManager;
class CCAProjectHandler;
class CHtmlCustomItemsKeeper;

// The end of a project check, on its way to the GUI thread.
class CErrorsParsedEvent final : public QEvent
{
public:
    static constexpr QEvent::Type kType = QEvent::Type(1611);
    CErrorsParsedEvent()
        : QEvent(kType)
    {}
};

class CMessageTransmitter final : public QObject
{
public:
    explicit CMessageTransmitter(CCAProjectHandler *handler)
        : m_pHandler(handler)
    {}
    bool event(QEvent *event) override;

private:
    CCAProjectHandler *m_pHandler;
};

class CCAProjectHandler final : public SDK::IThread
{
public:
    static constexpr qint64 kMaxFileSize = 1000000;

    CCAProjectHandler();
    ~CCAProjectHandler() override;

    void Init(SDK::IApplication *app, CCAComponent *component, CCAErrorsManager *errors);
    // Stops a running check and waits for it (the program closes); the cache is still
    // written when the project closes after this.
    void Shutdown();

    // IThread: the handler is a member of the component, never released.
    void Release() override {}
    void Run() override;
    void OnEnd() override;
    int GetState() override { return 1; }
    std::wstring GetName() override { return L"CCAProjectHandler"; }

    void OnProjectOpened(Portfolio::IPortfolio *portfolio);
    void OnParserReady();
    void OnProjectSettingChanged();
    void OnProjectClosing(Portfolio::IPortfolio *portfolio);
    // GUI thread, when the end of a check arrived.
    void OnCheckEnded();

    bool IsRunning() const { return m_pThread != nullptr; }

    // Whether a project file is left out of the project check; relative is the path
    // relative to the project folder.
    static bool IsSkippedPath(const std::wstring &relative);

    // The errors cache: the text stored under "errors" for these files.
    static std::wstring WriteCache(const std::vector<std::wstring> &files,
                                   const std::function<CAErrors(const std::wstring &)> &errorsOf);
    // Reads a cache text: false when it does not parse or is not of the current
    // version (nothing is then taken from it).
    static bool ReadCache(const std::wstring &text, std::vector<std::pair<std::wstring, CAErrors>> &files);
    // One error as the cache's value, unescaped, and back.
    static std::wstring FormatValue(const SCAError &error);
    static SCAError ParseValue(const std::wstring &value);

private:
    struct SJob
    {
        std::vector<std::wstring> paths;
        std::wstring folder;
        std::wstring interpreter;
        int timeoutMs = 0;
    };

    Portfolio::IPortfolio *Project() const;
    void StartCheck();
    void ReadErrorsCache(Portfolio::IPortfolio *portfolio);
    void WriteErrorsCache(Portfolio::IPortfolio *portfolio);
    void CheckFile(const std::wstring &path, const SJob &job);

    SDK::IApplication *m_pApp = nullptr;
    CCAErrorsManager *m_pErrors = nullptr;
    CCAComponent *m_pComponent = nullptr;
    SDK::IThreadCtrl *m_pThread = nullptr;
    CMessageTransmitter m_transmitter;
    bool m_bRestartPending = false;
    bool m_bWaitingForParser = false;
    bool m_bCheckAll = false;
    // What the running check works through, taken on the GUI thread when it started.
    SJob m_job;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Linter
} // namespace TE
