#pragma once
// What the database-handler tests share: the connection record as one list, php's
// reading of a configuration text (the oracle), and the check that a failed read keeps
// the port of the read before it and that a missing file changes nothing.

#include "PluginLib/Framework/FrameworkDBConnectionHandler.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace DBHandlerTest {

// Host, port, user, password, database and socket of the record.
inline QStringList Fields(const TE::SQLClient::SDBConnectionInfo &info)
{
    return {QString::fromStdWString(info.sHost),     QString::fromStdWString(info.sPort),
            QString::fromStdWString(info.sUserName), QString::fromStdWString(info.sPassword),
            QString::fromStdWString(info.sDatabase), QString::fromStdWString(info.sSocket)};
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// What php writes running code (php -r) with the file's path as $argv[1], its notices
// on standard error; a null array when php fails or does not end.
inline QByteArray PhpRun(const QString &code, const QString &path)
{
    QProcess php;
    php.setStandardInputFile(QProcess::nullDevice());
    php.start(QStringLiteral("php"),
              {QStringLiteral("-d"), QStringLiteral("display_errors=stderr"), QStringLiteral("-r"), code, path});
    if (!php.waitForFinished(60000) || php.exitStatus() != QProcess::NormalExit || php.exitCode() != 0)
        return QByteArray();
    const QByteArray out = php.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

// PhpRun over the text written to a file of its own.
inline QByteArray PhpRunOn(const QString &code, const QByteArray &text)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.php"));
    if (!dir.isValid() || !WriteBytes(path, text))
        return QByteArray();
    return PhpRun(code, path);
}

// A configuration text naming host, user and database (empty: none named).
using ConfigMaker = std::function<QByteArray(const QString &host, const QString &user, const QString &database)>;

// A good read ("db:3307"); then one without a database: false, the port kept, the rest
// emptied; then a good read ("db:3308") and the file removed: false, nothing changed.
// path: the handler's configuration file below folder.
inline void CheckFailedReadKeepsPort(TE::PluginLib::CFrameworkDBConnectionHandler &handler, const QString &folder,
                                     const QString &path, const ConfigMaker &config)
{
    QVERIFY(WriteBytes(path, config(QStringLiteral("db:3307"), QStringLiteral("u"), QStringLiteral("app"))));
    QVERIFY(handler.ReadConnectionIn(folder.toStdWString()));
    QVERIFY(WriteBytes(path, config(QStringLiteral("other"), QStringLiteral("x"), QString())));
    QVERIFY(!handler.ReadConnectionIn(folder.toStdWString()));
    QCOMPARE(Fields(handler.GetConnection()),
             (QStringList{QString(), QStringLiteral("3307"), QString(), QString(), QString(), QString()}));
    QVERIFY(WriteBytes(path, config(QStringLiteral("db:3308"), QStringLiteral("u"), QStringLiteral("app"))));
    QVERIFY(handler.ReadConnectionIn(folder.toStdWString()));
    const QStringList read = Fields(handler.GetConnection());
    QVERIFY(QFile::remove(path));
    QVERIFY(!handler.ReadConnectionIn(folder.toStdWString()));
    QCOMPARE(Fields(handler.GetConnection()), read);
    QCOMPARE(read.mid(0, 2), (QStringList{QStringLiteral("db"), QStringLiteral("3308")}));
    // Without a project folder no file below the root is taken for the site's.
    QVERIFY(!handler.ReadConnectionIn(std::wstring()));
}

} // namespace DBHandlerTest
