/*
 * Turns the behaviors known for an expression or a class into completion items, by two routes.
 * After an arrow, FillItems works out what stands before it and keeps the behaviors in m_found,
 * and GetItems later builds the items from that stored list, so the two must run in this order.
 * The second route is a signal handler that runs while the parser collects a class's members and
 * adds the class's behaviors to the same list. Both end in CUboBehaviorItems::Append, whose
 * request for a behavior class's members can re-enter that handler.
 */
#include "UboBehaviorsAC.h"

#include "Interface/IApplication.h"
#include "Interface/IGRStructure.h"
#include "Interface/IMainFrame.h"
#include "Interface/IParserComponent.h"
#include "Interface/IResourceManager.h"
#include "Interface/ISemanticParser.h"
#include "Interface/IStatesRegistry.h"
#include "Interface/ISymbolStore.h"
#include "Lib/GRBase/reader.h"
#include "PluginLib/ComponentQuery.h"
#include "PluginLib/PhpACBackParser.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Ubo {

using Base::CTextPoint;
using SyntaxParser::IParserComponent;

namespace {

IParserComponent *Parser(SDK::IApplication *app)
{
    return SDK::QueryComponent<IParserComponent>(app, L"IParserComponent").get();
}

SyntaxParser::IClassMemberProvider *MemberProvider(IParserComponent *parser)
{
    // A missing parser or PHP service gives null; Append and OnMainFrameCreated test for it before
    // they use the provider.
    SyntaxParser::IGRPhpServices *php = parser ? parser->GetPhpServices() : nullptr;
    return php ? php->GetClassMemberProvider() : nullptr;
}

} // namespace

CUboBehaviorItems::CUboBehaviorItems(SDK::IApplication *app)
    : m_pApp(app)
{
    IParserComponent *parser = Parser(app);
    m_pMaker = parser->GetItemMaker();
    m_pMembers = MemberProvider(parser);
}

void CUboBehaviorItems::Append(SyntaxParser::ACItems &items, const UboBehaviors &behaviors)
{
    if (behaviors.empty())
        return;
    QIcon icon;
    // Without a resource manager the icon stays empty and the items are still added.
    if (SDK::IResourceManager *resources = m_pApp ? m_pApp->GetResourceManager() : nullptr)
        icon = resources->GetIcon(L"ubo");
    for (const SUboBehavior &behavior : behaviors) {
        if (m_pMaker)
            items.push_back(m_pMaker->CreateIconItem(behavior.name, icon));
        if (m_pMembers)
            m_pMembers->AddClassMembers(items, behavior.className, 4, nullptr);
    }
}

// --- after "->" ---------------------------------------------------------------------

CUboBehaviorsAC::CUboBehaviorsAC(CUboBehaviorsStore *store,
                                 SyntaxParser::IGRDocument *document,
                                 SDK::IApplication *app)
    : m_pStore(store)
    , m_pDocument(document)
    , m_pApp(app)
    , m_pKinds(Parser(app)->GetRegionKinds())
    , m_pReader(document ? document->GetReader() : nullptr)
{}

bool CUboBehaviorsAC::FillItems(int column, int line)
{
    const CTextPoint caret(column, line);
    try {
        SyntaxParser::IGRLanguagePart *language = m_pDocument ? m_pDocument->GetLanguageAt(caret) : nullptr;
        if (!language || language->GetName() != L"PHP" || !m_pReader || !m_pStore)
            return false;
        SyntaxParser::CPhpACBackParser back;
        // Reads leftwards from the caret, so that "$this->" yields the text "$this" compared
        // below.
        const std::wstring expression
            = back.ParseBackward(SyntaxParser::MakeCaretReader(*m_pReader, caret, 0), L"->");
        m_found.clear();
        if (expression != L"$this") {
            // False looks the text up as a variable; the class lookup further down passes true.
            m_found = m_pStore->GetBehaviors(expression, false);
            return !m_found.empty();
        }
        const auto php = m_pDocument->GetSemanticParser(L"PHP");
        const SyntaxParser::CSymbolRecordTree *tree = php ? php->GetSymbolTree() : nullptr;
        if (!tree || !m_pKinds)
            return false;
        const SyntaxParser::ISynRegion *classKind
            = m_pKinds->GetPhpSymbolKind(SyntaxParser::IRegionKinds::SymbolClass);
        const std::vector<int> chain = SyntaxParser::SymbolChainAt(*tree, caret);
        // From the innermost outwards: the outermost class has the last word.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            // Each class assigns rather than appends, so a class further out replaces an inner
            // one's behaviors even when its own list is empty.
            if ((*tree)[*it].GetTokenKind() == classKind)
                m_found = m_pStore->GetBehaviors((*tree)[*it].GetName(), true);
        }
        return !m_found.empty();
    } catch (const Base::CException &) {
        // Drops a partial result, so that GetItems offers nothing after a failed lookup.
        m_found.clear();
        return false;
    }
}

void CUboBehaviorsAC::GetItems(SyntaxParser::ACItems &items, int, int)
{
    CUboBehaviorItems(m_pApp).Append(items, m_found);
}

// --- the parser's member lists ------------------------------------------------------

void CUboACClassCollectorHandler::Init(SDK::IApplication *app, CUboBehaviorsStore *store)
{
    m_pApp = app;
    m_pStore = store;
    // The scoped connection ends with this object, so the captured pointer is not called after its
    // destruction.
    if (SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr)
        m_frame = frame->sigMainFrameCreated.connect(
            [this](SDK::IMainFrame *created) { OnMainFrameCreated(created); });
}

void CUboACClassCollectorHandler::OnMainFrameCreated(SDK::IMainFrame *)
{
    // A repeated signal keeps the connection already made.
    if (m_members.connected())
        return;
    if (SyntaxParser::IClassMemberProvider *members = MemberProvider(Parser(m_pApp)))
        m_members = members->sigCollectClassMembers.connect(
            [this](SyntaxParser::ACItems &items, const std::wstring &className) {
                OnCollectMembers(items, className);
            });
}

void CUboACClassCollectorHandler::OnCollectMembers(SyntaxParser::ACItems &items, const std::wstring &className)
{
    // The insert fails when the class is already being collected, which ends recursion: if A has a
    // behavior of class B and B one of class A, the calls run A, B, then return at the second A.
    if (!m_pStore || !m_collecting.insert(className).second)
        return;
    try {
        CUboBehaviorItems(m_pApp).Append(items, m_pStore->GetBehaviors(className, true));
    } catch (...) {
        // A name left in the set would keep this class's behaviors out of every later list.
        m_collecting.erase(className);
        throw;
    }
    m_collecting.erase(className);
}

} // namespace Ubo
} // namespace TE
