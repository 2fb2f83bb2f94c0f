#include "KesmicDocManager.h"

#include <boost/make_shared.hpp>

#include <QFileInfo>
#include <QString>

namespace TE {
namespace Kesmic {

namespace {
const wchar_t kParserName[] = L"CKesmicSemanticParser";
}

CKesmicDocManager::CKesmicDocManager(SDK::IApplication *app, SDK::IPlugin *component)
    : CFrameworkDocManager(app, PluginLib::EDocFilter::FirstPhpPart, L"CKesmicDocManager")
    , m_pComponent(component)
    , m_pTypes(boost::make_shared<CKesmicFuncTypesLoader>())
{
    m_pTypes->Load(app);
}

bool CKesmicDocManager::IsKesmicSite(const std::wstring &folder)
{
    const QString root = QString::fromStdWString(folder);
    return QFileInfo::exists(root + QStringLiteral("/libraries/kesmic"))
           || QFileInfo::exists(root + QStringLiteral("/kesmic.xml"));
}

void CKesmicDocManager::Equip(const SyntaxParser::GRDocumentPtr &document,
                              const SyntaxParser::SemanticParserPtr &part)
{
    if (!part)
        return;
    AddRegionHandler(document,
                     boost::make_shared<CKesmicSemanticParser>(GetRegionKinds(), m_pTypes, part));
}

std::vector<std::wstring> CKesmicDocManager::ComponentNames() const
{
    return {kParserName};
}

} // namespace Kesmic
} // namespace TE
