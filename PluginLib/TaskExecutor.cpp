/*
 * Runs one external command at a time and holds the caller in a nested event loop until it ends,
 * runs out of time or is stopped. Init comes first, since it creates the process object. The Run
 * overloads settle program, folder and environment, Execute posts a heading, starts the command
 * and judges its end, and Wait does the waiting. Output gathers in m_sOutput and, while m_bEcho is
 * set, also goes to the output bar. Other code can run during the wait, so m_bRunning refuses a
 * second command.
 */
#include "PluginLib/TaskExecutor.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBarManager.h"
#include "Interface/IMainFrame.h"
#include "Interface/IOutputBar.h"
#include "Interface/IPreferences.h"
#include "Interface/IStatusBar.h"
#include "Lib/MessageBox.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace TE {
namespace PluginLib {

namespace {

// How long a command may take to start, and how often a wait looks at the Stop button.
constexpr int kStartMsecs = 30000;
constexpr int kStopPollMsecs = 50;

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// A word as a shell would need it written to read it back as one word.
QString ShellWord(const QString &word)
{
    // An empty word does not match, so it is written as '' and stays visible as a word.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    QString quoted = word;
    // A quote cannot stand inside single quotes, so each one closes them, adds an escaped quote
    // and opens them again: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

std::vector<std::wstring> SplitCommandLine(const std::wstring &line)
{
    std::vector<std::wstring> words;
    std::wstring word;
    // Kept apart from word being empty, so that quotes with nothing in them still count: a "" b
    // gives three words, the middle one empty.
    bool inWord = false;
    enum { None, Single, Double } quote = None;
    for (size_t i = 0; i < line.size(); ++i) {
        const wchar_t c = line[i];
        // A backslash is an ordinary character here. A quote ends only the quoting, not the word:
        // a'b c'd gives the single word ab cd.
        if (quote == Single) {
            if (c == L'\'')
                quote = None;
            else
                word += c;
            continue;
        }
        // A backslash escapes only a double quote or another backslash here; before other
        // characters it is kept, so "\n" stays two characters.
        if (quote == Double) {
            if (c == L'"')
                quote = None;
            else if (c == L'\\' && i + 1 < line.size()
                     && (line[i + 1] == L'"' || line[i + 1] == L'\\'))
                word += line[++i];
            else
                word += c;
            continue;
        }
        if (c == L' ' || c == L'\t' || c == L'\n' || c == L'\r') {
            if (inWord)
                words.push_back(std::exchange(word, std::wstring()));
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == L'\'')
            quote = Single;
        else if (c == L'"')
            quote = Double;
        else if (c == L'\\' && i + 1 < line.size())
            word += line[++i];
        else
            word += c;
    }
    // The last word has no blank after it to push it. A quote left open also ends here, with what
    // it gathered.
    if (inWord)
        words.push_back(word);
    return words;
}

std::wstring CommandLineText(const std::wstring &program, const TaskArguments &arguments)
{
    // This text is for display: secret arguments appear as asterisks, while Execute hands the
    // process their real text.
    QString text = ShellWord(Q(program));
    for (const STaskArgument &argument : arguments)
        text += QLatin1Char(' ')
                + (argument.bSecret ? QStringLiteral("****") : ShellWord(Q(argument.sText)));
    return text.toStdWString();
}

// The child leads a process group numbered by its own pid, which lets KillGroup also reach the
// programs it starts in turn.
void CTaskProcess::setupChildProcess()
{
    // Runs in the child between fork and exec.
    ::setpgid(0, 0);
}

void CTaskProcess::KillGroup()
{
    // The pid is 0 when nothing runs, and kill with 0 would signal this program's own group. The
    // second kill reaches the child even if its group does not exist yet.
    const qint64 pid = processId();
    if (pid > 0) {
        ::kill(pid_t(-pid), SIGKILL);
        ::kill(pid_t(pid), SIGKILL);
    }
}

CTaskExecutor::CTaskExecutor() = default;

CTaskExecutor::~CTaskExecutor()
{
    // Destroyed while a command runs (from inside its wait): nothing it started stays.
    if (m_pProcess && m_pProcess->state() != QProcess::NotRunning) {
        // The process is a child object of this one and is deleted only after this body, so it can
        // still be used here.
        m_pProcess->KillGroup();
        m_pProcess->waitForFinished(5000);
    }
}

void CTaskExecutor::Init(SDK::IApplication *app, int timeoutMsecs)
{
    m_pApp = app;
    m_nTimeout = timeoutMsecs;
    m_bEcho = true;
    m_sOutput.clear();
    // Init may be called again to change the settings. A second connection to the signal would
    // only call printOutput twice for each arrival.
    if (!m_pProcess) {
        m_pProcess = new CTaskProcess(this);
        connect(m_pProcess, &QProcess::readyReadStandardOutput, this, &CTaskExecutor::printOutput);
    }
}

bool CTaskExecutor::FindPhpExecutable()
{
    SDK::IASManager *preferences = m_pApp ? m_pApp->GetASManager() : nullptr;
    SDK::IPreferenceVariable *variable
        = preferences ? preferences->FindVariable(L"PhpExeFile") : nullptr;
    // A value from the preferences is taken as it is, without running it; the probe below serves
    // only when there is none.
    std::wstring value = variable ? variable->GetString() : std::wstring();
    // A path typed with its quotes is the path without them.
    value.erase(std::remove(value.begin(), value.end(), L'"'), value.end());
    if (!value.empty()) {
        m_sPhpPath = value;
        return true;
    }
    const TaskArguments probe{L"-r", L"echo \"Start\";"};
    m_sCommand = CommandLineText(L"php", probe);
    m_sFolder = L".";
    // Keeps what the probe prints out of the output bar, though it is still collected in m_sOutput
    // for the comparison below. The heading from Execute is posted regardless.
    m_bEcho = false;
    const bool ran = Execute(L"php", probe);
    m_bEcho = true;
    // An exit code of 0 is not enough: the output must be exactly Start once the blanks around it
    // are trimmed.
    if (ran && Q(m_sOutput).trimmed() == QLatin1String("Start")) {
        m_sPhpPath = L"php";
        return true;
    }
    m_sOutput.clear();
    m_sPhpPath.clear();
    return false;
}

bool CTaskExecutor::Run(const std::wstring &command, const std::wstring &folder)
{
    TaskArguments arguments;
    for (std::wstring &word : SplitCommandLine(command))
        arguments.emplace_back(std::move(word));
    return Run(arguments, folder);
}

void CTaskExecutor::ShowOutputBar() const
{
    if (!m_bEcho)
        return;
    SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    SDK::IOutputBar *output = frame ? frame->GetOutputBar() : nullptr;
    SDK::IDocBarManager *bars = frame ? frame->GetDocBarManager() : nullptr;
    if (output && bars)
        bars->ShowBar(output->GetBar(), true, false);
}

bool CTaskExecutor::Run(const TaskArguments &arguments, const std::wstring &folder)
{
    ShowOutputBar();
    m_sFolder = folder;
    // With a PHP path set, the first argument is a script and not the program: {"a.phar", "x"}
    // runs php a.phar x. Without one, a.phar itself is run.
    if (!m_sPhpPath.empty())
        return Execute(m_sPhpPath, arguments);
    // There is no first element to take, so an empty program goes on to Execute, which reports it
    // as a failed start.
    if (arguments.empty())
        return Execute(std::wstring(), {});
    return Execute(arguments.front().sText, TaskArguments(arguments.begin() + 1, arguments.end()));
}

bool CTaskExecutor::Run(const TaskArguments &arguments,
                        const std::wstring &folder,
                        const std::wstring &searchFolder)
{
    // One command at a time: a second one asked for during a wait is refused.
    if (m_bRunning)
        return false;
    // Resets m_tool on the early returns as well as the last one, so this run's environment does
    // not reach a later command.
    struct SToolRunEnd
    {
        SToolRun &run;
        ~SToolRunEnd() { run = SToolRun(); }
    } end{m_tool};
    m_tool = SToolRun();
    m_tool.bActive = true;
    m_tool.sSearchFolder = searchFolder;
    // Every run starts from the program's environment, never from an earlier run's.
    m_tool.environment = QProcessEnvironment::systemEnvironment();
    std::wstring program = arguments.empty() ? std::wstring() : arguments.front().sText;
    if (!searchFolder.empty()) {
        // The search folder goes last, so the program's own entries win: "/usr/bin" and "/opt/t"
        // give "/usr/bin:/opt/t".
        const QString own = m_tool.environment.value(QStringLiteral("PATH"));
        // No empty entry is added: that one would search the working folder.
        const QString path
            = own.isEmpty() ? Q(searchFolder) : own + QLatin1Char(':') + Q(searchFolder);
        m_tool.environment.insert(QStringLiteral("PATH"), path);
        // QProcess looks a bare name up in the program's PATH, not in the child's.
        if (!program.empty() && program.find(L'/') == std::wstring::npos) {
            // Only a name without a slash is looked up, and one that is not found is passed on
            // unchanged.
            const QStringList entries = path.split(QLatin1Char(':'), Qt::SkipEmptyParts);
            const QString found = QStandardPaths::findExecutable(Q(program), entries);
            if (!found.isEmpty())
                program = found.toStdWString();
        }
    }
    ShowOutputBar();
    m_sFolder = folder;
    // Built from the name as it was given, so the heading shows that and not the full path found
    // above.
    m_sCommand = arguments.empty()
                     ? std::wstring()
                     : CommandLineText(arguments.front().sText,
                                       TaskArguments(arguments.begin() + 1, arguments.end()));
    if (arguments.empty())
        return Execute(std::wstring(), {});
    return Execute(program, TaskArguments(arguments.begin() + 1, arguments.end()));
}

bool CTaskExecutor::Execute(const std::wstring &commandLine)
{
    std::vector<std::wstring> words = SplitCommandLine(commandLine);
    if (words.empty())
        return Execute(std::wstring(), {});
    // The first word is the program here even when m_sPhpPath is set.
    TaskArguments arguments;
    for (size_t i = 1; i < words.size(); ++i)
        arguments.emplace_back(std::move(words[i]));
    return Execute(words.front(), arguments);
}

bool CTaskExecutor::Execute(const std::wstring &program, const TaskArguments &arguments)
{
    // One command at a time: a second one asked for during a wait is refused.
    if (m_bRunning)
        return false;
    // Comes after the m_bRunning test, so a refused call does not wipe the output of the command
    // under way. The exit code stays -1 unless the command ends normally.
    m_sOutput.clear();
    m_nExitCode = -1;
    if (m_tool.bActive)
        Post(L"\nEnvironment: " + m_tool.sSearchFolder + L" \nDirectory: " + m_sFolder
             + L" \nCommand: " + m_sCommand + L"\n");
    else
        Post(L"\nDirectory: " + m_sFolder + L"\nCommand: " + CommandLineText(program, arguments)
             + L"\n");
    if (!m_pProcess)
        return false;

    QStringList list;
    for (const STaskArgument &argument : arguments)
        list << Q(argument.sText);
    m_pProcess->setWorkingDirectory(Q(m_sFolder));
    // Error output joins standard output, so the one connection made in Init receives both.
    m_pProcess->setProcessChannelMode(QProcess::MergedChannels);
    // A command that reads its input meets the end of it at once instead of waiting for typing
    // that cannot come.
    m_pProcess->setStandardInputFile(QProcess::nullDevice());
    m_pProcess->setProgram(Q(program));
    m_pProcess->setArguments(list);
    // An empty environment: the program's own.
    m_pProcess->setProcessEnvironment(m_tool.bActive ? m_tool.environment : QProcessEnvironment());

    // The status bar is behind a modal dialog (a wizard's Finish runs the tools): the
    // progress and its Stop show over the dialog then.
    QWidget *modal = m_tool.bActive ? QApplication::activeModalWidget() : nullptr;
    if (modal) {
        // A range of 0 to 0 shows a busy bar without a percentage, as the length of the run is
        // unknown.
        m_pProgress
            = new QProgressDialog(QStringLiteral("Running ") + QFileInfo(Q(program)).fileName(),
                                  QStringLiteral("Stop"),
                                  0,
                                  0,
                                  modal);
        m_pProgress->setObjectName(QStringLiteral("TaskProgress"));
        m_pProgress->setWindowTitle(QStringLiteral("Running"));
        m_pProgress->setWindowModality(Qt::WindowModal);
        m_pProgress->setMinimumDuration(0);
        m_pProgress->setAutoClose(false);
        m_pProgress->setAutoReset(false);
        m_pProgress->show();
    }
    // The parent dialog may have deleted the panel during the wait, which QPointer shows as null.
    // A panel still there is hidden now and deleted from the event loop, after the events in
    // progress.
    struct SProgressEnd
    {
        QPointer<QProgressDialog> &panel;
        ~SProgressEnd()
        {
            if (panel) {
                panel->hide();
                panel->deleteLater();
            }
            panel = nullptr;
        }
    } progressEnd{m_pProgress};

    SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    SDK::IStatusBar *status = frame ? frame->GetStatusBar() : nullptr;
    if (status)
        status->StartProgress(0, 0, L"Running " + QFileInfo(Q(program)).fileName().toStdWString());

    // The nested loop in Wait can run code that deletes this executor. self then reads null, and
    // the lines below that use its members are not reached.
    QPointer<CTaskExecutor> self(this);
    m_bRunning = true;
    m_bTimedOut = false;
    // An empty program never touches the process, but takes the same path and message as one that
    // fails to start.
    const EEnd end = program.empty() ? EEnd::FailedToStart : Wait();
    if (!self)
        return false;
    m_bRunning = false;
    if (status)
        status->EndProgress();

    switch (end) {
    case EEnd::FailedToStart:
        // One that is still starting after the limit does not start later on its own.
        if (m_pProcess->state() != QProcess::NotRunning) {
            m_pProcess->KillGroup();
            m_pProcess->waitForFinished(5000);
        }
        TE::Base::ShowMessage(frame ? frame->GetMainWindow() : nullptr,
                              QMessageBox::Warning,
                              QStringLiteral("Error"),
                              QStringLiteral("Can't execute command"),
                              QMessageBox::Ok,
                              QMessageBox::Ok);
        return false;
    case EEnd::TimedOut:
    case EEnd::Stopped:
        // Both ends return false without a message, so this flag is what tells a timeout from a
        // Stop.
        m_bTimedOut = end == EEnd::TimedOut;
        m_pProcess->KillGroup();
        // Waiting before printOutput lets the lines written just before the kill still be
        // collected.
        m_pProcess->waitForFinished(5000);
        printOutput();
        return false;
    case EEnd::Finished:
        break;
    }
    printOutput();
    // What follows the last line feed.
    const QByteArray rest = m_pProcess->readAll();
    if (!rest.isEmpty())
        Append(rest);
    // A process that crashed has no meaningful exit code, so m_nExitCode keeps its -1.
    if (m_pProcess->exitStatus() != QProcess::NormalExit)
        return false;
    m_nExitCode = m_pProcess->exitCode();
    return m_nExitCode == 0;
}

CTaskExecutor::EEnd CTaskExecutor::Wait()
{
    QEventLoop loop;
    EEnd end = EEnd::Finished;
    // The first reason wins: a timer or signal that fires after it no longer changes the result.
    bool over = false;
    const auto finish = [&](EEnd how) {
        if (over)
            return;
        over = true;
        end = how;
        loop.quit();
    };

    // One timer serves two limits, first for starting and then for running. The process state when
    // it fires tells which one was exceeded.
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, [&] {
        finish(m_pProcess->state() == QProcess::Running ? EEnd::TimedOut : EEnd::FailedToStart);
    });
    QTimer stopPoll;
    SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    SDK::IStatusBar *status = frame ? frame->GetStatusBar() : nullptr;
    connect(&stopPoll, &QTimer::timeout, &loop, [&] {
        if ((status && status->IsStopRequested()) || StopAsked())
            finish(EEnd::Stopped);
    });
    const QMetaObject::Connection started = connect(m_pProcess, &QProcess::started, &loop, [&] {
        // Starting an active timer restarts it, so the time spent on starting does not count. A
        // limit of 0 or less becomes INT_MAX milliseconds, about 24 days.
        limit.start(m_nTimeout > 0 ? m_nTimeout : INT_MAX);
    });
    const QMetaObject::Connection failed
        = connect(m_pProcess, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
              // Other errors do not end the wait here; a crash, for one, is followed by finished.
              if (error == QProcess::FailedToStart)
                  finish(EEnd::FailedToStart);
          });
    const QMetaObject::Connection ended = connect(
        m_pProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, [&] {
            finish(EEnd::Finished);
        });

