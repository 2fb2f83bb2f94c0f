#pragma once
// Stand-in Ubo releases of our own for the creator tests, each below a top folder as the
// real archives are: the basic template with its web and database configuration, the
// advanced template with an "init" script that records how it ran and copies the
// development configuration into place, and the Ubo 1 release whose "uboc.php webapp F"
// writes a main configuration.

#include "Lib/tests/ZipFixture.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace UboTest {

inline QByteArray BasicWebConfig()
{
    return "<?php\n"
           "$config = [\n"
           "    'id' => 'basic',\n"
           "    'components' => [\n"
           "        'request' => [\n"
           "            // a secret key for cookie validation\n"
           "            'cookieValidationKey' => '',\n"
           "        ],\n"
           "    ],\n"
           "];\n"
           "return $config;\n";
}

inline QByteArray BasicDbConfig()
{
    return "<?php\r\n"
           "return [\r\n"
           "    'class' => 'ubo\\db\\Connection',\r\n"
           "    'dsn' => 'mysql:host=localhost;dbname=ubo2basic',\r\n"
           "    'username' => 'root',\r\n"
           "    'password' => '',\r\n"
           "    'charset' => 'utf8',\r\n"
           "];\r\n";
}

inline QByteArray AdvancedFrontendLocal()
{
    return "<?php\n"
           "return [\n"
           "    'components' => [\n"
           "        'request' => [\n"
           "            'cookieValidationKey' => '',\n"
           "        ],\n"
           "    ],\n"
           "];\n";
}

inline QByteArray AdvancedCommonLocal()
{
    return "<?php\n"
           "return [\n"
           "    'components' => [\n"
           "        'db' => [\n"
           "            'class' => 'ubo\\db\\Connection',\n"
           "            'dsn' => 'mysql:host=localhost;dbname=uboadvanced',\n"
           "            'username' => 'root',\n"
           "            'password' => '',\n"
           "        ],\n"
           "    ],\n"
           "];\n";
}

// The "init" script: notes its arguments, folder and what standard input gave, then
// copies the development files (or exits with the code it was made with).
inline QByteArray InitScript(int exitCode)
{
    QByteArray script = "<?php\n"
                        "$line = fgets(STDIN);\n"
                        "file_put_contents(getcwd() . '/init-run.json', json_encode(['args' => array_slice($argv, 1),"
                        " 'cwd' => getcwd(), 'input' => $line]));\n";
    if (exitCode != 0)
        return script + "exit(" + QByteArray::number(exitCode) + ");\n";
    return script + "foreach (['frontend', 'common'] as $part) {\n"
                    "    @mkdir(\"$part/config\", 0777, true);\n"
                    "    copy(\"environments/dev/$part/config/main-local.php\", \"$part/config/main-local.php\");\n"
                    "}\n";
}

// The Ubo 1 main configuration the webapp command writes: a one-line comment, the sqlite
// entry, and a MySQL entry left in a comment.
inline QByteArray Ubo1MainConfig()
{
    return "<?php\n"
           "return array(\n"
           "\t'name'=>'My Web Application',\n"
           "\t'components'=>array(\n"
           "\t\t/* the database */\n"
           "\t\t'db'=>array(\n"
           "\t\t\t'connectionString' => 'sqlite:'.dirname(__FILE__).'/../data/testdrive.db',\n"
           "\t\t),\n"
           "\t\t// uncomment the following to use a MySQL database\n"
           "\t\t/*\n"
           "\t\t'db'=>array(\n"
           "\t\t\t'connectionString' => 'mysql:host=localhost;dbname=testdrive',\n"
           "\t\t),\n"
           "\t\t*/\n"
           "\t\t'errorHandler'=>array('errorAction'=>'site/error'),\n"
           "\t),\n"
           ");\n";
}

// "uboc.php webapp F": notes its arguments and writes F/protected/config/main.php.
inline QByteArray UbocScript(int exitCode)
{
    QByteArray script = "<?php\n"
                        "file_put_contents(getcwd() . '/uboc-run.json', json_encode(['args' => array_slice($argv, 1),"
                        " 'cwd' => getcwd()]));\n";
    if (exitCode != 0)
        return script + "exit(" + QByteArray::number(exitCode) + ");\n";
    return script + "if ($argv[1] === 'webapp') {\n"
                    "    @mkdir($argv[2] . '/protected/config', 0777, true);\n"
                    "    file_put_contents($argv[2] . '/protected/config/main.php', base64_decode('"
           + Ubo1MainConfig().toBase64() + "'));\n}\n";
}

inline void Add(std::vector<SZipEntry> &entries, const QString &name, const QByteArray &data)
{
    entries.push_back({name, data, false, 0100644});
}

// The edition's release ("2b", "2a" or "1") below the top folder; exitCode is that of
// its tool.
inline std::vector<SZipEntry> StubRelease(const QString &edition, int exitCode = 0)
{
    std::vector<SZipEntry> entries;
    if (edition == QLatin1String("2b")) {
        const QString top = QStringLiteral("ubo-app-basic/");
        Add(entries, top + QStringLiteral("web/index.php"), "<?php echo 'basic';\n");
        Add(entries, top + QStringLiteral("config/web.php"), BasicWebConfig());
        Add(entries, top + QStringLiteral("config/db.php"), BasicDbConfig());
        Add(entries, top + QStringLiteral("vendor/ubosoft/ubo2/BaseUbo.php"), "<?php\n");
    } else if (edition == QLatin1String("2a")) {
        const QString top = QStringLiteral("ubo-app-advanced/");
        Add(entries, top + QStringLiteral("init"), InitScript(exitCode));
        Add(entries, top + QStringLiteral("environments/dev/frontend/config/main-local.php"), AdvancedFrontendLocal());
        Add(entries, top + QStringLiteral("environments/dev/common/config/main-local.php"), AdvancedCommonLocal());
        Add(entries, top + QStringLiteral("vendor/ubosoft/ubo2/BaseUbo.php"), "<?php\n");
    } else {
        const QString top = QStringLiteral("ubo-1.1.18/");
        Add(entries, top + QStringLiteral("uboc.php"), UbocScript(exitCode));
        Add(entries, top + QStringLiteral("framework/ubo.php"), "<?php\n");
    }
    return entries;
}

} // namespace UboTest
