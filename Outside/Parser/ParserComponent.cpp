#include "Outside/Parser/ParserComponent.h"

#include "Outside/Parser/StructureModel.h"

#include "Interface/IApplication.h"
#include "Interface/IPreferences.h"
#include "Outside/Parser/GRDocManager.h"
#include "Outside/Parser/GRDocument.h"
#include "Outside/Parser/LangBase.h"
#include "Outside/Parser/LanguageColors.h"
#include "Outside/Parser/ParserFileTypes.h"
#include "Outside/Parser/PickerCommands.h"
#include "Outside/Parser/StatesRegistry.h"
#include "Outside/Parser/ValueFinder.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IViewEdit.h"
#include "Interface/IDocument.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace SyntaxParser {

// Readers over editor documents and parsers over them, for template plug-ins.
class CParserMaker final : public IParserMaker
{
public:
    boost::shared_ptr<IReader> CreateReader(SDK::IDocument *document) override
    {
        auto *standard = dynamic_cast<SDK::IStandartDocument *>(document);
        return boost::make_shared<CDocReader>([standard]() {
            if (!standard || standard->m_nValid != Base::IBase::Alive)
                return std::wstring();
            try {
                if (Editor::IEditorBuffer *buffer = standard->GetBuffer())
                    return buffer->GetWholeText(L"\n");
            } catch (const Base::CException &) {
            }
            return std::wstring();
        });
    }
    boost::shared_ptr<IParser> CreateParser(const boost::shared_ptr<IReader> &reader, CStatesSystemBase *system) override
    {
        auto parser = boost::make_shared<CDocParser>();
        if (system)
            parser->SetStatesSystem(system);
        if (reader) {
            parser->SetReader(reader);
            parser->SetText(reader->GetWholeText());
        }
        return parser;
    }
};

// The project's symbols; filled as the project's files are indexed.
class CSymbolIndex final : public ISymbolStore,
                           public ISymbolTree,
                           public ISymbolTable,
                           public IGRPhpServices,
                           public IGRServices
{
public:
    ISymbolTree *GetWorkspaceTree(int) override { return this; }
    ISymbolTable *GetTable(int number) override { return number == 0 ? this : nullptr; }
    std::vector<GRSymbolPtr> GetTopSymbols() override { return {}; }
    std::vector<GRSymbolPtr> GetChildren(const GRSymbolPtr &) override { return {}; }
    std::vector<SymbolEntryPtr> Find(const std::wstring &) override { return {}; }
    std::vector<SymbolEntryPtr> GetSymbolsOfKind(ISynRegion *) override { return {}; }
    SymbolEntryPtr GetClass(const std::wstring &, const std::wstring &) override { return {}; }
    void FindDeclarations(const std::wstring &, std::vector<SSymbolData> &) override {}
    IGRSymbolStore *GetSymbolStore(int) override { return &m_store; }

private:
    struct SStore final : IGRSymbolStore
    {
        std::vector<GRSymbolPtr> GetSymbolsOfKind(ISynRegion *) override { return {}; }
        bool HasSymbol(const std::wstring &, ISynRegion *) override { return false; }
    } m_store;
};

CParserComponent::CParserComponent()
    : m_pColors(std::make_unique<CLanguageColors>())
    , m_pManager(std::make_unique<CGRDocManager>())
    , m_pValueFinder(std::make_unique<CValueFinder>())
    , m_pParserMaker(std::make_unique<CParserMaker>())
    , m_pSymbols(std::make_unique<CSymbolIndex>())
{
    // The active document's text, for the finder's questions without a reader.
    m_pValueFinder->SetActiveText(
        [](void *context) -> std::wstring {
            auto *self = static_cast<CParserComponent *>(context);
            TE::SDK::IApplication *app = self->m_pAppSeen;
            if (!app)
                return std::wstring();
            try {
                if (Editor::IViewEdit *edit = app->GetActiveViewEdit())
                    return edit->GetEditorBuffer()->GetWholeText(L"\n");
            } catch (const Base::CException &) {
            }
            return std::wstring();
        },
        this);
}

CParserComponent::~CParserComponent()
{
    m_saved.disconnect();
    // Documents first: their region kinds are coloured from the colours.
    m_pManager.reset();
    m_pColors.reset();
}

void CParserComponent::InitComponent(TE::SDK::IApplication *app)
{
    CApplicationComponent::InitComponent(app);
    if (!app)
        return;
    m_pColors->Declare(app);
    if (TE::SDK::IASManager *preferences = app->GetASManager())
        m_saved = preferences->sigSaved.connect([this]() { ApplyColorPreferences(); });
    m_pManager->Connect(app);
    m_pAppSeen = app;
    RegisterPickerCommands(app);
    RegisterParserFileTypes(app->GetDocManager());
}

IStatesRegistry *CParserComponent::GetStatesRegistry()
{
    return &CStatesRegistry::Get();
}

IRegionKinds *CParserComponent::GetRegionKinds()
{
    return &CStatesRegistry::Get();
}

ILanguageInfo *CParserComponent::GetLanguageInfo()
{
    return &CStatesRegistry::Get();
}

IParserMaker *CParserComponent::GetParserMaker()
{
    return m_pParserMaker.get();
}

IValueFinder *CParserComponent::GetValueFinder()
{
    return m_pValueFinder.get();
}

IGRDocManager *CParserComponent::GetDocManager()
{
    return m_pManager.get();
}

IGRServices *CParserComponent::GetServices()
{
    return m_pSymbols.get();
}

IGRPhpServices *CParserComponent::GetPhpServices()
{
    return m_pSymbols.get();
}

ISymbolStore *CParserComponent::GetSymbolStore()
{
    return m_pSymbols.get();
}

void CParserComponent::GoToDeclaration(const std::wstring &, ISynRegion *) {}

std::vector<SSymbolData> CParserComponent::FindDeclarations(const std::wstring &name)
{
    std::vector<SSymbolData> found;
    m_pSymbols->FindDeclarations(name, found);
    sigDeclarationSearch(name, found);
    return found;
}

void CParserComponent::ApplyColorPreferences()
{
    if (!m_pColors->Reload())
        return;
    CLangSystem::ApplySharedColors();
    for (const GRDocumentPtr &document : m_pManager->GetDocuments()) {
        auto *parsed = dynamic_cast<CGRDocument *>(document.get());
        if (!parsed)
            continue;
        for (CStatesSystemBase *system : parsed->GetDriver().GetSystems()) {
            if (auto *lang = dynamic_cast<CLangSystem *>(system))
                lang->ApplyColors();
        }
        parsed->Recolour();
    }
}

ISynRegion *CParserComponent::GetCssRuleRegion()
{
    return CStructureModel::CssRuleRegion();
}

std::wstring CParserComponent::GetLanguageKey(int table)
{
    // Table 0 holds the PHP classes, table 1 the JavaScript symbols.
    return table == 1 ? L"JS" : L"PHP";
}

} // namespace SyntaxParser
} // namespace TE
