#pragma once
// Cometel's completion in JavaScript and TypeScript code: with no object before the
// caret the globals and classes of the data; after "Name." the members of class Name;
// after "A.B." the members of the class B leads to; after a variable the members of its
// declared type; inside a string the globals and classes again.

#include "Interface/IACManager.h"
#include "Interface/IParserComponent.h"

#include <QString>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Cometel {

class CMJSACItemsGetter;

enum class ContextKind {
    SelectorString = 0,
    ObjectMembers = 1,
    FrameworkMembers = 2,
    CallArgument = 3,
    None = 4,
    Identifier = 5
};

// What the text before the caret asks for.
struct CMJSContextInfo
{
    ContextKind kind = ContextKind::None;
    std::wstring objectName;
    // Nearest name first: "a.b.c." gives c, b, a.
    std::vector<std::wstring> chain;

    void Reset();
    // The word at the text's end and the names before its ".": the object name is the
    // leftmost of at most two names (none for more); kind ObjectMembers after a ".".
    void DetectObjectMembers(const QString &text);
    // The text ends inside a call of Meteor ("Meteor.call(" and its arguments): kind
    // SelectorString. False when it does not.
    bool DetectSelectorString(const QString &text);
    // The text ends in the arguments of a call on "$" or "Meteor" ("Meteor.call(a, "):
    // kind CallArgument and the call's chain.
    bool DetectCallArgument(const QString &text);
    // The name before the "(" at open (blanks skipped) is "Meteor".
    static bool IsSelectorCall(const QString &text, int open);
};

class CMJSACHandler final : public SyntaxParser::IACHandler
{
public:
    CMJSACHandler(const CMJSACItemsGetter *items,
                  const SyntaxParser::GRDocumentPtr &document,
                  SDK::IApplication *app);
    ~CMJSACHandler() override;

    bool IsTriggerChar(const wchar_t *c) override;
    bool IsMyItem(const SyntaxParser::ACItemPtr &) override { return false; }
    int Reserved4() override { return 1; }
    // The members of the class named text, with the chain of the last analysis.
    void GetObjectItems(SyntaxParser::ACItems &items, const std::wstring &text, int, int) override;
    // True unless the position is not in JavaScript or TypeScript, or the variable
    // before the caret has a type of four or more names.
    bool FillItems(int column, int line) override;
    void
    GetItemsForChar(SyntaxParser::ACItems &items, const Base::CTextPoint &pos, wchar_t) override
    {
        GetItems(items, pos.x, pos.y);
    }
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    void GetItemsFor(SyntaxParser::ACItems &, int, int, const SyntaxParser::ACItemPtr &) override {}
    std::wstring GetName() override { return L"CMJSACHandler"; }

    const CMJSContextInfo &GetContext() const { return m_context; }
    // The column of the double quote that a string still open at column of the line
    // begins with; -1 for none, and from column 1001 on. A backslash in a string hides the
    // next character; single quotes do not count.
    static int FindOpenQuote(const QString &line, int column);

private:
    // Step into the declared type of the object name; false for a type of four or more
    // names.
    bool ApplyDeclaredType(const Base::CTextPoint &pos, const std::wstring &language);

    int m_nAlive = 10;
    const CMJSACItemsGetter *m_pItems;
    boost::weak_ptr<SyntaxParser::IGRDocument> m_document;
    SDK::IApplication *m_pApp;
    CMJSContextInfo m_context;
};

} // namespace Cometel
} // namespace TE
