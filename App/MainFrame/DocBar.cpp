/*
 * Keeps groups of bars in a tree of splitters inside one frame that is docked at an area or
 * floats. m_groups remembers a splitter and index for each group, even while a collapsed or hidden
 * group is out of the tree. Restoring has two phases: FromLayoutString sets up the frame and
 * queues the saved records, then TryPlaceBar builds groups and splitters as the bars arrive.
 * m_splitters holds the splitters that still exist, so a remembered pointer is looked up there
 * before use. A frame that loses its last group through RemoveGroup destroys itself.
 */
#include "App/MainFrame/DocBar.h"

#include "App/MainFrame/CentralArea.h"
#include "App/MainFrame/DocBarSplitter.h"
#include "App/MainFrame/DocBarTitlebar.h"
#include "App/MainFrame/FloatingDocBar.h"
#include "App/MainFrame/FloatingDocBarTitlebar.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Code 4 and anything outside 0 to 8 is refused, so a docked frame saved with such an area is not
// restored.
bool isDockArea(int code)
{
    return (code >= 0 && code <= 3) || (code >= 5 && code <= 8);
}

// For these codes a restored frame is held by its width, and DockGroupBeside lays groups side by
// side; for other codes it is the height, and groups are stacked.
bool isHorizontalArea(int code)
{
    return code == 0 || code == 1 || code == 5 || code == 6;
}

// A floating frame saved where no screen is now comes back on the primary screen.
QRect ontoPrimaryScreen(const QRect &rect)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return rect;
    const QRect available = screen->availableGeometry();
    QSize size = rect.size();
    // An empty saved size becomes a third of the screen each way, such as 640 by 360 on 1920 by
    // 1080.
    if (size.width() <= 0 || size.height() <= 0)
        size = QSize(available.width() / 3, available.height() / 3);
    // Room is left for the window's own frame.
    size = size.boundedTo(available.size() * 4 / 5);
    QRect result(rect.topLeft(), size);
    // right() is the last pixel inside, hence the + 1: on a screen from 0 with 1920 pixels, a
    // window 400 wide may start at 1520 at most. The 4/5 limit above keeps the upper bound from
    // falling below the lower one, which std::clamp requires.
    result.moveLeft(std::clamp(result.left(), available.left(), available.right() + 1 - size.width()));
    result.moveTop(std::clamp(result.top(), available.top(), available.bottom() + 1 - size.height()));
    return result;
}
} // namespace

CDocBar::CDocBar(CCentralArea *central, CTEFloatingDocBar *first)
    : QFrame(nullptr, Qt::Tool | Qt::CustomizeWindowHint)
    , m_pCentral(central)
{
    setFrameStyle(QFrame::NoFrame);
    m_pRoot = new CCDocBarSplitter(Qt::Vertical, 0);
    // The root is registered under id 0 like the splitters from NewSplitter, so a saved parent id
    // of 0 leads to it.
    m_splittersById[0] = m_pRoot;
    m_splitters.insert(m_pRoot);
    m_pTitleBar = new CDocBarTitlebar(this, central->GetCloseIcon());
    m_pTitleBar->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pTitleBar, 0);
    layout->addWidget(m_pRoot, 10);

    if (first) {
        m_pRoot->addWidget(first);
        first->SetDocBar(this);
        Record(first, m_pRoot, 0);
        m_pTitleBar->setText(first->GetCurrentTitle());
    }
}

CDocBar::~CDocBar()
{
    // The groups die with the frame's widgets after this body; they must not call back.
    for (const SPlace &place : m_groups) {
        disconnect(place.group, nullptr, this, nullptr);
        if (place.group->GetDocBar() == this)
            place.group->SetDocBar(nullptr);
    }
    // Skipped when Destroy has already sent the signal, so that listeners are told once.
    if (!m_bDeleteNotified) {
        m_bDeleteNotified = true;
        emit sigOnDelete(this);
    }
}

// Announces the end at once but deletes later, so a caller still running inside this frame, such
// as RemoveGroup, can finish.
void CDocBar::Destroy()
{
    if (!m_bDeleteNotified) {
        m_bDeleteNotified = true;
        emit sigOnDelete(this);
    }
    hide();
    deleteLater();
}

