/*
 * Declares the contracts by which components register typed variables, lay them out on preference
 * pages and read the values back. The manager is the hub: it finds or adds variables and tabs, and
 * its convenience calls take the tab, default and caption in one go. A variable has an edit side
 * next to its current value, so a change can be held apart from the value in force; int arguments
 * on its getters and setters pick the side. A tab gathers variables, texts and custom controls
 * first and turns them into widgets when its page is created. Nearly everything is pure virtual,
 * so behaviour lives in the implementing classes.
 */
#pragma once
// Preferences: typed, named variables declared by components, shown on pages of the
// preferences dialog and stored in the settings store under "Variables".

#include "Interface/IColorSettings.h"
#include "Interface/Signals.h"
#include "Lib/Exceptions.h"

#include <QRect>

#include <string>
#include <vector>

// Declared at global scope because that is where Qt defines it; inside TE::SDK this would name a
// different, unrelated class.
class QWidget;

namespace TE {
namespace SDK {

class CPFControl;
class IPreferenceVariable;
class IPreferenceTab;
class IColorSettings;
// Used below through pointers alone, so a declaration is enough here; code that calls their
// members needs the full definition.
class IHelpSettings;
class IDlgPropertyCtrl;

// A colour pair: foreground and background as 0xRRGGBB; flag bit 1 marks the first
// colour transparent ("TR"), bit 2 the second.
struct SPrefColor
{
    // Single bits, so they combine: 1 | 2 = 3 marks both colours transparent. nFlags is a plain
    // int and takes the combined value without a cast.
    enum Flag : int { FirstTransparent = 1, SecondTransparent = 2 };
    // -1 lies outside 0x000000 to 0xFFFFFF, so an unset colour can be told from black, which is 0.
    int nFirst = -1;
    int nSecond = -1;
    // A fresh pair starts with its background transparent. Assigning nSecond does not clear the
    // bit; nFlags has to be changed as well.
    int nFlags = SecondTransparent;

    // Compares the raw fields, without regard to transparency: {0, -1, 2} and {0, 0xFFFFFF, 2}
    // differ although the second colour is marked transparent in both.
    bool operator==(const SPrefColor &o) const
    {
        return nFirst == o.nFirst && nSecond == o.nSecond && nFlags == o.nFlags;
    }
    // Defined through ==, so a new field has to be added to that comparison alone.
    bool operator!=(const SPrefColor &o) const { return !(*this == o); }
};

class IVarViewInfo
{
public:
    // SetControlKind takes a plain int, so the compiler does not reject a number outside this
    // list. The two check box kinds are separate values, 0 and 5; a test for one does not match
    // the other.
    enum ControlKind : int {
        CheckBox = 0,
        Edit = 1,
        ColorCombo = 2,
        FontCombo = 3,
        ListCombo = 4,
        CheckBox2 = 5
    };

    virtual ~IVarViewInfo() = default;
    virtual std::wstring GetCaption() = 0;
    virtual void SetCaption(const std::wstring &text, int captionAbove) = 0;
    virtual void SetControlKind(int kind) = 0;
    virtual void SetRect(const QRect &rect) = 0;
    virtual void SetAttribute(int attribute) = 0;
    virtual void SetFlag() = 0;
    // Both arguments are strings, so swapping them still compiles. AddFileVariable uses the same
    // order, extension before filter.
    virtual void SetBrowseInfo(const std::wstring &extension, const std::wstring &filter) = 0;
    virtual std::wstring GetBrowseText1() = 0;
    virtual std::wstring GetBrowseText2() = 0;
    virtual void SetValueList(const std::vector<std::wstring> &values, int noCheck) = 0;
};

class IPropInfo
{
public:
    virtual ~IPropInfo() = default;
    virtual std::wstring GetDescription() = 0;
    virtual void SetDescription(const std::wstring &text) = 0;
    virtual void SetFolderBrowse(int multiple) = 0;
    // The int here is a value, whereas in IVarViewInfo's call of the same name it is noCheck.
    virtual void SetValueList(const std::vector<std::wstring> &values, int value) = 0;
    virtual void SetText(const std::wstring &text) = 0;
    virtual void SetReadOnly() = 0;
    // Takes a short: a larger int is narrowed on the way in, so 40000 arrives as -25536 where
    // short has 16 bits.
    virtual void SetIntAttribute(short value) = 0;
    virtual void SetCheckBox() = 0;
    virtual void SetDigitsOnly() = 0;

    // Not virtual: an implementation overrides SetValueList and this name follows.
    void SetValues(const std::vector<std::wstring> &values, int value) { SetValueList(values, value); }
};

class IPreferenceVariable : public TE::Base::IBase
{
public:
    // There is no boolean type; AddCheckBoxVariable likewise takes its default as an int.
    enum Type : int { TypeNone = 0, TypeText = 1, TypeInt = 2, TypeColor = 3 };

    // Both signals pass the variable itself, so one handler can serve several variables and tell
    // them apart.
    Signal<void(IPreferenceVariable *)> sigValueChanged;
    Signal<void(IPreferenceVariable *)> sigEditValueChanged;

