/*
 * Declares the page's widgets and the tab that links them to the help sources. A list row carries
 * a pointer to its source, and the tab finds the source to show or store by asking the list for
 * its current row. The other widget classes add nothing but a type of their own. The controls come
 * into being in CreatePage, and the sources have to be set before it.
 */
#pragma once
// The page "Context Help/Settings": the help sources on the left and, on the right, the
// kinds of help and the language the selected source offers.

#include "Components/TEPreferences/CustomPreferenceTab.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <vector>

class QLabel;
class QLineEdit;

namespace TE {
namespace SDK {

class IApplication;
class IHelpSettings;

class CHelpTopicsLst : public QListWidget
{
public:
    using QListWidget::QListWidget;
};

// A row of the source list, carrying its source.
class CHelpTopicsLstItem : public QListWidgetItem
{
public:
    CHelpTopicsLstItem(const QString &text, IHelpSettings *settings)
        : QListWidgetItem(text)
        , m_pSettings(settings)
    {}
    IHelpSettings *GetSettings() const { return m_pSettings; }

private:
    // Borrowed: the row does not delete it, so the source has to outlive the row's use.
    IHelpSettings *m_pSettings;
};

class CHTGroupBtn : public QRadioButton
{
public:
    using QRadioButton::QRadioButton;
};

class CHTBrowseBtn : public QPushButton
{
public:
    using QPushButton::QPushButton;
};

class CLangCombo : public QComboBox
{
public:
    using QComboBox::QComboBox;
};

class CHelpTab final : public CCustomPreferenceTab
{
public:
    explicit CHelpTab(IApplication *app);

    std::wstring GetName() override;
    void CreatePage(QWidget *parent, std::vector<QWidget *> &controls) override;
    void DestroyPage() override {}
    void RestoreDefaults() override;
    void Cancel() override {}
    void Apply() override;
    void StoreControls() override;
    void Release() override;
    void OnDialogOpened() override {}

    // Copies the pointers, not the sources, and must come before CreatePage, which reads them to
    // fill the list.
    void SetHelpSettings(const std::vector<IHelpSettings *> &settings);
    void ShowSource();
    void StoreSource(IHelpSettings *settings);
    void Browse();

private:
    IHelpSettings *CurrentSource() const;
    void EnablePath(bool enable);

    IApplication *m_pApp = nullptr;
    std::vector<IHelpSettings *> m_aSettings;
    // Null until CreatePage; the methods that can run earlier test it to tell whether there are
    // controls to use.
    CHelpTopicsLst *m_pList = nullptr;
    QLabel *m_pLangLabel = nullptr;
    CLangCombo *m_pLanguage = nullptr;
    CHTGroupBtn *m_pWeb = nullptr;
    CHTGroupBtn *m_pChm = nullptr;
    CHTGroupBtn *m_pLocalMsdn = nullptr;
    CHTGroupBtn *m_pOnlineMsdn = nullptr;
    CHTGroupBtn *m_pSecondWeb = nullptr;
    CHTBrowseBtn *m_pBrowse = nullptr;
    QLineEdit *m_pPath = nullptr;
};

} // namespace SDK
} // namespace TE
