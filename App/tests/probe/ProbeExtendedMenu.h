#pragma once
// The probe's steps for the extended menu: the button beside a value under the mouse,
// a click on it, keys into the picker it opens.

#include <QJsonObject>
#include <QString>

namespace TE {
namespace SDK {
class IApplication;
class IDocument;
} // namespace SDK
} // namespace TE

// Runs op when it is one of these steps and fills result; false for any other op.
bool RunExtendedMenuStep(TE::SDK::IApplication *app, const QString &op, const QJsonObject &step,
                         TE::SDK::IDocument *document, QJsonObject &result);
