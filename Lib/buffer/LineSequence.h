#pragma once
// What the text iterators walk: a text as a sequence of lines of character records, the
// line break not stored. The editor's buffers implement these; the iterators only read
// (and write) records through them, so a buffer may keep its records in any form.

#include "Lib/buffer/TextPoint.h"

#include <memory>
#include <string>

namespace TE {
namespace Base {

template<typename TChar>
class ILineSequence
{
public:
    virtual int GetLinesCount() const = 0;
    virtual int GetLineLength(int line) const = 0;
    // The record of the character at a column below the line's length.
    virtual TChar GetCharData(int column, int line) const = 0;
    // Stores what the buffer keeps of a record (colours, styles, links).
    virtual void SetCharData(int column, int line, const TChar &data) = 0;

    int size() const { return GetLinesCount(); }
    bool empty() const { return GetLinesCount() == 0; }

protected:
    ~ILineSequence() = default;
};

// What a document buffer keeps per line besides its characters. Nothing is allocated for
// a line until someone writes here.
struct SDocLineInfo
{
    std::wstring m_sInitialText;
    std::wstring m_sSavedText;
    int m_nChangeFlag1 = 0;
    int m_nChangeFlag2 = 0;
    int m_nEndViewCol = 0;
    int m_nEndViewLine = 0;
    // Which of the two texts above this record holds (the line tracker's bits); a line
    // whose bit is clear still has the text it had then.
    int m_nTrackedTexts = 0;
};

template<typename TChar>
class CDocLine;

template<typename TChar>
class IDocLineSequence : public ILineSequence<TChar>
{
public:
    // The text of one line as a wide string (no line break).
    virtual std::wstring GetLineText(int line) const = 0;
    // The line's record, made on first use.
    virtual SDocLineInfo &GetLineInfo(int line) = 0;
    // The line's record, null while the line never had one.
    virtual const SDocLineInfo *FindLineInfo(int line) const = 0;

    CDocLine<TChar> GetLine(int line) { return CDocLine<TChar>(this, line); }

protected:
    ~IDocLineSequence() = default;
};

// A view's lines: besides the records, each line knows where it starts in the document
// and how its columns map to document positions.
template<typename TLine>
class IViewLineSequence : public ILineSequence<typename TLine::CharType>
{
public:
    using DocSequence = IDocLineSequence<typename TLine::DocCharType>;

    virtual std::shared_ptr<const TLine> GetViewLine(int line) const = 0;
    // Cheap forms of what GetViewLine tells, for searches over many lines.
    virtual CTextPoint GetViewLineStart(int line) const = 0;
    virtual bool IsStepBackLine(int line) const = 0;
    virtual DocSequence &GetDocSequence() const = 0;

protected:
    ~IViewLineSequence() = default;
};

} // namespace Base
} // namespace TE
