#pragma once
// A plug-in's colour preferences for its regions: a colour variable (group ":" region
// name) and a font variable (full name "_fnt", default 0) per region, in the region
// set's order; the regions take the variables' values whenever the preferences are
// saved; the preset file is registered with the colour settings.

#include <boost/signals2/connection.hpp>

#include <string>
#include <utility>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IPreferenceVariable;
} // namespace SDK
namespace SyntaxParser {
class ISynRegion;
}

namespace PluginLib {

class CRegionSet;

class CRegionColors
{
public:
    using ColorBinding = std::pair<SyntaxParser::ISynRegion *, SDK::IPreferenceVariable *>;

    ~CRegionColors() { Release(); }

    // owner names the plug-in in the log when the preset cannot be registered.
    // takeStyle: a saved colour's style is taken over with its colours.
    void Register(SDK::IApplication *app,
                  const CRegionSet &regions,
                  const std::wstring &group,
                  const std::wstring &presetPath,
                  bool takeStyle,
                  const std::wstring &owner);
    // Copies the variables' current values into the regions.
    void Apply();
    // The preferences no longer followed, the bindings dropped.
    void Release();

    const std::vector<ColorBinding> &GetColorBindings() const { return m_aColorBindings; }
    const std::vector<ColorBinding> &GetFontBindings() const { return m_aFontBindings; }

private:
    std::vector<ColorBinding> m_aColorBindings;
    std::vector<ColorBinding> m_aFontBindings;
    bool m_bTakeStyle = false;
    boost::signals2::connection m_saved;
};

} // namespace PluginLib
} // namespace TE
