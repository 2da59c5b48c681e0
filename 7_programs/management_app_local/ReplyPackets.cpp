/*
 * Builds a reply packet on the stack, fills in its fields where it has some, and hands it with the
 * caller's socket and timeout to one local helper that sends it through the processor comms
 * instance.
 */
#include "management_app_local/ReplyPackets.h"

#include "processor_comms/ProcessorComms.h"
#include "processor_comms/ProjectPackets.h"
#include "processor_comms/PropertiesPackets.h"

namespace ReplyPackets {

namespace {

// False when there is no processor comms instance, otherwise what sendPacket returns; the caller
// cannot tell the two failures apart.
bool send(SocketId target, const ProcessorCommsPacket &packet, int timeoutMs)
{
    auto *comms = ProcessorComms::instance();
    return comms && comms->sendPacket(target, packet, timeoutMs);
}

} // namespace

bool sendProjectOpened(SocketId target, quint8 result, const QString &fileName, int timeoutMs)
{
    ProjectOpenedPacket packet;
    // The cast checks no range, so the caller has to pass a number that is one of the packet's
    // Result values.
    packet.result = ProjectOpenedPacket::Result(result);
    packet.fileName = fileName;
    return send(target, packet, timeoutMs);
}

bool sendProjectClosedAck(SocketId target, int timeoutMs)
{
    return send(target, ProjectClosedAckPacket(), timeoutMs);
}

bool sendProjectLibrarySent(SocketId target, int timeoutMs)
{
    return send(target, ProjectLibrarySentPacket(), timeoutMs);
}

bool sendFirmwareLibrarySent(SocketId target, int timeoutMs)
{
    return send(target, ProcessorFirmwareLibrarySentPacket(), timeoutMs);
}

} // namespace ReplyPackets

namespace ReplyPackets {

bool sendProcessorProperties(SocketId target, const ProcessorProperties::Data &data, int timeoutMs)
{
    ProcessorPropertiesPacket packet;
    packet.properties = data;
    return send(target, packet, timeoutMs);
}

} // namespace ReplyPackets
