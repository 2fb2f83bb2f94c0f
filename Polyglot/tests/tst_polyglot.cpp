/*
 * Checks the string table behind CPolyglot::LoadStr and LoadLexemes without ever constructing the
 * component. Most tests write a small lexeme file into a temporary folder, load it and look texts
 * up again. The table is shared by the whole process and is never cleared, so entries stay from
 * one test to the next; tests therefore use keys of their own, and the order of the slots matters.
 * The last test reads the language files of the source tree and checks both their form and their
 * loaded texts.
 */
#include "Lib/XML/XMLParser.h"
#include "Polyglot/Polyglot.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QThread>
#include <QXmlStreamWriter>
#include <QtTest>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

using TE::Polyglot::CPolyglot;

namespace {

using Lexemes = QVector<QPair<QString, QString>>;

// Looks a text up through the wide overload and converts both ways, so a comparison on its result
// also covers the QString conversions. A lookup is not free of effects: a miss adds an entry to
// the table.
QString Tr(const QString &english)
{
    return QString::fromStdWString(CPolyglot::LoadStr(english.toStdWString()));
}

// Truncates an existing file, because data-driven tests write the same file name again for each
// row.
QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // Ends the whole run: QVERIFY cannot be used in a function that returns a value, and the tests
    // could say nothing useful without their file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    // The data is flushed when file goes out of scope on return, so the caller can open the path
    // at once.
    file.write(content);
    return path;
}

// A well-formed lexeme file; attribute values are escaped by the writer.
QString WriteLexemes(const QTemporaryDir &dir, const QString &name, const Lexemes &lexemes)
{
    QByteArray content;
    QXmlStreamWriter writer(&content);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("LanguageSupport"));
    for (const auto &lexeme : lexemes) {
        writer.writeEmptyElement(QStringLiteral("Lexem"));
        // Both attributes are written even when a value is empty. LoadLexemes pairs keys and texts
        // by position and refuses a file with unequal counts, so a lexeme lacking one would make
        // the file unusable.
        writer.writeAttribute(QStringLiteral("english"), lexeme.first);
        writer.writeAttribute(QStringLiteral("current"), lexeme.second);
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return WriteFile(dir, name, content);
}

bool Load(const QString &path)
{
    return CPolyglot::LoadLexemes(path.toStdWString());
}

// Runs one query and returns its results as a list. Callers leave bString true for attribute
// queries and pass false for queries that select elements, which they use for their number alone.
QStringList Values(TE::XML::CXmlQueryFile &file, const wchar_t *query, bool bString = true)
{
    std::vector<std::wstring> values;
    file.GetValues(values, query, bString);
    QStringList list;
    for (const std::wstring &value : values)
        list << QString::fromStdWString(value);
    return list;
}

} // namespace

// Qt Test runs the slots in the order of their declaration, and they all work on the same table,
// so moving a slot can change what it finds there.
class tst_polyglot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void unknownTextIsItsOwnTranslation_data();
    void unknownTextIsItsOwnTranslation();
    void loadOverwritesEarlierMiss();
    void keysAreExact_data();
    void keysAreExact();
    void duplicateKeyKeepsLast();
    void emptyKey();
    void unusableFileLeavesTable_data();
    void unusableFileLeavesTable();
    void eightBitAndWideAgree_data();
    void eightBitAndWideAgree();
    void nonAsciiSurvives_data();
    void nonAsciiSurvives();
    void concurrentLookups();

    // Loads the shipped German texts into the table, so it runs last.
    void shippedLanguageFiles();

private:
    // Created with the test object and removed with its contents when the object goes.
    QTemporaryDir m_dir;
};

void tst_polyglot::initTestCase()
{
    // A failure here makes Qt Test skip the remaining tests, which could not write their files.
    QVERIFY(m_dir.isValid());
}

void tst_polyglot::unknownTextIsItsOwnTranslation_data()
{
    QTest::addColumn<QString>("english");
    QTest::newRow("plain") << QStringLiteral("Unknown text");
    QTest::newRow("accelerator") << QStringLiteral("&Unknown menu");
    QTest::newRow("trailing space") << QStringLiteral("Unknown prefix ");
    QTest::newRow("non-ASCII") << QStringLiteral("Unbekannt \u00e4\u00f6\u00fc\u00df");
    // The emoji lies outside the 16-bit range: it takes two code units in a QString, but a single
    // one where wchar_t has 32 bits.
    QTest::newRow("emoji") << QStringLiteral("Unknown \U0001F600");
}

