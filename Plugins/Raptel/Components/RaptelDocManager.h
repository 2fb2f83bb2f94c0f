#pragma once
// Gives every parsed Volt document its completion handler over the shared Volt lists,
// and carries the framework-project notifications the component answers by switching
// the plug-in on and off. No project is recognised as a Raptel project by itself:
// switching is the user's, and the notifications are raised by whoever recognises one.

#include "VoltACLists.h"

#include "Interface/IParserComponent.h"
#include "PluginLib/Framework/DeferredData.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

namespace TE {
namespace SDK {
class IApplication;
}
namespace Portfolio {
class IPortfolio;
}
namespace Raptel {

class CRaptelDocManager
{
public:
    void Init(SDK::IApplication *app);
    void OnDocumentCreated(const SyntaxParser::GRDocumentPtr &document);
    void OnProjectOpened(Portfolio::IPortfolio *project);
    void OnProjectClosed(Portfolio::IPortfolio *project);
    void Enable() { m_nActive = 1; }
    void Disable() { m_nActive = 0; }
    bool IsActive() const { return m_nActive != 0; }
    // The completion lists, read after the main window shows or here, whichever comes
    // first.
    const CVoltACLists &Lists() const;
    // Drops the subscriptions (the application is closing).
    void Disconnect();

    boost::signals2::signal<void()> sigFrameworkProjectOpened;
    boost::signals2::signal<void()> sigFrameworkProjectClosed;

private:
    SDK::IApplication *m_pApp = nullptr;
    CVoltACLists m_lists;
    mutable PluginLib::CDeferredData m_data;
    int m_nFrameworkProject = 0;
    int m_nActive = 0;
    boost::signals2::scoped_connection m_created;
    boost::signals2::scoped_connection m_opened;
    boost::signals2::scoped_connection m_closed;
};

} // namespace Raptel
} // namespace TE
