#include "os/net/KernelNetworkBackend.h"

#include "os/net/InterfaceControl.h"
#include "os/net/RawSocket.h"
#include "os/threads/Clock.h"

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

KernelNetworkBackend &KernelNetworkBackend::instance()
{
    static KernelNetworkBackend *backend = new KernelNetworkBackend;
    return *backend;
}

int64_t KernelNetworkBackend::monotonicMs()
{
    return int64_t(::monotonicMs());
}

int64_t KernelNetworkBackend::leaseSeconds()
{
    // CLOCK_BOOTTIME: steady like the monotonic clock, and it also counts time suspended.
    timespec now;
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return 0;
    return int64_t(now.tv_sec);
}

int KernelNetworkBackend::waitReadable(pollfd *descriptors, size_t count, int64_t timeoutMs)
{
    const int timeout = timeoutMs < 0 ? -1 : timeoutMs > INT_MAX ? INT_MAX : int(timeoutMs);
    return poll(descriptors, nfds_t(count), timeout);
}

int KernelNetworkBackend::random()
{
    return std::rand();
}

int KernelNetworkBackend::openRawSocket(uint16_t ethertype, int kernelIndex)
{
    return ::openRawSocket(ethertype, kernelIndex);
}

int KernelNetworkBackend::openDhcpUdpSocket(const std::string &interfaceName)
{
    const int descriptor = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (descriptor == -1)
        return -1;
    const int on = 1;
    setsockopt(descriptor, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(descriptor, SOL_SOCKET, SO_BINDTODEVICE, interfaceName.c_str(),
               socklen_t(strnlen(interfaceName.c_str(), IFNAMSIZ)));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(68);
    if (bind(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        // Still returned: a socket that cannot receive only means the retries run out.
    }
    return descriptor;
}

void KernelNetworkBackend::closeSocket(int descriptor)
{
    if (descriptor != -1)
        ::close(descriptor);
}

ssize_t KernelNetworkBackend::receive(int descriptor, uint8_t *buffer, size_t size)
{
    return recv(descriptor, buffer, size, MSG_DONTWAIT);
}

bool KernelNetworkBackend::sendFrame(int descriptor, uint16_t ethertype, int kernelIndex, const MacAddress &destination,
                                     const uint8_t *data, size_t length)
{
    sockaddr_ll link{};
    link.sll_family = AF_PACKET;
    link.sll_protocol = htons(ethertype);
    link.sll_ifindex = kernelIndex;
    link.sll_halen = 6;
    std::memcpy(link.sll_addr, destination.data(), 6);
    return sendto(descriptor, data, length, MSG_DONTWAIT, reinterpret_cast<const sockaddr *>(&link), sizeof link) ==
        ssize_t(length);
}

bool KernelNetworkBackend::sendUdp(uint32_t sourceAddress, uint16_t sourcePort, uint32_t destinationAddress,
                                   uint16_t destinationPort, const uint8_t *data, size_t length)
{
    // The answer to this datagram comes to the source address and port, where the DHCP client's
    // own socket (any address, bound to the device) waits for it. A socket bound to the source
    // address, or connected to the destination, would be the better match for the answer until
    // it is closed, and would swallow an answer that comes back before that: this socket is bound
    // to any address on no device, and the source address goes with the datagram.
    const int descriptor = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (descriptor == -1)
        return false;
    const int on = 1;
    setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl(INADDR_ANY);
    source.sin_port = htons(sourcePort);
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_addr.s_addr = htonl(destinationAddress);
    destination.sin_port = htons(destinationPort);

    iovec payload{const_cast<uint8_t *>(data), length};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &destination;
    message.msg_namelen = sizeof destination;
    message.msg_iov = &payload;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr *header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_spec_dst.s_addr = htonl(sourceAddress);
    std::memcpy(CMSG_DATA(header), &info, sizeof info);

    const bool sent = bind(descriptor, reinterpret_cast<const sockaddr *>(&source), sizeof source) == 0 &&
        sendmsg(descriptor, &message, MSG_NOSIGNAL) == ssize_t(length);
    ::close(descriptor);
    return sent;
}

bool KernelNetworkBackend::takeInterfaceUp(const std::string &name)
{
    return ::takeInterfaceUp(name);
}

bool KernelNetworkBackend::takeInterfaceDown(const std::string &name)
{
    return ::takeInterfaceDown(name);
}

bool KernelNetworkBackend::setInterfaceIp(const std::string &name, uint32_t address, uint32_t netmask)
{
    return ::setInterfaceIp(name, address, netmask);
}

bool KernelNetworkBackend::clearInterfaceIp(const std::string &name)
{
    return ::clearInterfaceIp(name);
}

bool KernelNetworkBackend::setDefaultRoute(bool add, const std::string &name, uint32_t gateway)
{
    return ::setDefaultRoute(add, name, gateway);
}