void CDocBar::Record(CTEFloatingDocBar *group, CCDocBarSplitter *splitter, int index)
{
    // A known group only gets its new place; a second entry would save it twice in the layout.
    if (SPlace *place = FindPlace(group)) {
        place->splitter = splitter;
        place->index = index;
        return;
    }
    m_groups.push_back({group, splitter, index});
    connect(group, &CTEFloatingDocBar::sigOnDelete, this, &CDocBar::ForgetGroup, Qt::UniqueConnection);
}

// The result points into m_groups, so it must not be kept across a call that adds or removes an
// entry.
CDocBar::SPlace *CDocBar::FindPlace(CTEFloatingDocBar *group)
{
    for (SPlace &place : m_groups) {
        if (place.group == group)
            return &place;
    }
    return nullptr;
}

void CDocBar::ForgetGroup(CTEFloatingDocBar *group)
{
    m_groups.erase(std::remove_if(m_groups.begin(), m_groups.end(), [group](const SPlace &place) {
                       return place.group == group;
                   }),
                   m_groups.end());
}

std::vector<CTEFloatingDocBar *> CDocBar::GetGroups() const
{
    std::vector<CTEFloatingDocBar *> groups;
    for (const SPlace &place : m_groups)
        groups.push_back(place.group);
    return groups;
}

bool CDocBar::HasVisibleGroup() const
{
    // isHidden looks at the group's own state; isVisible would be false for every group while the
    // frame itself is hidden. A collapsed group parented to the central area fails the ancestor
    // test and does not count.
    return std::any_of(m_groups.begin(), m_groups.end(), [this](const SPlace &place) {
        return !place.group->isHidden() && isAncestorOf(place.group);
    });
}

QString CDocBar::ToLayoutString() const
{
    SDocBarLayout layout;
    layout.rect = geometry();
    layout.area = m_nArea;
    layout.floating = m_bFloating;
    for (const SPlace &place : m_groups) {
        CTEFloatingDocBar *group = place.group;
        const CTEFloatingDocBar::Bars bars = group->GetBars();
        // A group without bars would come back as nothing.
        if (bars.empty())
            continue;
        SDocBarLayoutGroup record;
        auto *holder = qobject_cast<CCDocBarSplitter *>(group->parentWidget());
        // A group in the tree is saved at its actual index, which may have shifted since Record.
        // One outside it is saved at its remembered place, or under id 0 when that splitter is
        // gone.
        if (holder && m_splitters.count(holder)) {
            record.splitterId = qint32(holder->GetId());
            record.index = holder->indexOf(group);
        } else {
            const bool known = m_splitters.count(place.splitter) != 0;
            record.splitterId = known ? qint32(place.splitter->GetId()) : 0;
            record.index = place.index;
        }
        // A collapsed group's popup size is the one it remembers.
        record.size = group->IsPinned() ? group->size() : group->GetRememberedSize();
        record.pinned = group->IsPinned();
        for (const auto &entry : bars)
            record.bars.emplace_back(entry.first->objectName(), entry.second);
        layout.groups.push_back(std::move(record));
    }
    for (CCDocBarSplitter *splitter : m_splitters) {
        SDocBarLayoutSplitter record;
        record.id = qint32(splitter->GetId());
        record.orientation = int(splitter->orientation());
        auto *parent = qobject_cast<CCDocBarSplitter *>(splitter->parentWidget());
        // The root's parent is not part of this tree, so the root is saved with parent -1.
        record.parentId = splitter == m_pRoot || !parent ? -1 : qint32(parent->GetId());
        layout.splitters.push_back(record);
    }
    return layout.ToString();
}

