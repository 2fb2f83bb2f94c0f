// Binary files in the real program: opening one asks first and opens it read-only, find all
// leaves it out and replace all never writes it; odd texts open and change as any text does;
// a file whose name is not UTF-8 opens.

#include "App/tests/ProbeRun.h"
#include "Components/FindReplComponent/Finder/tests/ContentTable.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// QCOMPARE checks the asked questions against this text letter by letter, so any change to the
// program's wording must be made here too.
QString Question(const QString &name)
{
    return name + QStringLiteral(" looks like a binary file. Opening it as text and saving it may damage it. Open anyway?");
}

} // namespace

// The two tables are filled once in initTestCase and then only read. Each test works in its own
// folder under m_dir (site, replace, names, arguments), so a replace in one cannot change what
// another opens.
class tst_BinaryFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void openingABinaryFileAsksFirst();
    void findAndReplaceAllLeaveBinaryFilesAlone();
    void nameThatIsNotUtf8Opens();
    void nameThatIsNotUtf8OpensFromTheCommandLine();

private:
    QTemporaryDir m_dir;
    std::vector<ContentTable::SFile> m_binaries;
    std::vector<ContentTable::SFile> m_texts;
    QString m_site;
};

void tst_BinaryFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(AppSandbox().isValid());
    m_binaries = ContentTable::Binaries(m_dir.path());
    m_texts = ContentTable::OddTexts();
    m_site = m_dir.path() + QStringLiteral("/site");
    for (const auto *table : {&m_binaries, &m_texts}) {
        for (const ContentTable::SFile &file : *table) {
            // A binary file without the word would pass the replace test even if the program did
            // write such files, so the table is checked for it first.
            QVERIFY2(!file.binary || file.bytes.contains("needle"), qPrintable(file.name));
            QVERIFY(writeAll(m_site + QLatin1Char('/') + file.name, file.bytes));
        }
    }
}

// Qt cannot remove names that are not UTF-8.
void tst_BinaryFiles::cleanupTestCase()
{
    // The "--" ends rm's options, so the path after it can only be taken as a path.
    ContentTable::Run(QStringLiteral("rm"), {QStringLiteral("-rf"), QStringLiteral("--"), m_dir.path()});
}

// Results are looked up by the position of their step, so the order here is fixed. With 7 binary
// files, steps 0 to 6 are the refused ones, 7 opens image.png, 8 sets the preference, 9 opens
// messages.mo and the texts begin at 10.
void tst_BinaryFiles::openingABinaryFileAsksFirst()
{
    QJsonArray steps;
    QStringList answers;
    QStringList questions;
    // No to every binary file: none opens.
    for (const ContentTable::SFile &file : m_binaries) {
        steps.append(open(m_site + QLatin1Char('/') + file.name, file.name));
        // Answers and questions grow together, one for each expected question. A step that asks
        // nothing, such as setPref below, must add to neither, or the later answers would go to
        // the wrong file.
        answers << QStringLiteral("No");
        questions << Question(file.name);
    }
    // Yes: read-only; with the setting turned off, editable.
    steps.append(open(m_site + QStringLiteral("/image.png"), QStringLiteral("png")));
    answers << QStringLiteral("Yes");
    questions << Question(QStringLiteral("image.png"));
    steps.append(step(QStringLiteral("setPref"), {{QStringLiteral("name"), QStringLiteral("te_openbinaryreadonly")},
                                                  {QStringLiteral("value"), 0}}));
    steps.append(open(m_site + QStringLiteral("/messages.mo"), QStringLiteral("mo")));
    answers << QStringLiteral("Yes");
    questions << Question(QStringLiteral("messages.mo"));
    // Texts open without a question, as they did.
    const int firstText = steps.size();
    // No answers are added for these: a text that brought up the binary question would show in the
    // check of the remaining messages further down.
    for (const ContentTable::SFile &file : m_texts)
        steps.append(open(m_site + QLatin1Char('/') + file.name, file.name));
    const SRun run = runSteps(steps, answers);
    QVERIFY(run.ok);
    QStringList asked = messageTexts(run);
    // Only the front of the list is compared here, because opening the texts may add other
    // messages after it.
    QCOMPARE(asked.mid(0, questions.size()), questions);
    for (int i = 0; i < int(m_binaries.size()); ++i)
        QVERIFY2(!resultAt(run, i).value(QStringLiteral("ok")).toBool(), qPrintable(m_binaries[size_t(i)].name));
    const int yes = int(m_binaries.size());
    QVERIFY(resultAt(run, yes).value(QStringLiteral("ok")).toBool());
    QCOMPARE(resultAt(run, yes).value(QStringLiteral("readOnly")).toBool(), true);
    QVERIFY(resultAt(run, yes + 1).value(QStringLiteral("found")).toBool());
    QVERIFY(resultAt(run, yes + 2).value(QStringLiteral("ok")).toBool());
    QCOMPARE(resultAt(run, yes + 2).value(QStringLiteral("readOnly")).toBool(), false);
    for (int i = 0; i < int(m_texts.size()); ++i) {
        const ContentTable::SFile &file = m_texts[size_t(i)];
        const QJsonObject result = resultAt(run, firstText + i);
        QVERIFY2(result.value(QStringLiteral("ok")).toBool(), qPrintable(file.name));
        QVERIFY2(!result.value(QStringLiteral("readOnly")).toBool(), qPrintable(file.name));
        if (file.codec == "windows-1252")
            continue; // the program asks which encoding such a file is in
        // The byte order mark is cut off before decoding, since it is not part of the text the
        // document is expected to hold.
        const QString text = QTextCodec::codecForName(file.codec)->toUnicode(file.bytes.mid(file.bom.size()));
        QVERIFY2(result.value(QStringLiteral("text")).toString() == text, qPrintable(file.name));
    }
    for (const QString &message : asked.mid(questions.size()))
        QVERIFY2(!message.contains(QStringLiteral("looks like a binary file")), qPrintable(message));
    // Nothing was written.
    for (const ContentTable::SFile &file : m_binaries)
        QVERIFY2(readAll(m_site + QLatin1Char('/') + file.name) == file.bytes, qPrintable(file.name));
}

