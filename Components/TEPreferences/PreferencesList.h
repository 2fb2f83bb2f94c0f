#pragma once
// The two-column property grid: group captions, and one row per preference variable with
// its label on the left and an editor on the right.

#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QWidget>

#include <boost/signals2/connection.hpp>

#include <vector>

class QLineEdit;

namespace TE {
namespace SDK {

class IPreferenceVariable;
class CPreferencesList;

// A regular-expression validator that also accepts the empty text.
class RegularExpressionValidateEx : public QRegularExpressionValidator
{
    Q_OBJECT

public:
    RegularExpressionValidateEx(const QRegularExpression &expression, QObject *parent);
    State validate(QString &input, int &pos) const override;
};

class CPreferencesListItem : public QTableWidgetItem
{
public:
    explicit CPreferencesListItem(const QString &text, bool group);

    bool IsGroup() const { return m_bGroup; }
    bool IsCollapsed() const { return m_bCollapsed; }
    void SetCollapsed(bool collapsed) { m_bCollapsed = collapsed; }
    // The name items of a caption's rows.
    std::vector<QTableWidgetItem *> &Rows() { return m_aRows; }

private:
    bool m_bGroup;
    bool m_bCollapsed = false;
    std::vector<QTableWidgetItem *> m_aRows;
};

// Carries the grid's colours; a visual style sets them by styling this class.
class CPreferencesListGroupe : public QWidget
{
    Q_OBJECT

public:
    explicit CPreferencesListGroupe(QWidget *parent);
};

class CPreferencesListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CPreferencesListDelegate(CPreferencesList *list);
    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    CPreferencesList *m_pList;
};

// The editor of one row.
class CPreferencesListProp : public QWidget
{
    Q_OBJECT

public:
    enum Kind : int { CheckBox = 0, Combo = 1, Spin = 2, Edit = 3, EditBrowse = 4 };

    CPreferencesListProp(CPreferencesList *list, IPreferenceVariable *variable, int editFlag);

    int GetKind() const { return m_nKind; }
    QWidget *GetEditor() const { return m_pEditor; }
    QLineEdit *GetLineEdit() const { return m_pLineEdit; }
    IPreferenceVariable *GetVariable() const { return m_pVariable; }

signals:
    void sigFocusIn(QWidget *widget);

public slots:
    void OnColumnsResized();
    void OnEditingFinished();
    void OnTextEdited(const QString &text);
    void OnChbxStateChanged(int nState);
    void OnSpinChanged(int nValue);
    void OnComboTextChanged(const QString &text);
    void OnBrowseBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void ShowCurrentValue();

    CPreferencesList *m_pList;
    IPreferenceVariable *m_pVariable;
    int m_nEditFlag;
    int m_nKind = Edit;
    QWidget *m_pEditor = nullptr;
    QLineEdit *m_pLineEdit = nullptr;
    boost::signals2::scoped_connection m_valueChanged;
};

class CPreferencesList : public QTableWidget
{
    Q_OBJECT

public:
    CPreferencesList();

    void AddCaption(const std::wstring &text);
    // editFlag 0: the row edits the current value; non-zero: the edit value.
    void AddProperty(IPreferenceVariable *variable, int editFlag);
    void ClearTableWidget();

    int GetRowHeight() const { return m_nRowHeight; }
    QWidget *GetGroupe() const { return m_pGroupe; }
    // The split cursor near the column boundary, the normal one elsewhere (viewport
    // coordinates).
    void UpdateCursor(const QPoint &pos);
    void ToggleGroup(CPreferencesListItem *caption);

signals:
    void sigOnColumnsResized();

public slots:
    void OnSelChanged();
    void OnPorpWidgetFocusIn(QWidget *widget);
    void OnCurrentCellChanged(int row, int column, int previousRow, int previousColumn);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void UpdateRowHeight();
    bool NearBoundary(int x) const;
    int RowOfWidget(QWidget *widget) const;

    int m_nRowHeight = 17;
    CPreferencesListItem *m_pCurrentGroup = nullptr;
    bool m_bDragging = false;
    CPreferencesListGroupe *m_pGroupe = nullptr;
    boost::signals2::scoped_connection m_appStarted;
    boost::signals2::scoped_connection m_styleChanged;
};

} // namespace SDK
} // namespace TE
