#include "App/Document/Encoding.h"

namespace TE {
namespace Encoding {

void CEncoding::RegisterPreferences(TE::SDK::IApplication *app)
{
    m_pApp = app;
}

} // namespace Encoding
} // namespace TE
