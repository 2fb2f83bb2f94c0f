/*
 * Runs a hand-written state machine over the PHP regions of one pass. BeginPass empties what was
 * collected, OnRegion feeds Step through JoinVariables, and End publishes the result. State 0
 * waits for the start of an idiom, the other states read what follows it, and m_sClass and
 * m_sAssigned carry context between them. Nothing is written to the shared stores or the symbol
 * tree before End, and End does nothing unless BeginPass ran first.
 */
#include "UboSemanticParser.h"

#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "Interface/ISemanticParser.h"
#include "Interface/IStatesRegistry.h"
#include "PluginLib/Framework/SymbolLookup.h"

#include <QString>

#include <algorithm>

namespace TE {
namespace Ubo {

using Base::CTextPoint;
using SyntaxParser::CSymbolRecordTree;
using SyntaxParser::IRegionKinds;
using SyntaxParser::SRegion;

namespace {

std::wstring Trim(const std::wstring &text)
{
    return QString::fromStdWString(text).trimmed().toStdWString();
}

// The class of a dotted path: what follows its last ".".
std::wstring LastPart(const std::wstring &path)
{
    // For example "zii.widgets.MainMenu" gives "MainMenu"; a path without a dot comes back whole,
    // and one ending in a dot gives an empty string.
    const std::size_t dot = path.rfind(L'.');
    return dot == std::wstring::npos ? path : path.substr(dot + 1);
}

} // namespace

// The pointers are kept but not owned, and the stores are used as late as End. Null kinds make Is
// answer false for every role.
CUboSemanticParser::CUboSemanticParser(IRegionKinds *kinds,
                                       CUboBehaviorsStore *behaviors,
                                       CUboViewLinks *links,
                                       CUboPathAliasResolver *aliases)
    : CStateRegionHandlerBase(L"CUboSemanticParser")
    , m_pKinds(kinds)
    , m_pBehaviors(behaviors)
    , m_pLinks(links)
    , m_pAliases(aliases)
{}

void CUboSemanticParser::InitComponent(SyntaxParser::IGRDocument *document)
{
    if (document)
        m_phpParser = document->GetSemanticParser(L"PHP");
    CStateRegionHandlerBase::InitComponent(document);
}

// Drops what an earlier pass collected, including a state left halfway through a statement, and
// sets the flag End asks for. m_variable needs no reset: only state 1 reads it, and state 0 fills
// it just before going there.
void CUboSemanticParser::BeginPass()
{
    m_bPass = true;
    m_nState = 0;
    m_nDepth = 0;
    m_sClass.clear();
    m_sObject.clear();
    m_sAttachedName.clear();
    m_sAssigned.clear();
    m_sBehaviorName.clear();
    m_renders.clear();
    m_classes.clear();
    m_classBehaviors.clear();
    m_variableBehaviors.clear();
    m_layouts.clear();
    m_types.clear();
}

bool CUboSemanticParser::Is(const SRegion &region, int role) const
{
    return m_pKinds && region.m_pKind && m_pKinds->IsRole(region.m_pKind, IRegionKinds::EPhpRole(role));
}

std::wstring CUboSemanticParser::Trimmed(const SRegion &region) const
{
    return Trim(TextOf(region));
}

// Tells ")" from "}", which share the closing bracket role. A region that ends at column 0 has no
// character before its end and gives 0.
wchar_t CUboSemanticParser::LastChar(const SRegion &region) const
{
    const std::wstring last
        = Text(CTextPoint(std::max(region.m_ptEnd.x - 1, 0), region.m_ptEnd.y), region.m_ptEnd);
    return last.empty() ? 0 : last.back();
}

// Finds what a method is called on by looking back from its name, at most two lines up. The text
// from the last "$" must end in "->", trailing blanks aside, and the part before the arrow is the
// answer: "$model->" gives "$model". An empty answer makes AddAttached store nothing.
std::wstring CUboSemanticParser::ObjectBefore(const CTextPoint &at) const
{
    const std::wstring text = Text(CTextPoint(0, std::max(at.y - 2, 0)), at);
    const std::size_t sigil = text.rfind(L'$');
    if (sigil == std::wstring::npos)
        return {};
    const std::wstring rest = text.substr(sigil);
    std::size_t end = rest.size();
    while (end > 0 && (rest[end - 1] == L' ' || rest[end - 1] == L'\t'))
        --end;
    if (end < 2 || rest.compare(end - 2, 2, L"->") != 0)
        return {};
    return Trim(rest.substr(0, end - 2));
}

void CUboSemanticParser::AddClassBehavior(const std::wstring &name, const std::wstring &className)
{
    m_classBehaviors[m_sClass].push_back(SUboBehavior{name, className});
}

void CUboSemanticParser::AddAttached(const std::wstring &className)
{
    if (m_sObject.empty())
        return;
    // $this stands for the class being read, so the behavior joins the class's list; another
    // variable is stored with its "$".
    if (m_sObject == L"$this")
        AddClassBehavior(m_sAttachedName, className);
    else
        m_variableBehaviors[m_sObject].push_back(SUboBehavior{m_sAttachedName, className});
}

int CUboSemanticParser::OnRegion(const SRegion &region)
{
    // The machine sees a variable as one region whose text has the "$".
    JoinVariables(region, m_pKinds, [this](const SRegion &joined, const CTextPoint &textStart) {
        SRegion variable = joined;
        variable.m_ptStart = textStart;
        Step(variable);
    });
    return 0;
}

// Handles one region according to the current state. State 1 looks for the "=" after a variable, 2
// to 4 read attachBehavior, 5 a widget call, 6 a render or setPathOfAlias call, 9 to 16 the array
// of a behaviors method, 17 and 18 a layout assignment. A region that sends the machine back to 0
// is not tried again as a start.
void CUboSemanticParser::Step(const SRegion &region)
{
    const auto closing = [&] { return Is(region, IRegionKinds::PhpCloseBracket); };
    const auto opening = [&] { return Is(region, IRegionKinds::PhpOpenBracket); };
    const auto string = [&] { return Is(region, IRegionKinds::PhpString); };
    const auto comma = [&] { return Is(region, IRegionKinds::PhpComma); };
    const auto semicolon = [&] { return Is(region, IRegionKinds::PhpStatementEnd); };
    const auto keyword = [&](const wchar_t *word) {
        return Is(region, IRegionKinds::PhpKeyword) && Trimmed(region) == word;
    };
    switch (m_nState) {
    case 0:
        if (Is(region, IRegionKinds::PhpClassName)) {
            m_sClass = Trimmed(region);
            m_classes.push_back(m_sClass);
        } else if (Is(region, IRegionKinds::PhpVariableName)) {
            // A name without "$" is a member, as in $this->layout; a variable $layout has the sign
            // in its text and goes to state 1.
            if (TextOf(region) == L"layout") {
                m_nState = 17;
            } else {
                m_variable = region;
                m_nState = 1;
            }
        } else if (Is(region, IRegionKinds::PhpCalledFunctionName)) {
            const std::wstring name = Trimmed(region);
            if (name == L"attachBehavior") {
                m_sObject = ObjectBefore(region.m_ptStart);
                m_sAttachedName.clear();
                m_nState = 2;
            } else if (name == L"widget" || name == L"beginWidget") {
                m_nState = 5;
            } else if (name == L"render" || name == L"setPathOfAlias") {
                m_nState = 6;
            }
        } else if (Is(region, IRegionKinds::PhpBareName)) {
            if (TextOf(region) == L"layout")
                m_nState = 17;
        } else if (semicolon()) {
            // The assigned variable counts for one statement. Left standing, it would get the type
            // of a later widget call that assigns nothing.
            m_sAssigned.clear();
        } else if (Is(region, IRegionKinds::PhpFunctionDeclarationName)) {
            if (Trimmed(region) == L"behaviors")
                m_nState = 9;
        }
        break;
    case 1:
        if (Is(region, IRegionKinds::PhpAssignment))
            m_sAssigned = Trimmed(m_variable);
        // In "$menu = $this->widget(" the second variable passes through here too; no "=" follows
        // it, so m_sAssigned stays "$menu" for state 5.
        m_nState = 0;
        break;
    case 2:
        if (comma())
            m_nState = 3;
        else if (string())
            m_sAttachedName = Trimmed(region);
        else if (closing() || semicolon())
            m_nState = 0;
        break;
    case 3:
        if (Is(region, IRegionKinds::PhpVariableName)) {
            // A variable whose class the symbol tree knows, in the function around it.
            if (const auto php = m_phpParser.lock()) {
                if (const CSymbolRecordTree *tree = php->GetSymbolTree()) {
                    const std::vector<int> chain = SyntaxParser::SymbolChainAt(*tree, region.m_ptStart);
                    const SyntaxParser::ISynRegion *function
                        = m_pKinds->GetPhpSymbolKind(IRegionKinds::SymbolFunction);
                    const SyntaxParser::ISynRegion *variable
                        = m_pKinds->GetPhpSymbolKind(IRegionKinds::SymbolVariable);
                    const std::wstring name = PluginLib::VariableNameOf(Trimmed(region));
                    // Walked from the end of the chain and stopped at the first function met, so
                    // outer functions are not tried when it lacks the variable.
                    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                        if ((*tree)[*it].GetTokenKind() != function)
                            continue;
                        for (int child = tree->GetFirstChild(*it); child != CSymbolRecordTree::npos;
                             child = tree->GetNextSibling(child)) {
                            const auto &record = (*tree)[child];
                            if (record.GetTokenKind() == variable && record.GetName() == name) {
                                if (!record.GetTypeName().empty())
                                    AddAttached(record.GetTypeName());
                                break;
                            }
                        }
                        break;
                    }
                }
            }
            m_nState = 0;
        } else if (Is(region, IRegionKinds::PhpClassIntroducer)) {
            m_nState = 4;
        } else if (!Is(region, IRegionKinds::PhpVariableCompanion)) {
            m_nState = 0;
        }
        break;
    case 4:
        // The class name can be marked as a bare name or as a called function, as when parentheses
        // follow it, so both are taken.
        if (Is(region, IRegionKinds::PhpBareName) || Is(region, IRegionKinds::PhpCalledFunctionName))
            AddAttached(Trimmed(region));
        m_nState = 0;
        break;
    case 5:
        if (closing() || semicolon()) {
            m_nState = 0;
        } else if (string()) {
            // The first string decides. A call whose result is not assigned gives no type, nor
            // does a path ending in a dot.
            if (!m_sAssigned.empty()) {
                const std::wstring type = LastPart(Trimmed(region));
                if (!type.empty())
                    m_types.push_back(SType{region.m_ptStart, m_sAssigned, type});
            }
            m_nState = 0;
        }
        break;
    case 6:
        if (closing() || semicolon()) {
            m_nState = 0;
        } else if (string()) {
            m_renders.push_back(Trimmed(region));
            m_nState = 0;
        }
        break;
    case 9:
        // The ")" of the parameter list must not end the method, so only a "}" does.
        if (closing() && LastChar(region) == L'}')
            m_nState = 0;
        else if (keyword(L"array"))
            m_nState = 10;
        break;
    // A string in the outer array becomes the behavior's name once "=>" follows. For 'ts' =>
    // array('class' => 'zii.behaviors.TimeStamp') the states run 10, 11, 13, 15, and TimeStamp is
    // stored under ts.
    case 10:
        if (string())
            m_sBehaviorName = Trimmed(region);
        else if (Is(region, IRegionKinds::PhpDoubleArrow))
            m_nState = 11;
        else if (closing())
            m_nState = 0;
        break;
    // The value of an entry. Only a nested array can name the class here, so a plain string is
    // passed over.
    case 11:
        if (keyword(L"array")) {
            m_nState = 13;
        } else if (comma()) {
            m_nState = 10;
        } else if (closing()) {
            m_nState = 0;
        } else if (opening() && LastChar(region) == L'(') {
            m_nDepth = 1;
            m_nState = 12;
        }
        break;
    // Skips a parenthesised part, so that its commas and strings are not taken for array entries.
    // For 'x' => f(g(1)) in the inner array the depth goes 1, 2, 1, 0 and state 16 returns to 14;
    // state 12 returns to 11 in the outer one.
    case 12:
    case 16:
        if (closing() && LastChar(region) == L')') {
            if (--m_nDepth < 1)
                m_nState = m_nState == 12 ? 11 : 14;
        } else if (opening() && LastChar(region) == L'(') {
            ++m_nDepth;
        } else if (closing() && LastChar(region) == L'}') {
            m_nState = 0;
        }
        break;
    case 13:
        if (string())
            m_nState = Trimmed(region) == L"class" ? 15 : 14;
        else if (closing())
            m_nState = 11;
        break;
    case 14:
    case 15:
        // State 14 ignores strings. State 16 returns to 14 and not to 15, so a string after a
        // parenthesised part is not taken for the class.
        if (m_nState == 15 && string()) {
            AddClassBehavior(m_sBehaviorName, LastPart(Trimmed(region)));
        } else if (comma()) {
            m_nState = 13;
        } else if (closing()) {
            m_nState = 11;
        } else if (opening() && LastChar(region) == L'(') {
            m_nDepth = 1;
            m_nState = 16;
        }
        break;
    case 17:
        m_nState = Is(region, IRegionKinds::PhpAssignment) ? 18 : 0;
        break;
    case 18:
        if (string()) {
            const std::wstring layout = Trimmed(region);
            if (!m_sClass.empty() && !layout.empty())
                m_layouts[m_sClass] = layout;
            m_nState = 0;
        } else if (!Is(region, IRegionKinds::PhpStringCompanion)) {
            m_nState = 0;
        }
        break;
    default:
        m_nState = 0;
        break;
    }
}

void CUboSemanticParser::End()
{
    // A pass this parser declined leaves what the last one published.
    if (!m_bPass)
        return;
    m_bPass = false;
    FlushVariable([this](const SRegion &sigil, const CTextPoint &) { Step(sigil); });
    if (m_pBehaviors)
        m_pBehaviors->Merge(std::move(m_classBehaviors), std::move(m_variableBehaviors));
    // A moved-from map has no promised content, and without a store nothing was moved, so both are
    // emptied here.
    m_classBehaviors.clear();
    m_variableBehaviors.clear();
    if (m_pLinks) {
        // One view is linked per file: after render('index') and render('show') it is show.
        if (!m_renders.empty() && GetDocument())
            m_pLinks->Link(GetDocument()->GetPathName(), m_renders.back());
        // The classes are passed along with the layouts so that a class which no longer sets one
        // loses its stored layout.
        m_pLinks->MergeLayouts(m_classes, m_layouts);
    }
    const auto php = m_phpParser.lock();
    CSymbolRecordTree *tree = php ? php->GetSymbolTree() : nullptr;
    if (!tree || !m_pKinds)
        return;
    const SyntaxParser::ISynRegion *variable = m_pKinds->GetPhpSymbolKind(IRegionKinds::SymbolVariable);
    for (const SType &typed : m_types) {
        // The top level is tried only if no type was set here and the point lies in no symbol.
        // Otherwise a variable missing from its function would give its type to a top-level one of
        // the same name.
        if (PluginLib::SetVariableType(*tree, typed.at, typed.variable, typed.type, variable) > 0)
            continue;
        // Outside every symbol: the top level's variable of that name.
        if (PluginLib::FindInnermostSymbol(*tree, typed.at) != CSymbolRecordTree::npos)
            continue;
        const std::wstring name = PluginLib::VariableNameOf(typed.variable);
        for (int child = tree->GetFirstChild(tree->Root()); child != CSymbolRecordTree::npos;
             child = tree->GetNextSibling(child)) {
            if ((*tree)[child].GetTokenKind() == variable && (*tree)[child].GetName() == name) {
                (*tree)[child].SetTypeName(typed.type);
                break;
            }
        }
    }
}

} // namespace Ubo
} // namespace TE
