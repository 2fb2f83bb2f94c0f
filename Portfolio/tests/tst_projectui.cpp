// The project user interface in the real program: the "&Project" menu, the "Project"
// bar and its toolbar, the project entries of "&File", and projects created, opened and
// reopened through the commands, the dialogs and opening a ".tepprj" file.

#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Asks for the state of the project at this point of the run. The tests read "projectFile" from
// its result, empty when no project is open, "browser" for the tree of the bar, and "files" for
// the files of the project.
QJsonObject projectStep()
{
    return step(QStringLiteral("project"));
}

// A menu entry as the user chooses it; the command itself judges whether it can run
// (the menu's enabled states follow only at the next idle refresh).
QJsonObject menuEntry(const QString &menu, const QString &text)
{
    return menuCommand(menu, text, true);
}

// For an entry one level deeper than menuEntry() reaches, such as "&Project..." below "&New".
// "force" goes with it for the same reason: the enabled state shown in the menu may lag behind.
QJsonObject subMenuEntry(const QString &menu, const QString &sub, const QString &text)
{
    return step(QStringLiteral("menu"),
                {{QStringLiteral("menu"), menu},
                 {QStringLiteral("sub"), sub},
                 {QStringLiteral("text"), text},
                 {QStringLiteral("force"), true}});
}

// The sandbox's settings: the project takes PHP and CSS files.
void includePhpAndCss(AppSandbox &box)
{
    // Called before the program has run in this sandbox, so the folder of the settings file may
    // not exist yet.
    QDir().mkpath(QFileInfo(box.configFile()).path());
    // A local object on purpose of its destructor: QSettings writes its changes out when it is
    // destroyed, so the file is complete when the function returns and the program started next
    // reads it.
    QSettings stored(box.configFile(), QSettings::IniFormat);
    stored.setValue(QStringLiteral("Variables/project_extensions"), QStringLiteral("*.php;*.css;"));
}

// A project file naming nothing but itself.
bool writeProject(const QString &file)
{
    // The file lists no sources. What the bar shows for such a project is therefore found in the
    // project's folder, through the extensions set by includePhpAndCss().
    return writeAll(file, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"p\"><settings/></project>\n");
}

// Flattens menu or toolbar entries so that one list comparison covers text, order and state. Bare
// strings are taken as they are; an object gets " (disabled)" appended when its "enabled" is
// false, and also when it is missing, as toBool() then yields false.
QStringList enabledStates(const QJsonArray &items)
{
    QStringList out;
    for (const QJsonValue &item : items) {
        if (item.isString()) {
            out << item.toString();
            continue;
        }
        const QJsonObject entry = item.toObject();
        out << entry.value(QStringLiteral("text")).toString()
                   + (entry.value(QStringLiteral("enabled")).toBool() ? QString() : QStringLiteral(" (disabled)"));
    }
    return out;
}

// Keeps the order in which the dialogs were shown, so the position in the list is the index to use
// with dialogAt().
QStringList dialogClasses(const SRun &run)
{
    QStringList out;
    for (const QJsonValue &d : run.docs.value(QStringLiteral("dialogs")).toArray())
        out << d.toObject().value(QStringLiteral("class")).toString();
    return out;
}

// An index past the end yields an empty object, because QJsonArray::at() returns an undefined
// value there. A dialog that was not shown thus reads as empty fields and "false" flags, so tests
// check the number or the classes of the dialogs as well.
QJsonObject dialogAt(const SRun &run, int index)
{
    return run.docs.value(QStringLiteral("dialogs")).toArray().at(index).toObject();
}

// Opens the settings file anew on each call, so it shows what the program had stored by the end of
// its last run. QSettings can be neither copied nor moved; returning it works because the object
// is built directly in the caller's place, which C++17 guarantees.
QSettings storedSettings(AppSandbox &box)
{
    return QSettings(box.configFile(), QSettings::IniFormat);
}

// The entries of "Recent Projects" under "&File" and under "&Project" when the run ended.
QList<QStringList> recentProjectMenus(const SRun &run)
{
    // The first list is the one under "&File", the second the one under "&Project". Tests compare
    // both at once, for example {{a, b}, {a, b}}, which fails if only one of the menus was brought
    // up to date.
    QList<QStringList> out;
    const QJsonArray menus = run.probe.value(QStringLiteral("menus")).toArray();
    for (const QString &menu : {QStringLiteral("&File"), QStringLiteral("&Project")}) {
        const QJsonArray items = entry(menus, menu).value(QStringLiteral("items")).toArray();
        out << titles(entry(items, QStringLiteral("Recent Projects")).value(QStringLiteral("items")).toArray());
    }
    return out;
}

} // namespace

// Each test lays out files in a temporary folder, prepares an AppSandbox for the settings and
// passes runSteps() a list of steps for the real program, along with the answers to dialogs,
// choosers and message boxes in the order they will come. Afterwards it reads the run: resultAt()
// and stateAt() take the index of a step counted from 0, so a step put in between shifts the
// numbers used below it. Checking run.ok first keeps a failed start from showing up as a confusing
// later mismatch.
class TestProjectUi : public QObject
{
    Q_OBJECT
private slots:
    void menusAndBarWithoutProject()
    {
        AppSandbox box;
        QVERIFY(box.isValid());
        // No steps: the probe then tells what the menus and toolbars look like right after the
        // start, with neither a project nor a document.
        const SRun run = runSteps(box, {});
        QVERIFY2(run.ok, run.stderrText.constData());
        const QJsonArray menus = run.probe.value(QStringLiteral("menus")).toArray();
        const QJsonArray project = entry(menus, QStringLiteral("&Project")).value(QStringLiteral("items")).toArray();
        // Covers the first 13 entries only, separators included. The commands that need a project
        // must be off, while creating, opening and "Find Symbols..." stay available without one.
        QCOMPARE(enabledStates(project).mid(0, 13),
                 (QStringList{"Cr&eate Project...",
                              "Open Pro&ject...",
                              "&Close Project (disabled)",
                              "&Reload Project (disabled)",
                              "&Properties (disabled)",
                              "Collapse All (disabled)",
                              "&Modify (disabled)",
                              "-",
                              "Upload (disabled)",
                              "Download (disabled)",
                              "-",
                              "Open File In Workspace (disabled)",
                              "Find Symbols..."}));
        // The recent projects menu adds its sub-menu after them.
        QCOMPARE(titles(project).mid(13), QStringList{QStringLiteral("Recent Projects")});
        // Counts the title, because a second "&Project" menu beside the first would go unnoticed
        // in the lookups above.
        QCOMPARE(titles(menus).count(QStringLiteral("&Project")), 1);
        const QJsonArray file = entry(menus, QStringLiteral("&File")).value(QStringLiteral("items")).toArray();
        const QJsonArray newMenu = entry(file, QStringLiteral("&New")).value(QStringLiteral("items")).toArray();
        QCOMPARE(titles(newMenu).value(0), QStringLiteral("&Project..."));
        QVERIFY(entry(newMenu, QStringLiteral("&Project...")).value(QStringLiteral("icon")).toBool());
        QVERIFY(titles(file).contains(QStringLiteral("Show in File Manager")));

        // The bar's own toolbar: eight buttons, no separator.
        QStringList barToolbar;
        // The toolbar is recognised by its content, the "Cr&eate Project..." button, and not by
        // its key in the probe. If no toolbar has that button, barToolbar stays empty and the
        // comparison fails.
        const QJsonObject toolbars = run.probe.value(QStringLiteral("toolbars")).toObject();
        for (auto it = toolbars.begin(); it != toolbars.end(); ++it) {
            const QStringList buttons = titles(it.value().toArray());
            if (buttons.contains(QStringLiteral("Cr&eate Project...")))
                barToolbar = enabledStates(it.value().toArray());
        }
        QCOMPARE(barToolbar,
                 (QStringList{"Cr&eate Project...",
                              "Open Pro&ject...",
                              "&Reload Project (disabled)",
                              "&Properties (disabled)",
                              "Upload (disabled)",
                              "Download (disabled)",
                              "Collapse All (disabled)",
                              "&Modify (disabled)"}));
    }

