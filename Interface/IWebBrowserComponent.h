#pragma once
// The web preview component as the rest of the program finds it: under the name
// "IWebBrowserComponent", answering with its CSS class finder and taking the page
// providers of plug-ins (IHTMLManager.h).

#include "Interface/Component.h"

namespace TE {
namespace SDK {
class IApplication;
}

namespace Glance {

class IClassFinder;
class IHTMLManager;

class IWebBrowserComponent : public SDK::IComponent1<SDK::IApplication>
{
public:
    // The one class finder of the run; valid once InitComponent has run.
    virtual IClassFinder *GetClassFinder() = 0;
    // Page providers, asked in the order added; a provider added twice is kept once. The
    // component does not own them: a provider is removed before it goes.
    virtual void AddHTMLManager(IHTMLManager *manager) = 0;
    virtual void RemoveHTMLManager(IHTMLManager *manager) = 0;
};

} // namespace Glance
} // namespace TE
