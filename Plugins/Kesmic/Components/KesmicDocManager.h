#pragma once
// Equips the PHP documents of a Kesmic site (a folder with libraries/kesmic or
// kesmic.xml) with the semantic parser that types variables assigned from factory calls.
// It owns the factory return-type table the documents' parsers share.

#include "KesmicFuncTypes.h"

#include "PluginLib/Framework/FrameworkDocManager.h"

namespace TE {
namespace SDK {
class IPlugin;
}
namespace Kesmic {

class CKesmicDocManager : public PluginLib::CFrameworkDocManager
{
public:
    // Reads the return-type table (Plugins/KesmicData/kesmic_ac.xml) once.
    CKesmicDocManager(SDK::IApplication *app, SDK::IPlugin *component);

    static bool IsKesmicSite(const std::wstring &folder);

    const CKesmicFuncTypesLoader &GetFuncTypes() const { return *m_pTypes; }

protected:
    bool IsFrameworkProject(const std::wstring &folder) override { return IsKesmicSite(folder); }
    void Equip(const SyntaxParser::GRDocumentPtr &document,
               const SyntaxParser::SemanticParserPtr &part) override;
    std::vector<std::wstring> ComponentNames() const override;

private:
    SDK::IPlugin *m_pComponent;
    // Shared with the documents' parsers.
    boost::shared_ptr<CKesmicFuncTypesLoader> m_pTypes;
};

} // namespace Kesmic
} // namespace TE
