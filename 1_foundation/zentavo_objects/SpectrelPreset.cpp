/*
 * Keeps a preset's colour-space targets in two maps, one by video input and one by fixture
 * template, and streams them as two counted map blocks, inputs first. Lookups return null for an
 * absent key and leave the choice of default to the caller. Reading starts each new entry from the
 * default targets and then reads the stored block over it.
 */
#include "zentavo_objects/SpectrelPreset.h"

#include "zentavo_objects/ValueStreams.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

namespace {

using Archive::minimumBytes;
using Archive::TypeBlock;

// The entries counted by their outer fields only: an input key (kind, index), or a template key
// block (product, family, manufacturer), then a block holding the targets block and the
// override flag or the luma-only fraction.
constexpr uint64_t MinimumInputEntryBytes = minimumBytes<quint32, quint8, TypeBlock, TypeBlock, bool>();
// Counting only the outer fields keeps this below the size of a real entry, because the modes and
// points inside the targets block come on top.
constexpr uint64_t MinimumOutputEntryBytes =
    minimumBytes<TypeBlock, quint8, quint8, quint16, TypeBlock, TypeBlock, quint8>();

// The pointer refers into the map: it survives insertions of other keys, but not the removal of
// its entry or a read, which clears both maps.
template<class Key, class Value> const Value *find(const std::map<Key, Value> &map, const Key &key)
{
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

} // namespace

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
    inputs[key] = targets;
}

void SpectrelPreset::setOutput(const FixTemplateKey &key, const Spectrel::OutputTargets &targets)
{
    outputs[key] = targets;
}

// Removing an absent key does nothing; afterwards findInput gives null for the key.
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
    // Both maps are emptied before anything is read, so a read that stops partway does not bring
    // the former entries back.
    preset.inputs.clear();
    preset.outputs.clear();

    Archive::readCountedBlock(in, Archive::TypeCode::Map, MinimumInputEntryBytes, [&] {
        VideoInputKey key;
        in >> key;
        // A key named again reads over the entry it already has.
        Spectrel::InputTargets &targets = preset.inputs.try_emplace(key, Spectrel::defaultInputTargets()).first->second;
        readValueBlock(in, targets);
    });
    Archive::readCountedBlock(in, Archive::TypeCode::Map, MinimumOutputEntryBytes, [&] {
        FixTemplateKey key;
        readValueBlock(in, key);
        // A repeated key gets its existing entry back from try_emplace, so the later block is read
        // over the earlier one.
        Spectrel::OutputTargets &targets =
            preset.outputs.try_emplace(key, Spectrel::defaultOutputTargets()).first->second;
        readValueBlock(in, targets);
    });
    return in;
}

OutStream &operator<<(OutStream &out, const SpectrelPreset &preset)
{
    // The input key is written bare while the template key below gets its own block; the reader
    // relies on this difference.
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, preset.inputs, [&](const auto &entry) {
        out << entry.first;
        writeValueBlock(out, entry.second);
    });
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, preset.outputs, [&](const auto &entry) {
        writeValueBlock(out, entry.first);
        writeValueBlock(out, entry.second);
    });
    return out;
}
