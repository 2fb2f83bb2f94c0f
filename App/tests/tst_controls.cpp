/*
 * Checks the picture, grid, icon strip and paint box controls with real files, a local HTTP server
 * and hand-made mouse events, then reads back state and pixels. The files written here share one
 * temporary directory that lasts for the whole run, so their names must differ. The grid tests
 * first fill, size and show a grid; a mouse move then sets the hovered cell, and keys, clicks and
 * tool tips work from that cell. Objects made by the control service are given back with Release,
 * not deleted.
 */
#include "Controls/ControlService.h"
#include "Controls/IconStrip.h"
#include "Controls/Image.h"
#include "Controls/ImageGrid.h"
#include "Components/ToolTip/ToolTipManager.h"
#include "Components/ToolTip/ToolTipWnd.h"
#include "Lib/Exceptions.h"
#include "Lib/tests/TestHttpServer.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <memory>

using Controls::CImage;
using Controls::CImageGrid;
using TestHttp::CTestServer;
using TestHttp::Route;

namespace {

const QByteArray SvgText = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\">"
                           "<rect width=\"30\" height=\"20\" fill=\"blue\"/></svg>";

QByteArray Png(int width, int height, QColor colour = Qt::green)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// A cell that draws nothing and counts its activations.
class CItem : public Controls::IImageGridItem
{
public:
    // With the defaults an item only fills a cell. The counter is borrowed, not owned, so it must
    // outlive the item.
    explicit CItem(std::wstring text = L"&nbsp;", int *activations = nullptr)
        : m_sText(std::move(text))
        , m_pActivations(activations)
    {}
    void Draw(QPainter *, const QRect &) override {}
    void Activate() override
    {
        if (m_pActivations)
            ++*m_pActivations;
    }
    std::wstring GetText() override { return m_sText; }
    bool HasToolTip() override { return true; }

private:
    std::wstring m_sText;
    int *m_pActivations;
};

} // namespace

// QtTest runs the private slots in the order declared and feeds each row of a _data slot to the
// slot it belongs to. Helpers stay outside the slots section so that they are not run as tests.
class tst_controls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void imageKinds_data();
    void imageKinds();
    void upperCaseSvgIsRaster();
    void webImageIsCachedOnce();
    void failedDownloadKeepsPicture();
    void specialAndLargeFilesAreRefused();

    void gridLayout();
    void gridHover_data();
    void gridHover();
    void gridKeys_data();
    void gridKeys();
    void gridTableModeFillsRed();
    void gridClickActivates();
    void gridToolTipText();
    void gridRefusesDeadItem();

    void iconStrip_data();
    void iconStrip();
    void paintBoxRaisesPaint();

private:
    // Returns the full path, or a null string when the file can't be opened or written in full.
    QString Write(const QString &name, const QByteArray &data);
    std::unique_ptr<CImageGrid> Grid(int items, int mode = 1);

    QTemporaryDir m_dir;
    Controls::CControlService m_service;
};

void tst_controls::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString tst_controls::Write(const QString &name, const QByteArray &data)
{
    const QString path = m_dir.path() + '/' + name;
    QFile file(path);
    // A short write counts as a failure. The file is flushed and closed on return, so the caller
    // can load the path at once.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return QString();
    return path;
}

void tst_controls::imageKinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");

    QByteArray ico;
    {
        QBuffer buffer(&ico);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "ico");
        QImage image(24, 24, QImage::Format_ARGB32);
        image.fill(Qt::red);
        writer.write(image);
    }
    QTest::newRow("png") << "a.png" << Png(17, 9) << int(CImage::Raster) << QSize(17, 9);
    QTest::newRow("svg") << "b.svg" << SvgText << int(CImage::Svg) << QSize(30, 20);
    QTest::newRow("ico") << "c.ico" << ico << int(CImage::Icon) << QSize(24, 24);
}

