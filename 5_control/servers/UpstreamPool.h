#pragma once
// The front end's connections to the embedded server (127.0.0.1, one port), kept open from one
// request to the next: at most as many as the embedded server has workers, so that each kept
// connection has a worker of its own waiting on it and a request never waits behind an idle one.
// Requests queue here, whole, until a connection is free.
//
// A request goes on only as the front end rebuilt it (keptHead): its own request line and header
// lines, its own Content-Length, the body it held, nothing after it; so a client cannot put a
// second request onto a kept connection. A reply is read by its own framing (replyHead): a
// Content-Length, no transfer coding, no interim status. One whose framing is otherwise is passed
// on until the embedded server closes, and that connection is not used again. A kept connection
// that ends before any byte of its reply came is tried once more on a new connection (the
// embedded server closed it as the request went out, unread).
//
// Lives on the front end's thread, in its epoll set; no call is thread-safe.

#include <QByteArray>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

class UpstreamPool
{
public:
    // The front end's side, called back on the same thread. A call may end the client, and with
    // it cancel its request.
    class Clients
    {
    public:
        virtual ~Clients() = default;
        // The reply has begun: the request's body is no longer needed.
        virtual void requestDone(quint64 client) = 0;
        // Reply bytes for the client (taken from bytes); ended when the reply is all there is, or
        // the embedded server ended without one.
        virtual void replyBytes(quint64 client, QByteArray &bytes, bool ended) = 0;
        // Whether the client takes more reply bytes now (resume() tells when it does again).
        virtual bool takesMore(quint64 client) const = 0;
    };

    UpstreamPool(int epollFd, quint16 port, int connections, Clients &clients);
    ~UpstreamPool();
    UpstreamPool(const UpstreamPool &) = delete;
    UpstreamPool &operator=(const UpstreamPool &) = delete;

    // Queues a request: the head keptHead built and the bytes after it; body (not owned, may be
    // null) stays valid until requestDone or cancel.
    void submit(quint64 client, QByteArray head, const char *body, qint64 bodyBytes);
    // The client is gone: its request leaves the queue, or its connection is closed.
    void cancel(quint64 client);
    // Handles an epoll event of one of its descriptors; false for a descriptor not its own.
    bool serve(int fd, uint32_t events);
    // The client takes reply bytes again; what the pool holds for it goes at settle().
    void resume(quint64 client);
    // After each round of events: hands queued requests to connections that came free and passes
    // on held reply bytes. cancel, resume and oneOffClosed call back nobody themselves, so that
    // the front end may call them while it walks its connections.
    void settle();
    // A connection of the front end's own to the embedded server opens or closes beside the pool:
    // it takes a worker, so one idle kept connection is given up when all are taken.
    void oneOffOpened();
    void oneOffClosed();

    // The kept connections now, and how many were ever opened.
    int connectionCount() const { return int(m_upstreams.size()); }
    quint64 connectionsOpened() const { return m_opened; }

    // The head to send for a request whose head (up to its blank line) and body of bodyBytes have
    // arrived whole, with peerLine (no line end) after the request line; empty when the request is
    // not of the plain form a kept connection takes (then it goes on a connection of its own).
    static QByteArray keptHead(const QByteArray &head, qint64 bodyBytes, const QByteArray &peerLine);

    struct ReplyHead
    {
        // Bytes before the reply (line ends left over from the one before it).
        int skipped = 0;
        // Where the head ends (after its blank line), from the start of the bytes; -1 while it has
        // not arrived.
        int end = -1;
        // The body's length; -1 when the reply runs until the connection ends.
        qint64 bodyBytes = -1;
        // The head as the client gets it ("Connection: close").
        QByteArray clientHead;
    };
    // Reads the head of a reply from the bytes that arrived. A reply without a clear length (no
    // Content-Length, a transfer coding, an interim status, a head of MaxReplyHeadBytes or an
    // unreadable one) gets bodyBytes -1, its clientHead the bytes as they are.
    static ReplyHead replyHead(const QByteArray &bytes);
    static constexpr int MaxReplyHeadBytes = 64 * 1024;

private:
    struct Job;
    struct Upstream;

    void dispatch();
    bool open();
    void send(Upstream &upstream);
    void receive(int fd);
    // Passes on what the reply's bytes so far allow; false when they allow nothing yet.
    bool consume(Upstream &upstream);
    void ended(int fd);
    void closeUpstream(int fd);
    void watch(Upstream &upstream);

    int m_epollFd;
    quint16 m_port;
    int m_limit;
    Clients &m_clients;
    int m_oneOffs = 0;
    quint64 m_opened = 0;
    bool m_dispatchDue = false;
    std::vector<int> m_resumed;
    std::deque<std::unique_ptr<Job>> m_queue;
    std::map<int, std::unique_ptr<Upstream>> m_upstreams; // by descriptor
};
