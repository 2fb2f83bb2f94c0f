// Visual styles: preparing a style sheet, applying and remembering a style, copying,
// deleting and importing styles, and the "IDE/Visual styles" page.

#include "App/App/TERegistryManager.h"
#include "App/MainFrame/AppLookManager.h"
#include "App/MainFrame/AppLookPreferencesTab.h"
#include "App/MainFrame/StyleSheetLoader.h"
#include "App/tests/TestApp.h"
#include "App/tests/TestFrame.h"
#include "Components/TEPreferences/ASManager.h"
#include "Components/TEPreferences/PreferencesDlg.h"
#include "Lib/Choosers.h"
#include "Lib/MessageBox.h"
#include "Lib/tests/ZipFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

using namespace TE::SDK;

namespace {

// Test application whose paths and preferences manager are plain public members, so that a test
// can point them at its own folders. main makes one object that outlives the tests, which is why
// SWorld sets these members on entry and clears the manager pointer on exit.
class CStylesApp : public CTestApp
{
public:
    using CTestApp::CTestApp;
    QString m_appPath;
    QString m_userPath;
    // Not owned: Start points it at SWorld::preferences and the SWorld destructor sets it back to
    // null.
    IASManager *m_pManager = nullptr;
    std::wstring GetAppPath() override { return m_appPath.toStdWString(); }
    std::wstring GetUserDataPath() override { return m_userPath.toStdWString(); }
    IASManager *GetASManager() override { return m_pManager; }
};

// The cast is unchecked. It holds because main creates a CStylesApp as the application object
// before a test runs.
CStylesApp *App()
{
    return static_cast<CStylesApp *>(qApp);
}

// Creates the parent folders first and replaces an existing file's content. QVERIFY returns from
// this helper alone, so after a failed open the calling test is marked failed but runs on.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An unreadable file gives "<missing>" instead of an empty array, so a comparison can tell it from
// a file that exists and is empty.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Files and folders under root, hidden ones included, as paths relative to it. The iterator
// promises no order, so the list is sorted before it is compared. A root that does not exist gives
// an empty list.
QStringList Tree(const QString &root)
{
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found;
}

// Sheet of the styles whose content a test does not choose itself. Its variable block is where the
// color scheme "Night" comes from that oneShotStartStyleWinsOnce expects in the raised signal.
const QByteArray kSheet = "testylevars { @colorscheme = Night; @codefont = 'Fira Code'; }\n"
                          "QWidget { color: red; }\n";

// One run of the program's styles: settings, folders, the frame and the manager.
struct SWorld
{
    // Declared first and so destroyed last: the settings file and the style folders lie in it, and
    // the members below work on them.
    QTemporaryDir dir;
    CTERegistryManager store;
    CTestFrame frame;
    std::unique_ptr<CASManager> preferences;
    std::unique_ptr<CAppLookManager> manager;
    // Message boxes in the order they came up, each as "title|text".
    QStringList messages;
    // Reply given to message boxes. Yes by default, so deletions are confirmed unless a test
    // changes it.
    int answer = QMessageBox::Yes;
    // One copy of the parameters for each sigStyleChanged, kept across repeated Start calls until
    // a test clears it.
    std::vector<IAppLookManager::SStyleParams> raised;

    SWorld()
    {
        // Both paths end in a slash because BuiltIn and User append to them without adding one.
        App()->m_appPath = dir.filePath(QStringLiteral("app/"));
        App()->m_userPath = dir.filePath(QStringLiteral("user/"));
        QDir().mkpath(App()->m_appPath);
        QDir().mkpath(App()->m_userPath);
        // Settings go to an ini file in this world's own temporary folder, so each world begins
        // with nothing stored and no test sees the choices of another.
        store.Init(App(), L"Software\\Tessel\\TesselIDE\\",
                   new QSettings(dir.filePath(QStringLiteral("TesselIDE.conf")), QSettings::IniFormat));
        App()->SetRegistry(&store);
        App()->m_pMainFrame = &frame;
        // The answerer is global and captures this world, so the destructor has to take it away
        // again. Without an answerer set here a test would have no reply to give to the code that
        // asks.
        TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
            messages << title + QLatin1Char('|') + text;
            return answer;
        });
    }
    // The answerers go first, as the message box one points into this object. The look manager is
    // destroyed before the preferences, while the application still hands them out, and then the
    // application's pointers are cleared because it outlives the world. The style sheet is
    // application-wide and is emptied too: heldSheetGoesOnWhenReleased counts on starting without
    // one.
    ~SWorld()
    {
        TE::Base::SetMessageBoxAnswerer({});
        TE::Base::SetDialogAnswerer({});
        TE::Base::SetChooserAnswerer({});
        manager.reset();
        preferences.reset();
        App()->m_pManager = nullptr;
        App()->m_pMainFrame = nullptr;
        App()->SetRegistry(nullptr);
        qApp->setStyleSheet(QString());
    }

    QString BuiltIn(const QString &name) const { return App()->m_appPath + QStringLiteral("Data/Styles/") + name; }
    QString User(const QString &name) const { return App()->m_userPath + QStringLiteral("userstyles/") + name; }
    // A style is a folder holding a style.qss; the folder's name is the style's name. The tests
    // add their styles before Start, which is where the folders are read.
    void AddStyle(const QString &folder, const QByteArray &sheet = kSheet)
    {
        WriteFile(folder + QStringLiteral("/style.qss"), sheet);
    }
    // held: as the main frame loads the styles, with the sheet held until its bars are made.
    void Start(bool held = false)
    {
        // Calling Start a second time in a test plays the next run of the program: new managers
        // over the same settings and folders.
        preferences = std::make_unique<CASManager>(App());
        // Has to be set before the look manager is built, since that one receives just the
        // application and would get a null manager from GetASManager.
        App()->m_pManager = preferences.get();
        manager = std::make_unique<CAppLookManager>(&frame, App());
        // Connected before LoadStyles because a one-shot start style raises the signal during
        // loading; connected later, the test would miss it.
        manager->sigStyleChanged.connect(
            [this](const IAppLookManager::SStyleParams &params) { raised.push_back(params); });
        // The hold has to come before LoadStyles, which already applies the start style.
        if (held)
            manager->HoldStyleSheet();
        manager->LoadStyles();
    }
    // The user presses "Import" and picks zip.
    QString Import(const QString &zip)
    {
        // Replaces the file chooser with one that returns zip whatever it is asked. The path is
        // captured by value because the answerer stays set after this method has returned. The
        // result is the imported style's name, or an empty string when the import was refused.
        TE::Base::SetChooserAnswerer([zip](TE::Base::ChooserKind, const QString &, const QString &) { return zip; });
        return manager->ImportStyle();
    }
    // Reads the settings directly instead of asking the manager, so a test sees what the next
    // start would find.
    QString Stored(const QString &key) { return QString::fromStdWString(store.GetValue(L"Variables", key.toStdWString())); }
    // Finds the styles page by its type among the tabs of the preferences manager. Start must have
    // run, since preferences is null before that; null comes back when no tab has the type.
    CAppLookPreferencesTab *Page() const
    {
        for (IPreferenceTab *tab : preferences->GetTabs()) {
            if (auto *page = dynamic_cast<CAppLookPreferencesTab *>(tab))
                return page;
        }
        return nullptr;
    }
};

