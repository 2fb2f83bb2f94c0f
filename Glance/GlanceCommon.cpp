#include "Glance/GlanceCommon.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Lib/Exceptions.h"
#include "Lib/MessageBox.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QCoreApplication>
#include <QStandardPaths>

namespace TE {
namespace Glance {

namespace {

QString WithSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

QString MarkdownPagePath()
{
    QString folder;
    if (SDK::IApplication *app = SDK::GetApplication())
        folder = QString::fromStdWString(app->GetUserDataPath());
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return WithSlash(folder) + QStringLiteral("mdtetemp.html");
}

QString MarkdownDataPath(const QString &fileName)
{
    QString folder;
    if (SDK::IApplication *app = SDK::GetApplication())
        folder = QString::fromStdWString(app->GetAppPath());
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    return WithSlash(folder) + QStringLiteral("Data/Markdown/") + fileName;
}

void RunGuarded(QWidget *parent, const std::function<void()> &work)
{
    QString text;
    try {
        work();
        return;
    } catch (const Base::CException &error) {
        text = error.GetQText();
    } catch (const std::exception &error) {
        text = QString::fromLocal8Bit(error.what());
    } catch (...) {
        text = QStringLiteral("Unknown error");
    }
    if (!parent) {
        if (SDK::IApplication *app = SDK::GetApplication()) {
            if (SDK::IMainFrame *frame = app->GetMainFrame())
                parent = frame->GetMainWindow();
        }
    }
    Base::ShowMessage(parent, QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace Glance
} // namespace TE
