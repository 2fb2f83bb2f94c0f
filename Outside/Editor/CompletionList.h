#pragma once
// The completion list pop-up of the editor: entries with icons below the caret, the
// selected entry's tooltip in a pane beside it. It never takes the keyboard focus: the
// text keeps it, and the owner moves the selection and chooses for the keys it sees.

#include <QIcon>
#include <QListWidget>
#include <QString>

#include <functional>
#include <vector>

class QLabel;

namespace TE {
namespace Editor {

class CCompletionList final : public QListWidget
{
public:
    struct SEntry
    {
        QIcon icon;
        QString text;
        QString toolTip;
        // The item's group and its type there ("Vantor", "Hook"), shown in the pane.
        QString group;
        QString type;
    };

    // What the pane beside the list shows for the entry: a line with its group and type
    // (those it has), then its tooltip; empty when it has none of them.
    static QString PaneText(const SEntry &entry);

    CCompletionList();
    ~CCompletionList() override;

    // The entries shown from now on, the first selected.
    void SetEntries(const std::vector<SEntry> &entries);
    // Shows the list with its top left at the screen point; above it when there is no
    // room below (lineHeight: the line the caret is on).
    void ShowAt(const QPoint &global, int lineHeight);
    void HideAll();
    // Moves the selection by delta entries (a page for PageUp/PageDown), kept in range.
    void MoveSelection(int delta);
    int PageSize() const;
    int Selected() const { return currentRow(); }

    // A double click on an entry.
    std::function<void(int)> onChosen;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void ShowTip();

    std::vector<SEntry> m_entries;
    QLabel *m_pTip = nullptr;
};

} // namespace Editor
} // namespace TE
