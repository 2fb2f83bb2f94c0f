// Reloading a document in another encoding (Ctrl+Shift+O, "&File" > "Change encoding")
// and the encoding dialog, in the real program. The probe answers the dialog as the user
// would: it picks an encoding in the list and presses a button. Fixtures are made with
// the system's iconv, which also tells what each encoding decodes to.

#include "App/tests/ProbeRun.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

namespace {

// Compared with contains(), so the label may hold more than this sentence, but the sentence itself
// must match exactly.
const QString kNotice
    = QStringLiteral("Could not detect file encoding. Please, choose the right encoding.");

// Bytes converted by iconv.
QByteArray iconv(const QByteArray &bytes, const QString &from, const QString &to)
{
    // An empty result stands for failure: iconv did not start, or it ended with an error because a
    // byte or letter could not be converted. Callers that build fixtures check for it, since an
    // empty file would prove nothing.
    QProcess process;
    process.start(QStringLiteral("iconv"), {QStringLiteral("-f"), from, QStringLiteral("-t"), to});
    if (!process.waitForStarted())
        return {};
    process.write(bytes);
    // iconv reads until its input ends. Were the channel left open, it would go on waiting and
    // waitForFinished would run into its time limit.
    process.closeWriteChannel();
    process.waitForFinished();
    return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
}

// Gives the expected text without Qt's own codecs, so a mistake in those cannot hide on both sides
// of a comparison. It is empty when iconv fails.
QString decoded(const QByteArray &bytes, const QString &encoding)
{
    return QString::fromUtf8(iconv(bytes, encoding, QStringLiteral("UTF-8")));
}

// Lines 0..3; line 2 holds Cyrillic words.
const char kCyrillic[] = "<?php\n"
                         "// greeting\n"
                         "echo 'Привет, мир! Съешь же ещё этих мягких французских булок';\n"
                         "?>\n";
const char kCyrillicLine[] = "echo 'Привет, мир! Съешь же ещё этих мягких французских булок';";

// The result of this step says in "handled" whether the program took the key.
QJsonObject keys(const QString &sequence)
{
    return step(QStringLiteral("keys"), {{QStringLiteral("keys"), sequence}});
}

// Naming the encoding lets a test start from a misread file on purpose, such as windows-1251 bytes
// opened as windows-1252.
QJsonObject openIn(const QString &path, const QString &as, const QString &encoding)
{
    QJsonObject opened = open(path, as);
    opened[QStringLiteral("encoding")] = encoding;
    return opened;
}

// The result serves twice: caretAt reads the position from it, and stateAt reads the open
// documents as they were at that step.
QJsonObject caretOf(const QString &path)
{
    return step(QStringLiteral("caret"), {{QStringLiteral("path"), path}});
}

// Its result holds the text of the active document, the window's status labels and, through
// stateAt, the list of documents.
QJsonObject active()
{
    return step(QStringLiteral("active"));
}

// One answer to the dialog: the encoding to pick ("" picks none) and the button.
QJsonObject pick(const QString &encoding, const QString &button = QStringLiteral("ok"))
{
    // Without "choose" the dialog keeps the encoding it came up with, which is how a test learns
    // what the program offers by itself.
    QJsonObject answer{{QStringLiteral("button"), button}};
    if (!encoding.isEmpty())
        answer[QStringLiteral("choose")] = encoding;
    return answer;
}

// Goes to runSteps as its last argument. The answers are a list in the order the dialogs come up,
// and a test that expects two dialogs has to give two.
QJsonObject dialogs(const QJsonArray &answers)
{
    return QJsonObject{{QStringLiteral("dialogs"), answers}};
}

// The dialogs that came up during the run, in order; an empty array when there were none.
QJsonArray dialogsOf(const SRun &run)
{
    return run.docs.value(QStringLiteral("dialogs")).toArray();
}

// Titles are compared whole, and a document opened from a file has its full path as title. An
// unknown title gives an empty object, whose "modified" reads as 0, so callers also check a value
// that cannot be empty, such as the encoding.
QJsonObject documentOf(const QJsonObject &state, const QString &title)
{
    for (const QJsonValue &document : state.value(QStringLiteral("documents")).toArray()) {
        if (document.toObject().value(QStringLiteral("title")).toString() == title)
            return document.toObject();
    }
    return {};
}

// Reads the configuration the program left behind, so it belongs after the run. A key that was
// never written gives an empty string, which toInt() turns into 0; the cancel tests count on that.
QString settingsValue(AppSandbox &box, const QString &key)
{
    QSettings settings(box.configFile(), QSettings::NativeFormat);
    return settings.value(key).toString();
}

// The text of a preview as its lines, without the empty one after the last line end.
QStringList previewLines(const QString &text)
{
    // "a\nb\n" splits into "a", "b" and an empty part, which is dropped to leave 2 lines. Just one
    // such part goes, so a blank line at the end of the text still counts.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// With a limit of 0 the program keeps no record of closed files, so nothing but the command itself
// can bring back a caret or a remote location.
const QByteArray kNoRecentFiles("[Variables]\nte_maxrecfilessize=INT:0\n");

// With the settings config, file opened as windows-1252 with the caret at caret is
// reloaded through Ctrl+Shift+O in encoding. Steps: 0 open, 1 caret, 2 wait, 3 keys,
// 4 the active document's text, 5 its caret.
SRun reload(AppSandbox &box,
            const QByteArray &config,
            const QString &file,
            QPoint caret,
            const QString &encoding)
{
    // The file has to be in place before the program starts. An empty config writes none and
    // leaves the program to its defaults.
    if (!config.isEmpty())
        box.writeFile(QStringLiteral("config/Tessel/TesselIDE.conf"), config);
    // A QPoint holds the column in x and the line in y, while setCaret takes the line first, hence
    // the swapped order.
    return runSteps(box,
                    {openIn(file, QStringLiteral("a"), QStringLiteral("windows-1252")),
                     setCaret(QStringLiteral("a"), caret.y(), caret.x()),
                     waitMs(300),
                     keys(QStringLiteral("Ctrl+Shift+O")),
                     active(),
                     caretOf(file)},
                    {},
                    dialogs({pick(encoding)}));
}

} // namespace

// Each run gets a sandbox with its own settings, so a remembered encoding or dialog size cannot
// leak from one test into the next. Test files lie in a folder for each test, and for each data
// row where there are rows, as some runs change or remove them. Results are addressed by step
// number: a step put in the middle shifts the numbers after it.
class tst_ChangeEncoding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void menuEntry();
    void reloadFixesMisreadFile_data();
    void reloadFixesMisreadFile();
    void cancelChangesNothing();
    void modifiedDocumentAsksFirst_data();
    void modifiedDocumentAsksFirst();
    void caretClampedToNewText_data();
    void caretClampedToNewText();
    void remoteLocationKept();
    void documentWithoutFileStaysOpen_data();
    void documentWithoutFileStaysOpen();
    void reopeningRefusedLeavesOthersAlone();
    void dialogSize_data();
    void dialogSize();
    void previewShowsFirstLines();
    void noticeWhenLoadingAsks_data();
    void noticeWhenLoadingAsks();
    void noticeWithoutAnswererTakesTheGuess();
    void detectedFilesOpenWithoutAsking();
    void bytesOfNoEncodingAsk();

private:
    // Gives the path of the written file, or an empty string when writing failed.
    QString write(const QString &name, const QByteArray &bytes);

