#pragma once
// Per-document components of a parsed document that callers reach by name: where the
// comments and strings are, the string literals of PHP, JavaScript and TypeScript, CSS
// written in HTML style attributes; and the state information at a position.

#include "Interface/IParserComponent.h"

#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

// A string literal's text: from the first character after its opening quote to its
// closing quote. The end is (0, 0) when there is none.
struct SStringArea
{
    Base::CTextPoint start{0, 0};
    Base::CTextPoint end{0, 0};

    bool IsEmpty() const { return end.x == 0 && end.y == 0; }
};

// "CPhpStringAreasKeeper", "CJSStringAreasKeeper", "CTSStringAreasKeeper".
class IStringAreasKeeper : public SDK::IComponent1<IGRDocument>
{
public:
    // The literal holding the position; an empty area when none does.
    virtual SStringArea GetAreaAt(const Base::CTextPoint &pos) = 0;
    virtual bool IsInStringArea(const Base::CTextPoint &pos) = 0;
};

// "ICommentManager": the position is inside a comment of any language.
class ICommentManager : public SDK::IComponent1<IGRDocument>
{
public:
    virtual bool IsInComment(const Base::CTextPoint &pos) = 0;
};

// "IStringAreas": the position is inside a string literal of any language.
class IStringAreas : public SDK::IComponent1<IGRDocument>
{
public:
    virtual bool IsInString(const Base::CTextPoint &pos) = 0;
    virtual SStringArea GetAreaAt(const Base::CTextPoint &pos) = 0;
};

// "CCSSInlineSemanticParser": CSS written inside HTML (a style attribute's value).
class ISpecialSemanticParser : public SDK::IComponent1<IGRDocument>
{
public:
    virtual bool Contains(const Base::CTextPoint &pos) = 0;
};

// One state of the lexer at a position: its text and the name of its region.
struct SLexerState
{
    std::wstring text;
    std::wstring region;
    Base::CTextPoint start;
    Base::CTextPoint end;
};

class IStatesInfo
{
public:
    // The language at the position ("PHP", "HTML", "CSS", ...).
    virtual std::wstring GetLanguageAt(const Base::CTextPoint &pos) = 0;
    // The characters besides letters and digits that words of the language hold.
    virtual std::wstring GetWordChars(const std::wstring &language) = 0;
    // The states of the language's lexer at the position, innermost last. Region names
    // compared by callers: "Tag Name" (an HTML tag's name, "/" first for a closing
    // tag) and "Param Value" (a property's value; the state just outside it is the
    // property, "Param Name").
    virtual std::vector<SLexerState> GetStateStack(const std::wstring &language, const Base::CTextPoint &pos) = 0;

    virtual ~IStatesInfo() = default;
};

} // namespace SyntaxParser
} // namespace TE
