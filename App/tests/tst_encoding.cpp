#include "App/App/TERegistryManager.h"
#include "App/Document/Encoding.h"
#include "App/Document/EncodingGuess.h"
#include "App/Document/EncodingsHelper.h"
#include "Components/FindReplComponent/Finder/tests/ContentTable.h"
#include "App/tests/TestApp.h"
#include "Components/TEPreferences/ASManager.h"
#include "Components/TEPreferences/PreferenceVariable.h"
#include "Interface/IRecentFiles.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

using TE::Encoding::CEncoding;
using TE::Encoding::IEnc;

namespace {

// The host of the services under test: a real settings store and preferences manager.
class CEncodingTestApp : public CTestApp
{
public:
    using CTestApp::CTestApp;

    // Borrowed from the fixture, which owns the manager: Start sets it, and Stop clears it before
    // the manager is destroyed. It is null in between.
    TE::SDK::IASManager *m_pPrefs = nullptr;
    TE::SDK::IASManager *GetASManager() override { return m_pPrefs; }
};

CEncodingTestApp *App()
{
    // The cast holds because main creates the application object as a CEncodingTestApp; with
    // another application class here the members set by Start would not exist.
    return static_cast<CEncodingTestApp *>(qApp);
}

// Serves as the key under which an encoding is remembered. The tests hand over the bytes
// themselves together with it, so no such file has to exist.
const wchar_t kPath[] = L"/srv/www/page.php";
// Differs from UTF-8, the default encoding, so that a result tells which of the two fallbacks was
// taken.
const char kLocaleCodec[] = "ISO-8859-15";

// Text in a Unicode form without a byte-order mark: unitSize 2 or 4.
QByteArray Unmarked(const QString &text, int unitSize, bool bigEndian)
{
    QByteArray bytes;
    const auto put = [&](uint unit) {
        for (int i = 0; i < unitSize; ++i) {
            // Gives the place of byte i within the unit. For a unit of 4 bytes the shifts run 24,
            // 16, 8, 0 in big-endian order and 0, 8, 16, 24 in little-endian order.
            const int shift = 8 * (bigEndian ? unitSize - 1 - i : i);
            bytes.append(char((unit >> shift) & 0xFF));
        }
    };
    // A QString already holds UTF-16 units, so they go out as they are, surrogates included. For
    // 4-byte units toUcs4 first joins each surrogate pair into one code point.
    if (unitSize == 2) {
        for (QChar unit : text)
            put(unit.unicode());
    } else {
        for (uint cp : text.toUcs4())
            put(cp);
    }
    return bytes;
}

// The text as iconv writes it in an encoding.
QByteArray Iconv(const QString &text, const QString &encoding)
{
    // A separate program makes the bytes, so the service is not checked against the same Qt codecs
    // that it could be using itself.
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), encoding});
    iconv.write(text.toUtf8());
    // iconv reads its input to the end; without closing the channel it would go on waiting and the
    // call below would run into its time limit.
    iconv.closeWriteChannel();
    // A text that the target encoding cannot hold makes iconv exit with an error. That, a timeout
    // and a program that does not start all give an empty array, which callers can check for.
    if (!iconv.waitForFinished(10000) || iconv.exitCode() != 0)
        return QByteArray();
    return iconv.readAllStandardOutput();
}

// The bytes of this literal are those of the source file, UTF-8, so its users pass it through
// QString::fromUtf8 or use it as UTF-8 data. The same goes for the Japanese text.
const char kRussian[] = "Съешь же ещё этих мягких французских булок, да выпей чаю.\n"
                        "Широкая электрификация южных губерний даст мощный толчок подъёму сельского хозяйства.\n";
const char kJapanese[] = "いろはにほへと　ちりぬるを　わかよたれそ　つねならむ\n"
                         "この文章は日本語の文字コードを判定するための試験用の文です。\n";

} // namespace

// One object of this class serves the whole run, so its members outlive a single test; what must
// not leak from one row into the next has to be renewed in Start or cleared in Stop.
class tst_encoding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listOfEncodings();
    void fallbacks();
    void preferencesAreDeclared();
    void detect_data();
    void detect();
    void guessReadsTheText_data();
    void guessReadsTheText();
    void randomBytesStillAsk();
    void readAsUtf8_data();
    void readAsUtf8();
    void guessAfterAProbeThatNamesNothing();
    void guessAfterPagesOfEscapes();
    void defaultLineBreak_data();
    void defaultLineBreak();
    void fileMemoryForgetsTheFileUsedLongestAgo();
    void fileMemorySurvivesARestart();
    void savingDropsEntriesOfALongerList();
    void documentNamed_data();
    void documentNamed();
    void fileEncoding();
    void unicodeForms_data();
    void unicodeForms();
    void unmappableIsReported();
    void classification_data();
    void classification();
    void binaryIsNoUnicodeForm_data();
    void binaryIsNoUnicodeForm();
    void openDialogShowsNoEncodingForABinaryFile();

private:
    void Start();
    void Stop();
    void SetDefault(const QString &name);

    // Holds the settings file and the files that tests write. Destroying it deletes the directory,
    // so it has to outlive the services, which still save on shutdown.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Stays the same across Stop and Start within a test; that is what lets a test restart the
    // services on the settings they saved.
    QString m_sSettings;
    // The three services are created in the order declared here and taken down in the opposite
    // one.
    std::unique_ptr<CTERegistryManager> m_pRegistry;
    std::unique_ptr<TE::SDK::CASManager> m_pPrefs;
    std::unique_ptr<CEncoding> m_pEncoding;
    // Calls of the chooser since Start or since a test last set it to zero.
    int m_nAsked = 0;
    // Name of the encoding offered in the latest call of the chooser, empty if none was offered.
    // Nothing resets it, so it means something only after m_nAsked has shown that the chooser ran
    // in this test.
    QString m_sPreselected;
};

void tst_encoding::initTestCase()
{
    // A locale code page that differs from the default encoding.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName(kLocaleCodec));
}

// Runs before every data row, not just once per test function, so no row sees the preferences or
// remembered files of another.
void tst_encoding::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_sSettings = m_dir->filePath(QStringLiteral("TesselIDE.conf"));
    Start();
}

void tst_encoding::cleanup()
{
    // Comes before the directory goes, because shutting down writes the list of remembered files
    // into the settings file there.
    Stop();
    m_dir.reset();
}

// Starts the services the way the application does, on the settings file of the test.
void tst_encoding::Start()
{
    // The registry is in place in the application object before the preferences manager is built
    // on that object, and both are there before the encoding service registers its preferences.
    m_pRegistry = std::make_unique<CTERegistryManager>();
    m_pRegistry->Init(
        App(), L"Software\\Tessel\\TesselIDE\\", new QSettings(m_sSettings, QSettings::IniFormat));
    App()->m_pRegistry = m_pRegistry.get();
    m_pPrefs = std::make_unique<TE::SDK::CASManager>(App());
    App()->m_pPrefs = m_pPrefs.get();
    m_pEncoding = std::make_unique<CEncoding>();
    m_pEncoding->RegisterPreferences(App());
    m_nAsked = 0;
    // Takes the place of the question to the user. The answer 2251 is the MIB number of
    // windows-1251, so rows in which the question is asked expect windows-1251 whatever the
    // detector guessed; the guess itself is seen only in m_sPreselected.
    m_pEncoding->SetEncodingChooser([this](const IEnc::StringBuffer &, IEnc *preselected) {
        ++m_nAsked;
        m_sPreselected = preselected ? preselected->GetName() : QString();
        return 2251;
    });
}

// Shuts down as the application does: the closing event first.
void tst_encoding::Stop()
{
    // A test that fails between its own Stop and Start leaves no service behind, and cleanup then
    // calls Stop again. The check keeps the closing event from being sent a second time.
    if (m_pEncoding)
        App()->sigAppClosing();
    m_pEncoding.reset();
    // The application's pointer is cleared before the object it points to is destroyed, here and
    // for the registry below, so nobody can reach a dead object through it.
    App()->m_pPrefs = nullptr;
    m_pPrefs.reset();
    App()->m_pRegistry = nullptr;
    m_pRegistry.reset();
}

