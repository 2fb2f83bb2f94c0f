#pragma once
// One unambiguous way to send a Scintilla message with integer arguments.

#include <Qsci/qsciscintillabase.h>

namespace TE {
namespace Editor {

inline long Sci(const QsciScintillaBase *sci, unsigned int msg, unsigned long wParam = 0, long lParam = 0)
{
    return sci->SendScintilla(msg, wParam, lParam);
}

inline long SciS(const QsciScintillaBase *sci, unsigned int msg, unsigned long wParam, const char *text)
{
    return sci->SendScintilla(msg, static_cast<uintptr_t>(wParam), text);
}

// Scintilla answers a style as a signed char: styles from 128 on come back negative.
inline int StyleByteAt(const QsciScintillaBase *sci, long pos)
{
    return int(Sci(sci, QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(pos)) & 0xFF);
}

} // namespace Editor
} // namespace TE
