#include "Plugins/Vantor/Components/HtmlErrorDlg.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace TE {
namespace Vantor {

CHtmlErrorDlg::CHtmlErrorDlg(const QString &html, QWidget *parent)
    : QDialog(parent)
    , m_pView(new QTextBrowser(this))
{
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    // The page of a web server: nothing of it is fetched, its links open outside.
    m_pView->setReadOnly(true);
    m_pView->setOpenLinks(true);
    m_pView->setOpenExternalLinks(true);
    m_pView->setTextInteractionFlags(Qt::TextBrowserInteraction);
    m_pView->setHtml(html);
    layout->addWidget(m_pView);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(800, 600);
}

} // namespace Vantor
} // namespace TE
