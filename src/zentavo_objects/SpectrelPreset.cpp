/*
 * Keeps colour-space targets in two maps, one keyed by video input and one by fixture template,
 * and moves them to and from an archive stream. Both stream operators handle the input map first
 * and the output map second, each as a Map section with its count ahead of the entries. The two
 * operators define one binary layout between them, so a change to one needs the same change in the
 * other.
 */
#include "zentavo_objects/SpectrelPreset.h"

#include "zentavo_objects/ValueStreams.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

namespace {

// The smallest binary forms of an entry: a key and a block holding a block of targets.
constexpr uint64_t MinimumInputEntryBytes = 5 + 2 + 2 + 1;
// The output key is written as a block of its own, unlike the bare input key.
constexpr uint64_t MinimumOutputEntryBytes = 2 + 4 + 2 + 2 + 1;

template<class Key, class Value> const Value *find(const std::map<Key, Value> &map, const Key &key)
{
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

} // namespace

// Gives null when the key has no entry. The pointer refers into the map, so it holds until that
// entry is removed or a stream read clears the maps.
const Spectrel::InputTargets *SpectrelPreset::findInput(const VideoInputKey &key) const
{
    return find(inputs, key);
}

const Spectrel::OutputTargets *SpectrelPreset::findOutput(const FixTemplateKey &key) const
{
    return find(outputs, key);
}

void SpectrelPreset::setInput(const VideoInputKey &key, const Spectrel::InputTargets &targets)
{
    // Replaces the targets in place if the key is already there.
    inputs[key] = targets;
}

void SpectrelPreset::setOutput(const FixTemplateKey &key, const Spectrel::OutputTargets &targets)
{
    outputs[key] = targets;
}

void SpectrelPreset::removeInput(const VideoInputKey &key)
{
    inputs.erase(key);
}

void SpectrelPreset::removeOutput(const FixTemplateKey &key)
{
    outputs.erase(key);
}

InStream &operator>>(InStream &in, SpectrelPreset &preset)
{
    // Reading replaces the preset, so entries from before must not survive next to the new ones.
    preset.inputs.clear();
    preset.outputs.clear();

    in.beginType(Archive::TypeCode::Map);
    quint32 count = 0;
    in >> count;
    // Checks the count before entries are created from it: 3 inputs need at least 3 * 10 = 30
    // bytes.
    in.checkCount(count, MinimumInputEntryBytes);
    for (quint32 i = 0; i < count; ++i) {
        VideoInputKey key;
        in >> key;
        // A key named again reads over the entry it already has.
        Spectrel::InputTargets &targets = preset.inputs.try_emplace(key, Spectrel::defaultInputTargets()).first->second;
        readValueBlock(in, targets);
    }
    in.endType(Archive::TypeCode::Map);

    in.beginType(Archive::TypeCode::Map);
    in >> count;
    in.checkCount(count, MinimumOutputEntryBytes);
    for (quint32 i = 0; i < count; ++i) {
        FixTemplateKey key;
        readValueBlock(in, key);
        // A new entry starts from the output defaults and is then filled in place.
        Spectrel::OutputTargets &targets =
            preset.outputs.try_emplace(key, Spectrel::defaultOutputTargets()).first->second;
        readValueBlock(in, targets);
    }
    in.endType(Archive::TypeCode::Map);
    return in;
}

OutStream &operator<<(OutStream &out, const SpectrelPreset &preset)
{
    out.beginType(Archive::TypeCode::Map, true);
    out << quint32(preset.inputs.size());
    // The map iterates in key order, so the order of insertion does not affect the bytes.
    for (const auto &[key, targets] : preset.inputs) {
        out << key;
        writeValueBlock(out, targets);
    }
    out.endType(Archive::TypeCode::Map);

    out.beginType(Archive::TypeCode::Map, true);
    out << quint32(preset.outputs.size());
    for (const auto &[key, targets] : preset.outputs) {
        writeValueBlock(out, key);
        writeValueBlock(out, targets);
    }
    out.endType(Archive::TypeCode::Map);
    return out;
}
