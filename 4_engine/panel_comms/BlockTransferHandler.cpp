#include "panel_comms/BlockTransferHandler.h"

#include "zentavo_objects/PanelMessage.h"

#include "vortan_core/Log.h"

#include <QMetaObject>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int ProgressIntervalMs = 100;

void putBig32(quint8 *bytes, quint32 value)
{
    bytes[0] = quint8(value >> 24);
    bytes[1] = quint8(value >> 16);
    bytes[2] = quint8(value >> 8);
    bytes[3] = quint8(value);
}

quint32 getBig32(const quint8 *bytes)
{
    return quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3];
}

void startProgressTimer(QTimer *timer)
{
    if (timer && !timer->isActive())
        QMetaObject::invokeMethod(timer, "start", Qt::AutoConnection, Q_ARG(int, ProgressIntervalMs));
}

} // namespace

BlockTransferHandler::BlockTransferHandler(PanelController *controller, NodeAddress node, quint16 *progressSlot,
                                           TransactionCallback callback)
    : m_controller(controller), m_node(node), m_progressSlot(progressSlot), m_callback(callback)
{
    m_message[0] = 0x01;
    m_message[1] = 0x46;
    m_message[2] = 0x00;
    m_message[3] = 0x14;
}

int BlockTransferHandler::messageLength() const
{
    return panelFrameLength(m_message.data(), m_message.size());
}

void BlockTransferHandler::startRead(quint8 blockId, quint32 size, std::unique_ptr<QIODevice> device)
{
    m_isWrite = false;
    m_device = std::move(device);
    m_total = size;
    m_done = 0;
    blockFrameInit(m_message.data(), m_message.size(), blockId, Read);
    blockFrameSetWord(m_message.data(), m_message.size(), std::min(m_total, ChunkSize));
}

void BlockTransferHandler::startWrite(quint8 blockId, quint8 extraByte, std::unique_ptr<QIODevice> device)
{
    m_isWrite = true;
    m_device = std::move(device);
    m_total = m_device ? quint32(std::max<qint64>(0, m_device->size() - m_device->pos())) : 0;
    m_done = 0;
    blockFrameInit(m_message.data(), m_message.size(), blockId, WriteStart);
    m_message[8] = extraByte;
    blockFrameSetWord(m_message.data(), m_message.size(), m_total);
}

bool BlockTransferHandler::start(QTimer *progressTimer)
{
    setProgress(quint16(blockId() * 256 + (blockId() == 17 ? 50 : 0)), progressTimer);
    m_running = true;
    return send();
}

bool BlockTransferHandler::send()
{
    return m_controller->sendBlockTransfer(m_node, *this);
}

