/*
 * Drives popups, an image grid and a popup button made by the control service through real window
 * activation, mouse clicks and key events. Most tests create their controls, connect lambdas to
 * the close, click or open signals, show the windows, and then compare visibility and signal
 * counts. Activation comes from the window system with a delay, so a test waits for a window to
 * become active before it takes the next step. A plain top-level window plays the part of the rest
 * of the desktop and takes the focus away.
 */
#include "Controls/ControlService.h"
#include "Controls/ImageGrid.h"
#include "Controls/PopupWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QtTest>

#include <memory>
#include <vector>

using Controls::CPopupWindow;
using Controls::CPopupWndCtrl;
using Controls::IPopupWindow;

namespace {

struct ReleaseControl
{
    // Controls go back through Release instead of delete. unique_ptr calls this for non-null
    // pointers alone, and locals end in reverse order, so a popup declared after its parent is
    // released first.
    template <class T> void operator()(T *control) const { control->Release(); }
};
template <class T> using Owned = std::unique_ptr<T, ReleaseControl>;

// Another top-level window that takes the focus away from the popups.
class COther : public QWidget
{
public:
    COther()
    {
        setGeometry(600, 600, 200, 100);
        show();
    }
    void Activate()
    {
        activateWindow();
        raise();
    }
};

bool WaitActive(QWidget *window)
{
    // Runs the event loop until the window is active and gives up with false after 5000 ms. Calls
    // sit inside QVERIFY, so a timeout ends the test.
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 5000);
}

} // namespace

// Qt Test runs the private slots as tests; the slot ending in _data supplies the rows for its
// namesake.
class tst_popups : public QObject
{
    Q_OBJECT

private slots:
    void focusLossClosesOnlyActivated_data();
    void focusLossClosesOnlyActivated();
    void cascadeClosesInnermostFirst();
    void secondChildHidesFirst();
    void rightClickRaisesNothing();
    void keysReachAttachedGrid();
    void buttonOpensPopupOnce();
    void arrowCorners();

private:
    Controls::CControlService m_service;
};

void tst_popups::focusLossClosesOnlyActivated_data()
{
    QTest::addColumn<bool>("activate");
    QTest::newRow("with activation") << true;
    QTest::newRow("without activation") << false;
}

void tst_popups::focusLossClosesOnlyActivated()
{
    QFETCH(bool, activate);
    COther other;
    other.Activate();
    QVERIFY(WaitActive(&other));

    Owned<IPopupWindow> popup(m_service.CreatePopupWindow(nullptr));
    int closed = 0;
    // A failed QCOMPARE here leaves the lambda alone, not the test, though the test is still
    // marked as failed.
    popup->sigClosed.connect([&closed, &popup](IPopupWindow *which) {
        QCOMPARE(which, popup.get());
        ++closed;
    });
    popup->Show(nullptr, QRect(100, 100, 120, 80), activate);
    QVERIFY(popup->GetWidget()->isVisible());
    if (activate)
        QVERIFY(WaitActive(popup->GetWidget()));

    other.Activate();
    QVERIFY(WaitActive(&other));
    // The row without activation expects that nothing happens, and there is no event to wait for.
    // The pause gives a wrong or late close time to show up before the checks.
    QTest::qWait(100);
    QCOMPARE(popup->GetWidget()->isVisible(), !activate);
    QCOMPARE(closed, activate ? 1 : 0);
}

void tst_popups::cascadeClosesInnermostFirst()
{
    COther other;
    Owned<IPopupWindow> outer(m_service.CreatePopupWindow(nullptr));
    // The inner popup gets the outer one's widget as parent here, and SetChild below links them in
    // the other direction too.
    Owned<IPopupWindow> inner(m_service.CreatePopupWindow(outer->GetWidget()));
    std::vector<IPopupWindow *> order;
    outer->sigClosed.connect([&order](IPopupWindow *which) { order.push_back(which); });
    inner->sigClosed.connect([&order](IPopupWindow *which) { order.push_back(which); });

    outer->Show(nullptr, QRect(100, 100, 120, 80), true);
    QVERIFY(WaitActive(outer->GetWidget()));
    outer->SetChild(inner.get());
    inner->Show(nullptr, QRect(220, 100, 120, 80), true);
    QVERIFY(WaitActive(inner->GetWidget()));
    QVERIFY(outer->GetWidget()->isVisible());   // the focus went into its own child

    other.Activate();
    QVERIFY(WaitActive(&other));
    QTest::qWait(100);
    // One loss of focus closes both, child before parent, with one signal each. A repeated signal
    // would make the list longer and fail as well.
    QCOMPARE(order, (std::vector<IPopupWindow *>{inner.get(), outer.get()}));
    QVERIFY(!inner->GetWidget()->isVisible());
    QVERIFY(!outer->GetWidget()->isVisible());
}

void tst_popups::secondChildHidesFirst()
{
    Owned<IPopupWindow> parent(m_service.CreatePopupWindow(nullptr));
    Owned<IPopupWindow> first(m_service.CreateNoFocusPopupWindow(nullptr));
    Owned<IPopupWindow> second(m_service.CreatePopupWindow(parent->GetWidget()));
    int closed = 0;
    parent->sigClosed.connect([&closed](IPopupWindow *) { ++closed; });

    parent->Show(nullptr, QRect(100, 100, 120, 80), true);
    QVERIFY(WaitActive(parent->GetWidget()));
    parent->SetChild(first.get());
    first->Show(nullptr, QRect(220, 100, 50, 50), false);
    // Replacing the child hides the previous one at once, before the new one is shown.
    parent->SetChild(second.get());
    QVERIFY(!first->GetWidget()->isVisible());
    second->Show(nullptr, QRect(220, 100, 50, 50), true);
    QVERIFY(WaitActive(second->GetWidget()));

    // Raised by hand to imitate a signal that arrives after the child was replaced. The parent
    // must react to its present child alone, or it would close here.
    first->sigClosed(first.get());   // a late close of the earlier child
    QVERIFY(parent->GetWidget()->isVisible());
    QCOMPARE(closed, 0);

    // A caller's Hide raises nothing and hides the child too.
    parent->Hide();
    QVERIFY(!second->GetWidget()->isVisible());
    QTest::qWait(50);
    QCOMPARE(closed, 0);
}

