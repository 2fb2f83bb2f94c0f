#pragma once
// The standard commands: file commands, recent files, windows menu and tools.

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

private:
    TE::SDK::IPreferenceVariable *m_pMaxRecent = nullptr;
    std::vector<boost::signals2::scoped_connection> m_connections;
    std::unique_ptr<CRecentFiles> m_pRecentFiles;
    std::unique_ptr<CRecentProjects> m_pRecentProjects;
};
