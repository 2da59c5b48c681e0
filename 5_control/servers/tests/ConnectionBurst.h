#pragma once
// A burst of raw TCP clients that all connect at once to a server (on 127.0.0.1 unless told), for
// the telnet server's tests and benchmark: their connects are started together and completed by the kernel
// while the server's thread does not turn, then what each receives is collected without blocking,
// with the error that ended it (a reset) kept. Main thread; header-only.

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace server_test {

class Burst
{
public:
    // Raises the process's soft limit of open files to at least count; false when it cannot.
    static bool allowFiles(rlim_t count)
    {
        rlimit files{};
        if (getrlimit(RLIMIT_NOFILE, &files) != 0)
            return false;
        if (files.rlim_cur < count) {
            files.rlim_cur = std::min(files.rlim_max, count);
            setrlimit(RLIMIT_NOFILE, &files);
        }
        return files.rlim_cur >= count;
    }

    Burst() = default;
    Burst(const Burst &) = delete;
    Burst &operator=(const Burst &) = delete;
    ~Burst() { closeAll(); }

    void closeAll()
    {
        for (const Client &client : clients)
            ::close(client.socket);
        clients.clear();
    }

    // Starts a non-blocking connect of every client to the port on the address (IPv4, host
    // order; 127.0.0.1 unless given).
    bool connectAll(int count, quint16 port, uint32_t address = INADDR_LOOPBACK)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(address);
        for (int i = 0; i < count; ++i) {
            const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (socket < 0)
                return false;
            clients.push_back({socket, {}, false, 0});
            if (::connect(socket, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0 && errno != EINPROGRESS)
                return false;
        }
        return true;
    }

    // Waits, without running the event loop, until the kernel has completed every connect (the
    // listener's queue holds them all); the number completed.
    int waitEstablished(int guardMs = 10000)
    {
        int established = 0;
        for (int waited = 0; waited < guardMs; waited += 10) {
            established = 0;
            for (const Client &client : clients) {
                pollfd one{client.socket, POLLOUT, 0};
                int error = 0;
                socklen_t length = sizeof error;
                if (::poll(&one, 1, 0) == 1 && (one.revents & POLLOUT) &&
                    ::getsockopt(client.socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
                    ++established;
            }
            if (established == int(clients.size()))
                break;
            ::usleep(10000);
        }
        return established;
    }

    // Reads what arrived on every client; true once every one is closed by the server or has
    // received the text.
    bool readAll(const QByteArray &servedEnd)
    {
        bool done = true;
        for (Client &client : clients) {
            char buffer[512];
            while (!client.closed) {
                const ssize_t got = ::recv(client.socket, buffer, sizeof buffer, MSG_DONTWAIT);
                if (got > 0) {
                    client.received.append(buffer, int(got));
                } else if (got == 0) {
                    client.closed = true;
                } else {
                    if (errno != EAGAIN && errno != EWOULDBLOCK) {
                        client.error = errno;
                        client.closed = true;
                    }
                    break;
                }
            }
            done = done && (client.closed || client.received.endsWith(servedEnd));
        }
        return done;
    }

    struct Client
    {
        int socket;
        QByteArray received;
        bool closed;
        int error;
    };
    std::vector<Client> clients;
};

} // namespace server_test
