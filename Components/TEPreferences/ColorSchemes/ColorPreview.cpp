/*
 * Draws a group's sample text one character at a time, or a five-row mock editor when the current
 * group is "Editor", and turns clicks into the matching colour variable. AddGroup breaks sample
 * runs into heap items that stay in m_aGroups until the destructor. WalkItems is the one layout
 * routine: Relayout runs it to measure the minimum size and paintEvent runs it to draw, and both
 * refresh the rectangles that mousePressEvent tests. m_font and m_nFontFlags are shared by these
 * walks and carry over from one to the next.
 */
#include "Components/TEPreferences/ColorSchemes/ColorPreview.h"

#include "Interface/IPreferences.h"
#include "Lib/Exceptions.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace TE {
namespace SDK {

namespace {

const int kMargin = 10;
const int kPointSize = 11;
const int kWhite = 0xFFFFFF;
const wchar_t kBackground[] = L"Editor:Background";
const wchar_t kDefaultText[] = L"Editor:Default font color";
const wchar_t kLineNumbers[] = L"Editor:Line numbers";
const wchar_t kActiveLine[] = L"Editor:Active Line";
const wchar_t kEditorGroup[] = L"Editor";

QColor Rgb(int color)
{
    // Bits above the low 24 are dropped and alpha is forced to opaque, with red in the high byte:
    // 0x0000FF becomes 0xFF0000FF, a solid blue.
    return QColor(QRgb(0xFF000000u | (unsigned(color) & 0xFFFFFFu)));
}

void SetColors(QPainter &painter, int fore, int back)
{
    painter.setPen(Rgb(fore));
    painter.setBackground(Rgb(back));
    // Qt paints the background colour behind text only in opaque mode; without it the second
    // colour of an item would not show.
    painter.setBackgroundMode(Qt::OpaqueMode);
}

} // namespace

CColorPreview::CColorPreview(IASManager *manager)
    : m_pManager(manager)
    , m_separatorPen(QColor(QRgb(0xff007f7f)), 1, Qt::DotLine)
    , m_minSize(1, 1)
{}

CColorPreview::~CColorPreview()
{
    // The font callbacks capture this, so they are disconnected before the items are torn down.
    m_aConnections.clear();
    for (CPreviewGroup &group : m_aGroups) {
        for (CPreviewItem *item : group.aItems)
            delete item;
    }
}

void CColorPreview::LoadFont()
{
    // BuildGroup calls this once per added group. Dropping the old connections first keeps each
    // font edit from running UpdateFont several times.
    m_aConnections.clear();
    m_pFontName = m_pManager ? m_pManager->FindVariable(L"editor_fontname") : nullptr;
    // A null manager also ends here, which is why the next lookup can use m_pManager without a
    // test.
    if (!m_pFontName)
        throw TE::Base::CWorkError("m_pFontName", __LINE__, __FILE__);
    m_pFontSize = m_pManager->FindVariable(L"editor_fontsize");
    if (!m_pFontSize)
        throw TE::Base::CWorkError("m_pFontSize", __LINE__, __FILE__);
    for (IPreferenceVariable *variable : {m_pFontName, m_pFontSize})
        m_aConnections.emplace_back(
            variable->sigEditValueChanged.connect([this](IPreferenceVariable *) { UpdateFont(); }));
    UpdateFont();
}

void CColorPreview::UpdateFont()
{
    QFont font(m_pFontName ? QString::fromStdWString(m_pFontName->GetString(1)) : QString());
    font.setPointSize(kPointSize);
    // m_nFontFlags is a bit set: 1 bold, 2 italic, 4 underline. A value of 5 gives bold underlined
    // text.
    font.setWeight((m_nFontFlags & 1) ? QFont::Bold : QFont::Normal);
    font.setItalic((m_nFontFlags & 2) != 0);
    font.setUnderline((m_nFontFlags & 4) != 0);
    m_font = font;
}

void CColorPreview::AddGroup(const std::vector<CSampleRun> &runs, const std::wstring &group)
{
    m_aRuns = runs;
    // The new group becomes the current one, but nothing is measured yet. Its items have empty
    // rectangles until SetCurrentGroup, Refresh or a paint walks them.
    m_sCurrentGroup = group;
    BuildGroup();
}

void CColorPreview::BuildGroup()
{
    // Runs before any item is allocated, so when it throws for a missing font variable no group is
    // added and no item leaks.
    LoadFont();
    CPreviewGroup group;
    group.sName = m_sCurrentGroup;
    for (const CSampleRun &run : m_aRuns) {
        for (QChar c : QString::fromStdWString(run.sText)) {
            auto *item = new CPreviewItem;
            item->pColor = run.pColor;
            item->pFont = run.pFont;
            item->cChar = c;
            group.aItems.push_back(item);
        }
    }
    m_aGroups.push_back(std::move(group));
}

void CColorPreview::SetCurrentGroup(const std::wstring &group)
{
    m_sCurrentGroup = group;
    Relayout();
    update();
}

void CColorPreview::Refresh()
{
    Relayout();
    update();
}

std::vector<CPreviewItem *> CColorPreview::CurrentItems() const
{
    // Searches from the newest group back, so a group added again under the same name hides the
    // earlier one. The returned pointers remain owned by m_aGroups.
    for (auto it = m_aGroups.rbegin(); it != m_aGroups.rend(); ++it) {
        if (it->sName == m_sCurrentGroup)
            return it->aItems;
    }
    return {};
}

void CColorPreview::WalkItems(const std::function<void(const QFont &)> &fontChanged,
                              const std::function<void(CPreviewItem &)> &visit)
{
    int x = kMargin;
    int y = kMargin;
    QFontMetrics metrics(m_font);
    for (CPreviewItem *item : CurrentItems()) {
        // An item without a font variable keeps the flags in force at that point, so it causes no
        // font rebuild.
        const int flags = item->pFont ? item->pFont->GetInt(1) : m_nFontFlags;
        if (flags != m_nFontFlags) {
            m_nFontFlags = flags;
            UpdateFont();
            // The metrics belong to the old font and must be renewed before the width below is
            // taken, since bold text can be wider.
            metrics = QFontMetrics(m_font);
            if (fontChanged)
                fontChanged(m_font);
        }
        const int width = metrics.horizontalAdvance(item->cChar);
        item->rect = QRect(x, y, width, metrics.height());
        item->nFlags = m_nFontFlags;
        visit(*item);
        // The line feed has been given a rectangle and visited like other items; only then does
        // the row end. The step down is the height of the font in force at the line feed.
        if (item->cChar == QLatin1Char('\n')) {
            y += metrics.height();
            x = kMargin;
        } else {
            x += width;
        }
    }
}

void CColorPreview::Relayout()
{
    m_minSize = QSize(1, 1);
    if (m_sCurrentGroup != kEditorGroup) {
        WalkItems(nullptr, [this](CPreviewItem &item) {
            // QRect::right() and bottom() are the last pixels inside, hence the + 1. A character
            // at 10,10 that is 8 wide and 15 high has right 17 and bottom 24, and asks for 18 by
            // 25.
            m_minSize = m_minSize.expandedTo(QSize(item.rect.right() + 1, item.rect.bottom() + 1));
        });
    }
    setMinimumSize(m_minSize);
}

SPrefColor CColorPreview::EditColor(const wchar_t *name) const
{
    IPreferenceVariable *variable = m_pManager ? m_pManager->FindVariable(name) : nullptr;
    return variable ? variable->GetColor(1) : SPrefColor();
}

int CColorPreview::GetAreaBackground() const
{
    IPreferenceVariable *area = m_pManager ? m_pManager->FindVariable(m_sCurrentGroup + L":Area") : nullptr;
    // The group's own ":Area" colour counts only when it is declared and its second colour is not
    // transparent; otherwise the editor background is used, and white if that is missing too.
    if (!area || (area->GetColor(1).nFlags & SPrefColor::SecondTransparent))
        area = m_pManager ? m_pManager->FindVariable(kBackground) : nullptr;
    return area ? area->GetColor(1).nSecond : kWhite;
}

void CColorPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // WalkItems reports a font only when the flags change, so the painter must start with the font
    // left by the last walk.
    painter.setFont(m_font);
    const int area = GetAreaBackground();
    painter.fillRect(rect(), Rgb(area));
    if (m_sCurrentGroup == kEditorGroup) {
        PaintEditorPreview(painter, rect());
        return;
    }
    // A character whose item was never declared takes the editor's text colour.
    const SPrefColor undeclared = EditColor(kDefaultText);
    WalkItems([&painter](const QFont &font) { painter.setFont(font); },
              [&](CPreviewItem &item) {
                  const SPrefColor color = item.pColor ? item.pColor->GetColor(1) : undeclared;
                  const bool noFore = (color.nFlags & SPrefColor::FirstTransparent) || color.nFirst < 0;
                  const bool noBack = !item.pColor || (color.nFlags & SPrefColor::SecondTransparent);
                  // A transparent part is painted in the area colour. An item with first colour -1
                  // is thus written in the background's colour, and a transparent second colour
                  // blends into the filled widget.
                  SetColors(painter, noFore ? area : color.nFirst, noBack ? area : color.nSecond);
                  if (item.cChar != QLatin1Char('\n'))
                      painter.drawText(item.rect, Qt::TextDontClip, QString(item.cChar));
              });
}

