#include "os/net/Socket.h"

#include "os/net/NetworkInterfaces.h"
#include "os/net/SocketWait.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

sockaddr_in toSockaddr(const SocketAddress &address)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = address.networkPort();
    result.sin_addr.s_addr = address.networkAddress();
    return result;
}

SocketAddress fromSockaddr(const sockaddr_in &address)
{
    return SocketAddress::fromAddressAndPort(ntohl(address.sin_addr.s_addr), ntohs(address.sin_port));
}

bool setIntOption(int descriptor, int level, int name, int value)
{
    return setsockopt(descriptor, level, name, &value, sizeof value) == 0;
}

bool setTimeOption(int descriptor, int name, int milliseconds)
{
    timeval time{};
    time.tv_sec = milliseconds / 1000;
    time.tv_usec = (milliseconds % 1000) * 1000;
    return setsockopt(descriptor, SOL_SOCKET, name, &time, sizeof time) == 0;
}

bool wouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

} // namespace

Socket::Socket() : m_data(new SocketData) { }

Socket::Socket(int descriptor) : m_data(new SocketData(descriptor)) { }

bool Socket::create(bool stream, int optionFlags)
{
    const int descriptor = ::socket(AF_INET, (stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
    if (descriptor == -1)
        return false;
    m_data->descriptor = descriptor;
    setOptions(optionFlags, 1);
    return true;
}

bool Socket::setOptions(int optionFlags, int value)
{
    const int descriptor = m_data->descriptor;
    if (optionFlags & SocketOption::Broadcast) {
        if (!setIntOption(descriptor, SOL_SOCKET, SO_BROADCAST, value))
            return false;
    }
    if (optionFlags & SocketOption::NonBlocking) {
        int nonBlocking = value;
        if (ioctl(descriptor, FIONBIO, &nonBlocking) != 0)
            return false;
    }
    if (optionFlags & SocketOption::ReuseAddress) {
        if (!setIntOption(descriptor, SOL_SOCKET, SO_REUSEADDR, value))
            return false;
    }
    if (optionFlags & SocketOption::MulticastTtl) {
        if (!setIntOption(descriptor, IPPROTO_IP, IP_MULTICAST_TTL, value))
            return false;
    }
    if (optionFlags & SocketOption::MulticastLoop) {
        if (!setIntOption(descriptor, IPPROTO_IP, IP_MULTICAST_LOOP, value))
            return false;
    }
    if (optionFlags & SocketOption::SendTimeout) {
        if (!setTimeOption(descriptor, SO_SNDTIMEO, value))
            return false;
    }
    if (optionFlags & SocketOption::ReceiveTimeout) {
        if (!setTimeOption(descriptor, SO_RCVTIMEO, value))
            return false;
    }
    if (optionFlags & SocketOption::KeepAlive) {
        // The kernel refuses an idle time of 0, so switching keep-alive off sets only the switch.
        if (value != 0) {
            if (!setIntOption(descriptor, IPPROTO_TCP, TCP_KEEPCNT, 3) ||
                !setIntOption(descriptor, IPPROTO_TCP, TCP_KEEPINTVL, 1) ||
                !setIntOption(descriptor, IPPROTO_TCP, TCP_KEEPIDLE, value))
                return false;
        }
        if (!setIntOption(descriptor, SOL_SOCKET, SO_KEEPALIVE, value != 0))
            return false;
    }
    return true;
}

int Socket::setReceiveBufferSize(int bytes)
{
    const int descriptor = m_data->descriptor;
    if (!setIntOption(descriptor, SOL_SOCKET, SO_RCVBUFFORCE, bytes) &&
        !setIntOption(descriptor, SOL_SOCKET, SO_RCVBUF, bytes))
        return -1;
    int size = 0;
    socklen_t length = sizeof size;
    if (getsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &size, &length) != 0)
        return -1;
    return size;
}

bool Socket::bind(const SocketAddress &address)
{
    const sockaddr_in native = toSockaddr(address);
    return ::bind(m_data->descriptor, reinterpret_cast<const sockaddr *>(&native), sizeof native) == 0;
}

bool Socket::listen(int backlog)
{
    return ::listen(m_data->descriptor, backlog == -1 ? 4096 : backlog) == 0;
}

Socket Socket::accept(SocketAddress *peer)
{
    sockaddr_in native{};
    socklen_t length = sizeof native;
    // Close-on-exec from the start, so that a connection never leaks into a child process.
    const int descriptor = ::accept4(m_data->descriptor, reinterpret_cast<sockaddr *>(&native), &length, SOCK_CLOEXEC);
    if (peer)
        *peer = descriptor == -1 ? SocketAddress() : fromSockaddr(native);
    return Socket(descriptor);
}

int Socket::connect(const SocketAddress &address)
{
    const sockaddr_in native = toSockaddr(address);
    if (::connect(m_data->descriptor, reinterpret_cast<const sockaddr *>(&native), sizeof native) == 0)
        return 1;
    return isConnectInProgress(errno) ? 0 : -1;
}

ssize_t Socket::send(const void *data, size_t length)
{
    const ssize_t sent = ::send(m_data->descriptor, data, length, MSG_NOSIGNAL);
    if (sent < 0)
        return wouldBlock(errno) ? 0 : -1;
    return sent;
}

ssize_t Socket::sendTo(const void *data, size_t length, const SocketAddress &destination)
{
    const sockaddr_in native = toSockaddr(destination);
    // MSG_NOSIGNAL: on a stream socket whose peer has gone, a signal would end the process.
    const ssize_t sent = ::sendto(m_data->descriptor, data, length, MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr *>(&native), sizeof native);
    if (sent < 0)
        return wouldBlock(errno) ? 0 : -1;
    return sent;
}

ssize_t Socket::receive(void *buffer, size_t size, bool *wouldBlockOut)
{
    const ssize_t received = ::recv(m_data->descriptor, buffer, size, 0);
    if (received < 0) {
        if (!wouldBlock(errno))
            return -1;
        if (wouldBlockOut)
            *wouldBlockOut = true;
        return 0;
    }
    if (wouldBlockOut)
        *wouldBlockOut = false;
    return received;
}

ssize_t Socket::receiveFrom(void *buffer, size_t size, SocketAddress *source)
{
    sockaddr_in native{};
    socklen_t length = sizeof native;
    const ssize_t received =
        ::recvfrom(m_data->descriptor, buffer, size, 0, reinterpret_cast<sockaddr *>(&native), &length);
    if (received < 0)
        return wouldBlock(errno) ? 0 : -1;
    if (source)
        *source = fromSockaddr(native);
    return received;
}

bool Socket::shutdown(int how)
{
    if (m_data->descriptor == -1)
        return true;
    const int native = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR;
    return ::shutdown(m_data->descriptor, native) == 0;
}

bool Socket::close()
{
    return closeSocketDescriptor(m_data->descriptor);
}

SocketAddress Socket::localAddress() const
{
    sockaddr_in native{};
    socklen_t length = sizeof native;
    if (getsockname(m_data->descriptor, reinterpret_cast<sockaddr *>(&native), &length) != 0)
        return SocketAddress();
    return fromSockaddr(native);
}

SocketAddress Socket::peerAddress() const
{
    sockaddr_in native{};
    socklen_t length = sizeof native;
    if (getpeername(m_data->descriptor, reinterpret_cast<sockaddr *>(&native), &length) != 0)
        return SocketAddress();
    return fromSockaddr(native);
}

bool Socket::bindToDevice(int interfaceIndex)
{
    std::string name;
    if (!networkInterfaceName(interfaceIndex, &name))
        return false;
    // An alias such as "eth0:1" binds to its device.
    name = name.substr(0, name.find(':')).substr(0, 16);
    return setsockopt(m_data->descriptor, SOL_SOCKET, SO_BINDTODEVICE, name.c_str(), socklen_t(name.size())) == 0;
}

bool Socket::joinMulticastGroup(const SocketAddress &group, bool join, int interfaceIndex)
{
    ip_mreq request{};
    request.imr_multiaddr.s_addr = group.networkAddress();
    request.imr_interface.s_addr = htonl(networkInterfaceAddress(interfaceIndex));
    return setsockopt(m_data->descriptor, IPPROTO_IP, join ? IP_ADD_MEMBERSHIP : IP_DROP_MEMBERSHIP, &request,
                      sizeof request) == 0;
}

bool Socket::setMulticastInterface(uint32_t address)
{
    in_addr native{};
    native.s_addr = htonl(address);
    return setsockopt(m_data->descriptor, IPPROTO_IP, IP_MULTICAST_IF, &native, sizeof native) == 0;
}

int Socket::waitOne(int mode, int timeoutMs)
{
    return waitForSocket(mode, m_data->descriptor, timeoutMs);
}

int Socket::waitReadable(int timeoutMs)
{
    return waitOne(SocketWaitMode::Readable, timeoutMs);
}

int Socket::waitWritable(int timeoutMs)
{
    return waitOne(SocketWaitMode::Writable, timeoutMs);
}

int Socket::waitException(int timeoutMs)
{
    return waitOne(SocketWaitMode::Exception, timeoutMs);
}

int Socket::waitConnected(int timeoutMs)
{
    if (m_data->descriptor == -1)
        return -1;
    const int result = waitWritable(timeoutMs);
    if (result > 0) {
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(m_data->descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return -1;
    }
    return result;
}

int lastSocketError()
{
    return errno;
}

bool isConnectInProgress(int error)
{
    return error == EINPROGRESS;
}
