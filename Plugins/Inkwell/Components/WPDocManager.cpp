/*
 * Decides which parsed documents the plug-in follows and fits each accepted one with its handlers.
 * The parser made in Equip is shared: as a region handler it records the arguments, and the
 * completion handler reads those records. Completion data, block cache and convertor live in the
 * manager, and the handlers get plain pointers to them.
 */
#include "WPDocManager.h"

#include "InkwellCSManager.h"
#include "WPFuncArgsACHandler.h"
#include "WPFuncArgsParser.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Inkwell {

namespace {

// The first two must match the names the components report themselves: the parser's base
// constructor argument and the completion handler's GetName().
const wchar_t kArgsParser[] = L"CWPFuncArgsParser";
const wchar_t kArgsCompletion[] = L"CWPFuncArgsACHandler";
const wchar_t kCollector[] = L"CWPThemePhpParser";

} // namespace

// m_convertor receives the address of m_cache, so the cache has to stay declared before it.
CWPDocManager::CWPDocManager(SDK::IApplication *app)
    : CFrameworkDocManager(app, PluginLib::EDocFilter::PluginTest, L"CWPDocManager")
    , m_convertor(app, &m_cache)
{
    AddData([this, app] { m_data.Load(app); });
}

bool CWPDocManager::Qualifies(const std::wstring &path)
{
    // Case counts and no dot is required: "a.php" and "xphp" pass, "A.PHP" does not. The size test
    // keeps the subtraction from wrapping on paths under three characters.
    static const std::wstring suffix = L"php";
    return path.size() >= suffix.size()
           && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool CWPDocManager::IsFrameworkProject(const std::wstring &folder)
{
    return CInkwellCSManager::IsInkwellSite(folder);
}

bool CWPDocManager::TakesDocument(const SyntaxParser::GRDocumentPtr &document) const
{
    return document && Qualifies(document->GetFilePath());
}

void CWPDocManager::Equip(const SyntaxParser::GRDocumentPtr &document,
                          const SyntaxParser::SemanticParserPtr &)
{
    // Blocks cached for this path come from an earlier parse; they go before a new collector is
    // attached.
    m_cache.Remove(document->GetFilePath());
    if (document->HasEditor()) {
        const auto parser
            = boost::make_shared<CWPFuncArgsParser>(GetRegionKinds(), m_data.GetFunctionNames());
        AddRegionHandler(document, parser);
        AddCompletionHandler(
            document,
            boost::make_shared<CWPFuncArgsACHandler>(&m_data, parser, GetApp(), document.get()));
    }
    AddRegionHandler(document, boost::make_shared<CWPThemePhpParser>(GetRegionKinds(), &m_cache));
}

std::vector<std::wstring> CWPDocManager::ComponentNames() const
{
    return {kCollector, kArgsParser};
}

std::vector<std::wstring> CWPDocManager::CompletionHandlerNames() const
{
    return {kArgsCompletion};
}

} // namespace Inkwell
} // namespace TE
