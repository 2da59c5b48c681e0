// The front end's kept connections to the embedded server, against a scripted upstream of the
// test's own on a loopback port: the heads a kept connection takes and how they are rebuilt, the
// reply framing read back, reuse, an upstream that closes (after a reply, or with a request
// unread), a reply without a length, a worker slow to answer, a queue longer than the
// connections, a client gone before its reply, many clients at once, a second request put after
// the first, bytes the upstream sends after a reply, and requests that must not be sent twice.

#include "servers/UpstreamPool.h"
#include "servers/HttpFrontEnd.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const QByteArray Peer = "X-Corvane-Peer: t 127.0.0.1 1";

TEST(UpstreamPoolHeads, KeptHeadsAreRebuiltOrRefused)
{
    struct Case
    {
        const char *name;
        QByteArray head;
        qint64 bodyBytes;
        QByteArray kept; // empty: goes on a connection of its own
    };
    const Case cases[] = {
        {"plain get", "GET /api/a HTTP/1.1\r\nHost: unit\r\n\r\n", 0,
         "GET /api/a HTTP/1.1\r\n" + Peer + "\r\nConnection: keep-alive\r\nHost: unit\r\n\r\n"},
        {"bare line ends", "GET /api/a HTTP/1.0\nHost: unit\n\n", 0,
         "GET /api/a HTTP/1.0\r\n" + Peer + "\r\nConnection: keep-alive\r\nHost: unit\r\n\r\n"},
        {"the client's connection lines and a forged peer line dropped",
         "GET /a HTTP/1.1\r\nConnection: close\r\nKeep-Alive: 5\r\nX-Corvane-Peer: t 192.0.2.9 1\r\nA:  b \r\n\r\n", 0,
         "GET /a HTTP/1.1\r\n" + Peer + "\r\nConnection: keep-alive\r\nA: b\r\n\r\n"},
        {"put with its length", "PUT /a HTTP/1.1\r\nContent-Length: 11\r\nContent-Type: x\r\n\r\n", 11,
         "PUT /a HTTP/1.1\r\n" + Peer + "\r\nConnection: keep-alive\r\nContent-Type: x\r\nContent-Length: 11\r\n\r\n"},
        {"length other than the body held", "PUT /a HTTP/1.1\r\nContent-Length: 12\r\n\r\n", 11, ""},
        {"two lengths", "PUT /a HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\n", 1, ""},
        {"signed length", "PUT /a HTTP/1.1\r\nContent-Length: +1\r\n\r\n", 1, ""},
        {"body without length", "PUT /a HTTP/1.1\r\n\r\n", 1, ""},
        {"chunked", "PUT /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 0, ""},
        {"length and chunked", "PUT /a HTTP/1.1\r\nContent-Length: 0\r\nTransfer-Encoding: chunked\r\n\r\n", 0, ""},
        {"blank before colon", "GET /a HTTP/1.1\r\nContent-Length : 0\r\n\r\n", 0, ""},
        {"folded line", "GET /a HTTP/1.1\r\nA: b\r\n c\r\n\r\n", 0, ""},
        {"line without colon", "GET /a HTTP/1.1\r\nAb\r\n\r\n", 0, ""},
        {"lone CR", "GET /a HTTP/1.1\r\nA: b\rContent-Length: 5\r\n\r\n", 0, ""},
        {"control character", QByteArray("GET /a HTTP/1.1\r\nA: b") + '\0' + "c\r\n\r\n", 0, ""},
        {"HEAD", "HEAD /a HTTP/1.1\r\n\r\n", 0, ""},
        {"upgrade", "GET /a HTTP/1.1\r\nUpgrade: websocket\r\n\r\n", 0, ""},
        {"expect", "GET /a HTTP/1.1\r\nExpect: 100-continue\r\n\r\n", 0, ""},
        {"other version", "GET /a HTTP/2.0\r\n\r\n", 0, ""},
        {"two blanks in request line", "GET /a b HTTP/1.1\r\n\r\n", 0, ""},
        {"no blank line", "GET /a HTTP/1.1\r\nA: b\r\n", 0, ""},
        {"bytes after the blank line", "GET /a HTTP/1.1\r\n\r\nGET /b HTTP/1.1\r\n\r\n", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UpstreamPool::keptHead(c.head, c.bodyBytes, Peer), c.kept);
    }
}

TEST(UpstreamPoolHeads, ReplyFramingIsReadBack)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int skipped;
        int end;
        qint64 bodyBytes;
        QByteArray clientHead;
    };
    const QByteArray ours = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 7\r\n\r\n";
    const Case cases[] = {
        {"the handler's reply", ours + "{\"a\":1}\r\n", 0, int(ours.size()), 7, ours},
        {"after the line end the last one left", "\r\n" + ours, 2, int(ours.size()) + 2, 7, ours},
        {"kept alive", "HTTP/1.1 404 Not Found\r\nConnection: keep-alive\r\nKeep-Alive: 5\r\nContent-Length: 0\r\n\r\n",
         0, 84, 0, "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"},
        {"no connection line", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nab", 0, 38, 2,
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n"},
        {"no length", "HTTP/1.1 200 OK\r\n\r\nab", 0, 19, -1, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 2\r\n\r\n", 0, 66, -1,
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 2\r\nConnection: close\r\n\r\n"},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n", 0, 57, -1,
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\nConnection: close\r\n\r\n"},
        {"interim", "HTTP/1.1 100 Continue\r\n\r\n", 0, 25, -1, "HTTP/1.1 100 Continue\r\nConnection: close\r\n\r\n"},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", 0, 27, 0,
         "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n"},
        {"head still arriving", "HTTP/1.1 200 OK\r\nContent-Le", 0, -1, -1, ""},
        {"not a status line", "garbage\r\n\r\n", 0, 11, -1, "garbage\r\n\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const UpstreamPool::ReplyHead head = UpstreamPool::replyHead(c.bytes);
        EXPECT_EQ(head.skipped, c.skipped);
        EXPECT_EQ(head.end, c.end);
        EXPECT_EQ(head.bodyBytes, c.bodyBytes);
        EXPECT_EQ(head.clientHead, c.clientHead);
    }
    const QByteArray endless = "HTTP/1.1 200 OK\r\n" + QByteArray(UpstreamPool::MaxReplyHeadBytes, 'x');
    const UpstreamPool::ReplyHead tooLong = UpstreamPool::replyHead(endless);
    EXPECT_EQ(tooLong.end, endless.size());
    EXPECT_EQ(tooLong.bodyBytes, -1);
}

// The embedded server's stand-in: accepts on a loopback port, reads each request by its
// Content-Length and answers what answer says, one thread a connection.
class FakeUpstream
{
public:
    struct Request
    {
        int connection = 0;
        QByteArray head;
        QByteArray body;
    };
    struct Answer
    {
        QByteArray bytes;
        bool closeAfter = false;
        // Closes without reading the request (as after a keep-alive time-out).
        bool closeUnread = false;
    };

    explicit FakeUpstream(std::function<Answer(const Request &)> answer) : m_answer(std::move(answer))
    {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_listen, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(m_listen, 64) != 0 ||
            getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptAll(); });
    }

    ~FakeUpstream()
    {
        m_stopping = true;
        ::shutdown(m_listen, SHUT_RDWR);
        if (m_acceptor.joinable())
            m_acceptor.join();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const int fd : m_fds)
                ::shutdown(fd, SHUT_RDWR);
        }
        for (std::thread &thread : m_threads)
            thread.join();
        for (const int fd : m_fds)
            ::close(fd);
        ::close(m_listen);
    }

    std::vector<Request> requests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

    quint16 port = 0;
    std::atomic<int> accepted{0};
    std::atomic<int> open{0};
    std::atomic<int> mostOpen{0};

