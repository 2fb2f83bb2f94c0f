#pragma once
// Variables typed from factory calls. The table of the framework's static factory
// functions (class, function -> the class of what it returns) is read once from
// Plugins/KesmicData/kesmic_ac.xml; the semantic parser of a PHP document spots, during
// a whole pass, statements "$v = ... Class::function(...) ...;" and at the pass's end
// writes the returned class as the type name of the matching variable symbols, so that
// "$v->" lists that class's members.

#include "Interface/Component.h"
#include "Interface/ISemanticParser.h"
#include "Lib/GRBase/IStateRegionHandler.h"
#include "Lib/Exceptions.h"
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

class CKesmicSemanticParser : public SyntaxParser::IStateRegionHandler,
                              public SDK::IComponent1<SyntaxParser::IGRDocument>
{
public:
    CKesmicSemanticParser(SyntaxParser::IRegionKinds *kinds,
                          const CKesmicFuncTypesLoader *types,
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

    // --- IStateRegionHandler -------------------------------------------------------------
    void SetReader(const boost::shared_ptr<SyntaxParser::IReader> &reader) override;
    // Takes part in whole-document passes only.
    bool Begin(const SyntaxParser::SDocChange &change,
               const boost::shared_ptr<SyntaxParser::IReader> &reader) override;
    // Writes the types of the pass into the document's symbol tree.
    void End() override;
    void Complete() override {}
    int OnRegion(const SyntaxParser::SRegion &region) override;
    std::wstring GetName() override { return L"CKesmicSemanticParser"; }
    Base::CTextPoint GetFirstChanged() override { return kBeforeAll; }
    Base::CTextPoint GetLastChanged() override { return kAfterAll; }

    // --- IComponent1<IGRDocument> --------------------------------------------------------
    void InitComponent(SyntaxParser::IGRDocument *) override {}
    std::wstring GetComponentName() override { return L"CKesmicSemanticParser"; }

private:
    enum class EState { Variable, Assignment, Expression };

    std::wstring Text(const Base::CTextPoint &from, const Base::CTextPoint &to) const;
    bool Is(const SyntaxParser::SRegion &region, int role) const;

    SyntaxParser::IRegionKinds *m_pKinds;
    const CKesmicFuncTypesLoader *m_pTypes;
    boost::weak_ptr<SyntaxParser::ISemanticParserBase> m_phpParser;
    boost::shared_ptr<SyntaxParser::IReader> m_pReader;

    EState m_state = EState::Variable;
    std::wstring m_sVariable;
    Base::CTextPoint m_variableStart;
    Base::CTextPoint m_assignmentEnd;
    std::vector<STypedVariable> m_typed;
};

} // namespace Kesmic
} // namespace TE
