// The image tooltip: which references it reads, the thumbnail and the size it asks for.
#include "App/tests/TestApp.h"
#include "Components/ToolTip/ImageToolTip.h"
#include "Controls/ControlService.h"
#include "Controls/Image.h"
#include "Interface/IControlService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Drives the image tooltip's handler and drawer on files written to a temporary folder. Apart from
// the static remote check, the tests give a reference to LoadImage and read the outcome from the
// handler: an empty text when the image can be shown, a message when it cannot. The drawer is
// built on the handler and turns that outcome into a size, a thumbnail and a painting. LoadImage
// has to come first, because the text and the drawer's size answer for the latest reference. This
// host hands the handler a control service of its own.
class CImageHost final : public CTestApplication<CNoQtBase>
{
public:
    // Hands out a pointer to the member, so the host must outlive a handler that uses it; the
    // tests declare the host first, which destroys it last.
    Controls::IControlService *GetControlService() override { return &m_controls; }
    Controls::CControlService m_controls;
};

// Returns the path, or an empty string when the save fails; the image format follows from the
// suffix of the path.
QString WriteImage(const QString &path, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image.save(path) ? path : QString();
}

} // namespace

class tst_imagetooltip : public QObject
{
    Q_OBJECT

private slots:
    void remoteReferences_data();
    void remoteReferences();
    void thumbnailSizes_data();
    void thumbnailSizes();
    void unreadableShowsCannotShow();
    void nothingIsFetched();
    void pixelCap_data();
    void pixelCap();
};

void tst_imagetooltip::remoteReferences_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("remote");
    QTest::newRow("http") << "http://example.org/a.png" << true;
    QTest::newRow("https") << "https://example.org/a.png" << true;
    // A mail address names no file to fetch, yet its scheme is enough to make it remote.
    QTest::newRow("mailto") << "mailto:a@b.c" << true;
    QTest::newRow("protocol relative") << "//host/a.png" << true;
    QTest::newRow("windows share") << "\\\\host\\a.png" << true;
    QTest::newRow("relative") << "img/a.png" << false;
    QTest::newRow("absolute") << "/tmp/a.png" << false;
    // A single letter before the colon counts as a drive, not as a scheme.
    QTest::newRow("drive letter") << "c:/a.png" << false;
}

void tst_imagetooltip::remoteReferences()
{
    QFETCH(QString, reference);
    QFETCH(bool, remote);
    QCOMPARE(CImageTTHandler::IsRemote(reference.toStdWString()), remote);
}

void tst_imagetooltip::thumbnailSizes_data()
{
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QSize>("thumbnail");
    // A thumbnail fits in 200x100 and keeps its proportions. Here the height decides: 640 * 100 /
    // 480 gives 133.
    QTest::newRow("large") << QSize(640, 480) << QSize(133, 100);
    // Here the width decides: 800 shrinks to 200, so 100 becomes 25.
    QTest::newRow("wide") << QSize(800, 100) << QSize(200, 25);
    // Small images are not enlarged.
    QTest::newRow("icon") << QSize(16, 16) << QSize(16, 16);
    QTest::newRow("just fits") << QSize(200, 100) << QSize(200, 100);
    QTest::newRow("photo") << QSize(4000, 3000) << QSize(133, 100);
}

void tst_imagetooltip::thumbnailSizes()
{
    QFETCH(QSize, natural);
    QFETCH(QSize, thumbnail);
    QTemporaryDir dir;
    const QString path = WriteImage(dir.filePath("a.png"), natural);
    QVERIFY(!path.isEmpty());

    CImageHost host;
    CImageTTHandler handler(&host);
    QVERIFY(handler.LoadImage(path.toStdWString()));
    QCOMPARE(QString::fromStdWString(handler.GetText()), QString());
    auto *drawer = new CImageTTDrawer(&handler);
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    const int a = metrics.horizontalAdvance(QLatin1Char('A'));
    const QSize size = drawer->GetSize(font);
    QCOMPARE(drawer->GetThumbnailSize(), thumbnail);
    // Held no larger than twice the biggest thumbnail, reported at its own size.
    QCOMPARE(handler.GetImage()->GetSize(), natural);
    // The decoded size is asked of the concrete class, since GetSize reports the natural size even
    // when fewer pixels are held.
    const QSize held = dynamic_cast<Controls::CImage *>(handler.GetImage())->GetDecodedSize();
    // 4000x3000 is held as 266x200 and 800x100 as 400x50, while 200x100 stays whole.
    const bool fits = natural.width() <= 400 && natural.height() <= 200;
    QCOMPARE(held, fits ? natural : natural.scaled(400, 200, Qt::KeepAspectRatio));
    // 25 letters are the least inner width: the 16 pixel icon gives 27 * a, while a thumbnail
    // wider than 25 * a sets the width itself.
    QCOMPARE(size.width(), std::max(thumbnail.width(), 25 * a) + 2 * a);
    QVERIFY(size.width() >= 27 * a);
    QCOMPARE(size.height(), thumbnail.height() + 4 * metrics.height());

    // The thumbnail is painted one line below the top, centred.
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        // The inner block ends the painter before the canvas is read.
        QPainter painter(&canvas);
        painter.setFont(font);
        drawer->Draw(&painter, QRect(QPoint(0, 0), size));
    }
    // The probe is the middle of the thumbnail: for 133x100 it lies 50 pixels below the first text
    // line. The canvas was white, so red can only come from Draw.
    QCOMPARE(canvas.pixelColor(size.width() / 2, metrics.height() + thumbnail.height() / 2), QColor(Qt::red));
    // This drawer was made with new and is given up through Release, not delete.
    drawer->Release();
}

