#pragma once
// Ranges of a document's text painted in the colours of invalid code (brackets without
// a partner): each mark keeps the colours to paint back. Following the text buffer, the
// marks are painted back on its first style signal (raised before the text changes) and
// forgotten on its second (its colours were reset wholesale, nothing is left to paint
// back). A range already marked is not marked again, so checks may run more than once
// per parse.

#include "Interface/IDocBuffer.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace PluginLib {

struct SMarkColors
{
    std::uint32_t text = Editor::kNoColor;
    std::uint32_t back = Editor::kNoColor;

    bool operator==(const SMarkColors &o) const { return text == o.text && back == o.back; }
};

struct SInvalidMark
{
    Base::CTextPoint start;
    Base::CTextPoint end;
    SMarkColors restore;
};

class CInvalidMarks
{
public:
    CInvalidMarks() = default;
    ~CInvalidMarks() { Detach(); }
    CInvalidMarks(const CInvalidMarks &) = delete;
    CInvalidMarks &operator=(const CInvalidMarks &) = delete;

    // Follows the buffer's style signals from now on (another buffer's no longer).
    void Attach(Editor::IDocBuffer *buffer);
    // Stops following; the marks are forgotten.
    void Detach();
    bool IsAttached() const { return m_styleChanging.connected(); }

    // Paints start..end (end excluded) in the given colours and keeps the mark with the
    // colours to paint back. False, with nothing painted, for an empty range, a range
    // marked already, or without a buffer.
    bool Mark(const Base::CTextPoint &start,
              const Base::CTextPoint &end,
              const SMarkColors &paint,
              const SMarkColors &restore);
    // Every mark painted back with its colours, then the list emptied.
    void PaintBack();
    // The list emptied, nothing painted.
    void Forget() { m_marks.clear(); }
    const std::vector<SInvalidMark> &GetMarks() const { return m_marks; }

    // Sets the background, then the text colour, of each character from start up to end
    // (a line end counts as a character). Positions past the text are left alone.
    static void PaintRange(Editor::IDocBuffer *buffer,
                           const Base::CTextPoint &start,
                           const Base::CTextPoint &end,
                           const SMarkColors &colors);
    // The text and background colours of the character at the position; none outside
    // the text or without a buffer.
    static SMarkColors ColorsAt(Editor::IDocBuffer *buffer, const Base::CTextPoint &pos);
    // The colours of the preference "Editor:Invalid code" (text: colour 1, background:
    // colour 2), a transparent one none; no colours without the preference.
    static SMarkColors InvalidCodeColors(SDK::IApplication *app);

private:
    Editor::IDocBuffer *m_pBuffer = nullptr;
    std::vector<SInvalidMark> m_marks;
    boost::signals2::scoped_connection m_styleChanging;
    boost::signals2::scoped_connection m_stylesReset;
};

} // namespace PluginLib
} // namespace TE
