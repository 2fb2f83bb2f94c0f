// The project model in the real program: a project opens, its files are listed in
// order, and when the program ends the project file holds the session and the element
// another component stored in it. A project file damaged while open is never written
// over, and no project file, however deep or large, brings the program down.

#include "App/tests/ProbeRun.h"

#include <QDomDocument>
#include <QFile>
#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The tests derive their damaged and repaired texts from this one with QByteArray::replace, which
// does nothing when the searched text is absent. A change to the spelling or the line breaks here
// must therefore be followed in those replacements and in the line numbers of the expected
// messages.
const char kProject[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"site\">\n"
                        "<settings><PM_URL><![CDATA[http://localhost/site/]]></PM_URL></settings>\n"
                        "<twigtemplate><t name=\"page\"><![CDATA[{{ x }}]]></t></twigtemplate>\n"
                        "</project>\n";

// What the system says of a file, in the form the probe's "statFile" step reports.
QJsonObject statOf(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QJsonObject{{QStringLiteral("exists"), false}};
    // The numbers travel as decimal strings because a JSON number held as a double is exact only
    // up to 2^53, and a modification time in nanoseconds is far above that.
    return QJsonObject{{QStringLiteral("exists"), true},
                       {QStringLiteral("size"), QString::number(qint64(info.st_size))},
                       {QStringLiteral("inode"), QString::number(quint64(info.st_ino))},
                       {QStringLiteral("mtime"),
                        QString::number(qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec)}};
}

QJsonObject fileFacts(const QJsonObject &result)
{
    // Only the four keys that statOf can set are copied, so the two objects can be compared whole,
    // whatever else the step's result carries.
    QJsonObject facts;
    for (const char *key : {"exists", "size", "inode", "mtime"})
        facts[QLatin1String(key)] = result.value(QLatin1String(key));
    return facts;
}

QStringList topElements(const QString &path)
{
    QDomDocument doc;
    // The angle brackets cannot occur in a tag name, so a file that does not parse fails the
    // comparison with a visible cause rather than with an empty list.
    if (!doc.setContent(readAll(path)))
        return {QStringLiteral("<unreadable>")};
    QStringList names;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.tagName();
    return names;
}

QByteArray nestedProject(int depth)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"site\"><settings/>"
           + QByteArray("<n>").repeated(depth - 1) + QByteArray("</n>").repeated(depth - 1) + "</project>\n";
}

// A site folder with one PHP file and the project file kProject; its path.
QString makeSite(const QTemporaryDir &dir)
{
    const QString site = dir.path() + QStringLiteral("/site");
    const QString file = site + QStringLiteral("/site.tepprj");
    // An empty path reports a failed write. QVERIFY cannot be used here because it leaves the
    // function with a plain return, so each caller checks the result itself.
    if (!writeAll(site + QStringLiteral("/b.php"), "<?php echo 1;\n") || !writeAll(file, kProject))
        return QString();
    return file;
}

// Another program writes text into the file.
QJsonObject writeDisk(const QString &file, const QByteArray &text)
{
    return step(QStringLiteral("writeDisk"),
                {{QStringLiteral("path"), file}, {QStringLiteral("text"), QString::fromUtf8(text)}});
}

// The message on a damaged project file up to its reason, and whole.
QString damagedHead(const QString &file)
{
    // This part is separate for the tests that compare only the start of the message, where the
    // rest of the reason is not spelled out.
    return QStringLiteral("The project file ") + file + QStringLiteral(" was changed outside and cannot be read: ");
}

QString damaged(const QString &file, const QString &reason)
{
    return damagedHead(file) + reason + QStringLiteral(". Tessel will not overwrite it.");
}

} // namespace

