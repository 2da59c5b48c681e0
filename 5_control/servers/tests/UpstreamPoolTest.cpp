// The front end's kept connections to the embedded server, against a scripted upstream of the
// test's own on a loopback port: the reply framing read back, reuse only after a reply that ended
// where its length said, a connection closed when anything about it is not sure (bytes past a
// reply, a reply before its request was all sent, an upstream that closes), a request sent again
// only when not a byte of it went out, a reply without a length, a worker slow to answer, a queue
// longer than the connections and its turns by address, a client gone before its reply, idle
// connections closed, and a second request put after the first.

#include "servers/UpstreamPool.h"
#include "servers/HttpFrontEnd.h"

#include "os/threads/WaitClock.h"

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

TEST(UpstreamPoolHeads, ReplyFramingIsReadBack)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int end;
        qint64 bodyBytes;
        bool keeps;
        QByteArray clientHead;
    };
    const QByteArray ours = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 7\r\n\r\n";
    const QByteArray ourClientHead =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 7\r\nConnection: close\r\n\r\n";
    const Case cases[] = {
        {"the handler's reply", ours + "{\"a\":1}\r\n", int(ours.size()), 7, true, ourClientHead},
        {"kept alive", "HTTP/1.1 404 Not Found\r\nConnection: keep-alive\r\nKeep-Alive: 5\r\nContent-Length: 0\r\n\r\n",
         84, 0, true, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
        // As the handler's replies all say: the embedded server keeps the connection all the same.
        {"closing", "HTTP/1.1 200 OK\r\nConnection: Keep-Alive, Close\r\nContent-Length: 2\r\n\r\nab", 69, 2, true,
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n"},
        {"HTTP/1.0", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nab", 38, 2, false,
         "HTTP/1.0 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n"},
        {"no length", "HTTP/1.1 200 OK\r\n\r\nab", 19, -1, false, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 2\r\n\r\n", 66, -1, false,
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 2\r\nConnection: close\r\n\r\n"},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\n", 57, -1, false,
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 2\r\nConnection: close\r\n\r\n"},
        {"a signed length", "HTTP/1.1 200 OK\r\nContent-Length: +2\r\n\r\n", 39, -1, false,
         "HTTP/1.1 200 OK\r\nContent-Length: +2\r\nConnection: close\r\n\r\n"},
        {"interim", "HTTP/1.1 100 Continue\r\n\r\n", 25, -1, false,
         "HTTP/1.1 100 Continue\r\nConnection: close\r\n\r\n"},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", 27, 0, true,
         "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n"},
        {"head still arriving", "HTTP/1.1 200 OK\r\nContent-Le", 0, -1, false, ""},
        {"a line end left over before it", "\r\n" + ours, int(ours.size()) + 2, -1, false, "\r\n" + ours},
        {"not a status line", "garbage\r\n\r\n", 11, -1, false, "garbage\r\n\r\n"},
        {"a bare LF", "HTTP/1.1 200 OK\nContent-Length: 2\r\n\r\n", 37, -1, false,
         "HTTP/1.1 200 OK\nContent-Length: 2\r\n\r\n"},
        {"HTTP/1.0 with a Connection value of no tokens",
         "HTTP/1.0 200 OK\r\nConnection: a: b\r\nContent-Length: 2\r\n\r\n", 56, -1, false,
         "HTTP/1.0 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n"},
        {"a status without its blank", "HTTP/1.1 200\r\nContent-Length: 2\r\n\r\n", 35, -1, false,
         "HTTP/1.1 200\r\nContent-Length: 2\r\n\r\n"},
        {"a control character in the reason", "HTTP/1.1 200 O\x01K\r\n\r\n", 20, -1, false,
         "HTTP/1.1 200 O\x01K\r\n\r\n"},
        {"a line without a colon", "HTTP/1.1 200 OK\r\nContent-Length 2\r\n\r\n", 37, -1, false,
         "HTTP/1.1 200 OK\r\nContent-Length 2\r\n\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const UpstreamPool::ReplyHead head = UpstreamPool::replyHead(c.bytes, false);
        EXPECT_EQ(head.end, c.end);
        EXPECT_EQ(head.bodyBytes, c.bodyBytes);
        EXPECT_EQ(head.keepsConnection, c.keeps);
        EXPECT_EQ(head.clientHead, c.clientHead);
    }
    // A HEAD's reply has no body, whatever its length.
    const UpstreamPool::ReplyHead headOnly = UpstreamPool::replyHead(ours, true);
    EXPECT_EQ(headOnly.bodyBytes, 0);
    const QByteArray endless = "HTTP/1.1 200 OK\r\n" + QByteArray(UpstreamPool::MaxReplyHeadBytes, 'x');
    const UpstreamPool::ReplyHead tooLong = UpstreamPool::replyHead(endless, false);
    EXPECT_EQ(tooLong.end, -1);
    EXPECT_EQ(tooLong.bodyBytes, -1);
    EXPECT_EQ(tooLong.clientHead, endless);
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
        // Closes without answering the request it read.
        bool closeUnread = false;
        // Answers once the head is read, and reads the body after it as the next request.
        bool beforeBody = false;
        // Sent a while after the answer.
        QByteArray later;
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
            in.remove(0, end + 4);
            const int at = request.head.toLower().indexOf("\r\ncontent-length: ");
            const int length = at < 0 ? 0 : request.head.mid(at + 18).split('\r').front().toInt();
            Answer answer = m_answer(request);
            if (answer.beforeBody) {
                // As an embedded server that answers first, then reads the body it drops.
                if (::send(fd, answer.bytes.constData(), size_t(answer.bytes.size()), MSG_NOSIGNAL) !=
                    answer.bytes.size())
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                answer.bytes.clear();
            }
            while (in.size() < length) {
                char buffer[65536];
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0)
                    return;
                in.append(buffer, int(got));
            }
            request.body = in.left(length);
            in.remove(0, length);
            if (answer.closeUnread) {
                ::shutdown(fd, SHUT_RDWR);
                return;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(request);
            }
            if (!answer.later.isEmpty() &&
                ::send(fd, answer.bytes.constData(), size_t(answer.bytes.size()), MSG_NOSIGNAL) ==
                    answer.bytes.size()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                answer.bytes = answer.later;
            }
            if (::send(fd, answer.bytes.constData(), size_t(answer.bytes.size()), MSG_NOSIGNAL) !=
                    answer.bytes.size() ||
                answer.closeAfter) {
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

FakeUpstream::Answer answerWith(QByteArray bytes, bool closeAfter = false)
{
    FakeUpstream::Answer answer;
    answer.bytes = std::move(bytes);
    answer.closeAfter = closeAfter;
    return answer;
}

// A reply in the handler's form naming the request's path: "Connection: close" (which the
// embedded server does not act on), its line end after the body.
FakeUpstream::Answer echo(const FakeUpstream::Request &request)
{
    const QByteArray body = "{\"path\":\"" + pathOf(request.head) + "\"}";
    return answerWith("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\n\r\n" + body + "\r\n");
}

// Sends the bytes on a connection of its own from 127.0.0.<from> and reads until the front end
// closes (30 s at most).
QByteArray exchange(quint16 port, const QByteArray &bytes, int from = 1)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl((127u << 24) | uint32_t(from));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    QByteArray received;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&source), sizeof source) == 0 &&
        ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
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
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
        body + "\r\n";
}

