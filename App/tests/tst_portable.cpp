// Portable mode: the data file "Portable/Portable.tev" (its text forms, reading and
// writing) and the settings store while the marker "Portable/Portable.hed" is there.

#include "App/App/PoVerManager.h"
#include "App/App/PortableFile.h"
#include "App/App/TERegistryManager.h"
#include "App/tests/TestApp.h"
#include "Components/TEPreferences/ASManager.h"
#include "Interface/IPreferences.h"
#include "Lib/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

#include <unistd.h>

using namespace TE::SDK;

namespace {

// The store works with std::wstring. Comparing as QString lets a failed QCOMPARE print both texts.
QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

std::wstring W(const QString &text)
{
    return text.toStdWString();
}

// A file that cannot be opened gives an empty array, the same as an empty file, so tests check for
// content they expect to find.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the missing folders on the way, replaces an existing file, and reports a short write as
// false.
bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The reader finds errors only as it advances, so the whole input has to be read first. atEnd()
// also turns true on an error, which ends the loop on broken input.
bool WellFormed(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd())
        xml.readNext();
    return !xml.hasError();
}

// Puts records into the frame the writer uses itself. The caller's lines must bring their own line
// feeds, or a comparison with a written file would differ.
QByteArray DataFile(const QByteArray &lines)
{
    return "<data>\n" + lines + "</data>\n";
}

} // namespace

// Each test function, and each data row, runs between init() and cleanup(), so it starts with an
// empty program folder and an empty list of messages.
class tst_Portable : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void escapeAndUnescape_data();
    void escapeAndUnescape();
    void unescapeKnowsItsEntities();
    void valueForms_data();
    void valueForms();
    void pathsWithAnyCharacter();
    void bytesComeBackUnchanged();
    void fourCharacterPrefixesAreText();
    void formerLocalFormStillReads();
    void parserCacheLines();
    void parserCacheLinesOrder();
    void firstOfTwoEqualPathsWins();
    void pathsBeyondAsciiSurvive();

    void withoutMarkerNothingIsPortable();
    void virtualStoreFolderIsNotPortable();
    void firstPortableRunReadsThePlatformAndWritesTheFile();
    void loadedDataAnswersAlone();
    void keyExistsOnlyWithALiveValue_data();
    void keyExistsOnlyWithALiveValue();
    void deleteKeyMatchesWholeSegments();
    void unchangedDataIsNotWritten();
    void saveAnywayAlsoWritesThePlatform();
    void disabledStoreUsesThePlatform();
    void parserCacheInPortableMode();
    void brokenFileIsKeptAside_data();
    void brokenFileIsKeptAside();
    void unwritableFolderIsReported();
    void folderInPlaceOfTheFileIsReported();
    void switchingUseOffAndOnKeepsTheMarker();
    void preferencesPage();
    void untickingPortableOnThePage();

private:
    // The closing slash matters: the paths below are made by plain joining, and the stores are
    // given the folder in this form.
    QString AppFolder() const { return m_dir->path() + QLatin1Char('/'); }
    QString DataPath() const { return AppFolder() + QStringLiteral("Portable/Portable.tev"); }
    QString MarkerPath() const { return AppFolder() + QStringLiteral("Portable/Portable.hed"); }
    // The marker is an empty file, since its presence is what counts. QVERIFY returns from this
    // helper alone, so a failure here does not stop the calling test by itself.
    void PlaceMarker() { QVERIFY(WriteAll(MarkerPath(), QByteArray())); }
    std::unique_ptr<CTERegistryManager> OpenStore();
    // A new object for each call. A value set on the temporary is written out when the temporary
    // is destroyed at the end of the statement, so a store opened afterwards finds it.
    QSettings Platform() const { return QSettings(m_sPlatformFile, QSettings::IniFormat); }
    // The record a written file holds for a text stored under Key@name.
    QByteArray WrittenLine(const std::wstring &text);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_sPlatformFile;
    // One entry for each message box in the form title|text, filled by the answerer that init()
    // installs.
    QStringList m_messages;
};

void tst_Portable::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The platform settings live inside the temporary folder too, so a test run leaves the user's
    // own settings alone.
    m_sPlatformFile = m_dir->filePath(QStringLiteral("config/TesselIDE.conf"));
    m_messages.clear();
    // A box raised by the store gets OK at once and is recorded, so no test waits for a user and
    // each can compare the exact messages.
    TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
        m_messages << title + QLatin1Char('|') + text;
        return int(QMessageBox::Ok);
    });
}

void tst_Portable::cleanup()
{
    // The answerer holds a pointer to this test object, so it is taken out again before the folder
    // goes.
    TE::Base::SetMessageBoxAnswerer({});
    m_dir.reset();
}

// Opens a store on the temporary program folder and the temporary platform file. Tests that look
// at the written data file let the store go out of scope first, which is why many bodies have
// inner blocks; a second call then stands for the next run of the program.
std::unique_ptr<CTERegistryManager> tst_Portable::OpenStore()
{
    auto store = std::make_unique<CTERegistryManager>(AppFolder());
    store->Init(static_cast<CTestApp *>(qApp), L"Software\\Tessel\\TesselIDE\\",
                new QSettings(m_sPlatformFile, QSettings::IniFormat));
    return store;
}

