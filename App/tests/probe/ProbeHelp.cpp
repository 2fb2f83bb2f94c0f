#include "ProbeHelp.h"

#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Interface/IViewEdit.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QMenu>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

using namespace TE::SDK;

// Takes the links the program opens in place of the desktop, so that no browser starts.
class CUrlRecorder : public QObject
{
    Q_OBJECT
public:
    QJsonArray opened;
public slots:
    void open(const QUrl &url) { opened.append(url.toString()); }
};

namespace {

CUrlRecorder *Recorder()
{
    static CUrlRecorder *recorder = nullptr;
    if (!recorder) {
        recorder = new CUrlRecorder;
        recorder->setParent(qApp);
        for (const char *scheme : {"http", "https", "file", "mk"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), recorder, "open");
    }
    return recorder;
}

QTreeWidget *DynamicHelpTree()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), "TE::DynHelp::CGuidepostCtrl") == 0)
            return qobject_cast<QTreeWidget *>(widget);
    }
    return nullptr;
}

// "helpBar": the topics under "Help", waiting up to "ms" for "expect" among them;
// "focus" gives the bar the keyboard focus first, as a click into it does.
void HelpBarStep(const QJsonObject &step, QJsonObject &result)
{
    if (step.value(QStringLiteral("focus")).toBool()) {
        if (QTreeWidget *tree = DynamicHelpTree()) {
            tree->window()->activateWindow();
            tree->setFocus(Qt::MouseFocusReason);
            // A click below the topics, whose release refreshes the commands' states.
            const QPoint below(5, tree->viewport()->height() - 3);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, below);
        }
        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        result[QStringLiteral("focused")] = DynamicHelpTree() && DynamicHelpTree()->hasFocus();
    }
    const QString expect = step.value(QStringLiteral("expect")).toString();
    QJsonArray topics;
    QElapsedTimer waited;
    waited.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
        topics = QJsonArray();
        QTreeWidget *tree = DynamicHelpTree();
        result[QStringLiteral("found")] = tree != nullptr;
        QTreeWidgetItem *root = tree && tree->topLevelItemCount() ? tree->topLevelItem(0) : nullptr;
        for (int i = 0; root && i < root->childCount(); ++i)
            topics.append(root->child(i)->text(0));
    } while (!expect.isEmpty() && !topics.contains(expect) && waited.elapsed() < step.value(QStringLiteral("ms")).toInt(5000));
    result[QStringLiteral("topics")] = topics;
}

// "editorMenu": a context-menu request in the document's view, as a right-click makes
// it; the entries of the menu that pops up.
void EditorMenuStep(IDocument *document, QJsonObject &result)
{
    auto *view = document ? dynamic_cast<IStandartView *>(document->GetActiveView()) : nullptr;
    TE::Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
    QWidget *widget = edit ? edit->GetEditWidget() : nullptr;
    result[QStringLiteral("view")] = widget != nullptr;
    if (!widget)
        return;
    QJsonArray items;
    bool done = false;
    QTimer::singleShot(100, qApp, [&items, &done] {
        done = true;
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions())
            items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        menu->close();
    });
    // A right-click lands on a scrolling view's viewport.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
        widget = area->viewport();
    const QPoint at = widget->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QCoreApplication::sendEvent(widget, &event);
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    result[QStringLiteral("items")] = items;
}

} // namespace

bool RunHelpStep(IApplication *, const QString &op, const QJsonObject &step, IDocument *document, QJsonObject &result)
{
    if (op == QLatin1String("recordUrls")) {
        // From here on links are recorded, not opened; "openedUrls" lists them.
        Recorder();
    } else if (op == QLatin1String("openedUrls")) {
        result[QStringLiteral("urls")] = Recorder()->opened;
    } else if (op == QLatin1String("helpBar"))
        HelpBarStep(step, result);
    else if (op == QLatin1String("editorMenu"))
        EditorMenuStep(document, result);
    else
        return false;
    return true;
}

#include "ProbeHelp.moc"