void CColorPreview::PaintEditorPreview(QPainter &painter, const QRect &area)
{
    const SPrefColor back = EditColor(kBackground);
    const SPrefColor text = EditColor(kDefaultText);
    const SPrefColor numbers = EditColor(kLineNumbers);
    const SPrefColor active = EditColor(kActiveLine);
    const QFontMetrics metrics(m_font);
    const int h = metrics.height();

    painter.fillRect(area, Rgb(back.nSecond));
    SetColors(painter,
              numbers.nFirst,
              (numbers.nFlags & SPrefColor::SecondTransparent) ? back.nSecond : numbers.nSecond);
    for (int i = 1; i <= 5; ++i) {
        const QString number = QString::number(i);
        painter.drawText(QRect(kMargin, kMargin + (i - 1) * h, metrics.horizontalAdvance(number), h),
                         Qt::AlignLeft,
                         number);
    }
    const int w = metrics.horizontalAdvance(QLatin1Char('5'));
    // Stored while painting for mousePressEvent to test. With a digit 8 pixels wide the numbers'
    // zone starts at x 10 and is 13 wide, the separator stands at 23 and the text begins at 26.
    m_lineNumbersRect = QRect(kMargin, kMargin, w + 5, 5 * h);

    painter.save();
    painter.setPen(m_separatorPen);
    painter.drawLine(w + 15, kMargin, w + 15, height() - kMargin);
    painter.restore();

    const int x = w + 18;
    const QString sample = QStringLiteral("Some Text");
    auto drawRow = [&](int row) {
        painter.drawText(QRect(x, kMargin + row * h, metrics.horizontalAdvance(sample), h), Qt::AlignLeft, sample);
    };
    SetColors(painter, text.nFirst, back.nSecond);
    drawRow(0);
    drawRow(1);
    // Row 2 counts from zero, so this is the third row. The strip is filled before its text is
    // drawn, or the fill would cover the text.
    m_activeLineRect = QRect(x, kMargin + 2 * h, width(), h);
    painter.fillRect(m_activeLineRect, Rgb(active.nSecond));
    SetColors(painter, text.nFirst, active.nSecond);
    drawRow(2);
    SetColors(painter, text.nFirst, back.nSecond);
    drawRow(3);
    drawRow(4);
}

void CColorPreview::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint point = event->pos();
    if (m_sCurrentGroup == kEditorGroup) {
        // Both rectangles are empty until the mock editor has been painted once, and a click then
        // falls through to the background.
        const wchar_t *name = m_activeLineRect.contains(point)    ? kActiveLine
                              : m_lineNumbersRect.contains(point) ? kLineNumbers
                                                                  : kBackground;
        sigItemClicked(m_pManager ? m_pManager->FindVariable(name) : nullptr);
        return;
    }
    // The loop runs over a copy of the pointer list, so a handler that adds or switches groups
    // does not disturb it.
    for (CPreviewItem *item : CurrentItems()) {
        if (item->rect.contains(point))
            sigItemClicked(item->pColor);
    }
    QWidget::mousePressEvent(event);
}

} // namespace SDK
} // namespace TE
