/*
 * Whether the area is split is not stored: it follows from which of the two tab groups sit in the
 * splitter. Tab changes and activation requests from windows lead to OnSubWindowActivated, which
 * removes an emptied group, updates m_pCurrentGroup, activates the window and emits
 * sigChildFrameActivated. ConnectFrame wires a window when it is added, and the wiring stays while
 * the window moves between groups or is hidden; OnFrameHide and OnFrameShow only take its tab away
 * and give it one again. GetCurrentGroup decides where new windows go and which window counts as
 * active.
 */
#include "App/MainFrame/DocumentsArea.h"

#include "App/Document/TesselDocTemplate.h"
#include "App/MainFrame/CommonDocumentsListBox.h"
#include "App/MainFrame/DocumentsAreaCommands.h"
#include "App/MainFrame/DocumentsTabBarBtns.h"
#include "App/MainFrame/DocumentsTabWidget.h"
#include "App/MainFrame/MainFrm.h"
#include "App/View/ChildFrame.h"
#include "Interface/IAppLookManager.h"
#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IMenu.h"
#include "Interface/ITERegistryManager.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSplitter>
#include <QStyleOption>

using namespace TE::SDK;

namespace {
const wchar_t kAreaKey[] = L"DocArea";
const wchar_t kWidthValue[] = L"Area2";
// Above any screen: a stored width beyond it is damaged.
constexpr int kMaxGroupWidth = 100000;
} // namespace

CDocumentsArea::CDocumentsArea(IApplication *app, CMainFrame *frame, IAppLookManager *look)
    : m_pApp(app)
    , m_pFrame(frame)
{
    setObjectName(QStringLiteral("DocumentsArea"));
    m_pFirst = new CDocumentsTabWidget(1, this);
    m_pSecond = new CDocumentsTabWidget(2, this);
    // The second group starts outside the splitter as a hidden child; EnsureInSplitter brings it
    // in when a window is moved or cloned there.
    m_pSecond->hide();
    m_pCommonList = new CCommonDocumentsListBox(m_pFirst, m_pSecond, this);

    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    m_pSplitter->setFrameShape(QFrame::NoFrame);
    m_pSplitter->setFrameShadow(QFrame::Plain);
    m_pSplitter->setContentsMargins(0, 0, 0, 0);
    m_pSplitter->setChildrenCollapsible(false);
    m_pSplitter->addWidget(m_pFirst);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pSplitter);

    ConnectGroup(m_pFirst);
    ConnectGroup(m_pSecond);
    // currentChanged stays silent when the chosen tab is already the current one of its group;
    // sigCurrentTabCklicked covers that case and goes to the same slot.
    connect(m_pFirst, &QTabWidget::currentChanged, this, &CDocumentsArea::OnSubWindowActivated1);
    connect(m_pFirst, &CDocumentsTabWidget::sigCurrentTabCklicked, this, &CDocumentsArea::OnSubWindowActivated1);
    connect(m_pSecond, &QTabWidget::currentChanged, this, &CDocumentsArea::OnSubWindowActivated2);
    connect(m_pSecond, &CDocumentsTabWidget::sigCurrentTabCklicked, this, &CDocumentsArea::OnSubWindowActivated2);
    connect(m_pFirst, &QTabWidget::tabCloseRequested, this, &CDocumentsArea::OnTabCloseRequested1);
    connect(m_pFirst, &CDocumentsTabWidget::sigMidButtonClickOnTab, this, &CDocumentsArea::OnTabCloseRequested1);
    connect(m_pSecond, &QTabWidget::tabCloseRequested, this, &CDocumentsArea::OnTabCloseRequested2);
    connect(m_pSecond, &CDocumentsTabWidget::sigMidButtonClickOnTab, this, &CDocumentsArea::OnTabCloseRequested2);
    connect(m_pFirst, &QWidget::customContextMenuRequested, this, &CDocumentsArea::OnCustomContextMenuRequested1);
    connect(m_pSecond, &QWidget::customContextMenuRequested, this, &CDocumentsArea::OnCustomContextMenuRequested2);

    if (look) {
        auto *mainFrame = static_cast<IMainFrame *>(frame);
        if (mainFrame) {
            m_connections.emplace_back(mainFrame->sigMainFrameCreated.connect(
                [this, look](IMainFrame *) { ApplyStyle(look->GetStyleInfo().bHideTabCloseButtons); }));
        }
        m_connections.emplace_back(look->sigStyleChanged.connect(
            [this](const IAppLookManager::SStyleParams &params) { ApplyStyle(params.bHideTabCloseButtons); }));
    }
    if (frame) {
        m_connections.emplace_back(
            static_cast<IMainFrame *>(frame)->sigFillMenu.connect(99, [this](IMenu *menu) { FillMenu(menu); }));
    }

    ITERegistryManager *registry = app ? app->GetRegistryManager() : nullptr;
    const QString stored = registry ? QString::fromStdWString(registry->GetValue(kAreaKey, kWidthValue)) : QString();
    bool ok = false;
    const int width = stored.trimmed().toInt(&ok);
    // Missing, unreadable or out-of-range text gives 0, which makes MoveToOtherGroup halve the
    // width: "300" gives 300, while "-5" and "100000" give 0.
    m_nSecondWidth = ok && width > 0 && width < kMaxGroupWidth ? width : 0;
}