    QTemporaryDir m_dir;
    // kCyrillic as windows-1251 bytes, made once in initTestCase and shared as the usual misread
    // file. Tests write copies of it and leave it as it is.
    QByteArray m_cp1251;
};

void tst_ChangeEncoding::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_cp1251 = iconv(kCyrillic, QStringLiteral("UTF-8"), QStringLiteral("CP1251"));
    QVERIFY2(!m_cp1251.isEmpty(), "iconv is needed for the fixtures");
    // In UTF-8 a Cyrillic letter takes two bytes and in windows-1251 one, so a real conversion
    // must come out shorter. The 1 taken off is the zero that ends the literal.
    QVERIFY(m_cp1251.size() < int(sizeof(kCyrillic)) - 1);
}

// Names may contain folders that do not exist yet, such as menu/a.txt in the fresh directory.
QString tst_ChangeEncoding::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.path() + QLatin1Char('/') + name;
    return writeAll(path, bytes) ? path : QString();
}

void tst_ChangeEncoding::menuEntry()
{
    const QString file = write(QStringLiteral("menu/a.txt"), "a\n");
    // The entry is meant to be enabled here because a document is open; the second run below is
    // the opposite case.
    const SRun run = runSteps({open(file, QStringLiteral("a")), waitMs(300)});
    QVERIFY(run.ok);
    // The menus are dumped as the run ends, with the document open.
    const QJsonArray items
        = entry(run.probe.value(QStringLiteral("menus")).toArray(), QStringLiteral("&File"))
              .value(QStringLiteral("items"))
              .toArray();
    const QJsonObject change = entry(items, QStringLiteral("Change encoding"));
    QCOMPARE(change.value(QStringLiteral("shortcut")).toString(), QStringLiteral("Ctrl+Shift+O"));
    QVERIFY(change.value(QStringLiteral("enabled")).toBool());
    QCOMPARE(titles(items).indexOf(QStringLiteral("Change encoding")),
             titles(items).indexOf(QStringLiteral("Save &As...")) + 1);

    // Without documents the key does nothing.
    const SRun empty = runSteps({waitMs(300), keys(QStringLiteral("Ctrl+Shift+O"))});
    // Step 1 is the key, after the wait. Both checks are needed: the key must not be taken, and no
    // dialog may have come up.
    QVERIFY(empty.ok);
    QVERIFY(!resultAt(empty, 1).value(QStringLiteral("handled")).toBool());
    QVERIFY(dialogsOf(empty).isEmpty());
}

// The rows differ in whether the program may remember closed files. The caret has to come back in
// both.
void tst_ChangeEncoding::reloadFixesMisreadFile_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::newRow("recent files kept") << QByteArray();
    // Nothing of the closed view is remembered: the command itself puts the caret back.
    QTest::newRow("no recent files") << kNoRecentFiles;
}