// Sets the preference without checking that the name is a known encoding; fallbacks relies on
// that. A failing QVERIFY in here leaves only this helper, not the test that called it, which is
// why detect compares the default again after the call.
void tst_encoding::SetDefault(const QString &name)
{
    TE::SDK::IPreferenceVariable *variable = m_pPrefs->FindVariable(L"default_encoding");
    QVERIFY(variable);
    variable->SetString(name.toStdWString());
}

void tst_encoding::listOfEncodings()
{
    // The list must have as many entries as Qt has codecs and be ordered by name. The loop starts
    // at 1 to compare each entry with the one before it, and only a name smaller than its
    // predecessor fails, so equal names would pass.
    const std::vector<IEnc *> list = m_pEncoding->GetEncodings();
    QCOMPARE(int(list.size()), QTextCodec::availableMibs().size());
    for (size_t i = 1; i < list.size(); ++i)
        QVERIFY2(!(list[i]->GetName() < list[i - 1]->GetName()), qPrintable(list[i]->GetName()));
    for (int mib : QTextCodec::availableMibs()) {
        // Every number Qt offers must lead back to an entry with the same number and with the name
        // that Qt gives its codec. Both lookups are used on their results without a null check,
        // since they fall back to an encoding for unknown input.
        IEnc *found = m_pEncoding->FindByMib(mib);
        QCOMPARE(found->GetMib(), mib);
        QCOMPARE(found->GetName(), QString::fromLatin1(QTextCodec::codecForMib(mib)->name()));
    }
    // Ties the number 2251, used throughout these tests and returned by the chooser, to its name.
    QCOMPARE(m_pEncoding->FindByName(QStringLiteral("windows-1251"))->GetMib(), 2251);
}

void tst_encoding::fallbacks()
{
    // The fallbacks differ by the way of asking: an unknown number gives UTF-8, while an unknown
    // name gives the locale's codec, ISO-8859-15 here.
    QCOMPARE(m_pEncoding->GetDefaultEncoding()->GetName(), QStringLiteral("UTF-8"));
    QCOMPARE(m_pEncoding->FindByMib(-12345)->GetName(), QStringLiteral("UTF-8"));
    QCOMPARE(m_pEncoding->FindByName(QStringLiteral("no such codec"))->GetName(),
             QString::fromLatin1(kLocaleCodec));
    // Names compare exactly.
    QCOMPARE(m_pEncoding->FindByName(QStringLiteral("utf-8"))->GetName(),
             QString::fromLatin1(kLocaleCodec));
    // The preference accepts any text, so a default that no codec bears must still lead to a
    // usable encoding. It goes the way of an unknown name and ends at the locale's codec, not at
    // UTF-8.
    SetDefault(QStringLiteral("no such codec"));
    QCOMPARE(m_pEncoding->GetDefaultEncoding()->GetName(), QString::fromLatin1(kLocaleCodec));
}

void tst_encoding::preferencesAreDeclared()
{
    QVERIFY(m_pPrefs->FindTab(L"IDE/General"));
    struct Expected
    {
        const wchar_t *name;
        const wchar_t *caption;
        const wchar_t *value;
        // Number of choices offered for the preference: one for each encoding in the service's
        // list, and two for the line break.
        size_t values;
    };
    const Expected rows[] = {
        {L"default_encoding", L"Default encoding:", L"UTF-8", m_pEncoding->GetEncodings().size()},
        {L"default_linebreak", L"Default linebreak:", L"Unix", 2},
    };
    for (const Expected &row : rows) {
        // FindVariable hands out the interface, while the view information is read from the
        // concrete class. A null result here means that the variable is unknown or of another
        // class.
        auto *variable
            = dynamic_cast<TE::SDK::CPreferenceVariable *>(m_pPrefs->FindVariable(row.name));
        QVERIFY(variable);
        QCOMPARE(QString::fromStdWString(variable->GetString()),
                 QString::fromWCharArray(row.value));
        auto *view = static_cast<TE::SDK::CPrefViewInfo *>(variable->GetViewInfo());
        QCOMPARE(QString::fromStdWString(view->GetCaption()), QString::fromWCharArray(row.caption));
        QCOMPARE(view->GetControlKind(), 4);
        QCOMPARE(view->GetValueList().size(), row.values);
    }
}

