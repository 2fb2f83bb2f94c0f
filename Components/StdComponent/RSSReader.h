#pragma once
// The news and update reader.

#include "Interface/IRSSReader.h"

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

class CRSSReader : public TE::SDK::IRSSReader
{
public:
    explicit CRSSReader(TE::SDK::IApplication *app);
    void StartThread();

private:
    TE::SDK::IApplication *m_pApp = nullptr;
};
