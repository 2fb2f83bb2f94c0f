/*
 * Carries the incremental search from the keystroke to the selection in the view. The manager puts
 * a hidden bar into the frame of a new view and finds it again through a map keyed by view. Typed
 * text goes to OnTextChanged, which stores it and searches from the start of the selection; Enter
 * and the buttons go to SearchNext, which reuses the stored text. Both end in Search, which lets
 * IncrementalFind compute the hit and then sets the counter and the selection. The bars share one
 * stored text, so OnTextChanged has to come before SearchNext.
 */
#include "Components/FindReplComponent/UI/IncrementalSearch.h"

#include "Components/FindReplComponent/FindReplCmp.h"
#include "Components/FindReplComponent/CurrentVEFindText.h"
#include "Components/FindReplComponent/Finder/Search.h"
#include "Components/FindReplComponent/UI/FindSettings.h"
#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IDocument.h"
#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"
#include "Interface/IViewEdit.h"
#include "Lib/MessageBox.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

using namespace TE::SDK;

namespace TE {
namespace Find {

namespace {
// Keeps one wchar_t for each UTF-16 unit, so an index in the result is also an index in the
// QString. toStdWString would join surrogate pairs where wchar_t has 32 bits, and later positions
// would shift.
FindString ToUnits(const QString &text)
{
    FindString units;
    units.reserve(size_t(text.size()));
    for (QChar c : text)
        units.push_back(static_cast<wchar_t>(c.unicode()));
    return units;
}

// Non-overlapping occurrences: their count, the first and the last start.
struct SCount
{
    int count = 0;
    int first = -1;
    int last = -1;
};

// The search goes on behind the whole match, so "aa" in "aaaa" gives count 2, first 0 and last 2.
// An empty what must not get here: the position would not advance and the loop would not end.
SCount CountIn(const FindString &text, const FindString &what)
{
    SCount found;
    size_t at = text.find(what);
    while (at != FindString::npos) {
        if (found.first < 0)
            found.first = int(at);
        found.last = int(at);
        ++found.count;
        at = text.find(what, at + what.size());
    }
    return found;
}
} // namespace

SIncrementalHit IncrementalFind(const QString &text, const QString &what, int pos, bool forward, bool matchCase)
{
    SIncrementalHit hit;
    hit.counter = QStringLiteral("0/0");
    if (what.isEmpty() || text.isEmpty())
        return hit;
    pos = std::clamp(pos, 0, int(text.size()));
    FindString after = ToUnits(text.mid(pos));
    FindString before = ToUnits(text.left(pos));
    FindString needle = ToUnits(what);
    if (!matchCase) {
        after = WStringToLower(after);
        before = WStringToLower(before);
        needle = WStringToLower(needle);
    }
    // For "abc" in "abcabcabc" with pos 3 the right part has 2 hits and the left part 1. Forward
    // gives start 3 and "2/3", backward gives start 0 and "1/3".
    const SCount inAfter = CountIn(after, needle);
    const SCount inBefore = CountIn(before, needle);
    const int total = inAfter.count + inBefore.count;
    const QString of = QLatin1Char('/') + QString::number(total);
    if (forward) {
        if (inAfter.count) {
            hit = {true, pos + inAfter.first, QString::number(inBefore.count + 1) + of};
        } else if (inBefore.count) {
            hit = {true, inBefore.first, QStringLiteral("1") + of};
        }
    } else {
        if (inBefore.count) {
            hit = {true, inBefore.last, QString::number(inBefore.count) + of};
        } else if (inAfter.count) {
            // Wraps round to the last hit. Its start is relative to pos, where the right part
            // begins: from pos 0 in the example above it is 0 + 6, with "3/3".
            hit = {true, pos + inAfter.last, QString::number(total) + of};
        }
    }
    return hit;
}

// ---- Line edit

void CISLineEdit::keyPressEvent(QKeyEvent *e)
{
    QLineEdit::keyPressEvent(e);
    const int key = e->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Stored before the signal goes out, because the connected slot reads LastModifiers to
        // tell Shift+Enter from Enter.
        m_modifiers = e->modifiers();
        emit sigOnKeyPress(key);
    }
}

// ---- Bar

CISBar::CISBar(CIncrementalSearchManager *manager, QWidget *parent)
    : QFrame(parent)
    , m_pManager(manager)
{
    setFrameShape(QFrame::NoFrame);
    IApplication *app = manager->GetApplication();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 5, 0);
    auto *label = new QLabel((app ? app->LoadQString(L"Find") : QStringLiteral("Find")) + QLatin1Char(':'), this);
    m_pEdit = new CISLineEdit(this);
    m_pEdit->setObjectName(QStringLiteral("isFindWhat"));
    m_pCounter = new QLabel(QStringLiteral("0/0"), this);
    m_pCounter->setObjectName(QStringLiteral("isCounter"));
    auto button = [this](const char *name, const char *tip) {
        auto *made = new QPushButton(this);
        made->setObjectName(QLatin1String(name));
        made->setToolTip(QLatin1String(tip));
        made->setFocusPolicy(Qt::NoFocus);
        return made;
    };
    QPushButton *next = button("isBtnNext", "Find next");
    QPushButton *previous = button("isBtnPrev", "Find previous");
    QPushButton *close = button("isBtnClose", "Close bar");
    layout->addWidget(label);
    layout->addWidget(m_pEdit, 5);
    layout->addWidget(m_pCounter);
    layout->addWidget(next);
    layout->addWidget(previous);
    layout->addStretch(20);
    layout->addWidget(close);

