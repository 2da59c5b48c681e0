/*
 * Sends a message as a run of packets that share one message id and total length, and joins
 * incoming pieces into whole messages again. Outgoing data follows the blocks of the writer's
 * buffer, one packet per block; incoming pieces go to the reassembler, and a completed message
 * goes on to deliver.
 */
#include "processor_comms/CommMessageConduit.h"

#include "processor_comms/MessagePackets.h"
#include "processor_comms/ProcessorComms.h"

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
    CommMessagePacket packet;
    packet.messageId = QUuid::createUuid();
    packet.totalLength = uint32_t(message.buffer().size());
    for (const auto &block : blocks) {
        // fromRawData copies nothing: the packet points into the message buffer, which has to stay
        // unchanged while the packet is in use.
        packet.data = QByteArray::fromRawData(block.first, block.second);
        // A failed piece ends the send although earlier pieces may have gone out. A retry takes a
        // new id and so starts from the first block.
        if (!m_comms.sendPacket(SocketIds::Peer, packet, PieceTimeoutMs)) {
            logMessage(LogPriorities::Debug, "Failed to send comm message");
            return false;
        }
    }
    return true;
}

void CommMessageConduit::receive(const QUuid &messageId, uint32_t totalLength, const QByteArray &piece)
{
    // Without a receiver the piece is dropped before it reaches the reassembler, so no partial
    // message builds up.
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
