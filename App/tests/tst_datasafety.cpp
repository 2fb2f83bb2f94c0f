// Bytes are kept: files of the common encodings and line-end forms, made by iconv from
// known texts, are opened in the real program without a chosen encoding, read as the
// text they were made from, and saved back byte for byte, unchanged or edited. Where the
// bytes cannot be kept, the program asks or refuses before it writes. Under a real
// display (the test runs under an X server) the program runs on it.

#include "App/tests/ProbeRun.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

namespace {

// Drives the program through scripted steps and compares what it shows and what it leaves on disk
// with bytes computed here. A table of fixtures, each a text with an encoding and a mark, is
// written to a temporary directory by initTestCase, which sends the whole table through one
// program run and notes the step numbers to look at later. The table tests then only read that
// stored result and the files left behind. The remaining tests each make their own file and their
// own run, because they need prepared answers, a special file or a fixed order of steps.
const char kRussian[]
    = "Съешь же ещё этих мягких французских булок, да выпей чаю.\n"
      "В чащах юга жил бы цитрус? Да, но фальшивый экземпляр!\n"
      "Широкая электрификация южных губерний даст мощный толчок подъёму сельского хозяйства.\n"
      "Программа открывает файлы в любой кодировке и сохраняет их без потерь.\n";
const char kFrench[] = "Voix ambiguë d'un cœur qui, au zéphyr, préfère les jattes de kiwis.\n"
                       "Le prix est de 15 € pour la pièce, ça fait très cher à l'été.\n"
                       "Où est passé le garçon à la façade dorée? Ærø, Öl, Straße, señor.\n";
const char kJapanese[] = "いろはにほへと　ちりぬるを　わかよたれそ　つねならむ\n"
                         "うゐのおくやま　けふこえて　あさきゆめみし　ゑひもせす\n"
                         "この文章は日本語の文字コードを判定するための試験用の文です。\n"
                         "プログラムはファイルを開いて、そのまま保存しても内容を変えません。\n";
const char kKorean[] = "다람쥐 헌 쳇바퀴에 타고파. 키스의 고유조건은 입술끼리 만나야 하고 특별한 "
                       "기술은 필요치 않다.\n"
                       "이 문장은 한국어 문자 인코딩을 판별하기 위한 시험용 문장입니다.\n"
                       "프로그램은 파일을 열고 그대로 저장해도 내용을 바꾸지 않습니다.\n";
const char kChinese[] = "我能吞下玻璃而不伤身体。天地玄黄，宇宙洪荒，日月盈昃，辰宿列张。\n"
                        "这段文字用于测试简体中文的字符编码检测是否正确。\n"
                        "程序打开文件后直接保存，文件的内容不会发生任何变化。\n";
const char kTaiwanese[] = "我能吞下玻璃而不傷身體。天地玄黃，宇宙洪荒，日月盈昃，辰宿列張。\n"
                          "這段文字用於測試繁體中文的字元編碼偵測是否正確。\n"
                          "程式開啟檔案後直接儲存，檔案的內容不會發生任何變化。\n";

const QByteArray kUtf8Mark("\xEF\xBB\xBF");
const QByteArray kLe16Mark("\xFF\xFE", 2);
const QByteArray kBe16Mark("\xFE\xFF", 2);
// The length has to be given for the marks with zero bytes: built from the bare literal, this one
// would end after two bytes and equal the UTF-16LE mark, and the next one would be empty.
const QByteArray kLe32Mark("\xFF\xFE\0\0", 4);
const QByteArray kBe32Mark("\0\0\xFE\xFF", 4);

// A file of the table: its text, how it becomes bytes, and whether the text is known
// (a file of one odd byte has no text to compare).
struct SFixture
{
    // Serves as the row's tag, as the key of the step maps and, through FileName, as part of the
    // file's name, so it must be unique, also after FileName has replaced its punctuation.
    QString name;
    QString text;
    QString encoding; // for iconv; empty: the text's UTF-8
    // Put before the encoded text as it is. The fixture of one odd byte uses it to carry that
    // byte, with an empty text behind it.
    QByteArray mark;
    bool textKnown = true;
};

// Converts through the external iconv program, so the expected bytes do not come from the code
// under test. A start failure, a timeout of ten seconds or a non-zero exit, such as for a
// character the encoding lacks, gives an empty array; an empty text gives the same, so the caller
// has to tell the two apart.
QByteArray Iconv(const QString &text, const QString &encoding)
{
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"),
                {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), encoding});
    iconv.write(text.toUtf8());
    // iconv reads its input to the end; without closing the channel it would go on waiting for
    // more and the wait below would time out.
    iconv.closeWriteChannel();
    if (!iconv.waitForFinished(10000) || iconv.exitStatus() != QProcess::NormalExit
        || iconv.exitCode() != 0)
        return QByteArray();
    return iconv.readAllStandardOutput();
}

