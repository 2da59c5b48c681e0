#pragma once
// One replication message being built: a BlockBuffer and the message stream that writes into
// it. Every message starts with beginMessage (the database UUID); the 32-bit kind and the
// kind's fields follow. A conduit sends the buffer's blocks when the stream is still open.
//
// One thread at a time.

#include "comm/MessageOutImpl.h"

#include "os/util/BlockBuffer.h"

#include <QUuid>

namespace Comm {

class MessageWriter
{
public:
    MessageWriter();
    ~MessageWriter();
    MessageWriter(const MessageWriter &) = delete;
    MessageWriter &operator=(const MessageWriter &) = delete;

    BlockBuffer &buffer() { return m_buffer; }
    const BlockBuffer &buffer() const { return m_buffer; }
    MessageOutImpl &out() { return m_out; }
    const MessageOutImpl &out() const { return m_out; }

private:
    BlockBuffer m_buffer;
    MessageOutImpl m_out;
};

// Drops what the writer held and starts a new message with the database UUID (16 bytes).
void beginMessage(MessageWriter &writer, const QUuid &databaseUuid);
// Detaches the stream and closes the buffer: the blocks written so far are dropped.
void resetMessage(MessageWriter &writer);
// The kind of a finished message: the big-endian 32-bit number behind the 16-byte UUID, or -1
// for a message shorter than 20 bytes.
int64_t messageKind(const BlockBuffer &message);
// The blocks of a finished message joined into one array, for transports that hand a message
// on whole.
QByteArray joinedMessage(const BlockBuffer &message);

} // namespace Comm