void tst_popups::rightClickRaisesNothing()
{
    Owned<IPopupWindow> popup(m_service.CreateNoFocusPopupWindow(nullptr));
    int clicks = 0;
    popup->sigClick.connect([&clicks] { ++clicks; });
    popup->Show(nullptr, QRect(100, 100, 120, 80), false);
    // The right click goes first, so a count of 1 after the left click belongs to the left one.
    QTest::mouseClick(popup->GetWidget(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(clicks, 0);
    QTest::mouseClick(popup->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(clicks, 1);
}

void tst_popups::keysReachAttachedGrid()
{
    Owned<IPopupWindow> popup(m_service.CreatePopupWindow(nullptr));
    auto *grid = static_cast<Controls::CImageGrid *>(m_service.CreateImageGrid());
    struct CItem : Controls::IImageGridItem
    {
        void Draw(QPainter *, const QRect &) override {}
        void Activate() override {}
        std::wstring GetText() override { return L"&lt;"; }
        bool HasToolTip() override { return false; }
    };
    for (int i = 0; i < 6; ++i)
        grid->InsertItem(new CItem, -1);
    // The key events below are sent to the popup's widget, so the grid can react only through this
    // link.
    grid->AttachKeySource(popup.get());
    popup->Show(nullptr, QRect(100, 100, 120, 80), true);
    grid->Show(popup->GetWidget(), QRect(0, 0, 100, 60));
    QVERIFY(WaitActive(popup->GetWidget()));
    QTest::keyClick(popup->GetWidget(), Qt::Key_Right);
    QCOMPARE(grid->GetHovered(), 0);
    QTest::keyClick(popup->GetWidget(), Qt::Key_Down);
    // Right moves from no hovered item to item 0. Down then lands on 4, which means four items to
    // a row at this width.
    QCOMPARE(grid->GetHovered(), 4);
    grid->Release();
}

void tst_popups::buttonOpensPopupOnce()
{
    QWidget parent;
    parent.setGeometry(50, 50, 300, 100);
    parent.show();
    parent.activateWindow();
    QVERIFY(WaitActive(&parent));
    Owned<IPopupWindow> popup(m_service.CreatePopupWindow(nullptr));
    Owned<Controls::IPopupWndController> button(m_service.CreatePopupWndController());
    int before = 0;
    int after = 0;
    button->sigBeforePopup.connect([&before] { ++before; });
    button->sigAfterPopup.connect([&after, &before, &popup] {
        QVERIFY(popup->GetWidget()->isVisible());
        // The before signal must come first in each opening: the first time before is 1 and after
        // still 0, the second time 2 and 1.
        QCOMPARE(before, after + 1);
        ++after;
    });
    // The first rectangle places the button in its parent. The last one is the popup's geometry,
    // compared again further down.
    button->Show(&parent, QRect(0, 0, 120, 24), L"More", popup.get(), nullptr, QRect(60, 200, 90, 70));
    auto *widget = static_cast<CPopupWndCtrl *>(button.get());
    QCOMPARE(widget->objectName(), QString("CPopupWndCtrl"));

    // A hand-made Enter event opens the popup without moving the real pointer, which would depend
    // on the desktop.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(widget, &enter);
    QVERIFY(widget->IsHovered());
    QVERIFY(WaitActive(popup->GetWidget()));
    QCOMPARE(popup->GetWidget()->geometry(), QRect(60, 200, 90, 70));
    QCOMPARE(after, 1);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &leave);
    QVERIFY(!widget->IsHovered());
    QVERIFY(popup->GetWidget()->isVisible());   // the popup closes by its own rules
    QCoreApplication::sendEvent(widget, &enter);
    QCOMPARE(before, 1);   // already open: not opened again
    QCOMPARE(after, 1);

    button->HidePopup();
    QVERIFY(!popup->GetWidget()->isVisible());
    // Leave comes before Enter so that the button sees a fresh hover. The popup is hidden by now,
    // and the same event that did nothing above opens it again.
    QCoreApplication::sendEvent(widget, &leave);
    QCoreApplication::sendEvent(widget, &enter);
    QCOMPARE(before, 2);
}

void tst_popups::arrowCorners()
{
    // At scale 2 the tip lies 8 left of the right edge, the back 14, and the arms reach 6 up and
    // down. At 1.5 these become 6, 10.5 and 4.5, and the expected points have the fractions of the
    // coordinates dropped: 189.5 gives 189, 5.5 gives 5 and 14.5 gives 14.
    QCOMPARE(CPopupWndCtrl::Arrow(200, 10, 2.0f),
             QPolygon({QPoint(186, 4), QPoint(192, 10), QPoint(186, 16)}));
    QCOMPARE(CPopupWndCtrl::Arrow(200, 10, 1.5f),
             QPolygon({QPoint(189, 5), QPoint(194, 10), QPoint(189, 14)}));
}

QTEST_MAIN(tst_popups)
#include "tst_popups.moc"
