/*
 * Carries messages over one TCP socket, a frame per buffer block. A connection, accepted or made,
 * goes through startConnection, which publishes the socket and starts the receiving thread. That
 * thread collects bytes, cuts out complete frames, has the pieces joined and delivers finished
 * messages itself. m_sendMutex keeps the frames of one message together and guards the closing of
 * the socket. When the connection breaks, the socket is only shut down and marked as not
 * connected; disconnect must still run to join the thread and close it before another connection
 * can start.
 */
#include "comm/TcpMessageConduit.h"

#include "comm/MessagePacket.h"
#include "comm/MessageWriter.h"

#include "os/threads/Clock.h"
#include "vortan_core/Log.h"

#include <QUuid>
#include <QtEndian>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Comm {

namespace {

constexpr int ReadChunkBytes = 64 * 1024;

// Takes dotted IPv4 text only, since inet_pton resolves no host names; anything else returns
// false.
bool toAddress(const QString &address, uint16_t port, sockaddr_in &out)
{
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    return inet_pton(AF_INET, address.toLatin1().constData(), &out.sin_addr) == 1;
}

QString describe(const sockaddr_in &address)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return QStringLiteral("%1:%2").arg(QLatin1String(text)).arg(ntohs(address.sin_port));
}

// Milliseconds left until a monotonic deadline, at least 0.
int remainingMs(uint64_t deadlineMs)
{
    const uint64_t now = monotonicMs();
    // The comparison comes first because the unsigned difference would wrap once the deadline has
    // passed. With a deadline of 5000, a clock of 4990 gives 10 and one of 5003 gives 0.
    return now >= deadlineMs ? 0 : int(deadlineMs - now);
}

// True also for an error or hang-up on the socket, so that the caller's next socket call reports
// it. An interrupted poll starts again with only the time left, so signals cannot stretch the
// wait.
bool waitFor(int fd, short events, int timeoutMs)
{
    const uint64_t deadline = monotonicMs() + uint64_t(timeoutMs);
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = poll(&entry, 1, remainingMs(deadline));
        if (ready > 0)
            return (entry.revents & (events | POLLERR | POLLHUP)) != 0;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

TcpMessageConduit::TcpMessageConduit(uint32_t maxMessageBytes) : m_reassembler(maxMessageBytes) { }

TcpMessageConduit::~TcpMessageConduit()
{
    // The receiving thread uses this object's members, so it must be joined before they are
    // destroyed.
    disconnect();
    if (m_listenFd >= 0)
        close(m_listenFd);
}

uint16_t TcpMessageConduit::listen(const QString &address)
{
    sockaddr_in local;
    // Port 0 lets the system choose a free port; getsockname then reads back which one it was.
    if (m_listenFd >= 0 || !toAddress(address, 0, local))
        return 0;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    socklen_t length = sizeof local;
    if (bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0 || ::listen(fd, 1) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) != 0) {
        close(fd);
        return 0;
    }
    m_listenFd = fd;
    return ntohs(local.sin_port);
}

bool TcpMessageConduit::acceptPeer(int timeoutMs)
{
    // m_fd stays set after the peer has gone, so a new peer is refused until disconnect has run.
    // The listening socket outlives disconnect and can accept again.
    if (m_listenFd < 0 || m_fd.load() >= 0 || !waitFor(m_listenFd, POLLIN, timeoutMs))
        return false;
    const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return false;
    startConnection(fd);
    return true;
}

bool TcpMessageConduit::connectToPeer(const QString &address, uint16_t port, int timeoutMs)
{
    sockaddr_in remote;
    if (m_fd.load() >= 0 || !toAddress(address, port, remote))
        return false;
    // Non-blocking, so that connect returns at once and the wait below can be limited by
    // timeoutMs.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    int result = ::connect(fd, reinterpret_cast<sockaddr *>(&remote), sizeof remote);
    if (result != 0 && errno == EINPROGRESS && waitFor(fd, POLLOUT, timeoutMs)) {
        // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded.
        // After a time-out this block is skipped and result keeps connect's failure.
        int error = 0;
        socklen_t length = sizeof error;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        result = error == 0 ? 0 : -1;
    }
    if (result != 0) {
        close(fd);
        return false;
    }
    // receiveLoop needs a blocking socket: on a non-blocking one, recv with no data fails with
    // EAGAIN, which the loop takes for the end of the connection.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    startConnection(fd);
    return true;
}

void TcpMessageConduit::startConnection(int fd)
{
    // Each packet is one small write; waiting to coalesce them would only add latency.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in remote;
    socklen_t length = sizeof remote;
    {
        std::lock_guard<std::mutex> guard(m_peerMutex);
        m_peerName =
            getpeername(fd, reinterpret_cast<sockaddr *>(&remote), &length) == 0 ? describe(remote) : QString();
    }
    m_reassembler.clear();
    // Both are stored before the thread starts: receiveLoop reads m_fd first, and if it ended at
    // once, a later store of true would hide that.
    m_fd.store(fd);
    m_connected.store(true);
    m_thread.start(&TcpMessageConduit::receiveMain, this, "tcp conduit", 3);
    m_threadStarted = true;
}

