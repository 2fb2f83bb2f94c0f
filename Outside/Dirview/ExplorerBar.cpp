/*
 * Lets the user list, add, edit and remove the kept connections, and type a password. The bar
 * holds no connection data of its own beyond the rows: it reads them from CDirview and redraws on
 * sigChanged. Its buttons open a dialog or ask a question, then leave the change to CDirview,
 * whose signal brings the new state back to the list. The connection dialog saves through CDirview
 * itself before it closes, whereas the password dialog only hands its text to the caller.
 */
#include "Outside/Dirview/ExplorerBar.h"

#include "Lib/MessageBox.h"
#include "Outside/Dirview/Dirview.h"
#include "Outside/Dirview/FileTransfer.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace TE {
namespace Dirview {

// An empty previous means a new connection. Otherwise it is the name under which the edited entry
// is still stored, which accept() needs to tell a rename from a name clash.
CConnectionDlg::CConnectionDlg(CDirview *explorer, const SConnectionInfo &info, const QString &previous, QWidget *parent)
    : QDialog(parent)
    , m_pExplorer(explorer)
    , m_previous(previous)
{
    setWindowTitle(previous.isEmpty() ? QStringLiteral("New Connection") : QStringLiteral("Edit Connection"));
    auto *form = new QFormLayout;
    m_pName = new QLineEdit(info.name, this);
    m_pProtocol = new QComboBox(this);
    // Each item carries its protocol number as data, so the order shown is independent of the
    // numbers; reading and preselecting both go through that data, not the index.
    for (int p : {SConnectionInfo::Sftp, SConnectionInfo::Ftp, SConnectionInfo::Ftps})
        m_pProtocol->addItem(SConnectionInfo::ProtocolName(p), p);
    m_pProtocol->setCurrentIndex(m_pProtocol->findData(info.protocol));
    m_pHost = new QLineEdit(info.host, this);
    m_pPort = new QSpinBox(this);
    m_pPort->setRange(0, 65535);
    // Qt shows this text in place of the minimum, so 0 reads "default" while value() still returns
    // 0; 2222 is shown as it is.
    m_pPort->setSpecialValueText(QStringLiteral("default"));
    m_pPort->setValue(info.port);
    m_pUser = new QLineEdit(info.user, this);
    m_pPassword = new QLineEdit(info.password, this);
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pPassword->setToolTip(QStringLiteral("Kept while the program runs, never written to disk."));
    m_pKeyFile = new QLineEdit(info.keyFile, this);
    auto *browse = new QPushButton(QStringLiteral("..."), this);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Private Key File"), m_pKeyFile->text());
        // Cancelling the file dialog returns an empty string, which must not wipe the path already
        // entered.
        if (!file.isEmpty())
            m_pKeyFile->setText(file);
    });
    auto *keyRow = new QHBoxLayout;
    keyRow->addWidget(m_pKeyFile, 1);
    keyRow->addWidget(browse);
    m_pPassphrase = new QLineEdit(info.passphrase, this);
    m_pPassphrase->setEchoMode(QLineEdit::Password);
    m_pBasePath = new QLineEdit(info.basePath, this);
    form->addRow(QStringLiteral("Name:"), m_pName);
    form->addRow(QStringLiteral("Protocol:"), m_pProtocol);
    form->addRow(QStringLiteral("Host:"), m_pHost);
    form->addRow(QStringLiteral("Port:"), m_pPort);
    form->addRow(QStringLiteral("User:"), m_pUser);
    form->addRow(QStringLiteral("Password:"), m_pPassword);
    form->addRow(QStringLiteral("Private key file:"), keyRow);
    form->addRow(QStringLiteral("Key passphrase:"), m_pPassphrase);
    form->addRow(QStringLiteral("Remote base path:"), m_pBasePath);
    // Named for scripts that fill the dialog as the user does.
    m_pName->setObjectName(QStringLiteral("name"));
    m_pHost->setObjectName(QStringLiteral("host"));
    m_pProtocol->setObjectName(QStringLiteral("protocol"));
    m_pPort->setObjectName(QStringLiteral("port"));
    m_pUser->setObjectName(QStringLiteral("user"));
    m_pPassword->setObjectName(QStringLiteral("password"));
    m_pKeyFile->setObjectName(QStringLiteral("keyFile"));
    m_pPassphrase->setObjectName(QStringLiteral("passphrase"));
    m_pBasePath->setObjectName(QStringLiteral("basePath"));
    m_pError = new QLabel(this);
    m_pError->setStyleSheet(QStringLiteral("color: #c00000"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so OK runs the checks in CConnectionDlg::accept first.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_pError);
    layout->addWidget(buttons);
    connect(m_pProtocol, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { UpdateFields(); });
    // The preselection above happened before the signal was connected, so the starting state is
    // set by hand.
    UpdateFields();
}

