#pragma once
// One group of the documents area: the document windows as tabs with their own close
// buttons, a button at the right end of the tab row that drops down a list of the
// group's documents, and the order in which the tabs were last used.

#include <QList>
#include <QPushButton>
#include <QTabWidget>

class CDocumentsTabBarBtns;
class CDocumentsListBox;

// The button that drops down the group's documents list.
class CDocumentsListBtn : public QPushButton
{
    Q_OBJECT

public:
    explicit CDocumentsListBtn(QWidget *parent);
};

class CDocumentsTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    // number: 1 for the first group, 2 for the second.
    CDocumentsTabWidget(int number, QWidget *parent);

    int GetNumber() const { return m_nNumber; }
    CDocumentsTabBarBtns *GetTabBar() const { return m_pTabBar; }
    CDocumentsListBox *GetListBox() const { return m_pListBox; }
    QPushButton *GetListButton() const { return m_pListButton; }
    // The group's pages, the most recently used first.
    QList<QWidget *> GetRecentPages() const;
    // Shows the group's documents list below the list button.
    void ShowDocumentsList(bool sorted, bool reverse);

signals:
    void sigCurrentTabCklicked(int index);
    void sigMidButtonClickOnTab(int index);

public slots:
    void OnListBtnClick(bool checked);
    void OnCurrentIndexChanged(int index);

protected:
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private:
    void MoveToFront(QWidget *page);

    int m_nNumber;
    CDocumentsTabBarBtns *m_pTabBar;
    CDocumentsListBox *m_pListBox;
    CDocumentsListBtn *m_pListButton;
    QList<QWidget *> m_recent;
};