void tst_encoding::detect_data()
{
    // The columns are the content, the MIB number remembered for the path (0 for none), the
    // default encoding, whether asking is allowed, the name expected and whether the chooser must
    // have been called. The numbers used are 2251 for windows-1251, 2084 for KOI8-R and 4 for
    // ISO-8859-1.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("remembered");
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<int>("ask");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("asked");

    // The literal is split because a hexadecimal escape takes in all hex digits that follow:
    // written together, E9 and the letter e would be one escape of three digits. Other literals
    // here are split for the same reason.
    const QByteArray latin1("caf\xE9 cr\xE8me br\xFBl\xE9"
                            "e");
    const QString utf8 = QStringLiteral("UTF-8");

    QTest::newRow("UTF-8 mark beats the memory") << QByteArray("\xEF\xBB\xBF"
                                                               "a")
                                                 << 2251 << "windows-1252" << 1 << utf8 << false;
    // The length is given because the data holds zero bytes, at which the one-argument constructor
    // would stop: FF FE 61 00, the mark and the letter a.
    QTest::newRow("UTF-16LE mark") << QByteArray("\xFF\xFE"
                                                 "a\0",
                                                 4)
                                   << 0 << utf8 << 1 << "UTF-16LE" << false;
    QTest::newRow("UTF-16BE mark")
        << QByteArray("\xFE\xFF\0a", 4) << 0 << utf8 << 1 << "UTF-16BE" << false;
    // Begins with FF FE just as the UTF-16LE mark does. Only a detector that tries the 4-byte mark
    // before the 2-byte one passes; otherwise this would be UTF-16LE text starting with a zero
    // unit.
    QTest::newRow("UTF-32LE mark")
        << QByteArray("\xFF\xFE\0\0a\0\0\0", 8) << 0 << utf8 << 1 << "UTF-32LE" << false;
    QTest::newRow("valid UTF-8 beats the memory")
        << QByteArray("h\xC3\xA9llo") << 2251 << "windows-1252" << 1 << utf8 << false;
    QTest::newRow("emoji in UTF-8")
        << QByteArray("\xF0\x9F\x98\x80") << 0 << "windows-1252" << 1 << utf8 << false;
    // C4 opens a two-byte sequence in UTF-8, and here nothing follows it. An incomplete sequence
    // is not valid UTF-8, so the remembered encoding decides, and the default in the next row.
    QTest::newRow("one byte C4, remembered")
        << QByteArray("\xC4") << 2084 << utf8 << 1 << "KOI8-R" << false;
    QTest::newRow("one byte C4, single-byte default")
        << QByteArray("\xC4") << 0 << "windows-1251" << 1 << "windows-1251" << false;
    QTest::newRow("not UTF-8, remembered") << latin1 << 4 << utf8 << 1 << "ISO-8859-1" << false;
    // A single-byte default is taken for bytes that are not UTF-8 without consulting the detector.
    // The rows below use UTF-8 and UTF-16 as defaults, which cannot explain such bytes, and there
    // the guess comes in.
    QTest::newRow("not UTF-8, single-byte default")
        << latin1 << 0 << "KOI8-R" << 1 << "KOI8-R" << false;
    // Not the locale's code page (UTF-8 on most systems) but the detector's guess.
    QTest::newRow("not UTF-8, UTF-8 default, no asking")
        << latin1 << 0 << utf8 << 0 << "ISO-8859-1" << false;
    // A guess that reads the bytes as text and writes them back the same asks nobody.
    QTest::newRow("not UTF-8, UTF-8 default, a sure guess")
        << latin1 << 0 << utf8 << 1 << "ISO-8859-1" << false;
    QTest::newRow("not UTF-8, UTF-16 default, a sure guess")
        << latin1 << 0 << "UTF-16" << 1 << "ISO-8859-1" << false;
    // Control bytes are no text in any encoding: the best guess is asked about.
    QTest::newRow("not UTF-8, control bytes, asking")
        << (latin1 + "\x01\x02\x03") << 0 << utf8 << 1 << "windows-1251" << true;
    // Plain ASCII and empty files take the default and never ask.
    QTest::newRow("ASCII, single-byte default")
        << QByteArray("abc") << 0 << "windows-1251" << 1 << "windows-1251" << false;
    QTest::newRow("ASCII, UTF-8 default")
        << QByteArray("abc\r\n") << 0 << utf8 << 1 << utf8 << false;
    QTest::newRow("ASCII, remembered")
        << QByteArray("abc") << 2084 << utf8 << 1 << "KOI8-R" << false;
    // Three bytes are no whole number of UTF-16 units, and as UTF-16 even an even count of ASCII
    // bytes would read as other characters. So ASCII content does not follow such a default.
    QTest::newRow("ASCII, UTF-16 default reads it as UTF-8")
        << QByteArray("abc") << 0 << "UTF-16" << 1 << utf8 << false;
    QTest::newRow("empty, single-byte default")
        << QByteArray() << 0 << "windows-1251" << 1 << "windows-1251" << false;
    QTest::newRow("empty, UTF-8 default") << QByteArray() << 0 << utf8 << 1 << utf8 << false;

    // Zero bytes are valid UTF-8: Unicode forms without a mark are told before that.
    const QString hello = QStringLiteral("Hello, world!\nSecond line.\n");
    const QString russian = QString::fromUtf8(kRussian);
    const QString japanese = QString::fromUtf8(kJapanese);
    QTest::newRow("UTF-16LE without mark, ASCII") << Unmarked(hello, 2, false) << 0 << utf8 << 1 << "UTF-16LE" << false;
    QTest::newRow("UTF-16BE without mark, ASCII") << Unmarked(hello, 2, true) << 0 << utf8 << 1 << "UTF-16BE" << false;
    QTest::newRow("UTF-16LE without mark, Cyrillic, beats the memory")
        << Unmarked(russian, 2, false) << 2251 << utf8 << 1 << "UTF-16LE" << false;
    // Kana and ideographs have hardly any zero bytes, U+3044 being 30 44. A test that only looks
    // for a zero in every second byte, enough for the ASCII rows above, would miss this text.
    QTest::newRow("UTF-16BE without mark, Japanese") << Unmarked(japanese, 2, true) << 0 << utf8 << 1 << "UTF-16BE" << false;
    QTest::newRow("UTF-16LE without mark, Japanese") << Unmarked(japanese, 2, false) << 0 << utf8 << 1 << "UTF-16LE" << false;
    QTest::newRow("UTF-32LE without mark") << Unmarked(russian, 4, false) << 0 << utf8 << 1 << "UTF-32LE" << false;
    QTest::newRow("UTF-32BE without mark") << Unmarked(hello, 4, true) << 0 << utf8 << 1 << "UTF-32BE" << false;
    // Stray zero bytes in a text of another encoding do not make it UTF-16.
    QTest::newRow("zero bytes only") << QByteArray(8, '\0') << 0 << utf8 << 1 << utf8 << false;
    // Read as UTF-16LE the ten bytes are the units a, 0, 0, 0, b. Zeros in the right places are
    // not enough: units that are mostly zero make no text.
    QTest::newRow("mostly zero bytes") << QByteArray("a\0\0\0\0\0\0\0b\0", 10) << 0 << utf8 << 1 << utf8 << false;
    // The zero bytes stand at offsets 2, 12, 16, 20 and 26 as well as 7, 23 and 29, at even and
    // odd ones alike. In UTF-16 text of Latin letters they would gather on one side.
    QTest::newRow("fields ended by zero bytes")
        << QByteArray("id\0name\0city\0zip\0\nab\0cd\0ef\0gh\0\n\n", 32) << 0 << utf8 << 1 << utf8 << false;
    // The zero at offset 3 makes a UTF-16LE unit out of "c" and itself, and the length is even.
    // The other pairs have no zero, so one such unit must not decide.
    QTest::newRow("ASCII with a zero byte, even length")
        << QByteArray("abc\0defg", 8) << 0 << utf8 << 1 << utf8 << false;
    // The detector alone takes this one for Thai.
    QByteArray damaged = japanese.toUtf8();
    // Each kana takes three bytes, so offset 5 is the last byte of the second one. The letter A in
    // its place leaves a sequence that is cut short, while everything after it stays valid.
    damaged[5] = 'A';
    QTest::newRow("UTF-8 with a damaged byte reads as UTF-8") << damaged << 0 << utf8 << 0 << utf8 << false;
    // Seven-bit escapes, valid UTF-8 too: the escapes tell.
    const QByteArray jis = QTextCodec::codecForName("ISO-2022-JP")->fromUnicode(japanese);
    // Makes sure the codec really wrote the escape that switches to Japanese; without it the two
    // rows below would test plain ASCII.
    QVERIFY(jis.contains("\x1B$B"));
    QTest::newRow("ISO-2022-JP before UTF-8") << jis << 0 << utf8 << 1 << "ISO-2022-JP" << false;
    QTest::newRow("ISO-2022-JP beats the memory") << jis << 2251 << utf8 << 1 << "ISO-2022-JP" << false;
    // These escapes begin with ESC and a bracket, which sets colours on a terminal and selects no
    // character set. Looking for the ESC byte alone would take this for ISO-2022-JP.
    QTest::newRow("terminal colours are no ISO-2022-JP")
        << QByteArray("\x1B[31mred\x1B[0m\n") << 0 << utf8 << 1 << utf8 << false;
    QTest::newRow("UTF-8 Cyrillic with a zero byte")
        << (QByteArray("\0", 1) + russian.toUtf8()) << 0 << utf8 << 1 << utf8 << false;
    // UTF-8 is told from all of the bytes, however far its first character beyond ASCII
    // stands, and a character cut where one slice of the reading ends is read whole.
    const QByteArray padding = QByteArray("$x = 1;\n").repeated(160 * 1024);
    // The padding is 8 bytes times 163840, which is 1310720 bytes or 1.25 MiB, so the first
    // character beyond ASCII stands well after the first MiB. A detector that stopped there would
    // see ASCII and take the windows-1252 default.
    QTest::newRow("UTF-8 past the first MiB")
        << (padding + russian.toUtf8()) << 0 << "windows-1252" << 1 << utf8 << false;
    // The first Cyrillic letter takes two bytes, at offsets 65535 and 65536, so it lies on both
    // sides of the 64 KiB boundary. Judged slice by slice, each half would count as damage.
    QTest::newRow("UTF-8 character across 64 KiB")
        << (QByteArray(65535, 'a') + russian.toUtf8()) << 0 << "windows-1252" << 1 << utf8 << false;
    // Twenty copies put enough intact characters after the damaged one to outweigh it; the offset
    // of the damage is again the last byte of the second kana, counted from the end of the
    // padding.
    QByteArray damagedFar = padding + japanese.toUtf8().repeated(20);
    damagedFar[padding.size() + 5] = 'A';
    // A damaged byte before any other character beyond ASCII: what follows still counts.
    QTest::newRow("UTF-8 damaged before its characters")
        << (QByteArray(100, 'a') + '\xFF' + QByteArray(70000, 'a') + russian.toUtf8()) << 0 << utf8
        << 0 << utf8 << false;
    QTest::newRow("UTF-8 past the first MiB, one damaged byte")
        << damagedFar << 0 << utf8 << 0 << utf8 << false;
}

