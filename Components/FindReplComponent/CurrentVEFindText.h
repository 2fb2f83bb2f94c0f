#pragma once
// The text of the active editing view as find and replace next and previous see it.

#include "Components/FindReplComponent/Finder/SearchIter.h"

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

// The source over the editing object of the application's active view; null when there is none.
std::unique_ptr<CCurrentVEFindText> CreateCurrentViewSource(TE::SDK::IApplication *app);

// The selected text of an editing view, ends in order, lines joined by "\n".
QString SelectedViewText(TE::Editor::IViewEdit *edit);
