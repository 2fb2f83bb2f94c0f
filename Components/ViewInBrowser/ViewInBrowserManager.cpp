#include "Components/ViewInBrowser/ViewInBrowserManager.h"

#include <QProcess>
#include <QStandardPaths>

CViewInBrowserManager::CViewInBrowserManager(TE::SDK::IMainFrame *frame)
    : m_pFrame(frame)
{}

std::wstring CViewInBrowserManager::GetDefaultBrowser() const
{
    // The desktop's web-link association names a .desktop entry ("firefox.desktop").
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-settings"));
    if (tool.isEmpty())
        return {};
    QProcess process;
    process.start(tool, {QStringLiteral("get"), QStringLiteral("default-web-browser")});
    if (!process.waitForFinished(3000) || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed().toStdWString();
}
