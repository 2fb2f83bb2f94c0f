// The splash window and the about dialog: size and picture by screen scale, the links'
// press, drag and release, the hover cursor, the quit button of the splash window and
// the OK button of the about dialog.

#include "App/App/SplashDlg.h"
#include "App/App/TERegistryManager.h"
#include "App/tests/TestApp.h"

#include "TesselVersion.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <malloc.h>

#include <memory>

namespace {

// Stands in for the desktop's URL handler.
class CUrlRecorder : public QObject
{
    Q_OBJECT

public:
    QStringList m_urls;

public slots:
    // Qt calls this by name with one QUrl, so the slot's name and argument must match the "Open"
    // registered in initTestCase.
    void Open(const QUrl &url) { m_urls << url.toString(); }
};

// button is the one that causes the event, held the set of buttons down after it: a press has the
// left button in both, a release has it in button alone, and a move has no causing button.
// sendEvent returns after the widget has handled the event, so a test can check states at once.
void SendMouse(
    QWidget &widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

void Press(QWidget &widget, QPoint at)
{
    SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}

void DragTo(QWidget &widget, QPoint at)
{
    SendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
}

// Differs from DragTo just in that no button is held, which is how the dialog can tell hovering
// from dragging.
void HoverAt(QWidget &widget, QPoint at)
{
    SendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
}

void Release(QWidget &widget, QPoint at)
{
    SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// Whether the dialog's painting of rect shows exactly the picture there.
// The bytes the heap holds for the program, small and large blocks.
qint64 HeldBytes()
{
    // uordblks counts blocks in use inside the heap, hblkhd the blocks glibc maps separately. A
    // large picture may land in either, so both are added.
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// Both sides are brought to one pixel format first, because QImage compares pixels as stored and
// an alpha channel in the file would otherwise matter. Sizes must agree too.
bool PaintedAs(QWidget &dialog, const QRect &rect, const QImage &expected)
{
    const QImage painted = dialog.grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
    return painted == expected.convertToFormat(QImage::Format_RGB32);
}

} // namespace

class tst_Splash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void sizeAndPictureFollowTheScale_data();
    void sizeAndPictureFollowTheScale();
    void linkOpensOnlyWhenReleasedInside_data();
    void linkOpensOnlyWhenReleasedInside();
    void hoverShowsThePointingHand();
    void quitButtonIsNotPartOfTheSplash();
    void okClosesTheAboutDialog_data();
    void okClosesTheAboutDialog();
    void addressesAreSettings();
    void versionIsTheBuildsVersion();
    void pictureIsNotKeptOnceTheSplashGoes_data();
    void pictureIsNotKeptOnceTheSplashGoes();

private:
    // Valid because the main function of this test creates a CTestApp as the application object.
    CTestApp *App() { return static_cast<CTestApp *>(qApp); }
    CUrlRecorder m_urls;
};

// With these handlers, opening an https or mailto address ends in m_urls and starts no browser or
// mail program on the test machine.
void tst_Splash::initTestCase()
{
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "Open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &m_urls, "Open");
}

// Qt Test runs this after each test function and each data row. It brings back the small picture
// and empties the recorded addresses, and it clears the registry pointer because
// addressesAreSettings sets it to a local object.
void tst_Splash::cleanup()
{
    App()->m_fScale = 1.0f;
    App()->SetRegistry(nullptr);
    m_urls.m_urls.clear();
}

// There are two sizes and no steps between them: up to and including 1 the small picture is used,
// above 1 the large one, so 1.25 and 2 expect the same values.
void tst_Splash::sizeAndPictureFollowTheScale_data()
{
    QTest::addColumn<float>("scale");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("pixels");
    QTest::newRow("scale 1") << 1.0f << QSize(515, 287) << ":/res/splash_ide_small.png" << 9;
    QTest::newRow("just below 1") << 0.75f << QSize(515, 287) << ":/res/splash_ide_small.png" << 9;
    QTest::newRow("above 1") << 1.25f << QSize(1116, 622) << ":/res/splash_ide.png" << 19;
    QTest::newRow("scale 2") << 2.0f << QSize(1116, 622) << ":/res/splash_ide.png" << 19;
}

void tst_Splash::sizeAndPictureFollowTheScale()
{
    QFETCH(float, scale);
    QFETCH(QSize, size);
    QFETCH(QString, picture);
    QFETCH(int, pixels);
    App()->m_fScale = scale;
    CSplashDlg splash(App());
    QCOMPARE(splash.Show(), 1);
    QCOMPARE(splash.size(), size);
    QCOMPARE(splash.windowTitle(), QStringLiteral("TesselIDE"));
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(splash.BackgroundPath(), picture);
    const QImage background(picture);
    // Ties the size in the table to the real picture, so the window can't be right by the table
    // and still crop or stretch its background.
    QCOMPARE(background.size(), size);
    QCOMPARE(splash.TitleFont().pixelSize(), pixels);
    QVERIFY(splash.TitleFont().bold());
    QVERIFY(!splash.TextFont().bold());
    // A corner of the window shows the picture.
    QVERIFY(PaintedAs(splash,
                      QRect(size.width() - 20, size.height() - 20, 20, 20),
                      background.copy(size.width() - 20, size.height() - 20, 20, 20)));

    CAboutDlg about(App());
    QCOMPARE(about.size(), size);
}

void tst_Splash::linkOpensOnlyWhenReleasedInside_data()
{
    QTest::addColumn<float>("scale");
    QTest::newRow("small") << 1.0f;
    QTest::newRow("large") << 1.5f;
}

void tst_Splash::linkOpensOnlyWhenReleasedInside()
{
    QFETCH(float, scale);
    App()->m_fScale = scale;
    CSplashDlg splash(App());
    splash.Show();
    CSplashLink *web = splash.WebLink();
    const QPoint inside = web->GetRect().center();
    // Forty pixels below the link's rectangle, so no longer on the link.
    const QPoint outside = web->GetRect().bottomRight() + QPoint(0, 40);

    Press(splash, inside);
    QCOMPARE(web->GetState(), int(CSplashObject::Pressed));
    DragTo(splash, outside);
    // While the button is held, the pressed link goes on following the mouse: off the link it
    // falls back to Hover, and just the release makes it Normal. Letting go there must open
    // nothing.
    QCOMPARE(web->GetState(), int(CSplashObject::Hover));
    Release(splash, outside);
    QCOMPARE(web->GetState(), int(CSplashObject::Normal));
    QVERIFY(m_urls.m_urls.isEmpty());

    Press(splash, inside);
    Release(splash, inside);
    QCOMPARE(m_urls.m_urls, QStringList{QStringLiteral("https://tessel-ide.org/")});

    const QPoint mail = splash.MailLink()->GetRect().center();
    Press(splash, mail);
    Release(splash, mail);
    // The recorder still holds the web address at index 0, so the mail address is at 1. The link's
    // address has the "mailto:" prefix, the text it shows does not.
    QCOMPARE(m_urls.m_urls.value(1), QStringLiteral("mailto:support@tessel-ide.org"));
    QCOMPARE(splash.MailLink()->GetText(), QStringLiteral("support@tessel-ide.org"));
}

void tst_Splash::hoverShowsThePointingHand()
{
    CSplashDlg splash(App());
    splash.Show();
    CSplashLink *web = splash.WebLink();
    HoverAt(splash, web->GetRect().center());
    QCOMPARE(web->GetState(), int(CSplashObject::Hover));
    QCOMPARE(splash.cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(web->GetFont().underline());
    // A point near the window's top left corner, away from the link: state, cursor and underline
    // must all go back together.
    HoverAt(splash, QPoint(5, 5));
    QCOMPARE(web->GetState(), int(CSplashObject::Normal));
    QCOMPARE(splash.cursor().shape(), Qt::ArrowCursor);
    QVERIFY(!web->GetFont().underline());

    // A disabled link ignores the mouse.
    web->SetEnabled(false);
    HoverAt(splash, web->GetRect().center());
    QCOMPARE(web->GetState(), int(CSplashObject::Disabled));
}

// The button object exists and has a rectangle in the splash window, but it is not among the
// active objects, so it neither reacts to the mouse nor gets painted.
void tst_Splash::quitButtonIsNotPartOfTheSplash()
{
    CSplashDlg splash(App());
    splash.Show();
    const QRect quit = splash.QuitButton()->GetRect();
    QCOMPARE(quit, QRect(297, 221, 53, 33));
    QCOMPARE(int(splash.ActiveObjects().size()), 2);
    Press(splash, quit.center());
    Release(splash, quit.center());
    QVERIFY(splash.isVisible());
    HoverAt(splash, quit.center());
    QCOMPARE(splash.QuitButton()->GetState(), int(CSplashObject::Normal));
    // The picture shows unchanged where the button would be, so nothing was drawn over it, not
    // even after hovering.
    QVERIFY(PaintedAs(splash, quit, QImage(splash.BackgroundPath()).copy(quit)));
}

void tst_Splash::okClosesTheAboutDialog_data()
{
    QTest::addColumn<float>("scale");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("normal");
    QTest::newRow("small") << 1.0f << QRect(230, 221, 48, 34) << ":/res/OkNormal.bmp";
    QTest::newRow("large") << 1.5f << QRect(499, 479, 96, 68) << ":/res/OkNormalBig.png";
}

void tst_Splash::okClosesTheAboutDialog()
{
    QFETCH(float, scale);
    QFETCH(QRect, rect);
    QFETCH(QString, normal);
    App()->m_fScale = scale;
    CAboutDlg about(App());
    about.show();
    CQuitButton *ok = about.QuitButton();
    QCOMPARE(ok->GetRect(), rect);
    QCOMPARE(about.ActiveObjects().back(), static_cast<CSplashObject *>(ok));
    const QImage normalImage(normal);
    QVERIFY(!normalImage.isNull());
    // Inside the rounded corners, where the picture is opaque.
    const QRect inner(6, 6, rect.width() - 12, rect.height() - 12);
    QVERIFY(PaintedAs(about, inner.translated(rect.topLeft()), normalImage.copy(inner)));

    // Pressed and dragged off, it does not close.
    Press(about, rect.center());
    Release(about, rect.bottomRight() + QPoint(10, 10));
    QVERIFY(about.isVisible());
    Press(about, rect.center());
    Release(about, rect.center());
    QVERIFY(!about.isVisible());
    // Closing by OK reports Rejected, so a caller can't use the result to tell OK from dismissing
    // the dialog.
    QCOMPARE(about.result(), int(QDialog::Rejected));
    QVERIFY(m_urls.m_urls.isEmpty());
}

// The registry is filled and set before the splash window is made. Locals go in reverse order, so
// the window is destroyed before the registry, and the registry before the directory that holds
// its file.
void tst_Splash::addressesAreSettings()
{
    QTemporaryDir dir;
    CTERegistryManager registry(dir.path() + QLatin1Char('/'));
    registry.Init(
        App(), L"", new QSettings(dir.filePath(QStringLiteral("t.conf")), QSettings::IniFormat));
    registry.SetValue(L"Help", L"WebSiteAddress", L"https://example.org/tessel");
    registry.SetValue(L"Help", L"SupportMail", L"help@example.org");
    App()->SetRegistry(&registry);
    CSplashDlg splash(App());
    QCOMPARE(splash.WebLink()->GetAddress(), QStringLiteral("https://example.org/tessel"));
    QCOMPARE(splash.WebLink()->GetText(), QStringLiteral("https://example.org/tessel"));
    QCOMPARE(splash.MailLink()->GetAddress(), QStringLiteral("mailto:help@example.org"));
}

void tst_Splash::versionIsTheBuildsVersion()
{
    // Two dots mean three parts, as in 1.2.3.
    QVERIFY(QByteArray(TESSEL_VERSION).count('.') == 2);
    QCOMPARE(QStringLiteral(TESSEL_VERSION), QStringLiteral(TESSEL_TEST_PROJECT_VERSION));
}

TESSEL_TEST_APP_MAIN(tst_Splash)
#include "tst_splash.moc"

void tst_Splash::pictureIsNotKeptOnceTheSplashGoes_data()
{
    // The picture can get into memory in two ways, read in advance or loaded by the window itself,
    // and both must give it back.
    QTest::addColumn<bool>("readAhead");
    QTest::newRow("read ahead on a thread") << true;
    QTest::newRow("read by the window") << false;
}

void tst_Splash::pictureIsNotKeptOnceTheSplashGoes()
{
    QFETCH(bool, readAhead);
    // The sanitizer's allocator holds freed blocks back on purpose and keeps no glibc heap.
    if (qEnvironmentVariableIsSet("TESSEL_SANITIZE"))
        QSKIP("the heap is the sanitizer's");
    // The large picture: 1116 x 622 pixels of 4 bytes.
    App()->m_fScale = 2.0f;
    // 2,776,608 bytes. The checks ask for nine tenths of it, 2,498,947, because other blocks come
    // and go at the same time.
    const qint64 picture = 1116 * 622 * 4;
    // What showing a window costs once (fonts, the platform's first window) is paid first.
    {
        CSplashDlg warm(App());
        warm.Show();
    }
    QCoreApplication::processEvents();
    malloc_trim(0);
    // Measured before ReadAhead, so that a copy read in advance counts as part of the growth and
    // must be gone at the end.
    const qint64 before = HeldBytes();

    if (readAhead)
        CSplashDlg::ReadAhead(App());
    // Held by pointer so that the window can be destroyed in the middle of the test and the heap
    // measured afterwards.
    auto splash = std::make_unique<CSplashDlg>(App());
    splash->Show();
    const qint64 shown = HeldBytes();
    QVERIFY2(shown - before >= picture * 9 / 10, qPrintable(QString::number(shown - before)));
    // Hidden, as during start-up until the main window is up: the picture goes now.
    splash->hide();
    const qint64 hidden = HeldBytes();
    QVERIFY2(shown - hidden >= picture * 9 / 10, qPrintable(QString::number(shown - hidden)));
    // Shown again, it paints the picture again.
    splash->Show();
    // The bottom right 20 by 20 pixels, as 1096 is 1116 - 20 and 602 is 622 - 20. The full image
    // is a temporary; the 1,600 bytes kept here don't disturb the last measurement.
    const QImage corner = QImage(QStringLiteral(":/res/splash_ide.png")).copy(1096, 602, 20, 20);
    QVERIFY(PaintedAs(*splash, QRect(1096, 602, 20, 20), corner));
    splash.reset();
    // Lets pending events from closing the window run first. The limit after it is half a picture,
    // 1,388,304 bytes: small leftovers pass, a single remaining copy does not.
    QCoreApplication::processEvents();
    // Nothing of it is left: neither the window's copy nor the one read ahead.
    QVERIFY2(HeldBytes() - before < picture / 2, qPrintable(QString::number(HeldBytes() - before)));
}
