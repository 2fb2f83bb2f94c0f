#pragma once
// The code editor component: buffers, views, the editing widget and the "&Edit" menu.

#include "Interface/SDKImpl.h"
#include "Interface/Signals.h"

#include <boost/signals2/connection.hpp>

namespace TE {
namespace SDK {
class IMenu;
}

namespace Editor {

class CEditor : public TE::SDK::CApplicationComponent
{
public:
    ~CEditor() override;
    void InitComponent(TE::SDK::IApplication *app) override;
    std::wstring GetComponentName() override { return L"IEditor"; }

private:
    // Creates "&Edit" after "&File" in both menu sets and fills it.
    void FillEditMenu(TE::SDK::IMenu *menu);

    boost::signals2::scoped_connection m_fillMenu;
};

} // namespace Editor
} // namespace TE
