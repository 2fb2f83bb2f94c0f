#include "Lib/BrowserStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryFile>

#include <unistd.h>

namespace TE {
namespace Base {

namespace {

// The browsers still running. They are left to run when the program ends: destroying
// their process objects would end them.
QList<CBrowserProcess *> &Running()
{
    static auto *running = new QList<CBrowserProcess *>;
    return *running;
}

// The most of a browser's error output a message shows: its last lines.
constexpr int kShownChars = 1500;

} // namespace

QString BrowserDisplayName(const QString &program)
{
    const QString base = QFileInfo(program).fileName();
    if (base.startsWith(QLatin1String("chromium")))
        return QStringLiteral("Chromium");
    if (base.startsWith(QLatin1String("google-chrome")) || base == QLatin1String("chrome"))
        return QStringLiteral("Google Chrome");
    if (base.startsWith(QLatin1String("firefox")))
        return QStringLiteral("Mozilla Firefox");
    if (base.startsWith(QLatin1String("microsoft-edge")))
        return QStringLiteral("Microsoft Edge");
    if (base == QLatin1String("opera"))
        return QStringLiteral("Opera");
    return base;
}

bool IsChromiumBrowser(const QString &program)
{
    const QString name = BrowserDisplayName(program);
    return name == QLatin1String("Chromium") || name == QLatin1String("Google Chrome")
           || name == QLatin1String("Microsoft Edge");
}

bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

CBrowserProcess::CBrowserProcess(const QString &program)
    : m_pProcess(new QProcess(this))
    , m_sName(BrowserDisplayName(program))
{}

CBrowserProcess::~CBrowserProcess()
{
    Running().removeAll(this);
    if (!m_sErrorFile.isEmpty())
        QFile::remove(m_sErrorFile);
}

CBrowserProcess *CBrowserProcess::Start(const QString &program, const QStringList &arguments, QString &error)
{
    auto *browser = new CBrowserProcess(program);
    QTemporaryFile log(QDir::tempPath() + QStringLiteral("/tessel-browser-XXXXXX.log"));
    log.setAutoRemove(false);
    if (log.open()) {
        browser->m_sErrorFile = log.fileName();
        log.close();
    }
    QProcess *process = browser->m_pProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    // What it says goes to a file, not a pipe: the browser outlives the program, and a
    // pipe nobody reads would stall it.
    if (browser->m_sErrorFile.isEmpty()) {
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
    } else {
        process->setStandardOutputFile(browser->m_sErrorFile, QIODevice::Append);
        process->setStandardErrorFile(browser->m_sErrorFile, QIODevice::Append);
    }
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), browser,
            &CBrowserProcess::OnFinished);
    browser->m_clock.start();
    process->start();
    // Only the program's own start is waited for; it fails at once when it cannot run.
    if (!process->waitForStarted(5000)) {
        error = process->errorString();
        process->disconnect(browser);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(1000);
        }
        delete browser;
        return nullptr;
    }
    Running() << browser;
    return browser;
}

void CBrowserProcess::Started()
{
    m_bStarted = true;
    // Nothing it writes from now on is read: the file goes, the browser keeps writing
    // into its open handle.
    if (!m_sErrorFile.isEmpty()) {
        QFile::remove(m_sErrorFile);
        m_sErrorFile.clear();
    }
}

QString CBrowserProcess::ErrorOutput() const
{
    QFile file(m_sErrorFile);
    if (m_sErrorFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QString();
    const qint64 size = file.size();
    if (size > kShownChars * 4)
        file.seek(size - kShownChars * 4);
    QString text = QString::fromLocal8Bit(file.readAll()).trimmed();
    if (text.size() > kShownChars)
        text = text.right(kShownChars);
    return text;
}

void CBrowserProcess::OnFinished(int exitCode, QProcess::ExitStatus status)
{
    const bool failed = status == QProcess::CrashExit || exitCode != 0;
    // A browser that hands the page to one already running ends at once, and well.
    if (failed && !m_bStarted && m_clock.elapsed() < StartWindowMsecs) {
        QString said = ErrorOutput();
        if (said.isEmpty())
            said = status == QProcess::CrashExit ? QStringLiteral("it crashed")
                                                 : QStringLiteral("it ended with exit code %1").arg(exitCode);
        m_bFailed = true;
        m_sFailure = QStringLiteral("Cannot start ") + m_sName + QStringLiteral(": ") + said;
        emit sigFailed(m_sFailure);
    }
    Running().removeAll(this);
    deleteLater();
}

} // namespace Base
} // namespace TE
