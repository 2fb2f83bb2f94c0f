#pragma once
// Follows the parser's whole passes over a PHP document and finds the calls that hand
// values to the engine object "$savvo": assign, assign_by_ref and register_object with a
// string and a variable ($savvo->assign('title', $pageTitle)), register_function and
// register_block with two strings. A pass collects the document's names in two maps of
// its own (the first value of a name wins); at its start the names the document gave
// last time leave the plug-in's store, at its end the new ones join it. A document
// closed leaves its names in the store.

#include "SavvoAssigns.h"

#include "PluginLib/Framework/StateRegionHandlerBase.h"

namespace TE {
namespace SyntaxParser {
class IRegionKinds;
class ISynRegion;
} // namespace SyntaxParser

namespace Savvo {

class CSavvoAssignsParser final : public PluginLib::CStateRegionHandlerBase
{
public:
    // kinds: the parser's PHP region kinds; store: the plug-in's (both outlive the scanner).
    CSavvoAssignsParser(SSavvoAssigns *store, SyntaxParser::IRegionKinds *kinds);
    ~CSavvoAssignsParser() override;

    void End() override;
    int OnRegion(const SyntaxParser::SRegion &region) override;

    static std::wstring Name() { return L"CSavvoAssignsParser"; }

    // What the last whole pass found.
    const SavvoNames &GetAssigned() const { return m_assigned; }
    const SavvoNames &GetRegistered() const { return m_registered; }

protected:
    void BeginPass() override;

private:
    enum EKind { VariableName, VariablePrefix, Identifier, BareName, OpenParen, StringOpen, StringText, StringClose,
                 Comma, ObjectOperator, KindCount };
    bool Is(const SyntaxParser::SRegion &region, EKind kind) const { return region.m_pKind == m_aKinds[kind]; }
    std::wstring Trimmed(const SyntaxParser::SRegion &region) const;

    int m_nValid = 10;
    SavvoNames m_assigned;
    SavvoNames m_registered;
    std::wstring m_sName;
    int m_nState = 0;
    int m_nNameTaken = 0;
    SSavvoAssigns *m_pStore;
    SyntaxParser::ISynRegion *m_aKinds[KindCount] = {};
};

} // namespace Savvo
} // namespace TE
