/*
 * Attaches the Kesmic handlers to a PHP document and recognises a Kesmic site by its folder. The
 * constructor creates the shared type table, tag store and tag vocabulary, and Equip passes them
 * to each document's handlers, so what is shared exists once per manager.
 */
#include "KesmicDocManager.h"

#include <boost/make_shared.hpp>

#include <QFileInfo>
#include <QString>

namespace TE {
namespace Kesmic {

namespace {
const wchar_t kParserName[] = L"CKesmicSemanticParser";
const wchar_t kJDocRecorderName[] = L"CKesmicJDocSP";
const wchar_t kJDocCompletionName[] = L"CKesmicJDocACHandler";
} // namespace

CKesmicDocManager::CKesmicDocManager(SDK::IApplication *app, SDK::IPlugin *component)
    : CFrameworkDocManager(app, PluginLib::EDocFilter::FirstPhpPart, L"CKesmicDocManager")
    , m_pComponent(component)
    , m_pTypes(boost::make_shared<CKesmicFuncTypesLoader>())
    , m_pJDocStore(boost::make_shared<CKesmicJDocStore>())
    , m_pJDocElements(boost::make_shared<CKesmicJDocElementsGetter>(app))
{
    // Handed over as a callback that captures this; GetFuncTypes calls EnsureData before it gives
    // the table out.
    AddData([this, app] { m_pTypes->Load(app); });
}

bool CKesmicDocManager::IsKesmicSite(const std::wstring &folder)
{
    // Either marker is enough, and exists accepts a file as well as a folder.
    const QString root = QString::fromStdWString(folder);
    return QFileInfo::exists(root + QStringLiteral("/libraries/kesmic"))
           || QFileInfo::exists(root + QStringLiteral("/kesmic.xml"));
}

void CKesmicDocManager::Equip(const SyntaxParser::GRDocumentPtr &document,
                              const SyntaxParser::SemanticParserPtr &part)
{
    // Without a PHP part the document gets none of the handlers, not even the tag recorder, which
    // does not use the part.
    if (!part)
        return;
    AddRegionHandler(document,
                     boost::make_shared<CKesmicSemanticParser>(GetRegionKinds(), m_pTypes, part));
    AddRegionHandler(document, boost::make_shared<CKesmicJDocSP>(GetRegionKinds(), m_pJDocStore));
    // Completion only where the document is shown in the editor.
    if (document->GetStandartDocument())
        AddCompletionHandler(document,
                             boost::make_shared<CKesmicJDocACHandler>(
                                 document.get(), m_pJDocStore, m_pJDocElements, m_pComponent));
}

std::vector<std::wstring> CKesmicDocManager::ComponentNames() const
{
    return {kParserName, kJDocRecorderName};
}

std::vector<std::wstring> CKesmicDocManager::CompletionHandlerNames() const
{
    return {kJDocCompletionName};
}

} // namespace Kesmic
} // namespace TE
