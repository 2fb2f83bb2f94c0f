#pragma once
// The encoding registry: the encodings the program knows, the default encoding and
// the default line break.

#include "Interface/IEncoding.h"

namespace TE {
namespace SDK {
class IApplication;
}

namespace Encoding {

class CEncoding : public IEncoding
{
public:
    // Binds the registry to the application and declares its preferences.
    void RegisterPreferences(TE::SDK::IApplication *app);

private:
    TE::SDK::IApplication *m_pApp = nullptr;
};

} // namespace Encoding
} // namespace TE
