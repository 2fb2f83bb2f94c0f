/*
 * Lays out one document line as view lines, each a list of characters with rectangles plus zones
 * that map them back to document columns. Fill reads the text and walks its columns, and Char
 * decides for each one whether it joins the previous view line, becomes a placeholder, is dropped
 * as hidden or is added at the current x. Close then ends the zones of each line. The members hold
 * the state of the current Fill call and are reset at its start, so calls on one filler must not
 * overlap.
 */
#include "App/View/CodeColapsing/CodeColapsingFiller.h"

#include "App/View/CodeColapsing/CodeColapsingManager.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IViewEdit.h"

#include <QString>

#include <algorithm>

using TE::Base::SViewZone;
using TE::Editor::CViewLine;
using TE::Editor::SViewCharData;

CCodeColapsingFiller::CCodeColapsingFiller(CCodeColapsingManager *manager,
                                           TE::Editor::IDocBuffer *buffer,
                                           TE::Editor::IFontMetrics *metrics)
    : m_pManager(manager)
    , m_pBuffer(buffer)
    , m_pMetrics(metrics)
{}

// Tests a single UTF-16 unit, so surrogates count as left to right. Digits and punctuation outside
// these ranges do too, and therefore end a run in Fill.
bool CCodeColapsingFiller::IsRightToLeft(char16_t ch)
{
    return (ch >= 0x0590 && ch <= 0x05FF) || (ch >= 0x0600 && ch <= 0x06FF) || (ch >= 0x0750 && ch <= 0x077F)
           || (ch >= 0x08A0 && ch <= 0x08FF) || (ch >= 0xFB1D && ch <= 0xFB4F) || (ch >= 0xFB50 && ch <= 0xFDFF)
           || (ch >= 0xFE70 && ch <= 0xFEFF);
}

std::shared_ptr<CViewLine> CCodeColapsingFiller::NewLine(int column, bool startsLine)
{
    auto line = std::make_shared<CViewLine>();
    line->m_docStart = TE::CTextPoint(column, m_nLine);
    line->m_bStartsDocLine = startsLine;
    const QSize cell = m_pMetrics->GetCellSize();
    line->m_metrics = TE::Editor::SLineMetrics{cell.height(), cell.width()};
    int reserve = int(m_text.size()) - column;
    // The estimate saves reallocations: 5000 characters left, a width of 800 and spaces of 8
    // pixels reserve 102 entries and not 5000.
    if (m_nWrapWidth > 0)
        reserve = std::min(reserve, m_nWrapWidth / std::max(1, m_pMetrics->GetCharCellSize(u' ', 0).width()) + 2);
    line->m_chars.reserve(size_t(std::max(0, reserve)));
    m_lines.push_back(line);
    return line;
}

qreal CCodeColapsingFiller::RightEdge(const CViewLine &line)
{
    const int count = line.size();
    if (count == 0)
        return 0;
    qreal right = line[count - 1].m_rect.right();
    if (count >= 3)
        right = std::max(right, line[count - 2].m_rect.right());
    return right;
}

// A reversed zone is built from its highest column down. Columns 7, 6 and 5 leave it with start 7
// and end 5; the swap and the added one turn that into start 5 and end 8, end exclusive. A second
// call changes nothing, because the end then lies after the start.
void CCodeColapsingFiller::ReverseLast(CViewLine &line)
{
    if (line.m_zones.empty())
        return;
    SViewZone &zone = line.m_zones.back();
    if (zone.nType == SViewZone::Reversed && zone.GetDocEnd() < zone.GetDocStart()) {
        std::swap(zone.nDocStartCol, zone.nDocEndCol);
        std::swap(zone.nDocStartLine, zone.nDocEndLine);
        zone.nDocEndCol += 1;
    }
}

