// New-file templates: the list read from the user's folder (seeded from the shipped
// one), its order, names and icons, the text read from the files, and File > New and
// Ctrl+N in the real program.

#include "App/Document/Encoding.h"
#include "App/Document/TemplateManager.h"
#include "App/tests/ProbeRun.h"
#include "App/tests/TestApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

namespace {

// Host application for the unit tests. It answers the manager's questions about paths and the
// encodings service from public fields, so a test can point the manager at its own temporary
// folder. init() refills the fields before each test function and data row.
class CTemplatesTestApp : public CTestApplication<QApplication>
{
public:
    CTemplatesTestApp(int &argc, char **argv)
        : CTestApplication<QApplication>(argc, argv)
    {}

    std::wstring GetAppPath() override { return m_sAppPath; }
    std::wstring GetUserDataPath() override { return m_sUserPath; }
    TE::Encoding::IEncoding *GetEncoding() override { return m_pEncoding; }

    std::wstring m_sAppPath;
    std::wstring m_sUserPath;
    // Not owned. Null stands for a host without an encodings service, and the texts then come out
    // with LF breaks. defaultLineBreakOfService() points it at a local object.
    TE::Encoding::IEncoding *m_pEncoding = nullptr;
};

// The cast holds because main() creates the one application object as a CTemplatesTestApp. It must
// not be called before that.
CTemplatesTestApp *testApp()
{
    return static_cast<CTemplatesTestApp *>(qApp);
}

using Files = QMap<QString, QByteArray>;

// Keeps the order of GetTemplateNames(), so comparing the result checks the sorting as well as the
// names. The second half of each pair is the icon, which lookups() checks.
QStringList names(CTemplateManager &manager)
{
    QStringList out;
    for (const auto &entry : manager.GetTemplateNames())
        out << QString::fromStdWString(entry.first);
    return out;
}

// Compares the name with its case, unlike the manager's own lookups, and gives null when there is
// no such entry. The result points into the manager's list, so use it while the manager lives and
// before more templates are added.
const STemplateInfo *find(const CTemplateManager &manager, const QString &name)
{
    for (const STemplateInfo &entry : manager.GetTemplates()) {
        if (entry.name == name.toStdWString())
            return &entry;
    }
    return nullptr;
}

// The shipped folder of the unit tests: three small seeds.
const Files kSeeds{{QStringLiteral("Text.txt"), QByteArray()},
                   {QStringLiteral("PHP.php"), QByteArray("<?php\n\n")},
                   {QStringLiteral("CSS.css"), QByteArray("body {\n}\n")}};
// The expected order for kSeeds. It differs from the file order CSS.css, PHP.php, Text.txt because
// Text is moved to the front.
const QStringList kSeedNames{QStringLiteral("Text"), QStringLiteral("CSS"), QStringLiteral("PHP")};

// The templates the program ships, as File > New lists them.
const QStringList kShippedNames{"Text",
                                "CSS",
                                "HTML",
                                "JSON",
                                "JavaScript",
                                "Markdown",
                                "PHP",
                                "QSS",
                                "TypeScript",
                                "XML",
                                "XSLT"};

// Depends on TESSEL_SOURCE_DIR. When the variable is unset, the path becomes "/Data/Templates" at
// the root, and shippedSeeds() then fails on its check for a non-empty list.
QString seedsFolder()
{
    return qEnvironmentVariable("TESSEL_SOURCE_DIR") + QStringLiteral("/Data/Templates");
}

// --- the real program ---------------------------------------------------------------

QJsonArray newMenu(const QJsonObject &probe)
{
    // Walks menus, &File, &New. A missing key gives an empty array in Qt's JSON classes, so an
    // absent menu shows up as a failed comparison of titles and not as a crash.
    const QJsonArray file
        = entry(probe.value(QStringLiteral("menus")).toArray(), QStringLiteral("&File"))
              .value(QStringLiteral("items"))
              .toArray();
    return entry(file, QStringLiteral("&New")).value(QStringLiteral("items")).toArray();
}

QJsonArray mainToolBar(const QJsonObject &probe)
{
    return probe.value(QStringLiteral("toolbars"))
        .toObject()
        .value(QStringLiteral("Main Toolbar"))
        .toArray();
}

// Works on results that carry a "state" object, as those of the "state" and "active" steps do.
// Without one it gives 0, so the tests compare counts with one another and not with a fixed
// number.
int documentCount(const QJsonObject &result)
{
    return result.value(QStringLiteral("state"))
        .toObject()
        .value(QStringLiteral("documents"))
        .toArray()
        .size();
}

// Relative to the sandbox. It names the same folder that the tests reach by absolute path as
// userDataDir() + "/Templates", so the two have to change together.
const QString kUserTemplates = QStringLiteral("data/Tessel/TesselIDE/Templates/");

} // namespace

// Qt Test runs the private slots in the order they are declared, calls init() before each test
// function and data row, and takes rows from the slot with the _data suffix. The helpers sit in a
// plain private section so that they are not run as tests. The slots up to shippedSeeds() use a
// CTemplateManager in this process, while those starting with "program" launch the application in
// a sandbox.
class tst_Templates : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void listOrder_data();
    void listOrder();
    void sameNameMerges();
    void componentEntries();
    void nameAndExtension_data();
    void nameAndExtension();
    void icons_data();
    void icons();
    void lineBreaks_data();
    void lineBreaks();
    void defaultLineBreakOfService();
    void chunkBoundary_data();
    void chunkBoundary();
    void byteOrderMark();
    void lookups();
    void contentFollowsDisk();
    void damagedFolder_data();
    void damagedFolder();
    void deletedSeedComesBack();
    void seededAfterLoad();
    void shippedSeeds();

    void programNewMenuAndCtrlN();
    void programWithoutTemplates();
    void programFreshUser();
    void programTemplatesFolderIsAFile();