// Returns false before touching the frame when the text does not parse or the area cannot be
// docked at. After success the saved groups still wait in m_pending for their bars.
bool CDocBar::FromLayoutString(const QString &text)
{
    SDocBarLayout layout;
    if (!SDocBarLayout::Parse(text, &layout))
        return false;
    // A docked frame needs a place to dock at.
    if (!layout.floating && !isDockArea(layout.area))
        return false;

    const QScreen *screen = QGuiApplication::primaryScreen();
    // A rectangle only partly on the desktop fails this test too: a floating frame then moves to
    // the primary screen, and a docked one ignores the saved size.
    const bool onDesktop = screen && screen->virtualGeometry().contains(layout.rect);
    if (layout.floating) {
        SetArea(layout.area);
        SetFloating(true);
        setGeometry(onDesktop ? layout.rect : ontoPrimaryScreen(layout.rect));
    } else {
        if (onDesktop) {
            resize(layout.rect.size());
            // Holds the saved extent until the main frame releases it (ApplyActiveTabs).
            if (isHorizontalArea(layout.area))
                setFixedWidth(std::max(layout.rect.width(), minimumSizeHint().width()));
            else
                setFixedHeight(std::max(layout.rect.height(), minimumSizeHint().height()));
        }
        m_pCentral->DockAt(this, layout.area);
        // Stays out of sight until a shown bar is placed in a pinned group, so no empty frame
        // appears.
        hide();
    }
    for (SDocBarLayoutGroup &record : layout.groups)
        m_pending.push_back({nullptr, std::move(record)});
    m_pendingSplitters = std::move(layout.splitters);
    return true;
}

// Matches by object name, so the bar must have its name before this call. The first record that
// lists it wins: the record's first bar creates the group, later ones join it. False means that no
// record lists the bar and the caller has to place it.
bool CDocBar::TryPlaceBar(QWidget *bar)
{
    const QString name = bar->objectName();
    for (SPendingGroup &pending : m_pending) {
        bool shown = false;
        if (!pending.record.Lists(name, &shown))
            continue;
        if (pending.group)
            AddToRestoredGroup(pending, bar, shown);
        else
            AddGroupFromRecord(pending, bar, shown);
        return true;
    }
    return false;
}

void CDocBar::AddToRestoredGroup(SPendingGroup &pending, QWidget *bar, bool shown)
{
    CTEFloatingDocBar *group = pending.group;
    // A group that is already pinned, or a bar saved as hidden, needs no change of the pin state.
    if (group->IsPinned() || !shown) {
        group->AddBar(bar, shown);
    } else if (pending.record.pinned) {
        group->AddBarQuietly(bar, true);
        group->ForcePinned(true);
    } else {
        // A restored collapsed group takes its tab quietly: nothing slides out at start-up.
        group->AddBarQuietly(bar, true);
        m_pCentral->CollapseGroup(group);
    }
    // The frame is still hidden when the bars placed before were all saved as hidden; the first
    // shown one in a pinned group brings it up.
    if (shown && group->IsPinned() && group->GetDocBar() == this && isHidden())
        show();
}

void CDocBar::AddGroupFromRecord(SPendingGroup &pending, QWidget *bar, bool shown)
{
    const SDocBarLayoutGroup &record = pending.record;
    CTEFloatingDocBar *group = m_pCentral->CreateGroup(nullptr);
    group->AddBar(bar, shown);
    CCDocBarSplitter *splitter = FindOrCreateSplitter(record.splitterId);
    // Bars may arrive in another order than the saved one, so the index can lie past the end: 3 in
    // a splitter with one child becomes 1, and a negative index becomes 0.
    splitter->insertWidget(std::min(std::max(record.index, 0), splitter->count()), group);
    group->ResizeAndRemember(record.size.width(), record.size.height());
    Record(group, splitter, splitter->indexOf(group));
    group->SetDocBar(this);
    group->SetArea(m_nArea);
    // Must be set before ShareAsSaved, which finds the saved size through this pointer. It also
    // makes the record's next bar join this group.
    pending.group = group;
    ShareAsSaved(splitter);

    // In a floating frame the group is pinned whatever the record says.
    if (record.pinned || m_bFloating) {
        // A pinned group whose bars are all hidden stays pinned, out of sight, so that
        // showing a bar brings it back docked as it was.
        group->SetPinned(true);
        group->setVisible(shown);
        if (shown)
            show();
    } else if (shown) {
        group->SetPinned(false);
        group->ShowPinnedParts(false);
        m_pCentral->CollapseGroup(group);
    } else {
        group->SetPinned(false);
        group->ShowPinnedParts(false);
        group->hide();
    }
    if (m_bFloating)
        m_pTitleBar->show();
    RefreshTitles();
    // An unpinned group must not stay in the splitter. Its place was recorded above, so
    // ReinsertGroup can put it back.
    if (!group->IsPinned() && group->parentWidget() != m_pCentral) {
        group->setParent(m_pCentral);
        group->hide();
    }
}