void tst_encoding::detect()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, remembered);
    QFETCH(QString, preferred);
    QFETCH(int, ask);
    QFETCH(QString, expected);
    QFETCH(bool, asked);

    // Set before anything is detected, and read back at once, so that a row with a misspelled
    // default fails here and not with a puzzling result further down.
    SetDefault(preferred);
    QCOMPARE(m_pEncoding->GetDefaultEncoding()->GetName(), preferred);
    if (remembered)
        m_pEncoding->SetFileEncoding(kPath, remembered);
    // Made only after the path has been remembered, because a detector works with the entries that
    // exist at the moment it is made.
    const TE::Encoding::FileEncodingDetector detector = m_pEncoding->MakeFileEncodingDetector();
    IEnc *found = m_pEncoding->DetectEncoding(IEnc::StringBuffer(bytes), kPath, ask);
    QVERIFY(found);
    QCOMPARE(found->GetName(), expected);
    QCOMPARE(m_nAsked, asked ? 1 : 0);
    // The detector for other threads answers as detection without asking, and asks nobody.
    IEnc *unasked = m_pEncoding->DetectEncoding(IEnc::StringBuffer(bytes), kPath, 0);
    // Set back to zero so that the check after the next line counts only the calls made by the
    // detector.
    m_nAsked = 0;
    // Compares pointers, not names: the service hands out the same object for an encoding each
    // time, and callers do not own it.
    QCOMPARE(detector(bytes, kPath), unasked);
    QCOMPARE(m_nAsked, 0);
    // The detector's guess is preselected, not the locale's code page.
    if (asked)
        QVERIFY2(!m_sPreselected.isEmpty() && m_sPreselected != preferred, qPrintable(m_sPreselected));
}

void tst_encoding::guessReadsTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoding");
    const QString russian = QString::fromUtf8(kRussian);
    const QString japanese = QString::fromUtf8(kJapanese);
    const QString korean = QString::fromUtf8("\uB2E4\uB78C\uC950 \uD5CC \uCCC7\uBC14\uD034\uC5D0 \uD0C0\uACE0\uD30C. "
                                             "\uD55C\uAD6D\uC5B4 \uBB38\uC7A5\uC744 \uC368 \uBD05\uB2C8\uB2E4.\n");
    const QString chinese = QString::fromUtf8("\u6211\u80FD\u541E\u4E0B\u73BB\u7483\u800C\u4E0D\u4F24\u8EAB\u4F53\u3002"
                                              "\u8FD9\u662F\u4E00\u4E2A\u4E2D\u6587\u53E5\u5B50\u3002\n");
    // The euro sign is what tells ISO-8859-15 from ISO-8859-1 here: byte A4 is the euro in the
    // first and the general currency sign in the second, while the accented letters of this text
    // have the same bytes in both.
    const QString french = QString::fromUtf8("Le prix est de 15 \u20AC pour la pi\u00E8ce, \u00E7a fait tr\u00E8s cher \u00E0 l'\u00E9t\u00E9.\n");
    const QString german = QString::fromUtf8("Gr\u00FC\u00DFe aus K\u00F6ln: \u00C4rger \u00FCber \u00D6l und S\u00FC\u00DFes.\n");
    // The encoding is spelled for iconv, which makes the bytes. The test does not compare it with
    // the name of the guess, so an encoding that reads the same text from the bytes passes too.
    const struct {
        const char *name;
        QString text;
        const char *encoding;
    } samples[] = {{"windows-1251", russian, "WINDOWS-1251"}, {"KOI8-R", russian, "KOI8-R"},
                   {"Shift_JIS", japanese, "SHIFT_JIS"},     {"EUC-JP", japanese, "EUC-JP"},
                   {"EUC-KR", korean, "EUC-KR"},             {"GB18030", chinese, "GB18030"},
                   {"ISO-8859-15, euro sign", french, "ISO-8859-15"}, {"Latin-1", german, "ISO-8859-1"}};
    // One line each, and a long text of many lines.
    for (const auto &sample : samples) {
        QTest::newRow(sample.name) << sample.text << sample.encoding;
        QTest::newRow((QByteArray(sample.name) + ", long").constData()) << sample.text.repeated(200) << sample.encoding;
    }
    // Far longer than what the detector reads of them at first; characters only after more
    // than a MiB of ASCII.
    const QString padding = QStringLiteral("$x = 1;\n").repeated(160 * 1024);
    QTest::newRow("windows-1251, longer than the probe")
        << russian.repeated(1500) << "WINDOWS-1251";
    QTest::newRow("windows-1251, only past the first MiB") << padding + russian << "WINDOWS-1251";
    QTest::newRow("KOI8-R, only past the first MiB") << padding + russian.repeated(20) << "KOI8-R";
    QTest::newRow("Latin-1, longer than the probe") << german.repeated(3000) << "ISO-8859-1";
    QTest::newRow("ISO-8859-15, longer than the probe") << french.repeated(3000) << "ISO-8859-15";
    QTest::newRow("Shift_JIS, longer than the probe") << japanese.repeated(2000) << "SHIFT_JIS";
    // Told from two short samples that agree.
    QTest::newRow("KOI8-R, longer than the probe") << russian.repeated(1500) << "KOI8-R";
    QTest::newRow("EUC-JP, longer than the probe") << japanese.repeated(2000) << "EUC-JP";
    QTest::newRow("EUC-KR, longer than the probe") << korean.repeated(2000) << "EUC-KR";
    QTest::newRow("GB18030, longer than the probe") << chinese.repeated(2000) << "GB18030";
    // Cyrillic in its first blocks and its last ones, pages of ASCII between.
    QTest::newRow("windows-1251, pages of ASCII between")
        << russian.repeated(200) + QStringLiteral("$x = 1;\n").repeated(20 * 1024)
               + russian.repeated(200)
        << "WINDOWS-1251";
    // A message catalogue's English first, a Cyrillic sign here and there, then its
    // translations: the first sample reads as Western European, the probe as Cyrillic.
    const QString english = QStringLiteral("msgid \"Could not open the file %s for reading.\"\n"
                                           "msgstr \"\"\n");
    // In windows-1251 the numero sign is the single byte B9, which ISO-8859-1 reads as a
    // superscript one. One such byte among English lines gives no hint of Cyrillic; only the 100
    // copies of the Russian text at the end do.
    QTest::newRow("windows-1251 after pages read as Western European")
        << (english.repeated(2) + QString::fromUtf8("\u2116 5\n")).repeated(200)
               + russian.repeated(100)
        << "WINDOWS-1251";
    // The check after the first sample reads as another encoding, or as none, and the probe
    // gives the first sample's answer again.
    QTest::newRow("windows-1251, its check read as another Cyrillic code page")
        << russian.repeated(60) + QString::fromUtf8("\u0401").repeated(6000) + russian.repeated(60)
        << "WINDOWS-1251";
    // The guillemets are the bytes AB and BB in windows-1251 and in ISO-8859-1 alike, so the
    // middle part fits a Western European reading and must not overrule the Russian text before
    // and after it.
    QTest::newRow("windows-1251, its check read as Western European")
        << russian.repeated(60) + (QString::fromUtf8("\u00AB\u00BB") + english).repeated(100)
        << "WINDOWS-1251";
}

// Bytes that are not UTF-8 read as the text they were made from, without asking anybody,
// and are written back the same.
void tst_encoding::guessReadsTheText()
{
    QFETCH(QString, text);
    QFETCH(QString, encoding);
    // Empty when iconv is not installed or refuses the text. The check below then ends the test,
    // since detection of empty content would say nothing about guessing.
    const QByteArray bytes = Iconv(text, encoding);
    QVERIFY(!bytes.isEmpty());
    m_nAsked = 0;
    IEnc *guess = m_pEncoding->DetectEncoding(IEnc::StringBuffer(bytes), kPath, 1);
    QVERIFY(guess);
    QCOMPARE(m_nAsked, 0);
    // The decoded text is compared with the original, because nearly every single-byte encoding
    // decodes any bytes without an error; only the characters show whether the guess was right.
    const std::wstring decoded = guess->Decode(IEnc::StringBuffer(bytes));
    QCOMPARE(QString::fromStdWString(decoded), text);
    int firstBad = -1;
    QVERIFY2(guess->CanEncode(decoded, &firstBad), qPrintable(guess->GetName() + QStringLiteral(": ") + QString::number(firstBad)));
    // Encode returns a new buffer that the caller must delete, or null if a character has no place
    // in the encoding; hence the smart pointer and the check that follows.
    std::unique_ptr<IEnc::StringBuffer> again(guess->Encode(decoded));
    QVERIFY(again);
    QCOMPARE(again->ToByteArray(), bytes);
    // Without asking, the same answer.
    QCOMPARE(m_pEncoding->DetectEncoding(IEnc::StringBuffer(bytes), kPath, 0), guess);
}

