#include "panel_simulator/PacketPort.h"

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

std::optional<PacketPort> PacketPort::open(const QString &interfaceName, QString *error)
{
    const QByteArray name = interfaceName.toLocal8Bit();
    const unsigned index = if_nametoindex(name.constData());
    if (index == 0) {
        *error = QStringLiteral("%1: no such interface").arg(interfaceName);
        return std::nullopt;
    }
    // Made for no protocol, so it hears nothing until bound: made for the type, it would keep what
    // the other ports received before the bind.
    const int descriptor = ::socket(AF_PACKET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        *error = QStringLiteral("%1: packet socket: %2").arg(interfaceName, QString::fromLocal8Bit(strerror(errno)));
        return std::nullopt;
    }
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(EtherType);
    address.sll_ifindex = int(index);
    if (::bind(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        *error = QStringLiteral("%1: bind: %2").arg(interfaceName, QString::fromLocal8Bit(strerror(errno)));
        ::close(descriptor);
        return std::nullopt;
    }
    return PacketPort(descriptor, int(index));
}

PacketPort::PacketPort(PacketPort &&other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), interfaceIndex_(other.interfaceIndex_)
{ }

PacketPort &PacketPort::operator=(PacketPort &&other) noexcept
{
    if (this != &other) {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        interfaceIndex_ = other.interfaceIndex_;
    }
    return *this;
}

PacketPort::~PacketPort()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

bool PacketPort::send(const MacAddress &source, const MacAddress &destination, const std::vector<quint8> &payload)
{
    std::vector<quint8> frame(HeaderSize + payload.size());
    std::memcpy(frame.data(), destination.data(), 6);
    std::memcpy(frame.data() + 6, source.data(), 6);
    frame[12] = quint8(EtherType >> 8);
    frame[13] = quint8(EtherType & 0xFF);
    std::memcpy(frame.data() + HeaderSize, payload.data(), payload.size());
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_ifindex = interfaceIndex_;
    address.sll_halen = 6;
    std::memcpy(address.sll_addr, destination.data(), 6);
    const ssize_t sent = ::sendto(descriptor_, frame.data(), frame.size(), 0,
                                  reinterpret_cast<const sockaddr *>(&address), sizeof address);
    return sent == ssize_t(frame.size());
}

std::optional<PacketPort::Received> PacketPort::receive()
{
    quint8 buffer[2048];
    for (;;) {
        sockaddr_ll from{};
        socklen_t fromSize = sizeof from;
        const ssize_t n =
            ::recvfrom(descriptor_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &fromSize);
        if (n < 0)
            return std::nullopt;
        // Our own sends come back on a packet socket; only frames that came in count.
        if (from.sll_pkttype == PACKET_OUTGOING || size_t(n) < HeaderSize)
            continue;
        if (buffer[12] != quint8(EtherType >> 8) || buffer[13] != quint8(EtherType & 0xFF))
            continue;
        Received received;
        std::memcpy(received.destination.data(), buffer, 6);
        std::memcpy(received.source.data(), buffer + 6, 6);
        received.payload.assign(buffer + HeaderSize, buffer + n);
        return received;
    }
}
