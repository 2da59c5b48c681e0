#pragma once
// The front end's connections to the embedded server (127.0.0.1, one port), kept open from one
// request to the next: at most as many as the embedded server has workers, each held by a worker
// of its own, and every request goes over one of them. A request waits here, whole, until a
// connection is free; waiting requests take their turns by client address, so one address's
// flood does not queue every other client behind it, and the requests of one address hold at
// most half the connections at once (the unit's own 127.0.0.1 excepted, as in HttpClientLimits),
// so that clients of one address that do not take their replies leave the others room.
//
// A request goes on only as the front end wrote it (a head of forwardedHead, its body); a reply
// is read by its length (replyHead). A kept connection is given another request only when its
// reply ended where its length said, followed by the line end the handler's replies carry and
// nothing else, after its request was all sent. Any other (a reply without a length or whose
// head cannot be read for sure, of HTTP/1.0, bytes past the reply or while no request is out, a
// reply that began before its request's body was all sent) is passed on until the embedded
// server closes, or closed at the reply's end, and never used again. What a reply says of its own
// connection does not decide: the handler's replies all say "Connection: close" (HttpHelpers.h)
// while the embedded server keeps their connection open; the embedded server's own replies, which
// close theirs, carry no length. A request is sent
// again, once, only when its connection ended before any byte of it went out; otherwise its
// client is told the reply failed. A kept connection idle for IdleMs is closed, long before the
// embedded server's own keep-alive time-out would close it under a request on its way.
//
// Lives on the front end's thread, in its epoll set; no call is thread-safe.

#include "servers/HttpHelpers.h"

#include <QByteArray>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class WaitClock;

class UpstreamPool
{
public:
    static constexpr uint64_t IdleMs = 20000;
    // How long the line end after a reply may take to come.
    static constexpr uint64_t SettleMs = 1000;
    static constexpr int MaxReplyHeadBytes = 64 * 1024;

    // The front end's side, called back on the same thread. A callback may cancel its client's
    // request; the pool lets go of the connection it ran on only after the callback returned.
    class Clients
    {
    public:
        virtual ~Clients() = default;
        // Reply bytes for the client (taken from bytes); ended when the reply is all there is.
        virtual void replyBytes(quint64 client, QByteArray &bytes, bool ended) = 0;
        // The embedded server ended the connection before the reply was whole (or could not be
        // reached); what the client was given of it, if anything, is all it gets.
        virtual void replyFailed(quint64 client) = 0;
        // Whether the client takes more reply bytes now (resume() tells when it does again).
        virtual bool takesMore(quint64 client) const = 0;
    };

    struct Request
    {
        quint64 client = 0;
        // Whose turn it waits in.
        QByteArray address;
        // The head forwardedHead wrote, and a body that came with it.
        QByteArray bytes;
        // A body held apart, shared with the front end so that it lives as long as either needs it.
        std::shared_ptr<const RequestBodyBytes> body;
        // A HEAD: its reply has no body, whatever its length says.
        bool headOnly = false;
    };

    // The epoll data of its descriptors is a key of keyFor, with PoolKeyBit set, which no key of
    // the front end's own has: an event left over for a descriptor closed in the same round is
    // told from one of a new descriptor of the same number.
    UpstreamPool(int epollFd, quint16 port, int connections, Clients &clients, const WaitClock &clock);
    ~UpstreamPool();
    UpstreamPool(const UpstreamPool &) = delete;
    UpstreamPool &operator=(const UpstreamPool &) = delete;

    void submit(Request request);
    // The client is gone: its request leaves its turn, or its connection is closed (its reply
    // would go nowhere, and what is left of it would come before the next one's).
    void cancel(quint64 client);
    // Handles an epoll event whose data is key; false for a descriptor not its own.
    bool serve(uint64_t key, uint32_t events);
    // The client takes reply bytes again; what the pool holds for it goes at settle().
    void resume(quint64 client);
    // After each round of events: passes on held reply bytes, hands waiting requests to
    // connections that came free and lets go of the connections closed in the round.
    void settle();
    // The next deadline (UINT64_MAX when none) and what it calls for when due.
    uint64_t nextDeadlineMs() const;
    void expire();

    int connectionCount() const { return int(m_upstreams.size()); }
    quint64 connectionsOpened() const { return m_opened; }

    struct ReplyHead
    {
        // Where the head ends (after its empty line); 0 while it has not arrived, -1 when no head
        // can be read from the bytes (then they go on as they are, until the connection ends).
        int end = 0;
        // The body's length; -1 when the reply runs until the connection ends.
        qint64 bodyBytes = -1;
        // Whether the connection may carry another request after it.
        bool keepsConnection = false;
        // The head as the client gets it ("Connection: close").
        QByteArray clientHead;
    };
    // Reads the head of a reply from the bytes that arrived, the reply to a HEAD when headOnly. A
    // reply has a clear length when its head is well formed (CR LF line ends, a status line of
    // "HTTP/1.1" or "HTTP/1.0", three digits and a blank, header lines of a token and a colon, a
    // Connection value of tokens), its status is 200 or above and it holds one Content-Length of
    // digits and no Transfer-Encoding (or has no body: 204, 304, a HEAD's).
    static ReplyHead replyHead(const QByteArray &bytes, bool headOnly);

    static constexpr uint64_t PoolKeyBit = uint64_t(1) << 63;
    // serial: 31 bits.
    static uint64_t keyFor(int fd, uint32_t serial) { return uint64_t(serial & 0x7fffffff) << 32 | uint32_t(fd); }
    static int fdOf(uint64_t key) { return int(uint32_t(key)); }

private:
    struct Job;
    struct Upstream;

    void dispatch();
    void enqueue(std::unique_ptr<Job> job, bool first);
    // The next request in turn; of an address that holds its share of the connections only when
    // anyAddress.
    std::unique_ptr<Job> nextJob(bool anyAddress);
    bool atItsShare(const QByteArray &address) const;
    // Takes the job off its connection.
    std::unique_ptr<Job> release(Upstream &upstream);
    Upstream *idleUpstream();
    Upstream *open();
    void assign(Upstream &upstream, std::unique_ptr<Job> job);
    void send(Upstream &upstream);
    void receive(Upstream &upstream);
    void consume(Upstream &upstream);
    void ended(Upstream &upstream);
    void finishReply(Upstream &upstream);
    void close(Upstream &upstream);
    void watch(Upstream &upstream);

    int m_epollFd;
    quint16 m_port;
    int m_limit;
    Clients &m_clients;
    const WaitClock &m_clock;
    quint64 m_opened = 0;
    uint32_t m_serial = 0;
    bool m_dispatchDue = false;
    std::vector<quint64> m_resumed;
    // Waiting requests by address, and the addresses in the order of their turns.
    std::map<QByteArray, std::deque<std::unique_ptr<Job>>> m_queues;
    std::deque<QByteArray> m_turns;
    std::unordered_map<quint64, QByteArray> m_waitingAddress; // by client
    int m_waiting = 0;
    // The requests on a connection by their client's address.
    std::map<QByteArray, int> m_inFlight;
    std::map<int, std::unique_ptr<Upstream>> m_upstreams; // by descriptor
    std::unordered_map<quint64, Upstream *> m_byClient;
    // Closed in this round, let go of at settle().
    std::vector<std::unique_ptr<Upstream>> m_closed;
};