void tst_polyglot::unknownTextIsItsOwnTranslation()
{
    QFETCH(QString, english);
    // This first lookup is the one that inserts the entry; the second one finds it.
    QCOMPARE(Tr(english), english);
    // The miss was stored with itself as text; asking again gives the same.
    QCOMPARE(Tr(english), english);
}

void tst_polyglot::loadOverwritesEarlierMiss()
{
    // Needed for its effect: it stores "Info" as its own translation. The load must then replace
    // that entry, which works because LoadLexemes assigns through operator[]; an emplace would
    // keep the stored miss.
    QCOMPARE(Tr(QStringLiteral("Info")), QStringLiteral("Info"));
    QVERIFY(Load(WriteLexemes(m_dir,
                              QStringLiteral("info.xml"),
                              {{QStringLiteral("Info"), QStringLiteral("Hinweis")}})));
    QCOMPARE(Tr(QStringLiteral("Info")), QStringLiteral("Hinweis"));
}

void tst_polyglot::keysAreExact_data()
{
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("expected");
    // The rows after this one differ from the loaded key by case, by a blank or by the missing
    // colon. Each must come back unchanged, since the table compares whole strings without
    // trimming or folding.
    QTest::newRow("exact") << QStringLiteral("Language:") << QStringLiteral("Sprache:");
    QTest::newRow("other case") << QStringLiteral("language:") << QStringLiteral("language:");
    QTest::newRow("trailing space") << QStringLiteral("Language: ") << QStringLiteral("Language: ");
    QTest::newRow("leading space") << QStringLiteral(" Language:") << QStringLiteral(" Language:");
    QTest::newRow("prefix") << QStringLiteral("Language") << QStringLiteral("Language");
}

void tst_polyglot::keysAreExact()
{
    QFETCH(QString, english);
    QFETCH(QString, expected);
    // Loaded again for each row, which assigns the same text to the same key and changes nothing
    // else.
    QVERIFY(Load(WriteLexemes(m_dir,
                              QStringLiteral("language.xml"),
                              {{QStringLiteral("Language:"), QStringLiteral("Sprache:")}})));
    QCOMPARE(Tr(english), expected);
}

void tst_polyglot::duplicateKeyKeepsLast()
{
    // The lexemes are assigned in file order: "Twice" becomes "Erste", then "Other" becomes
    // "Andere", then "Twice" is overwritten with "Zweite". The entry in between shows that the
    // repetition does not shift the pairing.
    QVERIFY(Load(WriteLexemes(m_dir,
                              QStringLiteral("duplicate.xml"),
                              {{QStringLiteral("Twice"), QStringLiteral("Erste")},
                               {QStringLiteral("Other"), QStringLiteral("Andere")},
                               {QStringLiteral("Twice"), QStringLiteral("Zweite")}})));
    QCOMPARE(Tr(QStringLiteral("Twice")), QStringLiteral("Zweite"));
    QCOMPARE(Tr(QStringLiteral("Other")), QStringLiteral("Andere"));
}

void tst_polyglot::emptyKey()
{
    // Both overloads are asked before the load, so the empty key is already stored as its own
    // translation and the lexeme below has to overwrite it.
    QCOMPARE(CPolyglot::LoadStr(std::wstring()), std::wstring());
    QCOMPARE(CPolyglot::LoadStr(std::string()), std::wstring());
    // An empty English text is a key like any other: a lexeme can translate it.
    QVERIFY(Load(WriteLexemes(m_dir,
                              QStringLiteral("empty.xml"),
                              {{QString(), QStringLiteral("(leer)")},
                               {QStringLiteral("After empty"), QStringLiteral("Nach leer")}})));
    QCOMPARE(Tr(QString()), QStringLiteral("(leer)"));
    // Guards the pairing: if the query dropped the empty attribute value, there would be one key
    // against two texts and the load would fail.
    QCOMPARE(Tr(QStringLiteral("After empty")), QStringLiteral("Nach leer"));
}

