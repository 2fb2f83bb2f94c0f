/*
 * Checks the settings store CTERegistryManager, together with the recent-files and recent-projects
 * managers it hands out, against an INI file in a temporary directory. Most tests write through a
 * store from OpenStore, then look at the result through a plain QSettings from RawSettings or
 * through a second store, as the next start of the program would. Some go the other way and plant
 * raw entries before the store opens. The directory is replaced for each test and each data row,
 * so stored values do not pass from one to the next. The tests of the platform config file and of
 * the HTTP timeout also touch the platform settings, outside that directory.
 */
#include "App/App/TERegistryManager.h"
#include "Components/StdComponent/RecentFilesManager.h"
#include "Components/StdComponent/RecentProjectsManager.h"
#include "Interface/IApplication.h"
#include "Interface/IRecentFiles.h"
#include "Interface/SDKImpl.h"
#include "Lib/HttpHelper.h"

#include <QFile>
#include <QSettings>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include "App/tests/TestApp.h"

#include <QtTest>

#include <climits>
#include <memory>

using namespace TE::SDK;

namespace {

// Where wchar_t has four bytes, a character outside the 16-bit range is one element in the wide
// string and two units in the QString. Lengths in these tests are therefore compared on the
// QString side.
QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

std::wstring W(const QString &text)
{
    return text.toStdWString();
}


// Sets the name alone; the other members keep the defaults of SRecentFileInfo.
SRecentFileInfo File(const std::wstring &name)
{
    SRecentFileInfo info;
    info.sFileName = name;
    return info;
}

// Compares member by member. The sizes of the collapsed lists are compared first, so the loop can
// index both lists with one counter, and the blocks must also come in the same order.
bool SameRecord(const SRecentFileInfo &a, const SRecentFileInfo &b)
{
    if (a.sFileName != b.sFileName || a.sRemoteName != b.sRemoteName
        || a.nEncoding != b.nEncoding || a.nCaretX != b.nCaretX || a.nCaretY != b.nCaretY
        || a.bSecondGroup != b.bSecondGroup || a.aCollapsed.size() != b.aCollapsed.size())
        return false;
    for (size_t i = 0; i < a.aCollapsed.size(); ++i) {
        const SBlockRange &x = a.aCollapsed[i];
        const SBlockRange &y = b.aCollapsed[i];
        if (x.nStartX != y.nStartX || x.nStartY != y.nStartY || x.nEndX != y.nEndX
            || x.nEndY != y.nEndY)
            return false;
    }
    return true;
}

} // namespace

// Qt Test calls init and cleanup around each test function and, for a function with a _data slot,
// around each of its rows. Every row therefore starts with no settings file, which checks such as
// the first one in isKeyExist rely on.
class tst_settings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void separatorsMeanTheSame_data();
    void separatorsMeanTheSame();
    void neverStoredReadsEmpty();
    void valuesAreStringsInTheFile();
    void isKeyExist_data();
    void isKeyExist();
    void valueNamesListOnlyValues();
    void deleteKeyRemovesValuesAndSubkeys();
    void protectedValueRoundTrip_data();
    void protectedValueRoundTrip();
    void protectedValueKeepsCharactersEqualToTheKey();
    void protectedValueSurvivesEveryCodeUnit();
    void protectedValueUsesTheStoredKey();
    void dialogSize_data();
    void dialogSize();
    void unreadableDialogSizeIsZero();
    void portableModeIsOff();
    void workingFilesRoundTrip();
    void shorterWorkingListLeavesNoneBehind();
    void recentFilesDedupeAndLimit();
    void recentFilesAreReadOnInit();
    void recentProjects();
    void recentProjectsLoad_data();
    void recentProjectsLoad();
    void recentProjectsShorterListLeavesNoKeys();
    void configFileExistsAfterSync();
    void httpTimeoutComesFromTheStore_data();
    void httpTimeoutComesFromTheStore();

private:
    std::unique_ptr<CTERegistryManager> OpenStore(IApplication *app = nullptr);
    // The settings file as another program would read it; the store must be closed.
    std::unique_ptr<QSettings> RawSettings() const;

    // Held by pointer so that init can put a new directory in place for each test; destroying the
    // old one removes its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Path of the settings file inside m_dir. init sets it anew, and both OpenStore and
    // RawSettings use it, so they address the same file.
    QString m_sFile;
};

void tst_settings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_sFile = m_dir->filePath(QStringLiteral("TesselIDE.conf"));
}

void tst_settings::cleanup()
{
    m_dir.reset();
}

// A null application is allowed: the store then works with dialog sizes at scale 1. The QSettings
// is handed to the store and no pointer to it is kept here.
std::unique_ptr<CTERegistryManager> tst_settings::OpenStore(IApplication *app)
{
    auto store = std::make_unique<CTERegistryManager>();
    store->Init(app,
                L"Software\\Tessel\\TesselIDE\\",
                new QSettings(m_sFile, QSettings::IniFormat));
    return store;
}

