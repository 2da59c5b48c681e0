/*
 * Puts colour settings back to their defaults as undoable steps: parameters with gains, the whole
 * colour correction, one of its entries, or colour replace. In each command prepare compares the
 * committed preset with the reset values and refuses when nothing would change; exchange then
 * swaps the held values with those of the edited preset, for redo and undo alike. The parameter
 * reset does more, because prepare also records which targets need a new override or gains entry.
 * Its exchange relies on those records to create the entries on redo, remove them on undo and keep
 * the group usage tracker in step.
 */
#include "commands/ColourResetCommands.h"

#include "commands/ColourOverrideCommands.h"
#include "commands/ColourParameterCommands.h"

#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/ColourSpace.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QCoreApplication>

#include <utility>

namespace {

constexpr char resetParametersText[] = QT_TRANSLATE_NOOP("QObject", "Reset Colour Parameters To Default");
constexpr char resetCorrectionText[] = QT_TRANSLATE_NOOP("QObject", "Reset 14-Way Colour Corrector To Default");
constexpr char resetCorrectionColourText[] = QT_TRANSLATE_NOOP("QObject", "Reset Colour Correction");
constexpr char resetRgbOffsetsText[] = QT_TRANSLATE_NOOP("QObject", "Reset Correction RGB Offsets");
constexpr char resetReplaceText[] = QT_TRANSLATE_NOOP("QObject", "Reset Colour Replace To Default");

// Reached only with keys taken from target bits; the default form returns before any reference is
// built.
Archive::ObjectRef targetOf(Archive::ArrayId arrayId, qint32 key)
{
    return ColourCommands::targetRef(arrayId, key);
}

} // namespace

// The invalid array id marks the default form, which resets the preset's own values and leaves
// group and fixture entries alone.
ResetColourParametersCommand::ResetColourParametersCommand()
    : ExchangeCommand(translatedUndoText<resetParametersText>), m_arrayId(Archive::INVALID_ID)
{ }

ResetColourParametersCommand::ResetColourParametersCommand(Archive::ArrayId arrayId, const Bitvector &targetIds)
    : ExchangeCommand(translatedUndoText<resetParametersText>), m_arrayId(arrayId), m_targetIds(targetIds)
{ }

// The reset state is a default-constructed ColourParameters except for its colour space, which is
// the BT.709 preset. Should that preset be unavailable, a default ColourSpace takes its place.
ColourParameters ResetColourParametersCommand::resetParameters()
{
    ColourParameters parameters;
    parameters.colourSpace = colourSpacePreset(ColourSpaceKind::Bt709).value_or(ColourSpace());
    return parameters;
}

// Fills the value maps and the sets of entries to create, which exchange depends on, so it has to
// run first. Targets already at the reset values get no map entry.
bool ResetColourParametersCommand::prepare()
{
    Archive::ConstObjectPtr holder;
    const ColourPreset *colour = ColourCommands::committedColourPreset(holder);
    if (!colour)
        return false;
    const ColourParameters parameters = resetParameters();
    const ColourGains gains;
    if (m_arrayId == Archive::INVALID_ID) {
        // Parameters and gains are exchanged as a pair, so a difference in either one is enough.
        if (colour->parameters == parameters && colour->gains == gains)
            return false;
        m_parameters[ColourCommands::DefaultsKey] = parameters;
        m_gains[ColourCommands::DefaultsKey] = gains;
        return true;
    }
    // The loop walks a copy because its body clears bits in m_targetIds.
    for (uint32_t objectId : Bitvector(m_targetIds)) {
        const qint32 key = qint32(objectId);
        const Archive::ObjectRef ref = targetOf(m_arrayId, key);
        bool reset = false;
        // Fixtures have no parameters of their own, so only their gains are reset. The comparison
        // uses the parameters in effect: a group without an override is skipped if the preset's
        // defaults already equal the reset values.
        if (m_arrayId != FIXTURE_ARRAY_ID && colour->parametersFor(ref) != parameters) {
            m_parameters[key] = parameters;
            // No override of its own means the reset has to create one. Writing through to the
            // defaults instead would change every other group that relies on them.
            if (colour->overrideGroupOf(ref) != qint32(m_arrayId))
                m_createdParameters.insert(key);
            reset = true;
        }
        if (colour->gainsFor(ref) != gains) {
            m_gains[key] = gains;
            // A target whose effective gains come from elsewhere gets its own entry, and undo must
            // remove that entry again.
            if (colour->isGainsOverridden(ref) != qint32(m_arrayId))
                m_createdGains.insert(key);
            reset = true;
        }
        if (!reset)
            m_targetIds.reset(objectId);
    }
    if (!m_createdParameters.empty()) {
        // The overrides the reset creates hold group slots like those of the override command.
        const Archive::ConstObjectPtr trackerHolder = Archive::getObject(groupUsageTrackerRef);
        const auto *tracker = trackerHolder.as<GroupUsageTracker>();
        if (!tracker)
            return false;
        int neededSlots = 0;
        // Only a group with no override counted so far needs a new slot. For example, creating
        // overrides for three groups, one of which already has a count of 1, needs two slots; with
        // one free, the whole reset is refused.
        for (qint32 groupId : m_createdParameters)
            neededSlots += tracker->overrideCount(groupId) == 0 ? 1 : 0;
        const int freeSlots = GroupUsageTracker::SlotCount - tracker->usedSlotCount();
        if (neededSlots > freeSlots) {
            // Unlike the other refusals here, this one leaves an error message.
            setError(ColourOverrideCapacity::message(neededSlots, freeSlots));
            return false;
        }
    }
    return m_targetIds.any();
}

