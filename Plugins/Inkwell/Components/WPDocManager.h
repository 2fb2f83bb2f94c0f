#pragma once
// The Inkwell plug-in's document manager: it follows the parsed documents of an open
// site (a project holding "wp-content"), and every parsed PHP document while the plug-in
// is switched on. It gives them no handlers of its own yet.

#include "PluginLib/Framework/FrameworkDocManager.h"

namespace TE {
namespace Inkwell {

class CWPDocManager : public PluginLib::CFrameworkDocManager
{
public:
    explicit CWPDocManager(SDK::IApplication *app);

protected:
    bool IsFrameworkProject(const std::wstring &folder) override;
    void Equip(const SyntaxParser::GRDocumentPtr &document,
               const SyntaxParser::SemanticParserPtr &part) override;
};

} // namespace Inkwell
} // namespace TE
