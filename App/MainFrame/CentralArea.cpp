/*
 * Arranges the documents widget inside four nested splitters with a tab strip at each edge, and
 * docks, collapses, drags, hides and saves the bars around it. A bar sits in a group
 * (CTEFloatingDocBar) and groups sit in frames (CDocBar); m_groups and m_docBars list them, and
 * the deletion handlers take entries out. One area code picks both the splitter, in AddToArea, and
 * the strip, in GetSideTabBar. The constructor reads the saved frames, ApplyActiveTabs later
 * selects their tabs and arranges for their sizes to be released, and the destructor writes the
 * layout back.
 */
#include "App/MainFrame/CentralArea.h"

#include "App/MainFrame/DocBar.h"
#include "App/MainFrame/DocBarMetrics.h"
#include "App/MainFrame/DocTabBar.h"
#include "App/MainFrame/FloatingDocBar.h"
#include "App/MainFrame/MainFrm.h"
#include "Interface/IDocBarManager.h"
#include "Polyglot/Polyglot.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPainter>
#include <QSettings>
#include <QSplitter>
#include <QStyleOption>

#include <algorithm>
#include <numeric>

namespace {
const char kGroup[] = "DocBars";
// More frames than this is a damaged count, not a layout.
constexpr int kMaxFrames = 1000;

enum class Glyph { Pin, Unpin, Close };

// Drawn in place of interface artwork the resources do not hold.
QIcon drawnIcon(Glyph glyph)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 60), 1.5));
    switch (glyph) {
    case Glyph::Pin:
        painter.drawRect(QRectF(6, 2, 4, 7));
        painter.drawLine(QPointF(3, 9), QPointF(13, 9));
        painter.drawLine(QPointF(8, 9), QPointF(8, 14));
        break;
    case Glyph::Unpin:
        painter.drawRect(QRectF(7, 6, 7, 4));
        painter.drawLine(QPointF(7, 3), QPointF(7, 13));
        painter.drawLine(QPointF(2, 8), QPointF(7, 8));
        break;
    case Glyph::Close:
        painter.drawLine(QPointF(4, 4), QPointF(12, 12));
        painter.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    }
    return QIcon(pixmap);
}

QIcon loadIcon(const QString &resource, Glyph fallback)
{
    QIcon icon(resource);
    // An icon whose resource is missing or unreadable reports no sizes, and the drawn one is used.
    return icon.availableSizes().isEmpty() ? drawnIcon(fallback) : icon;
}

QSplitter *newAreaSplitter(Qt::Orientation orientation)
{
    auto *splitter = new QSplitter(orientation);
    splitter->setChildrenCollapsible(false);
    QSizePolicy policy = splitter->sizePolicy();
    // The high stretch lets the nested splitter, and in the end the documents, take the spare room
    // when the window grows, rather than the frames beside it.
    policy.setHorizontalStretch(100);
    policy.setVerticalStretch(100);
    splitter->setSizePolicy(policy);
    return splitter;
}
} // namespace

