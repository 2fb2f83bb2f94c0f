#pragma once
// Completion of controller properties in a Flintor document: after "$this->" the
// properties of $this, after "$this->email->" the members of the property's class, and
// inside an open load call ($this->load->view(") the application's names of that kind.
// The class collector adds the members load_class gives a class to the parser's own
// member lists.

#include "CIItemsGetters.h"
#include "CIMemberTables.h"

#include "Interface/IACManager.h"
#include "Lib/Exceptions.h"

#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
namespace SyntaxParser {
class IGRDocument;
class IReader;
} // namespace SyntaxParser

namespace Flintor {

class CCIACHandler : public SyntaxParser::IACHandler, public Base::IBase
{
public:
    enum EMode { None = -1, Properties = 0, ClassMembers = 1, LoadCall = 2 };

    CCIACHandler(CCIMemberTables *tables,
                 CCIClassResolver *resolver,
                 CCIItemsGetterTable *getters,
                 CCIACItemFactory *factory);

    void SetDocument(SDK::IApplication *app, SyntaxParser::IGRDocument *document);

    // '"' and '>'.
    bool IsTriggerChar(const wchar_t *c) override;
    bool IsMyItem(const SyntaxParser::ACItemPtr &) override { return false; }
    bool FillItems(int column, int line) override;
    void GetItemsForChar(SyntaxParser::ACItems &items, const Base::CTextPoint &pos, wchar_t) override
    {
        GetItems(items, pos.x, pos.y);
    }
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    void GetItemsFor(SyntaxParser::ACItems &, int, int, const SyntaxParser::ACItemPtr &) override {}
    std::wstring GetName() override { return L"CCIACHandler"; }

    // The mode for the text before the caret (the caret line and up to ten above).
    int AnalyseExpression(const std::wstring &text);

    int GetMode() const { return m_nMode; }
    const std::wstring &GetMemberName() const { return m_sMember; }
    const std::wstring &GetClassName() const { return m_sClass; }
    const MemberTable &GetPropertyList() const { return m_properties; }

private:
    CCIMemberTables *m_pTables;
    CCIClassResolver *m_pResolver;
    CCIItemsGetterTable *m_pGetters;
    CCIACItemFactory *m_pFactory;
    int m_nMode = None;
    std::wstring m_sMember;
    std::wstring m_sClass;
    MemberTable m_properties;
    SDK::IApplication *m_pApp = nullptr;
    SyntaxParser::IGRDocument *m_pDocument = nullptr;
};

// Adds the members load_class gives a class to the parser's member requests.
class CIACClassCollectorHandler
{
public:
    void Init(SDK::IApplication *app, CCIClassMembers *members);
    void OnMainFrameCreated();
    void OnCollectMembers(SyntaxParser::ACItems &items, const std::wstring &className);

private:
    SDK::IApplication *m_pApp = nullptr;
    CCIClassMembers *m_pMembers = nullptr;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Flintor
} // namespace TE