void tst_controls::imageKinds()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(int, kind);
    QFETCH(QSize, size);

    const QString path = Write(name, data);
    QVERIFY(!path.isEmpty());
    Controls::IImage *image = m_service.CreateImage();
    QVERIFY(!image->IsLoaded());
    QVERIFY(image->Load(path.toStdWString()));
    QVERIFY(image->IsLoaded());
    // GetKind is reached through the concrete class, so the cast holds only while the service
    // creates CImage objects.
    QCOMPARE(static_cast<CImage *>(image)->GetKind(), kind);
    QCOMPARE(image->GetSize(), size);
    QCOMPARE(QString::fromStdWString(image->GetPath()), path);

    QImage canvas(64, 64, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // Draw must answer true for raster and icon pictures but false for SVG. The pixel check below
    // still demands that the SVG was painted, so false does not mean that nothing was drawn.
    QCOMPARE(image->Draw(&painter, QRect(0, 0, 32, 32)), kind != CImage::Svg);
    painter.end();
    QVERIFY(canvas.pixelColor(2, 2) != QColor(Qt::white));

    image->Reset();
    QVERIFY(!image->IsLoaded());
    QCOMPARE(image->GetSize(), size);   // the picture stays until the next load
    image->Release();
}

void tst_controls::upperCaseSvgIsRaster()
{
    const QString path = Write("d.SVG", SvgText);
    CImage image;
    // The suffix test is case-sensitive: the text that loads as Svg from b.svg goes to the raster
    // reader here.
    const bool loaded = image.Load(path.toStdWString());
    QCOMPARE(image.GetKind(), int(CImage::Raster));
    // Whether a raster load of SVG text works depends on the installed Qt image plug-ins, so the
    // expected answer is asked of QImage instead of being fixed.
    QCOMPARE(loaded, !QImage(path).isNull());
}

void tst_controls::webImageIsCachedOnce()
{
    CTestServer server;
    QVERIFY(server.Listen());
    Route route;
    route.body = Png(5, 7);
    server.SetRoute("/img/logo.png", route);
    const QString url = server.Url("/img/logo.png");

    CImage first;
    QVERIFY(first.Load(url.toStdWString()));
    QCOMPARE(first.GetSize(), QSize(5, 7));
    QCOMPARE(server.Chain(), QList<QByteArray>{"/img/logo.png"});
    // After a web load GetPath gives the cached copy, not the address. The copy keeps the suffix
    // but not the base name.
    const QString cached = QString::fromStdWString(first.GetPath());
    const QString cacheDir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QVERIFY2(cached.startsWith(cacheDir + '/'), qPrintable(cached));
    QVERIFY(cached.endsWith(".png"));
    QVERIFY(!QFileInfo(cached).fileName().contains("logo"));
    QCOMPARE(QDir(QFileInfo(cached).absolutePath()).entryList(QDir::Files).size(), 1);

    server.ResetCounts();
    // Zero requests from a new object show that the cache does not belong to a single CImage.
    CImage second;
    QVERIFY(second.Load(url.toStdWString()));
    QCOMPARE(second.GetSize(), QSize(5, 7));
    QCOMPARE(server.Requests().size(), 0);

    // Another address with the same last part is another file.
    server.SetRoute("/other/logo.png", route);
    CImage third;
    QVERIFY(third.Load(server.Url("/other/logo.png").toStdWString()));
    QVERIFY(QString::fromStdWString(third.GetPath()) != cached);
}

void tst_controls::failedDownloadKeepsPicture()
{
    CTestServer server;
    QVERIFY(server.Listen());
    const QString path = Write("keep.png", Png(11, 3));
    CImage image;
    QVERIFY(image.Load(path.toStdWString()));

    // No route was set for this path, so the download fails. The loaded flag drops, yet size and
    // path still describe the earlier picture.
    QVERIFY(!image.Load(server.Url("/missing.png").toStdWString()));
    QVERIFY(!image.IsLoaded());
    QCOMPARE(image.GetSize(), QSize(11, 3));
    QCOMPARE(QString::fromStdWString(image.GetPath()), path);
    // CachePath tells where the download would have gone. A failed one must leave no file there,
    // or a later load could take it for the picture.
    QVERIFY(!QFileInfo::exists(CImage::CachePath(server.Url("/missing.png"))));

    // A server that is gone answers false too.
    const QString dead = server.Url("/gone.png");
    server.Close();
    QVERIFY(!image.Load(dead.toStdWString()));
    QCOMPARE(image.GetSize(), QSize(11, 3));
}

