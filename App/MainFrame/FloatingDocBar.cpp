/*
 * Holds a group of bars as tabs under one title bar, either pinned open or collapsed to a side
 * strip from which it slides out. m_bars is the membership, with a shown flag for each bar, and
 * AfterLastTab brings the frame or strip into line after tabs go. m_nArea selects the strip and
 * the direction of the slide, m_rememberedSize its extent, and two timers close the popup again.
 * StartFloating moves the group into a frame of its own, while DropDocBar takes in the groups of a
 * dragged frame according to the guide mark selected.
 */
#include "App/MainFrame/FloatingDocBar.h"

#include "App/MainFrame/Bar.h"
#include "App/MainFrame/CentralArea.h"
#include "App/MainFrame/DocBar.h"
#include "App/MainFrame/DocBarButtons.h"
#include "App/MainFrame/DocBarHelp.h"
#include "App/MainFrame/DocBarMetrics.h"
#include "App/MainFrame/DocBarTitlebar.h"
#include "App/MainFrame/DocTabBar.h"
#include "App/MainFrame/FloatingDocBarTitlebar.h"
#include "App/MainFrame/FloatingTabWidget.h"
#include "App/MainFrame/StretchLine.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QKeyEvent>
#include <QTabBar>
#include <QTimerEvent>

#include <algorithm>

using DocBarMetrics::Scaled;

namespace {
// For these codes the slide changes the width and takes the parent's height; for 2, 3, 7 and 8 it
// changes the height and takes the parent's width.
bool isHorizontalArea(int code)
{
    return code == 0 || code == 1 || code == 5 || code == 6;
}

bool isClipboardKey(const QKeyEvent *event)
{
    // The keypad flag is masked out, then the modifiers must be exactly Ctrl: Ctrl+C matches,
    // Ctrl+Shift+C does not and stays available as a shortcut.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return modifiers == Qt::ControlModifier
           && (event->key() == Qt::Key_C || event->key() == Qt::Key_V || event->key() == Qt::Key_X);
}
} // namespace

// The flags name no window type, so with a parent the group is a child widget and without one a
// window. AddBar tests this with isWindow().
CTEFloatingDocBar::CTEFloatingDocBar(CCentralArea *central, QWidget *parent)
    : QFrame(parent, Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint)
    , m_pCentral(central)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::NoFrame);
    setMinimumSize(Scaled(20), Scaled(20));

    m_pHBox = new QHBoxLayout;
    m_pHBox->setSpacing(0);
    m_pHBox->setContentsMargins(0, 0, 0, 0);
    m_pVBox = new QVBoxLayout(this);
    m_pVBox->setSpacing(0);
    m_pVBox->setContentsMargins(0, 0, 0, 0);

    m_pTabs = new CFloatingTabWidget(central, this);
    m_pTitleBar = new CTEFloatingDocBarTitlebar(
        this, central->GetPinIcon(), central->GetUnpinIcon(), central->GetCloseIcon());
    m_pStretchLine = new CStretchLine(this);
    m_pStretchLine->hide();

    m_pHBox->addWidget(m_pTabs, 10);
    m_pVBox->addWidget(m_pTitleBar, 0);
    m_pVBox->addLayout(m_pHBox, 10);
    // Needs both layouts and the stretch line, which it places in one of them.
    SetArea(-1);

    const int height = parent ? parent->height() : Scaled(500);
    setGeometry(0, 0, Scaled(500), height);
    m_rememberedSize = size();
}

CTEFloatingDocBar::~CTEFloatingDocBar()
{
    // The tabs and bars die with the widget after this body; they must not call back.
    disconnect(m_pTabs, nullptr, this, nullptr);
    for (const auto &entry : m_bars)
        disconnect(entry.first, nullptr, this, nullptr);
    RemoveGuideMarks();
    if (!m_bDeleteNotified) {
        m_bDeleteNotified = true;
        emit sigOnDelete(this);
    }
}

// Listeners are told at once but the deletion waits for the event loop, so a group can be
// destroyed from a handler that is still running inside it. m_bDeleteNotified keeps the destructor
// from sending sigOnDelete a second time.
void CTEFloatingDocBar::Destroy()
{
    if (!m_bDeleteNotified) {
        m_bDeleteNotified = true;
        emit sigOnDelete(this);
    }
    StopTimer(m_nPopupTimer);
    StopTimer(m_nFocusOutTimer);
    hide();
    deleteLater();
}

