/*
 * Decides when a tooltip appears and which handler supplies it. A mouse move restarts a timer;
 * when it fires, the handlers are asked in order of priority and the first that accepts the
 * position provides text, anchor, hot rectangle and drawer. Keyboard tooltips take a second path,
 * driven by typing, caret moves and finished parses, and end in UpdateKeyboardToolTip. Both paths
 * share one window, whose kind tells the event callbacks whether to hide or to refresh it. The
 * manager also owns the drawers and follows the views and parsed documents as they are created.
 */
#include "Components/ToolTip/ToolTipManager.h"

#include "Components/ToolTip/CSSToolTip.h"
#include "Components/ToolTip/ImageToolTip.h"
#include "Components/ToolTip/ToolTipWnd.h"
#include "Components/ToolTip/ValueToolTips.h"
#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IMainFrame.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPreferences.h"
#include "Interface/IViewEdit.h"
#include "Interface/IWnd.h"
#include "Lib/Exceptions.h"

#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <algorithm>

using TE::SDK::ICustomToolTipDrawer;
using TE::SDK::IToolTipHandler;

namespace {

// The kind is passed to the window's Show and read back with GetKind: mouse tooltips close on the
// next caret move or edit, keyboard ones are updated instead.
constexpr int MouseKind = 2;
constexpr int KeyboardKind = 1;

void SortByPriority(std::vector<CToolTipManager::HandlerPtr> &handlers)
{
    // Highest priority first. The sort is stable, so handlers of equal priority stay in the order
    // in which they were added, which the constructor relies on.
    std::stable_sort(handlers.begin(), handlers.end(),
                     [](const CToolTipManager::HandlerPtr &a, const CToolTipManager::HandlerPtr &b) {
                         return a->GetPriority() > b->GetPriority();
                     });
}

// Compares the plain pointers. A handler that is not in the list is ignored, so RemoveHandler can
// call this for both lists without knowing where the handler was added.
void RemoveFirst(std::vector<CToolTipManager::HandlerPtr> &handlers, IToolTipHandler *handler)
{
    const auto it = std::find_if(handlers.begin(), handlers.end(),
                                 [handler](const CToolTipManager::HandlerPtr &h) { return h.get() == handler; });
    if (it != handlers.end())
        handlers.erase(it);
}

} // namespace

CToolTipManager::CToolTipManager(TE::SDK::IApplication *app)
    : m_pToolTip(new CTEToolTip)
    , m_pApp(app)
{
    // The built-in handlers; each adds itself and its drawer. The special-symbol and
    // colour handlers share a priority, so this order decides which is asked first.
    CSpecSymbolTTHandler::Create(this, app);
    CColorTTHandler::Create(this, app);
    CImageTTHandler::Create(this, app);
    CCSSTTHandler::Create(this, app);
    // Without an application there are no preferences and no views to follow, but the built-in
    // handlers are already registered.
    if (!app)
        return;
    if (TE::SDK::IASManager *prefs = app->GetASManager()) {
        TE::SDK::IPreferenceTab *tab = prefs->AddTab(L"IDE/General");
        m_pEnable = prefs->AddCheckBoxVariable(L"te_enableautott", tab, 1, L"Enable auto tooltip", 0, -1, -1);
    }
    m_connections.emplace_back(
        app->sigViewCreate.connect([this](TE::SDK::IView *view) { OnViewCreate(view); }));
}

CToolTipManager::~CToolTipManager()
{
    // The connections go first, then the timer, because their callbacks use the handlers, drawers
    // and window that are taken down after them.
    m_connections.clear();
    if (TE::SDK::ITimerController *timers = Timers())
        timers->StopTimer(this);
    m_handlers.clear();
    m_handlersWhenOff.clear();
    for (auto &entry : m_drawers)
        entry.second->Release();
    m_drawers.clear();
    delete m_pToolTip;
    m_nValid = TE::Base::IBase::Dead;
}

// Null without an application or a main frame, so the callers test the result before use.
TE::SDK::ITimerController *CToolTipManager::Timers()
{
    TE::SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    return frame ? frame->GetTimerController() : nullptr;
}

