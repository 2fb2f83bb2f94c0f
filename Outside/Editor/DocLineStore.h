#pragma once
// The per-line records of a document buffer (tracker texts, change flags, line-end
// links). Nothing is kept until the first record is asked for; from then on one slot
// per line follows the lines as they are inserted and removed.

#include "Lib/buffer/LineSequence.h"

#include <memory>
#include <vector>

namespace TE {
namespace Editor {

class CDocLineStore
{
public:
    // Drops every record (the whole text was replaced).
    void Reset() { m_lines.clear(); }
    TE::Base::SDocLineInfo &Get(int line, int lineCount);
    const TE::Base::SDocLineInfo *Find(int line) const;
    // count new lines take the places from index at on.
    void InsertLines(int at, int count);
    // The lines from index first on are gone.
    void RemoveLines(int first, int count);

private:
    std::vector<std::unique_ptr<TE::Base::SDocLineInfo>> m_lines;
};

} // namespace Editor
} // namespace TE