std::unique_ptr<QSettings> tst_settings::RawSettings() const
{
    return std::make_unique<QSettings>(m_sFile, QSettings::IniFormat);
}

void tst_settings::separatorsMeanTheSame_data()
{
    QTest::addColumn<QString>("writeKey");
    QTest::addColumn<QString>("readKey");

    QTest::newRow("backslash written, slash read")
        << QStringLiteral("Dialogs\\FindnReplace") << QStringLiteral("Dialogs/FindnReplace");
    QTest::newRow("slash written, backslash read")
        << QStringLiteral("Dialogs/FindnReplace") << QStringLiteral("Dialogs\\FindnReplace");
    QTest::newRow("mixed, three levels")
        << QStringLiteral("CustomHK\\Edit/Copy") << QStringLiteral("CustomHK/Edit\\Copy");
}

// Writes under one spelling and reads under the other, through both GetValue and GetString. In the
// mixed row the value ends up at CustomHK/Edit/Copy/dlgwidth, whichever separators were used.
void tst_settings::separatorsMeanTheSame()
{
    QFETCH(QString, writeKey);
    QFETCH(QString, readKey);
    {
        auto store = OpenStore();
        store->SetValue(W(writeKey), L"dlgwidth", L"640");
        QCOMPARE(Q(store->GetValue(W(readKey), L"dlgwidth")), QStringLiteral("640"));
        QCOMPARE(Q(store->GetString(W(readKey), L"dlgwidth")), QStringLiteral("640"));
    }
    // Other programs see one slash-separated path.
    QString path = readKey;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QCOMPARE(RawSettings()->value(path + QStringLiteral("/dlgwidth")).toString(),
             QStringLiteral("640"));
}

// Reads before anything is stored, then again once the Variables group exists with another name in
// it, because a missing value must not depend on its group being absent.
void tst_settings::neverStoredReadsEmpty()
{
    auto store = OpenStore();
    QVERIFY(store->GetValue(L"Variables", L"never").empty());
    QVERIFY(store->GetProtectedValue(L"Accounts", L"never").empty());
    store->SetValue(L"Variables", L"other", L"x");
    QVERIFY(store->GetValue(L"Variables", L"never").empty());
    // A size never saved is 0 by 0, not the invalid -1 by -1 of a default QSize, so a caller has
    // to test for zero.
    QCOMPARE(store->LoadDialogSize(L"NeverShown"), QSize(0, 0));
}

// Numbers and plain texts alike have to arrive in the file as strings. There is no application
// here, so the size is stored unscaled and the negative width keeps its sign.
void tst_settings::valuesAreStringsInTheFile()
{
    {
        auto store = OpenStore();
        store->SaveDialogSize(L"Find", QSize(-20, 1234567));
        store->SetValue(L"Misc", L"list", L"a, b, c");
        store->SetValue(L"Misc", L"empty", L"");
    }
    auto raw = RawSettings();
    const QVariant width = raw->value(QStringLiteral("Dialogs/Find/dlgwidth"));
    QCOMPARE(width.toString(), QStringLiteral("-20"));
    // QSettings reads an unquoted comma in an INI value as a list separator, so the texts with
    // commas below are checked both raw and through a store.
    QCOMPARE(raw->value(QStringLiteral("Dialogs/Find/dlgheight")).toString(),
             QStringLiteral("1234567"));
    // A comma must not turn the text into a list on the way back.
    QCOMPARE(raw->value(QStringLiteral("Misc/list")).toString(), QStringLiteral("a, b, c"));
    auto store = OpenStore();
    QCOMPARE(Q(store->GetValue(L"Misc", L"list")), QStringLiteral("a, b, c"));
    // GetValue gives an empty string for an absent value as well as for one stored empty, so the
    // raw file has to show that the entry was really written.
    QVERIFY(raw->contains(QStringLiteral("Misc/empty")));
}

void tst_settings::isKeyExist_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("exists");

    QTest::newRow("top key holding only values") << QStringLiteral("Variables") << true;
    QTest::newRow("top key holding only subkeys") << QStringLiteral("Dialogs") << true;
    // Depth makes a difference: a top key counts as existing with nothing but subkeys, a lower one
    // does not. Dialogs holds just the subkey FindnReplace and gives true, while Deep/Middle holds
    // just Leaf and gives false.
    QTest::newRow("lower key holding only subkeys") << QStringLiteral("Deep/Middle") << false;
    QTest::newRow("lower key with backslash, only subkeys")
        << QStringLiteral("Deep\\Middle") << false;
    QTest::newRow("path of a value") << QStringLiteral("Variables/te_tabsize") << true;
    QTest::newRow("path of a value, backslash") << QStringLiteral("Variables\\te_tabsize")
                                                << true;
    QTest::newRow("never stored") << QStringLiteral("Nothing") << false;
    QTest::newRow("never stored below a stored key") << QStringLiteral("Variables/none")
                                                     << false;
    QTest::newRow("top key compares exactly") << QStringLiteral("variables") << false;
}