CTEFloatingDocBar::Bars::iterator CTEFloatingDocBar::Find(QWidget *bar)
{
    return std::find_if(m_bars.begin(), m_bars.end(), [bar](const auto &entry) { return entry.first == bar; });
}

CTEFloatingDocBar::Bars::const_iterator CTEFloatingDocBar::Find(QWidget *bar) const
{
    return std::find_if(m_bars.begin(), m_bars.end(), [bar](const auto &entry) { return entry.first == bar; });
}

// Changes only the membership and the tabs; telling the frame or the strip is left to the caller.
// A bar that is already listed just gets its new shown flag, so its destroyed signal is not
// connected twice.
void CTEFloatingDocBar::AddBarQuietly(QWidget *bar, bool shown)
{
    if (!bar)
        return;
    const auto it = Find(bar);
    if (it == m_bars.end()) {
        m_bars.emplace_back(bar, shown);
        connect(bar, &QObject::destroyed, this, &CTEFloatingDocBar::OnBarDestroyed);
    } else {
        it->second = shown;
    }

    if (!shown) {
        // A bar has a tab exactly while it is shown; a hidden one still belongs to the group.
        const int index = m_pTabs->indexOf(bar);
        if (index >= 0)
            m_pTabs->removeTab(index);
        else if (!isAncestorOf(bar))
            bar->setParent(this);
        bar->hide();
        return;
    }
    // The tab text is the window title with a space on each side, which is why the methods that
    // read or compare tab texts trim them.
    if (m_pTabs->indexOf(bar) < 0)
        m_pTabs->addTab(bar, QLatin1Char(' ') + bar->windowTitle() + QLatin1Char(' '));
    m_pTabs->setCurrentWidget(bar);
}

void CTEFloatingDocBar::AddBar(QWidget *bar, bool shown)
{
    AddBarQuietly(bar, shown);
    if (!bar || !shown)
        return;
    // A pinned group is laid out again by its frame. A collapsed one updates its strip and slides
    // out to present the new bar, without taking the keyboard focus.
    if (m_bPinned) {
        if (m_pDocBar)
            m_pDocBar->ReinsertGroup(this);
        if (!isWindow())
            show();
        return;
    }
    if (CDocTabBar *strip = m_pCentral->GetSideTabBar(m_nArea)) {
        if (strip->ContainsGroup(this))
            strip->RefreshGroup(this);
        else
            strip->AddGroup(this);
        const QPoint anchor = m_pCentral->GetSideAnchor(m_nArea);
        ShowFromSide(bar->windowTitle(), anchor.x(), anchor.y(), false);
    }
}

// The bar stays in m_bars with its flag cleared, so it still belongs to the group and AddBar can
// show it again. RemoveBar ends the membership.
void CTEFloatingDocBar::HideBar(QWidget *bar)
{
    const int index = m_pTabs->indexOf(bar);
    if (index < 0)
        return;
    m_pTabs->removeTab(index);
    const auto it = Find(bar);
    if (it != m_bars.end())
        it->second = false;
    AfterLastTab();
}

// Call this after taking out a tab. An empty group is hidden, after its frame has been told if it
// is pinned; a collapsed group loses its strip entry when empty and has it refreshed otherwise.
void CTEFloatingDocBar::AfterLastTab()
{
    if (m_pTabs->count() == 0) {
        if (m_bPinned && m_pDocBar)
            m_pDocBar->OnGroupHidden(this);
        hide();
    }
    if (!m_bPinned) {
        if (CDocTabBar *strip = m_pCentral->GetSideTabBar(m_nArea)) {
            if (m_pTabs->count() == 0)
                strip->RemoveGroup(this);
            else if (strip->ContainsGroup(this))
                strip->RefreshGroup(this);
        }
    }
}

void CTEFloatingDocBar::Unlist(QWidget *bar)
{
    const auto it = Find(bar);
    if (it == m_bars.end())
        return;
    m_bars.erase(it);
    // Without this, a bar that has moved to another group would still report its end to this one.
    disconnect(bar, &QObject::destroyed, this, &CTEFloatingDocBar::OnBarDestroyed);
}

