// The resource manager: built-in icons, the style's icon folder, sizing for the
// screen's scale, registration by components and the change event.

#include "App/App/ResourceManager.h"
#include "App/tests/TestApp.h"
#include "Interface/IAppLookManager.h"

#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace TE::SDK;

namespace {

// The visual style as the resource manager sees it: just a folder.
class CStyleFolder : public IAppLookManager
{
public:
    // A plain member, so a test can point the style elsewhere between two signals; GetStyleFolder
    // returns whatever it holds at the time of the call. It is empty until a test sets it.
    QString m_folder;
    QString GetStyleFolder() override { return m_folder; }
    SStyleParams GetStyleInfo() override { return {}; }
};

// The expected keys, written out by hand and not read from the compiled resources, so that
// builtInArtwork has something independent to compare against. A family with count 3, such as
// find, gives find_01, find_02 and find_03; numbering starts at 1. New artwork needs its count
// changed here and the total in builtInKeys_data.
QStringList BuiltInKeys()
{
    const std::pair<const char *, int> families[] = {
        {"acitems", 25},     {"bookmark_tlb", 7},   {"bookmarks3", 11},  {"browsers_icons", 8},
        {"browsers_icons_16", 5}, {"caicons", 1},   {"connectiontype", 4}, {"dbgcommand", 13},
        {"dynhelp", 3},      {"explorericons", 7},  {"dirview", 8},      {"filetypes", 12},
        {"find", 3},         {"ftp", 8},            {"git", 7},          {"fullscreen", 1},
        {"htmltoolbar", 28}, {"intellisense", 3},   {"main", 30},        {"navtoolbar", 10},
        {"nodejs", 1},       {"output", 5},         {"projectbar", 8},   {"portfolio", 7},
        {"syn_scroll", 2},   {"tbtextedit", 11},    {"todo", 3},
    };
    QStringList keys;
    for (const auto &[family, count] : families)
        for (int i = 1; i <= count; ++i)
            keys << QStringLiteral("%1_%2").arg(QLatin1String(family)).arg(i, 2, 10, QLatin1Char('0'));
    keys << QStringLiteral("minusicon") << QStringLiteral("plusicon");
    return keys;
}

QString ResourcePath(const QString &key)
{
    return QStringLiteral(":/res/interfaceicons/") + key + QStringLiteral(".ico");
}

// The icon holds one pixmap of one size, so any other size it shows later must have been made by
// the resource manager.
QIcon SolidIcon(const QColor &colour, int size = 16)
{
    QPixmap pixmap(size, size);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Returns false when the file cannot be written, for example because its folder does not exist, so
// callers check the result before they build a manager on it.
bool WriteIco(const QString &path, const QColor &colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    QImageWriter writer(path, "ico");
    return writer.write(image);
}

// One pixel is enough because the test icons are a single colour. The middle is taken from the
// image actually returned, since QIcon may give back a smaller pixmap than was asked for; a 16 px
// image is read at (8, 8).
QColor CentreColour(const QIcon &icon, const QSize &size, QIcon::Mode mode = QIcon::Normal)
{
    const QImage image = icon.pixmap(size, mode, QIcon::Off).toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Converts to one fixed format because QImage counts two images of different formats as unequal,
// even when they look the same.
QImage Image(const QIcon &icon, int size, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(QSize(size, size), mode, QIcon::Off)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

CTestApp *App()
{
    // The cast is unchecked: it holds only while the application object of this test program is a
    // CTestApp.
    return static_cast<CTestApp *>(qApp);
}

} // namespace

class tst_resources : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so a scale set
    // by one test does not leak into the next.
    void init() { App()->m_fScale = 1.0f; }

    void builtInArtwork();
    void builtInKeys_data();
    void builtInKeys();
    void nullKeys_data();
    void nullKeys();
    void nothingBeforeInit();
    void transparent_data();
    void transparent();
    void scaledSize_data();
    void scaledSize();
    void smallIconScaledUp_data();
    void smallIconScaledUp();
    void styleOverrides_data();
    void styleOverrides();
    void styleWithoutIcons_data();
    void styleWithoutIcons();
    void addIconsKeepsEarlierRegistration();
    void addIconReplacesRegistration();
    void registeredBeforeInitBuiltByInit();
    void iconsChangedOncePerReload();
    void styleChangeRebuildsThenNotifies();
    void styleSignalAfterDestruction();
};

// Exactly the listed keys are compiled in, each a real ICO with 16, 24 and 32 px images.
void tst_resources::builtInArtwork()
{
    QStringList compiled = QDir(QStringLiteral(":/res/interfaceicons")).entryList(QDir::Files);
    QStringList expected;
    for (const QString &key : BuiltInKeys())
        expected << key + QStringLiteral(".ico");
    // The folder listing and the family table come in different orders, so both are sorted the
    // same way. Comparing whole lists then reports a missing file as well as an extra one.
    compiled.sort();
    expected.sort();
    QCOMPARE(compiled, expected);

    for (const QString &key : BuiltInKeys()) {
        QImageReader reader(ResourcePath(key));
        QVERIFY2(reader.format() == "ico", qPrintable(key));
        QVERIFY2(reader.imageCount() == 3, qPrintable(key));
        QList<QSize> sizes;
        for (int i = 0; i < reader.imageCount(); ++i) {
            // The image has to be selected before it is read. The sizes are collected in file
            // order, so the check below also fixes the order 16, 24, 32.
            reader.jumpToImage(i);
            sizes << reader.read().size();
        }
        // The extra parentheses keep the commas of the braced list from being taken as separators
        // between macro arguments.
        QVERIFY2(sizes == (QList<QSize>{QSize(16, 16), QSize(24, 24), QSize(32, 32)}),
                 qPrintable(key));
    }
}

void tst_resources::builtInKeys_data()
{
    QTest::addColumn<QString>("key");
    const QStringList keys = BuiltInKeys();
    // The 27 families add up to 231 keys, and minusicon and plusicon make 233. This catches a slip
    // in the table itself, which comparing the table with itself would not.
    QCOMPARE(keys.size(), 233);
    for (const QString &key : keys)
        QTest::newRow(qPrintable(key)) << key;
}

void tst_resources::builtInKeys()
{
    QFETCH(QString, key);
    CResourceManager manager;
    manager.Init(App());

    const QIcon icon = manager.GetIcon(key.toStdWString());
    QVERIFY(!icon.isNull());
    // Not a blank picture.
    const QImage image = Image(icon, 16);
    // Counts pixels that are more than half opaque. At least 20 of the 256 must be, which lets
    // thin drawings pass but not an empty or nearly invisible picture; the count is printed on
    // failure.
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) > 128;
    QVERIFY2(opaque >= 20, qPrintable(QString::number(opaque)));
}

// Apart from the empty and the invented key, each row misses an existing key by one detail. The
// main family ends at 30, so main_31 is the first number beyond it; the others show that a key
// must match exactly in padding, case and length, with no extension and no trimming.
void tst_resources::nullKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("empty") << QString();
    QTest::newRow("unknown") << QStringLiteral("no_such_icon");
    QTest::newRow("past the family") << QStringLiteral("main_31");
    QTest::newRow("number not padded") << QStringLiteral("main_1");
    QTest::newRow("other case") << QStringLiteral("MAIN_01");
    QTest::newRow("file name") << QStringLiteral("main_01.ico");
    QTest::newRow("trailing space") << QStringLiteral("main_01 ");
}

