/*
 * Builds a documents group and keeps m_recent, its pages in order of last use. A page moves to the
 * front when its tab is inserted or becomes current, and drops out when its tab is removed. The
 * list box is created once and shown again from the list button's corner each time.
 */
#include "App/MainFrame/DocumentsTabWidget.h"

#include "App/MainFrame/DocumentsListBox.h"
#include "App/MainFrame/DocumentsTabBarBtns.h"

#include <QStyle>

CDocumentsListBtn::CDocumentsListBtn(QWidget *parent)
    : QPushButton(parent)
{
    setObjectName(QStringLiteral("DocumentsListButton"));
    setFocusPolicy(Qt::NoFocus);
    setFlat(true);
    setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
}

CDocumentsTabWidget::CDocumentsTabWidget(int number, QWidget *parent)
    : QTabWidget(parent)
    , m_nNumber(number)
{
    setObjectName(number == 1 ? QStringLiteral("DocumentsGroup1") : QStringLiteral("DocumentsGroup2"));
    m_pTabBar = new CDocumentsTabBarBtns(this);
    // A tab chosen hands the keyboard to its document's view, never to the row of tabs.
    m_pTabBar->setFocusPolicy(Qt::NoFocus);
    // The bar has to be set before the first tab is added, as QTabWidget requires.
    setTabBar(m_pTabBar);
    setTabPosition(QTabWidget::North);
    setTabShape(QTabWidget::Rounded);
    setTabsClosable(false);
    setMovable(true);
    setElideMode(Qt::ElideRight);
    setDocumentMode(true);

    m_pListBox = new CDocumentsListBox(this);
    m_pListButton = new CDocumentsListBtn(this);
    setCornerWidget(m_pListButton, Qt::TopRightCorner);
    connect(m_pListButton, &QPushButton::clicked, this, &CDocumentsTabWidget::OnListBtnClick);
    connect(this, &QTabWidget::currentChanged, this, &CDocumentsTabWidget::OnCurrentIndexChanged);
}

void CDocumentsTabWidget::MoveToFront(QWidget *page)
{
    // currentChanged sends -1 once the last tab is gone, and widget(-1) is null.
    if (!page)
        return;
    // Removing before prepending keeps each page in the list once: A, B, C becomes C, A, B when C
    // is chosen.
    m_recent.removeAll(page);
    m_recent.prepend(page);
}

void CDocumentsTabWidget::OnCurrentIndexChanged(int index)
{
    MoveToFront(widget(index));
}

void CDocumentsTabWidget::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    MoveToFront(widget(index));
}

void CDocumentsTabWidget::tabRemoved(int index)
{
    QTabWidget::tabRemoved(index);
    // By now the index no longer leads to the removed page, so the list is searched for pages that
    // have lost their tab.
    for (auto it = m_recent.begin(); it != m_recent.end();) {
        if (indexOf(*it) < 0)
            it = m_recent.erase(it);
        else
            ++it;
    }
}

QList<QWidget *> CDocumentsTabWidget::GetRecentPages() const
{
    QList<QWidget *> pages;
    for (QWidget *page : m_recent) {
        // A page being removed stays in m_recent until tabRemoved runs, so it is filtered out here
        // as well.
        if (indexOf(page) >= 0)
            pages << page;
    }
    return pages;
}

void CDocumentsTabWidget::OnListBtnClick(bool)
{
    ShowDocumentsList(true, false);
}

void CDocumentsTabWidget::ShowDocumentsList(bool sorted, bool reverse)
{
    const QPoint corner = m_pListButton->mapToGlobal(m_pListButton->rect().bottomRight());
    m_pListBox->ShowList(corner, sorted, reverse);
}
