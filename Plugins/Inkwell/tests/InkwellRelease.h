#pragma once
// A small Inkwell release for the creator tests, as the download server would hold it:
// a top folder, the configuration sample with its database lines, table prefix and two
// secret-key lines, and a loader, database class and installer that do what the site's
// installation needs of them: the database is reached with the written configuration
// and the installer records its arguments in "installed.json" at the site's root.

#include "Lib/tests/ZipFixture.h"
#include "PluginLib/tests/CreatorTestHelpers.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace InkwellTest {

enum EReleaseVariant {
    ReleaseWhole = 0,
    ReleaseNoSample = 1,       // no wp-config-sample.php, a wp-config.php of its own
    ReleaseInstallRefused = 2, // the installer answers something else than "all ok"
};

inline QByteArray ConfigSample()
{
    return "<?php\n"
           "/** The name of the database */\n"
           "define( 'DB_NAME', 'database_name_here' );\n"
           "define( 'DB_USER', 'username_here' );\n"
           "define( 'DB_PASSWORD', 'password_here' );\n"
           "define( 'DB_HOST', 'localhost' );\n"
           "define( 'DB_CHARSET', 'utf8' );\n"
           "define( 'AUTH_KEY',         'put your unique phrase here' );\n"
           "define( \"SECURE_AUTH_SALT\", 'put your unique phrase here' );\n"
           "// define( 'OLD_KEY', 'kept as it is' );\n"
           "$table_prefix  = 'wp_';\n"
           "if ( ! defined( 'ABSPATH' ) ) {\n"
           "\tdefine( 'ABSPATH', __DIR__ . '/' );\n"
           "}\n";
}

inline QByteArray OwnConfig()
{
    return "<?php\n// the site's own settings\ndefine( 'DB_NAME', 'mine' );\n";
}

inline std::vector<SZipEntry> Release(int variant = ReleaseWhole)
{
    std::vector<SZipEntry> entries;
    const auto add = [&entries](const QString &name, const QByteArray &data) {
        entries.push_back({QStringLiteral("inkwell/") + name, data, false, 0100644});
    };
    add(QStringLiteral("index.php"), "<?php\nrequire __DIR__ . '/wp-load.php';\n");
    if (variant == ReleaseNoSample)
        add(QStringLiteral("wp-config.php"), OwnConfig());
    else
        add(QStringLiteral("wp-config-sample.php"), ConfigSample());
    add(QStringLiteral("wp-load.php"),
        "<?php\n"
        "require_once __DIR__ . '/wp-config.php';\n"
        "define( 'WP_CONTENT_DIR', ABSPATH . 'wp-content' );\n"
        "$required_php_version = '7.0.0';\n"
        "$required_mysql_version = '5.5.5';\n"
        "require_once ABSPATH . 'wp-includes/wp-db.php';\n"
        "$wpdb = new wpdb( DB_USER, DB_PASSWORD, DB_NAME, DB_HOST );\n");
    add(QStringLiteral("wp-includes/wp-db.php"),
        "<?php\n"
        "class wpdb {\n"
        "\tpublic $dbh;\n"
        "\tfunction __construct( $user, $password, $name, $host ) {\n"
        "\t\t$port = null;\n"
        "\t\tif ( preg_match( '/^(.*):(\\d+)$/', $host, $m ) ) {\n"
        "\t\t\t$host = $m[1];\n"
        "\t\t\t$port = (int) $m[2];\n"
        "\t\t}\n"
        "\t\t$this->dbh = mysqli_connect( $host, $user, $password, $name, $port );\n"
        "\t}\n"
        "\tfunction db_version() { return mysqli_get_server_info( $this->dbh ); }\n"
        "\tfunction query( $sql ) { return mysqli_query( $this->dbh, $sql ); }\n"
        "}\n");
    if (variant == ReleaseInstallRefused)
        add(QStringLiteral("wp-admin/includes/upgrade.php"),
            "<?php\nfunction wp_install() {\n\techo \"Installation refused: <b>tables "
            "exist</b>\";\n\texit;\n}\n");
    else
        add(QStringLiteral("wp-admin/includes/upgrade.php"),
            "<?php\n"
            "function wp_install( $blog_title, $user_name, $user_email, $is_public, $deprecated = "
            "'', $user_password = '' ) {\n"
            "\tglobal $wpdb, $table_prefix;\n"
            "\t$wpdb->query( \"CREATE TABLE IF NOT EXISTS `{$table_prefix}options` (name "
            "varchar(64), value text)\" );\n"
            "\tfile_put_contents( ABSPATH . 'installed.json', json_encode( func_get_args() ) );\n"
            "\treturn array( 'user_id' => 1 );\n"
            "}\n");
    add(QStringLiteral("wp-content/index.php"), "<?php\n// Silence is golden.\n");
    add(QStringLiteral("wp-content/themes/index.php"), "<?php\n// Silence is golden.\n");
    return entries;
}

// The entries below the top folder written into folder, as the creator unpacks them.
inline bool WriteRelease(const QString &folder, int variant = ReleaseWhole)
{
    for (const SZipEntry &entry : Release(variant)) {
        if (!CreatorTest::WriteFileAt(
                folder + entry.sName.mid(entry.sName.indexOf(QLatin1Char('/'))), entry.data))
            return false;
    }
    return true;
}

} // namespace InkwellTest