void tst_BinaryFiles::findAndReplaceAllLeaveBinaryFilesAlone()
{
    // Fresh copies are written because replace all changes the texts on disk. The ones in the site
    // folder stay as initTestCase made them.
    const QString folder = m_dir.path() + QStringLiteral("/replace");
    for (const auto *table : {&m_binaries, &m_texts}) {
        for (const ContentTable::SFile &file : *table)
            QVERIFY(writeAll(folder + QLatin1Char('/') + file.name, file.bytes));
    }
    // Both operations get the same parameters, so the find and the replace are judged on the same
    // set of files.
    const auto search = [&](const QString &op) {
        return step(op, {{QStringLiteral("find"), QStringLiteral("needle")},
                         {QStringLiteral("replace"), QStringLiteral("pin")},
                         {QStringLiteral("flags"), 0},
                         {QStringLiteral("scope"), 3},
                         {QStringLiteral("lookIn"), folder},
                         {QStringLiteral("masks"), QString()}});
    };
    const SRun run = runSteps({search(QStringLiteral("findAll")), search(QStringLiteral("replaceAll"))});
    QVERIFY(run.ok);
    // Result 0 is the find and result 1 the replace. Both must report the skipped files, list no
    // hit in a binary file and list at least one in each text that is not empty.
    for (int i = 0; i < 2; ++i) {
        QStringList lines;
        for (const QJsonValue &line : resultAt(run, i).value(QStringLiteral("lines")).toArray())
            lines << line.toString();
        // The number is written out, so a binary file added to the table or taken from it changes
        // the line expected here.
        QVERIFY2(lines.contains(QStringLiteral("Binary files skipped: 7")), qPrintable(lines.join('\n')));
        // A hit is listed as the path followed by "(". With the bracket in the filter, a file
        // whose name merely begins with this one, as a.txt.bak does with a.txt, is not counted for
        // it.
        for (const ContentTable::SFile &file : m_binaries)
            QVERIFY2(lines.filter(folder + QLatin1Char('/') + file.name + QLatin1Char('(')).isEmpty(), qPrintable(file.name));
        for (const ContentTable::SFile &file : m_texts) {
            if (!file.bytes.isEmpty())
                QVERIFY2(!lines.filter(folder + QLatin1Char('/') + file.name + QLatin1Char('(')).isEmpty(), qPrintable(file.name));
        }
    }
    for (const ContentTable::SFile &file : m_binaries)
        QVERIFY2(readAll(folder + QLatin1Char('/') + file.name) == file.bytes, qPrintable(file.name));
    for (const ContentTable::SFile &file : m_texts) {
        if (file.bytes.isEmpty() || file.codec == "windows-1252")
            continue;
        // The expected file is built on the decoded text, as the word has other bytes in other
        // encodings: in UTF-16 "needle" takes 12 bytes and "pin" 6.
        QString text = QTextCodec::codecForName(file.codec)->toUnicode(file.bytes.mid(file.bom.size()));
        text.replace(QStringLiteral("needle"), QStringLiteral("pin"));
        // IgnoreHeader keeps the codec from writing a byte order mark of its own. The file's own
        // mark is put in front instead, so a file that had none must not gain one.
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        const QByteArray expected
            = file.bom + QTextCodec::codecForName(file.codec)->fromUnicode(text.constData(), text.size(), &state);
        QVERIFY2(readAll(folder + QLatin1Char('/') + file.name) == expected, qPrintable(file.name));
    }
}

