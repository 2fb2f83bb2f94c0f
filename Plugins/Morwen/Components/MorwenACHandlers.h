#pragma once
// Completion of a Morwen project: after "Name::" the members of the classes the facade
// Name stands for, after "Name@" the members of the class Name (a controller action),
// and in Blade templates the directives after "@", the template's variables after "$"
// and facade members after "::". The handlers decide the context and which names or
// classes to list; the items, icons and members come from the parser component.

#include "MorwenFacadeStore.h"

#include "Interface/IParserComponent.h"
#include "PluginLib/Framework/ForwardingACHandler.h"
#include "PluginLib/PhpACBackParser.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IPlugin;
} // namespace SDK
namespace SyntaxParser {
class IReader;
class CBackSimpleReader;
} // namespace SyntaxParser

namespace Morwen {

class CBladeSemanticParser;

// "Name::" or "Name::par" at the caret, Name a facade the store knows.
class CMorwenFacadeCompleter
{
public:
    CMorwenFacadeCompleter(SDK::IApplication *app,
                           SMorwenFacadeStore *store,
                           const boost::shared_ptr<SyntaxParser::IReader> &reader);
    bool Applies(int column, int line);
    void Fill(SyntaxParser::ACItems &items);
    // The classes the last Applies found.
    const std::vector<std::wstring> &GetClasses() const { return m_aClasses; }

private:
    SDK::IApplication *m_pApp;
    boost::shared_ptr<SyntaxParser::CBackSimpleReader> m_pBack;
    boost::shared_ptr<SyntaxParser::IReader> m_pReader;
    SyntaxParser::CPhpACBackParser m_parser;
    SMorwenFacadeStore *m_pStore;
    std::vector<std::wstring> m_aClasses;
};

// "Name@" or "Name@par" at the caret: the class Name.
class CMorwenActionCompleter
{
public:
    CMorwenActionCompleter(SDK::IApplication *app,
                           const boost::shared_ptr<SyntaxParser::IReader> &reader);
    bool Applies(int column, int line);
    void Fill(SyntaxParser::ACItems &items);
    const std::wstring &GetClass() const { return m_sClass; }

private:
    SDK::IApplication *m_pApp;
    boost::shared_ptr<SyntaxParser::IReader> m_pReader;
    std::wstring m_sClass;
};

// In a Blade template: "@word" lists the directives, "$word" the template's variables
// (each with its "$").
class CBladeWordCompleter
{
public:
    enum EMode { Keywords = 0, Variables = 1, None = 2 };

    CBladeWordCompleter(SDK::IApplication *app,
                        const boost::shared_ptr<SyntaxParser::IReader> &reader,
                        const std::vector<std::wstring> *keywords,
                        SyntaxParser::IGRDocument *document,
                        SDK::IPlugin *component);
    bool Applies(int column, int line);
    void Fill(SyntaxParser::ACItems &items);
    EMode GetMode() const { return m_nMode; }

private:
    EMode m_nMode = None;
    SDK::IApplication *m_pApp;
    boost::shared_ptr<SyntaxParser::IReader> m_pReader;
    const std::vector<std::wstring> *m_pKeywords;
    // The template's semantic parser is the document's component (asked when needed:
    // the Blade pieces may join the document after the handler).
    SyntaxParser::IGRDocument *m_pDocument;
    SDK::IPlugin *m_pComponent;
};

// Answers the parser's language query for one Blade document: "PHP" written inside
// Blade code counts as Blade's, so the parser leaves its own PHP items out there. While
// another document is the one being edited, it answers false.
class CBladeLanguageResponder
{
public:
    CBladeLanguageResponder(SDK::IApplication *app, SyntaxParser::IGRDocument *document);
    bool OnLanguageQuery(const std::wstring &language, const Base::CTextPoint &pos) const;

private:
    SDK::IApplication *m_pApp;
    SyntaxParser::IGRDocument *m_pDocument;
    boost::signals2::scoped_connection m_connection;
};

// The completion handler of a PHP document of a Morwen project.
class CMorwenACHandler final : public PluginLib::CForwardingACHandler
{
public:
    CMorwenACHandler(SDK::IApplication *app,
                     SMorwenFacadeStore *store,
                     SyntaxParser::IGRDocument *document);
    ~CMorwenACHandler() override { m_nAlive = 100; }

    static std::wstring Name() { return L"CMorwenACHandler"; }

    bool IsTriggerChar(const wchar_t *c) override;
    bool FillItems(int, int) override { return true; }
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    std::wstring GetName() override { return Name(); }

    int m_nAlive = 10;

private:
    CMorwenFacadeCompleter m_facades;
    CMorwenActionCompleter m_actions;
};

// The completion handler of a Blade template.
class CBladeACHandler final : public PluginLib::CForwardingACHandler
{
public:
    CBladeACHandler(SDK::IApplication *app,
                    SyntaxParser::IGRDocument *document,
                    const std::vector<std::wstring> *keywords,
                    SMorwenFacadeStore *store,
                    SDK::IPlugin *component);
    ~CBladeACHandler() override { m_nAlive = 100; }

    static std::wstring Name() { return L"CBladeACHandler"; }

    bool IsTriggerChar(const wchar_t *c) override;
    bool FillItems(int, int) override { return true; }
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    std::wstring GetName() override { return Name(); }

    const CBladeLanguageResponder &GetResponder() const { return m_responder; }

    int m_nAlive = 10;

private:
    CBladeWordCompleter m_words;
    CBladeLanguageResponder m_responder;
    CMorwenFacadeCompleter m_facades;
};

} // namespace Morwen
} // namespace TE
