#include "servers/UpstreamPool.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return c && QByteArray("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (!isTokenChar(c))
            return false;
    return true;
}

// A field value or request target: no control characters but tabs.
bool isPlainText(const QByteArray &text)
{
    for (const char c : text)
        if ((uchar(c) < 0x20 && c != '\t') || c == 0x7f)
            return false;
    return true;
}

bool isDigits(const QByteArray &text)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The lines of a head up to its blank line, without their line ends (CR LF or LF); false when a
// line holds a CR of its own or the head does not end in a blank line.
bool headLines(const QByteArray &head, QList<QByteArray> *lines)
{
    int start = 0;
    while (start < head.size()) {
        const int end = head.indexOf('\n', start);
        if (end < 0)
            return false;
        QByteArray line = head.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.contains('\r'))
            return false;
        start = end + 1;
        if (line.isEmpty())
            return start == head.size();
        lines->append(line);
    }
    return false;
}

// Header names that belong to one connection, not to the request.
bool isConnectionHeader(const QByteArray &lowerName)
{
    return lowerName == "connection" || lowerName == "keep-alive" || lowerName == "proxy-connection" ||
        lowerName == "x-corvane-peer";
}

} // namespace

QByteArray UpstreamPool::keptHead(const QByteArray &head, qint64 bodyBytes, const QByteArray &peerLine)
{
    QList<QByteArray> lines;
    if (!headLines(head, &lines) || lines.isEmpty())
        return {};
    const QList<QByteArray> parts = lines.front().split(' ');
    if (parts.size() != 3 || !isToken(parts[0]) || parts[1].isEmpty() || !isPlainText(parts[1]) ||
        (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0"))
        return {};
    // A reply to HEAD has a length and no body; CONNECT turns the connection into a tunnel.
    if (parts[0] == "HEAD" || parts[0] == "CONNECT")
        return {};
    QByteArray out = lines.front() + "\r\n" + peerLine + "\r\nConnection: keep-alive\r\n";
    bool hasLength = false;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const int colon = line.indexOf(':');
        if (colon <= 0)
            return {};
        const QByteArray name = line.left(colon);
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (!isToken(name) || !isPlainText(value))
            return {};
        const QByteArray lower = name.toLower();
        if (lower == "transfer-encoding" || lower == "expect" || lower == "upgrade" || lower == "te")
            return {};
        if (lower == "content-length") {
            if (hasLength || !isDigits(value) || value.toLongLong() != bodyBytes)
                return {};
            hasLength = true;
            continue;
        }
        if (isConnectionHeader(lower))
            continue;
        out += name + ": " + value + "\r\n";
    }
    if (bodyBytes > 0 && !hasLength)
        return {};
    if (hasLength)
        out += "Content-Length: " + QByteArray::number(bodyBytes) + "\r\n";
    return out + "\r\n";
}

UpstreamPool::ReplyHead UpstreamPool::replyHead(const QByteArray &bytes)
{
    ReplyHead reply;
    while (reply.skipped < bytes.size() && (bytes[reply.skipped] == '\r' || bytes[reply.skipped] == '\n'))
        ++reply.skipped;
    const int crlf = bytes.indexOf("\r\n\r\n", reply.skipped);
    const int lf = bytes.indexOf("\n\n", reply.skipped);
    int end = -1;
    if (crlf >= 0 && (lf < 0 || crlf < lf))
        end = crlf + 4;
    else if (lf >= 0)
        end = lf + 2;
    const QByteArray raw = bytes.mid(reply.skipped);
    if (end < 0 || end - reply.skipped > MaxReplyHeadBytes) {
        if (raw.size() > MaxReplyHeadBytes) {
            reply.end = bytes.size();
            reply.clientHead = raw;
        }
        return reply;
    }
    reply.end = end;
    const QByteArray head = bytes.mid(reply.skipped, end - reply.skipped);
    reply.clientHead = head;
    QList<QByteArray> lines;
    if (!headLines(head, &lines) || lines.isEmpty())
        return reply;
    const QList<QByteArray> status = lines.front().split(' ');
    if (status.size() < 2 || !status[0].startsWith("HTTP/1.") || status[1].size() != 3 || !isDigits(status[1]))
        return reply;
    const int code = status[1].toInt();
    QByteArray out = lines.front() + "\r\n";
    qint64 length = -1;
    bool clear = code >= 200;
    bool saidClose = false;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const int colon = line.indexOf(':');
        if (colon <= 0) {
            clear = false;
            out += line + "\r\n";
            continue;
        }
        const QByteArray lower = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (lower == "transfer-encoding")
            clear = false;
        if (lower == "content-length") {
            if (length >= 0 || !isDigits(value))
                clear = false;
            length = value.toLongLong();
        }
        // Every reply tells the client that its connection closes: one request a connection.
        if (lower == "connection") {
            if (!saidClose)
                out += line.left(colon) + ": close\r\n";
            saidClose = true;
            continue;
        }
        if (lower == "keep-alive")
            continue;
        out += line + "\r\n";
    }
    if (!saidClose)
        out += "Connection: close\r\n";
    reply.clientHead = out + "\r\n";
    if (code == 204 || code == 304)
        length = 0;
    reply.bodyBytes = clear && length >= 0 ? length : -1;
    return reply;
}

