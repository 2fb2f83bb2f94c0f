/*
 * Walks a text held in an ILineSequence by character or by line, without owning the text.
 * CCharIterator keeps a reference to the sequence, a position and a line-break record, and asks
 * the buffer for lengths and records at each step; so the sequence must outlive the iterator, and
 * an edit of the text does not adjust the position. The concrete iterator passes itself in as
 * TDerived, which lets the shared steps return its own type. Dereferencing gives a CCharRef whose
 * assignment goes back through SetCharData. Line iterators may also stand one past the last line,
 * and they make character iterators for the two ends of a line.
 */
#pragma once
// Iterators over the characters and the lines of a text held by the editor. The line
// break counts as one character: stepping over it moves between (line length, y) and
// (0, y + 1). A failed step, move or positioning throws CCriticalError and leaves the
// iterator where it was.

#include "Lib/Exceptions.h"
#include "Lib/buffer/Line.h"
#include "Lib/buffer/LineSequence.h"
#include "Lib/buffer/TextPoint.h"

namespace TE {
namespace Base {

// What dereferencing an iterator gives: the record as it was read, and a way to write
// a record back to the buffer. At a line end it refers to the iterator's own
// line-break record.
template<typename TChar>
class CCharRef
{
public:
    CCharRef(ILineSequence<TChar> *buffer, const CTextPoint &pos, const TChar &value)
        : m_pBuffer(buffer)
        , m_pos(pos)
        , m_value(value)
    {}
    // The pointer leads into the iterator that was dereferenced, so writing through this reference
    // needs that iterator to be still there; reading uses the copy in m_value.
    explicit CCharRef(TChar *lineBreak)
        : m_pLineBreak(lineBreak)
        , m_value(*lineBreak)
    {}

    operator const TChar &() const { return m_value; }
    const TChar &Get() const { return m_value; }
    const TChar *operator->() const { return &m_value; }

    // Inside a line the write goes to the buffer; at a line end it changes just the iterator's own
    // record, since the buffer stores no break.
    CCharRef &operator=(const TChar &data)
    {
        if (m_pBuffer)
            m_pBuffer->SetCharData(m_pos.x, m_pos.y, data);
        else if (m_pLineBreak)
            *m_pLineBreak = data;
        // Updated as well, so that later reads through this reference give the new record without
        // asking the buffer again.
        m_value = data;
        return *this;
    }

private:
    ILineSequence<TChar> *m_pBuffer = nullptr;
    TChar *m_pLineBreak = nullptr;
    CTextPoint m_pos;
    TChar m_value;
};

// The stepping operations shared by the document and the view iterator. TSeq is the
// sequence type walked, TDerived the concrete iterator (results are of that type).
template<typename TChar, typename TSeq, typename TDerived>
class CCharIterator
{
public:
    using CharType = TChar;

    // Alive from construction until the destructor writes Dead. The copy constructor does not take
    // it over, so a new iterator starts as Alive.
    int m_nValid = IBase::Alive;

    CCharIterator(TSeq &buffer, int nLine, bool bBegin)
        : m_buffer(buffer)
    {
        TE_ASSERT(nLine < GetLinesCount());
        m_lineBreak.m_ch = 10;
        m_pos = CTextPoint(bBegin ? 0 : GetLineLength(nLine), nLine);
    }
    // The line-break record starts afresh with code 10; anything written to the source's record
    // through a CCharRef stays with the source.
    CCharIterator(const CCharIterator &it)
        : m_buffer(it.m_buffer)
        , m_pos(it.m_pos)
    {
        m_lineBreak.m_ch = 10;
    }
    ~CCharIterator() { m_nValid = IBase::Dead; }

    // A reference member cannot be rebound, so both iterators must walk the same sequence; the
    // position alone is taken over.
    CCharIterator &operator=(const CCharIterator &it)
    {
        TE_ASSERT(&m_buffer == &(it.m_buffer));
        m_pos = it.m_pos;
        return *this;
    }

    TSeq &GetBuffer() const { return m_buffer; }
    CTextPoint GetPos() const { return m_pos; }
    int GetX() const { return m_pos.x; }
    int GetY() const { return m_pos.y; }
    int GetLinesCount() const { return m_buffer.GetLinesCount(); }

    void SetPos(int x, int y) { SetPos(CTextPoint(x, y)); }
    // The column is stored as given. One beyond the line's length counts as the line end when the
    // iterator is read or stepped forward.
    void SetPos(const CTextPoint &pt)
    {
        TE_ASSERT(pt.y < GetLinesCount());
        m_pos = pt;
    }

