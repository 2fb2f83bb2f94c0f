/*
 * Builds and wires the parser's subsystems (document manager, symbol index, project indexer,
 * completion, colours) and hands them out as raw pointers that the component goes on owning. The
 * constructor makes the objects and connects them to each other; InitComponent then ties them to
 * the application, so callbacks that run before it find a null application and answer with empty
 * text or a relative path. New documents get their completion managers through a static maker and
 * a global pointer, both set in the constructor and cleared in the destructor. Colour changes go
 * out to the open documents from here, and waiting lines to the output window.
 */
#include "Outside/Parser/ParserComponent.h"
#include "Outside/Parser/PythonNames.h"
#include "Lib/GRBase/reader.h"

#include "Outside/Parser/StructureModel.h"

#include "Interface/IApplication.h"
#include "Interface/IPreferences.h"
#include "Outside/Parser/GRDocManager.h"
#include "Outside/Parser/GRDocument.h"
#include "Outside/Parser/LangBase.h"
#include "Outside/Parser/LanguageColors.h"
#include "Outside/Parser/ParserServices.h"
#include "Outside/Parser/ParserFileTypes.h"
#include "Outside/Parser/CorrespondingFile.h"
#include "Outside/Parser/DeclarationSearch.h"
#include "Outside/Parser/PickerCommands.h"
#include "Outside/Parser/StatesRegistry.h"
#include "Outside/Parser/ValueFinder.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IViewEdit.h"
#include "Interface/IDocument.h"

#include "Outside/Parser/ProjectIndexer.h"
#include "Outside/Parser/SymbolIndex.h"
#include "Interface/IDocManager.h"

#include "Interface/IMainFrame.h"
#include "Interface/IOutputBar.h"
#include "Interface/IToolTipManager.h"
#include "Outside/Parser/ACItems.h"
#include "Outside/Parser/ACLibraries.h"
#include "Outside/Parser/ACManager.h"
#include "Outside/Parser/FunctionTips.h"
#include "Outside/Parser/JsCompletion.h"
#include "Outside/Parser/PhpCompletion.h"
#include "Outside/Parser/SelectorTable.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>

#include <boost/make_shared.hpp>