// Lets QCOMPARE work on QString, which it can print when a comparison fails.
QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data supplies rows for the slot of the
// same name without the ending, which is then called once for each row, so an SWorld inside it is
// built anew for each row.
class tst_VisualStyles : public QObject
{
    Q_OBJECT

private slots:
    void scaleNumber_data();
    void scaleNumber();
    void shippedStylesShowDisabledEntries_data();
    void shippedStylesShowDisabledEntries();
    void prepare_data();
    void prepare();
    void specialVariables();
    void urlsBesideTheSheet();

    void userStyleReplacesBuiltIn();
    void oneShotStartStyleWinsOnce();
    void heldSheetGoesOnWhenReleased();
    void retiredStyleReadsAsDefault();
    void unreadableSheetKeepsTheStyle();
    void refreshRaisesWithPreviousEqualStyle();
    void styleFolderOfTheCurrentStyle();

    void importTakesTheSheetsFolder();
    void importRefusesUnsafeArchives_data();
    void importRefusesUnsafeArchives();
    void importRefusesAnExistingName();
    void importNeedsASheetOneFolderDeep_data();
    void importNeedsASheetOneFolderDeep();
    void importOfADamagedArchive();
    void copyMessages_data();
    void copyMessages();
    void copyAndDeleteAUserStyle();
    void builtInStyleIsNeverDeleted();

    void pageDeleteFollowsTheStyle();
    void pageFillingAppliesNothing();
    void pageCancelBringsBackTheOpeningStyle();
    void newStyleNameIsRestricted_data();
    void newStyleNameIsRestricted();
    void pageEditOfABuiltInStyleAsksForAName();
};

