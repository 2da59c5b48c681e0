#include "servers/HttpFrontEnd.h"

#include "servers/HttpClientLimits.h"
#include "servers/HttpHelpers.h"
#include "servers/HttpRequestHead.h"
#include "servers/UpstreamPool.h"

#include "os/files/OpenFileLimit.h"
#include "os/threads/WaitClock.h"
#include "vortan_core/Log.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

namespace {

// The reply bytes held for a client that has not taken them, besides what its address's share of
// held bytes allows: a client that does not keep up slows the reading of its reply down, and
// holds the connection it comes on.
constexpr int RelayBytes = 256 * 1024;
// What the pool reads of a reply at once.
constexpr int ReplyChunkBytes = 16 * 1024;
// After its reply a connection reads and drops what the client still sends, so that closing it
// does not reset the reply on its way; at most this long.
constexpr uint64_t LingerMs = 1000;
// What stop() gives the replies on their way, and how long accepting waits for a descriptor to
// spare: real time, as the descriptors and the replies are real.
constexpr uint64_t DrainMs = 1000;
constexpr uint64_t AcceptPauseMs = 50;
// The most connections taken from the listening socket in one round of the loop: clients that
// reconnect as fast as they are closed would otherwise keep it from ever emptying, and no request
// already taken would be read.
constexpr int AcceptBatch = 64;
constexpr char PeerHeaderName[] = "X-Corvane-Peer";
constexpr char ContinueLine[] = "HTTP/1.1 100 Continue\r\n\r\n";

} // namespace

namespace front_end {

enum class Stage {
    Arriving, // the request is read and held
    Waiting, // the request went on; its reply has not begun
    Replying, // the reply passes to the client
    Lingering, // the reply is out; the client's further bytes are dropped
};

struct Connection
{
    int client = -1;
    uint64_t key = 0;
    Stage stage = Stage::Arriving;
    bool clientEnded = false;
    // Arriving: what came of the request so far (the head and the body bytes that came with it).
    QByteArray fromClient;
    RequestHeadReader reader;
    // A body held until it has arrived, in pages of its own (a buffer grown on this thread's heap
    // would leave its largest size held after it), shared with the pool while it is sent.
    std::shared_ptr<RequestBodyBytes> body;
    qint64 bodyArrived = 0;
    QByteArray toClient;
    // What toClient holds past RelayBytes, counted among the address's held bytes.
    qint64 heldReplyBytes = 0;
    // The embedded server's reply is all in toClient (or out).
    bool replyWhole = false;
    QByteArray address;
    quint64 number = 0;
    // Dropped once the reply is with the client.
    std::shared_ptr<void> hold;
    // 0 while none.
    uint64_t deadlineMs = 0;
    bool evictable = false;
    // The events epoll watches for on the client's descriptor.
    uint32_t watched = 0;
};

} // namespace front_end