void tst_resources::nullKeys()
{
    QFETCH(QString, key);
    CResourceManager manager;
    manager.Init(App());
    QVERIFY(manager.GetIcon(key.toStdWString()).isNull());
}

// Construction alone builds nothing: before Init even the transparent icon, which needs no artwork
// file, comes back null.
void tst_resources::nothingBeforeInit()
{
    CResourceManager manager;
    QVERIFY(manager.GetIcon(L"main_01").isNull());
    QVERIFY(manager.GetIcon(L"transparent").isNull());
}

void tst_resources::transparent_data()
{
    QTest::addColumn<float>("scale");
    QTest::newRow("1.0") << 1.0f;
    QTest::newRow("1.5") << 1.5f;
    QTest::newRow("2.0") << 2.0f;
}

void tst_resources::transparent()
{
    QFETCH(float, scale);
    // The scale has to be in place before Init, because Init builds the effective icons with it.
    App()->m_fScale = scale;
    CResourceManager manager;
    manager.Init(App());

    const QIcon icon = manager.GetIcon(L"transparent");
    QVERIFY(!icon.isNull());
    // The transparent icon is the exception to scaling: at 2.0 it still has just its 16 px pixmap
    // and gets no 32 px one.
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(16, 16)});
    const QImage image = Image(icon, 16);
    QCOMPARE(image.size(), QSize(16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            QCOMPARE(qAlpha(image.pixel(x, y)), 0);
}

void tst_resources::scaledSize_data()
{
    QTest::addColumn<float>("scale");
    QTest::addColumn<int>("side");
    QTest::newRow("1.0") << 1.0f << 16;
    // 16 x 1.1 is 17.6 and the fraction is dropped, so the side is 17 and not 18. The other scales
    // give whole numbers, for example 16 x 1.25 = 20.
    QTest::newRow("1.1") << 1.1f << 17;
    QTest::newRow("1.25") << 1.25f << 20;
    QTest::newRow("1.5") << 1.5f << 24;
    QTest::newRow("2.0") << 2.0f << 32;
    QTest::newRow("3.0 is beyond the artwork") << 3.0f << 48;
}

// Every effective icon has a normal pixmap of exactly 16 x scale.
void tst_resources::scaledSize()
{
    QFETCH(float, scale);
    QFETCH(int, side);
    App()->m_fScale = scale;
    CResourceManager manager;
    manager.Init(App());

    const QSize target(side, side);
    for (const QString &key : BuiltInKeys()) {
        const QIcon icon = manager.GetIcon(key.toStdWString());
        // QIcon::pixmap shrinks an image but does not enlarge one, so getting exactly the target
        // proves that an image at least that large is there. For 17 px the 24 px image can be
        // shrunk; for 48 px the artwork has nothing large enough.
        QVERIFY2(icon.pixmap(target).size() == target, qPrintable(key));
        // Beyond the largest image the icon gets a pixmap of its own at that size.
        if (side > 32)
            QVERIFY2(icon.availableSizes(QIcon::Normal, QIcon::Off).contains(target),
                     qPrintable(key));
    }
}

void tst_resources::smallIconScaledUp_data()
{
    QTest::addColumn<float>("scale");
    QTest::addColumn<int>("side");
    QTest::newRow("1.1 is cut, not rounded") << 1.1f << 17;
    QTest::newRow("1.5") << 1.5f << 24;
    QTest::newRow("2.0") << 2.0f << 32;
}

// An icon with only a 16 px image gets a normal pixmap of the target size.
void tst_resources::smallIconScaledUp()
{
    QFETCH(float, scale);
    QFETCH(int, side);
    App()->m_fScale = scale;
    CResourceManager manager;
    manager.Init(App());
    // Added after Init and read without a Reload, so AddIcon has to build the scaled icon itself.
    manager.AddIcon(L"plugin_icon", SolidIcon(Qt::green));

    const QSize target(side, side);
    const QIcon icon = manager.GetIcon(L"plugin_icon");
    QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
    // The order of availableSizes is not something to rely on, so the sizes are sorted by width
    // before the comparison.
    std::sort(sizes.begin(), sizes.end(), [](const QSize &a, const QSize &b) {
        return a.width() < b.width();
    });
    // Exactly two sizes: the original 16 px image is kept and one scaled pixmap joins it, so scale
    // 1.1 gives 16 and 17.
    QCOMPARE(sizes, (QList<QSize>{QSize(16, 16), target}));
    QCOMPARE(icon.pixmap(target).size(), target);
    QCOMPARE(CentreColour(icon, target), QColor(Qt::green));
}

void tst_resources::styleOverrides_data()
{
    QTest::addColumn<float>("scale");
    QTest::addColumn<int>("side");
    QTest::newRow("1.0") << 1.0f << 16;
    QTest::newRow("1.5") << 1.5f << 24;
}

// Covers three cases with one style: main_01 brings a normal and a disabled file, main_03 only a
// disabled one and main_02 nothing. The files are 16 px, so at scale 1.5 the 24 px red pixmap has
// to come from scaling the style's image.
void tst_resources::styleOverrides()
{
    QFETCH(float, scale);
    QFETCH(int, side);
    App()->m_fScale = scale;
    QTemporaryDir style;
    QVERIFY(style.isValid());
    // The folder must exist before the files are written, because the image writer does not create
    // it.
    QVERIFY(QDir(style.path()).mkdir(QStringLiteral("icons")));
    QVERIFY(WriteIco(style.filePath(QStringLiteral("icons/main_01.ico")), Qt::red));
    // The suffix _disabled after a key marks the file as that key's disabled look; it is not a key
    // of its own here.
    QVERIFY(WriteIco(style.filePath(QStringLiteral("icons/main_01_disabled.ico")), Qt::blue));
    // Only the disabled look of this one.
    QVERIFY(WriteIco(style.filePath(QStringLiteral("icons/main_03_disabled.ico")), Qt::cyan));
    CStyleFolder look;
    look.m_folder = style.path();

    CResourceManager manager;
    // Set before Init, so that the first build already looks into the style's folder.
    manager.SetLookManager(&look);
    manager.Init(App());

    const QSize target(side, side);
    const QIcon styled = manager.GetIcon(L"main_01");
    QCOMPARE(styled.pixmap(target).size(), target);
    QCOMPARE(CentreColour(styled, target), QColor(Qt::red));
    QCOMPARE(CentreColour(styled, QSize(16, 16), QIcon::Disabled), QColor(Qt::blue));

    // Read straight from the resources as a reference. A lone disabled file must not displace the
    // normal picture.
    const QIcon builtIn(ResourcePath(QStringLiteral("main_03")));
    const QIcon half = manager.GetIcon(L"main_03");
    QCOMPARE(Image(half, 16), Image(builtIn, 16));
    QCOMPARE(CentreColour(half, QSize(16, 16), QIcon::Disabled), QColor(Qt::cyan));

    // Keys the style does not bring stay built-in.
    QCOMPARE(Image(manager.GetIcon(L"main_02"), 16),
             Image(QIcon(ResourcePath(QStringLiteral("main_02"))), 16));
}

void tst_resources::styleWithoutIcons_data()
{
    QTest::addColumn<QString>("layout");
    QTest::newRow("no icons folder") << QStringLiteral("none");
    QTest::newRow("icons is a file") << QStringLiteral("file");
    QTest::newRow("empty style folder") << QStringLiteral("empty");
    QTest::newRow("missing style folder") << QStringLiteral("missing");
}

// Whatever is wrong with the style's folder, the result must be the built-in icon in both its
// normal and its disabled look. The layout "none" needs no branch, because a fresh temporary
// folder has no icons folder.
void tst_resources::styleWithoutIcons()
{
    QFETCH(QString, layout);
    QTemporaryDir style;
    QVERIFY(style.isValid());
    // A red main_01.ico beside the style file is not in an icons folder.
    QVERIFY(WriteIco(style.filePath(QStringLiteral("main_01.ico")), Qt::red));
    CStyleFolder look;
    look.m_folder = style.path();
    if (layout == QLatin1String("file")) {
        // Opening for writing creates an empty file, which takes the name where a folder is
        // expected.
        QFile file(style.filePath(QStringLiteral("icons")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (layout == QLatin1String("empty")) {
        look.m_folder.clear();
    } else if (layout == QLatin1String("missing")) {
        look.m_folder = style.filePath(QStringLiteral("gone"));
    }

    CResourceManager manager;
    manager.SetLookManager(&look);
    manager.Init(App());

    const QIcon builtIn(ResourcePath(QStringLiteral("main_01")));
    QCOMPARE(Image(manager.GetIcon(L"main_01"), 16), Image(builtIn, 16));
    QCOMPARE(Image(manager.GetIcon(L"main_01"), 16, QIcon::Disabled),
             Image(builtIn, 16, QIcon::Disabled));
}

void tst_resources::addIconsKeepsEarlierRegistration()
{
    CResourceManager manager;
    manager.Init(App());
    // Taken before anything replaces main_01, as the reference for the check after the reload.
    const QImage builtIn = Image(manager.GetIcon(L"main_01"), 16);
    manager.AddIcon(L"plugin_icon", SolidIcon(Qt::green));

    // Three cases in one call. plugin_icon already has a green registration, main_01 has built-in
    // artwork and plugin_new has neither. All three show the new colours at once, but only
    // plugin_new keeps its colour after a reload: plugin_icon goes back from yellow to green and
    // main_01 from magenta to the artwork.
    manager.AddIcons({{L"plugin_icon", SolidIcon(Qt::yellow)},
                      {L"main_01", SolidIcon(Qt::magenta)},
                      {L"plugin_new", SolidIcon(Qt::blue)}});
    // The effective icons come from the given pairs...
    QCOMPARE(CentreColour(manager.GetIcon(L"plugin_icon"), QSize(16, 16)), QColor(Qt::yellow));
    QCOMPARE(CentreColour(manager.GetIcon(L"main_01"), QSize(16, 16)), QColor(Qt::magenta));
    QCOMPARE(CentreColour(manager.GetIcon(L"plugin_new"), QSize(16, 16)), QColor(Qt::blue));

    // ...while the registrations made earlier stay and come back with the next reload.
    manager.Reload();
    QCOMPARE(CentreColour(manager.GetIcon(L"plugin_icon"), QSize(16, 16)), QColor(Qt::green));
    QCOMPARE(Image(manager.GetIcon(L"main_01"), 16), builtIn);
    QCOMPARE(CentreColour(manager.GetIcon(L"plugin_new"), QSize(16, 16)), QColor(Qt::blue));
}

// The counterpart to AddIcons: an icon given to AddIcon takes the place of the built-in artwork
// for its key and still does so after Reload has rebuilt everything.
void tst_resources::addIconReplacesRegistration()
{
    CResourceManager manager;
    manager.Init(App());
    manager.AddIcon(L"main_05", SolidIcon(Qt::green));
    QCOMPARE(CentreColour(manager.GetIcon(L"main_05"), QSize(16, 16)), QColor(Qt::green));
    manager.Reload();
    QCOMPARE(CentreColour(manager.GetIcon(L"main_05"), QSize(16, 16)), QColor(Qt::green));
}

void tst_resources::registeredBeforeInitBuiltByInit()
{
    App()->m_fScale = 2.0f;
    CResourceManager manager;
    // Before Init both calls only remember the icons; GetIcon stays null until Init builds them.
    manager.AddIcon(L"early_one", SolidIcon(Qt::green));
    manager.AddIcons({{L"early_two", SolidIcon(Qt::blue)}});
    QVERIFY(manager.GetIcon(L"early_one").isNull());
    QVERIFY(manager.GetIcon(L"early_two").isNull());

    manager.Init(App());
    // The registered icon has one 16 px image, so a 32 px pixmap shows that Init applied the scale
    // of 2.0 to early registrations too.
    QCOMPARE(manager.GetIcon(L"early_one").pixmap(QSize(32, 32)).size(), QSize(32, 32));
    QCOMPARE(CentreColour(manager.GetIcon(L"early_two"), QSize(32, 32)), QColor(Qt::blue));
}

void tst_resources::iconsChangedOncePerReload()
{
    CResourceManager manager;
    int raised = 0;
    // Connected before Init, so that an event raised by Init would be counted. Neither Init nor
    // Reload raises one; only ReloadAndNotify does, once per call.
    manager.sigIconsChanged.connect([&raised] { ++raised; });
    manager.Init(App());
    QCOMPARE(raised, 0);
    manager.Reload();
    QCOMPARE(raised, 0);
    manager.ReloadAndNotify();
    QCOMPARE(raised, 1);
    manager.ReloadAndNotify();
    QCOMPARE(raised, 2);
}

// When the style changes, listeners already see the new icons.
void tst_resources::styleChangeRebuildsThenNotifies()
{
    QTemporaryDir style;
    QVERIFY(style.isValid());
    QVERIFY(QDir(style.path()).mkdir(QStringLiteral("icons")));
    QVERIFY(WriteIco(style.filePath(QStringLiteral("icons/main_11.ico")), Qt::red));
    CStyleFolder look;

    CResourceManager manager;
    manager.SetLookManager(&look);
    manager.Init(App());
    // The style folder is still empty here. Without this check, red artwork in the resources would
    // make the later comparison pass for nothing.
    QVERIFY(CentreColour(manager.GetIcon(L"main_11"), QSize(16, 16)) != QColor(Qt::red));

    int raised = 0;
    QColor seen;
    // The icon is read inside the handler to record what a listener sees at that moment. If the
    // event came before the rebuild, seen would hold the old colour and not red.
    manager.sigIconsChanged.connect([&] {
        ++raised;
        seen = CentreColour(manager.GetIcon(L"main_11"), QSize(16, 16));
    });
    look.m_folder = style.path();
    // The signal carries only default parameters, so the manager has to ask the style for its
    // folder again.
    look.sigStyleChanged(IAppLookManager::SStyleParams());
    QCOMPARE(raised, 1);
    QCOMPARE(seen, QColor(Qt::red));

    // Going back to no folder must bring the built-in icon back; the red one must not linger from
    // the previous style.
    look.m_folder.clear();
    look.sigStyleChanged(IAppLookManager::SStyleParams());
    QCOMPARE(raised, 2);
    QVERIFY(CentreColour(manager.GetIcon(L"main_11"), QSize(16, 16)) != QColor(Qt::red));
}

// A style change after the resource manager is gone reaches nothing.
void tst_resources::styleSignalAfterDestruction()
{
    // Declared outside the inner block, so that the style outlives the manager and its signal can
    // still be raised.
    CStyleFolder look;
    {
        CResourceManager manager;
        manager.SetLookManager(&look);
        manager.Init(App());
        QCOMPARE(int(look.sigStyleChanged.num_slots()), 1);
        // Init again follows the style once, not twice.
        manager.Init(App());
        QCOMPARE(int(look.sigStyleChanged.num_slots()), 1);
    }
    // The manager's destructor must drop its connection. A slot left behind would be called on a
    // destroyed object by the signal raised next.
    QCOMPARE(int(look.sigStyleChanged.num_slots()), 0);
    look.sigStyleChanged(IAppLookManager::SStyleParams());
}

TESSEL_TEST_APP_MAIN(tst_resources)
#include "tst_resources.moc"
