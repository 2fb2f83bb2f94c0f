#include "Components/ViewInBrowser/ViewInBrowserManager.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/ITERegistryManager.h"
#include "Interface/SDKImpl.h"
#include "Lib/BrowserStart.h"
#include "Lib/Exceptions.h"
#include "Lib/WindowShown.h"
#include "Polyglot/Polyglot.h"

#include <QAction>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

using namespace TE::SDK;

namespace {

struct SBrowserKind
{
    const char *name;
    std::vector<const char *> programs; // tried in order on PATH
};

// The menu's order. Internet Explorer and Safari have no Linux build: never found.
const std::vector<SBrowserKind> &BrowserKinds()
{
    static const std::vector<SBrowserKind> kinds = {
        {"Internet Explorer", {}},
        {"Microsoft Edge", {"microsoft-edge", "microsoft-edge-stable"}},
        {"Mozilla Firefox", {"firefox", "firefox-esr"}},
        {"Opera", {"opera"}},
        {"Google Chrome", {"google-chrome", "google-chrome-stable"}},
        {"Chromium", {"chromium", "chromium-browser"}},
        {"Safari", {}},
    };
    return kinds;
}

QString FindProgram(const SBrowserKind &kind)
{
    for (const char *program : kind.programs) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(program));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

QString PathOf(const char *displayName)
{
    for (const SBrowserKind &kind : BrowserKinds()) {
        if (QLatin1String(kind.name) == QLatin1String(displayName))
            return FindProgram(kind);
    }
    return QString();
}

// The desktop's last answer, kept for the next start: the menu is filled with it before
// the desktop (a slow shell script) has answered again.
const wchar_t kRegistryKey[] = L"ViewInBrowser";
const wchar_t kRememberedValue[] = L"DesktopDefault";
// A desktop that has not answered by then is taken to have no answer.
const int kQueryLimitMs = 30000;

TE::SDK::ITERegistryManager *Registry()
{
    IApplication *app = GetApplication();
    if (!app || app->m_nValid != TE::Base::IBase::Alive)
        return nullptr;
    return app->GetRegistryManager();
}

// The program of the desktop's entry ("firefox-esr.desktop"), empty when none is found.
QString PathOfEntry(const QString &entry)
{
    if (entry.isEmpty())
        return {};
    const QString lower = entry.toLower();
    QString path;
    if (lower.contains(QLatin1String("firefox")))
        path = PathOf("Mozilla Firefox");
    else if (lower.contains(QLatin1String("chromium")))
        path = PathOf("Chromium");
    else if (lower.contains(QLatin1String("chrom")))
        path = PathOf("Google Chrome");
    else if (lower.contains(QLatin1String("opera")))
        path = PathOf("Opera");
    else if (lower.contains(QLatin1String("edge")))
        path = PathOf("Microsoft Edge");
    if (path.isEmpty()) {
        // Another browser: the program named like its desktop entry, when there is one.
        QString program = entry;
        if (program.endsWith(QLatin1String(".desktop")))
            program.chop(int(sizeof(".desktop") - 1));
        if (!program.isEmpty() && !program.contains(QLatin1Char('/')))
            path = QStandardPaths::findExecutable(program);
    }
    return path;
}

bool SameBase(const SBrowserEntry &browser, const QString &base)
{
    return browser.sBaseName.compare(base, Qt::CaseInsensitive) == 0;
}

} // namespace

CViewInBrowserManager::CViewInBrowserManager(IMainFrame *frame)
    : m_pFrame(frame)
    , m_pPlaces(std::make_shared<std::vector<SBrowserEntry>>())
{
    if (!m_pFrame)
        return;
    m_fillConnection = m_pFrame->sigFillDSMenu.connect([this](IMenu *menu) { FillMenu(menu); });
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-settings"));
    if (tool.isEmpty())
        return;
    m_pQuery = std::make_unique<QProcess>();
    QProcess *query = m_pQuery.get();
    QObject::connect(query,
                     QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
                     query,
                     [this] { OnQueryEnded(); });
    QObject::connect(query, &QProcess::errorOccurred, query, [this](QProcess::ProcessError error) {
        // A process that never started sends no end of its own.
        if (error == QProcess::FailedToStart)
            OnQueryEnded();
    });
    query->setProgram(tool);
    query->setArguments({QStringLiteral("get"), QStringLiteral("default-web-browser")});
}

void CViewInBrowserManager::StartQuery()
{
    QProcess *query = m_pQuery.get();
    QTimer::singleShot(kQueryLimitMs, query, [query] { query->kill(); });
    query->start();
}

CViewInBrowserManager::~CViewInBrowserManager()
{
    if (m_pQuery && m_pQuery->state() != QProcess::NotRunning) {
        m_pQuery->disconnect();
        m_pQuery->kill();
        m_pQuery->waitForFinished(1000);
    }
}

void CViewInBrowserManager::OnQueryEnded()
{
    if (!m_pQuery || m_bQueryEnded)
        return;
    m_bQueryEnded = true;
    QProcess *query = m_pQuery.get();
    const bool answered = query->error() != QProcess::FailedToStart
                          && query->exitStatus() == QProcess::NormalExit && query->exitCode() == 0;
    const QString entry = answered ? QString::fromLocal8Bit(query->readAllStandardOutput())
                                         .section(QLatin1Char('\n'), 0, 0)
                                         .trimmed()
                                   : QString();
    // No answer: what is known stays (the earlier run's answer, else the first browser).
    if (entry.isEmpty())
        return;
    m_bAnswered = true;
    m_sAnswer = entry;
    if (entry != KnownRemembered()) {
        if (TE::SDK::ITERegistryManager *registry = Registry())
            registry->SetValue(kRegistryKey, kRememberedValue, entry.toStdWString());
        m_sRemembered = entry;
    }
    if (m_bFilled)
        Arrange();
}