QByteArray BytesOf(const SFixture &fixture, const QString &text)
{
    // The encodings of the table name their byte order, as in UTF-16LE, and for those iconv writes
    // no mark of its own; the mark therefore comes from the fixture alone.
    return fixture.mark
           + (fixture.encoding.isEmpty() ? text.toUtf8() : Iconv(text, fixture.encoding));
}

// The text with "X" at the start of its second line.
QString Edited(const QString &text)
{
    // Finds the first line end of whichever form. In "one\r\ntwo" it is at 3 and the pair is
    // skipped whole, so next is 5 and the result is "one\r\nXtwo"; with a lone "\r" next would be
    // 4. A text without a line end gets the X at its very end.
    const int end = text.indexOf(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    const int next
        = end < 0 ? text.size() : end + (text.mid(end, 2) == QLatin1String("\r\n") ? 2 : 1);
    return text.left(next) + QLatin1Char('X') + text.mid(next);
}

QString WithLineEnds(QString text, const QString &lineEnd)
{
    // Expects a text with plain "\n" ends; one that already had "\r\n" would get a second "\r".
    return text.replace(QLatin1Char('\n'), lineEnd);
}

// The text as the document shows it: one "\n" between lines.
QString Shown(QString text)
{
    // The pair must go first: if the lone "\r" were replaced before it, each "\r\n" would turn
    // into two line ends and show an empty line that is not there.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

QList<SFixture> Fixtures()
{
    const QString ru = QString::fromUtf8(kRussian);
    // The NUL stands in the middle of a line with more text after it, so reading or writing that
    // stops at a NUL would lose "line" and the whole third line.
    const QString nul
        = QStringLiteral("first line\nsecond") + QChar(0) + QStringLiteral("line\nthird\n");
    // Many encodings appear both with and without a mark; without one, only the content can tell
    // the program how to read the file. The rows with mixed line ends check that each end is kept
    // as it was and not made uniform on saving. The last three have no line end and so take part
    // only in the unchanged save.
    return {
        {QStringLiteral("UTF-8"), ru, QString(), QByteArray()},
        {QStringLiteral("UTF-8 with mark"), ru, QString(), kUtf8Mark},
        {QStringLiteral("UTF-16LE"), ru, QStringLiteral("UTF-16LE"), QByteArray()},
        {QStringLiteral("UTF-16LE with mark"), ru, QStringLiteral("UTF-16LE"), kLe16Mark},
        {QStringLiteral("UTF-16BE"), ru, QStringLiteral("UTF-16BE"), QByteArray()},
        {QStringLiteral("UTF-16BE with mark"), ru, QStringLiteral("UTF-16BE"), kBe16Mark},
        {QStringLiteral("UTF-16LE, Japanese"),
         QString::fromUtf8(kJapanese),
         QStringLiteral("UTF-16LE"),
         QByteArray()},
        {QStringLiteral("UTF-16BE, Chinese"),
         QString::fromUtf8(kChinese),
         QStringLiteral("UTF-16BE"),
         QByteArray()},
        {QStringLiteral("UTF-16LE with mark, CR LF"),
         WithLineEnds(ru, QStringLiteral("\r\n")),
         QStringLiteral("UTF-16LE"),
         kLe16Mark},
        {QStringLiteral("UTF-32LE"), ru, QStringLiteral("UTF-32LE"), QByteArray()},
        {QStringLiteral("UTF-32LE with mark"), ru, QStringLiteral("UTF-32LE"), kLe32Mark},
        {QStringLiteral("UTF-32BE"), ru, QStringLiteral("UTF-32BE"), QByteArray()},
        {QStringLiteral("UTF-32BE with mark"), ru, QStringLiteral("UTF-32BE"), kBe32Mark},
        {QStringLiteral("windows-1251"), ru, QStringLiteral("WINDOWS-1251"), QByteArray()},
        {QStringLiteral("windows-1251, CR LF"),
         WithLineEnds(ru, QStringLiteral("\r\n")),
         QStringLiteral("WINDOWS-1251"),
         QByteArray()},
        {QStringLiteral("koi8-r"), ru, QStringLiteral("KOI8-R"), QByteArray()},
        {QStringLiteral("iso-8859-15"),
         QString::fromUtf8(kFrench),
         QStringLiteral("ISO-8859-15"),
         QByteArray()},
        {QStringLiteral("Shift_JIS"),
         QString::fromUtf8(kJapanese),
         QStringLiteral("SHIFT_JIS"),
         QByteArray()},
        {QStringLiteral("EUC-JP"),
         QString::fromUtf8(kJapanese),
         QStringLiteral("EUC-JP"),
         QByteArray()},
        {QStringLiteral("EUC-KR"),
         QString::fromUtf8(kKorean),
         QStringLiteral("EUC-KR"),
         QByteArray()},
        {QStringLiteral("GB18030"),
         QString::fromUtf8(kChinese),
         QStringLiteral("GB18030"),
         QByteArray()},
        {QStringLiteral("Big5"),
         QString::fromUtf8(kTaiwanese),
         QStringLiteral("BIG5"),
         QByteArray()},
        {QStringLiteral("NUL inside"), nul, QString(), QByteArray()},
        {QStringLiteral("NUL inside, UTF-16LE"), nul, QStringLiteral("UTF-16LE"), QByteArray()},
        {QStringLiteral("LF"), QStringLiteral("one\ntwo\nthree\n"), QString(), QByteArray()},
        {QStringLiteral("CR LF"),
         QStringLiteral("one\r\ntwo\r\nthree\r\n"),
         QString(),
         QByteArray()},
        {QStringLiteral("CR"), QStringLiteral("one\rtwo\rthree\r"), QString(), QByteArray()},
        {QStringLiteral("mixed"),
         QStringLiteral("one\r\ntwo\nthree\rfour\r\nfive"),
         QString(),
         QByteArray()},
        {QStringLiteral("mixed, windows-1251"),
         QString::fromUtf8("один\r\nдва\nтри\rчетыре\r\nпять\n"),
         QStringLiteral("WINDOWS-1251"),
         QByteArray()},
        {QStringLiteral("empty"), QString(), QString(), QByteArray()},
        {QStringLiteral("one byte"), QStringLiteral("x"), QString(), QByteArray()},
        {QStringLiteral("one byte beyond ASCII"), QString(), QString(), QByteArray("\xE9"), false},
    };
}

QString FileName(const QString &prefix, const QString &name)
{
    QString file = prefix + name;
    // A run of other characters becomes one underscore: "same-" with "windows-1251, CR LF" gives
    // "same-windows-1251_CR_LF.txt".
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
    return file + QStringLiteral(".txt");
}

} // namespace

// Holds the fixtures and the result of the shared run. QtTest calls initTestCase before the other
// slots and their data functions, so these may rely on the members it fills, and nothing changes
// m_fixtures afterwards, which keeps the row indexes valid.
class tst_DataSafety : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void tableAsksNothing();
    void unchangedSaveKeepsBytes_data();
    void unchangedSaveKeepsBytes();
    void editedSaveKeepsOtherBytes_data();
    void editedSaveKeepsOtherBytes();

    void damagedFileAsksBeforeSaving_data();
    void damagedFileAsksBeforeSaving();
    void namedPipeIsRefused();
    void reloadDecidesItsOwnEncoding();
    void markBeatsTheRecord();
    void unmappableCharacterIsRefused();

private:
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    SRun Run(const QJsonArray &steps, const QStringList &answers = {});
    void AddRows();

    QTemporaryDir m_dir;
    QList<SFixture> m_fixtures;
    // One run opens, edits and saves the whole table.
    SRun m_table;
    // Index of the "text" step for a fixture's unchanged file; its save is the step right after.
    std::map<QString, int> m_unchangedStep;
    // Index of the save step for a fixture's edited file. A fixture without a second line has no
    // entry here.
    std::map<QString, int> m_editedStep;
};

