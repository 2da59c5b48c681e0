#include "servers/UpstreamPool.h"

#include "servers/HttpClientLimits.h"
#include "servers/HttpSyntax.h"

#include "os/threads/WaitClock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

using namespace http_syntax;

namespace {

// The line end the handler's replies carry after their body, which their length does not count.
constexpr char ReplyLineEnd[] = "\r\n";

// The value of a header line of a reply, its blanks removed, when the line is name ":" value.
bool fieldOf(const QByteArray &line, QByteArray *name, QByteArray *value)
{
    const int colon = line.indexOf(':');
    if (colon <= 0 || !isToken(line.constData(), colon))
        return false;
    *name = line.left(colon).toLower();
    *value = line.mid(colon + 1).trimmed();
    for (const char c : *value)
        if (!isFieldValueChar(c))
            return false;
    return true;
}

// Whether a field's value is a list of tokens, as a Connection field's is.
bool isTokenList(const QByteArray &value)
{
    for (const QByteArray &listed : value.split(',')) {
        const QByteArray option = listed.trimmed();
        if (!option.isEmpty() && !isToken(option.constData(), option.size()))
            return false;
    }
    return true;
}

} // namespace

UpstreamPool::ReplyHead UpstreamPool::replyHead(const QByteArray &bytes, bool headOnly)
{
    ReplyHead reply;
    const int blank = bytes.indexOf("\r\n\r\n");
    if (blank < 0 || blank + 4 > MaxReplyHeadBytes) {
        if (bytes.size() >= MaxReplyHeadBytes) {
            reply.end = -1;
            reply.clientHead = bytes;
        }
        return reply;
    }
    reply.end = blank + 4;
    const QByteArray head = bytes.left(blank);
    // Unless it reads for sure, the head goes on as it came and the reply runs until the end.
    reply.clientHead = bytes.left(reply.end);
    const QList<QByteArray> lines = head.split('\n');
    QList<QByteArray> texts;
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (i + 1 < lines.size()) {
            if (!line.endsWith('\r'))
                return reply;
            line.chop(1);
        }
        if (line.contains('\r') || line.contains('\0'))
            return reply;
        texts.append(line);
    }
    const QByteArray &status = texts.front();
    const bool http11 = status.startsWith("HTTP/1.1 ");
    if ((!http11 && !status.startsWith("HTTP/1.0 ")) || status.size() < 13 || status[12] != ' ' ||
        decimal(status.constData() + 9, 3, 999) < 0)
        return reply;
    for (int i = 13; i < status.size(); ++i)
        if (!isFieldValueChar(status[i]))
            return reply;
    const int code = int(decimal(status.constData() + 9, 3, 999));
    QByteArray out = status + "\r\n";
    qint64 length = -1;
    bool clear = code >= 200;
    for (int i = 1; i < texts.size(); ++i) {
        QByteArray name;
        QByteArray value;
        if (!fieldOf(texts[i], &name, &value))
            return reply;
        if (name == "transfer-encoding")
            clear = false;
        if (name == "content-length") {
            const qint64 read = decimal(value.constData(), value.size(), qint64(1) << 50);
            if (length >= 0 || read < 0)
                clear = false;
            length = read;
        }
        // Every reply tells the client that its connection closes: one request a connection.
        // What the reply says of its own connection does not decide whether the embedded server
        // keeps it: the handler's replies all say "close" and it keeps them open.
        if (name == "connection") {
            if (!isTokenList(value))
                clear = false;
            continue;
        }
        if (name == "keep-alive")
            continue;
        out += texts[i] + "\r\n";
    }
    reply.clientHead = out + "Connection: close\r\n\r\n";
    if (headOnly || code == 204 || code == 304)
        length = 0;
    reply.bodyBytes = clear && length >= 0 ? length : -1;
    reply.keepsConnection = http11 && reply.bodyBytes >= 0;
    return reply;
}

struct UpstreamPool::Job
{
    Request request;
    bool retried = false;

    qint64 size() const { return request.bytes.size() + (request.body ? request.body->size() : 0); }
};

struct UpstreamPool::Upstream
{
    int fd = -1;
    uint64_t key = 0;
    bool connected = false;
    std::unique_ptr<Job> job;
    // Of the job's bytes; sending stops once its reply began or a send failed.
    qint64 sent = 0;
    bool sending = false;
    // Cleared once anything about the connection is not sure.
    bool reusable = true;
    QByteArray in;
    bool headRead = false;
    // The body bytes still to come; -1 until the connection ends.
    qint64 bodyLeft = 0;
    // The reply ended; the line end after it is to come before the next request.
    bool settling = false;
    // Settling, or idle: when the connection is closed (0: never).
    uint64_t deadlineMs = 0;
    uint32_t watched = 0;
};