// A few damaged sequences among many characters beyond ASCII are UTF-8 with faults; fewer
// characters that read right than eight for each fault are another encoding, however far
// from the faults they stand.
void tst_encoding::readAsUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("reading");
    // Far longer than the slices in which the bytes are read, so the characters after it are
    // reached only in a later slice than the fault before it.
    const QByteArray ascii(100000, 'a');
    const QByteArray two("\xD0\x96");          // one character in two bytes
    // Weight is counted in UTF-16 units, and this character needs a surrogate pair. Four of them
    // therefore count as eight, as the row with four pairs shows.
    const QByteArray four("\xF0\x9F\x98\x80"); // two units in four bytes
    const int mostly = int(TE::Encoding::EUtf8::Mostly);
    const int other = int(TE::Encoding::EUtf8::Other);
    QTest::newRow("ASCII") << ascii << int(TE::Encoding::EUtf8::Ascii);
    QTest::newRow("valid") << ascii + two << int(TE::Encoding::EUtf8::Valid);
    QTest::newRow("a fault, eight characters far after it")
        << "\xFF" + ascii + two.repeated(8) << mostly;
    // The limit from below: one fault asks for eight characters, and seven are not enough,
    // although they are all valid.
    QTest::newRow("a fault, seven characters far after it")
        << "\xFF" + ascii + two.repeated(7) << other;
    QTest::newRow("a fault, four pairs of units far after it")
        << "\xFF" + ascii + four.repeated(4) << mostly;
    // The demand grows with the faults: two of them ask for 16 characters, so 15 fall short here
    // and 16 suffice in the next row.
    QTest::newRow("two faults, fifteen characters after them")
        << "\xFF\xFE" + ascii + two.repeated(15) << other;
    // Two faulty bytes and 4093 letters make 4095 bytes, so the first two-byte character lies at
    // offsets 4095 and 4096, across the end of a 4096-byte slice. If its halves were lost, only 15
    // characters would remain and the result would change.
    QTest::newRow("two faults, sixteen characters, one cut by the first slice")
        << "\xFF\xFE" + QByteArray(4096 - 3, 'a') + two.repeated(16) << mostly;
    QTest::newRow("a fault after the characters") << two.repeated(8) + ascii + "\xFF" << mostly;
    // Here iconv's result is not checked for being empty. If it were, the content would be plain
    // ASCII, which has a reading of its own, and the row would fail.
    QTest::newRow("windows-1251")
        << Iconv(QString::fromUtf8(kRussian), QStringLiteral("windows-1251")).repeated(50) + ascii
        << other;
}

void tst_encoding::readAsUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, reading);
    QCOMPARE(int(TE::Encoding::ReadAsUtf8(bytes)), reading);
}

