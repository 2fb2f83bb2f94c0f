/*
 * Turns a list of JSON steps into one run of the program in a sandbox and picks the reported
 * results apart. The step builders each give one JSON object; probeScript gathers them,
 * setProbeScript puts the script into the environment, and runSteps starts the program and copies
 * the outcome into an SRun. The readers then take a step's result by its index. JSON that is
 * missing reads as an empty object, list or text, so a test has to look at SRun::ok to tell a
 * failed run from one that reported nothing.
 */
#include "App/tests/ProbeRun.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>

#include <unistd.h>

namespace {

// Shared by the script's waits and scaledMs, so that a test's own wait and the steps it waits for
// grow alike.
constexpr int kSanitizedScale = 6;

// A sanitized program with the slow unwinder runs up to ten times slower: the longest
// wait of each step grows with the test's own time limit (cmake/Tessel.cmake).
QJsonArray ScaledWaits(const QJsonArray &steps)
{
    // A variable that is set but empty counts as no sanitizer, here and in scaledMs.
    if (qEnvironmentVariableIsEmpty("TESSEL_SANITIZE"))
        return steps;
    QJsonArray scaled;
    for (const QJsonValue &value : steps) {
        QJsonObject step = value.toObject();
        // Only a numeric "ms" grows: waitMs(500) becomes 3000, while waitShorterThan(500) keeps
        // 500 because of its "unscaled" mark. A step without that mark reads as false and is
        // scaled.
        if (step.value(QStringLiteral("ms")).isDouble() && !step.value(QStringLiteral("unscaled")).toBool())
            step[QStringLiteral("ms")] = step.value(QStringLiteral("ms")).toDouble() * kSanitizedScale;
        // Steps without a wait are copied too, in their old order, because tests find a result by
        // the index of its step.
        scaled.append(step);
    }
    return scaled;
}

} // namespace

int scaledMs(int ms)
{
    return qEnvironmentVariableIsEmpty("TESSEL_SANITIZE") ? ms : ms * kSanitizedScale;
}

QJsonObject probeScript(const QJsonArray &steps, const QStringList &answers, const QJsonObject &more)
{
    // The extra keys go in first, so the steps given here replace any "steps" among them. An
    // "answers" key in more survives only when the answers list is empty.
    QJsonObject script = more;
    script[QStringLiteral("steps")] = ScaledWaits(steps);
    if (!answers.isEmpty())
        script[QStringLiteral("answers")] = QJsonArray::fromStringList(answers);
    return script;
}

// Replaces a script already present in env. The whole script travels as compact JSON in one
// environment variable, so it has to be in place before the program starts.
void setProbeScript(QProcessEnvironment &env, const QJsonObject &script)
{
    env.insert(QStringLiteral("TESSEL_PROBE_DOCS"),
               QString::fromUtf8(QJsonDocument(script).toJson(QJsonDocument::Compact)));
}

SRun runSteps(AppSandbox &box,
              const QJsonArray &steps,
              const QStringList &answers,
              const QJsonObject &more,
              const QStringList &arguments,
              const QProcessEnvironment &extra)
{
    SRun out;
    // The default SRun has ok false and empty results, so the readers still work on it and give
    // empty values.
    if (!box.isValid())
        return out;
    // A sandbox run more than once keeps the plug-in of its first run.
    if (!QFile::exists(box.appDir() + QStringLiteral("/Plugins/libTesselProbe.so")))
        box.addTestPlugin(QStringLiteral("libTesselProbe.so"));
    // The script is put in after the caller's variables and so wins over a script that extra may
    // carry.
    QProcessEnvironment env = extra;
    setProbeScript(env, probeScript(steps, answers, more));
    const AppSandbox::Run run = box.run(arguments, env);
    if (!run.finished || run.exitCode != 0)
        qWarning() << "exit" << run.exitCode << run.stderrText.right(2000);
    // Success needs both a finished process and exit code 0. The fields below are filled either
    // way, so a test can still look at the output of a failed run.
    out.ok = run.finished && run.exitCode == 0;
    out.probe = run.probe;
    out.docs = run.probe.value(QStringLiteral("docs")).toObject();
    out.results = out.docs.value(QStringLiteral("results")).toArray();
    out.messages = out.docs.value(QStringLiteral("messages")).toArray();
    out.stderrText = run.stderrText;
    out.trace = run.trace;
    return out;
}

