#pragma once
// The preferences page "IDE/Visual styles": the styles, previewed as soon as one is
// selected, with "Save As...", "Delete", "Edit" and "Import"; and the small dialog that
// asks for a new style's name.

#include "Components/TEPreferences/CustomPreferenceTab.h"

#include <QDialog>
#include <QObject>
#include <QString>

class CAppLookManager;
class QLineEdit;
class QListWidget;
class QPushButton;

class CAppLookPreferencesTab : public QObject, public TE::SDK::CCustomPreferenceTab
{
    Q_OBJECT

public:
    explicit CAppLookPreferencesTab(CAppLookManager *manager);

    std::wstring GetName() override;
    void CreatePage(QWidget *parent, std::vector<QWidget *> &controls) override;
    void DestroyPage() override {}
    void RestoreDefaults() override;
    void Cancel() override;
    void Apply() override;
    void StoreControls() override {}
    void Release() override;
    void OnDialogOpened() override {}

    void FillList();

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
