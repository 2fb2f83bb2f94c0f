#pragma once
// Property grids: the Properties bar, grids in dialogs and grids on preference pages.
// A page is an ordered set of groups with the properties (preference variables) in each.

#include <string>
#include <vector>

class QWidget;

namespace TE {
namespace SDK {

class IPreferenceVariable;

class ITEPropertyPage
{
public:
    virtual void AddProperty(IPreferenceVariable *property, const std::wstring &group) = 0;
    virtual void Release() = 0;
    virtual std::vector<IPreferenceVariable *> GetProperties() = 0;
    // Exact, case-sensitive group name.
    virtual std::vector<IPreferenceVariable *> FindProperties(const std::wstring &group) = 0;
    virtual void Clear() = 0;

protected:
    virtual ~ITEPropertyPage() = default;
};

class IPropertyBar
{
public:
    // A new page owned by the caller.
    virtual ITEPropertyPage *CreatePage(const std::wstring &name) = 0;
    // Shows the page alone (null: only shows the bar) and brings the bar up.
    virtual void ShowPage(ITEPropertyPage *page) = 0;
    virtual void SetPage(ITEPropertyPage *page) = 0;
    virtual ITEPropertyPage *GetPage() = 0;
    virtual void Clear() = 0;
    virtual void Reserved(int, int, int) {}
    virtual void Release() = 0;

protected:
    virtual ~IPropertyBar() = default;
};

// A property grid inside a dialog.
class IDlgPropertyCtrl
{
public:
    virtual void Reserved() {}
    virtual void Clear() = 0;
    // flag: 0 rows edit the current values, non-zero the edit values.
    virtual ITEPropertyPage *CreatePage(const std::wstring &name, int flag) = 0;
    virtual ITEPropertyPage *GetPage() = 0;
    virtual void SetPage(ITEPropertyPage *page) = 0;
    virtual void Release() = 0;
    virtual QWidget *GetWidget() = 0;

protected:
    virtual ~IDlgPropertyCtrl() = default;
};

} // namespace SDK
} // namespace TE
