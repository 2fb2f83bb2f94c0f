#pragma once
// A JavaScript plug-in's document manager: loads the row's data once, registers the
// row's libraries with the project model and tells (sigLibraryFound) when the project
// announces one that matches, and (FrameworkFound, FrameworkGone) when a project holding
// the row's framework folder is opened and closed; while the plug-in is on, every parsed
// document gets the row's handlers, and switching off takes them out of every document
// by name.
//
// A document that cannot take its handlers (no "IACManager", no tooltip manager, a
// maker that throws) is skipped with what it got so far; the others go on.

#include "JavaScript/JsPluginTraits.h"

#include "Interface/SDKImpl.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <QObject>

#include <memory>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
namespace Portfolio {
class IPortfolio;
}

namespace PluginLib {

class CJsDocumentManager
{
public:
    explicit CJsDocumentManager(const SJsPluginTraits &traits);
    virtual ~CJsDocumentManager();
    CJsDocumentManager(const CJsDocumentManager &) = delete;
    CJsDocumentManager &operator=(const CJsDocumentManager &) = delete;

    // The matching library was announced (not emitted while the plug-in does not follow
    // libraries).
    boost::signals2::signal<void()> sigLibraryFound;
    // The project opened holds the row's framework folder; the project that did was
    // closed (neither emitted without a framework folder in the row).
    boost::signals2::signal<void()> FrameworkFound;
    boost::signals2::signal<void()> FrameworkGone;

    // Follows the parser's new documents, registers the libraries and follows the
    // announcements and the projects opened and closed. A missing
    // "IParserComponent" or "IPMComponent" throws the storage's error.
    void Init(SDK::IApplication *app);
    // On: every parsed document gets the handlers, and each created from now on; the
    // HTML checker relaxed when the row asks; the data loads on the event loop's first
    // turn after the window shows, or earlier when a document takes the handlers. Off: the handlers
    // out of every document by name, the checker back.
    void AttachToAllDocuments();
    void DetachFromAllDocuments();
    bool IsEnabled() const { return m_bEnabled; }
    // The application closes: stops following the parser and the project model.
    void Release()
    {
        m_connections.clear();
        m_pDeferral.reset();
        m_pStartDeferral.reset();
    }
    // Runs the plug-in's data loaders once; later calls do nothing.
    void LoadData();
    // Runs the loaders of the data read whatever the state, once.
    void LoadStartData();
    bool IsDataLoaded() const { return m_bDataLoaded; }

    void OnDocumentAdded(const SyntaxParser::GRDocumentPtr &document);
    void OnCurrentLibrary(Portfolio::IPortfolio *project);
    // The framework folder is looked for when a project opens, and forgotten when it
    // closes.
    void OnProjectOpened(Portfolio::IPortfolio *project);
    void OnProjectClosed(Portfolio::IPortfolio *project);
    bool IsFrameworkFound() const { return m_bFrameworkFound; }
    // The path names an existing directory (a file of that name does not count).
    static bool FolderExists(const std::wstring &path);
    // Whether an announced name switches the plug-in on by the row's rule.
    bool MatchesLibrary(const std::wstring &name) const;
    // The row's handlers into the document; false when it was skipped or failed.
    bool AttachHandlers(const SyntaxParser::GRDocumentPtr &document);
    // The row's handlers out of the document, by name.
    void DetachHandlers(const SyntaxParser::GRDocumentPtr &document);

    std::wstring GetClassName() const { return m_traits.documentManagerClassName; }
    SDK::IApplication *GetApp() const { return m_pApp; }

private:
    std::vector<SyntaxParser::GRDocumentPtr> Documents() const;
    void SetLinterFlag(int flag);

    const SJsPluginTraits &m_traits;
    SDK::IApplication *m_pApp = nullptr;
    bool m_bEnabled = false;
    bool m_bFrameworkFound = false;
    bool m_bDataLoaded = false;
    bool m_bStartDataLoaded = false;
    std::vector<boost::signals2::scoped_connection> m_connections;
    // Context of the deferred load: gone with the manager, the timer goes with it.
    std::unique_ptr<QObject> m_pDeferral;
    std::unique_ptr<QObject> m_pStartDeferral;
};

} // namespace PluginLib
} // namespace TE
