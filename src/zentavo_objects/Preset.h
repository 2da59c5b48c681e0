#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "archive/ArchiveDirectory.h"
#include "zentavo_objects/StandInObject.h"

// A recallable look: colour, position, video input and colour-space content (preset array, array 4).
class Preset : public StandInObject<Preset, 103>
{
public:
    static constexpr const char *className = "Preset";
};

// The numbered directory of the recorded presets (array 0, object 2).
template<> struct ArchiveDirectoryTypeId<Preset, 4u>
{
    static constexpr uint32_t value = 110;
};
