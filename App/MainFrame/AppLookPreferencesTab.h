#pragma once
// The preferences page "IDE/Visual styles": the styles, previewed as soon as one is
// selected, with "Save As...", "Delete", "Edit" and "Import"; and the small dialog that
// asks for a new style's name.

#include "Interface/IPreferences.h"
#include "Lib/Exceptions.h"

#include <QDialog>
#include <QObject>
#include <QString>

class CAppLookManager;
class QLineEdit;
class QListWidget;
class QPushButton;

class CAppLookPreferencesTab : public QObject, public TE::SDK::IPreferenceTab
{
    Q_OBJECT

public:
    explicit CAppLookPreferencesTab(CAppLookManager *manager);
    ~CAppLookPreferencesTab() override;

    std::wstring GetName() override;
    int AddGroup(int horizontal, int parentGroup) override;
    void AddVariable(TE::SDK::IPreferenceVariable *variable, int stretch, int group, int position) override;
    void AddText(int position, const std::wstring &text) override;
    void AddCustomControl(TE::SDK::IPFCustomControlCreator *creator,
                          int stretch,
                          int group,
                          int position) override;
    void AddItem(const QRect &rect, const std::wstring &text, int value) override;
    void CreatePage(QWidget *parent, std::vector<QWidget *> &controls) override;
    void DestroyPage() override {}
    void RestoreDefaults() override;
    void Cancel() override;
    void Apply() override;
    void StoreControls() override {}
    void Release() override;
    void OnDialogOpened() override {}

    void FillList();

    int m_nValid = TE::Base::IBase::Alive;

public slots:
    void OnSaveAs();
    void OnDelete();
    void OnEdit();
    void OnImport();
    void OnStyleChanged();

private:
    void UpdateDeleteButton();

    QListWidget *m_pList = nullptr;
    CAppLookManager *m_pManager = nullptr;
    int m_nFilling = 0;
    int m_nSkipApply = 0;
    QString m_sChosen;
    QPushButton *m_pDelete = nullptr;
};

// Asks for a new style's name: up to 20 letters, digits, "_" and "-".
class CNewStyleDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CNewStyleDlg(QWidget *parent);
    QString GetName() const { return m_sName; }
    QLineEdit *GetEdit() const { return m_pEdit; }

public slots:
    void accept() override;

private:
    QString m_sName;
    QLineEdit *m_pEdit = nullptr;
};
