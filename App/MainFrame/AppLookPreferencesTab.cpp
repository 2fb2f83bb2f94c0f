/*
 * Fills the visual styles page and runs its buttons, leaving the work on the styles themselves to
 * the manager. Selecting a row applies that style at once as a preview; Apply records the selected
 * style as the chosen one, and Cancel applies the last chosen one again. The handlers that change
 * the set of styles refill the list through FillList, which raises m_nFilling so that the
 * selection changes it causes apply nothing. CreatePage has to run first, since it makes the list
 * and reads the style that Cancel returns to.
 */
#include "App/MainFrame/AppLookPreferencesTab.h"

#include "App/MainFrame/AppLookManager.h"
#include "Interface/IApplication.h"
#include "Lib/MessageBox.h"
#include "Polyglot/Polyglot.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

QString Tr(const wchar_t *english)
{
    return QString::fromStdWString(TE::Polyglot::CPolyglot::LoadStr(std::wstring(english)));
}

// Null when the application object does not implement the interface, so callers test the result.
TE::SDK::IApplication *Application()
{
    return dynamic_cast<TE::SDK::IApplication *>(QCoreApplication::instance());
}

} // namespace

CAppLookPreferencesTab::CAppLookPreferencesTab(CAppLookManager *manager)
    : CCustomPreferenceTab(__FILE__)
    , m_pManager(manager)
{
    setObjectName(QStringLiteral("CAppLookPreferencesTab"));
}

std::wstring CAppLookPreferencesTab::GetName()
{
    return TE::Polyglot::CPolyglot::LoadStr(std::wstring(L"IDE/Visual styles"));
}






void CAppLookPreferencesTab::CreatePage(QWidget *parent, std::vector<QWidget *> &)
{
    m_pList = new QListWidget(parent);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(m_pList, &QListWidget::currentItemChanged, this, &CAppLookPreferencesTab::OnStyleChanged);

    auto *saveAs = new QPushButton(Tr(L"Save As..."), parent);
    m_pDelete = new QPushButton(Tr(L"Delete"), parent);
    auto *edit = new QPushButton(Tr(L"Edit"), parent);
    auto *import = new QPushButton(Tr(L"Import"), parent);
    connect(saveAs, &QPushButton::clicked, this, &CAppLookPreferencesTab::OnSaveAs);
    connect(m_pDelete, &QPushButton::clicked, this, &CAppLookPreferencesTab::OnDelete);
    connect(edit, &QPushButton::clicked, this, &CAppLookPreferencesTab::OnEdit);
    connect(import, &QPushButton::clicked, this, &CAppLookPreferencesTab::OnImport);
    m_pDelete->setEnabled(false);

    auto *row = new QHBoxLayout;
    row->addWidget(m_pList, 5);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(saveAs);
    buttons->addWidget(m_pDelete);
    buttons->addWidget(edit);
    buttons->addWidget(import);
    buttons->addStretch(5);
    row->addLayout(buttons);
    row->addStretch(2);
    // A parent with a box layout gets the row appended to it; a parent with no layout takes the
    // row as its own.
    if (auto *box = qobject_cast<QBoxLayout *>(parent ? parent->layout() : nullptr))
        box->addLayout(row);
    else if (parent && !parent->layout())
        parent->setLayout(row);

    // Until Apply records another style, Cancel goes back to the one in use when the page was
    // built.
    m_sChosen = m_pManager->GetCurrentStyle();
    m_nSkipApply = 0;
    FillList();
}

// Names come in the key order of the manager's table, and the row of the current style is selected
// again. If that style is not in the table, the loop selects nothing.
void CAppLookPreferencesTab::FillList()
{
    if (!m_pList)
        return;
    // Clearing the list and setting its row both raise currentItemChanged; without the flag,
    // OnStyleChanged would apply styles while the list is being rebuilt.
    m_nFilling = 1;
    m_pList->clear();
    const QString current = m_pManager->GetCurrentStyle();
    for (const auto &style : m_pManager->GetStyles())
        m_pList->addItem(style.first);
    for (int row = 0; row < m_pList->count(); ++row) {
        if (m_pList->item(row)->text() == current) {
            m_pList->setCurrentRow(row);
            break;
        }
    }
    m_nFilling = 0;
    UpdateDeleteButton();
}

