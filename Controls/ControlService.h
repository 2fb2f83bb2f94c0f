#pragma once
// Makes the shared controls of the main window.

#include "Interface/IControlService.h"

namespace Controls {

class CControlService : public IControlService
{
public:
    void Release() override { delete this; }
};

} // namespace Controls
