#pragma once
// The probe's steps for project transfers: the "Explorer" bar's buttons, the dialogs the
// transfer path opens (connection, project properties, files tree, password) worked from
// queued answers, and the end of a connection's running transfer.

#include <QJsonObject>
#include <QString>

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

// Runs op when it is one of these steps and fills result; false for any other op.
bool RunTransferStep(TE::SDK::IApplication *app, const QString &op, const QJsonObject &step, QJsonObject &result);
