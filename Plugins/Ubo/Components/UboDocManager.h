#pragma once
// Equips the PHP documents the parser builds ("PHPGRDocFactory") with the Ubo code
// intelligence while the open project is a Ubo application (its tree holds a file whose
// path contains "uboc.php") or the plug-in is switched on: the semantic parser, and for a
// document shown in the editor the path and behaviors completion. It owns what those
// handlers share (behaviors, view links, path aliases) and the project-wide pieces: the
// navigation between controllers and views, the behaviors in the parser's member lists,
// the project data kept in the project file and the class of "$this" in views.

#include "UboBehaviorsAC.h"
#include "UboCorrespondingFileHandler.h"
#include "UboPathAlias.h"
#include "UboProjectDataLoader.h"
#include "UboStores.h"
#include "UboThisInViewHandler.h"

#include "PluginLib/Framework/FrameworkDocManager.h"

namespace TE {
namespace Ubo {

class CUboDocManager : public PluginLib::CFrameworkDocManager
{
public:
    explicit CUboDocManager(SDK::IApplication *app);

    // 1: every parsed document equipped, and those created from now on; 0: the Ubo
    // handlers taken out of every document.
    void SetEnabled(int on);
    bool IsUboProject() const { return IsProject(); }

    // The project's tree holds a file whose path contains "uboc.php".
    static bool HasUboFile(Portfolio::IPortfolio *project);

    CUboBehaviorsStore &GetBehaviors() { return m_behaviors; }
    CUboViewLinks &GetViewLinks() { return m_links; }
    CUboPathAliasResolver &GetAliases() { return m_aliases; }
    CUboACClassCollectorHandler &GetClassCollector() { return m_collector; }
    CUboProjectDataLoader &GetLoader() { return m_loader; }
    CUboThisInViewHandler &GetThisInView() { return m_thisInView; }
    CUboCorrespondingFileHandler &GetNavigation() { return m_navigation; }

protected:
    bool IsFrameworkProject(const std::wstring &) override { return false; }
    bool IsFrameworkProjectOf(Portfolio::IPortfolio *project) override { return HasUboFile(project); }
    void Equip(const SyntaxParser::GRDocumentPtr &document,
               const SyntaxParser::SemanticParserPtr &part) override;
    std::vector<std::wstring> ComponentNames() const override;
    std::vector<std::wstring> CompletionHandlerNames() const override;

private:
    CUboCorrespondingFileHandler m_navigation;
    CUboBehaviorsStore m_behaviors;
    CUboViewLinks m_links;
    CUboPathAliasResolver m_aliases;
    CUboACClassCollectorHandler m_collector;
    CUboProjectDataLoader m_loader;
    CUboThisInViewHandler m_thisInView;
};

} // namespace Ubo
} // namespace TE