    // Compares by position, since the entries come from several sets that are merged at fixed
    // places. In the result "Open Folder" is at 2, "Show in File Manager" at 11 between its
    // separators, and "Open Pro&ject..." at 13. An entry added near the top moves those after it,
    // so this list has to follow such a change.
    void fileMenuHoldsTheProjectEntries()
    {
        AppSandbox box;
        QVERIFY(box.isValid());
        const SRun run = runSteps(box, {});
        QVERIFY2(run.ok, run.stderrText.constData());
        const QJsonArray menus = run.probe.value(QStringLiteral("menus")).toArray();
        const QStringList file = titles(entry(menus, QStringLiteral("&File")).value(QStringLiteral("items")).toArray());
        // "Open Folder" and "Open Pro&ject..." go in at 2 and 3 of the short set; the
        // second set's own entries then come in at their places, the file manager's
        // between two separators at 11.
        QCOMPARE(file.mid(0, 15),
                 (QStringList{"&New", "&Open File...", "Open Folder", "&Close", "C&lose All", "-", "&Save",
                              "Sav&e All", "Save &As...", "Change encoding", "-", "Show in File Manager", "-",
                              "Open Pro&ject...", "-"}));
    }

    // The same course of steps is run twice; only the platform on which the program shows its
    // windows differs.
    void createOpenCloseAndReopen_data()
    {
        QTest::addColumn<bool>("display");
        QTest::newRow("offscreen") << false;
        // The test runs under its own X display: the program shows its windows there.
        QTest::newRow("real display") << true;
    }

    // Opens one project in three ways, with a close before the second and the third: by the
    // new-project dialog, by the open-project dialog and by opening its file. The state is taken
    // at steps 1, 5 and 8 after each opening, and at step 3 after the first close, so the later
    // states can be compared with the first.
    void createOpenCloseAndReopen()
    {
        QFETCH(bool, display);
        if (display && qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("no X display");
        QTemporaryDir dir;
        const QString www = dir.path() + QStringLiteral("/www");
        // The folder of the project exists with its sources before the project is created in it,
        // so the tree at step 1 has something to show.
        QVERIFY(writeAll(www + QStringLiteral("/site/index.php"), "<?php echo 1;\n"));
        QVERIFY(writeAll(www + QStringLiteral("/site/css/a.css"), "a{}\n"));
        const QString file = www + QStringLiteral("/site/site.tepprj");
        AppSandbox box;
        QVERIFY(box.isValid());
        // Has to come before runSteps(), because the project created in the run takes its
        // extensions from these settings. Without them the expected "css" and "index.php" would
        // rest on the defaults.
        includePhpAndCss(box);
        // The answer to the first dialog, with its fields addressed by name. The location is the
        // parent folder and the check box adds a folder of the project's name: "www" and "site"
        // give www/site/site.tepprj, the path held in file.
        QJsonObject create;
        create[QStringLiteral("fields")] = QJsonObject{{QStringLiteral("ProjectLocation"), www},
                                                       {QStringLiteral("ProjectName"), QStringLiteral("site")}};
        create[QStringLiteral("checks")] = QJsonObject{{QStringLiteral("NewFolderCheck"), true}};
        create[QStringLiteral("button")] = QStringLiteral("ok");
        // The answer to the second dialog. Answers are used in the order in which the dialogs
        // open, so this one has to stand after create in the array.
        QJsonObject chooseFile;
        chooseFile[QStringLiteral("fields")] = QJsonObject{{QStringLiteral("fileNameEdit"), file}};
        chooseFile[QStringLiteral("button")] = QStringLiteral("ok");
        const SRun run = runSteps(box,
                                  {subMenuEntry(QStringLiteral("File"), QStringLiteral("&New"), QStringLiteral("&Project...")),
                                   projectStep(),
                                   menuEntry(QStringLiteral("Project"), QStringLiteral("&Close Project")),
                                   projectStep(),
                                   menuEntry(QStringLiteral("Project"), QStringLiteral("Open Pro&ject...")),
                                   projectStep(),
                                   menuEntry(QStringLiteral("Project"), QStringLiteral("&Close Project")),
                                   open(file, QStringLiteral("p")),
                                   projectStep()},
                                  {},
                                  {{QStringLiteral("dialogs"), QJsonArray{create, chooseFile}}},
                                  {},
                                  display ? onTestDisplay() : QProcessEnvironment());
        QVERIFY2(run.ok, run.stderrText.constData());
        // Makes sure the second row really used the display and did not fall back to another
        // platform.
        if (display)
            QCOMPARE(run.probe.value(QStringLiteral("platform")).toString(), testDisplayPlatform());
        QCOMPARE(dialogClasses(run),
                 (QStringList{"TE::Portfolio::CNewProjectDlg", "TE::Portfolio::CPMOpenProjectDlg"}));
        // Holds because OK was accepted and the dialog closed. The comparison of the classes above
        // has already shown that dialog 0 exists; for a missing dialog this check alone would
        // pass.
        QVERIFY(!dialogAt(run, 0).value(QStringLiteral("stayedOpen")).toBool());
        QVERIFY2(messageTexts(run).isEmpty(), qPrintable(messageTexts(run).join(QLatin1Char('|'))));
        QVERIFY(QFileInfo::exists(file));
        // Folders are built when first expanded.
        const QJsonArray tree{QJsonObject{{QStringLiteral("site"), QJsonArray{"css", "index.php"}}}};
        const QJsonObject created = resultAt(run, 1);
        QCOMPARE(created.value(QStringLiteral("projectFile")).toString(), file);
        // In this notation a folder that has been opened is an object with its entries, and one
        // still closed is a plain string. "css" is therefore a string here, and a.css below it
        // does not appear.
        QCOMPARE(created.value(QStringLiteral("browser")).toArray(), tree);
        QVERIFY(created.value(QStringLiteral("browserVisible")).toBool());
        // Closing empties both the path and the tree, so the next state can only come from the
        // project being opened again.
        QCOMPARE(resultAt(run, 3).value(QStringLiteral("projectFile")).toString(), QString());
        QCOMPARE(resultAt(run, 3).value(QStringLiteral("browser")).toArray(), QJsonArray());
        QCOMPARE(resultAt(run, 5).value(QStringLiteral("projectFile")).toString(), file);
        QCOMPARE(resultAt(run, 5).value(QStringLiteral("browser")), created.value(QStringLiteral("browser")));
        // Opened as a file, the project file opens the project, not a document.
        QCOMPARE(resultAt(run, 8).value(QStringLiteral("projectFile")).toString(), file);
        // Had the project file been loaded as text, its path would stand among the titles of the
        // open documents.
        QCOMPARE(stateTitles(stateAt(run, 8)), QStringList());
        QSettings stored = storedSettings(box);
        // Two places are remembered separately. Creating stores the location typed into the
        // dialog, the parent "www"; opening stores the folder that holds the chosen file,
        // "www/site".
        QCOMPARE(stored.value(QStringLiteral("Project/LastProjectDir")).toString(), www);
        QCOMPARE(stored.value(QStringLiteral("OpenProject/LastDir")).toString(), www + QStringLiteral("/site"));
    }

    // The chooser is answered three times: with a folder that has no project, with one that holds
    // a project, and with an empty string for a cancelled choice. The first makes the program
    // create a project, the second opens the one found there, and the third leaves that one open.
    void openFolderCreatesOrOpens()
    {
        QTemporaryDir dir;
        const QString plain = dir.path() + QStringLiteral("/srv/www/shop");
        QVERIFY(writeAll(plain + QStringLiteral("/index.php"), "<?php\n"));
        const QString held = dir.path() + QStringLiteral("/held");
        QVERIFY(writeAll(held + QStringLiteral("/a.php"), "<?php\n"));
        QVERIFY(writeProject(held + QStringLiteral("/held.tepprj")));
        AppSandbox box;
        QVERIFY(box.isValid());
        {
            // This block has its own scope so that QSettings is destroyed, and thereby written,
            // before the program is started below.
            QDir().mkpath(QFileInfo(box.configFile()).path());
            QSettings stored(box.configFile(), QSettings::IniFormat);
            stored.setValue(QStringLiteral("Variables/stepper_url"), QStringLiteral("srv.test/"));
            stored.setValue(QStringLiteral("Variables/stepper_www"), dir.path() + QStringLiteral("/srv"));
        }
        const SRun run = runSteps(box,
                                  {menuEntry(QStringLiteral("File"), QStringLiteral("Open Folder")),
                                   projectStep(),
                                   menuEntry(QStringLiteral("File"), QStringLiteral("Open Folder")),
                                   projectStep(),
                                   menuEntry(QStringLiteral("File"), QStringLiteral("Open Folder")),
                                   projectStep()},
                                  {},
                                  {{QStringLiteral("choosers"), QJsonArray{plain, held, QString()}}});
        QVERIFY2(run.ok, run.stderrText.constData());
        // The new project takes its name from the folder: "shop" gives shop.tepprj inside it.
        const QString created = plain + QStringLiteral("/shop.tepprj");
        QCOMPARE(resultAt(run, 1).value(QStringLiteral("projectFile")).toString(), created);
        QCOMPARE(resultAt(run, 3).value(QStringLiteral("projectFile")).toString(), held + QStringLiteral("/held.tepprj"));
        // A cancelled chooser changes nothing.
        QCOMPARE(resultAt(run, 5).value(QStringLiteral("projectFile")).toString(), held + QStringLiteral("/held.tepprj"));
        const QJsonArray asked = run.docs.value(QStringLiteral("choosers")).toArray();
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked.at(0).toObject().value(QStringLiteral("caption")).toString(), QStringLiteral("Open folder"));
        // Each chooser starts in the folder chosen before: the second in plain, the third in held.
        QCOMPARE(asked.at(1).toObject().value(QStringLiteral("start")).toString(), plain);
        QCOMPARE(asked.at(2).toObject().value(QStringLiteral("start")).toString(), held);
        // Read after the cancelled third choice, so it also shows that cancelling does not
        // overwrite the remembered folder with an empty one.
        QCOMPARE(storedSettings(box).value(QStringLiteral("OpenProject/LastOpenFolder")).toString(), held);
        // The created project's address follows its place below the server's folder.
        QFile project(created);
        QVERIFY(project.open(QIODevice::ReadOnly));
        QVERIFY2(project.readAll().contains("http://srv.test/www/shop"), qPrintable(created));
    }

