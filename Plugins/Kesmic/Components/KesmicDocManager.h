#pragma once
// Equips the PHP documents of a Kesmic site (a folder with libraries/kesmic or
// kesmic.xml) with the semantic parser that types variables assigned from factory calls,
// the recorder of the template's include tags and, for a document shown in the editor,
// the completion inside those tags. It owns what the documents' handlers share: the
// factory return-type table, the include-tag store and the include-tag vocabulary.

#include "KesmicFuncTypes.h"
#include "KesmicJDoc.h"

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

    const CKesmicFuncTypesLoader &GetFuncTypes() const
    {
        EnsureData();
        return *m_pTypes;
    }
    const CKesmicJDocStore &GetJDocStore() const { return *m_pJDocStore; }
    const CKesmicJDocElementsGetter &GetJDocElements() const { return *m_pJDocElements; }

protected:
    bool IsFrameworkProject(const std::wstring &folder) override { return IsKesmicSite(folder); }
    void Equip(const SyntaxParser::GRDocumentPtr &document,
               const SyntaxParser::SemanticParserPtr &part) override;
    std::vector<std::wstring> ComponentNames() const override;
    std::vector<std::wstring> CompletionHandlerNames() const override;

private:
    SDK::IPlugin *m_pComponent;
    // Shared with the documents' parsers.
    boost::shared_ptr<CKesmicFuncTypesLoader> m_pTypes;
    boost::shared_ptr<CKesmicJDocStore> m_pJDocStore;
    boost::shared_ptr<CKesmicJDocElementsGetter> m_pJDocElements;
};

} // namespace Kesmic
} // namespace TE
