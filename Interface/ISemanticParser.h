#pragma once
// The semantic parser of one language of a parsed document (IGRDocument::GetLanguageParts,
// GetSemanticParser): the language's name and its symbol tree.
//
// PHP's symbol tree is the live tree of the document's last pass: classes (with their
// parents in L1), functions, methods, properties, constants, and the variables and
// parameters of each function (under it) and of the file (under the root). Each symbol
// has its name, the region kind of its name token (the variable kind for variables and
// parameters), its range with its range type, and its node kind (IGRStructure.h). A
// variable's type name (S1) may be written: region handlers write it at End, and the
// parser's own member completion ("$v->") uses it until the next pass builds the tree
// anew. The tree is built at the first question after a pass; on the thread that parses
// the document.

#include "Interface/Component.h"
#include "Interface/IGRStructure.h"
#include "Interface/Signals.h"

#include <string>

namespace TE {
namespace SyntaxParser {

class IGRDocument;

class ISemanticParserBase : public SDK::IComponent1<IGRDocument>
{
public:
    // The parser's model changed (raised by parsers that rebuild it in passes).
    SDK::Signal<void(ISemanticParserBase *)> sigChanged;

    int m_nValid = Base::IBase::Alive;

    // The tree itself, valid until the next pass; never null.
    virtual CSymbolRecordTree *GetSymbolTree() = 0;
    // The language's name ("PHP", "HTML", ...).
    virtual std::wstring GetLanguage() = 0;
    virtual void Reserved() {}

    ~ISemanticParserBase() override { m_nValid = Base::IBase::Dead; }
};

using SemanticParserPtr = boost::shared_ptr<ISemanticParserBase>;

} // namespace SyntaxParser
} // namespace TE
