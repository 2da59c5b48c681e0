#pragma once
// The application's part around the unit's fixture library, for its tests and for the unit
// program the protocol client script drives: takes the client's connect request (answering it),
// passes the library packets of the client in control on, and receives uploads of file types 5
// and 14 into QSaveFiles, each handed to the library once committed (the file object kept until
// the next upload replaces it). Other packets go to an optional hook. Main thread.

#include "appengine/fixture_service/ServerFixtureLibrary.h"

#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/ProcessorComms.h"
#include "processor_comms/ProcessorCommsDelegate.h"
#include "zentavo_objects/FileType.h"

#include <QFileInfo>
#include <QSaveFile>

#include <functional>
#include <memory>

namespace fixture_service_test {

class FakeApplication : public ProcessorCommsDelegate
{
public:
    void handleProcessorCommsPacket(SocketId sender, const ProcessorCommsPacket &packet) override
    {
        if (packet.type() == ConnectRequestPacket::PacketType) {
            comms->setConnectedPeer(sender, false);
            ConnectResponsePacket response;
            response.result = ConnectResponsePacket::NoProjectResult;
            comms->sendPacket(sender, response);
            return;
        }
        if (onOtherPacket)
            onOtherPacket(sender, packet);
        if (library && sender == comms->connectedPeer())
            library->handleClientPacket(packet);
    }
    bool beginFileReceive(uint8_t fileType, const QString &fileName, uint32_t, const QByteArray &extra) override
    {
        if (fileType != uint8_t(FileType::FixturePack) && fileType != uint8_t(FileType::CompressedFixturePack))
            return false;
        m_file = std::make_shared<QSaveFile>(uploadFolder + QLatin1Char('/') + QFileInfo(fileName).fileName());
        m_extra = extra;
        return m_file->open(QIODevice::WriteOnly);
    }
    bool receiveFileChunk(const char *data, uint32_t length) override
    {
        return m_file->write(data, qint64(length)) == qint64(length);
    }
    void endFileReceive(bool success) override
    {
        if (!success)
            m_file->cancelWriting();
        const bool saved = m_file->commit();
        if (library)
            library->handleClientPackFile(m_extra, m_file, saved);
    }
    void connectionClosed(SocketId socket) override
    {
        if (socket == comms->connectedPeer())
            comms->setConnectedPeer(SocketIds::None, false);
    }
    void handlePromptResponse(uint32_t) override { }
    void interfaceAddressesChanged(uint32_t, uint32_t, uint32_t) override { }

    ProcessorComms *comms = nullptr;
    ServerFixtureLibrary *library = nullptr;
    QString uploadFolder;
    std::function<void(SocketId, const ProcessorCommsPacket &)> onOtherPacket;

private:
    std::shared_ptr<QSaveFile> m_file;
    QByteArray m_extra;
};

// No heartbeat requests within a test's time.
inline ProcessorCommsSettings quietSettings()
{
    ProcessorCommsSettings settings;
    settings.heartbeatIntervalMs = 60 * 1000;
    return settings;
}

} // namespace fixture_service_test
