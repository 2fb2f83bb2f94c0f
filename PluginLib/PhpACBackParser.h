#pragma once
// What stands left of the caret in PHP code: the chain of names and calls that leads to
// the member being typed ($this->model()->par, Foo::ba, application.models.Us), read
// backwards through a reader built over the text that ends at the caret.
//
// The parser keeps nothing between calls: make one, hand it a fresh backward reader
// (CBackSimpleReader), ask one question, drop both. Nothing here throws on text it cannot
// read: a mismatch answers an empty chain or an empty text. A chain never continues
// across a line end (only spaces and tabs are blanks).

#include "Lib/Exceptions.h"
#include "Lib/buffer/TextPoint.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

class IReader;
using BackReaderPtr = boost::shared_ptr<IReader>;

// A backward reader over a document's text that ends at the caret: the caret line from
// its start, with up to linesAbove lines above it. The caret must lie in the document
// (the document reader's GetText throws otherwise).
BackReaderPtr MakeCaretReader(const IReader &document, const Base::CTextPoint &caret, int linesAbove);

// One link of a chain; chains run from the caret outwards (nearest link first).
struct SChainLink
{
    enum Kind : std::int32_t {
        Name = 0,      // a plain name (also one followed by "[...]")
        Call = 1,      // a name followed by "(...)"
        Arguments = 2, // the arguments of a call standing alone, or a ':' before the separator
    };

    std::wstring text;
    std::int32_t kind = Name;

    bool operator==(const SChainLink &other) const { return text == other.text && kind == other.kind; }
};

using ChainLinks = std::vector<SChainLink>;

class CPhpACBackParser : public TE::Base::IBase
{
public:
    CPhpACBackParser() = default;
    ~CPhpACBackParser() override = default;

    // The names before the separator, nearest first. wordChars may also appear in the
    // word being typed; nameChars may also appear in the names collected.
    // "$this->foo->ba" with "->", "$", "" gives foo, this.
    virtual std::vector<std::wstring> GetNameChain(const BackReaderPtr &reader,
                                                   const std::wstring &separator,
                                                   const std::wstring &wordChars,
                                                   const std::wstring &nameChars);
    // The operands before the separator: kind 1 for a call, else 0.
    virtual ChainLinks GetCallChain(const BackReaderPtr &reader, const std::wstring &separator);
    // As GetCallChain, but a call whose name follows no word gives its argument text
    // (from the opening bracket, the closing one left out) with kind 2.
    virtual ChainLinks GetCallChainWithArguments(const BackReaderPtr &reader, const std::wstring &separator);
    // As GetCallChain; a ':' before the separator ends the chain with an empty link of
    // kind 2.
    virtual ChainLinks GetAccessChain(const BackReaderPtr &reader, const std::wstring &separator);

    // The whole expression before the last separator: from the "$" of its variable, or
    // from one character after the first non-blank character before its first operand.
    std::wstring ParseBackward(const BackReaderPtr &reader, const std::wstring &separator);

    // The steps, each reading from where the last one left the reader. A 0 character
    // means the text ended or did not match.
    wchar_t SkipBlanks(IReader &reader);
    wchar_t SkipSeparator(IReader &reader, const std::wstring &separator);
    bool SkipBrackets(IReader &reader, wchar_t closer);
    bool CollectBrackets(IReader &reader, wchar_t closer, std::wstring &text);
    wchar_t SkipOperand(IReader &reader);
    wchar_t ReadOperand(IReader &reader, std::wstring &name);
    wchar_t ReadOperandWithBrackets(IReader &reader, std::wstring &name, std::wstring &brackets);

private:
    enum class ChainForm { Calls, CallsWithArguments, Access };

    // Steps over the word being typed; the character standing before it when that is
    // the separator's last character, else 0.
    wchar_t OpenChain(IReader &reader, const std::wstring &separator);
    ChainLinks ReadChain(const BackReaderPtr &reader, const std::wstring &separator, ChainForm form);
    // The operand loop shared by the three readers of an operand: name and brackets
    // may be null; unbalanced, when given, tells a bracket group that never opened.
    wchar_t WalkOperand(IReader &reader, std::wstring *name, std::wstring *brackets, bool *unbalanced = nullptr);
    bool WalkBrackets(IReader &reader, wchar_t closer, std::wstring *text);
};

} // namespace SyntaxParser
} // namespace TE