void tst_controls::specialAndLargeFilesAreRefused()
{
    const QString fifo = m_dir.path() + "/pipe.png";
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    CImage image;
    QVERIFY(!image.Load(fifo.toStdWString()));   // would block for ever if it were read
    QVERIFY(!image.Load(L"/dev/zero"));

    const QString large = m_dir.path() + "/large.png";
    {
        QFile file(large);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Png(4, 4));
        // A real PNG, padded to one byte past the limit: its start is readable, so the size is the
        // reason left to refuse it.
        QVERIFY(file.resize(CImage::MaxFileSize() + 1));
    }
    QVERIFY(!image.Load(large.toStdWString()));
    QVERIFY(!image.IsLoaded());
}

std::unique_ptr<CImageGrid> tst_controls::Grid(int items, int mode)
{
    auto grid = std::make_unique<CImageGrid>();
    grid->SetGridSize(4, 4);
    grid->SetCellSize(10, 10);
    grid->SetSelectionMode(mode);
    for (int i = 0; i < items; ++i)
        grid->InsertItem(new CItem, -1);
    // Four columns of 10 pixels with gaps of 3 need 55 pixels, so the cells fit into the 60 by 60
    // area.
    grid->Show(nullptr, QRect(0, 0, 60, 60));
    return grid;
}

void tst_controls::gridLayout()
{
    // The cell at index i starts at 3 + 13 * (i % 4) across and 3 + 13 * (i / 4) down. Index 7 is
    // column 3 of row 1, so it starts at (42, 16).
    auto grid = Grid(10);
    // Rows of 4, 4 and 2: each cell 3 pixels after the previous.
    const QList<QPoint> corners = {{3, 3},  {16, 3},  {29, 3},  {42, 3},  {3, 16},
                                   {16, 16}, {29, 16}, {42, 16}, {3, 29}, {16, 29}};
    for (int i = 0; i < corners.size(); ++i) {
        QCOMPARE(grid->CellRect(i).topLeft(), corners[i]);
        QCOMPARE(grid->CellRect(i).size(), QSize(10, 10));
    }
}

void tst_controls::gridHover_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("hovered");
    QTest::newRow("first cell") << QPoint(5, 5) << 0;
    // x 45 falls in column 3, which covers 42 to 51, and y 18 in row 1, which covers 16 to 25,
    // giving 1 * 4 + 3 = 7.
    QTest::newRow("row 1 column 3") << QPoint(45, 18) << 7;
    QTest::newRow("last cell") << QPoint(18, 30) << 9;
    // This is the place of index 10, but the grid holds only 0 to 9.
    QTest::newRow("right of the last cell") << QPoint(31, 30) << -1;
    QTest::newRow("below the last row") << QPoint(5, 45) << -1;
    QTest::newRow("right of the columns") << QPoint(55, 5) << -1;
}

void tst_controls::gridHover()
{
    QFETCH(QPoint, point);
    QFETCH(int, hovered);
    auto grid = Grid(10);
    QMouseEvent move(QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid.get(), &move);
    QCOMPARE(grid->GetHovered(), hovered);
}

