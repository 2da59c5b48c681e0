#include "os/net/LinkLocalClient.h"

#include "os/net/ArpPacket.h"
#include "os/net/Interface.h"
#include "os/net/NetworkBackend.h"

namespace {

constexpr uint32_t LinkLocalBase = 0xA9FE0100u; // 169.254.1.0
// 169.254.1.0 + 65023 = 169.254.254.255: the first and last /24 are reserved.
constexpr uint32_t LinkLocalRange = 65023;
constexpr int64_t ProbeWaitMs = 1000;
constexpr int64_t ProbeMinMs = 1000;
constexpr int64_t ProbeSpreadMs = 1000;

} // namespace

uint32_t pickLinkLocalAddress(NetworkBackend &backend)
{
    uint32_t offset;
    do {
        offset = uint32_t(backend.random()) & 0xFFFF;
    } while (offset > LinkLocalRange);
    return LinkLocalBase + offset;
}

LinkLocalClient::LinkLocalClient(Interface &interface) : m_interface(interface), m_backend(interface.backend()) { }

LinkLocalState LinkLocalClient::start(int &protocolSocket, int64_t &timeoutMs)
{
    if (protocolSocket != -1)
        m_backend.closeSocket(protocolSocket);
    protocolSocket = m_backend.openRawSocket(ArpPacket::Ethertype, m_interface.kernelIndex());
    if (m_candidate == 0)
        m_candidate = pickLinkLocalAddress(m_backend);
    m_state = LinkLocalState::PROBE;
    m_probes = 0;
    m_conflicts = 0;
    timeoutMs = m_backend.random() % ProbeWaitMs;
    return m_state;
}

LinkLocalState LinkLocalClient::onTimeout(int &protocolSocket, int64_t &timeoutMs)
{
    switch (m_state) {
    case LinkLocalState::PROBE:
        ++m_probes;
        if (m_probes <= ProbeCount) {
            sendArp(protocolSocket, true);
            timeoutMs = ProbeMinMs + m_backend.random() % ProbeSpreadMs;
        } else {
            sendArp(protocolSocket, false);
            m_state = LinkLocalState::ANNOUNCE;
            m_announcements = 0;
            timeoutMs = AnnounceIntervalMs;
        }
        break;
    case LinkLocalState::ANNOUNCE:
        ++m_announcements;
        if (m_announcements <= AnnounceCount) {
            sendArp(protocolSocket, false);
            timeoutMs = AnnounceIntervalMs;
        } else {
            m_backend.setInterfaceIp(m_interface.name(), m_candidate, Netmask);
            m_state = LinkLocalState::MONITOR;
            m_conflicts = 0;
        }
        break;
    case LinkLocalState::DEFEND:
        m_state = LinkLocalState::MONITOR;
        break;
    default:
        break;
    }
    return m_state;
}

LinkLocalState LinkLocalClient::onReceive(int &protocolSocket, int64_t &timeoutMs)
{
    // Frames shorter than the Ethernet minimum arrive padded: read more than the 28 bytes.
    uint8_t buffer[64];
    const ssize_t received = m_backend.receive(protocolSocket, buffer, sizeof buffer);
    ArpPacket packet;
    if (received < 0 || !ArpPacket::parse(buffer, size_t(received), &packet))
        return m_state;
    if (packet.operation != ArpPacket::Request && packet.operation != ArpPacket::Reply)
        return m_state;

    const bool conflict = isConflict(packet);
    const bool probe = isProbeForCandidate(packet);
    switch (m_state) {
    case LinkLocalState::PROBE:
    case LinkLocalState::ANNOUNCE:
        if (conflict || probe)
            restartProbing(timeoutMs);
        break;
    case LinkLocalState::MONITOR:
        if (conflict) {
            sendArp(protocolSocket, false);
            m_state = LinkLocalState::DEFEND;
            timeoutMs = DefendIntervalMs;
        }
        break;
    case LinkLocalState::DEFEND:
        if (conflict || probe) {
            m_backend.clearInterfaceIp(m_interface.name());
            restartProbing(timeoutMs);
        }
        break;
    }
    return m_state;
}

LinkLocalState LinkLocalClient::stop(int &protocolSocket)
{
    if (m_state == LinkLocalState::MONITOR || m_state == LinkLocalState::DEFEND)
        m_backend.clearInterfaceIp(m_interface.name());
    m_state = LinkLocalState::PROBE;
    if (protocolSocket != -1)
        m_backend.closeSocket(protocolSocket);
    protocolSocket = -1;
    return m_state;
}

bool LinkLocalClient::isConflict(const ArpPacket &packet) const
{
    return packet.senderAddress == m_candidate && packet.senderMac != m_interface.mac();
}

// Another host probing for the same address (RFC 3927 2.2.1): sender address 0, our candidate as
// target, and not one of our own frames.
bool LinkLocalClient::isProbeForCandidate(const ArpPacket &packet) const
{
    return packet.operation == ArpPacket::Request && packet.senderAddress == 0 && packet.targetAddress == m_candidate &&
        packet.senderMac != m_interface.mac() && packet.targetMac != m_interface.mac();
}

void LinkLocalClient::restartProbing(int64_t &timeoutMs)
{
    // Counted across restarts (reset when starting and when claiming), so that a busy link falls
    // to one new candidate a minute after ten conflicts in a row.
    ++m_conflicts;
    m_candidate = pickLinkLocalAddress(m_backend);
    m_probes = 0;
    m_state = LinkLocalState::PROBE;
    timeoutMs = m_conflicts >= MaxConflicts ? RateLimitDelayMs : 0;
}

void LinkLocalClient::sendArp(int protocolSocket, bool probe)
{
    if (protocolSocket == -1)
        return;
    ArpPacket packet;
    packet.operation = ArpPacket::Request;
    packet.senderMac = m_interface.mac();
    packet.senderAddress = probe ? 0 : m_candidate;
    packet.targetMac = probe ? MacAddress{} : m_interface.mac();
    packet.targetAddress = m_candidate;
    const auto bytes = packet.serialize();
    m_backend.sendFrame(protocolSocket, ArpPacket::Ethertype, m_interface.kernelIndex(), BroadcastMac, bytes.data(),
                        bytes.size());
}
