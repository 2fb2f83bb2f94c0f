#pragma once
// The controls of the colour page, each raising a plain event for the page, and the dialog
// that asks for a new scheme's name.

#include "Interface/Signals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <string>

class QLineEdit;

namespace TE {
namespace SDK {

class IPreferenceVariable;

class CGroupCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit CGroupCombo(QWidget *parent = nullptr);
    Signal<void()> sigChanged;
public slots:
    void OnCurrSelChanged(int index);
};

class CSchemeCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit CSchemeCombo(QWidget *parent = nullptr);
    Signal<void()> sigChanged;
public slots:
    void OnCurrSelChanged(int index);
};

class CSaveAsButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CSaveAsButton(const QString &text, QWidget *parent = nullptr);
    Signal<void()> sigClicked;
public slots:
    void OnBnClicked(bool checked);
};

class CFontCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit CFontCheckBox(const QString &text, QWidget *parent = nullptr);
    Signal<void()> sigClicked;
public slots:
    void OnBnClicked(bool checked);
};

class CVarsListBoxItem : public QListWidgetItem
{
public:
    CVarsListBoxItem(const QString &text, IPreferenceVariable *variable)
        : QListWidgetItem(text)
        , m_pVariable(variable)
    {}
    IPreferenceVariable *GetVariable() const { return m_pVariable; }

private:
    IPreferenceVariable *m_pVariable;
};

class CVarsListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit CVarsListBox(QWidget *parent = nullptr);
    Signal<void()> sigActivated;
public slots:
    void OnItemChanged(QListWidgetItem *item);
    void OnItemClicked(QListWidgetItem *item);
};

class CColorTabLabel : public QLabel
{
public:
    explicit CColorTabLabel(const QString &text, QWidget *parent = nullptr)
        : QLabel(text, parent)
    {}
};

class CNewSchemeDlg : public QDialog
{
    Q_OBJECT
public:
    // scale: the application's scale factor for the initial size.
    explicit CNewSchemeDlg(QWidget *parent, float scale = 1.0f);

    // Keeps the name and closes, unless the name cannot be a scheme file's name.
    void accept() override;
    std::wstring GetName() const { return m_sName; }
    QLineEdit *GetEdit() const { return m_pEdit; }

    static const int MaxNameLength = 20;

private:
    QLineEdit *m_pEdit;
    std::wstring m_sName;
};

} // namespace SDK
} // namespace TE
