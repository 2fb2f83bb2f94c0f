#pragma once
// A language's colour preferences: a colour variable (group ":" region name) and a font
// variable (full name "_fnt", default 0) per region of a region set, in the set's order;
// the regions take the variables' values now and after every save of the preferences;
// the group's preset file is registered with the colour settings. Also the registration
// of a language's document factory, file type and new-file template, which language
// plug-ins and framework plug-ins with a language of their own share.

#include "Interface/IParserComponent.h"

#include <boost/signals2/connection.hpp>

#include <string>
#include <utility>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IFileType;
class IPreferenceVariable;
} // namespace SDK
namespace SyntaxParser {
class ISynRegion;
}

namespace PluginLib {

class CRegionSet;

class CLanguageColors
{
public:
    using ColorBinding = std::pair<SyntaxParser::ISynRegion *, SDK::IPreferenceVariable *>;

    CLanguageColors() = default;
    ~CLanguageColors();
    CLanguageColors(const CLanguageColors &) = delete;
    CLanguageColors &operator=(const CLanguageColors &) = delete;

    // The variables of the set's regions. takeStyle: a saved colour's style is taken
    // over with its colours. owner names the plug-in in the trace of a missing preset.
    void Register(SDK::IApplication *app,
                  const CRegionSet &regions,
                  const std::wstring &group,
                  const std::wstring &presetPath,
                  bool takeStyle,
                  const std::wstring &owner);
    // Copies the variables' current values into the regions.
    void Apply();
    // Lets go of the connection and the bindings (the application is closing).
    void Release();

    const std::vector<ColorBinding> &GetColorBindings() const { return m_aColorBindings; }
    const std::vector<ColorBinding> &GetFontBindings() const { return m_aFontBindings; }

private:
    std::vector<ColorBinding> m_aColorBindings;
    std::vector<ColorBinding> m_aFontBindings;
    bool m_bTakeStyle = false;
    boost::signals2::connection m_saved;
};

// The application's folder (with a trailing "/") followed by the relative path.
std::wstring AppFilePath(SDK::IApplication *app, const std::wstring &relative);

// Hands the factory (when there is one) to the parser's document manager, registers the
// file type (when there is one) with the application's document manager and adds the
// new-file template (when it has a name): name, empty content, extension, owner key.
// Without "IParserComponent" the lookup's critical error stops it before anything is
// registered.
void RegisterLanguage(SDK::IApplication *app,
                      const SyntaxParser::GRFactoryPtr &factory,
                      SDK::IFileType *fileType,
                      const std::wstring &templateName,
                      const std::wstring &templateExtension,
                      const std::wstring &templateOwner);

} // namespace PluginLib
} // namespace TE