// The sandbox lives only for this call. A test whose later steps depend on what the program did
// earlier has to pass them all in one call, as markBeatsTheRecord does. The answers are for the
// questions the program is expected to ask, in their order.
SRun tst_DataSafety::Run(const QJsonArray &steps, const QStringList &answers)
{
    AppSandbox box;
    box.useRealDisplay();
    return runSteps(box, steps, answers);
}

void tst_DataSafety::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Skipping in initTestCase skips all tests of the class, including those that do not use the
    // table.
    if (QStandardPaths::findExecutable(QStringLiteral("iconv")).isEmpty())
        QSKIP("iconv makes the fixtures");
    m_fixtures = Fixtures();
    QJsonArray steps;
    for (const SFixture &fixture : m_fixtures) {
        const QByteArray bytes = BytesOf(fixture, fixture.text);
        // A known text that is not empty but yields no bytes means the conversion failed; going on
        // would test an empty file under the wrong name.
        QVERIFY2(!fixture.textKnown || fixture.text.isEmpty() || !bytes.isEmpty(),
                 qPrintable(fixture.name));
        const QString unchanged = path(FileName(QStringLiteral("same-"), fixture.name));
        QVERIFY(writeAll(unchanged, bytes));
        const QString as = QStringLiteral("same ") + fixture.name;
        steps.append(open(unchanged, as));
        // The size before an append is the index of the step about to be added. For the first
        // fixture open is 0, so this stores 1 for "text", and the save is 2 and the close 3. A
        // step put between "text" and "save" would break the + 1 in unchangedSaveKeepsBytes.
        m_unchangedStep[fixture.name] = steps.size();
        steps.append(step(QStringLiteral("text"), {{QStringLiteral("doc"), as}}));
        steps.append(onDoc(QStringLiteral("save"), as));
        steps.append(closeDocs({as}));
        // The edit goes to the start of the second line, so a text without any line end has no
        // place for it.
        if (!fixture.textKnown
            || fixture.text.count(QLatin1Char('\n')) + fixture.text.count(QLatin1Char('\r')) == 0)
            continue;
        const QString edited = path(FileName(QStringLiteral("edited-"), fixture.name));
        // A second copy of the same bytes, so that the edit cannot disturb the file checked for
        // the unchanged save.
        QVERIFY(writeAll(edited, bytes));
        const QString doc = QStringLiteral("edited ") + fixture.name;
        steps.append(open(edited, doc));
        steps.append(step(QStringLiteral("insert"),
                          {{QStringLiteral("doc"), doc},
                           {QStringLiteral("line"), 1},
                           {QStringLiteral("column"), 0},
                           {QStringLiteral("text"), QStringLiteral("X")}}));
        // Stores the index of the save that follows the insert; for the first fixture, with steps
        // 0 to 3 used by the unchanged copy, that is 6.
        m_editedStep[fixture.name] = steps.size();
        steps.append(onDoc(QStringLiteral("save"), doc));
        steps.append(closeDocs({doc}));
    }
    // All fixtures go through one run, so a run that fails here stops the table tests as well.
    m_table = Run(steps);
    QVERIFY(m_table.ok);
    // On the test's display when it has one.
    const QString platform = resultAt(m_table, 0)
                                 .value(QStringLiteral("window"))
                                 .toObject()
                                 .value(QStringLiteral("platform"))
                                 .toString();
    QCOMPARE(platform,
             qEnvironmentVariableIsSet("DISPLAY") ? QStringLiteral("xcb")
                                                  : QStringLiteral("offscreen"));
}

