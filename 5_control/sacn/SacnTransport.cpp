/*
 * Runs the sending and receiving of sACN universes from service, which the owner calls
 * periodically. State holds what lasts from open to close: the source identity, whether the
 * receive socket is open, and the universes being sent. The handler table lies outside it and
 * survives a close, so open joins those groups again, while universes to send must be started anew
 * after each open. startUniverse, setSlot and setUniverseData edit a stored packet and its state;
 * service sends what is due, then reads batches and passes the newest packets to the handlers.
 */
#include "sacn/SacnTransport.h"

#include <algorithm>
#include <array>
#include <cstring>

using namespace sacn;

namespace {

uint8_t nextSequence(uint8_t sequence)
{
    return sequence == 255 ? 1 : uint8_t(sequence + 1);
}

constexpr uint8_t MaxAddressPriority = 200;

} // namespace

SacnTransport::SacnTransport(SacnLink *link)
{
    if (!link) {
        m_ownLink.reset(new SocketSacnLink);
        link = m_ownLink.get();
    }
    m_link = link;
}

SacnTransport::~SacnTransport()
{
    close();
}

bool SacnTransport::open(int32_t interfaceIndex, const ComponentId &cid, const char *sourceName)
{
    // A second open starts afresh instead of stopping the process.
    close();
    uint32_t address = 0;
    if (!m_link->interfaceAddress(interfaceIndex, &address))
        return false;
    std::unique_ptr<State> state(new State);
    state->interfaceIndex = interfaceIndex;
    state->cid = cid;
    if (sourceName)
        std::strncpy(state->sourceName, sourceName, sizeof state->sourceName - 1);
    if (!m_link->openSendSocket(interfaceIndex, address)) {
        // close would return at once here because m_state is not set yet, so the link is told
        // directly.
        m_link->closeSockets();
        return false;
    }
    m_state = std::move(state);
    if (!m_receivers.empty()) {
        if (!openReceiveSocket()) {
            m_link->closeSockets();
            m_state.reset();
            return false;
        }
        for (const auto &entry : m_receivers)
            m_link->joinGroup(groupAddress(entry.first), true, interfaceIndex);
    }
    return true;
}

bool SacnTransport::openReceiveSocket()
{
    m_state->receiving = m_link->openReceiveSocket(m_state->interfaceIndex);
    return m_state->receiving;
}

void SacnTransport::close()
{
    if (!m_state)
        return;
    m_link->closeSockets();
    m_state.reset();
}

bool SacnTransport::setReceiveHandler(uint16_t universe, UniverseHandler handler)
{
    if (handler) {
        if (m_state) {
            // Opening comes before the table entry, so a failure leaves m_receivers empty and the
            // next handler set tries again.
            if (m_receivers.empty() && !openReceiveSocket())
                return false;
            m_link->joinGroup(groupAddress(universe), true, m_state->interfaceIndex);
        }
        m_receivers[universe] = std::move(handler);
        return true;
    }
    if (m_receivers.erase(universe) == 0 || !m_state)
        return true;
    if (!m_receivers.empty()) {
        m_link->joinGroup(groupAddress(universe), false, m_state->interfaceIndex);
    } else {
        m_link->closeReceiveSocket();
        m_state->receiving = false;
    }
    return true;
}

void SacnTransport::service()
{
    if (!m_state)
        return;
    const int64_t nowMs = m_link->nowUs() / 1000;
    for (auto &entry : m_state->transmit) {
        TransmitUniverse &universe = entry.second;
        const bool due = m_resendAll || universe.state == Changed ||
            (universe.state == Active && nowMs - universe.lastSendMs > ResendIntervalMs);
        if (due)
            send(universe, nowMs);
    }
    // Read afresh after the sends, so that time spent sending does not use up the read budget.
    const int64_t startUs = m_link->nowUs();
    while (m_state->receiving && m_link->nowUs() - startUs < ReadBudgetUs) {
        const int count = m_link->receive(m_batch);
        if (count <= 0)
            return;
        m_read += uint64_t(count);
        m_newest.clear();
        for (int slot = 0; slot < count; ++slot) {
            const DatagramBatch::Datagram &datagram = m_batch.datagram(slot);
            // A packet that fails a check is dropped; the ones after it are read all the same.
            DataPacket packet;
            if (!parse(datagram.bytes, datagram.length, &packet) || m_receivers.count(packet.universe) == 0)
                continue;
            const auto newest = std::find_if(m_newest.begin(), m_newest.end(), [&packet](const DataPacket &kept) {
                return kept.universe == packet.universe;
            });
            // Universes 1, 2, 1 in a batch leave two entries, with the third datagram's data in
            // the place of the first.
            if (newest != m_newest.end())
                *newest = packet;
            else
                m_newest.push_back(packet);
        }
        // The entries point into m_batch, so they must be delivered before the next receive fills
        // it again.
        deliverNewest();
        // A handler may have closed the transport.
        if (!m_state)
            return;
    }
}

