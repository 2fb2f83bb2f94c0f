#pragma once
// The editor buffer of a document (IStandartDocument::GetBuffer): its text buffer, its
// colouring, its views, its modification state and the clone mode of split windows.

#include "Interface/IDocBuffer.h"
#include "Interface/Signals.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace TE {
namespace Editor {

class IWnd;
class IViewEdit;
class ICodeColapsingManager;

class IModifyTracker
{
public:
    // Non-zero when the text differs from the last save point.
    TE::SDK::Signal<void(int modified)> sigModified;

    virtual void SetSaved() = 0;
    virtual int IsModified() = 0;

protected:
    virtual ~IModifyTracker() = default;
};

// Colours painted over ranges (start column, start line, end column, end line; the end
// excluded). They show at the next redraw and move with the text.
class IColouring
{
public:
    // Colours are 0xRRGGBB, kNoColor for the view's default.
    virtual void SetColors(int startX,
                           int startY,
                           int endX,
                           int endY,
                           std::uint32_t color,
                           std::uint32_t bkColor,
                           int style) = 0;
    // EFontStyle flags.
    virtual void SetFontStyle(int startX, int startY, int endX, int endY, int fontStyle) = 0;
    // Drops the colours of a range (after the file type changed) and tells painters
    // through the buffer's sigStylesReset that they paint it again.
    virtual void Recolor(int startX, int startY, int endX, int endY) = 0;
    // Drops every colour of the buffer.
    virtual void ClearAll() = 0;
    // The error underlines of the lines from firstLine up to endLine (excluded) become
    // the ranges; nothing changes (and nothing repaints) when they are already so.
    virtual void SetErrorUnderlines(int firstLine,
                                    int endLine,
                                    const std::vector<std::pair<CTextPoint, CTextPoint>> &ranges)
    {
        (void)firstLine;
        (void)endLine;
        (void)ranges;
    }

    void SetColors(const CTextPoint &start,
                   const CTextPoint &end,
                   std::uint32_t color,
                   std::uint32_t bkColor,
                   int style)
    {
        SetColors(start.x, start.y, end.x, end.y, color, bkColor, style);
    }
    void SetFontStyle(const CTextPoint &start, const CTextPoint &end, int fontStyle)
    {
        SetFontStyle(start.x, start.y, end.x, end.y, fontStyle);
    }
    void Recolour(int startX, int startY, int endX, int endY) { Recolor(startX, startY, endX, endY); }

protected:
    virtual ~IColouring() = default;
};

class IEditorBuffer : public IDocBuffer
{
public:
    virtual void Release() = 0;
    virtual IDocBuffer *GetDocBuffer() = 0;
    virtual IColouring *GetColouring() = 0;
    // A view edit drawn through wnd; a null manager skips attaching one.
    virtual IViewEdit *CreateViewEdit(IWnd *wnd, ICodeColapsingManager *manager) = 0;
    virtual IModifyTracker *GetModifyTracker() = 0;
    // 1: the buffer of a clone document. It shows and edits the master document's text
    // as soon as it knows the master: through SetMaster, or from the window of the
    // first view made on it (the window's document is the master).
    virtual void SetCloneMode(int clone) = 0;
    virtual int GetCloneMode() = 0;
    virtual void SetMaster(IEditorBuffer *master) = 0;
    // Replaces the whole text (reload): no undo step, raises sigReset.
    virtual void SetText(const std::wstring &text) = 0;
    // The whole text with the line ends it was given (CreateBuffer, SetText) when those
    // were not all alike; lines made since, and every line of a text whose line ends
    // were all alike, end with newLineEnd.
    virtual std::wstring GetTextWithLineEnds(const std::wstring &newLineEnd) = 0;
    virtual int IsReadOnly() = 0;
    virtual void SetReadOnly(int readOnly) = 0;
    // Replaces the whole text by an edit of one undo step, also with no view shown (the
    // change events follow as for any edit); false when the buffer is read-only.
    virtual bool ReplaceWholeText(const std::wstring &text) = 0;
};

} // namespace Editor
} // namespace TE
