#include "artnet/ArtNetNode.h"

#include "vortan_core/Log.h"

#include <algorithm>
#include <array>
#include <cstring>

using namespace artnet;

namespace {

constexpr int64_t PollIntervalMs = 1500;
constexpr int NodeAgeLimit = 3;
constexpr uint64_t MaxTransmitUniverses = 32768;

} // namespace

struct ArtNetNode::State
{
    int32_t interfaceIndex = 0;
    uint8_t style = 0;
    uint16_t firmwareVersion = 0;
    uint16_t oemCode = 0;
    uint16_t estaCode = 0;
    char shortName[18] = {};
    uint32_t broadcastAddress = 0;
    uint32_t network = 0;
    uint32_t netmask = 0;
    uint32_t address = 0;
    MacAddress mac{};
    uint64_t transmitCount = 0;
    bool unicastOnly = false;
    std::bitset<256> alwaysBroadcast;
    std::array<uint8_t, MaxDatagram> outgoing{};
    std::array<uint8_t, 256> sequence{};
    int64_t lastPollMs = 0;
    bool ownReplySeen = false;
    uint8_t activity = 0;
    std::array<std::map<uint32_t, int>, 256> nodes;
};

ArtNetNode::ArtNetNode(ArtNetLink *link)
{
    if (!link) {
        m_ownLink.reset(new SocketArtNetLink);
        link = m_ownLink.get();
    }
    m_link = link;
}

ArtNetNode::~ArtNetNode()
{
    close();
}

bool ArtNetNode::open(int32_t interfaceIndex, uint16_t oemCode, uint16_t estaCode, const char *shortName)
{
    // A second open starts afresh rather than leaking the first socket.
    close();
    ArtNetLink::InterfaceState interface;
    if (!m_link->interfaceState(interfaceIndex, &interface)) {
        debugPrintf("Interface %d not connected\n", interfaceIndex);
        return false;
    }
    std::unique_ptr<State> state(new State);
    state->interfaceIndex = interfaceIndex;
    state->oemCode = oemCode;
    state->estaCode = estaCode;
    if (shortName)
        std::strncpy(state->shortName, shortName, sizeof state->shortName - 1);
    state->address = interface.address;
    state->netmask = interface.netmask;
    state->network = interface.address & interface.netmask;
    state->broadcastAddress = interface.address | ~interface.netmask;
    state->mac = interface.mac;
    state->lastPollMs = m_link->nowUs() / 1000;
    int error = 0;
    if (!m_link->openSocket(interfaceIndex, &error)) {
        debugPrintf("Failed to create ArtNet socket %d\n", error);
        return false;
    }
    m_state = std::move(state);
    return true;
}

void ArtNetNode::close()
{
    if (!m_state)
        return;
    m_link->closeSocket();
    m_state.reset();
}

void ArtNetNode::setReceiveHandler(uint16_t portAddress, UniverseHandler handler)
{
    if (!handler) {
        m_receivers.erase(portAddress);
        return;
    }
    if (portAddress > MaxPortAddress) {
        logMessage(LogPriorities::Warning, "Art-Net: universe %u has no 15-bit Port-Address; nothing is received",
                   unsigned(portAddress));
        return;
    }
    m_receivers[portAddress] = std::move(handler);
}

void ArtNetNode::service()
{
    if (!m_state)
        return;
    m_repliedTo.clear();
    const int64_t startUs = m_link->nowUs();
    while (m_link->nowUs() - startUs < ReadBudgetUs) {
        const int count = m_link->receive(m_batch);
        if (count <= 0)
            break;
        m_read += uint64_t(count);
        m_newest.clear();
        for (int slot = 0; slot < count; ++slot)
            handle(m_batch.datagram(slot));
        deliverNewest();
        // A handler may have closed the node.
        if (!m_state)
            return;
    }
    const int64_t nowMs = m_link->nowUs() / 1000;
    if (m_state->style == 1 && nowMs - m_state->lastPollMs > PollIntervalMs) {
        sendPoll();
        ageNodes();
        m_state->lastPollMs = nowMs;
    }
}

void ArtNetNode::handle(const DatagramBatch::Datagram &datagram)
{
    State &state = *m_state;
    if ((datagram.sourceAddress & state.netmask) != state.network)
        return;
    const Received received = parse(datagram.bytes, datagram.length);
    switch (received.kind) {
    case Received::Dmx: {
        const auto entry = m_receivers.find(received.portAddress);
        if (entry == m_receivers.end())
            return;
        state.activity |= entry == m_receivers.begin() ? 0x01 : 0x02;
        const auto newest = std::find_if(m_newest.begin(), m_newest.end(), [&received](const Received &kept) {
            return kept.portAddress == received.portAddress;
        });
        if (newest != m_newest.end())
            *newest = received;
        else
            m_newest.push_back(received);
        return;
    }
    case Received::Poll: {
        const uint32_t destination = (received.pollFlags & 0x01) ? datagram.sourceAddress : state.broadcastAddress;
        if (m_repliedTo.insert(destination).second)
            reply(destination);
        return;
    }
    case Received::PollReply:
        if (state.style != 1)
            return;
        if (datagram.sourceAddress == state.address && datagram.sourcePort == Port)
            state.ownReplySeen = true;
        for (size_t k = 0; k < 4; ++k) {
            if (received.portTypes[k] & 0x80)
                state.nodes[received.swOut[k]][received.replyAddress] = 0;
        }
        return;
    case Received::Ignored:
        return;
    }
}