    // The trailing flags are positional: SetInt(5, 1) sets isDefault, while editOnly needs
    // SetInt(5, 0, 1). C++ takes default arguments from the static type of the call, so overrides
    // should repeat the same zeros.
    virtual void SetColor(const SPrefColor &colors, int isDefault = 0, int editOnly = 0) = 0;
    virtual void SetInt(int value, int isDefault = 0, int editOnly = 0) = 0;
    virtual void SetString(const std::wstring &text, int isDefault = 0, int editOnly = 0) = 0;
    virtual void SetUserData(int data) = 0;
    virtual int GetUserData() = 0;
    // With both flags left at 0 the current value is asked for; GetInt(1) asks for the edit value
    // and GetInt(0, 1) for the default.
    virtual std::wstring GetString(int fromEdit = 0, int fromDefault = 0) = 0;
    virtual int GetInt(int fromEdit = 0, int fromDefault = 0) = 0;
    virtual SPrefColor GetColor(int fromEdit = 0, int fromDefault = 0) = 0;
    virtual int GetType() = 0;
    virtual IVarViewInfo *GetViewInfo() = 0;
    virtual IPropInfo *GetPropInfo() = 0;
    virtual std::wstring GetName() = 0;
    virtual std::wstring ToRegString() = 0;
    // Counterpart of ToRegString: a change to the text form in one needs the matching change in
    // the other, or stored values no longer read back.
    virtual void FromRegString(const std::wstring &text, int keepCurrent) = 0;
    virtual void CurrentToDefault() = 0;
    virtual void DefaultToSaved() = 0;
    virtual void ResetToDefault() = 0;
    virtual void CurrentToSaved() = 0;
    virtual void SetRuntime(int runtime) = 0;
    virtual void SetCaseSensitive(int caseFlag) = 0;
    virtual void Release() = 0;
};

// Makes a custom widget for a page each time the page is built.
class IPFCustomControlCreator
{
public:
    // The destructor is protected, so outside code cannot delete a creator through this interface;
    // it is given up through this call.
    virtual void Release() = 0;
    // No parent is passed in. In Qt a widget without one becomes a window of its own when shown,
    // so placing it in the page falls to the caller.
    virtual QWidget *CreateControl() = 0;
    virtual void Reserved() {}

protected:
    virtual ~IPFCustomControlCreator() = default;
};

class IPreferenceTab
{
public:
    virtual std::wstring GetName() = 0;
    virtual int AddGroup(int horizontal, int parentGroup) = 0;
    // Three ints in a row, which the compiler cannot tell apart: stretch, group, position. AddText
    // differs and takes its position first.
    virtual void AddVariable(IPreferenceVariable *variable, int stretch, int group, int position) = 0;
    virtual void AddText(int position, const std::wstring &text) = 0;
    virtual void AddCustomControl(IPFCustomControlCreator *creator,
                                  int stretch,
                                  int group,
                                  int position) = 0;
    virtual void AddItem(const QRect &rect, const std::wstring &text, int value) = 0;
    // The vector is passed by non-const reference, so the implementation can hand widgets back
    // through it.
    virtual void CreatePage(QWidget *parent, std::vector<QWidget *> &controls) = 0;
    virtual void DestroyPage() = 0;
    virtual void RestoreDefaults() = 0;
    virtual void Cancel() = 0;
    virtual void Apply() = 0;
    virtual void StoreControls() = 0;
    virtual void Release() = 0;
    virtual void OnDialogOpened() = 0;

protected:
    // Protected, so holders of a tab pointer end its life through Release, not delete.
    virtual ~IPreferenceTab() = default;
};

using PropertyListSignal = Signal<void(IDlgPropertyCtrl *)>;
// What AddPropertyListControl hands back: raised with every grid the dialog makes.
using IDlgPropertyCtrlCreator = PropertyListSignal;

class IASManager
{
public:
    Signal<void()> sigSaved;