private:
    void acceptAll()
    {
        while (!m_stopping) {
            const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            const int number = ++accepted;
            const int now = ++open;
            int most = mostOpen;
            while (now > most && !mostOpen.compare_exchange_weak(most, now)) { }
            std::lock_guard<std::mutex> lock(m_mutex);
            m_fds.push_back(fd);
            m_threads.emplace_back([this, fd, number] {
                serve(fd, number);
                --open;
            });
        }
    }

    void serve(int fd, int number)
    {
        QByteArray in;
        while (true) {
            int end;
            while ((end = in.indexOf("\r\n\r\n")) < 0) {
                char buffer[4096];
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    ::shutdown(fd, SHUT_RDWR);
                    return;
                }
                in.append(buffer, int(got));
            }
            Request request;
            request.connection = number;
            request.head = in.left(end + 4);
            const int at = request.head.toLower().indexOf("\r\ncontent-length: ");
            const int length = at < 0 ? 0 : request.head.mid(at + 18).split('\r').front().toInt();
            while (in.size() < end + 4 + length) {
                char buffer[4096];
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0)
                    return;
                in.append(buffer, int(got));
            }
            request.body = in.mid(end + 4, length);
            in.remove(0, end + 4 + length);
            const Answer answer = m_answer(request);
            if (answer.closeUnread) {
                ::shutdown(fd, SHUT_RDWR);
                return;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(request);
            }
            if (::send(fd, answer.bytes.constData(), size_t(answer.bytes.size()), MSG_NOSIGNAL) !=
                    answer.bytes.size() ||
                answer.closeAfter || request.head.contains("\r\nConnection: close\r\n")) {
                ::shutdown(fd, SHUT_RDWR);
                return;
            }
        }
    }

    std::function<Answer(const Request &)> m_answer;
    int m_listen = -1;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    std::vector<int> m_fds;
    std::vector<std::thread> m_threads;
    std::vector<Request> m_requests;
};

