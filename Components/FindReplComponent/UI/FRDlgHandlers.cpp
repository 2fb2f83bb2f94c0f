/*
 * Three listeners turn application signals into calls on the find dialog: two switch its document
 * and project scopes, the third moves it off a new selection. Each keeps a reference to the
 * owner's QPointer, so a dialog not made yet is skipped and one made later is picked up without
 * registering it. Signals report changes as they come, while the Refresh methods work out the same
 * state afresh. Deferred work is posted with m_context as its receiver, so it is dropped if the
 * handler goes first.
 */
#include "Components/FindReplComponent/UI/FRDlgHandlers.h"

#include "Components/FindReplComponent/UI/FindReplaceDlg.h"
#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IPortfolio.h"
#include "Interface/IViewEdit.h"

#include <QPointer>
#include <QRect>
#include <QTimer>

#include <algorithm>

using namespace TE::SDK;

namespace {
// Gives null when the component is missing, is of another type or the lookup throws, so callers
// have one case to test.
TE::Portfolio::IPortfolio *Portfolio(IApplication *app)
{
    try {
        auto component = boost::dynamic_pointer_cast<TE::Portfolio::IPMComponent>(
            app->GetComponent(L"IPMComponent"));
        return component ? component->GetPortfolio() : nullptr;
    } catch (const std::exception &) {
        return nullptr;
    }
}
} // namespace

// ---- Documents

CFRDlgOpenCloseDocHandler::CFRDlgOpenCloseDocHandler(IApplication *app,
                                                     const QPointer<CFindReplaceDlg> &dialog)
    : m_pApp(app)
    , m_pDialog(dialog)
{
    TE::Base::CheckValidity(app ? app->m_nValid : 0, __LINE__, __FILE__);
    m_connections.emplace_back(app->sigDocumentLoaded.connect(
        [this](IDocument *document, int) { OnDocumentLoaded(document); }));
    if (IDocManager *documents = app->GetDocManager()) {
        m_connections.emplace_back(documents->sigDocumentOpened.connect([this](IDocument *) {
            if (m_pDialog)
                m_pDialog->EnableDocumentScopes(true);
        }));
    }
}

// Keyed by pointer: loading the same document again replaces its connection and drops the old one,
// so one destruction leads to one Refresh.
void CFRDlgOpenCloseDocHandler::OnDocumentLoaded(IDocument *document)
{
    if (!document)
        return;
    m_documents[document] = document->sigDocDestroy.connect([this](IDocument *gone) {
        m_documents.erase(gone);
        // The manager may still count the dying document: judge once it is gone.
        QTimer::singleShot(0, &m_context, [this] { Refresh(); });
    });
    if (m_pDialog)
        m_pDialog->EnableDocumentScopes(true);
}

// Counts anew instead of trusting past signals, and a missing document manager counts as no
// documents.
void CFRDlgOpenCloseDocHandler::Refresh()
{
    if (!m_pDialog)
        return;
    IDocManager *documents = m_pApp->GetDocManager();
    m_pDialog->EnableDocumentScopes(documents && documents->GetDocumentCount() > 0);
}

// ---- The project

CFRDlgOpenCloseProjectHandler::CFRDlgOpenCloseProjectHandler(
    IApplication *app, const QPointer<CFindReplaceDlg> &dialog)
    : m_pApp(app)
    , m_pDialog(dialog)
{
    TE::Base::CheckValidity(app ? app->m_nValid : 0, __LINE__, __FILE__);
    // Without a portfolio at this moment no signal is connected, and the scope then changes only
    // through Refresh, which looks the portfolio up again.
    TE::Portfolio::IPortfolio *project = Portfolio(app);
    if (!project)
        return;
    m_connections.emplace_back(
        project->sigProjectOpened.connect([this](TE::Portfolio::IPortfolio *) {
            if (m_pDialog)
                m_pDialog->EnableProjectScope(true);
        }));
    m_connections.emplace_back(
        project->sigProjectClosed.connect([this](TE::Portfolio::IPortfolio *model) {
            // The application closing keeps the choice it had.
            if (!m_pDialog || (model && model->IsClosingApplication()))
                return;
            m_pDialog->EnableProjectScope(false);
        }));
}

void CFRDlgOpenCloseProjectHandler::Refresh()
{
    if (!m_pDialog)
        return;
    TE::Portfolio::IPortfolio *project = Portfolio(m_pApp);
    bool open = false;
    // A project counts as open when it has a file path; a path that cannot be read counts as
    // closed.
    try {
        open = project && !project->GetProjectFilePath().empty();
    } catch (const std::exception &) {
        open = false;
    }
    m_pDialog->EnableProjectScope(open);
}

