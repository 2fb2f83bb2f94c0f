#pragma once
// The standard commands: file commands, recent files, windows menu and tools.

#include "Interface/IEncoding.h"
#include "Interface/SDKImpl.h"

#include <boost/signals2/connection.hpp>

#include <memory>

namespace TE {
namespace SDK {
class IMenu;
class IToolBar;
class IContextMenu;
class IPreferenceVariable;
} // namespace SDK
} // namespace TE

class CRecentFiles;
class CRecentProjects;
class CWindowsCtrl;

class CStdComponent : public TE::SDK::CApplicationComponent
{
public:
    CStdComponent();
    ~CStdComponent() override;
    void InitComponent(TE::SDK::IApplication *app) override;
    std::wstring GetComponentName() override { return L"CStdComponent"; }

    void FillMenu(TE::SDK::IMenu *menu);
    void FillDSMenu(TE::SDK::IMenu *menu);
    void FillToolBar(TE::SDK::IToolBar *toolBar);
    void FillMDIMenu(TE::SDK::IContextMenu *menu);
    void OnMaxRecentChanged();

    // The encoding dialog in its notice form: the number of the encoding the user picks
    // for bytes, the guess selected first.
    static int ChooseEncoding(TE::SDK::IApplication *app,
                              const TE::Encoding::IEnc::StringBuffer &bytes,
                              TE::Encoding::IEnc *guess);

private:
    TE::SDK::IPreferenceVariable *m_pMaxRecent = nullptr;
    std::vector<boost::signals2::scoped_connection> m_connections;
    std::unique_ptr<CRecentFiles> m_pRecentFiles;
    std::unique_ptr<CRecentProjects> m_pRecentProjects;
    std::unique_ptr<CWindowsCtrl> m_pWindows;
};
