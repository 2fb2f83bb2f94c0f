#pragma once
// The one source of Savvo completion items: the engine's vocabulary read once from
// "Plugins/SavvoData/savvoac.xml" (functions with their parameters, modifiers, the tree
// of members of the special variable savvo), the names the project's PHP code assigns
// and registers (SSavvoAssigns), and the PHP symbols the parser keeps for the project.
//
// Data file elements (anywhere below the root; others are ignored):
//   <function name="..."> the current function; a name read again keeps its list
//   <param name="...">    a parameter of the current function
//   <mod name="...">      a modifier
//   <savvo>               the special variable: its savvovar elements are its members
//   <savvovar name="..."> a member of the enclosing savvo or savvovar element
// A param before any function, or a savvovar outside savvo, is ignored. A file that is
// not well-formed keeps what was read before the fault and leaves a trace line.

#include "PluginLib/Framework/DeferredData.h"
#include "PluginLib/XmlSaxParser.h"

#include "Interface/IACManager.h"

#include <list>
#include <map>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IPlugin;
} // namespace SDK
namespace SyntaxParser {
class ISymbolTable;
class IRegionKinds;
} // namespace SyntaxParser

namespace Savvo {

struct SSavvoAssigns;
struct SSavvoSymbol;

class CSavvoACItemsCreator final : public XML::IXmlElementHandler
{
public:
    // The data file below the application folder.
    static constexpr const wchar_t *kDataFile = L"Plugins/SavvoData/savvoac.xml";

    CSavvoACItemsCreator(SSavvoAssigns *store, SDK::IApplication *app, SDK::IPlugin *component);
    // Reads another data file (the tests); what was read before stays.
    void ReadFile(const std::wstring &path);

    void StartElement(const XML::SXmlElement &element) override;
    void EndElement(const XML::SXmlElement &element) override;

    // The project's savvo_function_x as x, the data file's functions, then the names the
    // project registers.
    void FillFunctions(SyntaxParser::ACItems &items);
    void FillModifiers(SyntaxParser::ACItems &items);
    // The data file's parameters of the function the tag symbol names.
    void FillParams(SyntaxParser::ACItems &items, const SSavvoSymbol &function);
    // "savvo", then every assigned template variable.
    void FillVariables(SyntaxParser::ACItems &items);
    // The members of the class of the PHP variable assigned to the template variable.
    void FillObjectMembers(SyntaxParser::ACItems &items, const std::wstring &name);
    // Properties and methods of the PHP class of that name.
    void FillClassMembers(SyntaxParser::ACItems &items, const std::wstring &className);
    // The members of the special variable below the chain (nearest name first, "savvo"
    // last); a name not found stops the walk where it is.
    void FillSavvoVars(SyntaxParser::ACItems &items, const std::vector<std::wstring> &chain);

    const std::vector<std::wstring> &GetModifiers() const
    {
        m_data.Ensure();
        return m_aModifiers;
    }
    const std::map<std::wstring, std::vector<std::wstring>> &GetFunctions() const
    {
        m_data.Ensure();
        return m_functions;
    }

    int m_nAlive = 10;

private:
    struct SVarNode
    {
        std::wstring text;
        std::list<SVarNode> children;
    };

    QIcon Icon() const;
    SyntaxParser::ISymbolTable *Table() const;
    SyntaxParser::IRegionKinds *Kinds() const;

    SDK::IApplication *m_pApp;
    SSavvoAssigns *m_pStore;
    std::vector<std::wstring> m_aModifiers;
    std::map<std::wstring, std::vector<std::wstring>> m_functions;
    std::map<std::wstring, std::vector<std::wstring>>::iterator m_currentFunction;
    std::list<SVarNode> m_vars;
    // Null for a savvovar that found no place (its end pops it all the same).
    std::vector<SVarNode *> m_aParents;
    SDK::IPlugin *m_pComponent;
    // The data file, read after the main window shows or at the first use before that.
    mutable PluginLib::CDeferredData m_data;
};

} // namespace Savvo
} // namespace TE
