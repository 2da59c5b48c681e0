/*
 * Copies and pastes groups together with their fixtures, and makes both undoable. For a drag,
 * duplicateGroups commits the copies before any command exists; DuplicateGroupsCommand is then
 * built from the returned ids, and its first redo only shifts their placements. For a paste, the
 * base class creates the fixtures and afterPaste builds the groups around them from the id map it
 * receives. Membership is stored twice, in Group::fixtures and in Fixture::groupId, and both sides
 * have to be written in the same step.
 */
#include "commands/GroupCopyCommands.h"

#include "command_helpers/CapacityChecks.h"
#include "command_helpers/FixtureEditHelpers.h"
#include "command_helpers/StackingOrder.h"
#include "commands/CommandExecutor.h"
#include "commands/FixtureObjectEvents.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/EditTransaction.h"
#include "vortan_core/Log.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace {

// Static storage lets these arrays serve as template arguments of translatedUndoText. The macro
// only marks the literal for the translation tools and leaves it untranslated.
const char DuplicateGroupsText[] = QT_TRANSLATE_NOOP("QObject", "Duplicate Groups");
const char PasteGroupsText[] = QT_TRANSLATE_NOOP("QObject", "Paste Groups");
const char DuplicateGroupsFailedText[] =
    QT_TRANSLATE_NOOP("QObject", "Failed to duplicate groups. An archive exception occurred.");

// The edit preset's position part as the open transaction edits it, made when it has none; null
// without an edit preset.
PositionPreset *editedOrNewPositions(const Archive::ObjectPtr &presetObject)
{
    auto *preset = presetObject.as<Preset>();
    if (!preset)
        return nullptr;
    if (!preset->positionPreset) {
        auto made = std::make_unique<PositionPreset>();
        preset->setPositionPreset(made);
    }
    // The preset owns the part, so the caller has to hold presetObject for as long as it uses this
    // pointer.
    return preset->positionPreset.get();
}

// A single NaN or infinity would pass through each later addition into the stored placement, so
// one bad number rejects the record.
bool isFiniteRecord(const ClipboardGroup &record)
{
    return std::isfinite(record.offsetX) && std::isfinite(record.offsetY) && isFinitePoint(record.anchor) &&
        std::isfinite(record.rotation);
}

} // namespace

bool hasFiniteGeometry(const ClipboardGroups &content)
{
    return hasFiniteGeometry(content.fixtures) &&
        std::all_of(content.groups.begin(), content.groups.end(), isFiniteRecord);
}

CopyResult duplicateGroups(const Bitvector &groupIds, int &primaryGroupId)
{
    Bitvector fixtures(Group::FixtureBits);
    fixturesOfGroups(groupIds, fixtures);
    std::vector<quint32> groups;
    // Ids without a committed group drop out here, which is what lets the copy loop dereference
    // its source unchecked.
    for (const quint32 groupId : groupIds) {
        if (Archive::getObject(GROUP_ARRAY_ID, groupId).as<Group>())
            groups.push_back(groupId);
    }
    // Both capacity checks come before the transaction opens, so a refusal leaves the archive and
    // the stacking counter as they were.
    if (CheckResult room = checkGroupCapacity(groups.size()); !room)
        return room.error();
    if (CheckResult room = checkFixtureCopyCapacity(fixtures); !room)
        return room.error();

    // The stacking counter does not roll back with the transaction, so its value is remembered
    // here and set back by hand in the catch branch.
    const qint32 stackingOrder = nextStackingOrder();
    Bitvector copies(Group::GroupBits);
    std::map<quint32, quint32> copyOf;
    try {
        Archive::EditTransaction transaction;
        const Archive::ObjectPtr presetObject = Archive::editObject(editPresetRef);
        PositionPreset *positions = editedOrNewPositions(presetObject);
        for (const quint32 groupId : groups) {
            const Archive::ConstObjectPtr source = Archive::getObject(GROUP_ARRAY_ID, groupId);
            Archive::ObjectId copyId = Archive::INVALID_OBJECT;
            // The copy starts without members, because the source's fixtures still belong to the
            // source. It gets its own through copyOf, which tells duplicateFixtures the new group
            // for each old one.
            Archive::addObject(GROUP_ARRAY_ID, copyId, source.as<Group>()->copyWithoutFixtures());
            copies.set(copyId, true);
            copyOf[groupId] = copyId;
            // A source without a placement gives a copy without one. A placed copy starts exactly
            // on its source; the drag's delta is added later by the command.
            if (positions && positions->groupIds().count(groupId)) {
                const GroupPlacement placement = positions->groupPlacement(groupId);
                positions->addGroupPlacement(copyId, placement.offset, placement.anchorPos, placement.rotation);
            }
        }
        Bitvector newFixtures(Group::FixtureBits);
        quint32 noFocus = Archive::INVALID_OBJECT;
        duplicateFixtures(fixtures, copyOf, newFixtures, noFocus);
        transaction.commit();
    } catch (const Archive::archive_exception &failure) {
        setNextStackingOrder(stackingOrder);
        logMessage(LogPriorities::Error, "Duplicating groups failed: %s", failure.what());
        return QCoreApplication::translate("QObject", DuplicateGroupsFailedText);
    }
    // A negative id means that there is no primary group. The value changes only after the commit,
    // so a failure leaves the caller's id alone. With group 3 copied to 8, a primary 3 becomes 8
    // and a primary 5 stays 5.
    if (primaryGroupId >= 0) {
        const auto copy = copyOf.find(quint32(primaryGroupId));
        if (copy != copyOf.end())
            primaryGroupId = int(copy->second);
    }
    return copies;
}

