#pragma once
// The text of an editing view as the search engine sees it, and the view operations the
// engine's sources of open documents share.

#include "Components/FindReplComponent/Finder/FindText.h"

#include <QString>

#include <memory>

namespace TE {
namespace Editor {
class IViewEdit;
}
namespace SDK {
class IApplication;
}
} // namespace TE

// The text of the editing object of the active view. It is read when the source is made and
// again after each replacement.
class CCurrentVEFindText final : public TE::Find::CAppFindTextBase
{
public:
    explicit CCurrentVEFindText(TE::Editor::IViewEdit *edit);

    void GetSelection(int &start, int &end) override;
    // Selects from start to end (caret at end) and scrolls the caret into sight.
    void Select(int start, int end) override;
    // In one undo step; afterwards the selection is empty at the end of the insert.
    void Replace(const TE::Find::FindString &text) override;
    // In one undo step; the caret stays at its line and column as far as they still exist.
    TE::Find::EWriteBack ReplaceWholeText(const TE::Find::FindString &text,
                                          const std::vector<TE::Find::SReplacement> &replacements) override;

private:
    void Reread();

    TE::Editor::IViewEdit *m_pEdit;
};

// The source over the editing object of the application's active view; null when there is none.
std::unique_ptr<CCurrentVEFindText> CreateCurrentViewSource(TE::SDK::IApplication *app);

// The selected text of an editing view, ends in order, lines joined by "\n".
QString SelectedViewText(TE::Editor::IViewEdit *edit);

// The selection of an editing view as offsets of its text with lines joined by "\n", start
// not after end.
void GetViewSelection(TE::Editor::IViewEdit *edit, int &start, int &end);
// Selects from start to end (caret at end) and scrolls the caret into sight.
void SelectInView(TE::Editor::IViewEdit *edit, int start, int end);
// Replaces the view's selection in one undo step; afterwards the selection covers the new
// text, or with collapse is empty at its end. False when the selection may not be changed.
bool ReplaceViewSelection(TE::Editor::IViewEdit *edit, const TE::Find::FindString &text, bool collapse);
// Replaces the view's whole text in one undo step; the caret stays at its line and column,
// at the end of its line when the line became shorter, at the end of the text when the line
// is gone. False when the text may not be changed.
bool ReplaceWholeViewText(TE::Editor::IViewEdit *edit, const TE::Find::FindString &text);