private:
    // Loads the templates and lets the user's folder be seeded, as once the window shows.
    std::unique_ptr<CTemplateManager>
    load(const Files &user, const Files &shipped = kSeeds, bool keepUser = false);
    // Has to match m_sUserPath from init() plus "Templates/". The final slash lets callers append
    // a file name directly.
    QString userFolder() const { return m_dir->path() + QStringLiteral("/user/Templates/"); }

    // Null until the first init(). Replacing it deletes the previous QTemporaryDir, which removes
    // that folder from disk, so no files pass from one test or row to the next.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Templates::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Both paths end in a slash because load() appends "Data/Templates/" to the application path
    // as it stands.
    testApp()->m_sAppPath = (m_dir->path() + QStringLiteral("/app/")).toStdWString();
    testApp()->m_sUserPath = (m_dir->path() + QStringLiteral("/user/")).toStdWString();
    // A failed QCOMPARE returns from the test at once and skips any reset at its end. Clearing the
    // pointer here keeps the next test from using an encoding object that no longer exists.
    testApp()->m_pEncoding = nullptr;
}

// Puts the shipped and user files on disk first, since Load() reads them, and then loads a new
// manager. Pass keepUser as true when the test has prepared the user's folder itself; otherwise
// that folder is wiped.
std::unique_ptr<CTemplateManager>
tst_Templates::load(const Files &user, const Files &shipped, bool keepUser)
{
    const QString shippedFolder
        = QString::fromStdWString(testApp()->m_sAppPath) + QStringLiteral("Data/Templates/");
    // Made even when no files are shipped, so tests that pass Files{} run with an empty shipped
    // folder and not a missing one.
    QDir().mkpath(shippedFolder);
    for (auto it = shipped.begin(); it != shipped.end(); ++it)
        writeAll(shippedFolder + it.key(), it.value());
    if (!keepUser)
        QDir(userFolder()).removeRecursively();
    // With no user files this loop does nothing, so after the removal above the user's folder does
    // not exist when Load() starts.
    for (auto it = user.begin(); it != user.end(); ++it)
        writeAll(userFolder() + it.key(), it.value());
    auto manager = std::make_unique<CTemplateManager>();
    manager->Load(testApp());
    // Load() leaves the copying of shipped files to the event loop. One pass through the loop lets
    // it happen, so callers get a manager whose folder is already seeded. seededAfterLoad() calls
    // Load() itself to see the state before this point.
    QTest::qWait(0);
    return manager;
}

void tst_Templates::listOrder_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("expected");
    // Plain sorting would give About, Text, index. Text is taken out of that order and put first.
    QTest::newRow("Text first, the rest by name")
        << Files{{"Text.txt", "t"}, {"index.php", "<?php"}, {"About.html", "<p>"}}
        << QStringList{"Text", "About", "index"};
    // Names are compared by code unit: Z is 0x5A, a is 0x61 and b is 0x62, so Zeta comes before
    // alpha.
    QTest::newRow("capitals before small letters")
        << Files{{"b.md", ""}, {"Zeta.css", ""}, {"alpha.js", ""}}
        << QStringList{"Zeta", "alpha", "b"};
    // Only the name before the dot has to be Text; the case of the extension does not matter for
    // the first place.
    QTest::newRow("Text.TXT is the Text template")
        << Files{{"Text.TXT", ""}, {"Aaa.php", ""}} << QStringList{"Text", "Aaa"};
    // The special place needs the exact name "Text". As an ordinary name, "text" sorts last here
    // because t (0x74) comes after Z (0x5A).
    QTest::newRow("text.txt is an ordinary template")
        << Files{{"text.txt", ""}, {"Zeta.css", ""}, {"Alpha.js", ""}}
        << QStringList{"Alpha", "Zeta", "text"};
    QTest::newRow("no Text template") << Files{{"x.css", ""}} << QStringList{"x"};
    QTest::newRow("empty folder") << Files{} << QStringList{};
    QTest::newRow("hidden files and folders are not templates")
        << Files{{".hidden.txt", ""}, {"sub/inner.txt", ""}, {"b.txt", ""}} << QStringList{"b"};
    // UTF-16 order puts a surrogate pair (0xD83D...) before U+FF21; UTF-32 would not.
    QTest::newRow("UTF-16 code unit order")
        << Files{{QString::fromUtf8("\xEF\xBC\xA1.txt"), ""},
                 {QString::fromUtf8("\xF0\x9F\x98\x80.txt"), ""}}
        << QStringList{QString::fromUtf8("\xF0\x9F\x98\x80"), QString::fromUtf8("\xEF\xBC\xA1")};
}

void tst_Templates::listOrder()
{
    QFETCH(Files, files);
    QFETCH(QStringList, expected);
    // No shipped templates: only the user's files count.
    const auto manager = load(files, Files{});
    QCOMPARE(names(*manager), expected);
}

