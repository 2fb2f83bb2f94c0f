#pragma once
// The parser's own PHP completions and function signatures: names of the PHP catalogue
// (built-in functions, classes and constants), of the document and of the project
// index; the members of the class an expression before "->" or "::" stands for; the
// class names a word belongs to (qualifiers); the signature of a called function.

#include "Interface/IACManager.h"
#include "Lib/buffer/TextPoint.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

class IGRDocument;
class IParserComponent;
class CSymbolIndex;
class CACLibraries;
class CACLibrary;

// What is being completed at the end of a PHP text.
struct SPhpAccess
{
    enum EKind { Names, Object, Static };
    EKind kind = Names;
    // The word being typed ("$" first for a variable); may be empty.
    std::wstring prefix;
    // Before "->" or "::": "$this", "$f", "Foo", "self", "parent", "static".
    std::wstring target;
};

// Reads the end of text (the text before the caret).
SPhpAccess AnalyzePhpAccess(const std::wstring &text);

// A call whose argument list holds the end of a text.
struct SPhpCall
{
    std::wstring name;
    // Before "->" or "::", as in SPhpAccess; empty for a function.
    std::wstring target;
    bool isStatic = false;
    // Offsets in the text: the name's start, the "(".
    size_t nameStart = 0;
    size_t open = 0;
    // The argument the end of the text is in, from 0.
    int argument = 0;
};

// The innermost call left open at the end of text; false when there is none. Strings and
// comments are skipped.
bool FindOpenPhpCall(const std::wstring &text, SPhpCall &call);

// The parameters of a signature "name(a, b = [1, 2]): type" as written.
std::vector<std::wstring> SignatureParameters(const std::wstring &signature);

class CPhpCompletion final : public IClassMemberProvider
{
public:
    // catalogue: the path of the PHP catalogue, read on first use; report: lines about
    // files that could not be read.
    CPhpCompletion(CSymbolIndex &index,
                   CACLibraries &libraries,
                   IParserComponent &parser,
                   std::function<std::wstring()> cataloguePath,
                   std::function<void(const std::wstring &)> report);
    ~CPhpCompletion() override;

    void GetMembers(ACItems &items, const std::wstring &className, int withBases, int reserved) override;
    // Members of one kind of access: "->" (statics false) or "::".
    void AppendMembers(ACItems &items, const std::wstring &className, bool statics);

    // The layer's own items at the caret of a PHP document; handlers are asked for
    // GetObjectItems with the class found.
    void AppendItems(IGRDocument &document,
                     const Base::CTextPoint &caret,
                     const std::vector<ACHandlerPtr> &handlers,
                     ACItems &items);
    // Whether typing c (just typed, at the end of text) opens the list on its own.
    static bool IsOwnTrigger(const std::wstring &textBefore);

    // The class the target stands for at the end of text (the document's text before the
    // position); empty when it is not known.
    std::wstring ClassOf(IGRDocument &document,
                         const Base::CTextPoint &pos,
                         const std::wstring &target,
                         const std::wstring &textBefore);
    // The classes the word at the position belongs to.
    std::vector<std::wstring> Qualifiers(IGRDocument &document, const Base::CTextPoint &pos);

    // The signature of a function, or of a method of a class: as "name(params): type",
    // and its parameters. False when neither the catalogue nor the index knows it.
    bool FindSignature(const std::wstring &className,
                       const std::wstring &name,
                       std::wstring &signature,
                       std::vector<std::wstring> &parameters);

    // The bases of a class of the project index, the catalogue or a switched-on library;
    // false when no such class is known.
    bool FindClassBases(const std::wstring &className, std::vector<std::wstring> &bases);

    CACLibrary *Catalogue();
    // Reads the catalogue from this file from now on.
    void SetCataloguePath(const std::wstring &path);

private:
    // The class as written, before plug-ins resolve aliases.
    std::wstring WrittenClassOf(IGRDocument &document,
                                const Base::CTextPoint &pos,
                                const std::wstring &target,
                                const std::wstring &textBefore);
    // The type name of a variable ("$v") in the document's symbol tree at the position.
    std::wstring VariableType(IGRDocument &document, const Base::CTextPoint &pos, const std::wstring &variable);
    std::vector<std::wstring> BasesOf(IGRDocument *document, const std::wstring &className);
    void AppendOwnMembers(IGRDocument *document, ACItems &items, const std::wstring &className, bool statics,
                          std::vector<std::wstring> &visited);
    std::wstring EnclosingClass(IGRDocument &document, const Base::CTextPoint &pos);

    CSymbolIndex &m_index;
    CACLibraries &m_libraries;
    IParserComponent &m_parser;
    std::function<std::wstring()> m_cataloguePath;
    std::function<void(const std::wstring &)> m_report;
    std::unique_ptr<CACLibrary> m_pCatalogue;
    bool m_bCatalogueRead = false;
    // The document of the request being answered (members of its own classes).
    IGRDocument *m_pDocument = nullptr;
};

} // namespace SyntaxParser
} // namespace TE
