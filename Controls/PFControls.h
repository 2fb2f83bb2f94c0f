#pragma once
// The value controls of the preference pages: each shows one value set of its variable
// and writes the user's choice back into it.

#include "Controls/PFControl.h"
#include "Interface/IPreferences.h"
#include "Interface/Signals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QSpinBox>
#include <QStyledItemDelegate>

#include <map>

namespace TE {
namespace SDK {

class IPreferenceVariable;

class CPFCheckBox : public QCheckBox, public CPFControl
{
    Q_OBJECT

public:
    CPFCheckBox(IPreferenceVariable *variable, QWidget *parent, const QRect &rect);

    void ApplyToVariable() override;
    void ShowCurrentValue() override;
    void ShowEditValue() override;
    void Repaint() override { repaint(); }
    void StoreEditValue() override;

public slots:
    void OnStateChanged(int state);

private:
    IPreferenceVariable *m_pVariable;
};

class CPFEdit : public QLineEdit, public CPFControl
{
    Q_OBJECT

public:
    CPFEdit(IPreferenceVariable *variable, QWidget *parent, const QRect &rect);

    void ApplyToVariable() override;
    void ShowCurrentValue() override;
    void ShowEditValue() override;
    void Repaint() override { repaint(); }
    void StoreEditValue() override;

private:
    IPreferenceVariable *m_pVariable;
};

class CPFEditSpin : public QSpinBox, public CPFControl
{
    Q_OBJECT

public:
    CPFEditSpin(IPreferenceVariable *variable, QWidget *parent, const QRect &rect);

    void ApplyToVariable() override;
    void ShowCurrentValue() override;
    void ShowEditValue() override;
    void Repaint() override { repaint(); }
    void StoreEditValue() override;

public slots:
    void OnSpinValueChanged(int value);

private:
    IPreferenceVariable *m_pVariable;
};

class CPFCombo : public QComboBox, public CPFControl
{
    Q_OBJECT

public:
    CPFCombo(IPreferenceVariable *variable, QWidget *parent, const QRect &rect);

    void ApplyToVariable() override;
    void ShowCurrentValue() override;
    void ShowEditValue() override;
    void Repaint() override { repaint(); }
    void StoreEditValue() override;

public slots:
    void OnCurrSelChanged(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Makes the item of that text current, without regard to case; false when none.
    bool SelectText(const QString &text);

    IPreferenceVariable *m_pVariable;
};

class CPFFontCombo : public QComboBox, public CPFControl
{
    Q_OBJECT

public:
    CPFFontCombo(IPreferenceVariable *variable, QWidget *parent, const QRect &rect);

    void ApplyToVariable() override;
    void ShowCurrentValue() override;
    void ShowEditValue() override;
    void Repaint() override { repaint(); }
    void StoreEditValue() override;

public slots:
    void OnCurrSelChanged(int index);

private:
    void ShowValue(const QString &family);

    IPreferenceVariable *m_pVariable;
};

class CPFColorCombo : public QComboBox, public CPFControl
{
    Q_OBJECT

public:
    enum : int {
        DefaultItem = 0,
        TransparentItem = 17,
        CustomItem = 18,
        ChooseItem = 19,
        // Inside the combo the colour value 1 stands for a transparent half.
        TransparentMarker = 1
    };

    // The variable may be null; SetVariable binds one before the combo is shown.
    explicit CPFColorCombo(IPreferenceVariable *variable);

    // foreground: 1 edits colour 1, 0 colour 2. Shows nothing by itself.
    virtual void SetVariable(IPreferenceVariable *variable, int foreground);

    void ApplyToVariable() override;
    void ShowEditValue() override;
    void Repaint() override { repaint(); }
    void StoreEditValue() override;

    int ColorOfIndex(int index) const;
    int IndexOfColor(int color);
    QString GetItemText(int index) const;
    int GetCustomColor() const { return m_nCustom; }
    IPreferenceVariable *GetVariable() const { return m_pVariable; }

    // Raised after every selection, once the colour is in the variable's edit value.
    Signal<void()> sigColorChanged;

public slots:
    void OnCurrSelChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int DefaultColor() const;
    // The edit (or current) colour with this combo's half replaced by the selection.
    SPrefColor WithSelection(int fromEdit) const;

    IPreferenceVariable *m_pVariable;
    std::map<int, int> m_mapNamed;
    int m_nCustom = 0;
    int m_nForeground = 1;
};

class CPFColorComboDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CPFColorComboDelegate(CPFColorCombo *combo);

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    CPFColorCombo *m_pCombo;
};

// A square button beside an edit field that lets the user pick a file or a folder.
class CEditBrowseBtn : public QPushButton
{
    Q_OBJECT

public:
    CEditBrowseBtn(CPFEdit *edit,
                   IPreferenceVariable *variable,
                   QWidget *parent,
                   const QRect &rect);

    QSize sizeHint() const override;

public slots:
    void OnCliked(bool checked);

protected:
    // The path chosen, empty when the dialog was cancelled.
    virtual QString Choose() = 0;

    CPFEdit *m_pEdit;
    IPreferenceVariable *m_pVariable;
};

class CEditFileBrowseBtn : public CEditBrowseBtn
{
    Q_OBJECT

public:
    using CEditBrowseBtn::CEditBrowseBtn;

protected:
    QString Choose() override;
};

class CEditFolderBrowseBtn : public CEditBrowseBtn
{
    Q_OBJECT

public:
    using CEditBrowseBtn::CEditBrowseBtn;

protected:
    QString Choose() override;
};

// The window the choosers of the controls stand over: the main window, when there is one.
QWidget *DialogParent();

} // namespace SDK
} // namespace TE
