#pragma once
// One read or write of one block (a numbered data object on a receiver card: firmware, layout map,
// root-node configuration, profile data, panel image, spectral parameters) to one node, moved in
// chunks of at most 1024 bytes, one request (a type 6 transaction) at a time. The handler owns the
// data source or sink, builds the requests, reacts to the card's replies and keeps the node's
// progress word; the controller queues handlers per node and runs the front one.
//
// Requests are built in the long layout of protocol versions 3 and 4; the first send to a card of
// versions 0-2 converts the message to the short layout (bytes 8-10 removed).
//
// Main thread only (the controller's thread).

#include "panel_comms/PanelController.h"

#include <QIODevice>

#include <array>
#include <memory>

class QTimer;

class BlockTransferHandler
{
public:
    enum Operation : quint8 { Read = 0, WriteStart = 1, WriteData = 2 };
    // Reply statuses: below Acknowledged the card is busy (its own percent done).
    static constexpr quint8 Acknowledged = 100;
    static constexpr quint8 Challenge = 127;
    static constexpr quint8 FirstCardError = 0x80;
    static constexpr quint8 LastCardError = 0x83;
    static constexpr quint16 Idle = 0xFFFF;
    static constexpr quint16 FailedMark = 0x80;
    static constexpr size_t MessageSize = 1048;
    static constexpr quint32 ChunkSize = 1024;
    // Challenges answered one after another without another reply between them; one more fails.
    static constexpr int MaximumChallenges = 3;

    // Results of onReply and onTimeout.
    static constexpr int Continues = 0;
    static constexpr int Completed = 1;
    static constexpr int Failed = -1;

    BlockTransferHandler(PanelController *controller, NodeAddress node, quint16 *progressSlot,
                         TransactionCallback callback);
    BlockTransferHandler(const BlockTransferHandler &) = delete;
    BlockTransferHandler &operator=(const BlockTransferHandler &) = delete;

    // Prepare a read of size bytes into the device, or a write of the device's remaining bytes;
    // each takes the device. Neither sends.
    void startRead(quint8 blockId, quint32 size, std::unique_ptr<QIODevice> device);
    void startWrite(quint8 blockId, quint8 extraByte, std::unique_ptr<QIODevice> device);
    // Sets the initial progress word, marks the handler running and sends the first request;
    // false when the request could not be sent (the handler is then running and the caller fails it).
    bool start(QTimer *progressTimer);
    bool send();
    // Completed, Continues or Failed.
    int onReply(NodeAddress node, const quint8 *reply, size_t size, QTimer *progressTimer);
    int onTimeout(NodeAddress node, QTimer *progressTimer);
    void finish(QTimer *progressTimer, bool ok);
    // The failed mark for a transfer that ends without having run.
    void markFailed(QTimer *progressTimer);
    void reportProgress(quint32 done, quint32 total, bool fromCard, QTimer *progressTimer);

    quint8 blockId() const { return m_message[7]; }
    bool isWrite() const { return m_isWrite; }
    bool isRunning() const { return m_running; }
    const TransactionCallback &callback() const { return m_callback; }
    NodeAddress nodeAddress() const { return m_node; }
    quint32 total() const { return m_total; }
    quint32 done() const { return m_done; }
    // The request as it stands (its length field gives the size).
    quint8 *message() { return m_message.data(); }
    int messageLength() const;
    // Anything whose life the transfer ends with (a shared record of a caller); released with the handler.
    void keepAlive(std::shared_ptr<void> holder) { m_keepAlive = std::move(holder); }

private:
    bool shortLayout() const { return (m_message[1] >> 4) <= 2; }
    size_t answerByte() const { return shortLayout() ? 9 : 12; }
    size_t offsetByte() const { return shortLayout() ? 13 : 16; }
    size_t countByte() const { return shortLayout() ? 17 : 20; }
    int sendOrFail(QTimer *progressTimer);
    void setProgress(quint16 word, QTimer *progressTimer);
    const char *direction() const { return m_isWrite ? "write to" : "read from"; }

    std::array<quint8, MessageSize> m_message{};
    PanelController *m_controller;
    NodeAddress m_node;
    quint16 *m_progressSlot;
    std::unique_ptr<QIODevice> m_device;
    quint32 m_total = 0;
    quint32 m_done = 0;
    bool m_isWrite = true;
    bool m_running = false;
    quint32 m_challengeAnswer = 0;
    int m_challengesInARow = 0;
    TransactionCallback m_callback;
    std::shared_ptr<void> m_keepAlive;
};
