#pragma once
// The base of the property-form controls: a widget bound to a preference variable that a
// page applies, reverts and stores through one list. The caption label of a row and the
// factory that builds a variable's row of controls live here too.

#include "Lib/Exceptions.h"

#include <QLabel>

#include <boost/signals2/connection.hpp>

#include <vector>

class QFont;
class QWidget;

namespace TE {
namespace SDK {

class IPreferenceVariable;

class CPFControl
{
public:
    CPFControl() = default;
    CPFControl(const CPFControl &) = delete;
    CPFControl &operator=(const CPFControl &) = delete;
    virtual ~CPFControl();

    // Writes the control into the variable's current (and edit) value.
    virtual void ApplyToVariable() {}
    virtual void ShowCurrentValue() {}
    virtual void ShowEditValue() {}
    virtual void Repaint() {}
    virtual void Reserved() {}
    // Writes the control into the variable's edit value only.
    virtual void StoreEditValue() {}
    virtual void Release() { delete this; }

    // The same operations under the names the pages' callers use.
    void Apply() { ApplyToVariable(); }
    void Revert() { ShowCurrentValue(); }
    void ShowWorkingValue() { ShowEditValue(); }
    void Refresh() { Repaint(); }
    void StoreWorkingValue() { StoreEditValue(); }

    int m_nValid = TE::Base::IBase::Alive;

protected:
    // The connection ends with the control.
    void Track(const boost::signals2::connection &connection);
    // The variable's value event shows the current value, its edit-value event the edit
    // value, each only while the widget is visible.
    void FollowVariable(QWidget *widget, IPreferenceVariable *variable);

private:
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

// The caption of a row; takes part in the row's control list but edits nothing.
class CPFStatic : public QLabel, public CPFControl
{
    Q_OBJECT

public:
    CPFStatic();
};

// Builds the row of controls of a variable by the control kind of its view description
// and appends the caption and value controls (not the browse buttons) to the list. Null
// for a kind without a control.
QWidget *CreatePrefControl(QWidget *parent,
                           IPreferenceVariable *variable,
                           std::vector<CPFControl *> &controls);

// The font of the property-form controls made from now on.
void SetPFControlsFont(const QFont &font);
// Gives the widget the property-form font, when one was set.
void ApplyPFControlsFont(QWidget *widget);

} // namespace SDK
} // namespace TE
