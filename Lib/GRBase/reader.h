#pragma once
// Character-by-character readers over a text kept as lines: the syntax parser and the
// lexers read forwards, the backward parsers look at what stands before the caret.
// Columns count UTF-16 code units.

#include "Interface/Component.h"
#include "Lib/buffer/TextPoint.h"

#include <QString>

#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

class IGRDocument;

// The readers' own error. The message is empty for the range errors of GetText.
class CCriticalError
{
public:
    CCriticalError() = default;
    explicit CCriticalError(const std::wstring &message)
        : m_sMessage(message)
    {}

    const std::wstring &GetMessage() const { return m_sMessage; }
    const std::wstring &GetFormat() const { return m_sFormat; }
    // The message put into the display format.
    std::wstring GetText() const;

private:
    std::wstring m_sMessage;
    std::wstring m_sFormat = L"Critical error:\r\n%s\r\n";
};

// The walk of the readers over lines of the given lengths (line feeds included): x, y
// the position, count the lines. Empty lines hold nothing to visit but do not end the
// text: only running out of lines does.
template<typename Length> bool StepForward(int &x, int &y, int count, const Length &length)
{
    if (y < 0 || y >= count)
        return false;
    if (x + 1 < length(y)) {
        ++x;
        return true;
    }
    for (int line = y + 1; line < count; ++line) {
        if (length(line) > 0) {
            x = 0;
            y = line;
            return true;
        }
    }
    return false;
}

template<typename Length> bool StepBack(int &x, int &y, int count, const Length &length)
{
    if (y < 0 || y >= count)
        return false;
    if (x > 0) {
        --x;
        return true;
    }
    for (int line = y - 1; line >= 0; --line) {
        const int size = length(line);
        if (size > 0) {
            x = size - 1;
            y = line;
            return true;
        }
    }
    return false;
}

// The lines of a reader's text: their units in one string, exactly as long as they are,
// and where each line starts. A line per string would cost a header and the room each
// string grew into for every line of the text.
class CReaderLines
{
public:
    // One empty line.
    CReaderLines();
    // The lines of a text: a line feed stays at the end of its line, carriage returns
    // are dropped, and one with no line feed after it ends its line when loneCrBreaks.
    static CReaderLines FromText(const std::wstring &text, bool loneCrBreaks);

    int Count() const { return static_cast<int>(m_starts.size()); }
    // Both take a line that exists.
    int Length(int line) const { return End(line) - m_starts[size_t(line)]; }
    QChar At(int x, int y) const { return m_units.at(m_starts[size_t(y)] + x); }
    // count units of the line from x (the rest of it for -1), clipped to the line.
    QString Mid(int line, int x, int count = -1) const;
    // The units from (startX, startY) to (endX, endY), both within their lines.
    QString Slice(int startX, int startY, int endX, int endY) const;

private:
    int End(int line) const
    {
        return size_t(line) + 1 < m_starts.size() ? m_starts[size_t(line) + 1] : m_units.size();
    }

    QString m_units;
    std::vector<int> m_starts;
};

class IReader : public SDK::IComponent1<IGRDocument>
{
public:
    enum : int { Alive = 10, Dead = 100 };

    IReader() = default;
    ~IReader() override { m_nValid = Dead; }
    IReader(const IReader &) = delete;
    IReader &operator=(const IReader &) = delete;

    // Before the first character to read.
    virtual void Reset() = 0;
    // Steps to the next character in reading order; false (position kept) when there
    // is none.
    virtual bool Next() = 0;
    // Steps one character against the reading order; false (position kept) when there
    // is none.
    virtual bool Prev() = 0;
    // The UTF-16 unit at the position; valid after a Next or Prev that returned true.
    virtual wchar_t GetChar() const = 0;
    virtual Base::CTextPoint GetPos() const = 0;
    virtual void SetPos(const Base::CTextPoint &pos) = 0;
    virtual std::wstring GetWholeText() const = 0;
    // From start (inclusive) to end (exclusive).
    virtual std::wstring GetText(const Base::CTextPoint &start,
                                 const Base::CTextPoint &end) const = 0;
    // The same from (startColumn, startLine) to (endColumn, endLine).
    std::wstring GetText(int startColumn, int startLine, int endColumn, int endLine) const
    {
        return GetText(Base::CTextPoint(startColumn, startLine),
                       Base::CTextPoint(endColumn, endLine));
    }
    virtual int GetLinesCount() const = 0;
    // Length of the line, its line feed included.
    virtual int GetLineLength(int line) const = 0;
    virtual void SetText(const std::wstring &text) = 0;
    virtual std::wstring GetFirstTextLine() const = 0;
    // Deletes the reader.
    virtual void Release() = 0;
    virtual Base::CTextPoint GetEndPos() const = 0;

    int m_nValid = Alive;
};

// Walks a text from its start. A line feed stays at the end of its line; a carriage
// return is dropped and, when no line feed follows, ends the line by itself.
class CSimpleReader : public IReader
{
public:
    CSimpleReader();
    explicit CSimpleReader(const std::wstring &text);

    void InitComponent(IGRDocument *document) override;
    std::wstring GetComponentName() override;

    void Reset() override;
    bool Next() override;
    bool Prev() override;
    wchar_t GetChar() const override;
    Base::CTextPoint GetPos() const override;
    // Places the reader so that Next returns the character at pos.
    void SetPos(const Base::CTextPoint &pos) override;
    std::wstring GetWholeText() const override;
    std::wstring GetText(const Base::CTextPoint &nStart,
                         const Base::CTextPoint &nEnd) const override;
    int GetLinesCount() const override;
    int GetLineLength(int line) const override;
    void SetText(const std::wstring &text) override;
    // The first line holding more than spaces, tabs and line feeds; else the last line.
    std::wstring GetFirstTextLine() const override;
    void Release() override;
    Base::CTextPoint GetEndPos() const override;

private:
    CReaderLines m_lines;
    int m_x = -1;
    int m_y = 0;
};

// Walks a text from its end towards its start. Carriage returns are dropped; a line
// feed stays at the end of its line.
class CBackSimpleReader : public IReader
{
public:
    explicit CBackSimpleReader(const std::wstring &text);

    void InitComponent(IGRDocument *document) override;
    std::wstring GetComponentName() override;

    void Reset() override;
    bool Next() override;
    bool Prev() override;
    wchar_t GetChar() const override;
    Base::CTextPoint GetPos() const override;
    // Does nothing: backward reading always starts from the end.
    void SetPos(const Base::CTextPoint &pos) override;
    std::wstring GetWholeText() const override;
    std::wstring GetText(const Base::CTextPoint &nStart,
                         const Base::CTextPoint &nEnd) const override;
    int GetLinesCount() const override;
    int GetLineLength(int line) const override;
    void SetText(const std::wstring &text) override;
    // The first line, whatever it holds.
    std::wstring GetFirstTextLine() const override;
    void Release() override;
    // Always (0, 0).
    Base::CTextPoint GetEndPos() const override;

private:
    CReaderLines m_lines;
    int m_x = 0;
    int m_y = 0;
};

} // namespace SyntaxParser
} // namespace TE