// ---- The selection

CFRDlgSelectionChangeHandler::CFRDlgSelectionChangeHandler(IApplication *app,
                                                           const QPointer<CFindReplaceDlg> &dialog)
    : m_pApp(app)
    , m_pDialog(dialog)
{
    TE::Base::CheckValidity(app ? app->m_nValid : 0, __LINE__, __FILE__);
    // Only views created from here on are watched; there is no pass over existing ones.
    m_viewCreate = app->sigViewCreate.connect([this](IView *view) { OnViewCreate(view); });
}

void CFRDlgSelectionChangeHandler::OnViewCreate(IView *view)
{
    TE::Base::CheckValidity(view ? view->m_nValid : 0, __LINE__, __FILE__);
    // Views of another kind, or without a text editor, get no entry in m_views.
    auto *standard = dynamic_cast<IStandartView *>(view);
    TE::Editor::IViewEdit *edit = standard ? standard->GetViewEdit() : nullptr;
    if (!edit)
        return;
    std::vector<boost::signals2::scoped_connection> &held = m_views[view];
    held.emplace_back(edit->sigSelectionChanged.connect([this] { OnSelectionChanged(); }));
    held.emplace_back(view->sigViewDestroy.connect([this](IView *gone) {
        // Not erased here: the connection being run lives in that entry.
        QTimer::singleShot(0, &m_context, [this, gone] { m_views.erase(gone); });
    }));
}

// Tries right, left, above and below in that order with a gap of 10, changing one coordinate and
// keeping the size. On a 1000 by 800 screen, a selection with right() 499 and a frame 200 wide
// gives 499 + 200 + 10 = 709, so the frame goes to x = 509. If no side has room, the frame stays
// where it is.
QRect CFRDlgSelectionChangeHandler::MoveAway(const QRect &r, const QRect &f, const QSize &s)
{
    if (!f.intersects(r))
        return f;
    if (r.right() + f.width() + 10 < s.width())
        return QRect(QPoint(r.right() + 10, f.top()), f.size());
    if (r.left() - 10 - f.width() > 0)
        return QRect(QPoint(r.left() - 10 - f.width(), f.top()), f.size());
    if (r.top() - 10 - f.height() > 0)
        return QRect(QPoint(f.left(), r.top() - 10 - f.height()), f.size());
    if (r.bottom() + f.height() + 10 < s.height())
        return QRect(QPoint(f.left(), r.bottom() + 10), f.size());
    return f;
}

void CFRDlgSelectionChangeHandler::OnSelectionChanged()
{
    // This runs on each selection change in every watched view, so the cheap test for a hidden
    // dialog comes first.
    if (!m_pDialog || !m_pDialog->isVisible())
        return;
    TE::Editor::IViewEdit *edit = nullptr;
    try {
        edit = m_pApp->FindActiveViewEdit();
    } catch (const std::exception &) {
        return;
    }
    if (!edit)
        return;
    QRect selection;
    try {
        TE::Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
        TE::CTextPoint first = caret->GetDocAnchor();
        TE::CTextPoint last = caret->GetDocCaret();
        if (first == last)
            return;
        // Selecting backwards puts the anchor after the caret. Lines are compared before columns,
        // so that first is the upper end.
        if (last.y < first.y || (last.y == first.y && last.x < first.x))
            std::swap(first, last);
        // Scrolling comes before the rectangles are read, since they depend on where the text
        // stands in the view.
        edit->GetPositioning()->GetScroller()->EnsureVisible(2);
        const QRect from = edit->GetCharRect(first);
        // The end column is exclusive: a selection from column 3 to 8 ends with the character at
        // 7. An end at column 0 stays at 0.
        const QRect to = edit->GetCharRect(TE::CTextPoint(std::max(0, last.x - 1), last.y));
        QWidget *widget = edit->GetEditWidget();
        if (!widget)
            return;
        selection
            = QRect(widget->mapToGlobal(from.topLeft()), widget->mapToGlobal(to.bottomRight()));
    } catch (const std::exception &) {
        // A null rectangle intersects nothing, so MoveAway leaves the dialog in place.
        selection = QRect();
    }
    // The frame geometry includes the title bar, and move() places that same outer corner of a
    // window, so the two agree.
    const QRect frame = m_pDialog->frameGeometry();
    const QRect moved = MoveAway(selection, frame, m_pApp->GetScreenSize());
    if (moved.topLeft() != frame.topLeft())
        m_pDialog->move(moved.topLeft());
}