CCentralArea::CCentralArea(QWidget *documents, CMainFrame *frame)
    : m_pinIcon(loadIcon(QStringLiteral(":/res/doc_pin.ico"), Glyph::Pin))
    , m_unpinIcon(loadIcon(QStringLiteral(":/res/doc_unpin.ico"), Glyph::Unpin))
    , m_closeIcon(loadIcon(QStringLiteral(":/res/doc_close.ico"), Glyph::Close))
    , m_pDocuments(documents)
    , m_pFrame(frame)
{
    // From the outside in: m_pOuter, m_pSecond, m_pThird, m_pInner, then the documents. A frame in
    // m_pOuter therefore spans the full width, while one in m_pInner stands directly beside the
    // documents.
    m_pOuter = newAreaSplitter(Qt::Vertical);
    m_pSecond = newAreaSplitter(Qt::Horizontal);
    m_pThird = newAreaSplitter(Qt::Vertical);
    m_pInner = newAreaSplitter(Qt::Horizontal);
    m_pOuter->addWidget(m_pSecond);
    m_pSecond->addWidget(m_pThird);
    m_pThird->addWidget(m_pInner);
    QSizePolicy policy = documents->sizePolicy();
    policy.setHorizontalStretch(100);
    policy.setVerticalStretch(100);
    documents->setSizePolicy(policy);
    m_pInner->addWidget(documents);

    // The strips' numbers are the area codes of the inner edges: 0 left, 1 right, 2 top, 3 bottom.
    m_pLeftStrip = new CDocTabBar(this, 0);
    m_pRightStrip = new CDocTabBar(this, 1);
    m_pTopStrip = new CDocTabBar(this, 2);
    m_pBottomStrip = new CDocTabBar(this, 3);
    for (CDocTabBar *strip : {m_pLeftStrip, m_pRightStrip, m_pTopStrip, m_pBottomStrip})
        strip->hide();

    m_pMain = new QVBoxLayout(this);
    m_pMain->setContentsMargins(1, 1, 1, 1);
    m_pMain->setSpacing(0);
    m_pMiddle = new QHBoxLayout;
    m_pMiddle->setContentsMargins(0, 0, 0, 0);
    m_pMiddle->setSpacing(0);
    auto *leftColumn = new QVBoxLayout;
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->addWidget(m_pLeftStrip);
    leftColumn->addStretch();
    auto *rightColumn = new QVBoxLayout;
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->addWidget(m_pRightStrip);
    rightColumn->addStretch();
    m_pMiddle->addLayout(leftColumn);
    m_pMiddle->addWidget(m_pOuter, 100);
    m_pMiddle->addLayout(rightColumn);
    m_pMain->addWidget(m_pTopStrip);
    m_pMain->addLayout(m_pMiddle);
    m_pMain->addWidget(m_pBottomStrip);

    connect(qApp, &QApplication::focusChanged, this, &CCentralArea::OnFocusChanged);
    // Comes last, because the frames it makes are handed this area, whose splitters and strips
    // should exist by then.
    LoadLayout();
}

CCentralArea::~CCentralArea()
{
    // Has to come before the lists are cleared, since the layout is written from m_docBars.
    SaveLayout();
    disconnect(qApp, &QApplication::focusChanged, this, &CCentralArea::OnFocusChanged);
    delete m_pGuideMarks;

    // Floating frames and detached groups are windows of their own, not children.
    std::vector<QPointer<QWidget>> windows;
    for (CDocBar *frame : m_docBars) {
        // Otherwise a frame being destroyed would call back into OnDeleteDocBar, which edits the
        // lists that are walked here and are gone by the time the child widgets are deleted.
        disconnect(frame, nullptr, this, nullptr);
        if (!frame->parentWidget())
            windows.emplace_back(frame);
    }
    for (CTEFloatingDocBar *group : m_groups) {
        disconnect(group, nullptr, this, nullptr);
        if (!group->parentWidget())
            windows.emplace_back(group);
    }
    m_docBars.clear();
    m_groups.clear();
    // Deleting one window may take another on the list with it; the guarded pointer is then null
    // and the delete does nothing.
    for (const QPointer<QWidget> &window : windows)
        delete window.data();
}

int CCentralArea::BarArea(QWidget *bar) const
{
    if (m_pFrame) {
        if (TE::SDK::IDocBarManager *manager = m_pFrame->GetDocBarManager())
            return manager->GetBarArea(bar);
    }
    // Without a manager the bar goes to the outer left area.
    return 5;
}

