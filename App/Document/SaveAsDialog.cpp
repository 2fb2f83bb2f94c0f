#include "App/Document/SaveAsDialog.h"

#include "App/Document/EncodingsHelper.h"
#include "Interface/IApplication.h"
#include "Interface/IEncoding.h"
#include "nativedlg/IEncodingsHelper.h"
#include "nativedlg/nativedlg.h"

#include <QFile>
#include <QGuiApplication>
#include <QLibrary>
#include <QRegularExpression>
#include <QStringList>

namespace {

CSaveAsDialog::Runner &CurrentRunner()
{
    static CSaveAsDialog::Runner runner;
    return runner;
}

} // namespace

bool CSaveAsDialog::Run(TE::SDK::IApplication *app, SSaveAsRequest &request)
{
    if (CurrentRunner())
        return CurrentRunner()(request);
    // Nobody could answer the dialog here.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return false;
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
    TE::Encoding::IEncoding *encodings = app ? app->GetEncoding() : nullptr;
    if (!encodings)
        return false;
    QLibrary library(QString::fromStdWString(app->GetAppPath()) + QStringLiteral(NATIVEDLG_LIBRARY_NAME));
    auto saveFile = reinterpret_cast<SaveFileFn>(library.resolve("SaveFile"));
    if (!saveFile)
        return false;
    CEncodingsHelper helper(encodings);
    std::wstring encoding = request.pEncoding ? request.pEncoding->GetName().toStdWString() : std::wstring();
    std::wstring lineEnd = request.sLineBreak;
    std::vector<std::wstring> paths;
    if (!saveFile(&helper,
                  request.sDefaultExtension,
                  request.sFolder + request.sName,
                  ToNativeFilter(request.sFilter),
                  encoding,
                  lineEnd,
                  paths)
        || paths.empty())
        return false;
    request.sPath = paths.back();
    request.sLineBreak = lineEnd;
    for (TE::Encoding::IEnc *known : encodings->GetEncodings()) {
        if (known->GetName().toStdWString() == encoding)
            request.pEncoding = known;
    }
    return true;
}
