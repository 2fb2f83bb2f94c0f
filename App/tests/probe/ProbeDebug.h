#pragma once
// The probe's step for the debugger: what the "Call Stack" and "Variables" bars show,
// waiting for a further pause, and the user's edits there (expanding an object, changing
// a value).

#include <QJsonObject>
#include <QString>

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

// Runs op when it is the debugger's step and fills result; false for any other op.
bool RunDebugStep(TE::SDK::IApplication *app, const QString &op, const QJsonObject &step, QJsonObject &result);