bool CToolTipManager::AutoToolTipsOn()
{
    // Without the preference variable, automatic tooltips count as switched on.
    return !m_pEnable || m_pEnable->GetInt() != 0;
}

// Every handler enters the main list; alsoWhenOff enters it in the second one too, which the mouse
// path uses while automatic tooltips are off. A newcomer is placed behind those of equal priority.
void CToolTipManager::AddHandler(HandlerPtr handler, bool alsoWhenOff)
{
    if (!handler)
        return;
    m_handlers.push_back(handler);
    SortByPriority(m_handlers);
    if (alsoWhenOff) {
        m_handlersWhenOff.push_back(handler);
        SortByPriority(m_handlersWhenOff);
    }
}

void CToolTipManager::RemoveHandler(HandlerPtr handler)
{
    RemoveFirst(m_handlers, handler.get());
    RemoveFirst(m_handlersWhenOff, handler.get());
}

void CToolTipManager::ShowToolTip(const std::wstring &text, bool html, ICustomToolTipDrawer *drawer,
                                  int x, int y, int kind)
{
    HideToolTip();
    m_pToolTip->SetDrawer(drawer);
    m_pToolTip->Show(x, y, text, html, kind);
}

void CToolTipManager::ShowToolTip(const std::wstring &text, bool html, int x, int y, int kind)
{
    HideToolTip();
    m_pToolTip->Show(x, y, text, html, kind);
}

void CToolTipManager::SetDrawer(HandlerPtr handler, ICustomToolTipDrawer *drawer)
{
    if (!handler || !drawer)
        return;
    // A handler keeps its first drawer; the manager owns every drawer it was given.
    if (!m_drawers.emplace(handler.get(), drawer).second && m_drawers[handler.get()] != drawer)
        drawer->Release();
}

void CToolTipManager::HideToolTip()
{
    if (m_pToolTip->IsVisible())
        m_pToolTip->Hide();
}

bool CToolTipManager::IsToolTipVisible()
{
    return m_pToolTip->IsVisible();
}

// Null for a handler without a drawer of its own.
ICustomToolTipDrawer *CToolTipManager::DrawerOf(IToolTipHandler *handler) const
{
    const auto it = m_drawers.find(handler);
    return it == m_drawers.end() ? nullptr : it->second;
}

// The first handler that accepts the position wins and the rest are not asked, so a handler's
// state describes this position just if it was reached.
IToolTipHandler *CToolTipManager::FindHandler(int x, int y, bool onlyWhenOff)
{
    // A copy: a handler may add or remove handlers while it is asked.
    const std::vector<HandlerPtr> handlers = onlyWhenOff ? m_handlersWhenOff : m_handlers;
    for (const HandlerPtr &handler : handlers) {
        if (handler->CheckPosition(x, y))
            return handler.get();
    }
    return nullptr;
}

