#pragma once
// The receiver cards of a simulated wall, answering the unit's panel frames as the cards would.
// Written from the frame layouts alone, apart from the unit's controller, so that a wrong frame
// from the unit shows up as a wrong answer (or none).
//
// Frames are the payloads of Ethernet frames of type 0x8944; replies are padded with zeros to the
// 46-byte minimum payload, as the cards' Ethernet pads them, their length field unchanged.
//
// Not thread-safe: one thread owns a simulator.

#include "panel_simulator/PanelWall.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <vector>

class PanelSimulator
{
public:
    // The smallest payload of an Ethernet frame.
    static constexpr size_t MinimumPayload = 46;
    // The largest reply a card builds; a read reply that would grow beyond it ends with an error
    // item of code ReplyFull, which asks the unit to read the rest again.
    static constexpr size_t MaximumReply = 1500;
    static constexpr quint8 ReplyFull = 1;
    static constexpr quint8 UnknownParameter = 2;
    // The reboot command: the card stops sending for RebootSilence announcement rounds and then
    // comes back unassigned.
    static constexpr quint16 RebootId = 0x7FFF;
    static constexpr int RebootSilence = 5;
    static constexpr quint16 AssignMagic = 6000;
    // Block-transfer statuses: 0-99 busy (percent done), then one of these.
    static constexpr quint8 BlockAcknowledged = 100;
    static constexpr quint8 BlockChallenge = 127;
    static constexpr quint8 BlockUnknown = 0x80; // read of a block the card does not hold
    static constexpr quint8 BlockOutOfOrder = 0x81; // data at another offset than expected
    static constexpr quint8 BlockOverrun = 0x82; // more data than the write start announced
    static constexpr quint8 BlockNotAssigned = 0x83; // the card is not assigned to a unit

    struct Frame
    {
        int port = 0;
        MacAddress source{};
        MacAddress destination{};
        std::vector<quint8> bytes;
    };

    // What a card has been told, beside its wall description.
    struct CardState
    {
        bool assigned = false;
        int silentRounds = 0;
        // Taken off the network: neither announces nor answers again.
        bool removed = false;
        // The last assignment frame received, as received.
        std::vector<quint8> assignment;
        int assignmentsReceived = 0;
        int requestsReceived = 0;
        int rebootsReceived = 0;
        // Data chunks of block writes taken since the card last fell off (dropAfterChunks).
        int chunksTaken = 0;
    };

    // Faults a card can be told to show, for tests of the unit's error paths.
    struct CardFaults
    {
        int dropRequests = 0; // the next n frames to the card are lost
        bool errorEveryReply = false; // every item or block reply fails
        bool neverConfirm = false; // assignments are recorded but never announced
        int transactionOffset = 0; // added to byte 4 of every reply
        int subSlotOffset = 0; // added to byte 5 of every reply
        bool truncateItems = false; // the length field of replies is one short of their last item
        bool lengthBeyondFrame = false; // the length field of replies exceeds what is sent
        int announcedVersion = -1; // the version nibble of announcements (0-15), -1 the card's own
        int delayMs = 0; // the card's replies leave that many milliseconds of the clock late
    };

    explicit PanelSimulator(PanelWall wall);

    const PanelWall &wall() const { return wall_; }
    const CardState &state(size_t card) const { return states_.at(card); }
    // The card's description, for changing its values while it runs.
    SimulatedCard &card(size_t card) { return wall_.cards.at(card); }
    // The card neither announces nor answers for that many announcement rounds (a pulled link
    // while rounds > 0; 0 plugs it in again).
    void silence(size_t card, int rounds) { states_.at(card).silentRounds = rounds; }
    CardFaults &faults(size_t card) { return faults_.at(card); }
    // Puts a card on the network, announced from the next round; its index, or nothing with the
    // reason in *error when a card on its port already has its address or the simulator holds
    // PanelWall::MaximumCards cards (removed ones included).
    std::optional<size_t> addCard(SimulatedCard card, QString *error);
    // Puts the card on another output port; false, with the reason in *error, when a card there
    // already has its address.
    bool moveCard(size_t card, int port, QString *error);
    // Takes a card off the network for good; the other cards keep their indexes.
    void removeCard(size_t card);

    // The simulator's clock, in microseconds from an origin of its owner's choosing (fine enough
    // that a reply is never held back a whole millisecond less than told); it only holds back the
    // replies of delayed cards. Moving it on gives the replies that have come due, in the order
    // they fell due; it never runs backwards.
    qint64 clock() const { return clockUs_; }
    std::vector<Frame> advanceClock(qint64 toUs);
    // When the next held-back reply falls due, if any.
    std::optional<qint64> nextDue() const;
    // The card that answers to this address on this port, if any.
    std::optional<size_t> findCard(int port, const MacAddress &destination) const;

    // The announcement of one card, unpadded, whether or not it is silent.
    std::vector<quint8> announcement(size_t card) const;
    // One announcement round: the announcements of every card that is not silent, addressed to
    // the broadcast address. Silent cards count down their silence.
    std::vector<Frame> announcementRound();

    // A frame the unit sent from unitAddress on port to destination; gives the cards' replies.
    std::vector<Frame> receive(int port, const MacAddress &unitAddress, const MacAddress &destination,
                               const quint8 *frame, size_t size);

private:
    struct StoredReply
    {
        quint8 subSlot = 0;
        quint8 operation = 0;
        quint8 transaction = 0;
        std::vector<quint8> bytes;
    };

    struct BlockWrite
    {
        quint8 subSlot = 0;
        quint8 block = 0;
        quint32 total = 0;
        QByteArray data;
    };

    // A reply and how long after the request the card sends it (before any delay fault).
    struct TimedReply
    {
        qint64 afterUs = 0;
        std::vector<quint8> bytes;
    };

    std::vector<quint8> parameterReply(size_t card, const quint8 *frame, size_t size);
    std::vector<TimedReply> blockReplies(size_t card, const quint8 *frame, size_t size);
    quint8 blockStatus(size_t card, const quint8 *frame, size_t length, bool shortLayout, QByteArray *data);
    bool hasNode(size_t card, quint8 subSlot) const;
    const StoredReply *storedReply(size_t card, quint8 subSlot, quint8 operation, quint8 transaction) const;
    void storeReply(size_t card, quint8 subSlot, quint8 operation, quint8 transaction,
                    const std::vector<quint8> &bytes);
    std::vector<Frame> forwardProbe(int port, const MacAddress &unitAddress, const MacAddress &destination,
                                    const quint8 *frame, size_t size);
    void assignment(size_t card, const quint8 *frame, size_t size);
    void reboot(size_t card);
    // The card loses power in the middle of its work: silent until told otherwise, unassigned,
    // its writes under way and its waiting replies lost.
    void dropOff(size_t card);
    void dropHeldReplies(size_t card);
    // Queues a reply of the card to leave at dueUs, behind the replies that fall due no later.
    void hold(size_t card, qint64 dueUs, Frame frame);
    void applyReplyFaults(size_t card, std::vector<quint8> &reply) const;

    struct HeldReply
    {
        qint64 dueUs = 0;
        size_t card = 0;
        Frame frame;
    };

    PanelWall wall_;
    qint64 clockUs_ = 0;
    // Replies of delayed cards, by the time they fall due (equal times in the order sent).
    std::vector<HeldReply> held_;
    std::vector<CardState> states_;
    std::vector<CardFaults> faults_;
    // Per card: the last reply to a read and to a write, for repeated transaction numbers.
    std::vector<std::vector<StoredReply>> stored_;
    // Per card: the block writes under way.
    std::vector<std::vector<BlockWrite>> writes_;
};