// The extent along orientation that a restored group had when the layout was saved, or
// that of a splitter holding such groups; 0 when nothing is known of it.
int CDocBar::SavedExtent(QWidget *widget, Qt::Orientation orientation) const
{
    for (const SPendingGroup &pending : m_pending) {
        if (pending.group && pending.group == widget)
            return orientation == Qt::Horizontal ? pending.record.size.width() : pending.record.size.height();
    }
    auto *splitter = qobject_cast<CCDocBarSplitter *>(widget);
    if (!splitter)
        return 0;
    int extent = 0;
    for (int i = 0; i < splitter->count(); ++i) {
        const int child = SavedExtent(splitter->widget(i), orientation);
        // Children add up along the splitter's own direction; across it the largest counts. Groups
        // 200 and 300 wide give 500 in a horizontal splitter and 300 in a vertical one.
        extent = splitter->orientation() == orientation ? extent + child : std::max(extent, child);
    }
    return extent;
}

// Resizing a group inside a splitter does not move the splitter's handles: the splitter
// and those above it share their room as the restored groups had it.
void CDocBar::ShareAsSaved(CCDocBarSplitter *splitter)
{
    // Each splitter above is shared out again too, since a group added deep down changes the
    // extent its ancestors need.
    for (; splitter && m_splitters.count(splitter); splitter = qobject_cast<CCDocBarSplitter *>(splitter->parentWidget())) {
        const Qt::Orientation orientation = splitter->orientation();
        QList<int> sizes = splitter->sizes();
        bool known = false;
        for (int i = 0; i < splitter->count() && i < sizes.size(); ++i) {
            QWidget *child = splitter->widget(i);
            const int extent = SavedExtent(child, orientation);
            // A saved extent wins. A child that is not hidden but has neither a saved extent nor
            // room gets its size hint, at least 1, because QSplitter makes a child with size 0
            // invisible.
            if (extent > 0) {
                sizes[i] = extent;
                known = true;
            } else if (sizes[i] <= 0 && !child->isHidden()) {
                const QSize hint = child->sizeHint();
                sizes[i] = std::max(1, orientation == Qt::Horizontal ? hint.width() : hint.height());
            }
        }
        // Without a saved extent at this level the present sizes stay. setSizes spreads surplus or
        // missing room by relative weight, so the values need not add up to the splitter's length.
        if (known)
            splitter->setSizes(sizes);
        if (splitter == m_pRoot)
            break;
    }
}

// The new splitter has no parent yet; the caller must insert it into the tree, which then owns it.
CCDocBarSplitter *CDocBar::NewSplitter(Qt::Orientation orientation, qint32 id)
{
    auto *splitter = new CCDocBarSplitter(orientation, id);
    m_splitters.insert(splitter);
    m_splittersById[id] = splitter;
    return splitter;
}