CDocumentsArea::~CDocumentsArea()
{
    m_connections.clear();
    m_frameConnections.clear();
    if (ITERegistryManager *registry = m_pApp ? m_pApp->GetRegistryManager() : nullptr)
        registry->SetValue(kAreaKey, kWidthValue, std::to_wstring(m_nSecondWidth));
    // The windows (tabs or hidden ones) go with the groups; their signals must not reach
    // a half-destroyed area.
    m_pFirst->disconnect(this);
    m_pSecond->disconnect(this);
    // The handler of destroyed erases from m_frameConnections, and the child windows are deleted
    // only after that map is gone, so this connection has to be cut here too.
    for (CChildFrame *frame : findChildren<CChildFrame *>())
        frame->disconnect(this);
}

void CDocumentsArea::ConnectGroup(CDocumentsTabWidget *group)
{
    group->setContextMenuPolicy(Qt::CustomContextMenu);
}

void CDocumentsArea::ApplyStyle(bool hideCloseButtons)
{
    m_pFirst->GetTabBar()->SetCloseButtonsVisible(!hideCloseButtons);
    m_pSecond->GetTabBar()->SetCloseButtonsVisible(!hideCloseButtons);
}

void CDocumentsArea::FillMenu(IMenu *menu)
{
    MenuItemPtr file = menu->GetMenuItem({L"&File"});
    ICommand *command = new CActivateNextDocCmd(this, m_pApp);
    file->InsertCommand(command, -1);
    command = new CActivatePrevDocCmd(this, m_pApp);
    file->InsertCommand(command, -1);
}

// A QWidget subclass does not draw its style sheet background by itself; PE_Widget adds it.
void CDocumentsArea::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

// ---------------------------------------------------------------------------------------
// Groups

bool CDocumentsArea::InSplitter(CDocumentsTabWidget *group) const
{
    return m_pSplitter->indexOf(group) >= 0;
}

bool CDocumentsArea::IsSplit() const
{
    return InSplitter(m_pFirst) && InSplitter(m_pSecond);
}

CDocumentsTabWidget *CDocumentsArea::OtherGroup(CDocumentsTabWidget *group) const
{
    return group == m_pFirst ? m_pSecond : m_pFirst;
}

// Null means that the window has no tab at present, for example after OnFrameHide.
CDocumentsTabWidget *CDocumentsArea::GroupOf(QWidget *frame) const
{
    if (!frame)
        return nullptr;
    if (m_pFirst->indexOf(frame) >= 0)
        return m_pFirst;
    if (m_pSecond->indexOf(frame) >= 0)
        return m_pSecond;
    return nullptr;
}

bool CDocumentsArea::EnsureInSplitter(CDocumentsTabWidget *group)
{
    if (InSplitter(group))
        return false;
    m_pSplitter->addWidget(group);
    group->show();
    return true;
}

void CDocumentsArea::ShareSplitter()
{
    // A group just added would otherwise start with no width at all.
    const int width = m_pSplitter->width();
    // The first part takes the odd pixel: a width of 801 gives 401 and 400.
    m_pSplitter->setSizes({width - width / 2, width / 2});
}

bool CDocumentsArea::GroupHasFocusedView(CDocumentsTabWidget *group) const
{
    auto *frame = qobject_cast<CChildFrame *>(group->currentWidget());
    return frame && frame->HasFocusedView();
}

