/*
 * Plays the cards of a panel wall in memory. announcementRound gives the broadcasts of the cards
 * that are not silent; receive takes a frame from the unit, finds the card by port and address and
 * hands it to assignment or parameterReply. An assignment gets no reply but shows in the card's
 * next announcement, while a parameter request is answered at once. wall_.cards, states_ and
 * stored_ share one card index. A reboot, requested through a parameter write, silences the card
 * until announcementRound has counted its rounds down.
 */
#include "simulator/PanelSimulator.h"

#include "zentavo_objects/PanelMessage.h"

#include <algorithm>

namespace {

constexpr quint8 StartByte = 1;
constexpr int AnnouncementType = 3;
constexpr int AssignmentType = 4;
constexpr int ParameterType = 5;
constexpr size_t AssignmentLength = 46;

// Parameter operations (byte 6) and the version from which items carry an instance byte.
constexpr quint8 ReadOperation = 0;
constexpr quint8 ValuesOperation = 1;
constexpr quint8 WriteOperation = 2;
constexpr quint8 AcknowledgeOperation = 3;
constexpr int InstanceVersion = 2;

// Announcement card flags (byte 23).
constexpr quint8 AssignedFlag = 0x01;
constexpr quint8 ReadZeroFlag = 0x02;

// Puts the most significant byte first: 0x0102 ends as 0x01 in p[6] and 0x02 in p[7], after six
// zeros. The caller provides eight bytes.
void writeBig64(quint8 *p, quint64 value)
{
    for (int i = 0; i < 8; ++i)
        p[i] = quint8(value >> (56 - 8 * i));
}

// Fills five bytes, the manufacturer id high byte first, so 0x0ca1 becomes 0x0c, 0xa1.
void writeEntry(quint8 *p, const SimulatedNode &node)
{
    p[0] = node.subSlot;
    p[1] = quint8(node.key.manufacturerId >> 8);
    p[2] = quint8(node.key.manufacturerId);
    p[3] = node.key.familyId;
    p[4] = node.key.productId;
}

// The frame must already have its final unpadded size, since that size goes into the length field.
// Version 2 with type 3 makes byte 1 0x23.
void writeHeader(std::vector<quint8> &frame, int version, int type)
{
    frame[0] = StartByte;
    frame[1] = quint8(version * 16 + type);
    setPanelFrameLength(frame.data(), frame.size(), int(frame.size()));
}

// A frame the card accepts from the unit: a whole header, a length inside the received bytes,
// the start byte and the card's own protocol version.
bool acceptable(const quint8 *frame, size_t size, int version)
{
    const int length = panelFrameLength(frame, size);
    // The two length tests come first, so the start byte is read only when the received bytes
    // cover a header.
    return length >= int(PanelFrame::HeaderSize) && size_t(length) <= size && frame[0] == StartByte &&
        panelFrameVersion(frame, size) == version;
}

// The zeros are added after the length field was written, so that field still separates content
// from padding.
PanelSimulator::Frame padded(int port, const MacAddress &source, const MacAddress &destination,
                             std::vector<quint8> bytes)
{
    if (bytes.size() < PanelSimulator::MinimumPayload)
        bytes.resize(PanelSimulator::MinimumPayload, 0);
    return {port, source, destination, std::move(bytes)};
}

} // namespace

// Sizing states_ and stored_ from wall_ relies on wall_ being declared before them, because
// members are initialised in declaration order.
PanelSimulator::PanelSimulator(PanelWall wall)
    : wall_(std::move(wall)), states_(wall_.cards.size()), stored_(wall_.cards.size())
{ }

// Port and address must both match; the same address on another port finds nothing.
std::optional<size_t> PanelSimulator::findCard(int port, const MacAddress &destination) const
{
    for (size_t i = 0; i < wall_.cards.size(); ++i) {
        if (wall_.cards[i].port == port && wall_.cards[i].wireAddress() == destination)
            return i;
    }
    return std::nullopt;
}