// Returns the splitter with this id, first building it and its missing ancestors from the saved
// records. With 7 under 3 and 3 under 0, the chain collects 7, then 3, and stops at the root;
// built backwards, 3 goes into the root and 7 into 3. An id without a record gives the root
// itself.
CCDocBarSplitter *CDocBar::FindOrCreateSplitter(qint32 id)
{
    const auto known = m_splittersById.find(id);
    if (known != m_splittersById.end())
        return known->second;

    std::vector<SDocBarLayoutSplitter> chain;
    std::set<qint32> seen;
    CCDocBarSplitter *top = m_pRoot;
    for (qint32 current = id;;) {
        const auto record = std::find_if(m_pendingSplitters.begin(),
                                         m_pendingSplitters.end(),
                                         [current](const SDocBarLayoutSplitter &s) { return s.id == current; });
        // No record, or a loop in the parent ids: what is left hangs under the root.
        if (record == m_pendingSplitters.end() || !seen.insert(current).second)
            break;
        chain.push_back(*record);
        // Stopping at the nearest ancestor that exists lets groups restored later share the
        // splitters built for earlier ones.
        const auto parent = m_splittersById.find(record->parentId);
        if (parent != m_splittersById.end()) {
            top = parent->second;
            break;
        }
        current = record->parentId;
    }
    CCDocBarSplitter *parent = top;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        CCDocBarSplitter *splitter
            = NewSplitter(it->orientation == Qt::Horizontal ? Qt::Horizontal : Qt::Vertical, it->id);
        parent->addWidget(splitter);
        parent = splitter;
    }
    return parent;
}

bool CDocBar::AddBarToFirstGroup(QWidget *bar, bool shown)
{
    if (m_groups.empty())
        return false;
    auto *group = qobject_cast<CTEFloatingDocBar *>(m_pRoot->widget(0));
    // The root's first child may be a splitter, or there may be none; the first recorded group
    // then takes the bar.
    if (!group || !FindPlace(group))
        group = m_groups.front().group;
    group->AddBar(bar, shown);
    return true;
}

void CDocBar::ReinsertGroup(CTEFloatingDocBar *group)
{
    SPlace *place = FindPlace(group);
    if (!place)
        return;
    // The remembered splitter may have been dropped meanwhile: the group then goes to the end of
    // the root, which becomes its new place. Otherwise the index is limited to the present count,
    // as siblings may have left.
    if (!m_splitters.count(place->splitter)) {
        m_pRoot->addWidget(group);
        place->splitter = m_pRoot;
        place->index = m_pRoot->indexOf(group);
    } else if (group->parentWidget() != place->splitter) {
        place->splitter->insertWidget(std::min(std::max(place->index, 0), place->splitter->count()), group);
    }
    show();
    group->show();
    RefreshTitles();
}

// Unlike RemoveGroup, this keeps the group's entry in m_groups, so that ReinsertGroup can bring it
// back.
void CDocBar::OnGroupHidden(CTEFloatingDocBar *group)
{
    group->hide();
    RefreshTitles();
    // Works only because the group was hidden above; otherwise it would still count itself.
    if (!HasVisibleGroup()) {
        if (isAncestorOf(group))
            group->setParent(nullptr);
        hide();
    }
}

// Leaves both lookups before the deletion, so that no later check finds a dead pointer. Children
// to be kept must be moved out first, because a widget deletes its children.
void CDocBar::DropSplitter(CCDocBarSplitter *splitter)
{
    m_splitters.erase(splitter);
    for (auto it = m_splittersById.begin(); it != m_splittersById.end();) {
        if (it->second == splitter)
            it = m_splittersById.erase(it);
        else
            ++it;
    }
    splitter->hide();
    splitter->setParent(nullptr);
    delete splitter;
}

void CDocBar::RemoveGroup(CTEFloatingDocBar *group)
{
    if (!FindPlace(group))
        return;
    auto *splitter = qobject_cast<CCDocBarSplitter *>(group->parentWidget());
    // Detached first, so that the counts below no longer include this group.
    group->setParent(nullptr);
    if (splitter && splitter != m_pRoot && m_splitters.count(splitter)) {
        auto *parent = qobject_cast<CCDocBarSplitter *>(splitter->parentWidget());
        if (splitter->count() == 0) {
            DropSplitter(splitter);
        } else if (splitter->count() == 1 && parent) {
            // The one child left moves up into the splitter's place.
            const int at = parent->indexOf(splitter);
            QWidget *child = splitter->widget(0);
            // Changing the parent hides a widget, so its own state is read before and put back
            // after the insertion.
            const bool hidden = child->isHidden();
            child->setParent(nullptr);
            DropSplitter(splitter);
            parent->insertWidget(at, child);
            child->setVisible(!hidden);
            // A child that is a splitter has no entry of its own, and the groups inside it keep
            // their places.
            if (auto *remaining = qobject_cast<CTEFloatingDocBar *>(child))
                Record(remaining, parent, parent->indexOf(remaining));
        }
    }
    disconnect(group, nullptr, this, nullptr);
    ForgetGroup(group);
    group->SetDocBar(nullptr);
    RefreshTitles();
    if (!HasVisibleGroup())
        hide();
    if (m_groups.empty())
        Destroy();
}

