#pragma once
// The parser's own JavaScript completions: the names visible at the caret, and after
// "." the members of what the expression before it stands for (a class of the open
// documents or of a switched-on library, with the classes it extends; an object
// written as a literal). Also the class records of the JavaScript classes, so the help
// handlers and completion find the members of base classes.

#include "Interface/IACManager.h"
#include "Interface/IParserComponent.h"
#include "Lib/buffer/TextPoint.h"

#include <boost/shared_ptr.hpp>

#include <functional>
#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

class CACLibraries;
class CScope;
struct SJsClass;

// What is being completed at the end of a JavaScript text.
struct SJsAccess
{
    enum EKind { Names, Member, None };
    EKind kind = Names;
    // The word being typed; may be empty.
    std::wstring prefix;
    // Before ".": "this", "super", a name, or a dotted chain "a.b".
    std::wstring target;
};

// Reads the end of text (the text before the caret).
SJsAccess AnalyzeJsAccess(const std::wstring &text);

class CJsCompletion final
{
public:
    CJsCompletion(CACLibraries &libraries, std::function<std::vector<GRDocumentPtr>()> documents);

    // Whether the text before the caret, ending in a typed ".", asks for members.
    static bool IsOwnTrigger(const std::wstring &textBefore);

    // The layer's own items at the caret of JavaScript code of the document; handlers
    // are asked for GetObjectItems with the class found.
    void AppendItems(IGRDocument &document,
                     const Base::CTextPoint &caret,
                     const std::vector<ACHandlerPtr> &handlers,
                     ACItems &items);

    // The classes a JavaScript class extends, from the open documents and the
    // switched-on libraries; false when no such class is known.
    bool FindClassBases(const std::wstring &className, std::vector<std::wstring> &bases);

    // The members of a class and of the classes it extends: statics or instance members.
    // own: the classes of the document asked from, looked at before the other documents'.
    void AppendMembers(ACItems &items,
                       const std::wstring &className,
                       bool statics,
                       const std::vector<SJsClass> &own);

    // The class the member at the position is looked up in ("Foo" at "f.bar" after
    // "f = new Foo()"); empty when none is known.
    std::vector<std::wstring> Qualifiers(IGRDocument &document, const Base::CTextPoint &pos);

private:
    // The class the target before "." stands for (statics: the class itself); an object
    // written as a literal gives no class but the literal's text.
    std::wstring ClassOfTarget(const std::wstring &text,
                               size_t offset,
                               const std::vector<SJsClass> &classes,
                               const boost::shared_ptr<CScope> &scope,
                               const std::wstring &target,
                               bool &statics,
                               std::wstring &literal);
    // The JavaScript classes of every open document but the one given.
    std::vector<SJsClass> OtherClasses(IGRDocument *except);

    CACLibraries &m_libraries;
    std::function<std::vector<GRDocumentPtr>()> m_documents;
};

} // namespace SyntaxParser
} // namespace TE