namespace {

// WCAG's relative luminance, for contrasts.
double Luminance(QRgb color)
{
    // Turns an 8-bit sRGB channel into linear light between 0 and 1. Values up to 10 take the
    // straight branch (10 / 255 = 0.0392), larger ones the power curve; 255 gives (1 + 0.055) /
    // 1.055 = 1.
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white gives 1. Alpha is not looked at.
    return 0.2126 * channel(qRed(color)) + 0.7152 * channel(qGreen(color)) + 0.0722 * channel(qBlue(color));
}

double Contrast(QRgb a, QRgb b)
{
    // The larger luminance goes on top, so the order of the arguments does not matter. The result
    // runs from 1 for equal luminance to 1.05 / 0.05 = 21 for black against white.
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour of the text drawn in rect: its pixel farthest from the rectangle's most
// common colour (the background).
QRgb TextColor(const QImage &image, const QRect &rect)
{
    // Counts how often each colour occurs. QRect's bottom and right are the last row and column
    // inside it, hence the <= in both loops.
    std::map<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    // Needs a rectangle with at least one pixel: for an empty map max_element returns end, which
    // must not be dereferenced.
    const QRgb back = std::max_element(counts.begin(), counts.end(), [](const auto &a, const auto &b) {
                          return a.second < b.second;
                      })->first;
    // Starting from the background at contrast 1.0 means that a rectangle of one colour returns
    // that colour. Smoothed glyph edges are blends of text and background, so the pixel with the
    // highest contrast is the one closest to the real text colour.
    QRgb text = back;
    double farthest = 1.0;
    for (const auto &entry : counts) {
        const double contrast = Contrast(entry.first, back);
        if (contrast > farthest) {
            farthest = contrast;
            text = entry.first;
        }
    }
    return text;
}

} // namespace

void tst_VisualStyles::shippedStylesShowDisabledEntries_data()
{
    QTest::addColumn<QString>("sheet");
    // The styles are read from the source tree named by TESSEL_SOURCE_DIR, one row for each
    // folder, so a newly added style is tested without touching this file.
    const QDir styles(QString::fromLocal8Bit(qgetenv("TESSEL_SOURCE_DIR")) + QStringLiteral("/Data/Styles"));
    for (const QString &name : styles.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        QTest::newRow(qPrintable(name)) << styles.filePath(name + QStringLiteral("/style.qss"));
}

// A menu and a toolbar with the same entry enabled and disabled: in every style the
// program ships, the disabled one's text stands visibly apart from the enabled one's.
void tst_VisualStyles::shippedStylesShowDisabledEntries()
{
    QFETCH(QString, sheet);
    CTestHost host(nullptr, 1.0f);
    CStyleSheetLoader::SStyleParams params;
    // The sheet goes through the loader first, because Qt's style sheet parser does not know the
    // testylevars block or its @ names.
    const QString prepared = CStyleSheetLoader(&host).LoadStyleSheet(sheet, params);
    QVERIFY2(!prepared.isEmpty(), qPrintable(sheet));
    qApp->setStyleSheet(prepared);
    // Clears the application's sheet when the function is left, also when a failed QVERIFY2
    // returns early. Being declared before the menu and the toolbar, it runs after both are
    // destroyed.
    struct SReset
    {
        ~SReset() { qApp->setStyleSheet(QString()); }
    } reset;

    QMenu menu;
    // Both entries carry the same label, so a difference in colour can come from the enabled state
    // alone.
    QAction *enabled = menu.addAction(QStringLiteral("Save All"));
    QAction *disabled = menu.addAction(QStringLiteral("Save All"));
    disabled->setEnabled(false);
    // The menu is never popped up, so it is polished and sized by hand. The style sheet must be in
    // effect before sizeHint is asked, or the entry rectangles would not fit what is drawn.
    menu.ensurePolished();
    menu.resize(menu.sizeHint());
    const QImage shot = menu.grab().toImage();
    const QRgb on = TextColor(shot, menu.actionGeometry(enabled));
    const QRgb off = TextColor(shot, menu.actionGeometry(disabled));
    // Compares the two text colours with each other, not with their backgrounds. Equal luminance
    // would give 1.0; the disabled text has to be at least a factor of 2 away.
    QVERIFY2(Contrast(on, off) >= 2.0,
             qPrintable(QStringLiteral("menu text %1 and disabled %2").arg(QColor(on).name(), QColor(off).name())));

    QToolBar bar;
    QAction *button = bar.addAction(QStringLiteral("Save All"));
    QAction *greyed = bar.addAction(QStringLiteral("Save All"));
    greyed->setEnabled(false);
    bar.ensurePolished();
    bar.resize(bar.sizeHint());
    // The buttons get their places from the toolbar's layout. Showing the bar and letting pending
    // events run settles that before the geometries are read below.
    bar.show();
    QTest::qWait(0);
    const QImage bars = bar.grab().toImage();
    const QRgb buttonText = TextColor(bars, bar.widgetForAction(button)->geometry());
    const QRgb greyedText = TextColor(bars, bar.widgetForAction(greyed)->geometry());
    QVERIFY2(Contrast(buttonText, greyedText) >= 2.0,
             qPrintable(QStringLiteral("button text %1 and disabled %2")
                            .arg(QColor(buttonText).name(), QColor(greyedText).name())));
}

void tst_VisualStyles::scaleNumber_data()
{
    QTest::addColumn<float>("scale");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("scaled");
    // Whole numbers stay whole and lose their fraction towards zero: 7 * 1.5 = 10.5 gives 10, -3 *
    // 1.5 = -4.5 gives -4, and 10 * 1.25 = 12.5 gives 12.
    QTest::newRow("10 at 1.5") << 1.5f << "10" << "15";
    QTest::newRow("7 at 1.5") << 1.5f << "7" << "10";
    QTest::newRow("-3 at 1.5") << 1.5f << "-3" << "-4";
    // A number written with a decimal point keeps its fraction: 1.5 * 1.5 = 2.25.
    QTest::newRow("1.5 at 1.5") << 1.5f << "1.5" << "2.25";
    QTest::newRow("7 at 1.0") << 1.0f << "7" << "7";
    QTest::newRow("10 at 1.25") << 1.25f << "10" << "12";
    // Text that is not a number comes back unchanged, whatever the scale.
    QTest::newRow("word") << 1.5f << "abc" << "abc";
}

void tst_VisualStyles::scaleNumber()
{
    QFETCH(float, scale);
    QFETCH(QString, number);
    QFETCH(QString, scaled);
    CTestHost host(nullptr, scale);
    QCOMPARE(CStyleSheetLoader(&host).ScaleNumber(number), scaled);
}

void tst_VisualStyles::prepare_data()
{
    QTest::addColumn<float>("scale");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("prepared");
    QTest::newRow("width at 1.25") << 1.25f << "QWidget { width: 10px; }" << "QWidget { width: 12px; }";
    // Both values of the pair are scaled, each by itself: 3 * 1.25 = 3.75 drops to 3, which looks
    // untouched, and 5 * 1.25 = 6.25 drops to 6.
    QTest::newRow("padding pair at 1.25") << 1.25f << "QMenu { padding: 3px 5px; }" << "QMenu { padding: 3px 6px; }";
    QTest::newRow("sizes at 1.0") << 1.0f << "A { width: 10px; min-height: 7px; padding: 3px 5px; }"
                                  << "A { width: 10px; min-height: 7px; padding: 3px 5px; }";
    // Sizes in points are left alone at a scale where a pixel size of 9 would change to 13.
    QTest::newRow("points stay") << 1.5f << "QLabel { font-size: 9pt; }" << "QLabel { font-size: 9pt; }";
    // Properties whose names merely end in height or width are scaled as well: 7 * 1.5 = 10.5
    // gives 10 and 2 * 1.5 gives 3.
    QTest::newRow("unanchored names") << 1.5f << "A { min-height: 7px; border-width: 2px; }"
                                      << "A { min-height: 10px; border-width: 3px; }";
    // Among numbers without a unit the last one stays as written: 2 becomes 3, but the 4 before
    // the semicolon is not turned into 6.
    QTest::newRow("last bare number") << 1.5f << "A { margin: 2 4; }" << "A { margin: 3 4; }";
    // The block's name matches in any case. The first block is cut out and its variables filled
    // in, the space behind it remains, and a second block passes through as ordinary text.
    QTest::newRow("block in capitals, second block stays")
        << 1.0f << "TESTYLEVARS { @c = red; } A { color: @c; } testylevars { @d = 1; }"
        << " A { color: red; } testylevars { @d = 1; }";
    // A px value of a variable whose name begins with "adaptive", in any case, is scaled where it
    // is defined: 4px * 1.5 = 6px. The em value and the negative px value are passed on as
    // written. The properties x, y and z are not sizes, so nothing else scales here.
    QTest::newRow("adaptive at 1.5")
        << 1.5f
        << "testylevars { @AdaptiveGap = 4px; @adaptive-x = 2em; @adaptive-y = -3px; }a{x:@AdaptiveGap;y:@adaptive-x;z:@adaptive-y;}"
        << "a{x:6px;y:2em;z:-3px;}";
    // A definition counts only up to its semicolon. @b has none before the closing brace, so it is
    // not defined and its name stays in the output.
    QTest::newRow("missing semicolon ends the block")
        << 1.0f << "testylevars { @a = 1; @b = 2 } x{@a @b}" << " x{1 @b}";
    QTest::newRow("comment") << 1.0f << "testylevars { // @a = 1;\n @b = 2; } x{@a @b}" << " x{@a 2}";
    // The two slashes start a comment even inside a value. They swallow the rest of the line with
    // its semicolon, so @v runs on to the next one and becomes "http: @w = 3". @w is thereby never
    // defined and stays as written.
    QTest::newRow("comment inside a value")
        << 1.0f << "testylevars { @u = a; @v = http://host/x.png;\n @w = 3; } x{@u @v @w}"
        << " x{a http: @w = 3 @w}";
    // Entries after --mac are skipped until the next marker, so @m stays unreplaced. Those after
    // --win count and override the common ones: @a goes from 1 to 2.
    QTest::newRow("platform sections, mac first")
        << 1.0f << "testylevars { @a = 1; --mac @a = 3; @m = 4; --win @a = 2; @w = 5; } x{@a @m @w}"
        << " x{2 @m 5}";
    // Names are replaced as plain text, with @accent going before @accent2. The start of
    // "@accent2" is therefore taken for @accent, leaving "red2", and blue is not used.
    QTest::newRow("prefix names replaced first")
        << 1.0f << "testylevars { @accent = red; @accent2 = blue; } x{@accent2}" << " x{red2}";
}

void tst_VisualStyles::prepare()
{
    QFETCH(float, scale);
    QFETCH(QString, sheet);
    QFETCH(QString, prepared);
    CTestHost host(nullptr, scale);
    CStyleSheetLoader::SStyleParams params;
    // The sheet is changed in place, which is why it is compared afterwards. The path names no
    // real folder; none of the rows contains a url() that would need it.
    CStyleSheetLoader(&host).PrepareStyleSheet(sheet, QStringLiteral("/nonexistent/style.qss"), params);
    QCOMPARE(sheet, prepared);
}

void tst_VisualStyles::specialVariables()
{
    CTestHost host;
    CStyleSheetLoader loader(&host);
    CStyleSheetLoader::SStyleParams params;
    // Covers names and values in mixed case, and quotes of both kinds: the outer double and the
    // inner single ones are both removed from the font name.
    QString sheet = QStringLiteral("testylevars { @hidetabclosebuttons = TRUE; @ColorScheme = Night; "
                                   "@codefont = \"Fira 'Code'\"; }");
    loader.ParseStyleVariables(sheet, params);
    QVERIFY(params.bHideTabCloseButtons);
    QCOMPARE(Q(params.sColorScheme), QStringLiteral("Night"));
    QCOMPARE(Q(params.sCodeFont), QStringLiteral("Fira Code"));

    // A fresh object, because the flag in the first one is already true and would hide whether
    // "yes" sets it. The same object then takes "1", so the change from false to true is that
    // sheet's doing.
    CStyleSheetLoader::SStyleParams other;
    sheet = QStringLiteral("testylevars { @hidetabclosebuttons = yes; }");
    loader.ParseStyleVariables(sheet, other);
    QVERIFY(!other.bHideTabCloseButtons);
    sheet = QStringLiteral("testylevars { @hidetabclosebuttons = 1; }");
    loader.ParseStyleVariables(sheet, other);
    QVERIFY(other.bHideTabCloseButtons);
}

void tst_VisualStyles::urlsBesideTheSheet()
{
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("style/images/arrow.png")), "png");
    // The canonical path is expected, because the temporary folder itself may be reached through a
    // symbolic link.
    const QString image = QFileInfo(dir.filePath(QStringLiteral("style/images/arrow.png"))).canonicalFilePath();
    CTestHost host;
    // Four cases: a relative path that exists, the same with blanks and quotes that must survive,
    // a resource path, and a file that does not exist. The last two have to come out exactly as
    // they went in.
    QString sheet = QStringLiteral("A { image: url(images/arrow.png); } B { image: url( \"images/arrow.png\" ); }"
                                   " C { image: url(:/res/x.png); } D { image: URL(missing.png); }");
    // The sheet file itself is not on disk here; its path is needed just for the folder that
    // relative urls start from.
    CStyleSheetLoader(&host).ResolveUrls(sheet, dir.filePath(QStringLiteral("style/style.qss")));
    QCOMPARE(sheet,
             QStringLiteral("A { image: url(%1); } B { image: url( \"%1\" ); }"
                            " C { image: url(:/res/x.png); } D { image: URL(missing.png); }")
                 .arg(image));
}

