/*
 * Builds a private copy of the application in a temporary folder and runs the program there as a
 * child process. The constructor makes the copy, the plug-in and file methods then shape it, and
 * start points the child's config, data and home folders into the same temporary folder. run calls
 * start, waits, and gathers the exit code, stderr and the two files the child is told to write, a
 * trace and a probe. Settings such as the launcher or the real display are read in start, so they
 * must be made before it.
 */
#include "AppSandbox.h"

#include "TestHelpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>

namespace {
bool copyTree(const QString &from, const QString &to, const QStringList &skip)
{
    QDir().mkpath(to);
    const QFileInfoList entries = QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // The skip list applies to the top folder alone, since the recursion passes an empty one:
        // skipping "Plugins" still copies a folder of that name deeper down.
        if (skip.contains(entry.fileName()))
            continue;
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            // The first failure ends the copy and leaves what was copied so far. QFile::copy never
            // overwrites, so a file already at the target counts as a failure too.
            if (!copyTree(entry.filePath(), target, {}))
                return false;
        } else if (!QFile::copy(entry.filePath(), target)) {
            return false;
        }
    }
    return true;
}
} // namespace

AppSandbox::AppSandbox()
{
    const QString bin = qEnvironmentVariable("TESSEL_BIN_DIR");
    // Without TESSEL_BIN_DIR nothing is copied and isValid() stays false. Plugins is left out here
    // and made empty below, so a test sees only the plug-ins it installs.
    m_ok = !bin.isEmpty() && copyTree(bin, appDir(), {QStringLiteral("Plugins")});
    QDir().mkpath(appDir() + QStringLiteral("/Plugins"));
}

QString AppSandbox::configFile() const
{
    // Must agree with the XDG_CONFIG_HOME that start sets, or tests would read and write a file
    // the program never opens.
    return m_dir.path() + QStringLiteral("/config/Tessel/TesselIDE.conf");
}

QString AppSandbox::userDataDir() const
{
    return m_dir.path() + QStringLiteral("/data/Tessel/TesselIDE");
}

void AppSandbox::addTestPlugin(const QString &fileName)
{
    QFile::copy(QStringLiteral(TESSEL_TEST_PLUGIN_DIR "/") + fileName,
                appDir() + QStringLiteral("/Plugins/") + fileName);
}

bool AppSandbox::installPlugin(const QString &library)
{
    const QString path = QFileInfo(library).isAbsolute() ? library : QStringLiteral(TESSEL_TEST_PLUGIN_DIR "/") + library;
    return installPluginFiles(path, appDir() + QStringLiteral("/Plugins"));
}

bool installPluginFiles(const QString &library, const QString &pluginsDir)
{
    const QFileInfo file(library);
    // For "/x/libDemo.so" the base name is "libDemo", cut to "Demo", so the folder looked for is
    // "/x/DemoData". A name without the "lib" prefix is used whole.
    QString name = file.completeBaseName();
    if (name.startsWith(QLatin1String("lib")))
        name = name.mid(3);
    QDir().mkpath(pluginsDir);
    const QString target = pluginsDir + QLatin1Char('/') + file.fileName();
    // QFile::copy refuses an existing target, so an earlier copy has to go first.
    QFile::remove(target);
    if (!QFile::copy(file.absoluteFilePath(), target))
        return false;
    const QString data = file.absolutePath() + QLatin1Char('/') + name + QStringLiteral("Data");
    // The data folder is optional: having none is success, and only a failed copy of an existing
    // one gives false.
    return !QFileInfo(data).isDir() || copyTree(data, pluginsDir + QLatin1Char('/') + name + QStringLiteral("Data"), {});
}