    int GetLineLength(int nLine) const
    {
        TE_ASSERT(0 <= nLine && nLine < (int)m_buffer.size());
        return m_buffer.GetLineLength(nLine);
    }
    int GetCurLineLength() const
    {
        TE_ASSERT(0 <= m_pos.y && m_pos.y < (int)m_buffer.size());
        return m_buffer.GetLineLength(m_pos.y);
    }
    int GetLastLineLength() const
    {
        TE_ASSERT(!m_buffer.empty());
        return m_buffer.GetLineLength(m_buffer.GetLinesCount() - 1);
    }
    // The column may equal the line length because the break is a position too: a line of 3
    // characters has the valid columns 0 to 3.
    bool ValidPos(int x, int nLine) const
    {
        return 0 <= nLine && nLine < GetLinesCount() && 0 <= x && x <= m_buffer.GetLineLength(nLine);
    }
    // The comparison is >= because a view iterator can hold columns past the last character; these
    // count as the line end as well.
    bool IsLineEnd() const { return m_pos.x >= GetCurLineLength(); }
    bool IsBegin() const { return m_pos == CTextPoint(); }
    bool IsEnd() const { return m_pos.y == GetLinesCount() - 1 && IsLineEnd(); }

    CCharRef<TChar> operator*()
    {
        TE_ASSERT(0 <= m_pos.y && m_pos.y < (int)m_buffer.size());
        if (m_pos.x < m_buffer.GetLineLength(m_pos.y))
            return CCharRef<TChar>(&m_buffer, m_pos, m_buffer.GetCharData(m_pos.x, m_pos.y));
        return CCharRef<TChar>(&m_lineBreak);
    }
    // Returns a plain copy, so it works on a const iterator and, unlike operator*, gives no way to
    // write back.
    TChar GetChar() const
    {
        TE_ASSERT(0 <= m_pos.y && m_pos.y < (int)m_buffer.size());
        if (m_pos.x < m_buffer.GetLineLength(m_pos.y))
            return m_buffer.GetCharData(m_pos.x, m_pos.y);
        return m_lineBreak;
    }
    // The record before the position; a line-break record at the start of a later line.
    TChar GetPrevChar() const
    {
        TE_ASSERT(m_pos != CTextPoint());
        if (m_pos.x > 0)
            return m_buffer.GetCharData(m_pos.x - 1, m_pos.y);
        TChar lineBreak;
        lineBreak.m_ch = 10;
        return lineBreak;
    }

    // The end of the last line is the last position; a step from there throws before the position
    // is touched.
    TDerived &operator++()
    {
        if (m_pos.x < GetCurLineLength()) {
            ++m_pos.x;
        } else {
            if (m_pos.y >= GetLinesCount() - 1)
                throw CCriticalError("Can't increment Doc Iterator!!!", __LINE__, __FILE__);
            m_pos = CTextPoint(0, m_pos.y + 1);
        }
        return Derived();
    }
    TDerived operator++(int)
    {
        // The copy must be taken before the step, which changes this iterator in place.
        TDerived old(Derived());
        ++*this;
        return old;
    }
    TDerived &operator--()
    {
        if (m_pos.x > 0) {
            --m_pos.x;
        } else {
            if (m_pos.y == 0)
                throw CCriticalError("Can't decrement Doc Iterator!!!", __LINE__, __FILE__);
            m_pos = CTextPoint(GetLineLength(m_pos.y - 1), m_pos.y - 1);
        }
        return Derived();
    }
    TDerived operator--(int)
    {
        TDerived old(Derived());
        --*this;
        return old;
    }

    // Moves by whole lines instead of single steps. With the lines "abc" and "de", (1, 0) + 4
    // exceeds the length 3, so rest = 1 + 4 - 3 - 1 = 1, where the last 1 is the break, and the
    // result is (1, 1).
    TDerived operator+(int nShift) const
    {
        TE_ASSERT(nShift >= 0);
        TDerived ret(Derived());
        if (ret.m_pos.x + nShift <= ret.GetCurLineLength()) {
            ret.m_pos.x += nShift;
            return ret;
        }
        int rest = ret.m_pos.x + nShift - ret.GetCurLineLength() - 1;
        TE_ASSERT(ret.ValidPos(0, ret.m_pos.y + 1));
        ++ret.m_pos.y;
        // A rest equal to the line length still fits, as it lands on the break; a larger one uses
        // up the line and its break.
        while (rest > ret.GetCurLineLength()) {
            rest -= ret.GetCurLineLength() + 1;
            TE_ASSERT(ret.ValidPos(0, ret.m_pos.y + 1));
            ++ret.m_pos.y;
        }
        nShift = rest;
        TE_ASSERT(ValidPos(nShift, ret.m_pos.y));
        ret.m_pos.x = nShift;
        return ret;
    }