// A few Cyrillic names among pages of ASCII: the first sample reads as windows-1251, its
// check and the probe as nothing, and so the sample of all blocks, which names nothing
// either. The detector keeps the first sample's answer when a later one names nothing: it
// must not stand for the probe's.
void tst_encoding::guessAfterAProbeThatNamesNothing()
{
    // There are nine names and 18 rounds below, so each name is used twice. As nine is odd, the
    // second use falls on a round of the other parity: once the name stands alone, once with a
    // second word after it.
    const QStringList names
        = QString::fromUtf8("\u0422\u0430\u0441\u043F\u0430 \u0410\u0440\u043D\u0430\u0439\u044B "
                            "\u0422\u0430\u043B\u044B\u043B\u0430\u0443 "
                            "\u0430\u0442\u044B\u0441\u0443\u0448\u044B "
                            "\u0421\u0443\u0440\u0435\u0442 "
                            "\u041C\u0435\u0434\u0438\u0430\u0423\u0438\u043A\u0438 "
                            "\u043B\u0433\u0456 \u0410\u043D\u044B\u0442\u0430\u043C\u0430 "
                            "\u0421\u0430\u043D\u0430\u0442")
              .split(QLatin1Char(' '));
    // The second word runs over two literals, which the compiler joins. Eight words result, and
    // the 20 rounds below use the first four three times and the others twice.
    const QStringList upper
        = QString::fromUtf8(
              "\u0416\u041A\u0406\u0420\u0414\u0406\u041C\u0410\u041C\u0414\u0410\u0423 "
              "\u041D\u0415\u0413\u0406\u0417\u0413\u0406\u0411\u0415\u0422\u0410\u0422\u0410\u0423"
              "\u042B "
              "\u041C\u0410\u041B\u041C\u0410\u0422\u0422\u0406\u041B\u0406 "
              "\u0410\u042B\u041C\u0414\u0410\u042B\u041A\u041D "
              "\u0410\u042B\u041C\u0414\u0410\u042B\u0410\u041F\u0422\u0410\u041A\u041D\u0406 "
              "\u0410\u042B\u041C\u0414\u0410\u042B\u0421\u0410\u0410\u0422 "
              "\u0410\u042B\u041C\u0414\u0410\u042B\u0410\u0419 "
              "\u0410\u042B\u041C\u0414\u0410\u042B\u0410\u0419\u0416\u0418\u042B\u0420")
              .split(QLatin1Char(' '));
    QStringList lines{QStringLiteral("{")};
    // These 300 lines come to 10280 bytes, more than two detector blocks of 4096 bytes, all of
    // them ASCII. The Cyrillic begins only after them.
    for (int i = 0; i < 300; ++i)
        lines << QStringLiteral("            \"key%1\": \"value %1\",").arg(i);
    // Eight ASCII lines go before each name, and eight after each upper-case word below. That
    // keeps Cyrillic letters rare in every stretch of the data; denser text would let the later
    // samples name an encoding and the test would no longer reach its case.
    for (int j = 0; j < 18; ++j) {
        for (int k = 0; k < 8; ++k)
            lines << QStringLiteral("                \"id\": %1,").arg(j);
        lines << QStringLiteral("                \"*\": \"%1%2\"")
                     .arg(names[j % names.size()],
                          j % 2 ? QString::fromUtf8(
                              " \u0442\u0430\u043B\u044B\u043B\u0430\u0443\u044B")
                                : QString());
    }
    for (int j = 0; j < 20; ++j) {
        lines << QStringLiteral("                    \"%1\",").arg(upper[j % upper.size()]);
        for (int k = 0; k < 8; ++k)
            lines << QStringLiteral("                    \"x\",");
    }
    const QByteArray bytes
        = Iconv(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'), QStringLiteral("windows-1251"));
    QVERIFY(!bytes.isEmpty());
    // An empty name is how the function says that it could not tell. Returning windows-1251 would
    // mean that the first sample's answer had been kept.
    QCOMPARE(TE::Encoding::GuessCharsetName(bytes), QByteArray());
}

// Pages of ASCII with terminal escapes, then Cyrillic: the detector that read the first
// sample as ASCII with escapes reads nothing more, and the probe starts again.
void tst_encoding::guessAfterPagesOfEscapes()
{
    // The escape takes 4 bytes, the letters 4091 and the line end 1, which makes 4096.
    const QByteArray page = "\x1B[0m" + QByteArray(4091, 'a') + '\n';
    // The test depends on each page filling one detector block exactly, so that the first blocks
    // hold escapes and ASCII and no Cyrillic. If the block size changes, this line fails first and
    // shows that the page has to be adapted.
    QCOMPARE(page.size(), TE::Encoding::kDetectorBlock);
    const QByteArray bytes
        = page.repeated(2)
          + Iconv(QString::fromUtf8(kRussian).repeated(60), QStringLiteral("windows-1251"));
    QCOMPARE(TE::Encoding::GuessCharsetName(bytes), QByteArray("WINDOWS-1251"));
}

// Bytes that decode as no text still ask, with the detector's best guess preselected.
void tst_encoding::randomBytesStillAsk()
{
    // The fixed seed gives the same bytes on every run, so the result cannot change from one run
    // to the next.
    QRandomGenerator random(20261219);
    QByteArray bytes(4096, '\0');
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    m_nAsked = 0;
    IEnc *chosen = m_pEncoding->DetectEncoding(IEnc::StringBuffer(bytes), kPath, 1);
    QCOMPARE(m_nAsked, 1);
    QVERIFY(!m_sPreselected.isEmpty());
    QVERIFY(chosen);
    // This is the chooser's fixed answer, not a finding about the bytes: once the question was
    // asked, its answer is what detection returns.
    QCOMPARE(chosen->GetName(), QStringLiteral("windows-1251"));
}

void tst_encoding::defaultLineBreak_data()
{
    // Only the exact word "Windows" gives a carriage return and line feed. Any other value, be it
    // in other case or empty, falls back to a single line feed.
    QTest::addColumn<QString>("preference");
    QTest::addColumn<QString>("lineBreak");
    QTest::newRow("Windows") << "Windows"
                             << "\r\n";
    QTest::newRow("Unix") << "Unix"
                          << "\n";
    QTest::newRow("other case") << "windows"
                                << "\n";
    QTest::newRow("empty") << ""
                           << "\n";
}

void tst_encoding::defaultLineBreak()
{
    QFETCH(QString, preference);
    QFETCH(QString, lineBreak);
    // Checked before the preference is changed: with an empty settings file the declared default,
    // Unix, applies.
    QCOMPARE(QString::fromStdWString(m_pEncoding->GetDefaultLineBreak()), QStringLiteral("\n"));
    m_pPrefs->FindVariable(L"default_linebreak")->SetString(preference.toStdWString());
    QCOMPARE(QString::fromStdWString(m_pEncoding->GetDefaultLineBreak()), lineBreak);
}

void tst_encoding::fileMemoryForgetsTheFileUsedLongestAgo()
{
    const auto path = [](int i) { return L"/p/file" + std::to_wstring(i) + L".txt"; };
    // Fills the list to its limit exactly, so nothing is dropped yet and file 0 is the oldest
    // entry.
    for (int i = 0; i < CEncoding::kMaxRememberedFiles; ++i)
        m_pEncoding->SetFileEncoding(path(i), 2251);
    // Using file 0 again makes file 1 the oldest.
    m_pEncoding->SetFileEncoding(path(0), 2084);
    // Looking a file up must not count as using it. If it did, file 1 would now be the newest and
    // the next addition would drop file 2.
    QVERIFY(m_pEncoding->LookUpFileEncoding(path(1)));
    m_pEncoding->SetFileEncoding(path(500), 2251);

    QVERIFY(!m_pEncoding->LookUpFileEncoding(path(1)));
    QCOMPARE(m_pEncoding->LookUpFileEncoding(path(0))->GetMib(), 2084);
    QCOMPARE(m_pEncoding->LookUpFileEncoding(path(2))->GetMib(), 2251);
    QCOMPARE(m_pEncoding->LookUpFileEncoding(path(500))->GetMib(), 2251);
}

void tst_encoding::fileMemorySurvivesARestart()
{
    const auto path = [](int i) { return L"/p/file" + std::to_wstring(i) + L".txt"; };
    for (int i = 0; i < CEncoding::kMaxRememberedFiles; ++i)
        m_pEncoding->SetFileEncoding(path(i), i % 2 ? 2251 : 2084);
    // Changes the encoding of an existing entry and makes it the newest, so the restart has both a
    // value and a place in the order to bring back.
    m_pEncoding->SetFileEncoding(path(0), 4);
    Stop();
    Start();

    QCOMPARE(m_pEncoding->LookUpFileEncoding(path(0))->GetMib(), 4);
    QCOMPARE(m_pEncoding->LookUpFileEncoding(path(1))->GetMib(), 2251);
    QCOMPARE(m_pEncoding->LookUpFileEncoding(path(499))->GetMib(), 2251);
    // The order of use came back too: file 1 is the oldest now.
    m_pEncoding->SetFileEncoding(path(1000), 2084);
    QVERIFY(!m_pEncoding->LookUpFileEncoding(path(1)));
    QVERIFY(m_pEncoding->LookUpFileEncoding(path(0)));
    QVERIFY(m_pEncoding->LookUpFileEncoding(path(2)));

    // The settings are read as the Stop above left them. File 1000 was added after that and is not
    // in them yet, because the list is written on shutdown.
    QSettings stored(m_sSettings, QSettings::IniFormat);
    // Entries are stored from the oldest to the newest, so the file used last, file 0, has the
    // highest number. With 500 files that is 499.
    QCOMPARE(stored.value(QStringLiteral("Codecs/File499/FileName")).toString(),
             QStringLiteral("/p/file0.txt"));
    QCOMPARE(stored.value(QStringLiteral("Codecs/File499/Enc")).toString(), QStringLiteral("4"));
}

void tst_encoding::savingDropsEntriesOfALongerList()
{
    // The services must be down while the settings are edited; a later shutdown would otherwise
    // save their own list over the entries made here.
    Stop();
    {
        // The inner block destroys this object, and so writes its values to the file, before Start
        // reads them.
        QSettings stored(m_sSettings, QSettings::IniFormat);
        for (int i = 0; i < 3; ++i) {
            stored.setValue(QStringLiteral("Codecs/File%1/FileName").arg(i),
                            i == 2 ? QStringLiteral("/p/a.txt")
                                   : QStringLiteral("/p/%1.txt").arg(i));
            stored.setValue(QStringLiteral("Codecs/File%1/Enc").arg(i), 2251);
        }
        // Replaces the first path, so that the stored list is a.txt, 1.txt, a.txt: three entries
        // for two files. Loading merges the double one, and the list to be saved is shorter than
        // the one in the settings.
        stored.setValue(QStringLiteral("Codecs/File0/FileName"), QStringLiteral("/p/a.txt"));
    }
    Start();
    QVERIFY(m_pEncoding->LookUpFileEncoding(L"/p/a.txt"));
    QVERIFY(m_pEncoding->LookUpFileEncoding(L"/p/1.txt"));
    Stop();
    // Two files fill the entries 0 and 1. Entry 2 is left from the longer list and has to be
    // removed, or the next start would load it again.
    QSettings stored(m_sSettings, QSettings::IniFormat);
    QVERIFY(stored.contains(QStringLiteral("Codecs/File1/FileName")));
    QVERIFY(!stored.contains(QStringLiteral("Codecs/File2/FileName")));
    Start();
}

void tst_encoding::documentNamed_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<bool>("remembered");
    // An encoding is worth remembering only if detection would not arrive at it unaided. The
    // default and the two Unicode forms tried here are therefore not kept for the path.
    QTest::newRow("code page") << "windows-1251" << true;
    QTest::newRow("the default") << "KOI8-R" << false;
    QTest::newRow("UTF-8") << "UTF-8" << false;
    QTest::newRow("UTF-16LE") << "UTF-16LE" << false;
}

void tst_encoding::documentNamed()
{
    QFETCH(QString, encoding);
    QFETCH(bool, remembered);
    // Set before the document is named, since the comparison with the default happens then; the
    // row that names KOI8-R depends on it.
    SetDefault(QStringLiteral("KOI8-R"));
    m_pEncoding->OnDocumentNamed(kPath, m_pEncoding->FindByName(encoding));
    IEnc *found = m_pEncoding->LookUpFileEncoding(kPath);
    QCOMPARE(found != nullptr, remembered);
    if (found)
        QCOMPARE(found->GetName(), encoding);
}

