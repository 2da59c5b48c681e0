#pragma once
// The colour-space part of a preset: one input target per video input and one output target per
// fixture type. A key without an entry means the default target (defaultInputTargets,
// defaultOutputTargets). Registered as "SpectrelPreset" (211); its holder frames it in a block of
// that code.

#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/SpectrelTargets.h"
#include "zentavo_objects/VideoInputKey.h"

#include <cstdint>
#include <map>

class InStream;
class OutStream;

struct SpectrelPreset
{
    static constexpr uint32_t staticTypeId() { return 211; }
    uint32_t typeId() const { return staticTypeId(); }

    // The stored entry, or null.
    const Spectrel::InputTargets *findInput(const VideoInputKey &key) const;
    const Spectrel::OutputTargets *findOutput(const FixTemplateKey &key) const;
    // Stores a copy of the entry under the key.
    void setInput(const VideoInputKey &key, const Spectrel::InputTargets &targets);
    void setOutput(const FixTemplateKey &key, const Spectrel::OutputTargets &targets);
    void removeInput(const VideoInputKey &key);
    void removeOutput(const FixTemplateKey &key);

    bool operator==(const SpectrelPreset &other) const { return inputs == other.inputs && outputs == other.outputs; }
    bool operator!=(const SpectrelPreset &other) const { return !(*this == other); }

    std::map<VideoInputKey, Spectrel::InputTargets> inputs;
    std::map<FixTemplateKey, Spectrel::OutputTargets> outputs;
};

// Two map blocks (tag 8), each a uint32 count and its entries in key order: the VideoInputKey and
// a block of 217 with the input targets; a block of 149 with the FixTemplateKey and a block of 210
// with the output targets. Reading replaces both maps; a key named twice keeps the later entry.
InStream &operator>>(InStream &in, SpectrelPreset &preset);
OutStream &operator<<(OutStream &out, const SpectrelPreset &preset);