    connect(m_pEdit, &CISLineEdit::sigOnKeyPress, this, &CISBar::OnFindWhatKeyPressed);
    // textChanged also fires for setText, unlike textEdited, so text filled in by Show is searched
    // as well.
    connect(m_pEdit, &QLineEdit::textChanged, this, &CISBar::OnFindWhatTextEdited);
    connect(next, &QPushButton::clicked, this, &CISBar::OnBtnNext);
    connect(previous, &QPushButton::clicked, this, &CISBar::OnBtnPrev);
    connect(close, &QPushButton::clicked, this, &CISBar::OnBtnClose);
    hide();
}

void CISBar::Show()
{
    IApplication *app = m_pManager->GetApplication();
    show();
    QString text;
    try {
        auto *view = app ? dynamic_cast<IStandartView *>(app->GetActiveView()) : nullptr;
        TE::Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
        if (edit)
            text = SelectedViewText(edit);
    } catch (const std::exception &) {
        text.clear();
    }
    if (!text.isEmpty()) {
        m_pEdit->setText(text);
        // setText emits nothing when the box already holds this text, so the search is started
        // here too. After a real change this second run starts at the hit just selected and finds
        // it again.
        m_pManager->OnTextChanged(text);
        m_pEdit->setFocus();
    }
    CFindSettings::SetMarkerText(app, text);
    m_pEdit->setFocus();
}

void CISBar::Close()
{
    IApplication *app = m_pManager->GetApplication();
    CFindSettings::SetMarkerText(app, QString());
    hide();
    try {
        auto *view = app ? dynamic_cast<IStandartView *>(app->GetActiveView()) : nullptr;
        TE::Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
        if (QWidget *widget = edit ? edit->GetEditWidget() : nullptr)
            widget->setFocus();
    } catch (const std::exception &) {
        // No view to go back to.
    }
}

void CISBar::SetCounterText(const QString &text)
{
    m_pCounter->setText(text);
    m_pCounter->repaint();
}

void CISBar::OnFindWhatKeyPressed(int key)
{
    if (key == Qt::Key_Escape) {
        Close();
        return;
    }
    // Shift turns the direction round. A miss is silent here, while the two buttons show a message
    // for it.
    m_pManager->SearchNext(!(m_pEdit->LastModifiers() & Qt::ShiftModifier));
    m_pEdit->setFocus();
}

void CISBar::OnFindWhatTextEdited(const QString &text)
{
    m_pManager->OnTextChanged(text);
    m_pEdit->setFocus();
}

void CISBar::NotFoundMessage()
{
    IApplication *app = m_pManager->GetApplication();
    QWidget *window = app && app->GetMainFrame() ? app->GetMainFrame()->GetMainWindow() : nullptr;
    const QString text = app ? app->LoadQString(L"Specified text hasn't been found")
                             : QStringLiteral("Specified text hasn't been found");
    TE::Base::ShowMessage(window, QMessageBox::Information, QStringLiteral("Warning"), text, QMessageBox::Ok,
                          QMessageBox::Ok);
}

