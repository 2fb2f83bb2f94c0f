#pragma once
// The probe's steps for dynamic help: the "Dynamic Help" bar's topics and the editor's
// context menu as the user opens it.

#include <QJsonObject>
#include <QString>

namespace TE {
namespace SDK {
class IApplication;
class IDocument;
} // namespace SDK
} // namespace TE

// Runs op when it is one of these steps and fills result; false for any other op.
bool RunHelpStep(TE::SDK::IApplication *app, const QString &op, const QJsonObject &step,
                 TE::SDK::IDocument *document, QJsonObject &result);
