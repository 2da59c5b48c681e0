#pragma once
// One received replication message: its bytes in a read-only buffer and the message stream that
// reads them. The conduit loads each complete message into one; the receiver and every waiting
// synchronisation request take copies that go on reading where the original stopped. One object
// may serve message after message: each load gives it a fresh stream.
//
// One thread at a time.

#include "comm/MessageInImpl.h"

#include <QBuffer>
#include <QByteArray>

namespace Comm {

class ReceivedMessage
{
public:
    ReceivedMessage();
    ~ReceivedMessage();
    ReceivedMessage(const ReceivedMessage &) = delete;
    ReceivedMessage &operator=(const ReceivedMessage &) = delete;

    QBuffer &buffer() { return m_buffer; }
    const QBuffer &buffer() const { return m_buffer; }
    MessageInImpl &in() { return m_in; }

private:
    QBuffer m_buffer;
    MessageInImpl m_in;
};

// Makes the bytes the message's content; reading starts at the first byte, with the stream as a
// new one has it (status, byte order, precision, version, context), whatever read before.
void loadReceivedData(ReceivedMessage &message, const QByteArray &data);
// The same, reading on from the given position.
void loadReceivedData(ReceivedMessage &message, const QByteArray &data, qint64 position);
// Lets go of the bytes (the message reads nothing until loaded again), so that an object kept for
// the next message does not hold on to a large one.
void clearReceivedData(ReceivedMessage &message);
// Gives the destination the source's bytes (shared, not copied) and positions it where the
// source stands, so that the copy reads on from there.
void copyReceivedMessage(ReceivedMessage &destination, const QBuffer &source);
// The same with a copy of the bytes of its own, for a message handed to another thread: the
// shared reference count of Qt's implicitly shared arrays would tie the two threads' copies
// together (and the thread sanitizer cannot see the library's side of it).
void copyReceivedMessageForThread(ReceivedMessage &destination, const QBuffer &source);

} // namespace Comm