void tst_VisualStyles::userStyleReplacesBuiltIn()
{
    SWorld world;
    world.AddStyle(world.BuiltIn(QStringLiteral("VSCode")));
    world.AddStyle(world.BuiltIn(QStringLiteral("Ocean")));
    // Has a readable sheet and is still expected to be missing from the table: this name is a
    // retired one, see retiredStyleReadsAsDefault.
    world.AddStyle(world.BuiltIn(QStringLiteral("Tessel Dark")));
    world.AddStyle(world.User(QStringLiteral("Ocean")), "QWidget { color: blue; }");
    // A folder without a style.qss does not count as a style.
    QDir().mkpath(world.BuiltIn(QStringLiteral("Empty")));
    world.Start();
    const CAppLookManager::StyleTable styles = world.manager->GetStyles();
    // With exactly two styles their names are compared. With another number the count itself is
    // compared, so a failure prints how many were found and the ends of an empty table are never
    // read.
    QCOMPARE(QStringList(styles.size() == 2 ? QStringList{styles.begin()->first, styles.rbegin()->first}
                                             : QStringList{QString::number(styles.size())}),
             QStringList({QStringLiteral("Ocean"), QStringLiteral("VSCode")}));
    QCOMPARE(styles.at(QStringLiteral("Ocean")), world.User(QStringLiteral("Ocean/style.qss")));
    QVERIFY(world.manager->IsUserStyle(QStringLiteral("Ocean")));
    QVERIFY(!world.manager->IsUserStyle(QStringLiteral("VSCode")));
    world.manager->ApplyStyle(QStringLiteral("Ocean"), true);
    QCOMPARE(qApp->styleSheet(), QStringLiteral("QWidget { color: blue; }"));
    QCOMPARE(world.Stored(QStringLiteral("applook_style")), QStringLiteral("Ocean"));
}

void tst_VisualStyles::oneShotStartStyleWinsOnce()
{
    SWorld world;
    world.AddStyle(world.BuiltIn(QStringLiteral("VSCode")));
    world.AddStyle(world.BuiltIn(QStringLiteral("Ocean")));
    world.AddStyle(world.BuiltIn(QStringLiteral("Forest")));
    // Both settings are present and disagree. The one-shot name under Themes has to win, be
    // blanked once used, and replace the stored choice.
    world.store.SetValue(L"Variables", L"applook_style", L"Forest");
    world.store.SetValue(L"Themes", L"init", L"Ocean");
    world.Start();
    QCOMPARE(world.manager->GetCurrentStyle(), QStringLiteral("Ocean"));
    QCOMPARE(int(world.raised.size()), 1);
    QCOMPARE(Q(world.raised.front().sName), QStringLiteral("Ocean"));
    QCOMPARE(Q(world.raised.front().sColorScheme), QStringLiteral("Night"));
    QCOMPARE(Q(world.store.GetValue(L"Themes", L"init")), QString());
    QCOMPARE(world.Stored(QStringLiteral("applook_style")), QStringLiteral("Ocean"));

    // The next start reads the stored choice and raises nothing.
    world.raised.clear();
    // The first run stored Ocean. Writing another name shows that the second run really reads the
    // setting.
    world.store.SetValue(L"Variables", L"applook_style", L"Forest");
    world.Start();
    QCOMPARE(world.manager->GetCurrentStyle(), QStringLiteral("Forest"));
    QVERIFY(world.raised.empty());
}

