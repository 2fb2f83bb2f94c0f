#pragma once
// Runs the real program from a throw-away copy of the application folder, so a test
// decides what lies in Plugins/ and Data/, with its own config and data folders.

#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class AppSandbox
{
public:
    AppSandbox();

    bool isValid() const { return m_dir.isValid() && m_ok; }
    QString appDir() const { return m_dir.path() + QStringLiteral("/app"); }
    QString configFile() const;
    QString userDataDir() const;

    // Runs the program on the test's own display (an X server the test runs under)
    // instead of offscreen; false, and offscreen it stays, when the test has none.
    bool useRealDisplay();

    // Copies test plug-ins (file names in the test plug-in folder) into Plugins/.
    void addTestPlugin(const QString &fileName);
    // Installs a built plug-in as the program finds it: the library (a path, or a file
    // name in the test plug-in folder) and the <Name>Data folder beside it, for
    // "libName.so" the folder "NameData", into Plugins/.
    bool installPlugin(const QString &library);
    void writeFile(const QString &relativePath, const QByteArray &content);
    void removePath(const QString &relativePath);

    struct Run
    {
        int exitCode = -1;
        bool finished = false;
        QStringList trace;
        QJsonObject probe;
        QByteArray stderrText;
    };
    Run run(const QStringList &arguments = {}, const QProcessEnvironment &extra = {});
    // Starts the program as run does, without waiting: the caller watches and ends it.
    void start(QProcess &process, const QStringList &arguments = {}, const QProcessEnvironment &extra = {});

    // The sandbox's own folder (the application, config, data and home folders are in it).
    QString root() const { return m_dir.path(); }
    // Runs the program through a launcher (a program and its arguments, the program's
    // path and arguments follow): setpriv to run it as another user, for one.
    void setLauncher(const QStringList &launcher) { m_launcher = launcher; }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
    QString m_sDisplay;
    QStringList m_launcher;
};

// Copies a plug-in library and its <Name>Data folder (beside it, when there is one) into
// the plug-in folder pluginsDir; false when a file could not be copied.
bool installPluginFiles(const QString &library, const QString &pluginsDir);

// Index of the first trace line equal to line, or -1.
int traceIndex(const QStringList &trace, const QString &line);
