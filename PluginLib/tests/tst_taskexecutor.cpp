// The task executor with real programs (sh, php, sleep, cat, printf): what a run answers
// and collects, what the output bar is told, that nothing passes through a shell, that a
// time-out or the status bar's Stop leaves no process, and that the window answers while
// a command runs.

#include "App/App/TERegistryManager.h"
#include "App/MainFrame/StatusBar.h"
#include "App/tests/TestApp.h"
#include "Components/TEPreferences/ASManager.h"
#include "Lib/MessageBox.h"
#include "PluginLib/TaskExecutor.h"
#include "PluginLib/tests/TaskTestHelpers.h"

#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using TE::PluginLib::CTaskExecutor;
using TE::PluginLib::SecretArgument;
using TE::PluginLib::TaskArguments;
using namespace TaskTest;

namespace {

// Inherits the constructors so that main() can create it from argc and argv, and adds nothing
// else.
class CTaskTestApp : public CTestApp
{
public:
    using CTestApp::CTestApp;
};

// The cast holds because main() creates a CTaskTestApp before a test runs.
CTaskTestApp *App()
{
    return static_cast<CTaskTestApp *>(qApp);
}

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

} // namespace

// Builds a small application around the executor: registry, preferences, status bar and a frame
// whose output bar records what it is sent. The tests run a command, then compare the executor's
// answer with the recording, the message boxes and the processes still alive.
class tst_taskexecutor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commands_data();
    void commands();
    void argumentsReachNoShell();
    void timeOutKillsTheWholeGroup();
    void stopInTheStatusBarEndsTheRun();
    void windowAnswersDuringAWait();
    void echoOffStillPostsDirectoryAndCommand();
    void runShowsTheOutputBarAndUsesTheInterpreter();
    void phpFromThePreference();
    void phpProbe();
    void splitting_data();
    void splitting();

private:
    // Replaces the executor, so the exit code, output and PHP path of an earlier one are gone.
    void MakeExecutor(int timeout);
    void SetPhpPreference(const QString &value);

    // Declared in the order in which they depend on each other; the executor comes last and is
    // therefore destroyed first.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CTERegistryManager> m_pRegistry;
    std::unique_ptr<TE::SDK::CASManager> m_pPrefs;
    std::unique_ptr<CRecordingOutput> m_pOutput;
    std::unique_ptr<CTEStatusBar> m_pStatus;
    std::unique_ptr<CTaskFrame> m_pFrame;
    std::unique_ptr<CTaskExecutor> m_pExec;
    // Each message box as "title|text", in the order shown.
    QStringList m_boxes;
    // The PATH from before the tests. phpProbe() changes it for the whole process, and cleanup()
    // puts it back.
    QByteArray m_path;
};

void tst_taskexecutor::initTestCase()
{
    // Checked at the start, so a missing tool is named here and does not show up as a puzzling
    // failure in a later test.
    for (const char *tool : {"sh", "php", "sleep", "cat", "printf"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
    m_path = qgetenv("PATH");
}

void tst_taskexecutor::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_pRegistry = std::make_unique<CTERegistryManager>();
    m_pRegistry->Init(App(), L"Software\\Tessel\\TesselIDE\\",
                      new QSettings(m_dir->filePath(QStringLiteral("TesselIDE.conf")), QSettings::IniFormat));
    // The application and the frame get plain pointers to objects that this class owns, so
    // cleanup() has to clear the application's pointers before it destroys what they point to.
    App()->m_pRegistry = m_pRegistry.get();
    m_pPrefs = std::make_unique<TE::SDK::CASManager>(App());
    App()->m_pASManager = m_pPrefs.get();
    m_pOutput = std::make_unique<CRecordingOutput>();
    m_pStatus = std::make_unique<CTEStatusBar>(App());
    m_pFrame = std::make_unique<CTaskFrame>();
    m_pFrame->m_pOutput = m_pOutput.get();
    m_pFrame->m_pStatus = m_pStatus.get();
    // One recorder plays both parts, so the posted text and the requests to show the bar end up in
    // the same object.
    m_pFrame->m_pBars = m_pOutput.get();
    App()->m_pMainFrame = m_pFrame.get();
    m_boxes.clear();
    // Answers at once with OK. A real box would wait for a click and block the run.
    TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
        m_boxes << title + QLatin1Char('|') + text;
        return int(QMessageBox::Ok);
    });
    // The usual limit, long enough not to expire in a good run. commands() treats a smaller value
    // as the sign of the time-out case.
    MakeExecutor(60000);
}

