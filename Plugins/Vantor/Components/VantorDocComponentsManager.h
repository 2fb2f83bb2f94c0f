#pragma once
// Puts the Vantor objects into the parsed documents that should have them and takes them
// out again. A document gets its objects when it is created, from two facts: whether the
// open project is a Vantor site (its system module description exists) and whether a
// version is active (RegisterAll ... UnregisterAll); documents open when a version
// becomes active get them then.
//
// The objects live in the documents only (the completion manager, the function tooltip
// manager or the document's own components), held by shared pointers and taken out by
// name; the manager keeps none of them. It owns the data the objects of all documents
// share.
//
// Which objects there are is one table (kDocObjects in the source): each row names the
// object, where it goes, when a document gets it and how it is made.

#include "Plugins/Vantor/Components/VantorFieldsAC.h"
#include "Plugins/Vantor/Components/VantorFormAC.h"
#include "Plugins/Vantor/Components/VantorHooksAC.h"
#include "Plugins/Vantor/Components/VantorMenuAC.h"

#include "Interface/IACManager.h"
#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IParserComponent.h"
#include "PluginLib/Framework/DeferredData.h"

#include <boost/signals2/connection.hpp>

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

namespace Vantor {

class CVantorComponent;
class CVantorDocComponentsManager;

// Where a per-document object goes and is taken out of.
enum class EDocSlot {
    // The document's "IACManager".
    Completion,
    // The document's "IFunctionHelpTTManager".
    ToolTip,
    // The document's own components.
    Component
};

// When a document gets the object.
enum class EDocStage {
    // A document the handlers apply to, while the project is a site or a version is
    // active.
    Equipped,
    // A document the handlers apply to, always.
    HandlerQuery,
    // Every document.
    Always
};

struct SDocObject
{
    // Its handler name or component name, by which it is taken out.
    const wchar_t *name;
    EDocSlot slot;
    EDocStage stage;
    // Makes the object for the document and adds it; may add nothing.
    void (*add)(CVantorDocComponentsManager &manager, const SyntaxParser::GRDocumentPtr &document);
};

// The table, in the order the objects are added.
const std::vector<SDocObject> &DocObjects();

// The module a file belongs to: its name up to the first "."; empty when the path does
// not name a module file (one whose name ends with its first ".module").
std::wstring ModuleNameOf(const std::wstring &path);

class CVantorDocComponentsManager
{
public:
    CVantorDocComponentsManager(SDK::IApplication *app, CVantorComponent *component);
    ~CVantorDocComponentsManager();
    CVantorDocComponentsManager(const CVantorDocComponentsManager &) = delete;
    CVantorDocComponentsManager &operator=(const CVantorDocComponentsManager &) = delete;

    // Equips every parsed document; nothing while registered.
    void RegisterAll();
    // Takes every Vantor object out of every parsed document; nothing while not
    // registered.
    void UnregisterAll();

    void OnDocumentCreated(const SyntaxParser::GRDocumentPtr &document);
    void OnProjectOpened(Portfolio::IPortfolio *project);
    void OnProjectClosed(Portfolio::IPortfolio *project);

    bool IsSite() const { return m_nSite != 0; }
    bool IsRegistered() const { return m_nRegistered != 0; }

    SDK::IApplication *GetApp() const { return m_pApp; }
    CVantorComponent *GetComponent() const { return m_pComponent; }
    // The data files, read after the main window shows or here, whichever comes first.
    CVantorACDataLoader *GetHooksLoader();
    CVantorFieldItemsLoader *GetFieldsLoader();
    CVantorFormACItemsCreator *GetFormCreator();
    const CVantorMenuACItemsCreator *GetMenuData() const;

    // Adding to a document's managers; a document without the manager gets nothing.
    static void AddCompletion(const SyntaxParser::GRDocumentPtr &document,
                              const SyntaxParser::ACHandlerPtr &handler);
    static void AddToolTip(const SyntaxParser::GRDocumentPtr &document,
                           const SyntaxParser::FunctionTTHandlerPtr &handler);

private:
    void AddObjects(const SyntaxParser::GRDocumentPtr &document, EDocStage stage);
    static void Remove(const SyntaxParser::GRDocumentPtr &document, const SDocObject &object);
    // What a new document gets (the three stages, in order).
    void Equip(const SyntaxParser::GRDocumentPtr &document);
    std::vector<SyntaxParser::GRDocumentPtr> Documents();

    CVantorComponent *m_pComponent;
    SDK::IApplication *m_pApp;
    CVantorACDataLoader m_hooksLoader;
    CVantorFieldItemsLoader m_fieldsLoader;
    std::unique_ptr<CVantorFormACItemsCreator> m_pFormCreator;
    std::unique_ptr<CVantorMenuACItemsCreator> m_pMenuData;
    mutable PluginLib::CDeferredData m_data;
    int m_nSite = 0;
    int m_nRegistered = 0;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Vantor
} // namespace TE