void tst_settings::isKeyExist()
{
    QFETCH(QString, key);
    QFETCH(bool, exists);

    auto store = OpenStore();
    // Asked on an empty store first, so the true results below come from the three writes that
    // follow and not from the question itself.
    QVERIFY(!store->IsKeyExist(L"Variables"));
    store->SetValue(L"Variables", L"te_tabsize", L"INT:4");
    store->SaveDialogSize(L"FindnReplace", QSize(100, 100));
    store->SetValue(L"Deep\\Middle\\Leaf", L"v", L"1");
    QCOMPARE(store->IsKeyExist(W(key)), exists);
}

// Lists the names directly under a key: inner lies in Tools/Sub and must not show up under Tools.
// The names are sorted before the comparison so that the test does not depend on the order they
// come in.
void tst_settings::valueNamesListOnlyValues()
{
    auto store = OpenStore();
    store->SetValue(L"Tools", L"b", L"2");
    store->SetValue(L"Tools", L"a", L"1");
    store->SetValue(L"Tools/Sub", L"inner", L"3");
    store->SetValue(L"Other", L"c", L"4");

    std::vector<std::wstring> names = store->GetValueNames(L"Tools");
    std::sort(names.begin(), names.end());
    QCOMPARE(names, (std::vector<std::wstring>{L"a", L"b"}));
    QCOMPARE(store->GetValueNames(L"Tools\\Sub"), std::vector<std::wstring>{L"inner"});
    QVERIFY(store->GetValueNames(L"Missing").empty());
    // The group is closed again: later reads address the root.
    QCOMPARE(Q(store->GetValue(L"Other", L"c")), QStringLiteral("4"));
}

// Deletes a subkey first, which must leave the parent's own value alone, and then the parent,
// which must take the subkey with it.
void tst_settings::deleteKeyRemovesValuesAndSubkeys()
{
    auto store = OpenStore();
    store->SetValue(L"CustomHK", L"top", L"1");
    store->SetValue(L"CustomHK\\Edit.Copy", L"key0", L"Ctrl+C");
    // This key begins with the same letters as CustomHK. Deleting by text prefix instead of by
    // whole path element would take it away too.
    store->SetValue(L"CustomHKeep", L"v", L"keep");
    store->SetValue(L"Variables", L"v", L"keep");

    store->DeleteKey(L"CustomHK\\Edit.Copy");
    QVERIFY(store->GetValue(L"CustomHK/Edit.Copy", L"key0").empty());
    QCOMPARE(Q(store->GetValue(L"CustomHK", L"top")), QStringLiteral("1"));

    // Put back so that the parent has a subkey again; otherwise the deletion of CustomHK would not
    // show that it reaches below its own values.
    store->SetValue(L"CustomHK\\Edit.Copy", L"key0", L"Ctrl+C");
    store->DeleteKey(L"CustomHK");
    QVERIFY(!store->IsKeyExist(L"CustomHK"));
    QVERIFY(store->GetValue(L"CustomHK/Edit.Copy", L"key0").empty());
    QCOMPARE(Q(store->GetValue(L"CustomHKeep", L"v")), QStringLiteral("keep"));

    // An empty key names no key; it must not wipe every setting.
    store->DeleteKey(L"");
    store->DeleteKey(L"/");
    QCOMPARE(Q(store->GetValue(L"Variables", L"v")), QStringLiteral("keep"));
}

void tst_settings::protectedValueRoundTrip_data()
{
    QTest::addColumn<QString>("value");

    QTest::newRow("ascii password") << QStringLiteral("s3cret-Pass!");
    QTest::newRow("empty") << QString();
    QTest::newRow("longer than the key")
        << QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnop");
    QTest::newRow("latin-1 and cyrillic") << QStringLiteral("Grüße Пароль");
    QTest::newRow("cjk") << QStringLiteral("密码パスワード");
    // The two emoji take two UTF-16 units each, so this value has 7 units. A scrambler that works
    // on single units has to bring the pairs back whole.
    QTest::newRow("emoji (surrogate pairs)")
        << QString::fromUtf8("\xF0\x9F\x98\x80key\xF0\x9F\x94\x91");
    QTest::newRow("control characters") << QStringLiteral("a\tb\nc\rd\x01");
    QTest::newRow("ini specials") << QStringLiteral("a=b;c,\"d\"\\e[f]#g");
}

void tst_settings::protectedValueRoundTrip()
{
    QFETCH(QString, value);
    {
        auto store = OpenStore();
        // Written with a backslash and read with a slash, so protected values follow the same
        // separator rule as plain ones.
        store->SetProtectedValue(L"Accounts\\ftp", L"password", W(value));
        QCOMPARE(Q(store->GetProtectedValue(L"Accounts/ftp", L"password")), value);
    }
    // Read back from the file by a new store, as on the next start.
    auto store = OpenStore();
    QCOMPARE(Q(store->GetProtectedValue(L"Accounts\\ftp", L"password")), value);
    const QString stored = Q(store->GetValue(L"Accounts\\ftp", L"password"));
    // The stored form has one UTF-16 unit for each unit of the plain text, so the length of a
    // protected value can be read from the file.
    QCOMPARE(stored.size(), value.size());
    // A unit equal to its key unit is stored as it is, so a very short text could match its stored
    // form by chance. Of the present rows this condition leaves out just the empty one.
    if (value.size() > 3)
        QVERIFY2(stored != value, "the stored form is scrambled");
    // The built-in key is not written out.
    QVERIFY(!RawSettings()->contains(CTERegistryManager::ScrambleKeyPath()));
}