UpstreamPool::UpstreamPool(int epollFd, quint16 port, int connections, Clients &clients, const WaitClock &clock)
    : m_epollFd(epollFd), m_port(port), m_limit(connections < 1 ? 1 : connections), m_clients(clients), m_clock(clock)
{ }

UpstreamPool::~UpstreamPool()
{
    while (!m_upstreams.empty())
        close(*m_upstreams.begin()->second);
}

void UpstreamPool::submit(Request request)
{
    auto job = std::make_unique<Job>();
    job->request = std::move(request);
    // With nobody waiting, a free connection takes it at once.
    if (m_waiting == 0 && !atItsShare(job->request.address)) {
        Upstream *upstream = idleUpstream();
        if (!upstream && int(m_upstreams.size()) < m_limit)
            upstream = open();
        if (upstream) {
            assign(*upstream, std::move(job));
            return;
        }
    }
    enqueue(std::move(job), false);
    dispatch();
}

void UpstreamPool::enqueue(std::unique_ptr<Job> job, bool first)
{
    const QByteArray address = job->request.address;
    m_waitingAddress[job->request.client] = address;
    auto &queue = m_queues[address];
    if (queue.empty()) {
        if (first)
            m_turns.push_front(address);
        else
            m_turns.push_back(address);
    }
    if (first)
        queue.push_front(std::move(job));
    else
        queue.push_back(std::move(job));
    ++m_waiting;
}

bool UpstreamPool::atItsShare(const QByteArray &address) const
{
    if (HttpClientLimits::isOwnAddress(address))
        return false;
    const auto inFlight = m_inFlight.find(address);
    return inFlight != m_inFlight.end() && inFlight->second >= std::max(1, m_limit / 2);
}

std::unique_ptr<UpstreamPool::Job> UpstreamPool::nextJob(bool anyAddress)
{
    // The first address in turn whose requests do not hold its share of the connections.
    for (size_t tried = 0; tried < m_turns.size(); ++tried) {
        const QByteArray address = m_turns.front();
        m_turns.pop_front();
        if (!anyAddress && atItsShare(address)) {
            m_turns.push_back(address);
            continue;
        }
        const auto queue = m_queues.find(address);
        std::unique_ptr<Job> job = std::move(queue->second.front());
        queue->second.pop_front();
        if (queue->second.empty())
            m_queues.erase(queue);
        else
            m_turns.push_back(address);
        m_waitingAddress.erase(job->request.client);
        --m_waiting;
        return job;
    }
    return nullptr;
}

std::unique_ptr<UpstreamPool::Job> UpstreamPool::release(Upstream &upstream)
{
    std::unique_ptr<Job> job = std::move(upstream.job);
    if (!job)
        return job;
    m_byClient.erase(job->request.client);
    const auto inFlight = m_inFlight.find(job->request.address);
    if (inFlight != m_inFlight.end() && --inFlight->second <= 0)
        m_inFlight.erase(inFlight);
    m_dispatchDue = true;
    return job;
}

void UpstreamPool::cancel(quint64 client)
{
    const auto inFlight = m_byClient.find(client);
    if (inFlight != m_byClient.end()) {
        Upstream &upstream = *inFlight->second;
        release(upstream);
        close(upstream);
        return;
    }
    const auto waiting = m_waitingAddress.find(client);
    if (waiting == m_waitingAddress.end())
        return;
    const auto queue = m_queues.find(waiting->second);
    m_waitingAddress.erase(waiting);
    if (queue == m_queues.end())
        return;
    auto &jobs = queue->second;
    const auto job =
        std::find_if(jobs.begin(), jobs.end(), [client](const auto &j) { return j->request.client == client; });
    if (job == jobs.end())
        return;
    jobs.erase(job);
    --m_waiting;
    if (jobs.empty()) {
        m_turns.erase(std::find(m_turns.begin(), m_turns.end(), queue->first));
        m_queues.erase(queue);
    }
}

void UpstreamPool::resume(quint64 client)
{
    m_resumed.push_back(client);
}

void UpstreamPool::settle()
{
    std::vector<quint64> resumed;
    resumed.swap(m_resumed);
    for (const quint64 client : resumed) {
        const auto found = m_byClient.find(client);
        if (found != m_byClient.end())
            watch(*found->second);
    }
    if (m_dispatchDue) {
        m_dispatchDue = false;
        dispatch();
    }
    m_closed.clear();
}

uint64_t UpstreamPool::nextDeadlineMs() const
{
    uint64_t next = UINT64_MAX;
    for (const auto &entry : m_upstreams)
        if (entry.second->deadlineMs)
            next = std::min(next, entry.second->deadlineMs);
    return next;
}

