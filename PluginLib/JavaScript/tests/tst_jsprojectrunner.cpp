// The runner of the framework tools (the task executor's form with a search folder) over
// shell tools that log their arguments, folder and PATH: a program found only through
// the search folder, the child's PATH exactly the program's, ":" and the folder, the
// environment untouched without a folder, the echo, a failing exit, and Stop in the
// status bar and over a modal dialog ending the tool with the child it started.

#include "App/MainFrame/StatusBar.h"
#include "App/tests/TestApp.h"
#include "Lib/MessageBox.h"
#include "PluginLib/TaskExecutor.h"
#include "PluginLib/tests/TaskTestHelpers.h"

#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using TE::PluginLib::CTaskExecutor;
using TE::PluginLib::TaskArguments;
using namespace TaskTest;

namespace {

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// An executable shell script.
bool WriteTool(const QString &path, const QByteArray &body)
{
    // The count is compared with 0 alone because QFile::write returns -1 on an error. close()
    // flushes the buffered text before the mode is set, so a run that follows executes the whole
    // script.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + body) < 0)
        return false;
    file.close();
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// Each test gets its own folder, output bar, status bar, frame and runner from init() and loses
// them in cleanup(), so nothing a run leaves behind reaches the next test or data row.
class tst_JsProjectRunner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void searchFolder_data();
    void searchFolder();
    void everyRunFromTheProgramsEnvironment();
    void failingExitFailsTheRun();
    void stop_data();
    void stop();

private:
    // The log the tool wrote: its arguments, then "cwd=", "PATH=", "MARK=" lines.
    QStringList ToolLog() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CRecordingOutput> m_pOutput;
    std::unique_ptr<CTEStatusBar> m_pStatus;
    std::unique_ptr<CTaskFrame> m_pFrame;
    std::unique_ptr<CTaskExecutor> m_pRunner;
    // The message boxes asked for during a test, in order, each as "title|text".
    QStringList m_boxes;
    // PATH as it was before the first test; cleanup() puts it back because searchFolder()
    // overwrites it.
    QByteArray m_path;
    // Ends with "/", so a tool's name can be appended directly.
    QString m_tools;
    QString m_work;
};

void tst_JsProjectRunner::initTestCase()
{
    m_path = qgetenv("PATH");
}

void tst_JsProjectRunner::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The blank in the name would split the folder in two wherever it passed through a shell
    // unquoted. The closing "/" is part of the expected PATH, since the folder is compared there
    // exactly as it was given.
    m_tools = m_dir->filePath(QStringLiteral("node js/"));
    m_work = m_dir->filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(m_tools));
    QVERIFY(QDir().mkpath(m_work));
    // Logs its arguments one a line, its folder, PATH and a variable of the program's.
    QVERIFY(WriteTool(m_tools + QStringLiteral("fake-npx"),
                      "log=\"$TESSEL_RUNNER_LOG\"\n"
                      ": > \"$log\"\n"
                      "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$log\"; done\n"
                      "printf 'cwd=%s\\nPATH=%s\\nMARK=%s\\n' \"$(pwd)\" \"$PATH\" "
                      "\"$TESSEL_RUNNER_MARK\" >> \"$log\"\n"
                      "echo ran\n"));
    // The tool learns its log file from the environment and not from an argument, so the arguments
    // it logs are exactly those the runner passed.
    qputenv("TESSEL_RUNNER_LOG", m_dir->filePath(QStringLiteral("tool.log")).toLocal8Bit());
    // A variable unrelated to PATH: logged as "MARK=kept", it proves that a changed PATH did not
    // cost the child the rest of the environment.
    qputenv("TESSEL_RUNNER_MARK", "kept");
    m_pOutput = std::make_unique<CRecordingOutput>();
    m_pStatus = std::make_unique<CTEStatusBar>(static_cast<CTestApp *>(qApp));
    m_pFrame = std::make_unique<CTaskFrame>();
    // The frame holds plain pointers to the output and status bars; the members of this class own
    // them and must outlive the frame.
    m_pFrame->m_pOutput = m_pOutput.get();
    m_pFrame->m_pStatus = m_pStatus.get();
    m_pFrame->m_pBars = m_pOutput.get();
    static_cast<CTestApp *>(qApp)->m_pMainFrame = m_pFrame.get();
    m_boxes.clear();
    // Answers message boxes with Ok and records them, so that no run waits for a user. The lambda
    // holds this object and is taken out again in cleanup().
    TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
        m_boxes << title + QLatin1Char('|') + text;
        return int(QMessageBox::Ok);
    });
    m_pRunner = std::make_unique<CTaskExecutor>();
    m_pRunner->Init(static_cast<CTestApp *>(qApp), 3600000);
}

void tst_JsProjectRunner::cleanup()
{
    qputenv("PATH", m_path);
    TE::Base::SetMessageBoxAnswerer({});
    // The runner goes first, while the frame is still in place. Then the application's pointer is
    // cleared before the frame is destroyed, and the frame goes before the bars it points to.
    m_pRunner.reset();
    static_cast<CTestApp *>(qApp)->m_pMainFrame = nullptr;
    m_pFrame.reset();
    m_pStatus.reset();
    m_pOutput.reset();
    m_dir.reset();
    // Checked for every test once the runner is gone: a tool still running here fails the test
    // that started it.
    QCOMPARE(RunningChildren(), QList<qint64>());
}

