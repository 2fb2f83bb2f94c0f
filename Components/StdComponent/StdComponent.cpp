#include "Components/StdComponent/StdComponent.h"

CStdComponent::~CStdComponent() = default;