void tst_taskexecutor::cleanup()
{
    qputenv("PATH", m_path);
    // The answerer holds this object's address, so it must not outlive the test.
    TE::Base::SetMessageBoxAnswerer({});
    // The executor goes first, while the application still has its frame, output bar and status
    // bar.
    m_pExec.reset();
    App()->m_pMainFrame = nullptr;
    m_pFrame.reset();
    m_pStatus.reset();
    m_pOutput.reset();
    App()->m_pASManager = nullptr;
    m_pPrefs.reset();
    App()->m_pRegistry = nullptr;
    m_pRegistry.reset();
    m_dir.reset();
}

void tst_taskexecutor::MakeExecutor(int timeout)
{
    m_pExec = std::make_unique<CTaskExecutor>();
    m_pExec->Init(App(), timeout);
}

void tst_taskexecutor::SetPhpPreference(const QString &value)
{
    TE::SDK::IPreferenceVariable *php = m_pPrefs->FindVariable(L"PhpExeFile");
    // The variable exists only after it was first added, so a second call in the same test finds
    // it and changes its value.
    if (!php)
        php = m_pPrefs->AddVariable(L"PhpExeFile");
    php->SetString(value.toStdWString());
}

// The code is -1 where there is no exit status to report: the program did not start or was
// stopped. A box is expected only when it could not be started.
void tst_taskexecutor::commands_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("boxes");

    const QStringList none;
    // The doubled backslashes leave \r and \n as two characters each. The single quotes keep them,
    // and printf turns them into control characters, so the carriage return really comes from the
    // program.
    QTest::newRow("carriage returns dropped, last line read")
        << "printf 'a\\r\\nb'" << 60000 << true << 0 << "a\nb" << none;
    QTest::newRow("lines and an unfinished one")
        << "printf 'one\\ntwo\\nthree'" << 60000 << true << 0 << "one\ntwo\nthree" << none;
    QTest::newRow("utf-8") << "printf '\xc3\xa9t\xc3\xa9\\n'" << 60000 << true << 0 << "\u00e9t\u00e9\n" << none;
    // Both streams end up in one text, in the order written. The redirection works because sh is
    // named as the program.
    QTest::newRow("standard error merged")
        << "sh -c 'echo out; echo err >&2'" << 60000 << true << 0 << "out\nerr\n" << none;
    // A program that ran and failed gives false with its own code. Its output is kept and no box
    // appears.
    QTest::newRow("exit 3") << "sh -c 'echo before; exit 3'" << 60000 << false << 3 << "before\n" << none;
    QTest::newRow("missing program")
        << "tessel-no-such-program --x" << 60000 << false << -1 << ""
        << QStringList{QStringLiteral("Error|Can't execute command")};
    // The file exists but may not be executed, which is reported just like a missing program.
    QTest::newRow("not executable")
        << "/etc/hostname" << 60000 << false << -1 << ""
        << QStringList{QStringLiteral("Error|Can't execute command")};
    QTest::newRow("empty line") << "  " << 60000 << false << -1 << ""
                                << QStringList{QStringLiteral("Error|Can't execute command")};
    // The limit of 500 runs out long before the 30 seconds of sleep.
    QTest::newRow("time-out") << "sleep 30" << 500 << false << -1 << "" << none;
    // Without arguments cat copies its standard input until the end. If that input stayed open,
    // this row would run into the time-out.
    QTest::newRow("standard input closed: cat ends") << "cat" << 60000 << true << 0 << "" << none;
    QTest::newRow("php, two arguments")
        << "php -r 'echo \"Start\";'" << 60000 << true << 0 << "Start" << none;
}

void tst_taskexecutor::commands()
{
    QFETCH(QString, line);
    QFETCH(int, timeout);
    QFETCH(bool, result);
    QFETCH(int, code);
    QFETCH(QString, output);
    QFETCH(QStringList, boxes);

    MakeExecutor(timeout);
    QCOMPARE(m_pExec->Execute(line.toStdWString()), result);
    QCOMPARE(m_pExec->GetExitCode(), code);
    // Derived from the row: only the time-out row has a limit below 60000. A new row with a short
    // limit that ends in time would need a column of its own.
    QCOMPARE(m_pExec->TimedOut(), timeout < 60000);
    QCOMPARE(Q(m_pExec->GetOutput()), output);
    QCOMPARE(m_boxes, boxes);
    QVERIFY(!m_pExec->IsRunning());
    // Execute() must have waited for its process, so none remains as a child, not even after the
    // time-out.
    QCOMPARE(RunningChildren(), QList<qint64>());
    // The output bar got the command and then exactly the output.
    const QString all = m_pOutput->All();
    // The directory is empty because Execute() was given none.
    QVERIFY2(all.startsWith(QStringLiteral("\nDirectory: \nCommand: ")), qPrintable(all));
    QVERIFY(all.endsWith(QLatin1Char('\n') + output));
    // The progress display may end a little later through the event loop, hence the repeated
    // check.
    QTRY_VERIFY(!m_pStatus->IsInProgress());
}

