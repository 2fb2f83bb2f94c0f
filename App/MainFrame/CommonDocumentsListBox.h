#pragma once
// The documents list over both groups of a split documents area, shown by the
// next/previous-document commands in the middle of the main window.

#include "App/MainFrame/DocumentsListBox.h"

class CDocumentsArea;

class CCommonDocumentsListBox : public CDocumentsListBox
{
    Q_OBJECT

public:
    CCommonDocumentsListBox(CDocumentsTabWidget *first, CDocumentsTabWidget *second, CDocumentsArea *area);

    // Centred on the window; nothing when both groups are empty.
    void ShowCommonList(QWidget *window, bool sorted, bool reverse);

protected:
    void Fill(bool sorted) override;
    void Choose(QListWidgetItem *item) override;

private:
    CDocumentsTabWidget *m_pFirst;
    CDocumentsTabWidget *m_pSecond;
    CDocumentsArea *m_pArea;
};
