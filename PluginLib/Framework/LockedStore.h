#pragma once
// A value that handlers of several documents (and threads) share: every access holds the
// store's mutex, and values go in and out as copies, so no caller keeps a reference into
// it. Read and Update run a function on the value under the lock, for the few accesses
// that must look and change at once.

#include <mutex>
#include <utility>

namespace TE {
namespace PluginLib {

template<typename T> class CLockedStore
{
public:
    CLockedStore() = default;
    explicit CLockedStore(T value)
        : m_value(std::move(value))
    {}
    CLockedStore(const CLockedStore &) = delete;
    CLockedStore &operator=(const CLockedStore &) = delete;

    T Get() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_value;
    }
    void Set(T value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_value = std::move(value);
    }
    void Clear() { Set(T()); }

    // f(const T &) under the lock; its answer is returned (copy out what is kept).
    template<typename F> auto Read(F &&f) const -> decltype(f(std::declval<const T &>()))
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(static_cast<const T &>(m_value));
    }
    // f(T &) under the lock.
    template<typename F> auto Update(F &&f) -> decltype(f(std::declval<T &>()))
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(m_value);
    }

private:
    mutable std::mutex m_mutex;
    T m_value{};
};

} // namespace PluginLib
} // namespace TE