void tst_taskexecutor::argumentsReachNoShell()
{
    const QString marker = m_dir->filePath(QStringLiteral("touched"));
    // A shell would end the command at the semicolon and then run touch, which creates the marker
    // file. The file's absence is the proof at the end.
    const QString hostile = QStringLiteral("x; touch ") + marker;
    // As a line: the quoted text is one argument of printf.
    QVERIFY(m_pExec->Execute((QStringLiteral("printf %s '") + hostile + QLatin1Char('\'')).toStdWString()));
    QCOMPARE(Q(m_pExec->GetOutput()), hostile);
    // As a list.
    QVERIFY(m_pExec->Execute(L"printf", {L"[%s]", hostile.toStdWString(), L"$HOME", L"`id`"}));
    // printf repeats its format for each further argument, so every pair of brackets shows one
    // argument. The variable and the backquotes come out as typed.
    QCOMPARE(Q(m_pExec->GetOutput()), QStringLiteral("[") + hostile + QStringLiteral("][$HOME][`id`]"));
    // cat of a file named like that: no such file, no shell to run "touch".
    QVERIFY(!m_pExec->Execute(L"cat", {hostile.toStdWString()}));
    QCOMPARE(m_pExec->GetExitCode(), 1);
    QVERIFY(!QFile::exists(marker));
}

void tst_taskexecutor::timeOutKillsTheWholeGroup()
{
    // Long enough for the shell to start and print the id, which is needed below.
    MakeExecutor(1500);
    // The shell prints the id of the sleep it started in the background and waits.
    QVERIFY(!m_pExec->Execute(L"sh", {L"-c", L"sleep 30 & echo $!; wait"}));
    QCOMPARE(m_pExec->GetExitCode(), -1);
    QVERIFY(m_pExec->TimedOut());
    // Output collected before the time-out remains available.
    const qint64 child = Q(m_pExec->GetOutput()).trimmed().toLongLong();
    QVERIFY2(child > 0, qPrintable(Q(m_pExec->GetOutput())));
    // The sleep is a child of the shell, so ending just the shell would leave it running. The wait
    // of 10 seconds is well below the 30 of the sleep, so its natural end cannot make this pass.
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessRuns(child), 10000);
    QVERIFY(m_boxes.isEmpty());
}

void tst_taskexecutor::stopInTheStatusBarEndsTheRun()
{
    QPushButton *stop = m_pStatus->findChild<QPushButton *>();
    QVERIFY(stop);
    bool clicked = false;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] {
        // Waits for some output, because the id of the sleep must have arrived before the run is
        // stopped.
        if (!clicked && m_pExec->IsRunning() && stop->isEnabled()
            && !m_pExec->GetOutput().empty()) {
            // Set before the click, so that a timer event handled during it does not click again.
            clicked = true;
            stop->click();
        }
    });
    // The timer can only fire because Execute() handles events while it waits.
    timer.start(20);
    QVERIFY(!m_pExec->Execute(L"sh", {L"-c", L"sleep 30 & echo $!; wait"}));
    QVERIFY(clicked);
    // Stopped by the user, not by the time-out.
    QVERIFY(!m_pExec->TimedOut());
    const qint64 child = Q(m_pExec->GetOutput()).trimmed().toLongLong();
    QVERIFY(child > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessRuns(child), 10000);
    QVERIFY(!stop->isEnabled());
}

void tst_taskexecutor::windowAnswersDuringAWait()
{
    // A timer of the window fires while the command runs; the command ends by itself.
    int firedWhileRunning = 0;
    bool refused = false;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] {
        if (m_pExec->IsRunning()) {
            // At 10 ms there may be up to about a hundred of these in the one second; the test
            // asks for one, since a busy machine gives fewer.
            ++firedWhileRunning;
            // A second command asked for meanwhile is refused, not nested.
            if (firedWhileRunning == 1)
                refused = !m_pExec->Execute(L"printf", {L"nested"});
        }
    });
    timer.start(10);
    QVERIFY(m_pExec->Execute(L"sh", {L"-c", L"sleep 1; echo done"}));
    QVERIFY(firedWhileRunning > 0);
    QVERIFY(refused);
    // The refused command has not touched the output of the running one.
    QCOMPARE(Q(m_pExec->GetOutput()), QStringLiteral("done\n"));
}

