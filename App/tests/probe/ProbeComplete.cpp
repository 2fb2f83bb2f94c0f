/*
 * Drives code completion and function tooltips in the running program and writes what it finds
 * into a JSON result. One step types keys, lets the event loop run and then reads the visible list
 * and tooltip windows; another adds a tooltip handler to the parsed document or removes one; a
 * third questions completion handlers directly, without any window. The added handlers and the
 * completion step share a call log, which the handlers append to and the completion step reports
 * and empties.
 */
#include "ProbeComplete.h"

#include "Interface/IACManager.h"
#include "Interface/IApplication.h"
#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IParserComponent.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IMainFrame.h"
#include "Interface/IToolTipManager.h"
#include "Interface/IViewEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTextEdit>
#include <QThread>

#include <boost/make_shared.hpp>

namespace {

// One list for the whole process, so the calls of several handlers stand in the order they came.
// Whatever is logged after RunCompleteStep has cleared it appears in the report of the next such
// step.
QStringList &FunctionTipLog()
{
    static QStringList log;
    return log;
}

// Answers with fixed values taken from the step's JSON and logs calls as "name.method": a handler
// named "a" logs "a.Prepare". GetOwnerNames and GetName leave no entry in the log. A step without
// "prepare" gives a handler that declines, since the missing value reads as false.
class CProbeFunctionTipHandler final : public TE::SyntaxParser::IFunctionToolTipHandler
{
public:
    CProbeFunctionTipHandler(TE::SDK::IApplication *app, const QJsonObject &step)
        : m_pApp(app)
        , m_name(step.value(QStringLiteral("name")).toString())
        , m_text(step.value(QStringLiteral("text")).toString())
        , m_bPrepare(step.value(QStringLiteral("prepare")).toBool())
    {}
    bool PrepareByName(const std::wstring &, const std::wstring &) override
    {
        Log(QStringLiteral("PrepareByName"));
        return m_bPrepare;
    }
    bool Prepare(int, int, bool) override
    {
        Log(QStringLiteral("Prepare"));
        return m_bPrepare;
    }
    std::vector<std::wstring> GetOwnerNames(const TE::CTextPoint &) override { return {}; }
    std::wstring GetText() override
    {
        Log(QStringLiteral("GetText"));
        return m_text.toStdWString();
    }
    // The view is looked up at the time of the call, not kept from construction, so a view must be
    // active whenever the start position or the hot range is asked for.
    TE::Editor::CViewIterator GetStartPos() override
    {
        Log(QStringLiteral("GetStartPos"));
        return m_pApp->GetActiveViewEdit()->GetViewBuffer()->CreateIterator();
    }
    TE::Editor::CViewTextRange GetHotRange() override
    {
        Log(QStringLiteral("GetHotRange"));
        return TE::Editor::CViewTextRange(m_pApp->GetActiveViewEdit()->GetViewBuffer()->CreateIterator());
    }
    std::wstring GetName() override { return m_name.toStdWString(); }

private:
    void Log(const QString &call) { FunctionTipLog().append(m_name + QLatin1Char('.') + call); }

    TE::SDK::IApplication *m_pApp;
    QString m_name;
    QString m_text;
    bool m_bPrepare;
};

// The list is its own top-level window and is found by object name. A hidden one counts as absent,
// so null means that no list is shown.
QListWidget *CompletionList()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("CompletionList") && window->isVisible())
            return qobject_cast<QListWidget *>(window);
    }
    return nullptr;
}

// An empty result stands both for no visible pane and for a pane without text. The cast relies on
// the window of that name being a QLabel.
QString CompletionTip()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("CompletionTip") && window->isVisible())
            return static_cast<QLabel *>(window)->text();
    }
    return QString();
}

} // namespace