void CAppLookPreferencesTab::UpdateDeleteButton()
{
    if (!m_pDelete)
        return;
    QListWidgetItem *item = m_pList ? m_pList->currentItem() : nullptr;
    // Built-in styles cannot be deleted from here, and neither can an empty selection.
    m_pDelete->setEnabled(item && m_pManager->IsUserStyle(item->text()));
}

void CAppLookPreferencesTab::RestoreDefaults()
{
    // m_sChosen stays as it was, so a Cancel after this still returns to the earlier style.
    m_pManager->ApplyStyle(QStringLiteral("VSCode"), true);
}

void CAppLookPreferencesTab::Cancel()
{
    m_pManager->ApplyStyle(m_sChosen, true);
}

void CAppLookPreferencesTab::Apply()
{
    // Set by OnEdit. The flag is used up by one call, which neither applies nor records the
    // selected row; the call after it works as usual.
    if (m_nSkipApply) {
        m_nSkipApply = 0;
        return;
    }
    if (QListWidgetItem *item = m_pList ? m_pList->currentItem() : nullptr) {
        m_sChosen = item->text();
        m_pManager->ApplyStyle(m_sChosen, true);
    }
}

void CAppLookPreferencesTab::Release()
{
    // The page must have been made with new, and the caller must not use it afterwards.
    delete this;
}

void CAppLookPreferencesTab::OnStyleChanged()
{
    UpdateDeleteButton();
    if (m_nFilling)
        return;
    if (QListWidgetItem *item = m_pList->currentItem())
        m_pManager->ApplyStyle(item->text(), true);
}

void CAppLookPreferencesTab::OnSaveAs()
{
    QListWidgetItem *item = m_pList ? m_pList->currentItem() : nullptr;
    if (!item)
        return;
    // Copied before the dialog runs, so the copy does not depend on the list item still being
    // there.
    const QString source = item->text();
    CNewStyleDlg dialog(nullptr);
    if (TE::Base::ShowDialog(dialog) == QDialog::Accepted && m_pManager->CopyStyle(source, dialog.GetName()))
        FillList();
}

void CAppLookPreferencesTab::OnDelete()
{
    QListWidgetItem *item = m_pList ? m_pList->currentItem() : nullptr;
    if (item && m_pManager->DeleteStyle(item->text()))
        FillList();
}

void CAppLookPreferencesTab::OnEdit()
{
    QListWidgetItem *item = m_pList ? m_pList->currentItem() : nullptr;
    if (!item || !m_pManager->EditStyle(item->text()))
        return;
    // Raised before the dialog is told to close, so that an Apply caused by the closing already
    // finds it.
    m_nSkipApply = 1;
    if (TE::SDK::IApplication *app = Application()) {
        if (TE::SDK::IASManager *preferences = app->GetASManager())
            preferences->CloseDialog(1);
    }
}

void CAppLookPreferencesTab::OnImport()
{
    if (!m_pManager->ImportStyle().isEmpty())
        FillList();
}

CNewStyleDlg::CNewStyleDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CNewStyleDlg"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Tr(L"Please, enter new scheme name:"), this));
    m_pEdit = new QLineEdit(this);
    m_pEdit->setMaxLength(20);
    // The validator matches the whole text, so a space or a dot cannot be typed. The pattern also
    // matches an empty text.
    m_pEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9_\\-]*")), m_pEdit));
    layout->addWidget(m_pEdit);
    auto *box = new QDialogButtonBox(this);
    box->addButton(Tr(L"&OK"), QDialogButtonBox::AcceptRole);
    box->addButton(Tr(L"&Cancel"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &CNewStyleDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CNewStyleDlg::reject);
    layout->addWidget(box);
    setWindowTitle(Tr(L"Style name"));
    TE::SDK::IApplication *app = Application();
    // Without the application the size is left unscaled; with a factor of 1.5 the dialog opens at
    // 450 by 150.
    const float scale = app ? app->GetScaleFactor() : 1.0f;
    resize(int(300 * scale), int(100 * scale));
}

void CNewStyleDlg::accept()
{
    // The name is taken only on acceptance, so GetName stays empty after a cancel.
    m_sName = m_pEdit->text();
    QDialog::accept();
}
