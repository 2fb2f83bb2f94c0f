#pragma once
// Stand-in Flintor releases of our own for the creator tests: one top folder, as the
// releases come, holding the core file with the version constant and the configuration
// files the creator rewrites; and php-cli reading those files back.

#include "Lib/tests/ZipFixture.h"
#include "PluginLib/tests/CreatorTestHelpers.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

// Edition 3's main settings, with Windows line ends.
inline QByteArray StubConfig3()
{
    return "<?php\r\n"
           "defined('BASEPATH') OR exit('No direct script access allowed');\r\n"
           "\r\n"
           "// where the application answers\r\n"
           "$config['base_url'] = '';\r\n"
           "$config['index_page'] = 'index.php';\r\n"
           "$config['language']\t= 'english';\r\n";
}

// Edition 3's database settings; host is the one the release ships.
inline QByteArray StubDatabase3(const QByteArray &host = "localhost")
{
    return "<?php\n"
           "defined('BASEPATH') OR exit('No direct script access allowed');\n"
           "\n"
           "$active_group = 'default';\n"
           "$query_builder = TRUE;\n"
           "\n"
           "$db['default'] = array(\n"
           "\t'dsn'\t=> '',\n"
           "\t'hostname' => '" + host + "',\n"
           "\t'username' => '',\n"
           "\t'password' => '',\n"
           "\t'database' => '',\n"
           "\t'dbdriver' => 'mysqli',\n"
           "\t'dbprefix' => '',\n"
           "\t'pconnect' => FALSE,\n"
           "\t'char_set' => 'utf8',\n"
           ");\n";
}

// Edition 4's database settings class.
inline QByteArray StubDatabase4(const QByteArray &host = "localhost")
{
    return "<?php\n"
           "\n"
           "namespace Config;\n"
           "\n"
           "class Database\n"
           "{\n"
           "\tpublic $defaultGroup = 'default';\n"
           "\n"
           "\tpublic $default = [\n"
           "\t\t'DSN' => '',\n"
           "\t\t'hostname' => '" + host + "',\n"
           "\t\t'username' => '',\n"
           "\t\t'password' => '',\n"
           "\t\t'database' => '',\n"
           "\t\t'DBDriver' => 'MySQLi',\n"
           "\t\t'DBPrefix' => '',\n"
           "\t\t'port' => '', // the server's own\n"
           "\t];\n"
           "}\n";
}

enum EStubPart
{
    StubAll = 0,
    StubNoConfig = 1,
    StubNoDatabase = 2,
};

// The edition's (3 or 4) release below the top folder "flintor-<edition>".
inline std::vector<SZipEntry> StubRelease(int edition, int missing = StubAll, const QByteArray &host = "localhost")
{
    std::vector<SZipEntry> entries;
    const QString top = QStringLiteral("flintor-%1/").arg(edition);
    const auto add = [&](const QString &name, const QByteArray &data) { entries.push_back({top + name, data, false, 0100644}); };
    add(QStringLiteral("index.php"), "<?php echo 'front';\n");
    if (edition == 3) {
        add(QStringLiteral("system/core/Flintor.php"), "<?php\nconst CI_VERSION = '3.1.11';\n");
        if (!(missing & StubNoConfig))
            add(QStringLiteral("application/config/config.php"), StubConfig3());
        if (!(missing & StubNoDatabase))
            add(QStringLiteral("application/config/database.php"), StubDatabase3(host));
    } else {
        add(QStringLiteral("system/core/Flintor.php"), "<?php\nnamespace Flintor;\nclass Flintor\n{\n\tconst CI_VERSION = '4.1.1';\n}\n");
        add(QStringLiteral("app/Config/App.php"), "<?php\nnamespace Config;\nclass App\n{\n\tpublic $baseURL = 'http://localhost:8080/';\n}\n");
        if (!(missing & StubNoDatabase))
            add(QStringLiteral("app/Config/Database.php"), StubDatabase4(host));
    }
    return entries;
}

// What php prints running code after including path (code sees the file's variables).
inline QByteArray PhpAfterInclude(const QString &path, const QString &code)
{
    QProcess php;
    php.setStandardInputFile(QProcess::nullDevice());
    php.start(QStringLiteral("php"),
              {QStringLiteral("-r"), QStringLiteral("define('BASEPATH', 1); include $argv[1]; ") + code, path});
    if (!php.waitForFinished(60000) || php.exitCode() != 0)
        return QByteArray("php failed: ") + php.readAllStandardError() + php.readAllStandardOutput();
    return php.readAllStandardOutput();
}

inline QJsonObject PhpJsonAfterInclude(const QString &path, const QString &expression)
{
    return QJsonDocument::fromJson(PhpAfterInclude(path, QStringLiteral("echo json_encode(%1);").arg(expression))).object();
}