// Left and Right change the index by 1, Up and Down by the column count 4, and a result outside 0
// to 9 becomes -1.
void tst_controls::gridKeys_data()
{
    QTest::addColumn<int>("start");   // a cell to hover first, -1 for none
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("hovered");
    QTest::newRow("up from the first row") << 2 << int(Qt::Key_Up) << -1;
    QTest::newRow("right from the last item") << 9 << int(Qt::Key_Right) << -1;
    QTest::newRow("left from nothing") << -1 << int(Qt::Key_Left) << -1;
    QTest::newRow("right from nothing") << -1 << int(Qt::Key_Right) << 0;
    // -1 + 4 = 3: the sum starts from -1, the value for no cell, and not from the first cell.
    QTest::newRow("down from nothing") << -1 << int(Qt::Key_Down) << 3;
    QTest::newRow("down") << 1 << int(Qt::Key_Down) << 5;
    QTest::newRow("down past the items") << 7 << int(Qt::Key_Down) << -1;
    QTest::newRow("left") << 5 << int(Qt::Key_Left) << 4;
    QTest::newRow("other key") << 5 << int(Qt::Key_A) << 5;
}

void tst_controls::gridKeys()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, hovered);
    auto grid = Grid(10);
    if (start >= 0) {
        QMouseEvent move(QEvent::MouseMove, grid->CellRect(start).center(), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid.get(), &move);
        QCOMPARE(grid->GetHovered(), start);
    }
    grid->HandleKey(key);
    QCOMPARE(grid->GetHovered(), hovered);
}

void tst_controls::gridTableModeFillsRed()
{
    auto grid = Grid(16, 2);
    QMouseEvent move(QEvent::MouseMove, grid->CellRect(6).center(), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);   // column 2 of row 1
    QCoreApplication::sendEvent(grid.get(), &move);
    // Cell coordinates are used as pixel coordinates below, which needs a pixel ratio of 1.
    const QImage shot = grid->grab().toImage();
    for (int i = 0; i < 16; ++i) {
        // In mode 2 the fill is a rectangle from the first cell to the hovered one. Index 6 gives
        // columns 0 to 2 and rows 0 to 1, so 0, 1, 2, 4, 5 and 6 are red while 3 and 7 are not.
        const bool filled = i % 4 <= 2 && i / 4 <= 1;
        const QColor colour = shot.pixelColor(grid->CellRect(i).center());
        QCOMPARE(colour == QColor(255, 0, 0), filled);
    }
}