void tst_ChangeEncoding::reloadFixesMisreadFile()
{
    QFETCH(QByteArray, config);
    const QString file
        = write(QStringLiteral("reload/%1/greeting.php").arg(QTest::currentDataTag()), m_cp1251);
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = reload(box, config, file, QPoint(17, 2), QStringLiteral("windows-1251"));
    QVERIFY(run.ok);
    QVERIFY(resultAt(run, 3).value(QStringLiteral("handled")).toBool());

    const QJsonArray shown = dialogsOf(run);
    // The size is checked before at(0) is used, so a missing dialog fails here and not on an empty
    // array.
    QCOMPARE(shown.size(), 1);
    const QJsonObject dialog = shown.at(0).toObject();
    QCOMPARE(dialog.value(QStringLiteral("class")).toString(), QStringLiteral("CChangeEncDlg"));
    QCOMPARE(dialog.value(QStringLiteral("title")).toString(), QStringLiteral("Select encoding"));
    QVERIFY(dialog.value(QStringLiteral("modal")).toBool());
    QCOMPARE(strings(dialog.value(QStringLiteral("buttons"))), (QStringList{"&OK", "&Cancel"}));
    QCOMPARE(strings(dialog.value(QStringLiteral("labels"))), QStringList{"Encoding:"});
    // The list starts on the encoding the document has now, not on a fresh guess.
    QCOMPARE(dialog.value(QStringLiteral("selected")).toString(), QStringLiteral("windows-1252"));
    QVERIFY(dialog.value(QStringLiteral("count")).toInt() > 20);
    // The preview follows the list: the file as each encoding reads it.
    QCOMPARE(dialog.value(QStringLiteral("text")).toString(),
             decoded(m_cp1251, QStringLiteral("CP1252")));
    // "text" is the preview as the dialog came up and "textAfter" the one after the pick. The
    // first can be checked with iconv because the Cyrillic letters used here lie at B8 and C0 to
    // FF, which windows-1252 defines too; a byte it leaves undefined, such as 81, would make iconv
    // fail.
    QCOMPARE(dialog.value(QStringLiteral("textAfter")).toString(), QString::fromUtf8(kCyrillic));

    const QJsonObject document = documentOf(stateAt(run, 5), file);
    QCOMPARE(document.value(QStringLiteral("encoding")).toString(), QStringLiteral("windows-1251"));
    QCOMPARE(document.value(QStringLiteral("modified")).toInt(), 0);
    QCOMPARE(
        resultAt(run, 4).value(QStringLiteral("text")).toString().split(QLatin1Char('\n')).value(2),
        QString::fromUtf8(kCyrillicLine));
    // In the row without recent files this can hold only if the command carried the caret over
    // itself.
    QCOMPARE(caretAt(run, 5), QPoint(17, 2));
    QVERIFY(run.messages.isEmpty());
    // Nothing was written: the file is the same bytes.
    QCOMPARE(readAll(file), m_cp1251);
    // The setting holds the MIB number of the codec, 2251 for windows-1251. noticeWhenLoadingAsks
    // compares the same setting with mibEnum().
    QCOMPARE(settingsValue(box, QStringLiteral("RFiles/LastEncoding")), QStringLiteral("2251"));
}

void tst_ChangeEncoding::cancelChangesNothing()
{
    const QString file = write(QStringLiteral("cancel/greeting.php"), m_cp1251);
    AppSandbox box;
    QVERIFY(box.isValid());
    // This goes through the menu entry, where the other tests press the key, so both ways to the
    // dialog are covered. The pick is made before the cancel, to show that a selection alone has
    // no effect.
    const SRun run
        = runSteps(box,
                   {openIn(file, QStringLiteral("a"), QStringLiteral("windows-1252")),
                    setCaret(QStringLiteral("a"), 1, 4),
                    waitMs(300),
                    menuCommand(QStringLiteral("File"), QStringLiteral("Change encoding")),
                    caretOf(file)},
                   {},
                   dialogs({pick(QStringLiteral("windows-1251"), QStringLiteral("cancel"))}));
    QVERIFY(run.ok);
    QVERIFY(resultAt(run, 3).value(QStringLiteral("enabled")).toBool());
    QCOMPARE(dialogsOf(run).size(), 1);
    QCOMPARE(documentOf(stateAt(run, 4), file).value(QStringLiteral("encoding")).toString(),
             QStringLiteral("windows-1252"));
    QCOMPARE(caretAt(run, 4), QPoint(4, 1));
    // The key was never written, which reads as 0: only a confirmed choice is remembered.
    QCOMPARE(settingsValue(box, QStringLiteral("RFiles/LastEncoding")).toInt(), 0);
}

void tst_ChangeEncoding::modifiedDocumentAsksFirst_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QByteArray>("onDisk");

    // The new first line followed by the old bytes from the first line end on. The Cyrillic bytes
    // after it must come back unchanged although the document showed them misread.
    const QByteArray saved = QByteArray("<?php // changed") + m_cp1251.mid(m_cp1251.indexOf('\n'));
    QTest::newRow("cancel keeps it") << QStringLiteral("Cancel") << QStringLiteral("windows-1252")
                                     << true << QStringLiteral("<?php // changed") << m_cp1251;
    QTest::newRow("discard reloads") << QStringLiteral("Discard") << QStringLiteral("windows-1251")
                                     << false << QStringLiteral("<?php") << m_cp1251;
    // Saved in the encoding it was read in, so the other bytes stay as they were.
    QTest::newRow("save then reload") << QStringLiteral("Save") << QStringLiteral("windows-1251")
                                      << false << QStringLiteral("<?php // changed") << saved;
}