void RunCompleteStep(TE::SDK::IApplication *app, QWidget *view, const QJsonObject &step,
                     TE::SDK::IDocument *document, QJsonObject &result)
{
    if (view) {
        for (const QJsonValue &value : step.value(QStringLiteral("keys")).toArray()) {
            const QKeySequence sequence(value.toString());
            if (sequence.isEmpty())
                continue;
            // A key and its modifiers share one integer, which the mask takes apart: "Ctrl+Space"
            // becomes Key_Space with ControlModifier. Only the first chord of a sequence is typed,
            // so further chords need their own entries in "keys".
            const int combined = sequence[0];
            QTest::keyClick(view, Qt::Key(combined & ~Qt::KeyboardModifierMask),
                            Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
        }
    }
    const QString until = step.value(QStringLiteral("until")).toString();
    QElapsedTimer waited;
    waited.start();
    // Without "until" nothing ends the wait early, and it lasts the full 300 ms unless "ms" says
    // otherwise. With "list" or "noList" the default of 5000 ms is only an upper limit.
    while (waited.elapsed() < step.value(QStringLiteral("ms")).toInt(until.isEmpty() ? 300 : 5000)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if ((until == QLatin1String("list") && CompletionList()) || (until == QLatin1String("noList") && !CompletionList()))
            break;
        QThread::msleep(5);
    }
    QCoreApplication::processEvents();
    // Looked up again after the last events, because handling them can show or hide the list.
    QListWidget *list = CompletionList();
    result[QStringLiteral("listVisible")] = list != nullptr;
    QJsonArray entries;
    if (list) {
        for (int i = 0; i < list->count(); ++i)
            entries.append(list->item(i)->text());
        result[QStringLiteral("selected")] = list->currentRow();
    }
    // Written even without a list, as an empty array, while "selected" is present only when a list
    // was shown. Entries and pane are recorded before "choose" acts, so they describe the list as
    // it was offered.
    result[QStringLiteral("entries")] = entries;
    result[QStringLiteral("pane")] = CompletionTip();
    // "choose": the entry of that text is picked as the user does, the arrow keys in the
    // view moving the selection onto it, then Enter.
    const QString choose = step.value(QStringLiteral("choose")).toString();
    if (list && view && !choose.isEmpty()) {
        int row = -1;
        for (int i = 0; i < list->count() && row < 0; ++i) {
            if (list->item(i)->text() == choose)
                row = i;
        }
        // The limit on key presses ends the loop if the selection never arrives. Starting with no
        // current row (-1) in a list of 3, row 2 takes three presses at one row each, within the
        // limit of 4.
        for (int moves = 0; row >= 0 && list->currentRow() != row && moves < list->count() + 1; ++moves) {
            QTest::keyClick(view, list->currentRow() < row ? Qt::Key_Down : Qt::Key_Up);
            QCoreApplication::processEvents();
        }
        // Enter is pressed only when the selection has reached the wanted entry, as it would
        // otherwise pick another one. A text that is not in the list leaves row at -1 and "chosen"
        // false.
        const bool onIt = row >= 0 && list->currentRow() == row;
        if (onIt) {
            QTest::keyClick(view, Qt::Key_Return);
            QElapsedTimer closing;
            closing.start();
            // Waits for the list to close, for at most 5 seconds, so that the text and caret read
            // further down come after the choice was handled.
            while (CompletionList() && closing.elapsed() < 5000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                QThread::msleep(5);
            }
        }
        result[QStringLiteral("chosen")] = onIt;
    }
    result[QStringLiteral("tipVisible")] = app->GetMainFrame()->GetToolTipManager()->IsToolTipVisible();
    QJsonArray tips;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *tip = qobject_cast<QTextEdit *>(window);
        // The class is checked by its name through Qt's meta-object system, which needs no header
        // of that class here.
        if (tip && window->inherits("CToolTip") && window->isVisible())
            tips.append(QJsonObject{{QStringLiteral("text"), tip->toPlainText()}, {QStringLiteral("html"), tip->toHtml()}});
    }
    result[QStringLiteral("tips")] = tips;
    result[QStringLiteral("ftLog")] = QJsonArray::fromStringList(FunctionTipLog());
    FunctionTipLog().clear();
    auto *standard = dynamic_cast<TE::SDK::IStandartDocument *>(document);
    // "text" is left out when the document is not a standard one, and "caret" also when its active
    // view has no edit view.
    if (standard)
        result[QStringLiteral("text")] = QString::fromStdWString(standard->GetBuffer()->GetText(L"\n"));
    auto *standardView = standard ? dynamic_cast<TE::SDK::IStandartView *>(standard->GetActiveView()) : nullptr;
    if (standardView && standardView->GetViewEdit()) {
        const TE::CTextPoint caret = standardView->GetViewEdit()->GetPositioning()->GetCaret()->GetDocCaret();
        result[QStringLiteral("caret")] = QJsonArray{caret.x, caret.y};
    }
}

