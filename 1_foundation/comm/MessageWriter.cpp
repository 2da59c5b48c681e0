/*
 * Starts and drops a message by pairing the block buffer with the stream that writes into it, and
 * reads finished messages back from the buffer's blocks, either just the kind or all bytes joined.
 */
#include "comm/MessageWriter.h"

#include <QtEndian>

namespace Comm {

MessageWriter::MessageWriter() = default;

MessageWriter::~MessageWriter() = default;

void beginMessage(MessageWriter &writer, const QUuid &databaseUuid)
{
    resetMessage(writer);
    writer.buffer().open(QIODevice::WriteOnly);
    // Attaching resets the stream's status: a failed earlier message does not spoil this one.
    writer.out().setDevice(&writer.buffer());
    writer.out() << databaseUuid;
}

void resetMessage(MessageWriter &writer)
{
    // The stream lets go before the buffer closes, so it does not stay attached to a closed
    // device; beginMessage attaches it again.
    writer.out().setDevice(nullptr);
    writer.buffer().close();
}

int64_t messageKind(const BlockBuffer &message)
{
    constexpr int KindPosition = 16;
    uchar kind[4];
    if (message.size() < KindPosition + 4 || !message.readAt(KindPosition, 4, reinterpret_cast<char *>(kind)))
        return -1;
    return int64_t(qFromBigEndian<quint32>(kind));
}

QByteArray joinedMessage(const BlockBuffer &message)
{
    QList<QPair<const char *, int>> blocks;
    message.blocks(blocks);
    QByteArray bytes;
    bytes.reserve(int(message.size()));
    for (const auto &block : blocks)
        bytes.append(block.first, block.second);
    return bytes;
}

} // namespace Comm
