#pragma once
// The probe's steps for the terminal bars: typing into a terminal as the user does,
// waiting for its output, reading its formats, copying and closing its bar.

#include <QJsonObject>
#include <QString>

namespace TE {
namespace SDK {
class IApplication;
} // namespace SDK
} // namespace TE

// Runs op when it is one of these steps and fills result; false for any other op.
bool RunTerminalStep(TE::SDK::IApplication *app, const QString &op, const QJsonObject &step, QJsonObject &result);
