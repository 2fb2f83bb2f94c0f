#include "App/Document/SaveAsDialog.h"

#include "App/Document/EncodingsHelper.h"
#include "Components/StdComponent/StdCommands.h"
#include "Interface/IApplication.h"
#include "Interface/IEncoding.h"
#include "Interface/IMainFrame.h"
#include "Interface/IRecentFiles.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/MessageBox.h"
#include "nativedlg/IEncodingsHelper.h"
#include "nativedlg/nativedlg.h"

#include <QLibrary>
#include <QMainWindow>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>

namespace {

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

} // namespace

bool CSaveAsDialog::Run(TE::SDK::IApplication *app, SSaveAsRequest &request)
{
    if (CurrentRunner())
        return CurrentRunner()(request);
    return RunNative(app, request);
}

void CSaveAsDialog::SetRunner(Runner runner)
{
    CurrentRunner() = std::move(runner);
}

std::wstring CSaveAsDialog::ToNativeFilter(const std::wstring &qtFilter)
{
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
        info.nEncoding = chosen ? chosen->GetMib() : -1;
        recent->AddFile(info);
    }
    if (registry)
        registry->SetValue(L"OpenFile", L"LastEnc", encoding);

    request.sPath = paths.back();
    request.sLineBreak = lineBreak;
    if (chosen)
        request.pEncoding = chosen;
    return true;
}
