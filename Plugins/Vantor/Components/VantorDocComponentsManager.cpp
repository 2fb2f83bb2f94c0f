#include "Plugins/Vantor/Components/VantorDocComponentsManager.h"

#include "Plugins/Vantor/Components/VantorCallbackTTHandler.h"
#include "Plugins/Vantor/Components/VantorComponent.h"
#include "Plugins/Vantor/Components/VantorFieldsParser.h"
#include "Plugins/Vantor/Components/VantorFormsParser.h"
#include "Plugins/Vantor/Components/VantorMenuParser.h"
#include "Plugins/Vantor/Components/VantorMenuPathParser.h"
#include "Plugins/Vantor/Components/VantorThemeToolTip.h"
#include "Plugins/Vantor/Components/VantorThemesAC.h"

#include "Interface/IApplication.h"
#include "Interface/IPortfolio.h"
#include "PluginLib/ComponentQuery.h"

#include <QFileInfo>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

namespace TE {
namespace Vantor {

namespace {

const wchar_t kModuleSuffix[] = L".module";

void AddHooksHandler(CVantorDocComponentsManager &manager,
                     const SyntaxParser::GRDocumentPtr &document)
{
    const std::wstring module = ModuleNameOf(document->GetFilePath());
    if (module.empty())
        return;
    CVantorDocComponentsManager::AddCompletion(
        document,
        boost::make_shared<CVantorHooksACHandler>(
            manager.GetHooksLoader(), manager.GetApp(), module));
}

void AddThemesHandler(CVantorDocComponentsManager &manager,
                      const SyntaxParser::GRDocumentPtr &document)
{
    CVantorDocComponentsManager::AddCompletion(
        document,
        boost::make_shared<CVantorThemesACHandler>(manager.GetApp(), manager.GetComponent()));
}

void AddThemeToolTip(CVantorDocComponentsManager &manager,
                     const SyntaxParser::GRDocumentPtr &document)
{
    CVantorDocComponentsManager::AddToolTip(
        document, boost::make_shared<CVantorThemeToolTip>(manager.GetApp()));
}

// The first component of that name in the document that is a T.
template<typename T>
boost::shared_ptr<T> ComponentOf(const SyntaxParser::GRDocumentPtr &document, const wchar_t *name)
{
    for (const auto &component : document->GetComponents(name)) {
        if (auto found = boost::dynamic_pointer_cast<T>(component))
            return found;
    }
    return boost::shared_ptr<T>();
}

// The parser registers with the document's parser when the document takes it.
void AddFieldsParser(CVantorDocComponentsManager &manager,
                     const SyntaxParser::GRDocumentPtr &document)
{
    document->AddComponent(
        boost::make_shared<CVantorFieldsParser>(manager.GetApp(), *manager.GetFieldsLoader()));
}

void AddFieldsHandler(CVantorDocComponentsManager &manager,
                      const SyntaxParser::GRDocumentPtr &document)
{
    if (auto parser = ComponentOf<CVantorFieldsParser>(document, L"CVantorFieldsParser"))
        CVantorDocComponentsManager::AddCompletion(
            document,
            boost::make_shared<CVantorFieldsACHandler>(
                manager.GetApp(), parser, manager.GetFieldsLoader()));
}

// A region parser of the document: made with the application, registered with the
// document's parser and added to its components.
template<typename TParser>
void AddRegionParser(CVantorDocComponentsManager &manager,
                     const SyntaxParser::GRDocumentPtr &document)
{
    const auto parser = boost::make_shared<TParser>(manager.GetApp());
    parser->AttachTo(document.get());
    document->AddComponent(parser);
}

void AddMenuPathParser(CVantorDocComponentsManager &manager,
                       const SyntaxParser::GRDocumentPtr &document)
{
    auto parser = boost::make_shared<CVantorMenuPathParser>(
        manager.GetApp(), manager.GetComponent()->GetMenuDataKeeper());
    parser->AttachTo(document.get());
    document->AddComponent(parser);
}

void AddFormHandler(CVantorDocComponentsManager &manager,
                    const SyntaxParser::GRDocumentPtr &document)
{
    if (auto parser = ComponentOf<CVantorFormsParser>(document, L"CVantorFormsParser"))
        CVantorDocComponentsManager::AddCompletion(
            document,
            boost::make_shared<CVantorFormAC>(manager.GetApp(), parser, manager.GetFormCreator()));
}

void AddMenuAC(CVantorDocComponentsManager &manager, const SyntaxParser::GRDocumentPtr &document)
{
    if (const auto parser = ComponentOf<CVantorMenuParser>(document, L"CVantorMenuParser"))
        CVantorDocComponentsManager::AddCompletion(
            document,
            boost::make_shared<CVantorMenuAC>(manager.GetApp(), parser, manager.GetMenuData()));
}

void AddCallbackToolTip(CVantorDocComponentsManager &manager,
                        const SyntaxParser::GRDocumentPtr &document)
{
    if (const auto parser = ComponentOf<CVantorMenuParser>(document, L"CVantorMenuParser"))
        CVantorDocComponentsManager::AddToolTip(
            document, boost::make_shared<CVantorCallbackTTHandler>(manager.GetApp(), parser));
}

const std::vector<SDocObject> kDocObjects = {
    {L"CVantorThemesACHandler", EDocSlot::Completion, EDocStage::Equipped, &AddThemesHandler},
    {L"CVantorHooksACHandler", EDocSlot::Completion, EDocStage::Equipped, &AddHooksHandler},
    {L"CVantorFieldsParser", EDocSlot::Component, EDocStage::Equipped, &AddFieldsParser},
    {L"CVantorFieldsACHandler", EDocSlot::Completion, EDocStage::Equipped, &AddFieldsHandler},
    {L"CVantorFormsParser",
     EDocSlot::Component,
     EDocStage::Equipped,
     &AddRegionParser<CVantorFormsParser>},
    {L"CVantorFormAC", EDocSlot::Completion, EDocStage::Equipped, &AddFormHandler},
    {L"CVantorMenuParser",
     EDocSlot::Component,
     EDocStage::Equipped,
     &AddRegionParser<CVantorMenuParser>},
    {L"CVantorMenuAC", EDocSlot::Completion, EDocStage::Equipped, &AddMenuAC},
    {L"CVantorCallbackTTHandler", EDocSlot::ToolTip, EDocStage::Equipped, &AddCallbackToolTip},
    {L"CVantorThemeToolTip", EDocSlot::ToolTip, EDocStage::HandlerQuery, &AddThemeToolTip},
    {L"CVantorMenuPathParser", EDocSlot::Component, EDocStage::Always, &AddMenuPathParser},
};

template<typename TManager>
TManager *ManagerOf(const SyntaxParser::GRDocumentPtr &document, const wchar_t *name)
{
    for (const auto &component : document->GetComponents(name)) {
        if (auto *manager = dynamic_cast<TManager *>(component.get()))
            return manager;
    }
    return nullptr;
}

SyntaxParser::IGRDocManager *ParsedDocuments(SDK::IApplication *app)
{
    return SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent")
        ->GetDocManager();
}

} // namespace

const std::vector<SDocObject> &DocObjects()
{
    return kDocObjects;
}

std::wstring ModuleNameOf(const std::wstring &path)
{
    const std::size_t slash = path.rfind(L'/');
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const std::size_t suffix = name.find(kModuleSuffix);
    const std::size_t suffixLength = sizeof(kModuleSuffix) / sizeof(wchar_t) - 1;
    if (suffix == std::wstring::npos || suffix + suffixLength != name.size())
        return std::wstring();
    return name.substr(0, name.find(L'.'));
}

CVantorDocComponentsManager::CVantorDocComponentsManager(SDK::IApplication *app,
                                                         CVantorComponent *component)
    : m_pComponent(component)
    , m_pApp(app)
    , m_fieldsLoader(component)
    , m_data(QStringLiteral("Vantor"))
{
    if (SyntaxParser::IGRDocManager *documents = ParsedDocuments(app))
        m_connections.emplace_back(documents->sigDocumentCreated.connect(
            [this](const SyntaxParser::GRDocumentPtr &document) { OnDocumentCreated(document); }));
    m_data.Add([this, app, component] {
        m_hooksLoader.Load(app);
        m_fieldsLoader.Load(app);
        m_pFormCreator = std::make_unique<CVantorFormACItemsCreator>(app, component);
        m_pMenuData = std::make_unique<CVantorMenuACItemsCreator>(app, component);
    });
    m_data.Schedule();
    if (Portfolio::IPortfolio *projects
        = SDK::QueryComponent<Portfolio::IPMComponent>(app, L"IPMComponent")->GetPortfolio()) {
        m_connections.emplace_back(projects->sigProjectOpened.connect(
            [this](Portfolio::IPortfolio *project) { OnProjectOpened(project); }));
        m_connections.emplace_back(projects->sigProjectClosed.connect(
            [this](Portfolio::IPortfolio *project) { OnProjectClosed(project); }));
    }
}

CVantorDocComponentsManager::~CVantorDocComponentsManager() = default;

CVantorACDataLoader *CVantorDocComponentsManager::GetHooksLoader()
{
    m_data.Ensure();
    return &m_hooksLoader;
}

CVantorFieldItemsLoader *CVantorDocComponentsManager::GetFieldsLoader()
{
    m_data.Ensure();
    return &m_fieldsLoader;
}

CVantorFormACItemsCreator *CVantorDocComponentsManager::GetFormCreator()
{
    m_data.Ensure();
    return m_pFormCreator.get();
}

const CVantorMenuACItemsCreator *CVantorDocComponentsManager::GetMenuData() const
{
    m_data.Ensure();
    return m_pMenuData.get();
}

void CVantorDocComponentsManager::AddCompletion(const SyntaxParser::GRDocumentPtr &document,
                                                const SyntaxParser::ACHandlerPtr &handler)
{
    if (SyntaxParser::IACManager *completion
        = ManagerOf<SyntaxParser::IACManager>(document, L"IACManager"))
        completion->AddHandler(handler);
}

void CVantorDocComponentsManager::AddToolTip(const SyntaxParser::GRDocumentPtr &document,
                                             const SyntaxParser::FunctionTTHandlerPtr &handler)
{
    if (auto *tips
        = ManagerOf<SyntaxParser::IFunctionHelpTTManager>(document, L"IFunctionHelpTTManager"))
        tips->AddHandler(handler);
}

std::vector<SyntaxParser::GRDocumentPtr> CVantorDocComponentsManager::Documents()
{
    SyntaxParser::IGRDocManager *documents = ParsedDocuments(m_pApp);
    return documents ? documents->GetDocuments() : std::vector<SyntaxParser::GRDocumentPtr>();
}

void CVantorDocComponentsManager::AddObjects(const SyntaxParser::GRDocumentPtr &document,
                                             EDocStage stage)
{
    if (stage == EDocStage::Equipped && !m_nSite && !m_nRegistered)
        return;
    for (const SDocObject &object : DocObjects()) {
        if (object.stage != stage)
            continue;
        // A document equipped before (at its creation, or while the site alone decided)
        // keeps one object of each name.
        Remove(document, object);
        object.add(*this, document);
    }
}

void CVantorDocComponentsManager::Remove(const SyntaxParser::GRDocumentPtr &document,
                                         const SDocObject &object)
{
    switch (object.slot) {
    case EDocSlot::Completion:
        if (auto *completion = ManagerOf<SyntaxParser::IACManager>(document, L"IACManager"))
            completion->RemoveHandler(object.name);
        break;
    case EDocSlot::ToolTip:
        if (auto *tips
            = ManagerOf<SyntaxParser::IFunctionHelpTTManager>(document, L"IFunctionHelpTTManager"))
            tips->RemoveHandler(object.name);
        break;
    case EDocSlot::Component:
        document->RemoveComponent(object.name);
        break;
    }
}

void CVantorDocComponentsManager::Equip(const SyntaxParser::GRDocumentPtr &document)
{
    if (document->HasHandlers()) {
        AddObjects(document, EDocStage::Equipped);
        AddObjects(document, EDocStage::HandlerQuery);
    }
    AddObjects(document, EDocStage::Always);
}

void CVantorDocComponentsManager::OnDocumentCreated(const SyntaxParser::GRDocumentPtr &document)
{
    if (document)
        Equip(document);
}

void CVantorDocComponentsManager::RegisterAll()
{
    if (m_nRegistered)
        return;
    m_nRegistered = 1;
    for (const SyntaxParser::GRDocumentPtr &document : Documents()) {
        if (!document)
            continue;
        document->BeginUpdate();
        try {
            Equip(document);
        } catch (...) {
            document->EndUpdate();
            throw;
        }
        document->EndUpdate();
    }
}

void CVantorDocComponentsManager::UnregisterAll()
{
    if (!m_nRegistered)
        return;
    m_nRegistered = 0;
    for (const SyntaxParser::GRDocumentPtr &document : Documents()) {
        if (!document)
            continue;
        for (const SDocObject &object : DocObjects())
            Remove(document, object);
    }
}

void CVantorDocComponentsManager::OnProjectOpened(Portfolio::IPortfolio *project)
{
    const std::wstring folder = project ? project->GetProjectFolder() : std::wstring();
    m_nSite = 0;
    if (folder.empty())
        return;
    const QString base = QString::fromStdWString(folder);
    if (QFileInfo::exists(base + QStringLiteral("/modules/system/system.info"))
        || QFileInfo::exists(base + QStringLiteral("/core/modules/system/system.info.yml")))
        m_nSite = 1;
}

void CVantorDocComponentsManager::OnProjectClosed(Portfolio::IPortfolio *)
{
    m_nSite = 0;
}

} // namespace Vantor
} // namespace TE
