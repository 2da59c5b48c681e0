#include "servers/HttpFrontEnd.h"

#include "servers/HttpClientLimits.h"
#include "servers/HttpHeadFraming.h"
#include "servers/HttpHelpers.h"
#include "servers/UpstreamPool.h"

#include "os/files/OpenFileLimit.h"
#include "vortan_core/Log.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// The most bytes a relayed connection holds in each direction: a reader that does not keep up
// slows its writer down.
constexpr int RelayBytes = 256 * 1024;
// After its reply a connection reads and drops what the client still sends, so that closing it
// does not reset the reply on its way; at most this long.
constexpr int LingerMs = 1000;
constexpr int DrainMs = 1000;
// Without a descriptor to spare, accepting waits this long before it tries again.
constexpr int AcceptPauseMs = 50;
// The most connections taken from the listening socket in one round of the loop: clients that
// reconnect as fast as they are closed would otherwise keep it from ever emptying, and no request
// already taken would be read.
constexpr int AcceptBatch = 64;
constexpr char PeerHeaderName[] = "X-Corvane-Peer";

uint64_t nowMs()
{
    return uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

} // namespace

namespace front_end {

enum class Stage {
    Arriving, // the request is read and held
    Relaying, // the request went to the embedded server; bytes pass both ways
    Lingering, // the reply is out; the client's further bytes are dropped
};

struct Connection
{
    int client = -1;
    int backend = -1;
    Stage stage = Stage::Arriving;
    bool backendConnected = false;
    bool clientEnded = false;
    bool backendEnded = false;
    // The request went to a kept connection of the pool; oneOff: to a connection of its own.
    bool kept = false;
    bool oneOff = false;
    // Arriving: the request's head so far. Relaying: the bytes waiting for the embedded server.
    QByteArray fromClient;
    QByteArray toClient;
    // A body held until it has arrived, in pages of its own (a buffer grown on this thread's heap
    // would leave its largest size held after it), and how much of it arrived and went on.
    std::unique_ptr<RequestBodyBytes> body;
    qint64 bodyArrived = 0;
    qint64 bodySent = 0;
    QByteArray address;
    quint64 number = 0;
    // Arriving: the status of the front end's own answer, once the request is to have one.
    int refusal = 0;
    // Dropped once the reply is with the client.
    std::shared_ptr<void> hold;
    uint64_t deadlineMs = 0;
};

} // namespace front_end

