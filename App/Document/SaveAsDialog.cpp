/*
 * Runs the "Save As" dialog on a request that carries the current choices in and the user's
 * choices out. A start folder is filled in first, then either an installed runner or the native
 * library's dialog completes the request, and the folder of the chosen file is stored for the next
 * time. The native dialog is reached through a function resolved at run time, and encodings pass
 * to it and back by name. A cancelled native dialog leaves the path, line break and encoding of
 * the request untouched, though the start folder may have been set.
 */
#include "App/Document/SaveAsDialog.h"

#include "App/Document/EncodingsHelper.h"
#include "Components/StdComponent/StdCommands.h"
#include "Interface/IApplication.h"
#include "Interface/IEncoding.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPortfolio.h"
#include "Interface/IRecentFiles.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/MessageBox.h"
#include "nativedlg/IEncodingsHelper.h"
#include "nativedlg/nativedlg.h"

#include <QFileInfo>
#include <QLibrary>
#include <QMainWindow>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>

namespace {

// A static inside the function exists from the first use on, so a runner can be set whatever the
// order in which other statics are built. An empty runner stands for the native dialog.
CSaveAsDialog::Runner &CurrentRunner()
{
    static CSaveAsDialog::Runner runner;
    return runner;
}

QWidget *MainWindow(TE::SDK::IApplication *app)
{
    TE::SDK::IMainFrame *frame = app->GetMainFrame();
    return frame ? frame->GetMainWindow() : nullptr;
}

const wchar_t kFolderKey[] = L"SaveFile";
const wchar_t kLastFolder[] = L"LastFolder";

// Folder and file name are later joined by plain concatenation, so the slash has to be there:
// "/home/a" becomes "/home/a/". An empty folder stays empty instead of turning into the root.
std::wstring WithSlash(const QString &folder)
{
    if (folder.isEmpty())
        return std::wstring();
    return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')).toStdWString();
}

std::wstring ProjectFolder(TE::SDK::IApplication *app)
{
    try {
        auto component = boost::dynamic_pointer_cast<TE::Portfolio::IPMComponent>(app->GetComponent(L"IPMComponent"));
        TE::Portfolio::IPortfolio *project = component ? component->GetPortfolio() : nullptr;
        if (project && project->IsProjectOpen())
            return WithSlash(QString::fromStdWString(project->GetProjectFolder()));
    } catch (const TE::Base::CException &) {
        // No project component: no project folder.
    }
    return std::wstring();
}

// Where the dialog starts: the document's folder, else the open project's, else the
// folder a file was last saved into, when it still exists.
void ChooseStartFolder(TE::SDK::IApplication *app, SSaveAsRequest &request)
{
    if (!request.sFolder.empty() || !app)
        return;
    request.sFolder = ProjectFolder(app);
    if (!request.sFolder.empty())
        return;
    TE::SDK::ITERegistryManager *registry = app->GetRegistryManager();
    const QString last = registry ? QString::fromStdWString(registry->GetValue(kFolderKey, kLastFolder)) : QString();
    // The folder may have been removed since it was stored. The stored value comes from
    // absolutePath, without a closing slash, so one is added here.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        request.sFolder = WithSlash(last);
}

void RememberFolder(TE::SDK::IApplication *app, const std::wstring &path)
{
    if (TE::SDK::ITERegistryManager *registry = app ? app->GetRegistryManager() : nullptr) {
        const QString folder = QFileInfo(QString::fromStdWString(path)).absolutePath();
        registry->SetValue(kFolderKey, kLastFolder, folder.toStdWString());
    }
}

} // namespace

bool CSaveAsDialog::Run(TE::SDK::IApplication *app, SSaveAsRequest &request)
{
    ChooseStartFolder(app, request);
    bool chosen = false;
    if (CurrentRunner())
        chosen = CurrentRunner()(request);
    else
        chosen = RunNative(app, request);
    // Done here and not in RunNative, so that a file picked by an installed runner is remembered
    // as well.
    if (chosen && !request.sPath.empty())
        RememberFolder(app, request.sPath);
    return chosen;
}

