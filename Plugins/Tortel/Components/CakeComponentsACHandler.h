#pragma once
// Completion of what a Tortel class declares. Inside a class, "$this->" lists the
// models, components and helpers of its "uses", "components" and "helpers" arrays;
// "$this->Name->" the members of what Name stands for: the model class Name and the
// classes of its behaviours, NameComponent, or NameHelper.

#include "CakeClassLists.h"
#include "CakeComponentsGR.h"

#include "PluginLib/Framework/ForwardingACHandler.h"

#include <boost/shared_ptr.hpp>

namespace TE {
namespace SDK {
class IApplication;
}
namespace SyntaxParser {
class IClassMemberProvider;
class IGRDocument;
class IReader;
class IRegionKinds;
} // namespace SyntaxParser

namespace Tortel {

class CCakeItemFactory;

// What the Tortel completion handlers share: the parser's class index, the document's
// reader, and the check that the document has a PHP part (without one construction
// throws "Error! No Php GR!!!").
class CCakeACHandlerBase : public PluginLib::CForwardingACHandler
{
public:
    bool IsTriggerChar(const wchar_t *c) override { return c && *c == L'>'; }

protected:
    CCakeACHandlerBase(const CCakeItemFactory *items,
                       SyntaxParser::IGRDocument *document,
                       SDK::IApplication *app,
                       int line,
                       const char *source);

    // The document's language at the position is exactly "PHP".
    bool IsPhpAt(const Base::CTextPoint &pos) const;
    // The members of the class (and its bases) into the list.
    void AddMembers(SyntaxParser::ACItems &items, const std::wstring &className) const;

    const CCakeItemFactory *m_pItems;
    SyntaxParser::IGRDocument *m_pDocument;
    SyntaxParser::IClassMemberProvider *m_pMembers = nullptr;
    boost::shared_ptr<SyntaxParser::IReader> m_pReader;
};

class CCakeComponentsACHandler : public CCakeACHandlerBase
{
public:
    enum EMode { Nothing = -1, Names = 0, Members = 1, ModelMembers = 2 };

    CCakeComponentsACHandler(const boost::shared_ptr<CCakeComponentsGR> &regions,
                             const CCakeItemFactory *items,
                             CCakeClassLists *behaviors,
                             SyntaxParser::IGRDocument *document,
                             SyntaxParser::IRegionKinds *kinds,
                             SDK::IApplication *app);

    bool FillItems(int column, int line) override;
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    std::wstring GetName() override { return L"CCakeComponentsACHandler"; }

    int GetMode() const { return m_nMode; }

private:
    boost::shared_ptr<CCakeComponentsGR> m_pRegions;
    CCakeClassLists *m_pBehaviors;
    SyntaxParser::IRegionKinds *m_pKinds;
    CakeNameKinds m_names;
    int m_nMode = Nothing;
    std::wstring m_sClass;
};

} // namespace Tortel
} // namespace TE
