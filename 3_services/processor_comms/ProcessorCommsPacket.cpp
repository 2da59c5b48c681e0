#include "processor_comms/ProcessorCommsPacket.h"

ProcessorCommsPacket::~ProcessorCommsPacket() = default;

bool ProcessorCommsPacket::read(InStream &)
{
    return true;
}

bool ProcessorCommsPacket::write(OutStream &) const
{
    return true;
}
