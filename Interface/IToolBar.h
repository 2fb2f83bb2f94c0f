/*
 * Lets components fill a toolbar: commands and widgets come back as a QAction, drop-down buttons
 * and submenus as a MenuItemPtr.
 */
#pragma once
// A toolbar that components add command buttons, drop-down buttons and widgets to.

#include "Interface/IMenu.h"

class QWidget;

namespace TE {
namespace SDK {

class IToolBar : public TE::Base::IBase
{
public:
    // Binds only to an ICommand pointer variable, not to nullptr or a derived-class pointer, and
    // lets an implementation change the caller's pointer.
    virtual QAction *AddCommand(ICommand *&command,
                                int position = -1,
                                int = 0,
                                int = 0,
                                int = 0,
                                int = 0,
                                int = 0) = 0;
    virtual void Reserved1(int, int) {}
    virtual QAction *AddWidget(QWidget *widget) = 0;
    virtual MenuItemPtr AddPopupCommand(ICommand *command, int position = -1) = 0;
    // Pure, unlike the other reserved methods, so a concrete toolbar must define it.
    virtual void Reserved2() = 0;
    virtual void AddSeparator(int position = -1) = 0;
    virtual MenuItemPtr GetSubMenu(const std::wstring &text) = 0;
    virtual void Reserved3(int, int, int, int, int) {}
    virtual void Reserved4(int, int) {}
    virtual void Reserved5() {}
    virtual void Show(int show, int = 0, int = 0) = 0;
    virtual std::wstring GetName() = 0;
    virtual void Repaint() = 0;
};

} // namespace SDK
} // namespace TE
