/*
 * Finds the text to look help up for. A non-empty selection is taken as it stands, line ends
 * included, with the position left at its default; otherwise the caret is widened both ways over
 * word characters on its line. Both paths read the document through the caller's lineText, so no
 * editor type is needed here.
 */
#include "Guidepost/WordAtCaret.h"

#include <algorithm>

namespace TE {
namespace DynHelp {

using Base::CTextPoint;

namespace {

// Document order, strict: equal points are not before each other, which is how an empty range is
// told from a real one.
bool Before(const CTextPoint &a, const CTextPoint &b)
{
    return a.y < b.y || (a.y == b.y && a.x < b.x);
}

QString TextBetween(const std::function<QString(int)> &lineText, int lineCount, CTextPoint from, CTextPoint to)
{
    if (!Before(from, to) || lineCount <= 0)
        return {};
    // Only the line numbers are clamped here; columns are cut to each line's length in the loop,
    // so an end in virtual space adds no blanks.
    from.y = std::clamp(from.y, 0, lineCount - 1);
    to.y = std::clamp(to.y, 0, lineCount - 1);
    QString text;
    for (int line = from.y; line <= to.y; ++line) {
        const QString whole = lineText(line);
        const int begin = line == from.y ? std::clamp(from.x, 0, int(whole.size())) : 0;
        const int end = line == to.y ? std::clamp(to.x, 0, int(whole.size())) : int(whole.size());
        if (line != from.y)
            text += QLatin1Char('\n');
        if (end > begin)
            text += whole.mid(begin, end - begin);
    }
    return text;
}

} // namespace

SCaretWord FindWordAtCaret(const std::function<QString(int)> &lineText,
                           int lineCount,
                           CTextPoint anchor,
                           CTextPoint caret,
                           bool hasSelection,
                           const QString &extraChars)
{
    SCaretWord result;
    if (!hasSelection)
        anchor = caret;
    CTextPoint start = Before(caret, anchor) ? caret : anchor;
    CTextPoint end = Before(caret, anchor) ? anchor : caret;
    // A selection flag with equal ends falls through to the caret lookup.
    if (hasSelection && Before(start, end)) {
        result.word = TextBetween(lineText, lineCount, start, end);
        return result;
    }
    // Checked before lineText is called, so the callback gets no line outside the document.
    if (lineCount <= 0 || start.y < 0 || end.y >= lineCount)
        return result;
    const QString startLine = lineText(start.y);
    const QString endLine = end.y == start.y ? startLine : lineText(end.y);
    // A caret in virtual space stands on no word.
    if (start.x > startLine.size() || end.x > endLine.size() || start.x < 0 || end.x < 0) {
        result.word = TextBetween(lineText, lineCount, start, end);
        return result;
    }
    const auto isWordChar = [&extraChars](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || extraChars.contains(c);
    };
    // Word characters never span a line end, so the word lies on one line.
    if (start.y != end.y)
        return result;
    const QString &line = startLine;
    // The range is half open: a caret at column 9 of "$a = array_merge(" grows to 5 and 16, giving
    // 11 characters.
    int from = start.x;
    int to = end.x;
    while (from > 0 && isWordChar(line.at(from - 1)))
        --from;
    while (to < line.size() && isWordChar(line.at(to)))
        ++to;
    while (from < to && !isWordChar(line.at(from)))
        ++from;
    while (to > from && !isWordChar(line.at(to - 1)))
        --to;
    result.word = line.mid(from, to - from);
    result.pos = CTextPoint(from, start.y);
    return result;
}

} // namespace DynHelp
} // namespace TE
