/*
 * Builds the widget of a docking bar: a vertical layout without gaps that holds the content and,
 * from the first request on, a toolbar above it. Show is passed to the manager, and a context menu
 * request is raised as a signal in global coordinates.
 */
#include "App/MainFrame/Bar.h"

#include "App/MainFrame/DocBarManager.h"
#include "App/MainFrame/MainFrm.h"
#include "App/ToolBar/Toolbar.h"

#include <QVBoxLayout>

#include <memory>

namespace {
const char kSourceFile[] = "App/MainFrame/DocBarManager";
constexpr int kConstructionLine = 24;
} // namespace

CBar::CBar(CDocBarManager *manager, QWidget *content, CMainFrame *frame)
    : m_pContent(content)
    , m_pManager(manager)
    , m_pFrame(frame)
{
    TE::Base::CheckValidity(manager ? manager->m_nValid : 0, kConstructionLine, kSourceFile);
    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setSpacing(0);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    if (content)
        m_pLayout->addWidget(content, 10);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QPoint global = mapToGlobal(pos);
        sigContextMenu(global.x(), global.y());
    });
}

CBar::~CBar()
{
    // Raised before the mark changes, so listeners still see the bar as alive.
    sigDestroyed(this);
    m_nValid = TE::Base::IBase::Dead;
}

// The type counts only on the first call; later calls return the same toolbar whatever they ask
// for. Values other than 1 to 3 give a vertical toolbar on the left.
TE::SDK::IToolBar *CBar::GetToolBar(unsigned type)
{
    if (m_pToolBar)
        return m_pToolBar;
    Qt::ToolBarArea area = Qt::LeftToolBarArea;
    switch (type) {
    case 1:
        area = Qt::BottomToolBarArea;
        break;
    case 2:
        area = Qt::RightToolBarArea;
        break;
    case 3:
        area = Qt::TopToolBarArea;
        break;
    default:
        break;
    }
    // Owned here until Init has returned, so a throw from Init does not leak it.
    auto toolBar = std::make_unique<CSimpleToolbar>(int(area));
    toolBar->setAllowedAreas(area);
    toolBar->setOrientation(area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea ? Qt::Horizontal
                                                                                        : Qt::Vertical);
    toolBar->Init(this, m_pFrame ? m_pFrame->GetRegistryCommandsStorage() : nullptr);
    m_pToolBar = toolBar.release();
    m_pLayout->insertWidget(0, m_pToolBar);
    return m_pToolBar;
}

void CBar::Show()
{
    m_pManager->ShowBar(this, 1, 0);
}

void CBar::Release()
{
    delete this;
}
