/*
 * Recognises calls on the engine object with a state machine that is fed one region at a time.
 * BeginPass withdraws the document's former names from the store, OnRegion collects the new ones
 * in the scanner's own maps, and End merges those into the store. States 0 to 2 find the object,
 * the operator and the method; 3 to 5 then read an assignment, 6 to 8 a registration.
 */
#include "SavvoAssignsParser.h"

#include "Interface/IStatesRegistry.h"
#include "Lib/GRBase/SRegion.h"

namespace TE {
namespace Savvo {

using SyntaxParser::IRegionKinds;
using SyntaxParser::SRegion;

CSavvoAssignsParser::CSavvoAssignsParser(SSavvoAssigns *store, IRegionKinds *kinds)
    : CStateRegionHandlerBase(Name())
    , m_pStore(store)
{
    // Without kinds the table stays all null. OnRegion drops regions of null kind first, so none
    // can match a null entry.
    if (!kinds)
        return;
    m_aKinds[VariableName] = kinds->GetPhpRole(IRegionKinds::PhpVariableName);
    m_aKinds[VariablePrefix] = kinds->GetPhpRole(IRegionKinds::PhpVariablePrefix);
    // The method's name: a name right before its "(", or a bare member name.
    m_aKinds[Identifier] = kinds->GetPhpRole(IRegionKinds::PhpCalledFunctionName);
    m_aKinds[BareName] = kinds->GetPhpRole(IRegionKinds::PhpBareName);
    m_aKinds[OpenParen] = kinds->GetPhpRole(IRegionKinds::PhpOpenBracket);
    m_aKinds[StringOpen] = kinds->GetPhpRole(IRegionKinds::PhpOpenQuote);
    m_aKinds[StringText] = kinds->GetPhpRole(IRegionKinds::PhpString);
    m_aKinds[StringClose] = kinds->GetPhpRole(IRegionKinds::PhpCloseQuote);
    m_aKinds[Comma] = kinds->GetPhpRole(IRegionKinds::PhpComma);
    m_aKinds[ObjectOperator] = kinds->GetPhpRole(IRegionKinds::PhpObjectOperator);
}

CSavvoAssignsParser::~CSavvoAssignsParser()
{
    m_nValid = 100;
}

void CSavvoAssignsParser::BeginPass()
{
    if (m_pStore) {
        // The old maps say what to withdraw, so this must come before they are cleared.
        m_pStore->RemoveRegistered(m_registered);
        m_pStore->RemoveAssigned(m_assigned);
    }
    m_registered.clear();
    m_assigned.clear();
    m_nState = 0;
    m_nNameTaken = 0;
}

void CSavvoAssignsParser::End()
{
    // Also after a pass the scanner left alone: the maps still hold the last whole one.
    if (!m_pStore)
        return;
    // Merging the same names a second time adds only those the store has lost since.
    m_pStore->MergeRegistered(m_registered);
    m_pStore->MergeAssigned(m_assigned);
}

std::wstring CSavvoAssignsParser::Trimmed(const SRegion &region) const
{
    return TrimmedTextOf(region);
}

int CSavvoAssignsParser::OnRegion(const SRegion &region)
{
    // Text that no region kind takes is no part of a call.
    if (!region.m_pKind)
        return 0;
    // For $savvo->assign('title', $pageTitle) the state goes 1 at savvo, 2 at the operator, 3 at
    // assign, 4 at the bracket, 5 at the comma, and back to 0 once title -> pageTitle is recorded.
    // A region that does not fit drops the call.
    switch (m_nState) {
    case 0:
        if (Is(region, VariableName) && TextOf(region) == L"savvo")
            m_nState = 1;
        break;
    case 1:
        m_nState = Is(region, ObjectOperator) ? 2 : 0;
        break;
    case 2:
        m_nState = 0;
        m_nNameTaken = 0;
        if (Is(region, Identifier) || Is(region, BareName)) {
            const std::wstring method = Trimmed(region);
            if (method == L"assign" || method == L"assign_by_ref" || method == L"register_object")
                m_nState = 3;
            else if (method == L"register_block" || method == L"register_function")
                m_nState = 6;
        }
        break;
    case 3:
    case 6:
        m_nState = Is(region, OpenParen) ? m_nState + 1 : 0;
        break;
    case 4:
    case 7:
        // Before the name only an opening quote may come, so an empty string, whose closing quote
        // follows at once, drops the call. After the name only the closing quote and the comma are
        // accepted, so a concatenated name is dropped too.
        if (!m_nNameTaken) {
            if (Is(region, StringText)) {
                m_sName = Trimmed(region);
                m_nNameTaken = 1;
            } else if (!Is(region, StringOpen)) {
                m_nState = 0;
            }
        } else if (Is(region, Comma)) {
            ++m_nState;
        } else if (!Is(region, StringClose)) {
            m_nState = 0;
        }
        break;
    case 5:
        // Only the prefix may precede the variable; a literal value ends the call with nothing
        // recorded.
        if (Is(region, VariableName)) {
            m_assigned.emplace(m_sName, Trimmed(region));
            m_nState = 0;
        } else if (!Is(region, VariablePrefix)) {
            m_nState = 0;
        }
        break;
    case 8:
        if (Is(region, StringText)) {
            m_registered.emplace(m_sName, Trimmed(region));
            m_nState = 0;
        } else if (!Is(region, StringOpen)) {
            m_nState = 0;
        }
        break;
    default:
        m_nState = 0;
        break;
    }
    return 0;
}

} // namespace Savvo
} // namespace TE