QByteArray tst_Portable::WrittenLine(const std::wstring &text)
{
    PoVerTable table;
    table[L"Key@name"].text = text;
    const QByteArray bytes = PortableFileBytes(table, {});
    const QList<QByteArray> lines = bytes.split('\n');
    return lines.value(1);
}

void tst_Portable::escapeAndUnescape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("the five") << "a<b & 'c'" << "a&lt;b &amp; &apos;c&apos;";
    QTest::newRow("quote and greater") << "\"x\">" << "&quot;x&quot;&gt;";
    // Every ampersand is escaped, even one that already begins an entity. Left as it is, this text
    // would come back as a single letter.
    QTest::newRow("an entity as text") << "&eacute;" << "&amp;eacute;";
    QTest::newRow("escaped ampersand as text") << "&amp;lt;" << "&amp;amp;lt;";
    QTest::newRow("plain") << "plain" << "plain";
}

void tst_Portable::escapeAndUnescape()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(Q(XmlEscape(W(text))), escaped);
    // The way back must restore the text exactly, including the rows whose text looks like an
    // entity.
    QCOMPARE(Q(XmlUnescape(XmlEscape(W(text)))), text);
}

// 104 entities: Latin-1 160 to 255 without the soft hyphen, the five of XML, and
// fnof, permil, euro and trade.
void tst_Portable::unescapeKnowsItsEntities()
{
    QCOMPARE(Q(XmlUnescape(L"&nbsp;&iexcl;&yuml;&Eacute;&szlig;")), QString::fromUtf8("\u00a0\u00a1\u00ff\u00c9\u00df"));
    QCOMPARE(Q(XmlUnescape(L"&fnof;&permil;&euro;&trade;")), QString::fromUtf8("\u0192\u2030\u20ac\u2122"));
    QCOMPARE(Q(XmlUnescape(L"&lt;&gt;&quot;&apos;&amp;")), QStringLiteral("<>\"'&"));
    // Names outside the table and an entity without its semicolon stay as they are, character by
    // character.
    QCOMPARE(Q(XmlUnescape(L"&shy;&hellip;&ampx")), QStringLiteral("&shy;&hellip;&ampx"));
    // "&amp;" goes last: what it leaves is not read again.
    QCOMPARE(Q(XmlUnescape(L"&amp;euro;")), QStringLiteral("&euro;"));

    int known = 0;
    const QStringList names = {"nbsp", "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect", "uml",
        "copy", "ordf", "laquo", "not", "reg", "macr", "deg", "plusmn", "sup2", "sup3", "acute", "micro",
        "para", "middot", "cedil", "sup1", "ordm", "raquo", "frac14", "frac12", "frac34", "iquest", "Agrave",
        "Aacute", "Acirc", "Atilde", "Auml", "Aring", "AElig", "Ccedil", "Egrave", "Eacute", "Ecirc", "Euml",
        "Igrave", "Iacute", "Icirc", "Iuml", "ETH", "Ntilde", "Ograve", "Oacute", "Ocirc", "Otilde", "Ouml",
        "times", "Oslash", "Ugrave", "Uacute", "Ucirc", "Uuml", "Yacute", "THORN", "szlig", "agrave", "aacute",
        "acirc", "atilde", "auml", "aring", "aelig", "ccedil", "egrave", "eacute", "ecirc", "euml", "igrave",
        "iacute", "icirc", "iuml", "eth", "ntilde", "ograve", "oacute", "ocirc", "otilde", "ouml", "divide",
        "oslash", "ugrave", "uacute", "ucirc", "uuml", "yacute", "thorn", "yuml", "amp", "apos", "lt", "gt",
        "quot", "fnof", "permil", "euro", "trade"};
    for (const QString &name : names) {
        const QString entity = QLatin1Char('&') + name + QLatin1Char(';');
        const QString result = Q(XmlUnescape(W(entity)));
        // An entity that was replaced leaves one character, and one left alone keeps its whole
        // name. This checks that the name is known, while the comparisons around the loop check
        // which character it gives. The names that fail are printed, since the count alone would
        // not tell them.
        if (result.size() == 1)
            ++known;
        else
            qWarning() << "not replaced:" << entity;
    }
    QCOMPARE(names.size(), 104);
    QCOMPARE(known, 104);
    // The Latin-1 ones stand for their own code.
    QCOMPARE(Q(XmlUnescape(L"&cent;")).at(0).unicode(), ushort(162));
    QCOMPARE(Q(XmlUnescape(L"&yen;&reg;")), QString::fromUtf8("\u00a5\u00ae"));
}