void tst_VisualStyles::heldSheetGoesOnWhenReleased()
{
    SWorld world;
    // Each sheet has its own colour, so the application's sheet text tells which style is on.
    world.AddStyle(world.BuiltIn(QStringLiteral("VSCode")), "QWidget { color: red; }");
    world.AddStyle(world.BuiltIn(QStringLiteral("Ocean")), "QWidget { color: blue; }");
    world.AddStyle(world.BuiltIn(QStringLiteral("Forest")), "QWidget { color: green; }");
    world.store.SetValue(L"Themes", L"init", L"Ocean");
    world.Start(true);
    // The style is the current one at once for all that reads it...
    QCOMPARE(world.manager->GetCurrentStyle(), QStringLiteral("Ocean"));
    QCOMPARE(Q(world.manager->GetStyleInfo().sName), QStringLiteral("Ocean"));
    QCOMPARE(world.Stored(QStringLiteral("applook_style")), QStringLiteral("Ocean"));
    // ...while its sheet and the one-shot style's signal wait for the release.
    QCOMPARE(qApp->styleSheet(), QString());
    QVERIFY(world.raised.empty());
    world.manager->ReleaseStyleSheet();
    QCOMPARE(qApp->styleSheet(), QStringLiteral("QWidget { color: blue; }"));
    QCOMPARE(int(world.raised.size()), 1);
    QCOMPARE(Q(world.raised.front().sName), QStringLiteral("Ocean"));

    // Released, a style goes on at once; held again, the last one applied goes on.
    world.manager->ApplyStyle(QStringLiteral("Forest"), false);
    QCOMPARE(qApp->styleSheet(), QStringLiteral("QWidget { color: green; }"));
    world.manager->HoldStyleSheet();
    world.manager->ApplyStyle(QStringLiteral("Ocean"), false);
    world.manager->ApplyStyle(QStringLiteral("VSCode"), false);
    QCOMPARE(qApp->styleSheet(), QStringLiteral("QWidget { color: green; }"));
    world.manager->ReleaseStyleSheet();
    QCOMPARE(qApp->styleSheet(), QStringLiteral("QWidget { color: red; }"));
    QCOMPARE(int(world.raised.size()), 1);
    // A release with nothing held changes nothing.
    world.manager->ReleaseStyleSheet();
    QCOMPARE(qApp->styleSheet(), QStringLiteral("QWidget { color: red; }"));

    // Held for a scope, the sheet goes on when the scope is left, also by an exception.
    try {
        // Holds the sheet from here to the end of the scope. The exception below destroys it
        // before the catch block is entered, and that puts the last applied style's sheet on.
        CHeldStyleSheet held(world.manager.get());
        world.manager->ApplyStyle(QStringLiteral("Forest"), false);
        QCOMPARE(qApp->styleSheet(), QStringLiteral("QWidget { color: red; }"));
        throw std::runtime_error("a handler failed");
    } catch (const std::runtime_error &) {
    }
    QCOMPARE(qApp->styleSheet(), QStringLiteral("QWidget { color: green; }"));
}

void tst_VisualStyles::retiredStyleReadsAsDefault()
{
    SWorld world;
    world.AddStyle(world.BuiltIn(QStringLiteral("VSCode")));
    world.AddStyle(world.BuiltIn(QStringLiteral("Ocean")));
    // No folder of this name exists here, nor one called Gone further down. A stored name that
    // cannot be used leads to VSCode in both cases.
    world.store.SetValue(L"Variables", L"applook_style", L"Tessel Dark");
    world.Start();
    QCOMPARE(world.manager->GetCurrentStyle(), QStringLiteral("VSCode"));
    world.store.SetValue(L"Variables", L"applook_style", L"Gone");
    world.Start();
    QCOMPARE(world.manager->GetCurrentStyle(), QStringLiteral("VSCode"));
}

void tst_VisualStyles::unreadableSheetKeepsTheStyle()
{
    SWorld world;
    world.AddStyle(world.BuiltIn(QStringLiteral("VSCode")));
    world.AddStyle(world.BuiltIn(QStringLiteral("Ocean")), "QWidget { color: green; }");
    world.Start();
    const QString sheet = qApp->styleSheet();
    // Removed after Start, so the manager still lists the style and fails only when it reads the
    // file.
    QVERIFY(QFile::remove(world.BuiltIn(QStringLiteral("Ocean/style.qss"))));
    world.manager->ApplyStyle(QStringLiteral("Ocean"), true);
    QCOMPARE(world.messages,
             QStringList{QStringLiteral("Warning|Cannot read stylesheet ")
                         + world.BuiltIn(QStringLiteral("Ocean/style.qss"))});
    // A failed read must leave everything as it was: the current style, the application's sheet
    // and the stored name, and no signal is raised.
    QCOMPARE(world.manager->GetCurrentStyle(), QStringLiteral("VSCode"));
    QCOMPARE(qApp->styleSheet(), sheet);
    QCOMPARE(world.Stored(QStringLiteral("applook_style")), QStringLiteral("VSCode"));
    QVERIFY(world.raised.empty());
}

void tst_VisualStyles::refreshRaisesWithPreviousEqualStyle()
{
    SWorld world;
    world.AddStyle(world.BuiltIn(QStringLiteral("VSCode")));
    world.AddStyle(world.BuiltIn(QStringLiteral("Ocean")));
    world.Start();
    world.manager->ApplyStyle(QStringLiteral("Ocean"), true);
    CRefreshStyleCmd refresh(world.manager.get());
    // The refresh applies the current style again and does raise the signal. Its previous style
    // equals its new one, Ocean and Ocean, by which a listener can tell it from a real change.
    refresh.Execute(0);
    QCOMPARE(int(world.raised.size()), 2);
    QCOMPARE(Q(world.raised[0].sPrevStyle), QStringLiteral("VSCode"));
    QCOMPARE(Q(world.raised[1].sPrevStyle), QStringLiteral("Ocean"));
    QCOMPARE(Q(world.raised[1].sName), QStringLiteral("Ocean"));
    QCOMPARE(Q(refresh.GetCategory()), QStringLiteral("View"));
}

