/*
 * Creates and removes the override entries of groups and fixtures in the edited preset, and for
 * colour parameters also keeps the group usage tracker's counts in step. prepare must run before
 * exchange: it narrows the target set and fills the saved values that the first exchange writes.
 * Each completed exchange flips the requested state, so the next one does the opposite with the
 * same targets.
 */
#include "commands/ColourOverrideCommands.h"

#include "commands/ColourParameterCommands.h"

#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QCoreApplication>

namespace {

constexpr char overrideOverriddenText[] = QT_TRANSLATE_NOOP("QObject", "Set Colour Overridden");
constexpr char overrideGainsOverriddenText[] = QT_TRANSLATE_NOOP("QObject", "Set Colour Gains Overridden");
constexpr char overrideCapacityText[] = QT_TRANSLATE_NOOP(
    "QObject", "There is insufficient capacity to override the colour of %n groups.\nYou can only override %1 more.");

Archive::ObjectRef targetOf(Archive::ArrayId arrayId, uint32_t objectId)
{
    return Archive::ObjectRef(Archive::CURRENT_DATABASE, arrayId, objectId);
}

} // namespace

// For 5 needed and 2 free slots, translate fills %n with 5 and picks the plural form, then arg
// puts 2 in place of %1.
QString ColourOverrideCapacity::message(int neededSlots, int freeSlots)
{
    return QCoreApplication::translate("QObject", overrideCapacityText, nullptr, neededSlots).arg(freeSlots);
}

SetColourOverriddenCommand::SetColourOverriddenCommand(Archive::ArrayId arrayId, const Bitvector &targetIds,
                                                       bool overridden)
    : ExchangeCommand(translatedUndoText<overrideOverriddenText>),
      m_arrayId(arrayId),
      m_targetIds(targetIds),
      m_overridden(overridden)
{ }

bool SetColourOverriddenCommand::prepare()
{
    if (m_arrayId != GROUP_ARRAY_ID)
        return false;
    Archive::ConstObjectPtr presetHolder;
    const ColourPreset *colour = ColourCommands::committedColourPreset(presetHolder);
    const Archive::ConstObjectPtr trackerHolder = Archive::getObject(groupUsageTrackerRef);
    const auto *tracker = trackerHolder.as<GroupUsageTracker>();
    if (!colour || !tracker)
        return false;
    int neededSlots = 0;
    // The loop runs over a copy because it clears bits in m_targetIds on the way.
    for (uint32_t groupId : Bitvector(m_targetIds)) {
        const Archive::ObjectRef ref = targetOf(GROUP_ARRAY_ID, groupId);
        const bool overridden = colour->overrideGroupOf(ref) == ColourPreset::GroupLevel;
        if (overridden == m_overridden) {
            m_targetIds.reset(groupId);
            continue;
        }
        // The first override starts from these values, so switching it on does not change the
        // group's colour by itself.
        m_saved[qint32(groupId)] = colour->parametersFor(ref);
        const quint16 uses = tracker->overrideCount(qint32(groupId));
        // A group already in use keeps its slot and needs no new one. Overriding groups with use
        // counts 0, 0 and 2 therefore needs 2 slots.
        if (m_overridden && uses == 0)
            ++neededSlots;
        else if (!m_overridden && uses == 1)
            --neededSlots;
    }
    const int freeSlots = GroupUsageTracker::SlotCount - tracker->usedSlotCount();
    // When overrides are removed the count is 0 or below, so this test can refuse only the
    // switching on.
    if (neededSlots >= 1 && neededSlots > freeSlots) {
        setError(ColourOverrideCapacity::message(neededSlots, freeSlots));
        return false;
    }
    return m_targetIds.any();
}

void SetColourOverriddenCommand::exchange()
{
    Archive::ObjectPtr presetHolder;
    ColourPreset *colour = ColourCommands::editedColourPreset(presetHolder);
    const Archive::ObjectPtr trackerHolder = Archive::editObject(groupUsageTrackerRef);
    auto *tracker = trackerHolder.as<GroupUsageTracker>();
    if (!colour || !tracker)
        return;
    for (uint32_t groupId : m_targetIds) {
        const Archive::ObjectRef ref = targetOf(GROUP_ARRAY_ID, groupId);
        // Looked up before the branches change anything; -1 means the group has no slot yet and
        // gets one below.
        int slot = tracker->groupSlot(qint32(groupId));
        ColourParameters &saved = m_saved[qint32(groupId)];
        if (m_overridden) {
            colour->setGroupParameters(ref, saved);
            if (slot == -1)
                slot = tracker->assignSlot(qint32(groupId));
            tracker->incrementSlot(slot);
        } else {
            // Saved before the removal, since afterwards the lookup would no longer find the
            // group's own values. Edits made while the override existed thus survive an undo and
            // redo.
            saved = colour->editableParametersFor(ref);
            colour->removeGroupParameters(ref);
            tracker->decrementSlot(slot);
        }
    }
    // Not reached by the early return above, so the direction flips only when the overrides were
    // really exchanged.
    m_overridden = !m_overridden;
}

SetColourGainsOverriddenCommand::SetColourGainsOverriddenCommand(Archive::ArrayId arrayId, const Bitvector &targetIds,
                                                                 bool overridden)
    : ExchangeCommand(translatedUndoText<overrideGainsOverriddenText>),
      m_arrayId(arrayId),
      m_targetIds(targetIds),
      m_overridden(overridden)
{ }

bool SetColourGainsOverriddenCommand::prepare()
{
    if (m_arrayId != FIXTURE_ARRAY_ID && m_arrayId != GROUP_ARRAY_ID)
        return false;
    Archive::ConstObjectPtr presetHolder;
    const ColourPreset *colour = ColourCommands::committedColourPreset(presetHolder);
    if (!colour)
        return false;
    // Again a copy, as targets already in the requested state are dropped from m_targetIds inside
    // the loop.
    for (uint32_t objectId : Bitvector(m_targetIds)) {
        const Archive::ObjectRef ref = targetOf(m_arrayId, objectId);
        // A fixture whose gains come from its group's entry has none of its own.
        const bool overridden = colour->isGainsOverridden(ref) == qint32(m_arrayId);
        if (overridden == m_overridden)
            m_targetIds.reset(objectId);
        else
            m_saved[qint32(objectId)] = colour->gainsFor(ref);
    }
    return m_targetIds.any();
}

void SetColourGainsOverriddenCommand::exchange()
{
    Archive::ObjectPtr presetHolder;
    ColourPreset *colour = ColourCommands::editedColourPreset(presetHolder);
    if (!colour)
        return;
    for (uint32_t objectId : m_targetIds) {
        const Archive::ObjectRef ref = targetOf(m_arrayId, objectId);
        ColourGains &saved = m_saved[qint32(objectId)];
        if (m_overridden) {
            colour->setGains(ref, saved);
        } else {
            // Takes the gains as they are now, not as prepare saw them, so the next apply
            // recreates the entry with its latest values.
            saved = colour->gainsFor(ref);
            colour->removeGains(ref);
        }
    }
    m_overridden = !m_overridden;
}
