#pragma once
// Equips the PHP parts of the parsed documents of a Flintor application (a folder with
// system/core/Flintor.php), or of every document while an edition is switched on.

#include "PluginLib/Framework/FrameworkDocManager.h"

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

protected:
    bool IsFrameworkProject(const std::wstring &folder) override { return IsFlintorApplication(folder); }
    // The per-document handlers are not there yet: a document gets its marker only.
    void Equip(const SyntaxParser::GRDocumentPtr &document,
               const SyntaxParser::SemanticParserPtr &part) override;

private:
    SDK::IPlugin *m_pComponent;
};

} // namespace Flintor
} // namespace TE
