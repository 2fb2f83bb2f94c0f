#pragma once
// Tells the database client ("MySQL Plugin") where the open Ubo application's database
// is: the 'connectionString' of protected/config/main.php with the 'username' and
// 'password' written after it. Line comments and block comments without inner asterisks
// are dropped first.

#include "PluginLib/Framework/FrameworkDBConnectionHandler.h"

namespace TE {
namespace Ubo {

class CUboDBConnectionHandler : public PluginLib::CFrameworkDBConnectionHandler
{
public:
    explicit CUboDBConnectionHandler(SDK::IApplication *app);

    // Block comments "/*...*/" with no asterisk inside erased, the first one at a time,
    // until none is left.
    static QString StripBlockComments(QString text);

protected:
    // Everything after "mysql:" up to the text's last ")" is the connection text; host,
    // port, database, user and password are searched in it alone. A connection string
    // of another driver gives false.
    bool Parse(const QString &text, PluginLib::SDBConfigValues &values) override;
    QString StripComments(const QString &text) override { return StripBlockComments(text); }
    // A line ends at its first "//", inside a quoted value as well.
    QByteArray LineCut() const override { return "//"; }
};

} // namespace Ubo
} // namespace TE