void CTEFloatingDocBar::RemoveBar(QWidget *bar)
{
    const int index = m_pTabs->indexOf(bar);
    Unlist(bar);
    if (index >= 0) {
        m_pTabs->removeTab(index);
        // The strip of a collapsed group must not keep a tab for the bar.
        AfterLastTab();
    }
}

void CTEFloatingDocBar::OnBarDestroyed(QObject *bar)
{
    // Only addresses are compared, because an object sending destroyed can no longer be used as a
    // widget.
    m_bars.erase(std::remove_if(m_bars.begin(),
                                m_bars.end(),
                                [bar](const auto &entry) { return static_cast<QObject *>(entry.first) == bar; }),
                 m_bars.end());
    // The tab goes once the bar has left the tab widget.
    QMetaObject::invokeMethod(this, &CTEFloatingDocBar::AfterLastTab, Qt::QueuedConnection);
}

// Hands the bar over without running AfterLastTab, so an emptied group is not hidden here and its
// strip is not updated. An index out of range gives null.
QWidget *CTEFloatingDocBar::TakeTab(int index)
{
    if (index < 0 || index >= m_pTabs->count())
        return nullptr;
    QWidget *bar = m_pTabs->widget(index);
    m_pTabs->removeTab(index);
    Unlist(bar);
    return bar;
}

bool CTEFloatingDocBar::ContainsBar(QWidget *bar) const
{
    return Find(bar) != m_bars.end();
}

bool CTEFloatingDocBar::IsBarShown(QWidget *bar) const
{
    const auto it = Find(bar);
    return it != m_bars.end() && it->second;
}

QStringList CTEFloatingDocBar::GetTabTitles() const
{
    QStringList titles;
    for (int i = 0; i < m_pTabs->count(); ++i)
        titles << m_pTabs->tabText(i).trimmed();
    return titles;
}

QString CTEFloatingDocBar::GetCurrentTitle() const
{
    const int index = m_pTabs->currentIndex();
    return index < 0 ? QString() : m_pTabs->tabText(index).trimmed();
}

void CTEFloatingDocBar::SelectTabByTitle(const QString &title)
{
    for (int i = 0; i < m_pTabs->count(); ++i) {
        if (m_pTabs->tabText(i).trimmed() == title) {
            m_pTabs->setCurrentIndex(i);
            return;
        }
    }
}

// Lists hidden bars too, unlike GetTabTitles: a shown bar named Output gives "Output,1", a hidden
// one "Output,0".
QStringList CTEFloatingDocBar::GetBarStates() const
{
    QStringList states;
    for (const auto &entry : m_bars)
        states << entry.first->objectName() + (entry.second ? QStringLiteral(",1") : QStringLiteral(",0"));
    return states;
}

void CTEFloatingDocBar::SetArea(int code)
{
    m_nArea = code;
    // The line may be in either layout from an earlier call, so it is taken out of both; removing
    // it from a layout that does not hold it does nothing. It then goes on the edge that moves
    // during the slide, for example the right edge for code 0, where the group grows to the right.
    m_pHBox->removeWidget(m_pStretchLine);
    m_pVBox->removeWidget(m_pStretchLine);
    switch (code) {
    case 0:
    case 5:
        m_pHBox->addWidget(m_pStretchLine, 10);
        m_pStretchLine->SetPlacement(true, false);
        break;
    case 1:
    case 6:
        m_pHBox->insertWidget(0, m_pStretchLine, 10);
        m_pStretchLine->SetPlacement(true, true);
        break;
    case 2:
    case 7:
        m_pVBox->addWidget(m_pStretchLine, 10);
        m_pStretchLine->SetPlacement(false, false);
        break;
    default:
        m_pVBox->insertWidget(0, m_pStretchLine, 10);
        m_pStretchLine->SetPlacement(false, true);
        break;
    }
}

void CTEFloatingDocBar::ShowPinnedParts(bool pinned)
{
    m_pTabs->SetTabRowVisible(pinned);
    m_pStretchLine->setVisible(!pinned);
}

// Sets the flag and the look only. The central area is not asked to collapse or expand the group,
// as it is in onPinTab.
void CTEFloatingDocBar::SetPinned(bool pinned)
{
    SetPinButtonHidden(false);
    if (pinned)
        ShowPinnedParts(true);
    m_bPinned = pinned;
    SetPinnedProperty();
    if (!pinned)
        m_pTabs->SetTabRowVisible(false);
}

