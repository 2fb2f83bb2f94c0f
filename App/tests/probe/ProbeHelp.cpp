#include "ProbeHelp.h"

#include "Guidepost/DynHelpSearchCtrl.h"
#include "Guidepost/GuidepostComponent.h"
#include "Guidepost/GuidepostManager.h"
#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Interface/IViewEdit.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLineEdit>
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
// "focus" gives the bar the keyboard focus first, as a click into it does; "click"
// clicks the topic of that title afterwards, as the user opens it.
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
    const QString click = step.value(QStringLiteral("click")).toString();
    QTreeWidget *tree = click.isEmpty() ? nullptr : DynamicHelpTree();
    QTreeWidgetItem *root = tree && tree->topLevelItemCount() ? tree->topLevelItem(0) : nullptr;
    for (int i = 0; root && i < root->childCount(); ++i) {
        QTreeWidgetItem *item = root->child(i);
        if (item->text(0) != click)
            continue;
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
        result[QStringLiteral("clicked")] = true;
        break;
    }
}

// "helpHandlers": the class names of the active help handlers that answer that the caret
// stands in their language, in the order the manager asks them.
void HelpHandlersStep(IApplication *app, QJsonObject &result)
{
    QJsonArray answering;
    QJsonArray all;
    for (const auto &component : app->GetComponents(L"IGuidepostComponent")) {
        auto *help = dynamic_cast<TE::DynHelp::CGuidepostComponent *>(component.get());
        TE::DynHelp::CGuidepostManager *manager = help ? help->GetManager() : nullptr;
        if (!manager)
            continue;
        for (const TE::DynHelp::GuidepostHandlerPtr &handler : manager->GetActiveHandlers()) {
            all.append(QString::fromStdWString(handler->GetClassName()));
            if (handler->FindSymbolAtCaret())
                answering.append(QString::fromStdWString(handler->GetClassName()));
        }
    }
    result[QStringLiteral("handlers")] = answering;
    result[QStringLiteral("active")] = all;
}

TE::DynHelp::CDynHelpSearchCtrl *IndexPanel()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *panel = qobject_cast<TE::DynHelp::CDynHelpSearchCtrl *>(widget))
            return panel;
    }
    return nullptr;
}

// "helpIndex": the "Index" bar. Waits up to "ms" for rows; "filter" picks a filter item
// by its text; "type" types into the "Look for" field (after clearing it); "enter"
// presses Enter in the list. Answers the filter items, the row count, the first "rows"
// rows and the current row's text.
void HelpIndexStep(const QJsonObject &step, QJsonObject &result)
{
    TE::DynHelp::CDynHelpSearchCtrl *panel = IndexPanel();
    result[QStringLiteral("found")] = panel != nullptr;
    if (!panel)
        return;
    QElapsedTimer waited;
    waited.start();
    while (panel->GetList()->model()->rowCount() == 0 && waited.elapsed() < step.value(QStringLiteral("ms")).toInt(0)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    if (step.contains(QStringLiteral("filter"))) {
        const int item = panel->GetFilterBox()->findText(step.value(QStringLiteral("filter")).toString());
        result[QStringLiteral("filtered")] = item >= 0;
        if (item >= 0)
            panel->GetFilterBox()->setCurrentIndex(item);
    }
    if (step.contains(QStringLiteral("type"))) {
        QLineEdit *edit = panel->GetLookFor()->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, step.value(QStringLiteral("type")).toString());
    }
    if (step.value(QStringLiteral("enter")).toBool())
        QTest::keyClick(panel->GetList(), Qt::Key_Return);
    QJsonArray filters;
    for (int i = 0; i < panel->GetFilterBox()->count(); ++i)
        filters.append(panel->GetFilterBox()->itemText(i));
    result[QStringLiteral("filters")] = filters;
    QAbstractItemModel *model = panel->GetList()->model();
    result[QStringLiteral("count")] = model->rowCount();
    QJsonArray rows;
    for (int i = 0; i < model->rowCount() && i < step.value(QStringLiteral("rows")).toInt(0); ++i)
        rows.append(model->index(i, 0).data().toString());
    result[QStringLiteral("rows")] = rows;
    result[QStringLiteral("current")] = panel->GetList()->currentIndex().data().toString();
    QJsonArray looked;
    for (int i = 0; i < panel->GetLookFor()->count(); ++i)
        looked.append(panel->GetLookFor()->itemText(i));
    result[QStringLiteral("lookForItems")] = looked;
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

bool RunHelpStep(IApplication *app, const QString &op, const QJsonObject &step, IDocument *document, QJsonObject &result)
{
    if (op == QLatin1String("recordUrls")) {
        // From here on links are recorded, not opened; "openedUrls" lists them.
        Recorder();
    } else if (op == QLatin1String("openedUrls")) {
        result[QStringLiteral("urls")] = Recorder()->opened;
    } else if (op == QLatin1String("helpBar"))
        HelpBarStep(step, result);
    else if (op == QLatin1String("helpHandlers"))
        HelpHandlersStep(app, result);
    else if (op == QLatin1String("helpIndex"))
        HelpIndexStep(step, result);
    else if (op == QLatin1String("editorMenu"))
        EditorMenuStep(document, result);
    else
        return false;
    return true;
}

#include "ProbeHelp.moc"
