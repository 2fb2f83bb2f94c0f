#pragma once
// What the workspace pop-ups share: a modal dialog with a two-column table of rows that
// a filter edit narrows as the user types, the rows' source and the stored sizes.

#include "Interface/IPortfolio.h"
#include "Interface/ISymbolStore.h"
#include "Lib/DialogWithOnlineHelp.h"

#include <boost/signals2/signal.hpp>

#include <QAbstractTableModel>
#include <QIcon>
#include <QItemDelegate>
#include <QLineEdit>
#include <QTableView>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
namespace Portfolio {

class CWorkSpaceItemsSource;

// The main window, the parent of the pop-ups; null before it exists.
QWidget *MainWindowOf(SDK::IApplication *app);

// One row of a pop-up.
struct Item
{
    std::wstring name;
    std::wstring path;
    QIcon icon;
    // The parser's symbol the row stands for, and which of its definition places; none
    // for files.
    SyntaxParser::GRSymbolPtr symbol;
    int place = -1;
};

class CWorkSpaceSpeedListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit CWorkSpaceSpeedListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void SetItems(const std::vector<Item> &items);
    void ApplyFilter(const std::wstring &text);
    // Whether the row at index of the search rows matches the lower-cased filter.
    virtual bool IsMatch(const std::wstring &filter, size_t index) const;

    const std::vector<Item> &GetShownItems() const { return m_shown; }

protected:
    std::vector<Item> m_all;
    // The rows with name and path lower-cased, at the same indexes.
    std::vector<Item> m_search;
    std::vector<Item> m_shown;
};

class CWorkSpaceSpeedListDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit CWorkSpaceSpeedListDelegate(CWorkSpaceSpeedListModel *model);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    // The selection pen and column 0; true when the cell is done.
    bool PaintCommon(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    const Item *RowOf(const QModelIndex &index) const;

    CWorkSpaceSpeedListModel *m_pModel;
};

class CWorkSpaceSpeedList : public QTableView
{
    Q_OBJECT
public:
    CWorkSpaceSpeedList(CWorkSpaceSpeedListModel *model, QAbstractItemDelegate *delegate);
    ~CWorkSpaceSpeedList() override;

    virtual void SetItems(std::vector<Item> &items);
    CWorkSpaceSpeedListModel *GetModel() const { return m_pModel; }

private:
    CWorkSpaceSpeedListModel *m_pModel;
    QAbstractItemDelegate *m_pDelegate;
};

// The filter edit: Up and Down move the table's selection.
class CWorkSpaceEdit : public QLineEdit
{
    Q_OBJECT
public:
    CWorkSpaceEdit(CWorkSpaceSpeedList *list, QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    CWorkSpaceSpeedList *m_pList;
};

class CWorkSpaceCommandCtrl : public CDialogWithOnlineHelp
{
    Q_OBJECT
public:
    CWorkSpaceCommandCtrl(const QString &helpAddress, QWidget *parent, SDK::IApplication *app);
    ~CWorkSpaceCommandCtrl() override;

    virtual void InitTitle() {}
    virtual void InitExtra() {}
    virtual QIcon GetItemIcon(Item item);
    virtual std::wstring GetDialogName() = 0;
    virtual CWorkSpaceSpeedList *CreateSpeedList();

    void InitControls();
    // Builds the pop-up, fills it from the source and runs it modally.
    void Run(CWorkSpaceItemsSource &source);
    void SetItems(std::vector<Item> &items);
    // The shown row of the first selected index; null when there is none.
    const Item *GetSelectedItem() const;

    CWorkSpaceSpeedList *GetList() const { return m_pList; }
    CWorkSpaceEdit *GetEdit() const { return m_pEdit; }

    int m_nValid = 0;

public slots:
    void onEditTextChanged();
    void onListItemDblClicked(const QModelIndex &index);
    void onFinished(int result);

protected:
    void resizeEvent(QResizeEvent *event) override;
    std::wstring SettingsKey();
    void LoadColumnWidths();
    void ApplyColumnWidths();
    void SaveColumnWidths();
    void SelectFirstRow();

    CWorkSpaceSpeedList *m_pList = nullptr;
    CWorkSpaceEdit *m_pEdit = nullptr;
    SDK::IApplication *m_pApp;
    bool m_laidOut = false;
    std::vector<int> m_columnWidths;
};

// Gathers and sorts the rows of a pop-up before it is shown.
class CWorkSpaceItemsSource
{
public:
    // The files of the project tree, in the tree's order before sorting.
    explicit CWorkSpaceItemsSource(ProjectTree *tree);
    // One row per definition place of every symbol of the workspace tree, members named
    // "Class::member".
    explicit CWorkSpaceItemsSource(SyntaxParser::ISymbolTree *tree);

    boost::signals2::signal<void(std::vector<Item> &)> sigItemsReady;
    void Publish();
    const std::vector<Item> &GetItems() const { return m_items; }

protected:
    CWorkSpaceItemsSource() = default;
    // By name without regard to case.
    void Sort();
    void Gather(SyntaxParser::ISymbolTree *tree, const SyntaxParser::GRSymbolPtr &symbol, const std::wstring &prefix);

    std::vector<Item> m_items;
};

} // namespace Portfolio
} // namespace TE
