#pragma once
// The splash window shown during start-up and the about dialog (the same window, modal,
// with an OK button): a painted picture with the version line and two links. Their
// clickable parts are small objects that handle hover, press and click themselves.

#include <QDialog>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <vector>

class QPainter;
class CSplashDlg;

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

class CSplashObject
{
public:
    enum EState { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };

    explicit CSplashObject(CSplashDlg *dialog);
    virtual ~CSplashObject();
    CSplashObject(const CSplashObject &) = delete;
    CSplashObject &operator=(const CSplashObject &) = delete;

    virtual void SetRect(const QRect &rect);
    virtual bool Contains(int x, int y) const;
    virtual void OnMousePress(Qt::MouseButton button, int x, int y);
    virtual void OnMouseRelease(Qt::MouseButton button, int x, int y);
    virtual void OnMouseMove(Qt::MouseButtons buttons, int x, int y);
    virtual bool UpdateCursor(int x, int y);
    virtual void Paint(QPainter &painter);
    virtual void OnClick();

    void SetEnabled(bool enabled);
    int GetState() const { return m_nState; }
    QRect GetRect() const { return m_rect; }

    int m_nValid = 10;

protected:
    void SetState(int state);

    CSplashDlg *m_pDialog;
    QRect m_rect;
    int m_nState = Normal;
};

class CSplashButton : public CSplashObject
{
public:
    CSplashButton(CSplashDlg *dialog,
                  const QString &hover,
                  const QString &pressed,
                  const QString &disabled,
                  const QString &normal);
    // Replaces the images whose path is not empty.
    void SetImages(const QString &hover,
                   const QString &pressed,
                   const QString &disabled,
                   const QString &normal);
    void Paint(QPainter &painter) override;

private:
    QPixmap m_hover;
    QPixmap m_pressed;
    QPixmap m_disabled;
    QPixmap m_normal;
};

// Closes the dialog as rejected; in the about dialog it is the OK button.
class CQuitButton : public CSplashButton
{
public:
    explicit CQuitButton(CSplashDlg *dialog);
    void OnClick() override;
};

class CSplashLink : public CSplashObject
{
public:
    CSplashLink(CSplashDlg *dialog, const QString &address, const QString &text = QString());
    void SetBold(bool bold) { m_bBold = bold; }
    QString GetAddress() const { return m_sAddress; }
    QString GetText() const { return m_sText; }
    QFont GetFont() const;
    bool UpdateCursor(int x, int y) override;
    void Paint(QPainter &painter) override;
    void OnClick() override;

private:
    QString m_sAddress;
    QString m_sText;
    bool m_bBold = false;
};

class CSplashDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CSplashDlg(TE::SDK::IApplication *app);
    ~CSplashDlg() override;

    // Starts reading the background picture the window will show on a thread of its
    // own, while start-up goes on; the window takes it when it is made. Without it the
    // window reads the picture itself.
    static void ReadAhead(TE::SDK::IApplication *app);

    // Shows the window above the others and lets it paint; answers 1.
    int Show();

    bool IsLarge() const { return m_bLarge; }
    QFont TitleFont() const;
    QFont TextFont() const;
    CSplashLink *WebLink() const { return m_pWebLink; }
    CSplashLink *MailLink() const { return m_pMailLink; }
    CQuitButton *QuitButton() const { return m_pQuitButton; }
    const std::vector<CSplashObject *> &ActiveObjects() const { return m_activeObjects; }
    QString BackgroundPath() const { return m_sBackground; }

    // The product's web site and support mail address: settings beside the online help.
    static QString WebSiteAddress(TE::SDK::IApplication *app);
    static QString SupportMail(TE::SDK::IApplication *app);

    int m_nValid = 10;

protected:
    void paintEvent(QPaintEvent *event) override;
    // The picture is given back while the window is hidden (the splash stays made until
    // the main window has shown) and read again if it shows once more.
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    // Title, size and centring on the primary screen.
    void ApplyGeometry();
    // Moves the links to their rows.
    void PlaceLinks();

    TE::SDK::IApplication *m_pApp = nullptr;
    CQuitButton *m_pQuitButton = nullptr;
    CSplashLink *m_pWebLink = nullptr;
    CSplashLink *m_pMailLink = nullptr;
    std::vector<CSplashObject *> m_activeObjects;
    CSplashObject *m_pPressed = nullptr;
    QPixmap m_background;
    QString m_sBackground;
    bool m_bLarge = false;
};

class CAboutDlg : public CSplashDlg
{
    Q_OBJECT

public:
    explicit CAboutDlg(TE::SDK::IApplication *app);
    // Modal; answers the dialog's result.
    int Show();
};

// Makes the compiled-in pictures of the splash, about and wizard windows available.
void InitArtworkResources();

// Help > About: the about dialog over the main window until it is closed.
void ShowAboutDlg(TE::SDK::IApplication *app);
