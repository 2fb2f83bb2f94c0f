/*
 * Checks the order in which CToolTipManager asks its handlers, which of them a restricted search
 * may use, who releases custom drawers, and tooltips shown directly at a position. CHandler logs
 * its name whenever it is asked and gives a fixed answer, so the log shows how far a search went.
 * CDrawer counts its releases in a variable of the test. The managers are made without a view, so
 * the built-in handlers answer nothing and the test's own handlers decide each search.
 */
#include "Components/ToolTip/CSSToolTip.h"
#include "Components/ToolTip/ImageToolTip.h"
#include "Components/ToolTip/ToolTipManager.h"
#include "Components/ToolTip/ToolTipWnd.h"
#include "Components/ToolTip/ValueToolTips.h"

#include <boost/make_shared.hpp>

#include <QtTest>

namespace {

class CHandler : public TE::SDK::IToolTipHandler
{
public:
    // The log is not owned and has to exist for as long as the handler may be asked.
    CHandler(QString name, int priority, bool answer, QStringList *log)
        : m_sName(std::move(name))
        , m_nPriority(priority)
        , m_bAnswer(answer)
        , m_pLog(log)
    {}
    // Logs before answering, so handlers that refuse show up too. The position plays no part.
    bool CheckPosition(int, int) override
    {
        m_pLog->append(m_sName);
        return m_bAnswer;
    }
    bool HasKeyboardToolTip() override { return false; }
    // Returns the name, which is how the tests recognise the handler a search found.
    std::wstring GetText() override { return m_sName.toStdWString(); }
    TE::CTextPoint GetTextPosition() override { return {}; }
    QPoint GetScreenPos() override { return {}; }
    int GetPriority() override { return m_nPriority; }
    bool IsHtml() override { return false; }
    QRect GetHotRect() override { return {}; }

private:
    QString m_sName;
    int m_nPriority;
    bool m_bAnswer;
    QStringList *m_pLog;
};

class CDrawer : public TE::SDK::ICustomToolTipDrawer
{
public:
    CDrawer(QSize size, int *released)
        : m_size(size)
        , m_pReleased(released)
    {}
    void Release() override
    {
        // The count lives outside the object, so it can be read after the delete. A drawer must
        // come from new, and its pointer is dead after this call.
        ++*m_pReleased;
        delete this;
    }
    void Draw(QPainter *, const QRect &) override {}
    QSize GetSize(const QFont &) override { return m_size; }

private:
    QSize m_size;
    int *m_pReleased;
};

// The built-in handlers by kind, the test's own by the text they give.
QString KindOf(const CToolTipManager::HandlerPtr &handler)
{
    // A cast to the wrong type gives an empty pointer, so each test falls through to the next one.
    if (boost::dynamic_pointer_cast<CCSSTTHandler>(handler))
        return QStringLiteral("css");
    if (boost::dynamic_pointer_cast<CSpecSymbolTTHandler>(handler))
        return QStringLiteral("symbol");
    if (boost::dynamic_pointer_cast<CColorTTHandler>(handler))
        return QStringLiteral("colour");
    if (boost::dynamic_pointer_cast<CImageTTHandler>(handler))
        return QStringLiteral("image");
    return QString::fromStdWString(handler->GetText());
}

QStringList KindsOf(const CToolTipManager &manager)
{
    // Keeps the order of the manager's list, which is what the tests compare.
    QStringList kinds;
    for (const CToolTipManager::HandlerPtr &handler : manager.GetHandlers())
        kinds << KindOf(handler);
    return kinds;
}

} // namespace

class tst_tooltipmanager : public QObject
{
    Q_OBJECT

private slots:
    void priorityOrder();
    void builtInHandlersOrder();
    void onlyWhenOffList();
    void removeTakesFirstEntry();
    void firstDrawerStays();
    void directTooltips();
};

void tst_tooltipmanager::priorityOrder()
{
    QStringList log;
    CToolTipManager manager(nullptr);
    manager.AddHandler(boost::make_shared<CHandler>("image", -1, true, &log), false);
    manager.AddHandler(boost::make_shared<CHandler>("symbol", 0, false, &log), false);
    manager.AddHandler(boost::make_shared<CHandler>("colour", 0, false, &log), false);
    manager.AddHandler(boost::make_shared<CHandler>("css", 50, false, &log), false);
    manager.AddHandler(boost::make_shared<CHandler>("block", 10, false, &log), false);
    // Only "image" answers, so the search has to pass all five. Added as -1, 0, 0, 50, 10, they
    // are asked as 50, 10, 0, 0, -1, and the two with priority 0 keep the order in which they were
    // added.
    TE::SDK::IToolTipHandler *found = manager.FindHandler(1, 1, false);
    QVERIFY(found);
    QCOMPARE(QString::fromStdWString(found->GetText()), QString("image"));
    QCOMPARE(log, (QStringList{"css", "block", "symbol", "colour", "image"}));
}