namespace {

using front_end::Connection;
using front_end::Stage;

enum class Received {
    WouldBlock,
    Full, // the limit was reached; more may wait
    Ended,
    Failed,
};

// Reads what the socket holds into into while into holds less than limit bytes; or, when into is
// null, drops up to limit bytes.
Received receiveAll(int fd, QByteArray *into, int limit)
{
    char buffer[16384];
    int dropped = 0;
    while (into ? into->size() < limit : dropped < limit) {
        const int held = into ? into->size() : dropped;
        const size_t room = std::min<size_t>(sizeof buffer, size_t(limit - held));
        const ssize_t got = ::recv(fd, buffer, room, 0);
        if (got > 0) {
            if (into)
                into->append(buffer, int(got));
            else
                dropped += int(got);
        } else if (got == 0) {
            return Received::Ended;
        } else if (errno != EINTR) {
            return errno == EAGAIN || errno == EWOULDBLOCK ? Received::WouldBlock : Received::Failed;
        }
    }
    return Received::Full;
}

// Reads into the held body until it has all arrived.
Received receiveBody(int fd, Connection &connection)
{
    while (connection.bodyArrived < connection.body->size()) {
        const ssize_t got = ::recv(fd, connection.body->data() + connection.bodyArrived,
                                   size_t(connection.body->size() - connection.bodyArrived), 0);
        if (got > 0)
            connection.bodyArrived += got;
        else if (got == 0)
            return Received::Ended;
        else if (errno != EINTR)
            return errno == EAGAIN || errno == EWOULDBLOCK ? Received::WouldBlock : Received::Failed;
    }
    return Received::Full;
}

// Sends what it can of bytes and removes what went; false on an error.
bool sendPending(int fd, QByteArray &bytes)
{
    qint64 sent = 0;
    while (sent < bytes.size()) {
        const ssize_t now = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (now > 0)
            sent += now;
        else if (now < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        else if (now == 0 || errno != EINTR)
            return false;
    }
    bytes.remove(0, int(sent));
    return true;
}

bool setNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

uint64_t realNowMs()
{
    return systemWaitClock().nowMs();
}

} // namespace

struct HttpFrontEnd::Loop : UpstreamPool::Clients
{
    Options options;
    WaitClock *clock = nullptr;
    int wakeUp = 0;
    int listenFd = -1;
    int epollFd = -1;
    int wakeFd = -1;
    std::atomic<bool> stopping{false};
    // By number; the client descriptors to their connection.
    std::unordered_map<quint64, std::unique_ptr<Connection>> connections;
    std::unordered_map<int, Connection *> byFd;
    // The connections' deadlines, soonest first.
    std::set<std::pair<uint64_t, quint64>> deadlines;
    HttpClientLimits limits{1};
    // The front end's own answers by their status.
    std::map<int, QByteArray> ownReplies;
    uint64_t acceptResumesMs = 0;
    // Every connection is held and none may give way: accepting waits for one to close.
    bool acceptHeld = false;
    quint64 lastNumber = 0;
    uint32_t lastSerial = 0;
    // Holds handed over by other threads, taken by the loop.
    std::mutex handedMutex;
    std::vector<std::pair<quint64, std::shared_ptr<void>>> handed;
    // Made at the first request that goes on.
    std::unique_ptr<UpstreamPool> pool;

    UpstreamPool &upstreams()
    {
        if (!pool)
            pool = std::make_unique<UpstreamPool>(epollFd, options.backendPort, options.upstreamConnections, *this,
                                                  *clock);
        return *pool;
    }

    void wake()
    {
        const uint64_t value = 1;
        (void)!::write(wakeFd, &value, sizeof value);
    }

    void takeHanded()
    {
        std::vector<std::pair<quint64, std::shared_ptr<void>>> taken;
        {
            std::lock_guard<std::mutex> lock(handedMutex);
            taken.swap(handed);
        }
        for (auto &[number, hold] : taken) {
            const auto connection = connections.find(number);
            if (connection != connections.end() &&
                (connection->second->stage == Stage::Waiting || connection->second->stage == Stage::Replying))
                connection->second->hold = std::move(hold);
        }
        // The others drop here: their replies are out already.
    }

    ~Loop() override
    {
        while (!connections.empty())
            close(*connections.begin()->second);
        pool.reset();
        for (const int fd : {listenFd, epollFd, wakeFd})
            if (fd >= 0)
                ::close(fd);
    }

    void watch(int fd, uint64_t key, uint32_t events, int operation = EPOLL_CTL_MOD)
    {
        epoll_event event{};
        event.events = events;
        event.data.u64 = key;
        epoll_ctl(epollFd, operation, fd, &event);
    }

