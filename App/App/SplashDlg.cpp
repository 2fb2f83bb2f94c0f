#include "App/App/SplashDlg.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/MessageBox.h"

#include "TesselVersion.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QUrl>

#include <future>
#include <mutex>

// The pictures of the splash, about and wizard windows are compiled into the program's
// static core library, whose resources load only when asked for.
static void LoadArtwork()
{
    Q_INIT_RESOURCE(artwork);
}

void InitArtworkResources()
{
    static const bool loaded = (LoadArtwork(), true);
    Q_UNUSED(loaded)
}

using namespace TE::SDK;

namespace {

const char kDefaultWebSite[] = "https://tessel-ide.org/";
const char kDefaultSupportMail[] = "support@tessel-ide.org";

// Rows of text over the picture, for the small and the large picture.
struct SGeometry
{
    int textX, textWidth, rowHeight, firstRowTop, webX, webWidth, mailX, mailWidth;
};
const SGeometry kSmall{25, 300, 13, 127, 53, 135, 49, 135};
const SGeometry kLarge{55, 750, 27, 260, 130, 500, 120, 500};

const SGeometry &Geometry(bool large)
{
    return large ? kLarge : kSmall;
}

QRect Row(const SGeometry &geometry, int row)
{
    return QRect(geometry.textX,
                 geometry.firstRowTop + (row - 1) * geometry.rowHeight,
                 geometry.textWidth,
                 geometry.rowHeight);
}

QString Setting(IApplication *app, const wchar_t *name, const char *fallback)
{
    ITERegistryManager *settings = app ? app->GetRegistryManager() : nullptr;
    const std::wstring stored = settings ? settings->GetValue(L"Help", name) : std::wstring();
    return stored.empty() ? QLatin1String(fallback) : QString::fromStdWString(stored);
}

} // namespace

// ---- CSplashObject

CSplashObject::CSplashObject(CSplashDlg *dialog)
    : m_pDialog(dialog)
{}

CSplashObject::~CSplashObject()
{
    m_nValid = 100;
}

void CSplashObject::SetRect(const QRect &rect)
{
    m_rect = rect;
}

bool CSplashObject::Contains(int x, int y) const
{
    return m_rect.contains(x, y);
}

void CSplashObject::SetState(int state)
{
    if (state == m_nState)
        return;
    m_nState = state;
    m_pDialog->update();
}

void CSplashObject::OnMousePress(Qt::MouseButton, int, int)
{
    if (m_nState == Disabled)
        return;
    m_nState = Pressed;
    m_pDialog->update();
}

void CSplashObject::OnMouseRelease(Qt::MouseButton, int x, int y)
{
    if (m_nState == Disabled)
        return;
    m_nState = Normal;
    m_pDialog->update();
    if (Contains(x, y))
        OnClick();
}

void CSplashObject::OnMouseMove(Qt::MouseButtons buttons, int x, int y)
{
    if (m_nState == Disabled)
        return;
    const bool left = buttons & Qt::LeftButton;
    if (Contains(x, y))
        SetState(left ? Pressed : Hover);
    else
        SetState(left && (m_nState == Hover || m_nState == Pressed) ? Hover : Normal);
}

bool CSplashObject::UpdateCursor(int, int)
{
    return false;
}

void CSplashObject::Paint(QPainter &) {}

void CSplashObject::OnClick() {}

void CSplashObject::SetEnabled(bool enabled)
{
    SetState(enabled ? Normal : Disabled);
}

// ---- CSplashButton

CSplashButton::CSplashButton(CSplashDlg *dialog,
                             const QString &hover,
                             const QString &pressed,
                             const QString &disabled,
                             const QString &normal)
    : CSplashObject(dialog)
{
    SetImages(hover, pressed, disabled, normal);
}

namespace {

// A picture read without QPixmap's file cache, which would keep it after the window that
// showed it is gone.
QPixmap Picture(const QString &path)
{
    return QPixmap::fromImage(QImage(path));
}

bool IsLargeSplash(IApplication *app)
{
    return app && app->GetScaleFactor() > 1.0f;
}

QString BackgroundFor(bool large)
{
    return large ? QStringLiteral(":/res/splash_ide.png")
                 : QStringLiteral(":/res/splash_ide_small.png");
}

// The background read ahead: its path and the image the thread gives.
struct SReadAhead
{
    std::mutex mutex;
    QString path;
    std::future<QImage> image;
};

SReadAhead &ReadAheadState()
{
    static SReadAhead state;
    return state;
}

// The picture read ahead for path, when it was; else read now.
QPixmap TakeBackground(const QString &path)
{
    SReadAhead &state = ReadAheadState();
    std::future<QImage> image;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.path == path && state.image.valid())
            image = std::move(state.image);
        state.path.clear();
        state.image = std::future<QImage>();
    }
    if (!image.valid())
        return Picture(path);
    QImage read = image.get();
    if (read.isNull())
        return Picture(path);
    return QPixmap::fromImage(std::move(read));
}

} // namespace