// Two files with the same name before the dot make one entry. The files are taken in name order,
// a.html and then a.php, so the second overwrites extension, text and path, while the icon remains
// filetypes_03 of html and not filetypes_02 of php.
void tst_Templates::sameNameMerges()
{
    const auto manager = load(Files{{"a.html", "<p>html</p>"}, {"a.php", "<?php php"}}, Files{});
    QCOMPARE(names(*manager), QStringList{"a"});
    const STemplateInfo *a = find(*manager, "a");
    QVERIFY(a);
    // The file listed last gives the entry; the icon stays that of the first.
    QCOMPARE(QString::fromStdWString(a->ext), QStringLiteral("php"));
    QCOMPARE(QString::fromStdWString(a->content), QStringLiteral("<?php php"));
    QVERIFY(QString::fromStdWString(a->path).endsWith(QStringLiteral("/a.php")));
    QCOMPARE(QString::fromStdWString(a->icon), QStringLiteral("filetypes_03"));
}

// Does not use load(), because the component entries have to be added before Load() is called.
void tst_Templates::componentEntries()
{
    QDir(userFolder()).removeRecursively();
    writeAll(userFolder() + "Text.txt", "plain");
    writeAll(userFolder() + "Volt.php", "<?php volt");
    writeAll(userFolder() + "Mango.css", "");
    CTemplateManager manager;
    // Added by components before the files are read: merged and sorted with them.
    manager.AddTemplate(L"Twig", L"", L"twig", L"", L"twig");
    manager.AddTemplate(L"Volt", L"", L"volt", L"", L"volt");
    manager.Load(testApp());
    QCOMPARE(names(manager), (QStringList{"Text", "Mango", "Twig", "Volt"}));
    // Volt is both a component entry and the file Volt.php. The file comes second and sets the
    // extension to php, while the icon from the component stays, the same rule as for two files of
    // one name.
    const STemplateInfo *volt = find(manager, "Volt");
    QCOMPARE(QString::fromStdWString(volt->ext), QStringLiteral("php"));
    QCOMPARE(QString::fromStdWString(volt->icon), QStringLiteral("volt"));

    // After start-up: sorted in, but never in front of Text.
    manager.AddTemplate(L"Apple", L"", L"a", L"", L"");
    manager.AddTemplate(L"Zulu", L"", L"z", L"", L"");
    manager.AddTemplate(L"Nut", L"", L"n", L"", L"");
    // The three late entries land at the start, middle and end of the sorted part. Apple would
    // sort before Text by code unit, yet Text keeps the first place.
    QCOMPARE(names(manager),
             (QStringList{"Text", "Apple", "Mango", "Nut", "Twig", "Volt", "Zulu"}));
    // Twig has no file behind it and was added with an empty text. Asking for its content gives an
    // empty string and does not throw, since the name is known.
    QCOMPARE(manager.GetTemplateContent(L"Twig"), std::wstring());

    // Adding to a manager that was never loaded has to work as well; its list is empty, so there
    // is no Text entry to sort behind.
    CTemplateManager empty;
    empty.AddTemplate(L"Only", L"", L"", L"x", L"");
    QCOMPARE(names(empty), QStringList{"Only"});
}

// The name ends at the last dot of the last path part, and the rest is the extension without its
// dot. With no dot there, the whole part is the name.
void tst_Templates::nameAndExtension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ext");
    QTest::newRow("two dots") << "/home/u/Templates/index.blade.php"
                              << "index.blade"
                              << "php";
    QTest::newRow("no dot") << "/home/u/Templates/README"
                            << "README"
                            << "";
    QTest::newRow("extension keeps its case") << "/t/style.CSS"
                                              << "style"
                                              << "CSS";
    // The search for the dot must not go back past the last slash. Otherwise the dot of "my.data"
    // would be found and the extension would be "data/Templates/README".
    QTest::newRow("dot in a folder name only") << "/home/u/my.data/Templates/README"
                                               << "README"
                                               << "";
    // A path without any slash is split at the backslash instead, so the dot in "my.data" is again
    // left out of account.
    QTest::newRow("backslashes without a slash") << "C:\\my.data\\README"
                                                 << "README"
                                                 << "";
    QTest::newRow("backslash path with extension") << "C:\\data\\page.html"
                                                   << "page"
                                                   << "html";
}

void tst_Templates::nameAndExtension()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, ext);
    std::wstring gotName;
    std::wstring gotExt;
    // Both results come back through the reference arguments. The test does not create any of
    // these paths, so the answer must not depend on files on disk.
    CTemplateManager::SplitTemplatePath(path.toStdWString(), gotName, gotExt);
    QCOMPARE(QString::fromStdWString(gotName), name);
    QCOMPARE(QString::fromStdWString(gotExt), ext);
}

// The icon is chosen by extension, and filetypes_01 is the fallback for whatever is not in the
// table.
void tst_Templates::icons_data()
{
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("icon");
    QTest::newRow("php") << "php"
                         << "filetypes_02";
    QTest::newRow("html") << "html"
                          << "filetypes_03";
    QTest::newRow("qss") << "qss"
                         << "filetypes_08";
    QTest::newRow("ts") << "ts"
                        << "filetypes_09";
    // The icon numbers are not consecutive: ts has 09 and json has 11. Do not derive an icon from
    // a position in a list.
    QTest::newRow("json skips 10") << "json"
                                   << "filetypes_11";
    QTest::newRow("md") << "md"
                        << "filetypes_12";
    // "CSS" in capitals gets the fallback, whereas a shipped css file gets filetypes_06, as
    // shippedSeeds() checks.
    QTest::newRow("compared with case") << "CSS"
                                        << "filetypes_01";
    QTest::newRow("empty") << ""
                           << "filetypes_01";
    QTest::newRow("unknown") << "twig"
                             << "filetypes_01";
}

