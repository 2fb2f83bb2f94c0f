#pragma once
// Savvo completion in a template: one handler per parsed document decides which of five
// kinds of completion applies at the caret and lets that one fill the list.
//
// The tests, in the order asked (the first that answers fills the list alone):
// - function names: the caret in a function name, or after "{" and blanks on its line;
// - modifiers: the caret in a modifier, or right after "|";
// - object members: a chain of names before the caret joined by "->" (the members of the
//   class behind an assigned object) or by "." (the special variable's tree);
// - variables: the caret in a variable, a parameter value or a tag without its function
//   name, or right after "$" or "#";
// - parameters: the caret in a parameter name or a function tag (the parameters of
//   every function tag around it).

#include "SavvoSemanticParser.h"

#include "PluginLib/Framework/ForwardingACHandler.h"

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
namespace SyntaxParser {
class IReader;
class CBackSimpleReader;
} // namespace SyntaxParser

namespace Savvo {

class CSavvoACItemsCreator;
class CSavvoRegionSet;

using SavvoSymbolPath = std::vector<SSavvoSymbol>;

// The names before the caret that the separator joins, nearest first, read backwards:
// the word at the caret (letters, digits, "_" and wordExtras) is skipped; each name is
// letters, digits, "_" and nameExtras; blanks may stand between a separator and its
// name. A name that runs into the start of the text is dropped.
class CSavvoACBackParser
{
public:
    std::vector<std::wstring> Parse(const boost::shared_ptr<SyntaxParser::IReader> &reader,
                                    const std::wstring &separator,
                                    const std::wstring &wordExtras,
                                    const std::wstring &nameExtras) const;
};

class ISavvoACHandlerBase
{
public:
    virtual ~ISavvoACHandlerBase() = default;
    virtual bool IsMyContext(const SavvoSymbolPath &path, int column, int line) = 0;
    virtual void Fill(SyntaxParser::ACItems &items, const SavvoSymbolPath &path) = 0;
};

using SavvoACHandlerPtr = boost::shared_ptr<ISavvoACHandlerBase>;

// A context told by the tag symbols around the caret and the text before it.
class CSavvoContextACHandler : public ISavvoACHandlerBase
{
public:
    CSavvoContextACHandler(SDK::IApplication *app, CSavvoACItemsCreator *items, CSavvoRegionSet &regions)
        : m_pApp(app)
        , m_pItems(items)
        , m_regions(regions)
    {}

protected:
    SDK::IApplication *m_pApp;
    CSavvoACItemsCreator *m_pItems;
    CSavvoRegionSet &m_regions;
};

class CSavvoFunctionACHandler final : public CSavvoContextACHandler
{
public:
    using CSavvoContextACHandler::CSavvoContextACHandler;
    bool IsMyContext(const SavvoSymbolPath &path, int column, int line) override;
    void Fill(SyntaxParser::ACItems &items, const SavvoSymbolPath &path) override;
};

class CSavvoModifierACHandler final : public CSavvoContextACHandler
{
public:
    using CSavvoContextACHandler::CSavvoContextACHandler;
    bool IsMyContext(const SavvoSymbolPath &path, int column, int line) override;
    void Fill(SyntaxParser::ACItems &items, const SavvoSymbolPath &path) override;
};

class CSavvoObjectsACHandler final : public ISavvoACHandlerBase
{
public:
    CSavvoObjectsACHandler(SDK::IApplication *app, CSavvoACItemsCreator *items);
    bool IsMyContext(const SavvoSymbolPath &path, int column, int line) override;
    void Fill(SyntaxParser::ACItems &items, const SavvoSymbolPath &path) override;

    // The chain and the kind of separator of the last IsMyContext.
    const std::vector<std::wstring> &GetChain() const { return m_aChain; }
    bool IsDotChain() const { return m_nDot != 0; }

private:
    SDK::IApplication *m_pApp;
    CSavvoACItemsCreator *m_pItems;
    CSavvoACBackParser m_parser;
    std::vector<std::wstring> m_aChain;
    boost::shared_ptr<SyntaxParser::CBackSimpleReader> m_pReader;
    int m_nDot = 0;
};

class CSavvoVariableACHandler final : public CSavvoContextACHandler
{
public:
    using CSavvoContextACHandler::CSavvoContextACHandler;
    bool IsMyContext(const SavvoSymbolPath &path, int column, int line) override;
    void Fill(SyntaxParser::ACItems &items, const SavvoSymbolPath &path) override;
};

// Reads no text: the symbols alone tell.
class CSavvoParameterACHandler final : public CSavvoContextACHandler
{
public:
    CSavvoParameterACHandler(CSavvoACItemsCreator *items, CSavvoRegionSet &regions)
        : CSavvoContextACHandler(nullptr, items, regions)
    {}
    bool IsMyContext(const SavvoSymbolPath &path, int column, int line) override;
    void Fill(SyntaxParser::ACItems &items, const SavvoSymbolPath &path) override;
};

// The document's completion handler ("CSavvoSemanticACHandler").
class CSavvoSemanticACHandler final : public PluginLib::CForwardingACHandler
{
public:
    CSavvoSemanticACHandler(CSavvoACItemsCreator *items,
                            const boost::shared_ptr<CSavvoSemanticParser> &semantic,
                            CSavvoRegionSet &regions,
                            SDK::IApplication *app);
    ~CSavvoSemanticACHandler() override { m_nAlive = 100; }

    bool IsTriggerChar(const wchar_t *c) override;
    bool FillItems(int, int) override { return true; }
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    void GetItemsFor(SyntaxParser::ACItems &, int, int, const SyntaxParser::ACItemPtr &) override {}
    std::wstring GetName() override { return L"CSavvoSemanticACHandler"; }

    // The tag symbols around the position, outermost first.
    SavvoSymbolPath SymbolPath(int column, int line) const;
    // The handler that answers at the position (0 function ... 4 parameter), -1 none.
    int ContextAt(int column, int line);

    int m_nAlive = 10;

private:
    CSavvoACItemsCreator *m_pItems;
    std::vector<SavvoACHandlerPtr> m_aHandlers;
    boost::shared_ptr<CSavvoSemanticParser> m_pSemantic;
};

} // namespace Savvo
} // namespace TE
