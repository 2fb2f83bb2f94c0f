/*
 * Claims the caret when its language region is PHP, and turns help index entries into links to the
 * manual, online or in a local compiled-help file, as the settings stand when the link is made.
 */
#include "Guidepost/PhpGuidepost.h"

#include "Guidepost/ActiveCaret.h"

#include <utility>

namespace TE {
namespace DynHelp {

CPhpGuidepost::CPhpGuidepost(TE::SDK::IApplication *app)
    : CSimpleGuidepost(app)
{}

bool CPhpGuidepost::FindSymbolAtCaret()
{
    SActiveCaret at;
    if (!GetActiveCaret(m_pApp, at) || !at.parsed)
        return false;
    try {
        return at.parsed->GetLanguageRegionAt(at.caret).GetName() == L"PHP";
    } catch (...) {
        return false;
    }
}

std::wstring CPhpGuidepost::LanguageCode(const std::wstring &manualLanguage)
{
    static const TextPair codes[] = {
        {L"Brazilian Portuguese", L"pt_BR"},
        {L"Chinese(Simplified)", L"zh"},
        {L"French", L"fr"},
        {L"German", L"de"},
        {L"Japanese", L"ja"},
        {L"Romanian", L"ro"},
        {L"Russian", L"ru"},
        {L"Spanish", L"es"},
        {L"Turkish", L"tr"},
    };
    const wchar_t *code = LookUpText(codes, manualLanguage);
    return code ? code : L"en";
}

std::wstring CPhpGuidepost::MakeLink(const std::wstring &, const SHelpIndexEntry &entry)
{
    const bool online = m_settings.IsOnline();
    const std::wstring page = GetEntryLink(entry, GetSourceLinkName(online ? OnlineSourceKey : ChmSourceKey));
    if (online)
        return std::wstring(L"https://") + ManualHost + L"/manual/" + LanguageCode(m_settings.GetLanguage()) + L"/" + page;
    return L"mk:@MSITStore:" + m_settings.GetChmPath() + L"::/res/" + page;
}

} // namespace DynHelp
} // namespace TE