void AddFunctionTipHandler(TE::SDK::IApplication *app, const QJsonObject &step, TE::SDK::IDocument *document,
                           QJsonObject &result)
{
    auto parser = boost::dynamic_pointer_cast<TE::SyntaxParser::IParserComponent>(app->GetComponent(L"IParserComponent"));
    auto *standard = dynamic_cast<TE::SDK::IStandartDocument *>(document);
    TE::SyntaxParser::GRDocumentPtr parsed
        = parser && standard ? parser->GetDocManager()->FindDocument(standard) : TE::SyntaxParser::GRDocumentPtr();
    bool added = false;
    if (parsed) {
        // Runs over each component found under that name; those that are not tooltip managers are
        // passed over.
        for (const auto &component : parsed->GetComponents(L"IFunctionHelpTTManager")) {
            if (auto *manager = dynamic_cast<TE::SyntaxParser::IFunctionHelpTTManager *>(component.get())) {
                if (step.value(QStringLiteral("remove")).toBool())
                    manager->RemoveHandler(step.value(QStringLiteral("name")).toString().toStdWString());
                else
                    manager->AddHandler(boost::make_shared<CProbeFunctionTipHandler>(app, step));
                // Set after a removal too: "added" tells that a manager was reached, not which of
                // the two changes was made.
                added = true;
            }
        }
    }
    result[QStringLiteral("added")] = added;
}

void RunHandlerItemsStep(TE::SDK::IApplication *app, const QJsonObject &step, TE::SDK::IDocument *document,
                         QJsonObject &result)
{
    auto *standard = dynamic_cast<TE::SDK::IStandartDocument *>(document);
    auto parser = app->GetComponentAs<TE::SyntaxParser::IParserComponent>(L"IParserComponent");
    TE::SyntaxParser::GRDocumentPtr parsed = standard && parser ? parser->GetDocManager()->FindDocument(standard) : nullptr;
    // Nothing is written in this case, so a result without "handlers" means no parsed document,
    // while "handlers" 0 means that no handler has the name.
    if (!parsed)
        return;
    parsed->Refresh(true);
    auto manager = boost::dynamic_pointer_cast<TE::SyntaxParser::IACManager>(parsed->GetComponent(L"IACManager"));
    const std::wstring name = step.value(QStringLiteral("name")).toString().toStdWString();
    int count = 0;
    for (const TE::SyntaxParser::ACHandlerPtr &handler : manager->GetHandlers()) {
        if (handler->GetName() != name)
            continue;
        // When several handlers share the name, each overwrites the items of the one before, so
        // the last one's remain and the count reveals the others.
        ++count;
        const int column = step.value(QStringLiteral("column")).toInt();
        const int line = step.value(QStringLiteral("line")).toInt();
        const bool filled = handler->FillItems(column, line);
        result[QStringLiteral("filled")] = filled;
        TE::SyntaxParser::ACItems items;
        // Items are requested only after FillItems has said yes; otherwise the three arrays stay
        // empty.
        if (filled)
            handler->GetItems(items, column, line);
        QJsonArray texts;
        QJsonArray tips;
        QJsonArray equal;
        for (const TE::SyntaxParser::ACItemPtr &item : items) {
            texts.append(QString::fromStdWString(item->GetText()));
            tips.append(QString::fromStdWString(item->GetToolTip()));
            QJsonArray same;
            // Each item is compared with the whole list, itself included. If the first and third
            // of three items are equal, the rows are [0,2], [1] and [0,2].
            for (size_t j = 0; j < items.size(); ++j) {
                if (item->IsEqual(items[j]))
                    same.append(int(j));
            }
            equal.append(same);
        }
        result[QStringLiteral("items")] = texts;
        result[QStringLiteral("tooltips")] = tips;
        result[QStringLiteral("equal")] = equal;
    }
    result[QStringLiteral("handlers")] = count;
}

