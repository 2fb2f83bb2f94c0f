#pragma once
// The web preview component as the rest of the program finds it: under the name
// "IWebBrowserComponent", answering with its CSS class finder.

#include "Interface/Component.h"

namespace TE {
namespace SDK {
class IApplication;
}

namespace Glance {

class IClassFinder;

class IWebBrowserComponent : public SDK::IComponent1<SDK::IApplication>
{
public:
    // The one class finder of the run; valid once InitComponent has run.
    virtual IClassFinder *GetClassFinder() = 0;
};

} // namespace Glance
} // namespace TE
