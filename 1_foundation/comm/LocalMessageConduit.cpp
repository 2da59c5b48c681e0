/*
 * Carries each message from send into the other end's queue, from which that end's own thread
 * takes it when due and calls deliver. Both ends share one Link, whose mutex guards the two end
 * pointers; m_linkMutex guards an end's reference to the Link and its filter, m_queueMutex its
 * queue and counters. m_linkMutex is released before the Link's mutex is taken, so two ends cannot
 * lock each other out.
 */
#include "comm/LocalMessageConduit.h"

#include "comm/MessageWriter.h"

#include "os/threads/Clock.h"

#include <chrono>

namespace Comm {

struct LocalMessageConduit::Link
{
    std::mutex mutex;
    LocalMessageConduit *ends[2] = {nullptr, nullptr};
};

LocalMessageConduit::LocalMessageConduit(const QString &name) : m_name(name)
{
    m_thread.start(&LocalMessageConduit::deliveryMain, this, "local conduit", 3);
}

LocalMessageConduit::~LocalMessageConduit()
{
    // Disconnecting first keeps senders from reaching this queue. The thread is joined before the
    // members it uses go away; messages still queued are discarded, as the loop checks m_stopping
    // before the queue.
    disconnect();
    {
        std::lock_guard<std::mutex> guard(m_queueMutex);
        m_stopping = true;
    }
    m_queueChanged.notify_all();
    m_thread.join();
}

void LocalMessageConduit::connect(LocalMessageConduit &a, LocalMessageConduit &b)
{
    a.disconnect();
    b.disconnect();
    auto link = std::make_shared<Link>();
    link->ends[0] = &a;
    link->ends[1] = &b;
    for (LocalMessageConduit *end : link->ends) {
        std::lock_guard<std::mutex> guard(end->m_linkMutex);
        end->m_link = link;
    }
}

void LocalMessageConduit::disconnect()
{
    std::shared_ptr<Link> link;
    {
        std::lock_guard<std::mutex> guard(m_linkMutex);
        link = m_link;
    }
    if (!link)
        return;
    LocalMessageConduit *ends[2];
    {
        std::lock_guard<std::mutex> guard(link->mutex);
        ends[0] = link->ends[0];
        ends[1] = link->ends[1];
        // Whichever end gets here first takes both pointers; a later caller finds nulls and has
        // nothing to undo.
        link->ends[0] = link->ends[1] = nullptr;
    }
    for (LocalMessageConduit *end : ends) {
        if (!end)
            continue;
        std::lock_guard<std::mutex> guard(end->m_linkMutex);
        // The end may have joined a new link since the pointers were copied, and that one must
        // stay.
        if (end->m_link == link)
            end->m_link.reset();
    }
}

void LocalMessageConduit::setFilter(Filter filter)
{
    std::lock_guard<std::mutex> guard(m_linkMutex);
    m_filter = std::move(filter);
}

bool LocalMessageConduit::send(const QVariant &, MessageWriter &message)
{
    if (!message.out().isOpen())
        return false;
    const QByteArray bytes = joinedMessage(message.buffer());

    std::shared_ptr<Link> link;
    Filter filter;
    {
        std::lock_guard<std::mutex> guard(m_linkMutex);
        link = m_link;
        filter = m_filter;
    }
    if (!link)
        return false;
    // The filter runs with no lock held, so a slow one does not hold up the other end.
    const Fate fate = filter ? filter(bytes) : Fate();
    // The link's lock keeps the other end alive while the message is handed over.
    std::lock_guard<std::mutex> guard(link->mutex);
    LocalMessageConduit *other = link->ends[0] == this ? link->ends[1] : link->ends[0];
    if (!other)
        return false;
    for (int copy = 0; copy < fate.copies; ++copy)
        other->enqueue(bytes, m_name, fate.delayMs);
    return true;
}

void LocalMessageConduit::enqueue(const QByteArray &message, const QString &from, uint32_t delayMs)
{
    {
        std::lock_guard<std::mutex> guard(m_queueMutex);
        // Widened before multiplying, so long delays do not overflow 32 bits; a delay of 5 ms is
        // due 5000 microseconds from now.
        m_queue.emplace(monotonicUs() + uint64_t(delayMs) * 1000, Queued{message, from});
    }
    // Also wakes a thread sleeping towards a later due time, since this message may be due
    // earlier.
    m_queueChanged.notify_all();
}

bool LocalMessageConduit::waitUntilIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    return m_queueChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [this] { return m_queue.empty() && !m_delivering; });
}

uint64_t LocalMessageConduit::deliveredCount() const
{
    std::lock_guard<std::mutex> guard(m_queueMutex);
    return m_delivered;
}

size_t LocalMessageConduit::pendingCount() const
{
    std::lock_guard<std::mutex> guard(m_queueMutex);
    return m_queue.size() + (m_delivering ? 1 : 0);
}

void LocalMessageConduit::deliveryMain(void *self)
{
    static_cast<LocalMessageConduit *>(self)->deliveryLoop();
}

void LocalMessageConduit::deliveryLoop()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    while (!m_stopping) {
        if (m_queue.empty()) {
            m_queueChanged.wait(lock);
            continue;
        }
        const uint64_t now = monotonicUs();
        auto first = m_queue.begin();
        if (first->first > now) {
            m_queueChanged.wait_for(lock, std::chrono::microseconds(first->first - now));
            continue;
        }
        Queued item = std::move(first->second);
        m_queue.erase(first);
        m_delivering = true;
        // Unlocked so that messages can be queued during delivery; m_delivering keeps
        // waitUntilIdle and pendingCount aware of the one in hand.
        lock.unlock();
        deliver(item.message, item.from);
        lock.lock();
        m_delivering = false;
        ++m_delivered;
        m_queueChanged.notify_all();
    }
}

} // namespace Comm
