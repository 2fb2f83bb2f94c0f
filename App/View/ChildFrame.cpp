/*
 * Keeps a document's views in one window, steers the keyboard to them and takes the window down in
 * step with the document. m_views holds the views in the order they were added, and its front is
 * the first view that focus, refresh and the top widget work with. CreateFirstView only creates
 * that view; InitFirstView attaches it afterwards. A close request is passed to the document,
 * while Destroy and Retire end the frame and leave its deletion to the event loop.
 */
#include "App/View/ChildFrame.h"

#include "App/Document/TesselDoc.h"
#include "App/ToolBar/Toolbar.h"
#include "App/View/TesselView.h"
#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IViewEdit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace TE::SDK;

CChildFrame::CChildFrame(IDocument *document, IDocTemplate *docTemplate)
    : m_pDocument(document)
    , m_pTemplate(docTemplate)
{
    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->setSpacing(0);
    setAttribute(Qt::WA_DeleteOnClose);
    if (document) {
        setWindowTitle(QString::fromStdWString(document->GetPathName()));
        m_titleChanged = document->sigDocTitleChanged.connect([this](IDocument *) { OnDocTitleChanged(); });
    }
}

CChildFrame::~CChildFrame()
{
    // Listeners are told first, while the frame still holds its views and toolbars.
    sigFrameDestroy(this);
    m_titleChanged.disconnect();
    if (auto *document = dynamic_cast<CTesselDoc *>(m_pDocument)) {
        if (document->m_nValid == TE::Base::IBase::Alive)
            document->RemoveFrame(this);
    }
    if (m_pCloneDocument && m_pCloneDocument->m_nValid == TE::Base::IBase::Alive)
        m_pCloneDocument->ForceClose();
    m_pCloneDocument = nullptr;
    // The views are child widgets: deleting them here, while the frame is still whole,
    // lets their destruction signals find it.
    for (IView *view : std::vector<IView *>(m_views))
        delete dynamic_cast<CTesselView *>(view);
    m_views.clear();
}

void CChildFrame::OnDocTitleChanged()
{
    if (m_pDocument)
        setWindowTitle(QString::fromStdWString(m_pDocument->GetPathName()));
    emit qsigTitleChanged(this);
}

std::wstring CChildFrame::GetTitle()
{
    auto *document = dynamic_cast<CTesselDoc *>(m_pDocument);
    if (!document)
        return {};
    const std::wstring remote = document->GetRemoteName();
    return remote.empty() ? document->GetTitle() : L"FTP: " + remote;
}

// ---------------------------------------------------------------------------------------
// Views

IView *CChildFrame::CreateView()
{
    return CreateViewOf(m_pDocument);
}

IView *CChildFrame::CreateViewOf(IDocument *document)
{
    auto *view = new CTesselView(this, document, this);
    m_views.push_back(view);
    // A new view goes to the top of the box but to the end of m_views: after CreateView and
    // CreateCloneView the clone stands above, while the front of the list is still the original
    // view.
    m_pLayout->insertWidget(0, view, 10);
    connect(view, &CTesselView::qsigGotFocus, this, &CChildFrame::qsigOnViewGotFocus);
    return view;
}

int CChildFrame::CreateFirstView()
{
    CreateView();
    if (IApplication *app = TE::SDK::GetApplication())
        app->sigChildFrameCreated(this, m_pDocument);
    return 1;
}

void CChildFrame::InitFirstView()
{
    if (auto *view = dynamic_cast<CTesselView *>(GetFirstView()))
        view->AttachAndConnect();
}

IView *CChildFrame::CreateCloneView()
{
    if (!m_pTemplate)
        return nullptr;
    auto *clone = dynamic_cast<CTesselDoc *>(m_pTemplate->CreateNewDocument());
    if (!clone)
        return nullptr;
    if (!clone->InitClone()) {
        // The frame does not hold the clone yet, so a failed one has to be deleted here.
        delete clone;
        return nullptr;
    }
    clone->SetMaster(dynamic_cast<CTesselDoc *>(m_pDocument));
    clone->SetCloneFlag(1);
    m_pCloneDocument = clone;
    IView *view = CreateViewOf(clone);
    if (auto *standard = dynamic_cast<CTesselView *>(view))
        standard->AttachAndConnect();
    return view;
}

