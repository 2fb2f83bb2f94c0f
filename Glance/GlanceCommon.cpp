/*
 * Builds the paths of the generated Markdown page and of its data files, and turns exceptions into
 * text or a message box. RunGuarded is RunCatching plus the box.
 */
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

// Either kind of slash counts as an ending, so "C:/Data" becomes "C:/Data/" and "C:/Data/" stays.
// An empty folder would become the root "/", so the callers put in a fallback first.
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

// failure is written only when work throws. An empty work throws std::bad_function_call, which
// ends up here as text too.
bool RunCatching(const std::function<void()> &work, QString &failure)
{
    try {
        work();
        return true;
    } catch (const Base::CException &error) {
        failure = error.GetQText();
    } catch (const std::exception &error) {
        failure = QString::fromLocal8Bit(error.what());
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    return false;
}

void RunGuarded(QWidget *parent, const std::function<void()> &work)
{
    QString text;
    if (RunCatching(work, text))
        return;
    // Without a parent the main window is looked up; if that fails as well, the box is shown with
    // no parent.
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
