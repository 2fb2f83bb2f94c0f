#pragma once
// Icons by key: the current visual style's icon file when there is one, else the
// registered icon; sized for the screen's scale, with an optional disabled look.

#include "Interface/Signals.h"
#include "Lib/Exceptions.h"

#include <QIcon>

#include <map>
#include <string>

namespace TE {
namespace SDK {

class IResourceManager
{
public:
    Signal<void()> sigIconsChanged;
    int m_nValid = TE::Base::IBase::Alive;

    // A null icon for an empty or unknown key.
    virtual QIcon GetIcon(const std::wstring &key) = 0;
    virtual void AddIcons(const std::map<std::wstring, QIcon> &icons) = 0;
    virtual void AddIcon(const std::wstring &key, const QIcon &icon) = 0;

protected:
    virtual ~IResourceManager() { m_nValid = TE::Base::IBase::Dead; }
};

} // namespace SDK
} // namespace TE