void tst_Portable::valueForms_data()
{
    QTest::addColumn<QString>("text");
    // An empty array means that the exact line does not matter and the test asks just for the LOC:
    // form.
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("escaped") << "a<b & 'c'" << QByteArray("\t<reg path=\"Key@name\">a&lt;b &amp; &apos;c&apos;</reg>");
    // The LOC: form holds the UTF-8 bytes of the text in base64. The row for character 128 shows
    // that not everything beyond ASCII takes this form.
    QTest::newRow("e acute") << QString::fromUtf8("\u00e9") << QByteArray("\t<reg path=\"Key@name\">LOC:w6k=</reg>");
    QTest::newRow("empty") << QString() << QByteArray("\t<reg path=\"Key@name\"></reg>");
    QTest::newRow("128 is plain") << QString(QChar(128)) << QByteArray("\t<reg path=\"Key@name\">\xc2\x80</reg>");
    // Texts XML would not carry as they are, or that would read as the other forms.
    QTest::newRow("carriage return") << "a\r\nb" << QByteArray();
    // XML 1.0 does not allow this character, not even as a reference, so it has to be encoded. The
    // carriage return above is encoded because an XML reader turns it into a line feed.
    QTest::newRow("control character") << QString("a") + QChar(1) << QByteArray();
    // Written as it is, this text would be taken for an encoded value when read, and the stored
    // characters would be lost.
    QTest::newRow("looks like LOC") << "LOC:abcd" << QByteArray();
    QTest::newRow("looks like BIN") << "BIN:1 2" << QByteArray();
    // A plain n/a in the file marks a deleted value, so the same text given by a user has to go
    // out encoded.
    QTest::newRow("the text n/a") << "n/a" << QByteArray("\t<reg path=\"Key@name\">LOC:bi9h</reg>");
    QTest::newRow("tab and line feed") << "a\tb\nc" << QByteArray("\t<reg path=\"Key@name\">a\tb\nc</reg>");
}

// Value names are the user's too: every one is written, well-formed, and reads back.
void tst_Portable::pathsWithAnyCharacter()
{
    const QStringList paths{QStringLiteral("Key@plain"), QStringLiteral("Key@tab\there"), QStringLiteral("Key@line\nend\r"),
                            QStringLiteral("Key@esc\x1b") + QChar(1) + QChar(0xFFFE), QStringLiteral("Key@_x0041_ & \"q\"")};
    // mid(4, 3) skips Key@ and takes the next three characters, so Key@plain gets the value "v
    // pla". The different values show that no two records were mixed up.
    PoVerTable table;
    for (const QString &path : paths)
        table[W(path)].text = W(QStringLiteral("v ") + path.mid(4, 3));
    const QByteArray bytes = PortableFileBytes(table, {});
    // One of the paths holds characters that XML forbids in any form, so the writer must have
    // encoded them for this to pass.
    QVERIFY(WellFormed(bytes));
    QVERIFY2(bytes.contains("\t<reg path=\"Key@plain\">v pla</reg>\n"), bytes.constData());
    // A raw tab in an attribute would be read back as a space. The numeric reference keeps it a
    // tab.
    QVERIFY2(bytes.contains("path=\"Key@tab&#9;here\""), bytes.constData());
    QVERIFY(WriteAll(DataPath(), bytes));
    PoVerTable read;
    ParserCacheEntries entries;
    QCOMPARE(ReadPortableFile(DataPath(), read, entries), EPortableRead::Loaded);
    // Both tables are turned into lists of path=text, so that a failure prints a readable
    // difference. A missing, extra or changed record breaks the match.
    QStringList back;
    for (const auto &item : read)
        back << Q(item.first) + QLatin1Char('=') + Q(item.second.text);
    QStringList expected;
    for (const auto &item : table)
        expected << Q(item.first) + QLatin1Char('=') + Q(item.second.text);
    QCOMPARE(back, expected);
}

// Every text reads back as it was stored.
void tst_Portable::valueForms()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, line);
    PoVerTable table;
    table[L"Key@name"].text = W(text);
    const QByteArray bytes = PortableFileBytes(table, {});
    // Checked before the form of the line, since a record can contain the expected text and still
    // sit in a file no XML reader accepts.
    QVERIFY(WellFormed(bytes));
    if (!line.isEmpty())
        QVERIFY2(bytes.contains(line + "\n"), bytes.constData());
    else
        QVERIFY2(bytes.contains("\">LOC:"), bytes.constData());

    QVERIFY(WriteAll(DataPath(), bytes));
    PoVerTable read;
    ParserCacheEntries entries;
    QCOMPARE(ReadPortableFile(DataPath(), read, entries), EPortableRead::Loaded);
    QCOMPARE(int(read.size()), 1);
    QCOMPARE(Q(read[L"Key@name"].text), text);
    // Matters for the row with the text n/a, which must not come back as a deletion. The check on
    // the bytes does the same for the text that starts with BIN:.
    QVERIFY(!read[L"Key@name"].deleted);
    QVERIFY(read[L"Key@name"].bytes.empty());
}

void tst_Portable::bytesComeBackUnchanged()
{
    // The second record holds a double space, a piece that is no number and a number above 255.
    // From "1  x 258" come three bytes: the double space adds none, x gives 0, and 258 gives 258 -
    // 256 = 2.
    QVERIFY(WriteAll(DataPath(), DataFile("\t<reg path=\"Bin@v\">BIN:1 2 255 </reg>\n"
                                          "\t<reg path=\"Odd@v\">BIN:1  x 258</reg>\n")));
    PoVerTable table;
    ParserCacheEntries entries;
    QCOMPARE(ReadPortableFile(DataPath(), table, entries), EPortableRead::Loaded);
    QCOMPARE(table[L"Bin@v"].bytes, (std::vector<unsigned char>{1, 2, 255}));
    QVERIFY(table[L"Bin@v"].text.empty());
    // A piece that is no number counts as 0; a number keeps its low eight bits.
    QCOMPARE(table[L"Odd@v"].bytes, (std::vector<unsigned char>{1, 0, 2}));
    // Writing puts one space after each number, the last one included. The first record had that
    // form already and stays the same, while the second comes out in its cleaned form.
    const QByteArray written = PortableFileBytes(table, entries);
    QVERIFY(written.contains("\t<reg path=\"Bin@v\">BIN:1 2 255 </reg>\n"));
    QVERIFY(written.contains("\t<reg path=\"Odd@v\">BIN:1 0 2 </reg>\n"));
}

