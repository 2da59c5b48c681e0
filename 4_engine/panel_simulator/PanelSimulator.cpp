#include "panel_simulator/PanelSimulator.h"

#include "zentavo_objects/PanelMessage.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace {

constexpr quint8 StartByte = 1;
constexpr int AnnouncementType = 3;
constexpr int AssignmentType = 4;
constexpr int ParameterType = 5;
constexpr int BlockType = 6;
constexpr int ProbeType = 7;
constexpr int ProbeVersion = 4;
constexpr size_t AssignmentLength = 46;

// Parameter operations (byte 6) and the version from which items carry an instance byte.
constexpr quint8 ReadOperation = 0;
constexpr quint8 ValuesOperation = 1;
constexpr quint8 WriteOperation = 2;
constexpr quint8 AcknowledgeOperation = 3;
constexpr int InstanceVersion = 2;

// Block operations (byte 6) and the key under which the last block reply is kept.
constexpr quint8 BlockRead = 0;
constexpr quint8 BlockWriteStart = 1;
constexpr quint8 BlockWriteData = 2;
constexpr quint8 BlockReplyKey = 0x60;
// The largest block a card takes.
constexpr quint32 MaximumBlockSize = 16u << 20;

// Announcement card flags (byte 23).
constexpr quint8 AssignedFlag = 0x01;
constexpr quint8 ReadZeroFlag = 0x02;

void writeBig64(quint8 *p, quint64 value)
{
    for (int i = 0; i < 8; ++i)
        p[i] = quint8(value >> (56 - 8 * i));
}

void writeBig32(quint8 *p, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = quint8(value >> (24 - 8 * i));
}

quint32 readBig32(const quint8 *p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

void writeEntry(quint8 *p, const SimulatedNode &node)
{
    p[0] = node.subSlot;
    p[1] = quint8(node.key.manufacturerId >> 8);
    p[2] = quint8(node.key.manufacturerId);
    p[3] = node.key.familyId;
    p[4] = node.key.productId;
}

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
    return length >= int(PanelFrame::HeaderSize) && size_t(length) <= size && frame[0] == StartByte &&
        panelFrameVersion(frame, size) == version;
}

PanelSimulator::Frame padded(int port, const MacAddress &source, const MacAddress &destination,
                             std::vector<quint8> bytes)
{
    if (bytes.size() < PanelSimulator::MinimumPayload)
        bytes.resize(PanelSimulator::MinimumPayload, 0);
    return {port, source, destination, std::move(bytes)};
}

} // namespace

PanelSimulator::PanelSimulator(PanelWall wall)
    : wall_(std::move(wall)),
      states_(wall_.cards.size()),
      faults_(wall_.cards.size()),
      stored_(wall_.cards.size()),
      writes_(wall_.cards.size())
{ }

std::optional<size_t> PanelSimulator::findCard(int port, const MacAddress &destination) const
{
    for (size_t i = 0; i < wall_.cards.size(); ++i) {
        if (!states_[i].removed && wall_.cards[i].port == port && wall_.cards[i].wireAddress() == destination)
            return i;
    }
    return std::nullopt;
}

std::optional<size_t> PanelSimulator::addCard(SimulatedCard card, QString *error)
{
    if (findCard(card.port, card.wireAddress())) {
        *error = QStringLiteral("its address is taken on port %1").arg(card.port);
        return std::nullopt;
    }
    if (wall_.cards.size() >= PanelWall::MaximumCards) {
        *error = QStringLiteral("the simulator holds %1 cards already").arg(PanelWall::MaximumCards);
        return std::nullopt;
    }
    wall_.cards.push_back(std::move(card));
    states_.emplace_back();
    faults_.emplace_back();
    stored_.emplace_back();
    writes_.emplace_back();
    return wall_.cards.size() - 1;
}

bool PanelSimulator::moveCard(size_t card, int port, QString *error)
{
    const std::optional<size_t> holder = findCard(port, wall_.cards.at(card).wireAddress());
    if (holder && *holder != card) {
        *error = QStringLiteral("its address is taken on port %1").arg(port);
        return false;
    }
    wall_.cards[card].port = port;
    return true;
}

void PanelSimulator::removeCard(size_t card)
{
    states_.at(card).removed = true;
    stored_[card].clear();
    writes_[card].clear();
    dropHeldReplies(card);
}