void UpstreamPool::expire()
{
    const uint64_t now = m_clock.nowMs();
    std::vector<Upstream *> due;
    for (const auto &entry : m_upstreams)
        if (entry.second->deadlineMs && entry.second->deadlineMs <= now)
            due.push_back(entry.second.get());
    // Idle too long, or the line end after the reply did not come.
    for (Upstream *upstream : due)
        close(*upstream);
    if (!due.empty())
        m_dispatchDue = true;
}

UpstreamPool::Upstream *UpstreamPool::idleUpstream()
{
    std::vector<Upstream *> gone;
    Upstream *idle = nullptr;
    for (const auto &entry : m_upstreams) {
        Upstream &upstream = *entry.second;
        if (!upstream.connected || upstream.job || upstream.settling)
            continue;
        // The embedded server may have closed it, or sent what no request asked for, since the
        // last round: such a connection takes no request.
        char byte;
        const ssize_t peeked = ::recv(upstream.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            idle = &upstream;
            break;
        }
        gone.push_back(&upstream);
    }
    for (Upstream *upstream : gone)
        close(*upstream);
    return idle;
}

void UpstreamPool::dispatch()
{
    while (m_waiting > 0) {
        // No connection is opened for requests that must wait for their address's share.
        if (std::all_of(m_turns.begin(), m_turns.end(),
                        [this](const QByteArray &address) { return atItsShare(address); }))
            return;
        Upstream *upstream = idleUpstream();
        if (!upstream && int(m_upstreams.size()) < m_limit)
            upstream = open();
        if (!upstream)
            return;
        assign(*upstream, nextJob(false));
    }
}

void UpstreamPool::assign(Upstream &upstream, std::unique_ptr<Job> job)
{
    m_byClient[job->request.client] = &upstream;
    ++m_inFlight[job->request.address];
    upstream.job = std::move(job);
    upstream.sent = 0;
    upstream.sending = true;
    upstream.in.clear();
    upstream.headRead = false;
    upstream.bodyLeft = 0;
    upstream.deadlineMs = 0;
    if (upstream.connected)
        send(upstream);
    else
        watch(upstream);
}

UpstreamPool::Upstream *UpstreamPool::open()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        // Nobody to hand the waiting requests to: their clients are told.
        while (m_waiting > 0)
            m_clients.replyFailed(nextJob(true)->request.client);
        return nullptr;
    }
    auto upstream = std::make_unique<Upstream>();
    upstream->fd = fd;
    upstream->key = PoolKeyBit | keyFor(fd, ++m_serial);
    upstream->watched = EPOLLOUT;
    epoll_event event{};
    event.events = EPOLLOUT;
    event.data.u64 = upstream->key;
    epoll_ctl(m_epollFd, EPOLL_CTL_ADD, fd, &event);
    Upstream *opened = upstream.get();
    m_upstreams[fd] = std::move(upstream);
    ++m_opened;
    return opened;
}

void UpstreamPool::watch(Upstream &upstream)
{
    if (upstream.fd < 0)
        return;
    uint32_t events = 0;
    if (!upstream.connected || (upstream.job && upstream.sending))
        events = EPOLLOUT;
    if (upstream.connected && (!upstream.job || m_clients.takesMore(upstream.job->request.client)))
        events |= EPOLLIN | EPOLLRDHUP;
    if (events == upstream.watched)
        return;
    upstream.watched = events;
    epoll_event event{};
    event.events = events;
    event.data.u64 = upstream.key;
    epoll_ctl(m_epollFd, EPOLL_CTL_MOD, upstream.fd, &event);
}

void UpstreamPool::send(Upstream &upstream)
{
    const Job &job = *upstream.job;
    const qint64 headBytes = job.request.bytes.size();
    const qint64 total = job.size();
    while (upstream.sending && upstream.sent < total) {
        const bool inHead = upstream.sent < headBytes;
        const char *from = inHead ? job.request.bytes.constData() + upstream.sent
                                  : job.request.body->data() + (upstream.sent - headBytes);
        const qint64 size = inHead ? headBytes - upstream.sent : total - upstream.sent;
        const ssize_t sent = ::send(upstream.fd, from, size_t(size), MSG_NOSIGNAL);
        if (sent > 0) {
            upstream.sent += sent;
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            // The embedded server closed its side: a reply it sent first is still to be read,
            // and its end follows.
            upstream.sending = false;
            upstream.reusable = false;
        }
    }
    if (upstream.sent == total)
        upstream.sending = false;
    watch(upstream);
}