void tst_Portable::fourCharacterPrefixesAreText()
{
    // With nothing after the colon the prefix is no encoding but the value itself, so both records
    // are read as texts of four characters.
    QVERIFY(WriteAll(DataPath(), DataFile("\t<reg path=\"A@b\">BIN:</reg>\n\t<reg path=\"A@l\">LOC:</reg>\n")));
    PoVerTable table;
    ParserCacheEntries entries;
    QCOMPARE(ReadPortableFile(DataPath(), table, entries), EPortableRead::Loaded);
    QCOMPARE(Q(table[L"A@b"].text), QStringLiteral("BIN:"));
    QVERIFY(table[L"A@b"].bytes.empty());
    QCOMPARE(Q(table[L"A@l"].text), QStringLiteral("LOC:"));
}

// Files of earlier versions kept the "LOC:" text in a Latin-1 encoding.
void tst_Portable::formerLocalFormStillReads()
{
    // The letter that is now written as LOC:w6k= stood in older files as LOC:6Q==. The reader must
    // accept both and give the same text.
    QVERIFY(WriteAll(DataPath(), DataFile("\t<reg path=\"A@old\">LOC:6Q==</reg>\n"
                                          "\t<reg path=\"A@amp\">LOC:Zm9vJmFtcDtiYXI=</reg>\n")));
    PoVerTable table;
    ParserCacheEntries entries;
    QCOMPARE(ReadPortableFile(DataPath(), table, entries), EPortableRead::Loaded);
    QCOMPARE(Q(table[L"A@old"].text), QString::fromUtf8("\u00e9"));
    QCOMPARE(Q(table[L"A@amp"].text), QStringLiteral("foo&bar"));
}

void tst_Portable::parserCacheLines()
{
    // An entry is a name with two texts and takes two lines. The val attribute is the name in
    // base64 with a 1 or a 2 behind it, which tells the reader which of the two texts the line
    // carries.
    ParserCacheEntries entries{{L"x", L"1", L"2"}};
    const QByteArray bytes = PortableFileBytes({}, entries);
    QCOMPARE(bytes, QByteArray("<data>\n"
                               "\t<parsercache val=\"eA==1\">MQ==</parsercache>\n"
                               "\t<parsercache val=\"eA==2\">Mg==</parsercache>\n"
                               "</data>\n"));
    QVERIFY(WriteAll(DataPath(), bytes));
    PoVerTable table;
    ParserCacheEntries read;
    QCOMPARE(ReadPortableFile(DataPath(), table, read), EPortableRead::Loaded);
    // The two lines must be joined into one entry again, not read as two.
    QCOMPARE(int(read.size()), 1);
    QCOMPARE(Q(read[0].name), QStringLiteral("x"));
    QCOMPARE(Q(read[0].first), QStringLiteral("1"));
    QCOMPARE(Q(read[0].second), QStringLiteral("2"));
}

// A "2" line before its "1" line is lost; an empty val is skipped.
void tst_Portable::parserCacheLinesOrder()
{
    QVERIFY(WriteAll(DataPath(), DataFile("\t<parsercache val=\"eQ==2\">Mg==</parsercache>\n"
                                          "\t<parsercache val=\"eQ==1\">MQ==</parsercache>\n"
                                          "\t<parsercache val=\"\">MQ==</parsercache>\n")));
    PoVerTable table;
    ParserCacheEntries read;
    QCOMPARE(ReadPortableFile(DataPath(), table, read), EPortableRead::Loaded);
    // The 1 line is what creates an entry. The 2 line comes too early to find one, and the record
    // with the empty val adds none, so a single entry with an empty second text is left.
    QCOMPARE(int(read.size()), 1);
    QCOMPARE(Q(read[0].name), QStringLiteral("y"));
    QCOMPARE(Q(read[0].first), QStringLiteral("1"));
    QVERIFY(read[0].second.empty());
}

void tst_Portable::firstOfTwoEqualPathsWins()
{
    // A repeated path in the file does not overwrite the value already read.
    QVERIFY(WriteAll(DataPath(), DataFile("\t<reg path=\"K@v\">first</reg>\n\t<reg path=\"K@v\">second</reg>\n")));
    PoVerTable table;
    ParserCacheEntries entries;
    QCOMPARE(ReadPortableFile(DataPath(), table, entries), EPortableRead::Loaded);
    QCOMPARE(Q(table[L"K@v"].text), QStringLiteral("first"));
}