const QByteArray BadGateway = "HTTP/1.1 502 Bad Gateway\r\n";

// Holds the upstream's answer to one path until opened.
class Gate
{
public:
    explicit Gate(QByteArray path) : m_path(std::move(path)) { }

    // In the upstream's answer: waits while the request is the held one.
    void pass(const FakeUpstream::Request &request)
    {
        if (pathOf(request.head) != m_path)
            return;
        reached = true;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_opened.wait(lock, [this] { return m_open; });
    }

    void waitUntilReached() const
    {
        while (!reached)
            std::this_thread::yield();
    }

    void open()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }

    std::atomic<bool> reached{false};

private:
    QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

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
        options.clock = &clock;
        ASSERT_TRUE(frontEnd.start(options));
        port = frontEnd.port();
    }

    ManualWaitClock clock;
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
              "PUT /api/p HTTP/1.1\r\nContent-Length: 5\r\nX-Corvane-Peer: t 127.0.0.1 21\r\nConnection: keep-alive\r\n"
              "\r\n");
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
    // Every request goes the same way, written anew: none as it came.
    for (const QByteArray &other : {QByteArray("PUT /api/first HTTP/1.1\r\nTE: trailers\r\nContent-Length: 0\r\n\r\n"),
                                    QByteArray("DELETE /api/first HTTP/1.1\r\nUpgrade: h2c\r\n\r\n")})
        EXPECT_EQ(exchange(port, other), echoed("/api/first"));
    EXPECT_EQ(upstream.accepted, 1);
    const std::vector<FakeUpstream::Request> seen = upstream.requests();
    ASSERT_EQ(seen.size(), 5u);
    for (const FakeUpstream::Request &request : seen)
        EXPECT_EQ(pathOf(request.head), "/api/first");
    EXPECT_EQ(seen.back().head,
              "DELETE /api/first HTTP/1.1\r\nContent-Length: 0\r\nX-Corvane-Peer: t 127.0.0.1 5\r\n"
              "Connection: keep-alive\r\n\r\n");
}