void tst_polyglot::unusableFileLeavesTable_data()
{
    // Every file below would translate "Kept" and "Untouched" (made unique per row) if it
    // were used.
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing file") << false << QByteArray();
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Three keys against two texts. Pairing them regardless would give "Untouched" the text
    // "Dritte", which belongs to the third lexeme.
    QTest::newRow("three english, two current")
        << true << head + "<LanguageSupport>\n"
                  "  <Lexem english=\"Kept\" current=\"Falsch\"/>\n"
                  "  <Lexem english=\"Untouched\"/>\n"
                  "  <Lexem english=\"Third\" current=\"Dritte\"/>\n"
                  "</LanguageSupport>\n";
    // The reverse case, with two keys and three texts: by position "Untouched" would receive the
    // text of the lexeme that has no key.
    QTest::newRow("two english, three current")
        << true << head + "<LanguageSupport>\n"
                  "  <Lexem english=\"Kept\" current=\"Falsch\"/>\n"
                  "  <Lexem current=\"Unber\xc3\xbchrt\"/>\n"
                  "  <Lexem english=\"Untouched\" current=\"Dritte\"/>\n"
                  "</LanguageSupport>\n";
    // The second lexeme is never closed. The first one is complete, so this row also shows that
    // nothing read ahead of the error reaches the table.
    QTest::newRow("malformed XML")
        << true << head + "<LanguageSupport>\n"
                  "  <Lexem english=\"Kept\" current=\"Falsch\"/>\n"
                  "  <Lexem english=\"Untouched\" current=\"Falsch\">\n"
                  "</LanguageSupport>\n";
    QTest::newRow("not XML") << true << QByteArray("Kept=Falsch\nUntouched=Falsch\n");
    QTest::newRow("empty file") << true << QByteArray();
    // Well-formed, but the queries start at /LanguageSupport and match nothing here, so the list
    // of keys is empty and the load returns false.
    QTest::newRow("other root element")
        << true << head + "<Language>\n"
                  "  <Lexem english=\"Kept\" current=\"Falsch\"/>\n"
                  "  <Lexem english=\"Untouched\" current=\"Falsch\"/>\n"
                  "</Language>\n";
    QTest::newRow("no lexemes") << true << head + "<LanguageSupport/>\n";
}

void tst_polyglot::unusableFileLeavesTable()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    // Keys of their own per row, so that one faulty row cannot spoil the next.
    const QByteArray tag = QTest::currentDataTag();
    const QString kept = QStringLiteral("Kept ") + QString::fromUtf8(tag);
    const QString untouched = QStringLiteral("Untouched ") + QString::fromUtf8(tag);
    // The quotes are part of the search, so only whole attribute values are replaced. The "not
    // XML" row has no quotes and keeps its content as it is.
    content.replace("\"Kept\"", "\"" + kept.toUtf8() + "\"");
    content.replace("\"Untouched\"", "\"" + untouched.toUtf8() + "\"");
    // Gives the kept key a known translation first; without it, a refused file that still
    // overwrote the entry would go unnoticed.
    QVERIFY(Load(WriteLexemes(m_dir,
                              QStringLiteral("kept.xml"),
                              {{kept, QStringLiteral("Behalten")}})));

    const QString path = exists ? WriteFile(m_dir, QStringLiteral("unusable.xml"), content)
                                : m_dir.filePath(QStringLiteral("no-such-file.xml"));
    QVERIFY(!Load(path));

    // The first check finds an entry that was overwritten, the second one that was added.
    QCOMPARE(Tr(kept), QStringLiteral("Behalten"));
    QCOMPARE(Tr(untouched), untouched);
}


void tst_polyglot::eightBitAndWideAgree_data()
{
    QTest::addColumn<QString>("english");
    QTest::addColumn<bool>("translated");
    QTest::newRow("miss, 8-bit first") << QStringLiteral("Eight-bit miss") << false;
    QTest::newRow("translated") << QStringLiteral("Eight-bit known") << true;
    QTest::newRow("local non-ASCII") << QStringLiteral("Gr\u00f6\u00dfe") << true;
}

