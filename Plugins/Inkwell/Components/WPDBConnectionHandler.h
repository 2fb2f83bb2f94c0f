#pragma once
// Tells the database client ("MySQL Plugin") where the open Inkwell site's database is:
// read from the site's wp-config.php, the constants DB_NAME, DB_USER, DB_PASSWORD and
// DB_HOST ("host:port" split by the shared port rule) of its define() calls.

#include "PluginLib/Framework/FrameworkDBConnectionHandler.h"

namespace TE {
namespace Inkwell {

class CWPDBConnectionHandler : public PluginLib::CFrameworkDBConnectionHandler
{
public:
    explicit CWPDBConnectionHandler(SDK::IApplication *app);

protected:
    // The file whole: the calls are found outside comments, strings and inline text.
    QString ConfigText(const QString &path) override { return ReadWholeText(path); }
    bool Parse(const QString &text, PluginLib::SDBConfigValues &values) override;
};

} // namespace Inkwell
} // namespace TE
