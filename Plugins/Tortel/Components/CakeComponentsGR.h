#pragma once
// Follows the parser's whole passes over a PHP document and collects, per class, the
// names its "uses", "components", "helpers" and "actsAs" arrays declare: the strings at
// the array's top level, each before its "=>" when it has one. At the end of each pass
// the "actsAs" lists join the project's behaviour lists and the "helpers" lists its
// helper lists (classes already there keep theirs).

#include "CakeClassLists.h"

#include "PluginLib/Framework/StateRegionHandlerBase.h"

#include <map>

namespace TE {
namespace Tortel {

// What a declared name stands for in a class.
enum ECakeNameKind { CakeUses = 6, CakeComponents = 7, CakeHelpers = 8, CakeActsAs = 9 };

using CakeNameKinds = std::map<std::wstring, int>;

class CCakeComponentsGR : public PluginLib::CStateRegionHandlerBase
{
public:
    CCakeComponentsGR(SyntaxParser::IRegionKinds *kinds, CCakeClassLists *behaviors, CCakeHelperLists *helpers);

    void End() override;
    int OnRegion(const SyntaxParser::SRegion &region) override;

    // The class's names with their kinds: its models, then components, then helpers; a
    // name keeps its first kind.
    CakeNameKinds GetClassNames(const std::wstring &className) const;
    // The names of one kind the last pass found, per class.
    const CakeClassMap &GetMap(int kind) const;

protected:
    void BeginPass() override;

private:
    bool Is(const SyntaxParser::SRegion &region, int role) const;
    void Add(const std::wstring &name);

    SyntaxParser::IRegionKinds *m_pKinds;
    CCakeClassLists *m_pBehaviors;
    CCakeHelperLists *m_pHelpers;
    int m_nState = 0;
    int m_nListKind = CakeComponents;
    int m_nDepth = 0;
    std::wstring m_sClass;
    CakeClassMap m_maps[4];
};

} // namespace Tortel
} // namespace TE
