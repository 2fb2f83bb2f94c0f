#pragma once
// The line fillers of code collapsing: they turn a document line into view lines,
// leaving out what collapsed blocks hide, putting one placeholder character where a
// collapsed block begins, joining the shown tail of a block's last line onto the line
// where the block begins, laying out right-to-left runs in reverse and, with word wrap,
// breaking lines at the view's width.

#include "Interface/ViewLine.h"

#include <memory>
#include <vector>

class CCodeColapsingManager;

namespace TE {
namespace Editor {
class IFontMetrics;
class IDocBuffer;

class IFiller
{
public:
    // The view lines of the document line; previous is the last view line of the line
    // before (the tail of a collapsed block is appended to it).
    virtual std::vector<std::shared_ptr<CViewLine>> Fill(int docLine, CViewLine *previous, int reserved) = 0;
    virtual ~IFiller() = default;
};

} // namespace Editor
} // namespace TE

class CCodeColapsingFiller : public TE::Editor::IFiller
{
public:
    CCodeColapsingFiller(CCodeColapsingManager *manager, TE::Editor::IDocBuffer *buffer, TE::Editor::IFontMetrics *metrics);
    std::vector<std::shared_ptr<TE::Editor::CViewLine>> Fill(int docLine, TE::Editor::CViewLine *previous, int reserved) override;

    // Right-to-left scripts: Hebrew, Arabic and their presentation forms.
    static bool IsRightToLeft(char16_t ch);

protected:
    // The word-wrap filler's width in pixels; 0 never wraps.
    int m_nWrapWidth = 0;

private:
    void Char(int column, int type);
    void Wrap(int column);
    std::shared_ptr<TE::Editor::CViewLine> NewLine(int column, bool startsLine);
    static qreal AppendChar(TE::Editor::CViewLine &line, qreal x, char16_t ch, int column, int docLine, int type,
                            const QSizeF &cell);
    static void ReverseLast(TE::Editor::CViewLine &line);
    static void Close(TE::Editor::CViewLine &line, int docLine);
    static qreal RightEdge(const TE::Editor::CViewLine &line);

    CCodeColapsingManager *m_pManager;
    TE::Editor::IDocBuffer *m_pBuffer;
    TE::Editor::IFontMetrics *m_pMetrics;
    std::vector<std::shared_ptr<TE::Editor::CViewLine>> m_lines;
    TE::Editor::CViewLine *m_pPrevious = nullptr;
    bool m_bContinuation = false;
    bool m_bPreviousExtended = false;
    std::u16string m_text;
    int m_nLine = 0;
    qreal m_x = 0;
};

class CCodeColapsingWWFiller final : public CCodeColapsingFiller
{
public:
    CCodeColapsingWWFiller(CCodeColapsingManager *manager,
                           TE::Editor::IDocBuffer *buffer,
                           TE::Editor::IFontMetrics *metrics,
                           int viewWidth)
        : CCodeColapsingFiller(manager, buffer, metrics)
    {
        m_nWrapWidth = viewWidth;
    }
};