void CCentralArea::LoadLayout()
{
    QSettings settings(QStringLiteral("Tessel"), QStringLiteral("TesselIDE"));
    settings.beginGroup(QLatin1String(kGroup));
    // A negative count gives no frames, as the loop then does not run.
    const int total = std::min(settings.value(QStringLiteral("Total"), 0).toInt(), kMaxFrames);
    for (int i = 0; i < total; ++i) {
        const QString text = settings.value(QStringLiteral("DocBar") + QString::number(i), QString()).toString();
        auto *frame = new CDocBar(this);
        // A frame whose text is missing or cannot be read is dropped, and the remaining ones still
        // load.
        if (frame->FromLayoutString(text)) {
            ConnectDocBar(frame);
            m_docBars.push_back(frame);
        } else {
            delete frame;
        }
    }
    m_sActive = settings.value(QStringLiteral("Active"), 0).toString();
    // A first start: the project's tree in front, and the documents given most of the
    // window once it is shown.
    m_bFirstStart = !settings.contains(QStringLiteral("Total"));
    // SaveLayout writes Total even when there are no frames, so a user who closed every bar is not
    // taken for a first start.
    if (m_bFirstStart && !settings.contains(QStringLiteral("Active")))
        m_sActive = QString::fromStdWString(TE::Polyglot::CPolyglot::LoadStr(L"Project"));
}

void CCentralArea::SaveLayout()
{
    QSettings settings(QStringLiteral("Tessel"), QStringLiteral("TesselIDE"));
    // Clears the keys of an earlier, longer layout: going from five frames to three would
    // otherwise leave DocBar3 and DocBar4 behind. It must precede beginGroup, after which the name
    // would be taken relative to the group.
    settings.remove(QLatin1String(kGroup));
    settings.beginGroup(QLatin1String(kGroup));
    settings.setValue(QStringLiteral("Total"), int(m_docBars.size()));
    QStringList active;
    for (size_t i = 0; i < m_docBars.size(); ++i) {
        settings.setValue(QStringLiteral("DocBar") + QString::number(i), m_docBars[i]->ToLayoutString());
        active += m_docBars[i]->GetActiveTitles();
    }
    // ApplyActiveTabs splits at the same character, so a title must not contain a semicolon.
    settings.setValue(QStringLiteral("Active"), active.join(QLatin1Char(';')));
}

void CCentralArea::ConnectDocBar(CDocBar *frame)
{
    connect(frame, &CDocBar::sigOnMoveStart, this, &CCentralArea::startDocMove);
    connect(frame, &CDocBar::sigOnMove, this, &CCentralArea::docMove);
    connect(frame, &CDocBar::sigOnMoveEnd, this, &CCentralArea::endDocMove);
    connect(frame, &CDocBar::sigOnDelete, this, &CCentralArea::OnDeleteDocBar);
}

// Without reuse, the frames are first offered the bar through TryPlaceBar, and only if none takes
// it does it join the last frame of its area. With reuse, that offer is skipped and the first
// docked frame of the area is used, passing over floating ones. When no frame accepts the bar, it
// gets a new group in a new frame.
void CCentralArea::AddBar(QWidget *bar, int code, bool reuse)
{
    if (!reuse) {
        CDocBar *last = nullptr;
        for (size_t i = 0; i < m_docBars.size(); ++i) {
            // The search goes on past a frame of the right area, because a later frame may still
            // place the bar itself.
            if (m_docBars[i]->TryPlaceBar(bar))
                return;
            if (m_docBars[i]->GetArea() == code)
                last = m_docBars[i];
        }
        if (last && last->AddBarToFirstGroup(bar, true))
            return;
    } else {
        const auto docked = std::find_if(m_docBars.begin(), m_docBars.end(), [code](CDocBar *frame) {
            return frame->GetArea() == code && !frame->IsFloating();
        });
        if (docked != m_docBars.end() && (*docked)->AddBarToFirstGroup(bar, true))
            return;
    }
    CTEFloatingDocBar *group = CreateGroup(nullptr);
    // Set before CreateDocBar, which copies the group's area to the frame.
    group->SetArea(code);
    group->SetPinned(true);
    group->AddBar(bar, true);
    CDocBar *frame = CreateDocBar(group, code);
    group->ForcePinned(true);
    if (!GetSideTabBar(code)) {
        // No edge to dock at: the bar shows in a window of its own.
        frame->SetFloating(true);
        frame->show();
    }
}