// Disabled fields keep their text: switching from SFTP to FTP and back loses nothing, since only
// Info() leaves the key out.
void CConnectionDlg::UpdateFields()
{
    const bool sftp = m_pProtocol->currentData().toInt() == SConnectionInfo::Sftp;
    m_pKeyFile->setEnabled(sftp);
    m_pPassphrase->setEnabled(sftp);
}

SConnectionInfo CConnectionDlg::Info() const
{
    SConnectionInfo info;
    info.name = m_pName->text().trimmed();
    info.protocol = m_pProtocol->currentData().toInt();
    info.host = m_pHost->text().trimmed();
    info.port = m_pPort->value();
    info.user = m_pUser->text().trimmed();
    // Taken untrimmed, like the passphrase, because spaces can be part of a secret; the other
    // texts lose theirs at both ends.
    info.password = m_pPassword->text();
    // Saving under another protocol therefore drops a key file entered earlier.
    if (info.protocol == SConnectionInfo::Sftp) {
        info.keyFile = m_pKeyFile->text().trimmed();
        info.passphrase = m_pPassphrase->text();
    }
    info.basePath = m_pBasePath->text().trimmed();
    return info;
}

// The first check that fails supplies the message, and the dialog stays open with its input
// because QDialog::accept is not reached. Editing "A" and keeping the name passes the clash check,
// as the name equals m_previous; changing it to an existing "B" does not.
void CConnectionDlg::accept()
{
    const SConnectionInfo info = Info();
    QString error;
    if (info.name.isEmpty() || info.name == QLatin1String("<Create new>"))
        error = QStringLiteral("Enter a name for the connection.");
    else if (info.name != m_previous && m_pExplorer->FindServerByName(info.name.toStdWString()))
        error = QStringLiteral("A connection named \"%1\" exists already.").arg(info.name);
    else if (info.host.isEmpty())
        error = QStringLiteral("Enter the host of the server.");
    else if (info.user.isEmpty())
        error = QStringLiteral("Enter the user name.");
    else if (!m_previous.isEmpty() && m_pExplorer->GetTransfer(m_previous) && m_pExplorer->GetTransfer(m_previous)->IsBusy())
        error = QStringLiteral("A transfer of this connection is running.");
    if (!error.isEmpty()) {
        m_pError->setText(error);
        return;
    }
    // SaveConnection checks names and running transfers again and may still refuse. On success it
    // fires sigChanged, so the bar is redrawn before this dialog closes.
    if (!m_pExplorer->SaveConnection(info, m_previous)) {
        m_pError->setText(QStringLiteral("The connection cannot be saved."));
        return;
    }
    QDialog::accept();
}

CPasswordDlg::CPasswordDlg(const SConnectionInfo &info, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Password"));
    // The three-string arg fills all places in one pass, so a "%2" inside a user name is not taken
    // for a placeholder.
    auto *label = new QLabel(QStringLiteral("Password of %1@%2 for the connection \"%3\":")
                                 .arg(info.user, info.host, info.name),
                             this);
    m_pPassword = new QLineEdit(this);
    m_pPassword->setObjectName(QStringLiteral("password"));
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pPassword->setToolTip(QStringLiteral("Kept while the program runs, never written to disk."));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_pPassword);
    layout->addWidget(buttons);
    setModal(true);
    m_pPassword->setFocus();
}

// The text can be read after Cancel too, so the caller has to go by the dialog's result. It is
// returned untrimmed.
QString CPasswordDlg::Password() const
{
    return m_pPassword->text();
}