void PanelSimulator::dropHeldReplies(size_t card)
{
    held_.erase(std::remove_if(held_.begin(), held_.end(), [&](const HeldReply &h) { return h.card == card; }),
                held_.end());
}

void PanelSimulator::hold(size_t card, qint64 dueUs, Frame frame)
{
    const auto at = std::find_if(held_.begin(), held_.end(), [&](const HeldReply &h) { return h.dueUs > dueUs; });
    held_.insert(at, HeldReply{dueUs, card, std::move(frame)});
}

std::vector<PanelSimulator::Frame> PanelSimulator::advanceClock(qint64 toUs)
{
    clockUs_ = std::max(clockUs_, toUs);
    const auto due = std::find_if(held_.begin(), held_.end(), [&](const HeldReply &h) { return h.dueUs > clockUs_; });
    std::vector<Frame> frames;
    for (auto it = held_.begin(); it != due; ++it)
        frames.push_back(std::move(it->frame));
    held_.erase(held_.begin(), due);
    return frames;
}

std::optional<qint64> PanelSimulator::nextDue() const
{
    if (held_.empty())
        return std::nullopt;
    return held_.front().dueUs;
}

std::vector<quint8> PanelSimulator::announcement(size_t card) const
{
    const SimulatedCard &c = wall_.cards.at(card);
    const size_t n = c.nodes.size();
    // Version 1 has one entry at byte 24; version 2 entries at 25 + 5i; the others entry 0 at
    // 26 and entry i > 0 at 27 + 5i (byte 31 unused).
    const size_t length = c.version == 1 ? 29 : c.version == 2 ? 25 + 5 * n : 27 + 5 * n;
    std::vector<quint8> frame(length, 0);
    writeHeader(frame, c.version, AnnouncementType);
    writeBig64(&frame[4], c.linkA);
    writeBig64(&frame[12], c.linkB);
    frame[20] = c.statusA;
    frame[21] = c.statusB;
    frame[22] = c.codeListFlags;
    const CardFaults &faults = faults_[card];
    const bool assigned = states_[card].assigned && !faults.neverConfirm;
    frame[23] = quint8((assigned ? AssignedFlag : 0) | (c.readZero ? ReadZeroFlag : 0));
    if (faults.announcedVersion >= 0)
        frame[1] = quint8((faults.announcedVersion & 0x0F) << 4 | AnnouncementType);
    if (c.version == 1) {
        writeEntry(&frame[24], c.nodes[0]);
        return frame;
    }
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
        if (states_[i].removed)
            continue;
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
    if (size >= PanelFrame::HeaderSize && (frame[1] & 0x0F) == ProbeType)
        return forwardProbe(port, unitAddress, destination, frame, size);
    const std::optional<size_t> card = findCard(port, destination);
    if (!card || states_[*card].silentRounds > 0)
        return {};
    if (faults_[*card].dropRequests > 0) {
        --faults_[*card].dropRequests;
        return {};
    }
    if (!acceptable(frame, size, wall_.cards[*card].version))
        return {};
    std::vector<TimedReply> timed;
    switch (frame[1] & 0x0F) {
    case AssignmentType:
        assignment(*card, frame, size);
        break;
    case ParameterType:
        timed.push_back({0, parameterReply(*card, frame, size)});
        break;
    case BlockType:
        timed = blockReplies(*card, frame, size);
        break;
    default:
        break;
    }
    // Late replies wait behind the replies already waiting that fall due no later.
    const qint64 delayUs = qint64(faults_[*card].delayMs) * 1000;
    std::vector<Frame> replies;
    for (TimedReply &reply : timed) {
        applyReplyFaults(*card, reply.bytes);
        if (reply.bytes.empty())
            continue;
        Frame sent = padded(port, wall_.cards[*card].wireAddress(), unitAddress, std::move(reply.bytes));
        if (delayUs + reply.afterUs > 0)
            hold(*card, clockUs_ + delayUs + reply.afterUs, std::move(sent));
        else
            replies.push_back(std::move(sent));
    }
    return replies;
}