// Nothing tells redo from undo here; for created entries, whether the entry exists at this moment
// decides the direction.
void ResetColourParametersCommand::exchange()
{
    Archive::ObjectPtr holder;
    ColourPreset *colour = ColourCommands::editedColourPreset(holder);
    if (!colour)
        return;
    if (m_arrayId == Archive::INVALID_ID) {
        std::swap(colour->parameters, m_parameters[ColourCommands::DefaultsKey]);
        std::swap(colour->gains, m_gains[ColourCommands::DefaultsKey]);
        return;
    }
    if (m_arrayId != FIXTURE_ARRAY_ID && !m_parameters.empty()) {
        Archive::ObjectPtr trackerHolder;
        GroupUsageTracker *tracker = nullptr;
        // The tracker is opened for editing only if overrides come or go; replacing an existing
        // override leaves its use count as it is.
        if (!m_createdParameters.empty()) {
            trackerHolder = Archive::editObject(groupUsageTrackerRef);
            tracker = trackerHolder.as<GroupUsageTracker>();
        }
        for (auto &[key, value] : m_parameters) {
            const Archive::ObjectRef ref = targetOf(m_arrayId, key);
            const bool overridden = colour->overrideGroupOf(ref) == qint32(m_arrayId);
            if (!m_createdParameters.count(key)) {
                // The old parameters have to be copied out before the call below replaces them.
                ColourParameters previous = colour->parametersFor(ref);
                colour->setGroupParameters(ref, value);
                value = std::move(previous);
            } else if (overridden) {
                // The undo of an override the reset created: it goes, with its use.
                value = colour->parametersFor(ref);
                // The value is read before the removal, since afterwards the reference would
                // resolve to the preset's defaults and a later redo would store those.
                colour->removeGroupParameters(ref);
                if (tracker)
                    tracker->decrementSlot(tracker->groupSlot(key));
            } else {
                colour->setGroupParameters(ref, value);
                if (tracker) {
                    int slot = tracker->groupSlot(key);
                    // -1 means the group has no slot yet. One is assigned before the use is
                    // counted, so the increment always gets the group's slot.
                    if (slot == -1)
                        slot = tracker->assignSlot(key);
                    tracker->incrementSlot(slot);
                }
            }
        }
    }
    for (auto &[key, value] : m_gains) {
        const Archive::ObjectRef ref = targetOf(m_arrayId, key);
        const bool own = colour->isGainsOverridden(ref) == qint32(m_arrayId);
        // A created entry that exists now means undo: its gains are kept for the next redo and the
        // entry is removed.
        if (m_createdGains.count(key) && own) {
            value = colour->gainsFor(ref);
            colour->removeGains(ref);
            continue;
        }
        // Without an entry of its own the target has nothing to hand back, so default gains stand
        // in. Undo does not need them, as it removes the created entry.
        ColourGains previous = own ? colour->gainsFor(ref) : ColourGains();
        colour->setGains(ref, value);
        value = previous;
    }
}

