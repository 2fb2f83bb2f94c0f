/*
 * Checks how CTEToolTip picks, sizes, places and closes its popup windows, using real widgets in
 * one process. Most tests call Show with a position, a text, an HTML flag and a kind, then read
 * the result back from GetCurrentWindow, IsVisible and GetKind. Placement is checked apart from
 * any window, by giving CToolTip::Place plain rectangles. Closing is checked by handing events
 * straight to ProcessEvent or to the window, so no real typing or mouse movement is needed.
 */
#include "Components/ToolTip/ToolTipWnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QtTest>

namespace {

// Paints nothing: it reports one fixed size whatever the font and remembers the area of the last
// Draw, so a test can compare what was asked for with what was granted.
class CDrawer : public TE::SDK::ICustomToolTipDrawer
{
public:
    explicit CDrawer(QSize size)
        : m_size(size)
    {}
    void Release() override { delete this; }
    void Draw(QPainter *, const QRect &area) override { drawnArea = area; }
    QSize GetSize(const QFont &) override { return m_size; }

    // Stays a null rectangle until Draw runs, so comparing it with a real area also proves that
    // Draw was called.
    QRect drawnArea;

private:
    QSize m_size;
};

QRect Available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

// QTest runs the private slots in the order declared. A slot ending in _data fills a table, and
// the slot of the same name then runs once for each row.
class tst_tooltipwindows : public QObject
{
    Q_OBJECT

private slots:
    void kindsChooseWindows();
    void htmlBreaksLines_data();
    void htmlBreaksLines();
    void placement_data();
    void placement();
    void showKeepsOnScreen();
    void drawerSizes();
    void wrapsAtHalfScreen();
    void keysCloseWindows();
};

void tst_tooltipwindows::kindsChooseWindows()
{
    CTEToolTip tip;
    QCOMPARE(tip.GetKind(), 0);
    QVERIFY(!tip.IsVisible());
    QVERIFY(!tip.ProcessEvent(nullptr));

    // The last argument is the kind: 2 shows the mouse window, 1 and 3 share the keyboard window,
    // and 0 has a window of its own. The pointers kept here are compared later, so a window that
    // gives way to another must be hidden, not deleted.
    tip.Show(10, 10, L"mouse", false, 2);
    CToolTip *mouse = tip.GetCurrentWindow();
    QVERIFY(mouse && mouse->isVisible());
    QVERIFY(tip.IsVisible());

    tip.Show(10, 10, L"keys", false, 1);
    CToolTip *keyboard = tip.GetCurrentWindow();
    QVERIFY(keyboard != mouse);
    QVERIFY(!mouse->isVisible());   // another kind hides the window shown before
    tip.Show(10, 10, L"keys again", false, 3);
    QCOMPARE(tip.GetCurrentWindow(), keyboard);
    QCOMPARE(tip.GetKind(), 3);

    tip.Show(10, 10, L"block", false, 0);
    QVERIFY(tip.GetCurrentWindow() != keyboard && tip.GetCurrentWindow() != mouse);

    // Kind 5 has no window: nothing shows, the window shown before is left alone.
    tip.Show(10, 10, L"nothing", false, 5);
    QVERIFY(!tip.IsVisible());
    QVERIFY(tip.GetCurrentWindow() == nullptr);
    QCOMPARE(tip.GetKind(), 5);

    // An empty text without a drawer hides the window.
    tip.Show(10, 10, L"mouse", false, 2);
    QVERIFY(tip.IsVisible());
    tip.Show(10, 10, L"", false, 2);
    QVERIFY(!tip.IsVisible());

    tip.Show(10, 10, L"mouse", false, 2);
    tip.Hide();
    QVERIFY(!tip.IsVisible());
    QCOMPARE(tip.GetCurrentWindow(), mouse);   // stays current
}

void tst_tooltipwindows::htmlBreaksLines_data()
{
    QTest::addColumn<bool>("html");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain keeps line feeds") << false << QString("a\nb <i>c</i>");
    QTest::newRow("html breaks lines") << true << QString("a\nb c");
}

void tst_tooltipwindows::htmlBreaksLines()
{
    QFETCH(bool, html);
    QFETCH(QString, shown);
    CTEToolTip tip;
    // The same string goes in for both rows. As plain text the tags stay visible; as HTML they are
    // consumed, yet the line feed must still break the line, where HTML alone would turn it into a
    // space.
    tip.Show(10, 10, L"a\nb <i>c</i>", html, 2);
    QCOMPARE(tip.GetCurrentWindow()->toPlainText(), shown);
}

void tst_tooltipwindows::placement_data()
{
    QTest::addColumn<QPoint>("anchor");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("placed");

    const QRect screen(0, 0, 1000, 800);
    const QRect second(1920, 100, 1000, 800);   // a screen whose origin is not 0
    QTest::newRow("fits") << QPoint(100, 100) << QSize(200, 50) << screen << QPoint(100, 100);
    // 900 + 200 passes the right edge at 1000, so x moves back to 1000 - 200 = 800.
    QTest::newRow("right edge") << QPoint(900, 100) << QSize(200, 50) << screen << QPoint(800, 100);
    // 780 + 50 passes the bottom at 800, so the window goes above: 780 - 50 - 16 - 10 = 704, where
    // 16 is the last argument given to Place and 10 a further gap.
    QTest::newRow("flips above the line")
        << QPoint(100, 780) << QSize(200, 50) << screen << QPoint(100, 780 - 50 - 16 - 10);
    // Below ends at 1100 and above would start at 500 - 600 - 26 = -126, so neither fits and y
    // becomes (800 - 600) / 2 = 100.
    QTest::newRow("centred when above is off the screen")
        << QPoint(100, 500) << QSize(200, 600) << screen << QPoint(100, 100);
    QTest::newRow("second screen, fits")
        << QPoint(2000, 200) << QSize(200, 50) << second << QPoint(2000, 200);
    QTest::newRow("second screen, right edge")
        << QPoint(2850, 200) << QSize(200, 50) << second << QPoint(2720, 200);
    QTest::newRow("second screen, left of it")
        << QPoint(100, 200) << QSize(200, 50) << second << QPoint(1920, 200);
    QTest::newRow("second screen, flips")
        << QPoint(2000, 880) << QSize(200, 50) << second << QPoint(2000, 880 - 50 - 16 - 10);
    // Above would start at 600 - 626 = -26, over this screen's top at 100, so the centre counts
    // from that top: 100 + (800 - 600) / 2 = 200.
    QTest::newRow("second screen, centred")
        << QPoint(2000, 600) << QSize(200, 600) << second << QPoint(2000, 200);
}

void tst_tooltipwindows::placement()
{
    QFETCH(QPoint, anchor);
    QFETCH(QSize, size);
    QFETCH(QRect, available);
    QFETCH(QPoint, placed);
    QCOMPARE(CToolTip::Place(anchor, size, available, 16), placed);
}

void tst_tooltipwindows::showKeepsOnScreen()
{
    CTEToolTip tip;
    const QRect available = Available();
    tip.Show(available.right() - 5, 40, L"a tooltip near the right edge", false, 2);
    const QRect shown = tip.GetCurrentWindow()->geometry();
    // QRect::right() is the last column inside the rectangle, so equal values mean the window
    // touches the edge without crossing it.
    QCOMPARE(shown.right(), available.right());
    QCOMPARE(shown.top(), 40);
}

void tst_tooltipwindows::drawerSizes()
{
    CTEToolTip tip;
    CDrawer drawer(QSize(77, 33));
    tip.SetDrawer(&drawer);
    tip.Show(10, 10, L"", false, 2);
    QVERIFY(tip.IsVisible());
    QCOMPARE(tip.GetCurrentWindow()->size(), QSize(77, 33));
    // grab() renders the widget at once, so Draw has run before the next line without waiting for
    // a paint event.
    tip.GetCurrentWindow()->grab();
    QCOMPARE(drawer.drawnArea, QRect(0, 0, 77, 33));

    CTEToolTip plain;
    plain.Show(10, 10, L"some text", false, 2);
    const QSize textSize = plain.GetCurrentWindow()->size();
    tip.SetDrawer(&drawer);
    tip.Show(10, 10, L"some text", false, 2);
    // With both a text and a drawer the width stays that of the text, and the drawer adds its 33
    // pixels of height.
    QCOMPARE(tip.GetCurrentWindow()->size(), textSize + QSize(0, 33));

    // Hide drops the drawer: the next text shows without it.
    tip.Hide();
    tip.Show(10, 10, L"some text", false, 2);
    QCOMPARE(tip.GetCurrentWindow()->size(), textSize);
}

void tst_tooltipwindows::wrapsAtHalfScreen()
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    CTEToolTip tip;
    // One word of 2000 letters has no space to break at, so the window must also wrap inside a
    // word to stay within half the screen.
    tip.Show(0, 0, std::wstring(2000, L'w'), false, 2);
    const QFontMetrics metrics(tip.GetCurrentWindow()->font());
    const QSize wrapped = tip.GetCurrentWindow()->size();
    QVERIFY2(wrapped.width() <= qRound(screen.width() * 0.5) + metrics.horizontalAdvance('A'),
             qPrintable(QString::number(wrapped.width())));
    QVERIFY(wrapped.height() > 2 * metrics.height());   // several lines

