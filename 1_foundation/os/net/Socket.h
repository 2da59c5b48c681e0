#pragma once
// A shared handle on an IPv4 socket. Copies share one SocketData: closing through any copy
// closes the descriptor for all of them, and each then sees -1. Destroying the last handle does
// not close an open descriptor; the owner calls close().
//
// Failures are results (false, 0, -1) with the reason in lastSocketError(); nothing is logged or
// thrown. A handle is used by one thread at a time, except that one thread may close() a socket
// while another waits for it to become readable: that wait then ends (see SocketWait.h).

#include "os/net/SocketAddress.h"
#include "os/net/SocketData.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// Option bits of Socket::setOptions, applied in this order with the one value argument.
namespace SocketOption {
constexpr int Broadcast = 0x02; // SO_BROADCAST = value
constexpr int NonBlocking = 0x01; // FIONBIO = value
constexpr int ReuseAddress = 0x04; // SO_REUSEADDR = value
constexpr int MulticastTtl = 0x08; // IP_MULTICAST_TTL = value
constexpr int MulticastLoop = 0x10; // IP_MULTICAST_LOOP = value
constexpr int SendTimeout = 0x20; // SO_SNDTIMEO = value milliseconds
constexpr int ReceiveTimeout = 0x40; // SO_RCVTIMEO = value milliseconds
constexpr int KeepAlive = 0x100; // idle time value seconds, 3 probes 1 s apart; 0 switches it off
} // namespace SocketOption

class Socket
{
public:
    Socket();
    explicit Socket(int descriptor);

    // A close-on-exec AF_INET stream (stream true) or datagram socket, then setOptions(flags, 1).
    // False only when the socket cannot be created; a failing option is not reported.
    bool create(bool stream, int optionFlags);
    // Applies the options in the order of SocketOption; stops with false at the first failure.
    bool setOptions(int optionFlags, int value);

    bool bind(const SocketAddress &address);
    // A backlog of -1 means 4096.
    bool listen(int backlog);
    // The accepted connection (close-on-exec; -1 when accept fails) and the peer's address.
    Socket accept(SocketAddress *peer);
    // 1 connected, 0 in progress (non-blocking), -1 failed.
    int connect(const SocketAddress &address);

    // Bytes sent, 0 when the call would block, -1 on any other error. Never raises SIGPIPE.
    ssize_t send(const void *data, size_t length);
    ssize_t sendTo(const void *data, size_t length, const SocketAddress &destination);
    // Bytes received (0 is an orderly close by the peer, with *wouldBlock cleared); 0 with
    // *wouldBlock set when nothing is waiting; -1 on other errors (*wouldBlock untouched).
    ssize_t receive(void *buffer, size_t size, bool *wouldBlock);
    // Bytes received and their source; 0 when nothing is waiting; -1 on other errors.
    ssize_t receiveFrom(void *buffer, size_t size, SocketAddress *source);

    // how: 0 read, 1 write, anything else both. True at once without a descriptor.
    bool shutdown(int how);
    // Closes the descriptor for every copy and ends a readable wait on it in another thread.
    bool close();

    int handle() const { return m_data->descriptor; }
    bool isValid() const { return m_data->descriptor != -1; }
    // Zero address and port when unknown.
    SocketAddress localAddress() const;
    SocketAddress peerAddress() const;

    // Binds to the interface of the network interface table (NetworkInterfaces.h) by its index.
    bool bindToDevice(int interfaceIndex);
    // Joins (join true) or leaves a multicast group on the interface's current IPv4 address.
    bool joinMulticastGroup(const SocketAddress &group, bool join, int interfaceIndex);
    bool setMulticastInterface(uint32_t address);
    // Asks for a receive buffer of the size (the kernel's own limit is passed where the process
    // may: SO_RCVBUFFORCE, else SO_RCVBUF up to the system's maximum); the size it got, -1 on error.
    int setReceiveBufferSize(int bytes);

    // waitForSockets on this socket alone; see SocketWait.h.
    int waitReadable(int timeoutMs);
    int waitWritable(int timeoutMs);
    int waitException(int timeoutMs);
    // -1 without a descriptor, or when the socket became writable with a pending error;
    // otherwise the result of waitWritable.
    int waitConnected(int timeoutMs);

private:
    int waitOne(int mode, int timeoutMs);

    boost::shared_ptr<SocketData> m_data;
};

// The calling thread's errno.
int lastSocketError();
// True for EINPROGRESS.
bool isConnectInProgress(int error);
