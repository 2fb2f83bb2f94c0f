#pragma once
// Runs the command-line tools of a plug-in (most of them PHP scripts) as child processes
// in a working folder and collects what they print. A command is a program and its
// arguments, never a line for a shell; standard input is closed; standard error is read
// with standard output. The waits run a local event loop with the status bar's progress,
// so the window keeps answering, and the status bar's Stop or the time-out kills the
// command with every process it started.

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProgressDialog>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
} // namespace SDK

namespace PluginLib {

// One argument of a command. A secret one (a password) shows as "****" in the output bar.
struct STaskArgument
{
    STaskArgument(std::wstring text, bool secret = false)
        : sText(std::move(text))
        , bSecret(secret)
    {}
    STaskArgument(const wchar_t *text)
        : sText(text)
    {}

    std::wstring sText;
    bool bSecret = false;
};

using TaskArguments = std::vector<STaskArgument>;

inline STaskArgument SecretArgument(std::wstring text)
{
    return STaskArgument(std::move(text), true);
}

// Splits a command line into words once, as a shell would without expanding anything:
// blanks and tabs separate words; '...' keeps its text as it stands; in "..." a backslash
// keeps a following " or \; outside quotes a backslash keeps the next character.
std::vector<std::wstring> SplitCommandLine(const std::wstring &line);

// How a command is shown in the output bar: each word quoted where a shell would need it,
// secret arguments as "****".
std::wstring CommandLineText(const std::wstring &program, const TaskArguments &arguments);

// The child process: it leads a process group of its own, so that stopping the command
// stops whatever it started too.
class CTaskProcess : public QProcess
{
    Q_OBJECT

public:
    using QProcess::QProcess;
    // Kills the process group; the process itself is reaped by the caller.
    void KillGroup();

protected:
    void setupChildProcess() override;
};

class CTaskExecutor : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CTaskExecutor)

public:
    CTaskExecutor();
    ~CTaskExecutor() override;

    // Echo on, output emptied, the process made. timeoutMsecs: how long a run may take
    // after it started.
    void Init(SDK::IApplication *app, int timeoutMsecs);

    // The preference "PhpExeFile" when set (double quotes in it dropped); otherwise "php"
    // when it answers a probe.
    bool FindPhpExecutable();

    // A PHP command in folder: the arguments of the interpreter when one was found, the
    // whole command otherwise. With echo on, the output bar is shown first.
    bool Run(const std::wstring &command, const std::wstring &folder);
    bool Run(const TaskArguments &arguments, const std::wstring &folder);
    // A tool of a framework: the program and its arguments in folder, each run from the
    // program's own environment. A searchFolder is added at the end of the child's PATH
    // (":" and the folder; the PATH is the folder alone when the program has none), and a
    // bare program name is looked up in that PATH; an empty one leaves the environment
    // and the lookup as they are. The echo names the folder first ("Environment: ").
    // While a modal dialog is up, the progress and its Stop show over it.
    bool Run(const TaskArguments &arguments,
             const std::wstring &folder,
             const std::wstring &searchFolder);

    // Runs a command in the folder of the last Run. True when it started, ended within
    // the time-out and exited with code 0.
    bool Execute(const std::wstring &commandLine);
    bool Execute(const std::wstring &program, const TaskArguments &arguments);

    // The output of the last run, carriage returns removed.
    const std::wstring &GetOutput() const { return m_sOutput; }
    // The exit code of the last run; -1 when it did not start, was killed or crashed.
    int GetExitCode() const { return m_nExitCode; }
    // Whether the last run was killed for running past the time-out (not for Stop).
    bool TimedOut() const { return m_bTimedOut; }
    const std::wstring &GetPhpPath() const { return m_sPhpPath; }
    // Whether runs post their output to the output bar (the directory and command lines
    // are posted either way).
    void SetEcho(bool echo) { m_bEcho = echo; }
    bool GetEcho() const { return m_bEcho; }
    bool IsRunning() const { return m_bRunning; }
    // Posts text to the output bar, where the runs post theirs.
    void Post(const std::wstring &text) const;

public slots:
    // Reads the process's whole lines that have arrived.
    void printOutput();

private:
    enum class EEnd { Finished, FailedToStart, TimedOut, Stopped };

    EEnd Wait();
    void Append(const QByteArray &bytes);
    // With echo on, the output bar is shown.
    void ShowOutputBar() const;
    bool StopAsked() const;

    // The run of a framework tool under way (Run with a search folder).
    struct SToolRun
    {
        bool bActive = false;
        std::wstring sSearchFolder;
        QProcessEnvironment environment;
    };

    SDK::IApplication *m_pApp = nullptr;
    std::wstring m_sCommand; // the command line of the PHP probe or of a tool run
    std::wstring m_sFolder;
    std::wstring m_sOutput;
    std::wstring m_sPhpPath;
    bool m_bEcho = true;
    bool m_bRunning = false;
    bool m_bTimedOut = false;
    int m_nExitCode = -1;
    CTaskProcess *m_pProcess = nullptr;
    int m_nTimeout = 0;
    SToolRun m_tool;
    QPointer<QProgressDialog> m_pProgress;
};

} // namespace PluginLib
} // namespace TE
