#pragma once
// Shared controls are made only through this service and ended with Release.

namespace Controls {

class IControlService
{
public:
    virtual ~IControlService() = default;
    virtual void Release() = 0;
};

} // namespace Controls
