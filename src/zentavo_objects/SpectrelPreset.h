#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/SpectrelTargets.h"
#include "zentavo_objects/StandInValue.h"
#include "zentavo_objects/VideoInputKey.h"

#include <map>

// The colour-space targets of a preset, per video input and per fixture type.
struct SpectrelPreset : StandInValue<SpectrelPreset, 211>
{
    static constexpr const char *className = "SpectrelPreset";

    std::map<VideoInputKey, Spectrel::InputTargets> inputs;
    std::map<FixTemplateKey, Spectrel::OutputTargets> outputs;
};
