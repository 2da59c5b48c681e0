#pragma once
// A flood of TCP connections to a server on 127.0.0.1, made by a child process of its own, so that
// its descriptors are not the server's: the child raises its own open-file limit, keeps the
// connections open from the loopback addresses 127.0.0.<first> on (round robin), sends each its
// opening bytes and opens again, at once, every one that the server closes, until it is stopped.
// It reads and drops what the server sends, unless told to read nothing (a client that never
// takes its reply, with a receive buffer as small as it likes).
// The child does nothing but system calls on memory made before the fork. Beside it, single
// blocking connections from such addresses. Main thread; header-only.

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace server_test {

// The loopback address 127.0.0.<last> (host order).
inline uint32_t loopbackAddress(int last)
{
    return (127u << 24) | uint32_t(last);
}

// A connection from 127.0.0.<last> to the port with send and receive time-outs of that many
// seconds, or -1. A receive buffer of receiveBufferBytes (0: the system's) is set before it
// connects, so that the window the server sees is small too.
inline int connectFrom(int last, quint16 port, int timeoutSeconds = 10, int receiveBufferBytes = 0)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    timeval timeout{timeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (receiveBufferBytes > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(loopbackAddress(last));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// What the server has sent on the connection so far, without waiting.
inline QByteArray receivedSoFar(int fd)
{
    QByteArray received;
    char buffer[4096];
    ssize_t got;
    while ((got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
        received.append(buffer, int(got));
    return received;
}

class ConnectionFlood
{
public:
    struct Plan
    {
        int connections = 0;
        // The last byte of the first address, and how many addresses take turns.
        int firstAddress = 2;
        int addresses = 1;
        QByteArray opening;
        bool readsReplies = true;
        // Set before each connect; 0 leaves the system's.
        int receiveBufferBytes = 0;
    };

    ConnectionFlood() = default;
    ConnectionFlood(const ConnectionFlood &) = delete;
    ConnectionFlood &operator=(const ConnectionFlood &) = delete;
    ~ConnectionFlood() { stop(); }

    // Starts the child and returns once it has made every connection once (false when it could
    // not start or did not within the guard time, a hang and not a measure of speed).
    bool start(quint16 port, const Plan &plan, int guardMs = 60000)
    {
        m_plan = plan;
        m_port = port;
        m_sockets.assign(size_t(plan.connections), -1);
        m_polled.assign(size_t(plan.connections), pollfd{});
        int ready[2];
        if (pipe(ready) != 0)
            return false;
        m_child = fork();
        if (m_child == 0) {
            ::close(ready[0]);
            runChild(ready[1]);
        }
        ::close(ready[1]);
        if (m_child < 0) {
            ::close(ready[0]);
            return false;
        }
        pollfd wait{ready[0], POLLIN, 0};
        char byte = 0;
        const bool started = ::poll(&wait, 1, guardMs) == 1 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        return started;
    }

    void stop()
    {
        if (m_child <= 0)
            return;
        kill(m_child, SIGKILL);
        waitpid(m_child, nullptr, 0);
        m_child = -1;
    }

private:
    [[noreturn]] void runChild(int readyFd)
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        rlimit files{};
        getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        for (size_t i = 0; i < m_sockets.size(); ++i)
            open(i);
        (void)!::write(readyFd, "r", 1);
        ::close(readyFd);
        char drop[4096];
        while (true) {
            for (size_t i = 0; i < m_sockets.size(); ++i) {
                if (m_sockets[i] < 0)
                    open(i);
                // Without POLLIN only the end of a connection is reported.
                m_polled[i] = pollfd{m_sockets[i], short(m_plan.readsReplies ? POLLIN : 0), 0};
            }
            if (::poll(m_polled.data(), nfds_t(m_polled.size()), 100) <= 0)
                continue;
            for (size_t i = 0; i < m_sockets.size(); ++i) {
                if (!m_polled[i].revents)
                    continue;
                if (!m_plan.readsReplies) {
                    open(i);
                    continue;
                }
                const ssize_t got = ::recv(m_sockets[i], drop, sizeof drop, MSG_DONTWAIT);
                if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                    open(i);
            }
        }
    }

    // (Re)opens connection i; a connection that fails is tried again on the next round.
    void open(size_t i)
    {
        if (m_sockets[i] >= 0)
            ::close(m_sockets[i]);
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_sockets[i] = fd;
        if (fd < 0) {
            ::usleep(1000);
            return;
        }
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(loopbackAddress(m_plan.firstAddress + int(i) % m_plan.addresses));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(m_port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval timeout{2, 0};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        if (m_plan.receiveBufferBytes > 0)
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &m_plan.receiveBufferBytes, sizeof m_plan.receiveBufferBytes);
        if (::bind(fd, reinterpret_cast<const sockaddr *>(&from), sizeof from) != 0 ||
            ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0)
            return;
        if (!m_plan.opening.isEmpty())
            (void)!::send(fd, m_plan.opening.constData(), size_t(m_plan.opening.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    Plan m_plan;
    quint16 m_port = 0;
    pid_t m_child = -1;
    std::vector<int> m_sockets;
    std::vector<pollfd> m_polled;
};

} // namespace server_test