QStringList tst_JsProjectRunner::ToolLog() const
{
    QFile log(m_dir->filePath(QStringLiteral("tool.log")));
    // A log that cannot be opened gives a marker line, so a comparison fails with readable text.
    // Empty lines are dropped, which removes the one after the last newline but would also hide an
    // empty argument.
    if (!log.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no log>")};
    return QString::fromLocal8Bit(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Qt Test calls this before init(), when the row's folder does not exist yet, so @TOOLS@ stands
// for it until searchFolder() replaces it.
void tst_JsProjectRunner::searchFolder_data()
{
    QTest::addColumn<QString>("programPath");
    QTest::addColumn<bool>("withFolder");
    QTest::addColumn<bool>("ran");
    QTest::addColumn<QString>("childPath");

    const QString path = QString::fromLocal8Bit(qgetenv("PATH"));
    QTest::newRow("found through the folder, PATH the program's and the folder")
        << path << true << true << path + QStringLiteral(":@TOOLS@");
    // With an empty PATH the child must get the folder alone. A plain join would give ":" and the
    // folder, and a shell reads the empty entry before the colon as the current directory.
    QTest::newRow("the program without PATH: the folder alone, no empty entry")
        << QString() << true << true << QStringLiteral("@TOOLS@");
    QTest::newRow("no folder: not found on the program's PATH")
        << path << false << false << QString();
}

void tst_JsProjectRunner::searchFolder()
{
    QFETCH(QString, programPath);
    QFETCH(bool, withFolder);
    QFETCH(bool, ran);
    QFETCH(QString, childPath);
    childPath.replace(QStringLiteral("@TOOLS@"), m_tools);

    qputenv("PATH", programPath.toLocal8Bit());
    const std::wstring folder = withFolder ? m_tools.toStdWString() : std::wstring();
    // "my app" must arrive as one argument: the echo shows it in quotes, while the tool logs it
    // without them.
    QCOMPARE(m_pRunner->Run(TaskArguments{L"fake-npx", L"--yes", L"my app", L"-x"},
                            m_work.toStdWString(),
                            folder),
             ran);
    const QString command = QStringLiteral("fake-npx --yes 'my app' -x");
    // The echo comes before the tool's output and is posted even when the program cannot be
    // started. Without a folder its Environment line holds blanks only. value(0) gives an empty
    // string if nothing was posted, so the check fails instead of crashing.
    QCOMPARE(m_pOutput->posted.value(0),
             QStringLiteral("\nEnvironment: ") + Q(folder) + QStringLiteral(" \nDirectory: ")
                 + m_work + QStringLiteral(" \nCommand: ") + command + QLatin1Char('\n'));
    QCOMPARE(m_pOutput->shown, QStringList{QStringLiteral("output/0")});
    // Not found on PATH: Run() returns false with an Error box, and the absent log shows that the
    // tool never started.
    if (!ran) {
        QCOMPARE(m_boxes, QStringList{QStringLiteral("Error|Can't execute command")});
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("tool.log"))));
        return;
    }
    QCOMPARE(m_boxes, QStringList());
    QCOMPARE(ToolLog(),
             (QStringList{QStringLiteral("--yes"),
                          QStringLiteral("my app"),
                          QStringLiteral("-x"),
                          QStringLiteral("cwd=") + m_work,
                          QStringLiteral("PATH=") + childPath,
                          QStringLiteral("MARK=kept")}));
    QCOMPARE(Q(m_pRunner->GetOutput()), QStringLiteral("ran\n"));
    // Output may arrive in several pieces, so everything after the echo is joined before it is
    // compared.
    QCOMPARE(m_pOutput->posted.mid(1).join(QString()), QStringLiteral("ran\n"));
}

void tst_JsProjectRunner::everyRunFromTheProgramsEnvironment()
{
    const QString path = QString::fromLocal8Bit(qgetenv("PATH"));
    // The full path lets the tool start in the runs without a folder, where a bare name would not
    // be found.
    const QString program = m_tools + QStringLiteral("fake-npx");
    // Without a folder the child has the program's environment as it is.
    QVERIFY(m_pRunner->Run(
        TaskArguments{program.toStdWString()}, m_work.toStdWString(), std::wstring()));
    // Without arguments the log is cwd, PATH, MARK, so mid(1) skips the folder and value(1) below
    // is the PATH line.
    QCOMPARE(ToolLog().mid(1),
             (QStringList{QStringLiteral("PATH=") + path, QStringLiteral("MARK=kept")}));
    // A run with a folder, then another with another folder: the PATH does not grow.
    const QString other = m_dir->filePath(QStringLiteral("other"));
    QVERIFY(
        m_pRunner->Run(TaskArguments{L"fake-npx"}, m_work.toStdWString(), m_tools.toStdWString()));
    QCOMPARE(ToolLog().value(1), QStringLiteral("PATH=") + path + QLatin1Char(':') + m_tools);
    // The second folder is never created. Only its place in PATH matters here, as the program is
    // named by its full path.
    QVERIFY(m_pRunner->Run(
        TaskArguments{program.toStdWString()}, m_work.toStdWString(), other.toStdWString()));
    QCOMPARE(ToolLog().value(1), QStringLiteral("PATH=") + path + QLatin1Char(':') + other);
    QVERIFY(m_pRunner->Run(
        TaskArguments{program.toStdWString()}, m_work.toStdWString(), std::wstring()));
    QCOMPARE(ToolLog().value(1), QStringLiteral("PATH=") + path);
    // The PHP form of the same runner after them keeps the program's environment too.
    QVERIFY(m_pRunner->Run(TaskArguments{program.toStdWString()}, m_work.toStdWString()));
    QCOMPARE(ToolLog().value(1), QStringLiteral("PATH=") + path);
    QVERIFY(m_boxes.isEmpty());
}