void tst_Templates::icons()
{
    QFETCH(QString, ext);
    QFETCH(QString, icon);
    QCOMPARE(QString::fromStdWString(CTemplateManager::GetTemplateIcon(ext.toStdWString())), icon);
}

// One kind of break is picked for the whole text, CR LF if there is one, then CR, then LF, and
// only that kind is replaced. Text with mixed breaks therefore stays mixed.
void tst_Templates::lineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lineBreak");
    QTest::addColumn<QString>("expected");
    QTest::newRow("CR LF to LF") << "a\r\nb\r\n"
                                 << "\n"
                                 << "a\nb\n";
    QTest::newRow("LF to CR LF") << "a\nb\n"
                                 << "\r\n"
                                 << "a\r\nb\r\n";
    // The replacement itself contains a CR, so the search has to continue behind the inserted
    // text. Otherwise the same CR would be found again.
    QTest::newRow("CR to CR LF") << "a\rb\r"
                                 << "\r\n"
                                 << "a\r\nb\r\n";
    // The CR LF after a decides the kind and is replaced by itself. The bare LF after b is another
    // kind and is not widened to CR LF.
    QTest::newRow("CR LF wins, bare LF stays") << "a\r\nb\nc"
                                               << "\r\n"
                                               << "a\r\nb\nc";
    // There is no CR LF, so CR is chosen: "a\rb" becomes "a\r\nb", and the LF before c stays as it
    // is.
    QTest::newRow("CR wins over LF") << "a\rb\nc"
                                     << "\r\n"
                                     << "a\r\nb\nc";
    QTest::newRow("no line break") << "abc"
                                   << "\r\n"
                                   << "abc";
}

void tst_Templates::lineBreaks()
{
    QFETCH(QString, text);
    QFETCH(QString, lineBreak);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdWString(CTemplateManager::NormalizeLineBreaks(
                 text.toStdWString(), lineBreak.toStdWString())),
             expected);
}

void tst_Templates::defaultLineBreakOfService()
{
    // The encodings service's default (CR LF while no preference says otherwise).
    TE::Encoding::CEncoding encoding;
    // Set before load(), because the texts are already converted to the service's line break while
    // they are read. The encoding object is declared before the manager and so outlives it.
    testApp()->m_pEncoding = &encoding;
    const auto manager = load(Files{{"Page.html", "<p>\n</p>\n"}}, Files{});
    // The expected text follows the service's current default instead of assuming one. The lookup
    // "page" also finds the entry "Page", as case is ignored here.
    QCOMPARE(manager->GetTemplateContent(L"page"),
             encoding.GetDefaultLineBreak() == L"\r\n" ? std::wstring(L"<p>\r\n</p>\r\n")
                                                       : std::wstring(L"<p>\n</p>\n"));
    // The encoding object is a local and ends with this function, so the application must not keep
    // its address.
    testApp()->m_pEncoding = nullptr;
}

// Template files are read in pieces, and a UTF-8 character may be cut by the end of a piece. Each
// row places a character by the number of one-byte letters before it; a|b in a row name means a
// bytes in one piece and b in the next.
void tst_Templates::chunkBoundary_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("character");
    QTest::addColumn<int>("after");
    const QString e = QString::fromUtf8("\xC3\xA9");             // 2 bytes
    const QString euro = QString::fromUtf8("\xE2\x82\xAC");      // 3 bytes
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // 4 bytes
    // The first piece holds bytes 0..1998, the second 1999..3997.
    QTest::newRow("2 bytes, 1|1") << 1998 << e << 300;
    // The 3 bytes sit at 1998, 1999 and 2000, so the first piece ends after one of them. Decoding
    // each piece separately would turn the euro sign into replacement characters.
    QTest::newRow("3 bytes, 1|2") << 1998 << euro << 300;
    QTest::newRow("3 bytes, 2|1") << 1997 << euro << 300;
    QTest::newRow("4 bytes, 1|3") << 1998 << smile << 300;
    QTest::newRow("4 bytes, 2|2") << 1997 << smile << 300;
    QTest::newRow("4 bytes, 3|1") << 1996 << smile << 300;
    // The bytes sit at 3996 to 3999 and the second piece ends at 3997. Carrying over an incomplete
    // character must also work between later pieces, not just after the first.
    QTest::newRow("4 bytes, second boundary 2|2") << 3996 << smile << 300;
    QTest::newRow("starts right at the boundary") << 1999 << smile << 300;
    // The file is 2001 bytes long, so the last piece holds nothing but the 2 remaining bytes of
    // the character.
    QTest::newRow("ends the file after the boundary") << 1997 << smile << 0;
    // A NUL byte does not end the text, nor the piece it is in.
    QTest::newRow("NUL byte in the first piece") << 1000 << QString(QChar(0)) << 1500;
}

