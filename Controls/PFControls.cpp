/*
 * Implements the controls that edit a preference variable: check box, text field, spin box, list,
 * font and colour combos, and browse buttons. A variable has a current value and an edit value; in
 * the calls here a getter's first argument of 1 reads the edit value, and a setter's last argument
 * of 1 writes it. User changes go to the edit value, mostly at once through Qt's change signals,
 * and reach the current value through ApplyToVariable. Showing a value can fire those same
 * signals, so constructors connect them only after filling the widget.
 */
#include "Controls/PFControls.h"

#include "Components/TEPreferences/PreferenceVariable.h"
#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IResourceManager.h"
#include "Lib/Choosers.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <iterator>

namespace TE {
namespace SDK {

namespace {

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

std::wstring W(const QString &text)
{
    return text.toStdWString();
}

// A row's position is its combo index, so DefaultItem, TransparentItem, CustomItem and ChooseItem
// must agree with this order. The colour is read only for the named rows; the zeros of the other
// four are placeholders.
const struct
{
    const char *text;
    int color;
} kColorItems[] = {
    {"Default", 0},
    {"Black (0x000000)", 0x000000},
    {"White (0xFFFFFF)", 0xFFFFFF},
    {"Maroon (0x800000)", 0x800000},
    {"Dark green (0x008000)", 0x008000},
    {"Olive (0x808000)", 0x808000},
    {"Dark Blue (0x000080)", 0x000080},
    {"Purple (0x800080)", 0x800080},
    {"Aquamarine (0x008080)", 0x008080},
    {"Light Gray (0xA0A0A4)", 0xA0A0A4},
    {"Dark Gray (0x808080)", 0x808080},
    {"Red (0xFF0000)", 0xFF0000},
    {"Green (0x00FF00)", 0x00FF00},
    {"Yellow (0xFFFF00)", 0xFFFF00},
    {"Blue (0x0000FF)", 0x0000FF},
    {"Magenta (0xFF00FF)", 0xFF00FF},
    {"Cyan (0x00FFFF)", 0x00FFFF},
    {"Transparent", 0},
    {"Custom", 0},
    {"...", 0},
};
// The named colours fill rows 1 to 16; a colour added to the table moves the last bound and the
// special rows after it.
constexpr int kFirstNamed = 1;
constexpr int kLastNamed = 16;

QString Hex(int color)
{
    // The mask keeps a negative number from printing eight digits; 0xFF gives "0000FF". Callers
    // add the "0x" afterwards, so it is not turned to upper case.
    return QStringLiteral("%1").arg(uint(color) & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

QColor ToQColor(int color)
{
    // Red sits in the high byte: 0x800000 becomes (128, 0, 0).
    return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

// The swatch: 2 pixels inside the rectangle at top, bottom and left, square, framed black.
QRect PaintSwatch(QPainter &painter, const QRect &area, int color)
{
    // An area 18 high gives a square of 14, of which the inner 12 by 12 show the colour. Callers
    // use the returned rectangle to place their text.
    QRect swatch = area.adjusted(2, 2, 0, -2);
    swatch.setWidth(swatch.height());
    painter.fillRect(swatch, Qt::black);
    painter.fillRect(swatch.adjusted(1, 1, -1, -1), ToQColor(color));
    return swatch;
}

} // namespace

QWidget *DialogParent()
{
    IApplication *app = GetApplication();
    IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    // Null when the application or its main frame is absent; the choosers then get no parent.
    return frame ? frame->GetMainWindow() : nullptr;
}

// ---------------------------------------------------------------------------------------

CPFCheckBox::CPFCheckBox(IPreferenceVariable *variable, QWidget *parent, const QRect &rect)
    : QCheckBox(parent)
    , m_pVariable(variable)
{
    Q_UNUSED(rect)
    ApplyPFControlsFont(this);
    setText(Q(variable->GetViewInfo()->GetCaption()));
    // The constructor does not load a value: the box stays unchecked until one of the Show methods
    // runs.
    FollowVariable(this, variable);
    connect(this, &QCheckBox::stateChanged, this, &CPFCheckBox::OnStateChanged);
}

void CPFCheckBox::ApplyToVariable()
{
    m_pVariable->SetInt(isChecked() ? 1 : 0, 0, 0);
}

void CPFCheckBox::ShowCurrentValue()
{
    // When this changes the state, Qt emits stateChanged and OnStateChanged writes the shown value
    // into the edit value too. Reverting to the current value therefore also resets the edit
    // value.
    setCheckState(m_pVariable->GetInt(0, 0) != 0 ? Qt::Checked : Qt::Unchecked);
}

void CPFCheckBox::ShowEditValue()
{
    // Storing the edit value can bring the control back here through the variable's event; the
    // round ends because Qt emits stateChanged only for a real change.
    setCheckState(m_pVariable->GetInt(1, 0) != 0 ? Qt::Checked : Qt::Unchecked);
}

void CPFCheckBox::StoreEditValue()
{
    OnStateChanged(checkState());
}

void CPFCheckBox::OnStateChanged(int state)
{
    // Only the edit value is written; a partially checked box would count as 0.
    m_pVariable->SetInt(state == Qt::Checked ? 1 : 0, 0, 1);
}

// ---------------------------------------------------------------------------------------

CPFEdit::CPFEdit(IPreferenceVariable *variable, QWidget *parent, const QRect &rect)
    : QLineEdit(parent)
    , m_pVariable(variable)
{
    Q_UNUSED(rect)
    ApplyPFControlsFont(this);
    // No text signal is connected, so typed text reaches the variable only through StoreEditValue
    // or ApplyToVariable. Until then, an edit-value event replaces it while the field is visible.
    FollowVariable(this, variable);
}

void CPFEdit::ApplyToVariable()
{
    m_pVariable->SetString(W(text()), 0, 0);
}

void CPFEdit::ShowCurrentValue()
{
    setText(Q(m_pVariable->GetString(0, 0)));
}

void CPFEdit::ShowEditValue()
{
    setText(Q(m_pVariable->GetString(1, 0)));
}

void CPFEdit::StoreEditValue()
{
    m_pVariable->SetString(W(text()), 0, 1);
}

// ---------------------------------------------------------------------------------------

CPFEditSpin::CPFEditSpin(IPreferenceVariable *variable, QWidget *parent, const QRect &rect)
    : QSpinBox(parent)
    , m_pVariable(variable)
{
    Q_UNUSED(rect)
    ApplyPFControlsFont(this);
    // Any stored number can be shown: a narrower range would change a value merely by
    // showing it.
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    FollowVariable(this, variable);
    connect(
        this, QOverload<int>::of(&QSpinBox::valueChanged), this, &CPFEditSpin::OnSpinValueChanged);
}

void CPFEditSpin::ApplyToVariable()
{
    m_pVariable->SetInt(value(), 0, 0);
}

void CPFEditSpin::ShowCurrentValue()
{
    // As with the check box, a changed number is also stored as the edit value by the valueChanged
    // handler.
    setValue(m_pVariable->GetInt(0, 0));
}

void CPFEditSpin::ShowEditValue()
{
    setValue(m_pVariable->GetInt(1, 0));
}

void CPFEditSpin::StoreEditValue()
{
    OnSpinValueChanged(value());
}

void CPFEditSpin::OnSpinValueChanged(int value)
{
    // With Qt's default keyboard tracking this runs while the user types: entering 123 stores 1,
    // 12 and 123 in turn.
    m_pVariable->SetInt(value, 0, 1);
}

// ---------------------------------------------------------------------------------------

CPFCombo::CPFCombo(IPreferenceVariable *variable, QWidget *parent, const QRect &rect)
    : QComboBox(parent)
    , m_pVariable(variable)
{
    ApplyPFControlsFont(this);
    setEditable(false);
    setItemDelegate(new QStyledItemDelegate(this));
    if (const auto *info = dynamic_cast<const CPrefViewInfo *>(variable->GetViewInfo())) {
        for (const std::wstring &value : info->GetValueList())
            addItem(Q(value));
    }
    if (!rect.isEmpty())
        setGeometry(rect);
    // FollowVariable is not used because the edit-value event below needs an exact match, while
    // ShowEditValue ignores case and can fall back to the default.
    Track(variable->sigValueChanged.connect([this](IPreferenceVariable *) {
        if (isVisible())
            ShowCurrentValue();
    }));
    // A change of the edit value selects the item of exactly that text.
    Track(variable->sigEditValueChanged.connect([this](IPreferenceVariable *) {
        if (isVisible())
            setCurrentText(Q(m_pVariable->GetString(1, 0)));
    }));
    // Connected after the items are added: the first item added to an empty combo becomes current,
    // and the handler would store it as the edit value.
    connect(this,
            QOverload<int>::of(&QComboBox::currentIndexChanged),
            this,
            &CPFCombo::OnCurrSelChanged);
}

void CPFCombo::ApplyToVariable()
{
    m_pVariable->SetString(W(currentText()), 0, 0);
}

void CPFCombo::ShowCurrentValue()
{
    // On a combo that is not editable, a text missing from the list leaves the selection as it
    // was.
    setCurrentText(Q(m_pVariable->GetString(0, 0)));
}

bool CPFCombo::SelectText(const QString &text)
{
    // MatchFixedString without the case flag ignores case, so a stored "utf-8" finds an item
    // "UTF-8".
    const int index = findData(text, Qt::DisplayRole, Qt::MatchFixedString);
    if (index < 0)
        return false;
    setCurrentIndex(index);
    return true;
}

void CPFCombo::ShowEditValue()
{
    // An edit value that is not in the list falls back to the variable's default; if that is
    // missing too, the selection stays.
    if (!SelectText(Q(m_pVariable->GetString(1, 0))))
        SelectText(Q(m_pVariable->GetString(0, 1)));
}

void CPFCombo::StoreEditValue()
{
    m_pVariable->SetString(W(currentText()), 0, 1);
}

void CPFCombo::OnCurrSelChanged(int index)
{
    Q_UNUSED(index)
    StoreEditValue();
}

void CPFCombo::keyPressEvent(QKeyEvent *event)
{
    // The base class moves the selection first, so the text stored next is the new one. It is
    // stored even when the key changed nothing.
    QComboBox::keyPressEvent(event);
    StoreEditValue();
}

// ---------------------------------------------------------------------------------------

CPFFontCombo::CPFFontCombo(IPreferenceVariable *variable, QWidget *parent, const QRect &rect)
    : QComboBox(parent)
    , m_pVariable(variable)
{
    ApplyPFControlsFont(this);
    // Fixed-pitch families first: the ones a code editor wants.
    const QFontDatabase fonts;
    QStringList fixed;
    // Both lists keep the database's order, so each group stays sorted as Qt delivers it.
    QStringList others;
    for (const QString &family : fonts.families())
        (fonts.isFixedPitch(family) ? fixed : others) << family;
    addItems(fixed + others);
    if (!rect.isEmpty())
        setGeometry(rect);
    // Runs before the index signal is connected, so showing the current value here does not write
    // the edit value.
    ShowValue(Q(variable->GetString(0, 0)));
    // Both events show the edit value, and do so even while the combo is hidden, unlike controls
    // that use FollowVariable.
    Track(variable->sigValueChanged.connect([this](IPreferenceVariable *) { ShowEditValue(); }));
    Track(
        variable->sigEditValueChanged.connect([this](IPreferenceVariable *) { ShowEditValue(); }));
    connect(this,
            QOverload<int>::of(&QComboBox::currentIndexChanged),
            this,
            &CPFFontCombo::OnCurrSelChanged);
}

void CPFFontCombo::ApplyToVariable()
{
    m_pVariable->SetString(W(currentText()), 0, 0);
}

void CPFFontCombo::ShowValue(const QString &family)
{
    // A family the system does not list (an alias such as "Monospace") stays choosable.
    if (!family.isEmpty() && findText(family) < 0) {
        // Inserting at the top shifts the current index, say from 3 to 4, and the resulting signal
        // would store the old family as the edit value. The blocker ends with this block, so the
        // selection below does signal.
        const QSignalBlocker blocked(this);
        insertItem(0, family);
    }
    setCurrentText(family);
}

void CPFFontCombo::ShowCurrentValue()
{
    ShowValue(Q(m_pVariable->GetString(0, 0)));
}

void CPFFontCombo::ShowEditValue()
{
    ShowValue(Q(m_pVariable->GetString(1, 0)));
}

void CPFFontCombo::StoreEditValue()
{
    m_pVariable->SetString(W(currentText()), 0, 1);
}

void CPFFontCombo::OnCurrSelChanged(int index)
{
    Q_UNUSED(index)
    StoreEditValue();
}

// ---------------------------------------------------------------------------------------

CPFColorCombo::CPFColorCombo(IPreferenceVariable *variable)
    : m_pVariable(variable)
{
    ApplyPFControlsFont(this);
    // The delegate asks the combo for colours and texts, so the open list and the closed field
    // agree.
    setItemDelegate(new CPFColorComboDelegate(this));
    for (const auto &item : kColorItems)
        addItem(QString::fromLatin1(item.text));
    for (int index = kFirstNamed; index <= kLastNamed; ++index)
        m_mapNamed[index] = kColorItems[index].color;
    // Connected last, so that filling the list neither stores a colour nor reports a change.
    connect(this,
            QOverload<int>::of(&QComboBox::currentIndexChanged),
            this,
            &CPFColorCombo::OnCurrSelChanged);
}

// Chooses which half of the colour pair this combo edits: nFirst when foreground is not zero,
// otherwise nSecond. Nothing is redrawn, so call ShowEditValue afterwards. A null variable is
// accepted; storing and applying then do nothing.
void CPFColorCombo::SetVariable(IPreferenceVariable *variable, int foreground)
{
    m_pVariable = variable;
    m_nForeground = foreground;
}

int CPFColorCombo::DefaultColor() const
{
    if (!m_pVariable)
        return 0xFFFFFF;
    // The second argument of 1 asks for the variable's default colours.
    const SPrefColor colors = m_pVariable->GetColor(0, 1);
    return m_nForeground ? colors.nFirst : colors.nSecond;
}

int CPFColorCombo::ColorOfIndex(int index) const
{
    // The marker returned for the transparent row is no colour; WithSelection must test for it
    // before storing. An index in none of these groups gives white.
    if (index == DefaultItem)
        return DefaultColor();
    if (index == TransparentItem)
        return TransparentMarker;
    if (index == CustomItem)
        return m_nCustom;
    const auto named = m_mapNamed.find(index);
    return named != m_mapNamed.end() ? named->second : 0xFFFFFF;
}

int CPFColorCombo::IndexOfColor(int color)
{
    if (color == TransparentMarker)
        return TransparentItem;
    // The default is tested before the named colours: if it is black, 0x000000 selects "Default"
    // and not "Black".
    if (color == DefaultColor())
        return DefaultItem;
    for (const auto &named : m_mapNamed) {
        if (named.second == color)
            return named.first;
    }
    // A colour that matches no row, such as 0x123456, is remembered here, because ColorOfIndex and
    // GetItemText read it back for the "Custom" row.
    m_nCustom = color;
    return CustomItem;
}

QString CPFColorCombo::GetItemText(int index) const
{
    if (index == DefaultItem)
        return QStringLiteral("Default (0x%1)").arg(Hex(DefaultColor()));
    if (index == CustomItem)
        return QStringLiteral("Custom (0x%1)").arg(Hex(m_nCustom));
    return itemText(index);
}

void CPFColorCombo::ShowEditValue()
{
    if (!m_pVariable)
        return;
    const SPrefColor colors = m_pVariable->GetColor(1, 0);
    // Each half has its own transparency flag; when it is set, the stored colour number is
    // ignored.
    const int bit = m_nForeground ? SPrefColor::FirstTransparent : SPrefColor::SecondTransparent;
    const int half = m_nForeground ? colors.nFirst : colors.nSecond;
    setCurrentIndex(IndexOfColor((colors.nFlags & bit) ? int(TransparentMarker) : half));
    // Going from one custom colour to another leaves the index unchanged, so Qt would not repaint
    // by itself.
    update();
}

// Starts from the stored pair and changes only this combo's half and flag, so a second combo on
// the other half keeps its choice. Callers must have checked the variable for null and pass the
// value they will write back to: 1 for edit, 0 for current.
SPrefColor CPFColorCombo::WithSelection(int fromEdit) const
{
    SPrefColor colors = m_pVariable->GetColor(fromEdit, 0);
    const int color = ColorOfIndex(currentIndex());
    const int bit = m_nForeground ? SPrefColor::FirstTransparent : SPrefColor::SecondTransparent;
    int &half = m_nForeground ? colors.nFirst : colors.nSecond;
    if (color == TransparentMarker) {
        // The colour number stays as it was; only the flag marks the half as transparent.
        colors.nFlags |= bit;
    } else {
        // "Default" stores the default's present number, not a link to it.
        half = color;
        colors.nFlags &= ~bit;
    }
    return colors;
}

void CPFColorCombo::StoreEditValue()
{
    if (m_pVariable)
        m_pVariable->SetColor(WithSelection(1), 0, 1);
}

void CPFColorCombo::ApplyToVariable()
{
    if (m_pVariable)
        m_pVariable->SetColor(WithSelection(0), 0, 0);
}

void CPFColorCombo::OnCurrSelChanged(int index)
{
    if (index == ChooseItem) {
        const QColor chosen
            = TE::Base::ChooseColor(this, Qt::white, QStringLiteral("Select Color"));
        if (!chosen.isValid()) {
            // Back to the edit value's colour; that selection stores it and reports once.
            ShowEditValue();
            return;
        }
        // Red 0x12, green 0x34 and blue 0x56 pack to 0x123456. This must precede the selection
        // below, whose handler reads the custom colour.
        m_nCustom = (chosen.red() << 16) | (chosen.green() << 8) | chosen.blue();
        // The handler runs for "Custom", which stores the colour and reports the change.
        setCurrentIndex(CustomItem);
        return;
    }
    // Stored before the signal, so a listener that reads the edit value sees the new colour.
    StoreEditValue();
    sigColorChanged();
}

void CPFColorCombo::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws just the frame and arrow; swatch and text are painted by hand below.
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field
        = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const QRect swatch = PaintSwatch(painter, field, ColorOfIndex(currentIndex()));
    QRect textArea = field;
    // right() is the last pixel inside the swatch, so + 1 is the first free one and 4 more are the
    // gap. A field at x 0 and 18 high has its swatch at 2 to 15 and its text at 20.
    textArea.setLeft(swatch.right() + 1 + 4);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, GetItemText(currentIndex()));
}

CPFColorComboDelegate::CPFColorComboDelegate(CPFColorCombo *combo)
    : QStyledItemDelegate(combo)
    , m_pCombo(combo)
{}

void CPFColorComboDelegate::paint(QPainter *painter,
                                  const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    // The view hands the same painter to the next row, so the pen set here must be undone at the
    // end.
    painter->save();
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(option.rect, option.palette.highlight());
        painter->setPen(option.palette.color(QPalette::HighlightedText));
    } else {
        painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QBrush>());
        painter->setPen(option.palette.color(QPalette::Text));
    }
    const int row = index.row();
    QRect textArea = option.rect;
    // The "..." row opens the colour dialog and has no colour of its own, so its text starts at
    // the row's left edge.
    if (index.data(Qt::DisplayRole).toString() != QLatin1String("...")) {
        const QPen pen = painter->pen();
        const QRect swatch = PaintSwatch(*painter, option.rect, m_pCombo->ColorOfIndex(row));
        painter->setPen(pen);
        textArea.setLeft(swatch.right() + 1 + 2);
    }
    // The text comes from the combo and not from the model, because the "Default" and "Custom"
    // rows show their present colour number.
    painter->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, m_pCombo->GetItemText(row));
    painter->restore();
}