// Null for a bar that is in no group; ShowBar, HideBar and PinBarGroup then do nothing.
CTEFloatingDocBar *CCentralArea::FindGroup(QWidget *bar) const
{
    for (CTEFloatingDocBar *group : m_groups) {
        if (group->ContainsBar(bar))
            return group;
    }
    return nullptr;
}

void CCentralArea::ShowBar(QWidget *bar)
{
    // Adding a bar to the group that already holds it is how it is shown again.
    if (CTEFloatingDocBar *group = FindGroup(bar))
        group->AddBar(bar, true);
}

void CCentralArea::HideBar(QWidget *bar)
{
    if (CTEFloatingDocBar *group = FindGroup(bar))
        group->HideBar(bar);
}

bool CCentralArea::IsBarVisible(QWidget *bar) const
{
    const CTEFloatingDocBar *group = FindGroup(bar);
    return group && group->IsBarShown(bar);
}

void CCentralArea::RedockBar(QWidget *bar)
{
    // Taken out first, so that the bar does not end up in two groups.
    if (CTEFloatingDocBar *group = FindGroup(bar))
        group->RemoveBar(bar);
    AddBar(bar, BarArea(bar), true);
}

void CCentralArea::PinBarGroup(QWidget *bar)
{
    CTEFloatingDocBar *group = FindGroup(bar);
    if (group && !group->IsPinned())
        group->ForcePinned(true);
}

CTEFloatingDocBar *CCentralArea::CreateGroup(QWidget *parent)
{
    auto *group = new CTEFloatingDocBar(this, parent);
    // Two signals lead to the removal from m_groups: sigOnDelete passes the group itself, so it
    // can also be taken off the strips, while destroyed passes only a QObject.
    connect(group, &QObject::destroyed, this, &CCentralArea::OnDeleteFDB);
    connect(group, &CTEFloatingDocBar::sigOnDelete, this, &CCentralArea::OnGroupGoing);
    m_groups.push_back(group);
    return group;
}

CDocBar *CCentralArea::CreateDocBar(CTEFloatingDocBar *group, int code)
{
    auto *frame = new CDocBar(this, group);
    if (group)
        frame->SetArea(group->GetArea());
    ConnectDocBar(frame);
    m_docBars.push_back(frame);
    // A code without a splitter leaves the frame with no parent, which makes it a window of its
    // own.
    AddToArea(frame, code);
    return frame;
}

// Moves a group from its frame to the strip of its edge; ExpandGroup is the way back. A group
// whose area has no strip stays as it is.
void CCentralArea::CollapseGroup(CTEFloatingDocBar *group)
{
    CDocTabBar *strip = GetSideTabBar(group->GetArea());
    if (!strip)
        return;
    if (CDocBar *frame = group->GetDocBar())
        frame->OnGroupHidden(group);
    strip->AddGroup(group);
    // Takes the group out of the frame, so it no longer depends on the frame's lifetime. The
    // explicit hide keeps it from appearing when this area is shown.
    group->setParent(this);
    group->hide();
}

void CCentralArea::ExpandGroup(CTEFloatingDocBar *group)
{
    CDocTabBar *strip = GetSideTabBar(group->GetArea());
    if (!strip)
        return;
    CDocBar *frame = group->GetDocBar();
    // The group may have no frame left to return to, so a new one is docked at the group's own
    // area.
    if (!frame)
        frame = CreateDocBar(group, group->GetArea());
    frame->ReinsertGroup(group);
    strip->RemoveGroup(group);
}

void CCentralArea::DockAt(CDocBar *frame, int code)
{
    AddToArea(frame, code);
    frame->SetArea(code);
    frame->SetDocked();
    frame->show();
}

