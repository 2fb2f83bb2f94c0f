#pragma once
// The framework's path aliases (an alias -> its folder), kept for the project data, and
// the completion handler that reads the dotted name typed before the caret in PHP code.
// The handler offers nothing yet: it reads the name chain and leaves its list empty.

#include "Interface/IACManager.h"
#include "PluginLib/Framework/ForwardingACHandler.h"
#include "PluginLib/Framework/LockedStore.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
namespace Portfolio {
class IPortfolio;
}
namespace SyntaxParser {
class IGRDocument;
class IReader;
} // namespace SyntaxParser

namespace Ubo {

using UboAliasMap = std::map<std::wstring, std::wstring>;

class CUboPathAliasResolver
{
public:
    // Empties the map at every project opening.
    void Init(SDK::IApplication *app);
    void OnProjectOpened(Portfolio::IPortfolio *project);
    UboAliasMap GetAliases() const { return m_aliases.Get(); }
    void SetAliases(UboAliasMap aliases) { m_aliases.Set(std::move(aliases)); }
    void Clear() { m_aliases.Clear(); }

private:
    PluginLib::CLockedStore<UboAliasMap> m_aliases;
    boost::signals2::scoped_connection m_opened;
};

class CUboPathACHandler : public PluginLib::CForwardingACHandler
{
public:
    CUboPathACHandler(CUboPathAliasResolver *aliases, SyntaxParser::IGRDocument *document, SDK::IApplication *app);

    bool IsTriggerChar(const wchar_t *c) override { return c && *c == L'.'; }
    int Reserved3() override { return 10; }
    bool FillItems(int column, int line) override;
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    std::wstring GetName() override { return L"CUboPathACHandler"; }

    // The dotted names before the caret at the last FillItems, nearest first.
    const std::vector<std::wstring> &NameChain() const { return m_chain; }

private:
    CUboPathAliasResolver *m_pAliases;
    SyntaxParser::IGRDocument *m_pDocument;
    SDK::IApplication *m_pApp;
    SyntaxParser::IItemMaker *m_pMaker;
    boost::shared_ptr<SyntaxParser::IReader> m_pReader;
    std::vector<std::wstring> m_chain;
    std::vector<std::wstring> m_results;
};

} // namespace Ubo
} // namespace TE