namespace {

using front_end::Connection;
using front_end::Stage;

// Where the head ends (the index after its empty line), or -1. A line ends with LF, a CR before it
// optional, as the embedded server reads it: the two must agree on where the body begins.
int headEnd(const QByteArray &bytes)
{
    const int crlf = bytes.indexOf("\n\r\n");
    const int lf = bytes.indexOf("\n\n");
    if (crlf >= 0 && (lf < 0 || crlf < lf))
        return crlf + 3;
    return lf < 0 ? -1 : lf + 2;
}

enum class Received {
    WouldBlock,
    Full, // the limit was reached; more may wait
    Ended,
    Failed,
};

// Reads what the socket holds into into (dropped when into is null) while into holds less than
// limit bytes.
Received receiveAll(int fd, QByteArray *into, int limit)
{
    char buffer[16384];
    while (!into || into->size() < limit) {
        const size_t room = into ? std::min<size_t>(sizeof buffer, size_t(limit - into->size())) : sizeof buffer;
        const ssize_t got = ::recv(fd, buffer, room, 0);
        if (got > 0) {
            if (into)
                into->append(buffer, int(got));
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

// Sends bytes from *offset on, moving it past what went; stops when the socket is full. False on
// an error.
bool sendFrom(int fd, const char *bytes, qint64 size, qint64 *offset)
{
    while (*offset < size) {
        const ssize_t sent = ::send(fd, bytes + *offset, size_t(size - *offset), MSG_NOSIGNAL);
        if (sent > 0)
            *offset += sent;
        else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        else if (sent == 0 || errno != EINTR)
            return false;
    }
    return true;
}

// sendFrom for bytes that go as they are sent.
bool sendPending(int fd, QByteArray &bytes)
{
    qint64 sent = 0;
    const bool ok = sendFrom(fd, bytes.constData(), bytes.size(), &sent);
    bytes.remove(0, int(sent));
    return ok;
}

// Removes the lines of a head's header (names compared without case); whether there were any.
bool removeHeader(QByteArray &head, const QByteArray &name)
{
    bool removed = false;
    int start = head.indexOf('\n') + 1;
    while (start > 0 && start < head.size()) {
        int end = head.indexOf('\n', start);
        end = end < 0 ? head.size() : end + 1;
        const QByteArray line = head.mid(start, end - start);
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            head.remove(start, end - start);
            removed = true;
        } else {
            start = end;
        }
    }
    return removed;
}

bool setNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

} // namespace

struct HttpFrontEnd::Loop : UpstreamPool::Clients
{
    Options options;
    int listenFd = -1;
    int epollFd = -1;
    int wakeFd = -1;
    std::atomic<bool> stopping{false};
    std::map<int, std::unique_ptr<Connection>> connections; // by client descriptor
    std::unordered_map<int, Connection *> sides; // both descriptors of each connection
    HttpClientLimits limits{1};
    // The front end's own answers by their status.
    std::map<int, QByteArray> ownReplies;
    uint64_t acceptResumesMs = 0;
    quint64 lastNumber = 0;
    std::unordered_map<quint64, Connection *> byNumber;
    // Holds handed over by other threads, taken by the loop.
    std::mutex handedMutex;
    std::vector<std::pair<quint64, std::shared_ptr<void>>> handed;
    // Made at the first request that goes on.
    std::unique_ptr<UpstreamPool> pool;

    UpstreamPool &upstreams()
    {
        if (!pool)
            pool = std::make_unique<UpstreamPool>(epollFd, options.backendPort, options.upstreamConnections, *this);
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
            const auto connection = byNumber.find(number);
            if (connection != byNumber.end() && connection->second->stage == Stage::Relaying)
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

    void watch(int fd, uint32_t events, int operation = EPOLL_CTL_MOD)
    {
        epoll_event event{};
        event.events = events;
        event.data.fd = fd;
        epoll_ctl(epollFd, operation, fd, &event);
    }

    // The client's events as the connection stands: its bytes until it ended, room for the ones
    // waiting for it.
    void watchClient(const Connection &connection)
    {
        const bool room =
            connection.stage != Stage::Relaying || (connection.fromClient.size() < RelayBytes && !connection.body);
        watch(connection.client,
              (connection.clientEnded || !room ? 0u : uint32_t(EPOLLIN | EPOLLRDHUP)) |
                  (connection.toClient.isEmpty() ? 0u : uint32_t(EPOLLOUT)));
    }

    // The embedded server's side: its reply while the client keeps up, room for what waits for it.
    void watchBackend(const Connection &connection)
    {
        if (connection.backend < 0)
            return;
        const bool waiting = !connection.backendConnected || !connection.fromClient.isEmpty() || connection.body;
        watch(connection.backend,
              (connection.toClient.size() < RelayBytes ? uint32_t(EPOLLIN | EPOLLRDHUP) : 0u) |
                  (waiting ? uint32_t(EPOLLOUT) : 0u));
    }

    void run()
    {
        uint64_t drainEndsMs = 0;
        while (true) {
            const uint64_t now = nowMs();
            if (stopping && listenFd >= 0) {
                ::close(listenFd);
                listenFd = -1;
                drainEndsMs = now + DrainMs;
                std::vector<Connection *> arriving;
                for (const auto &entry : connections)
                    if (entry.second->stage == Stage::Arriving)
                        arriving.push_back(entry.second.get());
                for (Connection *connection : arriving)
                    close(*connection);
            }
            if (stopping && (connections.empty() || now >= drainEndsMs))
                return;
            expire(now);
            if (listenFd >= 0 && acceptResumesMs && now >= acceptResumesMs) {
                acceptResumesMs = 0;
                watch(listenFd, EPOLLIN, EPOLL_CTL_ADD);
            }

            epoll_event events[64];
            const int count = epoll_wait(epollFd, events, 64, waitMs(nowMs(), drainEndsMs));
            for (int i = 0; i < count; ++i) {
                const int fd = events[i].data.fd;
                if (fd == wakeFd) {
                    uint64_t value = 0;
                    (void)!::read(wakeFd, &value, sizeof value);
                    takeHanded();
                } else if (fd == listenFd) {
                    acceptBatch();
                } else {
                    serve(fd, events[i].events);
                }
            }
            if (pool)
                pool->settle();
        }
    }

    int waitMs(uint64_t now, uint64_t drainEndsMs) const
    {
        uint64_t next = UINT64_MAX;
        for (const auto &entry : connections)
            if (entry.second->stage != Stage::Relaying)
                next = std::min(next, entry.second->deadlineMs);
        if (acceptResumesMs)
            next = std::min(next, acceptResumesMs);
        if (drainEndsMs)
            next = std::min(next, drainEndsMs);
        if (next == UINT64_MAX)
            return -1;
        return next <= now ? 0 : int(std::min<uint64_t>(next - now, 60000));
    }

    void expire(uint64_t now)
    {
        std::vector<Connection *> late;
        for (const auto &entry : connections)
            if (entry.second->stage != Stage::Relaying && entry.second->deadlineMs <= now)
                late.push_back(entry.second.get());
        for (Connection *connection : late)
            close(*connection);
    }

    void acceptBatch()
    {
        for (int taken = 0; taken < AcceptBatch; ++taken) {
            sockaddr_storage peer{};
            socklen_t length = sizeof peer;
            const int fd =
                accept4(listenFd, reinterpret_cast<sockaddr *>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    epoll_ctl(epollFd, EPOLL_CTL_DEL, listenFd, nullptr);
                    acceptResumesMs = nowMs() + AcceptPauseMs;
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
            connection->deadlineMs = nowMs() + uint64_t(options.requestTimeoutMs);
            connection->address = address;
            connection->number = ++lastNumber;
            byNumber[connection->number] = connection.get();
            sides[fd] = connection.get();
            watch(fd, EPOLLIN | EPOLLRDHUP, EPOLL_CTL_ADD);
            connections[fd] = std::move(connection);
        }
    }

    // Whether a new connection from the address may be held: not past the address's share, and at
    // the bound of all only in the place of one still waiting for its request, which is closed:
    // one of the address that holds the most, the one that has waited longest. A flood from many
    // addresses so gives way to a client with one connection.
    bool makeRoomFor(const QByteArray &address)
    {
        if (!limits.addressHasRoom(address))
            return false;
        if (!limits.full())
            return true;
        Connection *chosen = nullptr;
        int chosenShare = 0;
        for (const auto &entry : connections) {
            Connection &connection = *entry.second;
            if (connection.stage != Stage::Arriving)
                continue;
            const int share = limits.connectionsOf(connection.address);
            if (!chosen || share > chosenShare || (share == chosenShare && connection.number < chosen->number)) {
                chosen = &connection;
                chosenShare = share;
            }
        }
        if (!chosen)
            return false;
        close(*chosen);
        return true;
    }

    void serve(int fd, uint32_t events)
    {
        if (pool && pool->serve(fd, events))
            return;
        const auto side = sides.find(fd);
        if (side == sides.end())
            return;
        Connection &connection = *side->second;
        if (fd == connection.client) {
            if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
                if (!readClient(connection))
                    return;
            }
            if ((events & EPOLLOUT) && !writeClient(connection))
                return;
        } else {
            if ((events & EPOLLOUT) && !writeBackend(connection))
                return;
            if ((events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) && !readBackend(connection))
                return;
        }
    }

    // Each of the following returns false when it closed the connection.

    bool readClient(Connection &connection)
    {
        if (!connection.clientEnded) {
            Received received;
            if (connection.stage == Stage::Lingering)
                received = receiveAll(connection.client, nullptr, 0);
            else if (connection.stage == Stage::Relaying)
                received =
                    receiveAll(connection.client, connection.kept ? nullptr : &connection.fromClient, RelayBytes);
            else if (connection.body)
                received = receiveBody(connection.client, connection);
            else
                received = receiveAll(connection.client, &connection.fromClient, MaxHeadBytes + 1);
            if (received == Received::Failed) {
                close(connection);
                return false;
            }
            if (received == Received::Ended)
                connection.clientEnded = true;
            watchClient(connection);
        }
        switch (connection.stage) {
        case Stage::Arriving:
            if (requestArrived(connection))
                return handOn(connection);
            if (connection.clientEnded) {
                close(connection);
                return false;
            }
            // A head read whole may have come with part of its body: the rest is read now.
            if (connection.body)
                return readClientBody(connection);
            return true;
        case Stage::Relaying:
            return writeBackend(connection);
        case Stage::Lingering:
            if (connection.clientEnded) {
                close(connection);
                return false;
            }
            return true;
        }
        return true;
    }

    bool readClientBody(Connection &connection)
    {
        const Received received = receiveBody(connection.client, connection);
        if (received == Received::Failed) {
            close(connection);
            return false;
        }
        if (received == Received::Ended) {
            connection.clientEnded = true;
            watchClient(connection);
        }
        return !requestArrived(connection) || handOn(connection);
    }

    // The request to the embedded server, or the front end's own answer to it.
    bool handOn(Connection &connection)
    {
        return connection.refusal ? answer(connection, connection.refusal) : forward(connection);
    }

    // Sends the front end's own answer of that status, then lingers.
    bool answer(Connection &connection, int status)
    {
        dropBody(connection);
        connection.toClient += ownReplies[status];
        // A few hundred bytes fit a new connection's send buffer; a client that has not taken
        // what was sent before gets nothing more.
        if (!sendPending(connection.client, connection.toClient) || !connection.toClient.isEmpty()) {
            close(connection);
            return false;
        }
        return linger(connection);
    }

    // Whether the request is complete, has to go on as it stands or is to be answered by the front
    // end (the status in refusal); takes a body that is to be waited for into pages of its own.
    bool requestArrived(Connection &connection)
    {
        // A client that ends its side before its body is whole has its request answered as it
        // stands.
        if (connection.body)
            return connection.bodyArrived == connection.body->size() || connection.clientEnded;
        const Arrival arrival = arrivalOf(connection.fromClient);
        connection.refusal = arrival.refusal;
        if (connection.refusal)
            return true;
        if (connection.clientEnded)
            return !connection.fromClient.isEmpty();
        if (arrival.goesOn || arrival.bodyBytes == 0)
            return arrival.goesOn;
        // A body that cannot be held is not handed on unfinished: a worker would wait for it.
        std::unique_ptr<RequestBodyBytes> body;
        if (limits.mayHold(connection.address, arrival.bodyBytes))
            body = std::make_unique<RequestBodyBytes>(arrival.bodyBytes);
        if (!body || !body->data()) {
            connection.refusal = 503;
            return true;
        }
        // The bytes read past the head are the body's first.
        const int end = headEnd(connection.fromClient);
        const qint64 early = connection.fromClient.size() - end;
        std::memcpy(body->data(), connection.fromClient.constData() + end, size_t(early));
        connection.fromClient.truncate(end);
        connection.bodyArrived = early;
        connection.body = std::move(body);
        limits.held(connection.address, arrival.bodyBytes);
        // A client that waits to be asked for its body is asked here, and the embedded server
        // does not ask again.
        if (removeHeader(connection.fromClient, "Expect")) {
            connection.toClient += "HTTP/1.1 100 Continue\r\n\r\n";
            watchClient(connection);
        }
        return false;
    }

    bool forward(Connection &connection)
    {
        connection.stage = Stage::Relaying;
        if (forwardKept(connection))
            return byNumber.count(connection.number) != 0;
        // A connection of its own carries the request as it came, and ends after its reply.
        const int lineEnd = connection.fromClient.indexOf('\n');
        if (lineEnd >= 0)
            connection.fromClient.insert(lineEnd + 1,
                                         peerHeader(options.peerToken, {connection.address, connection.number}) +
                                             "\r\nConnection: close\r\n");
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            close(connection);
            return false;
        }
        connection.oneOff = true;
        upstreams().oneOffOpened();
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(options.backendPort);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connection.backend = fd;
        sides[fd] = &connection;
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
            close(connection);
            return false;
        }
        watch(fd, EPOLLIN | EPOLLOUT | EPOLLRDHUP, EPOLL_CTL_ADD);
        return true;
    }

    // A request that has arrived whole, of the plain form, goes rebuilt to a kept connection;
    // false when it does not (the caller knows whether the connection still lives).
    bool forwardKept(Connection &connection)
    {
        const int end = headEnd(connection.fromClient);
        if (end < 0)
            return false;
        const QByteArray head = connection.fromClient.left(end);
        qint64 bodyBytes = 0;
        if (connection.body) {
            if (connection.bodyArrived != connection.body->size())
                return false;
            bodyBytes = connection.body->size();
        } else {
            const HeadFraming framing = headFraming(head);
            bodyBytes = framing.bodyBytes;
            if (framing.refusal != 0 || connection.fromClient.size() - end < bodyBytes)
                return false;
        }
        QByteArray kept = UpstreamPool::keptHead(
            head, bodyBytes, peerHeader(options.peerToken, {connection.address, connection.number}));
        if (kept.isEmpty())
            return false;
        if (!connection.body)
            kept += connection.fromClient.mid(end, int(bodyBytes));
        connection.fromClient.clear();
        connection.kept = true;
        watchClient(connection);
        upstreams().submit(connection.number, std::move(kept), connection.body ? connection.body->data() : nullptr,
                           connection.body ? bodyBytes : 0);
        return true;
    }

    void requestDone(quint64 number) override
    {
        const auto found = byNumber.find(number);
        if (found != byNumber.end()) {
            dropBody(*found->second);
            watchClient(*found->second);
        }
    }

    void replyBytes(quint64 number, QByteArray &bytes, bool ended) override
    {
        const auto found = byNumber.find(number);
        if (found == byNumber.end())
            return;
        Connection &connection = *found->second;
        connection.toClient += bytes;
        bytes.clear();
        connection.backendEnded = connection.backendEnded || ended;
        writeClient(connection);
    }

    bool takesMore(quint64 number) const override
    {
        const auto found = byNumber.find(number);
        return found != byNumber.end() && found->second->toClient.size() < RelayBytes;
    }

    bool writeBackend(Connection &connection)
    {
        if (connection.backend < 0)
            return true;
        if (!connection.backendConnected) {
            int error = 0;
            socklen_t length = sizeof error;
            if (getsockopt(connection.backend, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
                close(connection);
                return false;
            }
            connection.backendConnected = true;
        }
        if (!sendPending(connection.backend, connection.fromClient)) {
            close(connection);
            return false;
        }
        if (connection.fromClient.isEmpty() && connection.body) {
            if (!sendFrom(connection.backend, connection.body->data(), connection.bodyArrived, &connection.bodySent)) {
                close(connection);
                return false;
            }
            if (connection.bodySent == connection.bodyArrived)
                dropBody(connection);
        }
        watchBackend(connection);
        if (connection.fromClient.isEmpty() && !connection.body) {
            if (connection.clientEnded)
                shutdown(connection.backend, SHUT_WR);
            watchClient(connection);
        }
        return true;
    }

    void dropBody(Connection &connection)
    {
        if (!connection.body)
            return;
        limits.released(connection.address, connection.body->size());
        connection.body.reset();
    }

    bool readBackend(Connection &connection)
    {
        if (!connection.backendEnded) {
            const Received received = receiveAll(connection.backend, &connection.toClient, RelayBytes);
            if (received == Received::Ended || received == Received::Failed)
                connection.backendEnded = true;
        }
        if (connection.backendEnded && connection.backend >= 0) {
            sides.erase(connection.backend);
            epoll_ctl(epollFd, EPOLL_CTL_DEL, connection.backend, nullptr);
            ::close(connection.backend);
            connection.backend = -1;
            oneOffEnded(connection);
        }
        return writeClient(connection);
    }

    bool writeClient(Connection &connection)
    {
        if (!sendPending(connection.client, connection.toClient)) {
            close(connection);
            return false;
        }
        if (connection.kept && !connection.backendEnded && connection.toClient.size() < RelayBytes)
            pool->resume(connection.number);
        watchBackend(connection);
        if (!connection.toClient.isEmpty()) {
            watchClient(connection);
            return true;
        }
        if (connection.stage == Stage::Relaying && connection.backendEnded) {
            // The reply is out: end the sending side and drop what still comes, for a while.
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
        connection.deadlineMs = nowMs() + LingerMs;
        watchClient(connection);
        return true;
    }

    void oneOffEnded(Connection &connection)
    {
        if (connection.oneOff)
            pool->oneOffClosed();
        connection.oneOff = false;
    }

    void close(Connection &connection)
    {
        // The pool lets go of the body before it is dropped.
        if (connection.kept)
            pool->cancel(connection.number);
        oneOffEnded(connection);
        dropBody(connection);
        limits.closed(connection.address);
        for (const int fd : {connection.backend, connection.client}) {
            if (fd < 0)
                continue;
            sides.erase(fd);
            epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
            ::close(fd);
        }
        byNumber.erase(connection.number);
        connections.erase(connection.client);
    }
};

HttpFrontEnd::Arrival HttpFrontEnd::arrivalOf(const QByteArray &bytes)
{
    const int end = headEnd(bytes);
    if (end < 0 ? bytes.size() > MaxHeadBytes : end > MaxHeadBytes)
        return {false, 0, 413};
    if (end < 0)
        return {false, 0, 0};
    const HeadFraming framing = headFraming(bytes.left(end));
    if (framing.refusal)
        return {false, 0, framing.refusal};
    if (bytes.size() - end >= framing.bodyBytes)
        return {true, 0, 0};
    return {false, framing.bodyBytes, 0};
}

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
    loop->limits = HttpClientLimits(HttpClientLimits::connectionsFor(openFileLimit(), MaxConnections));
    for (const int status : {400, 413, 503})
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
    loop->watch(loop->listenFd, EPOLLIN, EPOLL_CTL_ADD);
    loop->watch(loop->wakeFd, EPOLLIN, EPOLL_CTL_ADD);
    m_port = ntohs(address.sin_port);
    m_connectionBound = loop->limits.connections();
    m_loop = std::move(loop);
    Loop *running = m_loop.get();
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