// The request's path (its request line's second word).
QByteArray pathOf(const QByteArray &head)
{
    return head.left(head.indexOf('\r')).split(' ').value(1);
}

// A reply in the handler's form naming the request's path, its line end after the body.
FakeUpstream::Answer echo(const FakeUpstream::Request &request)
{
    const QByteArray body = "{\"path\":\"" + pathOf(request.head) + "\"}";
    return {"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" +
                body + "\r\n",
            false, false};
}

// Sends the bytes on a connection of its own and reads until the front end closes (30 s at most).
QByteArray exchange(quint16 port, const QByteArray &bytes)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    QByteArray received;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size()) {
        char buffer[65536];
        ssize_t got;
        while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            received.append(buffer, int(got));
    }
    ::close(fd);
    return received;
}

QByteArray get(const QByteArray &path)
{
    return "GET " + path + " HTTP/1.1\r\nHost: unit\r\n\r\n";
}

QByteArray echoed(const QByteArray &path)
{
    const QByteArray body = "{\"path\":\"" + path + "\"}";
    return "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" +
        body + "\r\n";
}

class UpstreamPoolTest : public ::testing::Test
{
protected:
    void start(FakeUpstream &upstream, int connections = 8)
    {
        ASSERT_NE(upstream.port, 0);
        HttpFrontEnd::Options options;
        options.bindAddress = "127.0.0.1";
        options.port = 0;
        options.backendPort = upstream.port;
        options.peerToken = "t";
        options.upstreamConnections = connections;
        ASSERT_TRUE(frontEnd.start(options));
        port = frontEnd.port();
    }

    HttpFrontEnd frontEnd;
    quint16 port = 0;
};

TEST_F(UpstreamPoolTest, RequestsOneAfterAnotherShareOneConnection)
{
    FakeUpstream upstream(echo);
    start(upstream);
    for (int i = 0; i < 20; ++i) {
        const QByteArray path = "/api/" + QByteArray::number(i);
        EXPECT_EQ(exchange(port, get(path)), echoed(path)) << i;
    }
    const QByteArray put = "PUT /api/p HTTP/1.1\r\nConnection: close\r\nContent-Length: 5\r\n\r\nabcde";
    EXPECT_EQ(exchange(port, put), echoed("/api/p"));
    EXPECT_EQ(upstream.accepted, 1);
    const std::vector<FakeUpstream::Request> seen = upstream.requests();
    ASSERT_EQ(seen.size(), 21u);
    EXPECT_EQ(seen.back().head,
              "PUT /api/p HTTP/1.1\r\nX-Corvane-Peer: t 127.0.0.1 21\r\nConnection: keep-alive\r\n"
              "Content-Length: 5\r\n\r\n");
    EXPECT_EQ(seen.back().body, "abcde");
}

TEST_F(UpstreamPoolTest, ASecondRequestPutAfterTheFirstNeverReachesTheUpstream)
{
    FakeUpstream upstream(echo);
    start(upstream);
    const QByteArray cases[] = {
        get("/api/first") + get("/api/smuggled"),
        "GET /api/first HTTP/1.1\r\nContent-Length: 0\r\n\r\n" + get("/api/smuggled"),
        "PUT /api/first HTTP/1.1\r\nContent-Length: 2\r\n\r\nab" + get("/api/smuggled"),
    };
    for (const QByteArray &bytes : cases) {
        SCOPED_TRACE(bytes.constData());
        EXPECT_EQ(exchange(port, bytes), echoed("/api/first"));
    }
    // A request the pool does not take goes as it came on a connection of its own, which it asks
    // to close after the reply.
    const QByteArray oneOff = "PUT /api/first HTTP/1.1\r\nTE: trailers\r\nContent-Length: 0\r\n\r\n";
    EXPECT_EQ(exchange(port, oneOff), echoed("/api/first"));
    EXPECT_EQ(upstream.accepted, 2);
    const std::vector<FakeUpstream::Request> seen = upstream.requests();
    ASSERT_EQ(seen.size(), 4u);
    for (const FakeUpstream::Request &request : seen)
        EXPECT_EQ(pathOf(request.head), "/api/first");
    EXPECT_TRUE(seen.back().head.startsWith(
        "PUT /api/first HTTP/1.1\r\nX-Corvane-Peer: t 127.0.0.1 4\r\nConnection: close\r\n"))
        << seen.back().head.constData();
}