// Each test builds a site in a temporary folder, hands runSteps a list of steps for the program,
// then checks the results and the files left on disk. Results are fetched by the position of their
// step, counted from 0, so a step inserted into a list shifts the indexes used after it.
class TestProjectProgram : public QObject
{
    Q_OBJECT
private slots:
    void projectOpensAndKeepsItsStateAfterExit()
    {
        QTemporaryDir dir;
        const QString site = dir.path() + QStringLiteral("/site");
        QVERIFY(writeAll(site + QStringLiteral("/b.php"), "<?php echo 1;\n"));
        QVERIFY(writeAll(site + QStringLiteral("/A.php"), "<?php echo 2;\n"));
        QVERIFY(writeAll(site + QStringLiteral("/lib/x.php"), "<?php\n"));
        // The name fits the "*.php" include pattern on purpose: only the ignored folder can keep
        // this file out of the lists.
        QVERIFY(writeAll(site + QStringLiteral("/.git/HEAD.php"), "x\n"));
        QVERIFY(writeAll(dir.path() + QStringLiteral("/outside.php"), "<?php\n"));
        const QString file = site + QStringLiteral("/site.tepprj");
        QVERIFY(writeAll(file,
                       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"site\">\n"
                       "<settings><PM_URL><![CDATA[http://localhost/site/]]></PM_URL></settings>\n"
                       "<twigtemplate><t name=\"page\"><![CDATA[{{ x }}]]></t></twigtemplate>\n"
                       "</project>\n"));
        AppSandbox box;
        QVERIFY(box.isValid());
        {
            // The user's include and ignore lists.
            QDir().mkpath(QFileInfo(box.configFile()).path());
            // QSettings writes its pending values when it is destroyed, so the enclosing block has
            // to end before the program starts and reads the configuration.
            QSettings stored(box.configFile(), QSettings::IniFormat);
            stored.setValue(QStringLiteral("Variables/project_extensions"), QStringLiteral("*.php;"));
            stored.setValue(QStringLiteral("Variables/project_ignore_folders"), QStringLiteral(".git;"));
        }
        const SRun run = runSteps(box,
                                  {step(QStringLiteral("project"), {{QStringLiteral("path"), file}}),
                                   open(site + QStringLiteral("/b.php"), QStringLiteral("b")),
                                   open(dir.path() + QStringLiteral("/outside.php"), QStringLiteral("o")),
                                   menuCommand(QStringLiteral("File"), QStringLiteral("E&xit"))});
        QVERIFY2(run.ok, run.stderrText.constData());
        const QJsonObject opened = resultAt(run, 0);
        QVERIFY(opened.value(QStringLiteral("found")).toBool());
        QCOMPARE(opened.value(QStringLiteral("projectFile")).toString(), file);
        // The folder comes first and b.php stands before A.php, so the expected order is not an
        // alphabetical one. The project file itself is absent, as it does not fit "*.php".
        QCOMPARE(strings(opened.value(QStringLiteral("children"))),
                 (QStringList{site + QStringLiteral("/lib"), site + QStringLiteral("/b.php"),
                              site + QStringLiteral("/A.php")}));
        QCOMPARE(strings(opened.value(QStringLiteral("files"))),
                 (QStringList{site + QStringLiteral("/lib/x.php"), site + QStringLiteral("/b.php"),
                              site + QStringLiteral("/A.php")}));

        // The program closed the project on its way out.
        QDomDocument doc;
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(doc.setContent(&saved));
        QStringList names;
        for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            names << e.tagName();
        // "errors": the code analyzer's errors cache, stored while the project closed.
        QCOMPARE(names,
                 (QStringList{"settings", "removed", "added", "lastopfiles", "lasttime", "twigtemplate", "errors"}));
        const QDomElement project = doc.documentElement();
        // The attribute was "site" in the input; the save replaces it with the full path of the
        // project file.
        QCOMPARE(project.attribute(QStringLiteral("name")), file);
        QCOMPARE(project.firstChildElement(QStringLiteral("settings"))
                     .firstChildElement(QStringLiteral("PM_URL")).text(),
                 QStringLiteral("http://localhost/site/"));
        QCOMPARE(project.firstChildElement(QStringLiteral("twigtemplate"))
                     .firstChildElement(QStringLiteral("t")).text(),
                 QStringLiteral("{{ x }}"));
        // toLongLong gives 0 for a missing or non-numeric attribute, so this one check also covers
        // those cases.
        QVERIFY(project.firstChildElement(QStringLiteral("lasttime")).attribute(QStringLiteral("value")).toLongLong()
                > 0);
        QStringList listed;
        const QDomElement last = project.firstChildElement(QStringLiteral("lastopfiles"));
        for (QDomElement e = last.firstChildElement(QStringLiteral("file")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("file")))
            listed << e.attribute(QStringLiteral("name"));
        // Both documents were open; only the one inside the project is listed.
        QCOMPARE(listed, QStringList{site + QStringLiteral("/b.php")});
    }

