#pragma once
// Opens paths and addresses found in text in the right place.

#include "Interface/IPathNavigator.h"

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

class CPathNavigator : public TE::SDK::IPathNavigator
{
public:
    explicit CPathNavigator(TE::SDK::IApplication *app)
        : m_pApp(app)
    {}

private:
    TE::SDK::IApplication *m_pApp = nullptr;
};