// Each row gives the answer to the save question and what must follow from it, in the document and
// on disk. The encoding picked in the dialog is the same in all rows.
void tst_ChangeEncoding::modifiedDocumentAsksFirst()
{
    QFETCH(QString, answer);
    QFETCH(QString, encoding);
    QFETCH(bool, modified);
    QFETCH(QString, firstLine);
    QFETCH(QByteArray, onDisk);
    const QString file
        = write(QStringLiteral("modified/%1/greeting.php").arg(QTest::currentDataTag()), m_cp1251);
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = runSteps(box,
                              {openIn(file, QStringLiteral("a"), QStringLiteral("windows-1252")),
                               setLine(QStringLiteral("a"), 0, QStringLiteral("<?php // changed")),
                               waitMs(300),
                               keys(QStringLiteral("Ctrl+Shift+O")),
                               active()},
                              {answer},
                              dialogs({pick(QStringLiteral("windows-1251"))}));
    QVERIFY(run.ok);
    QCOMPARE(messageTexts(run), QStringList{QStringLiteral("Save changes to greeting.php?")});
    const QJsonObject document = documentOf(stateAt(run, 4), file);
    QCOMPARE(document.value(QStringLiteral("encoding")).toString(), encoding);
    // The report gives a number, of which only zero or not zero matters here.
    QCOMPARE(document.value(QStringLiteral("modified")).toInt() != 0, modified);
    const QStringList lines
        = resultAt(run, 4).value(QStringLiteral("text")).toString().split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), firstLine);
    if (encoding == QLatin1String("windows-1251"))
        QCOMPARE(lines.value(2), QString::fromUtf8(kCyrillicLine));
    QCOMPARE(readAll(file), onDisk);
    // The choice is remembered even when the reload was refused.
    QCOMPARE(settingsValue(box, QStringLiteral("RFiles/LastEncoding")), QStringLiteral("2251"));
}

void tst_ChangeEncoding::caretClampedToNewText_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QPoint>("before");
    QTest::addColumn<QPoint>("after");

    // Read as windows-1252, each Cyrillic letter of the UTF-8 file is two characters.
    const int bytes = QByteArray(kCyrillicLine).size();
    // The line has 63 characters, 45 of them Cyrillic, so it takes 63 + 45 = 108 bytes. The caret
    // starts at column 108, the end of the misread line, and has to come back at 63, the end of
    // the line read properly.
    const int letters = QString::fromUtf8(kCyrillicLine).size();
    QTest::newRow("column past the line, recent files kept")
        << QByteArray() << QStringLiteral("UTF-8") << QPoint(bytes, 2) << QPoint(letters, 2);
    // The same move without a record of closed files, so the command has to limit the column by
    // itself.
    QTest::newRow("column past the line, no recent files")
        << kNoRecentFiles << QStringLiteral("UTF-8") << QPoint(bytes, 2) << QPoint(letters, 2);
    // As UTF-16 the bytes pair up and the line ends vanish: one line is left.
    QTest::newRow("line past the text")
        << kNoRecentFiles << QStringLiteral("UTF-16LE") << QPoint(2, 3) << QPoint(2, 0);
}

void tst_ChangeEncoding::caretClampedToNewText()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, encoding);
    QFETCH(QPoint, before);
    QFETCH(QPoint, after);
    const QString file
        = write(QStringLiteral("clamp/%1/greeting.php").arg(QTest::currentDataTag()), kCyrillic);
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = reload(box, config, file, before, encoding);
    QVERIFY(run.ok);
    // Makes sure the caret really stood there before the reload; had it been limited already, the
    // test would show nothing.
    QCOMPARE(caretAt(run, 1), before);
    QCOMPARE(documentOf(stateAt(run, 5), file).value(QStringLiteral("encoding")).toString(),
             encoding);
    const QStringList lines
        = resultAt(run, 4).value(QStringLiteral("text")).toString().split(QLatin1Char('\n'));
    // Checks the data row itself: the expected caret must lie inside the new text.
    QVERIFY(lines.size() > after.y() && lines.at(after.y()).size() >= after.x());
    QCOMPARE(lines.size() > before.y(), after.y() == before.y());
    QCOMPARE(caretAt(run, 5), after);
}

void tst_ChangeEncoding::remoteLocationKept()
{
    const QString file = write(QStringLiteral("remote/greeting.php"), m_cp1251);
    // The address is only attached to the document. The text is read from the local file, both
    // times.
    const QString remote = QStringLiteral("ftp://example.org/www/greeting.php");
    AppSandbox box;
    QVERIFY(box.isValid());
    // No recent-files record could bring it back: the command keeps it itself.
    box.writeFile(QStringLiteral("config/Tessel/TesselIDE.conf"), kNoRecentFiles);
    const SRun run = runSteps(
        box,
        {openIn(file, QStringLiteral("a"), QStringLiteral("windows-1252")),
         step(QStringLiteral("setRemote"),
              {{QStringLiteral("doc"), QStringLiteral("a")}, {QStringLiteral("remote"), remote}}),
         waitMs(300),
         keys(QStringLiteral("Ctrl+Shift+O")),
         step(QStringLiteral("state"))},
        {},
        dialogs({pick(QStringLiteral("windows-1251"))}));
    QVERIFY(run.ok);
    // The document is still found under its local path, so its title does not change with the
    // remote location.
    const QJsonObject document = documentOf(stateAt(run, 4), file);
    QCOMPARE(document.value(QStringLiteral("encoding")).toString(), QStringLiteral("windows-1251"));
    QCOMPARE(document.value(QStringLiteral("remote")).toString(), remote);
}

void tst_ChangeEncoding::documentWithoutFileStaysOpen_data()
{
    // The two ways a document can lack a file to read again: it never had one, or the file was
    // deleted while it was open.
    QTest::addColumn<bool>("untitled");
    QTest::newRow("untitled") << true;
    QTest::newRow("file removed") << false;
}