void tst_VisualStyles::styleFolderOfTheCurrentStyle()
{
    SWorld world;
    world.AddStyle(world.BuiltIn(QStringLiteral("VSCode")));
    world.Start();
    QCOMPARE(world.manager->GetStyleFolder(),
             QFileInfo(world.BuiltIn(QStringLiteral("VSCode"))).canonicalFilePath());
}

void tst_VisualStyles::importTakesTheSheetsFolder()
{
    SWorld world;
    world.AddStyle(world.BuiltIn(QStringLiteral("VSCode")));
    world.Start();
    // The first entry is not the style's folder: the name comes from the sheet's folder,
    // and only that folder is unpacked.
    const QString zip = world.dir.filePath(QStringLiteral("pack.zip"));
    // The icon is given just as a file inside MyStyle/icons, yet the folder for it is expected on
    // disk afterwards. The readme beside the style's folder must not appear.
    QVERIFY(WriteZip(zip, {{QStringLiteral("readme.txt"), "hello"},
                           {QStringLiteral("MyStyle/icons/a.png"), "png"},
                           {QStringLiteral("MyStyle/style.qss"), "QWidget { color: teal; }"}}));
    QCOMPARE(world.Import(zip), QStringLiteral("MyStyle"));
    QVERIFY(world.messages.isEmpty());
    QCOMPARE(world.manager->GetCurrentStyle(), QStringLiteral("MyStyle"));
    QCOMPARE(qApp->styleSheet(), QStringLiteral("QWidget { color: teal; }"));
    QVERIFY(world.manager->IsUserStyle(QStringLiteral("MyStyle")));
    QCOMPARE(Tree(world.User(QString())),
             QStringList({QStringLiteral("MyStyle"), QStringLiteral("MyStyle/icons"),
                          QStringLiteral("MyStyle/icons/a.png"), QStringLiteral("MyStyle/style.qss")}));
}

void tst_VisualStyles::importRefusesUnsafeArchives_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("link");
    // Entry names that lead out of the target folder. The second begins inside the style's folder,
    // but userstyles/MyStyle/../../x.qss ends up beside userstyles.
    QTest::newRow("parent") << QStringLiteral("../x.qss") << false;
    QTest::newRow("parent in the style") << QStringLiteral("MyStyle/../../x.qss") << false;
    QTest::newRow("absolute") << QStringLiteral("/x.qss") << false;
    // The flag makes the entry a symbolic link, whose content is then the link's target.
    QTest::newRow("link") << QStringLiteral("MyStyle/icons") << true;
}

void tst_VisualStyles::importRefusesUnsafeArchives()
{
    QFETCH(QString, entry);
    QFETCH(bool, link);
    SWorld world;
    world.AddStyle(world.BuiltIn(QStringLiteral("VSCode")));
    world.Start();
    const QString zip = world.dir.filePath(QStringLiteral("bad.zip"));
    // The archive also holds a complete style, so the refusal can be due to the second entry
    // alone.
    QVERIFY(WriteZip(zip, {{QStringLiteral("MyStyle/style.qss"), "QWidget { color: teal; }"},
                           {entry, link ? QByteArray("/etc") : QByteArray("evil"), link}}));
    // Taken after the archive is written and over the whole temporary folder. It shows files left
    // outside userstyles as well as a half unpacked style, the good sheet included.
    const QStringList before = Tree(world.dir.path());
    QCOMPARE(world.Import(zip), QString());
    QCOMPARE(world.messages, QStringList{QStringLiteral("Error|Cannot unpack zip file")});
    QCOMPARE(Tree(world.dir.path()), before);
    QCOMPARE(world.manager->GetCurrentStyle(), QStringLiteral("VSCode"));
}

void tst_VisualStyles::importRefusesAnExistingName()
{
    SWorld world;
    world.AddStyle(world.BuiltIn(QStringLiteral("VSCode")));
    world.AddStyle(world.User(QStringLiteral("MyStyle")), "mine");
    world.Start();
    const QString zip = world.dir.filePath(QStringLiteral("pack.zip"));
    // The extra file would reveal an import that merged into the existing folder without
    // overwriting its sheet.
    QVERIFY(WriteZip(zip, {{QStringLiteral("MyStyle/style.qss"), "theirs"},
                           {QStringLiteral("MyStyle/extra.png"), "png"}}));
    QCOMPARE(world.Import(zip), QString());
    QCOMPARE(world.messages,
             QStringList{QStringLiteral("Error|Cannot import style.\nStyle MyStyle already exists.")});
    QCOMPARE(ReadFile(world.User(QStringLiteral("MyStyle/style.qss"))), QByteArray("mine"));
    QVERIFY(!QFile::exists(world.User(QStringLiteral("MyStyle/extra.png"))));

    // A built-in style of the name counts too, and so does a folder of it on disk.
    world.messages.clear();
    QVERIFY(WriteZip(zip, {{QStringLiteral("VSCode/style.qss"), "theirs"}}));
    QCOMPARE(world.Import(zip), QString());
    QCOMPARE(world.messages,
             QStringList{QStringLiteral("Error|Cannot import style.\nStyle VSCode already exists.")});
    QVERIFY(!QFile::exists(world.User(QStringLiteral("VSCode"))));
}

void tst_VisualStyles::importNeedsASheetOneFolderDeep_data()
{
    QTest::addColumn<QString>("entry");
    // The sheet has to be called style.qss and lie exactly one folder down, because that folder
    // gives the style its name. A sheet at the top has no such folder.
    QTest::newRow("top level") << QStringLiteral("style.qss");
    QTest::newRow("two deep") << QStringLiteral("Pack/MyStyle/style.qss");
    QTest::newRow("other name") << QStringLiteral("MyStyle/main.qss");
}

void tst_VisualStyles::importNeedsASheetOneFolderDeep()
{
    QFETCH(QString, entry);
    SWorld world;
    world.AddStyle(world.BuiltIn(QStringLiteral("VSCode")));
    world.Start();
    const QString zip = world.dir.filePath(QStringLiteral("pack.zip"));
    QVERIFY(WriteZip(zip, {{entry, "QWidget {}"}}));
    QCOMPARE(world.Import(zip), QString());
    QCOMPARE(world.messages, QStringList{QStringLiteral("Error|Not TesselIDE style")});
    QCOMPARE(Tree(world.User(QString())), QStringList());
}