void tst_DataSafety::tableAsksNothing()
{
    // Every file of the table reads and saves exactly: no question, no warning.
    QCOMPARE(messageTexts(m_table), QStringList());
}

void tst_DataSafety::AddRows()
{
    // The row carries only an index; the test function looks the fixture up in m_fixtures.
    QTest::addColumn<int>("index");
    for (int i = 0; i < m_fixtures.size(); ++i)
        QTest::newRow(qPrintable(m_fixtures[i].name)) << i;
}

void tst_DataSafety::unchangedSaveKeepsBytes_data()
{
    AddRows();
}

void tst_DataSafety::unchangedSaveKeepsBytes()
{
    QFETCH(int, index);
    const SFixture &fixture = m_fixtures[index];
    const QString file = path(FileName(QStringLiteral("same-"), fixture.name));
    const QJsonObject shown = resultAt(m_table, m_unchangedStep[fixture.name]);
    QVERIFY2(shown.value(QStringLiteral("found")).toBool(), "not opened");
    if (fixture.textKnown) {
        // Read in an encoding in which the text is the one it was made from.
        QCOMPARE(shown.value(QStringLiteral("text")).toString(), Shown(fixture.text));
    }
    // The save directly follows the "text" step, and 1 is the result of a save that was carried
    // out.
    QCOMPARE(resultAt(m_table, m_unchangedStep[fixture.name] + 1)
                 .value(QStringLiteral("result"))
                 .toInt(),
             1);
    // Compared as spaced hex, so that a failure prints readable byte values. This check also
    // covers the fixture whose text is not known.
    QCOMPARE(readAll(file).toHex(' '), BytesOf(fixture, fixture.text).toHex(' '));
}

