// The project model in the real program: a project opens, its files are listed in
// order, and when the program ends the project file holds the session and the element
// another component stored in it.

#include "App/tests/ProbeRun.h"

#include <QDomDocument>
#include <QFile>
#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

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
        QCOMPARE(project.attribute(QStringLiteral("name")), file);
        QCOMPARE(project.firstChildElement(QStringLiteral("settings"))
                     .firstChildElement(QStringLiteral("PM_URL")).text(),
                 QStringLiteral("http://localhost/site/"));
        QCOMPARE(project.firstChildElement(QStringLiteral("twigtemplate"))
                     .firstChildElement(QStringLiteral("t")).text(),
                 QStringLiteral("{{ x }}"));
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

    void reopensOnlyRegularFilesOfTheProject()
    {
        QTemporaryDir dir;
        const QString site = dir.path() + QStringLiteral("/site");
        QVERIFY(writeAll(site + QStringLiteral("/b.php"), "<?php echo 1;\n"));
        QVERIFY(writeAll(site + QStringLiteral("/lib/x.php"), "<?php\n"));
        QVERIFY(writeAll(dir.path() + QStringLiteral("/outside.php"), "<?php\n"));
        const QString file = site + QStringLiteral("/site.tepprj");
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
        for (const QJsonValue &d : stateAt(run, 0).value(QStringLiteral("documents")).toArray())
            titles << d.toObject().value(QStringLiteral("title")).toString();
        QCOMPARE(titles, QStringList{site + QStringLiteral("/b.php")});
    }
};

QTEST_GUILESS_MAIN(TestProjectProgram)
#include "tst_projectprogram.moc"
