#pragma once
// Learns the Ubo framework's idioms from the regions of a whole-document pass over a PHP
// document: the behaviors a class declares in its "behaviors" method and those attached
// with "attachBehavior", the class of a variable assigned from "widget"/"beginWidget"
// (written into the document's PHP symbol tree), the view the file renders and the
// layout each class assigns. At the pass's end it hands them to the shared stores.

#include "UboStores.h"

#include "Lib/GRBase/SRegion.h"
#include "PluginLib/Framework/StateRegionHandlerBase.h"

#include <boost/weak_ptr.hpp>

#include <map>
#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {
class IRegionKinds;
class ISemanticParserBase;
} // namespace SyntaxParser

namespace Ubo {

class CUboPathAliasResolver;

class CUboSemanticParser : public PluginLib::CStateRegionHandlerBase
{
public:
    CUboSemanticParser(SyntaxParser::IRegionKinds *kinds,
                       CUboBehaviorsStore *behaviors,
                       CUboViewLinks *links,
                       CUboPathAliasResolver *aliases);

    void InitComponent(SyntaxParser::IGRDocument *document) override;
    int OnRegion(const SyntaxParser::SRegion &region) override;
    // Publishes the pass: behaviors, the rendered view, the layouts; then the variables'
    // classes into the symbol tree.
    void End() override;

    int GetState() const { return m_nState; }

protected:
    void BeginPass() override;

private:
    bool Is(const SyntaxParser::SRegion &region, int role) const;
    std::wstring Trimmed(const SyntaxParser::SRegion &region) const;
    wchar_t LastChar(const SyntaxParser::SRegion &region) const;
    std::wstring ObjectBefore(const Base::CTextPoint &at) const;
    void AddClassBehavior(const std::wstring &name, const std::wstring &className);
    void AddAttached(const std::wstring &className);
    void Step(const SyntaxParser::SRegion &region);

    SyntaxParser::IRegionKinds *m_pKinds;
    CUboBehaviorsStore *m_pBehaviors;
    CUboViewLinks *m_pLinks;
    CUboPathAliasResolver *m_pAliases;
    boost::weak_ptr<SyntaxParser::ISemanticParserBase> m_phpParser;

    // This pass takes part (a whole-document pass): only such a pass is published.
    bool m_bPass = false;
    int m_nState = 0;
    int m_nDepth = 0;
    std::wstring m_sClass;
    std::vector<std::wstring> m_classes;
    std::wstring m_sObject;
    std::wstring m_sAttachedName;
    SyntaxParser::SRegion m_variable;
    std::wstring m_sAssigned;
    std::wstring m_sBehaviorName;
    std::vector<std::wstring> m_renders;
    UboBehaviorMap m_classBehaviors;
    UboBehaviorMap m_variableBehaviors;
    std::map<std::wstring, std::wstring> m_layouts;
    // Variables' classes, written into the symbol tree at the pass's end (the tree the
    // pass builds is whole only then).
    struct SType
    {
        Base::CTextPoint at;
        std::wstring variable;
        std::wstring type;
    };
    std::vector<SType> m_types;
};

} // namespace Ubo
} // namespace TE