void tst_Portable::pathsBeyondAsciiSurvive()
{
    PoVerTable table;
    // The accented letter and the Chinese characters are in the path and not in the value, so this
    // covers the writing and reading of the attribute.
    const std::wstring path = QString::fromUtf8("Recent/caf\u00e9 \u6587\u4ef6@name").toStdWString();
    table[path].text = L"value";
    QVERIFY(WriteAll(DataPath(), PortableFileBytes(table, {})));
    PoVerTable read;
    ParserCacheEntries entries;
    QCOMPARE(ReadPortableFile(DataPath(), read, entries), EPortableRead::Loaded);
    QCOMPARE(int(read.count(path)), 1);
    QCOMPARE(Q(read[path].text), QStringLiteral("value"));
}

// A program folder that Windows redirected into the virtual store is no portable copy.
void tst_Portable::virtualStoreFolderIsNotPortable()
{
    // The backslashes are ordinary characters in a file name here, so this is a real folder with a
    // real marker in it. The text of its path is the one thing that can make the store refuse.
    const QString folder = m_dir->path() + QStringLiteral("/x\\AppData\\Local\\VirtualStore\\y/");
    QVERIFY(WriteAll(folder + QStringLiteral("Portable/Portable.hed"), QByteArray()));
    CPoVerManager store(folder);
    QVERIFY(!store.IsPortable());
    // For comparison, the plain program folder has no marker in this test and is not portable
    // either.
    CPoVerManager plain(AppFolder());
    QVERIFY(!plain.IsPortable());
}

void tst_Portable::withoutMarkerNothingIsPortable()
{
    // A data file alone does not switch portable mode on.
    QVERIFY(WriteAll(DataPath(), DataFile("\t<reg path=\"Variables@x\">portable</reg>\n")));
    {
        auto store = OpenStore();
        QVERIFY(!store->IsPortable());
        store->SetValue(L"Variables", L"x", L"platform");
        QCOMPARE(Q(store->GetValue(L"Variables", L"x")), QStringLiteral("platform"));
    }
    QCOMPARE(Platform().value(QStringLiteral("Variables/x")).toString(), QStringLiteral("platform"));
    // The value set above went to the platform settings and left the data file as it was.
    QVERIFY(ReadAll(DataPath()).contains(">portable<"));
}

void tst_Portable::firstPortableRunReadsThePlatformAndWritesTheFile()
{
    PlaceMarker();
    // Stored before the store opens, as the settings of a user who has just switched to portable
    // mode.
    Platform().setValue(QStringLiteral("Dialogs/FindnReplace/dlgwidth"), QStringLiteral("400"));
    {
        auto store = OpenStore();
        QVERIFY(store->IsPortable());
        // The marker alone makes the mode portable. Without a data file there is nothing loaded
        // yet.
        QVERIFY(!store->GetPortableStore()->IsLoaded());
        int thrown = 0;
        try {
            // Asked directly, the portable store throws an int while it has no data. The same
            // question to the registry manager just below is answered from the platform settings.
            store->GetPortableStore()->GetValue(L"Dialogs\\FindnReplace", L"dlgwidth");
        } catch (int code) {
            thrown = code;
        }
        QCOMPARE(thrown, -79);
        QCOMPARE(Q(store->GetValue(L"Dialogs\\FindnReplace", L"dlgwidth")), QStringLiteral("400"));
        QVERIFY(store->IsKeyExist(L"Dialogs"));
        QVERIFY(!store->IsKeyExist(L"Nowhere"));
        store->SetValue(L"Variables", L"path", QString::fromUtf8("C:/d\u00e9j\u00e0/x").toStdWString());
        // Slash and backslash name the same key. The value read above with a backslash is replaced
        // here with a slash, and the file holds one form, with slashes.
        store->SetValue(L"Dialogs/FindnReplace", L"dlgwidth", L"500");
    }
    const QByteArray bytes = ReadAll(DataPath());
    QVERIFY(WellFormed(bytes));
    QVERIFY(bytes.startsWith("<data>\n"));
    QVERIFY(bytes.contains("\t<reg path=\"Dialogs/FindnReplace@dlgwidth\">500</reg>\n"));

    // The next run reads the file, even with the platform settings gone.
    QVERIFY(QFile::remove(m_sPlatformFile));
    auto store = OpenStore();
    QVERIFY(store->GetPortableStore()->IsLoaded());
    QCOMPARE(Q(store->GetValue(L"Dialogs/FindnReplace", L"dlgwidth")), QStringLiteral("500"));
    QCOMPARE(Q(store->GetValue(L"Variables", L"path")), QString::fromUtf8("C:/d\u00e9j\u00e0/x"));
}

void tst_Portable::loadedDataAnswersAlone()
{
    PlaceMarker();
    QVERIFY(WriteAll(DataPath(), DataFile("\t<reg path=\"Variables@x\">file</reg>\n")));
    Platform().setValue(QStringLiteral("Variables/x"), QStringLiteral("platform"));
    Platform().setValue(QStringLiteral("Other/y"), QStringLiteral("platform"));
    auto store = OpenStore();
    QCOMPARE(Q(store->GetValue(L"Variables", L"x")), QStringLiteral("file"));
    // The platform has this value, but once the data file is loaded there is no falling back to it
    // for what the file lacks.
    QVERIFY(store->GetValue(L"Other", L"y").empty());
    QVERIFY(!store->IsKeyExist(L"Other"));
    // The list of names is empty in this mode even though Variables has the value x.
    QVERIFY(store->GetValueNames(L"Variables").empty());
}

