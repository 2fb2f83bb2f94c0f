/*
 * Operates the call stack and variables bars of the main window and reports their contents as
 * JSON. A step first waits for the wanted debugger state, then expands, edits or chooses rows, and
 * last takes its snapshot, so the report reflects those actions. The waits keep the event loop
 * running, because the bars could not change while this code blocks it. The paused line is not
 * asked of the debugger but read from the pixels of the editor's margin.
 */
#include "ProbeDebug.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IViewEdit.h"
#include "Interface/IWnd.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QMainWindow>
#include <QThread>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace {

// Gives null when the application, frame, window or the named tree is missing, which the step
// reports as an error.
QTreeWidget *Bar(TE::SDK::IApplication *app, const char *name)
{
    TE::SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    QMainWindow *window = frame ? frame->GetMainWindow() : nullptr;
    return window ? window->findChild<QTreeWidget *>(QLatin1String(name)) : nullptr;
}

// "name=value" for every row, children as "parent/child=value".
void Rows(QTreeWidgetItem *row, const QString &prefix, QJsonArray &out)
{
    // A row "a" with value "Array" and a child "0" with value "5" gives "a=Array" and then
    // "a/0=5". Children are listed even if their parent is collapsed, provided they exist in the
    // tree.
    const QString path = prefix.isEmpty() ? row->text(0) : prefix + QLatin1Char('/') + row->text(0);
    out << path + QLatin1Char('=') + row->text(1);
    for (int i = 0; i < row->childCount(); ++i)
        Rows(row->child(i), path, out);
}

// Follows the names downwards, the first among the top-level rows and each later one among the
// children of the row just found. The first of several equal names wins; an empty path or a
// missing name gives null.
QTreeWidgetItem *FindRow(QTreeWidget *tree, const QStringList &names)
{
    QTreeWidgetItem *found = nullptr;
    for (const QString &name : names) {
        QTreeWidgetItem *next = nullptr;
        const int count = found ? found->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem *row = found ? found->child(i) : tree->topLevelItem(i);
            if (row->text(0) == name)
                next = row;
        }
        if (!next)
            return nullptr;
        found = next;
    }
    return found;
}

// The line the debugger's paused mark stands on in the active view, as the screen shows
// it: the rows of the mark's colour in the margin, mapped to a line; -1 without a mark.
int MarkedLine(TE::SDK::IApplication *app, int &pixels)
{
    // Reset first, so the caller has a valid count on the early returns too.
    pixels = 0;
    TE::Editor::IViewEdit *edit = nullptr;
    // An exception while asking for the active view is treated like having no view.
    try {
        edit = app->GetActiveViewEdit();
    } catch (...) {
        return -1;
    }
    QWidget *host = edit && edit->GetWnd() ? edit->GetWnd()->GetWidget() : nullptr;
    if (!host)
        return -1;
    const QImage image = host->grab().toImage();
    // The mark's colour (the bars' paused-line arrow).
    const QRgb mark = qRgb(255, 190, 0);
    const int textLeft = edit->GetScreenItems()->GetTextArea().left();
    // The text's left edge is in logical pixels but the image in device pixels: at ratio 2 an edge
    // of 40 means scanning columns 0 to 79. Stopping there keeps the same colour inside the text
    // from counting.
    const qreal ratio = image.devicePixelRatio();
    long long sumY = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < std::min(image.width(), int(textLeft * ratio)); ++x) {
            if ((image.pixel(x, y) & 0xffffff) == (mark & 0xffffff)) {
                ++pixels;
                sumY += y;
            }
        }
    }
    if (pixels == 0)
        return -1;
    // The average row falls within the mark's height, then goes back to logical pixels: an average
    // of 209 at ratio 2 gives 104. The point looked up lies one pixel inside the text area.
    const int y = int(sumY / pixels / ratio);
    return edit->GetPosFromPoint(QPoint(textLeft + 1, y)).y;
}

// The condition is tested before the first pause, so one already met costs no time. A timeout is
// not reported; the caller carries on with what the bars show.
void WaitFor(const std::function<bool()> &done, int timeout)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeout) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

} // namespace

bool RunDebugStep(TE::SDK::IApplication *app, const QString &op, const QJsonObject &step, QJsonObject &result)
{
    if (op != QLatin1String("debug"))
        return false;
    QTreeWidget *stack = Bar(app, "CallStackBar");
    QTreeWidget *variables = Bar(app, "VariablesBar");
    if (!stack || !variables) {
        result[QStringLiteral("error")] = QStringLiteral("no debugger bars");
        return true;
    }
    // Applies to each wait separately, so a step with "after", "running" and "expand" can take
    // three times as long.
    const int timeout = step.value(QStringLiteral("timeout")).toInt(15000);
    // "after": wait for a pause shown after that many.
    if (step.contains(QStringLiteral("after"))) {
        // With "after" 2 the wait ends once shownCount is 3 or more.
        const int after = step.value(QStringLiteral("after")).toInt();
        WaitFor([&] { return stack->property("shownCount").toInt() > after; }, timeout);
    }
    // "running": wait until the bars show no pause.
    if (step.value(QStringLiteral("running")).toBool())
        WaitFor([&] { return stack->topLevelItemCount() == 0 && variables->topLevelItemCount() == 0; }, timeout);
    const QStringList expand = step.value(QStringLiteral("expand")).toVariant().toStringList();
    if (!expand.isEmpty()) {
        if (QTreeWidgetItem *row = FindRow(variables, expand)) {
            row->setExpanded(true);
            // Children may be filled in only after the row is expanded, so the snapshot has to
            // wait for them.
            WaitFor([&] { return row->childCount() > 0; }, timeout);
        }
    }
    const QJsonObject set = step.value(QStringLiteral("set")).toObject();
    if (!set.isEmpty()) {
        QTreeWidgetItem *row = FindRow(variables, set.value(QStringLiteral("path")).toVariant().toStringList());
        // False for a missing row as well as for a read-only one.
        result[QStringLiteral("editable")] = row && (row->flags() & Qt::ItemIsEditable);
        // What the value's editor commits when the user ends the edit.
        if (row)
            row->setText(1, set.value(QStringLiteral("value")).toString());
    }
    if (step.contains(QStringLiteral("choose"))) {
        // The signal is emitted directly, without a mouse event; an index out of range yields no
        // row and is skipped.
        if (QTreeWidgetItem *row = stack->topLevelItem(step.value(QStringLiteral("choose")).toInt()))
            emit stack->itemClicked(row, 0);
    }
    QJsonArray frames;
    for (int i = 0; i < stack->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = stack->topLevelItem(i);
        frames << row->text(0) + QLatin1Char('|') + row->text(1) + QLatin1Char('|') + row->text(2);
    }
    QJsonArray rows;
    QJsonArray collapsed;
    for (int i = 0; i < variables->topLevelItemCount(); ++i) {
        Rows(variables->topLevelItem(i), QString(), rows);
        // Only top-level rows are checked, and one without children can be listed too.
        if (!variables->topLevelItem(i)->isExpanded())
            collapsed << variables->topLevelItem(i)->text(0);
    }
    // Lets pending repaints happen before the margin is captured.
    QCoreApplication::processEvents();
    int pixels = 0;
    result[QStringLiteral("markLine")] = MarkedLine(app, pixels);
    result[QStringLiteral("markPixels")] = pixels;
    result[QStringLiteral("collapsed")] = collapsed;
    result[QStringLiteral("shown")] = stack->property("shownCount").toInt();
    result[QStringLiteral("frames")] = frames;
    result[QStringLiteral("variables")] = rows;
    return true;
}
