#pragma once
// Selecta Mobile completion inside HTML start tags: after a blank, the attributes of the
// element entries that suit the tag (by its name, data-role, data-rel or type); in or
// right after an attribute's value, the values listed for that attribute.

#include "PluginLib/Framework/ForwardingACHandler.h"

#include "Interface/IACManager.h"
#include "Interface/IParserComponent.h"
#include "Lib/Exceptions.h"

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Selecta {

class CJQACItemsGetter;

// Nothing of ours follows a chosen item (IsMyItem is false).
class CJQMHtmlACHandler : public PluginLib::CForwardingACHandler, public Base::IBase
{
public:
    CJQMHtmlACHandler(CJQACItemsGetter *data,
                      const SyntaxParser::GRDocumentPtr &document,
                      SDK::IApplication *app);

    bool IsTriggerChar(const wchar_t *c) override { return c && *c == L' '; }
    bool FillItems(int column, int line) override;
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    std::wstring GetName() override { return L"CJQMHtmlACHandler"; }

    // The five texts of the last request, emptied first by each.
    void ResetContext();
    const std::wstring &GetTagName() const { return m_sTagName; }
    const std::wstring &GetAttributeName() const { return m_sAttributeName; }
    const std::wstring &GetDataRole() const { return m_sDataRole; }
    const std::wstring &GetDataRel() const { return m_sDataRel; }
    const std::wstring &GetType() const { return m_sType; }

private:
    std::wstring m_sTagName;
    std::wstring m_sAttributeName;
    std::wstring m_sDataRole;
    std::wstring m_sDataRel;
    std::wstring m_sType;
    // The parsed document that holds the handler.
    SyntaxParser::IGRDocument *m_pDocument;
    CJQACItemsGetter *m_pData;
    SDK::IApplication *m_pApp;
};

} // namespace Selecta
} // namespace TE