// Not const, because with neither group in the splitter it puts the first one back. In a split
// area the focused view decides, then the remembered m_pCurrentGroup, then the group at position
// 0.
CDocumentsTabWidget *CDocumentsArea::GetCurrentGroup()
{
    if (m_pSplitter->count() == 0 || (!InSplitter(m_pFirst) && !InSplitter(m_pSecond))) {
        EnsureInSplitter(m_pFirst);
        return m_pFirst;
    }
    if (!IsSplit())
        return InSplitter(m_pFirst) ? m_pFirst : m_pSecond;
    if (GroupHasFocusedView(m_pFirst))
        return m_pFirst;
    if (GroupHasFocusedView(m_pSecond))
        return m_pSecond;
    if (m_pCurrentGroup)
        return m_pCurrentGroup;
    return static_cast<CDocumentsTabWidget *>(m_pSplitter->widget(0));
}

// Takes an empty group out of a split area. Either group can go, while the last one left in the
// splitter stays even when empty. The width at position 1 is read before the group leaves;
// MoveToOtherGroup later gives it to the group it adds, which lands at that position. The new
// parent is what removes the group from the QSplitter.
void CDocumentsArea::Collapse(CDocumentsTabWidget *group)
{
    if (!IsSplit() || group->count() > 0)
        return;
    const QList<int> sizes = m_pSplitter->sizes();
    if (sizes.size() > 1 && sizes[1] > 0)
        m_nSecondWidth = sizes[1];
    group->hide();
    // Out of the splitter, but still the area's.
    group->setParent(this);
    group->hide();
    if (m_pCurrentGroup == group)
        m_pCurrentGroup = OtherGroup(group);
}

// ---------------------------------------------------------------------------------------
// Windows

void CDocumentsArea::AddTab(CDocumentsTabWidget *group, CChildFrame *frame)
{
    // Adding to an empty group makes the tab current, so OnSubWindowActivated runs inside addTab,
    // before the tooltip is set and, for a new window, before ConnectFrame.
    group->addTab(frame, frame->windowTitle());
    group->setTabToolTip(group->indexOf(frame), QString::fromStdWString(frame->GetTitle()));
}

// Call it once per window: UniqueConnection guards the slots, but the lambda on destroyed would be
// added again.
void CDocumentsArea::ConnectFrame(CChildFrame *frame)
{
    connect(frame, &QWidget::windowTitleChanged, this, &CDocumentsArea::OnFrameTitleChanged, Qt::UniqueConnection);
    connect(frame, &CChildFrame::qsigOnViewGotFocus, this, &CDocumentsArea::OnFrameViewGotFocus, Qt::UniqueConnection);
    connect(frame, &CChildFrame::qsigOnHide, this, &CDocumentsArea::OnFrameHide, Qt::UniqueConnection);
    connect(frame, &CChildFrame::qsigOnShow, this, &CDocumentsArea::OnFrameShow, Qt::UniqueConnection);
    m_frameConnections[frame]
        = frame->sigFrameActivate.connect([this](IChildFrame *activated) { OnFrameActivationRequest(activated); });
    // By then only the QObject part of the window is left; its address serves just as the map key.
    connect(frame, &QObject::destroyed, this, [this](QObject *gone) { m_frameConnections.erase(gone); });
}

void CDocumentsArea::AddChildFrame(CChildFrame *frame)
{
    if (!frame)
        return;
    AddTab(GetCurrentGroup(), frame);
    ConnectFrame(frame);
}

// The test against m_pCurrentGroup also stops a loop: OnSubWindowActivated sets that field before
// it calls Activate, so a request raised from there ends here.
void CDocumentsArea::OnFrameActivationRequest(IChildFrame *frame)
{
    auto *widget = dynamic_cast<QWidget *>(frame);
    CDocumentsTabWidget *group = GroupOf(widget);
    if (!group)
        return;
    if (group->currentWidget() != widget) {
        // The tab change activates the window.
        group->setCurrentWidget(widget);
        return;
    }
    // Already the shown tab of the other group: that group becomes the current one.
    if (group != m_pCurrentGroup)
        OnSubWindowActivated(group, group->indexOf(widget));
}

void CDocumentsArea::OnSubWindowActivated1(int index)
{
    OnSubWindowActivated(m_pFirst, index);
}

void CDocumentsArea::OnSubWindowActivated2(int index)
{
    OnSubWindowActivated(m_pSecond, index);
}

