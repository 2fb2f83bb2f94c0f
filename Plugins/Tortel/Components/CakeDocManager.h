#pragma once
// Equips the PHP parts of the parsed documents of a Tortel application (a folder with
// cake/, lib/cake/ or vendor/tortel/), or of every document while an edition is
// attached: the components region parser and completion, and in view templates (a path
// holding ".ctp") the view-helpers completion. It owns what those handlers share (the
// project's behaviour and helper lists, kept in the project file), the items they make
// and the navigation between templates and actions.

#include "CakeCSManager.h"
#include "CakeClassLists.h"
#include "CakeCorrespondingFileHandler.h"
#include "CakeItems.h"

#include "PluginLib/Framework/FrameworkDocManager.h"

namespace TE {
namespace SDK {
class IPlugin;
}
namespace Tortel {

class CCakeDocManager : public PluginLib::CFrameworkDocManager
{
public:
    CCakeDocManager(SDK::IApplication *app, SDK::IPlugin *component);

    // An edition is on: every parsed document equipped, and every new one.
    void Attach() { Enable(); }
    // The edition goes off: the handlers out of every document, the lists emptied.
    void Detach() { Disable(); }

    // The first of cake/, lib/cake/, vendor/tortel/ below the folder that is a folder.
    static bool IsTortelApplication(const std::wstring &folder);

    CCakeClassLists &GetBehaviors() { return m_behaviors; }
    CCakeHelperLists &GetHelpers() { return m_helpers; }
    CCakeCSManager &GetCSManager() { return m_csManager; }
    const CCakeItemFactory &GetItemFactory() const { return m_items; }
    CCakeCorrespondingFileHandler &GetNavigation() { return m_navigation; }

protected:
    bool IsFrameworkProject(const std::wstring &folder) override { return IsTortelApplication(folder); }
    // Once per document: a document that holds the region parser gets nothing more.
    void Equip(const SyntaxParser::GRDocumentPtr &document,
               const SyntaxParser::SemanticParserPtr &part) override;
    std::vector<std::wstring> ComponentNames() const override;
    std::vector<std::wstring> CompletionHandlerNames() const override;
    void Reset() override;
    void ProjectClosed() override { Reset(); }

private:
    CCakeItemFactory m_items;
    CCakeClassLists m_behaviors;
    CCakeHelperLists m_helpers;
    CCakeCSManager m_csManager;
    CCakeCorrespondingFileHandler m_navigation;
};

} // namespace Tortel
} // namespace TE