// Fixes the rule for a character that meets itself in the key. XOR would give zero there, so the
// character is stored unchanged; on reading, a stored unit equal to the key unit stands for
// itself. No other plain character gives that stored unit, since only zero XORed with the key
// yields the key.
void tst_settings::protectedValueKeepsCharactersEqualToTheKey()
{
    {
        auto raw = RawSettings();
        raw->setValue(CTERegistryManager::ScrambleKeyPath(), QStringLiteral("abc"));
    }
    auto store = OpenStore();
    // Positions 0..2 equal the key and stay; positions 3..5 differ and are scrambled.
    store->SetProtectedValue(L"P", L"v", L"abcabd");
    const QString stored = Q(store->GetValue(L"P", L"v"));
    QCOMPARE(stored.left(5), QStringLiteral("abcab"));
    // The key repeats after three characters, so in abcabd the first five positions meet their own
    // letter and stay. Position 5 meets the key's c: 0x64 ^ 0x63 gives 0x07.
    QCOMPARE(stored.at(5).unicode(), ushort('d' ^ 'c'));
    QCOMPARE(Q(store->GetProtectedValue(L"P", L"v")), QStringLiteral("abcabd"));
}

void tst_settings::protectedValueSurvivesEveryCodeUnit()
{
    // Every non-surrogate UTF-16 unit, plus pairs, against a key whose XOR with some
    // of them would give surrogates: the stored text must stay valid and read back.
    QString value;
    // Zero is left out, and so are lone surrogates, which are not valid text. The counter is wider
    // than 16 bits because a ushort could never exceed 0xFFFF and the loop would not end.
    for (uint unit = 1; unit <= 0xFFFF; ++unit) {
        if (!QChar::isSurrogate(unit))
            value.append(QChar(static_cast<ushort>(unit)));
    }
    value += QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x90\x80\x80");
    // The first key unit turns 0x0800 to 0x0FFF into surrogates. U+0802, for example, stands at
    // position 2049, a multiple of the key length 3, and 0x0802 ^ 0xD000 is 0xD802, a lone high
    // surrogate that must not be stored.
    const QString key = QString(QChar(0xD000)) + QStringLiteral("k") + QChar(0x00E9);
    {
        auto raw = RawSettings();
        raw->setValue(CTERegistryManager::ScrambleKeyPath(), key);
    }
    {
        auto store = OpenStore();
        store->SetProtectedValue(L"P", L"all", W(value));
    }
    auto store = OpenStore();
    const QString stored = Q(store->GetValue(L"P", L"all"));
    for (int i = 0; i < stored.size(); ++i) {
        const QChar c = stored.at(i);
        QVERIFY2(c.unicode() != 0, qPrintable(QStringLiteral("zero unit at %1").arg(i)));
        // The ++i inside the check steps over the low half of a pair, so the next pass does not
        // take it for a lone surrogate. The bound is tested first, which covers a high surrogate
        // at the very end.
        if (c.isHighSurrogate())
            QVERIFY(i + 1 < stored.size() && stored.at(++i).isLowSurrogate());
        else
            QVERIFY2(!c.isLowSurrogate(), qPrintable(QStringLiteral("lone at %1").arg(i)));
    }
    QCOMPARE(Q(store->GetProtectedValue(L"P", L"all")), value);
}

// A value scrambled with the built-in key no longer reads as the original once another key is
// stored. Writing it again under the new key makes it readable, so changing the key means saving
// the protected values anew.
void tst_settings::protectedValueUsesTheStoredKey()
{
    {
        auto store = OpenStore();
        store->SetProtectedValue(L"P", L"v", L"password");
    }
    {
        auto raw = RawSettings();
        raw->setValue(CTERegistryManager::ScrambleKeyPath(), QStringLiteral("another key"));
    }
    auto store = OpenStore();
    QVERIFY(Q(store->GetProtectedValue(L"P", L"v")) != QStringLiteral("password"));
    store->SetProtectedValue(L"P", L"v", L"password");
    QCOMPARE(Q(store->GetProtectedValue(L"P", L"v")), QStringLiteral("password"));
}