void tst_DataSafety::editedSaveKeepsOtherBytes_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < m_fixtures.size(); ++i) {
        // Only fixtures that got an edited copy have an entry. Looking with count leaves the map
        // as it is, where the index operator would add a step 0.
        if (m_editedStep.count(m_fixtures[i].name))
            QTest::newRow(qPrintable(m_fixtures[i].name)) << i;
    }
}

// "X" typed at the start of the second line: the file gains its bytes there, and no
// other byte changes.
void tst_DataSafety::editedSaveKeepsOtherBytes()
{
    QFETCH(int, index);
    const SFixture &fixture = m_fixtures[index];
    const QJsonObject saved = resultAt(m_table, m_editedStep[fixture.name]);
    QCOMPARE(saved.value(QStringLiteral("result")).toInt(), 1);
    // The expected file is the edited text encoded anew with the same mark, so equality shows that
    // the X was written in the file's own encoding and that the mark and the other line ends
    // stayed.
    QCOMPARE(readAll(path(FileName(QStringLiteral("edited-"), fixture.name))).toHex(' '),
             BytesOf(fixture, Edited(fixture.text)).toHex(' '));
}

void tst_DataSafety::damagedFileAsksBeforeSaving_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("written");
    QTest::newRow("Save, No") << "save" << QStringList{QStringLiteral("No")} << false;
    QTest::newRow("Save, Yes") << "save" << QStringList{QStringLiteral("Yes")} << true;
    // Closing a modified document asks twice: first whether to save, answered with Save, and then
    // about the damaged text, where No must also stop the close.
    QTest::newRow("close question, Save, No")
        << "close" << QStringList{QStringLiteral("Save"), QStringLiteral("No")} << false;
    QTest::newRow("Save All, No") << "saveAll" << QStringList{QStringLiteral("No")} << false;
}