// Nothing could be read again: the document is neither closed nor asked about, whatever
// the user would answer to a question about its changes.
void tst_ChangeEncoding::documentWithoutFileStaysOpen()
{
    QFETCH(bool, untitled);
    const QString file
        = write(QStringLiteral("gone/%1/greeting.php").arg(QTest::currentDataTag()), m_cp1251);
    // The untitled one holds typed text; the other only what its vanished file held.
    const QJsonArray steps
        = untitled
              ? QJsonArray{step(QStringLiteral("new"),
                                {{QStringLiteral("as"), QStringLiteral("a")}}),
                           setLine(QStringLiteral("a"), 0, QStringLiteral("typed"))}
              : QJsonArray{openIn(file, QStringLiteral("a"), QStringLiteral("windows-1252")),
                           step(QStringLiteral("removeFile"), {{QStringLiteral("path"), file}})};
    const QString firstLine = untitled ? QStringLiteral("typed") : QStringLiteral("<?php");
    AppSandbox box;
    QVERIFY(box.isValid());
    // "Discard" and an encoding are on offer although neither should be asked for. If the program
    // did ask, it would go on and lose the text, and the checks below would see it.
    const SRun run = runSteps(
        box,
        {steps.at(0), steps.at(1), waitMs(300), keys(QStringLiteral("Ctrl+Shift+O")), active()},
        {QStringLiteral("Discard")},
        dialogs({pick(QStringLiteral("windows-1251"))}));
    QVERIFY(run.ok);
    // Unlike the case without documents in menuEntry, the key is taken here; it just leads to
    // nothing.
    QVERIFY(resultAt(run, 3).value(QStringLiteral("handled")).toBool());
    QCOMPARE(stateTitles(stateAt(run, 4)).size(), 1);
    QCOMPARE(
        resultAt(run, 4).value(QStringLiteral("text")).toString().split(QLatin1Char('\n')).value(0),
        firstLine);
    // Neither a dialog nor a message may have come up. Either would mean the program started on a
    // reload it cannot finish.
    QVERIFY(dialogsOf(run).isEmpty());
    QVERIFY(run.messages.isEmpty());
}

// A file over the large-file limit asks before it is read again; refused, it stays
// closed, and the caret of the document that becomes active is not touched.
void tst_ChangeEncoding::reopeningRefusedLeavesOthersAlone()
{
    const QString other = write(QStringLiteral("large/other.txt"), "first\nsecond line\n");
    // Lines are added until the size first passes 2,000,000 bytes: 27,028 lines of 74 bytes make
    // 2,000,072.
    QByteArray text;
    while (text.size() <= 2000000)
        text += "a line of text that is long enough to fill the file up quickly 0123456789\n";
    const QString large = write(QStringLiteral("large/large.txt"), text);
    AppSandbox box;
    QVERIFY(box.isValid());
    // The first answer lets the large file open at the start, and the second refuses it when it is
    // read again after the dialog.
    const SRun run = runSteps(box,
                              {open(other, QStringLiteral("b")),
                               setCaret(QStringLiteral("b"), 1, 3),
                               openIn(large, QStringLiteral("a"), QStringLiteral("windows-1252")),
                               setCaret(QStringLiteral("a"), 5, 9),
                               waitMs(300),
                               keys(QStringLiteral("Ctrl+Shift+O")),
                               caretOf(other)},
                              {QStringLiteral("Yes"), QStringLiteral("No")},
                              dialogs({pick(QStringLiteral("windows-1251"))}));
    QVERIFY(run.ok);
    QCOMPARE(run.messages.size(), 2);
    QCOMPARE(dialogsOf(run).size(), 1);
    // The large file was already closed when its reopening was refused, so the small one is the
    // only document left.
    QCOMPARE(stateTitles(stateAt(run, 6)), QStringList{other});
    QCOMPARE(caretAt(run, 6), QPoint(3, 1));
}

void tst_ChangeEncoding::dialogSize_data()
{
    QTest::addColumn<QString>("dpi");
    QTest::addColumn<QSize>("first");
    // The second row is the first one times 1.5: 400 by 600 becomes 600 by 900, as 144 is 1.5
    // times 96.
    QTest::newRow("scale 1") << QStringLiteral("96") << QSize(400, 600);
    QTest::newRow("scale 1.5") << QStringLiteral("144") << QSize(600, 900);
}

void tst_ChangeEncoding::dialogSize()
{
    QFETCH(QString, dpi);
    QFETCH(QSize, first);
    const QString file = write(QStringLiteral("size/%1/a.txt").arg(QTest::currentDataTag()), "a\n");
    AppSandbox box;
    QVERIFY(box.isValid());
    // runSteps takes no environment and this test needs one for the screen scale, so the probe
    // plugin and its script are set up by hand.
    box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    // Both numbers divide by 1.5 without a remainder, to 340 and 314. The size therefore survives
    // being stored without the scale and multiplied again, and the second dialog can be compared
    // exactly.
    const QJsonObject resized{{QStringLiteral("resize"), QJsonArray{510, 471}}};
    const QJsonArray steps{open(file, QStringLiteral("a")),
                           waitMs(300),
                           keys(QStringLiteral("Ctrl+Shift+O")),
                           keys(QStringLiteral("Ctrl+Shift+O"))};
    QProcessEnvironment env;
    // Qt takes its logical resolution from this variable, with 96 as scale 1.
    env.insert(QStringLiteral("QT_FONT_DPI"), dpi);
    // The first dialog is resized and the second is left alone, so the second shows the size the
    // program remembered.
    setProbeScript(env, probeScript(steps, {}, dialogs({resized, QJsonObject()})));
    const AppSandbox::Run run = box.run({}, env);
    QCOMPARE(run.exitCode, 0);
    const QJsonArray shown = run.probe.value(QStringLiteral("docs"))
                                 .toObject()
                                 .value(QStringLiteral("dialogs"))
                                 .toArray();
    QCOMPARE(shown.size(), 2);
    const auto sizeOf = [](const QJsonValue &dialog) {
        return QSize(dialog.toObject().value(QStringLiteral("width")).toInt(),
                     dialog.toObject().value(QStringLiteral("height")).toInt());
    };
    QCOMPARE(sizeOf(shown.at(0)), first);
    QCOMPARE(sizeOf(shown.at(1)), QSize(510, 471));
    // Stored without the scale, so that it survives a change of the screen.
    const double scale = dpi.toDouble() / 96.0;
    // At 144 dpi the scale is 1.5, so 510 is stored as 340 and 471 as 314. At 96 dpi the stored
    // numbers are the same as on screen.
    QCOMPARE(settingsValue(box, QStringLiteral("Dialogs/ChangeEnc/dlgwidth")).toInt(),
             int(510 / scale));
    QCOMPARE(settingsValue(box, QStringLiteral("Dialogs/ChangeEnc/dlgheight")).toInt(),
             int(471 / scale));
}