TEST_F(UpstreamPoolTest, AnUpstreamThatClosesIsReplacedAndARequestItReadIsNotSentAgain)
{
    std::atomic<int> served{0};
    FakeUpstream upstream([&](const FakeUpstream::Request &request) {
        FakeUpstream::Answer answer = echo(request);
        const int n = ++served;
        // The first closes after reading its request, on a connection never used before; the
        // third closes after its reply; the fifth closes unanswered on a connection used before.
        answer.closeUnread = n == 1 || n == 5;
        answer.closeAfter = n == 3;
        return answer;
    });
    start(upstream);
    const QByteArray replies[] = {BadGateway,       echoed("/api/1"), echoed("/api/2"),
                                  echoed("/api/3"), BadGateway,       echoed("/api/5")};
    for (int i = 0; i < 6; ++i) {
        const QByteArray path = "/api/" + QByteArray::number(i);
        const QByteArray reply = exchange(port, get(path));
        EXPECT_TRUE(reply.startsWith(replies[i])) << i << ": " << reply.constData();
    }
    // Each request reached the upstream once: one it read may have run.
    EXPECT_EQ(served, 6);
    EXPECT_EQ(upstream.accepted, 4);
}

TEST_F(UpstreamPoolTest, AConnectionThatIsNotSureIsClosedAndNeverUsedAgain)
{
    const QByteArray early = "HTTP/1.1 403 Forbidden\r\nContent-Length: 2\r\n\r\nno\r\n";
    FakeUpstream upstream([&](const FakeUpstream::Request &request) {
        FakeUpstream::Answer answer = echo(request);
        const QByteArray path = pathOf(request.head);
        // Bytes past the reply's line end: the next request's reply would begin with them.
        if (path == "/api/stray")
            answer.bytes += "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nstray";
        // Another byte where the line end should be.
        if (path == "/api/no-line-end")
            answer.bytes.replace(answer.bytes.size() - 2, 2, "X\n");
        // An answer before the body was read: what was sent of it would be read as a request.
        if (path == "/api/early") {
            answer.bytes = early;
            answer.beforeBody = true;
        }
        return answer;
    });
    start(upstream, 1);
    EXPECT_EQ(exchange(port, get("/api/stray")), echoed("/api/stray"));
    EXPECT_EQ(exchange(port, get("/api/after-stray")), echoed("/api/after-stray"));
    EXPECT_EQ(exchange(port, get("/api/no-line-end")), echoed("/api/no-line-end"));
    EXPECT_EQ(exchange(port, get("/api/after-no-line-end")), echoed("/api/after-no-line-end"));
    // A body larger than the socket buffers between them: its reply begins before it is all sent.
    const QByteArray body(int(MaxRequestBodyBytes), 'x');
    const QByteArray put = "PUT /api/early HTTP/1.1\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    EXPECT_EQ(exchange(port, put + body),
              "HTTP/1.1 403 Forbidden\r\nContent-Length: 2\r\nConnection: close\r\n\r\nno\r\n");
    EXPECT_EQ(exchange(port, get("/api/after-early")), echoed("/api/after-early"));
    // A new connection after each that was not sure.
    EXPECT_EQ(upstream.accepted, 4);
}

TEST_F(UpstreamPoolTest, ALineEndThatComesLaterStillLeavesTheConnectionKept)
{
    FakeUpstream upstream([&](const FakeUpstream::Request &request) {
        FakeUpstream::Answer answer = echo(request);
        if (pathOf(request.head) == "/api/split") {
            answer.bytes.chop(2);
            answer.later = "\r\n";
        }
        return answer;
    });
    start(upstream, 1);
    EXPECT_EQ(exchange(port, get("/api/split")), echoed("/api/split"));
    EXPECT_EQ(exchange(port, get("/api/next")), echoed("/api/next"));
    EXPECT_EQ(upstream.accepted, 1);
}

