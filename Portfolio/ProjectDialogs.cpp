/*
 * Implements the project dialogs and the helpers that remember their sizes and read preference
 * text. The helpers fall back to a default or an empty string when a service is absent. The open
 * dialog keeps its Open button usable with nothing selected, so that a folder can be the answer;
 * the removal dialog records the user's choice for the caller to read after it closes.
 */
#include "Portfolio/ProjectDialogs.h"

#include "Interface/IApplication.h"
#include "Interface/IPreferences.h"
#include "Interface/ITERegistryManager.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace TE {
namespace Portfolio {

void RestoreDialogSize(QDialog &dialog, const wchar_t *key, const QSize &defaultSize)
{
    SDK::IApplication *app = SDK::GetApplication();
    SDK::ITERegistryManager *registry = app ? app->GetRegistryManager() : nullptr;
    const QSize stored = registry ? registry->LoadDialogSize(key) : QSize();
    // With no registry manager the size is QSize(), whose sides are -1, so it fails this test too.
    // A stored 19 by 400 is also refused; a default of 300 by 100 at scale 1.5 then gives 450 by
    // 150.
    if (stored.width() < 20 || stored.height() < 20) {
        const float scale = app ? app->GetScaleFactor() : 1.0f;
        dialog.resize(int(defaultSize.width() * scale), int(defaultSize.height() * scale));
    } else {
        dialog.resize(stored);
    }
}

// Use the same key as for RestoreDialogSize(), or the size will not be found again.
void StoreDialogSize(const QDialog &dialog, const wchar_t *key)
{
    SDK::IApplication *app = SDK::GetApplication();
    if (SDK::ITERegistryManager *registry = app ? app->GetRegistryManager() : nullptr)
        registry->SaveDialogSize(key, dialog.size());
}

// A missing service and an undeclared variable both give an empty string, so callers treat them as
// not set.
std::wstring PreferenceText(const wchar_t *name)
{
    SDK::IApplication *app = SDK::GetApplication();
    SDK::IASManager *preferences = app ? app->GetASManager() : nullptr;
    SDK::IPreferenceVariable *variable = preferences ? preferences->FindVariable(name) : nullptr;
    return variable ? variable->GetString() : std::wstring();
}

CPMOpenProjectDlg::CPMOpenProjectDlg(QWidget *parent,
                                     const QString &caption,
                                     const QString &directory,
                                     const QString &filter)
    : QFileDialog(parent, caption, directory, filter)
{
    connect(this, &QFileDialog::directoryEntered, this, &CPMOpenProjectDlg::onDirectoryEntered);
    connect(this, &QFileDialog::currentChanged, this, &CPMOpenProjectDlg::onCurrentChanged);
    // Qt's own widget dialog is required: a native one offers no grid layout for the hint and no
    // list views or buttons for the methods below to find.
    setOption(QFileDialog::DontUseNativeDialog, true);
    if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
        auto *hint = new QLabel(QStringLiteral("You can select any folder to create a project based on your files."), this);
        grid->addWidget(hint, grid->rowCount(), 0, 1, 2);
    }
}

// Repeated after each change of folder or selection, because QFileDialog updates the button's
// state itself. Without an Open button nothing happens.
void CPMOpenProjectDlg::EnableOpenButton()
{
    auto *box = findChild<QDialogButtonBox *>();
    QPushButton *open = box ? box->button(QDialogButtonBox::Open) : nullptr;
    if (open)
        open->setEnabled(true);
}

void CPMOpenProjectDlg::onDirectoryEntered(const QString &)
{
    EnableOpenButton();
}

void CPMOpenProjectDlg::onCurrentChanged(const QString &)
{
    EnableOpenButton();
}

void CPMOpenProjectDlg::accept()
{
    const QList<QListView *> lists = findChildren<QListView *>();
    // The second list view found is taken as the file list, which relies on the order of Qt's
    // internal widgets; with fewer than two, the dialog behaves as if nothing were chosen.
    QListView *files = lists.size() > 1 ? lists.at(1) : nullptr;
    if (files && files->currentIndex().isValid()) {
        QFileDialog::accept();
        // QFileDialog::accept() may leave the dialog open, for example when it enters a folder, so
        // the button is enabled again.
        EnableOpenButton();
        return;
    }
    // Nothing chosen in the list: the dialog answers with the folder it shows (or the
    // name typed).
    QDialog::accept();
}

CRemoveFromPrjDlg::CRemoveFromPrjDlg(QWidget *parent)
    : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Are you sure that you want to hide the item from the Project Explorer?\n"
                                                "(you will have ability to add it into the project later in any time)"),
                                 this));
    m_pPhysically = new QCheckBox(QStringLiteral("Remove the item physically from the drive (permanently)"), this);
    m_pPhysically->setObjectName(QStringLiteral("RemovePhysically"));
    layout->addWidget(m_pPhysically);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CRemoveFromPrjDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CRemoveFromPrjDlg::reject);
    resize(300, 100);
    setModal(true);
}

void CRemoveFromPrjDlg::accept()
{
    // Set before the base call, which closes the dialog, so the result is ready for whoever reacts
    // to the closing.
    m_result = m_pPhysically->isChecked() ? Delete : Hide;
    QDialog::accept();
}

// Also reached with the Escape key, so leaving that way keeps the item.
void CRemoveFromPrjDlg::reject()
{
    m_result = Keep;
    QDialog::reject();
}

} // namespace Portfolio
} // namespace TE
