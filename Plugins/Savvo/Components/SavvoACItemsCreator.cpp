/*
 * Turns names from three sources into completion items: the data file with functions, parameters,
 * modifiers and the special variable's tree, the project's PHP symbol table, and the store of
 * assigned and registered names. The constructor queues the reading of the data file, and the Fill
 * methods call Ensure before they use what it gave. While parsing, StartElement and EndElement
 * share the current function and a stack of parent nodes, which ReadFile resets before and after.
 * The symbol table and the store are asked anew on each fill.
 */
#include "SavvoACItemsCreator.h"

#include "SavvoACItems.h"
#include "SavvoAssigns.h"
#include "SavvoSemanticParser.h"

#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPlugin.h"
#include "Interface/IStatesRegistry.h"
#include "Interface/ISymbolStore.h"
#include "Lib/Trace.h"
#include "PluginLib/ComponentQuery.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Savvo {

using SyntaxParser::ACItems;
using SyntaxParser::IRegionKinds;
using SyntaxParser::ISymbolTable;

namespace {

// A PHP function with this prefix is a template function: "savvo_function_cycle" is offered as
// "cycle".
const std::wstring kFunctionPrefix = L"savvo_function_";

// Fills walk copies of the store's maps.
SavvoNames Assigned(SSavvoAssigns *store)
{
    // Without a store the map is empty, so callers need no check of their own.
    return store ? store->GetAssigned() : SavvoNames();
}

SavvoNames Registered(SSavvoAssigns *store)
{
    return store ? store->GetRegistered() : SavvoNames();
}

} // namespace

CSavvoACItemsCreator::CSavvoACItemsCreator(SSavvoAssigns *store,
                                           SDK::IApplication *app,
                                           SDK::IPlugin *component)
    : m_pApp(app)
    , m_pStore(store)
    , m_currentFunction(m_functions.end())
    , m_pComponent(component)
{
    // Without an application there is no path to read from, so the tables stay empty and only the
    // store's names and the fixed "savvo" variable can be offered.
    if (m_pApp) {
        m_data.Add([this] { ReadFile(m_pApp->GetAppPath() + kDataFile); });
        m_data.Schedule();
    }
}

void CSavvoACItemsCreator::ReadFile(const std::wstring &path)
{
    m_data.Ensure();
    // Only the parsing state is reset. Functions, modifiers and variables stay, so reading another
    // file adds to them.
    m_currentFunction = m_functions.end();
    m_aParents.clear();
    try {
        XML::CXmlSaxParser parser;
        parser.ParseFile(this, path);
    } catch (const Base::CException &error) {
        // What came before the fault is offered all the same.
        Base::Trace(
            QStringLiteral("Savvo: %1: %2").arg(QString::fromStdWString(path), error.GetQText()));
    }
    // A parse that broke off may have left a function or parents open, so the state is cleared on
    // this path too.
    m_currentFunction = m_functions.end();
    m_aParents.clear();
}

void CSavvoACItemsCreator::StartElement(const XML::SXmlElement &element)
{
    const std::wstring &name = element.name;
    if (name == L"function") {
        // For a name already known, emplace returns the existing entry, and further parameters are
        // added to that entry's list.
        m_currentFunction
            = m_functions.emplace(element.GetAttr(L"name"), std::vector<std::wstring>()).first;
    } else if (name == L"param") {
        // A parameter that comes before the first function has nowhere to go and is dropped.
        if (m_currentFunction != m_functions.end())
            m_currentFunction->second.push_back(element.GetAttr(L"name"));
    } else if (name == L"mod") {
        m_aModifiers.push_back(element.GetAttr(L"name"));
    } else if (name == L"savvo") {
        // Put in front, so that with several such elements FillSavvoVars, which takes the first
        // match, uses the one read last.
        m_vars.push_front(SVarNode{L"savvo", {}});
        m_aParents.push_back(&m_vars.front());
    } else if (name == L"savvovar") {
        SVarNode *parent = m_aParents.empty() ? nullptr : m_aParents.back();
        if (parent) {
            parent->children.push_back(SVarNode{element.GetAttr(L"name"), {}});
            // The address stays good while siblings are added, because a std::list does not move
            // its elements.
            m_aParents.push_back(&parent->children.back());
        } else {
            // A null parent is pushed all the same so that EndElement has one entry to remove for
            // each start. Variables nested in this one find the null and are dropped as well.
            m_aParents.push_back(nullptr);
        }
    }
}

void CSavvoACItemsCreator::EndElement(const XML::SXmlElement &element)
{
    // Only this element is popped at its end. For "get" with a child "id" the stack grows to
    // savvo, get, id and shrinks back to savvo.
    if (element.name == L"savvovar" && !m_aParents.empty())
        m_aParents.pop_back();
}

QIcon CSavvoACItemsCreator::Icon() const
{
    return m_pComponent ? m_pComponent->GetIcon() : QIcon();
}

ISymbolTable *CSavvoACItemsCreator::Table() const
{
    if (!m_pApp)
        return nullptr;
    auto parser = SDK::QueryComponent<SyntaxParser::IParserComponent>(m_pApp, L"IParserComponent");
    SyntaxParser::ICodeStructure *cache = parser->GetProjectCache();
    // Null without a project cache; callers then leave out what comes from the project.
    return cache ? cache->GetSymbolTable(0) : nullptr;
}

IRegionKinds *CSavvoACItemsCreator::Kinds() const
{
    if (!m_pApp)
        return nullptr;
    return SDK::QueryComponent<SyntaxParser::IParserComponent>(m_pApp, L"IParserComponent")
        ->GetPhpDescription();
}

