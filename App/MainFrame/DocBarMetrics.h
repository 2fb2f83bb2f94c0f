#pragma once
// Pixel sizes of the docking widgets follow the application's scale factor.

#include "Interface/IApplication.h"

namespace DocBarMetrics {

inline float ScaleFactor()
{
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    return app ? app->GetScaleFactor() : 1.0f;
}

// A size given for scale 1.0, truncated like every scaled size of the docking widgets.
inline int Scaled(int size)
{
    return int(size * ScaleFactor());
}

} // namespace DocBarMetrics