void tst_encoding::fileEncoding()
{
    const QString utf8File = m_dir->filePath(QStringLiteral("utf8.txt"));
    QFile file(utf8File);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("caf\xC3\xA9\n");
    file.close();

    QCOMPARE(m_pEncoding->GetFileEncoding(utf8File)->GetName(), QStringLiteral("UTF-8"));
    SetDefault(QStringLiteral("windows-1252"));
    // A file that cannot be read gives the default encoding and not a null pointer, so the result
    // can be used without a check.
    QCOMPARE(
        m_pEncoding->GetFileEncoding(m_dir->filePath(QStringLiteral("missing.txt")))->GetName(),
        QStringLiteral("windows-1252"));

    // The recent-files entry decides, whatever the content says.
    const TE::Encoding::FileEncodingDetector before = m_pEncoding->MakeFileEncodingDetector();
    TE::SDK::SRecentFileInfo info;
    info.sFileName = utf8File.toStdWString();
    info.nEncoding = 2084;
    m_pRegistry->GetRecentFilesManager()->AddFile(info);
    QCOMPARE(m_pEncoding->GetFileEncoding(utf8File)->GetName(), QStringLiteral("KOI8-R"));
    // A detector takes the entries there are when it is made, and answers as GetFileEncoding.
    auto contentOf = [&utf8File] {
        // Opens the file anew on each call, because the test rewrites it later on. If it cannot be
        // opened the content is empty.
        QFile read(utf8File);
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    };
    QCOMPARE(before(contentOf(), utf8File.toStdWString())->GetName(), QStringLiteral("UTF-8"));
    QCOMPARE(m_pEncoding->MakeFileEncodingDetector()(contentOf(), utf8File.toStdWString())->GetName(),
             QStringLiteral("KOI8-R"));

    // An entry without a known encoding leaves it to the content.
    info.nEncoding = -1;
    m_pRegistry->GetRecentFilesManager()->AddFile(info);
    QCOMPARE(m_pEncoding->GetFileEncoding(utf8File)->GetName(), QStringLiteral("UTF-8"));

    // Rewritten with a byte-order mark by another program: the mark beats the entry.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The ten bytes are the mark and four units, the last being E9 00. The literal is split after
    // the mark because the letter c would otherwise belong to the escape before it.
    file.write(QByteArray("\xFF\xFE" "c\0a\0f\0\xE9\0", 10));
    file.close();
    // 106 is the MIB number of UTF-8, so entry and content disagree on purpose.
    info.nEncoding = 106;
    m_pRegistry->GetRecentFilesManager()->AddFile(info);
    QCOMPARE(m_pEncoding->GetFileEncoding(utf8File)->GetName(), QStringLiteral("UTF-16LE"));
    QCOMPARE(m_pEncoding->MakeFileEncodingDetector()(contentOf(), utf8File.toStdWString())->GetName(),
             QStringLiteral("UTF-16LE"));
}

void tst_encoding::unicodeForms_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty: only the round trip is checked

    QTest::newRow("UTF-8") << "UTF-8" << QByteArray("a\xF0\x9F\x98\x80\xD0\x96");
    QTest::newRow("UTF-16") << "UTF-16" << QByteArray();
    QTest::newRow("UTF-16LE") << "UTF-16LE" << QByteArray();
    QTest::newRow("UTF-16BE") << "UTF-16BE" << QByteArray();
    // The codec writes a mark of its own. The 16 bytes are four units of 4 bytes: the mark, the
    // letter a, 0001F600 and 00000416, each with its lowest byte first. UTF-8 above gets no mark.
    QTest::newRow("UTF-32LE") << "UTF-32LE"
                              << QByteArray("\xFF\xFE\0\0"
                                            "a\0\0\0"
                                            "\0\xF6\x01\0"
                                            "\x16\x04\0\0",
                                            16);
    QTest::newRow("UTF-32BE") << "UTF-32BE"
                              << QByteArray("\0\0\xFE\xFF"
                                            "\0\0\0a"
                                            "\0\x01\xF6\0"
                                            "\0\0\x04\x16",
                                            16);
    QTest::newRow("UTF-32") << "UTF-32" << QByteArray();
}

void tst_encoding::unicodeForms()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    IEnc *encoding = m_pEncoding->FindByName(name);
    QCOMPARE(encoding->GetName(), name);
    // One character of each kind: ASCII, one beyond the first 65536 code points, which UTF-16
    // splits into a surrogate pair, and one that takes two bytes in UTF-8.
    const std::wstring text = L"a\U0001F600\u0416";
    std::unique_ptr<IEnc::StringBuffer> encoded(encoding->Encode(text));
    QVERIFY(encoded);
    // The buffer keeps a zero byte just behind its data that GetSize does not count, so the data
    // can also be passed on as a C string.
    QCOMPARE(encoded->GetData()[encoded->GetSize()], '\0');
    if (!bytes.isEmpty())
        QCOMPARE(encoded->ToByteArray().toHex(' '), bytes.toHex(' '));
    QCOMPARE(QString::fromStdWString(encoding->Decode(*encoded)), QString::fromStdWString(text));
    // Three wide characters show two things: the smiley came back as one and not as two
    // surrogates, and a mark written by Encode was taken off again. This needs a wchar_t of 32
    // bits.
    QCOMPARE(encoding->Decode(*encoded).size(), size_t(3));
}

void tst_encoding::unmappableIsReported()
{
    IEnc *cyrillic = m_pEncoding->FindByName(QStringLiteral("windows-1251"));
    std::unique_ptr<IEnc::StringBuffer> good(cyrillic->Encode(L"\u0416\u0401"));
    QVERIFY(good);
    QCOMPARE(good->ToByteArray(), QByteArray("\xC6\xA8"));

    int bad = -1;
    // The index counts the characters of the input: U+0416 is 0, the letter a is 1, and the
    // accented e, which windows-1251 lacks, is 2.
    QVERIFY(!cyrillic->CanEncode(L"\u0416a\u00E9", &bad));
    QCOMPARE(bad, 2);
    // A single character without a place in the encoding makes Encode return null. It does not put
    // a question mark or the like in its stead, which would lose text silently on saving.
    QVERIFY(!cyrillic->Encode(L"\u0416a\u00E9"));
    QVERIFY(!cyrillic->Encode(L"\U0001F600"));
}