void SacnTransport::deliverNewest()
{
    for (const DataPacket &packet : m_newest) {
        // An earlier handler may have removed this one.
        const auto entry = m_receivers.find(packet.universe);
        if (entry == m_receivers.end())
            continue;
        // The handler may change the table; call a copy.
        const UniverseHandler handler = entry->second;
        handler(packet.universe, packet.channels, packet.slotCount);
        if (!m_state || !m_state->receiving)
            return;
    }
}

void SacnTransport::sendPacket(const Packet &packet, uint32_t group)
{
    if (!m_link->send(packet.data(), PacketSize, group))
        ++m_sendsDropped;
}

// Data and priority packets share one sequence: with 7 in the data packet, the priority packet
// goes out as 8 and the next data packet as 9. A dropped packet uses up its number too and is not
// retried before the next change or resend.
void SacnTransport::send(TransmitUniverse &universe, int64_t nowMs)
{
    const uint32_t group = groupAddress(uint16_t(universe.universe));
    sendPacket(universe.data, group);
    uint8_t sequence = nextSequence(universe.data[SequenceOffset]);
    universe.data[SequenceOffset] = sequence;
    if (universe.priority) {
        (*universe.priority)[SequenceOffset] = sequence;
        sendPacket(*universe.priority, group);
        universe.data[SequenceOffset] = nextSequence(sequence);
    }
    universe.lastSendMs = nowMs;
    universe.state = Active;
}

void SacnTransport::startUniverse(int universe, uint8_t priority, const uint8_t *priorities)
{
    if (!m_state)
        return;
    auto found = m_state->transmit.find(universe);
    if (found == m_state->transmit.end()) {
        TransmitUniverse fresh;
        fresh.universe = universe;
        fresh.data = blankPacket();
        found = m_state->transmit.emplace(universe, fresh).first;
    }
    // A universe started before keeps its channel levels and sequence number; writeSource replaces
    // only the source fields.
    TransmitUniverse &record = found->second;
    record.state = Active;
    record.lastSendMs = m_link->nowUs() / 1000;
    writeSource(record.data, m_state->cid, priority, uint16_t(universe), m_state->sourceName);
    if (priorities) {
        record.priority = std::make_shared<Packet>(record.data);
        Packet &packet = *record.priority;
        packet[StartCodeOffset] = PriorityStartCode;
        // With a universe priority of 100, entries of 0, 150 and 200 are kept and 201 becomes 100.
        for (size_t j = 0; j < 512; ++j)
            packet[SlotsOffset + j] = priorities[j] <= MaxAddressPriority ? priorities[j] : priority;
    }
}

// A stopped universe is treated like an unknown one: both give null. The pointer stays valid until
// close, since records are not erased singly and std::map does not move them.
SacnTransport::TransmitUniverse *SacnTransport::liveUniverse(int universe)
{
    if (!m_state)
        return nullptr;
    const auto found = m_state->transmit.find(universe);
    if (found == m_state->transmit.end() || found->second.state == Idle)
        return nullptr;
    return &found->second;
}

void SacnTransport::setUniverseData(int universe, const uint8_t *data)
{
    TransmitUniverse *record = liveUniverse(universe);
    if (!record || !data)
        return;
    std::memcpy(&record->data[SlotsOffset], data, 512);
    record->state = Changed;
}

// An equal value or an index outside 0 to 511 leaves the state alone, so it causes no send of its
// own. Of two changes between service calls to an Active universe, the first returns Active and
// the second Changed.
int SacnTransport::setSlot(int universe, int index, uint8_t value)
{
    TransmitUniverse *record = liveUniverse(universe);
    if (!record)
        return Idle;
    const int before = record->state;
    if (index >= 0 && index < 512 && record->data[SlotsOffset + size_t(index)] != value) {
        record->data[SlotsOffset + size_t(index)] = value;
        record->state = Changed;
    }
    return before;
}

int SacnTransport::stopUniverse(int universe)
{
    if (!m_state)
        return Idle;
    const auto found = m_state->transmit.find(universe);
    if (found == m_state->transmit.end())
        return Idle;
    const int before = found->second.state;
    // The record stays in the map, so its levels and sequence number are still there for a
    // restart.
    found->second.state = Idle;
    return before;
}

SacnTransport &unitSacnTransport()
{
    // Constructed on the first call; with no link given it makes its own SocketSacnLink.
    static SacnTransport transport;
    return transport;
}