ResetColourCorrectionCommand::ResetColourCorrectionCommand() : ExchangeCommand(translatedUndoText<resetCorrectionText>)
{ }

bool ResetColourCorrectionCommand::prepare()
{
    Archive::ConstObjectPtr holder;
    const ColourPreset *colour = ColourCommands::committedColourPreset(holder);
    if (!colour)
        return false;
    // Copying the switch keeps it out of both the comparison and the swap, so a reset never turns
    // the correction on or off.
    m_correction.enabled = colour->correction.enabled;
    return colour->correction.differs(m_correction);
}

void ResetColourCorrectionCommand::exchange()
{
    Archive::ObjectPtr holder;
    if (ColourPreset *colour = ColourCommands::editedColourPreset(holder))
        std::swap(colour->correction, m_correction);
}

ResetColourCorrectionColourCommand::ResetColourCorrectionColourCommand(int colour)
    : ExchangeCommand(translatedUndoText<resetCorrectionColourText>), m_colour(colour)
{ }

bool ResetColourCorrectionColourCommand::prepare()
{
    // The index is checked twice: against the fixed number of hues, and below against the stored
    // list, which may be shorter.
    if (m_colour < 0 || m_colour >= ColourCorrection::HueCount)
        return false;
    Archive::ConstObjectPtr holder;
    const ColourPreset *colour = ColourCommands::committedColourPreset(holder);
    return colour && size_t(m_colour) < colour->correction.colours.size() &&
        !(colour->correction.colours[size_t(m_colour)] == m_entry);
}

void ResetColourCorrectionColourCommand::exchange()
{
    Archive::ObjectPtr holder;
    ColourPreset *colour = ColourCommands::editedColourPreset(holder);
    // The size is tested again because this is the edited preset, not the committed one that
    // prepare looked at. With too short a list the step does nothing.
    if (colour && size_t(m_colour) < colour->correction.colours.size())
        std::swap(colour->correction.colours[size_t(m_colour)], m_entry);
}

ResetColourCorrectionRgbOffsetsCommand::ResetColourCorrectionRgbOffsetsCommand(int component)
    : ExchangeCommand(translatedUndoText<resetRgbOffsetsText>), m_component(component)
{ }

bool ResetColourCorrectionRgbOffsetsCommand::prepare()
{
    // The component is used directly as an index into the offset list, so only the two named
    // values pass.
    if (m_component != ColourCorrection::WhiteOffsets && m_component != ColourCorrection::BlackOffsets)
        return false;
    Archive::ConstObjectPtr holder;
    const ColourPreset *colour = ColourCommands::committedColourPreset(holder);
    return colour && size_t(m_component) < colour->correction.rgbOffsets.size() &&
        !(colour->correction.rgbOffsets[size_t(m_component)] == m_entry);
}

void ResetColourCorrectionRgbOffsetsCommand::exchange()
{
    Archive::ObjectPtr holder;
    ColourPreset *colour = ColourCommands::editedColourPreset(holder);
    if (colour && size_t(m_component) < colour->correction.rgbOffsets.size())
        std::swap(colour->correction.rgbOffsets[size_t(m_component)], m_entry);
}

SetColourReplaceResetCommand::SetColourReplaceResetCommand() : ExchangeCommand(translatedUndoText<resetReplaceText>) { }

bool SetColourReplaceResetCommand::prepare()
{
    Archive::ConstObjectPtr holder;
    const ColourPreset *colour = ColourCommands::committedColourPreset(holder);
    if (!colour)
        return false;
    // As with the correction, the current switch is taken over, so colour replace stays on or off
    // and a difference in the switch alone is no reason to reset.
    m_replace.enabled = colour->replace.enabled;
    return colour->replace != m_replace;
}

void SetColourReplaceResetCommand::exchange()
{
    Archive::ObjectPtr holder;
    // The whole block is swapped, so after redo m_replace holds every former setting for undo.
    if (ColourPreset *colour = ColourCommands::editedColourPreset(holder))
        std::swap(colour->replace, m_replace);
}
