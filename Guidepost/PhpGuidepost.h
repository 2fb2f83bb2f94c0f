#pragma once
// Help for PHP code: "php.xml", links into the online PHP manual in the chosen language or
// into a local compiled-help copy of it.

#include "Guidepost/GuidepostSettings.h"
#include "Guidepost/SimpleGuidepost.h"

namespace TE {
namespace DynHelp {

class CPhpGuidepost : public CSimpleGuidepost
{
public:
    // The manual's host and the help index file's source keys for the two link forms.
    static constexpr const wchar_t *ManualHost = L"www.php.net";
    static constexpr const wchar_t *OnlineSourceKey = L"www.php.net";
    static constexpr const wchar_t *ChmSourceKey = L"www.php.net/chm";

    explicit CPhpGuidepost(TE::SDK::IApplication *app);

    std::wstring GetTitleSuffix() override { return L" : PHP"; }
    bool FindSymbolAtCaret() override;
    std::wstring GetClassName() override { return L"CPhpGuidepost"; }
    std::wstring MakeLink(const std::wstring &symbol, const SHelpIndexEntry &entry) override;
    std::wstring GetHelpFilePath() override { return HelpFilePath(L"php.xml"); }
    IGuidepostSettings *GetSettings() override { return &m_settings; }

    // The manual's folder for a manual language; "en" for any it has none of.
    static std::wstring LanguageCode(const std::wstring &manualLanguage);

private:
    CPhpGuidepostSettings m_settings;
};

} // namespace DynHelp
} // namespace TE
