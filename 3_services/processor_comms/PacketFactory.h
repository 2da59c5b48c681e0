#pragma once
// The factory of packets by type id. Every packet class of the catalogue is entered when the
// map is first used; registerPacketType adds or replaces an entry (a second registration of an
// id replaces the first). Lookups may run on any thread; registrations are serialised with them.

#include "processor_comms/ProcessorCommsPacket.h"

#include <memory>

using PacketCreator = std::unique_ptr<ProcessorCommsPacket> (*)();

void registerPacketType(int type, PacketCreator creator);
// A new default-constructed packet of the class registered for the id, null when none is.
std::unique_ptr<ProcessorCommsPacket> createPacket(int type);
