#pragma once
// Colours and font styles painted over ranges of a buffer. Text and background colours
// are indicator values, font styles are Scintilla style numbers (one per combination of
// bold, italic and underline) and strike-out is an indicator: all of them are kept by
// Scintilla as runs, so unpainted text costs nothing, and neighbouring ranges painted
// alike share one run. A small style number travels in the text colour's run.

#include "Interface/IDocBuffer.h"
#include "Interface/IEditorBuffer.h"

class QsciScintillaBase;

namespace TE {
namespace Editor {

class CSciText;

class CColouring final : public IColouring
{
public:
    CColouring(QsciScintillaBase *engine, const CSciText &text, IDocBuffer &buffer);

    void SetColors(int startX,
                   int startY,
                   int endX,
                   int endY,
                   std::uint32_t color,
                   std::uint32_t bkColor,
                   int style) override;
    void SetFontStyle(int startX, int startY, int endX, int endY, int fontStyle) override;
    void Recolor(int startX, int startY, int endX, int endY) override;
    void ClearAll() override;
    void SetErrorUnderlines(int firstLine,
                            int endLine,
                            const std::vector<std::pair<CTextPoint, CTextPoint>> &ranges) override;

    // What the buffer's character records read and write (bytes of one character).
    void ReadChar(long pos, SDocCharData &data) const;
    void WriteChar(long pos, int length, const SDocCharData &data);
    // The text was replaced: nothing painted any more.
    void Forget();
    // Another buffer paints the same document (clone mode): always read the marks.
    void MarkPainted() { m_bPainted = true; }

private:
    // Byte range of a text range, in text order.
    void ToBytes(int startX, int startY, int endX, int endY, long &start, long &length) const;
    void Fill(int indicator, long start, long length, bool set, long value);
    long ValueAt(int indicator, long pos) const;
    void ClearBytes(long start, long length);

    QsciScintillaBase *m_pEngine;
    const CSciText &m_text;
    IDocBuffer &m_buffer;
    bool m_bPainted = false;
};

} // namespace Editor
} // namespace TE
