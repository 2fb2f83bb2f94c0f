#pragma once
// What the bytes of a file say about their encoding when nothing else does: a byte-order
// mark, a Unicode form without one (told by where its zero bytes stand), or the charset
// a statistical detector finds most likely.

#include <QByteArray>

namespace TE {
namespace Encoding {

// Whether the bytes begin with the byte-order mark of a Unicode form.
bool StartsWithByteOrderMark(const QByteArray &bytes);

// Whether the bytes are UTF-8 holding at least one character beyond ASCII: other
// encodings rarely produce that by chance.
bool IsMultiByteUtf8(const QByteArray &bytes);

// Whether the bytes are UTF-8 with a few damaged sequences: many more characters
// beyond ASCII read right than not, which a byte encoding does not give by chance.
bool IsMostlyUtf8(const QByteArray &bytes);

// The MIB number of the Unicode form that bytes without a mark are in: 1019 UTF-32LE,
// 1018 UTF-32BE, 1014 UTF-16LE, 1013 UTF-16BE; 0 when they do not look like one.
int UnmarkedUnicodeMib(const QByteArray &bytes);

// The charset name the detector finds most likely for bytes that are not UTF-8, with
// the Western European family narrowed by the bytes; empty when it finds none.
QByteArray GuessCharsetName(const QByteArray &bytes);

} // namespace Encoding
} // namespace TE
