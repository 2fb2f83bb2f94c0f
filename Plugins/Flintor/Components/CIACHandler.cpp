/*
 * Offers completion items in PHP code for variables, their members and load calls, and adds known
 * members to the parser's own class member lists. In the first handler, SetDocument comes first,
 * then FillItems reads the text before the caret and settles on a mode, and GetItems adds the
 * items for that mode. The mode and the properties, member and class stored beside it are the only
 * link between those two calls. The second handler works through signals: it waits for the main
 * frame, connects to the parser's member provider, and appends items when that provider collects a
 * class.
 */
#include "CIACHandler.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IParserComponent.h"
#include "Interface/IStatesRegistry.h"
#include "Interface/ISymbolStore.h"
#include "Lib/GRBase/reader.h"
#include "PluginLib/ComponentQuery.h"
#include "PluginLib/PhpACBackParser.h"

#include <boost/make_shared.hpp>

#include <QString>

#include <algorithm>

namespace TE {
namespace Flintor {

namespace {

const wchar_t kParserComponent[] = L"IParserComponent";

// Asked for anew at each use and not stored. The callers do this inside a try block, so a
// Base::CException leaves them with no items instead of reaching the editor.
SyntaxParser::IParserComponent *Parser(SDK::IApplication *app)
{
    return SDK::QueryComponent<SyntaxParser::IParserComponent>(app, kParserComponent).get();
}

} // namespace

// Each of the four pointers is tested before use, so a null one only means fewer items.
CCIACHandler::CCIACHandler(CCIMemberTables *tables,
                           CCIClassResolver *resolver,
                           CCIItemsGetterTable *getters,
                           CCIACItemFactory *factory)
    : m_pTables(tables)
    , m_pResolver(resolver)
    , m_pGetters(getters)
    , m_pFactory(factory)
{}

// Must come before FillItems, which returns false while the document is null. The application is
// needed later, when GetItems looks up the parser for class members.
void CCIACHandler::SetDocument(SDK::IApplication *app, SyntaxParser::IGRDocument *document)
{
    m_pApp = app;
    m_pDocument = document;
}

// The ">" is the last character of "->". A null pointer is simply no trigger.
bool CCIACHandler::IsTriggerChar(const wchar_t *c)
{
    return c && (*c == L'"' || *c == L'>');
}

bool CCIACHandler::FillItems(int column, int line)
{
    // Reset first, so that after an early return GetItems adds nothing instead of repeating the
    // previous caret's items.
    m_nMode = None;
    if (!m_pDocument)
        return false;
    try {
        const Base::CTextPoint caret(column, line);
        SyntaxParser::IGRLanguagePart *language = m_pDocument->GetLanguageAt(caret);
        if (!language || language->GetName() != L"PHP")
            return false;
        const auto reader = m_pDocument->GetReader();
        if (!reader)
            return false;
        const std::wstring text = reader->GetText(Base::CTextPoint(0, std::max(0, line - 10)), caret);
        m_nMode = AnalyseExpression(text);
        // A variable chain takes precedence; the getters see the text only when no chain matched,
        // which includes a known variable with an unknown member.
        if (m_nMode == None) {
            if (!m_pGetters || !m_pGetters->Recognise(text))
                return false;
            m_nMode = LoadCall;
        }
        return true;
    } catch (const Base::CException &) {
        m_nMode = None;
        return false;
    }
}

// Looks up the chain before the caret in the document's variable tables. A bare variable gives
// Properties, and a variable with a member gives ClassMembers. It stores what GetItems needs on
// the way.
int CCIACHandler::AnalyseExpression(const std::wstring &text)
{
    SyntaxParser::CPhpACBackParser back;
    std::wstring chain = back.ParseBackward(boost::make_shared<SyntaxParser::CBackSimpleReader>(text), L"->");
    if (chain.empty())
        return None;
    if (chain[0] == L'$')
        chain.erase(0, 1);
    // Blanks and line ends go, so that "$this\n    ->db" becomes "this->db" and can be compared
    // with the table's names, which are matched without the "$".
    chain.erase(std::remove_if(chain.begin(), chain.end(),
                               [](wchar_t c) { return c == L'\n' || c == L'\t' || c == L' ' || c == L'\r'; }),
                chain.end());
    if (!m_pTables || !m_pDocument)
        return None;
    const VariableTable tables = m_pTables->GetTablesFor(m_pDocument->GetPathName());
    for (const auto &variable : tables) {
        const std::wstring &name = variable.first;
        if (chain == name) {
            m_properties = variable.second;
            return Properties;
        }
        // The size check leaves room for the two characters of "->" after the name. Requiring the
        // arrow there keeps a variable "this" from matching the chain "thisOne->db".
        if (chain.size() > name.size() + 1 && chain.compare(0, name.size(), name) == 0
            && chain.compare(name.size(), 2, L"->") == 0) {
            // For the variable "this" and the chain "this->db" the rest is "->db", and without the
            // arrow "db" is the key to look up.
            std::wstring rest = chain.substr(name.size());
            for (std::size_t at = rest.find(L"->"); at != std::wstring::npos; at = rest.find(L"->"))
                rest.erase(at, 2);
            const auto member = variable.second.find(rest);
            if (member == variable.second.end())
                return None;
            m_sMember = member->first;
            m_sClass = m_pResolver ? m_pResolver->Resolve(member->second) : std::wstring();
            // When the resolver has no class, the name is built from the member's value: "email"
            // gives "CI_Email". The value must not be empty, because its first character is
            // changed in place.
            if (m_sClass.empty() && m_sMember.size() >= 2 && !member->second.empty()) {
                QString upper = QString::fromStdWString(member->second);
                upper[0] = upper[0].toUpper();
                m_sClass = L"CI_" + upper.toStdWString();
            }
            return ClassMembers;
        }
    }
    return None;
}

// Appends to the list according to the mode that the last FillItems left; with None nothing is
// added.
void CCIACHandler::GetItems(SyntaxParser::ACItems &items, int, int)
{
    switch (m_nMode) {
    case Properties:
        if (m_pFactory)
            for (const auto &member : m_properties)
                items.push_back(m_pFactory->CreateItem(member.first));
        break;
    case ClassMembers:
        try {
            SyntaxParser::IGRPhpServices *php = Parser(m_pApp)->GetPhpServices();
            // Without PHP services or a provider the list stays as it is.
            if (SyntaxParser::IClassMemberProvider *provider = php ? php->GetClassMemberProvider() : nullptr)
                provider->GetMembers(items, m_sClass, 1, 0);
        } catch (const Base::CException &) {
            // Without the parser there are no class members to offer.
        }
        break;
    case LoadCall:
        if (m_pGetters)
            m_pGetters->FillItems(items);
        break;
    default:
        break;
    }
}

// --- the class collector ------------------------------------------------------------------

void CIACClassCollectorHandler::Init(SDK::IApplication *app, CCIClassMembers *members)
{
    m_pApp = app;
    m_pMembers = members;
    SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    // The provider is looked up only once the main frame has been created, not here. The lambda
    // holds this object, so the connection must not outlive it.
    if (frame)
        m_connections.emplace_back(frame->sigMainFrameCreated.connect([this](SDK::IMainFrame *) { OnMainFrameCreated(); }));
}

void CIACClassCollectorHandler::OnMainFrameCreated()
{
    try {
        SyntaxParser::IGRPhpServices *php = Parser(m_pApp)->GetPhpServices();
        SyntaxParser::IClassMemberProvider *provider = php ? php->GetClassMemberProvider() : nullptr;
        if (!provider)
            return;
        m_connections.emplace_back(provider->sigCollectClassMembers.connect(
            [this](SyntaxParser::ACItems &items, const std::wstring &className) {
                OnCollectMembers(items, className);
            }));
    } catch (const Base::CException &) {
        // No parser: the parser's member lists stay its own.
    }
}

// Runs when the provider collects the members of a class, and appends to its list without touching
// the items already there.
void CIACClassCollectorHandler::OnCollectMembers(SyntaxParser::ACItems &items, const std::wstring &className)
{
    if (!m_pMembers)
        return;
    try {
        SyntaxParser::IParserComponent *parser = Parser(m_pApp);
        SyntaxParser::IItemMaker *maker = parser->GetItemMaker();
        SyntaxParser::IRegionKinds *kinds = parser->GetRegionKinds();
        if (!maker || !kinds)
            return;
        SyntaxParser::ISynRegion *kind = kinds->GetPhpSymbolKind(SyntaxParser::IRegionKinds::SymbolVariable);
        // Every name goes in as a variable symbol, since one kind is fetched for the whole loop.
        for (const auto &member : m_pMembers->GetMembers(className))
            items.push_back(maker->CreateKindItem(kind, member.first));
    } catch (const Base::CException &) {
        // Without the parser nothing is added.
    }
}

} // namespace Flintor
} // namespace TE