// The index is -1 when the last tab has gone. If one of two groups empties, Collapse removes it,
// the other becomes current and its shown window is activated. With no window left in either, null
// is emitted.
void CDocumentsArea::OnSubWindowActivated(CDocumentsTabWidget *group, int index)
{
    CDocumentsTabWidget *other = OtherGroup(group);
    Collapse(group);
    const bool groupGone = !InSplitter(group);
    m_pCurrentGroup = groupGone ? other : group;
    CChildFrame *chosen = nullptr;
    if (index == -1 || groupGone) {
        if (other->count() > 0 && InSplitter(other))
            chosen = qobject_cast<CChildFrame *>(other->currentWidget());
    } else {
        chosen = qobject_cast<CChildFrame *>(group->widget(index));
    }
    if (chosen)
        chosen->Activate();
    emit sigChildFrameActivated(chosen);
}

void CDocumentsArea::OnTabCloseRequested1(int index)
{
    OnTabCloseRequested(m_pFirst, index);
}

void CDocumentsArea::OnTabCloseRequested2(int index)
{
    OnTabCloseRequested(m_pSecond, index);
}

void CDocumentsArea::OnTabCloseRequested(CDocumentsTabWidget *group, int index)
{
    QWidget *frame = group->widget(index);
    if (!frame)
        return;
    // The window asks its document; a window that goes takes its tab with it.
    if (frame->close()) {
        // close() may already have removed the tab through OnFrameHide, and the old index could
        // then name a neighbour, so it is looked up again.
        const int at = group->indexOf(frame);
        if (at >= 0)
            group->removeTab(at);
    }
}

void CDocumentsArea::OnCustomContextMenuRequested1(const QPoint &point)
{
    OnCustomContextMenuRequested(m_pFirst, point);
}

void CDocumentsArea::OnCustomContextMenuRequested2(const QPoint &point)
{
    OnCustomContextMenuRequested(m_pSecond, point);
}

void CDocumentsArea::OnCustomContextMenuRequested(CDocumentsTabWidget *group, const QPoint &point)
{
    QTabBar *bar = group->tabBar();
    // The point is in the group's coordinates, while tabAt wants the bar's. Requests over the page
    // or the empty part of the bar end without a menu.
    const QPoint inBar = bar->mapFrom(group, point);
    if (!bar->rect().contains(inBar))
        return;
    const int index = bar->tabAt(inBar);
    if (index < 0)
        return;
    // The tab becomes current before the menu opens. The group is set by hand as well, since
    // setCurrentIndex reports nothing for a tab that is already current.
    group->setCurrentIndex(index);
    m_pCurrentGroup = group;
    const QPoint global = group->mapToGlobal(point);
    if (m_pFrame)
        m_pFrame->PopupMainContextMenu(global.x(), global.y());
}

// Relies on sender(), so it works only when called through the signal. A window without a tab is
// skipped; AddTab reads the title afresh when the window is shown.
void CDocumentsArea::OnFrameTitleChanged(const QString &title)
{
    auto *frame = qobject_cast<CChildFrame *>(sender());
    CDocumentsTabWidget *group = GroupOf(frame);
    if (!group)
        return;
    const int index = group->indexOf(frame);
    group->setTabText(index, title);
    group->setTabToolTip(index, QString::fromStdWString(frame->GetTitle()));
}

// Stores null for a window without a tab; in a split area with no focused view GetCurrentGroup
// then falls back to position 0.
void CDocumentsArea::OnFrameViewGotFocus()
{
    m_pCurrentGroup = GroupOf(qobject_cast<QWidget *>(sender()));
}

void CDocumentsArea::OnFrameHide(CChildFrame *frame)
{
    if (CDocumentsTabWidget *group = GroupOf(frame))
        group->removeTab(group->indexOf(frame));
}

// The tab goes to the current group, which need not be the one the window left.
void CDocumentsArea::OnFrameShow(CChildFrame *frame)
{
    if (!GroupOf(frame))
        AddTab(GetCurrentGroup(), frame);
}

// ---------------------------------------------------------------------------------------
// Frames of the groups

IChildFrame *CDocumentsArea::GetCurrentFrameOfFirstGroup() const
{
    return GetCurrentFrame(0);
}

IChildFrame *CDocumentsArea::GetCurrentFrameOfSecondGroup() const
{
    return GetCurrentFrame(1);
}

std::vector<IChildFrame *> CDocumentsArea::GetFirstGroupFrames() const
{
    return GetFrames(0);
}

std::vector<IChildFrame *> CDocumentsArea::GetSecondGroupFrames() const
{
    return GetFrames(1);
}