    // An unclosed tag typed into the project file while the project is open: the
    // program says so and File > Exit leaves the file as it was, byte for byte.
    void damagedFileIsNotWrittenAtExit()
    {
        QTemporaryDir dir;
        const QString file = makeSite(dir);
        QVERIFY(!file.isEmpty());
        // Line 3 opens a second "settings" element that the end tag of "project" meets
        // on line 6.
        const QByteArray broken = QByteArray(kProject).replace("<settings><PM_URL>", "<settings>\n<settings><PM_URL>");
        AppSandbox box;
        QVERIFY(box.isValid());
        // The order matters: the damage is written after the project has opened, and statFile, at
        // index 4, records the file after that write but before the exit command, the only step
        // left that could change it.
        const SRun run = runSteps(box,
                                  {step(QStringLiteral("project"), {{QStringLiteral("path"), file}}),
                                   open(QFileInfo(file).path() + QStringLiteral("/b.php"), QStringLiteral("b")),
                                   writeDisk(file, broken),
                                   step(QStringLiteral("waitAsked"), {{QStringLiteral("count"), 1}}),
                                   step(QStringLiteral("statFile"), {{QStringLiteral("path"), file}}),
                                   menuCommand(QStringLiteral("File"), QStringLiteral("E&xit"))});
        QVERIFY2(run.ok, run.stderrText.constData());
        QCOMPARE(resultAt(run, 0).value(QStringLiteral("projectFile")).toString(), file);
        // One text in the list also means that the exit raised no second message. The end tag
        // "</project>" is ten characters long and starts its line, so column 10 is its last
        // character.
        QCOMPARE(messageTexts(run),
                 QStringList{damaged(file, QStringLiteral("Opening and ending tag mismatch (line 6, column 10)"))});
        // Equal content alone would not show that nothing was written: a rewrite with the same
        // bytes changes the modification time, and a replacement by another file changes the
        // inode.
        QCOMPARE(statOf(file), fileFacts(resultAt(run, 4)));
        QVERIFY(readAll(file) == broken);
    }

