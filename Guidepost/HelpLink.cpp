/*
 * Passes help links to the desktop, reducing a compiled-help link to its file first. OpenHelpLink
 * adds a warning for an empty link, which OpenHelpUrl ignores silently.
 */
#include "Guidepost/HelpLink.h"

#include "Lib/MessageBox.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace TE {
namespace DynHelp {

void OpenHelpUrl(const QString &link)
{
    if (link.isEmpty())
        return;
    const QString compiledHelp = QStringLiteral("mk:@MSITStore:");
    if (link.startsWith(compiledHelp, Qt::CaseInsensitive)) {
        const int pageAt = link.indexOf(QStringLiteral("::/"), compiledHelp.size());
        // In "mk:@MSITStore:C:/php.chm::/res/a.html" the prefix has 14 characters and "::/" is
        // found at 24, so 10 characters are taken: "C:/php.chm". Without "::/" the length -1 takes
        // the rest.
        const QString file = link.mid(compiledHelp.size(), pageAt < 0 ? -1 : pageAt - compiledHelp.size());
        if (!file.isEmpty() && QFileInfo(file).isFile())
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
        // A compiled-help link ends here even when its file is missing, so it is not tried as a
        // URL.
        return;
    }
    QDesktopServices::openUrl(QUrl(link, QUrl::TolerantMode));
}

void OpenHelpLink(QWidget *parent, const QString &link, const QString &warningTitle)
{
    if (link.isEmpty()) {
        TE::Base::ShowMessage(parent,
                              QMessageBox::Warning,
                              warningTitle,
                              QStringLiteral("Cannot get help link"),
                              QMessageBox::Ok,
                              QMessageBox::Ok);
        return;
    }
    OpenHelpUrl(link);
}

} // namespace DynHelp
} // namespace TE
