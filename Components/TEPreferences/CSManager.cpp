/*
 * A repeated call replaces both stored values outright, and only the count accumulates.
 */
#include "Components/TEPreferences/CSManager.h"

namespace TE {
namespace SDK {

void CCSManager::Init(IApplication *app, const std::vector<IPreferenceVariable *> &variables)
{
    m_pApp = app;
    m_aColorVariables = variables;
    ++m_nInitCount;
}

} // namespace SDK
} // namespace TE