void tst_tooltipmanager::builtInHandlersOrder()
{
    // The character reference and the colour handler share priority 0: the one made
    // first is asked first, so at a text both could explain the character's tooltip shows.
    CToolTipManager manager(nullptr);
    QCOMPARE(KindsOf(manager), (QStringList{"css", "symbol", "colour", "image"}));

    // A view's collapsed-block handler (10) goes between the CSS rule handler and the
    // value handlers; a later handler of priority 0 after the built-in ones of that
    // priority, and one above 50 before them all.
    QStringList log;
    manager.AddHandler(boost::make_shared<CHandler>("block", 10, false, &log), false);
    manager.AddHandler(boost::make_shared<CHandler>("late", 0, true, &log), false);
    manager.AddHandler(boost::make_shared<CHandler>("first", 60, false, &log), false);
    QCOMPARE(KindsOf(manager), (QStringList{"first", "css", "block", "symbol", "colour", "late", "image"}));
    // Without a view the built-in handlers answer nothing; the search walks the list.
    TE::SDK::IToolTipHandler *found = manager.FindHandler(1, 1, false);
    QVERIFY(found);
    QCOMPARE(QString::fromStdWString(found->GetText()), QString("late"));
    // The search stops at "late", the first one to answer. The built-in handlers before it were
    // asked as well but do not write to this log.
    QCOMPARE(log, (QStringList{"first", "block", "late"}));
}

void tst_tooltipmanager::onlyWhenOffList()
{
    QStringList log;
    CToolTipManager manager(nullptr);
    manager.AddHandler(boost::make_shared<CHandler>("always", 5, true, &log), false);
    // With true, only handlers added with true as their last argument count. "always" is passed
    // over without being asked, so the log stays empty.
    QVERIFY(!manager.FindHandler(1, 1, true));
    QVERIFY(log.isEmpty());
    manager.AddHandler(boost::make_shared<CHandler>("off too", 0, true, &log), true);
    QCOMPARE(QString::fromStdWString(manager.FindHandler(1, 1, true)->GetText()), QString("off too"));
    // With false both handlers take part, and priority 5 comes before 0.
    QCOMPARE(QString::fromStdWString(manager.FindHandler(1, 1, false)->GetText()), QString("always"));
}

void tst_tooltipmanager::removeTakesFirstEntry()
{
    QStringList log;
    CToolTipManager manager(nullptr);
    auto twice = boost::make_shared<CHandler>("twice", 0, false, &log);
    manager.AddHandler(twice, true);
    manager.AddHandler(twice, false);   // no duplicate check: asked twice
    manager.FindHandler(1, 1, false);
    QCOMPARE(log, (QStringList{"twice", "twice"}));
    log.clear();
    // Takes out the entry added first, the one with true. The search with false then asks the
    // remaining entry once and the search with true asks nobody, which makes one log line.
    manager.RemoveHandler(twice);
    manager.FindHandler(1, 1, false);
    manager.FindHandler(1, 1, true);
    QCOMPARE(log, QStringList{"twice"});
}

void tst_tooltipmanager::firstDrawerStays()
{
    // Declared outside the block because the manager's destructor still releases a drawer that
    // writes to it.
    int released = 0;
    {
        CToolTipManager manager(nullptr);
        QStringList log;
        auto handler = boost::make_shared<CHandler>("drawn", 0, true, &log);
        manager.AddHandler(handler, false);
        // The manager takes the drawer over. When the handler already has one, as in the next
        // call, the new drawer is released at once and the first stays.
        manager.SetDrawer(handler, new CDrawer(QSize(40, 20), &released));
        manager.SetDrawer(handler, new CDrawer(QSize(90, 90), &released));
        QCOMPARE(released, 1);   // the second one is not kept
        manager.RemoveHandler(handler);
        QCOMPARE(released, 1);   // the drawer stays with the manager
    }
    // Leaving the block destroyed the manager, which released the drawer it had kept: 1 + 1 = 2.
    QCOMPARE(released, 2);
}

void tst_tooltipmanager::directTooltips()
{
    int released = 0;
    CToolTipManager manager(nullptr);
    // The last argument is the kind that GetKind reports. Kind 2 gives a visible window, while
    // kind 7 further down shows none and is still reported.
    manager.ShowToolTip(L"plain", false, 10, 10, 2);
    QVERIFY(manager.IsToolTipVisible());
    QCOMPARE(manager.GetToolTip()->GetCurrentWindow()->toPlainText(), QString("plain"));

    // Passed to ShowToolTip, the drawer stays with the caller, unlike one given to SetDrawer. It
    // must outlive its use, so the test releases it only at the end, after the tooltip is hidden.
    CDrawer *drawer = new CDrawer(QSize(40, 20), &released);
    manager.ShowToolTip(L"", false, drawer, 10, 10, 2);
    QVERIFY(manager.IsToolTipVisible());
    // The window takes its size from the drawer's GetSize.
    QCOMPARE(manager.GetToolTip()->GetCurrentWindow()->size(), QSize(40, 20));

    manager.ShowToolTip(L"nowhere", false, 10, 10, 7);
    QVERIFY(!manager.IsToolTipVisible());
    QCOMPARE(manager.GetToolTip()->GetKind(), 7);
    // Nothing is visible any more at this point; hiding again must be harmless.
    manager.HideToolTip();
    QVERIFY(!manager.IsToolTipVisible());
    drawer->Release();
}

int main(int argc, char **argv)
{
    // Has to come before the application object, since Qt reads it while starting up. It fixes the
    // font resolution, so text sizes do not depend on the screen.
    qputenv("QT_FONT_DPI", "96");
    // The tooltip windows are widgets, so a full QApplication is needed here and a core
    // application would not do.
    QApplication app(argc, argv);
    tst_tooltipmanager test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tooltipmanager.moc"
