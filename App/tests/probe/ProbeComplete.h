#pragma once
// The probe's step for code completion: keys typed into a view as the keyboard delivers
// them, then what the completion list and the tooltips show.

#include <QJsonObject>

class QWidget;

namespace TE {
namespace SDK {
class IApplication;
class IDocument;
} // namespace SDK
} // namespace TE

// "keys" are typed into view (focused), then the step waits until the list is shown
// ("until": "list") or hidden ("noList"), at most "ms"; it reports the list's entries,
// the selected one, the pane beside it, the document's text and caret. "choose": the
// entry of that text is then picked with the arrow keys and Enter ("chosen").
void RunCompleteStep(TE::SDK::IApplication *app, QWidget *view, const QJsonObject &step,
                     TE::SDK::IDocument *document, QJsonObject &result);

// "ftHandler": a function-tooltip handler added to the document's parsed document; it
// answers Prepare with "prepare" and shows "text". Every call it gets is logged and
// reported by the next "complete" step as "ftLog".
void AddFunctionTipHandler(TE::SDK::IApplication *app, const QJsonObject &step, TE::SDK::IDocument *document,
                           QJsonObject &result);

// Asks the completion handler "name" of the document directly at (column, line):
// whether it has items there ("filled") and the items it hands out, each with its text,
// tooltip and the indexes of the items it counts as equal to.
void RunHandlerItemsStep(TE::SDK::IApplication *app, const QJsonObject &step, TE::SDK::IDocument *document,
                         QJsonObject &result);
