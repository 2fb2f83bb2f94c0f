#include "Linter/CAComponent.h"

namespace TE {
namespace Linter {

CCAComponent::~CCAComponent() = default;

} // namespace Linter
} // namespace TE
