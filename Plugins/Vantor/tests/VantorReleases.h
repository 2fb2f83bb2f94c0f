#pragma once
// Stand-in Vantor releases of our own for the creator tests: a zip archive with a top
// folder, the files the creator looks for (settings template, web server
// configuration, the system module's description) and an installer that keeps what
// the install script hands it and writes it as JSON ("install-result.json" in the site)
// right before the script answers. A variant answers an HTML page instead, kills the
// PHP web server in the middle of the request, or never answers.

#include "Lib/tests/ZipFixture.h"

#include <QByteArray>
#include <QString>

#include <vector>

enum class EStubInstaller { Ok, Html, KillServer, Hang };

inline QByteArray StubWebConfig()
{
    return "<?xml version=\"1.0\"?>\n<configuration><!-- shipped with the release --></configuration>\n";
}

inline QByteArray StubInstaller(int version, EStubInstaller variant)
{
    QByteArray before;
    if (variant == EStubInstaller::Html)
        before = "echo '<h1>Installer failed</h1><p>See <a href=\"https://example.org/\">the notes</a>.</p>'; exit;";
    else if (variant == EStubInstaller::KillServer)
        before = "posix_kill(getmypid(), 9);";
    else if (variant == EStubInstaller::Hang)
        before = "sleep(3600);";
    const QByteArray common = R"PHP(<?php
$GLOBALS['te_log'] = array('modules' => array(), 'themes' => array(), 'default' => '', 'settings' => null);
function te_write() {
  $log = $GLOBALS['te_log'];
  $log['settings_perms'] = is_file('sites/default/settings.php') ? (fileperms('sites/default/settings.php') & 0777) : -1;
  $log['folder_perms'] = is_dir('sites/default') ? (fileperms('sites/default') & 0777) : -1;
  $log['config_parked'] = is_file('web.teconfig') && !is_file('web.config');
  file_put_contents(getcwd() . '/install-result.json', json_encode($log));
}
)PHP";
    if (version == 7) {
        return common + "function install_vantor($settings) { $GLOBALS['te_log']['settings'] = $settings; " + before
               + " }\n"
                 "function module_enable($list, $deps) { $GLOBALS['te_log']['modules'] = $list; }\n"
                 "function theme_enable($list) { $GLOBALS['te_log']['themes'] = $list; }\n"
                 "function variable_set($name, $value) { $GLOBALS['te_log']['default'] = $value; }\n"
                 "function vantor_flush_all_caches() { te_write(); }\n";
    }
    return common + "function install_vantor($loader, $settings) { $GLOBALS['te_log']['settings'] = $settings; "
           + before + " }\n" + R"PHP(
class TeService {
  private $name;
  function __construct($name) { $this->name = $name; }
  function install($list) {
    $key = $this->name == 'theme_installer' ? 'themes' : 'modules';
    $GLOBALS['te_log'][$key] = array_merge($GLOBALS['te_log'][$key], $list);
    return true;
  }
  function setDefault($theme) { $GLOBALS['te_log']['default'] = $theme; }
  function getModuleList() { te_write(); return array(); }
  function getEditable($name) { return $this; }
  function set($key, $value) { $GLOBALS['te_log']['default'] = $value; return $this; }
  function save() { return $this; }
}
class Vantor {
  static function service($name) { return new TeService($name); }
  static function moduleHandler() { return new TeService('module_handler'); }
  static function configFactory() { return new TeService('config'); }
}
)PHP";
}

// The release of a version ("8.9.20") as archive entries below "vantor-<release>/".
inline std::vector<SZipEntry> StubRelease(const QString &release, EStubInstaller variant = EStubInstaller::Ok)
{
    const int version = release.left(1).toInt();
    const QString top = QStringLiteral("vantor-") + release + QLatin1Char('/');
    std::vector<SZipEntry> entries;
    const auto add = [&](const QString &name, const QByteArray &data, unsigned mode = 0100644) {
        entries.push_back({top + name, data, false, mode});
    };
    add(QStringLiteral("index.php"), "<?php echo 'site';\n");
    add(QStringLiteral("web.config"), StubWebConfig());
    if (version == 7) {
        add(QStringLiteral("includes/install.core.inc"), StubInstaller(7, variant));
        add(QStringLiteral("modules/system/system.info"), "name = System\nversion = \"" + release.toUtf8() + "\"\n");
    } else {
        add(QStringLiteral("autoload.php"), "<?php return 'loader';\n");
        add(QStringLiteral("core/includes/install.core.inc"), StubInstaller(version, variant));
        add(QStringLiteral("core/modules/system/system.info.yml"), "name: System\nversion: '" + release.toUtf8() + "'\n");
        add(QStringLiteral("sites/default/default.settings.php"), "<?php\n$databases = array();\n", 0100444);
    }
    return entries;
}

// A theme archive ("zircon/zircon.info.yml").
inline std::vector<SZipEntry> StubTheme(const QString &theme)
{
    return {{theme + QLatin1Char('/') + theme + QStringLiteral(".info.yml"), "name: " + theme.toUtf8() + "\n", false, 0100644}};
}