std::vector<quint8> PanelSimulator::announcement(size_t card) const
{
    const SimulatedCard &c = wall_.cards.at(card);
    const size_t n = c.nodes.size();
    // Version 1 has one entry at byte 24; version 2 entries at 25 + 5i; the others entry 0 at
    // 26 and entry i > 0 at 27 + 5i (byte 31 unused).
    const size_t length = c.version == 1 ? 29 : c.version == 2 ? 25 + 5 * n : 27 + 5 * n;
    // Worked sizes: a version 3 card with two nodes takes 27 + 10 = 37 bytes, with entries at 26
    // and 32, the second ending exactly at the frame's end.
    std::vector<quint8> frame(length, 0);
    writeHeader(frame, c.version, AnnouncementType);
    writeBig64(&frame[4], c.linkA);
    writeBig64(&frame[12], c.linkB);
    frame[20] = c.statusA;
    frame[21] = c.statusB;
    frame[22] = c.codeListFlags;
    frame[23] = quint8((states_[card].assigned ? AssignedFlag : 0) | (c.readZero ? ReadZeroFlag : 0));
    if (c.version == 1) {
        writeEntry(&frame[24], c.nodes[0]);
        return frame;
    }
    // Version 0 shares the long layout but leaves this byte zero.
    if (c.version >= 2)
        frame[24] = c.writeTransaction;
    for (size_t i = 0; i < n; ++i) {
        const size_t at = c.version == 2 ? 25 + 5 * i : i == 0 ? 26 : 27 + 5 * i;
        writeEntry(&frame[at], c.nodes[i]);
    }
    return frame;
}

std::vector<PanelSimulator::Frame> PanelSimulator::announcementRound()
{
    std::vector<Frame> frames;
    for (size_t i = 0; i < wall_.cards.size(); ++i) {
        // A card with 2 silent rounds misses two rounds and announces itself in the third. Its
        // count is already 0 after the second, so receive accepts frames for it from then on.
        if (states_[i].silentRounds > 0) {
            --states_[i].silentRounds;
            continue;
        }
        frames.push_back(padded(wall_.cards[i].port, wall_.cards[i].wireAddress(), BroadcastMac, announcement(i)));
    }
    return frames;
}

std::vector<PanelSimulator::Frame> PanelSimulator::receive(int port, const MacAddress &unitAddress,
                                                           const MacAddress &destination, const quint8 *frame,
                                                           size_t size)
{
    const std::optional<size_t> card = findCard(port, destination);
    // The order matters: the index is used only once a card was found, and a silent card drops
    // even well-formed frames.
    if (!card || states_[*card].silentRounds > 0 || !acceptable(frame, size, wall_.cards[*card].version))
        return {};
    std::vector<Frame> replies;
    switch (frame[1] & 0x0F) {
    case AssignmentType:
        assignment(*card, frame, size);
        break;
    case ParameterType: {
        std::vector<quint8> reply = parameterReply(*card, frame, size);
        if (!reply.empty())
            replies.push_back(padded(port, wall_.cards[*card].wireAddress(), unitAddress, std::move(reply)));
        break;
    }
    default:
        break;
    }
    return replies;
}

void PanelSimulator::assignment(size_t card, const quint8 *frame, size_t size)
{
    const size_t length = size_t(panelFrameLength(frame, size));
    if (length < AssignmentLength)
        return;
    const quint16 assign = quint16(frame[4] << 8 | frame[5]);
    // Two values are accepted: the magic assigns the card and 0 releases it. Anything else leaves
    // the earlier state and the counter untouched.
    if (assign != AssignMagic && assign != 0)
        return;
    CardState &state = states_[card];
    // Recorded now, confirmed by the next announcement's assigned flag.
    state.assigned = assign == AssignMagic;
    // Copies the declared length, so padding is not recorded.
    state.assignment.assign(frame, frame + length);
    ++state.assignmentsReceived;
}

// Parameter values, the recorded assignment and the counters survive. Clearing the stored replies
// lets a transaction number used before the reboot act again.
void PanelSimulator::reboot(size_t card)
{
    CardState &state = states_[card];
    state.assigned = false;
    state.silentRounds = RebootSilence;
    stored_[card].clear();
}