void CToolTipManager::OnViewCreate(TE::SDK::IView *view)
{
    auto *standard = dynamic_cast<TE::SDK::IStandartView *>(view);
    TE::Editor::IViewEdit *edit = standard ? standard->GetViewEdit() : nullptr;
    TE::Editor::IWnd *wnd = edit ? edit->GetWnd() : nullptr;
    // Views without a text editor or a window have nothing to follow.
    if (!wnd)
        return;
    FollowParser();
    // Done once for the single tooltip window. If the main window is not there yet, the next view
    // tries again.
    if (!m_bParentSet) {
        // The windows follow the focus of the main window, which exists once views do.
        TE::SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
        if (QMainWindow *main = frame ? frame->GetMainWindow() : nullptr) {
            m_pToolTip->SetParentWidget(main);
            m_bParentSet = true;
        }
    }
    auto hide = [this] { HideToolTip(); };
    m_connections.emplace_back(
        wnd->sigMouseMove.connect([this](int x, int y, int) { OnMouseMove(QPoint(x, y)); }));
    m_connections.emplace_back(wnd->sigLButtonDown.connect([this](int, int, int) {
        HideToolTip();
        m_nKeyboardToolTip = 0;
    }));
    m_connections.emplace_back(wnd->sigKeyDown.connect([this](int key, int) {
        if (key == Qt::Key_Escape) {
            HideToolTip();
            m_nKeyboardToolTip = 0;
        }
        return 0;   // the view still handles the key
    }));
    // The mouse leaving the view has left every hot rectangle in it: no move of the view
    // would tell, so the tooltip goes now, and no rest outside the view shows one.
    m_connections.emplace_back(wnd->sigEvent.connect([this](QEvent *event, QWidget *) {
        if (event && event->type() == QEvent::Leave) {
            if (m_pToolTip->IsVisible() && m_pToolTip->GetKind() == MouseKind)
                m_pToolTip->Hide();
            if (TE::SDK::ITimerController *timers = Timers())
                timers->StopTimer(this);
            // OnMouseMove ignores a point equal to the last one. With this impossible value, a
            // mouse that comes back at the same point still counts as moved.
            m_lastMouse = QPoint(-1, -1);
        }
        return 0;
    }));
    // Losing the focus, resizing and scrolling move the text away from where the tooltip was
    // anchored, or end the work in it, so both kinds are hidden.
    m_connections.emplace_back(wnd->sigKillFocus.connect(hide));
    m_connections.emplace_back(wnd->sigSize.connect(hide));
    if (TE::Editor::IScrollBar *bar = wnd->GetVertScrollBar())
        m_connections.emplace_back(bar->sigScroll.connect(hide));
    if (TE::Editor::IScrollBar *bar = wnd->GetHorzScrollBar())
        m_connections.emplace_back(bar->sigScroll.connect(hide));
    m_connections.emplace_back(edit->sigCaretMoved.connect([this, edit] {
        if (!m_pToolTip->IsVisible())
            return;
        if (m_pToolTip->GetKind() == MouseKind) {
            m_pToolTip->Hide();
        } else if (m_pToolTip->GetKind() == KeyboardKind) {
            // With the flag set, the update skips its test for a typed "(" or ",", so an open
            // keyboard tooltip follows the caret to other places.
            m_nKeyboardToolTip = 1;
            UpdateKeyboardToolTip(edit);
        }
    }));
    m_connections.emplace_back(edit->sigTextChanged.connect([this, edit] {
        if (m_pToolTip->IsVisible() && m_pToolTip->GetKind() == KeyboardKind)
            m_nKeyboardToolTip = 1;
        if (m_pToolTip->IsVisible() && m_pToolTip->GetKind() == MouseKind)
            m_pToolTip->Hide();
        // Called even when no tooltip is visible, because this is how typing "(" or "," opens one.
        UpdateKeyboardToolTip(edit);
    }));
}

void CToolTipManager::FollowParser()
{
    // The parser is a component of its own, loaded after the main frame: it is looked
    // up when the first view appears. Documents it parsed before that are taken with
    // their views.
    if (!m_pApp)
        return;
    auto parser = boost::dynamic_pointer_cast<TE::SyntaxParser::IParserComponent>(
        m_pApp->GetComponent(L"IParserComponent"));
    TE::SyntaxParser::IGRDocManager *documents = parser ? parser->GetDocManager() : nullptr;
    if (!documents)
        return;
    // This method runs for each new text view, so the flag keeps the signal from being connected
    // again. The loop below may meet the same documents repeatedly; OnGRDocumentCreated skips the
    // known ones.
    if (!m_bParserFollowed) {
        m_bParserFollowed = true;
        m_connections.emplace_back(documents->sigDocumentCreated.connect(
            [this](const TE::SyntaxParser::GRDocumentPtr &document) { OnGRDocumentCreated(document); }));
    }
    for (const TE::SyntaxParser::GRDocumentPtr &document : documents->GetDocuments())
        OnGRDocumentCreated(document);
}

