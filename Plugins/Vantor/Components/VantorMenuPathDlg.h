#pragma once
// The dialog of the two menu-path searches: a two-column table of text pairs, a filter
// line under it and an OK button. The filter keeps the rows whose first text contains
// it; choosing a row gives its second text. The size and the column widths are kept in
// the settings under "Dialogs/DRPMENU".

#include "Plugins/Vantor/Components/VantorMenuDataKeeper.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QItemDelegate>
#include <QLineEdit>
#include <QTableView>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Vantor {

class CVantorMenuPathDlg;

class CVantorMenuFunctionsListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    CVantorMenuFunctionsListModel(const QString &firstHeader,
                                  const QString &secondHeader,
                                  QObject *parent = nullptr);

    // Both the full and the shown list become the rows.
    void SetItems(const TextPairs &rows);
    // Shows the rows whose first text contains the text (case-sensitive), all when it is
    // empty, in the full list's order.
    void SetFilter(const QString &text);
    const TextPairs &Shown() const { return m_shown; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // The delegate draws the texts; only assistive technology reads them here.
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TextPairs m_all;
    QString m_sFirstHeader;
    QString m_sSecondHeader;
    TextPairs m_shown;
};

class CVantorMenuFunctionsListDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit CVantorMenuFunctionsListDelegate(CVantorMenuFunctionsListModel *model,
                                              QObject *parent = nullptr);
    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    CVantorMenuFunctionsListModel *m_pModel;
};

class CVantorMenuFunctionsList : public QTableView
{
    Q_OBJECT
public:
    CVantorMenuFunctionsList(CVantorMenuPathDlg *dialog, CVantorMenuFunctionsListModel *model);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    CVantorMenuPathDlg *m_pDialog;
    CVantorMenuFunctionsListModel *m_pModel;
};

class CVantorMenuFunctionsEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CVantorMenuFunctionsEdit(CVantorMenuFunctionsList *table);

public slots:
    void OnTextChanged(const QString &text);

protected:
    // Return, Up and Down go to the table.
    void keyPressEvent(QKeyEvent *event) override;

private:
    CVantorMenuFunctionsList *m_pTable;
};

class CVantorMenuPathDlg : public QDialog
{
    Q_OBJECT
public:
    CVantorMenuPathDlg(SDK::IApplication *app,
                       const TextPairs &rows,
                       const QString &firstHeader,
                       const QString &secondHeader,
                       QWidget *parent = nullptr);

    // The second text of the row chosen; empty when none was.
    std::wstring GetResult() const { return m_sResult; }

    CVantorMenuFunctionsList *Table() const { return m_pTable; }
    CVantorMenuFunctionsEdit *Filter() const { return m_pEdit; }
    CVantorMenuFunctionsListModel *Model() const { return m_pModel; }

public slots:
    // Takes the first selected cell's row as the result, then closes as accepted.
    void accept() override;
    void onFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void RestoreColumns();

    SDK::IApplication *m_pApp;
    CVantorMenuFunctionsListModel *m_pModel;
    CVantorMenuFunctionsList *m_pTable;
    CVantorMenuFunctionsEdit *m_pEdit;
    std::wstring m_sResult;
    bool m_bColumnsRestored = false;
    std::vector<int> m_columns;
};

} // namespace Vantor
} // namespace TE
