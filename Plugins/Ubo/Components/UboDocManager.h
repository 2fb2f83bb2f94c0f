#pragma once
// Equips the PHP documents the parser builds ("PHPGRDocFactory") with the Ubo code
// intelligence while the plug-in is switched on (edition 1).

#include "PluginLib/Framework/FrameworkDocManager.h"

namespace TE {
namespace Ubo {

class CUboDocManager : public PluginLib::CFrameworkDocManager
{
public:
    explicit CUboDocManager(SDK::IApplication *app);

    // 1: every parsed document equipped, and those created from now on; 0: the Ubo
    // handlers taken out of every document.
    void SetEnabled(int on);

protected:
    bool IsFrameworkProject(const std::wstring &folder) override;
    void Equip(const SyntaxParser::GRDocumentPtr &document,
               const SyntaxParser::SemanticParserPtr &part) override;
};

} // namespace Ubo
} // namespace TE
