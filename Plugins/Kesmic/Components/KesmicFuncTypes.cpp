/*
 * Gives variables assigned from static calls the return type listed in an XML table. The loader
 * collects the table's entries, and the semantic parser follows regions through a small state
 * machine: variable, assignment, expression up to the statement end. Matches are gathered during
 * the pass and written into the PHP parser's symbol tree in End. BeginPass must precede each pass,
 * or results of the last one would be applied again.
 */
#include "KesmicFuncTypes.h"

#include "Interface/IGRStructure.h"
#include "Interface/IStatesRegistry.h"
#include "Lib/GRBase/reader.h"
#include "PluginLib/Framework/SymbolLookup.h"
#include "PluginLib/HelpHandlerBase.h"

#include <QChar>

namespace TE {
namespace Kesmic {

using Base::CTextPoint;
using SyntaxParser::IRegionKinds;

namespace {

const wchar_t kTypesFile[] = L"Plugins/KesmicData/kesmic_ac.xml";

bool IsNameChar(wchar_t c)
{
    return c == L'_' || QChar(c).isLetterOrNumber();
}

std::wstring Trimmed(const std::wstring &text)
{
    return QString::fromStdWString(text).trimmed().toStdWString();
}

} // namespace

// --- the return-type table ----------------------------------------------------------

void CKesmicFuncTypesLoader::Load(SDK::IApplication *app)
{
    LoadFile(app, kTypesFile);
}

void CKesmicFuncTypesLoader::LoadFile(SDK::IApplication *app, const std::wstring &path)
{
    // Passes this as the receiver of the elements, so the entries arrive through StartElement.
    DynHelp::ReadXmlDataFile(app, path, this, false);
}

void CKesmicFuncTypesLoader::StartElement(const XML::SXmlElement &element)
{
    if (element.name != L"func")
        return;
    // One class has many functions, so entries are stored per class with a pair of function name
    // and return type.
    m_types.emplace(element.GetAttr(L"class"),
                    std::make_pair(element.GetAttr(L"name"), element.GetAttr(L"ret")));
}

std::wstring CKesmicFuncTypesLoader::GetReturnType(const std::wstring &className,
                                                   const std::wstring &function) const
{
    // Walks the entries of the class and returns the first whose function name is equal. Both
    // names are compared exactly, case included; an unknown pair gives an empty type.
    const auto range = m_types.equal_range(className);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.first == function)
            return it->second.second;
    }
    return std::wstring();
}

// Finds the first "::" and widens to the name on either side. In " JFactory::getUser()" it stands
// at 9, classStart moves back to 1 and functionEnd runs from 11 to 18, the bracket, so the lookup
// is for "JFactory" and "getUser".
std::wstring CKesmicFuncTypesLoader::GetExpressionType(const std::wstring &expression) const
{
    const std::size_t scope = expression.find(L"::");
    // With "::" at position 0 there is no class name in front of it to look up.
    if (scope == std::wstring::npos || scope == 0)
        return std::wstring();
    std::size_t classStart = scope;
    while (classStart > 0 && IsNameChar(expression[classStart - 1]))
        --classStart;
    std::size_t functionEnd = scope + 2;
    while (functionEnd < expression.size() && IsNameChar(expression[functionEnd]))
        ++functionEnd;
    return GetReturnType(expression.substr(classStart, scope - classStart),
                         expression.substr(scope + 2, functionEnd - scope - 2));
}

// --- the semantic parser ------------------------------------------------------------

CKesmicSemanticParser::CKesmicSemanticParser(
    IRegionKinds *kinds,
    const boost::shared_ptr<const CKesmicFuncTypesLoader> &types,
    const boost::shared_ptr<SyntaxParser::ISemanticParserBase> &phpParser)
    : CStateRegionHandlerBase(L"CKesmicSemanticParser")
    , m_pKinds(kinds)
    , m_pTypes(types)
    , m_phpParser(phpParser)
{}

void CKesmicSemanticParser::BeginPass()
{
    // The state is reset as well, so that a statement left unfinished at the end of one pass
    // cannot run on into the next.
    m_typed.clear();
    m_state = EState::Variable;
}

bool CKesmicSemanticParser::Is(const SyntaxParser::SRegion &region, int role) const
{
    // Without region kinds the answer is false for each region, so the machine stays in its first
    // state.
    return m_pKinds && region.m_pKind
           && m_pKinds->IsRole(region.m_pKind, IRegionKinds::EPhpRole(role));
}

int CKesmicSemanticParser::OnRegion(const SyntaxParser::SRegion &region)
{
    // A variable's "$" and name are one region to the machine, its text with the "$", at
    // the name where the symbol tree has it.
    JoinVariables(region, m_pKinds, [this](const SyntaxParser::SRegion &joined, const CTextPoint &textStart) {
        Step(joined, textStart);
    });
    return 0;
}

void CKesmicSemanticParser::Step(const SyntaxParser::SRegion &region, const CTextPoint &textStart)
{
    switch (m_state) {
    case EState::Variable:
        if (Is(region, IRegionKinds::PhpVariableName)) {
            // The text starts at the "$", but the position kept is the start of the name: for
            // "$user" the variable is "$user" and the position is that of the "u".
            m_sVariable = Trimmed(Text(textStart, region.m_ptEnd));
            m_variableStart = region.m_ptStart;
            m_state = EState::Assignment;
        }
        break;
    case EState::Assignment:
        if (Is(region, IRegionKinds::PhpAssignment)) {
            m_assignmentEnd = region.m_ptEnd;
            m_state = EState::Expression;
        } else {
            // The variable was merely used, not assigned, so it is dropped and the search starts
            // afresh.
            m_state = EState::Variable;
        }
        break;
    case EState::Expression:
        // Other regions are passed over, because the expression is read as plain text from the end
        // of the assignment sign to the start of the statement end.
        if (Is(region, IRegionKinds::PhpStatementEnd)) {
            const std::wstring type
                = m_pTypes ? m_pTypes->GetExpressionType(Text(m_assignmentEnd, region.m_ptStart))
                           : std::wstring();
            // An expression without a listed call leaves no record, so the variable's type is not
            // touched.
            if (!type.empty())
                m_typed.push_back(STypedVariable{m_sVariable, type, m_variableStart});
            m_state = EState::Variable;
        }
        break;
    }
}

void CKesmicSemanticParser::End()
{
    // The PHP parser is held weakly and may be gone by now; the lock keeps it alive while its tree
    // is being changed.
    const boost::shared_ptr<SyntaxParser::ISemanticParserBase> phpParser = m_phpParser.lock();
    if (!phpParser || !m_pKinds)
        return;
    SyntaxParser::CSymbolRecordTree *tree = phpParser->GetSymbolTree();
    if (!tree)
        return;
    const SyntaxParser::ISynRegion *variableKind
        = m_pKinds->GetPhpRole(IRegionKinds::PhpVariableName);
    // Position, name and kind together tell which symbol is meant, so the position stored in Step
    // has to be the one the tree uses.
    for (const STypedVariable &typed : m_typed)
        PluginLib::SetVariableType(*tree, typed.position, typed.variable, typed.type, variableKind);
}

} // namespace Kesmic
} // namespace TE