void tst_Portable::keyExistsOnlyWithALiveValue_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("exists");
    QTest::newRow("values directly under it") << "Variables" << true;
    QTest::newRow("only subkeys") << "Dialogs" << true;
    QTest::newRow("subkey, backslash") << "Dialogs\\Find" << true;
    QTest::newRow("trailing separator") << "Dialogs/" << true;
    QTest::newRow("never stored") << "Nowhere" << false;
    // Dialog is the beginning of Dialogs but not a whole segment, so it must not match. Find in
    // the next row is a whole segment, but not at the start of a path.
    QTest::newRow("a longer name") << "Dialog" << false;
    QTest::newRow("inside another name") << "Find" << false;
    QTest::newRow("only deleted values") << "Gone" << false;
    // A record with bytes and no text still counts as a value, so a check for empty text would not
    // be enough.
    QTest::newRow("bytes only") << "Raw" << true;
}

void tst_Portable::keyExistsOnlyWithALiveValue()
{
    QFETCH(QString, key);
    QFETCH(bool, exists);
    PlaceMarker();
    QVERIFY(WriteAll(DataPath(), DataFile("\t<reg path=\"Variables@x\">1</reg>\n"
                                          "\t<reg path=\"Dialogs/Find@dlgwidth\">5</reg>\n"
                                          "\t<reg path=\"Gone@v\">n/a</reg>\n"
                                          "\t<reg path=\"Raw@v\">BIN:7 </reg>\n")));
    auto store = OpenStore();
    // Reading a value never stored does not make its key exist.
    QVERIFY(store->GetValue(L"Nowhere", L"v").empty());
    QCOMPARE(store->IsKeyExist(W(key)), exists);
}

void tst_Portable::deleteKeyMatchesWholeSegments()
{
    // The records mix both separators, a value directly under the key and a key whose name merely
    // ends in Dialogs. Deleting has to catch the first two kinds and spare the last.
    PlaceMarker();
    QVERIFY(WriteAll(DataPath(), DataFile("\t<reg path=\"Dialogs/Find@w\">1</reg>\n"
                                          "\t<reg path=\"Dialogs\\Replace@w\">2</reg>\n"
                                          "\t<reg path=\"OldDialogs/Find@w\">3</reg>\n"
                                          "\t<reg path=\"Dialogs@top\">4</reg>\n")));
    {
        auto store = OpenStore();
        // The closing slash changes nothing: Dialogs/Find, Dialogs\Replace and the value directly
        // under Dialogs all go.
        store->DeleteKey(L"Dialogs/");
        QVERIFY(store->GetValue(L"Dialogs/Find", L"w").empty());
        QVERIFY(store->GetValue(L"Dialogs\\Replace", L"w").empty());
        QVERIFY(store->GetValue(L"Dialogs", L"top").empty());
        QCOMPARE(Q(store->GetValue(L"OldDialogs/Find", L"w")), QStringLiteral("3"));
        QVERIFY(!store->IsKeyExist(L"Dialogs"));
        QVERIFY(store->IsKeyExist(L"OldDialogs"));
    }
    // A value that is the text "n/a" is no deleted value.
    {
        auto store = OpenStore();
        // Setting a value brings the deleted record back to life. The next block opens the file
        // again to show that the text is still a value after saving and loading.
        store->SetValue(L"Dialogs/Find", L"w", L"n/a");
        QCOMPARE(Q(store->GetValue(L"Dialogs/Find", L"w")), QStringLiteral("n/a"));
        QVERIFY(store->IsKeyExist(L"Dialogs"));
    }
    {
        auto store = OpenStore();
        QCOMPARE(Q(store->GetValue(L"Dialogs/Find", L"w")), QStringLiteral("n/a"));
        store->DeleteKey(L"Dialogs/Find");
    }
    // The records stay, marked deleted.
    const QByteArray bytes = ReadAll(DataPath());
    // The plain n/a is the mark of a deletion. As a user's text it would stand here in the LOC:
    // form.
    QVERIFY(bytes.contains("\t<reg path=\"Dialogs/Find@w\">n/a</reg>\n"));
    QVERIFY(bytes.contains("\t<reg path=\"OldDialogs/Find@w\">3</reg>\n"));
}

void tst_Portable::unchangedDataIsNotWritten()
{
    PlaceMarker();
    const QByteArray original = DataFile("\t<reg path=\"Variables@x\">1</reg>\n");
    QVERIFY(WriteAll(DataPath(), original));
    {
        CPoVerManager store(AppFolder());
        QCOMPARE(Q(store.GetValue(L"Variables", L"x")), QStringLiteral("1"));
        QVERIFY(store.IsKeyExist(L"Variables"));
        // Asking for an unknown value must not leave a record behind that counts as a change.
        QVERIFY(store.GetValue(L"Variables", L"never").empty());
        QVERIFY(!store.IsModified());
    }
    // Compared byte for byte, so even a rewrite with the same values in another layout would be
    // noticed.
    QCOMPARE(ReadAll(DataPath()), original);
}

