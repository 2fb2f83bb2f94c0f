#pragma once
// Icons by key. Holds the registered icons (the built-in interface icons plus those
// that components register) and derives the effective ones from them: the current
// visual style's icon file when the style brings one, sized for the screen's scale,
// with the style's disabled look when it has one.

#include "Interface/IResourceManager.h"

#include <boost/signals2/connection.hpp>

#include <QSize>
#include <QString>

#include <map>
#include <string>

namespace TE {
namespace SDK {
class IApplication;
class IAppLookManager;
} // namespace SDK
} // namespace TE

class CResourceManager : public TE::SDK::IResourceManager
{
public:
    CResourceManager();
    ~CResourceManager() override;
    CResourceManager(const CResourceManager &) = delete;
    CResourceManager &operator=(const CResourceManager &) = delete;

    // Once, after the plug-ins are loaded: builds the effective icons and follows the
    // visual style from then on.
    void Init(TE::SDK::IApplication *app);
    void Reload();
    void ReloadAndNotify();
    // The look manager to follow instead of the main frame's one.
    void SetLookManager(TE::SDK::IAppLookManager *lookManager);

    QIcon GetIcon(const std::wstring &key) override;
    void AddIcons(const std::map<std::wstring, QIcon> &icons) override;
    void AddIcon(const std::wstring &key, const QIcon &icon) override;

private:
    TE::SDK::IAppLookManager *LookManager() const;
    QString StyleIconFolder() const;
    QSize TargetSize() const;
    void Build(const std::map<std::wstring, QIcon> &icons);
    void FollowStyle();

    TE::SDK::IApplication *m_pApp = nullptr;
    TE::SDK::IAppLookManager *m_pLookManager = nullptr;
    bool m_bInitialised = false;
    std::map<std::wstring, QIcon> m_registered;
    std::map<std::wstring, QIcon> m_effective;
    boost::signals2::scoped_connection m_styleConnection;
};