    // The client's events as the connection stands: its bytes while they are read (a waiting
    // client's only its end: what it sends after its request waits unread), room for the ones
    // waiting for it.
    void watchClient(Connection &connection)
    {
        uint32_t events = 0;
        if (!connection.clientEnded)
            events = connection.stage == Stage::Waiting || connection.stage == Stage::Replying
                ? uint32_t(EPOLLRDHUP)
                : uint32_t(EPOLLIN | EPOLLRDHUP);
        if (!connection.toClient.isEmpty())
            events |= EPOLLOUT;
        if (events == connection.watched)
            return;
        connection.watched = events;
        watch(connection.client, connection.key, events);
    }

    void setDeadline(Connection &connection, uint64_t deadlineMs)
    {
        if (connection.deadlineMs)
            deadlines.erase({connection.deadlineMs, connection.number});
        connection.deadlineMs = deadlineMs;
        if (deadlineMs)
            deadlines.emplace(deadlineMs, connection.number);
    }

    void setEvictable(Connection &connection, bool evictable)
    {
        if (connection.evictable == evictable)
            return;
        connection.evictable = evictable;
        limits.setEvictable(connection.address, connection.number, evictable);
        if (evictable)
            resumeAccepting();
    }

    // Accepting goes on once a connection closed or may give way.
    void resumeAccepting()
    {
        if (acceptHeld && listenFd >= 0 && !acceptResumesMs) {
            acceptHeld = false;
            watch(listenFd, uint64_t(listenFd), EPOLLIN, EPOLL_CTL_ADD);
        }
    }

    void run()
    {
        uint64_t drainEndsMs = 0;
        while (true) {
            if (stopping && listenFd >= 0) {
                ::close(listenFd);
                listenFd = -1;
                drainEndsMs = realNowMs() + DrainMs;
                std::vector<Connection *> arriving;
                for (const auto &entry : connections)
                    if (entry.second->stage == Stage::Arriving)
                        arriving.push_back(entry.second.get());
                for (Connection *connection : arriving)
                    close(*connection);
            }
            if (stopping && (connections.empty() || realNowMs() >= drainEndsMs))
                return;
            expire();
            if (listenFd >= 0 && acceptResumesMs && realNowMs() >= acceptResumesMs) {
                acceptResumesMs = 0;
                watch(listenFd, uint64_t(listenFd), EPOLLIN, EPOLL_CTL_ADD);
            }
            // After the round's events and deadlines: the pool hands on what they freed.
            if (pool)
                pool->settle();

            epoll_event events[64];
            const int count = epoll_wait(epollFd, events, 64, waitMs(drainEndsMs));
            for (int i = 0; i < count; ++i) {
                const uint64_t key = events[i].data.u64;
                if (key == uint64_t(wakeFd)) {
                    uint64_t value = 0;
                    (void)!::read(wakeFd, &value, sizeof value);
                    takeHanded();
                } else if (key == uint64_t(listenFd)) {
                    acceptBatch();
                } else {
                    serve(key, events[i].events);
                }
            }
        }
    }

    // How long epoll may wait: until the next deadline on the injected clock (woken when it is
    // advanced) or on the real one.
    int waitMs(uint64_t drainEndsMs) const
    {
        uint64_t next = deadlines.empty() ? UINT64_MAX : deadlines.begin()->first;
        if (pool)
            next = std::min(next, pool->nextDeadlineMs());
        int wait = next == UINT64_MAX ? -1 : clock->blockingMsUntil(next);
        uint64_t realNext = UINT64_MAX;
        if (acceptResumesMs)
            realNext = acceptResumesMs;
        if (drainEndsMs)
            realNext = std::min(realNext, drainEndsMs);
        if (realNext != UINT64_MAX) {
            const uint64_t now = realNowMs();
            const int realWait = realNext <= now ? 0 : int(std::min<uint64_t>(realNext - now, 60000));
            wait = wait < 0 ? realWait : std::min(wait, realWait);
        }
        return wait < 0 ? -1 : std::min(wait, 60000);
    }