// Puts a group next to one already in this frame. Code 4, or a target outside this frame's
// splitters, changes nothing.
void CDocBar::DockGroupBeside(CTEFloatingDocBar *group, CTEFloatingDocBar *target, int code)
{
    if (code == 4)
        return;
    const Qt::Orientation orientation = isHorizontalArea(code) ? Qt::Horizontal : Qt::Vertical;
    auto *parent = qobject_cast<CCDocBarSplitter *>(target->parentWidget());
    if (!parent || !m_splitters.count(parent))
        return;
    if (parent->orientation() == orientation) {
        parent->addWidget(group);
        Record(group, parent, parent->indexOf(group));
    } else {
        // A new splitter of the other orientation takes the target's slot and holds both groups.
        // With code 2, a horizontal row of A and target becomes A and a vertical splitter of
        // target and group. The index must be read before the target leaves the row.
        const int at = parent->indexOf(target);
        const bool targetHidden = target->isHidden();
        CCDocBarSplitter *splitter = NewSplitter(orientation, CCDocBarSplitter::NewId());
        target->setParent(nullptr);
        parent->insertWidget(at, splitter);
        splitter->addWidget(target);
        splitter->addWidget(group);
        target->setVisible(!targetHidden);
        Record(target, splitter, splitter->indexOf(target));
        Record(group, splitter, splitter->indexOf(group));
    }
    group->SetDocBar(this);
    group->SetPinned(true);
    // The group takes the frame's own area; the code passed in only sets the orientation beside
    // the target.
    group->SetArea(m_nArea);
    group->SetPinButtonHidden(m_bFloating);
    group->show();
    RefreshTitles();
}

void CDocBar::SetArea(int code)
{
    m_nArea = code;
    for (const SPlace &place : m_groups)
        place.group->SetArea(code);
}

void CDocBar::SetFloating(bool floating)
{
    m_bFloating = floating;
    m_pTitleBar->setVisible(floating);
    RefreshTitles();
}

void CDocBar::SetDocked()
{
    m_bFloating = false;
    m_pTitleBar->hide();
    for (const SPlace &place : m_groups)
        place.group->SetPinned(true);
}

// Brings the groups' title bars in line with the frame: pin buttons are hidden while it floats. A
// group that joins needs this as well as a change of state.
void CDocBar::RefreshTitles()
{
    for (const SPlace &place : m_groups) {
        place.group->SetPinButtonHidden(m_bFloating);
        place.group->GetTitleBar()->show();
    }
}

QStringList CDocBar::GetActiveTitles() const
{
    QStringList titles;
    for (const SPlace &place : m_groups) {
        // A collapsed group of a docked frame is left out; in a floating frame the pin state does
        // not matter.
        if (!place.group->IsPinned() && !m_bFloating)
            continue;
        const QString title = place.group->GetCurrentTitle();
        if (!title.isEmpty())
            titles << title;
    }
    return titles;
}

void CDocBar::SelectTabs(const QStringList &titles)
{
    for (const QString &title : titles) {
        // A title does not say which group it came from, so it is offered to each of them.
        for (const SPlace &place : m_groups)
            place.group->SelectTabByTitle(title);
    }
}

// The state changes before the signal goes out, so its receivers find a floating frame with pinned
// groups.
void CDocBar::BeginDrag()
{
    for (const SPlace &place : m_groups)
        place.group->SetPinned(true);
    SetFloating(true);
    emit sigOnMoveStart(this);
}

void CDocBar::NotifyMove(const QPoint &globalPos)
{
    emit sigOnMove(globalPos);
}

// The frame is left floating here; docking it is up to the signal's receivers.
void CDocBar::EndDrag()
{
    emit sigOnMoveEnd(this);
}