void tst_Templates::chunkBoundary()
{
    QFETCH(int, before);
    QFETCH(QString, character);
    QFETCH(int, after);
    const QByteArray bytes = QByteArray(before, 'a') + character.toUtf8() + QByteArray(after, 'z');
    // Rejects a row whose file would fit in one piece, since such a row would pass without testing
    // a boundary.
    QVERIFY(bytes.size() > CTemplateManager::kReadChunkSize);
    // Sizes below count UTF-16 units, not bytes. For 1998 letters, the 4-byte character and 300
    // letters, the file has 2302 bytes and the text 2300 units, as that character is a surrogate
    // pair.
    const QString expected
        = QString(before, QLatin1Char('a')) + character + QString(after, QLatin1Char('z'));

    const auto manager = load(Files{{"Long.txt", bytes}}, Files{});
    const STemplateInfo *entry = find(*manager, "Long");
    QVERIFY(entry);
    const QString atStart = QString::fromStdWString(entry->content);
    QCOMPARE(atStart.size(), expected.size());
    QVERIFY(atStart == expected);
    // The entry's text was read by Load(), whereas this call reads the file again. Both ways have
    // to join the pieces correctly.
    const QString again = QString::fromStdWString(manager->GetTemplateContent(L"Long"));
    QVERIFY(again == expected);
}

void tst_Templates::byteOrderMark()
{
    // The three mark bytes must not reach the text. In the literal, the m after \xBF ends the hex
    // escape; a word starting with a letter from a to f would be taken into it.
    const auto manager = load(Files{{"Marked.txt", "\xEF\xBB\xBFmarked"}}, Files{});
    QCOMPARE(manager->GetTemplateContent(L"Marked"), std::wstring(L"marked"));
}

// Lookups of extension and content ignore case and throw for an unknown name, while
// CreateFromTemplate() wants the exact name and quietly does nothing without it.
void tst_Templates::lookups()
{
    const auto manager
        = load(Files{{"Text.txt", "plain"}, {"Page.html", "<p>"}, {"README", "read me"}}, Files{});
    QCOMPARE(manager->GetTemplateExt(L"TEXT"), std::wstring(L"txt"));
    // README has no extension. The empty result means just that and is no sign of a missing entry,
    // which throws instead.
    QCOMPARE(manager->GetTemplateExt(L"readme"), std::wstring());
    QCOMPARE(manager->GetTemplateContent(L"page"), std::wstring(L"<p>"));
    const auto templates = manager->GetTemplateNames();
    QCOMPARE(int(templates.size()), 3);
    // The list is Text, Page, README, so index 0 is the txt file with the fallback icon and index
    // 1 the html file.
    QCOMPARE(templates[0].second, std::wstring(L"filetypes_01"));
    QCOMPARE(templates[1].second, std::wstring(L"filetypes_03"));

    QString error;
    // If the call does not throw, error stays empty and the check below fails, so a missing
    // exception is noticed too.
    try {
        manager->GetTemplateExt(L"Missing");
    } catch (const TE::Base::CCriticalError &e) {
        error = QString::fromUtf8(e.what());
    }
    QVERIFY2(error.contains(QStringLiteral("CTemplateManager::GetTemplateExt - Name not found")),
             qPrintable(error));
    error.clear();
    try {
        manager->GetTemplateContent(L"Missing");
    } catch (const TE::Base::CCriticalError &e) {
        error = QString::fromUtf8(e.what());
    }
    QVERIFY2(
        error.contains(QStringLiteral("CTemplateManager::GetTemplateContent - Name not found")),
        qPrintable(error));

    // Only an exact name creates a document; neither call may reach a document manager,
    // which this host does not have.
    manager->CreateFromTemplate(L"text");
    // Returning without an exception is the expected result here, unlike the two getters above
    // with an unknown name.
    manager->CreateFromTemplate(L"Nothing");
}

void tst_Templates::contentFollowsDisk()
{
    const auto manager = load(Files{{"Page.html", "old\r\ntext"}}, Files{});
    // This host has no encodings service, so the CR LF of the file becomes LF. The CR of the
    // edited file is converted the same way further down.
    QCOMPARE(manager->GetTemplateContent(L"Page"), std::wstring(L"old\ntext"));
    // Edits on disk reach the next document without a restart.
    QVERIFY(writeAll(userFolder() + "Page.html", "new\rtext"));
    QCOMPARE(manager->GetTemplateContent(L"Page"), std::wstring(L"new\ntext"));
    // A file gone keeps the last text read.
    QVERIFY(QFile::remove(userFolder() + "Page.html"));
    QCOMPARE(manager->GetTemplateContent(L"Page"), std::wstring(L"new\ntext"));
    // Something that is not a plain file in its place is not read (a pipe would block).
    QCOMPARE(::mkfifo(QFile::encodeName(userFolder() + "Page.html").constData(), 0600), 0);
    QCOMPARE(manager->GetTemplateContent(L"Page"), std::wstring(L"new\ntext"));
}

// The damage column is a key that damagedFolder() turns into the state on disk before loading. The
// expected names are the list after seeding.
void tst_Templates::damagedFolder_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("user folder missing") << "missing" << kSeedNames;
    QTest::newRow("templates is a file") << "file" << kSeedNames;
    // A file with an unknown extension and unreadable content is still a template, and Junk is
    // sorted between CSS and PHP.
    QTest::newRow("binary junk among templates")
        << "junk" << (QStringList{"Text", "CSS", "Junk", "PHP"});
    QTest::newRow("pipe among templates") << "fifo" << kSeedNames;
    // The link takes the name CSS.css in the user's folder, so the shipped file does not stand in
    // for it and CSS drops out of the list.
    QTest::newRow("dangling link in a seed's place") << "link" << (QStringList{"Text", "PHP"});
    QTest::newRow("user's own Text kept") << "edited" << kSeedNames;
}