    // Set before the process starts, since setting it after started had fired would replace the
    // running limit with this one.
    limit.start(kStartMsecs);
    stopPoll.start(kStopPollMsecs);
    m_pProcess->start(QIODevice::ReadOnly);
    // A program that cannot be found fails inside start().
    if (!over && m_pProcess->state() == QProcess::NotRunning)
        finish(EEnd::FailedToStart);
    // quit() has no effect on a loop that is not running yet, so entering it after a failure
    // inside start() would wait with nothing left to end it.
    if (!over)
        loop.exec();
    // The handlers use local variables by reference and must be gone before this method returns,
    // as the process object lives on.
    disconnect(started);
    disconnect(failed);
    disconnect(ended);
    return end;
}

bool CTaskExecutor::StopAsked() const
{
    return m_pProgress && m_pProgress->wasCanceled();
}

// Takes whole lines only, so a UTF-8 character split between two arrivals is not decoded in
// halves. Execute reads an unfinished last line once the process has ended.
void CTaskExecutor::printOutput()
{
    if (!m_pProcess)
        return;
    while (m_pProcess->canReadLine())
        Append(m_pProcess->readLine());
}

void CTaskExecutor::Append(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    // Line ends become plain line feeds: "a\r\n" is stored and posted as "a\n".
    text.remove(QLatin1Char('\r'));
    const std::wstring piece = text.toStdWString();
    m_sOutput += piece;
    if (m_bEcho)
        Post(piece);
}

void CTaskExecutor::Post(const std::wstring &text) const
{
    // Without an application, frame or output bar the text is dropped silently; m_sOutput does not
    // depend on it.
    SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    if (SDK::IOutputBar *output = frame ? frame->GetOutputBar() : nullptr)
        output->PostString(text, -1);
}

} // namespace PluginLib
} // namespace TE