void CCentralArea::ApplyActiveTabs()
{
    const QStringList titles = m_sActive.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (CDocBar *frame : m_docBars)
        frame->SelectTabs(titles);
    // Restored frames hold their saved extents until the window has been laid out with
    // them; after that the splitters keep the sizes and later resizes go to the documents.
    if (window()->isVisible()) {
        // After the layout requests already posted.
        QMetaObject::invokeMethod(this, &CCentralArea::ReleaseSavedSizes, Qt::QueuedConnection);
    } else if (!m_bReleasePending) {
        // Until the window is shown, a further call finds the flag set and leaves the filter as it
        // is.
        m_bReleasePending = true;
        window()->installEventFilter(this);
    }
}

void CCentralArea::ShareFirstSizes()
{
    // Each side frame takes 18% of the width, a top or bottom one a quarter of the
    // height, the documents the rest (at least 60% either way with two frames a side).
    for (QSplitter *splitter : {m_pSecond, m_pInner, m_pOuter, m_pThird}) {
        // For each orientation the enclosing splitter comes first, so the inner one is divided
        // after its room has changed. In 1000 pixels with one frame in m_pSecond, that frame gets
        // 180, and m_pInner then shares out about 820.
        QList<int> sizes = splitter->sizes();
        const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
        if (total <= 0)
            continue;
        // With 1000 pixels across and a frame on both sides, each gets 180 and the middle 640;
        // with 800 down and one frame below, that frame gets 200 and the middle 600.
        const int share = splitter->orientation() == Qt::Horizontal ? total * 18 / 100 : total / 4;
        int middle = -1;
        int rest = total;
        for (int i = 0; i < splitter->count(); ++i) {
            QWidget *child = splitter->widget(i);
            if (child == m_pSecond || child == m_pThird || child == m_pInner || child == m_pDocuments) {
                middle = i;
            } else if (sizes.value(i) > 0) {
                // A hidden child has size 0 and gets no share.
                sizes[i] = share;
                rest -= share;
            }
        }
        // Four frames in a vertical splitter would use up everything at a quarter each, leaving
        // nothing for the middle; the sizes then stay as they were.
        if (middle < 0 || rest <= 0)
            continue;
        sizes[middle] = rest;
        splitter->setSizes(sizes);
    }
}