// The sandbox lives only for this call. The returned SRun holds its JSON, error output and trace
// by value and stays usable afterwards.
SRun runSteps(const QJsonArray &steps, const QStringList &answers)
{
    AppSandbox box;
    return runSteps(box, steps, answers);
}

QJsonObject open(const QString &path, const QString &as, int flag)
{
    return step(QStringLiteral("open"),
                {{QStringLiteral("path"), path}, {QStringLiteral("as"), as}, {QStringLiteral("flag"), flag}});
}

QJsonObject onDoc(const QString &op, const QString &doc)
{
    return step(op, {{QStringLiteral("doc"), doc}});
}

QJsonObject closeDocs(const QStringList &docs)
{
    return step(QStringLiteral("close"), {{QStringLiteral("docs"), QJsonArray::fromStringList(docs)}});
}

QJsonObject setLine(const QString &doc, int line, const QString &text)
{
    return step(QStringLiteral("setLine"),
                {{QStringLiteral("doc"), doc}, {QStringLiteral("line"), line}, {QStringLiteral("text"), text}});
}

QJsonObject setCaret(const QString &doc, int line, int column)
{
    return step(QStringLiteral("setCaret"),
                {{QStringLiteral("doc"), doc}, {QStringLiteral("line"), line}, {QStringLiteral("column"), column}});
}

// Gives one key for each QChar: "a b" and a line break become "a", "Space", "b", "Return".
// Characters other than the blank and the line break pass unchanged.
QJsonArray typingKeys(const QString &text)
{
    QJsonArray keys;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            keys.append(QStringLiteral("Return"));
        else if (c == QLatin1Char(' '))
            keys.append(QStringLiteral("Space"));
        else
            keys.append(QString(c));
    }
    return keys;
}

QJsonObject menuCommand(const QString &menuTitle, const QString &text, bool force)
{
    // Names the command by its menu and text, where pluginsManagerStep gives the same "menu" step
    // a single "path".
    QJsonObject fields{{QStringLiteral("menu"), menuTitle}, {QStringLiteral("text"), text}};
    if (force)
        fields[QStringLiteral("force")] = true;
    return step(QStringLiteral("menu"), fields);
}

// The time is given unscaled: probeScript multiplies it in a sanitized run, so passing a scaledMs
// value here would grow it twice.
QJsonObject waitMs(int ms)
{
    return step(QStringLiteral("wait"), {{QStringLiteral("ms"), ms}});
}

QJsonObject completeStep(const QString &doc,
                         const QStringList &keys,
                         const QString &until,
                         const QString &choose)
{
    QJsonObject fields{{QStringLiteral("doc"), doc},
                       {QStringLiteral("keys"), QJsonArray::fromStringList(keys)}};
    // An empty until or choose leaves its key out of the step altogether instead of sending an
    // empty text.
    if (!until.isEmpty())
        fields[QStringLiteral("until")] = until;
    if (!choose.isEmpty())
        fields[QStringLiteral("choose")] = choose;
    return step(QStringLiteral("complete"), fields);
}

// The dialog's answers ride inside the menu step under "modal", as the command opens a dialog that
// has to be closed again. pluginRowsSeen reads the rows from the result of this step.
QJsonObject pluginsManagerStep(const QJsonObject &ticks)
{
    return step(QStringLiteral("menu"),
                {{QStringLiteral("path"), QStringLiteral("Plug&ins/Plugins Manager")},
                 {QStringLiteral("modal"),
                  QJsonObject{{QStringLiteral("plugins"), ticks},
                              {QStringLiteral("button"), QStringLiteral("ok")}}}});
}

QJsonObject openProjectStep(const QString &file)
{
    return step(QStringLiteral("project"), {{QStringLiteral("path"), file}});
}

// Uses the same "project" step as openProjectStep; the key, "close" in place of "path", tells the
// two apart.
QJsonObject closeProjectStep()
{
    return step(QStringLiteral("project"), {{QStringLiteral("close"), 0}});
}

// The "unscaled" mark makes ScaledWaits leave the time alone, so that it stays shorter than a
// program timer that does not grow either.
QJsonObject waitShorterThan(int ms)
{
    return step(QStringLiteral("wait"), {{QStringLiteral("ms"), ms}, {QStringLiteral("unscaled"), true}});
}