void tst_Templates::damagedFolder()
{
    QFETCH(QString, damage);
    QFETCH(QStringList, expected);
    QDir(userFolder()).removeRecursively();
    const QString user = userFolder();
    // Gives the path of the Templates folder without its final slash, which is needed to create a
    // plain file of that name.
    const QString parent = QFileInfo(user + QStringLiteral("x")).dir().absolutePath();
    const QString linkTarget = m_dir->path() + QStringLiteral("/nowhere/CSS.css");
    // The length is given because the data contains a NUL: 12 characters of text, the NUL and 2
    // more bytes make 15. Without it the array would end after "folder".
    QByteArray blocker("not a folder\0\xff\xfe", 15);
    if (damage == QLatin1String("file")) {
        QDir().mkpath(QFileInfo(parent).path());
        QVERIFY(writeAll(parent, blocker));
    } else if (damage == QLatin1String("junk")) {
        QByteArray junk;
        // 37 is odd, so the low byte runs through all 256 values before it repeats. The junk thus
        // has NUL bytes and invalid UTF-8, and at 5000 bytes it spans several read pieces.
        for (int i = 0; i < 5000; ++i)
            junk.append(char((i * 37) & 0xFF));
        QVERIFY(writeAll(user + "Junk.bin", junk));
    } else if (damage == QLatin1String("fifo")) {
        // mkfifo() does not create folders, and the user's folder was removed above. The same goes
        // for the link below.
        QDir().mkpath(user);
        QCOMPARE(::mkfifo(QFile::encodeName(user + "Pipe.txt").constData(), 0600), 0);
    } else if (damage == QLatin1String("link")) {
        QDir().mkpath(user);
        QVERIFY(QFile::link(linkTarget, user + "CSS.css"));
    } else if (damage == QLatin1String("edited")) {
        QVERIFY(writeAll(user + "Text.txt", "mine"));
    }

    // keepUser has to be true, or load() would delete the damage that was just prepared.
    const auto manager = load(Files{}, kSeeds, true);
    QCOMPARE(names(*manager), expected);

    if (damage == QLatin1String("missing")) {
        QVERIFY(QFileInfo(user + "PHP.php").isFile());
        QCOMPARE(readAll(user + "CSS.css"), QByteArray("body {\n}\n"));
    } else if (damage == QLatin1String("file")) {
        // Read from the shipped folder; the user's file is left as it was.
        QCOMPARE(readAll(parent), blocker);
        QCOMPARE(manager->GetTemplateContent(L"PHP"), std::wstring(L"<?php\n\n"));
    } else if (damage == QLatin1String("junk")) {
        // Invalid bytes are decoded to replacement characters; the file is not refused and its
        // text is not empty.
        const QString text = QString::fromStdWString(manager->GetTemplateContent(L"Junk"));
        QVERIFY(text.contains(QChar::ReplacementCharacter));
        QCOMPARE(manager->GetTemplateExt(L"Junk"), std::wstring(L"bin"));
    } else if (damage == QLatin1String("link")) {
        // Nothing was written through the link.
        QVERIFY(!QFileInfo::exists(linkTarget));
    } else if (damage == QLatin1String("edited")) {
        QCOMPARE(readAll(user + "Text.txt"), QByteArray("mine"));
        QCOMPARE(manager->GetTemplateContent(L"Text"), std::wstring(L"mine"));
    }
}

// Seeding fills in what is missing and leaves existing files alone. A shipped template that the
// user deletes therefore returns at the next start, while an edited one keeps the user's text.
void tst_Templates::deletedSeedComesBack()
{
    // The manager is dropped at once; this call is just there to fill the user's folder with the
    // seeds.
    load(Files{}, kSeeds);
    QVERIFY(QFile::remove(userFolder() + "PHP.php"));
    QVERIFY(writeAll(userFolder() + "CSS.css", "mine {}"));
    const auto manager = load(Files{}, kSeeds, true);
    QCOMPARE(names(*manager), kSeedNames);
    QCOMPARE(readAll(userFolder() + "PHP.php"), QByteArray("<?php\n\n"));
    QCOMPARE(readAll(userFolder() + "CSS.css"), QByteArray("mine {}"));
}

