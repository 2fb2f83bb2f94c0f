#pragma once
// The output bar: the output windows that commands and tools write lines to.

#include "Interface/IOutputBar.h"

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

class COutputBar : public TE::SDK::IOutputBar
{
public:
    explicit COutputBar(TE::SDK::IApplication *app);

private:
    TE::SDK::IApplication *m_pApp = nullptr;
};