void tst_ChangeEncoding::previewShowsFirstLines()
{
    QByteArray text;
    // 500 lines are far more than the preview shows, and the number in each line makes a missing
    // or shifted one visible.
    for (int line = 0; line < 500; ++line)
        text += QStringLiteral("строка %1\n").arg(line).toUtf8();
    const QByteArray bytes = iconv(text, QStringLiteral("UTF-8"), QStringLiteral("CP1251"));
    const QString file = write(QStringLiteral("long/long.txt"), bytes);
    // Cancelled, because only the preview matters here; the document need not be reloaded.
    QJsonObject answer = pick(QStringLiteral("windows-1251"), QStringLiteral("cancel"));
    answer[QStringLiteral("scroll")] = 40;
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = runSteps(box,
                              {openIn(file, QStringLiteral("a"), QStringLiteral("KOI8-R")),
                               waitMs(300),
                               keys(QStringLiteral("Ctrl+Shift+O"))},
                              {},
                              dialogs({answer}));
    QVERIFY(run.ok);
    QCOMPARE(dialogsOf(run).size(), 1);
    const QJsonObject dialog = dialogsOf(run).at(0).toObject();
    const QStringList before = previewLines(dialog.value(QStringLiteral("text")).toString());
    const QStringList after = previewLines(dialog.value(QStringLiteral("textAfter")).toString());
    // The preview holds 101 lines, 0 to 100, of the 500. Both encodings use one byte for each
    // character and share the line end, so the cut falls at the same line in each.
    const QStringList expected = previewLines(QString::fromUtf8(text)).mid(0, 101);
    QCOMPARE(after, expected);
    QCOMPARE(before, previewLines(decoded(bytes, QStringLiteral("KOI8-R"))).mid(0, 101));
    // Switching the encoding keeps the place the user scrolled to.
    QCOMPARE(dialog.value(QStringLiteral("scrolled")).toInt(), 40);
    // A preview that was filled anew without care for the position would be back at the top, with
    // 0 here.
    QCOMPARE(dialog.value(QStringLiteral("scrollAfter")).toInt(), 40);
}

void tst_ChangeEncoding::noticeWhenLoadingAsks_data()
{
    // The same encoding under two names: the one in the program's list, and the one iconv knows.
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("iconvName");
    QTest::newRow("windows-1251 chosen")
        << QStringLiteral("windows-1251") << QStringLiteral("CP1251");
    // KOI8-R is the wrong choice for these bytes, on purpose: what the user picks has to be taken,
    // even if the text is then garbled.
    QTest::newRow("KOI8-R chosen") << QStringLiteral("KOI8-R") << QStringLiteral("KOI8-R");
}

// The default encoding is UTF-8, which these bytes are not, and the detector's guess reads
// a control character in them: loading them asks.
void tst_ChangeEncoding::noticeWhenLoadingAsks()
{
    QFETCH(QString, choice);
    QFETCH(QString, iconvName);
    // The control character is what makes the program ask. detectedFilesOpenWithoutAsking opens
    // similar Russian text without it, and no dialog comes up there.
    QByteArray text("\x01");
    for (int line = 0; line < 300; ++line)
        text
            += QStringLiteral("Съешь же ещё этих мягких французских булок %1\n").arg(line).toUtf8();
    const QByteArray bytes = iconv(text, QStringLiteral("UTF-8"), QStringLiteral("CP1251"));
    const QString file
        = write(QStringLiteral("notice/%1/long.txt").arg(QTest::currentDataTag()), bytes);
    AppSandbox box;
    QVERIFY(box.isValid());
    // The dialog comes up while step 0 is still opening the file, so step 1 already sees the
    // document in the chosen encoding.
    const SRun run
        = runSteps(box, {open(file, QStringLiteral("a")), active()}, {}, dialogs({pick(choice)}));
    QVERIFY(run.ok);
    QCOMPARE(dialogsOf(run).size(), 1);
    const QJsonObject dialog = dialogsOf(run).at(0).toObject();
    QCOMPARE(dialog.value(QStringLiteral("title")).toString(), QStringLiteral("Select encoding"));
    const QStringList labels = strings(dialog.value(QStringLiteral("labels")));
    QCOMPARE(labels.size(), 2);
    QVERIFY2(labels.at(0).contains(kNotice), qPrintable(labels.at(0)));
    QCOMPARE(labels.at(1), QStringLiteral("Encoding:"));
    // There is no Cancel here, unlike in the dialog opened by the command, which has both buttons.
    QCOMPARE(strings(dialog.value(QStringLiteral("buttons"))), QStringList{"&OK"});
    // The whole text, not only its first lines.
    const QString expected = decoded(bytes, iconvName);
    QCOMPARE(dialog.value(QStringLiteral("textAfter")).toString(), expected);
    // The text has to be longer than the 101 lines of the other preview, or the comparison above
    // could not tell a whole text from a cut one.
    QCOMPARE(previewLines(expected).size(), 300);

    const QJsonObject document = documentOf(stateAt(run, 1), file);
    QCOMPARE(document.value(QStringLiteral("encoding")).toString(), choice);
    QCOMPARE(resultAt(run, 1).value(QStringLiteral("text")).toString(), expected);
    QCOMPARE(readAll(file), bytes);
    // The choice made while loading is remembered in the same setting as one made through the
    // command.
    QCOMPARE(settingsValue(box, QStringLiteral("RFiles/LastEncoding")).toInt(),
             QTextCodec::codecForName(choice.toLatin1())->mibEnum());
}