void CSplashButton::SetImages(const QString &hover,
                              const QString &pressed,
                              const QString &disabled,
                              const QString &normal)
{
    if (!hover.isEmpty())
        m_hover = Picture(hover);
    if (!pressed.isEmpty())
        m_pressed = Picture(pressed);
    if (!disabled.isEmpty())
        m_disabled = Picture(disabled);
    if (!normal.isEmpty())
        m_normal = Picture(normal);
}

void CSplashButton::Paint(QPainter &painter)
{
    const QPixmap *image = &m_normal;
    if (m_nState == Hover)
        image = &m_hover;
    else if (m_nState == Pressed)
        image = &m_pressed;
    else if (m_nState == Disabled)
        image = &m_disabled;
    if (!image->isNull())
        painter.drawPixmap(m_rect.topLeft(), *image);
}

// ---- CQuitButton

CQuitButton::CQuitButton(CSplashDlg *dialog)
    : CSplashButton(dialog,
                    QStringLiteral(":/res/QuitAct.bmp"),
                    QStringLiteral(":/res/QuitPush.bmp"),
                    QString(),
                    QString())
{
    SetRect(QRect(297, 221, 53, 33));
}

void CQuitButton::OnClick()
{
    m_pDialog->reject();
}

// ---- CSplashLink

CSplashLink::CSplashLink(CSplashDlg *dialog, const QString &address, const QString &text)
    : CSplashObject(dialog)
    , m_sAddress(address)
    , m_sText(text.isEmpty() ? address : text)
{}

QFont CSplashLink::GetFont() const
{
    QFont font = m_pDialog->TextFont();
    font.setBold(m_bBold);
    font.setUnderline(m_nState == Hover || m_nState == Pressed);
    return font;
}

bool CSplashLink::UpdateCursor(int x, int y)
{
    if (!Contains(x, y))
        return false;
    if (m_pDialog->cursor().shape() != Qt::PointingHandCursor)
        m_pDialog->setCursor(Qt::PointingHandCursor);
    return true;
}

void CSplashLink::Paint(QPainter &painter)
{
    painter.setFont(GetFont());
    painter.setPen(QColor(0xff0e5fc8));
    painter.drawText(m_rect, Qt::AlignLeft | Qt::AlignVCenter, m_sText);
}

void CSplashLink::OnClick()
{
    QDesktopServices::openUrl(QUrl(m_sAddress));
}

// ---- CSplashDlg

CSplashDlg::CSplashDlg(IApplication *app)
    : QDialog(nullptr, Qt::FramelessWindowHint)
    , m_pApp(app)
{
    InitArtworkResources();
    m_nValid = 10;
    m_bLarge = IsLargeSplash(app);
    m_pQuitButton = new CQuitButton(this);
    m_pWebLink = new CSplashLink(this, WebSiteAddress(app));
    m_pWebLink->SetRect(QRect(53, 158, 100, 13));
    const QString mail = SupportMail(app);
    m_pMailLink = new CSplashLink(this, QStringLiteral("mailto:") + mail, mail);
    m_pMailLink->SetRect(QRect(49, 171, 117, 13));
    m_activeObjects = {m_pWebLink, m_pMailLink};
    ApplyGeometry();
    // Still a window of its own (a dialog) when it gets a parent.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    m_sBackground = BackgroundFor(m_bLarge);
    m_background = TakeBackground(m_sBackground);
    PlaceLinks();
    setMouseTracking(true);
}

void CSplashDlg::ReadAhead(IApplication *app)
{
    InitArtworkResources();
    const QString path = BackgroundFor(IsLargeSplash(app));
    SReadAhead &state = ReadAheadState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.image.valid())
        return;
    state.path = path;
    // An image, not a pixmap: only the GUI thread makes pixmaps. The thread converts it
    // to the 32-bit form a pixmap of the screen keeps, so that making one is a copy.
    state.image = std::async(std::launch::async,
                             [path] { return QImage(path).convertToFormat(QImage::Format_RGB32); });
}

CSplashDlg::~CSplashDlg()
{
    m_activeObjects.clear();
    m_pPressed = nullptr;
    delete m_pWebLink;
    delete m_pMailLink;
    delete m_pQuitButton;
    m_nValid = 100;
}

