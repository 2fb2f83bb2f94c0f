#pragma once
// Twig completion in a document: one handler per parsed Twig document serves the
// positions inside Twig code ("{{ ... }}", "{% ... %}") and asks three context handlers
// in turn: right after a "|" (or in the word typed after one) the filters alone;
// elsewhere the variables the project declares for the file being edited, then the
// keywords, then the built-in functions. Typing "|" opens the list.

#include "TwigTemplateVars.h"

#include "PluginLib/Framework/ForwardingACHandler.h"

#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Twig {

class CTwigComponent;
class CTwigKeywordLists;
class CTwigSemanticParser;

class CTwigACHandler
{
public:
    virtual ~CTwigACHandler() = default;
    virtual bool IsMyContext(int column, int line) = 0;
    virtual void FillItems(SyntaxParser::ACItems &items) = 0;
    // No handler after this one is asked.
    virtual bool IsFinal() = 0;
};

// Right after a "|", or with the caret at the end of a word typed right after one.
class CTwigFilterACHandler final : public CTwigACHandler
{
public:
    CTwigFilterACHandler(const CTwigKeywordLists *lists, SDK::IApplication *app)
        : m_pLists(lists)
        , m_pApp(app)
    {}
    bool IsMyContext(int column, int line) override;
    void FillItems(SyntaxParser::ACItems &items) override;
    bool IsFinal() override { return true; }

private:
    const CTwigKeywordLists *m_pLists;
    SDK::IApplication *m_pApp;
};

// The variables the project declares for the active document's file name.
class CTwigTemplateVarsACHandler final : public CTwigACHandler
{
public:
    CTwigTemplateVarsACHandler(const CTwigKeywordLists *lists, SDK::IApplication *app, const CTwigTemplateVars *store,
                               CTwigComponent *component)
        : m_pLists(lists)
        , m_pApp(app)
        , m_pStore(store)
        , m_pComponent(component)
    {}
    bool IsMyContext(int column, int line) override;
    void FillItems(SyntaxParser::ACItems &items) override;
    bool IsFinal() override { return false; }

private:
    const CTwigKeywordLists *m_pLists;
    SDK::IApplication *m_pApp;
    const CTwigTemplateVars *m_pStore;
    CTwigComponent *m_pComponent;
    TwigVarMap m_vars;
};

class CTwigBaseACHandler final : public CTwigACHandler
{
public:
    explicit CTwigBaseACHandler(const CTwigKeywordLists *lists)
        : m_pLists(lists)
    {}
    bool IsMyContext(int, int) override { return true; }
    void FillItems(SyntaxParser::ACItems &items) override;
    bool IsFinal() override { return false; }

private:
    const CTwigKeywordLists *m_pLists;
};

// The document's completion handler ("CTwigSemanticACHandler").
class CTwigSemanticACHandler final : public PluginLib::CForwardingACHandler
{
public:
    CTwigSemanticACHandler(const CTwigTemplateVars *store,
                           const CTwigKeywordLists *lists,
                           const boost::shared_ptr<CTwigSemanticParser> &semantic,
                           SDK::IApplication *app,
                           CTwigComponent *component);
    ~CTwigSemanticACHandler() override;

    bool IsTriggerChar(const wchar_t *c) override;
    // Inside a Twig code area.
    bool FillItems(int column, int line) override;
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    void GetItemsFor(SyntaxParser::ACItems &, int, int, const SyntaxParser::ACItemPtr &) override {}
    std::wstring GetName() override { return L"CTwigSemanticACHandler"; }

    int m_nAlive = 10;

private:
    std::vector<std::unique_ptr<CTwigACHandler>> m_aHandlers;
    boost::shared_ptr<CTwigSemanticParser> m_pSemantic;
};

} // namespace Twig
} // namespace TE