void CTEFloatingDocBar::SetPinButtonHidden(bool hidden)
{
    m_bPinButtonHidden = hidden;
    m_pTitleBar->GetPinButton()->setVisible(!hidden);
}

void CTEFloatingDocBar::SetPinnedProperty()
{
    m_pTitleBar->GetPinButton()->SetPinnedLook(m_bPinned);
}

void CTEFloatingDocBar::ForcePinned(bool pinned)
{
    // The flag is set to the opposite first, so that the toggle ends in the wanted state and the
    // central area is called even if the group was in that state already.
    m_bPinned = !pinned;
    onPinTab();
}

void CTEFloatingDocBar::onPinTab()
{
    StopTimer(m_nPopupTimer);
    StopTimer(m_nFocusOutTimer);
    if (m_bPinned) {
        ShowPinnedParts(false);
        m_bPinned = false;
        // Taken before the group collapses, so that a later slide can open to the size it had
        // while pinned.
        m_rememberedSize = size();
        m_pCentral->CollapseGroup(this);
    } else {
        ShowPinnedParts(true);
        m_bPinned = true;
        m_pCentral->ExpandGroup(this);
    }
    SetPinnedProperty();
}

void CTEFloatingDocBar::onHide()
{
    QWidget *current = m_pTabs->currentWidget();
    if (!current)
        return;
    auto *bar = qobject_cast<CBar *>(current);
    // A bar with a nonzero state leaves the group and is released; other bars are just hidden and
    // remain members.
    if (bar && bar->GetState() != 0) {
        RemoveBar(bar);
        bar->Release();
        AfterLastTab();
        return;
    }
    HideBar(current);
}

void CTEFloatingDocBar::onTabChanged(int index)
{
    RefreshFrameTitle(index < 0 ? QString() : m_pTabs->tabText(index).trimmed());
}

void CTEFloatingDocBar::RefreshFrameTitle(const QString &title)
{
    m_pTitleBar->setText(title);
    if (m_pDocBar)
        m_pDocBar->GetTitleBar()->setText(title);
}

void CTEFloatingDocBar::ShowFromSide(const QString &title, int x, int y, bool focus)
{
    m_anchor = QPoint(x, y);
    // If no tab has the title, the first one is shown.
    int index = 0;
    for (int i = 0; i < m_pTabs->count(); ++i) {
        if (m_pTabs->tabText(i).trimmed() == title.trimmed()) {
            index = i;
            break;
        }
    }
    // A popup already open on this tab is left alone: the slide is not replayed, and neither the
    // timer nor the focus changes.
    if (!isHidden() && m_pTabs->currentIndex() == index)
        return;
    m_pTabs->setCurrentIndex(index);
    SlideOut();
    if (focus)
        setFocus(Qt::OtherFocusReason);
}

// Opens the group from m_anchor by growing its geometry in a loop that blocks until the full
// extent is reached. An area without a strip gets a plain show(). Either way the popup timer
// starts afterwards.
void CTEFloatingDocBar::SlideOut()
{
    hide();
    move(m_anchor);
    m_pTabs->SetTabRowVisible(false);

    const bool horizontal = isHorizontalArea(m_nArea);
    if (!m_pCentral->GetSideTabBar(m_nArea)) {
        show();
        RestartTimer(m_nPopupTimer, 1000);
        return;
    }
    int target = horizontal ? m_rememberedSize.width() : m_rememberedSize.height();
    // A remembered extent no larger than the minimum size is of no use and is replaced by the
    // default. The cap then keeps the popup within half of the central area: 800 remembered in an
    // area 1200 wide gives 600.
    if (target <= Scaled(20))
        target = Scaled(500);
    target = std::min(target, horizontal ? m_pCentral->width() / 2 : m_pCentral->height() / 2);
    QWidget *parent = parentWidget();
    const QSize parentSize = parent ? parent->size() : size();
    const int cross = horizontal ? parentSize.height() : parentSize.width();

    // About ten steps whatever the size: a target of 305 gives steps of 30, so the extents run 0,
    // 30 and so on to 300, then 305. The lower bound of 1 keeps the loop moving when the target is
    // below 10.
    const int step = std::max(1, target / 10);
    const int x = m_anchor.x();
    const int y = m_anchor.y();
    raise();
    for (int extent = 0;;) {
        switch (m_nArea) {
        case 1:
        case 6:
            setGeometry(x - extent, y, extent, cross);
            // The anchor is the far edge here, so the left side moves out while the right side
            // stays at x. Codes 3 and 8 do the same upwards.
            break;
        case 2:
        case 7:
            setGeometry(x, y, cross, extent);
            break;
        case 3:
        case 8:
            setGeometry(x, y - extent, cross, extent);
            break;
        default:
            setGeometry(x, y, extent, cross);
            break;
        }
        // Shown after the first geometry is set, so the group does not flash up at its old size.
        if (isHidden())
            show();
        // repaint() draws immediately; update() would wait for the event loop, which does not run
        // during the slide.
        repaint();
        if (extent >= target)
            break;
        extent = std::min(target, extent + step);
    }
    RestartTimer(m_nPopupTimer, 1000);
}

