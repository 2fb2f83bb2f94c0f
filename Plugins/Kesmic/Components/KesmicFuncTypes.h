#pragma once
// Variables typed from factory calls. The table of the framework's static factory
// functions (class, function -> the class of what it returns) is read once from
// Plugins/KesmicData/kesmic_ac.xml; the semantic parser of a PHP document spots, during
// a whole pass, statements "$v = ... Class::function(...) ...;" and at the pass's end
// writes the returned class as the type name of the matching variable symbols, so that
// "$v->" lists that class's members.

#include "Interface/ISemanticParser.h"
#include "Lib/Exceptions.h"
#include "PluginLib/Framework/StateRegionHandlerBase.h"
#include "PluginLib/XmlSaxParser.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
namespace SyntaxParser {
class IGRDocument;
class IRegionKinds;
} // namespace SyntaxParser

namespace Kesmic {

class CKesmicFuncTypesLoader : public XML::IXmlElementHandler, public Base::IBase
{
public:
    // Reads the application's Plugins/KesmicData/kesmic_ac.xml. A file that cannot be
    // opened leaves the table empty; a malformed one keeps the entries before the fault.
    // Neither says anything.
    void Load(SDK::IApplication *app);
    // The same for a file at a full path.
    void LoadFile(SDK::IApplication *app, const std::wstring &path);

    // The return class of the class's function: the first entry of the file with both
    // names exactly so; empty when there is none.
    std::wstring GetReturnType(const std::wstring &className, const std::wstring &function) const;
    // The return class of the call around the first "::" of an expression: the name
    // before it and the name after it (letters, digits and "_"). Empty when there is no
    // "::", it opens the text, or the table does not know the call.
    std::wstring GetExpressionType(const std::wstring &expression) const;

    void StartElement(const XML::SXmlElement &element) override;
    void EndElement(const XML::SXmlElement &) override {}

private:
    // Class -> (function, return class), in file order.
    std::multimap<std::wstring, std::pair<std::wstring, std::wstring>> m_types;
};

class CKesmicSemanticParser : public PluginLib::CStateRegionHandlerBase
{
public:
    // kinds: the parser component's region kinds; phpParser: the document's PHP part,
    // whose symbol tree gets the types.
    // The table is shared: a document may outlive the plug-in's document manager.
    CKesmicSemanticParser(SyntaxParser::IRegionKinds *kinds,
                          const boost::shared_ptr<const CKesmicFuncTypesLoader> &types,
                          const boost::shared_ptr<SyntaxParser::ISemanticParserBase> &phpParser);

    // A variable assigned from a known factory call in the current pass.
    struct STypedVariable
    {
        // As written, with its "$".
        std::wstring variable;
        std::wstring type;
        Base::CTextPoint position;
    };
    const std::vector<STypedVariable> &TypedVariables() const { return m_typed; }

    // Writes the types of the pass into the document's symbol tree.
    void End() override;
    int OnRegion(const SyntaxParser::SRegion &region) override;

protected:
    void BeginPass() override;

private:
    enum class EState { Variable, Assignment, Expression };

    bool Is(const SyntaxParser::SRegion &region, int role) const;
    // textStart: where the region's text starts (its "$" for a variable's name).
    void Step(const SyntaxParser::SRegion &region, const Base::CTextPoint &textStart);

    SyntaxParser::IRegionKinds *m_pKinds;
    boost::shared_ptr<const CKesmicFuncTypesLoader> m_pTypes;
    boost::weak_ptr<SyntaxParser::ISemanticParserBase> m_phpParser;

    EState m_state = EState::Variable;
    std::wstring m_sVariable;
    Base::CTextPoint m_variableStart;
    Base::CTextPoint m_assignmentEnd;
    std::vector<STypedVariable> m_typed;
};

} // namespace Kesmic
} // namespace TE
