#pragma once
// Positions of the editor over a Scintilla document: (UTF-16 column, line) and UTF-16
// offsets to and from Scintilla's byte positions, line texts and range texts. The
// document is UTF-8 with "\n" line ends and keeps a UTF-16 line index.

#include "Lib/buffer/TextPoint.h"

#include <QString>

#include <vector>

class QsciScintillaBase;

namespace TE {
namespace Editor {

class CSciDocument;

class CSciText
{
public:
    explicit CSciText(const CSciDocument &doc);

    // Call after every modification of the document.
    void Invalidate();

    int GetLinesCount() const;
    int GetLineLength(int line) const;
    QString GetLineText(int line) const;
    // UTF-16 units from the start of the text, line breaks counting one.
    int GetLength() const;
    int ToOffset(const CTextPoint &pt) const;
    CTextPoint FromOffset(int offset) const;

    // Inside the text and not between the halves of a surrogate pair.
    bool IsValid(const CTextPoint &pt) const;
    // Throws CCriticalError naming the broken condition.
    void Validate(const CTextPoint &pt) const;
    long ToBytes(const CTextPoint &pt) const;
    CTextPoint FromBytes(long pos) const;
    // Byte length of the character starting at a column (2 units for a surrogate pair).
    int CharBytes(const CTextPoint &pt) const;

    // Lines joined by "\n"; from and to in any order.
    QString GetText(const CTextPoint &from, const CTextPoint &to) const;
    QString GetWholeText() const;

    // Text as the document holds it: "\r\n" and "\r" become "\n".
    static QString Normalize(const QString &text);
    // UTF-16 length of UTF-8 bytes as positions count it, and the line breaks in them.
    static int Utf16Length(const char *bytes, long length, int *lineBreaks);

    // While the document is changing, nothing read is kept.
    void SetCaching(bool caching);

private:
    QsciScintillaBase *Engine() const;
    long LineStart(int line) const;
    long LineEnd(int line) const;
    bool IsAsciiLine(int line) const;
    // UTF-8 byte offsets of every UTF-16 unit of the cached line (a unit inside a pair
    // gets -1), plus one entry for the line end.
    const std::vector<int> &UnitBytes(int line) const;

    const CSciDocument &m_doc;
    bool m_bCaching = true;
    mutable int m_nCachedLine = -1;
    mutable QString m_cachedText;
    mutable int m_nBytesLine = -1;
    mutable std::vector<int> m_unitBytes;
};

} // namespace Editor
} // namespace TE
