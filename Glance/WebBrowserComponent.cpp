#include "Glance/WebBrowserComponent.h"

namespace TE {
namespace Glance {

CWebBrowserComponent::~CWebBrowserComponent() = default;

} // namespace Glance
} // namespace TE
