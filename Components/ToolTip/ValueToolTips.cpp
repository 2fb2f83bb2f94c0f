/*
 * Finds a colour or a character reference at a point of the active view and paints it in a
 * tooltip. CheckPosition asks the parser's value finder and stores the answer in the handler,
 * together with the hot rectangle; the setters can fill in the value as well. The drawer reads it
 * from there through a plain pointer when the window asks for a size and when it paints, so the
 * handler has to be filled first and must outlive its drawer.
 */
#include "Components/ToolTip/ValueToolTips.h"

#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"
#include "Interface/IValueFinder.h"
#include "Interface/IViewEdit.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>
#include <QWidget>

using TE::Base::CTextPoint;

namespace {

// The value finder's answer at a point of the active view: the found range in the view's
// text area, or false when there is no value of the kind there.
TE::SyntaxParser::IValueFinder *FindValue(TE::SDK::IApplication *app, int x, int y, int kind,
                                          QRect &hot)
{
    TE::Editor::IViewEdit *edit = app ? app->GetActiveViewEdit() : nullptr;
    if (!edit)
        return nullptr;
    const CTextPoint position = edit->GetPosFromPoint(QPoint(x, y));
    auto parser = app->GetComponentAs<TE::SyntaxParser::IParserComponent>(L"IParserComponent");
    TE::SyntaxParser::IValueFinder *finder = parser ? parser->GetValueFinder() : nullptr;
    // An empty range at the point asks for the value around it. The finder holds the result
    // itself, so callers read it right after this call; on failure the hot rectangle is left
    // untouched.
    if (!finder || !finder->Find(position, position, kind))
        return nullptr;
    CTextPoint start;
    CTextPoint end;
    finder->GetFoundRange(start, end);
    hot = FoundRangeRect(edit, start, end);
    return finder;
}

} // namespace

QRect FoundRangeRect(TE::Editor::IViewEdit *edit, const CTextPoint &start, const CTextPoint &end)
{
    // Character rectangles come in widget coordinates; the hot rectangle is kept in the
    // text area's.
    const QPoint origin = edit->GetPositioning()->GetScroller()->TextToWidget(QPoint(0, 0));
    // With the text area starting at widget x 40, a start character at 100 and an end character at
    // 156 give a rectangle from 60 to 116.
    const QRect first = edit->GetCharRect(start).translated(-origin);
    const QRect second = edit->GetCharRect(end).translated(-origin);
    // A range over several lines can end at a smaller x than it starts, so the sides are ordered
    // by x, while top and bottom still come from start and end.
    const QRect &leftEnd = start.x <= end.x ? first : second;
    const QRect &rightEnd = start.x <= end.x ? second : first;
    int left = leftEnd.left();
    int right = rightEnd.left();
    if (left == right) {
        // The whole width; kept well inside int so that moving the rectangle to widget
        // coordinates cannot overflow.
        left = 0;
        right = QWIDGETSIZE_MAX;
    }
    QRect rect;
    rect.setCoords(left, first.top(), right, second.bottom());
    return rect;
}

// ---- colour

boost::shared_ptr<CColorTTHandler> CColorTTHandler::Create(TE::SDK::IToolTipManager *manager,
                                                           TE::SDK::IApplication *app)
{
    auto handler = boost::shared_ptr<CColorTTHandler>(new CColorTTHandler(app));
    // False keeps the handler out of the group that is asked while automatic tooltips are off.
    manager->AddHandler(handler, false);
    manager->SetDrawer(handler, new CColorTTDrawer(handler.get()));
    return handler;
}

CColorTTHandler::CColorTTHandler(TE::SDK::IApplication *app)
    : m_pApp(app)
{}

TE::Base::CTextPoint CColorTTHandler::GetTextPosition()
{
    throw TE::Base::CNotImplementedYetError(__LINE__, __FILE__);
}

// Copies the finder's answer only after a hit, so a miss leaves the previous colour and rectangle
// in place. An exception from the lookup counts as no tooltip here.
bool CColorTTHandler::CheckPosition(int x, int y)
{
    try {
        QRect hot;
        TE::SyntaxParser::IValueFinder *finder = FindValue(m_pApp, x, y, TE::SyntaxParser::IValueFinder::Colour, hot);
        if (!finder)
            return false;
        m_nColor = finder->GetColor();
        m_colorText = finder->GetColorText();
        m_hotRect = hot;
        return true;
    } catch (...) {
        return false;
    }
}