TEST_F(UpstreamPoolTest, AnUpstreamThatClosesIsReplacedAndARequestItDroppedIsSentAgain)
{
    std::atomic<int> served{0};
    FakeUpstream upstream([&](const FakeUpstream::Request &request) {
        const int n = ++served;
        FakeUpstream::Answer answer = echo(request);
        // The second closes after its reply; the fourth closes unread, the way a keep-alive
        // time-out does as a request comes.
        answer.closeAfter = n == 2;
        answer.closeUnread = n == 4;
        return answer;
    });
    start(upstream);
    for (int i = 0; i < 6; ++i) {
        const QByteArray path = "/api/" + QByteArray::number(i);
        EXPECT_EQ(exchange(port, get(path)), echoed(path)) << i;
    }
    EXPECT_EQ(upstream.accepted, 3);
    EXPECT_EQ(upstream.requests().size(), 6u);
}

TEST_F(UpstreamPoolTest, BytesAfterAReplyEndTheirConnectionAndTheNextRequestGoesOnANewOne)
{
    FakeUpstream upstream([](const FakeUpstream::Request &request) {
        FakeUpstream::Answer answer = echo(request);
        // A second reply that nobody asked for, right behind the first.
        if (pathOf(request.head) == "/api/first")
            answer.bytes += echoed("/api/stray");
        return answer;
    });
    start(upstream);
    EXPECT_EQ(exchange(port, get("/api/first")), echoed("/api/first"));
    EXPECT_EQ(exchange(port, get("/api/second")), echoed("/api/second"));
    EXPECT_EQ(upstream.accepted, 2);
}