void CTEFloatingDocBar::HidePopup()
{
    StopTimer(m_nPopupTimer);
    // The slide may have used a capped extent and the parent's full height or width, so the
    // remembered size is put back.
    resize(m_rememberedSize);
    hide();
}

void CTEFloatingDocBar::SetGeometryAndRemember(const QRect &rect)
{
    setGeometry(rect);
    m_rememberedSize = size();
}

void CTEFloatingDocBar::ResizeAndRemember(int width, int height)
{
    resize(width, height);
    m_rememberedSize = size();
}

// Walks up the parent chain, so a dialog or popup whose parent is inside the group counts as
// inside. A null focus gives false.
bool CTEFloatingDocBar::FocusInside(QWidget *focus) const
{
    for (QWidget *widget = focus; widget; widget = widget->parentWidget()) {
        if (widget == this)
            return true;
    }
    return false;
}

void CTEFloatingDocBar::OnFocusChanged(QWidget *now)
{
    const bool inside = FocusInside(now);
    // Read before SetActive overwrites it. Only a group that had the focus and lost it starts the
    // short timer; one that was never entered is left to the popup timer.
    const bool wasActive = m_pTitleBar->IsActive();
    m_pTitleBar->SetActive(inside);
    if (m_bPinned)
        return;
    if (inside)
        StopTimer(m_nPopupTimer);
    else if (wasActive)
        RestartTimer(m_nFocusOutTimer, 100);
}

void CTEFloatingDocBar::StopTimer(int &id)
{
    // -1 means that no timer runs. The id is passed by reference so that the member itself is
    // reset and a second stop does nothing.
    if (id != -1) {
        killTimer(id);
        id = -1;
    }
}

void CTEFloatingDocBar::RestartTimer(int &id, int ms)
{
    StopTimer(id);
    id = startTimer(ms, Qt::CoarseTimer);
}

void CTEFloatingDocBar::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_nPopupTimer) {
        const QPoint cursor = m_pCentral->mapFromGlobal(QCursor::pos());
        // The timer repeats, so returning here leaves it running and the test is made again a
        // second later.
        if (frameGeometry().contains(cursor) || FocusInside(QApplication::focusWidget()))
            return;
        StopTimer(m_nPopupTimer);
        HidePopup();
        return;
    }
    if (event->timerId() == m_nFocusOutTimer) {
        StopTimer(m_nFocusOutTimer);
        if (m_bPinned)
            return;
        // Focus that came back within the delay keeps the popup open, and the check goes on at a
        // slower pace.
        if (FocusInside(QApplication::focusWidget()))
            RestartTimer(m_nFocusOutTimer, 1000);
        else
            HidePopup();
        return;
    }
    QFrame::timerEvent(event);
}

bool CTEFloatingDocBar::event(QEvent *event)
{
    // Copy, paste and cut go to the focused widget inside the bar, not to menu shortcuts.
    if (event->type() == QEvent::ShortcutOverride && isClipboardKey(static_cast<QKeyEvent *>(event))) {
        // Accepting the override makes Qt deliver the key as an ordinary key press instead of
        // triggering a shortcut.
        event->accept();
        return true;
    }
    return QFrame::event(event);
}