std::vector<quint8> PanelSimulator::parameterReply(size_t card, const quint8 *frame, size_t size)
{
    SimulatedCard &c = wall_.cards[card];
    const size_t length = size_t(panelFrameLength(frame, size));
    // From here on the fixed bytes before the first item can be read without further checks.
    if (length < PanelFrame::FirstItemByte)
        return {};
    const quint8 transaction = frame[4];
    const quint8 subSlot = frame[5];
    const quint8 operation = frame[PanelFrame::ItemKindByte];
    const int count = frame[PanelFrame::ItemCountByte];
    if (operation != ReadOperation && operation != WriteOperation)
        return {};
    if (std::none_of(c.nodes.begin(), c.nodes.end(), [&](const SimulatedNode &n) { return n.subSlot == subSlot; }))
        return {};
    // A request that does not hold all the items it counts is not answered.
    for (int i = 0; i < count; ++i) {
        if (panelMessageItemOffset(frame, length, i) < 0)
            return {};
    }
    // Repeated requests count too, but those rejected above do not.
    ++states_[card].requestsReceived;

    // A repeated transaction number gets the reply already sent, without acting again.
    std::vector<StoredReply> &stored = stored_[card];
    // One reply is kept per sub-slot and operation, so a read does not displace the last write's
    // reply. Only the latest number is remembered: after writes 7 and 8, another 7 is carried out
    // again.
    auto previous = std::find_if(stored.begin(), stored.end(), [&](const StoredReply &r) {
        return r.subSlot == subSlot && r.operation == operation;
    });
    if (previous != stored.end() && previous->transaction == transaction)
        return previous->bytes;

    std::vector<quint8> reply(MaximumReply, 0);
    reply[0] = StartByte;
    reply[1] = quint8(c.version * 16 + ParameterType);
    reply[4] = transaction;
    reply[5] = subSlot;
    reply[PanelFrame::ItemKindByte] = operation == ReadOperation ? ValuesOperation : AcknowledgeOperation;
    // The reply starts without items; the length field is read back at the end to cut the buffer
    // to size.
    setPanelFrameLength(reply.data(), reply.size(), int(PanelFrame::FirstItemByte));
    std::map<SimulatedPid, QByteArray> &table = c.parameters[subSlot];
    bool rebooting = false;
    for (int i = 0; i < count; ++i) {
        const quint16 id = panelMessageItemId(frame, length, i);
        // Version 0 and 1 items have no instance; the helper gives 0 for them.
        const quint8 instance = c.version >= InstanceVersion ? panelMessageItemSubIndex(frame, length, i) : 0;
        const auto it = table.find({id, instance});
        if (operation == ReadOperation) {
            // A parameter missing from the table still gets an item, with the one-byte
            // UnknownParameter as its value.
            const bool appended = it == table.end()
                ? panelMessageAppendByte(reply.data(), reply.size(), id, instance, UnknownParameter)
                : panelMessageAppendData(reply.data(), reply.size(), id, instance,
                                         reinterpret_cast<const quint8 *>(it->second.constData()),
                                         size_t(it->second.size()));
            if (!appended) {
                // No room left: ask the unit to read from this item on again.
                if (!panelMessageAppendByte(reply.data(), reply.size(), id, instance, ReplyFull))
                    return {};
                break;
            }
            continue;
        }
        // The reboot waits until the loop is done, so the other writes of the same request still
        // take effect.
        if (id == RebootId) {
            rebooting = true;
            continue;
        }
        // Status 1 stands unless the parameter exists and its value can be copied. A write
        // therefore replaces values but does not add parameters, and a value over 255 bytes is
        // refused.
        quint8 status = 1;
        if (it != table.end()) {
            quint8 value[255];
            const size_t n = panelMessageItemLength(frame, length, i);
            if (n <= sizeof value && panelMessageItemData(frame, length, i, value, n)) {
                it->second = QByteArray(reinterpret_cast<const char *>(value), int(n));
                status = 0;
            }
        }
        if (!panelMessageAppendByte(reply.data(), reply.size(), id, instance, status))
            return {};
    }
    // Set before the reboot check, so a card that reboots announces this number when it returns.
    if (operation == WriteOperation)
        c.writeTransaction = transaction;
    // Returning here is necessary: reboot empties the stored replies, which leaves previous
    // invalid for the code below.
    if (rebooting) {
        reboot(card);
        return {};
    }
    reply.resize(size_t(panelFrameLength(reply.data(), reply.size())));
    // The first request of a sub-slot and operation adds an entry; later ones overwrite it, so the
    // list does not grow with traffic.
    if (previous == stored.end())
        previous = stored.insert(stored.end(), StoredReply{subSlot, operation, transaction, {}});
    previous->transaction = transaction;
    previous->bytes = reply;
    return reply;
}