void CCentralArea::ReleaseSavedSizes()
{
    m_bReleasePending = false;
    for (CDocBar *frame : m_docBars) {
        // From here on a frame can be dragged down to 10 pixels, and QWIDGETSIZE_MAX is Qt's value
        // for no upper limit.
        frame->setMinimumSize(10, 10);
        frame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

bool CCentralArea::eventFilter(QObject *watched, QEvent *event)
{
    if (m_bReleasePending && watched == window() && event->type() == QEvent::Show) {
        // Only the first showing matters, so the filter takes itself off; the event still goes on
        // to the window.
        watched->removeEventFilter(this);
        // Laid out by now, before anything is put into the documents area.
        if (m_bFirstStart) {
            m_bFirstStart = false;
            ShareFirstSizes();
        }
        // Runs once the showing has laid the window out.
        QMetaObject::invokeMethod(this, &CCentralArea::ReleaseSavedSizes, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void CCentralArea::SetBarsHiddenForFullScreen(bool hidden)
{
    if (hidden) {
        // The strips are recorded on every hide, so a filled map means the bars are hidden
        // already. Recording again would note everything as hidden, and nothing would come back.
        if (!m_stripsVisible.empty())
            return;
        for (CDocTabBar *strip : {m_pLeftStrip, m_pRightStrip, m_pTopStrip, m_pBottomStrip}) {
            // isHidden reports the widget's own state, whereas isVisible would also be false
            // merely because a parent is not shown.
            m_stripsVisible[strip] = !strip->isHidden();
            strip->hide();
        }
        for (CDocBar *frame : m_docBars) {
            m_framesVisible[frame] = !frame->isHidden();
            frame->hide();
        }
        return;
    }
    for (const auto &entry : m_stripsVisible) {
        if (entry.second)
            entry.first->show();
    }
    for (const auto &entry : m_framesVisible) {
        if (entry.second)
            entry.first->show();
    }
    // Emptying the maps allows the next hide, and makes a repeated restore do nothing.
    m_stripsVisible.clear();
    m_framesVisible.clear();
}

// Codes 0 to 3 are the inner edges and 5 to 8 the outer ones in the same order, so 1 and 6 both
// give the right strip. Any other code, 4 included, gives null, which callers take as having no
// edge to dock at.
CDocTabBar *CCentralArea::GetSideTabBar(int code) const
{
    switch (code) {
    case 0:
    case 5:
        return m_pLeftStrip;
    case 1:
    case 6:
        return m_pRightStrip;
    case 2:
    case 7:
        return m_pTopStrip;
    case 3:
    case 8:
        return m_pBottomStrip;
    default:
        return nullptr;
    }
}

// Gives the corner of the strip on the side facing the middle, in this widget's coordinates. A
// left strip at x 1 that is 20 wide gives x 21; the right and bottom strips already face the
// middle with their top left corner.
QPoint CCentralArea::GetSideAnchor(int code) const
{
    // A strip that has just been shown gets its place only when the layout runs.
    m_pMain->activate();
    switch (code) {
    case 0:
    case 5: {
        const QRect strip = m_pLeftStrip->geometry();
        return QPoint(strip.x() + strip.width(), strip.y());
    }
    case 1:
    case 6:
        return m_pRightStrip->geometry().topLeft();
    case 2:
    case 7: {
        const QRect strip = m_pTopStrip->geometry();
        return QPoint(strip.x(), strip.y() + strip.height());
    }
    case 3:
    case 8:
        return m_pBottomStrip->geometry().topLeft();
    default:
        return QPoint(0, 0);
    }
}

void CCentralArea::AddToArea(QWidget *widget, int code)
{
    QSplitter *splitter = nullptr;
    bool first = true;
    switch (code) {
    case 0:
    case 1:
        splitter = m_pInner;
        break;
    case 2:
    case 3:
        splitter = m_pThird;
        break;
    case 5:
    case 6:
        splitter = m_pSecond;
        break;
    case 7:
    case 8:
        splitter = m_pOuter;
        break;
    default:
        return;
    }
    // These codes are left or top and go before the middle, the others after it. As the new widget
    // goes to the very end of its side, it lies outside the frames already docked there. The
    // splitter also takes it over from its former parent.
    first = code == 0 || code == 2 || code == 5 || code == 7;
    if (first)
        splitter->insertWidget(0, widget);
    else
        splitter->addWidget(widget);
}

void CCentralArea::startDocMove(CDocBar *frame)
{
    if (CDocTabBar *strip = GetSideTabBar(frame->GetArea()))
        strip->RemoveDocBarGroups(frame);
    m_dropTargets.clear();
    for (CDocBar *other : m_docBars) {
        // A frame is not dropped on itself.
        if (other == frame || !other->isVisible())
            continue;
        for (CTEFloatingDocBar *group : other->GetGroups()) {
            // An unpinned group counts as a target only when its frame floats.
            if ((group->IsPinned() || other->IsFloating()) && group->isVisible())
                m_dropTargets.emplace_back(group);
        }
    }
    if (!m_pGuideMarks) {
        // The documents are nested several splitters deep, so their rectangle is mapped to this
        // widget, whose child the marks are.
        const QRect docs(m_pDocuments->mapTo(this, QPoint(0, 0)), m_pDocuments->size());
        m_pGuideMarks
            = new CGuidMarkWidget(this, CGuidMarkWidget::CentralEntries(docs, rect(), DocBarMetrics::ScaleFactor()));
    }
    m_pGuideMarks->show();
}

// Runs for each step of a drag: the central marks follow the pointer, and the first target under
// it shows its own marks. Staying over the same target only updates its highlight; moving to
// another hides the old marks before showing the new.
void CCentralArea::docMove(QPoint globalPos)
{
    if (m_pGuideMarks)
        m_pGuideMarks->UpdateHover(globalPos);
    CTEFloatingDocBar *hit = nullptr;
    // A group may be destroyed during the drag; its guarded pointer is then null and is passed
    // over.
    for (const QPointer<CTEFloatingDocBar> &target : m_dropTargets) {
        if (target && target->rect().contains(target->mapFromGlobal(globalPos))) {
            hit = target;
            break;
        }
    }
    if (hit && hit == m_pHoverTarget) {
        hit->MoveOverGuideMarks(globalPos.x(), globalPos.y());
        return;
    }
    if (m_pHoverTarget)
        m_pHoverTarget->HideGuideMarks();
    m_pHoverTarget = hit;
    if (hit)
        hit->ShowGuideMarks();
}

// A choice on the hovered group's marks wins over one on the central marks. With neither, the
// frame is not docked and stays where it was let go.
void CCentralArea::endDocMove(CDocBar *frame)
{
    if (m_pHoverTarget && m_pHoverTarget->GetGuideSelection().code >= 0) {
        CTEFloatingDocBar *target = m_pHoverTarget;
        // Cleared before the drop, so the clean-up below does not touch this target again.
        m_pHoverTarget = nullptr;
        target->DropDocBar(frame);
    } else if (m_pGuideMarks && m_pGuideMarks->GetSelection().code >= 0) {
        DockAt(frame, m_pGuideMarks->GetSelection().code);
    }
    delete m_pGuideMarks;
    if (m_pHoverTarget) {
        m_pHoverTarget->RemoveGuideMarks();
        m_pHoverTarget = nullptr;
    }
    m_dropTargets.clear();
}

void CCentralArea::OnDeleteDocBar(QObject *frame)
{
    // The known pointers are converted to QObject and compared by address only, as the frame may
    // already be partly destroyed.
    m_docBars.erase(std::remove_if(m_docBars.begin(),
                                   m_docBars.end(),
                                   [frame](CDocBar *known) { return static_cast<QObject *>(known) == frame; }),
                    m_docBars.end());
    // A frame deleted during full screen must leave this map too, or the restore would call show
    // on it.
    for (auto it = m_framesVisible.begin(); it != m_framesVisible.end();) {
        if (static_cast<QObject *>(it->first) == frame)
            it = m_framesVisible.erase(it);
        else
            ++it;
    }
}

void CCentralArea::OnGroupGoing(CTEFloatingDocBar *group)
{
    // Asking all four strips avoids relying on the area the group has at this moment.
    for (CDocTabBar *strip : {m_pLeftStrip, m_pRightStrip, m_pTopStrip, m_pBottomStrip})
        strip->RemoveGroup(group);
    OnDeleteFDB(group);
}

void CCentralArea::OnDeleteFDB(QObject *group)
{
    if (!group)
        return;
    // A group already removed by OnGroupGoing is simply not found when destroyed follows.
    m_groups.erase(std::remove_if(m_groups.begin(),
                                  m_groups.end(),
                                  [group](CTEFloatingDocBar *known) { return static_cast<QObject *>(known) == group; }),
                   m_groups.end());
}

void CCentralArea::OnFocusChanged(QWidget *, QWidget *now)
{
    // Walks a copy, since a group's handler may cause groups to be added or removed, which would
    // invalidate iterators into m_groups.
    const std::vector<CTEFloatingDocBar *> groups = m_groups;
    for (CTEFloatingDocBar *group : groups)
        group->OnFocusChanged(now);
}

void CCentralArea::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A QWidget subclass has to draw this primitive itself for a style sheet's background and
    // border to appear.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
