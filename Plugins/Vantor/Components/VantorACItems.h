#pragma once
// The completion items of the Vantor handlers. Every item belongs to the group "Vantor"
// and writes itself into the active view as one undo step; the classes differ in the
// stretch around the caret they replace, the text they write and where the caret ends.
//
// What each class replaces:
// - identifier (CSimpleACItem, CFunctionACItem): the word before the caret, and the rest
//   of the word when the caret stands inside one;
// - selection (CVantorHookACItem): the selection only;
// - quoted name (field and menu items): letters, digits, "_" and both quotes on either
//   side, on the caret's line;
// - attribute (form attributes): back to a blank, tab, "," or "(", on to a line end,
//   blank, tab, ",", "=" or ")";
// - type (form types): back to a blank, tab or ">", on to a line end, blank, tab, ","
//   or ")".

#include "Interface/IACManager.h"
#include "Lib/Exceptions.h"
#include "Lib/buffer/TextPoint.h"

#include <QIcon>

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}
namespace Editor {
class IViewEdit;
}

namespace Vantor {

// How an item widens the selection before it writes.
enum class EACRange { Identifier, Selection, QuotedName, Attribute, Type };

// Where the caret goes: this many characters before the end of the written text
// (line breaks count one).
struct SACWrite
{
    EACRange range;
    std::wstring text;
    int caretBack = 0;
    // Swap a backward selection's ends before widening.
    bool ordered = false;
};

// The range the rule gives for a selection from start to end in the view's text.
// Exposed for the tests; Complete uses it.
void WidenRange(Editor::IViewEdit *edit,
                EACRange rule,
                Base::CTextPoint &start,
                Base::CTextPoint &end);

// Writes into the view: widen, replace the range by the text in one undo step, put the
// caret. Throws what the editor throws; an open undo group is closed on the way out.
void WriteItem(Editor::IViewEdit *edit, const SACWrite &write);

// The fields every item has and the operations they share.
class CVantorACItem : public SyntaxParser::IACItem, public Base::IBase
{
public:
    CVantorACItem(SDK::IApplication *app, const std::wstring &text, const QIcon &icon);

    QIcon GetIcon() override { return m_icon; }
    std::wstring GetText() override { return m_sText; }
    const std::wstring &GetDescriptionRef() override { return m_sLowerText; }
    std::wstring GetGroup() override { return L"Vantor"; }
    std::wstring GetToolTip() override { return std::wstring(); }
    // Same text, case included.
    bool IsEqual(const SyntaxParser::ACItemPtr &other) override;

protected:
    // The active view, or null when there is none.
    Editor::IViewEdit *ActiveEdit() const;

    SDK::IApplication *m_pApp;
    std::wstring m_sText;
    std::wstring m_sLowerText;
    QIcon m_icon;
};

// Completes the text itself in place of the identifier at the caret.
class CSimpleACItem : public CVantorACItem
{
public:
    CSimpleACItem(SDK::IApplication *app, const std::wstring &text, const QIcon &icon);

    std::wstring GetType() override { return L"Hook"; }
    void Complete() override;

    const std::wstring &GetCompletionText() const { return m_sCompletionText; }

protected:
    std::wstring m_sCompletionText;
};

// text + "()", the caret between the parentheses.
class CFunctionACItem : public CSimpleACItem
{
public:
    CFunctionACItem(SDK::IApplication *app, const std::wstring &text, const QIcon &icon);

    void Complete() override;
};

// "'" + text + "' => "
class CVantorFiledACItem : public CVantorACItem
{
public:
    CVantorFiledACItem(SDK::IApplication *app, const std::wstring &text, const QIcon &icon)
        : CVantorACItem(app, text, icon)
    {}

    std::wstring GetType() override { return L"FieldParameter"; }
    void Complete() override;
    virtual std::wstring GetCompletionText() { return L"'" + m_sText + L"' => "; }
};

// "'#" + text + "' => "
class CVantorFormAttributeACItem : public CVantorACItem
{
public:
    CVantorFormAttributeACItem(SDK::IApplication *app, const std::wstring &text, const QIcon &icon)
        : CVantorACItem(app, text, icon)
    {}

    std::wstring GetType() override { return L"FormAttribute"; }
    void Complete() override;
};

// "'" + text + "',"
class CVantorFormTypeACItem : public CVantorACItem
{
public:
    CVantorFormTypeACItem(SDK::IApplication *app, const std::wstring &text, const QIcon &icon)
        : CVantorACItem(app, text, icon)
    {}

    std::wstring GetType() override { return L"FormType"; }
    void Complete() override;
};

// "'" + text + "' => "
class CVantorMenuParamACItem : public CVantorACItem
{
public:
    CVantorMenuParamACItem(SDK::IApplication *app, const std::wstring &text, const QIcon &icon)
        : CVantorACItem(app, text, icon)
    {}

    std::wstring GetType() override { return L"MenuParameter"; }
    void Complete() override;
    virtual std::wstring GetCompletionText() { return L"'" + m_sText + L"' => "; }
};

// "'" + text + "',"
class CVantorMenuCallbackACItem : public CVantorMenuParamACItem
{
public:
    using CVantorMenuParamACItem::CVantorMenuParamACItem;

    std::wstring GetType() override { return L"MenuCallback"; }
    std::wstring GetCompletionText() override { return L"'" + m_sText + L"',"; }
};

// The text itself.
class CVantorMenuTypeACItem : public CVantorMenuParamACItem
{
public:
    using CVantorMenuParamACItem::CVantorMenuParamACItem;

    std::wstring GetType() override { return L"MenuType"; }
    std::wstring GetCompletionText() override { return m_sText; }
};

} // namespace Vantor
} // namespace TE