// Sizes are stored divided by the scale at saving and multiplied by the scale at loading, with the
// fraction cut off. At 1.5 a height of 400 becomes 266.67 and is stored as 266.
void tst_settings::dialogSize_data()
{
    QTest::addColumn<float>("saveScale");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("storedWidth");
    QTest::addColumn<QString>("storedHeight");
    QTest::addColumn<float>("loadScale");
    QTest::addColumn<QSize>("loaded");

    QTest::newRow("600x400 at 1.5, restored at 1.0")
        << 1.5f << QSize(600, 400) << QStringLiteral("400") << QStringLiteral("266") << 1.0f
        << QSize(400, 266);
    // The cut fraction is not recovered even at the same scale: 266 times 1.5 is 399, one pixel
    // less than the 400 saved. The width has no fraction and returns as 600.
    QTest::newRow("600x400 at 1.5, restored at 1.5")
        << 1.5f << QSize(600, 400) << QStringLiteral("400") << QStringLiteral("266") << 1.5f
        << QSize(600, 399);
    QTest::newRow("at 1.0 unchanged") << 1.0f << QSize(517, 313) << QStringLiteral("517")
                                      << QStringLiteral("313") << 1.0f << QSize(517, 313);
    QTest::newRow("at 1.0, restored at 2.0") << 1.0f << QSize(300, 201) << QStringLiteral("300")
                                             << QStringLiteral("201") << 2.0f
                                             << QSize(600, 402);
    QTest::newRow("no application: scale 1") << 0.0f << QSize(250, 150) << QStringLiteral("250")
                                             << QStringLiteral("150") << 0.0f
                                             << QSize(250, 150);
}

void tst_settings::dialogSize()
{
    QFETCH(float, saveScale);
    QFETCH(QSize, size);
    QFETCH(QString, storedWidth);
    QFETCH(QString, storedHeight);
    QFETCH(float, loadScale);
    QFETCH(QSize, loaded);

    // A scale of 0 in the table means the store runs without an application.
    CTestHost saveHost(nullptr, saveScale);
    {
        auto store = OpenStore(saveScale > 0 ? &saveHost : nullptr);
        store->SaveDialogSize(L"FindnReplace", size);
    }
    {
        auto raw = RawSettings();
        QCOMPARE(raw->value(QStringLiteral("Dialogs/FindnReplace/dlgwidth")).toString(),
                 storedWidth);
        QCOMPARE(raw->value(QStringLiteral("Dialogs/FindnReplace/dlgheight")).toString(),
                 storedHeight);
    }
    // Declared before the store so that it is destroyed after it: the store holds a pointer to
    // this host for as long as it lives.
    CTestHost loadHost(nullptr, loadScale);
    auto store = OpenStore(loadScale > 0 ? &loadHost : nullptr);
    QCOMPARE(store->LoadDialogSize(L"FindnReplace"), loaded);
}

// Width and height are parsed apart from each other: a text that is not a number makes its own
// dimension zero, and the readable 300 is kept.
void tst_settings::unreadableDialogSizeIsZero()
{
    auto store = OpenStore();
    store->SetValue(L"Dialogs/Odd", L"dlgwidth", L"wide");
    store->SetValue(L"Dialogs/Odd", L"dlgheight", L"300");
    QCOMPARE(store->LoadDialogSize(L"Odd"), QSize(0, 300));
}

// EnablePortable is accepted but changes nothing, so the store reports non-portable before and
// after both calls.
void tst_settings::portableModeIsOff()
{
    auto store = OpenStore();
    QVERIFY(!store->IsPortable());
    store->DisablePortable();
    QVERIFY(!store->IsPortable());
    store->EnablePortable();
    QVERIFY(!store->IsPortable());

    // Parser-cache entries exist only in portable mode.
    store->SetParserCacheEntry(L"CPHPPlugin", L"second", L"first");
    // The outputs are filled beforehand because GetParserCacheEntry has to leave them untouched
    // when there is no entry. Empty strings could not tell an untouched output from a cleared one.
    std::wstring second = L"unchanged2";
    std::wstring first = L"unchanged1";
    store->GetParserCacheEntry(L"CPHPPlugin", second, first);
    QCOMPARE(Q(second), QStringLiteral("unchanged2"));
    QCOMPARE(Q(first), QStringLiteral("unchanged1"));
    QVERIFY(!store->HasParserCacheEntry(nullptr));
    store->ClearPluginParserCache();

    // Values still go to the platform settings.
    store->SetValue(L"Variables", L"x", L"1");
    QCOMPARE(store->GetValueNames(L"Variables"), std::vector<std::wstring>{L"x"});
}

