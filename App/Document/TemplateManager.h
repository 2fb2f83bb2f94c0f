#pragma once
// File templates: seeded templates, File > New from a template, and their editing.

#include "Interface/ITemplateManager.h"

namespace TE {
namespace SDK {
class IApplication;
class IMenu;
class IToolBar;
} // namespace SDK
} // namespace TE

class CTemplateManager : public TE::SDK::ITemplateManager
{
public:
    void Load(TE::SDK::IApplication *app);
    void FillFileNewMenu(TE::SDK::IMenu *menu);
    void AddToolbarCommands(TE::SDK::IToolBar *toolBar);

private:
    TE::SDK::IApplication *m_pApp = nullptr;
};
