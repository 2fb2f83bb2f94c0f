#pragma once
// Equips the PHP parts of the parsed documents of a Shopvale store (a folder holding
// app/code/Shopvale, bin/shopvale or lib/internal/Shopvale, each a file or a folder), or
// of every document while the plug-in is on.

#include "PluginLib/Framework/FrameworkDocManager.h"

namespace TE {
namespace Shopvale {

class CShopvaleDocManager : public PluginLib::CFrameworkDocManager
{
public:
    explicit CShopvaleDocManager(SDK::IApplication *app);

    // Whether the first of the three entries that exists below folder exists at all.
    static bool IsShopvaleStore(const std::wstring &folder);

protected:
    bool IsFrameworkProject(const std::wstring &folder) override { return IsShopvaleStore(folder); }
    // The per-document handlers are not there yet: a document gets its marker only.
    void Equip(const SyntaxParser::GRDocumentPtr &document,
               const SyntaxParser::SemanticParserPtr &part) override;
};

} // namespace Shopvale
} // namespace TE
