/*
 * Wraps Qt widgets so that their Qt signals are passed on through the classes' own sig members,
 * and provides the dialog that asks for a new scheme's name. The relays drop Qt's arguments, so a
 * listener has to read the new state from the widget itself. The dialog checks the name in accept
 * and closes only when it is legal.
 */
#include "Components/TEPreferences/ColorSchemes/ColorTabControls.h"

#include "Components/TEPreferences/ColorSchemes/ColorScheme.h"
#include "Lib/MessageBox.h"
#include "Polyglot/Polyglot.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

namespace TE {
namespace SDK {

namespace {

QString Tr(const wchar_t *english)
{
    return QString::fromStdWString(TE::Polyglot::CPolyglot::LoadStr(english));
}

} // namespace

CGroupCombo::CGroupCombo(QWidget *parent)
    : QComboBox(parent)
{
    // currentIndexChanged also fires for changes made by code, including the first item added to
    // an empty combo box, so filling the list can raise sigChanged. The index signal has to be
    // picked by its int overload.
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CGroupCombo::OnCurrSelChanged);
}

void CGroupCombo::OnCurrSelChanged(int)
{
    sigChanged();
}

CSchemeCombo::CSchemeCombo(QWidget *parent)
    : QComboBox(parent)
{
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CSchemeCombo::OnCurrSelChanged);
}

void CSchemeCombo::OnCurrSelChanged(int)
{
    sigChanged();
}

CSaveAsButton::CSaveAsButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    connect(this, &QPushButton::clicked, this, &CSaveAsButton::OnBnClicked);
}

void CSaveAsButton::OnBnClicked(bool)
{
    sigClicked();
}

CFontCheckBox::CFontCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
    // clicked is not emitted by setChecked, so code can update the box without raising sigClicked.
    // When it does fire, the box already holds its new state.
    connect(this, &QCheckBox::clicked, this, &CFontCheckBox::OnBnClicked);
}

void CFontCheckBox::OnBnClicked(bool)
{
    sigClicked();
}

CVarsListBox::CVarsListBox(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // itemChanged reports edits to an item's data, made by the user or by code, and itemClicked
    // reports mouse clicks. A click that toggles a check mark raises both, so listeners must cope
    // with sigActivated coming twice.
    connect(this, &QListWidget::itemChanged, this, &CVarsListBox::OnItemChanged);
    connect(this, &QListWidget::itemClicked, this, &CVarsListBox::OnItemClicked);
}

void CVarsListBox::OnItemChanged(QListWidgetItem *)
{
    sigActivated();
}

void CVarsListBox::OnItemClicked(QListWidgetItem *)
{
    sigActivated();
}

CNewSchemeDlg::CNewSchemeDlg(QWidget *parent, float scale)
    : QDialog(parent)
    , m_pEdit(new QLineEdit(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Tr(L"Please, enter new scheme name:"), this));
    m_pEdit->setMaxLength(MaxNameLength);
    layout->addWidget(m_pEdit);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(Tr(L"&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Tr(L"&Cancel"), QDialogButtonBox::RejectRole);
    // The OK button goes through the overridden accept, so the name check cannot be skipped by
    // pressing it.
    connect(buttons, &QDialogButtonBox::accepted, this, &CNewSchemeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CNewSchemeDlg::reject);
    layout->addWidget(buttons);
    setWindowTitle(Tr(L"Scheme name"));
    // The size grows with the scale and is cut to whole pixels: 1.5 gives 450 by 150.
    resize(int(300 * scale), int(100 * scale));
}

void CNewSchemeDlg::accept()
{
    const std::wstring name = m_pEdit->text().toStdWString();
    // Besides the characters no file name may hold, an empty name or one starting with
    // "." would give a file that is never listed again.
    if (!IsLegalSchemeName(name)) {
        TE::Base::ShowMessage(this,
                              QMessageBox::Warning,
                              QStringLiteral("Warning"),
                              Tr(L"Illegal scheme name!"),
                              QMessageBox::Ok,
                              QMessageBox::Ok);
        // Returning without QDialog::accept keeps the dialog open with the typed text, and m_sName
        // is unchanged.
        return;
    }
    // Stored before QDialog::accept ends the dialog, so the name is in place when the caller
    // resumes.
    m_sName = name;
    QDialog::accept();
}

} // namespace SDK
} // namespace TE