    // Types a folder into the file name field instead of a project file. If the folder holds a
    // project, that project is opened; if not, the new-project dialog follows, which makes it the
    // third dialog of the run although only two menu entries were chosen.
    void openProjectDialogWithAFolder()
    {
        QTemporaryDir dir;
        const QString held = dir.path() + QStringLiteral("/held");
        QVERIFY(writeAll(held + QStringLiteral("/a.php"), "<?php\n"));
        QVERIFY(writeProject(held + QStringLiteral("/held.tepprj")));
        const QString bare = dir.path() + QStringLiteral("/bare");
        QVERIFY(writeAll(bare + QStringLiteral("/b.php"), "<?php\n"));
        AppSandbox box;
        QVERIFY(box.isValid());
        QJsonObject chooseHeld{{QStringLiteral("fields"), QJsonObject{{QStringLiteral("fileNameEdit"), held}}},
                               {QStringLiteral("button"), QStringLiteral("ok")}};
        QJsonObject chooseBare{{QStringLiteral("fields"), QJsonObject{{QStringLiteral("fileNameEdit"), bare}}},
                               {QStringLiteral("button"), QStringLiteral("ok")}};
        // Sets no fields: OK accepts what the program itself filled in, so the project created at
        // step 3 proves that those values were complete.
        QJsonObject createBare{{QStringLiteral("button"), QStringLiteral("ok")}};
        const SRun run = runSteps(box,
                                  {menuEntry(QStringLiteral("Project"), QStringLiteral("Open Pro&ject...")),
                                   projectStep(),
                                   menuEntry(QStringLiteral("Project"), QStringLiteral("Open Pro&ject...")),
                                   projectStep()},
                                  {},
                                  {{QStringLiteral("dialogs"), QJsonArray{chooseHeld, chooseBare, createBare}}});
        QVERIFY2(run.ok, run.stderrText.constData());
        QCOMPARE(resultAt(run, 1).value(QStringLiteral("projectFile")).toString(), held + QStringLiteral("/held.tepprj"));
        // The settings are read at the end of the run. The value is still held, so the second use
        // of the dialog, which ended in creating a project in bare, did not change the remembered
        // folder.
        QCOMPARE(storedSettings(box).value(QStringLiteral("OpenProject/LastDir")).toString(), held);
        // A folder without a project: the new-project dialog comes with its path and name.
        QCOMPARE(dialogClasses(run).value(2), QStringLiteral("TE::Portfolio::CNewProjectDlg"));
        const QJsonObject fields = dialogAt(run, 2).value(QStringLiteral("fields")).toObject();
        QCOMPARE(fields.value(QStringLiteral("ProjectLocation")).toString(), bare);
        QCOMPARE(fields.value(QStringLiteral("ProjectName")).toString(), QStringLiteral("bare"));
        QCOMPARE(resultAt(run, 3).value(QStringLiteral("projectFile")).toString(), bare + QStringLiteral("/bare.tepprj"));
    }