void tst_taskexecutor::echoOffStillPostsDirectoryAndCommand()
{
    m_pExec->SetEcho(false);
    // With sh -c, the first argument after the script becomes $0, here the secret. Counting its
    // characters shows that it arrived without printing it.
    QVERIFY(m_pExec->Run({L"sh", L"-c", L"echo \"$0\" | wc -c", SecretArgument(L"pa ss'word"), L"plain"},
                         m_dir->path().toStdWString()));
    // The secret reached the program (10 characters and a line feed)...
    QCOMPARE(Q(m_pExec->GetOutput()).trimmed(), QStringLiteral("11"));
    // ...and the output bar saw only the directory and command lines.
    QCOMPARE(m_pOutput->posted,
             QStringList{QStringLiteral("\nDirectory: ") + m_dir->path()
                         + QStringLiteral("\nCommand: sh -c 'echo \"$0\" | wc -c' **** plain\n")});
    QCOMPARE(m_pOutput->kinds, QList<int>{-1});
    // A piece of the secret without blanks or quotes, which would be found however the secret had
    // been quoted.
    QVERIFY(!m_pOutput->All().contains(QStringLiteral("word")));
    // Echo off does not show the output bar either.
    QVERIFY(m_pOutput->shown.isEmpty());
}

void tst_taskexecutor::runShowsTheOutputBarAndUsesTheInterpreter()
{
    // A stand-in interpreter that prints its folder and arguments.
    const QString fake = m_dir->filePath(QStringLiteral("fake php"));
    {
        QFile script(fake);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\npwd\nprintf '[%s]' \"$@\"\n");
    }
    // A newly written file is not executable, and the run would fail to start without this.
    QVERIFY(QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString site = m_dir->filePath(QStringLiteral("my site"));
    QVERIFY(QDir().mkpath(site));

    // Without an interpreter the command runs whole.
    QVERIFY(m_pExec->Run(L"printf '%s' 'app/console init'", site.toStdWString()));
    QCOMPARE(Q(m_pExec->GetOutput()), QStringLiteral("app/console init"));
    QCOMPARE(m_pOutput->shown, QStringList{QStringLiteral("output/0")});

    SetPhpPreference(fake);
    QVERIFY(m_pExec->FindPhpExecutable());
    QCOMPARE(Q(m_pExec->GetPhpPath()), fake);
    // Drops the first run's text, so that the first entry below belongs to the next command.
    m_pOutput->posted.clear();
    // Now the same kind of line is split into arguments for the interpreter, and "a b" stays one
    // of them.
    QVERIFY(m_pExec->Run(L"app/console init \"a b\"", site.toStdWString()));
    QCOMPARE(Q(m_pExec->GetOutput()), site + QStringLiteral("\n[app/console][init][a b]"));
    // The command is shown in the executor's own quoting: the double quotes typed around a b
    // appear as single ones.
    QCOMPARE(m_pOutput->posted.value(0), QStringLiteral("\nDirectory: ") + site + QStringLiteral("\nCommand: '")
                                              + fake + QStringLiteral("' app/console init 'a b'\n"));
    // The output is echoed when echo is on.
    QCOMPARE(m_pOutput->All().mid(m_pOutput->posted.value(0).size()), Q(m_pExec->GetOutput()));
}

void tst_taskexecutor::phpFromThePreference()
{
    // A path that does not exist is accepted, because the preference is taken without being tried.
    SetPhpPreference(QStringLiteral("/nowhere/php-that-is-never-started"));
    QVERIFY(m_pExec->FindPhpExecutable());
    QCOMPARE(Q(m_pExec->GetPhpPath()), QStringLiteral("/nowhere/php-that-is-never-started"));
    // No process: nothing was posted.
    QVERIFY(m_pOutput->posted.isEmpty());
    QVERIFY(m_boxes.isEmpty());
    // Typed with its quotes: the path without them, and it runs.
    const QString php = QStandardPaths::findExecutable(QStringLiteral("php"));
    SetPhpPreference(QLatin1Char('"') + php + QLatin1Char('"'));
    QVERIFY(m_pExec->FindPhpExecutable());
    QCOMPARE(Q(m_pExec->GetPhpPath()), php);
    QVERIFY(m_pExec->Run(TaskArguments{L"-r", L"echo 'ran';"}, m_dir->path().toStdWString()));
    QCOMPARE(Q(m_pExec->GetOutput()), QStringLiteral("ran"));
    // Nothing but quotes: no preference, the probe decides.
    SetPhpPreference(QStringLiteral("\"\""));
    QVERIFY(m_pExec->FindPhpExecutable());
    // The probe leaves the bare name, to be looked up on PATH, and not a full path.
    QCOMPARE(Q(m_pExec->GetPhpPath()), QStringLiteral("php"));
}

