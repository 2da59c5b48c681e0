#pragma once
// The listening side of the web server: it accepts the clients' connections and reads each
// request on one thread of its own, without blocking, and hands a request to the embedded server
// only once its head and its body have arrived; the reply comes back the same way. A client that
// sends its request slowly, or nothing at all, or does not take its reply, so holds no worker of
// the embedded server: eight of them no longer shut every other client out.
//
// The front end reads each request's head once, strictly (HttpRequestHead.h), and what goes on
// is written anew from that reading: the request line, Content-Length, a line that names the
// client's address and the connection ("X-Corvane-Peer: <token> <address> <number>"; the handler
// believes it only with the token of its server) and the fields the handler reads, then the
// body. No byte of a client's head goes on as it came, and a client's bytes after its request
// are never read as another. Every request goes over the UpstreamPool's connections to the
// embedded server, one request a client connection: every reply says "Connection: close". A
// client that waits to be asked for its body ("Expect: 100-continue") is asked by the front end.
//
// The front end answers these itself, at once, and closes the connection (after dropping what the
// client still sends, for a second): a head it refuses (400, 413, 431, see HttpRequestHead.h), a
// request its client stopped sending before it was whole (400), a body it may not hold (503;
// HttpClientLimits.h) and a request whose reply the embedded server ended before it began (502).
// A reply its client does not take is held up to 256 KiB, and past that within the address's
// share of held bytes; the rest waits in the embedded server. Time-outs, on the injected clock: a request must arrive within the
// request time-out of its acceptance (else its connection is closed unanswered), its reply must
// begin within the answer time-out and reach its client within the request time-out once begun
// (else the connection is closed, and the kept connection its reply came on with it).
//
// It holds at most connectionBound() connections, a quarter of the process's open-file limit as
// start() reads it and at most MaxConnections; at that bound a new one takes the place of one
// that is neither waiting for its reply nor taking one from the embedded server: of the address
// that holds the most, the oldest. When there is none, new clients wait in the listening socket's
// queue until one closes or may give way. One client address holds at most
// HttpClientLimits::ConnectionsPerAddress; its connections past that are closed unread.
//
// start and stop from one thread (the web server's); the connections live on the front end's own.

#include <QByteArray>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class WaitClock;

class HttpFrontEnd
{
public:
    // What one thread serves while keeping every client's deadlines.
    static constexpr int MaxConnections = 1024;

    struct Options
    {
        // Empty listens on every address.
        QByteArray bindAddress;
        // 0 lets the system choose (port tells which).
        quint16 port = 80;
        // The embedded server's port on 127.0.0.1.
        quint16 backendPort = 0;
        QByteArray peerToken;
        int requestTimeoutMs = 10000;
        // How long a request that went on may wait for its reply to begin.
        int answerTimeoutMs = 60000;
        // The clock of the time-outs; null is the system's.
        WaitClock *clock = nullptr;
        // The whole reply (as it goes on the wire) of the front end's own answer of that status;
        // called by start() for 400, 413, 431, 502 and 503. Null gives a reply without a body.
        std::function<QByteArray(int status)> ownReply;
        // The most connections to the embedded server at once (its workers).
        int upstreamConnections = 8;
    };

    HttpFrontEnd();
    ~HttpFrontEnd();
    HttpFrontEnd(const HttpFrontEnd &) = delete;
    HttpFrontEnd &operator=(const HttpFrontEnd &) = delete;

    // Listens and starts its thread; false (nothing started) when the port cannot be bound.
    bool start(const Options &options);
    // Stops accepting, closes the connections still arriving and gives the replies on their way
    // a second to reach their clients. Returns once its thread has ended.
    void stop();
    // The port listened on while running, else 0.
    quint16 port() const { return m_port; }
    // The most connections held at once while running, else 0.
    int connectionBound() const { return m_connectionBound; }

    // Any thread: keeps hold until the reply of the connection of that number has been handed to
    // its client (or the connection ended), then drops it on the front end's thread.
    void keepUntilDelivered(quint64 connection, std::shared_ptr<void> hold);

    struct Peer
    {
        QByteArray address;
        quint64 connection = 0;
    };
    // The header line that names the client, without its line end.
    static QByteArray peerHeader(const QByteArray &token, const Peer &peer);
    // What a head's peer line names when it carries the token; an empty address otherwise.
    static Peer peerOf(const char *headerValue, const QByteArray &token);

private:
    struct Loop;
    std::unique_ptr<Loop> m_loop;
    std::thread m_thread;
    quint16 m_port = 0;
    int m_connectionBound = 0;
};