struct UpstreamPool::Job
{
    quint64 client = 0;
    // The head and, when it came with the head, the body.
    QByteArray bytes;
    const char *body = nullptr;
    qint64 bodyBytes = 0;
    bool retried = false;
};

struct UpstreamPool::Upstream
{
    int fd = -1;
    bool connected = false;
    // It carried a reply before: a close before the next one's first byte is a close while idle.
    bool reused = false;
    std::unique_ptr<Job> job;
    qint64 sent = 0;
    QByteArray in;
    // The events epoll watches for it.
    uint32_t watched = 0;
    bool replyBegun = false;
    bool headRead = false;
    // The body bytes still to come; -1 until the connection ends.
    qint64 bodyLeft = 0;
};

UpstreamPool::UpstreamPool(int epollFd, quint16 port, int connections, Clients &clients)
    : m_epollFd(epollFd), m_port(port), m_limit(connections < 1 ? 1 : connections), m_clients(clients)
{ }

UpstreamPool::~UpstreamPool()
{
    while (!m_upstreams.empty())
        closeUpstream(m_upstreams.begin()->first);
}

void UpstreamPool::submit(quint64 client, QByteArray head, const char *body, qint64 bodyBytes)
{
    auto job = std::make_unique<Job>();
    job->client = client;
    job->bytes = std::move(head);
    job->body = body;
    job->bodyBytes = body ? bodyBytes : 0;
    m_queue.push_back(std::move(job));
    dispatch();
}

void UpstreamPool::cancel(quint64 client)
{
    for (auto queued = m_queue.begin(); queued != m_queue.end(); ++queued)
        if ((*queued)->client == client) {
            m_queue.erase(queued);
            return;
        }
    for (const auto &[fd, upstream] : m_upstreams)
        if (upstream->job && upstream->job->client == client) {
            // Its reply would go nowhere, and the rest of it would come before the next one.
            closeUpstream(fd);
            m_dispatchDue = true;
            return;
        }
}

void UpstreamPool::resume(quint64 client)
{
    for (const auto &[fd, upstream] : m_upstreams)
        if (upstream->job && upstream->job->client == client) {
            watch(*upstream);
            if (!upstream->in.isEmpty())
                m_resumed.push_back(fd);
            return;
        }
}

void UpstreamPool::oneOffOpened()
{
    ++m_oneOffs;
    if (int(m_upstreams.size()) + m_oneOffs <= m_limit)
        return;
    for (const auto &[fd, upstream] : m_upstreams)
        if (!upstream->job) {
            closeUpstream(fd);
            return;
        }
}

void UpstreamPool::oneOffClosed()
{
    if (m_oneOffs > 0)
        --m_oneOffs;
    m_dispatchDue = true;
}

void UpstreamPool::settle()
{
    std::vector<int> resumed;
    resumed.swap(m_resumed);
    for (const int fd : resumed)
        receive(fd);
    if (m_dispatchDue) {
        m_dispatchDue = false;
        dispatch();
    }
}

void UpstreamPool::dispatch()
{
    while (!m_queue.empty()) {
        Upstream *idle = nullptr;
        for (const auto &entry : m_upstreams)
            if (!entry.second->job) {
                idle = entry.second.get();
                break;
            }
        if (!idle) {
            if (int(m_upstreams.size()) + m_oneOffs >= m_limit || !open())
                return;
            continue;
        }
        idle->job = std::move(m_queue.front());
        m_queue.pop_front();
        idle->sent = 0;
        idle->replyBegun = false;
        idle->headRead = false;
        idle->bodyLeft = 0;
        if (idle->connected)
            send(*idle);
        else
            watch(*idle);
    }
}

bool UpstreamPool::open()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        // Nobody to hand the queued requests to: their clients end unanswered.
        while (!m_queue.empty()) {
            const quint64 client = m_queue.front()->client;
            m_queue.pop_front();
            QByteArray none;
            m_clients.replyBytes(client, none, true);
        }
        return false;
    }
    auto upstream = std::make_unique<Upstream>();
    upstream->fd = fd;
    upstream->watched = EPOLLOUT;
    epoll_event event{};
    event.events = EPOLLOUT;
    event.data.fd = fd;
    epoll_ctl(m_epollFd, EPOLL_CTL_ADD, fd, &event);
    m_upstreams[fd] = std::move(upstream);
    ++m_opened;
    return true;
}

