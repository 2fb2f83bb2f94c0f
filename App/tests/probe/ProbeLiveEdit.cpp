/*
 * Runs one scripted step against a document's live view and reports what the editor and its mirror
 * of the page then hold. A step first finds its page handler, then acts: it evaluates an
 * expression in the page, starts counting replies, calls a handler slot directly, types keys,
 * edits the buffer, or just waits. Evaluating, counting and feeding return at once with their own
 * result. The others go on to a shared tail that looks the handler up again and dumps both trees,
 * the style sheets, the highlight and the reply counts. Those counts live in a static map that
 * outlasts the step, so liveWatch has to run before the traffic that a later step reports.
 */
#include "ProbeLiveEdit.h"

#include "Glance/LiveView/CSSEditHandler.h"
#include "Glance/LiveView/ChromeCommunicator.h"
#include "Glance/LiveView/DomHighlighter.h"
#include "Glance/LiveView/HtmlEditHandler.h"
#include "Glance/LiveView/LiveViewManager.h"
#include "Glance/LiveView/PageHandler.h"
#include "Glance/WebBrowserComponent.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IViewEdit.h"
#include "Interface/IWebBrowserComponent.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QPointer>
#include <QKeySequence>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <boost/pointer_cast.hpp>

namespace {

using TE::Glance::CPageHandler;

// Replies counted per request id, per communicator, from "liveWatch" on.
QMap<QObject *, QMap<int, int>> &Replies()
{
    // A key here also means that the communicator's signal is already connected, so liveWatch
    // empties the inner map but keeps the key.
    static QMap<QObject *, QMap<int, int>> counts;
    return counts;
}

// Gives null when the component, its manager or a matching handler is missing; callers report that
// as "live": false.
CPageHandler *ActiveHandler(TE::SDK::IApplication *app, const QJsonObject &step)
{
    auto component = boost::dynamic_pointer_cast<TE::Glance::CWebBrowserComponent>(app->GetComponent(L"IWebBrowserComponent"));
    TE::Glance::CLiveViewManager *manager = component ? component->GetLiveViewManager() : nullptr;
    if (!manager)
        return nullptr;
    // The page handler of the document at "path", or the only one.
    const QString path = step.value(QStringLiteral("path")).toString();
    for (CPageHandler *handler : manager->GetPageHandlers()) {
        // "path" is compared with the document's title, exactly and with case. An empty path takes
        // the first handler, even one without a document.
        if (path.isEmpty() || (handler->GetDocument() && QString::fromStdWString(handler->GetDocument()->GetTitle()) == path))
            return handler;
    }
    return nullptr;
}

QJsonArray Point(const TE::CTextPoint &pt)
{
    return QJsonArray{pt.x, pt.y};
}

// Keeps the event loop running for about ms milliseconds, sleeping briefly between rounds to spare
// the processor. With 0 the loop body is not entered, so no event is handled at all.
void Pump(int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// Flattens a tree into rows in the order First and Next give. Depth is found by counting parent
// links: a root gets 0, its grandchild 2. The fill callback adds its fields to a row that already
// holds "depth", so it must not reuse that key.
template<typename Tree, typename Fill>
QJsonArray Dump(const Tree &tree, Fill fill)
{
    QJsonArray out;
    for (auto *at = tree.First(); at; at = Tree::Next(at)) {
        int depth = 0;
        for (auto *up = at->parent; up; up = up->parent)
            ++depth;
        QJsonObject row{{QStringLiteral("depth"), depth}};
        fill(at->value, row);
        out.append(row);
    }
    return out;
}

} // namespace

bool RunLiveEditStep(TE::SDK::IApplication *app, const QString &op, const QJsonObject &step, QJsonObject &result)
{
    // True means that the op belongs here, not that it succeeded. A new op must be added to this
    // list and also get a branch below, or it would run as liveTrees, the final else.
    if (op != QLatin1String("liveTrees") && op != QLatin1String("liveFeed") && op != QLatin1String("liveWatch")
        && op != QLatin1String("liveEval") && op != QLatin1String("liveType") && op != QLatin1String("liveEdit"))
        return false;
    CPageHandler *handler = ActiveHandler(app, step);
    result[QStringLiteral("live")] = handler != nullptr;
    if (!handler)
        return true;
    TE::Glance::CHtmlEditHandler *html = handler->GetHtmlEditHandler();
    TE::Glance::CCSSEditHandler *css = handler->GetCSSEditHandler();
    if (op == QLatin1String("liveEval")) {
        // The value of "eval" in the page of the live view (not only the active
        // document's), asked with the frame id "id".
        // With "expect", asked again every 200 ms until the value is that text or
        // "timeout" ms have passed.
        const int id = step.value(QStringLiteral("id")).toInt(7001);
        QElapsedTimer polling;
        polling.start();
        for (;;) {
        // Fetched anew each round and held weakly, because the events handled while waiting may
        // destroy the communicator.
        QPointer<TE::Glance::CChromeCommunicator> communicator = handler->GetCommunicator();
        QJsonValue answer(QJsonValue::Undefined);
        bool answered = false;
        // Connected before the request is sent, so that even an immediate reply is seen. The
        // lambda writes to this round's local variables, hence the disconnect below before they go
        // out of scope.
        const QMetaObject::Connection connection = QObject::connect(
            communicator.data(), &TE::Glance::CChromeCommunicator::sigMessageRecv,
            [&answer, &answered, id](const QJsonValue &value, int messageId) {
                // Replies to other requests arrive through the same signal.
                if (messageId != id)
                    return;
                answer = value;
                answered = true;
            });
        // With returnByValue the reply carries the value itself as JSON instead of a handle to an
        // object in the page.
        const QJsonObject frame{{QStringLiteral("method"), QStringLiteral("Runtime.evaluate")},
                                {QStringLiteral("params"), QJsonObject{{QStringLiteral("expression"), step.value(QStringLiteral("eval")).toString()},
                                                                       {QStringLiteral("returnByValue"), true}}},
                                {QStringLiteral("id"), id}};
        communicator->SendMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
        QElapsedTimer waited;
        waited.start();
        // The timeout limits each single wait, and it is also checked against the whole polling
        // time after each round. With 10000, a wrong answer at 9900 ms still leads to another
        // round, which may wait 10000 ms more.
        while (!answered && communicator && waited.elapsed() < step.value(QStringLiteral("timeout")).toInt(10000)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        // When the communicator is gone, its connections went with it.
        if (communicator)
            QObject::disconnect(connection);
        result[QStringLiteral("answered")] = answered;
        result[QStringLiteral("value")] = answer.toObject().value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
        // Without "expect" one round is enough. The comparison is between strings: a numeric value
        // such as 3 gives an empty toString(), so the expression must itself yield text to match
        // "3".
        if (!step.contains(QStringLiteral("expect")) || !communicator
            || result.value(QStringLiteral("value")).toString() == step.value(QStringLiteral("expect")).toString()
            || polling.elapsed() > step.value(QStringLiteral("timeout")).toInt(10000))
            return true;
        Pump(200);
        }
    }
    if (op == QLatin1String("liveWatch")) {
        // From now on the replies of the page are counted per request id.
        TE::Glance::CChromeCommunicator *communicator = handler->GetCommunicator();
        // Connects once per communicator; a second connection would count each reply twice.
        if (!Replies().contains(communicator)) {
            Replies()[communicator];
            // The communicator is also the context object, so the connection ends when it is
            // destroyed.
            QObject::connect(communicator, &TE::Glance::CChromeCommunicator::sigMessageRecv, communicator,
                             [communicator](const QJsonValue &, int id) { ++Replies()[communicator][id]; });
        }
        // Repeating liveWatch starts the counts from zero again.
        Replies()[communicator].clear();
        return true;
    }
    if (op == QLatin1String("liveFeed")) {
        // A browser event handed to the slot that the communicator raises it to. "idOf"
        // maps parameter names to DOM node names ("p", "p#1" for the second): each such
        // parameter gets that mirrored node's id.
        const QString slot = step.value(QStringLiteral("slot")).toString();
        QJsonObject params = step.value(QStringLiteral("params")).toObject();
        const QJsonObject idOf = step.value(QStringLiteral("idOf")).toObject();
        for (auto it = idOf.begin(); it != idOf.end(); ++it) {
            // "p#1" splits into "p" and 1. The first p fails the test and lowers skip to 0, the
            // second matches. A plain "p" has no second part, so skip is 0 and the first p is
            // taken.
            const QStringList parts = it.value().toString().split(QLatin1Char('#'));
            int skip = parts.value(1).toInt();
            int id = -1;
            for (auto *at = html->GetDomTree().First(); at; at = TE::Glance::CDomTree::Next(at)) {
                // The name is tested first, so skip goes down only on nodes of that name.
                if (QString::fromStdWString(at->value.nodeName) == parts.value(0) && skip-- == 0) {
                    id = at->value.nodeId;
                    break;
                }
            }
            // Replaces a parameter of the same name from "params"; -1 stands for a node that was
            // not found.
            params[it.key()] = id;
        }
        // The slots are called directly, without passing through the communicator. This step does
        // not report the trees; a following liveTrees shows the effect.
        if (slot == QLatin1String("styleSheetAdded"))
            css->OnStylesheetAdded(params);
        else if (slot == QLatin1String("styleSheetRemoved"))
            css->OnStylesheetRemoved(params);
        else if (slot == QLatin1String("childInserted"))
            html->OnDomTreeChildInserted(params.value(QStringLiteral("node")).toObject(),
                                         params.value(QStringLiteral("parentNodeId")).toInt(-1),
                                         params.value(QStringLiteral("previousNodeId")).toInt(-1));
        else if (slot == QLatin1String("setChildNodes"))
            html->OnDomChildNodesRecieved(params);
        else if (slot == QLatin1String("childRemoved"))
            html->OnDomChildNodeRemoved(params);
        else if (slot == QLatin1String("attributeModified"))
            html->OnDomAttributeModified(params);
        else if (slot == QLatin1String("domTree"))
            html->OnDomTreeRecieved(params);
        else if (slot == QLatin1String("rebuild"))
            html->RebuildElements();
        else
            result[QStringLiteral("error")] = QStringLiteral("unknown slot ") + slot;
        return true;
    }
    if (op == QLatin1String("liveType")) {
        // Keys typed into the live document's view, the element tree reported at once:
        // the points as the edits moved them, before the parser's next pass.
        auto *view = handler->GetDocument() ? dynamic_cast<TE::SDK::IStandartView *>(handler->GetDocument()->GetActiveView()) : nullptr;
        QWidget *widget = view && view->GetViewEdit() ? view->GetViewEdit()->GetEditWidget() : nullptr;
        result[QStringLiteral("typed")] = widget != nullptr;
        if (!widget)
            return true;
        widget->setFocus();
        for (const QJsonValue &keys : step.value(QStringLiteral("keys")).toArray()) {
            const QKeySequence sequence(keys.toString());
            if (sequence.isEmpty())
                continue;
            // The int holds key and modifiers together, and the mask separates them: "Ctrl+Z"
            // becomes Key_Z with ControlModifier. Only the first combination of a sequence is
            // typed.
            const int combined = sequence[0];
            QTest::keyClick(widget, Qt::Key(combined & ~Qt::KeyboardModifierMask),
                            Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
        }
        // Posted events only; the parser's pass waits for its timer.
        QCoreApplication::sendPostedEvents();
    } else if (op == QLatin1String("liveEdit")) {
        // An edit of the live document's buffer itself ("insert" at "at", or the text
        // "from" .. "to" removed), the element tree reported once the edit's events ran.
        TE::Editor::IEditorBuffer *buffer = handler->GetDocument() ? handler->GetDocument()->GetBuffer() : nullptr;
        // Without a buffer the step ends here, with "live" set but no trees.
        if (!buffer)
            return true;
        // Points are [column, line]; a missing key or coordinate counts as 0.
        const auto pointOf = [&step](const QString &key) {
            const QJsonArray xy = step.value(key).toArray();
            return TE::CTextPoint(xy.at(0).toInt(), xy.at(1).toInt());
        };
        auto *view = dynamic_cast<TE::SDK::IStandartView *>(handler->GetDocument()->GetActiveView());
        // "at" is either the text "caret" or a point. If there is no editing view to ask, "caret"
        // is read as a point and gives (0, 0).
        const TE::CTextPoint at = step.value(QStringLiteral("at")).toString() == QLatin1String("caret") && view && view->GetViewEdit()
            ? view->GetViewEdit()->GetPositioning()->GetCaret()->GetDocCaret()
            : pointOf(QStringLiteral("at"));
        if (step.contains(QStringLiteral("insert")))
            buffer->InsertText(at, step.value(QStringLiteral("insert")).toString().toStdWString());
        else
            buffer->RemoveText(pointOf(QStringLiteral("from")), pointOf(QStringLiteral("to")));
        // Timers due now only (the buffer's flush); the parser's pass waits for its own.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } else {
        // liveTrees, after "wait" ms (0 by default) of the event loop.
        Pump(step.value(QStringLiteral("wait")).toInt(0));
    }
    // The branches above ran events or edits that may have replaced or removed the page handler,
    // so it and its two edit handlers are fetched again before anything is read.
    handler = ActiveHandler(app, step);
    result[QStringLiteral("live")] = handler != nullptr;
    if (!handler)
        return true;
    html = handler->GetHtmlEditHandler();
    css = handler->GetCSSEditHandler();
    result[QStringLiteral("elements")] = Dump(html->GetElementTree(), [](const TE::Glance::SHtmlElement &element, QJsonObject &row) {
        row[QStringLiteral("name")] = QString::fromStdWString(element.item.m_sName);
        row[QStringLiteral("id")] = element.nodeId;
        row[QStringLiteral("start")] = Point(element.item.m_ptStart);
        row[QStringLiteral("end")] = Point(element.item.m_ptEnd);
    });
    result[QStringLiteral("dom")] = Dump(html->GetDomTree(), [](const TE::Glance::SDomNode &node, QJsonObject &row) {
        row[QStringLiteral("name")] = QString::fromStdWString(node.nodeName);
        row[QStringLiteral("id")] = node.nodeId;
        row[QStringLiteral("class")] = node.cls;
    });
    QJsonObject sheets;
    for (const auto &entry : css->GetStyleSheets())
        sheets[entry.first] = entry.second;
    result[QStringLiteral("sheets")] = sheets;
    result[QStringLiteral("watchers")] = int(css->GetWatcherCount());
    result[QStringLiteral("node")] = handler->GetDomHighlighter()->GetHighlightedNode();
    result[QStringLiteral("selector")] = handler->GetDomHighlighter()->GetCurrentSelector();
    QJsonObject replies;
    // value() returns a copy and inserts nothing. Using operator[] here would add the key, and a
    // later liveWatch would then take the communicator for connected and never count its replies.
    const QMap<int, int> counts = Replies().value(handler->GetCommunicator());
    for (auto it = counts.begin(); it != counts.end(); ++it)
        replies[QString::number(it.key())] = it.value();
    result[QStringLiteral("replies")] = replies;
    return true;
}
