#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/Preset.h"
#include "zentavo_objects/StandInObject.h"

#include <QtGlobal>

// The preset being edited (array 4, object 0): a Preset that also remembers the preset applied last.
class EditPreset : public StandInObject<EditPreset, 221, Preset>
{
public:
    static constexpr const char *className = "EditPreset";

    quint32 appliedPresetId = 0xFFFFFFFF;
};
