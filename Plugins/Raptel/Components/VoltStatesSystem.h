#pragma once
// The Volt template language in the lexer library's terms: the host language (HTML)
// enters it at "{"; "{{" opens an output tag, "{%" a statement tag and "{#" a comment,
// each cut into regions of the Volt region set until its closing delimiter leads back
// to the host state in which it began. The keywords come from the plug-in's data file
// "Plugins/RaptelData/volt_ac.xml" (exact case).

#include "PluginLib/Language/LanguageStates.h"

namespace TE {
namespace SDK {
class IApplication;
}

namespace Raptel {

class CVoltRegionSet;

class CVoltStatesSystem : public PluginLib::CLanguageStatesSystem
{
public:
    CVoltStatesSystem(CVoltRegionSet &regions, SDK::IApplication *app);
    ~CVoltStatesSystem() override;

    void Reset(SyntaxParser::CState *state, const SyntaxParser::SRegion *range) override;
    void ReservedSet(int) override {}
    int ReservedQuery() override { return 1; }
    // Null where the host forbids templates (a non-zero flag); otherwise the base state,
    // with the host state as the state the tags and comments leave to.
    SyntaxParser::CState *GetEmbeddedState(SyntaxParser::CState *hostState, int flag) override;
    // Volt hosts no language.
    SyntaxParser::CState *GetContextState(int) override { return nullptr; }

    CVoltRegionSet &GetRegions() const { return m_regions; }

    SyntaxParser::CState *m_pContentState = nullptr;
    SyntaxParser::CState *m_pCommentContentState = nullptr;
    SyntaxParser::CState *m_pStringState = nullptr;
    SyntaxParser::CState *m_pFilterState = nullptr;
    SyntaxParser::CState *m_pIdentState = nullptr;
    SyntaxParser::CState *m_pCloseTagState = nullptr;

    int m_nAlive = Base::IBase::Alive;

private:
    // The states that leave Volt go back to that state.
    void LeaveTo(SyntaxParser::CState *state);

    CVoltRegionSet &m_regions;
};

} // namespace Raptel
} // namespace TE