// A probe travels the string behind its port and sub-port from card to card; where the string is
// wired back to another port of the unit, it comes out there unchanged, once per port, with the
// sub-port it travelled on as the first byte of its addresses.
std::vector<PanelSimulator::Frame> PanelSimulator::forwardProbe(int port, const MacAddress &unitAddress,
                                                                const MacAddress &destination, const quint8 *frame,
                                                                size_t size)
{
    if (!std::equal(destination.begin() + 1, destination.end(), BroadcastMac.begin() + 1) ||
        !acceptable(frame, size, ProbeVersion))
        return {};
    const size_t length = size_t(panelFrameLength(frame, size));
    std::vector<Frame> frames;
    for (size_t i = 0; i < wall_.cards.size(); ++i) {
        const SimulatedCard &c = wall_.cards[i];
        if (c.port != port || c.subPort != destination[0] || c.loopPort < 0 || states_[i].silentRounds > 0 ||
            states_[i].removed)
            continue;
        if (std::any_of(frames.begin(), frames.end(), [&](const Frame &f) { return f.port == c.loopPort; }))
            continue;
        MacAddress source = unitAddress;
        source[0] = destination[0];
        frames.push_back(padded(c.loopPort, source, destination, std::vector<quint8>(frame, frame + length)));
    }
    return frames;
}

void PanelSimulator::assignment(size_t card, const quint8 *frame, size_t size)
{
    const size_t length = size_t(panelFrameLength(frame, size));
    if (length < AssignmentLength)
        return;
    const quint16 assign = quint16(frame[4] << 8 | frame[5]);
    if (assign != AssignMagic && assign != 0)
        return;
    CardState &state = states_[card];
    // Recorded now, confirmed by the next announcement's assigned flag.
    state.assigned = assign == AssignMagic;
    state.assignment.assign(frame, frame + length);
    ++state.assignmentsReceived;
}

void PanelSimulator::reboot(size_t card)
{
    CardState &state = states_[card];
    state.assigned = false;
    state.silentRounds = RebootSilence;
    stored_[card].clear();
    writes_[card].clear();
}

void PanelSimulator::dropOff(size_t card)
{
    reboot(card);
    CardState &state = states_[card];
    state.silentRounds = std::numeric_limits<int>::max();
    state.chunksTaken = 0;
    wall_.cards[card].dropAfterChunks = -1;
    dropHeldReplies(card);
}

void PanelSimulator::applyReplyFaults(size_t card, std::vector<quint8> &reply) const
{
    const CardFaults &faults = faults_[card];
    if (reply.size() < PanelFrame::HeaderSize + 2)
        return;
    reply[4] = quint8(reply[4] + faults.transactionOffset);
    reply[5] = quint8(reply[5] + faults.subSlotOffset);
    const int length = panelFrameLength(reply.data(), reply.size());
    if (faults.truncateItems && length > int(PanelFrame::FirstItemByte))
        setPanelFrameLength(reply.data(), reply.size(), length - 1);
    if (faults.lengthBeyondFrame) {
        // Beyond the padding too, so that the frame as received is shorter than it says.
        const int beyond = std::min(std::max(length, int(MinimumPayload)) + 16, PanelFrame::MaximumLength);
        reply[2] = quint8((reply[2] & 0xF8) | (beyond >> 8));
        reply[3] = quint8(beyond);
    }
}

const PanelSimulator::StoredReply *PanelSimulator::storedReply(size_t card, quint8 subSlot, quint8 operation,
                                                               quint8 transaction) const
{
    for (const StoredReply &reply : stored_[card]) {
        if (reply.subSlot == subSlot && reply.operation == operation)
            return reply.transaction == transaction ? &reply : nullptr;
    }
    return nullptr;
}

void PanelSimulator::storeReply(size_t card, quint8 subSlot, quint8 operation, quint8 transaction,
                                const std::vector<quint8> &bytes)
{
    std::vector<StoredReply> &stored = stored_[card];
    auto it = std::find_if(stored.begin(), stored.end(),
                           [&](const StoredReply &r) { return r.subSlot == subSlot && r.operation == operation; });
    if (it == stored.end())
        it = stored.insert(stored.end(), StoredReply{subSlot, operation, transaction, {}});
    it->transaction = transaction;
    it->bytes = bytes;
}

bool PanelSimulator::hasNode(size_t card, quint8 subSlot) const
{
    const std::vector<SimulatedNode> &nodes = wall_.cards[card].nodes;
    return std::any_of(nodes.begin(), nodes.end(), [&](const SimulatedNode &n) { return n.subSlot == subSlot; });
}