// QWidget::focusWidget() names the child that last asked for the focus, even while the window is
// inactive, whereas HasFocusedView tests the real keyboard focus. Without a match the first view
// is returned, or nullptr when there are no views.
IView *CChildFrame::GetFocusedView()
{
    if (IView *view = ViewOfWidget(focusWidget()))
        return view;
    return m_views.empty() ? nullptr : m_views.front();
}

IStandartView *CChildFrame::GetStandartView()
{
    return dynamic_cast<IStandartView *>(GetFocusedView());
}

// Climbs from the widget through its parents up to the frame, so a focused child deep inside a
// view still leads to that view.
IView *CChildFrame::ViewOfWidget(QWidget *widget) const
{
    for (QWidget *w = widget; w && w != this; w = w->parentWidget()) {
        for (IView *view : m_views) {
            if (dynamic_cast<QWidget *>(view) == w)
                return view;
        }
    }
    return nullptr;
}

bool CChildFrame::HasFocusedView() const
{
    for (IView *view : m_views) {
        auto *widget = dynamic_cast<QWidget *>(view);
        if (widget && (widget->hasFocus() || widget->isAncestorOf(QApplication::focusWidget())))
            return true;
    }
    return false;
}

QWidget *CChildFrame::FirstViewWidget() const
{
    return m_views.empty() ? nullptr : dynamic_cast<QWidget *>(m_views.front());
}

void CChildFrame::AddView(IView *view)
{
    if (!view)
        return;
    m_views.push_back(view);
    if (auto *widget = dynamic_cast<QWidget *>(view))
        m_pLayout->addWidget(widget);
}

void CChildFrame::RemoveViewsOfDocument(IDocument *document)
{
    // The loop runs over a copy because m_views shrinks inside it. Each view leaves the list
    // before Destroy, so nothing that Destroy sets off can find it there.
    for (IView *view : std::vector<IView *>(m_views)) {
        if (view->GetDocument() != document)
            continue;
        m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
        view->Destroy();
    }
}

void CChildFrame::AttachWaitingViews()
{
    for (IView *view : std::vector<IView *>(m_views)) {
        if (auto *standard = dynamic_cast<CTesselView *>(view))
            standard->EnsureAttached();
    }
}

void CChildFrame::RefreshViewEdit()
{
    auto *view = dynamic_cast<IStandartView *>(GetFirstView());
    TE::Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
    if (edit)
        edit->GetScreenItems()->Refresh();
}

// ---------------------------------------------------------------------------------------
// Layout

IToolBar *CChildFrame::GetToolBar(int kind, const std::wstring &name)
{
    // The name alone identifies a toolbar: asking again for an existing name returns the same one,
    // whatever kind is passed.
    for (IToolBar *toolBar : m_toolBars) {
        auto *widget = dynamic_cast<QWidget *>(toolBar);
        if (widget && widget->objectName() == QString::fromStdWString(name))
            return toolBar;
    }
    IApplication *app = TE::SDK::GetApplication();
    IMainFrame *mainFrame = app ? app->GetMainFrame() : nullptr;
    auto *storage = mainFrame ? dynamic_cast<CCommandsStorage *>(mainFrame->GetCommandsStorage()) : nullptr;
    if (!storage)
        return nullptr;
    auto *toolBar = new CSimpleToolbar(kind);
    toolBar->setObjectName(QString::fromStdWString(name));
    try {
        // The toolbar has no parent until the layout takes it, so both failure paths delete it by
        // hand.
        if (!toolBar->Init(this, storage)) {
            delete toolBar;
            return nullptr;
        }
    } catch (const TE::Base::CException &) {
        delete toolBar;
        return nullptr;
    }
    m_toolBars.push_back(toolBar);
    if (kind == 1)
        m_pLayout->insertWidget(0, toolBar);
    else
        m_pLayout->addWidget(toolBar);
    toolBar->hide();
    return toolBar;
}

// The first view moves from the box into the splitter but stays the front of m_views. Stretch 100
// outweighs the 10 that views get in the box.
QSplitter *CChildFrame::CreateSplitter()
{
    m_pSplitter = new QSplitter(Qt::Vertical, this);
    if (QWidget *first = FirstViewWidget()) {
        m_pLayout->removeWidget(first);
        m_pSplitter->addWidget(first);
    }
    m_pLayout->addWidget(m_pSplitter, 100);
    return m_pSplitter;
}

void CChildFrame::AddBarWidget(QWidget *widget)
{
    if (widget)
        m_pLayout->addWidget(widget);
}

