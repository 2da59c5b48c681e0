#include "os/net/DhcpClient.h"

#include "os/net/DhcpTransport.h"
#include "os/net/Interface.h"
#include "os/net/NetworkBackend.h"

namespace {

// Waits after each attempt in SELECTING and REQUESTING, by retry count.
constexpr int64_t RetryTimeoutsMs[] = {1200, 1800, 3000, 4400};
constexpr uint32_t MaxRetries = 3;
constexpr uint8_t ParameterRequests[] = {1, 3, 7, 28, 42};
constexpr uint16_t MaximumMessageSize = 300;

} // namespace

DhcpClient::DhcpClient(Interface &interface) : m_interface(interface), m_backend(interface.backend()) { }

DhcpState DhcpClient::start(int &, int64_t &timeoutMs)
{
    if (m_state == DhcpState::INIT)
        timeoutMs = StartDelayMs;
    return m_state;
}

DhcpState DhcpClient::onTimeout(int &protocolSocket, int64_t &timeoutMs)
{
    switch (m_state) {
    case DhcpState::INIT:
        closeSocket(protocolSocket);
        protocolSocket = m_backend.openRawSocket(EthertypeIpv4, m_interface.kernelIndex());
        m_server = 0;
        m_lease = 0;
        m_gateway = 0;
        m_xid = uint32_t(m_backend.random());
        sendDhcpDiscover();
        m_state = DhcpState::SELECTING;
        m_retries = 0;
        timeoutMs = RetryTimeoutsMs[0];
        break;
    case DhcpState::SELECTING:
    case DhcpState::REQUESTING:
        if (++m_retries > MaxRetries) {
            // The packet socket would otherwise stay open (and readable) for nothing.
            closeSocket(protocolSocket);
            m_state = DhcpState::FAILED;
            break;
        }
        timeoutMs = RetryTimeoutsMs[m_retries];
        if (m_state == DhcpState::SELECTING) {
            sendDhcpDiscover();
        } else {
            m_leaseStart = m_backend.leaseSeconds();
            sendDhcpRequest();
        }
        break;
    case DhcpState::BOUND:
        closeSocket(protocolSocket);
        protocolSocket = m_backend.openDhcpUdpSocket(m_interface.name());
        m_state = DhcpState::RENEWING;
        return onTimeout(protocolSocket, timeoutMs);
    case DhcpState::RENEWING: {
        const int64_t remaining = m_rebindTime - m_renewTime;
        if (remaining > 1) {
            sendDhcpRenewRequest();
            m_renewTime += remaining / 2;
            timeoutMs = millisecondsUntil(m_renewTime);
        } else {
            m_state = DhcpState::REBINDING;
            timeoutMs = remaining * 1000;
        }
        break;
    }
    case DhcpState::REBINDING: {
        const int64_t remaining = int64_t(m_lease) - m_rebindTime;
        if (remaining < 2) {
            // The lease has run out.
            removeLeasedConfiguration();
            m_address = 0;
            m_state = DhcpState::INIT;
            closeSocket(protocolSocket);
            // Discover again at once rather than at the next link-up: the unit must not stay
            // without an address while the link is up.
            timeoutMs = StartDelayMs;
        } else {
            sendDhcpRebindRequest();
            m_rebindTime += remaining / 2;
            timeoutMs = millisecondsUntil(m_rebindTime);
        }
        break;
    }
    default:
        m_state = DhcpState::INVALID;
        break;
    }
    return m_state;
}

DhcpState DhcpClient::onReceive(int &protocolSocket, int64_t &timeoutMs)
{
    DhcpMessage message;
    const bool bound = m_state == DhcpState::BOUND || m_state == DhcpState::RENEWING || m_state == DhcpState::REBINDING;
    const ssize_t length =
        bound ? receiveDhcpUdp(m_backend, message, protocolSocket) : receiveDhcpRaw(m_backend, message, protocolSocket);
    if (length < 1)
        return m_state;
    if (size_t(length) <= DhcpMessage::OptionsOffset || message.xid() != m_xid || !message.chaddrIs(m_interface.mac()))
        return m_state;
    const size_t optionsLength = size_t(length) - DhcpMessage::OptionsOffset;
    uint8_t typeLength = 0;
    const uint8_t *type = message.findOption(DhcpOptionCode::MessageType, optionsLength, &typeLength);
    if (!type || typeLength < 1)
        return m_state;

    switch (m_state) {
    case DhcpState::SELECTING: {
        uint32_t server = 0;
        if (*type != DhcpMessageType::Offer ||
            !message.addressOption(DhcpOptionCode::ServerIdentifier, optionsLength, &server))
            break;
        m_server = server;
        m_address = message.yiaddr();
        sendDhcpRequest();
        m_state = DhcpState::REQUESTING;
        m_retries = 0;
        timeoutMs = RetryTimeoutsMs[0];
        break;
    }
    case DhcpState::REQUESTING:
    case DhcpState::RENEWING:
    case DhcpState::REBINDING:
        if (*type == DhcpMessageType::Ack)
            return acknowledge(message, optionsLength, protocolSocket, timeoutMs);
        if (*type == DhcpMessageType::Nak) {
            if (m_state != DhcpState::REQUESTING)
                removeLeasedConfiguration();
            m_address = 0;
            m_state = DhcpState::INIT;
            closeSocket(protocolSocket);
            // As after the end of a lease: discover again rather than wait for a link change.
            timeoutMs = StartDelayMs;
        }
        break;
    default:
        break;
    }
    return m_state;
}

