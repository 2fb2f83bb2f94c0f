#include "Guidepost/GuidepostComponent.h"

namespace TE {
namespace DynHelp {

CGuidepostComponent::~CGuidepostComponent() = default;

} // namespace DynHelp
} // namespace TE
