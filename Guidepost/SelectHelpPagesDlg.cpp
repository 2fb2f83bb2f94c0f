/*
 * Opens the help page for a set of topics, asking the user when there are several. Run does
 * nothing without topics, opens a single one directly and shows the dialog only for more. OK and a
 * double click both pass an item's link to OpenLink and then close the dialog as accepted.
 */
#include "Guidepost/SelectHelpPagesDlg.h"

#include "Guidepost/HelpLink.h"
#include "Lib/MessageBox.h"
#include "Polyglot/Polyglot.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace TE {
namespace DynHelp {

namespace {

QString Tr(const wchar_t *english)
{
    return QString::fromStdWString(TE::Polyglot::CPolyglot::LoadStr(english));
}

} // namespace

CSymbolsListItem::CSymbolsListItem(const HelpTopic &topic, QListWidget *list)
    : QListWidgetItem(QString::fromStdWString(topic.first), list)
    , m_sLink(QString::fromStdWString(topic.second))
{}

CSymbolsList::CSymbolsList(CSelectHelpPagesDlg *dialog)
    : QListWidget(dialog)
    , m_pDialog(dialog)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) { m_pDialog->OpenItem(item); });
}

CSelectHelpPagesDlg::CSelectHelpPagesDlg(QWidget *parent, const HelpTopics &topics, float scale)
    : QDialog(parent)
    , m_topics(topics)
{
    m_pList = new CSymbolsList(this);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(Tr(L"&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Tr(L"&Cancel"), QDialogButtonBox::RejectRole);
    // accept is virtual, so OK reaches the override below, which opens the link before it closes
    // the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Tr(L"Help Sources"), this));
    layout->addWidget(m_pList);
    layout->addWidget(buttons);

    // Each item enters the list through its constructor and belongs to it from then on, so no
    // pointer is kept.
    for (const HelpTopic &topic : m_topics)
        new CSymbolsListItem(topic, m_pList);
    // With a row selected from the start, OK has a link to open at once.
    if (m_pList->count() > 0)
        m_pList->setCurrentRow(0);

    setWindowTitle(Tr(L"Resolving sources ambiguity"));
    setModal(true);
    resize(int(400 * scale), int(200 * scale));
}

void CSelectHelpPagesDlg::Run()
{
    if (m_topics.empty())
        return;
    if (m_topics.size() == 1) {
        OpenLink(this, QString::fromStdWString(m_topics.front().second));
        return;
    }
    TE::Base::ShowDialog(*this);
}

void CSelectHelpPagesDlg::accept()
{
    // Stays empty when no row is selected; OpenLink is still called, and the dialog closes all the
    // same.
    QString link;
    const QList<QListWidgetItem *> selected = m_pList->selectedItems();
    if (!selected.isEmpty()) {
        if (auto *item = dynamic_cast<CSymbolsListItem *>(selected.front()))
            link = item->GetLink();
    }
    OpenLink(this, link);
    QDialog::accept();
}

void CSelectHelpPagesDlg::OpenItem(QListWidgetItem *item)
{
    auto *symbol = dynamic_cast<CSymbolsListItem *>(item);
    if (!symbol)
        return;
    OpenLink(this, symbol->GetLink());
    // The base class's accept is called by name, because the override would open the selected
    // item's link a second time.
    QDialog::accept();
}

void CSelectHelpPagesDlg::OpenLink(QWidget *parent, const QString &link)
{
    OpenHelpLink(parent, link, QStringLiteral("Warning"));
}

} // namespace DynHelp
} // namespace TE
