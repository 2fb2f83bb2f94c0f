/*
 * Builds the row of widgets that edits one preference variable and provides the base that ties a
 * control to the variable's events. CreatePrefControl picks the widget by the control kind;
 * helpers add the caption, lay out the row and append the controls to the caller's list, caption
 * first. Each control then follows its variable through connections that end with it. The font is
 * shared by the whole process and is read when a control is constructed, so it has to be set
 * before the rows are built.
 */
#include "Controls/PFControl.h"

#include "Components/TEPreferences/PreferenceVariable.h"
#include "Controls/PFControls.h"
#include "Interface/IPreferences.h"

#include <QBoxLayout>
#include <QFont>
#include <QWidget>

#include <memory>

namespace TE {
namespace SDK {

namespace {

// Empty until the preferences dialog names the font of its pages.
std::unique_ptr<QFont> &PFFont()
{
    // A pointer rather than a plain QFont, so that "no font set" can be told from a default font.
    static std::unique_ptr<QFont> font;
    return font;
}

QString Caption(IPreferenceVariable *variable)
{
    return QString::fromStdWString(variable->GetViewInfo()->GetCaption());
}

CPFStatic *NewCaption(IPreferenceVariable *variable, std::vector<CPFControl *> &controls)
{
    auto *caption = new CPFStatic;
    controls.push_back(caption);
    caption->setText(Caption(variable));
    return caption;
}

// Kinds 2 to 4: the caption above the combo, without margins.
QWidget *ComboRow(CPFStatic *caption,
                  QComboBox *combo,
                  std::vector<CPFControl *> &controls,
                  CPFControl *control)
{
    auto *row = new QWidget;
    // The layout makes the row the parent of caption and combo, whatever parent they were created
    // with.
    auto *layout = new QVBoxLayout(row);
    layout->setMargin(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(combo);
    // combo and control are the same object seen through its two bases; the list needs the
    // CPFControl one.
    controls.push_back(control);
    // Settles style and font now instead of at the first show.
    combo->ensurePolished();
    return row;
}

QWidget *EditRow(QWidget *parent,
                 IPreferenceVariable *variable,
                 const CPrefViewInfo *info,
                 std::vector<CPFControl *> &controls)
{
    CPFStatic *caption = NewCaption(variable, controls);
    auto *row = new QWidget;
    auto *fields = new QHBoxLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    // With the caption above, the row's layout is a column holding the caption and the line of
    // fields; otherwise that line is itself the row's layout and begins with the caption.
    if (info && info->IsCaptionAbove()) {
        auto *column = new QVBoxLayout(row);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(caption);
        column->addLayout(fields);
    } else {
        row->setLayout(fields);
        fields->addWidget(caption);
    }

    // Integers return early here, so they get a spin box and no browse button even when the view
    // info asks for one.
    if (variable->GetType() == IPreferenceVariable::TypeInt) {
        auto *spin = new CPFEditSpin(variable, parent, QRect());
        fields->addWidget(spin, 1);
        controls.push_back(spin);
        return row;
    }
    auto *edit = new CPFEdit(variable, parent, QRect());
    // The stretch of 100 against 1 leaves nearly all the spare width to the text field. If both
    // browse flags are set, the folder button wins.
    fields->addWidget(edit, 100);
    controls.push_back(edit);
    if (info && info->IsFolderBrowse())
        fields->addWidget(new CEditFolderBrowseBtn(edit, variable, parent, QRect()), 1);
    else if (info && info->IsFileBrowse())
        fields->addWidget(new CEditFileBrowseBtn(edit, variable, parent, QRect()), 1);
    return row;
}

} // namespace

CPFControl::~CPFControl()
{
    m_nValid = TE::Base::IBase::Dead;
    // Dropping the scoped connections disconnects the lambdas that captured this control.
    m_aConnections.clear();
}

void CPFControl::Track(const boost::signals2::connection &connection)
{
    m_aConnections.emplace_back(connection);
}

// The widget must live as long as the control, since the lambdas keep both; the controls pass
// themselves. isVisible is also false while a parent page is hidden, so a control there misses the
// event and has to be told to show its value later.
void CPFControl::FollowVariable(QWidget *widget, IPreferenceVariable *variable)
{
    Track(variable->sigValueChanged.connect([this, widget](IPreferenceVariable *) {
        if (widget->isVisible())
            ShowCurrentValue();
    }));
    Track(variable->sigEditValueChanged.connect([this, widget](IPreferenceVariable *) {
        if (widget->isVisible())
            ShowEditValue();
    }));
}

CPFStatic::CPFStatic()
{
    ApplyPFControlsFont(this);
}

QWidget *CreatePrefControl(QWidget *parent,
                           IPreferenceVariable *variable,
                           std::vector<CPFControl *> &controls)
{
    if (!variable)
        return nullptr;
    const auto *info = dynamic_cast<const CPrefViewInfo *>(variable->GetViewInfo());
    // The check box case uses info unchecked, so -1, which stands for a variable without this kind
    // of view info, must not become a control kind.
    const int kind = info ? info->GetControlKind() : -1;
    switch (kind) {
    case IVarViewInfo::CheckBox:
    case IVarViewInfo::CheckBox2: {
        auto *box = new CPFCheckBox(variable, parent, info->GetRect());
        controls.push_back(box);
        return box;
    }
    case IVarViewInfo::Edit:
        return EditRow(parent, variable, info, controls);
    case IVarViewInfo::ColorCombo: {
        CPFStatic *caption = NewCaption(variable, controls);
        auto *combo = new CPFColorCombo(variable);
        return ComboRow(caption, combo, controls, combo);
    }
    case IVarViewInfo::FontCombo: {
        CPFStatic *caption = NewCaption(variable, controls);
        auto *combo = new CPFFontCombo(variable, parent, QRect());
        return ComboRow(caption, combo, controls, combo);
    }
    case IVarViewInfo::ListCombo: {
        CPFStatic *caption = NewCaption(variable, controls);
        auto *combo = new CPFCombo(variable, parent, QRect());
        return ComboRow(caption, combo, controls, combo);
    }
    default:
        return nullptr;
    }
}

void SetPFControlsFont(const QFont &font)
{
    PFFont() = std::make_unique<QFont>(font);
}

void ApplyPFControlsFont(QWidget *widget)
{
    if (widget && PFFont())
        widget->setFont(*PFFont());
}

} // namespace SDK
} // namespace TE