QString CViewInBrowserManager::KnownRemembered() const
{
    if (!m_bRememberedRead) {
        m_bRememberedRead = true;
        if (TE::SDK::ITERegistryManager *registry = Registry())
            m_sRemembered
                = QString::fromStdWString(registry->GetValue(kRegistryKey, kRememberedValue))
                      .trimmed();
    }
    return m_sRemembered;
}

QString CViewInBrowserManager::KnownEntry() const
{
    return m_bAnswered ? m_sAnswer : KnownRemembered();
}

std::vector<SBrowserEntry> CViewInBrowserManager::FindBrowsers()
{
    std::vector<SBrowserEntry> browsers;
    for (const SBrowserKind &kind : BrowserKinds()) {
        SBrowserEntry entry;
        entry.sDisplayName = QLatin1String(kind.name);
        entry.sPath = FindProgram(kind);
        entry.sBaseName = QFileInfo(entry.sPath).completeBaseName();
        browsers.push_back(entry);
    }
    return browsers;
}

std::wstring CViewInBrowserManager::GetDefaultBrowser() const
{
    return PathOfEntry(KnownEntry()).toStdWString();
}

void CViewInBrowserManager::FillMenu(IMenu *menu)
{
    MenuItemPtr view = menu->GetMenuItem({L"&View"});
    m_pSubMenu = view->InsertSubMenu(new CEmptyCmd(L"&View In Browser"), -1);
    m_aFound.clear();
    for (SBrowserEntry &browser : FindBrowsers()) {
        if (!browser.sPath.isEmpty())
            m_aFound.push_back(std::move(browser));
    }
    m_bFilled = true;
    Arrange();
    // The tool is a shell script that takes a processor for a while: the window shows
    // first.
    if (m_pQuery)
        TE::Base::RunAfterWindowShown(m_pQuery.get(), [this] { StartQuery(); });
}

void CViewInBrowserManager::Arrange()
{
    const QString defaultPath = PathOfEntry(KnownEntry());
    const QString defaultBase = QFileInfo(defaultPath).completeBaseName();
    const auto named = [this](const QString &base) {
        return std::find_if(
            m_aFound.begin(), m_aFound.end(), [&base](const SBrowserEntry &browser) {
                return SameBase(browser, base);
            });
    };
    // The desktop's default browser is offered even when it is none of the known ones;
    // it keeps its place once it has one.
    if (!defaultBase.isEmpty() && named(defaultBase) == m_aFound.end()) {
        QString name = TE::Base::BrowserDisplayName(defaultPath);
        if (std::any_of(m_aFound.begin(), m_aFound.end(), [&name](const SBrowserEntry &browser) {
                return browser.sDisplayName == name;
            }))
            name += QStringLiteral(" (") + defaultBase + QLatin1Char(')');
        m_aFound.push_back({defaultPath, name, defaultBase});
    }
    // One browser is the default: the desktop's, else the first one found.
    const auto chosen = defaultBase.isEmpty() ? m_aFound.end() : named(defaultBase);
    const size_t first = chosen == m_aFound.end() ? 0 : size_t(chosen - m_aFound.begin());
    std::vector<SBrowserEntry> places;
    if (!m_aFound.empty())
        places.push_back(m_aFound[first]);
    for (size_t i = 0; i < m_aFound.size(); ++i) {
        if (i != first)
            places.push_back(m_aFound[i]);
    }
    // The commands read their browsers from here: set before any new one is registered.
    *m_pPlaces = places;

    for (size_t i = 0; i < places.size(); ++i) {
        const int place = int(i);
        if (i < m_aActions.size()) {
            // The place keeps its commands and hotkeys; what they show follows its browser.
            const SPlaceActions &actions = m_aActions[i];
            const auto show = [&](QAction *action, bool http) {
                if (!action)
                    return;
                action->setText(QString::fromStdWString(TE::Polyglot::CPolyglot::LoadStr(
                    CViewInBrowserCtrl::TextFor(places[i], place, http).toStdWString())));
                action->setCheckable(true);
                action->setChecked(place == 0 && !http);
            };
            show(actions.pFile, false);
            show(actions.pHttp, true);
            continue;
        }
        if (!m_pSubMenu)
            break;
        ICommand *file = new CViewInBrowserCtrl(m_pPlaces, place);
        ICommand *http = new CViewInBrowserCtrlHttp(m_pPlaces, place);
        SPlaceActions actions;
        bool fileTaken = false;
        try {
            // The default browser's commands go first, its web-server command at the top.
            actions.pFile = m_pSubMenu->InsertCommand(file, place == 0 ? 0 : -1);
            fileTaken = true;
            actions.pHttp = m_pSubMenu->InsertCommand(http, place == 0 ? 0 : -1);
        } catch (const TE::Base::CAccessViolation &) {
            // The menu is gone (the frame is closing): nothing is left to show them in, and
            // a command the storage did not take is ours to release.
            if (!fileTaken)
                file->Release();
            http->Release();
            m_pSubMenu.reset();
        }
        m_aActions.push_back(actions);
    }
    m_nHotKeyCounter = int(places.size());
}