// The first record gives every member that SameRecord compares a value to carry. The second has a
// comma, a semicolon and a non-ASCII letter in its name, which the INI format must keep, and a
// negative encoding.
void tst_settings::workingFilesRoundTrip()
{
    SRecentFileInfo first;
    first.sFileName = L"/home/user/site/index.php";
    first.sRemoteName = L"ftp://example.org/index.php";
    first.nEncoding = 65001;
    first.nCaretX = 12;
    first.nCaretY = 340;
    first.bSecondGroup = true;
    first.aCollapsed = {{0, 10, 1, 20}, {4, 30, 0, 44}};
    SRecentFileInfo second;
    second.sFileName = L"/home/user/notes, draft; \u00fcber.txt";
    second.nEncoding = -1;
    const std::vector<SRecentFileInfo> files{first, second};
    {
        auto store = OpenStore();
        store->GetRecentProjectsManager()->SetSessionProject(L"/home/user/site/site.tsproj");
        store->GetRecentFilesManager()->SaveWorkingFiles(files);
        const auto read = store->GetRecentFilesManager()->GetWorkingFiles();
        QCOMPARE(read.size(), files.size());
    }
    auto store = OpenStore();
    QCOMPARE(Q(store->GetValue(L"WFiles", L"Size")), QStringLiteral("2"));
    const auto read = store->GetRecentFilesManager()->GetWorkingFiles();
    QCOMPARE(read.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i)
        QVERIFY2(SameRecord(read[i], files[i]), qPrintable(Q(files[i].sFileName)));

    // An empty list clears the working files but not the last project beside them.
    store->GetRecentFilesManager()->SaveWorkingFiles({});
    // The session project lies in the WFiles group too, so an empty list may not be saved by
    // wiping the whole group. The project path is returned as stored.
    QVERIFY(store->GetRecentFilesManager()->GetWorkingFiles().empty());
    QCOMPARE(Q(store->GetRecentProjectsManager()->GetSessionProject()),
             QStringLiteral("/home/user/site/site.tsproj"));
}

void tst_settings::shorterWorkingListLeavesNoneBehind()
{
    auto store = OpenStore();
    IRecentFilesManager *files = store->GetRecentFilesManager();
    files->SaveWorkingFiles({File(L"/a"), File(L"/b"), File(L"/c")});
    files->SaveWorkingFiles({File(L"/z")});
    const auto read = files->GetWorkingFiles();
    QCOMPARE(read.size(), size_t(1));
    QCOMPARE(Q(read[0].sFileName), QStringLiteral("/z"));
    // A shorter list has to delete the numbered entries it no longer uses. The Size value alone
    // would hide them from GetWorkingFiles, so the leftover entry is read directly.
    QVERIFY(store->GetValue(L"WFiles/File2", L"Name").empty());
}

void tst_settings::recentFilesDedupeAndLimit()
{
    auto store = OpenStore();
    IRecentFilesManager *recent = store->GetRecentFilesManager();
    QVERIFY(recent->GetFiles().empty());
    for (int i = 0; i < 25; ++i)
        recent->AddFile(File(L"/proj/file" + std::to_wstring(i) + L".php"));
    auto files = recent->GetFiles();
    QCOMPARE(files.size(), size_t(20));
    // New files go to the front and the list is cut to 20, so after file0 to file24 the newest is
    // file24 and the oldest kept is file5.
    QCOMPARE(Q(files.front().sFileName), QStringLiteral("/proj/file24.php"));
    QCOMPARE(Q(files.back().sFileName), QStringLiteral("/proj/file5.php"));

    // The same path written with the other separator moves to the front, once.
    SRecentFileInfo again = File(L"\\proj\\file10.php");
    again.nEncoding = 1251;
    recent->AddFile(again);
    files = recent->GetFiles();
    QCOMPARE(files.size(), size_t(20));
    // The entry takes over the spelling and the encoding of the latest call, while the count stays
    // at 20 because the old record was replaced.
    QCOMPARE(Q(files.front().sFileName), QStringLiteral("\\proj\\file10.php"));
    QCOMPARE(files.front().nEncoding, 1251);
    const auto count = std::count_if(files.begin(), files.end(), [](const SRecentFileInfo &f) {
        return CRecentFilesManager::IsSamePath(f.sFileName, L"/proj/file10.php");
    });
    QCOMPARE(count, 1);
    // Case differs: another file on this platform.
    recent->AddFile(File(L"/PROJ/file10.php"));
    QCOMPARE(recent->GetFiles().size(), size_t(20));
    // /PROJ/file10.php came in as a new entry at the front, so the earlier one is now second and
    // the oldest entry fell off the end.
    QCOMPARE(Q(recent->GetFiles()[1].sFileName), QStringLiteral("\\proj\\file10.php"));

    // Finds the entry by its slash form although it is listed with backslashes, and leaves it at
    // index 1: setting a remote name does not count as opening the file.
    recent->SetRemoteName(L"/proj/file10.php", L"sftp://host/file10.php");
    QCOMPARE(Q(recent->GetFiles()[1].sRemoteName), QStringLiteral("sftp://host/file10.php"));
}

void tst_settings::recentFilesAreReadOnInit()
{
    {
        // b.php is added before a.php, so the new store must list a.php first, along with its
        // encoding.
        auto store = OpenStore();
        SRecentFileInfo info = File(L"/srv/www/a.php");
        info.nEncoding = 28591;
        store->GetRecentFilesManager()->AddFile(File(L"/srv/www/b.php"));
        store->GetRecentFilesManager()->AddFile(info);
    }
    auto store = OpenStore();
    const auto files = store->GetRecentFilesManager()->GetFiles();
    QCOMPARE(files.size(), size_t(2));
    QCOMPARE(Q(files[0].sFileName), QStringLiteral("/srv/www/a.php"));
    QCOMPARE(files[0].nEncoding, 28591);
    QCOMPARE(Q(files[1].sFileName), QStringLiteral("/srv/www/b.php"));
}