void tst_controls::gridClickActivates()
{
    // Declared before the grid so that it outlives the item that points to it.
    int activations = 0;
    CImageGrid grid;
    grid.SetCellSize(10, 10);
    grid.InsertItem(new CItem(L"&lt;"), -1);
    grid.InsertItem(new CItem(L"&gt;", &activations), 0);   // before the first
    grid.Show(nullptr, QRect(0, 0, 60, 60));
    QTest::mousePress(&grid, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(activations, 0);   // nothing hovered yet
    QMouseEvent move(QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&grid, &move);
    // The cell is hovered now, but the right button must still not activate it.
    QTest::mousePress(&grid, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(activations, 0);
    QTest::mousePress(&grid, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(activations, 1);
}

void tst_controls::gridToolTipText()
{
    // Declared before the grid, so the manager still exists while the grid that was given its
    // pointer is destroyed.
    CToolTipManager tips(nullptr);
    CImageGrid grid;
    grid.SetToolTipManager(&tips);
    grid.SetCellSize(10, 10);
    grid.InsertItem(new CItem(L"&nbsp;"), -1);
    grid.Show(nullptr, QRect(0, 0, 60, 60));
    // The local position picks the cell and the global one places the tip: (105, 205) plus a cell
    // height of 10 gives (105, 215).
    QMouseEvent move(QEvent::MouseMove, QPoint(5, 5), QPoint(105, 205), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&grid, &move);
    QVERIFY(tips.IsToolTipVisible());
    CToolTip *window = tips.GetToolTip()->GetCurrentWindow();
    QCOMPARE(tips.GetToolTip()->GetKind(), 2);
    QCOMPARE(window->toPlainText(), QString("&nbsp;"));   // the entity itself, not a space
    QVERIFY(window->toHtml().contains("&amp;nbsp"));
    QCOMPARE(window->pos(), QPoint(105, 215));   // one cell below the mouse
    // The only cell covers 3 to 12 both ways, so nothing is under (40, 40) and the tip goes away.
    QMouseEvent away(QEvent::MouseMove, QPoint(40, 40), QPoint(140, 240), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&grid, &away);
    QVERIFY(!tips.IsToolTipVisible());

    // The ampersand is escaped so that rich text shows it as typed. Both results close with a
    // semicolon in a font element of its own, even for the bare ampersand, whose input has none.
    QCOMPARE(CImageGrid::ToolTipText(L"&nbsp;"), QString("<font>&amp;nbsp</font><font>;</font>"));
    QCOMPARE(CImageGrid::ToolTipText(L"&"), QString("<font>&amp;</font><font>;</font>"));
}

void tst_controls::gridRefusesDeadItem()
{
    CImageGrid grid;
    auto item = std::make_unique<CItem>();
    // InsertItem must refuse an item with this value. The unique_ptr keeps ownership, since a
    // refused item is not taken over.
    item->m_nValid = 100;
    // Caught by hand because the line and source name inside the exception are checked as well as
    // its type.
    try {
        grid.InsertItem(item.get(), -1);
        QFAIL("a dead item was taken");
    } catch (const TE::Base::CAccessViolation &error) {
        QCOMPARE(error.GetLine(), 60);
        QCOMPARE(QString::fromStdString(error.GetSourceFile()), QString("Controls/ImageGrid"));
    }
    QVERIFY_EXCEPTION_THROWN(grid.InsertItem(nullptr, 0), TE::Base::CAccessViolation);
}

void tst_controls::iconStrip_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("icons");
    // Only whole icons count: 64 / 16 = 4, 70 / 16 = 4 with 6 pixels dropped, and 15 / 16 = 0.
    QTest::newRow("64 px") << 64 << 4;
    QTest::newRow("70 px") << 70 << 4;
    QTest::newRow("15 px") << 15 << 0;
}

void tst_controls::iconStrip()
{
    QFETCH(int, width);
    QFETCH(int, icons);
    // The strip has no alpha channel, so transparency in an icon can come only from the colour
    // passed to Load.
    QImage strip(width, 16, QImage::Format_RGB32);
    strip.fill(QColor(255, 0, 255));
    strip.setPixelColor(1, 1, Qt::blue);
    const QString path = m_dir.path() + QString("/strip%1.bmp").arg(width);
    QVERIFY(strip.save(path, "BMP"));

    Controls::CIconStrip loader;
    loader.Load(path, 16, 16, qRgb(255, 0, 255));
    QCOMPARE(loader.GetCount(), icons);
    QVERIFY(loader.GetIcon(icons).isNull());
    if (icons) {
        const QImage first = loader.GetIcon(0).pixmap(16, 16).toImage();
        QCOMPARE(qAlpha(first.pixel(0, 0)), 0);   // the transparent colour
        QCOMPARE(first.pixelColor(1, 1), QColor(Qt::blue));
    }
}

void tst_controls::paintBoxRaisesPaint()
{
    Controls::IPaintBox *box = m_service.CreatePaintBox();
    QRect painted;
    // The slot keeps a reference to painted, so it must not run once that variable is gone.
    box->sigPaint.connect([&painted](QPainter *painter, QRect rect) {
        painter->fillRect(rect, Qt::yellow);
        painted = rect;
    });
    QWidget parent;
    parent.resize(100, 100);
    box->Show(&parent, QRect(5, 6, 20, 10));
    const QImage shot = dynamic_cast<QWidget *>(box)->grab().toImage();
    // The rectangle is in the box's own coordinates: it starts at (0, 0), not at the (5, 6) given
    // to Show.
    QCOMPARE(painted, QRect(0, 0, 20, 10));
    QCOMPARE(shot.pixelColor(3, 3), QColor(Qt::yellow));
    box->Release();
}

// Creates a QApplication, which the widgets and pixmaps in these tests need.
QTEST_MAIN(tst_controls)
#include "tst_controls.moc"