TEST_F(UpstreamPoolTest, ARequestIsNotSentAgainOnceItsBytesWentOut)
{
    // A PUT read by the upstream, which then closes: on a new connection with no reply at all, or
    // on a used one with its reply's head cut short. It may have run: it is not run again, and its
    // client has an error or the end of its connection, once.
    struct Case
    {
        const char *name;
        bool afterAnother;
        QByteArray answer;
    };
    const Case cases[] = {
        {"a new connection, no reply", false, {}},
        {"a used connection, a reply's head cut short", true, "HTTP/1.1 200 OK\r\nContent-Le"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> puts{0};
        FakeUpstream upstream([&](const FakeUpstream::Request &request) {
            if (pathOf(request.head) != "/api/put")
                return echo(request);
            ++puts;
            return FakeUpstream::Answer{c.answer, true, c.answer.isEmpty()};
        });
        frontEnd.stop();
        start(upstream, 1);
        if (c.afterAnother) {
            EXPECT_EQ(exchange(port, get("/api/first")), echoed("/api/first"));
        }
        const QByteArray reply = exchange(port, "PUT /api/put HTTP/1.1\r\nContent-Length: 5\r\n\r\nabcde");
        EXPECT_EQ(puts, 1);
        EXPECT_LE(reply.count("HTTP/1."), 1) << reply.constData();
        EXPECT_FALSE(reply.startsWith("HTTP/1.1 2")) << reply.constData();
        // The next request has its own reply.
        EXPECT_EQ(exchange(port, get("/api/next")), echoed("/api/next"));
        frontEnd.stop();
    }
}

TEST_F(UpstreamPoolTest, AReplyWithoutLengthRunsUntilTheUpstreamCloses)
{
    FakeUpstream upstream([](const FakeUpstream::Request &request) {
        if (pathOf(request.head) == "/api/unframed")
            return FakeUpstream::Answer{"HTTP/1.1 200 OK\r\nConnection: keep-alive\r\n\r\nno length", true, false};
        if (pathOf(request.head) == "/api/chunked")
            return FakeUpstream::Answer{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n",
                                        true, false};
        return echo(request);
    });
    start(upstream);
    EXPECT_EQ(exchange(port, get("/api/a")), echoed("/api/a"));
    EXPECT_EQ(exchange(port, get("/api/unframed")), "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nno length");
    EXPECT_EQ(exchange(port, get("/api/chunked")),
              "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n2\r\nab\r\n0\r\n\r\n");
    EXPECT_EQ(exchange(port, get("/api/b")), echoed("/api/b"));
    // Each unframed reply took its connection with it.
    EXPECT_EQ(upstream.accepted, 3);
}

TEST_F(UpstreamPoolTest, AWorkerSlowToAnswerHoldsUpOnlyItsOwnRequest)
{
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<bool> slowArrived{false};
    FakeUpstream upstream([&](const FakeUpstream::Request &request) {
        if (pathOf(request.head) == "/api/slow") {
            slowArrived = true;
            std::unique_lock<std::mutex> lock(mutex);
            released.wait(lock, [&] { return release; });
        }
        return echo(request);
    });
    start(upstream);
    QByteArray slowReply;
    std::thread slow([&] { slowReply = exchange(port, get("/api/slow")); });
    while (!slowArrived)
        std::this_thread::yield();
    EXPECT_EQ(exchange(port, get("/api/fast")), echoed("/api/fast"));
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    released.notify_all();
    slow.join();
    EXPECT_EQ(slowReply, echoed("/api/slow"));
    EXPECT_EQ(upstream.accepted, 2);
}

TEST_F(UpstreamPoolTest, RequestsBeyondTheConnectionsWaitWholeInTheFrontEnd)
{
    for (const int connections : {1, 3, 8}) {
        SCOPED_TRACE(connections);
        FakeUpstream upstream([](const FakeUpstream::Request &request) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return echo(request);
        });
        frontEnd.stop();
        start(upstream, connections);
        constexpr int Clients = 48;
        std::vector<QByteArray> replies(Clients);
        std::vector<std::thread> clients;
        for (int i = 0; i < Clients; ++i)
            clients.emplace_back([&, i] {
                replies[size_t(i)] =
                    exchange(port,
                             "PUT /api/" + QByteArray::number(i) + " HTTP/1.1\r\nContent-Length: 3\r\n\r\n" +
                                 QByteArray::number(100 + i));
            });
        for (std::thread &client : clients)
            client.join();
        for (int i = 0; i < Clients; ++i)
            EXPECT_EQ(replies[size_t(i)], echoed("/api/" + QByteArray::number(i))) << i;
        EXPECT_LE(upstream.mostOpen, connections);
        for (const FakeUpstream::Request &request : upstream.requests())
            EXPECT_EQ(request.body, QByteArray::number(100 + pathOf(request.head).mid(5).toInt()));
        frontEnd.stop();
    }
}

TEST_F(UpstreamPoolTest, AClientGoneBeforeItsReplyTakesTheConnectionWithIt)
{
    std::atomic<bool> holdArrived{false};
    std::atomic<bool> letGo{false};
    FakeUpstream upstream([&](const FakeUpstream::Request &request) {
        if (pathOf(request.head) == "/api/gone") {
            holdArrived = true;
            while (!letGo)
                std::this_thread::yield();
            // A reply long enough to be cut off.
            return FakeUpstream::Answer{"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + QByteArray(50000, 'x'),
                                        false, false};
        }
        return echo(request);
    });
    start(upstream, 1);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    const QByteArray request = get("/api/gone");
    ASSERT_EQ(::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL), request.size());
    while (!holdArrived)
        std::this_thread::yield();
    ::close(fd);
    letGo = true;
    // The next request, on the only connection there may be, gets its own reply, not the rest of
    // the one that went nowhere.
    EXPECT_EQ(exchange(port, get("/api/next")), echoed("/api/next"));
    EXPECT_EQ(upstream.accepted, 2);
}

TEST_F(UpstreamPoolTest, AnUpstreamThatIsNotThereEndsTheClientUnanswered)
{
    quint16 closedPort;
    {
        FakeUpstream gone(echo);
        closedPort = gone.port;
    }
    HttpFrontEnd::Options options;
    options.bindAddress = "127.0.0.1";
    options.port = 0;
    options.backendPort = closedPort;
    options.peerToken = "t";
    ASSERT_TRUE(frontEnd.start(options));
    EXPECT_EQ(exchange(frontEnd.port(), get("/api/a")), QByteArray());
}

} // namespace
