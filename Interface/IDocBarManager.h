#pragma once
// Docking bars: created by components, placed around the documents area, saved and restored.

#include "Interface/Signals.h"

#include <string>

class QObject;
class QWidget;

namespace TE {
namespace SDK {

class IToolBar;
class IPropertyBar;

// One panel of the main window, shown as a tab of a docking group.
class IBar
{
public:
    // A context-menu request inside the bar, at global x, y; the bar shows no menu itself.
    Signal<void(int x, int y)> sigContextMenu;
    // The bar is being destroyed.
    Signal<void(IBar *bar)> sigDestroyed;

    // The bar's own toolbar, made on the first call and placed above the content; the
    // type gives its side (1 bottom, 2 right, 3 top, anything else left) and later calls
    // return the same toolbar.
    virtual IToolBar *GetToolBar(unsigned type) = 0;
    virtual void Show() = 0;
    virtual void SetUserData(int data) = 0;
    // State 0: closing the tab only hides the bar; any other state: closing destroys it.
    virtual int GetState() = 0;
    virtual void SetState(int state) = 0;
    virtual void Release() = 0;

protected:
    virtual ~IBar() = default;
};

class IDocBarManager
{
public:
    virtual ~IDocBarManager() = default;

    // Wraps the widget in a bar named by the untranslated name (its identity in the saved
    // layout: it must not contain ";" ":" "," "*") and places it. Type: 0 left, 1 bottom,
    // 2 right, 3 top, along the central area's edges. The last argument is not used.
    virtual IBar *CreateBar(const std::wstring &name, QWidget *content, unsigned type, int unused = 0) = 0;
    // The area code CreateBar recorded for the bar; 5 for an unknown object.
    virtual int GetBarArea(QObject *bar) = 0;
    // Gives the bar its tab back; a non-zero activate flag also pins its group open.
    virtual void ShowBar(IBar *bar, int unused, int activate) = 0;
    virtual void ShowPropertyBar() = 0;
    virtual IPropertyBar *GetPropertyBar() = 0;
};

} // namespace SDK
} // namespace TE