    void expire()
    {
        const uint64_t now = clock->nowMs();
        while (!deadlines.empty() && deadlines.begin()->first <= now) {
            const quint64 number = deadlines.begin()->second;
            deadlines.erase(deadlines.begin());
            const auto connection = connections.find(number);
            if (connection == connections.end())
                continue;
            connection->second->deadlineMs = 0;
            close(*connection->second);
        }
        if (pool && pool->nextDeadlineMs() <= now)
            pool->expire();
    }

    void acceptBatch()
    {
        for (int taken = 0; taken < AcceptBatch; ++taken) {
            // The clients that wait to be accepted stay in the listening socket's queue until a
            // connection closes, rather than being refused.
            if (limits.full() && !limits.evictionCandidate()) {
                epoll_ctl(epollFd, EPOLL_CTL_DEL, listenFd, nullptr);
                acceptHeld = true;
                return;
            }
            sockaddr_storage peer{};
            socklen_t length = sizeof peer;
            const int fd =
                accept4(listenFd, reinterpret_cast<sockaddr *>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    epoll_ctl(epollFd, EPOLL_CTL_DEL, listenFd, nullptr);
                    acceptResumesMs = realNowMs() + AcceptPauseMs;
                    return;
                }
                if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO)
                    continue;
                return; // EAGAIN: none waiting
            }
            char text[INET6_ADDRSTRLEN] = {};
            if (peer.ss_family == AF_INET)
                inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in &>(peer).sin_addr, text, sizeof text);
            else if (peer.ss_family == AF_INET6)
                inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 &>(peer).sin6_addr, text, sizeof text);
            const QByteArray address(text);
            if (!makeRoomFor(address)) {
                ::close(fd);
                continue;
            }
            limits.opened(address);
            auto connection = std::make_unique<Connection>();
            connection->client = fd;
            // The front end's own keys stay below the pool's (UpstreamPool::PoolKeyBit) and above
            // the listening and waking descriptors' (their numbers).
            if ((++lastSerial & 0x7fffffff) == 0)
                ++lastSerial;
            connection->key = UpstreamPool::keyFor(fd, lastSerial);
            connection->address = address;
            connection->number = ++lastNumber;
            Connection &held = *connection;
            byFd[fd] = connection.get();
            connections[held.number] = std::move(connection);
            setDeadline(held, clock->nowMs() + uint64_t(options.requestTimeoutMs));
            setEvictable(held, true);
            held.watched = EPOLLIN | EPOLLRDHUP;
            watch(fd, held.key, held.watched, EPOLL_CTL_ADD);
            // A client that waited in the queue has mostly sent its request already: read now,
            // before a newcomer could take its place.
            readRequest(held);
        }
    }

    // Whether a new connection from the address may be held: not past the address's share, and at
    // the bound of all only in the place of one that may give way, which is closed. A flood from
    // many addresses so gives way to a client with one connection.
    bool makeRoomFor(const QByteArray &address)
    {
        if (!limits.addressHasRoom(address))
            return false;
        if (!limits.full())
            return true;
        const quint64 chosen = limits.evictionCandidate();
        const auto connection = connections.find(chosen);
        if (connection == connections.end())
            return false;
        close(*connection->second);
        return true;
    }

    void serve(uint64_t key, uint32_t events)
    {
        if (pool && pool->serve(key, events))
            return;
        const auto found = byFd.find(UpstreamPool::fdOf(key));
        if (found == byFd.end() || found->second->key != key)
            return; // left over from a descriptor closed in this round
        Connection &connection = *found->second;
        if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
            if (!readClient(connection, events))
                return;
        }
        if ((events & EPOLLOUT) && !writeClient(connection))
            return;
    }

    // Each of the following returns false when it closed the connection.

    bool readClient(Connection &connection, uint32_t events)
    {
        switch (connection.stage) {
        case Stage::Arriving:
            return readRequest(connection);
        case Stage::Waiting:
        case Stage::Replying:
            // Only its end is watched for: what it sends now waits unread. A client that ended
            // its sending side still takes its reply; one that reset the connection does not.
            if (events & (EPOLLERR | EPOLLHUP)) {
                close(connection);
                return false;
            }
            connection.clientEnded = true;
            watchClient(connection);
            return true;
        case Stage::Lingering: {
            // A round's share at most: a client that keeps sending does not keep the loop here.
            const Received received = receiveAll(connection.client, nullptr, RelayBytes);
            if (received == Received::Ended || received == Received::Failed) {
                close(connection);
                return false;
            }
            return true;
        }
        }
        return true;
    }

    bool readRequest(Connection &connection)
    {
        Received received;
        if (connection.body) {
            received = receiveBody(connection.client, connection);
        } else {
            received = receiveAll(connection.client, &connection.fromClient, RequestHead::MaxHeadBytes + 1);
        }
        if (received == Received::Failed) {
            close(connection);
            return false;
        }
        if (received == Received::Ended)
            connection.clientEnded = true;
        if (connection.body) {
            if (connection.bodyArrived == connection.body->size())
                return handOn(connection);
        } else {
            const RequestHead &head = connection.reader.read(connection.fromClient);
            if (head.refusal)
                return answer(connection, head.refusal);
            if (head.whole() && !holdBody(connection))
                return answer(connection, 503);
            if (head.whole() && !connection.body)
                return handOn(connection);
            // A head read whole may have come with part of its body: the rest is read now.
            if (connection.body && !connection.clientEnded)
                return readRequest(connection);
        }
        // A client that ended its side before its request was whole is told so, unless it sent
        // nothing.
        if (connection.clientEnded) {
            if (!connection.fromClient.isEmpty())
                return answer(connection, 400);
            close(connection);
            return false;
        }
        watchClient(connection);
        return true;
    }

    // Once the head is whole: a body that has not all come with it is held in pages of its own;
    // false when it may not be.
    bool holdBody(Connection &connection)
    {
        const RequestHead &head = connection.reader.read(connection.fromClient);
        const qint64 early = connection.fromClient.size() - head.end;
        if (early >= head.bodyBytes)
            return true;
        if (!limits.mayHold(connection.address, head.bodyBytes))
            return false;
        auto pages = std::make_unique<RequestBodyBytes>(head.bodyBytes);
        if (!pages->data())
            return false;
        // What the body holds is counted until its last holder (this connection or the pool,
        // still sending it) lets it go.
        limits.held(connection.address, head.bodyBytes);
        HttpClientLimits *counted = &limits;
        const QByteArray address = connection.address;
        std::shared_ptr<RequestBodyBytes> body(pages.release(), [counted, address](RequestBodyBytes *bytes) {
            counted->released(address, bytes->size());
            delete bytes;
        });
        std::memcpy(body->data(), connection.fromClient.constData() + head.end, size_t(early));
        connection.fromClient.truncate(head.end);
        connection.bodyArrived = early;
        connection.body = std::move(body);
        // A client that waits to be asked for its body is asked here, and the embedded server
        // is not told to ask again.
        if (head.expectsContinue && early == 0) {
            connection.toClient += ContinueLine;
            if (!sendPending(connection.client, connection.toClient))
                return false;
        }
        return true;
    }

    // The request goes on, written anew from its reading.
    bool handOn(Connection &connection)
    {
        const RequestHead &head = connection.reader.read(connection.fromClient);
        UpstreamPool::Request request;
        request.client = connection.number;
        request.address = connection.address;
        request.bytes = forwardedHead(head, peerHeader(options.peerToken, {connection.address, connection.number}));
        if (connection.body)
            request.body = connection.body;
        else
            request.bytes += connection.fromClient.mid(head.end, int(head.bodyBytes));
        request.headOnly = head.method == "HEAD";
        connection.fromClient.clear();
        connection.fromClient.squeeze();
        connection.stage = Stage::Waiting;
        setEvictable(connection, false);
        setDeadline(connection, clock->nowMs() + uint64_t(options.answerTimeoutMs));
        watchClient(connection);
        upstreams().submit(std::move(request));
        return connections.count(connection.number) != 0;
    }

    // Sends the front end's own answer of that status, then lingers.
    bool answer(Connection &connection, int status)
    {
        connection.body.reset();
        connection.toClient += ownReplies[status];
        // A few hundred bytes fit a new connection's send buffer; a client that has not taken
        // what was sent before gets nothing more.
        if (!sendPending(connection.client, connection.toClient) || !connection.toClient.isEmpty()) {
            close(connection);
            return false;
        }
        return linger(connection);
    }

    Connection *replying(quint64 number)
    {
        const auto found = connections.find(number);
        if (found == connections.end())
            return nullptr;
        Connection &connection = *found->second;
        if (connection.stage == Stage::Waiting) {
            // The reply has as long to reach its client as the request had to arrive.
            connection.stage = Stage::Replying;
            setDeadline(connection, clock->nowMs() + uint64_t(options.requestTimeoutMs));
        }
        return &connection;
    }

    void replyBytes(quint64 number, QByteArray &bytes, bool ended) override
    {
        Connection *connection = replying(number);
        if (!connection)
            return;
        connection->toClient += bytes;
        bytes.clear();
        if (ended) {
            connection->replyWhole = true;
            // The body the pool sent is no longer needed.
            connection->body.reset();
            // Its reply no longer holds a kept connection: at the bound it may give way.
            setEvictable(*connection, true);
        }
        writeClient(*connection);
    }

    void replyFailed(quint64 number) override
    {
        const auto found = connections.find(number);
        if (found == connections.end())
            return;
        Connection &connection = *found->second;
        if (connection.stage == Stage::Waiting)
            answer(connection, 502);
        else
            close(connection);
    }

    bool takesMore(quint64 number) const override
    {
        const auto found = connections.find(number);
        if (found == connections.end())
            return false;
        const Connection &connection = *found->second;
        return connection.toClient.size() < RelayBytes || limits.mayHold(connection.address, ReplyChunkBytes);
    }

    // Counts what the client's waiting reply bytes hold past RelayBytes.
    void countReply(Connection &connection)
    {
        const qint64 held = std::max<qint64>(0, connection.toClient.size() - RelayBytes);
        if (held > connection.heldReplyBytes)
            limits.held(connection.address, held - connection.heldReplyBytes);
        else if (held < connection.heldReplyBytes)
            limits.released(connection.address, connection.heldReplyBytes - held);
        connection.heldReplyBytes = held;
    }

    bool writeClient(Connection &connection)
    {
        if (!sendPending(connection.client, connection.toClient)) {
            close(connection);
            return false;
        }
        countReply(connection);
        if (connection.stage == Stage::Replying && !connection.replyWhole && takesMore(connection.number))
            pool->resume(connection.number);
        if (connection.stage == Stage::Replying && connection.replyWhole && connection.toClient.isEmpty()) {
            connection.hold.reset();
            return linger(connection);
        }
        watchClient(connection);
        return true;
    }

    // Ends the sending side once the reply is out and drops what the client still sends, for a
    // while, so that closing does not reset the reply on its way.
    bool linger(Connection &connection)
    {
        shutdown(connection.client, SHUT_WR);
        if (connection.clientEnded) {
            close(connection);
            return false;
        }
        connection.stage = Stage::Lingering;
        connection.fromClient.clear();
        connection.fromClient.squeeze();
        setEvictable(connection, true);
        setDeadline(connection, clock->nowMs() + LingerMs);
        watchClient(connection);
        return true;
    }

    void close(Connection &connection)
    {
        // Its request leaves the pool's turns, or the kept connection it is on is closed.
        if (pool &&
            (connection.stage == Stage::Waiting || (connection.stage == Stage::Replying && !connection.replyWhole)))
            pool->cancel(connection.number);
        setEvictable(connection, false);
        setDeadline(connection, 0);
        connection.toClient.clear();
        countReply(connection);
        limits.closed(connection.address);
        epoll_ctl(epollFd, EPOLL_CTL_DEL, connection.client, nullptr);
        ::close(connection.client);
        byFd.erase(connection.client);
        connections.erase(connection.number);
        resumeAccepting();
    }
};

