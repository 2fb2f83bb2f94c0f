#pragma once
// The word that help is looked up for: the selected text, or the word around the caret.

#include "Lib/buffer/TextPoint.h"

#include <QString>

#include <functional>

namespace TE {
namespace DynHelp {

struct SCaretWord
{
    QString word; // as written; callers lower-case it
    Base::CTextPoint pos; // where the word starts; (0, 0) for a selection
};

// lineText gives a line's text without its line end; anchor and caret are document
// positions, equal without a selection. extraChars are the language's word characters
// beside letters, digits and "_".
SCaretWord FindWordAtCaret(const std::function<QString(int line)> &lineText,
                           int lineCount,
                           Base::CTextPoint anchor,
                           Base::CTextPoint caret,
                           bool hasSelection,
                           const QString &extraChars);

} // namespace DynHelp
} // namespace TE
