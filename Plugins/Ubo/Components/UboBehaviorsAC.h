#pragma once
// Behaviors in PHP completion: after "->" the behaviors of the object before the arrow
// ("$this" inside a class: the class's; a variable: those attached to a variable of that
// text) and the members of each behavior's class; and, whenever the parser lists the
// members of a class, that class's behaviors after them.

#include "UboStores.h"

#include "Interface/IACManager.h"
#include "PluginLib/Framework/ForwardingACHandler.h"

#include <boost/signals2/connection.hpp>

#include <set>
#include <string>

namespace TE {
namespace SDK {
class IApplication;
class IMainFrame;
} // namespace SDK
namespace SyntaxParser {
class IGRDocument;
class IReader;
class IRegionKinds;
} // namespace SyntaxParser

namespace Ubo {

// The items of behaviors: each behavior's name with the plug-in's icon, then its class's
// members. A class whose members are being listed is not listed again inside itself, so
// a behavior of its own class (or a cycle of them) ends.
class CUboBehaviorItems
{
public:
    explicit CUboBehaviorItems(SDK::IApplication *app);
    void Append(SyntaxParser::ACItems &items, const UboBehaviors &behaviors);

private:
    SDK::IApplication *m_pApp;
    SyntaxParser::IItemMaker *m_pMaker;
    SyntaxParser::IClassMemberProvider *m_pMembers;
};

class CUboBehaviorsAC : public PluginLib::CForwardingACHandler
{
public:
    CUboBehaviorsAC(CUboBehaviorsStore *store, SyntaxParser::IGRDocument *document, SDK::IApplication *app);

    bool IsTriggerChar(const wchar_t *c) override { return c && *c == L'>'; }
    bool FillItems(int column, int line) override;
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    std::wstring GetName() override { return L"CUboBehaviorsAC"; }

    const UboBehaviors &Found() const { return m_found; }

private:
    CUboBehaviorsStore *m_pStore;
    SyntaxParser::IGRDocument *m_pDocument;
    SDK::IApplication *m_pApp;
    SyntaxParser::IRegionKinds *m_pKinds;
    boost::shared_ptr<SyntaxParser::IReader> m_pReader;
    UboBehaviors m_found;
};

// Adds a class's declared behaviors to the parser's member lists of that class.
class CUboACClassCollectorHandler
{
public:
    // Connects to the member lists once the main frame exists.
    void Init(SDK::IApplication *app, CUboBehaviorsStore *store);
    void OnMainFrameCreated(SDK::IMainFrame *frame);
    void OnCollectMembers(SyntaxParser::ACItems &items, const std::wstring &className);

private:
    SDK::IApplication *m_pApp = nullptr;
    CUboBehaviorsStore *m_pStore = nullptr;
    // The classes whose behaviors are being added now (a behavior's class lists its
    // members through the same request).
    std::set<std::wstring> m_collecting;
    boost::signals2::scoped_connection m_frame;
    boost::signals2::scoped_connection m_members;
};

} // namespace Ubo
} // namespace TE