void CToolTipManager::OnGRDocumentCreated(const TE::SyntaxParser::GRDocumentPtr &document)
{
    if (!document)
        return;
    // The list holds weak pointers, so it keeps no document alive. Expired entries are dropped
    // before the search for the new document.
    m_parsed.erase(std::remove_if(m_parsed.begin(), m_parsed.end(),
                                  [](const boost::weak_ptr<TE::SyntaxParser::IGRDocument> &known) {
                                      return known.expired();
                                  }),
                   m_parsed.end());
    for (const auto &known : m_parsed) {
        if (known.lock() == document)
            return;
    }
    try {
        m_connections.emplace_back(document->sigParsed.connect(
            [this](TE::SyntaxParser::IGRDocument *parsed) { OnGRDocumentUpdated(parsed); }));
        // Recorded after the connection succeeded, so a document whose connecting failed is not
        // taken for a followed one and can be tried again.
        m_parsed.push_back(document);
    } catch (const TE::Base::CCriticalError &) {
        // A document going away while it is connected is not followed.
    }
}

// A finished parse can change what the keyboard tooltip has to say, so it is brought up to date
// here.
void CToolTipManager::OnGRDocumentUpdated(TE::SyntaxParser::IGRDocument *document)
{
    // Only the document the user works in: asking another document's view for its
    // editor would build the editing widget of a tab that was never shown.
    TE::SDK::IStandartDocument *owner = document ? document->GetDocument() : nullptr;
    TE::SDK::IDocManager *manager = m_pApp ? m_pApp->GetDocManager() : nullptr;
    if (!owner || !manager || manager->GetActiveDocument() != owner)
        return;
    auto *view = owner ? dynamic_cast<TE::SDK::IStandartView *>(owner->GetActiveView()) : nullptr;
    if (view)
        UpdateKeyboardToolTip(view->GetViewEdit());
}

void CToolTipManager::OnMouseMove(const QPoint &point)
{
    // A repeated report of the same point must not restart the timer, or the mouse would seem not
    // to rest.
    if (point == m_lastMouse)
        return;
    m_lastMouse = point;
    if (m_pToolTip->IsVisible() && m_pToolTip->GetKind() == MouseKind) {
        // Inside the hot rectangle the tooltip stays and no timer is started. An empty rectangle
        // contains no point, so such a tooltip closes on the first real move.
        if (m_pToolTip->GetHotRect().contains(point))
            return;
        m_pToolTip->Hide();
    }
    if (TE::SDK::ITimerController *timers = Timers()) {
        // Stopping and starting again begins the delay anew with each move, so the timer fires
        // once the mouse has come to rest.
        timers->StopTimer(this);
        timers->StartTimer(this);
    }
}

void CToolTipManager::OnTimer()
{
    // Stopped before the work, so one rest of the mouse leads to one attempt.
    if (TE::SDK::ITimerController *timers = Timers())
        timers->StopTimer(this);
    try {
        ShowMouseToolTip();
    } catch (...) {
        // A failing handler or editor call ends the step; nothing is shown.
    }
}

// Things may have changed between the last move and the timer, so the state is checked again: a
// busy scroller, a view without the focus, an open popup, a cursor outside the client area or a
// visible tooltip each end the attempt.
void CToolTipManager::ShowMouseToolTip()
{
    TE::Editor::IViewEdit *edit = m_pApp ? m_pApp->FindActiveViewEdit() : nullptr;
    if (!edit)
        return;
    TE::Editor::IScroller *scroller = edit->GetPositioning()->GetScroller();
    if (scroller->IsBusy())
        return;
    TE::Editor::IWnd *wnd = edit->GetWnd();
    QWidget *window = wnd ? wnd->GetWidget() : nullptr;
    if (!window || !window->hasFocus() || QApplication::activePopupWidget())
        return;
    const QPoint cursor = window->mapFromGlobal(QCursor::pos());
    if (!wnd->GetClientRect().contains(cursor))
        return;
    if (m_pToolTip->IsVisible())
        return;
    IToolTipHandler *handler = FindHandler(m_lastMouse.x(), m_lastMouse.y(), !AutoToolTipsOn());
    if (!handler)
        return;
    HideToolTip();

    QPoint anchor = handler->GetScreenPos();
    // A null point, which is (0, 0), means that the handler leaves the place to the manager. The
    // tooltip then goes under the character at the cursor: with its top at 300 on the screen and a
    // line height of 16, the anchor is at 318.
    if (anchor.isNull()) {
        const QRect character = edit->GetCharRect(edit->GetPosFromPoint(cursor));
        anchor = window->mapToGlobal(character.topLeft());
    }
    anchor.ry() += edit->GetLineHeight() + 2;
    m_pToolTip->SetDrawer(DrawerOf(handler));
    QRect hot = handler->GetHotRect();
    // Handlers give the rectangle in text coordinates, while OnMouseMove compares it with points
    // of the widget. Shifting it by where the text origin lies in the widget accounts for the
    // scrolling; an empty rectangle is left as it is.
    if (hot.width() > 0)
        hot.translate(scroller->TextToWidget(QPoint(0, 0)));
    m_pToolTip->SetHotRect(hot);
    m_pToolTip->Show(anchor.x(), anchor.y(), handler->GetText(), handler->IsHtml(), MouseKind);
}

