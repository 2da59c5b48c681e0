#include "comm/ReceivedMessage.h"

namespace Comm {

namespace {

void load(ReceivedMessage &message, const QByteArray &data, qint64 position)
{
    // Attaching the device resets the data stream; what a reader set on the stream itself goes
    // too.
    message.in().setDevice(nullptr);
    message.in().setVersion(InStream::NewestVersion);
    message.in().clearContext();
    message.buffer().close();
    message.buffer().setData(data);
    message.buffer().open(QIODevice::ReadOnly);
    message.buffer().seek(position);
    message.in().setDevice(&message.buffer());
}

} // namespace

ReceivedMessage::ReceivedMessage() = default;

ReceivedMessage::~ReceivedMessage() = default;

void loadReceivedData(ReceivedMessage &message, const QByteArray &data)
{
    load(message, data, 0);
}

void loadReceivedData(ReceivedMessage &message, const QByteArray &data, qint64 position)
{
    load(message, data, position);
}

void clearReceivedData(ReceivedMessage &message)
{
    message.in().setDevice(nullptr);
    message.buffer().close();
    message.buffer().setData(QByteArray());
}

void copyReceivedMessage(ReceivedMessage &destination, const QBuffer &source)
{
    load(destination, source.data(), source.pos());
}

void copyReceivedMessageForThread(ReceivedMessage &destination, const QBuffer &source)
{
    const QByteArray &bytes = source.data();
    load(destination, QByteArray(bytes.constData(), bytes.size()), source.pos());
}

} // namespace Comm