int BlockTransferHandler::onReply(NodeAddress node, const quint8 *reply, size_t size, QTimer *progressTimer)
{
    const bool shortReply = panelFrameVersion(reply, size) <= 2;
    const size_t statusByte = shortReply ? 8 : 11;
    const size_t header = shortReply ? 17 : 20;
    const int frameLength = std::min(panelFrameLength(reply, size), int(size));
    if (frameLength <= int(statusByte))
        return Failed;
    const quint8 status = reply[statusByte];

    if (status != Challenge)
        m_challengesInARow = 0;
    if (status < Acknowledged) {
        reportProgress(status, 100, true, progressTimer);
        return Continues;
    }
    if (status == Acknowledged && m_isWrite) {
        if (m_done == m_total) {
            logMessage(LogPriorities::Info, "Block write complete");
            finish(progressTimer, true);
            return Completed;
        }
        m_message[6] = WriteData;
        putBig32(&m_message[answerByte()], m_challengeAnswer);
        putBig32(&m_message[offsetByte()], m_done);
        const qint64 wanted = std::min(m_total - m_done, ChunkSize);
        const qint64 count = m_device ? m_device->read(reinterpret_cast<char *>(&m_message[countByte()]), wanted) : 0;
        if (count <= 0) {
            logMessage(LogPriorities::Critical, "Block write failed");
            finish(progressTimer, false);
            return Failed;
        }
        setPanelFrameLength(m_message.data(), m_message.size(), int(countByte() + size_t(count)));
        m_done += quint32(count);
        reportProgress(m_done, m_total, false, progressTimer);
        return sendOrFail(progressTimer);
    }
    if (status == Acknowledged) {
        // A reply shorter than its header carries no data: the card broke the exchange.
        if (frameLength < int(header)) {
            logMessage(LogPriorities::Critical, "Block read from panel %s failed: reply without its header",
                       qPrintable(node.toString()));
            finish(progressTimer, false);
            return Failed;
        }
        const quint32 count = quint32(frameLength) - quint32(header);
        if (count > m_total - m_done) {
            finish(progressTimer, false);
            return Failed;
        }
        if (count && m_device)
            m_device->write(reinterpret_cast<const char *>(reply + header), qint64(count));
        m_done += count;
        if (m_done == m_total) {
            logMessage(LogPriorities::Warning, "Block read complete");
            finish(progressTimer, true);
            return Completed;
        }
        putBig32(&m_message[offsetByte()], m_done);
        putBig32(&m_message[countByte()], std::min(m_total - m_done, ChunkSize));
        reportProgress(m_done, m_total, false, progressTimer);
        return sendOrFail(progressTimer);
    }
    if (status == Challenge) {
        if (frameLength < int(statusByte + 5)) {
            finish(progressTimer, false);
            return Failed;
        }
        // A card that refuses every answer would otherwise be asked again for ever.
        if (++m_challengesInARow > MaximumChallenges) {
            logMessage(LogPriorities::Critical, "Block %s panel %s failed: the card refused the challenge answer",
                       direction(), qPrintable(node.toString()));
            finish(progressTimer, false);
            return Failed;
        }
        const quint32 challenge = getBig32(reply + statusByte + 1);
        m_challengeAnswer = panelChallengeAnswer(m_node.getMacAddress(), reply[7], challenge);
        putBig32(&m_message[answerByte()], m_challengeAnswer);
        return sendOrFail(progressTimer);
    }
    if (status >= FirstCardError && status <= LastCardError)
        logMessage(LogPriorities::Critical, "Block %s panel %s failed with 0x%x", direction(),
                   qPrintable(node.toString()), status);
    else
        // Not a status of the protocol: the transfer ends as failed, so that its progress word does
        // not show it running for ever.
        logMessage(LogPriorities::Critical, "Block %s panel %s failed with undefined status %u", direction(),
                   qPrintable(node.toString()), status);
    finish(progressTimer, false);
    return Failed;
}

int BlockTransferHandler::onTimeout(NodeAddress node, QTimer *progressTimer)
{
    logMessage(LogPriorities::Critical, "Block %s panel %s timed out", direction(), qPrintable(node.toString()));
    finish(progressTimer, false);
    return Failed;
}

int BlockTransferHandler::sendOrFail(QTimer *progressTimer)
{
    if (send())
        return Continues;
    // Nothing went out, so no reply or time-out would ever end the transfer.
    finish(progressTimer, false);
    return Failed;
}

void BlockTransferHandler::markFailed(QTimer *progressTimer)
{
    setProgress(quint16(blockId() * 256 + FailedMark), progressTimer);
}

void BlockTransferHandler::finish(QTimer *progressTimer, bool ok)
{
    if (!m_running)
        return;
    setProgress(ok ? Idle : quint16(blockId() * 256 + FailedMark), progressTimer);
    m_running = false;
}

void BlockTransferHandler::reportProgress(quint32 done, quint32 total, bool fromCard, QTimer *progressTimer)
{
    const quint32 p = total ? quint32(quint64(done) * 50 / total) : 50;
    const quint8 block = blockId();
    quint32 percent;
    if (block == 16)
        percent = fromCard ? 0 : p;
    else if (block == 17)
        percent = fromCard ? 0 : p + 50;
    else if ((block >= 145 && block <= 150) || block == 160)
        percent = fromCard ? p + 50 : p;
    else
        percent = fromCard ? p : p + 50;
    setProgress(quint16(block * 256 + std::min<quint32>(percent, 100)), progressTimer);
}

void BlockTransferHandler::setProgress(quint16 word, QTimer *progressTimer)
{
    if (!m_progressSlot || *m_progressSlot == word)
        return;
    *m_progressSlot = word;
    startProgressTimer(progressTimer);
}