CExplorerBar::CExplorerBar(CDirview *explorer)
    : m_pExplorer(explorer)
{
    m_pList = new QListWidget(this);
    m_pAdd = new QPushButton(QStringLiteral("Add..."), this);
    m_pEdit = new QPushButton(QStringLiteral("Edit..."), this);
    m_pRemove = new QPushButton(QStringLiteral("Remove"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_pAdd);
    buttons->addWidget(m_pEdit);
    buttons->addWidget(m_pRemove);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(buttons);
    layout->addWidget(m_pList, 1);
    connect(m_pAdd, &QPushButton::clicked, this, &CExplorerBar::AddConnection);
    connect(m_pEdit, &QPushButton::clicked, this, &CExplorerBar::EditConnection);
    connect(m_pRemove, &QPushButton::clicked, this, &CExplorerBar::RemoveConnection);
    connect(m_pList, &QListWidget::itemDoubleClicked, this, &CExplorerBar::EditConnection);
    // The row is -1 when nothing is current, and both buttons need a connection to act on.
    connect(m_pList, &QListWidget::currentRowChanged, this, [this](int row) {
        m_pEdit->setEnabled(row >= 0);
        m_pRemove->setEnabled(row >= 0);
    });
    // Changes reach the list through this signal, which is why the button handlers below never
    // call Refresh themselves.
    m_changed = explorer->sigChanged.connect([this] { Refresh(); });
    Refresh();
}

void CExplorerBar::Refresh()
{
    // Copied before clear() deletes the items. The bare name is kept as item data because the
    // visible text also holds protocol, user and host.
    const QString current = m_pList->currentItem() ? m_pList->currentItem()->data(Qt::UserRole).toString() : QString();
    m_pList->clear();
    for (const SConnectionInfo &c : m_pExplorer->GetConnections()) {
        // Passing the list as parent appends the item and gives the list ownership.
        auto *item = new QListWidgetItem(QStringLiteral("%1  (%2 %3@%4)")
                                             .arg(c.name, SConnectionInfo::ProtocolName(c.protocol), c.user, c.host),
                                         m_pList);
        item->setData(Qt::UserRole, c.name);
        // Restores the current row by name. After "A" is renamed to "B" no row matches "A", so
        // none is made current here.
        if (c.name == current)
            m_pList->setCurrentItem(item);
    }
    // currentRowChanged fires on a change only; on the first call no row has been current yet, so
    // the buttons are set here.
    m_pEdit->setEnabled(m_pList->currentRow() >= 0);
    m_pRemove->setEnabled(m_pList->currentRow() >= 0);
}

void CExplorerBar::AddConnection()
{
    CConnectionDlg dlg(m_pExplorer, SConnectionInfo(), QString(), window());
    // The result is not needed: the dialog has already saved if the user confirmed.
    TE::Base::ShowDialog(dlg);
}

void CExplorerBar::EditConnection()
{
    QListWidgetItem *item = m_pList->currentItem();
    if (!item)
        return;
    // Saving makes Refresh delete the items, so the name is copied and the item is not touched
    // after the dialog opens.
    const QString name = item->data(Qt::UserRole).toString();
    // GetConnections returns copies, so c stays valid while the dialog changes the stored entry.
    // If the name is no longer there, nothing opens.
    for (const SConnectionInfo &c : m_pExplorer->GetConnections()) {
        if (c.name == name) {
            CConnectionDlg dlg(m_pExplorer, c, name, window());
            TE::Base::ShowDialog(dlg);
            return;
        }
    }
}

void CExplorerBar::RemoveConnection()
{
    QListWidgetItem *item = m_pList->currentItem();
    if (!item)
        return;
    const QString name = item->data(Qt::UserRole).toString();
    CFileTransfer *transfer = m_pExplorer->GetTransfer(name);
    // Removing the entry destroys its transfer object, so a busy one is refused before the
    // question is asked.
    if (transfer && transfer->IsBusy()) {
        TE::Base::ShowMessage(window(), QMessageBox::Warning, QStringLiteral("Warning"),
                              QStringLiteral("A transfer of \"%1\" is running.").arg(name), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // Any answer other than Yes leaves the connection in place.
    if (TE::Base::ShowMessage(window(), QMessageBox::Question, QStringLiteral("Remove Connection"),
                              QStringLiteral("Remove the connection \"%1\"?").arg(name),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes)
        m_pExplorer->RemoveConnection(name.toStdWString());
}

} // namespace Dirview
} // namespace TE
