/*
 * Shows help topics as a two-level tree and opens a topic's page on a single click. ShowTopics
 * replaces the children of the root item; each child carries its link, which the mouse handlers
 * read back to open the page or to show the address in the status bar. The icons are kept as
 * members for items made later, and a change of the icon set is applied to the existing items too.
 * At most one status bar layer is held at a time.
 */
#include "Guidepost/GuidepostCtrl.h"

#include "Guidepost/HelpLink.h"
#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IResourceManager.h"
#include "Interface/IStatusBarHandler.h"

#include <QHeaderView>
#include <QMainWindow>
#include <QMouseEvent>

namespace TE {
namespace DynHelp {

namespace {

TE::SDK::IMainFrame *MainFrame()
{
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    return app ? app->GetMainFrame() : nullptr;
}

} // namespace

CGuidepostCtrl::CGuidepostCtrl()
{
    // The icons have to be loaded before the root item is made, as CreateItem gives it the group
    // icon.
    LoadIcons();
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    if (TE::SDK::IResourceManager *resources = app ? app->GetResourceManager() : nullptr)
        m_iconsConnection = resources->sigIconsChanged.connect([this] { OnIconsChanged(); });
    m_pRoot = CreateItem(L"Help");
    setHeaderHidden(true);
    setColumnCount(1);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    setMouseTracking(true);
}

// The status bar owns its layers and may be gone by now.
CGuidepostCtrl::~CGuidepostCtrl() = default;

void CGuidepostCtrl::LoadIcons()
{
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    TE::SDK::IResourceManager *resources = app ? app->GetResourceManager() : nullptr;
    // Without an application or a resource manager the items get empty icons and the tree still
    // works.
    m_groupIcon = resources ? resources->GetIcon(L"dynhelp_02") : QIcon();
    m_topicIcon = resources ? resources->GetIcon(L"dynhelp_01") : QIcon();
}

void CGuidepostCtrl::OnIconsChanged()
{
    LoadIcons();
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *group = topLevelItem(i);
        group->setIcon(0, m_groupIcon);
        for (int j = 0; j < group->childCount(); ++j)
            group->child(j)->setIcon(0, m_topicIcon);
    }
}

QTreeWidgetItem *CGuidepostCtrl::AddItem(const std::wstring &title, QTreeWidgetItem *parent, const std::wstring &link)
{
    auto *item = new CGuidepostCtrlItem(link);
    item->setText(0, QString::fromStdWString(title));
    item->setIcon(0, m_topicIcon);
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    return item;
}

QTreeWidgetItem *CGuidepostCtrl::CreateItem(const std::wstring &title)
{
    auto *item = new CGuidepostCtrlItem(std::wstring());
    item->setText(0, QString::fromStdWString(title));
    item->setIcon(0, m_groupIcon);
    addTopLevelItem(item);
    item->setExpanded(true);
    return item;
}

void CGuidepostCtrl::DeleteItem(QTreeWidgetItem *item)
{
    // ShowTopics would otherwise go on using a deleted root; finding null, it makes a new one.
    if (item == m_pRoot)
        m_pRoot = nullptr;
    delete item;
}

void CGuidepostCtrl::DeleteChildren(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // Deleting a child also takes it out of its parent, so the next one moves up to index 0 and
    // the loop ends.
    while (item->childCount() > 0)
        delete item->child(0);
}

void CGuidepostCtrl::ShowTopics(const HelpTopics &topics)
{
    if (!m_pRoot)
        m_pRoot = CreateItem(L"Help");
    DeleteChildren(m_pRoot);
    m_topics = topics;
    for (const HelpTopic &topic : m_topics)
        AddItem(topic.first, m_pRoot, topic.second);
    m_pRoot->setExpanded(true);
}

void CGuidepostCtrl::mousePressEvent(QMouseEvent *event)
{
    // The base class is not called for any press, so the tree's own selecting and expanding by
    // mouse does not take place.
    if (event->button() != Qt::LeftButton)
        return;
    QTreeWidgetItem *item = itemAt(event->pos());
    if (!item)
        return;
    if (item->childCount() > 0) {
        item->setExpanded(!item->isExpanded());
        return;
    }
    auto *topic = dynamic_cast<CGuidepostCtrlItem *>(item);
    // A top-level item without children, such as the root while there are no topics, opens
    // nothing.
    if (!item->parent() || !topic)
        return;
    TE::SDK::IMainFrame *frame = MainFrame();
    OpenHelpLink(frame ? frame->GetMainWindow() : window(), QString::fromStdWString(topic->GetLink()), QStringLiteral("warning"));
}

void CGuidepostCtrl::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click is two clicks here; the standard handling would toggle twice more.
    mousePressEvent(event);
}

void CGuidepostCtrl::mouseMoveEvent(QMouseEvent *event)
{
    // The layer of the previous position goes first, so layers do not pile up while the mouse
    // moves from topic to topic.
    ReleaseLayer();
    QTreeWidgetItem *item = itemAt(event->pos());
    if (item && item->parent() && item->childCount() == 0) {
        setCursor(Qt::PointingHandCursor);
        auto *topic = dynamic_cast<CGuidepostCtrlItem *>(item);
        TE::SDK::IMainFrame *frame = MainFrame();
        TE::SDK::IStatusBarHandler *status = frame ? frame->GetStatusBarHandler() : nullptr;
        if (topic && !topic->GetLink().empty() && status)
            m_pLayer = status->PushLayer(0, topic->GetLink());
    } else {
        unsetCursor();
    }
}

void CGuidepostCtrl::leaveEvent(QEvent *event)
{
    ReleaseLayer();
    QTreeWidget::leaveEvent(event);
}

void CGuidepostCtrl::ReleaseLayer()
{
    if (m_pLayer) {
        TE::SDK::IStatusBarLayer *layer = m_pLayer;
        // Cleared before the release, so that a call coming back in during Release finds nothing
        // to release a second time.
        m_pLayer = nullptr;
        layer->Release();
    }
}

} // namespace DynHelp
} // namespace TE