QString CSplashDlg::WebSiteAddress(IApplication *app)
{
    return Setting(app, L"WebSiteAddress", kDefaultWebSite);
}

QString CSplashDlg::SupportMail(IApplication *app)
{
    return Setting(app, L"SupportMail", kDefaultSupportMail);
}

void CSplashDlg::ApplyGeometry()
{
    setWindowTitle(QStringLiteral("TesselIDE"));
    setFixedSize(m_bLarge ? QSize(1116, 622) : QSize(515, 287));
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
}

void CSplashDlg::PlaceLinks()
{
    const SGeometry &geometry = Geometry(m_bLarge);
    m_pWebLink->SetRect(
        QRect(geometry.webX, Row(geometry, 3).top(), geometry.webWidth, geometry.rowHeight));
    m_pMailLink->SetRect(
        QRect(geometry.mailX, Row(geometry, 4).top(), geometry.mailWidth, geometry.rowHeight));
}

QFont CSplashDlg::TitleFont() const
{
    QFont font = TextFont();
    font.setBold(true);
    return font;
}

QFont CSplashDlg::TextFont() const
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(m_bLarge ? 19 : 9);
    return font;
}

int CSplashDlg::Show()
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    show();
    QCoreApplication::processEvents();
    return 1;
}

void CSplashDlg::hideEvent(QHideEvent *event)
{
    m_background = QPixmap();
    QDialog::hideEvent(event);
}

void CSplashDlg::paintEvent(QPaintEvent *)
{
    if (m_background.isNull())
        m_background = Picture(m_sBackground);
    QPainter painter(this);
    painter.drawPixmap(rect(), m_background);
    const SGeometry &geometry = Geometry(m_bLarge);

    painter.setFont(TitleFont());
    painter.setPen(Qt::red);
    painter.drawText(Row(geometry, 1),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("version ") + QStringLiteral(TESSEL_VERSION));

    painter.setFont(TextFont());
    painter.setPen(QColor(0xff656565));
    painter.drawText(Row(geometry, 3), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Web:"));
    painter.drawText(Row(geometry, 4), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Mail:"));
    PlaceLinks();

    for (CSplashObject *object : m_activeObjects)
        object->Paint(painter);
}

void CSplashDlg::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = mapFromGlobal(event->globalPos());
    for (CSplashObject *object : m_activeObjects) {
        if (object->Contains(point.x(), point.y())) {
            m_pPressed = object;
            object->OnMousePress(event->button(), point.x(), point.y());
            return;
        }
    }
}

void CSplashDlg::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = mapFromGlobal(event->globalPos());
    if (m_pPressed) {
        m_pPressed->OnMouseMove(event->buttons(), point.x(), point.y());
        unsetCursor();
        return;
    }
    for (CSplashObject *object : m_activeObjects)
        object->OnMouseMove(event->buttons(), point.x(), point.y());
    for (CSplashObject *object : m_activeObjects) {
        if (object->UpdateCursor(point.x(), point.y()))
            return;
    }
    unsetCursor();
}

void CSplashDlg::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint point = mapFromGlobal(event->globalPos());
    CSplashObject *pressed = m_pPressed;
    m_pPressed = nullptr;
    if (pressed)
        pressed->OnMouseRelease(event->button(), point.x(), point.y());
}

// ---- CAboutDlg

CAboutDlg::CAboutDlg(IApplication *app)
    : CSplashDlg(app)
{
    IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    if (QMainWindow *window = frame ? frame->GetMainWindow() : nullptr)
        setParent(window, windowFlags());
    if (m_bLarge) {
        m_pQuitButton->SetRect(QRect(499, 479, 96, 68));
        m_pQuitButton->SetImages(QStringLiteral(":/res/OkActBig.png"),
                                 QStringLiteral(":/res/OkPushBig.png"),
                                 QString(),
                                 QStringLiteral(":/res/OkNormalBig.png"));
    } else {
        m_pQuitButton->SetRect(QRect(230, 221, 48, 34));
        m_pQuitButton->SetImages(QStringLiteral(":/res/OkAct.bmp"),
                                 QStringLiteral(":/res/OkPush.bmp"),
                                 QString(),
                                 QStringLiteral(":/res/OkNormal.bmp"));
    }
    ApplyGeometry();
    m_activeObjects.push_back(m_pQuitButton);
}

int CAboutDlg::Show()
{
    setModal(true);
    setFocus();
    return TE::Base::ShowDialog(*this);
}

void ShowAboutDlg(IApplication *app)
{
    CAboutDlg dialog(app);
    dialog.Show();
}
