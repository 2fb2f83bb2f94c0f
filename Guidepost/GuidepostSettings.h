#pragma once
// The help sources the language handlers declare to the preferences ("Context Help/
// Settings"), and what the handlers read back of the user's choice.

#include "Interface/IGuidepost.h"
#include "Interface/Signals.h"

#include <boost/signals2/connection.hpp>

#include <cstddef>
#include <string>
#include <utility>

namespace TE {
namespace SDK {
class IHelpSettings;
}
namespace DynHelp {

using TextPair = std::pair<const wchar_t *, const wchar_t *>;

// The second text of the first row whose first text is key; null when none is.
template<std::size_t N>
const wchar_t *LookUpText(const TextPair (&table)[N], const std::wstring &key)
{
    for (const TextPair &row : table) {
        if (key == row.first)
            return row.second;
    }
    return nullptr;
}

// One help source: its name, the kinds it offers (IHelpSettings::Kind bits) and the label
// of its own web reference.
class CHelpSourceSettings : public IGuidepostSettings
{
public:
    CHelpSourceSettings(std::wstring name, int kinds, std::wstring caption);
    ~CHelpSourceSettings() override;

    void RegisterPreferences(TE::SDK::IApplication *app) override;

    // The selected kind; the own web reference until the source is registered.
    int GetSelected() const;
    TE::SDK::IHelpSettings *GetHelpSettings() const { return m_pSettings; }

protected:
    const std::wstring m_sName;
    const int m_nKinds;
    const std::wstring m_sCaption;
    TE::SDK::IHelpSettings *m_pSettings = nullptr; // owned by the preferences
};

class CCSSGuidepostSettings final : public CHelpSourceSettings
{
public:
    CCSSGuidepostSettings();
    bool IsMozilla() const;
};

class CHtmlGuidepostSettings final : public CHelpSourceSettings
{
public:
    CHtmlGuidepostSettings();
    bool IsMozilla() const;
};

class CMySQLGuidepostSettings final : public CHelpSourceSettings
{
public:
    CMySQLGuidepostSettings();
};

class CPhpGuidepostSettings final : public CHelpSourceSettings
{
public:
    CPhpGuidepostSettings();
    void RegisterPreferences(TE::SDK::IApplication *app) override;

    bool IsOnline() const;
    std::wstring GetChmPath() const;
    std::wstring GetLanguage() const;
    // The manual language that follows an interface language; empty when none does.
    static std::wstring ManualLanguageFor(const std::wstring &interfaceLanguage);

private:
    void OnLanguageChanged(const std::wstring &interfaceLanguage);

    boost::signals2::scoped_connection m_languageConnection;
};

} // namespace DynHelp
} // namespace TE