void CSaveAsDialog::SetRunner(Runner runner)
{
    CurrentRunner() = std::move(runner);
}

std::wstring CSaveAsDialog::ToNativeFilter(const std::wstring &qtFilter)
{
    // The first group is greedy, so the patterns come from the last pair of parentheses, and an
    // entry without any is dropped. The description keeps its parentheses: "Text (*.txt
    // *.log);;All (*.*)" becomes "Text (*.txt *.log)|*.txt;*.log|All (*.*)|*|".
    static const QRegularExpression entry(QStringLiteral("^(.*)\\(([^()]*)\\)\\s*$"));
    QString native;
    for (const QString &part : QString::fromStdWString(qtFilter).split(QStringLiteral(";;"))) {
        const QRegularExpressionMatch match = entry.match(part);
        if (!match.hasMatch())
            continue;
        QStringList patterns = match.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // "*.*" misses files without an extension here.
        patterns.replaceInStrings(QStringLiteral("*.*"), QStringLiteral("*"));
        native += part.trimmed() + QLatin1Char('|') + patterns.join(QLatin1Char(';')) + QLatin1Char('|');
    }
    return native.toStdWString();
}

bool CSaveAsDialog::RunNative(TE::SDK::IApplication *app, SSaveAsRequest &request)
{
    if (!app)
        return false;
    // Loaded once, kept for the rest of the run (the open command uses it too).
    QLibrary library(QString::fromStdWString(COpenDocCommand::LibraryPath(app)));
    // Null both when the library does not load and when it lacks the function, so one warning
    // serves for the two cases. A QLibrary object does not unload the library when it is
    // destroyed.
    auto saveFile = reinterpret_cast<SaveFileFn>(library.resolve("SaveFile"));
    if (!saveFile) {
        TE::Base::ShowMessage(MainWindow(app),
                              QMessageBox::Warning,
                              QStringLiteral("Warning"),
                              QStringLiteral("Cannot load " NATIVEDLG_LIBRARY_NAME "\n") + library.errorString(),
                              QMessageBox::Ok,
                              QMessageBox::Ok);
        return false;
    }

    TE::Encoding::IEncoding *encodings = app->GetEncoding();
    TE::Encoding::IEnc *preselected = request.pEncoding;
    if (!preselected && encodings)
        preselected = encodings->GetDefaultEncoding();
    std::wstring encoding = preselected ? preselected->GetName().toStdWString() : std::wstring();
    std::wstring lineBreak = request.sLineBreak;
    std::vector<std::wstring> paths;
    // Lives on the stack for the length of the call, so the dialog must not keep its address after
    // returning.
    CEncodingsHelper helper(encodings);
    if (!saveFile(&helper,
                  request.sDefaultExtension,
                  request.sFolder + request.sName,
                  COpenDocCommand::BuildFilter(app),
                  encoding,
                  lineBreak,
                  paths))
        return false;
    // A confirmed dialog that names no file has nothing to save to.
    if (paths.empty())
        return false;

    TE::Encoding::IEnc *chosen = encodings ? encodings->FindByName(QString::fromStdWString(encoding)) : nullptr;
    TE::SDK::ITERegistryManager *registry = app->GetRegistryManager();
    if (TE::SDK::IRecentFilesManager *recent = registry ? registry->GetRecentFilesManager() : nullptr) {
        TE::SDK::SRecentFileInfo info;
        info.sFileName = paths.back();
        // -1 records that no encoding is known for the file. In that case the request also keeps
        // the encoding it came with.
        info.nEncoding = chosen ? chosen->GetMib() : -1;
        recent->AddFile(info);
    }
    if (registry)
        registry->SetValue(L"OpenFile", L"LastEnc", encoding);

    // The request is written to after the last point of failure, so a caller that gets false still
    // has its own values.
    request.sPath = paths.back();
    request.sLineBreak = lineBreak;
    if (chosen)
        request.pEncoding = chosen;
    return true;
}
