#pragma once
// "Empty Tortel Site" in the new-project dialog. Its wizard is not there yet: creating
// one creates nothing.

#include "PluginLib/Framework/FrameworkProjectType.h"

namespace TE {
namespace Tortel {

class CCakeProjectType : public PluginLib::CFrameworkProjectType
{
public:
    CCakeProjectType();

    // The picture loaded for the application.
    void Init(SDK::IApplication *app);
};

} // namespace Tortel
} // namespace TE
