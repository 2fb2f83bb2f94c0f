#pragma once
// Colours and font styles painted over ranges of a buffer. A character's Scintilla style
// byte holds its font flags (bold, italic, underline: the low three bits) and a slot
// (the high five) that names its text colour and style number, so the text colour costs
// nothing beyond the style byte Scintilla keeps anyway. Background colours, strike-out,
// and text colours once a document's slots are taken are indicators, kept by Scintilla
// as runs: unpainted text costs nothing, and neighbouring ranges painted alike share one
// run; a small style number travels in the text colour's run.

#include "Interface/IDocBuffer.h"
#include "Interface/IEditorBuffer.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <vector>

class QsciScintillaBase;

namespace TE {
namespace Editor {

class CSciDocument;
class CSciText;

// The slots of the text colours painted in one Scintilla document, shared by every
// buffer that shows it; views give each slot's styles its colour.
class CPaintStyles
{
public:
    struct SSlot
    {
        std::uint32_t color;
        int style;
        bool taken;
    };
    static constexpr int kFontBits = 3;
    static constexpr int kFontMask = (1 << kFontBits) - 1;

    // The slot of a colour and style number, taken on first use; 0 when all are taken.
    int Find(std::uint32_t color, int style);
    // All slots are taken and enough colours went to the indicators since the last look
    // at which slots the text still uses.
    bool WantsSweep() const;
    // The slots no text uses (used[slot] false) are free again; false when none was.
    bool Sweep(const std::vector<bool> &used);
    // The slot's colour and style number, null for 0 and for a slot not taken.
    const SSlot *Get(int slot) const;
    // Every slot taken, in slot order.
    std::vector<int> Taken() const;
    // No text uses a slot any more: all are free again.
    void Clear()
    {
        m_slots.clear();
        m_nLast = 0;
        m_nMisses = 0;
    }
    static constexpr int kSlotLimit = 32;

    // A slot was taken: the views give its styles the colour.
    boost::signals2::signal<void(int slot, std::uint32_t color)> sigTaken;

private:
    static int SlotOf(size_t index);
    static int IndexOf(int slot);

    std::vector<SSlot> m_slots;
    size_t m_nLast = 0;
    // Colours that found no slot since the last sweep.
    int m_nMisses = 0;
};

class CColouring final : public IColouring
{
public:
    CColouring(const CSciDocument &doc, const CSciText &text, IDocBuffer &buffer);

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
    // Text came in at a byte position: as in the indicators' runs, it takes the text
    // colour of the character before it when the character after it is coloured too.
    void Inserted(long pos, long length);
    // The text was replaced: nothing painted any more.
    void Forget();
    // Another buffer paints the same document (clone mode): always read the marks, and
    // share the slots.
    void ShareWith(const CColouring &master)
    {
        m_bPainted = true;
        m_styles = master.m_styles;
    }
    const std::shared_ptr<CPaintStyles> &GetPaintStyles() const { return m_styles; }

private:
    // Byte range of a text range, in text order.
    void ToBytes(int startX, int startY, int endX, int endY, long &start, long &length) const;
    void Fill(int indicator, long start, long length, bool set, long value);
    long ValueAt(int indicator, long pos) const;
    void ClearBytes(long start, long length);
    // Maps the style bytes of a byte range, writing back those that change.
    template<typename TMap> void Restyle(long start, long length, TMap map);
    // The slot of a text colour, freeing the slots the text no longer uses when all are
    // taken; 0 when there is none.
    int TakeSlot(std::uint32_t color, int style);

    QsciScintillaBase *Engine() const;

    const CSciDocument &m_doc;
    const CSciText &m_text;
    IDocBuffer &m_buffer;
    bool m_bPainted = false;
    std::shared_ptr<CPaintStyles> m_styles = std::make_shared<CPaintStyles>();
};

} // namespace Editor
} // namespace TE
