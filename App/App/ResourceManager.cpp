/*
 * Hands out icons by key, in the size the application's scale asks for and with the pictures of
 * the current style where it has its own. Registered icons are the unchanged sources; Build
 * derives from them the effective icons that GetIcon returns. The constructor registers the
 * built-in set, and Init must follow before an icon can be fetched. A change of style rebuilds the
 * effective icons and then signals it. Pictures are decoded only on first use, so building the
 * full set stays cheap.
 */
#include "App/App/ResourceManager.h"

#include "Interface/IAppLookManager.h"
#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"

#include <QFileInfo>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <memory>

using namespace TE::SDK;

// The interface icons are compiled into the program's static core library, whose
// resource registration the linker would otherwise drop.
static void InitInterfaceIcons()
{
    // Q_INIT_RESOURCE declares a function of its own and must not be used inside a namespace,
    // hence this helper at global scope.
    Q_INIT_RESOURCE(interfaceicons);
}

namespace {

struct SIconFamily
{
    const wchar_t *name;
    int count;
};

// The built-in interface icons: <family>_01 .. <family>_<count>.
constexpr SIconFamily kFamilies[] = {
    {L"acitems", 25},
    {L"bookmark_tlb", 7},
    {L"bookmarks3", 11},
    {L"browsers_icons", 8},
    {L"browsers_icons_16", 5},
    {L"caicons", 1},
    {L"connectiontype", 4},
    {L"dbgcommand", 13},
    {L"dynhelp", 3},
    {L"explorericons", 7},
    {L"dirview", 8},
    {L"filetypes", 12},
    {L"find", 3},
    {L"ftp", 8},
    {L"git", 7},
    {L"fullscreen", 1},
    {L"htmltoolbar", 28},
    {L"intellisense", 3},
    {L"main", 30},
    {L"navtoolbar", 10},
    {L"nodejs", 1},
    {L"output", 5},
    {L"projectbar", 8},
    {L"portfolio", 7},
    {L"syn_scroll", 2},
    {L"tbtextedit", 11},
    {L"todo", 3},
};
constexpr const wchar_t *kSingleKeys[] = {L"minusicon", L"plusicon"};

constexpr int kBaseSize = 16;
const wchar_t kTransparentKey[] = L"transparent";

// An icon made when it is first drawn or measured: reading a picture file decodes every
// image in it, and most icons are never shown (menus not opened, bars hidden). Copies of
// the icon share what was made.
class CIconOnFirstUse final : public QIconEngine
{
public:
    explicit CIconOnFirstUse(std::function<QIcon()> make)
        : m_pMade(std::make_shared<SMade>())
    {
        m_pMade->make = std::move(make);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString &fileName,
                 const QSize &size,
                 QIcon::Mode mode,
                 QIcon::State state) override
    {
        Icon().addFile(fileName, size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override
    {
        return Icon().availableSizes(mode, state);
    }
    QString key() const override { return QStringLiteral("CIconOnFirstUse"); }
    // A copy about to be changed: made now, and changed apart from this one.
    QIconEngine *clone() const override
    {
        // With a null maker the copy counts as made from the start. Build relies on this: adding a
        // scaled picture to its copy of a registered icon detaches that copy and leaves the
        // registered one as it was.
        auto *copy = new CIconOnFirstUse(nullptr);
        copy->m_pMade->icon = Icon();
        return copy;
    }
    void virtual_hook(int id, void *data) override
    {
        switch (id) {
        // QIcon::isNull asks through this hook; without it an icon over a missing picture would
        // count as present. Answering it makes the icon.
        case QIconEngine::IsNullHook:
            *static_cast<bool *>(data) = Icon().isNull();
            break;
        default:
            QIconEngine::virtual_hook(id, data);
        }
    }

private:
    struct SMade
    {
        std::function<QIcon()> make;
        QIcon icon;
    };

    QIcon &Icon() const
    {
        if (m_pMade->make) {
            // A maker still present means that nothing was made yet. It is taken out before it
            // runs, so it runs once for all copies that share it, and what it captured is released
            // afterwards.
            const std::function<QIcon()> make = std::move(m_pMade->make);
            m_pMade->make = nullptr;
            m_pMade->icon = make();
        }
        return m_pMade->icon;
    }

    std::shared_ptr<SMade> m_pMade;
};

QIcon OnFirstUse(std::function<QIcon()> make)
{
    return QIcon(new CIconOnFirstUse(std::move(make)));
}

QIcon BuiltInIcon(const std::wstring &key)
{
    const QString path = QStringLiteral(":/res/interfaceicons/") + QString::fromStdWString(key)
                         + QStringLiteral(".ico");
    return OnFirstUse([path] { return QIcon(path); });
}

} // namespace

CResourceManager::CResourceManager()
{
    static const bool resourcesRegistered = (InitInterfaceIcons(), true);
    Q_UNUSED(resourcesRegistered)

    for (const SIconFamily &family : kFamilies) {
        for (int i = 1; i <= family.count; ++i) {
            // Room for three digits and the terminator. The family "find" with count 3 gives the
            // keys find_01, find_02 and find_03.
            wchar_t number[4];
            std::swprintf(number, 4, L"%02d", i);
            const std::wstring key = std::wstring(family.name) + L"_" + number;
            m_registered[key] = BuiltInIcon(key);
        }
    }
    for (const wchar_t *key : kSingleKeys)
        m_registered[key] = BuiltInIcon(key);
}

CResourceManager::~CResourceManager() = default;

void CResourceManager::Init(IApplication *app)
{
    // Set before Reload, which takes the scale factor from the application and, if no look manager
    // was set, that one too.
    m_pApp = app;
    m_bInitialised = true;
    Reload();
    FollowStyle();
}

void CResourceManager::Reload()
{
    m_effective.clear();
    Build(m_registered);
}

void CResourceManager::ReloadAndNotify()
{
    Reload();
    // Icons handed out earlier do not change, so the signal comes after the rebuild and receivers
    // can fetch the new ones with GetIcon.
    sigIconsChanged();
}

void CResourceManager::SetLookManager(IAppLookManager *lookManager)
{
    m_pLookManager = lookManager;
    if (m_bInitialised)
        FollowStyle();
}

QIcon CResourceManager::GetIcon(const std::wstring &key)
{
    if (key.empty())
        return QIcon();
    const auto it = m_effective.find(key);
    // An unknown key gives a null icon, and so does every key before Init, while m_effective is
    // still empty.
    return it != m_effective.end() ? it->second : QIcon();
}

void CResourceManager::AddIcons(const std::map<std::wstring, QIcon> &icons)
{
    for (const auto &[key, icon] : icons)
        m_registered.emplace(key, icon);
    // Before Init only registered: Init builds every effective icon.
    if (m_bInitialised)
        Build(icons);
}

void CResourceManager::AddIcon(const std::wstring &key, const QIcon &icon)
{
    // Replaces what was registered under the key, a built-in icon included.
    m_registered[key] = icon;
    if (m_bInitialised)
        Build({{key, icon}});
}

IAppLookManager *CResourceManager::LookManager() const
{
    // A manager set explicitly wins over the main frame's; the result is null when there is
    // neither.
    if (m_pLookManager)
        return m_pLookManager;
    IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    return frame ? frame->GetAppLookManager() : nullptr;
}

QString CResourceManager::StyleIconFolder() const
{
    IAppLookManager *look = LookManager();
    const QString styleFolder = look ? look->GetStyleFolder() : QString();
    if (styleFolder.isEmpty())
        return QString();
    const QString folder = styleFolder + QStringLiteral("/icons");
    return QFileInfo(folder).isDir() ? folder + QLatin1Char('/') : QString();
}

QSize CResourceManager::TargetSize() const
{
    const double scale = m_pApp ? double(m_pApp->GetScaleFactor()) : 1.0;
    // The side is cut, not rounded: a scale of 1.5 gives 24, and 1.1 gives 17 from 17.6. The lower
    // bound keeps a tiny scale from giving an empty size.
    const int side = std::max(1, static_cast<int>(kBaseSize * scale));
    return QSize(side, side);
}

void CResourceManager::Build(const std::map<std::wstring, QIcon> &icons)
{
    const QString folder = StyleIconFolder();
    const QSize target = TargetSize();
    for (const auto &[key, registered] : icons) {
        const QString name = QString::fromStdWString(key);
        QString file;
        QString disabled;
        // The style's files are looked for now, as the style stands; read when first used.
        if (!folder.isEmpty()) {
            if (QFileInfo(folder + name + QStringLiteral(".ico")).isFile())
                file = folder + name + QStringLiteral(".ico");
            if (QFileInfo(folder + name + QStringLiteral("_disabled.ico")).isFile())
                disabled = folder + name + QStringLiteral("_disabled.ico");
        }
        // Everything is captured by value, because the maker may run long after Build has
        // returned. The file names and the size stay those of the moment of building.
        m_effective[key] = OnFirstUse([registered, file, disabled, target] {
            QIcon icon = file.isEmpty() ? registered : QIcon(file);
            // Exactly the target size, so that toolbars and menus line up at any scale.
            const QPixmap normal = icon.pixmap(target, QIcon::Normal, QIcon::Off);
            // QIcon::pixmap does not enlarge, so a 16 pixel picture asked for at 24 comes back as
            // 16 and is scaled here. A missing picture stays null.
            if (!normal.isNull() && normal.size() != target)
                icon.addPixmap(normal.scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation),
                               QIcon::Normal,
                               QIcon::Off);
            if (!disabled.isEmpty())
                icon.addFile(disabled, QSize(), QIcon::Disabled, QIcon::Off);
            return icon;
        });
    }

    QPixmap transparent(kBaseSize, kBaseSize);
    transparent.fill(Qt::transparent);
    // Set after the loop, so this icon stands even if another was registered under the same key.
    m_effective[kTransparentKey] = QIcon(transparent);
}

void CResourceManager::FollowStyle()
{
    // Dropped first, so that a replaced look manager no longer triggers a reload, even when there
    // is no new one to follow.
    m_styleConnection.disconnect();
    if (IAppLookManager *look = LookManager())
        m_styleConnection = look->sigStyleChanged.connect(
            [this](const IAppLookManager::SStyleParams &) { ReloadAndNotify(); });
}
