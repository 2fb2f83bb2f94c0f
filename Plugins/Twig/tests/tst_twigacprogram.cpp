// Twig completion in the real program with a project whose file declares the variables
// title and user for index.twig: Ctrl+Space in an output tag lists them with the
// keywords, typing
// "{{ user|" lists the filters, choosing "upper" and saving writes it to disk, and the
// project file keeps the declared variables after the program quits.

#include "TwigXmlChecks.h"

#include "App/tests/PluginProgramSteps.h"
#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// Runs one scripted session of the real program and judges it afterwards by the step results, the
// files on disk and the messages collected. The test first lays out a sandbox with the plug-in and
// a project folder, then hands over the whole list of steps at once, and reads the results by
// their position in that list when the run has ended. Inserting or removing a step therefore
// shifts the indexes the later checks use.
class tst_TwigACProgram : public QObject
{
    Q_OBJECT

private slots:
    void completesInAProject();
};

void tst_TwigACProgram::completesInAProject()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libTwig.so")));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString site = dir.filePath(QStringLiteral("blog"));
    QVERIFY(QDir().mkpath(site));
    const QString project = site + QStringLiteral("/blog.tepprj");
    QVERIFY(writeAll(project, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"blog\">\n<settings/>\n"
                              "<twigtemplate>\n<template name=\"index.twig\">\n<file name=\"index.php\">\n"
                              "<var tname=\"title\" pname=\"$title\"/>\n<var tname=\"user\" pname=\"$user\"/>\n"
                              "</file>\n</template>\n</twigtemplate>\n</project>\n"));
    // Taken before the program runs, so that the comparison at the end has the untouched state to
    // hold against. The check for tname shows that the variables were really found; two empty
    // answers would compare equal too.
    const QString before = Element(project);
    QVERIFY2(before.contains(QLatin1String("tname=\"title\"")), qPrintable(before));
    QVERIFY(writeAll(site + QStringLiteral("/index.php"), "<?php\n"));
    const QString page = site + QStringLiteral("/index.twig");
    QVERIFY(writeAll(page, "<p>{{  }}</p>\n\n"));

    const QString t = QStringLiteral("t");
    const QJsonArray steps{
        step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),                    // 0
        step(QStringLiteral("waitReady"), {}),                                                   // 1
        open(page, t),                                                                           // 2
        waitMs(500),                                                                             // 3
        setCaret(t, 0, 6),                                                                       // 4
        completeStep(t, {QStringLiteral("Ctrl+Space")}, QStringLiteral("list")),                 // 5
        completeStep(t, {QStringLiteral("Escape")}, QStringLiteral("noList")),                   // 6
        setCaret(t, 1, 0),                                                                       // 7
        completeStep(t, textsOf(typingKeys(QStringLiteral("{{ user|"))), QStringLiteral("list")), // 8
        completeStep(t, {QStringLiteral("u"), QStringLiteral("p")}, QStringLiteral("list"),
                     QStringLiteral("upper")),                                                   // 9
        onDoc(QStringLiteral("save"), t),                                                        // 10
        closeDocs({t}),                                                                          // 11
        step(QStringLiteral("closeProject"), {}),                                                // 12
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());
    // With one result per step, positions 5 and 8 below are sure to belong to the two lists.
    QCOMPARE(run.results.size(), steps.size());

    const QStringList keywords = DataNames(QStringLiteral("keyword"));
    const QStringList listed = textsOf(resultAt(run, 5).value(QStringLiteral("entries")));
    // The list shows its entries in name order: the variables are there with every keyword.
    for (const QString &name : QStringList({"title", "user"}) + keywords)
        QVERIFY2(listed.contains(name), qPrintable(name + QStringLiteral(": ") + listed.join(QLatin1Char(' '))));
    const QStringList filters = textsOf(resultAt(run, 8).value(QStringLiteral("entries")));
    // Exact, order included, while the first list may hold further entries: after the bar nothing
    // but filters may show.
    QCOMPARE(filters, DataNames(QStringLiteral("filter")));

    QFile saved(page);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    // The choice replaces the typed "up" instead of following it, so the line reads "upper" and
    // not "upupper". What comes after it on that line is left open.
    QVERIFY2(text.startsWith("<p>{{  }}</p>\n{{ user|upper"), text.constData());
    // The project file holds the same templates, files and variables.
    QCOMPARE(Element(project), before);
    QCOMPARE(messageTexts(run), QStringList{});
}

QTEST_GUILESS_MAIN(tst_TwigACProgram)
#include "tst_twigacprogram.moc"
