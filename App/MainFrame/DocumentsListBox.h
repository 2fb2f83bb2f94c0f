#pragma once
// The drop-down list of a documents group: its documents, most recently used first (or
// by name), the current one in bold. Keys move through it, releasing the modifier of
// the next/previous-document hotkeys chooses, and losing the focus closes it.

#include <QListWidget>

class CDocumentsTabWidget;

class CDocumentsListBox : public QListWidget
{
    Q_OBJECT

public:
    explicit CDocumentsListBox(CDocumentsTabWidget *tabWidget);

    // Fills the list and shows it with its top-right corner at point; the row after the
    // current document is preselected (the last one when reverse).
    void ShowList(const QPoint &point, bool sorted, bool reverse);
    // Makes the document of the current row current and closes the list.
    void ChooseCurrent();
    void CloseList();

protected:
    // Appends the group's documents; the data of an item tells which tab it names.
    virtual void Fill(bool sorted);
    virtual void Choose(QListWidgetItem *item);
    void AddGroup(CDocumentsTabWidget *group, const QString &prefix);
    void Preselect(bool sorted, bool reverse);
    void FitSize();
    // Makes a tab current; for the tab that is current already, its window is activated
    // again (as a click on it does).
    static void ActivateTab(CDocumentsTabWidget *group, int index);

    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Step(int delta);

    CDocumentsTabWidget *m_pTabWidget;
};