void tst_VisualStyles::importOfADamagedArchive()
{
    SWorld world;
    world.AddStyle(world.BuiltIn(QStringLiteral("VSCode")));
    world.Start();
    const QString zip = world.dir.filePath(QStringLiteral("pack.zip"));
    QVERIFY(WriteZip(zip, {{QStringLiteral("MyStyle/style.qss"), QByteArray(4000, 'x')}}));
    // The name's length is passed because in a zip file an entry's data follows its header and
    // name.
    QVERIFY(SpoilZipData(zip, QStringLiteral("MyStyle/style.qss").size()));
    QCOMPARE(world.Import(zip), QString());
    QCOMPARE(world.messages, QStringList{QStringLiteral("Error|Cannot unpack zip file")});
    // The sheet may not remain in userstyles when its data turn out to be damaged.
    QVERIFY(!QFile::exists(world.User(QStringLiteral("MyStyle/style.qss"))));

    // Not an archive at all.
    world.messages.clear();
    WriteFile(zip, "plain text");
    QCOMPARE(world.Import(zip), QString());
    QCOMPARE(world.messages, QStringList{QStringLiteral("Error|Cannot unpack zip file")});
}

void tst_VisualStyles::copyMessages_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // %U stands for the userstyles folder and is filled in by the test, since each world has
    // another temporary path.
    QTest::newRow("undefined") << "Nope" << "New" << "Error|Cannot copy style.\nUndefined style Nope";
    QTest::newRow("name taken") << "VSCode" << "Ocean" << "Error|Cannot copy style.\nStyle Ocean already exists.";
    QTest::newRow("folder exists") << "VSCode" << "Stray" << "Error|Cannot copy style.\nDirectory %U/Stray already exists.";
    // An empty name makes the target the userstyles folder itself, which exists, so it is refused
    // as an existing directory.
    QTest::newRow("empty name") << "VSCode" << "" << "Error|Cannot copy style.\nDirectory %U/ already exists.";
    QTest::newRow("source folder gone") << "Ocean" << "New" << "Error|Cannot copy style.\nDirectory for style Ocean not exists.";
}

void tst_VisualStyles::copyMessages()
{
    QFETCH(QString, source);
    QFETCH(QString, name);
    QFETCH(QString, message);
    SWorld world;
    world.AddStyle(world.BuiltIn(QStringLiteral("VSCode")));
    world.AddStyle(world.BuiltIn(QStringLiteral("Ocean")));
    // A folder without a sheet: not a style, but it blocks its name for a copy. It also brings the
    // userstyles folder into being, which the row with the empty name relies on.
    QDir().mkpath(world.User(QStringLiteral("Stray")));
    world.Start();
    // The folder goes after Start, while the table still lists the style, so the copy gets past
    // the name checks and fails on the missing source.
    if (source == QLatin1String("Ocean"))
        QVERIFY(QDir(world.BuiltIn(QStringLiteral("Ocean"))).removeRecursively());
    QVERIFY(!world.manager->CopyStyle(source, name));
    message.replace(QStringLiteral("%U"), App()->m_userPath + QStringLiteral("userstyles"));
    QCOMPARE(world.messages, QStringList{message});
    QCOMPARE(int(world.manager->GetStyles().size()), 2);
}

void tst_VisualStyles::copyAndDeleteAUserStyle()
{
    SWorld world;
    world.AddStyle(world.BuiltIn(QStringLiteral("VSCode")));
    WriteFile(world.BuiltIn(QStringLiteral("VSCode/icons/a.png")), "png");
    world.Start();
    // The copy takes the whole folder with its subfolders, and the new style becomes the current
    // one.
    QVERIFY(world.manager->CopyStyle(QStringLiteral("VSCode"), QStringLiteral("Mine")));
    QCOMPARE(world.manager->GetCurrentStyle(), QStringLiteral("Mine"));
    QCOMPARE(Tree(world.User(QStringLiteral("Mine"))),
             QStringList({QStringLiteral("icons"), QStringLiteral("icons/a.png"), QStringLiteral("style.qss")}));
    // Answering No must make DeleteStyle return false and leave the files in place.
    world.answer = QMessageBox::No;
    QVERIFY(!world.manager->DeleteStyle(QStringLiteral("Mine")));
    QVERIFY(QFile::exists(world.User(QStringLiteral("Mine/style.qss"))));
    world.answer = QMessageBox::Yes;
    QVERIFY(world.manager->DeleteStyle(QStringLiteral("Mine")));
    QCOMPARE(world.messages.last(), QStringLiteral("Warning|Are you sure you want to delete 'Mine' style?"));
    QVERIFY(!QFile::exists(world.User(QStringLiteral("Mine"))));
    // The deleted style was the current one, so the manager has to fall back to VSCode.
    QCOMPARE(world.manager->GetCurrentStyle(), QStringLiteral("VSCode"));
    QVERIFY(!world.manager->GetStyles().count(QStringLiteral("Mine")));
}

void tst_VisualStyles::builtInStyleIsNeverDeleted()
{
    SWorld world;
    world.AddStyle(world.BuiltIn(QStringLiteral("VSCode")));
    world.Start();
    const QStringList before = Tree(world.dir.path());
    // World answers Yes to message boxes, so the refusal cannot come from the user's reply.
    QVERIFY(!world.manager->DeleteStyle(QStringLiteral("VSCode")));
    QCOMPARE(Tree(world.dir.path()), before);
    QVERIFY(world.manager->GetStyles().count(QStringLiteral("VSCode")));
}

namespace {

// The page built into a widget as the dialog builds it.
struct SPage
{
    QWidget widget;
    // Not owned; the page comes from the world's preferences, so the world has to outlive this
    // object.
    CAppLookPreferencesTab *page;
    QListWidget *list = nullptr;

