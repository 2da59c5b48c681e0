#pragma once
// The mechanism that the input and output colour-space commands share: a slot per edited key (a
// video input or a fixture type) of the current preset's SpectrelPreset, holding the whole target
// the key is to get, computed once in the constructor from the committed preset. One routine
// serves redo and undo: a slot that holds a target is written over the key's entry (keeping the
// entry's extra field, or starting from the family's default when the key has no entry), an empty
// slot removes the entry, and the slot takes what the key held before (empty for no entry). So
// after a redo the slots hold the targets from before, after an undo the targets to write again.
//
// The two families are told apart by a map description (InputTargetMap, OutputTargetMap) that
// names the key, the entry, its default and which keys an apply may write. Main thread only.

#include "commands/ExchangeCommand.h"

#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/SpectrelPreset.h"
#include "zentavo_objects/SpectrelTargets.h"
#include "zentavo_objects/VideoInputKey.h"

#include "archive/ObjectHandle.h"

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>

class FixtureUsageTracker;

namespace ColourSpaceCommands {

constexpr Spectrel::TargetColour Red = Spectrel::TargetColour::Red;
constexpr Spectrel::TargetColour Green = Spectrel::TargetColour::Green;
constexpr Spectrel::TargetColour Blue = Spectrel::TargetColour::Blue;

// The SpectrelPreset of the committed current preset, kept alive by holder; null when the project
// has no current preset or it holds no SpectrelPreset: the commands then refuse silently.
const SpectrelPreset *committedSpectrelPreset(Archive::ConstObjectPtr &holder);
// The same as the open transaction edits it; null when there is none (the apply changes nothing).
SpectrelPreset *editedSpectrelPreset(Archive::ObjectPtr &holder);

// Whether a value may reach the colour maths: chromaticities and coordinates must be finite
// (values come from the remote-control interface too); modes and temperatures always may.
inline bool isFiniteValue(double value)
{
    return std::isfinite(value);
}
inline bool isFiniteValue(const QPointF &point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}
template<class Value> bool isFiniteValue(const Value &)
{
    return true;
}

// The keys, or no keys when the value is not finite (the command is then refused).
template<class Key, class Value> const std::set<Key> &keysIfFinite(const std::set<Key> &keys, const Value &value)
{
    static const std::set<Key> none;
    return isFiniteValue(value) ? keys : none;
}

// Both maps hold the same keys in the same order; the values are not compared.
template<class MapA, class MapB> bool sameKeys(const MapA &a, const MapB &b)
{
    return a.size() == b.size() &&
        std::equal(a.begin(), a.end(), b.begin(), [](const auto &x, const auto &y) { return x.first == y.first; });
}

} // namespace ColourSpaceCommands

// The input target map: every key is written.
struct InputTargetMap
{
    using Key = VideoInputKey;
    using Entry = Spectrel::InputTargets;

    static const Entry *find(const SpectrelPreset &preset, const Key &key) { return preset.findInput(key); }
    static void set(SpectrelPreset &preset, const Key &key, const Entry &entry) { preset.setInput(key, entry); }
    static void remove(SpectrelPreset &preset, const Key &key) { preset.removeInput(key); }
    static const Entry &defaultEntry() { return Spectrel::defaultInputTargets(); }

    struct Writable
    {
        bool operator()(const Key &) const { return true; }
    };
};

// The output target map: the target commands write only the fixture types that the project's
// fixtures use (a template index in the FixtureUsageTracker, read as the open transaction sees it
// and never opened for writing, so that a drag step does not copy and replicate the tracker).
struct OutputTargetMap
{
    using Key = FixTemplateKey;
    using Entry = Spectrel::OutputTargets;

    static const Entry *find(const SpectrelPreset &preset, const Key &key) { return preset.findOutput(key); }
    static void set(SpectrelPreset &preset, const Key &key, const Entry &entry) { preset.setOutput(key, entry); }
    static void remove(SpectrelPreset &preset, const Key &key) { preset.removeOutput(key); }
    static const Entry &defaultEntry() { return Spectrel::defaultOutputTargets(); }

    class Writable
    {
    public:
        Writable();
        // False for every key when the project has no tracker.
        bool operator()(const Key &key) const;

    private:
        Archive::ConstObjectPtr m_holder;
        const FixtureUsageTracker *m_tracker = nullptr;
    };
};

// The target commands of one family. A concrete class binds an edit to its value and returns its
// own class id; commands merge when they are of one class and edit the same keys.
template<class Map> class ColourSpaceTargetsCommand : public ExchangeCommand
{
public:
    using Key = typename Map::Key;
    using Keys = std::set<Key>;
    // Changes a target in place.
    using Edit = std::function<void(Spectrel::Targets &)>;
    // Empty: the key has no entry (after a redo), or is to lose the one it has (before an undo).
    using SlotMap = std::map<Key, std::optional<Spectrel::Targets>>;

    const SlotMap &targetSlots() const { return m_slots; }

    // Admitted whenever there is a key, also when the edit changes nothing.
    bool prepare() override { return !m_slots.empty(); }
    // The newer command of the same class with the same keys is dropped: this one keeps the
    // targets from before the first of them.
    bool mergeWith(const QUndoCommand *other) override;

protected:
    // Applies the edit to each key's target (its entry, or the family's default), reading the
    // committed current preset; no key, or no preset, gives no slot.
    ColourSpaceTargetsCommand(const Keys &keys, const Edit &edit, const TextProvider &text, QUndoCommand *parent);

    void exchange() override;

private:
    SlotMap m_slots;
};

// The whole-entry exchange of the resets: a slot with an entry is written whole, an empty slot
// removes the key's entry, and the slot takes what the key held (empty for none).
template<class Map>
void exchangeColourSpaceEntries(SpectrelPreset &preset,
                                std::map<typename Map::Key, std::optional<typename Map::Entry>> &entries);

extern template class ColourSpaceTargetsCommand<InputTargetMap>;
extern template class ColourSpaceTargetsCommand<OutputTargetMap>;
extern template void
exchangeColourSpaceEntries<InputTargetMap>(SpectrelPreset &,
                                           std::map<VideoInputKey, std::optional<Spectrel::InputTargets>> &);
extern template void
exchangeColourSpaceEntries<OutputTargetMap>(SpectrelPreset &,
                                            std::map<FixTemplateKey, std::optional<Spectrel::OutputTargets>> &);