void CSavvoACItemsCreator::FillFunctions(ACItems &items)
{
    m_data.Ensure();
    const QIcon icon = Icon();
    if (ISymbolTable *table = Table()) {
        for (const SyntaxParser::SymbolEntryPtr &function : table->GetFunctions()) {
            const std::wstring name = function->GetName();
            // Strictly longer than the 15 characters of the prefix, so a function named by the
            // prefix alone does not give an empty item.
            if (name.size() > kFunctionPrefix.size()
                && name.compare(0, kFunctionPrefix.size(), kFunctionPrefix) == 0)
                items.push_back(boost::make_shared<CSavvoFunctionACItem>(
                    m_pApp, icon, name.substr(kFunctionPrefix.size())));
        }
    }
    for (const auto &function : m_functions)
        items.push_back(boost::make_shared<CSavvoFunctionACItem>(m_pApp, icon, function.first));
    // The three sources are not compared with each other, so a name found in two of them is added
    // twice.
    for (const auto &registered : Registered(m_pStore))
        items.push_back(boost::make_shared<CSavvoFunctionACItem>(m_pApp, icon, registered.first));
}

void CSavvoACItemsCreator::FillModifiers(ACItems &items)
{
    m_data.Ensure();
    const QIcon icon = Icon();
    for (const std::wstring &modifier : m_aModifiers)
        items.push_back(boost::make_shared<CSavvoModifierACItem>(m_pApp, icon, modifier));
}

void CSavvoACItemsCreator::FillParams(ACItems &items, const SSavvoSymbol &function)
{
    m_data.Ensure();
    // Only functions of the data file have parameters here; for others the list stays as it was.
    const auto found = m_functions.find(function.name);
    if (found == m_functions.end())
        return;
    const QIcon icon = Icon();
    for (const std::wstring &param : found->second)
        items.push_back(boost::make_shared<CSavvoParamACItem>(m_pApp, icon, param));
}

void CSavvoACItemsCreator::FillVariables(ACItems &items)
{
    m_data.Ensure();
    const QIcon icon = Icon();
    // The special variable is offered first and does not depend on the store.
    items.push_back(boost::make_shared<CSavvoVarACItem>(m_pApp, icon, L"savvo"));
    for (const auto &assigned : Assigned(m_pStore))
        items.push_back(boost::make_shared<CSavvoVarACItem>(m_pApp, icon, assigned.first));
}

void CSavvoACItemsCreator::FillObjectMembers(ACItems &items, const std::wstring &name)
{
    m_data.Ensure();
    // The copy needs a name of its own because the iterator below points into it.
    const SavvoNames assigned = Assigned(m_pStore);
    const auto found = assigned.find(name);
    ISymbolTable *table = Table();
    IRegionKinds *kinds = Kinds();
    if (found == assigned.end() || !table || !kinds)
        return;
    SyntaxParser::ISynRegion *variable = kinds->GetPhpSymbolKind(IRegionKinds::SymbolVariable);
    for (const SyntaxParser::SymbolEntryPtr &symbol : table->GetSymbols()) {
        // The template name leads to the PHP variable's name, and that symbol's S1 gives the
        // class. If "user" was assigned from a variable whose S1 is "Account", the members of
        // Account are listed. Variables with an empty S1 are passed over in favour of a later one
        // of the same name.
        if (symbol->GetKind() == variable && symbol->GetName() == found->second
            && !symbol->GetInfo().GetS1().empty()) {
            FillClassMembers(items, symbol->GetInfo().GetS1());
            return;
        }
    }
}

void CSavvoACItemsCreator::FillClassMembers(ACItems &items, const std::wstring &className)
{
    m_data.Ensure();
    ISymbolTable *table = Table();
    IRegionKinds *kinds = Kinds();
    if (!table || !kinds)
        return;
    SyntaxParser::ISynRegion *classKind = kinds->GetPhpSymbolKind(IRegionKinds::SymbolClass);
    SyntaxParser::ISynRegion *property = kinds->GetPhpSymbolKind(IRegionKinds::SymbolVariable);
    SyntaxParser::ISynRegion *method = kinds->GetPhpSymbolKind(IRegionKinds::SymbolFunction);
    for (const SyntaxParser::SymbolEntryPtr &symbol : table->GetSymbols()) {
        // Members are asked for only when the table has a class of this name. The return after
        // them keeps a second class of that name from listing them again.
        if (symbol->GetKind() != classKind || symbol->GetName() != className)
            continue;
        const QIcon icon = Icon();
        for (const SyntaxParser::SymbolEntryPtr &member : table->GetClassMembers(className)) {
            if (member->GetKind() == property)
                items.push_back(
                    boost::make_shared<CSavvoObjectMember>(m_pApp, icon, member->GetOwnName()));
            else if (member->GetKind() == method)
                items.push_back(
                    boost::make_shared<CSavvoObjectFunc>(m_pApp, icon, member->GetOwnName()));
        }
        return;
    }
}

void CSavvoACItemsCreator::FillSavvoVars(ACItems &items, const std::vector<std::wstring> &chain)
{
    m_data.Ensure();
    const std::list<SVarNode> *level = &m_vars;
    // The chain is nearest first, so it is walked from its end: "get", "savvo" goes down to savvo,
    // then to get, and offers the children of get.
    for (auto name = chain.rbegin(); name != chain.rend(); ++name) {
        const SVarNode *next = nullptr;
        for (const SVarNode &node : *level) {
            if (node.text == *name) {
                next = &node;
                break;
            }
        }
        // An unknown name stops the descent, and the children of the last node that matched are
        // offered.
        if (!next)
            break;
        level = &next->children;
    }
    const QIcon icon = Icon();
    for (const SVarNode &node : *level)
        items.push_back(boost::make_shared<CSavvoObjectMember>(m_pApp, icon, node.text));
}

} // namespace Savvo
} // namespace TE
