#pragma once
// Starting a desktop web browser: it lives on its own (it outlives the program), its
// error output goes to a file of its own, and a browser that ends with an error soon
// after its start is reported with what it wrote, at once and without any wait.

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace TE {
namespace Base {

// How the user knows a browser program: "Chromium", "Google Chrome", "Mozilla Firefox",
// or its file name.
QString BrowserDisplayName(const QString &program);
// Whether the program is Chromium or a browser built on it (Google Chrome).
bool IsChromiumBrowser(const QString &program);
// Whether this program runs as root, where Chromium refuses its sandbox.
bool RunningAsRoot();

class CBrowserProcess : public QObject
{
    Q_OBJECT

public:
    // How long after its start a browser's end still counts as a failed start.
    static constexpr int StartWindowMsecs = 15000;

    // Starts program with arguments; null with the reason in error when it cannot run
    // at all. The object deletes itself when the browser ends; while the browser runs
    // it stays (a running browser is never ended by the program).
    static CBrowserProcess *Start(const QString &program, const QStringList &arguments, QString &error);

    // The browser ended with an error soon after its start.
    bool HasFailed() const { return m_bFailed; }
    // "Cannot start <browser>: <what it wrote>".
    QString FailureText() const { return m_sFailure; }
    QString DisplayName() const { return m_sName; }
    // The start counts as done (a page showed): a later end is no failed start.
    void Started();

signals:
    // Raised once, when the browser ended with an error soon after its start.
    void sigFailed(const QString &text);

private:
    CBrowserProcess(const QString &program);
    ~CBrowserProcess() override;
    void OnFinished(int exitCode, QProcess::ExitStatus status);
    QString ErrorOutput() const;

    QProcess *m_pProcess = nullptr;
    QString m_sName;
    QString m_sErrorFile;
    QElapsedTimer m_clock;
    bool m_bStarted = false;
    bool m_bFailed = false;
    QString m_sFailure;
};

} // namespace Base
} // namespace TE