// The open dialog and the command line give such a name with U+FFFD for its bytes; the file
// opens, read-only, since a save could not write back to that name.
void tst_BinaryFiles::nameThatIsNotUtf8Opens()
{
    const QByteArray folder = QFile::encodeName(m_dir.path()) + "/names";
    QDir().mkpath(QFile::decodeName(folder));
    // The byte E9 would have to be followed by two continuation bytes in UTF-8, and a dot follows.
    // In the literal the dot also ends the hex escape, which would otherwise swallow a following
    // hex digit.
    const QByteArray raw = folder + "/caf\xE9.php";
    QVERIFY(ContentTable::WriteRaw(raw, "<?php echo 'needle';\n"));
    const QString lossy = QFile::decodeName(raw);
    // These two checks guard the fixture: the name given to the program must really be damaged and
    // must match no file, or the open would succeed without any search for the real name.
    QVERIFY(lossy.contains(QChar(QChar::ReplacementCharacter)));
    QVERIFY(!QFile::exists(lossy));
    const SRun run = runSteps({open(lossy, QStringLiteral("cafe"))});
    QVERIFY(run.ok);
    const QJsonObject result = resultAt(run, 0);
    QVERIFY2(result.value(QStringLiteral("ok")).toBool(), qPrintable(messageTexts(run).join('\n')));
    QCOMPARE(result.value(QStringLiteral("text")).toString(), QStringLiteral("<?php echo 'needle';\n"));
    QCOMPARE(result.value(QStringLiteral("readOnly")).toBool(), true);
    // Being read-only is told by the document's state alone; no message box may appear for it.
    QCOMPARE(messageTexts(run), QStringList());
}

// The program reads its arguments as Qt does, with U+FFFD for the bytes of such a name.
void tst_BinaryFiles::nameThatIsNotUtf8OpensFromTheCommandLine()
{
    const QByteArray folder = QFile::encodeName(m_dir.path()) + "/arguments";
    QDir().mkpath(QFile::decodeName(folder));
    const QByteArray raw = folder + "/d\xE9j\xE0.php";
    QVERIFY(ContentTable::WriteRaw(raw, "x\n"));
    AppSandbox box;
    // The file comes in as a program argument, so no step opens it. The short wait is there
    // because the result is read from the document list in the probe's own report, not from a
    // step.
    const SRun run = runSteps(box, {waitMs(10)}, {}, {}, {QFile::decodeName(raw)});
    QVERIFY(run.ok);
    // Its title keeps the bytes that are not UTF-8, each as U+F700 + byte.
    const QString title = QFile::decodeName(folder) + QStringLiteral("/d") + QChar(0xF7E9) + QStringLiteral("j")
                          + QChar(0xF7E0) + QStringLiteral(".php");
    QStringList documents;
    for (const QJsonValue &document : run.probe.value(QStringLiteral("documents")).toArray())
        documents << document.toString();
    QVERIFY2(documents.contains(title), qPrintable(documents.join('\n')));
}

// The test process needs no window system itself: the program with its windows runs apart from it,
// and only its report comes back.
QTEST_GUILESS_MAIN(tst_BinaryFiles)
#include "tst_binaryfiles.moc"