void CTEFloatingDocBar::keyPressEvent(QKeyEvent *event)
{
    // Escape closes only a collapsed group's popup; in a pinned group the key goes on to the base
    // class.
    if (event->key() == Qt::Key_Escape && !m_bPinned) {
        StopTimer(m_nPopupTimer);
        StopTimer(m_nFocusOutTimer);
        HidePopup();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        if (QWidget *current = m_pTabs->currentWidget())
            DocBarHelp::OpenHelpPage(current->objectName());
        return;
    }
    QFrame::keyPressEvent(event);
}

// Moves the group into a new floating frame at a point and starts dragging that frame. The group
// leaves its strip and its old frame first, while m_nArea and m_pDocBar still refer to them.
void CTEFloatingDocBar::StartFloating(int x, int y)
{
    StopTimer(m_nPopupTimer);
    StopTimer(m_nFocusOutTimer);
    if (CDocTabBar *strip = m_pCentral->GetSideTabBar(m_nArea))
        strip->RemoveGroup(this);
    if (m_pDocBar)
        m_pDocBar->RemoveGroup(this);
    CDocBar *frame = m_pCentral->CreateDocBar(this, -1);
    frame->SetFloating(true);
    // A floating frame shows its groups open.
    if (!m_bPinned) {
        ShowPinnedParts(true);
        m_bPinned = true;
        SetPinnedProperty();
        SetPinButtonHidden(true);
    }
    show();
    // The offset puts the given point just inside the frame's top-left corner: for (300, 200) the
    // frame starts at (280, 195).
    frame->move(x - 20, y - 5);
    frame->show();
    frame->setFocus();
    clearFocus();
    frame->GetTitleBar()->StartGrabbedDrag();
}

// The marks are laid out for the size the group has now. Any earlier set is removed first, so
// there is one at a time.
void CTEFloatingDocBar::ShowGuideMarks()
{
    RemoveGuideMarks();
    m_pGuideMarks = new CGuidMarkWidget(this, CGuidMarkWidget::GroupEntries(rect(), DocBarMetrics::ScaleFactor()));
    m_pGuideMarks->show();
}

void CTEFloatingDocBar::HideGuideMarks()
{
    RemoveGuideMarks();
}

void CTEFloatingDocBar::RemoveGuideMarks()
{
    if (m_pGuideMarks) {
        m_pGuideMarks->hide();
        delete m_pGuideMarks;
    }
}

void CTEFloatingDocBar::MoveOverGuideMarks(int x, int y)
{
    if (m_pGuideMarks)
        m_pGuideMarks->UpdateHover(QPoint(x, y));
}

SGuideEntry CTEFloatingDocBar::GetGuideSelection() const
{
    // Without marks on show the result is a default entry.
    return m_pGuideMarks ? m_pGuideMarks->GetSelection() : SGuideEntry();
}

void CTEFloatingDocBar::DropDocBar(CDocBar *frame)
{
    if (!m_pGuideMarks || !frame)
        return;
    // Read while the marks still exist, as they are removed at the end. A negative code means no
    // mark is selected, and the frame is left as it is.
    const int code = m_pGuideMarks->GetSelection().code;
    if (code < 0)
        return;

    frame->hide();
    // A copy of the list, so that taking groups out of the frame below does not disturb the loop.
    const std::vector<CTEFloatingDocBar *> groups = frame->GetGroups();
    if (groups.empty() || std::find(groups.begin(), groups.end(), this) != groups.end()) {
        RemoveGuideMarks();
        return;
    }
    // Every group of the dragged frame becomes one group; the frame goes.
    CTEFloatingDocBar *merged = groups.front();
    for (size_t i = 1; i < groups.size(); ++i) {
        for (const auto &entry : groups[i]->GetBars()) {
            groups[i]->RemoveBar(entry.first);
            merged->AddBarQuietly(entry.first, entry.second);
        }
        groups[i]->Destroy();
    }
    merged->hide();
    frame->RemoveGroup(merged);

    // Code 4 puts the bars into this group as tabs; another code docks the merged group beside
    // this one. That needs a frame, so without one the bars become tabs here whatever the code.
    if (code != 4 && m_pDocBar) {
        m_pDocBar->DockGroupBeside(merged, this, code);
    } else {
        for (const auto &entry : merged->GetBars()) {
            merged->RemoveBar(entry.first);
            // AddBar, not AddBarQuietly, so that this group's frame or strip takes note of the new
            // bars; each bar keeps its shown flag.
            AddBar(entry.first, entry.second);
        }
        merged->Destroy();
    }
    RemoveGuideMarks();
}
