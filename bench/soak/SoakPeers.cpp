/*
 * Plays the two peers that load the unit over loopback TCP during the soak: a VNC viewer that
 * sends keys and clicks, and an HTTP client that polls and sets the output brightness. Both must
 * create their sockets while the calling thread is inside the unit's network namespace. The viewer
 * runs on its caller's thread: connect() completes the handshake with blocking reads and then
 * makes the socket non-blocking, which drain() relies on. The HTTP client runs on a thread of its
 * own from start() to stop(), and shares its figures with the caller under a mutex.
 */
#include "bench/soak/SoakPeers.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QtEndian>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace soak_bench {

namespace {

constexpr int MaxProblemsKept = 5;
constexpr int WebReplyTimeoutMs = 10000;

// A TCP connection to 127.0.0.1:port made on the calling thread, blocking; -1 when refused.
int connectLoopback(quint16 port)
{
    // A socket belongs to the network namespace its thread is in at this moment, so the caller has
    // to enter the unit's first.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    // Key and pointer events are a few bytes each; without this the kernel could hold them back to
    // merge them.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// Waits until the descriptor is readable; false after the time.
bool readable(int fd, int timeoutMs)
{
    pollfd entry{fd, POLLIN, 0};
    int result = 0;
    do {
        result = ::poll(&entry, 1, timeoutMs);
    } while (result < 0 && errno == EINTR);
    // A hang-up or socket error also counts as readable; the recv that follows reports it.
    return result > 0;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    int written = 0;
    while (written < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the peer into an error return instead of a SIGPIPE that would end the program.
        const ssize_t n = ::send(fd, bytes.constData() + written, size_t(bytes.size() - written), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += int(n);
    }
    return true;
}

} // namespace

// ---- VncOperator ----

VncOperator::~VncOperator()
{
    if (m_socket >= 0) {
        ::close(m_socket);
    }
}

bool VncOperator::sendAll(const QByteArray &bytes)
{
    return m_socket >= 0 && writeAll(m_socket, bytes);
}

// Reads exactly size bytes and leaves what follows for the next call, as the handshake's messages
// have no separators. The timeout covers the whole read: with 10000 ms and a first piece after
// 4000 ms, 6000 ms remain for the rest.
bool VncOperator::receive(char *into, int size, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    int got = 0;
    while (got < size) {
        const int left = int(timeoutMs - waited.elapsed());
        if (left <= 0 || !readable(m_socket, left)) {
            return false;
        }
        const ssize_t n = ::recv(m_socket, into + got, size_t(size - got), 0);
        if (n <= 0) {
            return false;
        }
        got += int(n);
    }
    return true;
}

bool VncOperator::connect(const e2e_panels::NetworkNamespace &unit, quint16 port, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (m_socket < 0) {
        {
            // Only the socket's creation needs the namespace. The socket keeps it afterwards, so
            // the waiting below happens outside.
            e2e_panels::EnteredNamespace inUnit(unit);
            if (!inUnit.isEntered()) {
                m_error = QStringLiteral("the unit's namespace cannot be entered");
                return false;
            }
            m_socket = connectLoopback(port);
        }
        if (m_socket >= 0) {
            break;
        }
        if (waited.elapsed() > timeoutMs) {
            m_error = QStringLiteral("no VNC server on port %1").arg(port);
            return false;
        }
        // The condition is never true, so this is a pause of 100 ms between tries that keeps Qt's
        // events running.
        e2e_panels::pumpEventsUntil([] { return false; }, 100);
    }
    constexpr int StepMs = 10000;
    // The server's version, then the same back (3.3 or 3.8); the security: in 3.3 the server's
    // choice, in 3.8 a list of which "none" (1) is taken, with its result.
    char version[12];
    // The version is 12 bytes without a terminating zero, so comparisons need the explicit length.
    if (!receive(version, 12, StepMs) || QByteArray(version, 4) != "RFB ") {
        m_error = QStringLiteral("no RFB handshake");
        return false;
    }
    const bool old = QByteArray(version, 12) == "RFB 003.003\n";
    char word[4];
    if (old) {
        if (!sendAll(QByteArray(version, 12)) || !receive(word, 4, StepMs) || qFromBigEndian<quint32>(word) != 1) {
            m_error = QStringLiteral("the VNC server asks for a password");
            return false;
        }
    } else {
        // A count of zero is how a 3.8 server refuses the connection, so no list follows it.
        quint8 count = 0;
        if (!sendAll(QByteArrayLiteral("RFB 003.008\n")) || !receive(reinterpret_cast<char *>(&count), 1, StepMs) ||
            count == 0) {
            m_error = QStringLiteral("no RFB 3.8 security types");
            return false;
        }
        QByteArray types(count, '\0');
        if (!receive(types.data(), count, StepMs) || !types.contains('\x01')) {
            m_error = QStringLiteral("the VNC server asks for a password");
            return false;
        }
        if (!sendAll(QByteArray(1, '\x01')) || !receive(word, 4, StepMs) || qFromBigEndian<quint32>(word) != 0) {
            m_error = QStringLiteral("the VNC server refused the viewer");
            return false;
        }
    }
    // Shared session; the server's size, pixel format (16 bytes) and name.
    char init[24];
    if (!sendAll(QByteArray(1, '\x01')) || !receive(init, 24, StepMs)) {
        m_error = QStringLiteral("no VNC server init");
        return false;
    }
    m_width = qFromBigEndian<quint16>(init);
    m_height = qFromBigEndian<quint16>(init + 2);
    // The name's length follows 2 + 2 + 16 bytes, at offset 20. The name itself is unused but must
    // be read, so that the stream stands at the start of the next server message.
    QByteArray name(int(qFromBigEndian<quint32>(init + 20)), '\0');
    if (!receive(name.data(), name.size(), StepMs)) {
        m_error = QStringLiteral("no VNC desktop name");
        return false;
    }
    ::fcntl(m_socket, F_SETFL, ::fcntl(m_socket, F_GETFL) | O_NONBLOCK);
    return true;
}

// An RFB key event: type 4, the down flag, two bytes of padding, then the keysym in big-endian
// order.
bool VncOperator::key(quint32 keysym, bool down)
{
    QByteArray event(8, '\0');
    event[0] = 4;
    event[1] = down ? 1 : 0;
    qToBigEndian<quint32>(keysym, event.data() + 4);
    return sendAll(event);
}

// An RFB pointer event: type 5, the mask of buttons held down (bit 0 is the left one), then x and
// y as big-endian 16-bit numbers.
bool VncOperator::pointer(int x, int y, quint8 buttons)
{
    QByteArray event(6, '\0');
    event[0] = 5;
    event[1] = char(buttons);
    qToBigEndian<quint16>(quint16(x), event.data() + 2);
    qToBigEndian<quint16>(quint16(y), event.data() + 4);
    return sendAll(event);
}

bool VncOperator::click(int x, int y)
{
    // The pointer arrives with no button down, then presses and releases in place, so the server
    // sees no drag.
    return pointer(x, y, 0) && pointer(x, y, 1) && pointer(x, y, 0);
}

// Modifiers are released in reverse order: Control and Shift with Z gives Control down, Shift
// down, Z down, Z up, Shift up, Control up. The first failed send skips the rest.
bool VncOperator::chord(std::initializer_list<quint32> modifiers, quint32 keysym)
{
    bool sent = true;
    for (const quint32 modifier : modifiers) {
        sent = sent && key(modifier, true);
    }
    sent = sent && key(keysym, true) && key(keysym, false);
    for (auto modifier = std::rbegin(modifiers); modifier != std::rend(modifiers); ++modifier) {
        sent = sent && key(*modifier, false);
    }
    return sent;
}

// Discards what the server has sent, so that unread data does not pile up. An empty socket gives
// true; a closed or broken connection gives false.
bool VncOperator::drain()
{
    char bytes[4096];
    for (;;) {
        const ssize_t n = ::recv(m_socket, bytes, sizeof bytes, 0);
        if (n > 0) {
            continue;
        }
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    }
}

// ---- WebController ----

WebController::~WebController()
{
    stop();
}

// The thread holds a reference to unit, which must outlive it. A running thread must be stopped
// before another start, since assigning over a joinable std::thread terminates the program.
void WebController::start(const e2e_panels::NetworkNamespace &unit, quint16 port, int perSecond)
{
    m_stop = false;
    m_thread = std::thread([this, &unit, port, perSecond] { run(unit, port, perSecond); });
}

// Repeated calls do nothing more, so the destructor can call it after an explicit stop. A request
// under way finishes or times out before the join returns.
void WebController::stop()
{
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

WebFigures WebController::figures() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_figures;
}

// Each request lands in exactly one group: status 200 is answered, another positive status
// refused, and 0 failed.
void WebController::record(int status, const QByteArray &reply, double ms, const QByteArray &request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_figures.requests;
    m_figures.longestMs = std::max(m_figures.longestMs, ms);
    if (status == 200) {
        ++m_figures.answered;
        return;
    }
    if (status > 0) {
        ++m_figures.refused;
    } else {
        ++m_figures.failed;
    }
    if (m_figures.firstProblems.size() < MaxProblemsKept) {
        m_figures.firstProblems << QStringLiteral("%1 -> %2 %3")
                                       .arg(QString::fromLatin1(request.left(request.indexOf('\r'))))
                                       .arg(status)
                                       .arg(QString::fromUtf8(reply.right(200)).simplified());
    }
}

void WebController::run(const e2e_panels::NetworkNamespace &unit, quint16 port, int perSecond)
{
    // The thread stays in the namespace until it ends.
    e2e_panels::EnteredNamespace inUnit(unit);
    if (!inUnit.isEntered()) {
        // Recorded as a failed request, so that the reason appears among the figures' first
        // problems.
        record(0, QByteArrayLiteral("the unit's namespace cannot be entered"), 0.0, QByteArray());
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds(1000000 / perSecond);
    auto next = Clock::now();
    for (int n = 0; !m_stop; ++n) {
        while (Clock::now() < next && !m_stop) {
            // Sleeps at most 50 ms at a time, so that stop() is noticed even with a long period.
            std::this_thread::sleep_until(std::min(next, Clock::now() + std::chrono::milliseconds(50)));
        }
        if (m_stop) {
            break;
        }
        // The schedule advances from the due time, not from now, so a slow reply is caught up. At
        // 50 per second the period is 20 ms: after a first reply of 70 ms, the requests due at 20,
        // 40 and 60 ms follow without a pause.
        next += period;
        // A set every fourth request: the brightness from 100 up to 899, then from 100 again.
        const QByteArray query = n % 4 == 3 ? "?set=" + QByteArray::number(100 + (n / 4) % 800) : QByteArray();
        const QByteArray request = "GET /api/output/global-colour/brightness" + query +
            " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        const auto sent = Clock::now();
        const int fd = connectLoopback(port);
        QByteArray reply;
        if (fd >= 0 && writeAll(fd, request)) {
            char bytes[4096];
            QElapsedTimer waited;
            waited.start();
            // The request asks for Connection: close, so the server's close marks the end of the
            // reply and no length is parsed.
            while (waited.elapsed() < WebReplyTimeoutMs && readable(fd, int(WebReplyTimeoutMs - waited.elapsed()))) {
                const ssize_t got = ::recv(fd, bytes, sizeof bytes, 0);
                if (got <= 0) {
                    break;
                }
                reply.append(bytes, int(got));
            }
        }
        if (fd >= 0) {
            ::close(fd);
        }
        // "HTTP/1.1 200 OK"
        const int status = reply.startsWith("HTTP/1.") ? reply.mid(9, 3).toInt() : 0;
        const int bodyAt = reply.indexOf("\r\n\r\n");
        // Without a status line and the blank line that ends the headers, the reply is recorded as
        // 0, a failure.
        const bool whole = status > 0 && bodyAt > 0;
        record(whole ? status : 0, reply, std::chrono::duration<double, std::milli>(Clock::now() - sent).count(),
               request);
    }
}

} // namespace soak_bench