void tst_settings::recentProjects()
{
    // Project files that exist: the list drops missing ones when it loads.
    const auto project = [this](int i) {
        const QString path = m_dir->filePath(QStringLiteral("p/%1.tepprj").arg(i));
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return path;
    };
    QStringList paths;
    for (int i = 0; i < 22; ++i)
        paths << project(i);
    {
        auto store = OpenStore();
        IRecentProjectsManager *projects = store->GetRecentProjectsManager();
        QVERIFY(projects->GetSessionProject().empty());
        for (const QString &path : paths)
            projects->AddProject(path.toStdWString());
        // Never more than 20, also before the list is stored.
        QCOMPARE(projects->GetProjects().size(), size_t(20));
        // Twenty-two were added, so paths[0] and paths[1] have dropped out and paths[2] is the
        // oldest left.
        QCOMPARE(Q(projects->GetProjects().back()), paths[2]);
        // The "\\" form of a path already listed moves that entry up.
        projects->AddProject(QString(paths[3]).replace(QLatin1Char('/'), QLatin1Char('\\')).toStdWString());
        projects->SetSessionProject(paths[3].toStdWString());
    }
    auto store = OpenStore();
    IRecentProjectsManager *projects = store->GetRecentProjectsManager();
    const auto list = projects->GetProjects();
    // The 21st and 22nd dropped the two oldest.
    QCOMPARE(list.size(), size_t(20));
    // After the move the order is 3, then 21 down to 4, then 2, which makes 20 entries. The moved
    // project is listed with slashes although it was added with backslashes.
    QCOMPARE(Q(list[0]), paths[3]);
    QCOMPARE(Q(list[1]), paths[21]);
    QCOMPARE(Q(list[19]), paths[2]);
    QCOMPARE(Q(projects->GetSessionProject()), paths[3]);
    // The session project and the recent list are stored apart, under WFiles and RFiles, so both
    // hold the same path here without sharing an entry.
    QCOMPARE(Q(store->GetValue(L"WFiles/Project0", L"FileName")), paths[3]);
    QCOMPARE(Q(store->GetValue(L"RFiles/Project0", L"FileName")), paths[3]);
    // Removing takes either form of the path.
    projects->RemoveProject(QString(paths[21]).replace(QLatin1Char('/'), QLatin1Char('\\')).toStdWString());
    QCOMPARE(Q(projects->GetProjects()[1]), paths[20]);
}

void tst_settings::recentProjectsLoad_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("loaded");
    // An empty entry ends the reading, so b is not reached even though its file exists. A missing
    // file, as in the next row, is just skipped and the entries after it still count.
    QTest::newRow("empty entry 1 ends the list") << QStringList{"a", "", "b"} << QStringList{"a"};
    QTest::newRow("missing file dropped") << QStringList{"missing", "a"} << QStringList{"a"};
    QTest::newRow("same file twice") << QStringList{"a", "a", "b"} << QStringList{"a", "b"};
    QTest::newRow("nothing stored") << QStringList{} << QStringList{};
}

