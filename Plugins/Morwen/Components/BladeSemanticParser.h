#pragma once
// What the Blade regions of a whole-document pass say: the code areas (the text inside
// echoes and directive argument lists), published under the language "Blade", and the
// variable names used in Blade code, which completion offers after a "$".

#include "PluginLib/Framework/StateRegionHandlerBase.h"

#include "Lib/GRBase/CodeArea.h"

#include <set>
#include <string>

namespace TE {
namespace Morwen {

class CBladeRegionSet;

class CBladeSemanticParser final : public PluginLib::CStateRegionHandlerBase
{
public:
    explicit CBladeSemanticParser(CBladeRegionSet &regions);
    ~CBladeSemanticParser() override;

    static std::wstring Name() { return L"CBladeSemanticParser"; }

    int OnRegion(const SyntaxParser::SRegion &region) override;
    // After a whole-document pass: the area published, the names replaced.
    void Complete() override;

    // The names of the last whole-document pass, without "$", sorted, each once.
    std::set<std::wstring> GetVariableNames() const { return m_published; }
    const SyntaxParser::CCodeArea &GetCodeArea() const { return m_area; }

    int m_nAlive = Base::IBase::Alive;

protected:
    void BeginPass() override;

private:
    void TrackCodeArea(const SyntaxParser::SRegion &region);

    CBladeRegionSet &m_regions;
    bool m_bInside = false;
    SyntaxParser::CCodeArea m_area;
    std::set<std::wstring> m_published;
    std::set<std::wstring> m_collected;
    bool m_bActive = false;
};

} // namespace Morwen
} // namespace TE
