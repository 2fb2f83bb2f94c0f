#pragma once
// Equips the PHP parts of the parsed documents of a Tortel application (a folder with
// cake/, lib/cake/ or vendor/tortel/), or of every document while an edition is
// attached.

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
    // The edition goes off: the handlers out of every document.
    void Detach() { Disable(); }

    // The first of cake/, lib/cake/, vendor/tortel/ below the folder that is a folder.
    static bool IsTortelApplication(const std::wstring &folder);

protected:
    bool IsFrameworkProject(const std::wstring &folder) override { return IsTortelApplication(folder); }
    // The per-document handlers are not there yet: a document gets its marker only.
    void Equip(const SyntaxParser::GRDocumentPtr &document,
               const SyntaxParser::SemanticParserPtr &part) override;

private:
    SDK::IPlugin *m_pComponent;
};

} // namespace Tortel
} // namespace TE