HttpFrontEnd::HttpFrontEnd() = default;

HttpFrontEnd::~HttpFrontEnd()
{
    stop();
}

bool HttpFrontEnd::start(const Options &options)
{
    stop();
    auto loop = std::make_unique<Loop>();
    loop->options = options;
    loop->clock = options.clock ? options.clock : &systemWaitClock();
    loop->limits = HttpClientLimits(HttpClientLimits::connectionsFor(openFileLimit(), MaxConnections));
    for (const int status : {400, 413, 431, 502, 503})
        loop->ownReplies[status] = options.ownReply
            ? options.ownReply(status)
            : HttpResponse(httpStatusText(status), QByteArray(), "text/plain").bytes();
    loop->listenFd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(loop->listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(options.port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!options.bindAddress.isEmpty() && inet_pton(AF_INET, options.bindAddress.constData(), &address.sin_addr) != 1)
        return false;
    if (loop->listenFd < 0 || bind(loop->listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(loop->listenFd, SOMAXCONN) != 0) {
        debugPrintf("Web server: cannot listen on port %u: %s\n", unsigned(options.port), strerror(errno));
        return false;
    }
    socklen_t length = sizeof address;
    getsockname(loop->listenFd, reinterpret_cast<sockaddr *>(&address), &length);
    loop->epollFd = epoll_create1(EPOLL_CLOEXEC);
    loop->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (loop->epollFd < 0 || loop->wakeFd < 0 || !setNonBlocking(loop->listenFd))
        return false;
    loop->watch(loop->listenFd, uint64_t(loop->listenFd), EPOLLIN, EPOLL_CTL_ADD);
    loop->watch(loop->wakeFd, uint64_t(loop->wakeFd), EPOLLIN, EPOLL_CTL_ADD);
    m_port = ntohs(address.sin_port);
    m_connectionBound = loop->limits.connections();
    m_loop = std::move(loop);
    Loop *running = m_loop.get();
    // An injected clock wakes the loop when it moves, to read its deadlines again.
    running->wakeUp = running->clock->addWakeUp([running] { running->wake(); });
    m_thread = std::thread([running] { running->run(); });
    return true;
}

void HttpFrontEnd::stop()
{
    if (!m_loop)
        return;
    m_loop->stopping = true;
    m_loop->wake();
    m_thread.join();
    m_loop->clock->removeWakeUp(m_loop->wakeUp);
    m_loop.reset();
    m_port = 0;
    m_connectionBound = 0;
}

void HttpFrontEnd::keepUntilDelivered(quint64 connection, std::shared_ptr<void> hold)
{
    if (!m_loop)
        return;
    {
        std::lock_guard<std::mutex> lock(m_loop->handedMutex);
        m_loop->handed.emplace_back(connection, std::move(hold));
    }
    m_loop->wake();
}

QByteArray HttpFrontEnd::peerHeader(const QByteArray &token, const Peer &peer)
{
    return QByteArray(PeerHeaderName) + ": " + token + ' ' + peer.address + ' ' + QByteArray::number(peer.connection);
}

HttpFrontEnd::Peer HttpFrontEnd::peerOf(const char *headerValue, const QByteArray &token)
{
    if (!headerValue || token.isEmpty())
        return {};
    const QList<QByteArray> parts = QByteArray(headerValue).trimmed().split(' ');
    bool ok = false;
    const quint64 connection = parts.value(2).toULongLong(&ok);
    if (parts.size() != 3 || parts[0] != token || parts[1].isEmpty() || !ok)
        return {};
    return {parts[1], connection};
}