// A UTF-8 file with one damaged byte reads as UTF-8; saving it would write U+FFFD in
// its place, so each way of saving asks first, and No leaves the file as it was.
void tst_DataSafety::damagedFileAsksBeforeSaving()
{
    QFETCH(QString, how);
    QFETCH(QStringList, answers);
    QFETCH(bool, written);
    QByteArray bytes = QByteArray(kRussian);
    // The first word is five Cyrillic letters of two bytes each, so offset 10 is the space after
    // it. 0xFF cannot occur in valid UTF-8, and the letters around it stay whole.
    bytes[10] = '\xFF';
    // The row's tag is part of the name, so each row works on a fresh damaged file and not on one
    // that an earlier row has saved.
    const QString file = path(QStringLiteral("damaged-%1.txt")
                                  .arg(QTest::currentDataTag())
                                  .replace(QLatin1Char(' '), QLatin1Char('_')));
    QVERIFY(writeAll(file, bytes));
    QJsonArray steps{open(file, QStringLiteral("d")),
                     setLine(QStringLiteral("d"), 3, QStringLiteral("edited"))};
    // Each branch adds exactly one step, at index 2, which keeps the "state" step at 3 for the
    // check below.
    if (how == QLatin1String("save"))
        steps.append(onDoc(QStringLiteral("save"), QStringLiteral("d")));
    else if (how == QLatin1String("close"))
        steps.append(closeDocs({QStringLiteral("d")}));
    else
        steps.append(menuCommand(QStringLiteral("File"), QStringLiteral("Sav&e All"), true));
    steps.append(step(QStringLiteral("state")));
    const SRun run = Run(steps, answers);
    QVERIFY(run.ok);
    // One bad byte must not push the detection to another encoding: right after opening, the
    // document is still UTF-8.
    QCOMPARE(stateAt(run, 0)
                 .value(QStringLiteral("documents"))
                 .toArray()
                 .at(0)
                 .toObject()
                 .value(QStringLiteral("encoding"))
                 .toString(),
             QStringLiteral("UTF-8"));
    const QString question = QStringLiteral(
        "The file was not read exactly as UTF-8. Saving it may change characters that "
        "could not be read. Save anyway?");
    // Searched for in the list and not compared with the whole of it, because the close row brings
    // its own question as well.
    QVERIFY2(messageTexts(run).contains(question),
             qPrintable(messageTexts(run).join(QLatin1Char('|'))));
    const QJsonArray documents = stateAt(run, 3).value(QStringLiteral("documents")).toArray();
    if (written) {
        // After Yes the file must differ from the damaged bytes and hold the edited line; what
        // replaces the bad byte is not compared here.
        QVERIFY(readAll(file) != bytes);
        QVERIFY(readAll(file).contains("edited"));
    } else {
        QCOMPARE(readAll(file), bytes);
        // Still open and still modified: nothing was lost.
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documents.at(0).toObject().value(QStringLiteral("modified")).toInt(), 1);
    }
}

void tst_DataSafety::namedPipeIsRefused()
{
    // Nobody writes into the pipe: reading it would wait for good.
    const QString pipe = path(QStringLiteral("pipe.txt"));
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    // Opening and dropping are two ways in and both must refuse the pipe, which is why the same
    // message is expected twice below.
    const SRun run
        = Run({open(pipe, QStringLiteral("p")),
               step(QStringLiteral("drop"), {{QStringLiteral("paths"), QJsonArray{pipe}}}),
               step(QStringLiteral("state"))});
    // Checked first: a program stuck on reading the pipe would show up here and not as a wrong
    // message.
    QVERIFY2(run.ok, "the program did not finish");
    QVERIFY(!resultAt(run, 0).value(QStringLiteral("ok")).toBool());
    QCOMPARE(stateTitles(stateAt(run, 2)), QStringList());
    const QString refused
        = QStringLiteral("Cannot open ") + pipe + QStringLiteral(": not a regular file.");
    QCOMPARE(messageTexts(run), (QStringList{refused, refused}));
}

// The encoding of one reload must not become the next one's.
void tst_DataSafety::reloadDecidesItsOwnEncoding()
{
    const QString cyrillic = path(QStringLiteral("reload-1251.txt"));
    const QString unicode = path(QStringLiteral("reload-utf8.txt"));
    QVERIFY(writeAll(cyrillic, Iconv(QString::fromUtf8(kRussian), QStringLiteral("WINDOWS-1251"))));
    QVERIFY(writeAll(unicode, QByteArray(kJapanese)));
    // The order matters: the windows-1251 file is reloaded just before the UTF-8 one, so an
    // encoding left over from the first reload would show in the text of the second and in its
    // saved bytes.
    const SRun run
        = Run({open(cyrillic, QStringLiteral("a")),
               open(unicode, QStringLiteral("b")),
               onDoc(QStringLiteral("reload"), QStringLiteral("a")),
               onDoc(QStringLiteral("reload"), QStringLiteral("b")),
               step(QStringLiteral("text"), {{QStringLiteral("doc"), QStringLiteral("b")}}),
               onDoc(QStringLiteral("save"), QStringLiteral("b"))});
    QVERIFY(run.ok);
    QCOMPARE(resultAt(run, 2).value(QStringLiteral("encoding")).toString(),
             QStringLiteral("windows-1251"));
    QCOMPARE(resultAt(run, 3).value(QStringLiteral("encoding")).toString(),
             QStringLiteral("UTF-8"));
    QCOMPARE(resultAt(run, 4).value(QStringLiteral("text")).toString(),
             QString::fromUtf8(kJapanese));
    QCOMPARE(readAll(unicode), QByteArray(kJapanese));
}