// 0x80FF0000 gives "#FF0000" and then "80" for the alpha, so "#FF000080"; 0x000000FF has alpha 0
// and gives "#0000FF". The zero padding keeps the leading digits.
QString CColorTTDrawer::HexText(uint32_t color)
{
    QString hex = QStringLiteral("#%1").arg(color & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
    const uint32_t alpha = color >> 24;
    if (alpha != 0)
        hex += QStringLiteral("%1").arg(alpha, 2, 16, QLatin1Char('0'));
    return hex.toUpper();
}

QSize CColorTTDrawer::GetSize(const QFont &font)
{
    const QFontMetrics metrics(font);
    // Six text lines high: Draw takes two of them and 4 pixels for the captions and leaves the
    // rest to the swatch.
    return QSize(metrics.horizontalAdvance(QStringLiteral("AAAAAAA0XFFFFFFAAAAAAA")), 6 * metrics.height());
}

void CColorTTDrawer::Draw(QPainter *painter, const QRect &area)
{
    const uint32_t color = m_pHandler->GetColor();
    const uint32_t alpha = color >> 24;
    // Alpha 0 means that none was written, so the sample is painted opaque instead of invisible.
    const int sampleAlpha = alpha != 0 ? int(alpha) : 255;
    const QString hex = HexText(color);
    const QColor solid(int((color >> 16) & 0xFF), int((color >> 8) & 0xFF), int(color & 0xFF));
    QColor translucent = solid;
    translucent.setAlpha(sampleAlpha);

    const int h = QFontMetrics(painter->font()).height();
    QRect swatch = area;
    // With a line height of 16 and an area 96 high, the captions take 2 * 16 + 4 = 36 and the
    // swatch gets 60.
    swatch.setHeight(area.height() - (2 * h + 4));
    swatch.setRight(area.left() + (area.right() - area.left()) / 2);
    painter->fillRect(swatch, solid);

    QRect sample = swatch;
    // Both halves share one pixel column, so no gap shows between them.
    sample.setLeft(swatch.right());
    sample.setRight(area.right());
    painter->fillRect(sample, Qt::white);
    QFont font = painter->font();
    font.setWeight(75);
    painter->setFont(font);
    // The words go on white before the colour is laid over them, so they show through as far as
    // the alpha allows. At 255 the colour covers them completely.
    painter->drawText(sample, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("LOREM\r\nIPSUM"));
    // Back to normal weight, or the captions below would be bold too.
    font.setWeight(50);
    painter->setFont(font);
    painter->fillRect(sample, translucent);

    painter->setBackgroundMode(Qt::TransparentMode);
    // The first caption is the normalised hex form, the second the colour as the finder reported
    // its text.
    const QRect band(area.left(), swatch.bottom() + 1, area.width(), h);
    painter->drawText(band, Qt::AlignCenter, hex);
    QRect written = area;
    written.setTop(band.bottom() + 1);
    painter->drawText(written, Qt::AlignHCenter | Qt::AlignTop, QString::fromStdWString(m_pHandler->GetColorText()));
}

// ---- special symbol

boost::shared_ptr<CSpecSymbolTTHandler> CSpecSymbolTTHandler::Create(TE::SDK::IToolTipManager *manager,
                                                                     TE::SDK::IApplication *app)
{
    auto handler = boost::shared_ptr<CSpecSymbolTTHandler>(new CSpecSymbolTTHandler(app));
    manager->AddHandler(handler, false);
    manager->SetDrawer(handler, new CSpecSymbolTTDrawer(handler.get()));
    return handler;
}

CSpecSymbolTTHandler::CSpecSymbolTTHandler(TE::SDK::IApplication *app)
    : m_pApp(app)
{}

TE::Base::CTextPoint CSpecSymbolTTHandler::GetTextPosition()
{
    throw TE::Base::CNotImplementedYetError(__LINE__, __FILE__);
}

// Works like the colour lookup, but stores the character's text, which the drawer later decodes as
// HTML.
bool CSpecSymbolTTHandler::CheckPosition(int x, int y)
{
    try {
        QRect hot;
        TE::SyntaxParser::IValueFinder *finder
            = FindValue(m_pApp, x, y, TE::SyntaxParser::IValueFinder::SpecialCharacter, hot);
        if (!finder)
            return false;
        m_text = finder->GetCharText();
        m_hotRect = hot;
        return true;
    } catch (...) {
        return false;
    }
}

// Prepares the glyph and its font as well as measuring them, so it has to run before Draw;
// CalcSize calls it before the window is shown.
QSize CSpecSymbolTTDrawer::GetSize(const QFont &font)
{
    QTextDocument scratch;
    // A scratch document decodes the reference, turning for example "&copy;" into the sign itself.
    scratch.setHtml(QString::fromStdWString(m_pHandler->GetText()));
    m_glyph = scratch.toPlainText().trimmed();
    // A blank character leaves nothing to paint. CalcSize takes the zero width as no drawer
    // content and measures only the text.
    if (m_glyph.isEmpty())
        return QSize(0, 0);
    m_glyphFont = font;
    m_glyphFont.setPointSize(32);
    m_glyphSize = QFontMetrics(m_glyphFont).size(0, m_glyph);
    // The extra room becomes an even margin, as Draw centres the glyph: one of 40x50 asks for
    // 120x100.
    return QSize(3 * m_glyphSize.width(), 2 * m_glyphSize.height());
}

void CSpecSymbolTTDrawer::Draw(QPainter *painter, const QRect &area)
{
    // Uses the enlarged font kept by GetSize; the painter's own font would give a glyph that does
    // not match the measured size.
    painter->setFont(m_glyphFont);
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->drawText(area, Qt::AlignCenter, m_glyph);
}