void tst_settings::recentProjectsLoad()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, loaded);
    // Turns a row's short name into a full path. Files are created below for a and b alone, which
    // is what makes the name "missing" a missing file.
    const auto full = [this](const QString &name) { return m_dir->filePath(name + QStringLiteral(".tepprj")); };
    for (const QString &name : {QStringLiteral("a"), QStringLiteral("b")}) {
        QFile file(full(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    {
        // As an earlier session (or a damaged file) left them.
        const std::unique_ptr<QSettings> raw = RawSettings();
        for (int i = 0; i < stored.size(); ++i)
            raw->setValue(QStringLiteral("RFiles/Project%1/FileName").arg(i),
                          stored[i].isEmpty() ? QString() : full(stored[i]));
    }
    auto store = OpenStore();
    QStringList names;
    for (const std::wstring &path : store->GetRecentProjectsManager()->GetProjects())
        names << QFileInfo(Q(path)).completeBaseName();
    QCOMPARE(names, loaded);
}

void tst_settings::recentProjectsShorterListLeavesNoKeys()
{
    QStringList paths;
    for (int i = 0; i < 5; ++i) {
        paths << m_dir->filePath(QStringLiteral("%1.tepprj").arg(i));
        QFile file(paths.last());
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    {
        auto store = OpenStore();
        for (const QString &path : paths)
            store->GetRecentProjectsManager()->AddProject(path.toStdWString());
        // The newest project is entry 0, so the first one added has moved to index 4.
        QCOMPARE(Q(store->GetValue(L"RFiles/Project4", L"FileName")), paths[0]);
    }
    {
        auto store = OpenStore();
        for (int i = 0; i < 3; ++i)
            store->GetRecentProjectsManager()->RemoveProject(paths[i].toStdWString());
        QCOMPARE(store->GetRecentProjectsManager()->GetProjects().size(), size_t(2));
    }
    auto store = OpenStore();
    for (int i = 2; i < 5; ++i)
        QVERIFY(store->GetValue(L"RFiles/Project" + std::to_wstring(i), L"FileName").empty());
    // With paths[0] to paths[2] removed, paths[4] is entry 0 and paths[3] is entry 1.
    QCOMPARE(Q(store->GetValue(L"RFiles/Project1", L"FileName")), paths[3]);
    // The store is closed before the file is examined. The key list is needed because GetValue,
    // used above, reads an entry left behind with an empty value just like an absent one.
    store.reset();
    // No key of index 2 to 4 is left in the file at all, not even empty.
    const QStringList keys = RawSettings()->allKeys();
    QVERIFY2(keys.filter(QStringLiteral("Project1")).size() == 1, qPrintable(keys.join(QLatin1Char(' '))));
    for (const char *gone : {"Project2", "Project3", "Project4"})
        QVERIFY2(keys.filter(QLatin1String(gone)).isEmpty(), qPrintable(keys.join(QLatin1Char(' '))));
}

void tst_settings::configFileExistsAfterSync()
{
    // The test deletes and rewrites the platform config file, so it runs only when the wrapper's
    // variable says that a private config directory is in use.
    if (qEnvironmentVariableIsEmpty("TESSEL_TEST_TMP"))
        QSKIP("needs the test wrapper's private XDG_CONFIG_HOME");
    const QString expected = qEnvironmentVariable("XDG_CONFIG_HOME")
                             + QStringLiteral("/Tessel/TesselIDE.conf");
    QFile::remove(expected);
    {
        auto store = std::make_unique<CTERegistryManager>();
        // Opened by organisation and application name instead of by path, which leaves the choice
        // of the file to Qt. The path is checked before anything is written.
        auto *settings = new QSettings(QStringLiteral("Tessel"), QStringLiteral("TesselIDE"));
        QCOMPARE(settings->fileName(), expected);
        store->Init(nullptr, L"Software\\Tessel\\TesselIDE\\", settings);
        store->SetValue(L"Variables", L"te_first", L"INT:1");
        // Syncs while the store is still open: the file must exist by then and not merely after
        // the store is destroyed.
        settings->sync();
        QVERIFY(QFile::exists(expected));
    }
    QSettings reread(expected, QSettings::IniFormat);
    QCOMPARE(reread.value(QStringLiteral("Variables/te_first")).toString(),
             QStringLiteral("INT:1"));
}

// The stored text is in seconds and the timeout in milliseconds, so " 7 " gives 7000 with its
// blanks ignored. 9999999999 seconds does not fit an int and is held at INT_MAX instead of
// wrapping.
void tst_settings::httpTimeoutComesFromTheStore_data()
{
    QTest::addColumn<QString>("stored"); // null: never stored
    QTest::addColumn<int>("timeout");
    QTest::newRow("never stored") << QString() << 60000;
    QTest::newRow("five seconds") << QStringLiteral("5") << 5000;
    QTest::newRow("blanks around") << QStringLiteral(" 7 ") << 7000;
    // Zero or less would mean "wait for ever": the default holds instead.
    QTest::newRow("zero") << QStringLiteral("0") << 60000;
    QTest::newRow("negative") << QStringLiteral("-3") << 60000;
    QTest::newRow("not a number") << QStringLiteral("soon") << 60000;
    QTest::newRow("beyond int") << QStringLiteral("9999999999") << int(INT_MAX);
}

// The HTTP helper asks the application's settings store, not the platform settings
// behind its back: what another store holds is what counts.
void tst_settings::httpTimeoutComesFromTheStore()
{
    QFETCH(QString, stored);
    QFETCH(int, timeout);
    QSettings platform(QStringLiteral("Tessel"), QStringLiteral("TesselIDE"));
    // A decoy: a helper that read the platform settings would return 11000, which no row expects.
    platform.setValue(QStringLiteral("Network/HttpTimeout"), 11);
    platform.sync();
    auto store = OpenStore();
    // A null string leaves the value unwritten, so that row tests an absent entry and not an empty
    // one.
    if (!stored.isNull())
        store->SetValue(L"Network", L"HttpTimeout", W(stored));
    // The cast relies on the application object being a CTestApp, which is why this test has its
    // own main macro at the end.
    auto *app = static_cast<CTestApp *>(qApp);
    app->SetRegistry(store.get());
    // The result is kept so that the registry is detached and the decoy removed before the
    // comparison. A failing QCOMPARE returns at once and would otherwise leave the application
    // pointing to a destroyed store.
    const int read = CHttpHelper().GetTimeout();
    app->SetRegistry(nullptr);
    platform.remove(QStringLiteral("Network"));
    QCOMPARE(read, timeout);
}

TESSEL_TEST_APP_MAIN(tst_settings)
#include "tst_settings.moc"
