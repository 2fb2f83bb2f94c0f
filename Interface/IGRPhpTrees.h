#pragma once
// The calls and blocks of a document's PHP code, read from the last pass: one record per
// call with the ranges of its argument list and of each argument, the tree of brace
// blocks, and the calls tree that completion and navigation descend by position.

#include "Interface/IGRStructure.h"

#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

// How a call is written.
enum EPhpCallKind {
    // f(...), \A\f(...)
    PhpFunctionCall = 1,
    // $o->m(...), $o?->m(...)
    PhpMethodCall = 2,
    // A::m(...), parent::m(...)
    PhpStaticCall = 3,
    // new A(...)
    PhpNewCall = 4
};

// One call. Its range runs from the called name to after ")"; the argument list from
// after "(" to ")"; each argument from after "(" or "," to the next "," or ")" (blanks
// included, so every position of the list belongs to one). A list the text ends in runs
// to the end of the text.
struct SPhpCallRecord
{
    // The called name as written ("theme", "A\\f", "m").
    std::wstring m_sName;
    SGRRange m_range;
    SGRRange m_args;
    // EPhpCallKind; 1 in an empty record.
    int m_nKind = PhpFunctionCall;
    std::vector<SGRRange> m_aArguments;
};
// Calls written in the arguments of another call are its children.
using CCallRecordTree = CGRTree<SPhpCallRecord>;

// A node of the calls tree: the called name, the call's range, its argument list.
struct SPhpCallNode
{
    std::wstring m_sName;
    SGRRange m_range;
    SGRRange m_args;
};
// The root's one child is an unnamed node over the whole text; calls are below it.
using CCallsTree = CGRTree<SPhpCallNode>;

// Kinds of code blocks. None of them holds its start or its end position: a position
// before "{" or after "}" is outside.
enum EPhpBlockKind {
    // The whole document.
    PhpDocumentBlock = 0,
    // The body of a class, interface, trait or enum (anonymous classes too).
    PhpClassBlock = 2,
    // The body of a function, method or closure.
    PhpFunctionBlock = 3,
    // Any other "{" ... "}".
    PhpStatementBlock = 4
};

// A block from its "{" to after its "}" (to the end of the text when unclosed).
struct SPhpCodeBlock
{
    int m_nKind = PhpDocumentBlock;
    Base::CTextPoint m_start;
    Base::CTextPoint m_end;
};
// The root's one child is the document block; the brace blocks nest below it.
using CCodeBlockTree = CGRTree<SPhpCodeBlock>;

// The PHP trees of a parsed document (GetPhpTrees below). The language is "PHP";
// every operation answers false for a document without PHP code and for any other
// language. On the thread that parses the document.
class IGRPhpTrees
{
public:
    virtual bool GetCallRecords(const std::wstring &language, CCallRecordTree &tree) = 0;
    virtual bool GetCodeBlocks(const std::wstring &language, CCodeBlockTree &tree) = 0;
    virtual bool GetCallsTree(const std::wstring &language, CCallsTree &tree) = 0;

    bool GetCallTree(const std::wstring &language, CCallsTree &tree) { return GetCallsTree(language, tree); }
    bool GetBlocks(const std::wstring &language, CCodeBlockTree &tree) { return GetCodeBlocks(language, tree); }

protected:
    virtual ~IGRPhpTrees() = default;
};

// The PHP trees of a parsed document: its language keeper offers them. Null when the
// document keeps none.
inline IGRPhpTrees *GetPhpTrees(IGRDocument *document)
{
    return document ? dynamic_cast<IGRPhpTrees *>(document->GetLanguageKeeper()) : nullptr;
}

} // namespace SyntaxParser
} // namespace TE
