#pragma once
// Keeps what the Ubo code intelligence learnt about a project (the classes' behaviors and
// the path aliases) in the project file, as the project value "ubodata", from one opening
// of the project to the next. Restored when the parser loads a Ubo project's data; when
// nothing could be restored the parser is asked to parse the project's files; written
// when the project's data are saved, and the stores emptied when they are cleared.

#include "UboPathAlias.h"
#include "UboStores.h"

#include "PluginLib/Framework/ProjectDataStore.h"

#include <string>

namespace TE {
namespace Ubo {

class CUboDocManager;

class CUboProjectDataLoader : public PluginLib::CProjectDataStore
{
public:
    CUboProjectDataLoader();

    void Init(SDK::IApplication *app,
              CUboBehaviorsStore *behaviors,
              CUboViewLinks *links,
              CUboPathAliasResolver *aliases,
              CUboDocManager *documents);

    // The "ubodata" text of these data.
    static std::wstring Format(const UboBehaviorMap &classes, const UboAliasMap &aliases);

    void StartElement(const XML::SXmlElement &element) override;
    void EndElement(const XML::SXmlElement &) override {}

protected:
    bool Serves() const override;
    // Nothing stored, or not read: the stores stay empty.
    void NothingStored() override { ClearStores(); }
    void BeginRead() override;
    void EndRead() override;
    void ReadFailed() override;
    std::wstring Format() override;
    void SaveFailed() override;
    void Clear() override { ClearStores(); }

private:
    void ClearStores();
    void ClearWork();

    CUboBehaviorsStore *m_pBehaviors = nullptr;
    CUboViewLinks *m_pLinks = nullptr;
    CUboPathAliasResolver *m_pAliases = nullptr;
    CUboDocManager *m_pDocuments = nullptr;
    UboAliasMap m_workAliases;
    UboBehaviorMap m_workClasses;
    UboBehaviors *m_pCurrent = nullptr;
    std::size_t m_nSaveSize = 0;
};

} // namespace Ubo
} // namespace TE
