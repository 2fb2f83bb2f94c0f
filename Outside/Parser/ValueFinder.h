#pragma once
// Colour values and special-character entities in a line of text, and a chosen colour
// written back in the notation that was found.

#include "Interface/IValueFinder.h"

#include <cstdint>
#include <string>

namespace TE {
namespace SyntaxParser {

struct SFoundValue
{
    // Columns of the value in its line, the end after its last character.
    int start = 0;
    int end = 0;
    uint32_t colour = 0;
    std::wstring text;
    // For an entity: the character it stands for.
    char32_t character = 0;
};

namespace ValueText {

// The colour written around the column (#rgb, #rgba, #rrggbb, #rrggbbaa, rgb(),
// rgba(), hsl(), hsla(), a colour name in a property value); false when none holds it.
bool FindColour(const std::wstring &line, int column, SFoundValue &found);
// The entity around the column (&name;, &#NNN;, &#xHH;) of a known character.
bool FindEntity(const std::wstring &line, int column, SFoundValue &found);
// A colour (0xAARRGGBB, alpha used only where the notation writes one) in the notation
// of the original text: hex stays hex in its letter case (short only when exact),
// rgb()/rgba()/hsl()/hsla() stay functional, a name becomes hex.
std::wstring Write(const std::wstring &original, uint32_t colour);
// The entity of a character: named when it has a name, otherwise "&#N;".
std::wstring EntityOf(char32_t character);

} // namespace ValueText

class CValueFinder final : public IValueFinder
{
public:
    // active: the text of the active document, empty when none.
    using ActiveText = std::wstring (*)(void *context);
    void SetActiveText(ActiveText reader, void *context)
    {
        m_activeText = reader;
        m_pContext = context;
    }

    bool Find(const boost::shared_ptr<IReader> &reader,
              const Base::CTextPoint &start,
              const Base::CTextPoint &end,
              int kind) override;
    bool Find(const Base::CTextPoint &start, const Base::CTextPoint &end, int kind) override;
    void GetFoundRange(Base::CTextPoint &start, Base::CTextPoint &end) override;
    uint32_t GetColor() override { return m_found.colour; }
    std::wstring GetColorText() override { return m_nKind == Colour ? m_found.text : std::wstring(); }
    std::wstring GetCharText() override { return m_nKind == SpecialCharacter ? m_found.text : std::wstring(); }

    // Looks in one line.
    bool FindInLine(const std::wstring &line, int lineNumber, int column, int kind);

private:
    ActiveText m_activeText = nullptr;
    void *m_pContext = nullptr;
    SFoundValue m_found;
    int m_nLine = 0;
    int m_nKind = 0;
};

} // namespace SyntaxParser
} // namespace TE