void CISBar::OnBtnNext()
{
    if (!m_pManager->SearchNext(true))
        NotFoundMessage();
}

void CISBar::OnBtnPrev()
{
    if (!m_pManager->SearchNext(false))
        NotFoundMessage();
}

void CISBar::OnBtnClose()
{
    Close();
}

// ---- Manager

CIncrementalSearchManager::~CIncrementalSearchManager() = default;

// app is used without a null test, while finder may be null: MatchCase then reports false. The
// connections are scoped and end with the manager, so the lambdas do not run on a destroyed
// object.
void CIncrementalSearchManager::Init(IApplication *app, CFindReplCmp *finder)
{
    m_pApp = app;
    m_pFinder = finder;
    m_pLastView = nullptr;
    if (IMainFrame *frame = app->GetMainFrame()) {
        m_connections.emplace_back(frame->sigFillDSMenu.connect([this](IMenu *menu) { FillMenu(menu); }));
        m_connections.emplace_back(
            frame->sigMainFrameCreated.connect([this](IMainFrame *created) { OnMainFrameCreated(created); }));
    }
    m_connections.emplace_back(app->sigViewCreate.connect([this](IView *view) { OnViewCreate(view); }));
}

void CIncrementalSearchManager::FillMenu(IMenu *menu)
{
    MenuItemPtr search = menu->GetMenuItem({})->InsertSubMenu(new CEmptyCmd(L"&Search"), 1);
    // The command keeps a plain pointer to this manager and uses it in Execute, so the manager
    // must outlive it.
    ICommand *command = new CShowIncSearchToolbarCmd(this);
    search->InsertCommand(command, -1);
}

void CIncrementalSearchManager::OnMainFrameCreated(IMainFrame *)
{
}

void CIncrementalSearchManager::OnViewCreate(IView *view)
{
    TE::Base::CheckValidity(view ? view->m_nValid : 0, __LINE__, __FILE__);
    IChildFrame *frame = view->GetChildFrame();
    auto *window = dynamic_cast<QWidget *>(frame);
    // A frame that is no widget or has no layout offers no place for a bar, so the view stays
    // without one and GetBar returns null for it.
    if (!frame || !window || !window->layout())
        return;
    // Kept under the frame so that OnChildFrameGone can drop it. Assigning for a frame already in
    // the map disconnects the earlier connection.
    m_frameConnections[frame] = view->sigViewReserved2.connect([this](IView *closing) { CloseViewBar(closing); });
    m_connections.emplace_back(frame->sigFrameDestroy.connect([this](IChildFrame *gone) { OnChildFrameGone(gone); }));
    auto *bar = new CISBar(this, window);
    window->layout()->addWidget(bar);
    bar->hide();
    // The window is the bar's parent and deletes it. The map holds a QPointer, which turns null
    // when that happens.
    m_bars[view] = bar;
    m_connections.emplace_back(view->sigViewDestroy.connect([this](IView *gone) {
        // An entry left behind could hand the old bar to a later view created at the same address.
        m_bars.erase(gone);
        if (m_pLastView && static_cast<IView *>(m_pLastView) == gone)
            m_pLastView = nullptr;
    }));
}

void CIncrementalSearchManager::CloseViewBar(IView *view)
{
    try {
        if (CISBar *bar = GetBar(view))
            bar->Close();
    } catch (const std::exception &) {
    }
}

void CIncrementalSearchManager::OnChildFrameGone(IChildFrame *frame)
{
    m_frameConnections.erase(frame);
}

CISBar *CIncrementalSearchManager::GetBar(IView *view) const
{
    // find adds no entry for an unknown view, as operator[] would.
    const auto found = m_bars.find(view);
    return found == m_bars.end() ? nullptr : found->second.data();
}

IStandartView *CIncrementalSearchManager::ActiveStandardView() const
{
    try {
        return m_pApp ? dynamic_cast<IStandartView *>(m_pApp->GetActiveView()) : nullptr;
    } catch (const std::exception &) {
        return nullptr;
    }
}

