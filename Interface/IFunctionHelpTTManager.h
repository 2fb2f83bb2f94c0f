#pragma once
// Function tooltips of a parsed document: handlers that know a call's signature at a
// position, and the document's "IFunctionHelpTTManager" that keeps them and tells the
// classes a word can belong to (dynamic help asks that too). Also the base classes of a
// class (the parser component's class records).
//
// The layer asks the handlers at the caret after "(" and "," and at the mouse: Prepare
// (or PrepareByName when it knows owner and name), and only after a true answer GetText,
// GetStartPos and GetHotRange. Handlers are held by shared pointers and never Released
// by the layer; a handler that throws is skipped for that request.

#include "Interface/Component.h"
#include "Interface/ViewLine.h"
#include "Lib/buffer/TextPoint.h"

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

class IGRDocument;

class IFunctionToolTipHandler
{
public:
    virtual ~IFunctionToolTipHandler() = default;

    // Some handlers delete themselves here: never called on shared handlers.
    virtual void Release() {}
    virtual int IsAlive() { return 10; }
    virtual bool PrepareByName(const std::wstring &owner, const std::wstring &name) = 0;
    // A call around the position (column, line); onlyArguments: only when the position
    // is inside its argument list.
    virtual bool Prepare(int column, int line, bool onlyArguments) = 0;
    // The names of the objects the call at the position is made through, outermost first.
    virtual std::vector<std::wstring> GetOwnerNames(const Base::CTextPoint &pos) = 0;
    // The signature as HTML, the current argument marked.
    virtual std::wstring GetText() = 0;
    // Where the tooltip belongs in the active view (the call's name).
    virtual Editor::CViewIterator GetStartPos() = 0;
    // While the caret stays in this range the tooltip stays (the call's argument list).
    virtual Editor::CViewTextRange GetHotRange() = 0;
    virtual std::wstring GetName() = 0;

    int GetHandlerCode() { return IsAlive(); }
    int GetAliveMarker() { return IsAlive(); }
    bool Prepare(int column, int line) { return Prepare(column, line, false); }
    std::vector<std::wstring> GetArgumentRange(const Base::CTextPoint &pos) { return GetOwnerNames(pos); }
    std::vector<std::wstring> GetObjectChain(const Base::CTextPoint &pos) { return GetOwnerNames(pos); }
    Editor::CViewIterator GetAnchor() { return GetStartPos(); }
    Editor::CViewIterator GetPosition() { return GetStartPos(); }
    Editor::CViewTextRange GetRange() { return GetHotRange(); }
};

using FunctionTTHandlerPtr = boost::shared_ptr<IFunctionToolTipHandler>;

class IFunctionHelpTTManager : public SDK::IComponent1<IGRDocument>
{
public:
    std::wstring GetComponentName() override { return L"IFunctionHelpTTManager"; }

    // The names of the classes the word at the position can belong to; empty when none.
    virtual std::vector<std::wstring> GetQualifiers(const Base::CTextPoint &pos) = 0;

    // Kept and asked in the order added; RemoveHandler removes the first of that name,
    // an unknown name is ignored.
    virtual void AddHandler(const FunctionTTHandlerPtr &) {}
    virtual void RemoveHandler(const std::wstring &) {}
    virtual std::vector<FunctionTTHandlerPtr> GetHandlers() { return {}; }
    // The first handler prepared for a call at the position (caret: only inside an
    // argument list); null when none is.
    virtual FunctionTTHandlerPtr FindHandler(const Base::CTextPoint &, bool) { return {}; }
};

// Offered by the parser component ("IParserComponent") when it keeps class records.
class IClassRecords
{
public:
    // The base names of the class of that name in the symbol table of that kind (0 the
    // classes of the document's main language); false when there is no such class.
    virtual bool FindClassBases(int tableKind, const std::wstring &className, std::vector<std::wstring> &bases) = 0;

protected:
    virtual ~IClassRecords() = default;
};

// Offered by the parser component ("IParserComponent") when it resolves Python names:
// the Python symbols of a document by scope.
class IPythonNames
{
public:
    // The symbol that a word at a position of a parsed Python document names, and the
    // symbols that enclose it: its own name first, then each enclosing name outward, the
    // module scope as "__GLOBAL__" last. Empty when the word names nothing known there.
    virtual std::vector<std::wstring> ResolvePythonName(IGRDocument *document,
                                                        const Base::CTextPoint &pos,
                                                        const std::wstring &word) = 0;

protected:
    virtual ~IPythonNames() = default;
};

} // namespace SyntaxParser
} // namespace TE