    TDerived operator-(int nShift) const
    {
        TE_ASSERT(nShift >= 0);
        TDerived ret(Derived());
        if (ret.m_pos.x >= nShift) {
            TE_ASSERT(ret.m_pos.x - nShift >= 0 && ret.m_pos.y < GetLinesCount());
            ret.m_pos.x -= nShift;
            return ret;
        }
        TE_ASSERT(ret.m_pos.y > 0
                  && ret.ValidPos(ret.GetLineLength(ret.m_pos.y - 1), ret.m_pos.y - 1));
        int rest = nShift - ret.m_pos.x - 1;
        --ret.m_pos.y;
        // Here rest counts from the line end backwards, so a rest equal to the length is column 0
        // of this line.
        while (ret.GetCurLineLength() < rest) {
            rest -= ret.GetCurLineLength() + 1;
            TE_ASSERT(ret.m_pos.y > 0);
            --ret.m_pos.y;
        }
        nShift = rest;
        TE_ASSERT(ret.ValidPos(ret.GetCurLineLength() - nShift, ret.m_pos.y));
        ret.m_pos.x = ret.GetCurLineLength() - nShift;
        return ret;
    }

    // The move is worked out on a copy and assigned when it has succeeded, so a failed one leaves
    // this iterator in place. A shift of 0 takes the operator- branch and changes nothing.
    TDerived &operator+=(int n)
    {
        Derived() = n > 0 ? *this + n : *this - (-n);
        return Derived();
    }
    TDerived &operator-=(int n) { return *this += -n; }

    // Signed distance in characters from it to this iterator.
    int Compare(const CCharIterator &it) const
    {
        if (m_pos.y == it.m_pos.y)
            return m_pos.x - it.m_pos.x;
        // The sum below needs this iterator on the later line, so the opposite case is computed
        // the other way round and negated.
        if (m_pos.y < it.m_pos.y)
            return -it.Compare(*this);
        TE_ASSERT(0 <= it.m_pos.y && it.m_pos.y < (int)m_buffer.size());
        // The rest of the first line with its break, then the whole lines between, then the column
        // here. With a first line "abc", from (1, 0) to (1, 1) this is 3 - 1 + 1 = 3, plus 1, so
        // 4, the shift that operator+ would need.
        int distance = m_buffer.GetLineLength(it.m_pos.y) - it.m_pos.x + 1;
        for (int line = it.m_pos.y + 1; line < m_pos.y; ++line)
            distance += m_buffer.GetLineLength(line) + 1;
        return distance + m_pos.x;
    }

    // The comparisons look at positions alone, by line and then by column, so they have a meaning
    // just for iterators over the same sequence.
    bool operator==(const CCharIterator &it) const { return m_pos == it.m_pos; }
    bool operator!=(const CCharIterator &it) const { return m_pos != it.m_pos; }
    bool operator<(const CCharIterator &it) const { return m_pos < it.m_pos; }
    bool operator<=(const CCharIterator &it) const { return !(it.m_pos < m_pos); }
    bool operator>(const CCharIterator &it) const { return it.m_pos < m_pos; }
    bool operator>=(const CCharIterator &it) const { return !(m_pos < it.m_pos); }

protected:
    // The cast holds as long as TDerived is the class that derives from this base with itself as
    // the argument.
    TDerived &Derived() { return static_cast<TDerived &>(*this); }
    const TDerived &Derived() const { return static_cast<const TDerived &>(*this); }

    TSeq &m_buffer;
    // What reading at a line end returns. Its m_ch is set to 10 by the constructors, while the
    // other fields may be filled in later.
    TChar m_lineBreak;
    CTextPoint m_pos;
};

// The document text iterator.
template<typename TChar>
class CTextIterator : public CCharIterator<TChar, IDocLineSequence<TChar>, CTextIterator<TChar>>
{
    using Base = CCharIterator<TChar, IDocLineSequence<TChar>, CTextIterator<TChar>>;

public:
    CTextIterator(IDocLineSequence<TChar> &buffer, int nLine, bool bBegin)
        : Base(buffer, nLine, bBegin)
    {}
    CTextIterator(IDocLineSequence<TChar> &buffer, const CTextPoint &pt)
        : Base(buffer, 0, true)
    {
        Base::SetPos(pt);
    }
    CTextIterator(const CTextIterator &) = default;
    CTextIterator &operator=(const CTextIterator &it)
    {
        Base::operator=(it);
        return *this;
    }