    // Repaired by hand, the file is offered for reloading; the project then holds its
    // settings and the element another component stored survives the next save.
    void repairedFileReloads()
    {
        QTemporaryDir dir;
        const QString file = makeSite(dir);
        QVERIFY(!file.isEmpty());
        // Without its end tag, "twigtemplate" is still open when the end tag of "project" arrives.
        const QByteArray broken = QByteArray(kProject).replace("</twigtemplate>", "");
        // The new address tells the two versions apart: a program that kept its old settings would
        // save the localhost address at exit.
        const QByteArray repaired = QByteArray(kProject).replace("http://localhost/site/", "http://repaired/site/");
        AppSandbox box;
        QVERIFY(box.isValid());
        // The run brings two messages, hence two answers: Ok for the damage report and Yes for the
        // offer to reload. Each wait stands between a write and the step that depends on its
        // message; without the first, the repair could arrive before the damage was noticed.
        const SRun run = runSteps(box,
                                  {step(QStringLiteral("project"), {{QStringLiteral("path"), file}}),
                                   writeDisk(file, broken),
                                   step(QStringLiteral("waitAsked"), {{QStringLiteral("count"), 1}}),
                                   writeDisk(file, repaired),
                                   step(QStringLiteral("waitAsked"), {{QStringLiteral("count"), 2}}),
                                   step(QStringLiteral("project"), {{QStringLiteral("value"), QStringLiteral("twigtemplate")}}),
                                   menuCommand(QStringLiteral("File"), QStringLiteral("E&xit"))},
                                  {QStringLiteral("Ok"), QStringLiteral("Yes")});
        QVERIFY2(run.ok, run.stderrText.constData());
        const QStringList texts = messageTexts(run);
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts[0].startsWith(damagedHead(file)), qPrintable(texts[0]));
        QCOMPARE(texts[1], QStringLiteral("The project file ") + file
                               + QStringLiteral(" can be read again. Reload the project from it?"));
        // Index 5 is the query made after the reload and before the exit, so it shows the element
        // in the open project, while the checks below look at the saved file.
        QVERIFY(resultAt(run, 5).value(QStringLiteral("value")).toString().contains(QStringLiteral("{{ x }}")));
        QCOMPARE(topElements(file),
                 (QStringList{"settings", "removed", "added", "lastopfiles", "lasttime", "twigtemplate", "errors"}));
        QDomDocument doc;
        QVERIFY(doc.setContent(readAll(file)));
        const QDomElement project = doc.documentElement();
        QCOMPARE(project.firstChildElement(QStringLiteral("settings")).firstChildElement(QStringLiteral("PM_URL")).text(),
                 QStringLiteral("http://repaired/site/"));
        QCOMPARE(project.firstChildElement(QStringLiteral("twigtemplate")).firstChildElement(QStringLiteral("t")).text(),
                 QStringLiteral("{{ x }}"));
    }

    // Deep and large project files: the shallow one opens, the others are refused with
    // the reason; close and exit never crash, and nothing refused is written.
    void projectFilesWithinBounds_data()
    {
        // A depth of 0 selects kProject instead of a nested text, 0 megabytes means no padding,
        // and an empty reason marks a file that must open.
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("megabytes");
        QTest::addColumn<bool>("whileOpen");
        QTest::addColumn<QString>("reason");
        // The text stops before the column number, so it is compared as a prefix.
        const QString deeper = QStringLiteral("elements are nested deeper than 256 levels (line 2, column ");
        // This row sits exactly on the limit: the root and 255 nested elements make 256 levels,
        // which is not yet deeper than 256.
        QTest::newRow("256 levels") << 256 << 0 << false << QString();
        QTest::newRow("300 levels") << 300 << 0 << false << deeper;
        QTest::newRow("100000 levels") << 100000 << 0 << false << deeper;
        QTest::newRow("70 MB") << 0 << 70 << false << QStringLiteral("the file is larger than 64 MB");
        QTest::newRow("100000 levels while open") << 100000 << 0 << true << deeper;
    }

    void projectFilesWithinBounds()
    {
        QFETCH(int, depth);
        QFETCH(int, megabytes);
        QFETCH(bool, whileOpen);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString site = dir.path() + QStringLiteral("/site");
        const QString file = site + QStringLiteral("/site.tepprj");
        QByteArray bytes = depth ? nestedProject(depth) : QByteArray(kProject);
        if (megabytes) {
            // The filler goes inside a CDATA section, so the file stays well-formed and its size
            // is the only ground for refusal: 70 MB is 73400320 bytes against a limit of 67108864.
            bytes.replace("{{ x }}", QByteArray(megabytes * 1024 * 1024, 'x'));
            // This also catches a replacement that found nothing and left the text small.
            QVERIFY(bytes.size() > 64 * 1024 * 1024);
        }
        // When the damage is to come later, the project first has to open from a good file;
        // otherwise the program meets the tested bytes at once.
        QVERIFY(writeAll(file, whileOpen ? QByteArray(kProject) : bytes));
        // The bytes another program writes while the project is open.
        const QString later = dir.path() + QStringLiteral("/later.xml");
        QVERIFY(writeAll(later, bytes));
        AppSandbox box;
        QVERIFY(box.isValid());
        QJsonArray steps{step(QStringLiteral("project"), {{QStringLiteral("path"), file}})};
        if (whileOpen) {
            steps.append(step(QStringLiteral("writeDisk"),
                              {{QStringLiteral("path"), file}, {QStringLiteral("from"), later}}));
            steps.append(step(QStringLiteral("waitAsked"), {{QStringLiteral("count"), 1}}));
        }
        // Closing comes as a step of its own before the exit, so both are exercised, also in the
        // rows where the project was refused and none is open.
        steps.append(step(QStringLiteral("project"), {{QStringLiteral("close"), 0}}));
        steps.append(menuCommand(QStringLiteral("File"), QStringLiteral("E&xit")));
        const SRun run = runSteps(box, steps);
        QVERIFY2(run.ok, run.stderrText.constData());
        const QStringList texts = messageTexts(run);
        // In the saved file "<n" counts opening tags only, since end tags begin with "</", and it
        // would still count an innermost element written as "<n/>". For 256 levels the expected
        // count is 255.
        if (reason.isEmpty()) {
            QCOMPARE(resultAt(run, 0).value(QStringLiteral("projectFile")).toString(), file);
            QVERIFY2(texts.isEmpty(), qPrintable(texts.join(QLatin1Char('\n'))));
            // Written back with its elements as deep as they were.
            QCOMPARE(readAll(file).count("<n"), depth - 1);
            return;
        }
        // Exactly one message is allowed, so neither the close nor the exit may repeat the
        // complaint.
        QCOMPARE(texts.size(), 1);
        // A file that goes bad under an open project gives the "changed outside" message. One
        // refused at opening gives "Can't open project" with the path on its own line, and the
        // step reports no project file.
        if (whileOpen) {
            QVERIFY2(texts[0].startsWith(damagedHead(file) + reason), qPrintable(texts[0]));
        } else {
            QCOMPARE(resultAt(run, 0).value(QStringLiteral("projectFile")).toString(), QString());
            QVERIFY2(texts[0].startsWith(QStringLiteral("Can't open project\n") + file + QLatin1Char('\n') + reason),
                     qPrintable(texts[0].left(300)));
        }
        // In each refused row bytes is the last content put on disk before the close, whether at
        // the start or while the project was open, so one comparison serves both.
        QVERIFY(readAll(file) == bytes);
    }

    void reopensOnlyRegularFilesOfTheProject()
    {
        QTemporaryDir dir;
        const QString site = dir.path() + QStringLiteral("/site");
        QVERIFY(writeAll(site + QStringLiteral("/b.php"), "<?php echo 1;\n"));
        QVERIFY(writeAll(site + QStringLiteral("/lib/x.php"), "<?php\n"));
        QVERIFY(writeAll(dir.path() + QStringLiteral("/outside.php"), "<?php\n"));
        const QString file = site + QStringLiteral("/site.tepprj");
        // Two entries must be dropped for different reasons: outside.php is a file but lies beyond
        // the site folder, and lib lies within it but is a folder. The valid b.php comes last, so
        // a program that gave up at the first bad entry would fail too. The arg call with several
        // strings fills the places in one pass, so a percent sign in a path is not taken for a
        // place marker.
        const QString listed = QStringLiteral("<file name=\"%1\"/><file name=\"%2\"/><file name=\"%3\"/>")
                                   .arg(dir.path() + QStringLiteral("/outside.php"), site + QStringLiteral("/lib"),
                                        site + QStringLiteral("/b.php"));
        QVERIFY(writeAll(file,
                         (QStringLiteral("<?xml version=\"1.0\"?>\n<project name=\"site\"><settings/>"
                                         "<lastopfiles>")
                          + listed + QStringLiteral("<lastactivefile name=\"\"/></lastopfiles></project>\n"))
                             .toUtf8()));
        AppSandbox box;
        QVERIFY(box.isValid());
        const SRun run = runSteps(box, {step(QStringLiteral("project"), {{QStringLiteral("path"), file}})});
        QVERIFY2(run.ok, run.stderrText.constData());
        QStringList titles;
        // The state belongs to the only step, opening the project, so the documents found here
        // were opened by that step and not by a separate one.
        for (const QJsonValue &d : stateAt(run, 0).value(QStringLiteral("documents")).toArray())
            titles << d.toObject().value(QStringLiteral("title")).toString();
        QCOMPARE(titles, QStringList{site + QStringLiteral("/b.php")});
    }
};

// The test process needs only a QCoreApplication, since the program under test is driven through
// runSteps. The include below is required because a class with Q_OBJECT is defined in a source
// file.
QTEST_GUILESS_MAIN(TestProjectProgram)
#include "tst_projectprogram.moc"