void AppSandbox::writeFile(const QString &relativePath, const QByteArray &content)
{
    const QString path = m_dir.path() + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

void AppSandbox::removePath(const QString &relativePath)
{
    const QString path = m_dir.path() + QLatin1Char('/') + relativePath;
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

bool AppSandbox::useRealDisplay()
{
    // Only remembers the display; start switches from offscreen to xcb when this is not empty.
    m_sDisplay = qEnvironmentVariable("DISPLAY");
    return !m_sDisplay.isEmpty();
}

void AppSandbox::start(QProcess &process, const QStringList &arguments, const QProcessEnvironment &extra)
{
    const QString trace = m_dir.path() + QStringLiteral("/trace.txt");
    const QString probe = m_dir.path() + QStringLiteral("/probe.json");
    // Results of an earlier run in the same sandbox must not be taken for those of this one.
    QFile::remove(trace);
    QFile::remove(probe);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("HOME"), m_dir.path() + QStringLiteral("/home"));
    env.insert(QStringLiteral("TESSEL_TRACE_FILE"), trace);
    env.insert(QStringLiteral("TESSEL_PROBE_OUT"), probe);
    env.insert(QStringLiteral("TESSEL_PROBE_QUIT"), QStringLiteral("1"));
    env.remove(QStringLiteral("DISPLAY"));
    if (!m_sDisplay.isEmpty()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), m_sDisplay);
    }
    // Comes last, so a test's own variables win over everything set above.
    for (const QString &key : extra.keys())
        env.insert(key, extra.value(key));

    process.setProcessEnvironment(env);
    // TESSEL_TEST_LAUNCHER="valgrind --log-file=..." runs every program of a test under a tool.
    if (m_launcher.isEmpty() && qEnvironmentVariableIsSet("TESSEL_TEST_LAUNCHER"))
        m_launcher = qEnvironmentVariable("TESSEL_TEST_LAUNCHER").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (m_launcher.isEmpty()) {
        process.setProgram(appDir() + QStringLiteral("/Tessel"));
        process.setArguments(arguments);
    } else {
        process.setProgram(m_launcher.first());
        // With the launcher {"valgrind", "-q"} and the argument "a.txt", the program is valgrind
        // and its arguments are "-q", the path of Tessel and "a.txt".
        process.setArguments(m_launcher.mid(1) + QStringList{appDir() + QStringLiteral("/Tessel")} + arguments);
    }
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
}

AppSandbox::Run AppSandbox::run(const QStringList &arguments, const QProcessEnvironment &extra)
{
    Run result;
    const QString trace = m_dir.path() + QStringLiteral("/trace.txt");
    const QString probe = m_dir.path() + QStringLiteral("/probe.json");
    QProcess process;
    start(process, arguments, extra);
    // A program built with the sanitizers runs several times slower, and one step may wait
    // six times its own time there: a run of several long steps gets half the test's limit.
    // A plain run gets three minutes: a hung program is still caught well inside the test's
    // limit, while a run of many completion steps on a machine busy with other tests (it
    // takes half a minute on a quiet one) is not cut short.
    // A test that runs much work in one go may give its runs longer (seconds).
    const int limit = qEnvironmentVariableIsSet("TESSEL_RUN_LIMIT_S") ? qEnvironmentVariableIntValue("TESSEL_RUN_LIMIT_S") * 1000
                      : qEnvironmentVariableIsSet("TESSEL_SANITIZE")   ? 900000
                                                                        : 180000;
    // TESSEL_RUN_LIMIT_S wins over TESSEL_SANITIZE: a value of 600 gives 600000 ms in a sanitizer
    // run as well.
    result.finished = process.waitForFinished(limit);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    // A crash, or the kill above, is no normal exit and gives -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.stderrText = process.readAllStandardError();
    passOnSanitizerReports(result.stderrText);

    // Either file may be missing, for example after an early crash; the trace list or the probe
    // object then stays empty.
    QFile traceFile(trace);
    if (traceFile.open(QIODevice::ReadOnly | QIODevice::Text))
        result.trace = QString::fromUtf8(traceFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QFile probeFile(probe);
    if (probeFile.open(QIODevice::ReadOnly))
        result.probe = QJsonDocument::fromJson(probeFile.readAll()).object();
    return result;
}

int traceIndex(const QStringList &trace, const QString &line)
{
    return trace.indexOf(line);
}