DuplicateGroupsCommand::DuplicateGroupsCommand(const Bitvector &groupIds, const QPointF &delta, QUndoCommand *parent)
    : ArchiveCommand(translatedUndoText<DuplicateGroupsText>, parent),
      m_fixtures(Group::FixtureBits),
      m_groups(groupIds),
      m_delta(delta)
{
    // Collected while the copies exist, since undoApply and the removal event both need the set.
    fixturesOfGroups(m_groups, m_fixtures);
}

void DuplicateGroupsCommand::redoApply()
{
    // The snapshot was taken after the first redo had moved the copies, so the delta must not be
    // added again: an x offset of 10 moved by 3 comes back as 13, not 16.
    if (lastAction() != NoActionYet) {
        FixtureSetSnapshot::restore(m_snapshot);
        return;
    }
    const Archive::ObjectPtr presetObject = Archive::editObject(editPresetRef);
    auto *preset = presetObject.as<Preset>();
    if (!preset || !preset->positionPreset)
        return;
    // A group without a placement stays without one.
    for (const quint32 groupId : m_groups) {
        const GroupPlacement placement = preset->positionPreset->groupPlacement(groupId);
        preset->positionPreset->setGroupOffset(groupId, placement.offset + m_delta);
    }
}

void DuplicateGroupsCommand::undoApply()
{
    FixtureSetSnapshot::remove(m_fixtures, m_snapshot);
}

void DuplicateGroupsCommand::beforeApply()
{
    // After a redo the coming step is an undo. The event goes out while the groups and fixtures
    // can still be looked up.
    if (lastAction() == LastActionRedo)
        sendObjectsRemoved(GROUP_ARRAY_ID, m_groups, Archive::ObjectBitvectorMap{{FIXTURE_ARRAY_ID, m_fixtures}});
}

// The base gets a zero offset because fixture positions are relative to their group. The paste
// position goes into the group offsets instead; applying it to both would shift the fixtures
// twice.
PasteGroupCommand::PasteGroupCommand(const ClipboardGroups &content, quint32 layerId, const QPointF &position,
                                     QUndoCommand *parent)
    : ClipboardPasteCommand(translatedUndoText<PasteGroupsText>, content.fixtures, layerId, QPointF(), parent),
      m_records(content.groups),
      m_position(position),
      m_groups(Group::GroupBits)
{ }

bool PasteGroupCommand::hasFiniteContent() const
{
    return isFinitePoint(m_position) && std::all_of(m_records.begin(), m_records.end(), isFiniteRecord);
}

CheckResult PasteGroupCommand::checkContent() const
{
    // Counts all records, including those that afterPaste may skip, so this is an upper bound.
    return checkGroupCapacity(m_records.size());
}

void PasteGroupCommand::afterPaste(const std::map<quint32, quint32> &idMap)
{
    const Archive::ObjectPtr presetObject = Archive::editObject(editPresetRef);
    PositionPreset *positions = editedOrNewPositions(presetObject);
    // A fixture is a member of one group only: the first record that names it takes it.
    std::set<quint32> grouped;
    for (size_t n = 0; n < m_records.size(); ++n) {
        const ClipboardGroup &record = m_records[n];
        // The group is filled before it is added to the archive, so a record that ends up empty
        // takes no id.
        auto group = std::make_shared<Group>();
        group->name = record.name;
        group->colour = record.colour;
        for (const quint32 clipboardId : record.members) {
            const auto pasted = idMap.find(clipboardId);
            // A clipboard fixture that was not pasted has no entry in the map and is passed over
            // without a log line.
            if (pasted == idMap.end())
                continue;
            if (!grouped.insert(pasted->second).second) {
                logMessage(LogPriorities::Warning,
                           "Pasted group record %zu names clipboard fixture %u of an earlier group; skipped", n,
                           clipboardId);
                continue;
            }
            group->addFixture(pasted->second);
        }
        // An empty group would outlive the undo, which takes groups away with their last members.
        if (group->fixtures.empty()) {
            logMessage(LogPriorities::Warning, "Pasted group record %zu has no pasted members; skipped", n);
            continue;
        }
        Archive::ObjectId groupId = Archive::INVALID_OBJECT;
        Archive::addObject(GROUP_ARRAY_ID, groupId, Archive::ObjectPtr(group));
        m_groups.set(groupId, true);
        // The fixtures' side of the membership can be written only now, when addObject has
        // supplied the group's id.
        for (const quint32 fixtureId : group->fixtures) {
            const Archive::ObjectPtr fixtureObject = Archive::editObject(FIXTURE_ARRAY_ID, fixtureId);
            if (auto *fixture = fixtureObject.as<Fixture>())
                fixture->groupId = groupId;
        }
        // A recorded offset of (2, 3) pasted at (10, 20) becomes (12, 23). The anchor is stored as
        // recorded.
        if (positions)
            positions->addGroupPlacement(groupId, QPointF(record.offsetX, record.offsetY) + m_position, record.anchor,
                                         wrapRotation(record.rotation));
    }
}

void PasteGroupCommand::sendRemoved() const
{
    sendObjectsRemoved(GROUP_ARRAY_ID, m_groups, Archive::ObjectBitvectorMap{{FIXTURE_ARRAY_ID, createdFixtures()}});
}

void PasteGroupCommand::sendCreated() const
{
    sendObjectsCreated(GROUP_ARRAY_ID, m_groups);
}
