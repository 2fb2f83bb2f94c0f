#include "Components/ViewInBrowser/ViewInBrowserManager.h"

#include "Components/ViewInBrowser/ViewInBrowserCtrl.h"
#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"
#include "Interface/SDKImpl.h"
#include "Lib/BrowserStart.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

using namespace TE::SDK;

namespace {

struct SBrowserKind
{
    const char *name;
    std::vector<const char *> programs;   // tried in order on PATH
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

} // namespace

CViewInBrowserManager::CViewInBrowserManager(IMainFrame *frame)
    : m_pFrame(frame)
{
    if (m_pFrame) {
        m_fillConnection = m_pFrame->sigFillDSMenu.connect([this](IMenu *menu) { FillMenu(menu); });
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-settings"));
        if (!tool.isEmpty()) {
            m_pEarlyQuery = std::make_unique<QProcess>();
            m_pEarlyQuery->start(tool,
                                 {QStringLiteral("get"), QStringLiteral("default-web-browser")});
        }
    }
}

CViewInBrowserManager::~CViewInBrowserManager()
{
    if (m_pEarlyQuery && m_pEarlyQuery->state() != QProcess::NotRunning) {
        m_pEarlyQuery->kill();
        m_pEarlyQuery->waitForFinished(1000);
    }
}

namespace {

// The entry the finished query printed, empty when it failed or took too long.
QString AnswerOf(QProcess &process)
{
    // An answer that came already (the event loop saw the tool end) is read as it stands:
    // waiting for a process that has ended answers false.
    const bool ended = process.state() == QProcess::NotRunning || process.waitForFinished(5000);
    if (!ended || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

} // namespace

QString CViewInBrowserManager::DesktopDefaultEntry() const
{
    if (m_pEarlyQuery) {
        const std::unique_ptr<QProcess> early = std::move(m_pEarlyQuery);
        // Failed to start (the tool went away): asked again below like any later time.
        if (early->state() != QProcess::NotRunning || early->error() != QProcess::FailedToStart)
            return AnswerOf(*early);
    }
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-settings"));
    if (tool.isEmpty())
        return {};
    QProcess process;
    process.start(tool, {QStringLiteral("get"), QStringLiteral("default-web-browser")});
    return AnswerOf(process);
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
    // The desktop names its web browser by a .desktop entry ("firefox-esr.desktop").
    const QString entry = DesktopDefaultEntry();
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
    return path.toStdWString();
}

void CViewInBrowserManager::FillMenu(IMenu *menu)
{
    MenuItemPtr view = menu->GetMenuItem({L"&View"});
    MenuItemPtr sub = view->InsertSubMenu(new CEmptyCmd(L"&View In Browser"), -1);
    const QString defaultPath = QString::fromStdWString(GetDefaultBrowser());
    QString defaultBase = QFileInfo(defaultPath).completeBaseName();
    std::vector<SBrowserEntry> browsers = FindBrowsers();
    const auto named = [&browsers](const QString &base) {
        return std::any_of(browsers.begin(), browsers.end(), [&base](const SBrowserEntry &browser) {
            return !browser.sPath.isEmpty() && browser.sBaseName.compare(base, Qt::CaseInsensitive) == 0;
        });
    };
    // The desktop's default browser is offered even when it is none of the known ones.
    if (!defaultBase.isEmpty() && !named(defaultBase))
        browsers.push_back({defaultPath, TE::Base::BrowserDisplayName(defaultPath), defaultBase});
    // One browser is the default: the desktop's, else the first one installed.
    if (defaultBase.isEmpty() || !named(defaultBase)) {
        defaultBase.clear();
        for (const SBrowserEntry &browser : browsers) {
            if (!browser.sPath.isEmpty()) {
                defaultBase = browser.sBaseName;
                break;
            }
        }
    }

    m_nHotKeyCounter = 1;
    bool defaultTaken = false;
    for (const SBrowserEntry &browser : browsers) {
        if (browser.sPath.isEmpty())
            continue;
        const bool isDefault = !defaultTaken && !defaultBase.isEmpty()
                               && browser.sBaseName.compare(defaultBase, Qt::CaseInsensitive) == 0;
        defaultTaken = defaultTaken || isDefault;
        const int index = isDefault ? 0 : m_nHotKeyCounter++;
        ICommand *file = new CViewInBrowserCtrl(browser.sPath, browser.sDisplayName, isDefault, index);
        ICommand *http = new CViewInBrowserCtrlHttp(browser.sPath, browser.sDisplayName, isDefault, index);
        // The default browser's commands go first, its web-server command at the top.
        sub->InsertCommand(file, isDefault ? 0 : -1);
        sub->InsertCommand(http, isDefault ? 0 : -1);
    }
}