void tst_Portable::saveAnywayAlsoWritesThePlatform()
{
    PlaceMarker();
    QVERIFY(WriteAll(DataPath(), DataFile("")));
    {
        auto store = OpenStore();
        // No preference is touched here, so this is the default: one call reaches the platform
        // settings and the data file. The preferences page test turns the platform half off.
        store->SetValue(L"Variables", L"x", L"both");
    }
    QCOMPARE(Platform().value(QStringLiteral("Variables/x")).toString(), QStringLiteral("both"));
    QVERIFY(ReadAll(DataPath()).contains("\t<reg path=\"Variables@x\">both</reg>\n"));
}

void tst_Portable::disabledStoreUsesThePlatform()
{
    PlaceMarker();
    QVERIFY(WriteAll(DataPath(), DataFile("\t<reg path=\"Variables@x\">file</reg>\n")));
    Platform().setValue(QStringLiteral("Variables/x"), QStringLiteral("platform"));
    auto store = OpenStore();
    QVERIFY(store->IsPortable());
    // Switching off sends reads to the platform settings at once, and switching on again brings
    // back the file's value in the same store object.
    store->DisablePortable();
    QVERIFY(!store->IsPortable());
    QCOMPARE(Q(store->GetValue(L"Variables", L"x")), QStringLiteral("platform"));
    store->EnablePortable();
    QCOMPARE(Q(store->GetValue(L"Variables", L"x")), QStringLiteral("file"));
}

void tst_Portable::parserCacheInPortableMode()
{
    PlaceMarker();
    {
        auto store = OpenStore();
        // The arguments are the name, the second text and then the first, the reverse of the order
        // inside an entry. An empty second text stores nothing.
        store->SetParserCacheEntry(L"x", L"", L"1");
        QVERIFY(store->GetPortableStore()->Entries().empty());
        store->SetParserCacheEntry(L"x", L"2", L"1");
        QCOMPARE(int(store->GetPortableStore()->Entries().size()), 1);
        std::wstring second;
        std::wstring first;
        // The results come back in the same reversed order, second before first.
        store->GetParserCacheEntry(L"x", second, first);
        QCOMPARE(Q(first), QStringLiteral("1"));
        QCOMPARE(Q(second), QStringLiteral("2"));
    }
    // A parser-cache change alone is a change of the data.
    QVERIFY(ReadAll(DataPath()).contains("\t<parsercache val=\"eA==1\">MQ==</parsercache>\n"));
}

void tst_Portable::brokenFileIsKeptAside_data()
{
    QTest::addColumn<QByteArray>("content");
    // There is a whole record before the break. Its value must not be used, so the test expects
    // the platform's answer instead of "file".
    QTest::newRow("cut short") << QByteArray("<data>\n\t<reg path=\"Variables@x\">file</reg>\n\t<reg pa");
    QTest::newRow("not XML") << QByteArray("Variables@x=file\n");
    // This one is well-formed XML with a familiar record in it. The root element alone makes it
    // unusable.
    QTest::newRow("another root") << QByteArray("<settings><reg path=\"Variables@x\">file</reg></settings>");
    QTest::newRow("control character") << QByteArray("<data><reg path=\"Variables@x\">\x01</reg></data>");
}

void tst_Portable::brokenFileIsKeptAside()
{
    QFETCH(QByteArray, content);
    PlaceMarker();
    QVERIFY(WriteAll(DataPath(), content));
    Platform().setValue(QStringLiteral("Variables/x"), QStringLiteral("platform"));
    {
        auto store = OpenStore();
        QVERIFY(store->IsPortable());
        QVERIFY(!store->GetPortableStore()->IsLoaded());
        QCOMPARE(Q(store->GetValue(L"Variables", L"x")), QStringLiteral("platform"));
        // The change makes the store write a new data file, which must not cost the user the
        // broken one.
        store->SetValue(L"Variables", L"y", L"new");
    }
    // The broken content is kept beside the new file under an added ending, unchanged to the last
    // byte.
    QCOMPARE(ReadAll(DataPath() + QStringLiteral(".broken")), content);
    const QByteArray written = ReadAll(DataPath());
    QVERIFY(WellFormed(written));
    QVERIFY(written.contains("\t<reg path=\"Variables@y\">new</reg>\n"));
    // Setting a broken file aside is done silently. A message is for data that cannot be saved.
    QVERIFY(m_messages.isEmpty());
}

void tst_Portable::unwritableFolderIsReported()
{
    // Root may write whatever the permission bits say, so the save would succeed and the test
    // would fail for no reason.
    if (geteuid() == 0)
        QSKIP("permissions do not hold for root");
    PlaceMarker();
    const QByteArray original = DataFile("\t<reg path=\"Variables@x\">old</reg>\n");
    QVERIFY(WriteAll(DataPath(), original));
    const QString folder = AppFolder() + QStringLiteral("Portable");
    // The folder loses its write permission, not the file. The save is expected to fail here, so
    // it must need to create something in the folder; writing straight into the existing file
    // would still be allowed.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    {
        auto store = OpenStore();
        store->SetValue(L"Variables", L"x", L"new");
    }
    // Given back before the checks, because a failed check returns at once and the temporary
    // folder could then not be removed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Exactly one warning, and below it the old file still whole: a failed save must not leave a
    // half-written one.
    QCOMPARE(m_messages, QStringList{QStringLiteral("Warning|Cannot save settings(portable)!!!")});
    QCOMPARE(ReadAll(DataPath()), original);
}