std::vector<quint8> PanelSimulator::parameterReply(size_t card, const quint8 *frame, size_t size)
{
    SimulatedCard &c = wall_.cards[card];
    const size_t length = size_t(panelFrameLength(frame, size));
    if (length < PanelFrame::FirstItemByte)
        return {};
    const quint8 transaction = frame[4];
    const quint8 subSlot = frame[5];
    const quint8 operation = frame[PanelFrame::ItemKindByte];
    const int count = frame[PanelFrame::ItemCountByte];
    if (operation != ReadOperation && operation != WriteOperation)
        return {};
    if (!hasNode(card, subSlot))
        return {};
    // A request that does not hold all the items it counts is not answered.
    for (int i = 0; i < count; ++i) {
        if (panelMessageItemOffset(frame, length, i) < 0)
            return {};
    }
    ++states_[card].requestsReceived;

    // A repeated transaction number gets the reply already sent, without acting again.
    if (const StoredReply *previous = storedReply(card, subSlot, operation, transaction))
        return previous->bytes;

    std::vector<quint8> reply(MaximumReply, 0);
    reply[0] = StartByte;
    reply[1] = quint8(c.version * 16 + ParameterType);
    reply[4] = transaction;
    reply[5] = subSlot;
    reply[PanelFrame::ItemKindByte] = operation == ReadOperation ? ValuesOperation : AcknowledgeOperation;
    setPanelFrameLength(reply.data(), reply.size(), int(PanelFrame::FirstItemByte));
    std::map<SimulatedPid, QByteArray> &table = c.parameters[subSlot];
    bool rebooting = false;
    for (int i = 0; i < count; ++i) {
        const quint16 id = panelMessageItemId(frame, length, i);
        // Version 0 and 1 items have no instance; the helper gives 0 for them.
        const quint8 instance = c.version >= InstanceVersion ? panelMessageItemSubIndex(frame, length, i) : 0;
        const auto it = faults_[card].errorEveryReply ? table.end() : table.find({id, instance});
        if (operation == ReadOperation) {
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
        if (id == RebootId) {
            rebooting = true;
            continue;
        }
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
    if (operation == WriteOperation)
        c.writeTransaction = transaction;
    if (rebooting) {
        ++states_[card].rebootsReceived;
        reboot(card);
        return {};
    }
    reply.resize(size_t(panelFrameLength(reply.data(), reply.size())));
    storeReply(card, subSlot, operation, transaction, reply);
    return reply;
}

// Block requests and replies in the long layout of versions 3 and 4 and the short one of versions
// 0 to 2, which lacks bytes 8-10: the status at 11 (short 8), the challenge and its answer at 12
// (9), the offset at 16 (13), the count or total at 20 (17) and the data from 20 (17).
std::vector<PanelSimulator::TimedReply> PanelSimulator::blockReplies(size_t card, const quint8 *frame, size_t size)
{
    SimulatedCard &c = wall_.cards[card];
    const bool shortLayout = c.version <= 2;
    const size_t header = shortLayout ? 17 : 20;
    const size_t length = size_t(panelFrameLength(frame, size));
    const quint8 transaction = frame[4];
    const quint8 subSlot = frame[5];
    if (length < header || frame[6] > BlockWriteData || !hasNode(card, subSlot))
        return {};
    CardState &state = states_[card];
    ++state.requestsReceived;
    if (const StoredReply *previous = storedReply(card, subSlot, BlockReplyKey, transaction))
        return {{0, previous->bytes}};
    if (frame[6] == BlockWriteData && c.dropAfterChunks >= 0 && state.chunksTaken >= c.dropAfterChunks) {
        dropOff(card);
        return {};
    }
    c.writeTransaction = transaction;

    QByteArray data;
    const quint8 status = blockStatus(card, frame, length, shortLayout, &data);
    std::vector<quint8> reply(header + size_t(data.size()), 0);
    reply[0] = StartByte;
    reply[1] = quint8(c.version * 16 + BlockType);
    setPanelFrameLength(reply.data(), reply.size(), int(reply.size()));
    reply[4] = transaction;
    reply[5] = subSlot;
    reply[6] = frame[6];
    reply[7] = frame[7];
    const size_t statusByte = shortLayout ? 8 : 11;
    std::copy(frame + statusByte + 5, frame + statusByte + 9, &reply[statusByte + 5]); // the offset
    std::copy(data.constBegin(), data.constEnd(), reply.begin() + std::ptrdiff_t(header));
    reply[statusByte] = status;
    if (status == BlockChallenge) {
        // Not kept: the unit answers with the same request and a new number.
        writeBig32(&reply[statusByte + 1], c.challenge);
        return {{0, reply}};
    }
    if (frame[6] == BlockWriteData && status == BlockAcknowledged)
        ++state.chunksTaken;
    // The card works busyIntervalMs before each progress report and before the reply.
    const qint64 intervalUs = qint64(c.busyIntervalMs) * 1000;
    std::vector<TimedReply> replies;
    for (int k = 1; k <= c.busyReplies; ++k) {
        std::vector<quint8> busy(reply.begin(), reply.begin() + std::ptrdiff_t(header));
        setPanelFrameLength(busy.data(), busy.size(), int(header));
        busy[statusByte] = quint8(k * 100 / (c.busyReplies + 1));
        replies.push_back({k * intervalUs, std::move(busy)});
    }
    storeReply(card, subSlot, BlockReplyKey, transaction, reply);
    replies.push_back({(c.busyReplies + 1) * intervalUs, std::move(reply)});
    return replies;
}

quint8 PanelSimulator::blockStatus(size_t card, const quint8 *frame, size_t length, bool shortLayout, QByteArray *data)
{
    const SimulatedCard &c = wall_.cards[card];
    const size_t header = shortLayout ? 17 : 20;
    const size_t answerByte = shortLayout ? 9 : 12;
    const quint8 subSlot = frame[5];
    const quint8 operation = frame[6];
    const quint8 block = frame[7];
    if (faults_[card].errorEveryReply)
        return BlockUnknown;
    if (!states_[card].assigned)
        return BlockNotAssigned;
    if (c.refusesAnswers)
        return BlockChallenge;
    if (c.guarded) {
        MacAddress mac = c.mac;
        mac[0] = 0;
        if (readBig32(frame + answerByte) != panelChallengeAnswer(mac, block, c.challenge))
            return BlockChallenge;
    }
    const quint32 offset = readBig32(frame + answerByte + 4);
    std::vector<BlockWrite> &writes = writes_[card];
    auto write = std::find_if(writes.begin(), writes.end(),
                              [&](const BlockWrite &w) { return w.subSlot == subSlot && w.block == block; });
    switch (operation) {
    case BlockRead: {
        if (length < header + 4)
            return BlockUnknown;
        const auto slot = c.blocks.find(subSlot);
        if (slot == c.blocks.end() || !slot->second.count(block))
            return BlockUnknown;
        const QByteArray &stored = slot->second.at(block);
        const quint32 count = std::min<quint32>(readBig32(frame + header), PanelFrame::MaximumBlockChunk);
        if (offset > quint32(stored.size()))
            return BlockUnknown;
        *data = stored.mid(int(offset), int(count));
        return BlockAcknowledged;
    }
    case BlockWriteStart: {
        if (length < header + 4)
            return BlockOverrun;
        const quint32 total = readBig32(frame + header);
        if (total > MaximumBlockSize)
            return BlockOverrun;
        if (total == 0) {
            wall_.cards[card].blocks[subSlot][block].clear();
            if (write != writes.end())
                writes.erase(write);
            return BlockAcknowledged;
        }
        if (write == writes.end())
            write = writes.insert(writes.end(), BlockWrite{subSlot, block, 0, {}});
        write->total = total;
        write->data.clear();
        return BlockAcknowledged;
    }
    default: {
        const size_t chunk = length - header;
        if (write == writes.end() || offset != quint32(write->data.size()) || chunk == 0)
            return BlockOutOfOrder;
        if (quint32(write->data.size()) + chunk > write->total)
            return BlockOverrun;
        write->data.append(reinterpret_cast<const char *>(frame + header), int(chunk));
        if (quint32(write->data.size()) == write->total) {
            wall_.cards[card].blocks[subSlot][block] = write->data;
            writes.erase(write);
        }
        return BlockAcknowledged;
    }
    }
}
