#include "Portfolio/PortfolioComponent.h"

namespace TE {
namespace Portfolio {

CPortfolioComponent::~CPortfolioComponent() = default;

} // namespace Portfolio
} // namespace TE