qreal CCodeColapsingFiller::AppendChar(CViewLine &line, qreal x, char16_t ch, int column, int docLine, int type,
                                       const QSizeF &cell)
{
    SViewCharData data;
    data.m_rect = QRectF(x, 0, cell.width(), cell.height());
    data.m_nRtlCol = type == SViewZone::Reversed ? column : -1;
    data.m_ch = ch;
    line.m_chars.push_back(data);
    const int index = line.size() - 1;
    // The line may be one that an earlier Fill closed. Its end mark has to go before more text
    // follows, and Fill closes the line again afterwards.
    if (!line.m_zones.empty() && line.m_zones.back().nType == SViewZone::LineEnd)
        line.m_zones.pop_back();
    if (!line.m_zones.empty() && line.m_zones.back().nType == type) {
        SViewZone &zone = line.m_zones.back();
        zone.nDocEndCol = type == SViewZone::Plain ? column + 1 : column;
        zone.nDocEndLine = docLine;
    } else {
        ReverseLast(line);
        line.m_zones.push_back(SViewZone{index, column, docLine, column + 1, docLine, static_cast<unsigned char>(type)});
    }
    return x + cell.width();
}

void CCodeColapsingFiller::Close(CViewLine &line, int docLine)
{
    if (line.m_zones.empty()) {
        line.m_zones.push_back(SViewZone{0, 0, docLine, 1, docLine, SViewZone::LineEnd});
        return;
    }
    ReverseLast(line);
    // The end mark starts where the last zone stops: after three plain characters from column 0 it
    // has index 3 and covers columns 3 to 4.
    const SViewZone last = line.m_zones.back();
    line.m_zones.push_back(
        SViewZone{line.size(), last.nDocEndCol, last.nDocEndLine, last.nDocEndCol + 1, last.nDocEndLine, SViewZone::LineEnd});
}

void CCodeColapsingFiller::Wrap(int column)
{
    // The flag marks a line that ended through wrapping, and the new line is not marked as
    // starting a document line, so the margin draws no box beside it.
    if (!m_lines.empty())
        m_lines.back()->m_bStepBack = true;
    NewLine(column, false);
    m_x = 0;
}

void CCodeColapsingFiller::Char(int column, int type)
{
    const char16_t ch = m_text[size_t(column)];
    const QSizeF cell = m_pMetrics->GetCharCellSize(ch, int(m_x));
    // While the line continues a collapsed block from above, hidden characters vanish and those
    // behind the block's end go onto the previous view line. Once that line is full, the rest
    // starts a line of its own and is laid out normally.
    if (m_bContinuation) {
        if (m_pPrevious && m_pManager->IsPosShown(column, m_nLine)) {
            AppendChar(*m_pPrevious, RightEdge(*m_pPrevious), ch, column, m_nLine, type, cell);
            m_bPreviousExtended = true;
            if (m_nWrapWidth > 0 && RightEdge(*m_pPrevious) + 2 * cell.width() > m_nWrapWidth) {
                m_pPrevious->m_bStepBack = true;
                m_bContinuation = false;
                NewLine(column + 1, false);
                m_x = 0;
            }
        }
        return;
    }
    TE::Editor::SCollapsingBlock block;
    // This test has to come before IsPosShown: the first position of a collapsed block counts as
    // hidden itself, so the other order would drop the placeholder.
    if (m_pManager->FindBlock(column, m_nLine, block)) {
        const qreal unit = m_pMetrics->GetPlaceholderSize().width();
        const qreal width = unit * qreal(block.m_sPlaceholder.size());
        CViewLine *line = m_lines.back().get();
        if (m_nWrapWidth > 0 && line->size() > 0 && m_x + width > m_nWrapWidth) {
            Wrap(column);
            line = m_lines.back().get();
        }
        SViewCharData data;
        data.m_rect = QRectF(m_x, 0, width, cell.height());
        data.m_ch = TE::Editor::kPlaceholderChar;
        line->m_chars.push_back(data);
        line->m_placeholders.push_back(TE::Editor::SPlaceholderRecord{line->size() - 1, 0, block.m_start.x, block.m_start.y,
                                                                       block.m_end.x, block.m_end.y});
        if (!line->m_zones.empty() && line->m_zones.back().nType == SViewZone::Plain)
            line->m_zones.back().nDocEndCol += 1;
        else
            ReverseLast(*line);
        line->m_zones.push_back(SViewZone{line->size() - 1, block.m_start.x, block.m_start.y, block.m_end.x,
                                          block.m_end.y, SViewZone::SinglePosition});
        m_x += qreal(block.m_sPlaceholder.size()) * cell.width();
        return;
    }
    if (!m_pManager->IsPosShown(column, m_nLine))
        return;
    // One cell stays free at the right edge: with a width of 100 and cells of 10, a character at x
    // 80 still fits and one at 90 wraps. The size test puts at least one character on a line,
    // however narrow the view.
    if (m_nWrapWidth > 0 && m_lines.back()->size() > 0 && m_x + 2 * cell.width() > m_nWrapWidth)
        Wrap(column);
    m_x = AppendChar(*m_lines.back(), m_x, ch, column, m_nLine, type, cell);
}

