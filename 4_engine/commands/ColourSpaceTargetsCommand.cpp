/*
 * Turns an edit of colour targets into one slot per key and swaps those slots with the preset's
 * entries each time a step is applied. The constructor computes the targets from the committed
 * preset, while the exchange works on the preset being edited, so construction changes nothing in
 * the project. The map description supplies lookup, storage and the write filter, which lets the
 * input and output families share one body.
 */
#include "commands/ColourSpaceTargetsCommand.h"

#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

namespace ColourSpaceCommands {

const SpectrelPreset *committedSpectrelPreset(Archive::ConstObjectPtr &holder)
{
    holder = Archive::getObject(editPresetRef);
    const auto *preset = holder.as<Preset>();
    return preset ? preset->spectrelPreset.get() : nullptr;
}

SpectrelPreset *editedSpectrelPreset(Archive::ObjectPtr &holder)
{
    holder = Archive::editObject(editPresetRef);
    auto *preset = holder.as<Preset>();
    return preset ? preset->spectrelPreset.get() : nullptr;
}

} // namespace ColourSpaceCommands

// The tracker pointer is taken from the holder, so the holder must stay declared first in the
// class: members are initialised in declaration order.
OutputTargetMap::Writable::Writable()
    : m_holder(Archive::getPendingObject(fixtureUsageTrackerRef)), m_tracker(m_holder.as<FixtureUsageTracker>())
{ }

bool OutputTargetMap::Writable::operator()(const Key &key) const
{
    return m_tracker && m_tracker->templateIndex(key) != -1;
}

template<class Map>
ColourSpaceTargetsCommand<Map>::ColourSpaceTargetsCommand(const Keys &keys, const Edit &edit, const TextProvider &text,
                                                          QUndoCommand *parent)
    : ExchangeCommand(text, parent)
{
    Archive::ConstObjectPtr holder;
    const SpectrelPreset *spectrel = ColourSpaceCommands::committedSpectrelPreset(holder);
    if (!spectrel)
        return;
    for (const Key &key : keys) {
        const typename Map::Entry *entry = Map::find(*spectrel, key);
        // Copies only the Targets part of the entry, so the edit never sees the family's extra
        // field; exchange() takes that field from the entry in place at the time.
        Spectrel::Targets target = entry ? *entry : Map::defaultEntry();
        edit(target);
        // The set yields its keys in ascending order, so each one belongs at the end of the map
        // and the hint saves the search.
        m_slots.emplace_hint(m_slots.end(), key, target);
    }
}

template<class Map> bool ColourSpaceTargetsCommand<Map>::mergeWith(const QUndoCommand *other)
{
    const auto *newer = dynamic_cast<const ColourSpaceTargetsCommand *>(other);
    // The cast separates the two families and the id separates the edits within one. Nothing is
    // copied from the newer command: in a drag 0.30, 0.31, 0.32 the slot keeps 0.30, and the
    // preset already holds 0.32 for the undo to pick up.
    return newer && newer->id() == id() && ColourSpaceCommands::sameKeys(m_slots, newer->m_slots);
}

template<class Map> void ColourSpaceTargetsCommand<Map>::exchange()
{
    Archive::ObjectPtr holder;
    SpectrelPreset *spectrel = ColourSpaceCommands::editedSpectrelPreset(holder);
    if (!spectrel)
        return;
    const typename Map::Writable writable;
    for (auto &[key, slot] : m_slots) {
        const typename Map::Entry *current = Map::find(*spectrel, key);
        // Copied before the write, because current points at the preset's own entry, which set or
        // remove may change.
        std::optional<Spectrel::Targets> before;
        if (current)
            before = *current;
        if (writable(key)) {
            if (slot) {
                typename Map::Entry entry = current ? *current : Map::defaultEntry();
                static_cast<Spectrel::Targets &>(entry) = *slot;
                Map::set(*spectrel, key, entry);
            } else {
                Map::remove(*spectrel, key);
            }
        }
        // Runs for a key that was not writable too: its slot then holds the value still in place,
        // so an undo that finds the key writable puts back the same value.
        slot = std::move(before);
    }
}

// Unlike the command's exchange, this asks no Writable and restores the extra field along with the
// targets.
template<class Map>
void exchangeColourSpaceEntries(SpectrelPreset &preset,
                                std::map<typename Map::Key, std::optional<typename Map::Entry>> &entries)
{
    for (auto &[key, slot] : entries) {
        std::optional<typename Map::Entry> before;
        if (const typename Map::Entry *current = Map::find(preset, key))
            before = *current;
        if (slot)
            Map::set(preset, key, *slot);
        else
            Map::remove(preset, key);
        slot = std::move(before);
    }
}

// The template bodies are visible only here and the header declares these instances extern, so a
// further map needs a line in both places.
template class ColourSpaceTargetsCommand<InputTargetMap>;
template class ColourSpaceTargetsCommand<OutputTargetMap>;
template void
exchangeColourSpaceEntries<InputTargetMap>(SpectrelPreset &,
                                           std::map<VideoInputKey, std::optional<Spectrel::InputTargets>> &);
template void
exchangeColourSpaceEntries<OutputTargetMap>(SpectrelPreset &,
                                            std::map<FixTemplateKey, std::optional<Spectrel::OutputTargets>> &);
