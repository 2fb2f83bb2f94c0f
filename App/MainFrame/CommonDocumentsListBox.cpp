/*
 * Lists the documents of two tab widgets in one popup and brings the chosen one to the front. Fill
 * gives each group its own prefix, and Choose splits an item's stored text at the colon to find
 * the group and tab again, so both must keep to the same format.
 */
#include "App/MainFrame/CommonDocumentsListBox.h"

#include "App/MainFrame/DocumentsTabWidget.h"
#include "Interface/IDocument.h"

CCommonDocumentsListBox::CCommonDocumentsListBox(CDocumentsTabWidget *first,
                                                 CDocumentsTabWidget *second,
                                                 CDocumentsArea *area)
    : CDocumentsListBox(first)
    , m_pFirst(first)
    , m_pSecond(second)
    , m_pArea(area)
{
    setObjectName(QStringLiteral("CommonDocumentsList"));
}

void CCommonDocumentsListBox::Fill(bool sorted)
{
    AddGroup(m_pFirst, QStringLiteral("1:"));
    AddGroup(m_pSecond, QStringLiteral("2:"));
    if (sorted)
        sortItems(Qt::AscendingOrder);
}

void CCommonDocumentsListBox::ShowCommonList(QWidget *window, bool sorted, bool reverse)
{
    if (m_pFirst->count() == 0 && m_pSecond->count() == 0)
        return;
    clear();
    Fill(sorted);
    // Sized before the move, because the centring uses the final width and height.
    FitSize();
    const QPoint centre = window ? window->mapToGlobal(window->rect().center()) : QPoint();
    move(centre - QPoint(width() / 2, height() / 2));
    show();
    setFocus(Qt::PopupFocusReason);
    Preselect(sorted, reverse);
}

void CCommonDocumentsListBox::Choose(QListWidgetItem *item)
{
    const QStringList parts = item->data(Qt::UserRole).toString().split(QLatin1Char(':'));
    if (parts.size() != 2)
        return;
    // A stored 2:5 means tab 5 of the second group; a group number of 1 or less means the first.
    CDocumentsTabWidget *group = parts[0].toInt() > 1 ? m_pSecond : m_pFirst;
    bool ok = false;
    const int index = parts[1].toInt(&ok);
    if (!ok || index < 0 || index >= group->count())
        return;
    ActivateTab(group, index);
    if (auto *frame = dynamic_cast<TE::SDK::IChildFrame *>(group->widget(index)))
        frame->Activate();
}