void tst_imagetooltip::unreadableShowsCannotShow()
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.png");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The temporary QFile closes at the end of the statement and leaves a file of zero bytes,
    // which exists but holds no image.
    QVERIFY(QFile(dir.filePath("bad.png")).open(QIODevice::WriteOnly));

    CImageHost host;
    CImageTTHandler handler(&host);
    CImageTTDrawer drawer(&handler);
    // One handler and one drawer serve all four paths, so every failure must leave the text and
    // the empty size in place.
    for (const QString &path : {pipe, dir.filePath("missing.png"), dir.filePath("bad.png"), dir.path()}) {
        // A pipe would block a reader: it is answered at once.
        QVERIFY2(!handler.LoadImage(path.toStdWString()), qPrintable(path));
        QCOMPARE(QString::fromStdWString(handler.GetText()), QStringLiteral("Cannot show image"));
        QCOMPARE(drawer.GetSize(QApplication::font()), QSize(0, 0));
    }
}

void tst_imagetooltip::nothingIsFetched()
{
    QTcpServer server;
    // No port is given, so the system picks a free one and the address is built from serverPort.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString address = QStringLiteral("http://127.0.0.1:%1/a.png").arg(server.serverPort());

    CImageHost host;
    CImageTTHandler handler(&host);
    QVERIFY(!handler.LoadImage(address.toStdWString()));
    QVERIFY(!handler.LoadImage(QStringLiteral("//127.0.0.1:%1/a.png").arg(server.serverPort()).toStdWString()));
    QCOMPARE(QString::fromStdWString(handler.GetText()), QStringLiteral("Cannot show image"));
    QElapsedTimer waited;
    waited.start();
    // A connection started in the background would only be accepted while events run, so they are
    // processed for 300 ms before the check.
    while (waited.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Nothing here takes connections from the server, so one made at any time during the wait
    // would still be pending.
    QVERIFY(!server.hasPendingConnections());
}

void tst_imagetooltip::pixelCap_data()
{
    // Under or over 40 million pixels (one bit each in the file, a few dozen kilobytes).
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<bool>("shown");
    // The cap is on the product of the sides: 6300 * 6300 is 39,690,000 and 6400 * 6400 is
    // 40,960,000.
    QTest::newRow("just under") << QSize(6300, 6300) << true;
    QTest::newRow("just over") << QSize(6400, 6400) << false;
    // 40000 * 1001 is 40,040,000, over the cap although one side is short.
    QTest::newRow("wide strip") << QSize(40000, 1001) << false;
}

void tst_imagetooltip::pixelCap()
{
    QFETCH(QSize, natural);
    QFETCH(bool, shown);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.png"));
    {
        QImage image(natural, QImage::Format_Mono);
        image.fill(1);
        QVERIFY(image.save(path));
    }
    CImageHost host;
    CImageTTHandler handler(&host);
    // An image over the cap fails the load just as an unreadable one does; only the text tells
    // them apart.
    QCOMPARE(handler.LoadImage(path.toStdWString()), shown);
    CImageTTDrawer drawer(&handler);
    if (shown) {
        QCOMPARE(QString::fromStdWString(handler.GetText()), QString());
        QCOMPARE(handler.GetImage()->GetSize(), natural);
        return;
    }
    const QString text = QStringLiteral("The image is too large to show: %1x%2 pixels").arg(natural.width()).arg(natural.height());
    QCOMPARE(QString::fromStdWString(handler.GetText()), text);
    QCOMPARE(drawer.GetSize(QApplication::font()), QSize(0, 0));
    // The next image that is not too large says nothing of the last one.
    QVERIFY(!handler.LoadImage(dir.filePath(QStringLiteral("missing.png")).toStdWString()));
    QCOMPARE(QString::fromStdWString(handler.GetText()), QStringLiteral("Cannot show image"));
}

QTEST_MAIN(tst_imagetooltip)
#include "tst_imagetooltip.moc"
