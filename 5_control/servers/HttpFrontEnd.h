#pragma once
// The listening side of the web server: it accepts the clients' connections and reads each
// request on one thread of its own, without blocking, and hands a request to the embedded server
// only once its head and its body have arrived, on a loopback connection (below); the reply
// comes back the same way. A client that sends its request slowly, or nothing at all, so holds no
// worker of the embedded server: eight of them no longer shut every other client out.
//
// A request that arrived whole, of the plain form, goes rebuilt on one of the connections to the
// embedded server that stay open (UpstreamPool); any other goes as it came on a connection of its
// own, which it asks to be closed after the reply. Every reply says "Connection: close".
//
// A request goes on as it is, with one header line added after the request line that names the
// client's address and the connection ("X-Corvane-Peer: <token> <address> <number>"; the handler
// believes it only with the token of its server). It goes on unfinished only when the client ends
// its sending side; the embedded server then answers it by its own rules. A worker so never waits
// for a client. A client that waits to be asked for a body that is held ("Expect: 100-continue") is
// asked by the front end, and the header does not go on. A connection whose request has not
// arrived within the request time-out of its acceptance is closed unanswered.
//
// The front end answers these itself, at once, and closes the connection (after dropping what the
// client still sends, for a second): a head whose end cannot be told for sure (400, see
// HttpHeadFraming.h), a head past MaxHeadBytes or a body announced above MaxRequestBodyBytes
// (413), and a body it may not hold (503; HttpClientLimits.h). It holds at most connectionBound()
// connections, a quarter of the process's open-file limit as start() reads it and at most
// MaxConnections; at that bound a new one takes the place of one still waiting for its request, of
// the address that holds the most, the longest waiting of them. One client address holds at most
// HttpClientLimits::ConnectionsPerAddress; its connections past that are closed unread.
//
// start and stop from one thread (the web server's); the connections live on the front end's own.

#include <QByteArray>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class HttpFrontEnd
{
public:
    static constexpr int MaxConnections = 4096;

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
        // The whole reply (as it goes on the wire) of the front end's own answer of that status;
        // called by start() for 400, 413 and 503. Null gives a reply without a body.
        std::function<QByteArray(int status)> ownReply;
        // The most connections to the embedded server at once (its workers): kept ones for
        // requests that arrived whole, one-off ones for the others.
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

    // The largest head held before the request goes on as it stands.
    static constexpr int MaxHeadBytes = 16 * 1024;

    struct Arrival
    {
        // The request goes on now (whole, or to be answered by the embedded server's rules).
        bool goesOn = false;
        // Otherwise the body length it waits for; 0 while the head is still arriving.
        qint64 bodyBytes = 0;
        // Or the status the front end answers it with at once (400, 413); then it does not go on.
        int refusal = 0;
    };
    // What the bytes of a request that have arrived so far call for.
    static Arrival arrivalOf(const QByteArray &bytes);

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
