#pragma once
// The terminals of the program and their settings.

#include "Interface/ITerminalsManager.h"

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

class CTerminalsManager : public TE::SDK::ITerminalsManager
{
public:
    explicit CTerminalsManager(TE::SDK::IApplication *app);
    // Declares the "Terminals/Settings" page.
    void RegisterSettings();

private:
    TE::SDK::IApplication *m_pApp = nullptr;
};