DhcpState DhcpClient::acknowledge(const DhcpMessage &message, size_t optionsLength, int &protocolSocket,
                                  int64_t &timeoutMs)
{
    uint32_t lease = DefaultLeaseSeconds;
    message.addressOption(DhcpOptionCode::LeaseTime, optionsLength, &lease);
    m_lease = lease;
    uint32_t netmask = 0;
    message.addressOption(DhcpOptionCode::SubnetMask, optionsLength, &netmask);
    m_backend.setInterfaceIp(m_interface.name(), m_address, netmask);
    uint32_t router = 0;
    if (message.addressOption(DhcpOptionCode::Router, optionsLength, &router)) {
        m_gateway = router;
        m_backend.setDefaultRoute(true, m_interface.name(), m_gateway);
    }
    m_rebindTime = int64_t(uint64_t(m_lease) * 7 / 8);
    m_renewTime = int64_t(m_lease / 2);
    // An infinite lease keeps the address for good: nothing to renew.
    timeoutMs = m_lease == InfiniteLease ? -1 : m_renewTime * 1000;
    m_leaseStart = m_backend.leaseSeconds();
    m_interface.setDhcpServer(m_server);
    m_state = DhcpState::BOUND;
    closeSocket(protocolSocket);
    return m_state;
}

DhcpState DhcpClient::stop(int &protocolSocket)
{
    if (holdsLease())
        removeLeasedConfiguration();
    m_state = DhcpState::INIT;
    closeSocket(protocolSocket);
    return m_state;
}

DhcpState DhcpClient::release(int &protocolSocket)
{
    if (holdsLease()) {
        sendDhcpRelease();
        removeLeasedConfiguration();
    }
    m_state = DhcpState::RELEASED;
    closeSocket(protocolSocket);
    return m_state;
}

bool DhcpClient::holdsLease() const
{
    return m_state == DhcpState::BOUND || m_state == DhcpState::RENEWING || m_state == DhcpState::REBINDING;
}

void DhcpClient::removeLeasedConfiguration()
{
    if (m_gateway != 0)
        m_backend.setDefaultRoute(false, m_interface.name(), m_gateway);
    m_backend.clearInterfaceIp(m_interface.name());
}

void DhcpClient::closeSocket(int &protocolSocket)
{
    if (protocolSocket != -1)
        m_backend.closeSocket(protocolSocket);
    protocolSocket = -1;
}

int64_t DhcpClient::millisecondsUntil(int64_t secondsAfterLeaseStart) const
{
    const int64_t seconds = secondsAfterLeaseStart + m_leaseStart - m_backend.leaseSeconds();
    return seconds > 0 ? seconds * 1000 : 0;
}

void DhcpClient::addParameterRequestList(DhcpMessage &message)
{
    addDhcpOption(message, DhcpOptionCode::ParameterRequestList, sizeof ParameterRequests, ParameterRequests);
}

void DhcpClient::sendRawBroadcast(const DhcpMessage &message)
{
    sendDhcpRaw(m_backend, message, 0, DhcpPorts::Client, 0xFFFFFFFFu, DhcpPorts::Server, BroadcastMac,
                m_interface.kernelIndex());
}

void DhcpClient::sendDhcpDiscover()
{
    DhcpMessage message = DhcpMessage::clientMessage(DhcpMessageType::Discover, m_xid, m_interface.mac());
    const uint8_t maximumSize[2] = {uint8_t(MaximumMessageSize >> 8), uint8_t(MaximumMessageSize)};
    addDhcpOption(message, DhcpOptionCode::MaximumMessageSize, 2, maximumSize);
    addParameterRequestList(message);
    if (m_address != 0)
        addDhcpAddressOption(message, DhcpOptionCode::RequestedAddress, m_address);
    sendRawBroadcast(message);
}

void DhcpClient::sendDhcpRequest()
{
    DhcpMessage message = DhcpMessage::clientMessage(DhcpMessageType::Request, m_xid, m_interface.mac());
    addDhcpAddressOption(message, DhcpOptionCode::RequestedAddress, m_address);
    addDhcpAddressOption(message, DhcpOptionCode::ServerIdentifier, m_server);
    addParameterRequestList(message);
    sendRawBroadcast(message);
}

void DhcpClient::sendDhcpRenewRequest()
{
    DhcpMessage message = DhcpMessage::clientMessage(DhcpMessageType::Request, m_xid, m_interface.mac());
    addParameterRequestList(message);
    message.setCiaddr(m_address);
    sendDhcpUdp(m_backend, message, m_address, DhcpPorts::Client, m_server, DhcpPorts::Server);
}

void DhcpClient::sendDhcpRebindRequest()
{
    DhcpMessage message = DhcpMessage::clientMessage(DhcpMessageType::Request, m_xid, m_interface.mac());
    addParameterRequestList(message);
    message.setCiaddr(m_address);
    sendRawBroadcast(message);
}

void DhcpClient::sendDhcpRelease()
{
    DhcpMessage message =
        DhcpMessage::clientMessage(DhcpMessageType::Release, uint32_t(m_backend.random()), m_interface.mac());
    // No requested address (option 50): RFC 2131 forbids it in a RELEASE, and servers such as
    // dnsmasq drop a RELEASE that carries one.
    addDhcpAddressOption(message, DhcpOptionCode::ServerIdentifier, m_server);
    message.setCiaddr(m_address);
    sendDhcpUdp(m_backend, message, m_address, DhcpPorts::Client, m_server, DhcpPorts::Server);
}
