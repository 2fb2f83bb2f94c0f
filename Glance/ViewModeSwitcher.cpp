/*
 * Turns clicks and hotkeys into calls on the preview manager and shows the resulting mode on the
 * buttons. A click goes to ShowCode or ShowPreview, which calls CheckCode or CheckPreview back, so
 * the manager has the last word on which button is checked. The menu commands go to SwitchViewMode
 * and reach the buttons only through it.
 */
#include "Glance/ViewModeSwitcher.h"

#include "Glance/GlanceCommon.h"
#include "Glance/PreviewManager.h"
#include "Interface/IDocument.h"
#include "Interface/IToolBar.h"

#include <QAction>
#include <QActionGroup>
#include <QStyle>
#include <QToolBar>

namespace TE {
namespace Glance {

namespace {

// Unpolishing and polishing makes the style work out the widget's look anew. Null is accepted
// because Repolish passes the result of a cast.
void RepolishWidget(QWidget *widget)
{
    if (!widget)
        return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->ensurePolished();
    widget->update();
}

} // namespace

CViewModeSwitcher::CViewModeSwitcher(CPreviewManager *manager, SDK::IChildFrame *frame)
    : m_pFrame(frame)
    , m_pManager(manager)
{
    SDK::IToolBar *bar = frame->GetToolBar(0, L"WBToolbar");
    auto *toolBar = dynamic_cast<QToolBar *>(bar);
    // Without the toolbar both action pointers stay null, which CheckCode and CheckPreview allow
    // for.
    if (!toolBar)
        return;
    m_pCode = toolBar->addAction(QStringLiteral("Code"));
    connect(m_pCode, &QAction::triggered, this, &CViewModeSwitcher::OnCodeMode);
    m_pCode->setCheckable(true);
    m_pCode->setChecked(true);
    m_pPreview = toolBar->addAction(QStringLiteral("Preview"));
    connect(m_pPreview, &QAction::triggered, this, &CViewModeSwitcher::OnPreviewMode);
    m_pPreview->setCheckable(true);
    // A QActionGroup is exclusive by default, so checking one button unchecks the other.
    auto *group = new QActionGroup(toolBar);
    group->addAction(m_pCode);
    group->addAction(m_pPreview);
    bar->Show(1);
    RepolishWidget(toolBar);
}

void CViewModeSwitcher::CheckCode()
{
    // setChecked emits toggled but not triggered, so this does not lead back into OnCodeMode.
    if (m_pCode)
        m_pCode->setChecked(true);
}

void CViewModeSwitcher::CheckPreview()
{
    if (m_pPreview)
        m_pPreview->setChecked(true);
}

void CViewModeSwitcher::Repolish()
{
    RepolishWidget(dynamic_cast<QWidget *>(m_pFrame));
}

void CViewModeSwitcher::OnCodeMode()
{
    RunGuarded(nullptr, [this] {
        m_pManager->ShowCode(m_pFrame);
        Repolish();
    });
}

void CViewModeSwitcher::OnPreviewMode()
{
    RunGuarded(nullptr, [this] {
        m_pManager->ShowPreview(m_pFrame);
        Repolish();
    });
}

CSwitchViewModeCmd::CSwitchViewModeCmd(CPreviewManager *manager,
                                       const std::wstring &text,
                                       const std::wstring &name,
                                       int key)
    : CEmptyCmd(text, L"transparent")
    , m_pManager(manager)
    , m_sName(name)
    , m_nKey(key)
{}

// Alt with the key the subclass gave: Alt+Right for next, Alt+Left for previous.
SDK::HotKeys CSwitchViewModeCmd::GetDefaultHotKeys()
{
    SDK::SHotKey key;
    key.nKey = m_nKey;
    key.nModifiers = SDK::SHotKey::Alt;
    return {key};
}

// With only two modes, next and previous are the same toggle.
void CSwitchViewModeCmd::Execute(int)
{
    RunGuarded(nullptr, [this] { m_pManager->SwitchViewMode(); });
}

void CSwitchViewModeCmd::Update(SDK::ICommandUI *ui)
{
    if (!ui)
        return;
    bool enable = false;
    // The query may throw; the command is then shown as disabled.
    try {
        enable = m_pManager->IsActiveDocumentPreviewable();
    } catch (...) {
        enable = false;
    }
    ui->Enable(enable ? 1 : 0);
}

CSwitchNextViewMode::CSwitchNextViewMode(CPreviewManager *manager)
    : CSwitchViewModeCmd(manager, L"Next view mode", L"CSwitchNextViewMode", Qt::Key_Right)
{}

CSwitchPrevViewMode::CSwitchPrevViewMode(CPreviewManager *manager)
    : CSwitchViewModeCmd(manager, L"Previous view mode", L"CSwitchPrevViewMode", Qt::Key_Left)
{}

} // namespace Glance
} // namespace TE