// Without anybody to answer (a file opened before the probe answers dialogs), loading
// neither blocks nor asks: the guess stands. Left unanswered, the dialog keeps the
// guess it started with. The control character makes the guess one to ask about.
void tst_ChangeEncoding::noticeWithoutAnswererTakesTheGuess()
{
    const QString file = write(QStringLiteral("guess/greeting.php"), m_cp1251 + "// \x01\n");
    AppSandbox box;
    QVERIFY(box.isValid());
    // The answer is there but must not be used. If the early file did bring up a dialog, it would
    // appear in the list checked below.
    QJsonObject more = dialogs({pick(QStringLiteral("KOI8-R"))});
    more[QStringLiteral("early")] = QJsonArray{file};
    const SRun early = runSteps(box, {step(QStringLiteral("state"))}, {}, more);
    QVERIFY(early.ok);
    QVERIFY(dialogsOf(early).isEmpty());
    const QJsonObject guessed = documentOf(stateAt(early, 0), file);
    // Asked for before the encodings are compared, since a document that failed to open would only
    // give an empty string there.
    QVERIFY(!guessed.isEmpty());

    AppSandbox second;
    QVERIFY(second.isValid());
    // A second sandbox, so that nothing the first run stored can steer the guess in this one.
    const SRun run = runSteps(second,
                              {open(file, QStringLiteral("a"))},
                              {},
                              dialogs({pick(QString(), QStringLiteral("cancel"))}));
    QVERIFY(run.ok);
    QCOMPARE(dialogsOf(run).size(), 1);
    const QString offered
        = dialogsOf(run).at(0).toObject().value(QStringLiteral("selected")).toString();
    // Cancelling keeps the document open in the encoding the dialog had selected.
    QCOMPARE(documentOf(stateAt(run, 0), file).value(QStringLiteral("encoding")).toString(),
             offered);
    // Both runs must come to the same guess, whether or not there was somebody to answer.
    QCOMPARE(guessed.value(QStringLiteral("encoding")).toString(), offered);
    QCOMPARE(settingsValue(second, QStringLiteral("RFiles/LastEncoding")).toInt(), 0);
}

