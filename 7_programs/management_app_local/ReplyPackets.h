#pragma once
// The project and properties packets that the unit's application object sends, kept apart from
// the application object's headers: those packets' headers and the interface's project-loading
// headers both name a NewProjectData. Main thread.

#include "processor_comms/TcpConnection.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include <QString>
#include <QtGlobal>

namespace ReplyPackets {

// Type ids of the project packets the dispatcher takes.
constexpr int ProjectSynced = 132;
constexpr int ProjectClosed = 135;
constexpr int ProjectLibraryRequest = 216;
constexpr int FirmwareLibraryRequest = 218;

bool sendProjectOpened(SocketId target, quint8 result, const QString &fileName, int timeoutMs);
bool sendProjectClosedAck(SocketId target, int timeoutMs);
bool sendProjectLibrarySent(SocketId target, int timeoutMs);
bool sendFirmwareLibrarySent(SocketId target, int timeoutMs);
bool sendProcessorProperties(SocketId target, const ProcessorProperties::Data &data, int timeoutMs);

} // namespace ReplyPackets
