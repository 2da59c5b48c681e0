/*
 * Cuts outgoing replication messages into framed pieces for the peer and joins incoming pieces
 * into whole messages for the receiver. Sending works on local data and m_comms alone. The
 * unlocked reassembler is touched only on the receiving side, which is why only send may run on
 * any thread.
 */
#include "processor_comms/CommMessageConduit.h"

#include "processor_comms/MessagePackets.h"
#include "processor_comms/ProcessorComms.h"

#include "comm/MessagePacket.h"
#include "comm/MessageWriter.h"
#include "vortan_core/Log.h"

#include <QList>
#include <QPair>

CommMessageConduit::CommMessageConduit(ProcessorComms &comms) : m_comms(comms) { }

CommMessageConduit::~CommMessageConduit() = default;

bool CommMessageConduit::send(const QVariant &, Comm::MessageWriter &message)
{
    if (!message.out().isOpen())
        return false;
    QList<QPair<const char *, int>> blocks;
    message.buffer().blocks(blocks);
    const QUuid messageId = Comm::MessagePacket::newMessageId();
    const uint32_t totalLength = uint32_t(message.buffer().size());
    // The pieces' frames (the bytes of CommMessagePackets) go out a batch at a time: one lock
    // and one write for many pieces instead of one each.
    QByteArray frames;
    for (int i = 0; i < blocks.size(); ++i) {
        frames += Comm::MessagePacket::frame(messageId, totalLength, blocks[i].first, blocks[i].second);
        // Collects until the batch is full or the last block is in, so the remainder is always
        // sent. Three 40 KiB blocks go out as two writes: the first two together, then the third.
        if (frames.size() < BatchBytes && i + 1 < blocks.size())
            continue;
        if (!m_comms.sendFramesToPeer(CommMessagePacket::PacketType, frames, PieceTimeoutMs)) {
            logMessage(LogPriorities::Debug, "Failed to send comm message");
            return false;
        }
        frames.clear();
    }
    return true;
}

void CommMessageConduit::receive(const QUuid &messageId, uint32_t totalLength, const QByteArray &piece)
{
    // Checked before the piece is added, so nothing piles up in the reassembler while nobody could
    // take the result.
    if (!hasReceiver())
        return;
    QByteArray whole;
    if (m_reassembler.addPiece(messageId, totalLength, piece, whole) == Comm::MessageReassembler::Result::Complete)
        deliver(whole, QVariant());
}

void CommMessageConduit::forgetPending()
{
    m_reassembler.clear();
}
