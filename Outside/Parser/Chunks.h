#pragma once
// Work over many lines cut into stretches that run side by side: what a large document
// needs done for every line, where each line's part stands alone. The helper threads
// are made once and wait between runs (making a thread costs more than a stretch of a
// few thousand lines).

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace TE {
namespace SyntaxParser {

class CStretchPool
{
public:
    // The process's pool; its helpers start on the first run.
    static CStretchPool &Get();
    ~CStretchPool();
    CStretchPool(const CStretchPool &) = delete;
    CStretchPool &operator=(const CStretchPool &) = delete;

    // Threads a run may use, the caller's included.
    size_t Width() const { return m_nWidth; }
    // Calls task(i) for every i in [0, count), on the helpers and on the calling
    // thread, and returns when all have ended. A run from inside a task, or while
    // another thread's run goes on, is done on the calling thread alone. When tasks
    // throw, the first exception is thrown again here.
    void Run(size_t count, const std::function<void(size_t)> &task);

private:
    CStretchPool();
    void Help();
    // Takes and does tasks of the current run until none is left.
    void TakeTasks(std::unique_lock<std::mutex> &lock);

    const size_t m_nWidth;
    std::mutex m_runGuard;
    std::mutex m_guard;
    std::condition_variable m_work;
    std::condition_variable m_done;
    const std::function<void(size_t)> *m_pTask = nullptr;
    size_t m_nNext = 0;
    size_t m_nCount = 0;
    size_t m_nUnfinished = 0;
    std::exception_ptr m_failure;
    bool m_bQuit = false;
    std::vector<std::thread> m_threads;
};

// How many stretches of at least minimum items count items make: at most one a thread
// of the pool; 1 for a short run.
inline size_t ChunkCount(size_t count, size_t minimum)
{
    const size_t width = CStretchPool::Get().Width();
    return std::max<size_t>(1, std::min(width, count / std::max<size_t>(1, minimum)));
}

// Calls fn(chunk, first, last) for each of chunks stretches [first, last) of [0, count),
// of about one size, side by side.
template<typename Fn>
void RunInChunks(size_t count, size_t chunks, Fn &&fn)
{
    chunks = std::max<size_t>(1, chunks);
    auto bound = [&](size_t chunk) { return count / chunks * chunk + std::min(chunk, count % chunks); };
    if (chunks == 1) {
        fn(size_t(0), size_t(0), count);
        return;
    }
    CStretchPool::Get().Run(chunks, [&](size_t chunk) { fn(chunk, bound(chunk), bound(chunk + 1)); });
}

} // namespace SyntaxParser
} // namespace TE
