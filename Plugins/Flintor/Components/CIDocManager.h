#pragma once
// Equips the PHP parts of the parsed documents of a Flintor application (a folder with
// system/core/Flintor.php), or of every document while an edition is switched on, with
// the code intelligence of controller properties: the semantic parser, the completion
// handler, the load_class recorder and, for the autoload configuration, its reader. It
// owns what they share.

#include "CIACHandler.h"
#include "CIItemsGetters.h"
#include "CIMemberTables.h"

#include "PluginLib/Framework/FrameworkDocManager.h"

#include <boost/signals2/connection.hpp>

#include <vector>

namespace TE {
namespace SDK {
class IPlugin;
}
namespace Flintor {

class CCIDocManager : public PluginLib::CFrameworkDocManager
{
public:
    CCIDocManager(SDK::IApplication *app, SDK::IPlugin *component);

    static bool IsFlintorApplication(const std::wstring &folder);

    CCIMemberTables &GetMemberTables() { return m_tables; }
    CCIClassMembers &GetClassMembers() { return m_classMembers; }
    CCIItemsGetterTable &GetGetters() { return m_getters; }
    CCIClassResolver &GetResolver() { return m_resolver; }
    CCIACItemFactory &GetItemFactory() { return m_factory; }

protected:
    bool IsFrameworkProject(const std::wstring &folder) override { return IsFlintorApplication(folder); }
    void Equip(const SyntaxParser::GRDocumentPtr &document,
               const SyntaxParser::SemanticParserPtr &part) override;
    std::vector<std::wstring> ComponentNames() const override;
    std::vector<std::wstring> CompletionHandlerNames() const override;
    void Reset() override;

private:
    // The autoload configurations among the project's files are read at once.
    void ReadAutoloads(Portfolio::IPortfolio *project);

    SDK::IPlugin *m_pComponent;
    CCIClassMembers m_classMembers;
    CIACClassCollectorHandler m_collector;
    CCIClassResolver m_resolver;
    CCIACItemFactory m_factory;
    CCIItemsGetterTable m_getters;
    CCIMemberTables m_tables;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Flintor
} // namespace TE
