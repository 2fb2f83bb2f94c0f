#pragma once
// Follows the parser's whole passes over a PHP document of a Morwen project and finds
// what the facade store needs: facade classes with the service their getFacadeAccessor
// returns, and service bindings from bind and singleton calls and from the alias table
// of registerCoreContainerAliases. Each whole pass starts from empty maps; at its end
// the facades join the store and the document's bindings replace those it gave last
// time (none found: none kept).

#include "MorwenFacadeStore.h"

#include "PluginLib/Framework/StateRegionHandlerBase.h"

namespace TE {
namespace SyntaxParser {
class IRegionKinds;
class ISynRegion;
} // namespace SyntaxParser

namespace Morwen {

class CMorwenSemanticParser final : public PluginLib::CStateRegionHandlerBase
{
public:
    // kinds: the parser's PHP region kinds; store: the plug-in's (both outlive it).
    CMorwenSemanticParser(SyntaxParser::IRegionKinds *kinds, SMorwenFacadeStore *store);
    ~CMorwenSemanticParser() override;

    static std::wstring Name() { return L"CMorwenSemanticParser"; }

    // As a region handler it answers the plug-in's name.
    std::wstring GetName() override { return L"CMorwenComponent"; }
    void End() override;
    int OnRegion(const SyntaxParser::SRegion &region) override;

    // What the last whole pass found.
    const MorwenFacades &GetFacades() const { return m_facades; }
    const MorwenBindings &GetBindings() const { return m_bindings; }
    // The file the bindings are kept under: the document's path.
    std::wstring GetPath() const;

    int m_nAlive = 10;

protected:
    void BeginPass() override;

private:
    enum EKind {
        ClassName,
        FunctionName,
        CallName,
        String,
        End_,
        Comma,
        Open,
        Close,
        Arrow,
        KindCount
    };
    bool Is(const SyntaxParser::SRegion &region, EKind kind) const;

    SyntaxParser::IRegionKinds *m_pKinds;
    SMorwenFacadeStore *m_pStore;
    std::wstring m_sClass;
    std::wstring m_sService;
    std::wstring m_sAliasKey;
    Base::CTextPoint m_separatorEnd;
    MorwenFacades m_facades;
    MorwenBindings m_bindings;
    int m_nState = 0;
    bool m_bPassed = false;
};

// A binding's class as written after the service name's comma: trimmed, a string's
// quotes and a trailing "::class" taken off, a quoted "\\" read as one backslash.
std::wstring BoundClassText(const std::wstring &written);

} // namespace Morwen
} // namespace TE
