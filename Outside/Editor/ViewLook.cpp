/*
 * Sends the editor settings to Scintilla as styles, indicators, margins and wrapping, handles
 * zoom, and measures text for the font metrics. Apply sends the settings in one go, styles first
 * because the line-number margin is measured with them, and signals at the end. The document's
 * colour slots arrive separately and are kept, since resetting the styles wipes them and they have
 * to be set again. Word wrap, the items width and the digit count are held here, while zoom is
 * read back from Scintilla.
 */
#include "Outside/Editor/ViewLook.h"

#include "Outside/Editor/Colouring.h"
#include "Outside/Editor/EditorIndicators.h"
#include "Outside/Editor/EditorSettings.h"
#include "Outside/Editor/SciCall.h"

#include <QColor>

#include <algorithm>

namespace TE {
namespace Editor {

using Base = QsciScintillaBase;

namespace {

constexpr int kNumbersMargin = 0;
constexpr int kItemsMargin = 1;
constexpr int kMinZoom = -10;
constexpr int kMaxZoom = 20;

// With kNoColor the indicator keeps the foreground it has, which suits indicators whose ranges
// bring their own colour.
void SetIndicator(QsciScintillaBase *view, int indicator, int style, std::uint32_t color, bool under, int flags = 0)
{
    Sci(view, Base::SCI_INDICSETSTYLE, indicator, style);
    if (color != kNoColor)
        Sci(view, Base::SCI_INDICSETFORE, indicator, ToSciColor(color));
    Sci(view, Base::SCI_INDICSETUNDER, indicator, under ? 1 : 0);
    Sci(view, Base::SCI_INDICSETFLAGS, indicator, flags);
}

} // namespace

// Both wrap fields start from the setting, so an Apply before any change of it finds nothing to
// take over.
CViewLook::CViewLook(QsciScintillaBase *view, CEditorSettings &settings)
    : m_pView(view)
    , m_settings(settings)
    , m_nWordWrap(settings.IsWordWrap())
    , m_nSettingsWrap(settings.IsWordWrap())
{}

void CViewLook::Apply()
{
    // A change of the editor setting reaches every view; a view's own choice stays otherwise.
    if (m_settings.IsWordWrap() != m_nSettingsWrap) {
        // A view wrapped through SetWordWrap while the setting is off stays wrapped at each Apply;
        // once the setting itself changes, its new value replaces the view's choice.
        m_nSettingsWrap = m_settings.IsWordWrap();
        m_nWordWrap = m_nSettingsWrap;
    }
    ApplyStyles();
    ApplyIndicators();
    Sci(m_pView, Base::SCI_SETTABWIDTH, m_settings.GetTabWidth());
    Sci(m_pView, Base::SCI_SETUSETABS, m_settings.IndentWithSpaces() ? 0 : 1);
    // An indent of 0 makes Scintilla use the tab width.
    Sci(m_pView, Base::SCI_SETINDENT, 0);
    Sci(m_pView, Base::SCI_SETWRAPMODE, m_nWordWrap ? Base::SC_WRAP_WORD : Base::SC_WRAP_NONE);
    Sci(m_pView, Base::SCI_SETMARGINTYPEN, kNumbersMargin, Base::SC_MARGIN_NUMBER);
    Sci(m_pView, Base::SCI_SETMARGINTYPEN, kItemsMargin, Base::SC_MARGIN_COLOUR);
    Sci(m_pView, Base::SCI_SETMARGINBACKN, kItemsMargin, ToSciColor(m_settings.GetColors().nBack));
    // An empty mask keeps marker symbols out of this margin.
    Sci(m_pView, Base::SCI_SETMARGINMASKN, kItemsMargin, 0);
    Sci(m_pView, Base::SCI_SETMARGINWIDTHN, kItemsMargin, m_nItemsWidth);
    for (int margin = kItemsMargin + 1; margin < int(Sci(m_pView, Base::SCI_GETMARGINS)); ++margin)
        Sci(m_pView, Base::SCI_SETMARGINWIDTHN, margin, 0);
    // The font may have changed while the digit count did not. No count is 0, so this forces a new
    // measurement.
    m_nNumberDigits = 0;
    UpdateNumbersWidth();
    sigChanged();
}

// The order matters: SCI_STYLECLEARALL copies the default style over the others, so the default is
// completed before it and the special styles are set after it.
void CViewLook::ApplyStyles()
{
    const SEditorColors &colors = m_settings.GetColors();
    const QFont font = m_settings.GetFont();
    const QByteArray family = font.family().toUtf8();
    SciS(m_pView, Base::SCI_STYLESETFONT, Base::STYLE_DEFAULT, family.constData());
    // Scintilla takes hundredths of a point: 10.5 becomes 1050.
    Sci(m_pView, Base::SCI_STYLESETSIZEFRACTIONAL, Base::STYLE_DEFAULT, long(font.pointSizeF() * 100));
    Sci(m_pView, Base::SCI_STYLESETFORE, Base::STYLE_DEFAULT, ToSciColor(colors.nText));
    Sci(m_pView, Base::SCI_STYLESETBACK, Base::STYLE_DEFAULT, ToSciColor(colors.nBack));
    Sci(m_pView, Base::SCI_STYLESETBOLD, Base::STYLE_DEFAULT, font.bold() ? 1 : 0);
    Sci(m_pView, Base::SCI_STYLESETITALIC, Base::STYLE_DEFAULT, font.italic() ? 1 : 0);
    Sci(m_pView, Base::SCI_STYLESETUNDERLINE, Base::STYLE_DEFAULT, font.underline() ? 1 : 0);
    Sci(m_pView, Base::SCI_STYLECLEARALL);
    // Styles 1..7: the font flags of painted text on top of the editor font.
    for (int style = 1; style <= (FontBold | FontItalic | FontUnderline); ++style) {
        // The flags only add to the font: if the editor font is bold, these styles are bold too.
        Sci(m_pView, Base::SCI_STYLESETBOLD, style, (style & FontBold) || font.bold() ? 1 : 0);
        Sci(m_pView, Base::SCI_STYLESETITALIC, style, (style & FontItalic) || font.italic() ? 1 : 0);
        Sci(m_pView, Base::SCI_STYLESETUNDERLINE, style, (style & FontUnderline) || font.underline() ? 1 : 0);
    }
    // SCI_STYLECLEARALL has just overwritten the styles of the slots.
    if (m_paintStyles) {
        for (int slot : m_paintStyles->Taken())
            ApplyPaintStyle(slot, m_paintStyles->Get(slot)->color);
    }
    Sci(m_pView, Base::SCI_STYLESETFORE, Base::STYLE_LINENUMBER, ToSciColor(colors.nLineNumbersText));
    Sci(m_pView, Base::SCI_STYLESETBACK, Base::STYLE_LINENUMBER, ToSciColor(colors.nLineNumbersBack));
    Sci(m_pView, Base::SCI_FOLDDISPLAYTEXTSETSTYLE, Base::SC_FOLDDISPLAYTEXT_BOXED);

    // kNoColor switches the caret line highlight off instead of being sent as a colour.
    const bool activeLine = colors.nActiveLineBack != kNoColor;
    Sci(m_pView, Base::SCI_SETCARETLINEVISIBLE, activeLine ? 1 : 0);
    if (activeLine)
        Sci(m_pView, Base::SCI_SETCARETLINEBACK, ToSciColor(colors.nActiveLineBack));
    const QColor back(QRgb(colors.nBack));
    // The caret colour is derived to contrast with the background: lightness below 0.5 gives
    // white, otherwise black.
    Sci(m_pView, Base::SCI_SETCARETFORE, back.lightnessF() < 0.5 ? ToSciColor(0xFFFFFF) : ToSciColor(0x000000));
}

// Sets a slot's style for each font combination, with the slot number above the font bits: with
// three font bits, slot 5 owns styles 40 to 47. Background, family and size stay as
// SCI_STYLECLEARALL left them.
void CViewLook::ApplyPaintStyle(int slot, std::uint32_t color)
{
    const QFont font = m_settings.GetFont();
    for (int flags = 0; flags <= CPaintStyles::kFontMask; ++flags) {
        const int style = (slot << CPaintStyles::kFontBits) | flags;
        Sci(m_pView, Base::SCI_STYLESETFORE, style, ToSciColor(color));
        Sci(m_pView, Base::SCI_STYLESETBOLD, style, (flags & FontBold) || font.bold() ? 1 : 0);
        Sci(m_pView,
            Base::SCI_STYLESETITALIC,
            style,
            (flags & FontItalic) || font.italic() ? 1 : 0);
        Sci(m_pView,
            Base::SCI_STYLESETUNDERLINE,
            style,
            (flags & FontUnderline) || font.underline() ? 1 : 0);
    }
}

void CViewLook::SetPaintStyles(std::shared_ptr<CPaintStyles> styles)
{
    // Disconnected first, so that slots taken in the previous document no longer restyle this
    // view. A null argument ends the following and leaves the styles as they are.
    m_paintConnection.disconnect();
    m_paintStyles = std::move(styles);
    if (!m_paintStyles)
        return;
    // The lambda holds this; the scoped connection is cut when the object goes, so it is not
    // called on a dead view.
    m_paintConnection = m_paintStyles->sigTaken.connect(
        [this](int slot, std::uint32_t color) { ApplyPaintStyle(slot, color); });
    // Slots taken before the connection was made are not signalled to this view, so they are set
    // here.
    for (int slot : m_paintStyles->Taken())
        ApplyPaintStyle(slot, m_paintStyles->Get(slot)->color);
}

void CViewLook::ApplyIndicators()
{
    const SEditorColors &colors = m_settings.GetColors();
    // With this flag the colour drawn is the value stored with each range, so one indicator can
    // show many colours.
    constexpr int valueFore = 1; // SC_INDICFLAG_VALUEFORE
    SetIndicator(m_pView, Indicator::TextColor, Base::INDIC_TEXTFORE, kNoColor, false, valueFore);
    SetIndicator(m_pView, Indicator::BackColor, Base::INDIC_FULLBOX, kNoColor, true, valueFore);
    // Scintilla draws full boxes translucent unless told otherwise; 255 makes fill and outline
    // solid. A solid box has to lie under the text, or it would cover it.
    Sci(m_pView, Base::SCI_INDICSETALPHA, Indicator::BackColor, 255);
    Sci(m_pView, Base::SCI_INDICSETOUTLINEALPHA, Indicator::BackColor, 255);
    // These mark ranges without drawing anything.
    for (int hidden : {Indicator::Style, Indicator::ViewCol, Indicator::ViewLine, Indicator::Linked, Indicator::PairFont})
        SetIndicator(m_pView, hidden, Base::INDIC_HIDDEN, kNoColor, false);
    SetIndicator(m_pView, Indicator::Strike, Base::INDIC_STRIKE, colors.nText, false);
    // The pair's colours come with each highlight as the indicators' values.
    SetIndicator(m_pView, Indicator::PairHighlight, Base::INDIC_FULLBOX, colors.nPairBack, true, valueFore);
    Sci(m_pView, Base::SCI_INDICSETOUTLINEALPHA, Indicator::PairHighlight, 255);
    SetIndicator(m_pView, Indicator::PairText, Base::INDIC_TEXTFORE, colors.nPairText, false, valueFore);
    Sci(m_pView, Base::SCI_INDICSETALPHA, Indicator::PairHighlight, 255);
    SetIndicator(m_pView, Indicator::InvalidCode, Base::INDIC_FULLBOX, colors.nInvalidBack, true);
    Sci(m_pView, Base::SCI_INDICSETALPHA, Indicator::InvalidCode, 255);
    SetIndicator(m_pView, Indicator::ErrorRange, Base::INDIC_SQUIGGLEPIXMAP, 0xFF0000, false);
    SetIndicator(m_pView, Indicator::FindMarker, Base::INDIC_ROUNDBOX, 0x4080FF, true);
}

void CViewLook::SetItemsWidth(int width)
{
    // Kept because Apply sets the margin from it again.
    m_nItemsWidth = width;
    Sci(m_pView, Base::SCI_SETMARGINWIDTHN, kItemsMargin, width);
}

void CViewLook::UpdateNumbersWidth()
{
    if (!m_settings.IsLineNumbers()) {
        // Makes the width be measured again when line numbers are switched back on.
        m_nNumberDigits = 0;
        Sci(m_pView, Base::SCI_SETMARGINWIDTHN, kNumbersMargin, 0);
        return;
    }
    const int lines = int(Sci(m_pView, Base::SCI_GETLINECOUNT));
    // At least three digits, plus one in the sample as spare room: 12 lines are measured as 9999,
    // 1000 lines as 99999.
    const int digits = std::max(3, int(QString::number(lines).size()));
    // Line count changes within the same number of digits cost no measuring. Code that changes the
    // font or the zoom must reset the count first, or the old width stays.
    if (digits == m_nNumberDigits)
        return;
    m_nNumberDigits = digits;
    const QByteArray sample = QByteArray(digits + 1, '9');
    const int width = int(SciS(m_pView, Base::SCI_TEXTWIDTH, Base::STYLE_LINENUMBER, sample.constData()));
    Sci(m_pView, Base::SCI_SETMARGINWIDTHN, kNumbersMargin, width);
}

QFont CViewLook::GetFont()
{
    QFont font = m_settings.GetFont();
    // Zoom counts in points, as in Scintilla. An 8 point font at zoom -10 would come to -2, so the
    // size stops at 1.
    font.setPointSizeF(std::max(1.0, font.pointSizeF() + GetZoom()));
    return font;
}

std::uint32_t CViewLook::GetBkColor()
{
    return m_settings.GetColors().nBack;
}

void CViewLook::Zoom(int step)
{
    // Only the sign of step counts: 3 zooms in by one, as 1 does. At a limit, or with step 0,
    // nothing changes and no signal is sent.
    const int zoom = std::clamp(GetZoom() + (step > 0 ? 1 : step < 0 ? -1 : 0), kMinZoom, kMaxZoom);
    if (zoom == GetZoom())
        return;
    Sci(m_pView, Base::SCI_SETZOOM, zoom);
    // Text widths follow the zoom, so the margin is measured again, after the new zoom is set.
    m_nNumberDigits = 0;
    UpdateNumbersWidth();
    sigChanged();
}

int CViewLook::GetZoom()
{
    return int(Sci(m_pView, Base::SCI_GETZOOM));
}

void CViewLook::SetWordWrap(int wrap)
{
    // m_nSettingsWrap is left alone, so Apply keeps this choice until the editor setting changes.
    m_nWordWrap = wrap ? 1 : 0;
    Sci(m_pView, Base::SCI_SETWRAPMODE, m_nWordWrap ? Base::SC_WRAP_WORD : Base::SC_WRAP_NONE);
    sigChanged();
}

int CViewLook::GetViewWidth()
{
    int left = int(Sci(m_pView, Base::SCI_GETMARGINLEFT));
    for (int margin = 0; margin < int(Sci(m_pView, Base::SCI_GETMARGINS)); ++margin)
        left += int(Sci(m_pView, Base::SCI_GETMARGINWIDTHN, margin));
    auto *widget = static_cast<QsciScintillaBase *>(m_pView);
    // Scintilla's margins lie inside the viewport, so they are taken off; margins wider than the
    // viewport give 0.
    return std::max(0, widget->viewport()->width() - left);
}

// The same measures as CViewLines::CharWidth and LineHeight, so layout and view line rectangles
// agree.
QSize CViewLook::GetCellSize()
{
    const int width = int(SciS(m_pView, Base::SCI_TEXTWIDTH, Base::STYLE_DEFAULT, "x"));
    const int height = int(Sci(m_pView, Base::SCI_TEXTHEIGHT, 0));
    return QSize(std::max(1, width), std::max(1, height));
}

QSize CViewLook::GetCharCellSize(char16_t ch, int x)
{
    const QSize cell = GetCellSize();
    if (ch == u'\t') {
        // A tab reaches to the next tab stop, so its width depends on x. With cells 8 wide and a
        // tab width of 4, stops are 32 apart: at x 40 the tab is 32 - 8 = 24 wide, at x 64 a full
        // 32.
        const int stop = std::max(1, cell.width() * m_settings.GetTabWidth());
        return QSize(stop - std::max(0, x) % stop, cell.height());
    }
    const QByteArray bytes = QString(QChar(ch)).toUtf8();
    return QSize(int(SciS(m_pView, Base::SCI_TEXTWIDTH, Base::STYLE_DEFAULT, bytes.constData())), cell.height());
}

// Matches the placeholder rectangle that CViewLines::Build makes: the same text and the same 4
// extra pixels.
QSize CViewLook::GetPlaceholderSize()
{
    const QSize cell = GetCellSize();
    return QSize(int(SciS(m_pView, Base::SCI_TEXTWIDTH, Base::STYLE_DEFAULT, "...")) + 4, cell.height());
}

} // namespace Editor
} // namespace TE