IChildFrame *CDocumentsArea::GetCurrentFrame(int group) const
{
    CDocumentsTabWidget *tabs = group == 0 ? m_pFirst : m_pSecond;
    return tabs->count() ? qobject_cast<CChildFrame *>(tabs->currentWidget()) : nullptr;
}

std::vector<IChildFrame *> CDocumentsArea::GetFrames(int group) const
{
    CDocumentsTabWidget *tabs = group == 0 ? m_pFirst : m_pSecond;
    std::vector<IChildFrame *> frames;
    // An unsplit area shows only the group in the splitter.
    if (group == 1 && !IsSplit() && !InSplitter(m_pSecond))
        return frames;
    for (int index = 0; index < tabs->count(); ++index) {
        if (auto *frame = qobject_cast<CChildFrame *>(tabs->widget(index)))
            frames.push_back(frame);
    }
    return frames;
}

CChildFrame *CDocumentsArea::GetActiveChildFrame()
{
    return qobject_cast<CChildFrame *>(GetCurrentGroup()->currentWidget());
}

IChildFrame *CDocumentsArea::GetActiveFrame()
{
    return GetActiveChildFrame();
}

// ---------------------------------------------------------------------------------------
// Moving, cloning and the documents list

void CDocumentsArea::MoveToOtherGroup()
{
    CDocumentsTabWidget *source = GetCurrentGroup();
    auto *frame = qobject_cast<CChildFrame *>(source->currentWidget());
    if (!frame)
        return;
    CDocumentsTabWidget *target = OtherGroup(source);
    // The target joins the splitter while the source still has its tab. If that is the source's
    // last one, removeTab below then finds a split area, and OnSubWindowActivated can collapse the
    // source.
    if (EnsureInSplitter(target)) {
        const int width = m_pSplitter->width();
        // Both sides must exceed kMinGroupWidth: in a width of 1000 a stored 300 gives 700 and
        // 300, while a stored 960 would leave 40, so the halves are used.
        if (m_nSecondWidth > kMinGroupWidth && width - m_nSecondWidth > kMinGroupWidth)
            m_pSplitter->setSizes({width - m_nSecondWidth, m_nSecondWidth});
        else
            ShareSplitter();
    }
    // The window keeps its connections, so ConnectFrame is not called again.
    source->removeTab(source->indexOf(frame));
    AddTab(target, frame);
    target->show();
    target->setCurrentWidget(frame);
    m_pCurrentGroup = target;
    Collapse(source);
    frame->Activate();
}

// Opens another window on the active document in the other group. Unlike MoveToOtherGroup, it
// ignores the stored width and shares the splitter equally, and the new window needs ConnectFrame.
void CDocumentsArea::CloneToOtherGroup()
{
    try {
        IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
        IDocument *document = documents ? documents->GetActiveDocument() : nullptr;
        auto *docTemplate = documents ? dynamic_cast<CTesselDocTemplate *>(documents->GetDocTemplate()) : nullptr;
        if (!document || !docTemplate)
            return;
        CDocumentsTabWidget *target = OtherGroup(GetCurrentGroup());
        CChildFrame *frame = docTemplate->CreateChildFrame(document);
        if (!frame)
            return;
        frame->InitFirstView();
        if (EnsureInSplitter(target))
            ShareSplitter();
        AddTab(target, frame);
        ConnectFrame(frame);
        target->show();
        target->setCurrentWidget(frame);
        m_pCurrentGroup = target;
        frame->Activate();
    } catch (...) {
        // No active document, or no window for it: nothing changes.
    }
}

// An unsplit area shows the group's own list. With one window on each side there is nothing to
// choose, so it switches straight to the other; in the remaining cases the common list pops up.
void CDocumentsArea::ShowDocumentsList(bool reverse)
{
    if (!IsSplit()) {
        GetCurrentGroup()->ShowDocumentsList(false, reverse);
        return;
    }
    if (m_pFirst->count() == 1 && m_pSecond->count() == 1) {
        CDocumentsTabWidget *other = OtherGroup(GetCurrentGroup());
        other->setCurrentIndex(0);
        m_pCurrentGroup = other;
        // Activated by hand, because setCurrentIndex(0) on a group with one tab changes nothing
        // and emits no signal.
        if (auto *frame = qobject_cast<CChildFrame *>(other->widget(0))) {
            frame->Activate();
            emit sigChildFrameActivated(frame);
        }
        return;
    }
    m_pCommonList->ShowCommonList(m_pFrame ? static_cast<QWidget *>(m_pFrame) : window(), false, reverse);
}
