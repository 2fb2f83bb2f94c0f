#pragma once
// The probe's steps for the web preview: the active window's "WBToolbar", the page its
// preview shows, and the pointer over a link of that page.

#include <QJsonObject>
#include <QString>

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

// Runs op when it is one of these steps and fills result; false for any other op.
bool RunWebStep(TE::SDK::IApplication *app, const QString &op, const QJsonObject &step, QJsonObject &result);
