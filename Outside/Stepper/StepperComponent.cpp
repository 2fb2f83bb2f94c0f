#include "Outside/Stepper/StepperComponent.h"

#include "Interface/IApplication.h"
#include "Interface/IPreferences.h"

#include <QStandardPaths>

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
