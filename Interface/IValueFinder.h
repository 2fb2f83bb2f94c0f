#pragma once
// The value finder of the syntax parser: a colour value or a special-character entity
// written at a position of a text.

#include "Lib/buffer/TextPoint.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

namespace TE {
namespace SyntaxParser {

class IReader;

class IValueFinder
{
public:
    enum EKind { Colour = 1, SpecialCharacter = 2 };

    // Looks in the reader's text for a value of the kind (1 colour, 2 special character)
    // holding the range, whose ends are both at the point of interest; true when found.
    virtual bool Find(const boost::shared_ptr<IReader> &reader,
                      const Base::CTextPoint &start,
                      const Base::CTextPoint &end,
                      int kind)
        = 0;
    // The same in the active document's text.
    virtual bool Find(const Base::CTextPoint &start, const Base::CTextPoint &end, int kind) = 0;
    // What the last successful Find found: its range (the end after its last character),
    // the colour as 0xAARRGGBB with 0 in the alpha byte when the text wrote none, the
    // colour's text as written, and a special character's entity text.
    virtual void GetFoundRange(Base::CTextPoint &start, Base::CTextPoint &end) = 0;
    virtual uint32_t GetColor() = 0;
    virtual std::wstring GetColorText() = 0;
    virtual std::wstring GetCharText() = 0;

protected:
    virtual ~IValueFinder() = default;
};

} // namespace SyntaxParser
} // namespace TE
