#pragma once
// Packets of the processor properties and of the processor firmware library.
//
//   214 PROCESSOR_PROPERTIES_REQUEST   none
//   138 PROCESSOR_PROPERTIES           one ProcessorProperties::Data in its stream form
//   7   FIRMWARE_IMPORTED              uint8 result (2 stored, 1 failed)
//   146 FIRMWARE_RELOAD                QString firmware package name
//   147 DELETE_FIRMWARE                string list element (7) of firmware package names

#include "processor_comms/ProjectPackets.h"
#include "processor_comms/SystemPackets.h"

#include "zentavo_session_data/ProcessorProperties.h"

class ProcessorPropertiesRequestPacket : public TypedPacket<214>
{ };

// Sent by the engine in answer to the request, and by a client to change the properties.
class ProcessorPropertiesPacket : public TypedPacket<138>
{
public:
    bool read(InStream &in) override
    {
        properties.read(in);
        return true;
    }
    bool write(OutStream &out) const override
    {
        properties.write(out);
        return true;
    }

    ProcessorProperties::Data properties;
};

class FirmwareImportedPacket : public ResultPacket<7>
{
public:
    enum Result : quint8 { ImportFailed = 1, Imported = 2 };
};

class FirmwareReloadPacket : public NamePacket<146>
{ };

class DeleteProcessorFirmwarePacket : public NameListPacket<147>
{ };