// Opens or refreshes the keyboard tooltip. While m_nKeyboardToolTip is set it refreshes at any
// caret position, even with automatic tooltips off. Otherwise the character before the caret must
// be "(" or ",". A null edit stands for the active view.
void CToolTipManager::UpdateKeyboardToolTip(TE::Editor::IViewEdit *edit)
{
    try {
        if (!m_nKeyboardToolTip && !AutoToolTipsOn())
            return;
        if (!edit)
            edit = m_pApp ? m_pApp->FindActiveViewEdit() : nullptr;
        if (!edit)
            return;
        if (!m_nKeyboardToolTip) {
            const TE::Base::CTextPoint caret = edit->GetPositioning()->GetCaret()->GetDocCaret();
            if (caret.x < 1)
                return;   // the document's start, or a line break before the caret
            // The character just typed lies between this position and the caret: with the caret at
            // column 5 it is the one at column 4.
            const TE::Base::CTextPoint before(caret.x - 1, caret.y);
            const std::wstring character = edit->GetDocBuffer()->GetRangeText(before, caret, L"\n");
            if (character != L"(" && character != L",")
                return;
            if (before.x == 0 && before.y == 0)
                return;
        }
        IToolTipHandler *handler = nullptr;
        // Takes the handler of highest priority that has a keyboard tooltip. The loop runs over a
        // copy, so the list may change while handlers are asked.
        for (const HandlerPtr &candidate : std::vector<HandlerPtr>(m_handlers)) {
            if (candidate->HasKeyboardToolTip()) {
                handler = candidate.get();
                break;
            }
        }
        if (!handler) {
            // With no such handler the flag is cleared, so that the next edit has to pass the test
            // for "(" or "," again.
            m_nKeyboardToolTip = 0;
            m_pToolTip->Hide();
            return;
        }
        m_nKeyboardToolTip = 1;
        const TE::Base::CTextPoint position = handler->GetTextPosition();
        const QPoint reference = edit->GetPositioning()->GetScroller()->GetReferencePos();
        QPoint anchor;
        // A position equal to the scroller's reference position places the tooltip at the mouse
        // cursor; any other is turned into the lower right corner of its character on the screen.
        // Either way it moves 10 pixels down, clear of the text.
        if (position.x == reference.x() && position.y == reference.y()) {
            anchor = QCursor::pos();
        } else {
            QWidget *window = edit->GetWnd() ? edit->GetWnd()->GetWidget() : nullptr;
            const QRect character = edit->GetCharRect(position);
            anchor = window ? window->mapToGlobal(character.bottomRight()) : character.bottomRight();
        }
        anchor.ry() += 10;
        m_pToolTip->SetDrawer(DrawerOf(handler));
        m_pToolTip->Show(anchor.x(), anchor.y(), handler->GetText(), handler->IsHtml(), KeyboardKind);
    } catch (...) {
        // A failing handler or editor call ends the update silently.
    }
}
