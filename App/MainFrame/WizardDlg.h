#pragma once
// The wizard dialog behind IMainFrame::RunHTMLWizard: pages of simple controls read
// from wizard XML, a side bar, Previous/Next, and on Finish the values of every control
// as result XML for the plug-in's handler.

#include "Interface/IWizardHandler.h"

#include <QDialog>
#include <QPointer>
#include <QStackedLayout>
#include <QStringList>

#include <string>

class QDomElement;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

class CWizardDlg : public QDialog, public TE::SDK::IHTMLWizard
{
    Q_OBJECT
    Q_INTERFACES(TE::SDK::IHTMLWizard)

public:
    // At most this many pages; the others are left out (and traced).
    static constexpr int kMaxPages = 6;

    CWizardDlg(TE::SDK::IApplication *app, const std::wstring &xml, TE::SDK::IWizardHandler *handler, QWidget *parent);
    ~CWizardDlg() override;

    void SetInfoText(std::wstring name, std::wstring text) override;
    void ReplacePage(std::wstring pageName, std::wstring pageXml) override;
    // Refused while the handler works on Finish.
    void reject() override;

    // The last result XML built by Finish.
    std::wstring GetResult() const { return m_sResult; }
    int PageCount() const;
    int CurrentPage() const;
    QPushButton *CancelButton() const { return m_pCancel; }
    QPushButton *FinishButton() const { return m_pFinish; }
    QPushButton *NextButton() const { return m_pNext; }
    QPushButton *PreviousButton() const { return m_pPrev; }
    QPushButton *SideBarButton(int page) const;
    QString HeaderTitle() const;
    QString HeaderDescription() const;
    // The controls of the pages, in page order and, within a page, in XML order.
    template<typename Control> QList<Control *> PageControls() const;

private slots:
    void browse();
    void toggledBtn();
    void cancel();
    void finish();
    void prev();
    void next();
    void changePage();

private:
    void BuildPage(const QDomElement &page, int position);
    QWidget *CreateControl(const QDomElement &element, QWidget *page);
    void RefreshNavigation();
    void NotifyLineEdits();
    QString BuildResult() const;
    QString ImageHtml(const QString &relativePath) const;
    void SetBusy(bool busy);

protected:
    void closeEvent(QCloseEvent *event) override;

private:

    QPushButton *m_pCancel = nullptr;
    QPushButton *m_pFinish = nullptr;
    QPushButton *m_pNext = nullptr;
    QPushButton *m_pPrev = nullptr;
    QPushButton *m_aSideButtons[kMaxPages] = {};
    QLabel *m_aMarkers[kMaxPages] = {};
    QLabel *m_pHeaderTitle = nullptr;
    QLabel *m_pHeaderDesc = nullptr;
    QStringList m_tabs;
    QStringList m_names;
    QStringList m_descriptions;
    QStackedLayout *m_pStack = nullptr;
    QWidget *m_pPageBuilt = nullptr;
    std::wstring m_sTitle;
    std::wstring m_sTitleImage;
    std::wstring m_sResult;
    TE::SDK::IApplication *m_pApp = nullptr;
    TE::SDK::IWizardHandler *m_pHandler = nullptr;
    int m_nBusy = 0;
    // Pages ReplacePage took out, deleted by the event loop or at the latest with the
    // dialog.
    QList<QPointer<QWidget>> m_removedPages;
};

template<typename Control> QList<Control *> CWizardDlg::PageControls() const
{
    QList<Control *> controls;
    for (int i = 0; i < PageCount(); ++i) {
        if (QWidget *page = m_pStack->widget(i))
            controls += page->findChildren<Control *>();
    }
    return controls;
}