    // The column is kept and not clamped: moving from column 5 to a line of 3 characters throws
    // instead of landing on its end.
    void MoveLinesDown(int nCount)
    {
        if (!Base::ValidPos(this->m_pos.x, this->m_pos.y + nCount))
            throw CCriticalError("ValidPos(m_pos.x, m_pos.y + nCount)", __LINE__, __FILE__);
        this->m_pos.y += nCount;
    }
    void MoveLinesUp(int nCount)
    {
        if (!Base::ValidPos(this->m_pos.x, this->m_pos.y - nCount))
            throw CCriticalError("ValidPos(m_pos.x, m_pos.y - nCount)", __LINE__, __FILE__);
        this->m_pos.y -= nCount;
    }
};

// Lines of a sequence, from the first to one past the last (the end).
template<typename TSeq, typename TTextIterator>
class CLineIteratorBase
{
public:
    int m_nValid = IBase::Alive;

    CLineIteratorBase(TSeq &buffer, int nLine)
        : m_buffer(buffer)
        , m_pos(nLine)
    {
        // Equality is allowed, unlike in the character iterators, because the line count itself is
        // the end position.
        TE_ASSERT(nLine <= (int)m_buffer.size());
    }
    CLineIteratorBase(const CLineIteratorBase &) = default;
    ~CLineIteratorBase() { m_nValid = IBase::Dead; }
    CLineIteratorBase &operator=(const CLineIteratorBase &it)
    {
        TE_ASSERT(&m_buffer == &(it.m_buffer));
        m_pos = it.m_pos;
        return *this;
    }

    int GetLine() const { return m_pos; }
    bool IsEnd() const { return m_pos >= (int)m_buffer.size(); }

    CLineIteratorBase &operator++()
    {
        if (m_pos >= (int)m_buffer.size())
            throw CCriticalError("Can't increment Doc Iterator!!!", __LINE__, __FILE__);
        ++m_pos;
        return *this;
    }
    CLineIteratorBase &operator--()
    {
        if (m_pos <= 0)
            throw CCriticalError("Can't decrement Doc Iterator!!!", __LINE__, __FILE__);
        --m_pos;
        return *this;
    }

    // Needs a real line: at the end position the character iterator's own check on the line fails.
    TTextIterator GetLineBegin() const { return TTextIterator(m_buffer, m_pos, true); }
    TTextIterator GetLineEnd() const { return TTextIterator(m_buffer, m_pos, false); }

    bool operator==(const CLineIteratorBase &it) const { return m_pos == it.m_pos; }
    bool operator!=(const CLineIteratorBase &it) const { return m_pos != it.m_pos; }

protected:
    TSeq &m_buffer;
    int m_pos;
};

template<typename TChar>
class CDocLineIterator : public CLineIteratorBase<IDocLineSequence<TChar>, CTextIterator<TChar>>
{
    using Base = CLineIteratorBase<IDocLineSequence<TChar>, CTextIterator<TChar>>;

public:
    CDocLineIterator(IDocLineSequence<TChar> &buffer, int nLine)
        : Base(buffer, nLine)
    {}

    // The result holds the buffer and the line number, not the text, so it shows whatever the
    // buffer has at that number when it is read.
    CDocLine<TChar> operator*() const
    {
        TE_ASSERT(0 <= this->m_pos && this->m_pos < (int)this->m_buffer.size());
        return this->m_buffer.GetLine(this->m_pos);
    }
    // Repeated here so that the result is a CDocLineIterator; the base operator returns the base
    // type, which cannot be dereferenced.
    CDocLineIterator &operator++()
    {
        Base::operator++();
        return *this;
    }
    CDocLineIterator &operator--()
    {
        Base::operator--();
        return *this;
    }
    CDocLineIterator operator+(int nLines) const
    {
        TE_ASSERT(0 <= this->m_pos + nLines && this->m_pos + nLines <= (int)this->m_buffer.size());
        return CDocLineIterator(this->m_buffer, this->m_pos + nLines);
    }
};

} // namespace Base
} // namespace TE
