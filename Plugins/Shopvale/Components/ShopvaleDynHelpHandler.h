#pragma once
// The dynamic help of the store: Plugins/ShopvaleData/shopvalehelp.xml, a flat list of
// topics. A member is looked up by its title, "resource.method"; an API name written in
// a PHP string is looked up as the whole dotted text at the caret.

#include "PluginLib/Framework/FrameworkHelpHandler.h"

namespace TE {
namespace Shopvale {

class CShopvaleDynHelpHandler : public DynHelp::CFrameworkHelpHandler
{
public:
    explicit CShopvaleDynHelpHandler(SDK::IApplication *app);

    // The topics of the symbol as written (the index keys are lower case). With a
    // qualifier, those titled "qualifier.symbol" (alone or followed by a blank), or every
    // one for "SoapClient", with "::" first. Without one, inside a PHP string, those of
    // the dotted text at the caret when it differs from the symbol.
    void GetTopics(const std::wstring &symbol, DynHelp::HelpTopics &topics, const std::wstring &qualifier) override;

    // The selected text of the active view; without a selection the dotted name around
    // the caret (letters, digits, "_", inner dots). Empty without an active view.
    std::wstring GetWordAtCaret();

private:
    // Whether the caret of the active view stands inside a PHP string.
    bool IsCaretInString();
};

} // namespace Shopvale
} // namespace TE
