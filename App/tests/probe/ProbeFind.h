#pragma once
// The probe's steps for searching as the user does it: the find dialog, the incremental
// search bar, the "Search Result" bar's menu and lines.

#include <QJsonObject>
#include <QString>

namespace TE {
namespace SDK {
class IApplication;
class IDocument;
} // namespace SDK
} // namespace TE

// Runs op when it is one of these steps and fills result; false for any other op.
bool RunFindStep(TE::SDK::IApplication *app, const QString &op, const QJsonObject &step,
                 TE::SDK::IDocument *document, QJsonObject &result);