namespace TE {
namespace SyntaxParser {

// Readers over editor documents and parsers over them, for template plug-ins.
class CParserMaker final : public IParserMaker
{
public:
    boost::shared_ptr<IReader> CreateReader(SDK::IDocument *document) override
    {
        // A document that is not a standard one casts to null, and its reader then gives empty
        // text instead of failing. The lambda holds the pointer and no text, so each call fetches
        // the buffer as it is at that moment.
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
        // The states system has to be in place before LoadText, which lexes straight away. With a
        // null reader the parser comes back with no text loaded.
        if (system)
            parser->SetStatesSystem(system);
        // Lexed at once, without a handlers' pass: a factory adds its handlers after.
        if (reader) {
            parser->SetReader(reader);
            parser->LoadText(reader->GetWholeText());
        }
        return parser;
    }
};

namespace {

// The completion services of the parser component that every document's managers use
// (one parser component per program).
std::atomic<SCompletionServices *> s_completion{nullptr};

// Runs for a document through the maker that the constructor registers. A null pointer means that
// no component is alive, and the document then goes without completion and function tips.
void AddCompletionComponents(CGRDocument &document)
{
    SCompletionServices *services = s_completion.load();
    if (!services)
        return;
    document.AddComponent(boost::make_shared<CACManager>(*services));
    document.AddComponent(boost::make_shared<CFunctionHelpTTManager>(services->php, services->js));
}

SCompletionServices &CompletionServices()
{
    // The struct lives until the program ends; each constructor of the component fills its
    // pointers again.
    static SCompletionServices services;
    return services;
}

} // namespace

// Members are initialised in the order the header declares them, not in the order written here.
// The indexer dereferences the symbols, the manager and the services, so those three must stay
// declared before it.
CParserComponent::CParserComponent()
    : m_pColors(std::make_unique<CLanguageColors>())
    , m_pManager(std::make_unique<CGRDocManager>())
    , m_pValueFinder(std::make_unique<CValueFinder>())
    , m_pParserMaker(std::make_unique<CParserMaker>())
    , m_pServices(std::make_unique<CParserServices>())
    , m_pSymbols(std::make_unique<CSymbolIndex>())
    , m_pIndexer(std::make_unique<CProjectIndexer>(*m_pSymbols, *m_pManager, *m_pServices))
    , m_pLibraries(std::make_unique<CACLibraries>([this](const std::wstring &line) { Report(line); }))
    , m_pItemMaker(std::make_unique<CItemMaker>())
{
    m_pPhp = std::make_unique<CPhpCompletion>(
        *m_pSymbols, *m_pLibraries, *this,
        [this]() {
            // Evaluated when the catalogue is first needed, because the application is still
            // unknown during construction. An application path of "/opt/app" gives
            // "/opt/app/Data/Completion/php.xml"; without an application the result is the
            // relative "Data/Completion/php.xml".
            const std::wstring dir = m_pAppSeen ? m_pAppSeen->GetAppPath() : std::wstring();
            QString path = QString::fromStdWString(dir);
            if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
                path += QLatin1Char('/');
            return (path + QStringLiteral("Data/Completion/php.xml")).toStdWString();
        },
        [this](const std::wstring &line) { Report(line); });
    m_pIndexer->SetClassMemberProvider(m_pPhp.get());
    m_pSymbols->SetMemberProvider(m_pPhp.get());
    // The project cache's language question is part of the component's.
    m_languageQuery = sigLanguageQuery.connect(
        [this](const std::wstring &language, const Base::CTextPoint &pos) { return m_pSymbols->sigLanguageQuery(language, pos); });
    m_pJs = std::make_unique<CJsCompletion>(*m_pLibraries, [this]() { return m_pManager->GetDocuments(); });
    // The table gets functions instead of lists, so it sees the project's files and the open
    // sheets as they are when it asks.
    m_pSelectors = std::make_unique<CSelectorTable>(
        [this]() { return m_pIndexer->ProjectFiles(); },
        [this]() {
            // Open style sheets as they are in their editors.
            std::map<std::wstring, std::wstring> texts;
            for (const GRDocumentPtr &document : m_pManager->GetDocuments()) {
                SDK::IStandartDocument *editorDocument = document->GetDocument();
                if (!editorDocument || !CSelectorTable::IsStyleSheet(editorDocument->GetPathName()))
                    continue;
                if (boost::shared_ptr<IReader> reader = document->GetReader())
                    texts[editorDocument->GetPathName()] = reader->GetWholeText();
            }
            return texts;
        });
    m_pSymbols->SetSelectorTable(m_pSelectors.get());
    // Filled before the pointer is stored and before the maker is registered, so a document
    // created from then on finds complete services.
    SCompletionServices &services = CompletionServices();
    services.libraries = m_pLibraries.get();
    services.php = m_pPhp.get();
    services.js = m_pJs.get();
    services.web = m_pServices.get();
    services.parser = this;
    s_completion.store(&services);
    CGRDocument::SetComponentMaker(&AddCompletionComponents);
    // The active document's text, for the finder's questions without a reader.
    m_pValueFinder->SetActiveText(
        [](void *context) -> std::wstring {
            // The lambda captures nothing; the component travels as the context pointer passed
            // after it. No application, no active view or a CException from the buffer each give
            // empty text.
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
    // The members' own destructors run after this body, which is too late for this handler: it
    // uses the colours and the manager, and both are reset below.
    m_saved.disconnect();
    // Documents made from here on get no completion managers, since the objects behind the
    // services are about to go.
    s_completion.store(nullptr);
    CGRDocument::SetComponentMaker(nullptr);
    // The selector table is declared after the index and so is destroyed before it; the index must
    // let go of it first.
    m_pSymbols->SetSelectorTable(nullptr);
    // The indexer was built on a reference to the manager, so it has to go before the manager
    // does.
    m_pIndexer.reset();
    // Documents first: their region kinds are coloured from the colours.
    m_pManager.reset();
    m_pColors.reset();
}

// With a null application nothing gets connected and m_pAppSeen stays null, which the other
// methods test before they use it.
void CParserComponent::InitComponent(TE::SDK::IApplication *app)
{
    CApplicationComponent::InitComponent(app);
    if (!app)
        return;
    m_pColors->Declare(app);
    if (TE::SDK::IASManager *preferences = app->GetASManager())
        m_saved = preferences->sigSaved.connect([this]() { ApplyColorPreferences(); });
    m_pManager->Connect(app);
    m_pIndexer->Connect(
        app, [this]() { sigParsed(); }, [this](SDK::IView *view) { sigView(view); });
    // Report finds the output window through m_pAppSeen, so lines reported before this point wait
    // in m_reports.
    m_pAppSeen = app;
    RegisterPickerCommands(app);
    m_correspondingFile = AddCorrespondingFileCommand(app, this);
    m_goToDeclaration = AddGoToDeclarationCommand(app, this);
    m_pServices->Connect(app);
    RegisterParserFileTypes(app->GetDocManager());
    // The tooltip manager comes with the main frame, which may follow the components.
    AddFunctionToolTips();
    // Each new document is a chance to catch up: the main frame may exist by then, so the tips are
    // tried again and an empty report flushes the waiting lines.
    m_documentCreated = m_pManager->sigDocumentCreated.connect([this](const GRDocumentPtr &) {
        AddFunctionToolTips();
        Report(std::wstring());
    });
}

// May be called many times. It does nothing until a tooltip manager exists, and the flag then
// keeps the handler from being added twice.
void CParserComponent::AddFunctionToolTips()
{
    TE::SDK::IMainFrame *frame = m_pAppSeen ? m_pAppSeen->GetMainFrame() : nullptr;
    TE::SDK::IToolTipManager *tips = frame ? frame->GetToolTipManager() : nullptr;
    if (m_bToolTipsAdded || !tips)
        return;
    m_bToolTipsAdded = true;
    tips->AddHandler(boost::make_shared<CFunctionToolTips>(m_pAppSeen), false);
}

// Queues the line, then sends the whole queue in order once an output bar exists. An empty line
// adds nothing and serves as a plain flush, which is how the document-created handler uses it.
void CParserComponent::Report(const std::wstring &line)
{
    if (!line.empty())
        m_reports.push_back(line);
    TE::SDK::IMainFrame *frame = m_pAppSeen ? m_pAppSeen->GetMainFrame() : nullptr;
    TE::SDK::IOutputBar *output = frame ? frame->GetOutputBar() : nullptr;
    if (!output)
        return;
    for (const std::wstring &waiting : m_reports)
        output->PostString(waiting, 1);
    m_reports.clear();
}

IACLibraries *CParserComponent::GetACLibraries()
{
    return m_pLibraries.get();
}

IItemMaker *CParserComponent::GetItemMaker()
{
    return m_pItemMaker.get();
}

// This accessor, GetRegionKinds and GetLanguageInfo return the same CStatesRegistry object, seen
// through different interfaces.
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
    return m_pServices.get();
}

IGRPhpServices *CParserComponent::GetPhpServices()
{
    return m_pIndexer.get();
}

ISymbolStore *CParserComponent::GetSymbolStore()
{
    return m_pSymbols.get();
}

// Opens the first declaration that fits, so the order FindDeclarations returns matters. Entries
// without a file are passed over, as there is nothing to open, and when none fits the call has no
// effect.
void CParserComponent::GoToDeclaration(const std::wstring &name, ISynRegion *kind)
{
    TE::SDK::IApplication *app = m_pAppSeen;
    if (!app)
        return;
    for (const SSymbolData &found : FindDeclarations(name)) {
        if (!CSymbolIndex::KindMatches(found.kind, kind) || found.place.file.empty())
            continue;
        OpenDeclaration(app, found.place);
        return;
    }
}

std::vector<SSymbolData> CParserComponent::FindDeclarations(const std::wstring &name)
{
    std::vector<SSymbolData> found;
    m_pSymbols->FindDeclarations(name, found);
    // The handlers receive the vector after the index has filled it, so they can add to its finds.
    sigDeclarationSearch(name, found);
    return found;
}

void CParserComponent::ApplyColorPreferences()
{
    // After every handler of the save has run.
    if (!m_pAfterSave)
        m_pAfterSave = std::make_unique<QObject>();
    // Queued before the Reload test, so plug-in documents are repainted even when the built-in
    // colours did not change. The context object belongs to the component, and its destruction
    // cancels a call still pending.
    QTimer::singleShot(0, m_pAfterSave.get(), [this]() { RecolourPluginDocuments(); });
    if (!m_pColors->Reload())
        return;
    // Shared colours first, then those of each language system, then the repaint: Recolour is of
    // use only once the systems hold the new colours.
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

void CParserComponent::RecolourPluginDocuments()
{
    for (const GRDocumentPtr &document : m_pManager->GetDocuments()) {
        auto *parsed = dynamic_cast<CGRDocument *>(document.get());
        if (!parsed)
            continue;
        // One system that is not a CLangSystem is enough, which takes in documents that mix
        // built-in and plug-in languages.
        const std::vector<CStatesSystemBase *> systems = parsed->GetDriver().GetSystems();
        if (std::any_of(systems.begin(), systems.end(),
                        [](CStatesSystemBase *system) { return !dynamic_cast<CLangSystem *>(system); }))
            parsed->Recolour();
    }
}

ISynRegion *CParserComponent::GetCssRuleRegion()
{
    return CStructureModel::CssRuleRegion();
}

std::vector<std::wstring> CParserComponent::ResolvePythonName(IGRDocument *document,
                                                               const Base::CTextPoint &pos,
                                                               const std::wstring &word)
{
    // Documents made by another factory get an empty answer. Of the position, only the line is
    // passed on; the column plays no part.
    if (!document || document->GetFactoryName() != L"PythonGRDocFactory")
        return {};
    const boost::shared_ptr<IReader> reader = document->GetReader();
    return reader ? SyntaxParser::ResolvePythonName(reader->GetWholeText(), pos.y, word) : std::vector<std::wstring>();
}

bool CParserComponent::FindClassBases(int tableKind, const std::wstring &className, std::vector<std::wstring> &bases)
{
    // Table 1 asks the JavaScript side and every other number falls to PHP, the same split as in
    // GetLanguageKey.
    if (tableKind == 1)
        return m_pJs->FindClassBases(className, bases);
    return m_pPhp->FindClassBases(className, bases);
}

std::wstring CParserComponent::GetLanguageKey(int table)
{
    // Table 0 holds the PHP classes, table 1 the JavaScript symbols.
    return table == 1 ? L"JS" : L"PHP";
}

} // namespace SyntaxParser
} // namespace TE
