#pragma once
// Stand-in Morwen packages of our own for the creator tests, in a path repository that a
// COMPOSER_HOME lists with the public repository off: the skeleton morwen/morwen 1.0.0,
// whose config/database.php holds mysql, pgsql and sqlsrv connections, and the modules
// morwen/cashier and morwen/scout.

#include "PluginLib/tests/ComposerTestHome.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace MorwenTest {

// The skeleton's database configuration; its first rows end in CR LF to show that line
// ends are kept.
inline QByteArray DatabaseConfig()
{
    return "<?php\r\n"
           "\r\n"
           "use Morwen\\Support\\Str;\r\n"
           "\n"
           "return [\n"
           "    'default' => env('DB_CONNECTION', 'mysql'),\n"
           "    'connections' => [\n"
           "        'sqlite' => [\n"
           "            'driver' => 'sqlite',\n"
           "            'database' => env('DB_DATABASE', database_path('database.sqlite')),\n"
           "        ],\n"
           "        'mysql' => [\n"
           "            'driver' => 'mysql',\n"
           "            'host' => env('DB_HOST', '127.0.0.1'),\n"
           "            'port' => env('DB_PORT', '3306'),\n"
           "            'database' => env('DB_DATABASE', 'forge'),\n"
           "            'username' => env('DB_USERNAME', 'forge'),\n"
           "            'password' => env('DB_PASSWORD', ''),\n"
           "            'charset' => 'utf8mb4',\n"
           "            'options' => extension_loaded('pdo_mysql') ? array_filter([\n"
           "                PDO::MYSQL_ATTR_SSL_CA => env('MYSQL_ATTR_SSL_CA'),\n"
           "            ]) : [],\n"
           "        ],\n"
           "        'pgsql' => [\n"
           "            'driver' => 'pgsql',\n"
           "            'host' => env('DB_HOST', '127.0.0.1'),\n"
           "            'port' => env('DB_PORT', '5432'),\n"
           "            'database' => env('DB_DATABASE', 'forge'),\n"
           "            'username' => env('DB_USERNAME', 'forge'),\n"
           "            'password' => env('DB_PASSWORD', ''),\n"
           "        ],\n"
           "        'sqlsrv' => [\n"
           "            'driver' => 'sqlsrv',\n"
           "            'host' => env('DB_HOST', 'localhost'),\n"
           "            'port' => env('DB_PORT', '1433'),\n"
           "            'database' => env('DB_DATABASE', 'forge'),\n"
           "            'username' => env('DB_USERNAME', 'forge'),\n"
           "            'password' => env('DB_PASSWORD', ''),\n"
           "        ],\n"
           "    ],\n"
           "];\n";
}

// The packages below repository (the skeleton without its database.php when asked) and
// a COMPOSER_HOME at home that finds only them.
inline bool
MakeRepository(const QString &repository, const QString &home, bool withDatabaseConfig = true)
{
    QDir(repository).removeRecursively();
    std::vector<std::pair<QString, QByteArray>> skeleton{
        {QStringLiteral("README.md"), "# The Morwen skeleton\n"},
        {QStringLiteral("app/Http/Kernel.php"), "<?php\nnamespace App\\Http;\nclass Kernel {}\n"}};
    if (withDatabaseConfig)
        skeleton.push_back({QStringLiteral("config/database.php"), DatabaseConfig()});
    using ComposerTest::WritePackage;
    return WritePackage(
               repository + QStringLiteral("/morwen"),
               QJsonObject{{"name", "morwen/morwen"}, {"version", "1.0.0"}, {"type", "project"}},
               skeleton)
           && WritePackage(repository + QStringLiteral("/cashier"),
                           QJsonObject{{"name", "morwen/cashier"}, {"version", "1.0.0"}},
                           {{QStringLiteral("src/Cashier.php"), "<?php\n// the cashier module\n"}})
           && WritePackage(repository + QStringLiteral("/scout"),
                           QJsonObject{{"name", "morwen/scout"}, {"version", "1.0.0"}},
                           {{QStringLiteral("src/Scout.php"), "<?php\n// the scout module\n"}})
           && ComposerTest::WriteComposerHome(home,
                                              QJsonArray{ComposerTest::PathRepository(repository)});
}

} // namespace MorwenTest