void UpstreamPool::watch(Upstream &upstream)
{
    uint32_t events = 0;
    if (!upstream.connected)
        events = EPOLLOUT;
    else if (upstream.job && upstream.sent < upstream.job->bytes.size() + upstream.job->bodyBytes)
        events = EPOLLOUT;
    if (upstream.connected && (!upstream.job || m_clients.takesMore(upstream.job->client)))
        events |= EPOLLIN | EPOLLRDHUP;
    if (events == upstream.watched)
        return;
    upstream.watched = events;
    epoll_event event{};
    event.events = events;
    event.data.fd = upstream.fd;
    epoll_ctl(m_epollFd, EPOLL_CTL_MOD, upstream.fd, &event);
}

void UpstreamPool::send(Upstream &upstream)
{
    Job &job = *upstream.job;
    const qint64 headBytes = job.bytes.size();
    while (upstream.sent < headBytes + job.bodyBytes) {
        const bool inHead = upstream.sent < headBytes;
        const char *from = inHead ? job.bytes.constData() + upstream.sent : job.body + (upstream.sent - headBytes);
        const qint64 size = inHead ? headBytes - upstream.sent : headBytes + job.bodyBytes - upstream.sent;
        const ssize_t sent = ::send(upstream.fd, from, size_t(size), MSG_NOSIGNAL);
        if (sent > 0) {
            upstream.sent += sent;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else {
            ended(upstream.fd);
            return;
        }
    }
    watch(upstream);
}

bool UpstreamPool::serve(int fd, uint32_t events)
{
    const auto found = m_upstreams.find(fd);
    if (found == m_upstreams.end())
        return false;
    Upstream &upstream = *found->second;
    if (!upstream.connected && (events & (EPOLLOUT | EPOLLERR | EPOLLHUP))) {
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            ended(fd);
            return true;
        }
        upstream.connected = true;
    }
    if (upstream.connected && upstream.job && (events & EPOLLOUT))
        send(upstream);
    else if (upstream.connected)
        watch(upstream);
    if (m_upstreams.count(fd) && (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)))
        receive(fd);
    return true;
}

void UpstreamPool::receive(int fd)
{
    while (true) {
        const auto found = m_upstreams.find(fd);
        if (found == m_upstreams.end())
            return;
        Upstream &upstream = *found->second;
        if (upstream.job && !m_clients.takesMore(upstream.job->client)) {
            watch(upstream);
            return;
        }
        if (upstream.job && !upstream.in.isEmpty() && consume(upstream))
            continue;
        if (!upstream.job) {
            // Between replies only the line end that the last one left may come.
            for (const char c : upstream.in)
                if (c != '\r' && c != '\n') {
                    closeUpstream(fd);
                    dispatch();
                    return;
                }
            upstream.in.clear();
        }
        char buffer[16384];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got <= 0) {
            ended(fd);
            return;
        }
        upstream.in.append(buffer, int(got));
    }
}

bool UpstreamPool::consume(Upstream &upstream)
{
    const int fd = upstream.fd;
    const quint64 client = upstream.job->client;
    QByteArray out;
    if (!upstream.headRead) {
        const ReplyHead head = replyHead(upstream.in);
        if (head.end < 0) {
            upstream.in.remove(0, head.skipped);
            return false;
        }
        if (!upstream.replyBegun) {
            upstream.replyBegun = true;
            m_clients.requestDone(client);
            if (!m_upstreams.count(fd))
                return true;
        }
        upstream.headRead = true;
        upstream.bodyLeft = head.bodyBytes;
        out = head.clientHead;
        upstream.in.remove(0, head.end);
    }
    bool done = false;
    if (upstream.bodyLeft < 0) {
        out += upstream.in;
        upstream.in.clear();
    } else {
        const qint64 take = std::min<qint64>(upstream.bodyLeft, upstream.in.size());
        out += upstream.in.left(int(take));
        upstream.in.remove(0, int(take));
        upstream.bodyLeft -= take;
        if (upstream.bodyLeft == 0) {
            // The line end after the body that the web server's replies carry, for every reply
            // alike; the one the embedded server sent is dropped before the next reply.
            out += "\r\n";
            done = true;
            upstream.job.reset();
            upstream.reused = true;
            watch(upstream);
        }
    }
    if (out.isEmpty())
        return false;
    m_clients.replyBytes(client, out, done);
    if (done)
        dispatch();
    return true;
}

void UpstreamPool::ended(int fd)
{
    const auto found = m_upstreams.find(fd);
    if (found == m_upstreams.end())
        return;
    std::unique_ptr<Job> job = std::move(found->second->job);
    const bool retry = job && found->second->reused && !found->second->replyBegun && !job->retried;
    const bool untilEnd = found->second->headRead && found->second->bodyLeft < 0;
    QByteArray rest = untilEnd ? found->second->in : QByteArray();
    closeUpstream(fd);
    if (retry) {
        job->retried = true;
        m_queue.push_front(std::move(job));
    } else if (job) {
        // A reply until the end has come whole; any other ends here, cut short or never begun.
        m_clients.replyBytes(job->client, rest, true);
    }
    dispatch();
}

void UpstreamPool::closeUpstream(int fd)
{
    epoll_ctl(m_epollFd, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    m_upstreams.erase(fd);
}
