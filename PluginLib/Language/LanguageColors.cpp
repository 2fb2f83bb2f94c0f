/*
 * Ties syntax regions to preference variables and registers a language with the application.
 * Register creates the variables, stores them beside their regions as pairs, subscribes to the
 * save signal and ends with Apply, which copies values one way, from variable to region. Release
 * cuts that link and empties both lists, after which Apply has nothing to do. The two free
 * functions share no state with the class.
 */
#include "Language/LanguageColors.h"

#include "ComponentQuery.h"
#include "Interface/IApplication.h"
#include "Interface/IColorSettings.h"
#include "Interface/IDocManager.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPreferences.h"
#include "Interface/ITemplateManager.h"
#include "Language/LanguageRegions.h"
#include "Lib/Trace.h"

#include <QString>

namespace TE {
namespace PluginLib {

using SyntaxParser::IParserComponent;
using SyntaxParser::ISynRegion;

CLanguageColors::~CLanguageColors()
{
    // The connection knows when its signal is gone already.
    m_saved.disconnect();
}

void CLanguageColors::Register(SDK::IApplication *app,
                               const CRegionSet &regions,
                               const std::wstring &group,
                               const std::wstring &presetPath,
                               bool takeStyle,
                               const std::wstring &owner)
{
    SDK::IASManager *preferences = app ? app->GetASManager() : nullptr;
    if (!preferences)
        return;
    m_bTakeStyle = takeStyle;
    // Both colours of every region are the user's to change on the colour page.
    const int editable = 3;
    for (ISynRegion *region : regions.GetRegions()) {
        // The pair is stored even when no variable came back, which keeps the list in step with
        // the region set; Apply skips such entries.
        m_aColorBindings.emplace_back(
            region,
            preferences->AddColorVariable(region->GetName(), group, region->GetStyle(), editable));
        // The colour variable is filed under the group passed in, the font variable under the
        // region's own: region group "Css" and name "Tag" give "Css:Tag_fnt".
        SDK::IPreferenceVariable *font
            = preferences->AddVariable(region->GetGroup() + L":" + region->GetName() + L"_fnt");
        if (font)
            font->SetInt(0, 1, 0);
        m_aFontBindings.emplace_back(region, font);
    }
    // m_saved is a plain connection, so assigning over it would leave the old slot connected and a
    // second Register would make every save run Apply twice.
    m_saved.disconnect();
    m_saved = preferences->sigSaved.connect([this] { Apply(); });
    if (SDK::IColorSettings *colors = preferences->GetColorSettings()) {
        try {
            colors->RegisterColors(group, presetPath);
        } catch (const Base::CException &error) {
            // The colours work without their preset; the colour page lacks its sample.
            Base::Trace(QStringLiteral("%1: no colour preset: %2")
                            .arg(QString::fromStdWString(owner), error.GetQText()));
        }
    }
    // Reached even when the preset fails, so the regions take the variables' values without
    // waiting for the first save.
    Apply();
}

void CLanguageColors::Apply()
{
    for (const ColorBinding &binding : m_aColorBindings) {
        if (!binding.second)
            continue;
        const SDK::SPrefColor colors = binding.second->GetColor(0, 0);
        // Without m_bTakeStyle only the two colours change, and the flags read from the preference
        // are not passed on.
        if (m_bTakeStyle) {
            binding.first->SetStyle(colors.nFirst, colors.nSecond, colors.nFlags);
        } else {
            binding.first->SetTextColor(colors.nFirst);
            binding.first->SetBackColor(colors.nSecond);
        }
    }
    for (const ColorBinding &binding : m_aFontBindings) {
        if (binding.second)
            binding.first->SetFontStyle(binding.second->GetInt(0, 0));
    }
}

void CLanguageColors::Release()
{
    m_saved.disconnect();
    m_aColorBindings.clear();
    m_aFontBindings.clear();
}

std::wstring AppFilePath(SDK::IApplication *app, const std::wstring &relative)
{
    std::wstring path = app ? app->GetAppPath() : std::wstring();
    // An empty path gets no slash, which would make the result start at the root: "/opt/te" and
    // "a.xml" give "/opt/te/a.xml", while no application gives plain "a.xml".
    if (!path.empty() && path.back() != L'/')
        path += L'/';
    return path + relative;
}

void RegisterLanguage(SDK::IApplication *app,
                      const SyntaxParser::GRFactoryPtr &factory,
                      SDK::IFileType *fileType,
                      const std::wstring &templateName,
                      const std::wstring &templateExtension,
                      const std::wstring &templateOwner)
{
    SyntaxParser::IGRDocManager *documents
        = SDK::QueryComponent<IParserComponent>(app, L"IParserComponent")->GetDocManager();
    if (factory)
        documents->AddFactory(factory);
    if (fileType) {
        if (SDK::IDocManager *docs = app->GetDocManager())
            docs->RegisterFileType(fileType);
    }
    // The frame is only asked for when there is a template to add.
    SDK::IMainFrame *frame = templateName.empty() ? nullptr : app->GetMainFrame();
    if (frame) {
        if (SDK::ITemplateManager *templates = frame->GetTemplateManager())
            templates->AddTemplate(
                templateName, std::wstring(), templateExtension, std::wstring(), templateOwner);
    }
}

} // namespace PluginLib
} // namespace TE
