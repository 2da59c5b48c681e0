#include "hardware/RawInterface.h"

#include "os/net/Interface.h"
#include "os/net/NetworkInterfaces.h"
#include "os/threads/Clock.h"
#include "vortan_core/Log.h"

#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <linux/if_packet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kReceiveBufferBytes = 0x80000;
constexpr int kSendBufferBytes = 0x20000;

sockaddr_ll linkAddress(int ethertype, int kernelIndex, const uint8_t *address)
{
    sockaddr_ll link{};
    link.sll_family = AF_PACKET;
    link.sll_protocol = htons(uint16_t(ethertype));
    link.sll_ifindex = kernelIndex;
    link.sll_halen = 6;
    std::memcpy(link.sll_addr, address, 6);
    return link;
}

} // namespace

namespace Hardware {

RawInterface *RawInterface::create(int interfaceNumber, uint16_t ethertype)
{
    networkInterfacesInit();
    Interface *interface = networkInterface(interfaceNumber);
    if (interfaceNumber < 0 || interfaceNumber >= networkInterfaceCount() || !interface)
        return nullptr;
    // Made for no protocol, so it hears nothing until bound: a socket made for the type hears it on
    // every interface, and would keep what the other ports received before the bind.
    const int descriptor = socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor == -1) {
        logMessage(LogPriorities::Debug, "Failed to create raw socket: %s", std::strerror(errno));
        return nullptr;
    }
    const MacAddress own = networkInterfaceMac(interfaceNumber);
    const sockaddr_ll bound = linkAddress(ethertype, interface->kernelIndex(), own.data());
    if (bind(descriptor, reinterpret_cast<const sockaddr *>(&bound), sizeof bound) != 0) {
        logMessage(LogPriorities::Debug, "Failed to bind raw socket: %s", std::strerror(errno));
        ::close(descriptor);
        return nullptr;
    }
    if (setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &kReceiveBufferBytes, sizeof kReceiveBufferBytes) != 0)
        logMessage(LogPriorities::Debug, "Failed to set raw socket rcv buf");
    if (setsockopt(descriptor, SOL_SOCKET, SO_SNDBUF, &kSendBufferBytes, sizeof kSendBufferBytes) != 0)
        logMessage(LogPriorities::Debug, "Failed to set raw socket snd buf");
    return new RawInterface(descriptor, ethertype, interface->kernelIndex(), interfaceNumber);
}

RawInterface::RawInterface(int descriptor, uint16_t ethertype, int kernelIndex, int interfaceNumber)
    : m_descriptor(descriptor),
      m_ethertype(ethertype),
      m_kernelIndex(kernelIndex),
      m_interfaceNumber(interfaceNumber),
      m_notifier(new QSocketNotifier(descriptor, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &RawInterface::onActivity);
}

RawInterface::RawInterface(int interfaceNumber)
    : m_descriptor(-1), m_ethertype(0), m_kernelIndex(0), m_interfaceNumber(interfaceNumber), m_notifier(nullptr)
{ }

RawInterface::~RawInterface()
{
    if (m_notifier)
        m_notifier->setEnabled(false);
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void RawInterface::deliver(const MacAddress &source, const uint8_t *payload, unsigned length)
{
    if (callback)
        callback(source, MacAddress{}, m_interfaceNumber, payload, length, userValue);
}

bool RawInterface::send(const MacAddress &destination, const uint8_t *payload, unsigned length)
{
    const sockaddr_ll to = linkAddress(m_ethertype, m_kernelIndex, destination.data());
    // The send buffer is full while sendto says EAGAIN: wait for room, SendWaitMs in all, rather
    // than block the event loop on a stalled interface.
    const uint64_t deadline = monotonicMs() + SendWaitMs;
    ssize_t sent = -1;
    for (;;) {
        sent = ::sendto(m_descriptor, payload, length, 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
        if (sent >= 0 || (errno != EAGAIN && errno != EINTR))
            break;
        const uint64_t now = monotonicMs();
        if (now >= deadline) {
            errno = ETIMEDOUT;
            break;
        }
        pollfd writable{m_descriptor, POLLOUT, 0};
        if (::poll(&writable, 1, int(deadline - now)) < 0 && errno != EINTR)
            break;
    }
    if (sent != ssize_t(length)) {
        std::printf("Failed to send packet: %s", std::strerror(sent < 0 ? errno : EMSGSIZE));
        return false;
    }
    return true;
}

void RawInterface::onActivity()
{
    uint8_t buffer[MaxPayloadBytes];
    for (int i = 0; i < DatagramsPerActivation; ++i) {
        sockaddr_ll from{};
        socklen_t fromLength = sizeof from;
        const ssize_t received = ::recvfrom(m_descriptor, buffer, sizeof buffer, MSG_DONTWAIT,
                                            reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (received == 0)
            return;
        if (received < 0) {
            if (errno != EAGAIN)
                logMessage(LogPriorities::Debug, "Raw socket receive error: %s", std::strerror(errno));
            return;
        }
        MacAddress source{};
        std::memcpy(source.data(), from.sll_addr, source.size());
        deliver(source, buffer, unsigned(received));
    }
    // More may be waiting: let other events run first.
    uint8_t peek;
    if (::recv(m_descriptor, &peek, 1, MSG_PEEK | MSG_DONTWAIT) >= 0)
        QTimer::singleShot(0, this, &RawInterface::onActivity);
}

} // namespace Hardware
