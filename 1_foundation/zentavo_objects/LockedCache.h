#pragma once
// A value worked out on first read and kept until reset, for records that are read from more than
// one thread at once (the engine and the main thread read the same committed object). Reads,
// fills and resets take a lock of the cache's own; the value is handed out by copy, so a reader
// never sees it change under it. Copies carry the value along.

#include <mutex>
#include <optional>
#include <utility>

template<class T> class LockedCache
{
public:
    LockedCache() = default;
    LockedCache(const LockedCache &other) : m_value(other.value()) { }
    LockedCache &operator=(const LockedCache &other)
    {
        if (this != &other) {
            std::optional<T> copied = other.value();
            std::lock_guard<std::mutex> lock(m_mutex);
            m_value = std::move(copied);
        }
        return *this;
    }

    // The kept value, or the value of compute() when none is kept or the kept one fails `keep`.
    // The result is kept either way; compute runs under the lock.
    template<class Compute, class Keep> T get(Compute &&compute, Keep &&keep) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_value || !keep(*m_value))
            m_value = compute();
        return *m_value;
    }
    template<class Compute> T get(Compute &&compute) const
    {
        return get(std::forward<Compute>(compute), [](const T &) { return true; });
    }

    std::optional<T> value() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_value;
    }

    void reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_value.reset();
    }

private:
    mutable std::mutex m_mutex;
    mutable std::optional<T> m_value;
};
