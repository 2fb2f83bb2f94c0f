#pragma once
// The text of the active editing view as find and replace next and previous see it.

#include "Components/FindReplComponent/Finder/SearchIter.h"

#include <QString>

namespace TE {
namespace Editor {
class IViewEdit;
}
} // namespace TE

class CCurrentVEFindText final : public TE::Find::ISearchTarget
{
public:
    explicit CCurrentVEFindText(TE::Editor::IViewEdit *edit) : m_pEdit(edit) {}

    TE::Find::FindString GetText() override;
    void GetSelection(int &start, int &end) override;
    // Selects from start to end (caret at end) and scrolls the caret into sight.
    void Select(int start, int end) override;
    // In one undo step.
    void Replace(const TE::Find::FindString &text) override;

private:
    TE::Editor::IViewEdit *m_pEdit;
};

// The selected text of an editing view, ends in order, lines joined by "\n".
QString SelectedViewText(TE::Editor::IViewEdit *edit);
