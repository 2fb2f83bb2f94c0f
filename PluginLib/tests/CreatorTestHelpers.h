#pragma once
// What the project-creator and site-reading tests share: text conversions, whole files,
// a folder's tree as text, and php itself as the judge of the PHP files written or read.

#include "App/tests/TestHelpers.h"
#include "Interface/IProjectDBConnection.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <functional>
#include <string>

namespace CreatorTest {

inline QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

inline std::wstring W(const QString &text)
{
    return text.toStdWString();
}

inline QByteArray ReadFile(const QString &path)
{
    return readAll(path);
}

inline bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Writes the file, making the folders on its path first (a text as UTF-8).
inline bool WriteFileAt(const QString &path, const QByteArray &bytes)
{
    return writeAll(path, bytes);
}
inline bool WriteFileAt(const QString &path, const QString &text)
{
    return writeAll(path, text.toUtf8());
}

// Runs php with the arguments: its standard output, or "FAILED " and what it said when
// it did not exit with 0.
inline QByteArray Php(const QStringList &arguments)
{
    QProcess php;
    php.setStandardInputFile(QProcess::nullDevice());
    php.setProcessChannelMode(QProcess::MergedChannels);
    php.start(QStringLiteral("php"), arguments);
    if (!php.waitForFinished(60000) || php.exitStatus() != QProcess::NormalExit
        || php.exitCode() != 0)
        return "FAILED " + php.readAll();
    return php.readAll();
}

// What "php -r code path" prints, read as a JSON object; empty when php failed.
inline QJsonObject PhpJson(const QString &code, const QString &path)
{
    return QJsonDocument::fromJson(Php({QStringLiteral("-r"), code, path})).object();
}

// What a PHP file returns, as php encodes it in JSON.
inline QJsonObject PhpReturns(const QString &path)
{
    return PhpJson(QStringLiteral("echo json_encode(require $argv[1]);"), path);
}

// php -l on the file: empty when the syntax is good, else what php said.
inline QString PhpLint(const QString &path)
{
    const QByteArray out = Php({QStringLiteral("-l"), path});
    return out.startsWith("No syntax errors") ? QString() : QString::fromUtf8(out);
}

// A database connection as host, port, user, password, database and socket.
inline QStringList ConnectionFields(const TE::SQLClient::SDBConnectionInfo &info)
{
    return {Q(info.sHost),
            Q(info.sPort),
            Q(info.sUserName),
            Q(info.sPassword),
            Q(info.sDatabase),
            Q(info.sSocket)};
}

// A configuration text naming host, user and database (empty: none named).
using ConfigMaker
    = std::function<QByteArray(const QString &host, const QString &user, const QString &database)>;

// A database handler's reads in a row: a good one ("db:3307"); one without a database:
// false, the port kept, the rest emptied; a good one ("db:3308") and the file removed:
// false, nothing changed; no project folder: false. path: the handler's configuration
// file below folder. Failures are the test's (QVERIFY, QCOMPARE).
template<typename THandler>
void CheckFailedReadKeepsPort(THandler &handler,
                              const QString &folder,
                              const QString &path,
                              const ConfigMaker &config)
{
    QVERIFY(WriteFileAt(
        path, config(QStringLiteral("db:3307"), QStringLiteral("u"), QStringLiteral("app"))));
    QVERIFY(handler.ReadConnectionIn(folder.toStdWString()));
    QVERIFY(WriteFileAt(path, config(QStringLiteral("other"), QStringLiteral("x"), QString())));
    QVERIFY(!handler.ReadConnectionIn(folder.toStdWString()));
    QCOMPARE(ConnectionFields(handler.GetConnection()),
             (QStringList{
                 QString(), QStringLiteral("3307"), QString(), QString(), QString(), QString()}));
    QVERIFY(WriteFileAt(
        path, config(QStringLiteral("db:3308"), QStringLiteral("u"), QStringLiteral("app"))));
    QVERIFY(handler.ReadConnectionIn(folder.toStdWString()));
    const QStringList read = ConnectionFields(handler.GetConnection());
    QCOMPARE(read.mid(0, 2), (QStringList{QStringLiteral("db"), QStringLiteral("3308")}));
    QVERIFY(QFile::remove(path));
    QVERIFY(!handler.ReadConnectionIn(folder.toStdWString()));
    QCOMPARE(ConnectionFields(handler.GetConnection()), read);
    QVERIFY(!handler.ReadConnectionIn(std::wstring()));
}

// Every file, folder and link below folder, relative, sorted; a file as "name=bytes",
// a folder as "name/", a link as "name->target".
inline QStringList Tree(const QString &folder)
{
    QStringList items;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString name = QDir(folder).relativeFilePath(path);
        if (info.isSymLink())
            items << name + QStringLiteral("->") + info.symLinkTarget();
        else if (info.isDir())
            items << name + QLatin1Char('/');
        else
            items << name + QLatin1Char('=') + QString::fromUtf8(ReadFile(path));
    }
    items.sort();
    return items;
}

// The files below folder, relative, sorted (no folders).
inline QStringList FileList(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace CreatorTest