// Files whose encoding the detector tells from their bytes open without a question, in
// one line and in a long text: the text is what iconv reads from the bytes, the status
// bar names the encoding, and saving the file writes the same bytes back.
void tst_ChangeEncoding::detectedFilesOpenWithoutAsking()
{
    const QString russian = QString::fromUtf8("Съешь же ещё этих мягких французских булок, да выпей чаю.\n");
    const QString japanese = QString::fromUtf8("この文章は日本語の文字コードを判定するための試験用の文です。\n");
    const QString korean = QString::fromUtf8("다람쥐 헌 쳇바퀴에 타고파. 한국어 문장을 써 봅니다.\n");
    const QString chinese = QString::fromUtf8("我能吞下玻璃而不伤身体。这是一个中文句子。\n");
    const QString german = QString::fromUtf8("Grüße aus Köln: Ärger über Öl und Süßes.\n");
    // The euro sign is in ISO-8859-15 but not in ISO-8859-1, so this sample cannot be stored in
    // the latter.
    const QString french = QString::fromUtf8("Le prix est de 15 € pour la pièce, ça fait très cher à l'été.\n");
    const struct {
        const char *name;
        QString text;
        const char *iconvName;
    } samples[] = {{"cp1251", russian, "CP1251"},   {"koi8r", russian, "KOI8-R"},
                   {"sjis", japanese, "SHIFT_JIS"}, {"eucjp", japanese, "EUC-JP"},
                   {"euckr", korean, "EUC-KR"},     {"gb18030", chinese, "GB18030"},
                   {"latin1", german, "ISO-8859-1"}, {"latin9", french, "ISO-8859-15"},
                   {"utf16", german, "UTF-16"}};
    // The name is also the handle under which the save step finds the document, so it must differ
    // for each file: the sample's name with the number of lines, as in koi8r-300.
    struct SFile {
        QString path;
        QString name;
        QByteArray bytes;
        QString text;
    };
    std::vector<SFile> files;
    QJsonArray steps;
    // Two days back, so that a save during the test stands out clearly from the time set here.
    const QDateTime old = QDateTime::currentDateTime().addDays(-2);
    for (const auto &sample : samples) {
        for (const int lines : {1, 300}) {
            // Even lines begin with their number and odd ones do not: "0 " and the sample, then
            // the sample alone, then "2 " and the sample. The long text is thus not one line
            // repeated.
            QByteArray text;
            for (int line = 0; line < lines; ++line)
                text += (line % 2 ? sample.text : QString::number(line) + QLatin1Char(' ') + sample.text).toUtf8();
            SFile file;
            file.name = QStringLiteral("%1-%2").arg(QLatin1String(sample.name)).arg(lines);
            file.bytes = iconv(text, QStringLiteral("UTF-8"), QLatin1String(sample.iconvName));
            QVERIFY2(!file.bytes.isEmpty(), sample.iconvName);
            file.path = write(QStringLiteral("detected/%1.txt").arg(file.name), file.bytes);
            QVERIFY(!file.path.isEmpty());
            file.text = decoded(file.bytes, QLatin1String(sample.iconvName));
            // The way to the encoding and back must lose nothing, or the program would be blamed
            // for a fault in the fixture.
            QCOMPARE(file.text, QString::fromUtf8(text));
            // Saving must write the file: its time shows it.
            QFile stamped(file.path);
            QVERIFY(stamped.open(QIODevice::ReadWrite) && stamped.setFileTime(old, QFileDevice::FileModificationTime));
            // Three steps for each file: open at 3i, the active document at 3i + 1, the save at 3i
            // + 2. The loop below counts on this; for the second file it reads results 4 and 5.
            steps.append(open(file.path, file.name));
            steps.append(active());
            steps.append(step(QStringLiteral("save"), {{QStringLiteral("doc"), file.name}}));
            files.push_back(file);
        }
    }
    AppSandbox box;
    QVERIFY(box.isValid());
    // An answer is supplied for a dialog that should not come up, so one that does is recorded and
    // fails the next check.
    const SRun run = runSteps(box, steps, {}, dialogs({pick(QStringLiteral("KOI8-R"))}));
    QVERIFY(run.ok);
    QCOMPARE(dialogsOf(run).size(), 0);
    for (size_t i = 0; i < files.size(); ++i) {
        const SFile &file = files[i];
        const int at = int(i) * 3;
        // No particular name is demanded. The detector may name a related encoding as long as the
        // text comes out right, the bytes are kept, and the status bar shows the same name as the
        // document's state.
        const QString encoding = documentOf(stateAt(run, at + 1), file.path).value(QStringLiteral("encoding")).toString();
        const QString what = file.name + QStringLiteral(" as ") + encoding;
        QVERIFY2(resultAt(run, at + 1).value(QStringLiteral("text")).toString() == file.text, qPrintable(what));
        const QJsonArray labels = resultAt(run, at + 1).value(QStringLiteral("window")).toObject().value(QStringLiteral("statusLabels")).toArray();
        QVERIFY2(labels.contains(encoding), qPrintable(what + QLatin1Char(' ') + QJsonDocument(labels).toJson()));
        QVERIFY2(resultAt(run, at + 2).value(QStringLiteral("result")).toInt() != 0, qPrintable(what));
        // The margin of 60 seconds lets a file system store the old time coarsely without the file
        // seeming to be saved.
        QVERIFY2(QFileInfo(file.path).lastModified() > old.addSecs(60), qPrintable(what));
        // Together with the new time this shows that the file was written, and written with the
        // same bytes.
        QVERIFY2(readAll(file.path) == file.bytes, qPrintable(what));
    }
}

// Bytes that read as text in no encoding (high bytes at random, without control bytes, so
// no binary file either) still ask, with the detector's best guess preselected; cancelled,
// the guess stands and the file is not touched.
void tst_ChangeEncoding::bytesOfNoEncodingAsk()
{
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    QRandomGenerator random(20261219);
    QByteArray bytes;
    for (int i = 0; i < 4096; ++i) {
        // Out of 8 values, 0 gives a line end, 1 to 3 a character from 20 to 7E, and 4 to 7 a byte
        // from 80 to FF, so about half the bytes are high. 0x5F is 95 and bounded() stays below
        // it, which keeps 7F, a control character, out.
        const int kind = random.bounded(8);
        bytes += kind == 0 ? '\n' : kind < 4 ? char(0x20 + random.bounded(0x5F)) : char(0x80 + random.bounded(0x80));
    }
    const QString file = write(QStringLiteral("random/noise.txt"), bytes);
    AppSandbox box;
    QVERIFY(box.isValid());
    const SRun run = runSteps(box, {open(file, QStringLiteral("a")), active()}, {},
                              dialogs({pick(QString(), QStringLiteral("cancel"))}));
    QVERIFY(run.ok);
    QCOMPARE(dialogsOf(run).size(), 1);
    const QJsonObject dialog = dialogsOf(run).at(0).toObject();
    QCOMPARE(dialog.value(QStringLiteral("title")).toString(), QStringLiteral("Select encoding"));
    const QString offered = dialog.value(QStringLiteral("selected")).toString();
    // UTF-8 is the default encoding, so any other name shows that the offer comes from the
    // detector and not from a fallback to the default.
    QVERIFY2(!offered.isEmpty() && offered != QStringLiteral("UTF-8"), qPrintable(offered));
    QCOMPARE(documentOf(stateAt(run, 1), file).value(QStringLiteral("encoding")).toString(), offered);
    QCOMPARE(readAll(file), bytes);
}

// A main without a GUI is enough: the dialogs live in the program being run, not in this process.
QTEST_GUILESS_MAIN(tst_ChangeEncoding)
#include "tst_changeencoding.moc"