QProcessEnvironment onTestDisplay()
{
    QProcessEnvironment env;
    const QString display = qEnvironmentVariable("DISPLAY");
    // Platform and display are set together or not at all. Without a display the result is empty,
    // and testDisplayPlatform then expects "offscreen".
    if (!display.isEmpty()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
    }
    return env;
}

QProcessEnvironment webPreviewEnvironment()
{
    QProcessEnvironment env = onTestDisplay();
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    // Chromium refuses to start as root with its sandbox on, so it is turned off for that user
    // only.
    if (::geteuid() == 0)
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return env;
}

QString testDisplayPlatform()
{
    return qEnvironmentVariableIsEmpty("DISPLAY") ? QStringLiteral("offscreen") : QStringLiteral("xcb");
}

// An index outside the results gives an empty object, since QJsonArray::at returns an undefined
// value there. The other index readers build on this.
QJsonObject resultAt(const SRun &run, int index)
{
    return run.results.at(index).toObject();
}

QJsonObject stateAt(const SRun &run, int index)
{
    return resultAt(run, index).value(QStringLiteral("state")).toObject();
}

// The column is x and the line is y. The fallback of -1 keeps a missing caret apart from a real
// one at 0,0.
QPoint caretAt(const SRun &run, int index)
{
    const QJsonObject result = resultAt(run, index);
    return QPoint(result.value(QStringLiteral("column")).toInt(-1), result.value(QStringLiteral("line")).toInt(-1));
}

QStringList messageTexts(const SRun &run)
{
    QStringList texts;
    for (const QJsonValue &message : run.messages)
        texts << message.toObject().value(QStringLiteral("text")).toString();
    return texts;
}

QStringList pairMarkTexts(const QJsonObject &result)
{
    QStringList marks;
    for (const QJsonValue &value : result.value(QStringLiteral("marks")).toArray()) {
        const QJsonObject mark = value.toObject();
        // Each end is a two-number array, written out in the order it was reported. A missing
        // number reads as 0 here, not as -1 as in caretAt.
        const QJsonArray from = mark.value(QStringLiteral("from")).toArray();
        const QJsonArray to = mark.value(QStringLiteral("to")).toArray();
        marks << QStringLiteral("%1 %2,%3-%4,%5")
                     .arg(mark.value(QStringLiteral("what")).toString())
                     .arg(from[0].toInt())
                     .arg(from[1].toInt())
                     .arg(to[0].toInt())
                     .arg(to[1].toInt());
    }
    return marks;
}

// A document without a title still adds an empty text, so the list keeps the positions of the
// reported documents.
QStringList stateTitles(const QJsonObject &state)
{
    QStringList titles;
    for (const QJsonValue &document : state.value(QStringLiteral("documents")).toArray())
        titles << document.toObject().value(QStringLiteral("title")).toString();
    return titles;
}

QStringList documentTitles(const QJsonObject &result)
{
    return stateTitles(result.value(QStringLiteral("state")).toObject());
}

QStringList textsOf(const QJsonValue &array)
{
    QStringList texts;
    for (const QJsonValue &text : array.toArray())
        texts << text.toString();
    return texts;
}

// With the rows A (ticked) and B (not ticked), Names gives "A" and "B", Ticked gives only "A", and
// Marked gives "A*" and "B". The order of the dialog is kept.
QStringList pluginRowsSeen(const QJsonObject &result, const QString &prefix, EPluginRows rows)
{
    QStringList names;
    for (const QJsonValue &row : result.value(QStringLiteral("modal"))
                                     .toObject()
                                     .value(QStringLiteral("pluginRows"))
                                     .toArray()) {
        // A row is an array with the name first and its tick second.
        const QString name = row.toArray().at(0).toString();
        const bool ticked = row.toArray().at(1).toBool();
        if (!name.startsWith(prefix) || (rows == EPluginRows::Ticked && !ticked))
            continue;
        // The condition covers both comparisons before the "?": the star is added only in Marked
        // mode and only to a ticked row.
        names << (rows == EPluginRows::Marked && ticked ? name + QLatin1Char('*') : name);
    }
    return names;
}