// At least 18 pixels high, which leaves room for a swatch of 14, and slightly narrower than the
// combo.
QSize CPFColorComboDelegate::sizeHint(const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    Q_UNUSED(index)
    return QSize(m_pCombo->width() - 2, std::max(option.fontMetrics.height(), 18));
}

// ---------------------------------------------------------------------------------------

CEditBrowseBtn::CEditBrowseBtn(CPFEdit *edit,
                               IPreferenceVariable *variable,
                               QWidget *parent,
                               const QRect &rect)
    : QPushButton(parent)
    , m_pEdit(edit)
    , m_pVariable(variable)
{
    Q_UNUSED(rect)
    IApplication *app = GetApplication();
    // Without an application or resource manager the button still works, only without an icon.
    if (IResourceManager *resources = app ? app->GetResourceManager() : nullptr)
        setIcon(resources->GetIcon(L"explorericons_03"));
    connect(this, &QPushButton::clicked, this, &CEditBrowseBtn::OnCliked);
}

QSize CEditBrowseBtn::sizeHint() const
{
    const QSize hint = QPushButton::sizeHint();
    // Square, with the normal button height as its side.
    return QSize(hint.height(), hint.height());
}

void CEditBrowseBtn::OnCliked(bool checked)
{
    Q_UNUSED(checked)
    const QString chosen = Choose();
    // An empty result means nothing was chosen and leaves the variable alone. The field is
    // reloaded from the edit value either way, so text typed but not yet stored is replaced.
    if (!chosen.isEmpty())
        m_pVariable->SetString(W(chosen), 0, 1);
    m_pEdit->ShowEditValue();
}

QString CEditFileBrowseBtn::Choose()
{
    return TE::Base::ChooseOpenFile(DialogParent(),
                                    QStringLiteral("File"),
                                    QString(),
                                    Q(m_pVariable->GetViewInfo()->GetBrowseText2()));
}

QString CEditFolderBrowseBtn::Choose()
{
    // Passes on the path held in the edit value, not text still unsaved in the field.
    return TE::Base::ChooseFolder(
        DialogParent(), QStringLiteral("Folder"), Q(m_pVariable->GetString(1, 0)));
}

} // namespace SDK
} // namespace TE