std::vector<std::shared_ptr<CViewLine>> CCodeColapsingFiller::Fill(int docLine, CViewLine *previous, int)
{
    m_lines.clear();
    m_bContinuation = false;
    m_bPreviousExtended = false;
    m_pPrevious = previous;
    m_nLine = docLine;
    m_x = 0;
    // IsLineVisible throws if the manager's table does not reach this line. A wholly hidden line
    // gives an empty list, and so does a continuation that fits onto the previous view line.
    if (!m_pManager->IsLineVisible(docLine))
        return m_lines;
    m_text = QString::fromStdWString(m_pBuffer->GetText(TE::CTextPoint(0, docLine),
                                                        TE::CTextPoint(m_pBuffer->GetLineLength(docLine), docLine)))
                 .toStdU16String();
    TE::Editor::SCollapsingBlock block;
    // A hidden column 0 where no collapsed block begins means that a block from an earlier line
    // reaches into this one.
    if (!m_pManager->IsPosShown(0, docLine) && !m_pManager->FindBlock(0, docLine, block))
        m_bContinuation = true;
    else
        NewLine(0, true);

    const int length = int(m_text.size());
    for (int column = 0; column < length;) {
        if (!IsRightToLeft(m_text[size_t(column)])) {
            Char(column, SViewZone::Plain);
            ++column;
            continue;
        }
        // A run of right-to-left characters and the spaces between them, without the
        // spaces after its last one, laid out from its end.
        int end = column;
        while (end < length && (IsRightToLeft(m_text[size_t(end)]) || m_text[size_t(end)] == u' '))
            ++end;
        // With two right-to-left letters, a space, two more letters and a space, end goes to 6 and
        // back to 5. Columns 4 down to 0 are laid out reversed, and the space at 5 follows as
        // plain text.
        while (end > column && m_text[size_t(end - 1)] == u' ')
            --end;
        // The run is emitted from its end, so a break found only in Char would put its last
        // characters on the upper line. Cutting it here keeps reading order across lines, and the
        // first character is exempt so that the loop advances.
        if (m_nWrapWidth > 0 && !m_bContinuation) {
            // The run ends early where it no longer fits the line.
            qreal width = 0;
            for (int at = column; at < end; ++at) {
                const qreal cell = m_pMetrics->GetCharCellSize(m_text[size_t(at)], int(m_x + width)).width();
                if (at > column && m_x + width + 2 * cell > m_nWrapWidth) {
                    end = at;
                    break;
                }
                width += cell;
            }
        }
        for (int at = end - 1; at >= column; --at)
            Char(at, SViewZone::Reversed);
        column = end;
    }
    for (const auto &line : m_lines)
        Close(*line, docLine);
    if (m_bPreviousExtended && m_pPrevious)
        Close(*m_pPrevious, m_pPrevious->m_docStart.y);
    return m_lines;
}
