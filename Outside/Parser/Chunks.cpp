/*
 * Hands the numbers 0 to count - 1 out to a few waiting threads and to the caller, who takes tasks
 * too and leaves only when the last one has ended. m_guard covers all that describes the current
 * run (task, next number, unfinished count, first failure) and is let go only while a task itself
 * runs.
 */
#include "Outside/Parser/Chunks.h"

namespace TE {
namespace SyntaxParser {

namespace {

// Set on the pool's helpers, and on a thread while it runs tasks.
thread_local bool t_bInRun = false;

size_t PoolWidth()
{
    return std::max<size_t>(1, std::min<size_t>(8, std::thread::hardware_concurrency()));
}

} // namespace

CStretchPool &CStretchPool::Get()
{
    static CStretchPool pool;
    return pool;
}

CStretchPool::CStretchPool()
    : m_nWidth(PoolWidth())
{}

CStretchPool::~CStretchPool()
{
    {
        std::lock_guard<std::mutex> lock(m_guard);
        m_bQuit = true;
    }
    m_work.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

void CStretchPool::Run(size_t count, const std::function<void(size_t)> &task)
{
    std::unique_lock<std::mutex> run(m_runGuard, std::defer_lock);
    // The flag is asked before try_lock because a thread must not try a std::mutex it already
    // holds, as a caller running a nested run would. On this path an exception leaves at once, and
    // the tasks after it are not done.
    if (count <= 1 || m_nWidth <= 1 || t_bInRun || !run.try_lock()) {
        for (size_t i = 0; i < count; ++i)
            task(i);
        return;
    }
    std::unique_lock<std::mutex> lock(m_guard);
    if (m_threads.empty()) {
        try {
            for (size_t i = 1; i < m_nWidth; ++i)
                m_threads.emplace_back([this] { Help(); });
        } catch (...) {
            // Fewer helpers, or none: the caller takes what they leave.
        }
    }
    m_pTask = &task;
    m_nNext = 0;
    m_nCount = count;
    m_nUnfinished = count;
    m_failure = nullptr;
    m_work.notify_all();
    t_bInRun = true;
    TakeTasks(lock);
    t_bInRun = false;
    // m_pTask points at the caller's own object, so the caller must stay here until the helpers
    // have finished with it too, even when a task has already failed.
    m_done.wait(lock, [this] { return m_nUnfinished == 0; });
    m_pTask = nullptr;
    m_nCount = 0;
    std::exception_ptr failure = m_failure;
    m_failure = nullptr;
    lock.unlock();
    if (failure)
        std::rethrow_exception(failure);
}

void CStretchPool::TakeTasks(std::unique_lock<std::mutex> &lock)
{
    while (m_pTask && m_nNext < m_nCount) {
        const size_t i = m_nNext++;
        const std::function<void(size_t)> &task = *m_pTask;
        lock.unlock();
        std::exception_ptr failure;
        try {
            task(i);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !m_failure)
            m_failure = failure;
        if (--m_nUnfinished == 0)
            m_done.notify_all();
    }
}

void CStretchPool::Help()
{
    t_bInRun = true;
    std::unique_lock<std::mutex> lock(m_guard);
    for (;;) {
        m_work.wait(lock, [this] { return m_bQuit || (m_pTask && m_nNext < m_nCount); });
        if (m_bQuit)
            return;
        TakeTasks(lock);
    }
}

} // namespace SyntaxParser
} // namespace TE
