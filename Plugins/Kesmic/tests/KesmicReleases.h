/*
 * Builds archive entries under the paths the creator looks for and reads a finished configuration
 * back through php. StubRelease puts the template and script builders together in the layout of
 * the release asked for. PhpConfiguration covers the other end: it shows the values php gets from
 * the file, so a test can compare them with what was typed without knowing how they were escaped.
 */
#pragma once
// Stand-in Kesmic releases of our own for the creator tests: the settings template below
// "installation/" and the release's SQL scripts with the "#__" table placeholder.

#include "Lib/tests/ZipFixture.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <vector>

// Holds every property WriteConfiguration sets, plus "offline" and "dbtype", which it has no rule
// for. The CRLF endings, the one "var" and the comment with an apostrophe after "$dbprefix" are
// cases the rewriting has to cope with.
inline QByteArray StubConfigurationDist()
{
    return "<?php\r\n"
           "class JConfig {\r\n"
           "\tpublic $offline = '0';\r\n"
           "\tpublic $sitename = 'Kesmic!';\r\n"
           "\tpublic $dbtype = 'mysqli';\r\n"
           "\tpublic $host = 'localhost';\r\n"
           "\tvar $user = '';\r\n"
           "\tpublic $password = '';\r\n"
           "\tpublic $db = '';\r\n"
           "\tpublic $dbprefix = 'kes_'; // the tables' prefix\r\n"
           "\tpublic $secret = 'FBLgjfQb6sBdCB2N';\r\n"
           "\tpublic $ftp_host = '127.0.0.1';\r\n"
           "\tpublic $ftp_port = '21';\r\n"
           "\tpublic $ftp_user = '';\r\n"
           "\tpublic $ftp_pass = '';\r\n"
           "\tpublic $ftp_root = '';\r\n"
           "\tpublic $ftp_enable = '0';\r\n"
           "\tpublic $tmp_path = '/tmp';\r\n"
           "\tpublic $log_path = '/var/logs';\r\n"
           "\tpublic $mailfrom = '';\r\n"
           "\tpublic $fromname = '';\r\n"
           "}\r\n";
}

// The tables every release's main script makes; a statement spread over lines, one with
// "NULL" and "COMMENT" on lines of their own.
inline QByteArray StubMainScript()
{
    // ReadSqlScript should get three statements from this, with the comment lines and the empty
    // line skipped. "usertype" has a default, so the account row fits with or without that column.
    return "# the site's tables\n"
           "--\n"
           "-- users\n"
           "CREATE TABLE IF NOT EXISTS `#__users` (\n"
           "  `id` int(11) NOT NULL,\n"
           "  `name` varchar(400) NOT NULL DEFAULT '',\n"
           "  `username` varchar(150) NOT NULL DEFAULT '',\n"
           "  `email` varchar(100) NOT NULL DEFAULT '',\n"
           "  `password` varchar(100) NOT NULL DEFAULT '',\n"
           "  `usertype` varchar(25) NOT NULL DEFAULT '',\n"
           "  `block` tinyint(4) NOT NULL DEFAULT 0,\n"
           "  `sendEmail` tinyint(4) DEFAULT 0,\n"
           "  `registerDate` datetime NOT NULL,\n"
           "  `lastvisitDate` datetime NULL\n"
           "COMMENT 'last visit',\n"
           "  `activation` varchar(100) NOT NULL DEFAULT '',\n"
           "  `params` mediumtext NOT NULL,\n"
           "  PRIMARY KEY (`id`)\n"
           ") DEFAULT CHARSET=utf8;\n"
           "\n"
           "CREATE TABLE IF NOT EXISTS `#__user_usergroup_map` (\n"
           "  `user_id` int(10) unsigned NOT NULL DEFAULT 0,\n"
           "  `group_id` int(10) unsigned NOT NULL DEFAULT 0,\n"
           "  PRIMARY KEY (`user_id`,`group_id`)\n"
           ") DEFAULT CHARSET=utf8;\n"
           "CREATE TABLE IF NOT EXISTS `#__extensions` (`name` varchar(100) NOT NULL, `origin` varchar(20) NOT NULL);\n";
}

// The row names the script it came from, so a test can tell which ones ran. It goes into a table
// the main script makes, so that script must run first. The origin is joined in unescaped and must
// not hold a quote.
inline QByteArray StubDataScript(const QByteArray &origin)
{
    return "INSERT INTO `#__extensions` (`name`, `origin`)\nVALUES ('" + origin + "', '" + origin + "');\n";
}

// The release ("4.x" or "3.x") as archive entries at the archive's root.
inline std::vector<SZipEntry> StubRelease(const QString &release, bool withDist = true)
{
    std::vector<SZipEntry> entries;
    const auto add = [&](const QString &name, const QByteArray &data) { entries.push_back({name, data, false, 0100644}); };
    add(QStringLiteral("index.php"), "<?php echo 'site';\n");
    // Without the template WriteConfiguration has nothing to copy and throws, which lets a test
    // reach that failure.
    if (withDist)
        add(QStringLiteral("installation/configuration.php-dist"), StubConfigurationDist());
    add(QStringLiteral("installation/index.php"), "<?php echo 'installer';\n");
    // Mirrors the script names in ScriptsOf; any release that does not begin with "4" gets the 3.x
    // layout.
    if (release.startsWith(QLatin1Char('4'))) {
        add(QStringLiteral("installation/sql/mysql/base.sql"), StubMainScript());
        add(QStringLiteral("installation/sql/mysql/extensions.sql"), StubDataScript("extensions"));
        add(QStringLiteral("installation/sql/mysql/supports.sql"), StubDataScript("supports"));
    } else {
        add(QStringLiteral("installation/sql/mysql/kesmic.sql"), StubMainScript());
        add(QStringLiteral("installation/sql/mysql/sample_data.sql"), StubDataScript("sample"));
        // Written in the form DetectKesmicRelease searches for, which reads "3.9" from it.
        add(QStringLiteral("libraries/kesmic/version.php"), "<?php\n$RELEASE = '3.9';\n");
    }
    return entries;
}

// The public properties of the site's configuration class as php reads them.
inline QJsonObject PhpConfiguration(const QString &path, const QString &className = QStringLiteral("JConfig"))
{
    QProcess php;
    // With the null device as input, php cannot sit waiting for something to be typed.
    php.setStandardInputFile(QProcess::nullDevice());
    // The path travels as an argument and not inside the code, so spaces or quotes in it do no
    // harm; the class name does become part of the code. Called from outside the class,
    // get_object_vars returns public properties only, and "var" counts as public.
    php.start(QStringLiteral("php"),
              {QStringLiteral("-r"), QStringLiteral("include $argv[1]; echo json_encode(get_object_vars(new %1));").arg(className),
               path});
    // A php that cannot start, takes longer than 60 seconds or exits with an error gives an empty
    // object, as does output that is not JSON.
    if (!php.waitForFinished(60000) || php.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(php.readAllStandardOutput()).object();
}