void tst_Portable::folderInPlaceOfTheFileIsReported()
{
    PlaceMarker();
    // WriteAll creates the folders of the path it gets, so this turns the data file's own name
    // into a folder with one file in it.
    QVERIFY(WriteAll(DataPath() + QStringLiteral("/inside"), "kept"));
    {
        auto store = OpenStore();
        QVERIFY(!store->GetPortableStore()->IsLoaded());
        store->SetValue(L"Variables", L"x", L"new");
    }
    QCOMPARE(m_messages, QStringList{QStringLiteral("Warning|Cannot save settings(portable)!!!")});
    // The save gives up with the warning and leaves the folder where it is, contents included.
    QCOMPARE(ReadAll(DataPath() + QStringLiteral("/inside")), QByteArray("kept"));
}

void tst_Portable::switchingUseOffAndOnKeepsTheMarker()
{
    PlaceMarker();
    const QByteArray original = DataFile("\t<reg path=\"Variables@x\">old</reg>\n");
    QVERIFY(WriteAll(DataPath(), original));
    {
        CPoVerManager store(AppFolder());
        QVERIFY(store.IsPortable());
        store.SetValue(L"Variables", L"x", L"new");
        // The change above is still unsaved when use goes off. It must outlast the switch and be
        // written in the end, and the marker must stay because use is on again at the close.
        store.SetInUse(0);
        QVERIFY(!store.IsPortable());
        store.SetInUse(1);
        QVERIFY(store.IsPortable());
    }
    QVERIFY(QFile::exists(MarkerPath()));
    QVERIFY(ReadAll(DataPath()).contains(">new<"));
}

// "IDE/Portable" appears when the application raises its sixth signal.
void tst_Portable::preferencesPage()
{
    PlaceMarker();
    auto *app = static_cast<CTestApp *>(qApp);
    CASManager prefs(app);
    // The application is shared by all the tests, so the pointer to this local object is set here
    // and must be cleared before the function ends.
    app->m_pASManager = &prefs;
    auto store = OpenStore();
    // Opening the store does not add the page by itself. The signal below does, and by then the
    // preferences have to be in place.
    QVERIFY(!prefs.FindTab(L"IDE/Portable"));
    app->sigReserved6();
    QVERIFY(prefs.FindTab(L"IDE/Portable"));
    QCOMPARE(prefs.FindVariable(L"Portable:Enable")->GetInt(), 1);
    QCOMPARE(prefs.FindVariable(L"Portable:Standard")->GetInt(), 0);
    QCOMPARE(prefs.FindVariable(L"Portable:Enable")->GetViewInfo()->GetCaption(), std::wstring(L"Portable"));
    IPreferenceVariable *saveAnyway = prefs.FindVariable(L"Portable:SaveAnyway");
    QCOMPARE(saveAnyway->GetInt(), 1);
    QCOMPARE(store->GetPortableStore()->GetSaveAnyway(), 1);
    // The page writes through to the store at once, with no saving step, and the next value set
    // must then stay out of the platform settings.
    saveAnyway->SetInt(0);
    QCOMPARE(store->GetPortableStore()->GetSaveAnyway(), 0);
    store->SetValue(L"Variables", L"only", L"portable");
    QVERIFY(!Platform().contains(QStringLiteral("Variables/only")));
    // The store goes first, while the preferences it has dealt with still exist. Then the
    // application's pointer is cleared, and last the preferences are destroyed at the end of the
    // function.
    store.reset();
    app->m_pASManager = nullptr;
}

void tst_Portable::untickingPortableOnThePage()
{
    PlaceMarker();
    const QByteArray original = DataFile("\t<reg path=\"Variables@x\">old</reg>\n");
    QVERIFY(WriteAll(DataPath(), original));
    auto *app = static_cast<CTestApp *>(qApp);
    CASManager prefs(app);
    app->m_pASManager = &prefs;
    {
        // Nothing else is written in this run: the changed choice alone counts.
        CPoVerManager store(AppFolder());
        // The portable store stands alone here, and a second object serves as the application's
        // registry. Its signal shows whether the change is passed on.
        CTERegistryManager registry(AppFolder());
        app->SetRegistry(&registry);
        QList<int> raised;
        registry.sigPortableChanged.connect([&raised](int portable) { raised << portable; });
        // After attaching, the application's signal builds the page, so this has to come before
        // the signal is raised.
        store.AttachApplication(app);
        app->sigReserved6();
        QVERIFY(store.IsPortable());
        prefs.FindVariable(L"Portable:Enable")->SetInt(0);
        QVERIFY(!store.IsPortable());
        // The listener hears of the change exactly once and gets the new state, 0.
        QCOMPARE(raised, QList<int>{0});
        // The registry is local to this block, so the application must let go of it before the
        // block ends.
        app->SetRegistry(nullptr);
    }
    app->m_pASManager = nullptr;
    // With portable mode off at the close the marker is gone, so the next run uses the platform
    // settings. The data file stays as it was, ready for a later return to portable mode.
    QVERIFY(!QFile::exists(MarkerPath()));
    QCOMPARE(ReadAll(DataPath()), original);
}

// The tests cast qApp to CTestApp, so this main has to create an application of that class; the
// standard Qt Test main would not do.
TESSEL_TEST_APP_MAIN(tst_Portable)
#include "tst_portable.moc"
