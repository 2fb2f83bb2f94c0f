#pragma once
// The colour-scheme manager. For now it only takes over the application and the colour
// variables once every component and plug-in has declared its colours; the schemes
// themselves (files, factory values, selection) build on what it keeps.

#include <string>
#include <vector>

namespace TE {
namespace SDK {

class IApplication;
class IPreferenceVariable;

class CCSManager
{
public:
    CCSManager() = default;
    CCSManager(const CCSManager &) = delete;
    CCSManager &operator=(const CCSManager &) = delete;

    // Keeps the application and a copy of the variable list (the variables stay the
    // preferences manager's).
    void Init(IApplication *app, const std::vector<IPreferenceVariable *> &variables);

    IApplication *GetApplication() const { return m_pApp; }
    const std::vector<IPreferenceVariable *> &GetColorVariables() const { return m_aColorVariables; }
    int GetInitCount() const { return m_nInitCount; }

private:
    IApplication *m_pApp = nullptr;
    std::vector<IPreferenceVariable *> m_aColorVariables;
    int m_nInitCount = 0;
};

} // namespace SDK
} // namespace TE