// Splits start-up into its two stages: Load() lists and reads without writing to the user's
// folder, and the event loop later makes the copies and moves the entries over to them.
void tst_Templates::seededAfterLoad()
{
    QDir(userFolder()).removeRecursively();
    writeAll(userFolder() + "CSS.css", "mine {}");
    // Also writes the shipped folder, which the manager below reads from. It seeds PHP and Text,
    // so both are removed again to leave the user with CSS alone.
    load(Files{}, kSeeds, true);
    QVERIFY(QFile::remove(userFolder() + "PHP.php"));
    QVERIFY(QFile::remove(userFolder() + "Text.txt"));

    // load() would already run the event loop, and the stage before the copies could not be seen.
    CTemplateManager manager;
    manager.Load(testApp());
    // Listed and read before the copies are made: the shipped file where the user has none.
    QCOMPARE(names(manager), kSeedNames);
    QVERIFY(!QFileInfo::exists(userFolder() + "PHP.php"));
    QCOMPARE(manager.GetTemplateContent(L"PHP"), std::wstring(L"<?php\n\n"));
    QCOMPARE(manager.GetTemplateContent(L"CSS"), std::wstring(L"mine {}"));

    // Runs the copying that Load() left for later.
    QTest::qWait(0);
    // Copied in afterwards, the user's own file left as it was; the entries now follow
    // the user's copies.
    QCOMPARE(readAll(userFolder() + "PHP.php"), QByteArray("<?php\n\n"));
    QCOMPARE(readAll(userFolder() + "CSS.css"), QByteArray("mine {}"));
    QCOMPARE(QString::fromStdWString(find(manager, "PHP")->path), userFolder() + "PHP.php");
    QCOMPARE(QString::fromStdWString(find(manager, "Text")->path), userFolder() + "Text.txt");
    // Editing the user's copy proves that the content now comes from there, since the shipped file
    // still has the old text.
    QVERIFY(writeAll(userFolder() + "PHP.php", "<?php edited"));
    QCOMPARE(manager.GetTemplateContent(L"PHP"), std::wstring(L"<?php edited"));
    QCOMPARE(names(manager), kSeedNames);
}

void tst_Templates::shippedSeeds()
{
    // An empty list would make the checks below pass over nothing or fail far from the cause, so
    // it is ruled out first.
    const QStringList shipped = CTemplateManager::ListFolder(seedsFolder());
    QVERIFY(!shipped.isEmpty());
    Files files;
    for (const QString &path : shipped)
        files[QFileInfo(path).fileName()] = readAll(path);
    const auto manager = load(Files{}, files);
    // JSON comes before JavaScript because S (0x53) is less than a (0x61). A template added to the
    // shipped folder needs its place in kShippedNames and an icon in the map below.
    QCOMPARE(names(*manager), kShippedNames);
    const QMap<QString, QString> icons{{"Text", "filetypes_01"},
                                       {"CSS", "filetypes_06"},
                                       {"HTML", "filetypes_03"},
                                       {"JSON", "filetypes_11"},
                                       {"JavaScript", "filetypes_05"},
                                       {"Markdown", "filetypes_12"},
                                       {"PHP", "filetypes_02"},
                                       {"QSS", "filetypes_08"},
                                       {"TypeScript", "filetypes_09"},
                                       {"XML", "filetypes_04"},
                                       {"XSLT", "filetypes_07"}};
    for (const STemplateInfo &entry : manager->GetTemplates()) {
        const QString name = QString::fromStdWString(entry.name);
        // A name missing from the map gives an empty string, so an entry without an expected icon
        // fails here.
        QCOMPARE(QString::fromStdWString(entry.icon), icons.value(name));
        // A new plain text file starts empty; every language template has a skeleton.
        QCOMPARE(entry.content.empty(), name == QLatin1String("Text"));
    }
}

// --- the real program ---------------------------------------------------------------

void tst_Templates::programNewMenuAndCtrlN()
{
    // Runs in a sandbox with its own data folder. The user's three files are written before the
    // launch, because the menu is built from the templates found at start-up.
    AppSandbox box;
    QVERIFY(box.isValid());
    const QByteArray text = QByteArray("Hello\r\nw\xC3\xB6rld \xF0\x9F\x98\x80\r\nend");
    box.writeFile(kUserTemplates + "Text.txt", text);
    box.writeFile(kUserTemplates + "index.php", "<?php\n");
    box.writeFile(kUserTemplates + "About.html", "<p>About</p>\n");
    // The same file as written above through kUserTemplates, now by absolute path for the
    // writeDisk step.
    const QString textPath = box.userDataDir() + QStringLiteral("/Templates/Text.txt");
    // The steps share one run of the program, and their results are read by index below: 0 state,
    // 1 keys, 2 active, 3 caret, 4 writeDisk, 5 keys, 6 active. Inserting a step shifts these
    // numbers. The name given with "as" lets a later step refer to that document.
    const SRun run = runSteps(box,
                              {step("state"),
                               step("keys", {{"keys", "Ctrl+N"}}),
                               step("active", {{"as", "n"}}),
                               step("caret", {{"doc", "n"}}),
                               step("writeDisk", {{"path", textPath}, {"text", "Changed"}}),
                               step("keys", {{"keys", "Ctrl+N"}}),
                               step("active", {{"as", "m"}})});
    QVERIFY(run.ok);

    const QJsonArray items = newMenu(run.probe);
    // The user's files and the shipped ones form one sorted list. About comes before CSS, and
    // index comes after XSLT because small letters sort behind capitals.
    const QStringList expected{"Text", "About", "CSS", "HTML", "JSON", "JavaScript", "Markdown",
                               "PHP", "QSS", "TypeScript", "XML", "XSLT", "index", "-",
                               "Edit templates..."};
    // The project component's entry comes first.
    QCOMPARE(titles(items), QStringList{QStringLiteral("&Project...")} + expected);
    QCOMPARE(entry(items, "Text").value("shortcut").toString(), QStringLiteral("Ctrl+N"));
    QVERIFY(entry(items, "About").value("shortcut").toString().isEmpty());
    QVERIFY(entry(items, "PHP").value("icon").toBool());

    // The new-file button comes first, with the same commands in its drop-down.
    const QJsonArray toolBar = mainToolBar(run.probe);
    QCOMPARE(titles(toolBar).value(0), QStringLiteral("NewFile"));
    QCOMPARE(titles(toolBar.at(0).toObject().value("items").toArray()), expected);

    QCOMPARE(run.results.size(), 7);
    // The count before the first Ctrl+N is the base, so the test does not depend on how many
    // documents the program opens at start-up.
    const int before = documentCount(run.results.at(0).toObject());
    QVERIFY(run.results.at(1).toObject().value("handled").toBool());
    const QJsonObject created = run.results.at(2).toObject();
    QCOMPARE(documentCount(created), before + 1);
    // The file has CR LF breaks, while the text reported for the document has LF. The 4-byte
    // character has to arrive intact.
    QCOMPARE(created.value("text").toString(),
             QString::fromUtf8("Hello\nw\xC3\xB6rld \xF0\x9F\x98\x80\nend"));
    const QJsonObject caret = run.results.at(3).toObject();
    QCOMPARE(caret.value("line").toInt(), 0);
    QCOMPARE(caret.value("column").toInt(), 0);
    // The template file changed after start-up: the next document has the new text.
    QVERIFY(run.results.at(4).toObject().value("ok").toBool());
    QVERIFY(run.results.at(5).toObject().value("handled").toBool());
    const QJsonObject second = run.results.at(6).toObject();
    QCOMPARE(documentCount(second), before + 2);
    QCOMPARE(second.value("text").toString(), QStringLiteral("Changed"));
    // Two new documents from one template must be distinguishable by title.
    QVERIFY(second.value("title").toString() != created.value("title").toString());
}