// The recent files remember a file as UTF-8; another program rewrites it as UTF-16LE
// with a mark. The mark decides.
void tst_DataSafety::markBeatsTheRecord()
{
    const QString file = path(QStringLiteral("marked.txt"));
    const QString text = QString::fromUtf8(kRussian);
    QVERIFY(writeAll(file, text.toUtf8()));
    const QByteArray rewritten = kLe16Mark + Iconv(text, QStringLiteral("UTF-16LE"));
    // One run for everything: the file is opened and closed as UTF-8, rewritten on disk while no
    // document holds it, and then opened afresh as "b".
    const SRun run
        = Run({open(file, QStringLiteral("a")),
               closeDocs({QStringLiteral("a")}),
               step(QStringLiteral("writeDisk"),
                    {{QStringLiteral("path"), file},
                     {QStringLiteral("hex"), QString::fromLatin1(rewritten.toHex())}}),
               open(file, QStringLiteral("b")),
               step(QStringLiteral("text"), {{QStringLiteral("doc"), QStringLiteral("b")}}),
               onDoc(QStringLiteral("save"), QStringLiteral("b"))});
    QVERIFY(run.ok);
    QCOMPARE(resultAt(run, 4).value(QStringLiteral("encoding")).toString(),
             QStringLiteral("UTF-16LE"));
    // The mark is not part of the text shown, yet the save must put it back, as the comparison of
    // the bytes checks.
    QCOMPARE(resultAt(run, 4).value(QStringLiteral("text")).toString(), text);
    QCOMPARE(readAll(file).toHex(' '), rewritten.toHex(' '));
}

// A character the file's encoding cannot hold: the save is refused with the reason, the
// file stays as it was and the edit stays in the document.
void tst_DataSafety::unmappableCharacterIsRefused()
{
    const QString file = path(QStringLiteral("unmappable.txt"));
    const QByteArray bytes = Iconv(QString::fromUtf8(kRussian), QStringLiteral("WINDOWS-1251"));
    QVERIFY(writeAll(file, bytes));
    const SRun run = Run({open(file, QStringLiteral("d")),
                          step(QStringLiteral("insert"),
                               {{QStringLiteral("doc"), QStringLiteral("d")},
                                {QStringLiteral("line"), 1},
                                {QStringLiteral("column"), 2},
                                {QStringLiteral("text"), QString::fromUtf8("中")}}),
                          onDoc(QStringLiteral("save"), QStringLiteral("d"))});
    QVERIFY(run.ok);
    // 0 is the result of a save that did not happen, against 1 in the table tests, and the
    // document must still count as modified.
    QCOMPARE(resultAt(run, 2).value(QStringLiteral("result")).toInt(), 0);
    QCOMPARE(resultAt(run, 2).value(QStringLiteral("modified")).toInt(), 1);
    // The whole list is compared, so the refusal has to be the only message, and it has to name
    // the file, the encoding and the code point of the inserted character.
    QCOMPARE(messageTexts(run),
             (QStringList{QLatin1Char('\'') + file
                          + QStringLiteral("' windows-1251 cannot hold the character U+4E2D.")}));
    QCOMPARE(readAll(file), bytes);
}

// This process needs no GUI of its own, since the windows belong to the program it runs.
QTEST_GUILESS_MAIN(tst_DataSafety)
#include "tst_datasafety.moc"
