#include "App/Menu/TEAction.h"

#include "Interface/IApplication.h"
#include "Interface/IResourceManager.h"

#include <QToolBar>
#include <QToolButton>

CTEAction::CTEAction(const QString &text, const std::wstring &iconName, QObject *parent)
    : QAction(text, parent)
{
    SetIconName(iconName);
}

CTEAction::CTEAction(const QString &text, QObject *parent)
    : QAction(text, parent)
{}

CTEAction::CTEAction(QObject *parent)
    : QAction(parent)
{}

void CTEAction::SetIconName(const std::wstring &name)
{
    m_sIconName = name;
    ReloadIcon();
}

void CTEAction::ReloadIcon()
{
    setIcon(LoadScaledIcon(m_sIconName));
}

QIcon CTEAction::LoadScaledIcon(const std::wstring &iconName)
{
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    if (!app || iconName.empty() || !app->GetResourceManager())
        return QIcon();
    // The resource manager's icons are read and sized to the scaled target when first
    // drawn or measured: asking for a pixmap here would read every action's picture at
    // start, most of them for menus never opened.
    return app->GetResourceManager()->GetIcon(iconName);
}

void CTEAction::Enable(int enable)
{
    setEnabled(enable != 0);
}

void CTEAction::SetCheck(int check)
{
    setCheckable(true);
    setChecked(check != 0);
}

void CTEAction::SetRadio(int check)
{
    SetCheck(check);
}

void CTEAction::OnPopupMenuAboutToShow()
{
    auto *toolBar = qobject_cast<QToolBar *>(parent());
    if (!toolBar)
        return;
    if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(this))) {
        button->setAttribute(Qt::WA_UnderMouse, false);
        button->repaint();
    }
}
