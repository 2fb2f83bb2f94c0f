/*
 * Holds the kinds a source offers as a bit mask, next to the selected kind and the path and
 * language that go with it. The object is blank until Init gives it a key; after that the getters
 * answer from memory, and the registry is reached through Load and Save.
 */
#pragma once
// A context-help source, loaded from and saved to "Help\<key>" ("Sel", "Path", "Lang").

#include "Interface/IHelpSettings.h"

#include <string>
#include <vector>

namespace TE {
namespace SDK {

class IApplication;

class CHelpSettings final : public IHelpSettings
{
public:
    explicit CHelpSettings(IApplication *app);

    std::wstring GetName() override { return m_sName; }
    std::wstring GetPath() override { return m_sPath; }
    int GetKinds() override { return m_nKinds; }
    int GetSelected() override { return m_nSelected; }
    void SetSelected(int kind) override { m_nSelected = kind; }
    void SetPath(std::wstring path) override { m_sPath = std::move(path); }
    void SetLanguage(std::wstring language) override;
    void Reset() override;
    void SetLanguages(std::vector<std::wstring> languages) override;
    std::wstring GetLanguage() override;

    void Init(const std::wstring &key, int kinds, const std::wstring &name);
    void Load();
    void Save();
    std::wstring GetKey() const { return m_sKey; }
    bool HasLangOptions() const { return m_bHasLangOptions; }
    std::vector<std::wstring> GetLanguages() const;

private:
    // Built on each call, so it follows the key given to the latest Init.
    std::wstring RegistryKey() const { return L"Help\\" + m_sKey; }

    IApplication *m_pApp = nullptr;
    std::wstring m_sKey;
    int m_nKinds = 0;
    int m_nSelected = 0;
    std::wstring m_sPath;
    std::wstring m_sName;
    // Turned on by SetLanguages and off by Init; while it is off, the language accessors throw.
    bool m_bHasLangOptions = false;
    std::wstring m_sLanguage;
    std::vector<std::wstring> m_aLanguages;
};

} // namespace SDK
} // namespace TE
