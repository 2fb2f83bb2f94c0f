/*
 * Describes one edit by its start, removed length and inserted length, and carries positions
 * recorded before the edit over to the text as it stands afterwards.
 */
#include "Outside/Editor/ChangeContext.h"

#include "Outside/Editor/SciText.h"

#include <algorithm>

namespace TE {
namespace Editor {

CChangeContext::CChangeContext(const CSciText &text,
                               const CTextPoint &start,
                               int startOffset,
                               const CTextPoint &removedEnd,
                               int removedLength,
                               int insertedLength)
    : m_text(text)
    , m_start(start)
    , m_nStartOffset(startOffset)
    , m_removedEnd(removedEnd)
    , m_nRemoved(removedLength)
    , m_nInserted(insertedLength)
{}

CTextPoint CChangeContext::GetInsertedEnd()
{
    return m_text.FromOffset(m_nStartOffset + m_nInserted);
}

void CChangeContext::Move(SDocPosition &position)
{
    int offset = position.nOffset;
    // The removal is applied first, then the insertion. With start 10, removed 5 and inserted 3,
    // offset 20 becomes 15 and then 18, while 12 falls back to 10 and ends at 13.
    if (m_nRemoved > 0) {
        if (offset >= m_nStartOffset + m_nRemoved)
            offset -= m_nRemoved;
        else if (offset > m_nStartOffset)
            offset = m_nStartOffset;
    }
    if (m_nInserted > 0 && offset >= m_nStartOffset)
        offset += m_nInserted;
    offset = std::clamp(offset, 0, m_text.GetLength());
    const CTextPoint pt = m_text.FromOffset(offset);
    position = SDocPosition{offset, pt.x, pt.y};
}

} // namespace Editor
} // namespace TE