void ArtNetNode::deliverNewest()
{
    for (const Received &frame : m_newest) {
        // An earlier handler may have removed this one.
        const auto entry = m_receivers.find(frame.portAddress);
        if (entry == m_receivers.end())
            continue;
        // The handler may change the table; call a copy.
        const UniverseHandler handler = entry->second;
        handler(frame.data, frame.length);
        if (!m_state)
            return;
    }
}

void ArtNetNode::reply(uint32_t destination)
{
    State &state = *m_state;
    PollReplyFields fields;
    fields.address = state.address;
    fields.firmwareVersion = state.firmwareVersion;
    fields.oemCode = state.oemCode;
    fields.estaCode = state.estaCode;
    fields.shortName = state.shortName;
    const uint64_t receivers = m_receivers.size();
    const uint64_t ports = std::max(state.transmitCount, receivers);
    fields.numPorts = uint16_t(std::min<uint64_t>(ports, 2));
    fields.portTypes[0] = uint8_t((receivers >= 1 ? 0x80 : 0) | (state.transmitCount >= 1 ? 0x40 : 0));
    fields.portTypes[1] = uint8_t((receivers >= 2 ? 0x80 : 0) | (state.transmitCount >= 2 ? 0x40 : 0));
    fields.goodInput[0] = (state.activity & 0x01) ? 0x80 : 0;
    fields.goodInput[1] = (state.activity & 0x02) ? 0x80 : 0;
    fields.goodOutput[0] = (state.activity & 0x10) ? 0x80 : 0;
    fields.goodOutput[1] = (state.activity & 0x20) ? 0x80 : 0;
    auto entry = m_receivers.begin();
    if (entry != m_receivers.end()) {
        fields.netSwitch = uint8_t((entry->first >> 8) & 0x7F);
        fields.subSwitch = uint8_t((entry->first >> 4) & 0x0F);
        fields.swOut[0] = uint8_t(entry->first & 0xFF);
        if (++entry != m_receivers.end())
            fields.swOut[1] = uint8_t(entry->first & 0xFF);
    }
    fields.style = state.style;
    fields.mac = state.mac;
    const size_t length = writePollReply(fields, state.outgoing.data());
    state.activity = 0;
    sendDatagram(length, destination);
}

void ArtNetNode::ageNodes()
{
    for (std::map<uint32_t, int> &table : m_state->nodes) {
        for (auto node = table.begin(); node != table.end();) {
            if (++node->second >= NodeAgeLimit)
                node = table.erase(node);
            else
                ++node;
        }
    }
}

bool ArtNetNode::startOutput(uint64_t universeCount, bool unicastOnly, const std::set<int> &alwaysBroadcast)
{
    if (!m_state || universeCount > MaxTransmitUniverses)
        return false;
    State &state = *m_state;
    state.style = 1;
    state.transmitCount = universeCount;
    state.unicastOnly = unicastOnly;
    for (int universe : alwaysBroadcast) {
        if (universe >= 0 && universe < 256)
            state.alwaysBroadcast.set(size_t(universe));
    }
    state.lastPollMs = m_link->nowUs() / 1000;
    sendPoll();
    return true;
}

void ArtNetNode::stopOutput()
{
    if (!m_state)
        return;
    m_state->style = 0;
    m_state->transmitCount = 0;
}

void ArtNetNode::sendDmx(int universe, const uint8_t *data, size_t length)
{
    if (!m_state)
        reportFatalError("Assert: 'pInternals' is FALSE", __LINE__, __FILE__);
    State &state = *m_state;
    if (!state.ownReplySeen || universe < 0 || universe > 255 || length < 1 || length > MaxDmxLength)
        return;
    uint8_t &sequence = state.sequence[size_t(universe)];
    sequence = sequence == 255 ? 1 : uint8_t(sequence + 1);
    const size_t size = writeDmx(sequence, uint16_t(universe), data, length, state.outgoing.data());
    state.activity |= (universe & 1) ? 0x20 : 0x10;
    const std::map<uint32_t, int> &table = state.nodes[size_t(universe)];
    const size_t n = table.size();
    const bool b = state.alwaysBroadcast.test(size_t(universe));
    const bool u = state.unicastOnly;
    bool broadcast = false;
    bool unicast = false;
    if (n > 5 && !u) {
        broadcast = true;
    } else if (n >= 1) {
        broadcast = b;
        unicast = !b;
    } else {
        broadcast = b || (!u && state.transmitCount < 30);
    }
    if (broadcast) {
        sendDatagram(size, state.broadcastAddress);
    } else if (unicast) {
        for (const auto &node : table)
            sendDatagram(size, node.first);
    }
}

void ArtNetNode::sendPoll()
{
    if (!m_state)
        return;
    const size_t length = writePoll(m_state->outgoing.data());
    sendDatagram(length, m_state->broadcastAddress);
}

void ArtNetNode::sendDatagram(size_t length, uint32_t address)
{
    if (!m_state || length > MaxDatagram)
        return;
    if (!m_link->send(m_state->outgoing.data(), length, address))
        ++m_sendsDropped;
}

std::map<uint32_t, int> ArtNetNode::nodesOf(int universe) const
{
    if (!m_state || universe < 0 || universe > 255)
        return {};
    return m_state->nodes[size_t(universe)];
}

ArtNetNode &unitArtNetNode()
{
    static ArtNetNode node;
    return node;
}
