#include "Lib/GRBase/BracketKey.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace TE {
namespace SyntaxParser {

namespace {

// The texts by handle, in chunks that never move once made, so that reading a text needs
// no lock: chunk k holds 2^k texts, handles 2^k - 1 to 2^(k+1) - 2.
class CKeyTable
{
public:
    CKeyTable()
    {
        // The handles of the empty text and of the three bracket openers are fixed
        // (0 to 3), found without the lock.
        for (const wchar_t *text : {L"", L"{", L"(", L"["})
            Add(text);
    }

    uint32_t Intern(const std::wstring &text)
    {
        if (text.empty())
            return 0;
        if (text.size() == 1) {
            switch (text[0]) {
            case L'{': return 1;
            case L'(': return 2;
            case L'[': return 3;
            default: break;
            }
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_indexes.find(text);
        return found != m_indexes.end() ? found->second : Add(text);
    }

    const std::wstring &TextOf(uint32_t index) const
    {
        const int chunk = Chunk(index);
        return m_aChunks[chunk].load(std::memory_order_acquire)[index + 1 - (uint32_t(1) << chunk)];
    }

private:
    static constexpr int kChunks = 32;

    static int Chunk(uint32_t index) { return 31 - __builtin_clz(index + 1); }

    // Under the lock (or while the table is made).
    uint32_t Add(const std::wstring &text)
    {
        const uint32_t index = m_nSize++;
        const int chunk = Chunk(index);
        std::wstring *texts = m_aChunks[chunk].load(std::memory_order_relaxed);
        if (!texts) {
            texts = new std::wstring[size_t(1) << chunk];
            m_aChunks[chunk].store(texts, std::memory_order_release);
        }
        texts[index + 1 - (uint32_t(1) << chunk)] = text;
        m_indexes.emplace(text, index);
        return index;
    }

    std::mutex m_mutex;
    std::unordered_map<std::wstring, uint32_t> m_indexes;
    std::atomic<std::wstring *> m_aChunks[kChunks] = {};
    uint32_t m_nSize = 0;
};

// Never freed: handles in pairs kept anywhere stay readable until the program ends.
CKeyTable &Table()
{
    static CKeyTable *const table = new CKeyTable;
    return *table;
}

} // namespace

uint32_t CBracketKey::Intern(const std::wstring &text)
{
    return Table().Intern(text);
}

const std::wstring &CBracketKey::TextOf(uint32_t index)
{
    return Table().TextOf(index);
}

} // namespace SyntaxParser
} // namespace TE