void tst_polyglot::eightBitAndWideAgree()
{
    QFETCH(QString, english);
    QFETCH(bool, translated);
    QTextCodec *local = QTextCodec::codecForLocale();
    // Whether "Größe" can be written in the local encoding depends on the machine, so the row is
    // skipped where it cannot.
    if (!local->canEncode(english))
        QSKIP("the local 8-bit encoding cannot hold this text");
    const QByteArray bytes = local->fromUnicode(english);
    const std::string eightBit(bytes.constData(), size_t(bytes.size()));

    QString expected = english;
    if (translated) {
        // The translation may hold characters the local encoding lacks, because only the English
        // text passes through it; the file and the result are Unicode.
        expected = english + QStringLiteral(" \u2192 \u00fcbersetzt");
        QVERIFY(Load(WriteLexemes(m_dir, QStringLiteral("eightbit.xml"), {{english, expected}})));
    }
    // The 8-bit form goes first so that a miss is stored under the converted key.
    QCOMPARE(QString::fromStdWString(CPolyglot::LoadStr(eightBit)), expected);
    // Finds the entry under the wide key. If the two overloads built different keys, one of them
    // would miss in the translated rows and return the English text.
    QCOMPARE(Tr(english), expected);
    QCOMPARE(QString::fromStdWString(CPolyglot::LoadStr(eightBit)), expected);
}

void tst_polyglot::nonAsciiSurvives_data()
{
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("current");
    QTest::newRow("umlauts")
        << QStringLiteral("Save changes to ") << QStringLiteral("\u00c4nderungen speichern in ");
    QTest::newRow("sharp s") << QStringLiteral("&Close") << QStringLiteral("S&chlie\u00dfen");
    QTest::newRow("emoji") << QStringLiteral("Done") << QStringLiteral("Fertig \U0001F389");
    QTest::newRow("emoji key") << QStringLiteral("\U0001F600 Smile") << QStringLiteral("L\u00e4cheln");
    QTest::newRow("CJK") << QStringLiteral("Open") << QStringLiteral("\u6253\u5f00");
    // The writer escapes these characters in the file, and the lookup must see them unescaped on
    // both sides.
    QTest::newRow("XML specials") << QStringLiteral("<a & \"b\">") << QStringLiteral("<\u00e4 & '\u00f6'>");
}

void tst_polyglot::nonAsciiSurvives()
{
    QFETCH(QString, english);
    QFETCH(QString, current);
    QVERIFY(Load(WriteLexemes(m_dir, QStringLiteral("nonascii.xml"), {{english, current}})));
    QCOMPARE(Tr(english), current);
    // Compares the wide strings directly, so that an error in Tr's conversion back cannot hide one
    // in the table.
    QCOMPARE(CPolyglot::LoadStr(english.toStdWString()), current.toStdWString());
}

void tst_polyglot::concurrentLookups()
{
    // Translated keys are read while misses insert new ones and a file is (re)loaded,
    // all on worker threads at once.
    Lexemes lexemes;
    for (int i = 0; i < 50; ++i)
        lexemes.append({QStringLiteral("Shared %1").arg(i), QStringLiteral("Geteilt %1").arg(i)});
    const QString path = WriteLexemes(m_dir, QStringLiteral("shared.xml"), lexemes);
    QVERIFY(Load(path));

    constexpr int kThreads = 8;
    constexpr int kLookups = 500;
    // The threads only count their mismatches; the Qt Test checks are made in the test function
    // once the threads are done.
    std::atomic<int> wrong{0};
    std::atomic<int> failedLoads{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index t is captured by value because the loop changes it before the thread runs. The
        // rest is captured by reference and has to outlive the threads, which the waiting below
        // ensures.
        threads.emplace_back(QThread::create([t, &wrong, &failedLoads, &path] {
            for (int i = 0; i < kLookups; ++i) {
                // Thread 0 alone reloads the file, at i = 0, 100, 200, 300 and 400. The texts are
                // the same as before, so a lookup is right whether it comes before, during or
                // after a reload.
                if (t == 0 && i % 100 == 0 && !CPolyglot::LoadLexemes(path.toStdWString()))
                    ++failedLoads;
                // As 7 and 50 share no factor, any 50 lookups in a row visit all 50 keys, and t
                // shifts each thread's start: thread 3 at i = 10 asks for 73 % 50 = 23.
                const int n = (i * 7 + t) % 50;
                if (Tr(QStringLiteral("Shared %1").arg(n)) != QStringLiteral("Geteilt %1").arg(n))
                    ++wrong;
                const QString miss = QStringLiteral("Miss %1 %2").arg(t).arg(i);
                // The key holds both thread and step, so every even step inserts a new entry, 250
                // per thread, while others read the table.
                if (i % 2 == 0 && Tr(miss) != miss)
                    ++wrong;
                // These 37 keys are shared by the threads, which race to insert the same miss.
                // Whichever comes first stores the same text.
                const std::string eightBit = "Shared miss " + std::to_string(i % 37);
                // Widening byte by byte is correct because the text is plain ASCII.
                if (CPolyglot::LoadStr(eightBit) != std::wstring(eightBit.begin(), eightBit.end()))
                    ++wrong;
            }
        }));
    }
    for (auto &thread : threads)
        thread->start();
    for (auto &thread : threads)
        QVERIFY(thread->wait());
    QCOMPARE(wrong.load(), 0);
    QCOMPARE(failedLoads.load(), 0);
}

