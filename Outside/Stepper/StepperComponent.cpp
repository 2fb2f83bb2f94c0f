#include "Outside/Stepper/StepperComponent.h"

#include <QStandardPaths>

std::wstring CStepperComponent::GetPhpPath()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("php"));
    return found.isEmpty() ? std::wstring(L"php") : found.toStdWString();
}