bool UpstreamPool::serve(uint64_t key, uint32_t events)
{
    const auto found = m_upstreams.find(fdOf(key));
    if (found == m_upstreams.end() || found->second->key != key)
        return (key & PoolKeyBit) != 0; // one of its own closed in this round
    Upstream &upstream = *found->second;
    if (!upstream.connected) {
        if (!(events & (EPOLLOUT | EPOLLERR | EPOLLHUP)))
            return true;
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(upstream.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            ended(upstream);
            return true;
        }
        upstream.connected = true;
    }
    // What came is read before anything more is sent: a reply the embedded server sent before it
    // closed is not lost to a failed send.
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))
        receive(upstream);
    if (upstream.fd >= 0 && upstream.job && upstream.sending && (events & EPOLLOUT))
        send(upstream);
    else
        watch(upstream);
    return true;
}

void UpstreamPool::receive(Upstream &upstream)
{
    while (upstream.fd >= 0) {
        if (upstream.job && !m_clients.takesMore(upstream.job->request.client)) {
            watch(upstream);
            return;
        }
        char buffer[16384];
        const ssize_t got = ::recv(upstream.fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got <= 0) {
            ended(upstream);
            return;
        }
        upstream.in.append(buffer, int(got));
        consume(upstream);
    }
}

void UpstreamPool::consume(Upstream &upstream)
{
    while (upstream.fd >= 0) {
        if (!upstream.job) {
            if (upstream.in.isEmpty())
                return;
            if (upstream.settling && (upstream.in == "\r" || upstream.in.startsWith(ReplyLineEnd))) {
                if (upstream.in == "\r")
                    return;
                upstream.in.remove(0, 2);
                upstream.settling = false;
                upstream.deadlineMs = m_clock.nowMs() + IdleMs;
                m_dispatchDue = true;
                continue;
            }
            // Bytes no request asked for: whatever they are, the connection is not sure.
            close(upstream);
            m_dispatchDue = true;
            return;
        }
        const quint64 client = upstream.job->request.client;
        const bool headOnly = upstream.job->request.headOnly;
        QByteArray out;
        if (!upstream.headRead) {
            const ReplyHead head = replyHead(upstream.in, headOnly);
            if (head.end == 0)
                return;
            upstream.headRead = true;
            if (upstream.sending) {
                // The reply began before the request was all sent: the rest does not go, and
                // where the embedded server stopped reading cannot be told.
                upstream.sending = false;
                upstream.reusable = false;
            }
            upstream.reusable = upstream.reusable && head.keepsConnection && !headOnly;
            upstream.bodyLeft = head.end < 0 ? -1 : head.bodyBytes;
            out = head.clientHead;
            upstream.in.remove(0, head.end < 0 ? upstream.in.size() : head.end);
        }
        if (upstream.bodyLeft < 0) {
            out += upstream.in;
            upstream.in.clear();
        } else {
            const qint64 take = std::min<qint64>(upstream.bodyLeft, upstream.in.size());
            out += upstream.in.left(int(take));
            upstream.in.remove(0, int(take));
            upstream.bodyLeft -= take;
        }
        const bool whole = upstream.bodyLeft == 0;
        if (whole) {
            if (!headOnly)
                out += ReplyLineEnd;
            finishReply(upstream);
        }
        if (!out.isEmpty() || whole)
            m_clients.replyBytes(client, out, whole);
        if (!whole)
            return;
    }
}

void UpstreamPool::finishReply(Upstream &upstream)
{
    release(upstream);
    if (!upstream.reusable) {
        close(upstream);
        return;
    }
    upstream.settling = true;
    upstream.deadlineMs = m_clock.nowMs() + SettleMs;
    watch(upstream);
}

void UpstreamPool::ended(Upstream &upstream)
{
    std::unique_ptr<Job> job = release(upstream);
    const qint64 sent = upstream.sent;
    const bool untilEnd = upstream.headRead && upstream.bodyLeft < 0;
    close(upstream);
    m_dispatchDue = true;
    if (!job)
        return;
    if (sent == 0 && !job->retried) {
        // Not a byte of it went out: it was never seen, and may go again.
        job->retried = true;
        enqueue(std::move(job), true);
    } else if (untilEnd) {
        QByteArray none;
        m_clients.replyBytes(job->request.client, none, true);
    } else {
        m_clients.replyFailed(job->request.client);
    }
}

void UpstreamPool::close(Upstream &upstream)
{
    if (upstream.fd < 0)
        return;
    release(upstream);
    epoll_ctl(m_epollFd, EPOLL_CTL_DEL, upstream.fd, nullptr);
    ::close(upstream.fd);
    const auto found = m_upstreams.find(upstream.fd);
    upstream.fd = -1;
    if (found != m_upstreams.end()) {
        m_closed.push_back(std::move(found->second));
        m_upstreams.erase(found);
    }
}