void CIncrementalSearchManager::ShowBar()
{
    try {
        IView *view = m_pApp ? m_pApp->GetActiveView() : nullptr;
        if (CISBar *bar = view ? GetBar(view) : nullptr)
            bar->Show();
    } catch (const std::exception &) {
    }
}

void CIncrementalSearchManager::CloseBar()
{
    try {
        IView *view = m_pApp ? m_pApp->GetActiveView() : nullptr;
        if (CISBar *bar = view ? GetBar(view) : nullptr)
            bar->Close();
    } catch (const std::exception &) {
    }
}

void CIncrementalSearchManager::SetCounter(const QString &text)
{
    try {
        IView *view = m_pApp ? m_pApp->GetActiveView() : nullptr;
        if (CISBar *bar = view ? GetBar(view) : nullptr)
            bar->SetCounterText(text);
    } catch (const std::exception &) {
    }
}

bool CIncrementalSearchManager::MatchCase() const
{
    // Follows the case option in the find component's data, read afresh for each search.
    return m_pFinder && (m_pFinder->GetFinder().GetFindData().GetFlags() & FF_MATCH_CASE) != 0;
}

bool CIncrementalSearchManager::Search(IStandartView *view, bool fromStart, bool forward)
{
    TE::Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
    if (!edit)
        return false;
    TE::Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
    TE::Editor::IDocBuffer *buffer = edit->GetDocBuffer();
    int start = buffer->ToOffset(caret->GetDocAnchor());
    int end = buffer->ToOffset(caret->GetDocCaret());
    if (end < start)
        std::swap(start, end);
    // Typing searches from the start of the selection, so a hit for "ab" can grow into "abc" in
    // place. Next starts at the end and previous at the start: with 3 to 6 selected they search
    // from 6 and from 3, which passes the current hit unless the search wraps round to it.
    const int from = fromStart || !forward ? start : end;
    // The offsets index this string directly, so the single "\n" for a line break has to agree
    // with the way ToOffset and FromOffset count.
    const QString text = QString::fromStdWString(buffer->GetWholeText(L"\n"));
    const SIncrementalHit hit = IncrementalFind(text, m_sSearchText, from, forward, MatchCase());
    SetCounter(hit.counter);
    if (!hit.found) {
        // A miss while typing collapses the selection to its start, so the next change of the text
        // searches from the same place. A miss on next or previous leaves the selection alone.
        if (fromStart)
            caret->SetDocSelection(buffer->FromOffset(start), buffer->FromOffset(start));
        return false;
    }
    caret->SetDocSelection(buffer->FromOffset(hit.start), buffer->FromOffset(hit.start + int(m_sSearchText.size())));
    edit->GetPositioning()->GetScroller()->EnsureCaretVisible();
    edit->Redraw();
    return true;
}

// Stores the text before searching, since Search takes it from m_sSearchText. Returns 1 for a hit
// and 0 for a miss, for no standard view and for an exception. An empty text counts as a miss and
// resets the counter to "0/0".
int CIncrementalSearchManager::OnTextChanged(const QString &text)
{
    try {
        CFindSettings::SetMarkerText(m_pApp, text);
        m_sSearchText = text;
        m_pLastView = ActiveStandardView();
        if (!m_pLastView)
            return 0;
        return Search(m_pLastView, true, true) ? 1 : 0;
    } catch (const std::exception &) {
        return 0;
    }
}

// Asks for the active view again instead of using m_pLastView, so it follows a change of view made
// since the text was typed.
bool CIncrementalSearchManager::SearchNext(bool forward)
{
    try {
        IStandartView *view = ActiveStandardView();
        if (!view)
            return false;
        return Search(view, false, forward);
    } catch (const std::exception &) {
        return false;
    }
}

// ---- Command

CShowIncSearchToolbarCmd::CShowIncSearchToolbarCmd(CIncrementalSearchManager *manager)
    : CEmptyCmd(L"Incremental Find", std::wstring(), 0)
    , m_pManager(manager)
{}

HotKeys CShowIncSearchToolbarCmd::GetDefaultHotKeys()
{
    SHotKey key;
    key.nKey = 73;
    key.nModifiers = SHotKey::Ctrl;
    return {key};
}

void CShowIncSearchToolbarCmd::Execute(int)
{
    m_pManager->ShowBar();
}

} // namespace Find
} // namespace TE
