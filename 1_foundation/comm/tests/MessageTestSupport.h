#pragma once
// Helpers of the message and conduit tests: the bytes of a finished message, and a receiver that
// records what a conduit delivers.

#include "comm/MessageReceiver.h"
#include "comm/MessageWriter.h"
#include "comm/ReceivedMessage.h"

#include "os/util/BlockBuffer.h"

#include <QByteArray>
#include <QList>
#include <QUuid>
#include <QVariant>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace comm_test {

// The fields a writer puts on a message stream, without the envelope.
inline QByteArray written(const std::function<void(OutStream &)> &write)
{
    Comm::MessageWriter writer;
    writer.buffer().open(QIODevice::WriteOnly);
    writer.out().setDevice(&writer.buffer());
    write(writer.out());
    EXPECT_TRUE(writer.out().isOpen());
    return Comm::joinedMessage(writer.buffer());
}

// A message of the given kind whose body is filler bytes, to fill a chosen number of blocks.
inline void buildMessage(Comm::MessageWriter &writer, const QUuid &database, quint32 kind, int bodyBytes,
                         char fill = 'x')
{
    Comm::beginMessage(writer, database);
    writer.out() << kind;
    const QByteArray body(bodyBytes, fill);
    if (bodyBytes > 0)
        writer.out().writeRaw(body.constData(), uint32_t(body.size()));
}

// Records every delivered message with its peer; waits are bounded.
class RecordingReceiver : public Comm::MessageReceiver
{
public:
    void receiveMessage(Comm::ReceivedMessage &message, const QVariant &peer) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_messages.emplace_back(message.buffer().data(), peer);
        m_changed.notify_all();
    }

    bool waitForCount(size_t count, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return m_messages.size() >= count; });
    }

    std::vector<std::pair<QByteArray, QVariant>> messages() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_messages;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::pair<QByteArray, QVariant>> m_messages;
};

} // namespace comm_test