    explicit SPage(CAppLookPreferencesTab *tab)
        : page(tab)
    {
        // The layout installs itself on the widget it is given, which also owns it from then on.
        new QVBoxLayout(&widget);
        std::vector<QWidget *> controls;
        page->CreatePage(&widget, controls);
        // Null when the page made no list; pageDeleteFollowsTheStyle checks for that.
        list = widget.findChild<QListWidget *>();
    }
    // Matches the exact label and returns null when there is none, so a renamed button shows up as
    // a crash at the caller and not as a failed comparison.
    QPushButton *Button(const QString &text) const
    {
        for (QPushButton *button : widget.findChildren<QPushButton *>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
    void Select(const QString &style)
    {
        // Changing the current item has the effect of the user's choice: the page applies the
        // style at once. An unknown name yields a null item, which clears the selection.
        list->setCurrentItem(list->findItems(style, Qt::MatchExactly).value(0));
    }
};

} // namespace

void tst_VisualStyles::pageDeleteFollowsTheStyle()
{
    SWorld world;
    world.AddStyle(world.BuiltIn(QStringLiteral("VSCode")));
    world.AddStyle(world.User(QStringLiteral("Mine")));
    world.Start();
    SPage page(world.Page());
    QVERIFY(page.list);
    QCOMPARE(page.list->currentItem()->text(), QStringLiteral("VSCode"));
    QVERIFY(!page.Button(QStringLiteral("Delete"))->isEnabled());
    page.Select(QStringLiteral("Mine"));
    QVERIFY(page.Button(QStringLiteral("Delete"))->isEnabled());
    // The click asks for confirmation, which the world answers with Yes. The list is then expected
    // to have dropped the entry by itself.
    page.Button(QStringLiteral("Delete"))->click();
    QCOMPARE(page.list->count(), 1);
    QVERIFY(!QFile::exists(world.User(QStringLiteral("Mine"))));
    QVERIFY_EXCEPTION_THROWN(page.page->AddText(0, L"x"), TE::Base::CNotImplementedYetError);
}

void tst_VisualStyles::pageFillingAppliesNothing()
{
    SWorld world;
    world.AddStyle(world.BuiltIn(QStringLiteral("VSCode")));
    world.AddStyle(world.BuiltIn(QStringLiteral("Ocean")));
    world.Start();
    SPage page(world.Page());
    // Filling a list changes its current item, which otherwise applies a style. Neither the first
    // filling nor this repeated one may raise the signal.
    page.page->FillList();
    QVERIFY(world.raised.empty());
    QCOMPARE(page.list->currentItem()->text(), QStringLiteral("VSCode"));
}

void tst_VisualStyles::pageCancelBringsBackTheOpeningStyle()
{
    SWorld world;
    world.AddStyle(world.BuiltIn(QStringLiteral("VSCode")));
    world.AddStyle(world.BuiltIn(QStringLiteral("Ocean")));
    world.AddStyle(world.BuiltIn(QStringLiteral("Forest")));
    world.Start();
    SPage page(world.Page());
    page.Select(QStringLiteral("Ocean"));
    QCOMPARE(world.manager->GetCurrentStyle(), QStringLiteral("Ocean"));
    page.Select(QStringLiteral("Forest"));
    QCOMPARE(world.manager->GetCurrentStyle(), QStringLiteral("Forest"));
    // Goes back past both selections to the style that was current when the page was built, not to
    // the one before the last.
    page.page->Cancel();
    QCOMPARE(world.manager->GetCurrentStyle(), QStringLiteral("VSCode"));
    page.Select(QStringLiteral("Ocean"));
    // Apply moves the point that Cancel returns to, so the next Cancel ends at Ocean and no longer
    // at VSCode.
    page.page->Apply();
    page.Select(QStringLiteral("Forest"));
    page.page->Cancel();
    QCOMPARE(world.manager->GetCurrentStyle(), QStringLiteral("Ocean"));
    page.page->RestoreDefaults();
    QCOMPARE(world.manager->GetCurrentStyle(), QStringLiteral("VSCode"));
}

void tst_VisualStyles::newStyleNameIsRestricted_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // The name is limited to 20 characters; the 21st is dropped.
    QTest::newRow("21 characters") << QString(21, QLatin1Char('a')) << QString(20, QLatin1Char('a'));
    QTest::newRow("space") << "my style" << "mystyle";
    QTest::newRow("dot") << "my.style" << "mystyle";
    QTest::newRow("backslash") << "my\\style" << "mystyle";
    QTest::newRow("allowed") << "My_Style-2" << "My_Style-2";
}

void tst_VisualStyles::newStyleNameIsRestricted()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    CNewStyleDlg dialog(nullptr);
    // The text is typed key by key, as a user would. A refused character is left out and the ones
    // after it still arrive: "my style" becomes "mystyle".
    QTest::keyClicks(dialog.GetEdit(), typed);
    QCOMPARE(dialog.GetEdit()->text(), kept);
    dialog.accept();
    QCOMPARE(dialog.GetName(), kept);
}

void tst_VisualStyles::pageEditOfABuiltInStyleAsksForAName()
{
    SWorld world;
    world.AddStyle(world.BuiltIn(QStringLiteral("VSCode")));
    world.Start();
    world.preferences->CreatePreferencesDlg();
    CTEPreferencesDlg *dialog = world.preferences->GetDialog();
    // Shown so that its visibility tells later whether the page's Edit button closed it.
    dialog->show();
    SPage page(world.Page());
    int asked = 0;
    // Answers the name dialog by rejecting it. Nothing may be copied then, and the preferences
    // stay open.
    TE::Base::SetDialogAnswerer([&](QDialog &asking) {
        ++asked;
        QCOMPARE(asking.windowTitle(), QStringLiteral("Style name"));
        asking.reject();
    });
    page.Button(QStringLiteral("Edit"))->click();
    QCOMPARE(asked, 1);
    QVERIFY(dialog->isVisible());
    QCOMPARE(int(world.manager->GetStyles().size()), 1);

    // The second time a name is typed and accepted. VSCode is copied under it, the copy becomes
    // current and the preferences dialog closes.
    TE::Base::SetDialogAnswerer([&](QDialog &asking) {
        ++asked;
        QTest::keyClicks(asking.findChild<QLineEdit *>(), QStringLiteral("MyCopy"));
        asking.accept();
    });
    page.Button(QStringLiteral("Edit"))->click();
    QCOMPARE(asked, 2);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(world.manager->GetCurrentStyle(), QStringLiteral("MyCopy"));
    QVERIFY(QFile::exists(world.User(QStringLiteral("MyCopy/style.qss"))));
    // The Apply of the acceptance is skipped once; the next one applies the selection again.
    page.page->Apply();
    QCOMPARE(world.manager->GetCurrentStyle(), QStringLiteral("MyCopy"));
    // The list still has VSCode selected. Had the Apply that belongs to the dialog's acceptance
    // not been skipped, it would have put VSCode back over the new copy right away.
    page.page->Apply();
    QCOMPARE(world.manager->GetCurrentStyle(), QStringLiteral("VSCode"));
}

int main(int argc, char **argv)
{
    // Must exist before the tests run: App() casts the global application object to this type, and
    // widgets cannot be made without one.
    CStylesApp app(argc, argv);
    tst_VisualStyles test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_visualstyles.moc"
