/*
 * Hands incoming messages to the attached receiver one at a time, with m_receiverMutex guarding
 * both the pointer and the reused m_received.
 */
#include "comm/MessageConduit.h"

#include "comm/MessageReceiver.h"
#include "comm/ReceivedMessage.h"

namespace Comm {

MessageConduit::~MessageConduit() = default;

void MessageConduit::setReceiver(MessageReceiver *receiver)
{
    // Waits for a running deliver; called from within receiveMessage, it would lock the same
    // non-recursive mutex twice.
    std::lock_guard<std::mutex> guard(m_receiverMutex);
    m_receiver = receiver;
}

bool MessageConduit::hasReceiver() const
{
    std::lock_guard<std::mutex> guard(m_receiverMutex);
    return m_receiver != nullptr;
}

void MessageConduit::deliver(const QByteArray &message, const QVariant &peer)
{
    // Held through the call, so that detaching waits for a delivery in progress.
    std::lock_guard<std::mutex> guard(m_receiverMutex);
    if (!m_receiver)
        return;
    loadReceivedData(m_received, message);
    m_receiver->receiveMessage(m_received, peer);
    clearReceivedData(m_received);
}

} // namespace Comm
