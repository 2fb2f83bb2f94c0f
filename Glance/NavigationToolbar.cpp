/*
 * Builds the row of buttons and the address box above a web view and keeps them in step with it.
 * Back, Next, Refresh and Stop drive the view directly, while Go and the Return key both load the
 * text of the address box. The view's load signals come back to switch Stop and the two history
 * buttons. The server button goes through the owner, which changes its mode and refreshes.
 */
#include "Glance/NavigationToolbar.h"

#include "Glance/BrowserView.h"
#include "Glance/GlanceCommon.h"
#include "Glance/WebView.h"
#include "Interface/IApplication.h"
#include "Interface/IResourceManager.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QWebEngineHistory>

namespace TE {
namespace Glance {

namespace {

// A row's position in kButtons is its only link to a button: the arrays in the constructor and in
// UpdateIcons must list the buttons in the same order.
struct SButtonRow
{
    const wchar_t *icon;
    const char *tooltip;
};

// In the order they are made: Back, Next, Refresh, Stop, Go, server.
constexpr SButtonRow kButtons[] = {
    {L"navtoolbar_01", "Back"},
    {L"navtoolbar_02", "Next"},
    {L"navtoolbar_04", "Refresh"},
    {L"navtoolbar_03", "Stop"},
    {L"navtoolbar_06", "Go"},
    {L"navtoolbar_07", "http://"},
};

// Gives an empty icon when there is no application or no resource manager, so the buttons can
// still be made.
QIcon IconOf(const wchar_t *key)
{
    SDK::IApplication *app = SDK::GetApplication();
    SDK::IResourceManager *resources = app ? app->GetResourceManager() : nullptr;
    return resources ? resources->GetIcon(key) : QIcon();
}

} // namespace

CHistoryCombobox::CHistoryCombobox(QWidget *parent)
    : QComboBox(parent)
{}

void CHistoryCombobox::keyPressEvent(QKeyEvent *event)
{
    // The base class handles the key first, so the box has finished its own Return handling when
    // sigOnGo reads its text.
    QComboBox::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        emit sigOnGo();
}

CNavigationToolbar::CNavigationToolbar(CBrowserView *owner, WebView *webView)
    : m_pOwner(owner)
    , m_pWebView(webView)
{
    SDK::IApplication *app = SDK::GetApplication();
    if (SDK::IResourceManager *resources = app ? app->GetResourceManager() : nullptr)
        m_iconsChanged = resources->sigIconsChanged.connect([this] { UpdateIcons(); });
    // The cast cuts off the fraction: a scale of 1.5 gives 33 pixels, and 1.25 gives 27 from 27.5.
    // Without an application the side is 22.
    const int side = int(22 * (app ? app->GetScaleFactor() : 1.0f));

    // Addresses of the members, so that one loop can both create the buttons and store them.
    QPushButton **buttons[] = {&m_pBack, &m_pNext, &m_pRefresh, &m_pStop, &m_pGo, &m_pServer};
    for (size_t i = 0; i < std::size(buttons); ++i) {
        auto *button = new QPushButton(this);
        button->setFixedSize(side, side);
        button->setFlat(true);
        button->setIcon(IconOf(kButtons[i].icon));
        button->setToolTip(QString::fromLatin1(kButtons[i].tooltip));
        *buttons[i] = button;
    }
    m_pServer->setCheckable(true);
    m_pServer->setChecked(false);

    m_pHistory = new CHistoryCombobox(this);
    m_pHistory->setEditable(true);
    m_pHistory->setMinimumContentsLength(4);
    // Return goes: the box must not also append the typed text as an entry of its own.
    m_pHistory->setInsertPolicy(QComboBox::NoInsert);

    m_pBack->setEnabled(false);
    m_pNext->setEnabled(false);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(5);
    layout->addWidget(m_pBack);
    layout->addWidget(m_pNext);
    layout->addWidget(m_pRefresh);
    layout->addWidget(m_pStop);
    // The only stretch factor in the row, so the address box takes the spare width and the buttons
    // keep their fixed size.
    layout->addWidget(m_pHistory, 100);
    layout->addWidget(m_pGo);
    layout->addWidget(m_pServer);

    connect(m_pBack, &QPushButton::clicked, m_pWebView, &QWebEngineView::back);
    connect(m_pNext, &QPushButton::clicked, m_pWebView, &QWebEngineView::forward);
    connect(m_pRefresh, &QPushButton::clicked, m_pWebView, &QWebEngineView::reload);
    connect(m_pStop, &QPushButton::clicked, m_pWebView, &QWebEngineView::stop);
    connect(m_pServer, &QPushButton::clicked, this, &CNavigationToolbar::OnHttpBtn);
    connect(m_pGo, &QPushButton::clicked, this, &CNavigationToolbar::OnGoBtn);
    connect(m_pHistory, &CHistoryCombobox::sigOnGo, this, &CNavigationToolbar::OnGoBtn);
    connect(m_pWebView, &QWebEngineView::loadStarted, this, &CNavigationToolbar::OnLoadStart);
    connect(m_pWebView, &QWebEngineView::loadFinished, this, &CNavigationToolbar::OnLoadFinish);
    setFrameStyle(0);
}

void CNavigationToolbar::UpdateHistoryButtons()
{
    // The history changes with navigation, so this is asked anew at the start and at the end of a
    // load.
    QWebEngineHistory *history = m_pWebView->history();
    m_pBack->setEnabled(history->canGoBack());
    m_pNext->setEnabled(history->canGoForward());
}

void CNavigationToolbar::OnLoadStart()
{
    m_pStop->setEnabled(true);
    UpdateHistoryButtons();
}

void CNavigationToolbar::OnLoadFinish()
{
    m_pStop->setEnabled(false);
    UpdateHistoryButtons();
}

void CNavigationToolbar::OnHttpBtn(bool checked)
{
    RunGuarded(this, [this, checked] {
        if (m_pOwner) {
            // The mode is set before the refresh, so that the refresh already runs under it.
            m_pOwner->SetServerMode(checked);
            m_pOwner->Refresh();
        }
        // setChecked does not emit clicked, so neither this line nor SetServerChecked runs this
        // slot again.
        m_pServer->setChecked(checked);
    });
}

void CNavigationToolbar::SetServerChecked(bool checked)
{
    m_pServer->setChecked(checked);
}

void CNavigationToolbar::OnGoBtn()
{
    m_pWebView->load(QUrl::fromUserInput(m_pHistory->currentText()));
}

void CNavigationToolbar::SetCurrentUrl(const QString &text)
{
    // Case counts, so "/Page" and "/page" are two entries, while a repeated address reuses its
    // first one.
    int index = m_pHistory->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        // The NoInsert policy concerns text the user enters; addItem still appends, and the second
        // search then finds the new index.
        m_pHistory->addItem(text);
        index = m_pHistory->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    }
    m_pHistory->setCurrentIndex(index);
}

void CNavigationToolbar::UpdateIcons()
{
    QPushButton *buttons[] = {m_pBack, m_pNext, m_pRefresh, m_pStop, m_pGo, m_pServer};
    for (size_t i = 0; i < std::size(buttons); ++i)
        buttons[i]->setIcon(IconOf(kButtons[i].icon));
}

} // namespace Glance
} // namespace TE
