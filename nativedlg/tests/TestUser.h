#pragma once
// A throw-away user for tests that must act as a normal user while they run as root: a
// user with a primary group of its own and a second group, made with groupadd/useradd
// and removed again when the object goes. Not root: nothing is made, and the current
// user stands in where it can. Also what such tests compare of a file: owner, group,
// mode, links and inode as stat gives them.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

struct SFileStat
{
    bool bExists = false;
    uid_t nUid = 0;
    gid_t nGid = 0;
    mode_t nMode = 0;
    nlink_t nLinks = 0;
    ino_t nInode = 0;
};

inline SFileStat FileStat(const QString &path)
{
    SFileStat out;
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) == 0)
        out = {true, info.st_uid, info.st_gid, mode_t(info.st_mode & 07777), info.st_nlink, info.st_ino};
    return out;
}

// Owner, group, mode and links, as a test shows them.
inline QString DescribeStat(const SFileStat &s)
{
    return QStringLiteral("%1:%2 %3 links %4").arg(s.nUid).arg(s.nGid).arg(s.nMode, 0, 8).arg(s.nLinks);
}

inline uid_t NobodyUid()
{
    const passwd *nobody = ::getpwnam("nobody");
    return nobody ? nobody->pw_uid : 65534;
}

class CTestUser
{
public:
    CTestUser()
    {
        if (::geteuid() != 0)
            return;
        const QString tag = QString::number(::getpid());
        m_sPrimary = QStringLiteral("tsvp") + tag;
        m_sSecond = QStringLiteral("tsvs") + tag;
        m_sName = QStringLiteral("tsvu") + tag;
        // The account files are locked while another test changes them: a few tries.
        if (!Tool(QStringLiteral("groupadd"), {m_sPrimary}) || !Tool(QStringLiteral("groupadd"), {m_sSecond})
            || !Tool(QStringLiteral("useradd"),
                     {QStringLiteral("-M"), QStringLiteral("-N"), QStringLiteral("-g"), m_sPrimary,
                      QStringLiteral("-G"), m_sSecond, QStringLiteral("-s"), QStringLiteral("/usr/sbin/nologin"),
                      m_sName})) {
            m_sError = QStringLiteral("groupadd/useradd failed: ") + m_sLastOutput;
            return;
        }
        const passwd *user = ::getpwnam(m_sName.toLocal8Bit().constData());
        const group *second = ::getgrnam(m_sSecond.toLocal8Bit().constData());
        if (!user || !second) {
            m_sError = QStringLiteral("the new user cannot be looked up");
            return;
        }
        m_nUid = user->pw_uid;
        m_nGid = user->pw_gid;
        m_nSecondGid = second->gr_gid;
        m_bMade = true;
    }

    ~CTestUser()
    {
        if (!m_sName.isEmpty())
            Tool(QStringLiteral("userdel"), {m_sName});
        if (!m_sSecond.isEmpty())
            Tool(QStringLiteral("groupdel"), {m_sSecond});
        if (!m_sPrimary.isEmpty())
            Tool(QStringLiteral("groupdel"), {m_sPrimary});
    }

    CTestUser(const CTestUser &) = delete;
    CTestUser &operator=(const CTestUser &) = delete;

    // A user was made (the test runs as root).
    bool IsMade() const { return m_bMade; }
    QString Error() const { return m_sError; }
    QString Name() const { return m_sName; }
    uid_t Uid() const { return m_nUid; }
    gid_t Gid() const { return m_nGid; }
    gid_t SecondGid() const { return m_nSecondGid; }

    // The launcher that runs a program as this user, with its groups: the program and its
    // arguments follow.
    QStringList Launcher() const
    {
        return {QStringLiteral("setpriv"), QStringLiteral("--reuid=") + QString::number(m_nUid),
                QStringLiteral("--regid=") + QString::number(m_nGid), QStringLiteral("--init-groups"),
                QStringLiteral("--")};
    }

private:
    bool Tool(const QString &program, const QStringList &arguments)
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            QProcess process;
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start(program, arguments);
            if (!process.waitForFinished(30000)) {
                m_sLastOutput = program + QStringLiteral(" did not finish");
                return false;
            }
            m_sLastOutput = QString::fromLocal8Bit(process.readAll());
            if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
                return true;
            // 10: the account files are locked by another process.
            if (process.exitCode() != 10 && !m_sLastOutput.contains(QLatin1String("lock")))
                return false;
            QThread::msleep(250);
        }
        return false;
    }

    QString m_sName;
    QString m_sPrimary;
    QString m_sSecond;
    QString m_sError;
    QString m_sLastOutput;
    uid_t m_nUid = 0;
    gid_t m_nGid = 0;
    gid_t m_nSecondGid = 0;
    bool m_bMade = false;
};
