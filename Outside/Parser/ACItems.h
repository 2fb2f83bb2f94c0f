#pragma once
// The layer's completion items: a text that replaces the word before the caret, with
// an icon, the tooltip shown beside the list, and optionally a different text to
// insert. Also the item maker of the parser component.

#include "Interface/IACManager.h"

#include <string>

namespace TE {
namespace Editor {
class IViewEdit;
}
namespace SyntaxParser {

// The start of the word that ends at the caret: letters, digits, "_" and characters
// beyond ASCII; a "$" right before it when withDollar; "-" too when withHyphen (names of
// HTML and style sheets).
Base::CTextPoint WordStartBefore(const std::wstring &line,
                                 const Base::CTextPoint &caret,
                                 bool withDollar,
                                 bool withHyphen = false);

class CACTextItem : public IACItem
{
public:
    CACTextItem(const std::wstring &text, const QIcon &icon, const std::wstring &toolTip = std::wstring());

    QIcon GetIcon() override { return m_icon; }
    std::wstring GetText() override { return m_sText; }
    const std::wstring &GetDescriptionRef() override { return m_sDescription; }
    std::wstring GetGroup() override { return m_sGroup; }
    std::wstring GetType() override { return m_sType; }
    void Complete() override;
    std::wstring GetToolTip() override { return m_sToolTip; }
    // Same text, same kind of item.
    bool IsEqual(const ACItemPtr &other) override;

    // The text put into the view, when it is not the shown one ("foo()" for "foo").
    void SetInsertText(const std::wstring &text) { m_sInsert = text; }
    void SetGroup(const std::wstring &group) { m_sGroup = group; }
    void SetType(const std::wstring &type) { m_sType = type; }
    void SetToolTip(const std::wstring &text) { m_sToolTip = text; }
    // Where the caret goes, counted back from the end of the inserted text.
    void SetCaretBack(int back) { m_nCaretBack = back; }
    // The word it replaces holds "-" ("background-c").
    void SetHyphenWord(bool hyphen) { m_bHyphenWord = hyphen; }

    // Replaces the word before the edit's caret by the item's text as one undo step.
    void CompleteIn(Editor::IViewEdit *edit);

private:
    std::wstring m_sText;
    std::wstring m_sDescription;
    std::wstring m_sInsert;
    std::wstring m_sToolTip;
    QIcon m_icon;
    std::wstring m_sGroup;
    std::wstring m_sType;
    int m_nCaretBack = 0;
    bool m_bHyphenWord = false;
};

class CItemMaker final : public IItemMaker
{
public:
    ACItemPtr CreateItem(const std::wstring &text, const QIcon &icon) override;
    ACItemPtr CreateKindItem(ISynRegion *kind, const std::wstring &name) override;
};

} // namespace SyntaxParser
} // namespace TE
