#pragma once
// An in-process message conduit for tests: two connected ends, each delivering what the other
// sends on a delivery thread of its own, as a real transport would on its receiving thread.
// A filter on the sending end can drop, delay or duplicate each message, so that tests and
// benchmarks reproduce a lossy or slow link.
//
// Messages received by an end carry the sender's name as their peer. send may be called from any
// thread; connect, disconnect and setFilter from the thread that owns the ends.

#include "comm/MessageConduit.h"

#include "os/threads/Thread.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace Comm {

class LocalMessageConduit : public MessageConduit
{
public:
    // What becomes of one sent message: delivered copies times (0 drops it, 2 duplicates it),
    // each after delayMs.
    struct Fate
    {
        int copies = 1;
        uint32_t delayMs = 0;
    };
    // Called on the sending thread with the whole message.
    using Filter = std::function<Fate(const QByteArray &message)>;

    explicit LocalMessageConduit(const QString &name);
    ~LocalMessageConduit() override;

    // Connects two ends, each to the other only; an end that was connected is disconnected first.
    static void connect(LocalMessageConduit &a, LocalMessageConduit &b);
    // Disconnects both ends of the link; messages already handed over are still delivered.
    void disconnect();

    const QString &name() const { return m_name; }
    void setFilter(Filter filter);

    // False when the message's stream failed or no end is connected.
    bool send(const QVariant &peer, MessageWriter &message) override;

    // Waits until every message handed to this end has been delivered or dropped; false on
    // time-out.
    bool waitUntilIdle(int timeoutMs);
    uint64_t deliveredCount() const;
    // The messages handed to this end and not yet delivered (dropped copies never count).
    size_t pendingCount() const;

private:
    struct Link;
    struct Queued
    {
        QByteArray message;
        QString from;
    };

    void enqueue(const QByteArray &message, const QString &from, uint32_t delayMs);
    static void deliveryMain(void *self);
    void deliveryLoop();

    const QString m_name;

    std::mutex m_linkMutex;
    std::shared_ptr<Link> m_link;
    Filter m_filter;

    mutable std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;
    // Ordered by due time (monotonic microseconds); equal times keep their order.
    std::multimap<uint64_t, Queued> m_queue;
    bool m_delivering = false;
    bool m_stopping = false;
    uint64_t m_delivered = 0;

    Thread m_thread;
};

} // namespace Comm
