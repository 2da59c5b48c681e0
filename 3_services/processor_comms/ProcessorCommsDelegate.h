#pragma once
// What the transport asks of the application object: the packets that the transport does not
// handle itself, the receiving side of files, closed connections, prompt answers and the
// addresses of the management interface. Called on the main thread. Not owned by the transport.

#include "processor_comms/TcpConnection.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class ProcessorCommsPacket;

class ProcessorCommsDelegate
{
public:
    // Every packet that the transport does not consume; the packet is destroyed afterwards. The
    // handler may send, close connections, change the peer and wait for packets.
    virtual void handleProcessorCommsPacket(SocketId sender, const ProcessorCommsPacket &packet) = 0;
    // A file header from the peer; false refuses the file. The name is the one the peer sent.
    virtual bool beginFileReceive(uint8_t fileType, const QString &fileName, uint32_t size,
                                  const QByteArray &extra) = 0;
    // True when the chunk was stored whole.
    virtual bool receiveFileChunk(const char *data, uint32_t length) = 0;
    // The file ended, completely (true) or not (false).
    virtual void endFileReceive(bool success) = 0;
    // Called before a connection is closed; for the peer the application clears the peer.
    virtual void connectionClosed(SocketId socket) = 0;
    // The value of an awaited prompt answer.
    virtual void handlePromptResponse(uint32_t value) = 0;
    virtual void interfaceAddressesChanged(uint32_t address, uint32_t netmask, uint32_t gateway) = 0;

protected:
    ~ProcessorCommsDelegate() = default;
};

// Where the replication chunks from the peer go (the comm message conduit). Called on the main
// thread.
class CommMessageReceiver
{
public:
    virtual void receive(const QUuid &messageId, uint32_t totalLength, const QByteArray &chunk) = 0;

protected:
    ~CommMessageReceiver() = default;
};
