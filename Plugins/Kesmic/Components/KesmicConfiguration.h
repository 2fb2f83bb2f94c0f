#pragma once
// The database settings of a Kesmic site, as its configuration.php declares them in the
// class JConfig: public (or the older var) $host, $user, $password and $db, each a quoted
// literal.

#include <QString>

namespace TE {
namespace Kesmic {

struct SKesmicDatabaseSettings
{
    // Whether the text declares the class JConfig at all.
    bool isConfiguration = false;
    // The host as written, a ":port" still on it.
    QString host;
    QString user;
    QString password;
    QString database;
};

// Reads the settings out of the text of configuration.php, its lines joined by blanks.
// Comments are not removed: the first declaration in the text counts, commented out or
// not. A value ends at the first quote of either kind. A declaration that is missing
// leaves its value empty.
SKesmicDatabaseSettings ParseKesmicConfiguration(const QString &text);

} // namespace Kesmic
} // namespace TE