    std::wstring tall;
    for (int i = 0; i < 400; ++i)
        tall += L"line\n";
    tip.Show(0, 0, tall, false, 2);
    QVERIFY(tip.GetCurrentWindow()->height() <= int(0.8 * Available().height()));
}

void tst_tooltipwindows::keysCloseWindows()
{
    QLineEdit owner;
    owner.show();
    QApplication::setActiveWindow(&owner);
    owner.setFocus();
    // ProcessEvent closes the window when the owner lacks focus, so the checks below mean nothing
    // until the focus has really arrived.
    QVERIFY(QTest::qWaitFor([&owner] { return owner.hasFocus(); }, 5000));

    CTEToolTip tip;
    tip.SetParentWidget(&owner);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");

    tip.Show(10, 10, L"keys", false, 1);
    QVERIFY(!tip.ProcessEvent(&letter));   // other keys pass and keep it open
    QVERIFY(tip.IsVisible());
    QVERIFY(tip.ProcessEvent(&escape));   // consumed
    QVERIFY(!tip.IsVisible());

    tip.Show(10, 10, L"mouse", false, 2);
    QVERIFY(!tip.ProcessEvent(&letter));   // closes, not consumed
    QVERIFY(!tip.IsVisible());
    tip.Show(10, 10, L"mouse", false, 2);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QVERIFY(!tip.ProcessEvent(&press));
    QVERIFY(!tip.IsVisible());

    // The mouse moving onto the mouse window closes it; the keyboard window stays.
    tip.Show(10, 10, L"mouse", false, 2);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(tip.GetCurrentWindow(), &enter);
    QVERIFY(!tip.IsVisible());
    tip.Show(10, 10, L"keys", false, 1);
    QCoreApplication::sendEvent(tip.GetCurrentWindow(), &enter);
    QVERIFY(tip.IsVisible());

    // Without the owner's focus any event closes the window.
    tip.Show(10, 10, L"keys", false, 1);
    // The letter that left the keyboard window open above now closes it; only the owner's focus
    // has changed.
    owner.clearFocus();
    QVERIFY(!tip.ProcessEvent(&letter));
    QVERIFY(!tip.IsVisible());
}

int main(int argc, char **argv)
{
    // Has to come before the QApplication is built, since Qt reads it while starting; fonts then
    // scale for 96 DPI whatever the display reports.
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    tst_tooltipwindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tooltipwindows.moc"
