#include "Outside/Stepper/StepperComponent.h"

#include "Interface/IApplication.h"
#include "Interface/IPreferences.h"

#include "Lib/ZipArchive.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

void CStepperComponent::InitComponent(TE::SDK::IApplication *app)
{
    CApplicationComponent::InitComponent(app);
    TE::SDK::IASManager *preferences = app ? app->GetASManager() : nullptr;
    if (!preferences)
        return;
    // Both empty until the user names a local web server; the project dialogs then use
    // the project model's own local server address.
    TE::SDK::IPreferenceTab *tab = preferences->AddTab(L"Debugger");
    preferences->AddStringVariable(L"stepper_url", tab, std::wstring(), L"Local web server URL:");
    preferences->AddStringVariable(L"stepper_www", tab, std::wstring(), L"Local web server folder:", 1);
}

std::wstring CStepperComponent::GetPhpPath()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("php"));
    return found.isEmpty() ? std::wstring(L"php") : found.toStdWString();
}

std::wstring CStepperComponent::Preference(const wchar_t *name) const
{
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    TE::SDK::IASManager *preferences = app ? app->GetASManager() : nullptr;
    TE::SDK::IPreferenceVariable *variable = preferences ? preferences->FindVariable(name) : nullptr;
    return variable ? variable->GetString() : std::wstring();
}

std::wstring CStepperComponent::GetFileUrl(const std::wstring &path)
{
    QString address = QString::fromStdWString(Preference(L"stepper_url")).trimmed();
    const QString www = QString::fromStdWString(Preference(L"stepper_www")).trimmed();
    if (address.isEmpty() || www.isEmpty() || path.empty())
        return std::wstring();
    QString root = QFileInfo(www).canonicalFilePath();
    if (root.isEmpty())
        root = QDir::cleanPath(www);
    QString file = QFileInfo(QString::fromStdWString(path)).canonicalFilePath();
    if (file.isEmpty())
        file = QDir::cleanPath(QString::fromStdWString(path));
    if (!TE::Base::IsPathInside(root, file) || file == root)
        return std::wstring();
    if (!address.contains(QLatin1String("://")))
        address.prepend(QLatin1String("http://"));
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    // Each folder and the name are escaped on their own; the separators stay.
    QStringList parts = file.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (QString &part : parts)
        part = QString::fromLatin1(QUrl::toPercentEncoding(part));
    return (address + QLatin1Char('/') + parts.join(QLatin1Char('/'))).toStdWString();
}
