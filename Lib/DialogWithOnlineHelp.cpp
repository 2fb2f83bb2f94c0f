/*
 * Hands the dialog's help address to the desktop from two event handlers, which pass the event on
 * to QDialog when the address is empty or the event is another one. OnlineHelpSite reads the
 * settings store on each call and starts from a built-in address.
 */
#include "Lib/DialogWithOnlineHelp.h"

#include "Interface/IApplication.h"
#include "Interface/ITERegistryManager.h"

#include <QDesktopServices>
#include <QEvent>
#include <QKeyEvent>
#include <QUrl>
#include <QWhatsThis>

CDialogWithOnlineHelp::CDialogWithOnlineHelp(QWidget *parent, const QString &helpAddress)
    : QDialog(parent)
    , m_sHelpAddress(helpAddress)
{}

bool CDialogWithOnlineHelp::event(QEvent *e)
{
    if (e->type() == QEvent::EnterWhatsThisMode && !m_sHelpAddress.isEmpty()) {
        QDesktopServices::openUrl(QUrl(m_sHelpAddress));
        e->accept();
        // The help page replaces the question-mark cursor.
        QWhatsThis::leaveWhatsThisMode();
        return true;
    }
    return QDialog::event(e);
}

void CDialogWithOnlineHelp::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F1 && !m_sHelpAddress.isEmpty()) {
        QDesktopServices::openUrl(QUrl(m_sHelpAddress));
        return;
    }
    QDialog::keyPressEvent(e);
}

QString TE::Base::OnlineHelpSite()
{
    QString site = QStringLiteral("https://tessel-ide.org/help/");
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    // The built-in address stands while there is no application object or registry manager yet,
    // and an empty stored value counts as not set.
    if (app && app->GetRegistryManager()) {
        const std::wstring stored = app->GetRegistryManager()->GetValue(L"Help", L"OnlineHelpAddress");
        if (!stored.empty())
            site = QString::fromStdWString(stored);
    }
    return site;
}