    virtual ~IASManager() = default;
    virtual IPreferenceVariable *FindVariable(const std::wstring &name) = 0;
    virtual IPreferenceVariable *AddVariable(const std::wstring &name) = 0;
    virtual IPreferenceVariable *CreateVariable(const std::wstring &name) = 0;
    // Identified by item and group instead of one name; item comes first, and both are strings, so
    // a swap goes unnoticed.
    virtual IPreferenceVariable *AddColorVariable(const std::wstring &item,
                                                  const std::wstring &group,
                                                  const SPrefColor &colors,
                                                  int userData) = 0;
    virtual IPreferenceTab *FindTab(const std::wstring &path) = 0;
    virtual IPreferenceTab *AddTab(const std::wstring &path) = 0;
    // Accepts a tab the caller implements itself, where AddTab makes one from a path. No path is
    // passed here; the tab names itself through GetName.
    virtual void AddCustomTab(IPreferenceTab *tab) = 0;
    virtual IHelpSettings *AddHelpSettings(const std::wstring &key,
                                           int kinds,
                                           const std::wstring &name) = 0;
    virtual IHelpSettings *FindHelpSettings(const std::wstring &key) = 0;
    // The last three arguments can be left off from the right only: to choose group 2, stretch has
    // to be written too, as in (name, tab, 1, caption, 0, 2), which leaves position at -1.
    virtual IPreferenceVariable *AddCheckBoxVariable(const std::wstring &name,
                                                     IPreferenceTab *tab,
                                                     int defaultValue,
                                                     const std::wstring &caption,
                                                     int stretch = 0,
                                                     int group = -1,
                                                     int position = -1) = 0;
    // Takes one colour as an int, not an SPrefColor pair as AddColorVariable does.
    virtual IPreferenceVariable *AddColorComboVariable(const std::wstring &name,
                                                       IPreferenceTab *tab,
                                                       int color,
                                                       const std::wstring &caption,
                                                       int stretch = 0,
                                                       int group = -1,
                                                       int position = -1) = 0;
    virtual IPreferenceVariable *AddIntVariable(const std::wstring &name,
                                                IPreferenceTab *tab,
                                                int defaultValue,
                                                const std::wstring &caption,
                                                int stretch = 0,
                                                int group = -1,
                                                int position = -1) = 0;
    // folderBrowse stands before stretch, so a 1 right after the caption means folderBrowse here
    // but stretch in AddIntVariable.
    virtual IPreferenceVariable *AddStringVariable(const std::wstring &name,
                                                   IPreferenceTab *tab,
                                                   const std::wstring &defaultText,
                                                   const std::wstring &caption,
                                                   int folderBrowse = 0,
                                                   int stretch = 0,
                                                   int group = -1,
                                                   int position = -1) = 0;
    virtual IPreferenceVariable *AddFileVariable(const std::wstring &name,
                                                 IPreferenceTab *tab,
                                                 const std::wstring &defaultText,
                                                 const std::wstring &caption,
                                                 const std::wstring &extension,
                                                 const std::wstring &filter,
                                                 int stretch = 0,
                                                 int group = -1,
                                                 int position = -1) = 0;
    // Takes the choices but no default value, and noCheck stands before stretch.
    virtual IPreferenceVariable *AddListVariable(const std::wstring &name,
                                                 IPreferenceTab *tab,
                                                 const std::vector<std::wstring> &values,
                                                 const std::wstring &caption,
                                                 int noCheck = 0,
                                                 int stretch = 0,
                                                 int group = -1,
                                                 int position = -1) = 0;
    // Returns a signal, not a grid: the caller connects to it and receives the grids through its
    // handler. CreatePropertyList returns a grid directly.
    virtual PropertyListSignal *AddPropertyListControl(IPreferenceTab *tab,
                                                       int stretch,
                                                       int group,
                                                       int position) = 0;
    virtual IDlgPropertyCtrl *CreatePropertyList() = 0;
    virtual std::vector<IPreferenceTab *> GetTabs() = 0;
    virtual void SaveAll() = 0;
    // Keeps its place between its neighbours: removing or moving a virtual shifts the table slots
    // after it, and plug-ins built against the earlier layout would call the wrong function.
    virtual void Reserved() {}
    virtual void WriteVariables() = 0;
    virtual IColorSettings *GetColorSettings() = 0;
    virtual int ShowDialog(const std::wstring &path) = 0;
    virtual void CloseDialog(int accept) = 0;

    // Other names callers use for the operations above.
    int ShowPage(const std::wstring &path) { return ShowDialog(path); }
    int ShowPreferences(const std::wstring &path) { return ShowDialog(path); }
    // Passes all seven arguments on, so the defaults written here apply, not those of
    // AddCheckBoxVariable; the two sets have to be kept equal.
    IPreferenceVariable *AddBoolVariable(const std::wstring &name,
                                         IPreferenceTab *tab,
                                         int defaultValue,
                                         const std::wstring &caption,
                                         int stretch = 0,
                                         int group = -1,
                                         int position = -1)
    {
        return AddCheckBoxVariable(name, tab, defaultValue, caption, stretch, group, position);
    }
    IPreferenceVariable *AddCheckVariable(const std::wstring &name,
                                          IPreferenceTab *tab,
                                          int defaultValue,
                                          const std::wstring &caption,
                                          int stretch = 0,
                                          int group = -1,
                                          int position = -1)
    {
        return AddCheckBoxVariable(name, tab, defaultValue, caption, stretch, group, position);
    }
    // Keeps the argument order of AddStringVariable, folderBrowse before stretch, so calls can be
    // switched between the two names unchanged.
    IPreferenceVariable *AddTextVariable(const std::wstring &name,
                                         IPreferenceTab *tab,
                                         const std::wstring &defaultText,
                                         const std::wstring &caption,
                                         int folderBrowse = 0,
                                         int stretch = 0,
                                         int group = -1,
                                         int position = -1)
    {
        return AddStringVariable(name, tab, defaultText, caption, folderBrowse, stretch, group, position);
    }
};

// A wide text read as an integer in the given base; 0 when it is not a number.
int WStringToInt(const std::wstring &text, int base = 10);

} // namespace SDK
} // namespace TE
