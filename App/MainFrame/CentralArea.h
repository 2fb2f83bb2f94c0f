#pragma once
// The central widget: the documents area with docking bars along its edges.

#include <QWidget>

class CDocumentsArea;
class CMainFrame;

class CCentralArea : public QWidget
{
    Q_OBJECT

public:
    CCentralArea(CDocumentsArea *documents, CMainFrame *frame);

    // Applies the remembered active tabs and sizes of the bar groups.
    void ApplyActiveTabs();

private:
    CDocumentsArea *m_pDocuments = nullptr;
    CMainFrame *m_pFrame = nullptr;
};
