#pragma once
// Equips the parsed documents of a framework plug-in with its per-document handlers. A
// document the parser creates is equipped when the open project passes the plug-in's
// test (or the plug-in is switched on: Enable) and the filter takes it, never twice.
// Enable equips every parsed document at once; Disable takes the handlers out of every
// document by name and resets the plug-in's shared data.
//
// The documents own their handlers (components and completion handlers held by shared
// pointers); the handlers point at the data the plug-in keeps here, which lives as long
// as the manager.

#include "Interface/IACManager.h"
#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IParserComponent.h"
#include "Interface/ISemanticParser.h"
#include "PluginLib/Framework/DeferredData.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <functional>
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

class CStateRegionHandlerBase;

// Which parsed documents a plug-in equips, and with which language part.
enum class EDocFilter {
    // The first language part whose language is exactly "PHP".
    FirstPhpPart,
    // Documents built by the factory "PHPGRDocFactory", with their "PHP" part (null
    // when they have none).
    PhpFactory,
    // Every language part whose language is exactly "PHP": Equip runs once for each.
    EveryPhpPart,
    // The plug-in's own test of the document (TakesDocument), with its first "PHP" part
    // (null when it has none).
    PluginTest
};

class CFrameworkDocManager
{
public:
    // Follows the parser's created documents and the project model's openings and
    // closings (a missing "IParserComponent" or "IPMComponent" throws the storage's
    // error). marker: the name of the component that marks an equipped document.
    CFrameworkDocManager(SDK::IApplication *app, EDocFilter filter, const std::wstring &marker);
    virtual ~CFrameworkDocManager();
    CFrameworkDocManager(const CFrameworkDocManager &) = delete;
    CFrameworkDocManager &operator=(const CFrameworkDocManager &) = delete;

    // EquipDocument; a failure ends the equipping of that document and goes no further.
    void OnDocumentCreated(const SyntaxParser::GRDocumentPtr &document);
    // The project flag becomes the plug-in's test of the project's folder; a plug-in
    // that tells others of its projects extends both.
    virtual void OnProjectOpened(Portfolio::IPortfolio *project);
    virtual void OnProjectClosed(Portfolio::IPortfolio *project);

    // Switched on: every parsed document equipped (inside BeginUpdate/EndUpdate), and
    // every document created from now on. Nothing when already on.
    void Enable();
    // Switched off: the plug-in's handlers and components out of every parsed document,
    // the marker too, then Reset. Nothing when already off.
    void Disable();

    // Equips the document when the project flag or the switched-on flag holds, the
    // filter takes it and it is not equipped yet. True when it was equipped now.
    bool EquipDocument(const SyntaxParser::GRDocumentPtr &document);
    // Whether the filter takes the document, and the language parts Equip is given.
    bool Takes(const SyntaxParser::GRDocumentPtr &document,
               std::vector<SyntaxParser::SemanticParserPtr> &parts) const;
    bool IsEquipped(const SyntaxParser::GRDocumentPtr &document) const;

    bool IsProject() const { return m_bProject; }
    bool IsEnabled() const { return m_bEnabled; }
    SDK::IApplication *GetApp() const { return m_pApp; }
    // The parser component's region kinds.
    SyntaxParser::IRegionKinds *GetRegionKinds() const;

    // A region handler into the document: added to its components (which registers it
    // with the document's parser and gives it the reader).
    static void AddRegionHandler(const SyntaxParser::GRDocumentPtr &document,
                                 const boost::shared_ptr<CStateRegionHandlerBase> &handler);
    // A completion handler into the document's "IACManager".
    static void AddCompletionHandler(const SyntaxParser::GRDocumentPtr &document,
                                     const SyntaxParser::ACHandlerPtr &handler);
    // A function tooltip handler into the document's "IFunctionHelpTTManager".
    static void AddToolTipHandler(const SyntaxParser::GRDocumentPtr &document,
                                  const SyntaxParser::FunctionTTHandlerPtr &handler);

protected:
    // The plug-in's test of an opened project's folder.
    virtual bool IsFrameworkProject(const std::wstring &folder) = 0;
    // The plug-in's test of an opened project: by default that of its folder (none
    // without a folder). A plug-in that looks at the project's files overrides it.
    virtual bool IsFrameworkProjectOf(Portfolio::IPortfolio *project);
    // Gives the document its handlers; part is the language part the filter took.
    virtual void Equip(const SyntaxParser::GRDocumentPtr &document,
                       const SyntaxParser::SemanticParserPtr &part)
        = 0;
    // The plug-in's test of a document, for EDocFilter::PluginTest.
    virtual bool TakesDocument(const SyntaxParser::GRDocumentPtr &) const { return false; }
    // The names Disable takes out: the document's components, its completion handlers.
    virtual std::vector<std::wstring> ComponentNames() const { return {}; }
    virtual std::vector<std::wstring> CompletionHandlerNames() const { return {}; }
    // The function tooltip handlers Disable takes out, by name.
    virtual std::vector<std::wstring> ToolTipHandlerNames() const { return {}; }
    // After Disable: the plug-in's shared data back to its start.
    virtual void Reset() {}
    // After the project flag was cleared on a project's closing.
    virtual void ProjectClosed() {}

    // A part of the plug-in's data files: read after the main window shows, or before
    // the first document is equipped or by EnsureData, whichever comes first.
    void AddData(std::function<void()> load);
    // The data read now unless it is already; what hands the data out calls it first.
    void EnsureData() const
    {
        if (m_pData)
            m_pData->Ensure();
    }

private:
    std::vector<SyntaxParser::GRDocumentPtr> Documents() const;
    void Mark(const SyntaxParser::GRDocumentPtr &document);

    SDK::IApplication *m_pApp;
    EDocFilter m_filter;
    std::wstring m_sMarker;
    bool m_bProject = false;
    bool m_bEnabled = false;
    std::vector<boost::signals2::scoped_connection> m_connections;
    std::unique_ptr<CDeferredData> m_pData;
};

} // namespace PluginLib
} // namespace TE