void TcpMessageConduit::disconnect()
{
    const int fd = m_fd.load();
    if (fd < 0)
        return;
    m_connected.store(false);
    // Ends the receiving thread's blocking recv (it returns 0 on a socket shut down for reading).
    shutdown(fd, SHUT_RDWR);
    if (m_threadStarted) {
        // Joined before m_sendMutex is taken: a receiver that sends a reply from this thread needs
        // that mutex, and holding it here would deadlock.
        m_thread.join();
        m_threadStarted = false;
    }
    // Waits for a send in progress, which the shutdown makes fail, so the descriptor is not closed
    // while writeAll uses it.
    std::lock_guard<std::mutex> guard(m_sendMutex);
    m_fd.store(-1);
    close(fd);
    m_reassembler.clear();
    std::lock_guard<std::mutex> peerGuard(m_peerMutex);
    m_peerName.clear();
}

QVariant TcpMessageConduit::peerName() const
{
    std::lock_guard<std::mutex> guard(m_peerMutex);
    return m_peerName.isEmpty() ? QVariant() : QVariant(m_peerName);
}

bool TcpMessageConduit::send(const QVariant &, MessageWriter &message)
{
    if (!message.out().isOpen())
        return false;
    QList<QPair<const char *, int>> blocks;
    message.buffer().blocks(blocks);
    const uint32_t total = uint32_t(message.buffer().size());
    const QUuid messageId = MessagePacket::newMessageId();

    // Held for the whole message, so frames from several sending threads cannot mix within the
    // byte stream.
    std::lock_guard<std::mutex> guard(m_sendMutex);
    if (!m_connected.load())
        return false;
    for (const auto &block : blocks) {
        const QByteArray frame = MessagePacket::frame(messageId, total, block.first, block.second);
        if (!writeAll(frame.constData(), frame.size(), PacketTimeoutMs)) {
            logMessage(LogPriorities::Debug, "Failed to send comm message");
            // The peer holds part of a frame now: the stream cannot go on.
            m_connected.store(false);
            shutdown(m_fd.load(), SHUT_RDWR);
            return false;
        }
        ++m_packetsSent;
    }
    return true;
}

// The deadline covers the whole frame, however many partial writes it takes: if 600 of 1000 bytes
// are accepted, the loop goes on with the last 400 in the time left.
bool TcpMessageConduit::writeAll(const char *data, int length, int timeoutMs)
{
    const int fd = m_fd.load();
    const uint64_t deadline = monotonicMs() + uint64_t(timeoutMs);
    while (length > 0) {
        // MSG_DONTWAIT keeps the blocking socket from waiting beyond the deadline; MSG_NOSIGNAL
        // turns a lost peer into an error instead of a SIGPIPE.
        const ssize_t written = ::send(fd, data, size_t(length), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written > 0) {
            data += written;
            length -= int(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && remainingMs(deadline) > 0 &&
            waitFor(fd, POLLOUT, remainingMs(deadline)))
            continue;
        return false;
    }
    return true;
}

void TcpMessageConduit::receiveMain(void *self)
{
    static_cast<TcpMessageConduit *>(self)->receiveLoop();
}

void TcpMessageConduit::receiveLoop()
{
    const int fd = m_fd.load();
    QByteArray inbound;
    char chunk[ReadChunkBytes];
    // One blocking recv per read: disconnect's shutdown of the socket ends it with 0, so nothing
    // else needs watching.
    for (;;) {
        const ssize_t received = recv(fd, chunk, sizeof chunk, 0);
        if (received < 0 && errno == EINTR)
            continue;
        if (received <= 0)
            break;
        inbound.append(chunk, int(received));
        if (!takeFrames(inbound)) {
            logMessage(LogPriorities::Warning, "Comm connection closed: malformed packet frame");
            break;
        }
    }
    // The stream cannot be resynchronised: the peer sees the connection end.
    m_connected.store(false);
    // Only shut down, not closed: another thread may still be sending on this descriptor, and
    // disconnect closes it after the join.
    shutdown(fd, SHUT_RDWR);
}

// TCP keeps no frame boundaries, so one read may end within a frame. An incomplete tail stays in
// inbound until more bytes arrive, while the complete frames before it are removed together at the
// end.
bool TcpMessageConduit::takeFrames(QByteArray &inbound)
{
    int offset = 0;
    while (inbound.size() - offset >= MessagePacket::FrameHeaderBytes) {
        const uchar *header = reinterpret_cast<const uchar *>(inbound.constData()) + offset;
        if (std::memcmp(header, MessagePacket::FrameMagic, 4) != 0)
            return false;
        // The magic fills bytes 0 to 3, the type bytes 4 and 5 and the payload length bytes 6 and
        // 7, both big-endian.
        const quint16 type = qFromBigEndian<quint16>(header + 4);
        const int payloadLength = qFromBigEndian<quint16>(header + 6);
        if (inbound.size() - offset < MessagePacket::FrameHeaderBytes + payloadLength)
            break;
        const QByteArray payload = inbound.mid(offset + MessagePacket::FrameHeaderBytes, payloadLength);
        offset += MessagePacket::FrameHeaderBytes + payloadLength;
        // Other packet types have no meaning on this connection; pieces that come while no
        // receiver is attached are dropped before they open a transaction.
        if (type == MessagePacket::PacketType && hasReceiver()) {
            MessagePacket packet;
            if (!MessagePacket::parsePayload(payload, packet))
                return false;
            QByteArray message;
            if (m_reassembler.addPiece(packet.messageId, packet.totalLength, packet.piece, message) ==
                MessageReassembler::Result::Complete)
                deliver(message, peerName());
        }
        ++m_packetsTaken;
    }
    inbound.remove(0, offset);
    return true;
}

} // namespace Comm