void tst_JsProjectRunner::failingExitFailsTheRun()
{
    QVERIFY(WriteTool(m_tools + QStringLiteral("fails"),
                      "echo 'name can no longer contain capital letters'\nexit 1\n"));
    QVERIFY(!m_pRunner->Run(
        TaskArguments{L"fails", L"MyApp"}, m_work.toStdWString(), m_tools.toStdWString()));
    // Exit code 1 tells this failure from one where the program could not be started.
    QCOMPARE(m_pRunner->GetExitCode(), 1);
    // Its words still reached the output bar; no box (it started).
    QVERIFY(
        m_pOutput->All().endsWith(QStringLiteral("name can no longer contain capital letters\n")));
    QVERIFY(m_boxes.isEmpty());
}

void tst_JsProjectRunner::stop_data()
{
    QTest::addColumn<bool>("overDialog");
    QTest::newRow("the status bar's Stop") << false;
    QTest::newRow("Stop over a modal dialog") << true;
}

void tst_JsProjectRunner::stop()
{
    QFETCH(bool, overDialog);
    // Starts a child that would outlive it, prints the child's id and waits.
    QVERIFY(WriteTool(m_tools + QStringLiteral("hangs"), "sleep 300 &\necho $!\nwait\n"));
    std::unique_ptr<QDialog> dialog;
    if (overDialog) {
        dialog = std::make_unique<QDialog>();
        // show() returns at once, unlike exec(), so the dialog is already the active modal window
        // when Run() starts.
        dialog->setModal(true);
        dialog->show();
        QCOMPARE(QApplication::activeModalWidget(), dialog.get());
    }
    QPushButton *statusStop = m_pStatus->findChild<QPushButton *>();
    QVERIFY(statusStop);
    bool clicked = false;
    bool panelShown = false;
    QTimer timer;
    // Run() returns only when the tool has ended, so the click has to come from a timer while it
    // waits. Ticks do nothing until the tool has printed its child's id, which the checks below
    // need.
    connect(&timer, &QTimer::timeout, this, [&] {
        if (clicked || !m_pRunner->IsRunning() || m_pRunner->GetOutput().empty())
            return;
        if (!overDialog) {
            clicked = statusStop->isEnabled();
            if (clicked)
                statusStop->click();
            return;
        }
        // The progress panel is a child of the modal dialog; a tick that comes before it is
        // visible leaves the click to a later one.
        auto *panel = dialog->findChild<QProgressDialog *>(QStringLiteral("TaskProgress"));
        if (!panel || !panel->isVisible())
            return;
        // Recorded here and compared after the run, because a failing QVERIFY inside the lambda
        // would return from the lambda only.
        panelShown = panel->windowModality() == Qt::WindowModal
                     && panel->labelText() == QStringLiteral("Running hangs");
        for (QPushButton *button : panel->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Stop")) {
                clicked = true;
                button->click();
            }
        }
    });
    timer.start(20);
    QVERIFY(
        !m_pRunner->Run(TaskArguments{L"hangs"}, m_work.toStdWString(), m_tools.toStdWString()));
    timer.stop();
    QVERIFY(clicked);
    QCOMPARE(panelShown, overDialog);
    // A stop by the user must not be reported as a timeout.
    QVERIFY(!m_pRunner->TimedOut());
    // "4711\n" becomes 4711; text that is not a number becomes 0 and fails the next check.
    const qint64 child = Q(m_pRunner->GetOutput()).trimmed().toLongLong();
    QVERIFY(child > 0);
    // The child sleeps for 300 seconds, so its end within 10 means that Stop reached it and not
    // the tool alone.
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessRuns(child), 10000);
    QVERIFY(m_boxes.isEmpty());
    if (overDialog) {
        // The panel went with the run.
        QTRY_VERIFY(!dialog->findChild<QProgressDialog *>(QStringLiteral("TaskProgress")));
    }
}

int main(int argc, char **argv)
{
    // The fixture casts qApp to CTestApp, so the application has to be made here as that type,
    // before the test object.
    CTestApp app(argc, argv);
    tst_JsProjectRunner test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_jsprojectrunner.moc"
