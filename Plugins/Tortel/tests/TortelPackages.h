#pragma once
// Stand-in Tortel packages of our own for the creator tests, and the package manager's
// home that finds only them: zips of tortel/app 4.1.0 (requiring tortel/tortel 4.1.0),
// tortel/tortel 4.1.0 and tortel/app 3.8.2 in an artifact repository, and a
// COMPOSER_HOME whose config.json lists that repository and switches the public one off,
// so Debian's composer never reaches the network. The test installer writes a
// composer.phar that starts Debian's composer; its variants fail in the ways an
// installer can.

#include "Lib/tests/ZipFixture.h"
#include "PluginLib/tests/ComposerTestHome.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <vector>

namespace TortelTest {

// The site address the plug-in's README test reads by default.
inline QByteArray Readme(const char *edition, const char *version)
{
    return QByteArray("# Tortel application skeleton ") + version + "\n\n[Tortel](https://tortel.org) " + edition
           + " application.\n";
}

// The application's configuration: a default and a test data source, commented port
// lines, a salt line; the first rows end in CR LF to show line ends are kept.
inline QByteArray AppConfig()
{
    return "<?php\r\n"
           "return [\r\n"
           "    'debug' => filter_var(env('DEBUG', true), FILTER_VALIDATE_BOOLEAN),\n"
           "    'Security' => [\n"
           "        'salt' => env('SECURITY_SALT', '__SALT__'),\n"
           "    ],\n"
           "    'EmailTransport' => [\n"
           "        'default' => [\n"
           "            'host' => 'localhost',\n"
           "            'port' => 25,\n"
           "            'username' => null,\n"
           "            'password' => null,\n"
           "        ],\n"
           "    ],\n"
           "    'Datasources' => [\n"
           "        'default' => [\n"
           "            'className' => 'Cake\\Database\\Connection',\n"
           "            'persistent' => false,\n"
           "            'host' => 'localhost',\n"
           "            /*\n"
           "             * The default port of the driver is used unless one is set.\n"
           "             */\n"
           "            //'port' => 'non_standard_port_number',\n"
           "            'username' => 'my_app',\n"
           "            'password' => 'secret',\n"
           "            'database' => 'my_app',\n"
           "            'encoding' => 'utf8mb4',\n"
           "        ],\n"
           "        'test' => [\n"
           "            'host' => 'localhost',\n"
           "            //'port' => 'non_standard_port_number',\n"
           "            'username' => 'my_app',\n"
           "            'password' => 'secret',\n"
           "            'database' => 'test_myapp',\n"
           "        ],\n"
           "    ],\n"
           "    'Session' => [\n"
           "        'salt' => 'second salt stays',\n"
           "    ],\n"
           "];\n";
}

inline QByteArray ComposerJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson();
}

// An application package: README, config/app.php (unless left out), its composer.json.
inline std::vector<SZipEntry> AppPackage(const char *version, const char *edition, const QJsonObject &require,
                                         bool withConfig = true)
{
    QJsonObject json{{"name", "tortel/app"}, {"version", version}, {"type", "project"}};
    if (!require.isEmpty())
        json.insert("require", require);
    std::vector<SZipEntry> entries{{"composer.json", ComposerJson(json)},
                                   {"README.md", Readme(edition, version)},
                                   {"src/Controller/AppController.php", "<?php\nnamespace App\\Controller;\nclass AppController {}\n"}};
    if (withConfig)
        entries.push_back({"config/app.php", AppConfig()});
    return entries;
}

// The repository folder with the three packages (the 4.1.0 application without its
// configuration file when asked), and a COMPOSER_HOME at home using it.
inline bool MakeRepository(const QString &repository, const QString &home, bool withConfig = true)
{
    if (!QDir().mkpath(repository) || !QDir().mkpath(home))
        return false;
    for (const QString &old : QDir(repository).entryList(QDir::Files))
        QFile::remove(repository + QLatin1Char('/') + old);
    const std::vector<SZipEntry> framework{
        {"composer.json", ComposerJson(QJsonObject{{"name", "tortel/tortel"}, {"version", "4.1.0"}})},
        {"src/Core.php", "<?php\n// the framework\n"}};
    if (!WriteZip(repository + QStringLiteral("/app-4.1.0.zip"),
                  AppPackage("4.1.0", "4.x", QJsonObject{{"tortel/tortel", "4.1.0"}}, withConfig)))
        return false;
    if (!WriteZip(repository + QStringLiteral("/tortel-4.1.0.zip"), framework))
        return false;
    if (!WriteZip(repository + QStringLiteral("/app-3.8.2.zip"), AppPackage("3.8.2", "3.x", QJsonObject(), withConfig)))
        return false;
    return ComposerTest::WriteComposerHome(home, QJsonArray{QJsonObject{{"type", "artifact"}, {"url", repository}}});
}

using ComposerTest::Installer;

// One that fails after writing the archive.
inline QByteArray FailingInstaller()
{
    return "<?php\nfile_put_contents('composer.phar', \"<?php require '/usr/bin/composer';\\n\");\n"
           "echo \"Some settings on your machine make Composer unable to work properly.\\n\";\nexit(1);\n";
}
// One that ends well without writing anything.
inline QByteArray SilentInstaller()
{
    return "<?php\necho \"nothing to do\\n\";\n";
}
// One that sleeps until it is stopped, after noting its process id.
inline QByteArray SleepingInstaller()
{
    return "<?php\necho 'pid ' . getmypid() . \"\\n\";\nflush();\nsleep(600);\n";
}

using ComposerTest::Signature;

} // namespace TortelTest