    // Only the exact extension in lower case makes a file a project. "x.TEPPRJ" and "tepprj.txt"
    // contain the same project text, so the choice depends on the name and not on the content.
    void projectFilesOpenedAsFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("project");
        QTest::newRow("project extension") << "x.tepprj" << true;
        QTest::newRow("capital extension") << "x.TEPPRJ" << false;
        QTest::newRow("name only in the middle") << "tepprj.txt" << false;
    }

    // The file ends up in one of two places. As a project, its path is in "projectFile" and no
    // document is open; otherwise no project is open and the path is the title of the one
    // document.
    void projectFilesOpenedAsFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, project);
        QTemporaryDir dir;
        const QString path = dir.path() + QLatin1Char('/') + name;
        QVERIFY(writeProject(path));
        AppSandbox box;
        QVERIFY(box.isValid());
        const SRun run = runSteps(box, {open(path, QStringLiteral("x")), projectStep()});
        QVERIFY2(run.ok, run.stderrText.constData());
        QCOMPARE(resultAt(run, 1).value(QStringLiteral("projectFile")).toString(), project ? path : QString());
        QCOMPARE(stateTitles(stateAt(run, 1)), project ? QStringList() : QStringList{path});
    }

    // Dropping has to lead to the same end as opening the file: the project is open and no
    // document shows its text.
    void droppedProjectFileOpensTheProject()
    {
        QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/site/site.tepprj");
        QVERIFY(writeProject(file));
        AppSandbox box;
        QVERIFY(box.isValid());
        const SRun run = runSteps(box,
                                  {step(QStringLiteral("drop"), {{QStringLiteral("paths"), QJsonArray{file}}}),
                                   projectStep()});
        QVERIFY2(run.ok, run.stderrText.constData());
        QCOMPARE(resultAt(run, 1).value(QStringLiteral("projectFile")).toString(), file);
        QCOMPARE(stateTitles(stateAt(run, 1)), QStringList());
    }

    // The answer goes to the question box of the next test; each row needs a run of its own,
    // because the reload changes what can be seen afterwards.
    void reopeningTheOpenProjectAsks_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("no") << "No";
        QTest::newRow("yes") << "Yes";
    }

    // The second opening spells the path with "/../site/", which leads back to the same file. The
    // question appears only if the program recognises it as the project already open, so a
    // comparison of the plain strings would not be enough.
    void reopeningTheOpenProjectAsks()
    {
        QFETCH(QString, answer);
        QTemporaryDir dir;
        const QString site = dir.path() + QStringLiteral("/site");
        const QString file = site + QStringLiteral("/site.tepprj");
        QVERIFY(writeAll(site + QStringLiteral("/a.php"), "<?php\n"));
        QVERIFY(writeProject(file));
        AppSandbox box;
        QVERIFY(box.isValid());
        includePhpAndCss(box);
        // b.php appears after the project opened: only a reopening shows it.
        const SRun run = runSteps(box,
                                  {openProjectStep(file),
                                   step(QStringLiteral("writeDisk"),
                                        {{QStringLiteral("path"), site + QStringLiteral("/b.php")},
                                         {QStringLiteral("text"), QStringLiteral("<?php\n")}}),
                                   open(QStringLiteral("%1/../site/site.tepprj").arg(site), QStringLiteral("again")),
                                   projectStep()},
                                  {answer});
        QVERIFY2(run.ok, run.stderrText.constData());
        const QJsonArray messages = run.docs.value(QStringLiteral("messages")).toArray();
        // One question and nothing else: neither answer may lead to a further message.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).toObject().value(QStringLiteral("text")).toString(),
                 QStringLiteral("This project is open. Do you want to reload it?"));
        QCOMPARE(messages.at(0).toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Warning"));
        const QStringList files = strings(resultAt(run, 3).value(QStringLiteral("files")));
        // b.php was written behind the program's back at step 1. After "Yes" the folder is read
        // again and the file is among the project's files; after "No" the old list stays as it
        // was.
        QCOMPARE(files.contains(site + QStringLiteral("/b.php")), answer == QLatin1String("Yes"));
        QCOMPARE(stateTitles(stateAt(run, 3)), QStringList());
    }

    // Puts a script named xdg-open in front of the real one on PATH. It writes each argument it
    // gets in brackets into a file, so the test can read how the program called it without a file
    // manager being started.
    void showInFileManagerStartsTheDesktopsOpener()
    {
        QTemporaryDir dir;
        const QString doc = dir.path() + QStringLiteral("/my docs/a b.php");
        QVERIFY(writeAll(doc, "<?php\n"));
        // Without a session bus the item's folder goes to xdg-open, one argument as it is.
        const QString bin = dir.path() + QStringLiteral("/bin");
        const QString record = dir.path() + QStringLiteral("/opened.txt");
        // The brackets show where an argument ends. The folder "my docs" has a blank in its name:
        // passed as one argument it is recorded as "[.../my docs]", split by a shell it would
        // become "[.../my][docs]".
        QVERIFY(writeAll(bin + QStringLiteral("/xdg-open"),
                         QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\" >> '%1'; done\n")
                             .arg(record)
                             .toUtf8()));
        // A file just written is not executable, and the system would pass over it when it
        // searches PATH for the program.
        QVERIFY(QFile::setPermissions(bin + QStringLiteral("/xdg-open"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment env;
        // The script's folder stands before the rest of PATH, because the first match is the one
        // started. The rest is still needed for the tools of the system.
        env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + qEnvironmentVariable("PATH"));
        // Points to a socket that does not exist, so the program cannot reach a file manager over
        // the session bus and has to fall back to xdg-open.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + dir.path()
                                                                   + QStringLiteral("/no-bus"));
        AppSandbox box;
        QVERIFY(box.isValid());
        const SRun run = runSteps(box,
                                  {menuEntry(QStringLiteral("File"), QStringLiteral("Show in File Manager")),
                                   open(doc, QStringLiteral("d")),
                                   menuEntry(QStringLiteral("File"), QStringLiteral("Show in File Manager"))},
                                  {},
                                  {},
                                  {},
                                  env);
        QVERIFY2(run.ok, run.stderrText.constData());
        // Only the second, with a document, started anything.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), 20000);
        // The script runs as a process of its own, and its file exists a moment before the text is
        // in it, so the content is awaited too. It must match exactly one call: had the first menu
        // entry, chosen without a document, started the script as well, there would be more in the
        // file.
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(readAll(record)),
                                  QLatin1Char('[') + dir.path() + QStringLiteral("/my docs]"),
                                  20000);
    }

    // --- the "Project" bar's tree and the workspace pop-up ---

    void browsingTheProjectBar()
    {
        QTemporaryDir dir;
        const QString site = dir.path() + QStringLiteral("/site");
        // The names mix upper and lower case to test the order of the tree: folders come first,
        // then files, and case is ignored in both. By character code "B.php" would stand before
        // "b".
        for (const char *name : {"b/x.php", "A/y.php", "A/deep/w.php", "z.php", "B.php", "gone.php"})
            QVERIFY(writeAll(site + QLatin1Char('/') + QLatin1String(name), "<?php\n"));
        const QString file = site + QStringLiteral("/site.tepprj");
        QVERIFY(writeProject(file));
        const QString outside = dir.path() + QStringLiteral("/outside.php");
        QVERIFY(writeAll(outside, "<?php\n"));
        AppSandbox box;
        QVERIFY(box.isValid());
        includePhpAndCss(box);
        // The states are taken after each action: step 2 after type-ahead and Return, 4 after a
        // document deep in the project, 6 after one outside it, and 10 at the end. Steps 1, 7 and
        // 9 act on the tree itself.
        const SRun run = runSteps(box,
                                  {openProjectStep(file),
                                   // Type-ahead, then Return opens the item found.
                                   step(QStringLiteral("browser"),
                                        {{QStringLiteral("text"), QStringLiteral("z")},
                                         {QStringLiteral("keys"), QJsonArray{"Return"}}}),
                                   projectStep(),
                                   // A document in a folder never expanded: the tree follows.
                                   open(site + QStringLiteral("/A/deep/w.php"), QStringLiteral("w")),
                                   projectStep(),
                                   // A document outside the project changes nothing.
                                   open(outside, QStringLiteral("o")),
                                   projectStep(),
                                   step(QStringLiteral("browser"), {{QStringLiteral("doubleClick"), QStringLiteral("b")}}),
                                   step(QStringLiteral("removeFile"), {{QStringLiteral("path"), site + QStringLiteral("/gone.php")}}),
                                   step(QStringLiteral("browser"), {{QStringLiteral("doubleClick"), QStringLiteral("gone.php")}}),
                                   projectStep()});
        QVERIFY2(run.ok, run.stderrText.constData());
        // Before anything is opened "A" and "b" are plain strings, so their content is not loaded
        // yet. This is the starting point from which the later trees differ.
        QCOMPARE(resultAt(run, 0).value(QStringLiteral("browser")).toArray(),
                 (QJsonArray{QJsonObject{{QStringLiteral("site"), QJsonArray{"A", "b", "B.php", "gone.php", "z.php"}}}}));
        // "z" finds z.php although several items stand before it, and Return then opens it, as the
        // next line shows.
        QCOMPARE(resultAt(run, 1).value(QStringLiteral("current")).toString(), QStringLiteral("z.php"));
        QCOMPARE(stateTitles(stateAt(run, 2)), QStringList{site + QStringLiteral("/z.php")});
        // To reach w.php the tree had to open "A" and then "deep", so both have become objects
        // here. "b" remains a string, since nothing has asked for its content.
        const QJsonArray followed{QJsonObject{
            {QStringLiteral("site"),
             QJsonArray{QJsonObject{{QStringLiteral("A"),
                                     QJsonArray{QJsonObject{{QStringLiteral("deep"), QJsonArray{"w.php"}}}, "y.php"}}},
                        "b", "B.php", "gone.php", "z.php"}}}};
        QCOMPARE(resultAt(run, 4).value(QStringLiteral("browser")).toArray(), followed);
        QCOMPARE(resultAt(run, 4).value(QStringLiteral("browserCurrent")).toString(), QStringLiteral("w.php"));
        // The same tree and the same current item as at step 4: a document outside the project
        // neither closes folders nor moves the selection.
        QCOMPARE(resultAt(run, 6).value(QStringLiteral("browser")).toArray(), followed);
        QCOMPARE(resultAt(run, 6).value(QStringLiteral("browserCurrent")).toString(), QStringLiteral("w.php"));
        QVERIFY(resultAt(run, 7).value(QStringLiteral("clicked")).toBool());
        // The item could still be clicked, because the file was removed on the disk only and the
        // tree had not been told. What follows is the message compared below, not an empty
        // document.
        QVERIFY(resultAt(run, 9).value(QStringLiteral("clicked")).toBool());
        QCOMPARE(messageTexts(run), QStringList{QStringLiteral("File does not exist!")});
        // The double click at step 7 opened the folder "b", which is at position 1 after "A" and
        // now carries its entry x.php. The failed opening of gone.php did not undo this.
        const QJsonArray last = resultAt(run, 10).value(QStringLiteral("browser")).toArray();
        const QJsonArray top = last.at(0).toObject().value(QStringLiteral("site")).toArray();
        QCOMPARE(top.at(1).toObject().value(QStringLiteral("b")).toArray(), QJsonArray{"x.php"});
    }

    // Renaming in place as the user does it, through "Rename" in the bar's context menu
    // (F2 is the "View In Browser" key as soon as a browser is found on PATH): an open
    // file, a closed one, then names that exist already.
    void renamingInTheProjectBar()
    {
        // Four files with different texts, so that after the renames the content shows which file
        // ended up under which name.
        QTemporaryDir dir;
        const QString site = dir.path() + QStringLiteral("/site");
        QVERIFY(writeAll(site + QStringLiteral("/a.php"), "<?php // a\n"));
        QVERIFY(writeAll(site + QStringLiteral("/b.php"), "<?php // b\n"));
        QVERIFY(writeAll(site + QStringLiteral("/c.php"), "<?php // c\n"));
        QVERIFY(writeAll(site + QStringLiteral("/lib/x.php"), "<?php // x\n"));
        const QString file = site + QStringLiteral("/site.tepprj");
        QVERIFY(writeProject(file));
        AppSandbox box;
        QVERIFY(box.isValid());
        includePhpAndCss(box);
        // One step for the whole action: find the item, choose "Rename" in its menu and type the
        // name. Its result tells whether the menu had the entry, whether the editor opened and
        // what was in it.
        const auto rename = [](const QString &item, const QString &name) {
            return step(QStringLiteral("browser"), {{QStringLiteral("rename"), item}, {QStringLiteral("name"), name}});
        };
        // The three answers belong to the three refused renames at steps 6, 7 and 8, in this
        // order: "Ok" for the warning, then "No" for each question about replacing. The two
        // renames that succeed ask nothing; a message there would use up an answer and shift the
        // others.
        const SRun run = runSteps(box,
                                  {openProjectStep(file),
                                   open(site + QStringLiteral("/a.php"), QStringLiteral("a")),
                                   rename(QStringLiteral("a.php"), QStringLiteral("main.php")),
                                   projectStep(),
                                   rename(QStringLiteral("c.php"), QStringLiteral("d.php")),
                                   projectStep(),
                                   // A folder of that name: refused with the program's warning.
                                   rename(QStringLiteral("b.php"), QStringLiteral("lib")),
                                   // A file of that name: the user does not replace it.
                                   rename(QStringLiteral("b.php"), QStringLiteral("main.php")),
                                   // The open file: its document asks, and keeps its name.
                                   rename(QStringLiteral("main.php"), QStringLiteral("b.php")),
                                   projectStep()},
                                  {QStringLiteral("Ok"), QStringLiteral("No"), QStringLiteral("No")},
                                  {},
                                  {},
                                  onTestDisplay());
        QVERIFY2(run.ok, run.stderrText.constData());
        QCOMPARE(run.probe.value(QStringLiteral("platform")).toString(), testDisplayPlatform());
        const QJsonArray before{QJsonObject{{QStringLiteral("site"), QJsonArray{"lib", "a.php", "b.php", "c.php"}}}};
        QCOMPARE(resultAt(run, 0).value(QStringLiteral("browser")).toArray(), before);

        // The file's context menu offers "Rename"; it edits the name, all of it selected,
        // so what the user types replaces it.
        const QJsonObject open = resultAt(run, 2);
        QVERIFY(open.value(QStringLiteral("renameFound")).toBool());
        QVERIFY(strings(open.value(QStringLiteral("menu"))).contains(QStringLiteral("Rename")));
        QVERIFY(open.value(QStringLiteral("editing")).toBool());
        QCOMPARE(open.value(QStringLiteral("editorSelected")).toString(), QStringLiteral("a.php"));
        // The tree is sorted again after a rename: main.php does not keep the first place among
        // the files that a.php had, but comes after c.php.
        const QJsonArray renamed{QJsonObject{{QStringLiteral("site"), QJsonArray{"lib", "b.php", "c.php", "main.php"}}}};
        QCOMPARE(resultAt(run, 3).value(QStringLiteral("browser")).toArray(), renamed);
        // The open document follows its file.
        QCOMPARE(stateTitles(stateAt(run, 3)), QStringList{site + QStringLiteral("/main.php")});

        // A closed file is renamed on the disk.
        const QJsonObject closed = resultAt(run, 4);
        QVERIFY(closed.value(QStringLiteral("editing")).toBool());
        QCOMPARE(closed.value(QStringLiteral("editorText")).toString(), QStringLiteral("c.php"));
        // d.php takes the place of c.php. The title compared below stays main.php, as renaming a
        // closed file must not touch the open document.
        const QJsonArray both{QJsonObject{{QStringLiteral("site"), QJsonArray{"lib", "b.php", "d.php", "main.php"}}}};
        QCOMPARE(resultAt(run, 5).value(QStringLiteral("browser")).toArray(), both);
        QCOMPARE(stateTitles(stateAt(run, 5)), QStringList{site + QStringLiteral("/main.php")});

        // Refused: the warning, then the question answered No; nothing changed.
        QVERIFY(resultAt(run, 6).value(QStringLiteral("editing")).toBool());
        QVERIFY(resultAt(run, 7).value(QStringLiteral("editing")).toBool());
        const QJsonArray messages = run.docs.value(QStringLiteral("messages")).toArray();
        // One message per refused rename and none for the others.
        QCOMPARE(messages.size(), 3);
        QCOMPARE(messages.at(0).toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Warning"));
        QCOMPARE(messages.at(0).toObject().value(QStringLiteral("text")).toString(),
                 QStringLiteral("Cannot rename file/folder."));
        QCOMPARE(messages.at(1).toObject().value(QStringLiteral("text")).toString(),
                 QStringLiteral("File ") + site + QStringLiteral("/main.php already exists.\r\nDo you want to replace it?"));
        QVERIFY(resultAt(run, 8).value(QStringLiteral("editing")).toBool());
        QCOMPARE(messages.at(2).toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Warning"));
        QCOMPARE(messages.at(2).toObject().value(QStringLiteral("text")).toString(),
                 QStringLiteral("File ") + site + QStringLiteral("/b.php already exists.\r\nDo you want to replace it?"));
        // Compared with the tree of step 5, so none of the three refused renames left a trace,
        // neither on the bar nor in the title of the open document.
        QCOMPARE(resultAt(run, 9).value(QStringLiteral("browser")).toArray(), both);
        QCOMPARE(stateTitles(stateAt(run, 9)), QStringList{site + QStringLiteral("/main.php")});

        // The texts show that each file was moved under its new name as it was: "a" is now in
        // main.php and "c" in d.php, while b.php and lib/x.php, the targets and sources of the
        // refused renames, are untouched.
        QCOMPARE(readAll(site + QStringLiteral("/main.php")), QByteArray("<?php // a\n"));
        QCOMPARE(readAll(site + QStringLiteral("/d.php")), QByteArray("<?php // c\n"));
        QCOMPARE(readAll(site + QStringLiteral("/b.php")), QByteArray("<?php // b\n"));
        QCOMPARE(readAll(site + QStringLiteral("/lib/x.php")), QByteArray("<?php // x\n"));
        // The old names must be gone, otherwise the program would have copied the files and not
        // renamed them.
        for (const char *gone : {"a.php", "c.php"})
            QVERIFY2(!QFileInfo::exists(site + QLatin1Char('/') + QLatin1String(gone)), gone);
    }

    // The same keys are pressed four times but only three dialogs are answered, because the first
    // press comes before a project is open. Each dialog gets a text typed into it; the last has no
    // button, which stands for cancelling.
    void openFileInWorkspace()
    {
        QTemporaryDir dir;
        const QString site = dir.path() + QStringLiteral("/site");
        // Chosen for the texts typed below: "in" occurs in index.php and, in another case, in
        // lib/Inline.php, but in neither of the other two.
        for (const char *name : {"index.php", "lib/Inline.php", "about.php", "lib/view/a.php"})
            QVERIFY(writeAll(site + QLatin1Char('/') + QLatin1String(name), "<?php\n"));
        const QString file = site + QStringLiteral("/site.tepprj");
        QVERIFY(writeProject(file));
        AppSandbox box;
        QVERIFY(box.isValid());
        includePhpAndCss(box);
        const QJsonObject keys = step(QStringLiteral("keys"), {{QStringLiteral("keys"), QStringLiteral("Shift+Alt+O")}});
        const SRun run = runSteps(box,
                                  {keys,
                                   openProjectStep(file),
                                   keys,
                                   step(QStringLiteral("activeCaret")),
                                   keys,
                                   step(QStringLiteral("activeCaret")),
                                   keys,
                                   step(QStringLiteral("state"))},
                                  {},
                                  {{QStringLiteral("dialogs"),
                                    QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("in")},
                                                           {QStringLiteral("button"), QStringLiteral("ok")}},
                                               QJsonObject{{QStringLiteral("type"), QStringLiteral("lib/in")},
                                                           {QStringLiteral("button"), QStringLiteral("ok")}},
                                               QJsonObject{{QStringLiteral("type"), QStringLiteral("about")}}}}});
        QVERIFY2(run.ok, run.stderrText.constData());
        const QJsonArray dialogs = run.docs.value(QStringLiteral("dialogs")).toArray();
        // Without a project the command is off: the first pop-up came with the project.
        QCOMPARE(dialogs.size(), 3);
        QCOMPARE(dialogs.at(0).toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Open File In Workspace"));
        // "in" leaves two rows, so case is ignored. OK takes index.php, as the active document at
        // step 3 shows.
        QCOMPARE(dialogs.at(0).toObject().value(QStringLiteral("rows")).toInt(), 2);
        QCOMPARE(resultAt(run, 3).value(QStringLiteral("active")).toString(), site + QStringLiteral("/index.php"));
        // "lib/in" is matched against the path and not only the file name: index.php drops out and
        // lib/Inline.php alone remains.
        QCOMPARE(dialogs.at(1).toObject().value(QStringLiteral("rows")).toInt(), 1);
        QCOMPARE(resultAt(run, 5).value(QStringLiteral("active")).toString(), site + QStringLiteral("/lib/Inline.php"));
        // Cancelled: nothing more is opened.
        QCOMPARE(dialogs.at(2).toObject().value(QStringLiteral("rows")).toInt(), 1);
        // about.php was found, with one row in the third dialog, but cancelling left it closed, so
        // only the two files chosen before are open.
        QCOMPARE(stateTitles(stateAt(run, 7)),
                 (QStringList{site + QStringLiteral("/index.php"), site + QStringLiteral("/lib/Inline.php")}));
    }

    // Types a text that fits no symbol and presses OK on the empty list. The run does not wait for
    // the index, since the result is zero rows whether or not the files have been read by then.
    void findSymbolsPopUp()
    {
        QTemporaryDir dir;
        const QString site = dir.path() + QStringLiteral("/site");
        QVERIFY(writeAll(site + QStringLiteral("/shop.php"), "<?php\nclass Shop { function add() {} }\n"));
        const QString file = site + QStringLiteral("/site.tepprj");
        QVERIFY(writeProject(file));
        AppSandbox box;
        QVERIFY(box.isValid());
        includePhpAndCss(box);
        const SRun run = runSteps(box,
                                  {openProjectStep(file),
                                   step(QStringLiteral("keys"), {{QStringLiteral("keys"), QStringLiteral("Shift+Alt+S")}}),
                                   step(QStringLiteral("state"))},
                                  {},
                                  {{QStringLiteral("dialogs"),
                                    QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("zzz-none")},
                                                           {QStringLiteral("button"), QStringLiteral("ok")}}}}});
        QVERIFY2(run.ok, run.stderrText.constData());
        const QJsonArray dialogs = run.docs.value(QStringLiteral("dialogs")).toArray();
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.at(0).toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Find symbols"));
        // Nothing matches: OK opens nothing.
        QCOMPARE(dialogs.at(0).toObject().value(QStringLiteral("rows")).toInt(), 0);
        QCOMPARE(stateTitles(stateAt(run, 2)), QStringList());
    }

    // The parser's index of a real project behind the pop-up: a method and a function in
    // another file, each chosen by typing, open with their names selected.
    void findSymbolsGoesToTheDeclaredName()
    {
        QTemporaryDir dir;
        const QString site = dir.path() + QStringLiteral("/site");
        QVERIFY(writeAll(site + QStringLiteral("/shop.php"),
                         "<?php\nclass Shop\n{\n    public function add($item) {}\n}\n"));
        QVERIFY(writeAll(site + QStringLiteral("/lib/util.php"), "<?php\n\n  function on() {}\n"));
        const QString file = site + QStringLiteral("/site.tepprj");
        QVERIFY(writeProject(file));
        AppSandbox box;
        QVERIFY(box.isValid());
        includePhpAndCss(box);
        const QJsonObject keys = step(QStringLiteral("keys"), {{QStringLiteral("keys"), QStringLiteral("Shift+Alt+S")}});
        // Builds the answer for one pop-up: a text typed into it, then OK. The three answers are
        // used in the order add, on, shop.
        const auto choose = [](const QString &typed) {
            return QJsonObject{{QStringLiteral("type"), typed}, {QStringLiteral("button"), QStringLiteral("ok")}};
        };
        const SRun run = runSteps(box,
                                  {openProjectStep(file),
                                   step(QStringLiteral("waitReady")),
                                   keys,
                                   step(QStringLiteral("activeCaret")),
                                   keys,
                                   step(QStringLiteral("activeCaret")),
                                   keys,
                                   step(QStringLiteral("activeCaret")),
                                   step(QStringLiteral("state"))},
                                  {},
                                  {{QStringLiteral("dialogs"),
                                    QJsonArray{choose(QStringLiteral("add")), choose(QStringLiteral("on")),
                                               choose(QStringLiteral("shop"))}}});
        QVERIFY2(run.ok, run.stderrText.constData());
        // The index is built while the program runs on, so a step waits for it before the first
        // pop-up. Had the wait failed, missing rows would say nothing about the search; therefore
        // this is checked first.
        QVERIFY(resultAt(run, 1).value(QStringLiteral("ready")).toBool());
        const QJsonArray dialogs = run.docs.value(QStringLiteral("dialogs")).toArray();
        QCOMPARE(dialogs.size(), 3);
        QCOMPARE(dialogs.at(0).toObject().value(QStringLiteral("rows")).toInt(), 1);
        const QJsonObject method = resultAt(run, 3);
        QCOMPARE(method.value(QStringLiteral("active")).toString(), site + QStringLiteral("/shop.php"));
        // The pairs are column and line, both counted from 0. The anchor is at the start of the
        // name and the caret at its end: "add" has three characters, so it runs from 20 to 23.
        QCOMPARE(method.value(QStringLiteral("anchor")).toArray(), (QJsonArray{20, 3}));
        QCOMPARE(method.value(QStringLiteral("caret")).toArray(), (QJsonArray{23, 3}));
        // "on" is also the end of "function": the name itself is selected.
        QCOMPARE(dialogs.at(1).toObject().value(QStringLiteral("rows")).toInt(), 1);
        const QJsonObject function = resultAt(run, 5);
        QCOMPARE(function.value(QStringLiteral("active")).toString(), site + QStringLiteral("/lib/util.php"));
        // A plain search for the text on this line would stop at column 8, inside "function".
        // Column 11 shows that the place of the declaration is used.
        QCOMPARE(function.value(QStringLiteral("anchor")).toArray(), (QJsonArray{11, 2}));
        QCOMPARE(function.value(QStringLiteral("caret")).toArray(), (QJsonArray{13, 2}));
        // The class, typed in other case: its file is activated, not opened again.
        const QJsonObject type = resultAt(run, 7);
        QCOMPARE(type.value(QStringLiteral("active")).toString(), site + QStringLiteral("/shop.php"));
        // In "class Shop" the name starts at 6 and ends at 10. The caret moved there from "add" in
        // the same document, so the selection is set even when the file is already open.
        QCOMPARE(type.value(QStringLiteral("anchor")).toArray(), (QJsonArray{6, 1}));
        QCOMPARE(type.value(QStringLiteral("caret")).toArray(), (QJsonArray{10, 1}));
        // Three symbols but two documents: shop.php was chosen twice and appears once.
        QCOMPARE(stateTitles(stateAt(run, 8)),
                 (QStringList{site + QStringLiteral("/shop.php"), site + QStringLiteral("/lib/util.php")}));
    }

    // --- recent projects ---

    void recentProjectReopensAndMovesUp()
    {
        // The order of the list changes with each opening: a then b gives {b, a}, choosing a from
        // the menu gives {a, b}, opening b again gives {b, a}, and the dialog with a ends at {a,
        // b}.
        QTemporaryDir dir;
        const QString a = dir.path() + QStringLiteral("/a/a.tepprj");
        const QString b = dir.path() + QStringLiteral("/b/b.tepprj");
        QVERIFY(writeProject(a));
        QVERIFY(writeProject(b));
        AppSandbox box;
        QVERIFY(box.isValid());
        QJsonObject chooseA{{QStringLiteral("fields"), QJsonObject{{QStringLiteral("fileNameEdit"), a}}},
                            {QStringLiteral("button"), QStringLiteral("ok")}};
        const SRun run = runSteps(box,
                                  {openProjectStep(a),
                                   openProjectStep(b),
                                   subMenuEntry(QStringLiteral("File"), QStringLiteral("Recent Projects"), a),
                                   projectStep(),
                                   openProjectStep(b),
                                   menuEntry(QStringLiteral("Project"), QStringLiteral("Open Pro&ject...")),
                                   projectStep()},
                                  {},
                                  {{QStringLiteral("dialogs"), QJsonArray{chooseA}}});
        QVERIFY2(run.ok, run.stderrText.constData());
        // Each project opened went to the top.
        QCOMPARE(strings(resultAt(run, 2).value(QStringLiteral("items"))), (QStringList{b, a}));
        QCOMPARE(resultAt(run, 3).value(QStringLiteral("projectFile")).toString(), a);
        // The first project was written when it closed.
        QFile closed(b);
        QVERIFY(closed.open(QIODevice::ReadOnly));
        // writeProject() puts no such element into the file, so it can only come from the program
        // writing the project when another one was opened in its place.
        QVERIFY(closed.readAll().contains("<lasttime"));
        QCOMPARE(resultAt(run, 6).value(QStringLiteral("projectFile")).toString(), a);
        QCOMPARE(recentProjectMenus(run), (QList<QStringList>{{a, b}, {a, b}}));
        // The stored list starts with the newest project, in the same order as the menus.
        QCOMPARE(storedSettings(box).value(QStringLiteral("RFiles/Project0/FileName")).toString(), a);
    }

    // a is opened first and replaced by b, then its file is deleted while its entry is still in
    // the menus. Choosing that entry makes the program close b, fail to open a and drop the entry.
    void deletedRecentProjectLeavesTheMenus()
    {
        QTemporaryDir dir;
        const QString a = dir.path() + QStringLiteral("/a/a.tepprj");
        const QString b = dir.path() + QStringLiteral("/b/b.tepprj");
        QVERIFY(writeProject(a));
        QVERIFY(writeProject(b));
        AppSandbox box;
        QVERIFY(box.isValid());
        const SRun run = runSteps(box,
                                  {openProjectStep(a),
                                   openProjectStep(b),
                                   step(QStringLiteral("removeFile"), {{QStringLiteral("path"), a}}),
                                   subMenuEntry(QStringLiteral("Project"), QStringLiteral("Recent Projects"), a),
                                   projectStep()});
        QVERIFY2(run.ok, run.stderrText.constData());
        // One message reports the failure. Only its beginning is compared, so the rest of the text
        // may change without breaking the test.
        QCOMPARE(messageTexts(run).size(), 1);
        QVERIFY2(messageTexts(run).first().startsWith(QStringLiteral("Cannot open project")),
                 qPrintable(messageTexts(run).first()));
        // The open project was closed first.
        QCOMPARE(resultAt(run, 4).value(QStringLiteral("projectFile")).toString(), QString());
        // b stays in both menus although it is no longer open: the list tells what was opened
        // recently, not what is open now, and only the entry that failed was taken out.
        QCOMPARE(recentProjectMenus(run), (QList<QStringList>{{b}, {b}}));
    }

    // Four runs share one sandbox, so each starts with the settings the one before has left. The
    // first and the third end through "E&xit", and the run after each of them shows what was
    // stored for the next start: the project a in one case, none in the other.
    void sessionProjectOpensAgain()
    {
        QTemporaryDir dir;
        const QString a = dir.path() + QStringLiteral("/a/a.tepprj");
        QVERIFY(writeProject(a));
        AppSandbox box;
        QVERIFY(box.isValid());
        const SRun first = runSteps(box, {openProjectStep(a), menuEntry(QStringLiteral("File"), QStringLiteral("E&xit"))});
        QVERIFY2(first.ok, first.stderrText.constData());
        // The project of the session is kept under "WFiles", apart from the recent projects under
        // "RFiles", so it can be empty while the recent list is not.
        QCOMPARE(storedSettings(box).value(QStringLiteral("WFiles/Project0/FileName")).toString(), a);
        const SRun second = runSteps(box, {projectStep()});
        QVERIFY2(second.ok, second.stderrText.constData());
        // This run has no step that opens anything, so the project can only come from the stored
        // session.
        QCOMPARE(resultAt(second, 0).value(QStringLiteral("projectFile")).toString(), a);
        // Started with a file of the user's own, the program leaves the project closed,
        // and ending without a project stores none for the next start.
        QTemporaryDir other;
        // Lies in a folder of its own, away from the project, so that opening it cannot be taken
        // for opening something that belongs to a.
        const QString file = other.path() + QStringLiteral("/x.txt");
        QVERIFY(writeAll(file, "x\n"));
        const SRun third = runSteps(box,
                                    {projectStep(), menuEntry(QStringLiteral("File"), QStringLiteral("E&xit"))},
                                    {},
                                    {},
                                    {file});
        QVERIFY2(third.ok, third.stderrText.constData());
        QCOMPARE(resultAt(third, 0).value(QStringLiteral("projectFile")).toString(), QString());
        const SRun fourth = runSteps(box, {projectStep()});
        QVERIFY2(fourth.ok, fourth.stderrText.constData());
        // Separates two cases: the third run not only left the project closed for itself but also
        // replaced what was stored. Otherwise a would come back here.
        QCOMPARE(resultAt(fourth, 0).value(QStringLiteral("projectFile")).toString(), QString());
    }

    // --- the "&Windows" menu ---

    void windowsMenu()
    {
        QTemporaryDir dir;
        const QString a = dir.path() + QStringLiteral("/a.txt");
        const QString b = dir.path() + QStringLiteral("/b.txt");
        QVERIFY(writeAll(a, "a\n"));
        QVERIFY(writeAll(b, "b\n"));
        AppSandbox box;
        QVERIFY(box.isValid());
        // Tries "Close Window" with no document, then with three views, and "Close All Windows" at
        // the end. The states at steps 4, 6 and 8 are compared with each other.
        const SRun run = runSteps(box,
                                  {menuEntry(QStringLiteral("Windows"), QStringLiteral("Close Window")),
                                   open(a, QStringLiteral("a")),
                                   open(b, QStringLiteral("b")),
                                   menuEntry(QStringLiteral("View"), QStringLiteral("Clone to other view")),
                                   step(QStringLiteral("state")),
                                   menuEntry(QStringLiteral("Windows"), QStringLiteral("Close Window")),
                                   step(QStringLiteral("state")),
                                   menuEntry(QStringLiteral("Windows"), QStringLiteral("Close All Windows")),
                                   step(QStringLiteral("state"))});
        QVERIFY2(run.ok, run.stderrText.constData());
        // No document: nothing happens.
        QCOMPARE(stateTitles(stateAt(run, 0)), QStringList());
        // b shown twice; closing the active window leaves its clone and a.
        const QJsonObject cloned = stateAt(run, 4);
        QCOMPARE(stateTitles(stateAt(run, 6)), (QStringList{a, b}));
        // Counts views across both groups, since a clone goes to the other one: a, b and the
        // second view of b make 3. The titles alone could not show this, because they tell which
        // files are open.
        QCOMPARE(strings(cloned.value(QStringLiteral("group1"))).size()
                     + strings(cloned.value(QStringLiteral("group2"))).size(),
                 3);
        const QJsonObject after = stateAt(run, 6);
        // One view fewer, while the titles above still name both files: closing a window closes
        // that view, and the document stays as long as another view shows it.
        QCOMPARE(strings(after.value(QStringLiteral("group1"))).size()
                     + strings(after.value(QStringLiteral("group2"))).size(),
                 2);
        QCOMPARE(stateTitles(stateAt(run, 8)), QStringList());
        // The menu after start-up: its two commands and a separator, disabled without a
        // document (with one, the commands storage let both run above: it asks each
        // command before running it).
        const QJsonArray menus = run.probe.value(QStringLiteral("menus")).toArray();
        QCOMPARE(enabledStates(entry(menus, QStringLiteral("&Windows")).value(QStringLiteral("items")).toArray()),
                 (QStringList{"Close Window (disabled)", "Close All Windows (disabled)", "-"}));
    }
};

// A QCoreApplication is enough for this process, as the program with its windows is started
// separately by runSteps() and only its report is read here.
QTEST_GUILESS_MAIN(TestProjectUi)
#include "tst_projectui.moc"
