#pragma once
// The window of one document in the documents area: the document's views in a vertical
// box, optional toolbars above or below them, an optional splitter and a top widget that
// may take the place of the first view.

#include "Interface/IDocument.h"

#include <boost/signals2/connection.hpp>

#include <QPointer>
#include <QWidget>

#include <vector>

class QVBoxLayout;
class QSplitter;

namespace TE {
namespace SDK {
class IDocTemplate;
}
} // namespace TE

class CChildFrame : public QWidget, public TE::SDK::IChildFrame
{
    Q_OBJECT

public:
    CChildFrame(TE::SDK::IDocument *document, TE::SDK::IDocTemplate *docTemplate);
    ~CChildFrame() override;

    // IChildFrame
    TE::SDK::IToolBar *GetToolBar(int kind, const std::wstring &name) override;
    QSplitter *GetSplitter() override { return m_pSplitter; }
    TE::SDK::IView *CreateCloneView() override;
    void Activate() override;
    // Gives the keyboard to the frame's first view, now and again once the events of this
    // turn are done (nothing when a view has it already).
    void FocusView();
    TE::SDK::IStandartView *GetStandartView() override;
    TE::SDK::IView *GetFocusedView() override;
    TE::SDK::IDocument *GetDocument() override { return m_pDocument; }
    QSplitter *CreateSplitter() override;
    TE::SDK::IView *GetView() override { return GetFocusedView(); }
    void SetTopWidget(QWidget *widget) override;
    QWidget *GetTopWidget() override;
    void AddView(TE::SDK::IView *view) override;
    void SetFlag(int flag) override { m_nFlag = flag; }
    void RemoveViewsOfDocument(TE::SDK::IDocument *document) override;
    void Destroy() override;

    TE::SDK::IView *CreateView();
    TE::SDK::IView *GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }
    // The first view; raises the application's sigChildFrameCreated.
    int CreateFirstView();
    void InitFirstView();
    // The tab text's tooltip: "FTP: " + remote name, else the document's title.
    std::wstring GetTitle();
    // Showing also activates the window.
    void SetHidden(int hide);
    bool HasFocusedView() const;
    void AddBarWidget(QWidget *widget);
    void RefreshViewEdit();
    // Views still waiting to be shown attach now (before their document closes, so that
    // what follows a view reads it as if it had been shown).
    void AttachWaitingViews();
    int GetFlag() const { return m_nFlag; }
    void SetClosing(int closing) { m_nClosing = closing; }
    int IsClosing() const { return m_nClosing; }
    // The document is gone or keeps no window here: the views go, the tab goes, and the
    // window is deleted once control returns to the event loop.
    void Retire();

    virtual bool IsShown() const { return m_nShown != 0; }
    virtual bool IsWindowShown() const { return m_nShown != 0; }
    virtual void Notify(int value) { sigFrameNotify(value); }

signals:
    void qsigTitleChanged(CChildFrame *frame);
    void qsigOnShow(CChildFrame *frame);
    void qsigOnHide(CChildFrame *frame);
    void qsigOnViewGotFocus();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The frame whose view is to have the keyboard once the events of this turn are done.
    static QPointer<CChildFrame> &LastFocusRequest();

private:
    void OnDocTitleChanged();
    TE::SDK::IView *CreateViewOf(TE::SDK::IDocument *document);
    QWidget *FirstViewWidget() const;
    TE::SDK::IView *ViewOfWidget(QWidget *widget) const;

    QVBoxLayout *m_pLayout = nullptr;
    std::vector<TE::SDK::IView *> m_views;
    QSplitter *m_pSplitter = nullptr;
    std::vector<TE::SDK::IToolBar *> m_toolBars;
    TE::SDK::IDocument *m_pDocument = nullptr;
    TE::SDK::IDocument *m_pCloneDocument = nullptr;
    TE::SDK::IDocTemplate *m_pTemplate = nullptr;
    int m_nShown = 1;
    bool m_bFocusWhenShown = false;
    int m_nFlag = 0;
    int m_nClosing = 0;
    boost::signals2::scoped_connection m_titleChanged;
};
