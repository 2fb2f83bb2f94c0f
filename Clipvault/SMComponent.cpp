#include "Clipvault/SMComponent.h"

namespace TE {
namespace Clipvault {

CSMComponent::~CSMComponent() = default;

} // namespace Clipvault
} // namespace TE
