#pragma once
// The bar above a preview's browser: back, next, refresh, stop, the address box with
// every address shown so far, Go, and the switch between the file and the web server.

#include <QComboBox>
#include <QFrame>

#include <boost/signals2/connection.hpp>

class QPushButton;

namespace TE {
namespace Glance {

class CBrowserView;
class WebView;

class CHistoryCombobox : public QComboBox
{
    Q_OBJECT

public:
    explicit CHistoryCombobox(QWidget *parent = nullptr);

signals:
    void sigOnGo();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

class CNavigationToolbar : public QFrame
{
    Q_OBJECT

public:
    CNavigationToolbar(CBrowserView *owner, WebView *webView);

    // Makes text the current entry, adding it at the end when no entry reads exactly so.
    void SetCurrentUrl(const QString &text);
    void UpdateIcons();
    void SetServerChecked(bool checked);

    QPushButton *BackButton() const { return m_pBack; }
    QPushButton *NextButton() const { return m_pNext; }
    QPushButton *RefreshButton() const { return m_pRefresh; }
    QPushButton *StopButton() const { return m_pStop; }
    QPushButton *GoButton() const { return m_pGo; }
    QPushButton *ServerButton() const { return m_pServer; }
    CHistoryCombobox *HistoryBox() const { return m_pHistory; }

public slots:
    void OnLoadStart();
    void OnLoadFinish();
    void OnHttpBtn(bool checked);
    void OnGoBtn();

private:
    void UpdateHistoryButtons();

    CBrowserView *m_pOwner = nullptr;
    WebView *m_pWebView = nullptr;
    QPushButton *m_pBack = nullptr;
    QPushButton *m_pNext = nullptr;
    QPushButton *m_pRefresh = nullptr;
    QPushButton *m_pStop = nullptr;
    QPushButton *m_pGo = nullptr;
    QPushButton *m_pServer = nullptr;
    CHistoryCombobox *m_pHistory = nullptr;
    boost::signals2::scoped_connection m_iconsChanged;
};

} // namespace Glance
} // namespace TE