QWidget *CChildFrame::GetTopWidget()
{
    QLayoutItem *item = m_pLayout->count() ? m_pLayout->itemAt(0) : nullptr;
    QWidget *widget = item ? item->widget() : nullptr;
    return widget == FirstViewWidget() ? nullptr : widget;
}

// Swaps whatever stands at index 0. Starting with the first view there, passing A hides the view
// and shows A, passing B replaces A, and passing nullptr takes B out and brings the view back.
// Widgets taken out are not deleted: removeWidget leaves them hidden children of the frame.
void CChildFrame::SetTopWidget(QWidget *widget)
{
    QLayoutItem *item = m_pLayout->count() ? m_pLayout->itemAt(0) : nullptr;
    QWidget *top = item ? item->widget() : nullptr;
    if (widget) {
        if (top) {
            top->hide();
            m_pLayout->removeWidget(top);
        }
        m_pLayout->insertWidget(0, widget, 10);
        widget->show();
        widget->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget *first = FirstViewWidget();
    if (top == first)
        return;
    if (top) {
        top->hide();
        m_pLayout->removeWidget(top);
    }
    if (first) {
        m_pLayout->insertWidget(0, first, 10);
        first->show();
    }
}

// ---------------------------------------------------------------------------------------
// Showing, activating and closing

QPointer<CChildFrame> &CChildFrame::LastFocusRequest()
{
    static QPointer<CChildFrame> last;
    return last;
}

void CChildFrame::Activate()
{
    sigFrameActivate(this);
    if (!m_nShown)
        return;
    activateWindow();
    FocusView();
}

void CChildFrame::FocusView()
{
    if (!m_nShown || HasFocusedView())
        return;
    if (QWidget *first = FirstViewWidget())
        first->setFocus(Qt::OtherFocusReason);
    // A frame just put into its tab, a view that attaches when it shows, the dialog or
    // popup that opened the document closing after this: once the events of this turn
    // are done, the keyboard goes to the view of the frame activated last.
    LastFocusRequest() = this;
    // The frame is the timer's context, so the call is dropped if the frame is deleted first. When
    // A and then B ask in one turn, both calls run, but A finds B in LastFocusRequest() and leaves
    // the keyboard alone.
    QTimer::singleShot(0, this, [this] {
        QWidget *first = FirstViewWidget();
        if (LastFocusRequest() != this || !m_nShown || !first || HasFocusedView())
            return;
        // A view not shown yet takes the keyboard when it shows.
        if (!first->isVisible()) {
            m_bFocusWhenShown = true;
            first->installEventFilter(this);
            return;
        }
        // An open dialog or popup keeps the keyboard, and this request is not repeated.
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return;
        first->setFocus(Qt::OtherFocusReason);
    });
}

bool CChildFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && m_bFocusWhenShown && watched == FirstViewWidget()) {
        // The filter and the flag serve one Show event only. If another frame has asked for the
        // keyboard since, they are cleared and nothing more happens.
        watched->removeEventFilter(this);
        m_bFocusWhenShown = false;
        if (LastFocusRequest() == this)
            FocusView();
    }
    return QWidget::eventFilter(watched, event);
}

void CChildFrame::SetHidden(int hide)
{
    // Set before Activate, which returns early for a frame marked as hidden.
    m_nShown = hide ? 0 : 1;
    if (!hide) {
        Activate();
        emit qsigOnShow(this);
        return;
    }
    QWidget::hide();
    if (auto *document = dynamic_cast<CTesselDoc *>(m_pDocument)) {
        document->SetHiddenFlag(1);
        document->sigDocHidden(document, 1);
    }
    emit qsigOnHide(this);
}

void CChildFrame::closeEvent(QCloseEvent *event)
{
    // Refused in every case, so close() never deletes the frame despite WA_DeleteOnClose; the
    // document decides what happens to it.
    event->ignore();
    if (!m_views.empty() && m_pDocument)
        m_pDocument->OnFrameClose(this);
}

void CChildFrame::Destroy()
{
    deleteLater();
}

void CChildFrame::Retire()
{
    // Marked first, so IsClosing() already answers 1 while the views are destroyed. The emptied
    // list then keeps the destructor from deleting views again, and the null document keeps the
    // destructor and closeEvent from calling into it.
    m_nClosing = 1;
    m_titleChanged.disconnect();
    for (IView *view : std::vector<IView *>(m_views))
        view->Destroy();
    m_views.clear();
    m_pDocument = nullptr;
    m_nShown = 0;
    QWidget::hide();
    emit qsigOnHide(this);
    deleteLater();
}
