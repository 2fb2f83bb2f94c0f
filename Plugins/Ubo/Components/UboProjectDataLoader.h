#pragma once
// Keeps what the Ubo code intelligence learnt about a project (the classes' behaviors and
// the path aliases) in the project file, as the project value "ubodata", from one opening
// of the project to the next. Restored when the parser starts on a Ubo project; when
// nothing could be restored the parser is asked to parse the project's files; written
// when the project's data are saved, and the stores emptied when they are cleared.

#include "UboPathAlias.h"
#include "UboStores.h"

#include "PluginLib/XmlSaxParser.h"

#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
namespace Ubo {

class CUboDocManager;

class CUboProjectDataLoader : public XML::IXmlElementHandler
{
public:
    void Init(SDK::IApplication *app,
              CUboBehaviorsStore *behaviors,
              CUboViewLinks *links,
              CUboPathAliasResolver *aliases,
              CUboDocManager *documents);

    // The parser starts on the open project: the stores restored from "ubodata".
    void OnProjectStart();
    // The project's data are saved: "ubodata" written from the stores.
    void OnSave();
    // The project's data are dropped: the stores emptied.
    void OnClear();
    // The stores emptied, then restored from a "ubodata" text; empty or malformed text
    // leaves them empty and asks for the project's files to be parsed.
    void Restore(const std::wstring &text);
    // Whether the project's files must be parsed to collect the data.
    int WantsFile(const std::wstring &path);

    // The "ubodata" text of these data.
    static std::wstring Format(const UboBehaviorMap &classes, const UboAliasMap &aliases);

    void StartElement(const XML::SXmlElement &element) override;
    void EndElement(const XML::SXmlElement &) override {}

private:
    void ClearStores();
    Portfolio::IPortfolio *Project() const;

    SDK::IApplication *m_pApp = nullptr;
    CUboBehaviorsStore *m_pBehaviors = nullptr;
    CUboViewLinks *m_pLinks = nullptr;
    CUboPathAliasResolver *m_pAliases = nullptr;
    CUboDocManager *m_pDocuments = nullptr;
    UboAliasMap m_workAliases;
    UboBehaviorMap m_workClasses;
    UboBehaviors *m_pCurrent = nullptr;
    int m_nParseRequest = 0;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Ubo
} // namespace TE