TEST_F(UpstreamPoolTest, AnIdleConnectionIsClosedBeforeTheUpstreamWould)
{
    FakeUpstream upstream(echo);
    start(upstream);
    EXPECT_EQ(exchange(port, get("/api/a")), echoed("/api/a"));
    EXPECT_EQ(upstream.open, 1);
    ASSERT_TRUE(clock.waitForWaiter(clock.nowMs() + UpstreamPool::IdleMs));
    clock.advanceMs(UpstreamPool::IdleMs - 1);
    EXPECT_EQ(exchange(port, get("/api/b")), echoed("/api/b"));
    EXPECT_EQ(upstream.accepted, 1);
    ASSERT_TRUE(clock.waitForWaiter(clock.nowMs() + UpstreamPool::IdleMs));
    clock.advanceMs(UpstreamPool::IdleMs);
    const auto closed = [&] {
        for (int i = 0; i < 20000 && upstream.open != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return upstream.open == 0;
    };
    EXPECT_TRUE(closed());
    EXPECT_EQ(exchange(port, get("/api/c")), echoed("/api/c"));
    EXPECT_EQ(upstream.accepted, 2);
}

TEST_F(UpstreamPoolTest, WaitingRequestsTakeTheirTurnsByAddress)
{
    Gate firstGate("/api/first");
    FakeUpstream upstream([&](const FakeUpstream::Request &request) {
        firstGate.pass(request);
        return echo(request);
    });
    start(upstream, 1);
    std::vector<std::thread> clients;
    clients.emplace_back([&] { exchange(port, get("/api/first"), 2); });
    firstGate.waitUntilReached();
    // A flood from one address, then one request from another.
    constexpr int Flood = 12;
    std::atomic<int> sent{0};
    for (int i = 0; i < Flood; ++i)
        clients.emplace_back([&, i] {
            ++sent;
            exchange(port, get("/api/flood/" + QByteArray::number(i)), 2);
        });
    while (sent < Flood)
        std::this_thread::yield();
    // Let the flood's requests reach the front end's turns before the other arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    QByteArray other;
    clients.emplace_back([&] { other = exchange(port, get("/api/other"), 3); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    firstGate.open();
    for (std::thread &client : clients)
        client.join();
    EXPECT_EQ(other, echoed("/api/other"));
    const std::vector<FakeUpstream::Request> seen = upstream.requests();
    ASSERT_EQ(seen.size(), size_t(Flood + 2));
    int at = 0;
    while (at < int(seen.size()) && pathOf(seen[size_t(at)].head) != "/api/other")
        ++at;
    // After the first and at most one of the flood's: not behind all of them.
    EXPECT_LE(at, 2);
}

TEST_F(UpstreamPoolTest, TheRequestsOfOneAddressHoldAtMostHalfTheConnections)
{
    // Every answer waits until the gate opens, as for clients that do not take their replies.
    Gate gate("/api/held");
    std::atomic<int> arrived{0};
    FakeUpstream upstream([&](const FakeUpstream::Request &request) {
        ++arrived;
        gate.pass(request);
        return echo(request);
    });
    start(upstream, 8);
    std::vector<std::thread> clients;
    for (int i = 0; i < 8; ++i)
        clients.emplace_back([&] { exchange(port, get("/api/held"), 2); });
    const auto arrivedAtLeast = [&](int count) {
        for (int i = 0; i < 20000 && arrived < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return arrived >= count;
    };
    EXPECT_TRUE(arrivedAtLeast(4));
    // Another address is served meanwhile, on a connection the first could not take.
    EXPECT_EQ(exchange(port, get("/api/other"), 3), echoed("/api/other"));
    EXPECT_EQ(upstream.mostOpen, 5);
    // The unit's own address has no share: its requests may take every connection.
    for (int i = 0; i < 4; ++i)
        clients.emplace_back([&] { exchange(port, get("/api/held"), 1); });
    EXPECT_TRUE(arrivedAtLeast(9));
    EXPECT_EQ(upstream.mostOpen, 8);
    gate.open();
    for (std::thread &client : clients)
        client.join();
    EXPECT_EQ(arrived, 13);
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
            FakeUpstream::Answer answer = answerWith(c.answer, true);
            answer.closeUnread = c.answer.isEmpty();
            return answer;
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
            return answerWith("HTTP/1.1 200 OK\r\nConnection: keep-alive\r\n\r\nno length", true);
        if (pathOf(request.head) == "/api/chunked")
            return answerWith("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n", true);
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
    Gate slowGate("/api/slow");
    FakeUpstream upstream([&](const FakeUpstream::Request &request) {
        slowGate.pass(request);
        return echo(request);
    });
    start(upstream);
    QByteArray slowReply;
    std::thread slow([&] { slowReply = exchange(port, get("/api/slow")); });
    slowGate.waitUntilReached();
    EXPECT_EQ(exchange(port, get("/api/fast")), echoed("/api/fast"));
    slowGate.open();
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
            return answerWith("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + QByteArray(50000, 'x'));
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

TEST_F(UpstreamPoolTest, AnUpstreamThatIsNotThereIsAnsweredBadGateway)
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
    EXPECT_TRUE(exchange(frontEnd.port(), get("/api/a")).startsWith(BadGateway));
}

} // namespace