void tst_taskexecutor::phpProbe()
{
    // php on PATH answers the probe.
    QVERIFY(m_pExec->FindPhpExecutable());
    QCOMPARE(Q(m_pExec->GetPhpPath()), QStringLiteral("php"));
    QVERIFY(m_pExec->GetEcho());
    // The probe's command is posted but not its answer, "Start": echo is off meanwhile and on
    // again afterwards, as the check above shows.
    QCOMPARE(m_pOutput->posted,
             QStringList{QStringLiteral("\nDirectory: .\nCommand: php -r 'echo \"Start\";'\n")});

    // Without php on PATH it does not.
    QTemporaryDir empty;
    // An empty folder as the only entry, so that no php can be found.
    qputenv("PATH", empty.path().toLocal8Bit());
    m_pOutput->posted.clear();
    QVERIFY(!m_pExec->FindPhpExecutable());
    // The same executor found php a moment ago; a failed probe must also clear that earlier
    // result.
    QVERIFY(m_pExec->GetPhpPath().empty());
    QVERIFY(m_pExec->GetOutput().empty());
    QVERIFY(m_pExec->GetEcho());
    QCOMPARE(m_boxes, QStringList{QStringLiteral("Error|Can't execute command")});

    // A php that prints something else does not pass either.
    const QString other = empty.filePath(QStringLiteral("php"));
    {
        QFile script(other);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Starts with the expected "Start", so a comparison of the beginning alone would accept
        // it. The script needs nothing from PATH: sh has its full path and echo is built in.
        script.write("#!/bin/sh\necho Started\n");
    }
    QVERIFY(QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(!m_pExec->FindPhpExecutable());
    QVERIFY(m_pExec->GetOutput().empty());
}

void tst_taskexecutor::splitting_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("blanks") << "  a  b\tc " << QStringList{"a", "b", "c"};
    // Between single quotes nothing is special, so the double quotes stay in the word.
    QTest::newRow("single quotes keep everything") << "php -r 'echo \"Start\";'"
                                                   << QStringList{"php", "-r", "echo \"Start\";"};
    QTest::newRow("double quotes") << "\"C:/php/php.exe\" app/console init"
                                   << QStringList{"C:/php/php.exe", "app/console", "init"};
    // Between double quotes a backslash is dropped only before a quote or another backslash;
    // before n it stays, and both characters are kept.
    QTest::newRow("escapes in double quotes") << "a \"b \\\" \\\\ \\n\"" << QStringList{"a", "b \" \\ \\n"};
    // Outside quotes the backslash makes the blank part of the word.
    QTest::newRow("backslash outside quotes") << "a\\ b c" << QStringList{"a b", "c"};
    // Quotes do not end a word: x, 'y z' and "w" touch each other and give "xy zw".
    QTest::newRow("joined quotes") << "x'y z'\"w\"" << QStringList{"xy zw"};
    // The quotes make a word even with nothing between them, so an empty argument is not lost.
    QTest::newRow("empty quoted word") << "a '' b" << QStringList{"a", "", "b"};
    QTest::newRow("nothing") << "" << QStringList{};
    QTest::newRow("shell signs are text") << "a;b|c $(d)" << QStringList{"a;b|c", "$(d)"};
}

void tst_taskexecutor::splitting()
{
    QFETCH(QString, line);
    QFETCH(QStringList, words);
    QStringList got;
    for (const std::wstring &word : TE::PluginLib::SplitCommandLine(line.toStdWString()))
        got << Q(word);
    QCOMPARE(got, words);
    // What the output bar shows reads back as the same words.
    if (!words.isEmpty()) {
        // The first word is the program, which CommandLineText takes separately. That is why the
        // empty list is left out above and the loop starts at 1.
        TaskArguments arguments;
        for (int i = 1; i < words.size(); ++i)
            arguments.emplace_back(words.at(i).toStdWString());
        QStringList again;
        for (const std::wstring &word : TE::PluginLib::SplitCommandLine(
                 TE::PluginLib::CommandLineText(words.first().toStdWString(), arguments)))
            again << Q(word);
        // Words with blanks, quotes or backslashes, and empty ones, must be quoted in such a way
        // that splitting restores them exactly.
        QCOMPARE(again, words);
    }
}

int main(int argc, char **argv)
{
    // Created before the test object because App() casts qApp to this class, and destroyed after
    // it.
    CTaskTestApp app(argc, argv);
    tst_taskexecutor test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_taskexecutor.moc"
