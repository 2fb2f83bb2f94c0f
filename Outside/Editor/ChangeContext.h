#pragma once
// One edit of a buffer as its change signal hands it out.

#include "Interface/IDocBuffer.h"

namespace TE {
namespace Editor {

class CSciText;

class CChangeContext final : public IDocBuffer::IChangeContext
{
public:
    // Positions after the edit: start, the end of the inserted text; the removed end is
    // where the removed text ended before the edit.
    CChangeContext(const CSciText &text,
                   const CTextPoint &start,
                   int startOffset,
                   const CTextPoint &removedEnd,
                   int removedLength,
                   int insertedLength);

    CTextPoint GetStart() override { return m_start; }
    CTextPoint GetRemovedEnd() override { return m_removedEnd; }
    CTextPoint GetInsertedEnd() override;
    int GetStartOffset() override { return m_nStartOffset; }
    int GetRemovedLength() override { return m_nRemoved; }
    int GetInsertedLength() override { return m_nInserted; }
    void Move(SDocPosition &position) override;

private:
    const CSciText &m_text;
    CTextPoint m_start;
    int m_nStartOffset;
    CTextPoint m_removedEnd;
    int m_nRemoved;
    int m_nInserted;
};

} // namespace Editor
} // namespace TE
