#pragma once
// What the tests of command-line tools share: an output bar that records what is posted
// and which bars are shown, a main frame handing over that bar and a status bar, and the
// processes of the test that still run.

#include "App/tests/TestFrame.h"
#include "Interface/IDocBarManager.h"
#include "Interface/IOutputBar.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace TaskTest {

// Records what is posted and which bars are shown.
class CRecordingOutput : public TE::SDK::IOutputBar, public TE::SDK::IDocBarManager
{
public:
    void AddTimedString(QString text, int) override { posted << text; }
    void PostString(std::wstring text, int kind) override
    {
        posted << QString::fromStdWString(text);
        kinds << kind;
    }
    TE::SDK::IBar *GetBar() override { return reinterpret_cast<TE::SDK::IBar *>(this); }

    TE::SDK::IBar *CreateBar(const std::wstring &, QWidget *, unsigned, int) override { return nullptr; }
    int GetBarArea(QObject *) override { return 5; }
    void ShowBar(TE::SDK::IBar *bar, int, int activate) override
    {
        shown << (bar == GetBar() ? QStringLiteral("output") : QStringLiteral("other"))
                     + QLatin1Char('/') + QString::number(activate);
    }
    void ShowPropertyBar() override {}
    TE::SDK::IPropertyBar *GetPropertyBar() override { return nullptr; }

    QString All() const { return posted.join(QString()); }
    void Clear()
    {
        posted.clear();
        kinds.clear();
        shown.clear();
    }

    QStringList posted;
    QList<int> kinds;
    QStringList shown;
};

// A test frame (CTestFrame or one derived from it) that hands over an output bar and a
// status bar; the output bar is its docking-bar manager too when it is one.
template<typename TFrame>
class CTaskFrameOf : public TFrame
{
public:
    TE::SDK::IOutputBar *GetOutputBar() override { return m_pOutput; }
    TE::SDK::IStatusBar *GetStatusBar() override { return m_pStatus; }
    TE::SDK::IOutputBar *m_pOutput = nullptr;
    TE::SDK::IStatusBar *m_pStatus = nullptr;
};

using CTaskFrame = CTaskFrameOf<CTestFrame>;

// Whether a process of that id still runs (a zombie has ended).
inline bool ProcessRuns(qint64 pid)
{
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) != "Z";
}

// The processes this test started that still run.
inline QList<qint64> RunningChildren()
{
    QList<qint64> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == qint64(::getpid()) && fields.at(0) != "Z")
            children << pid;
    }
    return children;
}

} // namespace TaskTest
