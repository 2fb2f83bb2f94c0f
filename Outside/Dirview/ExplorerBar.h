#pragma once
// The "Explorer" bar: the remote connections, with add, edit and remove, and the dialog
// that edits one connection.

#include "Outside/Dirview/RemoteConnection.h"

#include <boost/signals2/connection.hpp>

#include <QDialog>
#include <QWidget>

class CDirview;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace TE {
namespace Dirview {

class CConnectionDlg final : public QDialog
{
    Q_OBJECT
public:
    // previous: the name of the edited connection, empty for a new one.
    CConnectionDlg(CDirview *explorer, const SConnectionInfo &info, const QString &previous, QWidget *parent);
    SConnectionInfo Info() const;

    QLineEdit *m_pName = nullptr;
    QComboBox *m_pProtocol = nullptr;
    QLineEdit *m_pHost = nullptr;
    QSpinBox *m_pPort = nullptr;
    QLineEdit *m_pUser = nullptr;
    QLineEdit *m_pPassword = nullptr;
    QLineEdit *m_pKeyFile = nullptr;
    QLineEdit *m_pPassphrase = nullptr;
    QLineEdit *m_pBasePath = nullptr;
    QLabel *m_pError = nullptr;

    void accept() override;

private:
    void UpdateFields();
    CDirview *m_pExplorer;
    QString m_previous;
};

// Asks for the password of a connection that has none in this run. The answer stays in
// memory; the dialog never writes it anywhere.
class CPasswordDlg final : public QDialog
{
    Q_OBJECT
public:
    CPasswordDlg(const SConnectionInfo &info, QWidget *parent);
    QString Password() const;

    QLineEdit *m_pPassword = nullptr;
};

class CExplorerBar final : public QWidget
{
    Q_OBJECT
public:
    explicit CExplorerBar(CDirview *explorer);
    void Refresh();
    void AddConnection();
    void EditConnection();
    void RemoveConnection();

    QListWidget *m_pList = nullptr;
    QPushButton *m_pAdd = nullptr;
    QPushButton *m_pEdit = nullptr;
    QPushButton *m_pRemove = nullptr;

private:
    CDirview *m_pExplorer;
    boost::signals2::scoped_connection m_changed;
};

} // namespace Dirview
} // namespace TE