void tst_encoding::classification_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("expected");
    const int text = int(TE::Encoding::EContent::Text);
    const int binary = int(TE::Encoding::EContent::Binary);
    const int archive = int(TE::Encoding::EContent::Archive);
    QTemporaryDir work;
    for (const ContentTable::SFile &file : ContentTable::Binaries(work.path())) {
        QVERIFY2(file.bytes.contains("needle"), qPrintable(file.name));
        // The expected answer is taken from the sample's name, so a new archive sample must end in
        // .zip or .gz to be expected as an archive.
        const bool holdsFiles = file.name.endsWith(QLatin1String(".zip")) || file.name.endsWith(QLatin1String(".gz"));
        QTest::newRow(qPrintable(file.name)) << file.bytes << (holdsFiles ? archive : binary);
    }
    for (const ContentTable::SFile &file : ContentTable::OddTexts())
        QTest::newRow(qPrintable(file.name)) << file.bytes << text;
    // Texts that begin as a signature does.
    QTest::newRow("text: GIF89a") << QByteArray("GIF89a is an image format of 1989.\n") << text;
    QTest::newRow("text: ID3") << QByteArray("ID3 tags name the title of a song.\n") << text;
    QTest::newRow("text: MZ") << QByteArray("MZ stands for Mark Zbikowski, who made the format of DOS programs.\n") << text;
    // RIFF stands at offset 0 and WAVE at offset 8, where an audio file has them, with spaces in
    // place of the length. The rest is plain text, and that must prevail over the matching
    // signature.
    QTest::newRow("text: RIFF") << QByteArray("RIFF    WAVE files hold audio in chunks; all of them text here.\n") << text;
    // Overstrike in a formatted manual, terminal colours, a form feed.
    QTest::newRow("text: backspaces") << QByteArray("N\bNA\bAM\bME\bE\n     true\n") << text;
    QTest::newRow("text: escapes") << QByteArray("\x1B[1mbold\x1B[0m and \x1B[32mgreen\x1B[0m\n") << text;
    QTest::newRow("text: form feed") << QByteArray("page one\n\fpage two\n") << text;
    QTest::newRow("ISO-2022-JP") << QTextCodec::codecForName("ISO-2022-JP")->fromUnicode(QString::fromUtf8(kJapanese))
                                 << text;
    // Binary data without a signature: zero bytes, or control bytes.
    QByteArray records;
    // Each record is 8 bytes, such as 02 00 00 00 05 00 10 00 for i = 5, and there are 64 of them,
    // 512 bytes in all. None begins with a known signature by design of the row, so the zeros must
    // tell.
    for (int i = 0; i < 64; ++i)
        records += QByteArray("\x02\x00\x00\x00", 4) + char(i) + QByteArray("\x00\x10\x00", 3);
    QTest::newRow("records with zero bytes") << records << binary;
    QByteArray controls;
    // The first term stays within the printable characters 20 to 7E in hexadecimal. Every seventh
    // round, 58 in all, adds five control bytes, which makes 290 of them among 400 printable ones
    // and not a single zero.
    for (int i = 0; i < 400; ++i)
        controls += char(0x20 + (i * 37) % 95) + QByteArray(i % 7 ? "" : "\x01\x02\x03\x04\x05");
    QTest::newRow("control bytes without a zero") << controls << binary;
    // UTF-16 without a mark whose units are no text: a zero unit, a lone surrogate, C0 bytes.
    QTest::newRow("UTF-16LE with a zero unit") << QByteArray("a\0b\0\0\0c\0d\0\n\0", 12) << text;
    // Sets the limit together with the row above: one zero unit among six is still tolerated as a
    // stray, two among seven are not.
    QTest::newRow("UTF-16LE with two zero units") << QByteArray("a\0b\0\0\0c\0\0\0d\0\n\0", 14) << binary;
    // The bytes 00 D8 are the unit D800, a high surrogate, and the letter that follows it is no
    // low one, so the sequence is not valid UTF-16.
    QTest::newRow("UTF-16LE with a lone surrogate") << QByteArray("a\0b\0\x00\xD8" "c\0d\0\n\0", 12) << binary;
    QTest::newRow("UTF-16LE with C0 controls") << QByteArray("a\0\x01\0b\0\x02\0c\0\n\0", 12) << binary;
    QTest::newRow("UTF-16LE mark, zero units") << QByteArray("\xFF\xFE" "a\0\0\0\0\0b\0", 10) << binary;
    // The limit for single-byte text is the same: one stray zero byte is put up with, two make it
    // binary.
    QTest::newRow("two zero bytes in ASCII") << QByteArray("abc\0def\0ghi\n", 12) << binary;
}

void tst_encoding::classification()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, expected);
    QCOMPARE(int(TE::Encoding::ClassifyContent(bytes)), expected);
    // A long file is told by its start, cut anywhere.
    // (A text with one stray zero is another text twice.)
    const bool oneZero = bytes.count('\0') == 1 || QByteArray(QTest::currentDataTag()).endsWith("a zero unit");
    // Repeating such a text would repeat its zero as well, and two are already enough for binary.
    // Empty content is left out because the loop below could never make it longer.
    if (!bytes.isEmpty() && !oneZero) {
        // Length of the byte-order mark. It is left out of the copies below, since a mark belongs
        // at the start only and would be a stray character or two zero bytes further on.
        int mark = 0;
        // The 4-byte marks are compared first: the one of UTF-32LE begins with FF FE and would
        // otherwise be taken for a mark of two bytes.
        if (bytes.startsWith(QByteArray("\xFF\xFE\0\0", 4)) || bytes.startsWith(QByteArray("\0\0\xFE\xFF", 4)))
            mark = 4;
        else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
            mark = 2;
        QByteArray longer = bytes;
        // Three times the probe length makes sure that the classifier sees a part only. Where that
        // part ends depends on the length of the sample, so it may well cut a character or a
        // record.
        while (longer.size() < 3 * TE::Encoding::kContentProbe)
            longer += bytes.mid(mark);
        QCOMPARE(int(TE::Encoding::ClassifyContent(longer)), expected);
    }
}

void tst_encoding::binaryIsNoUnicodeForm_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTemporaryDir work;
    for (const ContentTable::SFile &file : ContentTable::Binaries(work.path()))
        QTest::newRow(qPrintable(file.name)) << file.bytes;
}

// The detection reads the bytes of a binary file in any encoding but a Unicode form: UTF-16
// decodes any bytes of even length, so taking a binary for it would pass every check of a
// lossless write-back.
void tst_encoding::binaryIsNoUnicodeForm()
{
    QFETCH(QByteArray, bytes);
    // The shorter start stands for a caller that has read only the first block. For a sample of
    // less than 4096 bytes, left returns all of it and both rounds are the same.
    for (const int probe : {4096, int(bytes.size())}) {
        const QByteArray start = bytes.left(probe);
        QCOMPARE(TE::Encoding::UnmarkedUnicodeMib(start), 0);
        // With an empty path nothing is remembered for the file, and 0 forbids asking, so the name
        // comes from the content and the default alone.
        const QString name = m_pEncoding->DetectEncoding(IEnc::StringBuffer(start), std::wstring(), 0)->GetName();
        QVERIFY2(!name.startsWith(QLatin1String("UTF-16")) && !name.startsWith(QLatin1String("UTF-32")), qPrintable(name));
    }
}

// The open dialog asks the program's helper for the encoding of the file chosen: none for a
// binary file, the Unicode form of a text without a mark.
void tst_encoding::openDialogShowsNoEncodingForABinaryFile()
{
    QTemporaryDir work;
    CEncodingsHelper helper(m_pEncoding.get());
    for (const ContentTable::SFile &file : ContentTable::Binaries(work.path())) {
        const QString path = work.path() + QLatin1Char('/') + file.name;
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file.bytes) == file.bytes.size());
        out.close();
        // Starts with a text so that the helper has to clear it. An empty string would pass even
        // if the helper never touched its argument.
        std::wstring name = L"unset";
        helper.DetectFileEncoding(name, path.toStdWString());
        QVERIFY2(name.empty(), qPrintable(file.name + QLatin1Char(' ') + QString::fromStdWString(name)));
    }
    for (const ContentTable::SFile &file : ContentTable::OddTexts()) {
        // The other odd texts are skipped, because for them the name shown may depend on the
        // detector's guess; the Unicode forms are told from the structure of the bytes.
        if (!file.codec.startsWith("UTF-16") && !file.codec.startsWith("UTF-32"))
            continue;
        const QString path = work.path() + QLatin1Char('/') + file.name;
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file.bytes) == file.bytes.size());
        out.close();
        std::wstring name;
        helper.DetectFileEncoding(name, path.toStdWString());
        // Six letters are compared, "UTF-16" or "UTF-32", so this check leaves the byte order
        // open. The tests of detection cover it.
        QVERIFY2(QString::fromStdWString(name).startsWith(QString::fromLatin1(file.codec.left(6))),
                 qPrintable(file.name + QLatin1Char(' ') + QString::fromStdWString(name)));
    }
}

int main(int argc, char **argv)
{
    // Created by hand, since the ready-made main of the Qt test library would create an
    // application of its own class and the cast in App would not hold. It must exist before the
    // first test and outlive the last.
    CEncodingTestApp app(argc, argv);
    tst_encoding test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_encoding.moc"
