#pragma once
// Tooltips over the standard views, asked of their handlers by priority.

#include "Interface/IToolTipManager.h"

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

class CToolTipManager : public TE::SDK::IToolTipManager
{
public:
    explicit CToolTipManager(TE::SDK::IApplication *app);
    ~CToolTipManager() override;

    int m_nValid = 10;

private:
    TE::SDK::IApplication *m_pApp = nullptr;
};