void tst_polyglot::shippedLanguageFiles()
{
    const QString sourceDir = qEnvironmentVariable("TESSEL_SOURCE_DIR");
    // The folder comes from the environment, so a run without it skips this test instead of
    // failing.
    if (sourceDir.isEmpty())
        QSKIP("TESSEL_SOURCE_DIR is not set (run through ctest)");
    const QDir languageDir(sourceDir + QStringLiteral("/Data/Language"));

    TE::XML::CXmlQueryFile list;
    list.Open(languageDir.filePath(QStringLiteral("LangKeeper.xml")).toStdWString(), true);
    const QStringList names = Values(list, L"/LanguageSupport/lang/@name");
    const QStringList files = Values(list, L"/LanguageSupport/lang/@file");
    // Name and file pair by position: every entry needs both.
    QCOMPARE(Values(list, L"/LanguageSupport/lang", false).size(), names.size());
    QCOMPARE(files.size(), names.size());
    // A set drops repeats, so equal sizes mean that no language is listed twice.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
    QVERIFY(names.contains(QStringLiteral("English")));
    const int german = names.indexOf(QStringLiteral("Deutsch"));
    QVERIFY(german >= 0);
    // The index found among the names is used on the files, which also checks the pairing by
    // position on a known entry.
    QCOMPARE(files.at(german), QStringLiteral("German.xml"));

    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i) == QStringLiteral("English"))
            continue; // built in; its file is never read
        const QString path = languageDir.filePath(files.at(i));
        QVERIFY2(QFile::exists(path), qPrintable(path));

        TE::XML::CXmlQueryFile lexemes;
        lexemes.Open(path.toStdWString(), true);
        const QStringList keys = Values(lexemes, L"/LanguageSupport/Lexem/@english");
        const QStringList texts = Values(lexemes, L"/LanguageSupport/Lexem/@current");
        QVERIFY2(!keys.isEmpty(), qPrintable(path));
        // As many lexeme elements as keys means that each has its English text; the checks below
        // do the same for the translation, which LoadLexemes needs to accept the file.
        QCOMPARE(Values(lexemes, L"/LanguageSupport/Lexem", false).size(), keys.size());
        QVERIFY2(Values(lexemes, L"/LanguageSupport/Lexem[not(@english) or not(@current)]", false)
                     .isEmpty(),
                 qPrintable(path));
        QCOMPARE(texts.size(), keys.size());
        // A repeated key would silently drop one of its translations.
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());

        // Loaded and compared within the same round: the next language overwrites the keys they
        // share, so checking after the loop would find the texts of the last file.
        QVERIFY2(CPolyglot::LoadLexemes(path.toStdWString()), qPrintable(path));
        for (int k = 0; k < keys.size(); ++k) {
            const QString &key = keys.at(k);
            const QString &text = texts.at(k);
            // Names the file and the key in the message. It is a local variable because constData
            // points into it.
            const QByteArray where = (path + QStringLiteral(": ") + key).toUtf8();
            QVERIFY2(!text.isEmpty(), where.constData());
            QCOMPARE(Tr(key), text);
            // Texts are joined with others and menus keep their access keys.
            QVERIFY2(key.endsWith(QLatin1Char(' ')) == text.endsWith(QLatin1Char(' ')),
                     where.constData());
            QVERIFY2(key.endsWith(QLatin1Char(':')) == text.endsWith(QLatin1Char(':')),
                     where.constData());
            QVERIFY2(key.endsWith(QStringLiteral("...")) == text.endsWith(QStringLiteral("...")),
                     where.constData());
            // For example, "&Close" and "S&chließen" have one each. A lost or added ampersand
            // would take away an access key or create a second one.
            QVERIFY2(key.count(QLatin1Char('&')) == text.count(QLatin1Char('&')),
                     where.constData());
        }
    }
}

QTEST_GUILESS_MAIN(tst_polyglot)
#include "tst_polyglot.moc"
