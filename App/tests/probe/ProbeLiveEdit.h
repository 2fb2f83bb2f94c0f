#pragma once
// The probe's steps for live editing: the element tree, the DOM mirror, the style-sheet
// map and the highlight of the active document's live view; browser events fed to the
// handlers' slots; counts of the replies the page sends per request id.

#include <QJsonObject>
#include <QString>

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

// Runs op when it is one of these steps and fills result; false for any other op.
bool RunLiveEditStep(TE::SDK::IApplication *app, const QString &op, const QJsonObject &step, QJsonObject &result);
