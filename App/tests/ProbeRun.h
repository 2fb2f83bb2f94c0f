#pragma once
// The real program with the probe plug-in working through a script of document steps:
// one run, the step builders the tests share, and readers of what the probe reported.

#include "App/tests/AppSandbox.h"
#include "App/tests/TestHelpers.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QPoint>
#include <QProcessEnvironment>
#include <QStringList>

struct SRun
{
    bool ok = false;
    QJsonObject probe;    // everything the probe wrote
    QJsonObject docs;     // the script's part of it
    QJsonArray results;   // one per step
    QJsonArray messages;  // message boxes shown, in order
    QByteArray stderrText;
    QStringList trace;    // the program's start-up and shut-down steps
};

// The probe's script: the steps, the answers given to message boxes in turn, and any
// other keys it reads ("early", "fileTypes", ...).
// A wait of a test of its own (outside the probe's steps), grown as the steps' waits are
// in a sanitized build.
int scaledMs(int ms);

QJsonObject probeScript(const QJsonArray &steps, const QStringList &answers = {}, const QJsonObject &more = {});
// Hands the script to the probe of a program started with env.
void setProbeScript(QProcessEnvironment &env, const QJsonObject &script);

// Runs the sandbox's program once with the script; the probe plug-in is added if missing.
// extra adds to the program's environment (a display to run on, for one).
SRun runSteps(AppSandbox &box,
              const QJsonArray &steps,
              const QStringList &answers = {},
              const QJsonObject &more = {},
              const QStringList &arguments = {},
              const QProcessEnvironment &extra = {});
// The same in a fresh sandbox.
SRun runSteps(const QJsonArray &steps, const QStringList &answers = {});

// --- steps -------------------------------------------------------------------------

// Opens path as document "as"; flag is the document manager's open flag.
QJsonObject open(const QString &path, const QString &as, int flag = 1);
QJsonObject onDoc(const QString &op, const QString &doc);
QJsonObject closeDocs(const QStringList &docs);
QJsonObject setLine(const QString &doc, int line, const QString &text);
QJsonObject setCaret(const QString &doc, int line, int column);
// The keys that type the text, as the keyboard gives them ("Return", "Space", else the
// character), for steps that take "keys".
QJsonArray typingKeys(const QString &text);
// Runs a menu command; force runs it before the idle refresh has enabled it.
QJsonObject menuCommand(const QString &menuTitle, const QString &text, bool force = false);
QJsonObject waitMs(int ms);
// Completion in document doc: the keys pressed, then, when given, a wait until the list
// is shown ("list") or gone ("noList"), and the entry chosen.
QJsonObject completeStep(const QString &doc,
                         const QStringList &keys,
                         const QString &until = QString(),
                         const QString &choose = QString());
// "Plug&ins" > "Plugins Manager", the rows named in ticks ticked or not, then OK; the
// step's result lists the rows as it found them.
QJsonObject pluginsManagerStep(const QJsonObject &ticks = {});
// Opens the project file, or closes the open project.
QJsonObject openProjectStep(const QString &file);
QJsonObject closeProjectStep();
// A wait that must end before one of the program's own timers fires: never grown.
QJsonObject waitShorterThan(int ms);

// --- results -----------------------------------------------------------------------

// The program shows its windows on the test's X display when there is one (XVFB tests);
// the platform name the program then reports.
QProcessEnvironment onTestDisplay();
QString testDisplayPlatform();
// The test's display with what the embedded web engine needs there (no GPU; no sandbox
// when run as root).
QProcessEnvironment webPreviewEnvironment();

QJsonObject resultAt(const SRun &run, int index);
QJsonObject stateAt(const SRun &run, int index);
// The caret a step reported, as (column, line); -1 where missing.
QPoint caretAt(const SRun &run, int index);
// The texts of the message boxes shown.
QStringList messageTexts(const SRun &run);
// The marks a "pairMarks" step reported, as "what x,y-x,y" ("back 3,0-4,0").
QStringList pairMarkTexts(const QJsonObject &result);
// The titles of the documents in a reported state, in their order.
QStringList stateTitles(const QJsonObject &state);
// The same for the state a step result carries.
QStringList documentTitles(const QJsonObject &result);
// The texts of a JSON array (a completion step's "entries", for one).
QStringList textsOf(const QJsonValue &array);
// The Plugins Manager's rows a step's dialog showed whose names start with prefix: their
// names, only the ticked ones, or each name with "*" after it when it was ticked.
enum class EPluginRows { Names, Ticked, Marked };
QStringList pluginRowsSeen(const QJsonObject &result,
                           const QString &prefix = QString(),
                           EPluginRows rows = EPluginRows::Names);