// With the shipped folder removed and no user templates, nothing is left to list. The fixed menu
// entries remain, and the new-file button disappears along with its list.
void tst_Templates::programWithoutTemplates()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    box.removePath(QStringLiteral("app/Data/Templates"));
    const SRun run
        = runSteps(box, {step("state"), step("keys", {{"keys", "Ctrl+N"}}), step("state")});
    QVERIFY(run.ok);
    QCOMPARE(titles(newMenu(run.probe)), (QStringList{"&Project...", "-", "Edit templates..."}));
    QVERIFY(!titles(mainToolBar(run.probe)).contains(QStringLiteral("NewFile")));
    QCOMPARE(run.results.size(), 3);
    // Ctrl+N belongs to the Text entry. Without that entry the key must go unhandled, and the
    // equal document counts below confirm that nothing was opened.
    QVERIFY(!run.results.at(1).toObject().value("handled").toBool());
    QCOMPARE(documentCount(run.results.at(2).toObject()),
             documentCount(run.results.at(0).toObject()));
}

// A first start without a user folder. Creating documents must work from the shipped files, and
// the copies must be on disk by the end of the run.
void tst_Templates::programFreshUser()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = runSteps(box,
                              {step("menu", {{"path", "&File/&New/PHP"}}),
                               step("active", {{"as", "p"}}),
                               step("keys", {{"keys", "Ctrl+N"}}),
                               step("active", {{"as", "t"}}),
                               step("wait", {{"ms", 300}})});
    QVERIFY(run.ok);
    QCOMPARE(titles(newMenu(run.probe)),
             (QStringList{"&Project..."} + kShippedNames + QStringList{"-", "Edit templates..."}));
    QCOMPARE(run.results.size(), 5);
    QVERIFY(run.results.at(0).toObject().value("found").toBool());
    // The document text is compared with the raw file. As documents report LF breaks, this holds
    // while the shipped PHP.php uses LF too.
    QCOMPARE(run.results.at(1).toObject().value("text").toString(),
             readAll(seedsFolder() + "/PHP.php"));
    // Ctrl+N takes the Text template, whose shipped file is empty, even though the PHP one was
    // used just before.
    QCOMPARE(run.results.at(3).toObject().value("text").toString(), QString());
    // Once the window is up, the user's folder holds a copy of every shipped template.
    for (const QString &shipped : CTemplateManager::ListFolder(seedsFolder())) {
        const QString copy
            = box.userDataDir() + QStringLiteral("/Templates/") + QFileInfo(shipped).fileName();
        QCOMPARE(readAll(copy), readAll(shipped));
    }
}

// A plain file sits where the user's folder should be, so it cannot be read or seeded. The menu
// then has to be filled from the shipped templates.
void tst_Templates::programTemplatesFolderIsAFile()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    box.writeFile(QStringLiteral("data/Tessel/TesselIDE/Templates"), "damaged");
    // No steps are needed, as the menus come from the probe of the running program.
    const SRun run = runSteps(box, {});
    QVERIFY(run.ok);
    const QStringList menu = titles(newMenu(run.probe));
    // After the project component's "&Project...".
    QCOMPARE(menu.value(1), QStringLiteral("Text"));
    QVERIFY(menu.contains(QStringLiteral("PHP")));
    QVERIFY(menu.contains(QStringLiteral("HTML")));
    // The separator and the edit command close the menu whatever templates come before them.
    QCOMPARE(menu.mid(menu.size() - 2), (QStringList{"-", "Edit templates..."}));
    // Seeding must not replace or change the file that blocks the folder.
    QCOMPARE(readAll(box.userDataDir() + QStringLiteral("/Templates")), QByteArray("damaged"));
}

// Written by hand because the application object has to be a CTemplatesTestApp, which testApp()
// relies on. It is created before the tests run and outlives them.
int main(int argc, char **argv)
{
    CTemplatesTestApp app(argc, argv);
    tst_Templates test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_templates.moc"
