/*
 * Creates and dissolves groups and moves fixtures in and out of them while keeping the fixtures
 * where they stand on the canvas. A grouped fixture stores its place relative to the group's
 * placement in the current preset, so a change of membership also rewrites position and rotation.
 * The commands refuse or ask in prepare, keep the replaced values during redo, and write those
 * back on undo instead of calculating in reverse. Which way a step goes is read from lastAction.
 * Groups that a move empties are removed along with their preset entries and hidden-marker
 * overrides.
 */
#include "commands/GroupMembershipCommands.h"

#include "command_helpers/CapacityChecks.h"
#include "command_helpers/FixtureEditHelpers.h"
#include "command_helpers/GeometryCache.h"
#include "command_helpers/GroupFrame.h"
#include "command_helpers/PresetDirectory.h"
#include "commands/FixtureObjectEvents.h"

#include "commands/ArchiveObjectEvent.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"

#include <utility>

namespace {

constexpr char GroupFixturesText[] = QT_TRANSLATE_NOOP("QObject", "Group Fixtures");
constexpr char UngroupFixturesText[] = QT_TRANSLATE_NOOP("QObject", "Ungroup Fixtures");
constexpr char AddToGroupText[] = QT_TRANSLATE_NOOP("QObject", "Add Fixtures To Group");
constexpr char RemoveFromGroupText[] = QT_TRANSLATE_NOOP("QObject", "Remove Fixtures From Group");

// Stands for no group both in Fixture::groupId and as the target of a change, so taking a fixture
// out of its group is a move to NoGroup.
constexpr quint32 NoGroup = Archive::INVALID_OBJECT;

// The class comes from the committed template. A fixture whose template cannot be found counts as
// an ordinary fixture.
bool isRootNode(const Fixture &fixture)
{
    const auto fixtureTemplate = Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture.templateId);
    const auto *found = fixtureTemplate.as<FixtureTemplate>();
    return found && found->fixtureClass == FixtureClass::RootNode;
}

// Whether a stored preset (not the current one) places the group, by the committed tracker.
bool placedByPresets(const GroupUsageTracker *tracker, quint32 groupId)
{
    return tracker && tracker->isGroupPlacedByPresets(groupId);
}

// The answer of the confirmation; a missing one refuses.
bool confirmed(const std::function<bool()> &confirm)
{
    return confirm && confirm();
}

// True when a stored preset places one of the groups (ascending) and the user declines.
bool declinedForPlacedGroups(const Bitvector &groupIds, const std::function<bool()> &confirm)
{
    const Archive::ConstObjectPtr holder = Archive::getObject(groupUsageTrackerRef);
    const auto *tracker = holder.as<GroupUsageTracker>();
    // One question covers all the groups: the loop ends at the first placed one. Without a placed
    // group nothing is asked and the step goes ahead.
    for (uint32_t groupId : groupIds) {
        if (placedByPresets(tracker, groupId))
            return !confirmed(confirm);
    }
    return false;
}

// The places of the fixtures as the open transaction sees them.
FixturePlaces fixturePlaces(const Bitvector &fixtureIds)
{
    FixturePlaces places;
    for (uint32_t fixtureId : fixtureIds) {
        const Archive::ConstObjectPtr object = Archive::getPendingObject(FIXTURE_ARRAY_ID, fixtureId);
        // A fixture that does not exist gets no entry, so writing the places back later passes it
        // over too.
        if (const auto *fixture = object.as<Fixture>())
            places.emplace(fixtureId, FixturePlace{fixture->position, fixture->rotation});
    }
    return places;
}

// Writes absolute values, not differences, so the result does not depend on how far the fixtures
// were moved in between.
void writeFixturePlaces(const FixturePlaces &places)
{
    for (const auto &[fixtureId, place] : places) {
        const Archive::ObjectPtr edited = Archive::editObject(FIXTURE_ARRAY_ID, fixtureId);
        if (auto *fixture = edited.as<Fixture>()) {
            fixture->position = place.position;
            fixture->rotation = place.rotation;
        }
    }
}

// The group's placement in the current preset as the open transaction sees it.
GroupPlacement pendingPlacement(quint32 groupId)
{
    const Archive::ConstObjectPtr holder = Archive::getPendingObject(editPresetRef);
    const auto *preset = holder.as<Preset>();
    // Without a preset or its position part, a default-constructed placement stands in, so callers
    // need no null check.
    return preset && preset->positionPreset ? preset->positionPreset->groupPlacement(groupId) : GroupPlacement();
}

// The group edited in the open transaction; a group the project no longer holds fails the step.
Group &editedGroup(quint32 groupId, Archive::ObjectPtr &holder)
{
    // The pending lookup comes first, so editObject is called only for a group that the open
    // transaction still has. The holder keeps the edited group for the returned reference; a
    // caller that reuses the holder must be done with the earlier group.
    holder = Archive::getPendingObject(GROUP_ARRAY_ID, groupId) ? Archive::editObject(GROUP_ARRAY_ID, groupId)
                                                                : Archive::ObjectPtr();
    auto *group = holder.as<Group>();
    if (!group)
        throw Archive::archive_exception(Archive::FindError, Archive::CURRENT_DATABASE, GROUP_ARRAY_ID, groupId);
    return *group;
}

// An event of the type naming the objects of the array.
template<class Event> void sendEvent(Archive::ArrayId arrayId, const Bitvector &objectIds)
{
    // The single-object id stays invalid here, so a receiver has to read objectIds to learn which
    // objects are meant.
    Event event(arrayId, Archive::INVALID_OBJECT);
    event.objectIds = objectIds;
    sendObjectEvent(event);
}

template<class Event> void sendEvent(Archive::ArrayId arrayId, quint32 objectId)
{
    Event event(arrayId, objectId);
    sendObjectEvent(event);
}

} // namespace

CreateGroupCommand::CreateGroupCommand(const Bitvector &fixtureIds)
    : ArchiveCommand(translatedUndoText<GroupFixturesText>), m_fixtures(fixtureIds), m_groupId(NoGroup)
{
    // Root nodes stay out of groups. The loop walks the parameter while it clears bits in
    // m_fixtures; a selection of nothing but root nodes ends up empty, and prepare refuses it.
    for (uint32_t fixtureId : fixtureIds) {
        const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId);
        const auto *fixture = object.as<Fixture>();
        if (fixture && isRootNode(*fixture))
            m_fixtures.reset(fixtureId);
    }
}

bool CreateGroupCommand::prepare()
{
    if (!m_fixtures.any())
        return false;
    // Converting out of an old group is not this command's work: the group action offers only
    // fixtures outside groups, and a fixture in two groups would stand in the wrong place.
    for (uint32_t fixtureId : m_fixtures) {
        const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId);
        const auto *fixture = object.as<Fixture>();
        if (fixture && fixture->groupId != NoGroup)
            return false;
    }
    const CheckResult capacity = checkGroupCapacity(1);
    // Only a lack of room gives the user a text; the refusals above are silent.
    if (!capacity) {
        setError(capacity.error());
        return false;
    }
    return true;
}

void CreateGroupCommand::redoApply()
{
    QPointF offset;
    if (lastAction() == NoActionYet) {
        // The bounds are measured before any fixture is changed. Later redos bring back the
        // recorded group and placement instead, so they do not depend on the geometry cache.
        const QRectF bounds = GeometryCache::instance().fixturesBoundingRect(m_fixtures, true);
        offset = createGroupObject(m_fixtures, m_groupId, bounds);
    } else {
        offset = restoreGroupObject(m_groupId, m_removedGroup, m_placement);
    }
    // The places have to be taken before the shift, because undo writes back exactly these. With a
    // group offset of (100, 50), a fixture at (120, 60) is then stored as (20, 10) and stays where
    // it was on the canvas.
    m_places = fixturePlaces(m_fixtures);
    setFixturesGroup(m_fixtures, m_groupId);
    offsetFixtures(m_fixtures, -offset);
}

void CreateGroupCommand::undoApply()
{
    // Fills m_removedGroup and m_placement, which the next redo hands to restoreGroupObject.
    removeGroupObject(m_fixtures, m_groupId, m_removedGroup, m_placement);
    // Exactly the places from before the redo, whatever the rounding of the offset's round trip.
    writeFixturePlaces(m_places);
}

void CreateGroupCommand::beforeApply()
{
    // After a redo the coming step is an undo, which takes the group away; the event goes out
    // while the group still exists.
    if (lastAction() == LastActionRedo)
        sendEvent<ObjectRemovedEvent>(GROUP_ARRAY_ID, m_groupId);
}

void CreateGroupCommand::afterCommit()
{
    // The id is known only once the first redo has created the group, so the event cannot go out
    // earlier. Later redos send no creation event from here.
    if (lastAction() == NoActionYet)
        sendEvent<ObjectCreatedEvent>(GROUP_ARRAY_ID, m_groupId);
}

DeleteGroupsCommand::DeleteGroupsCommand(const Bitvector &groupIds, std::function<bool()> confirm)
    : ArchiveCommand(translatedUndoText<UngroupFixturesText>), m_groups(groupIds), m_confirm(std::move(confirm))
{ }

DeleteGroupsCommand::DeleteGroupsCommand(unsigned int groupId, std::function<bool()> confirm)
    : DeleteGroupsCommand(makeBitvector(Group::GroupBits, groupId), std::move(confirm))
{ }

bool DeleteGroupsCommand::prepare()
{
    // Existence is checked first, so the user is not asked about groups that are all gone. One
    // remaining group is enough, since redoApply skips the missing ones.
    bool anyGroup = false;
    for (uint32_t groupId : m_groups)
        anyGroup = anyGroup || bool(Archive::getObject(GROUP_ARRAY_ID, groupId));
    return anyGroup && !declinedForPlacedGroups(m_groups, m_confirm);
}

void DeleteGroupsCommand::beforeApply()
{
    // Here it is the redo that takes groups away, so the event precedes the first and each later
    // redo, and no undo.
    if (lastAction() != LastActionRedo)
        sendEvent<ObjectRemovedEvent>(GROUP_ARRAY_ID, m_groups);
}

void DeleteGroupsCommand::redoApply()
{
    std::vector<RemovedGroupRecord> records;
    Bitvector removedIds(Group::GroupBits);
    for (uint32_t groupId : m_groups) {
        const Archive::ConstObjectPtr object = Archive::getPendingObject(GROUP_ARRAY_ID, groupId);
        const auto *group = object.as<Group>();
        if (!group)
            continue;
        removedIds.set(groupId, true);
        const Bitvector members = group->fixtureBitset();
        RemovedGroupRecord record;
        // Placement and places are read before anything changes: undo needs the group-relative
        // values, and the group's preset entries are removed further down.
        record.placement = pendingPlacement(groupId);
        record.places = fixturePlaces(members);
        setFixturesGroup(members, NoGroup);
        // The members' canvas places become their stored ones.
        const GroupPlacement &placement = record.placement;
        // The rotation about the anchor has to come before the offset. A point at (1, 0) turned
        // half round an anchor at (0, 0) goes to (-1, 0), and an offset of (10, 0) takes it to (9,
        // 0); with the offset first it would end at (-11, 0).
        if (placement.rotation != 0.0)
            rotateFixtures(members, placement.anchorPos, placement.rotation);
        offsetFixtures(members, placement.offset);
        records.push_back(std::move(record));
    }
    RemovedGroups removed = removeGroups(removedIds);
    // Groups and records are paired by index. This relies on removeGroups returning the groups in
    // the ascending id order in which the records were made.
    for (size_t n = 0; n < removed.size() && n < records.size(); ++n)
        records[n].group = std::move(removed[n]);
    // Assigned only once the groups are removed, so an exception before this point leaves the
    // earlier records as they were.
    m_removed = std::move(records);
    m_presetEntries = removeGroupPresetEntries(removedIds);
    m_hiddenMarkers = HiddenMarker::setGroupOverridesEnabled(removedIds, false);
}

void DeleteGroupsCommand::undoApply()
{
    RemovedGroups groups;
    for (const RemovedGroupRecord &record : m_removed)
        groups.push_back(record.group);
    // The groups with their live-control assignments, then their members at their stored places.
    restoreGroups(groups);
    for (const RemovedGroupRecord &record : m_removed) {
        // The member set is rebuilt from the keys of the recorded places, so it holds the fixtures
        // that existed at the redo.
        Bitvector members(Group::FixtureBits);
        for (const auto &entry : record.places)
            members.set(entry.first, true);
        setFixturesGroup(members, record.group.group.id());
        // The recorded places are the group-relative ones, so neither the rotation nor the offset
        // has to be reversed and no rounding creeps in.
        writeFixturePlaces(record.places);
    }
    m_removed.clear();
    restoreGroupPresetEntries(m_presetEntries);
    m_presetEntries.clear();
    HiddenMarker::revertGroupOverrides(std::move(m_hiddenMarkers));
    // A moved-from object has no dependable content, so a fresh one takes its place until the next
    // redo.
    m_hiddenMarkers = HiddenMarkerOverrideChange();
}

AddFixturesToGroupCommand::AddFixturesToGroupCommand(const Bitvector &fixtureIds, unsigned int groupId)
    : AddFixturesToGroupCommand(fixtureIds, groupId, translatedUndoText<AddToGroupText>)
{ }

// Works out each fixture's new place up front from committed data; applying the command then only
// exchanges stored values. The target may be NoGroup, in which case the new place is the canvas
// place.
AddFixturesToGroupCommand::AddFixturesToGroupCommand(const Bitvector &fixtureIds, unsigned int groupId,
                                                     const TextProvider &text)
    : ArchiveCommand(text)
{
    // Holds the preset for the raw pointer that placementOf captures, so it has to stay in scope
    // as long as the lambda is used.
    Archive::ConstObjectPtr presetHolder;
    const Preset *preset = committedCurrentPreset(presetHolder);
    const auto placementOf = [preset](quint32 id) {
        return preset && preset->positionPreset ? preset->positionPreset->groupPlacement(id) : GroupPlacement();
    };
    const double halfPitch = canvasHalfPitch();
    const GroupPlacement target = groupId != NoGroup ? placementOf(groupId) : GroupPlacement();
    for (uint32_t fixtureId : fixtureIds) {
        const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId);
        const auto *fixture = object.as<Fixture>();
        // Fixtures already at the target are left out. With NoGroup as the target, these are the
        // ungrouped ones.
        if (!fixture || fixture->groupId == groupId || isRootNode(*fixture))
            continue;
        QPointF position = fixture->position;
        double rotation = fixture->rotation;
        // The way leads over the canvas: out of the old group, then into the new one. Without
        // rotation, position (1, 2) in a group at offset (10, 0) is (11, 2) on the canvas and (7,
        // 2) in a group at offset (4, 0). Rotations add and subtract alike: 30 in a group turned
        // by 20, moved to one turned by 40, gives 10.
        if (fixture->groupId != NoGroup) {
            const GroupPlacement source = placementOf(fixture->groupId);
            position = groupToCanvas(source, halfPitch, position);
            rotation += source.rotation;
        }
        if (groupId != NoGroup) {
            position = canvasToGroup(target, halfPitch, position);
            rotation -= target.rotation;
        }
        m_changes[fixtureId] =
            GroupMembershipChange{position.x(), position.y(), wrapRotation(rotation), fixture->groupId, groupId};
    }
}

bool AddFixturesToGroupCommand::prepare()
{
    // Nothing recorded means that no selected fixture would change its group.
    if (m_changes.empty())
        return false;
    // The menu offers existing groups; one removed meanwhile (by a remote client) is no target.
    const quint32 target = m_changes.begin()->second.join;
    // The constructor gives all changes the same target, so before the first redo the first entry
    // speaks for all. After a swap, join holds the old groups instead.
    return target == NoGroup || bool(Archive::getObject(GROUP_ARRAY_ID, target));
}

void AddFixturesToGroupCommand::beforeApply()
{
    // Only an undo is announced here, before it runs and while the membership made by the redo
    // still stands.
    if (lastAction() != LastActionRedo)
        return;
    Bitvector moved(Group::FixtureBits);
    for (const auto &[fixtureId, change] : m_changes) {
        if (change.leave != change.join)
            moved.set(fixtureId, true);
    }
    sendEvent<FixturesRemovedFromGroupEvent>(FIXTURE_ARRAY_ID, moved);
}

// One exchange works in both directions: each change holds the place and groups to go to and takes
// in those it replaces. A change with x 7, leave 3, join 5 on a fixture at x 1 puts the fixture at
// x 7 in group 5 and becomes x 1, leave 5, join 3, ready for the way back.
void AddFixturesToGroupCommand::swap()
{
    if (lastAction() == LastActionRedo) {
        // The groups that the redo emptied come back before their fixtures.
        restoreGroups(m_removedGroups);
        restoreGroupPresetEntries(m_presetEntries);
        m_presetEntries.clear();
        HiddenMarker::revertGroupOverrides(std::move(m_hiddenMarkers));
        m_hiddenMarkers = HiddenMarkerOverrideChange();
    }
    Bitvector left(Group::GroupBits);
    for (auto &[fixtureId, change] : m_changes) {
        const Archive::ObjectPtr fixtureHolder = Archive::editObject(FIXTURE_ARRAY_ID, fixtureId);
        auto *fixture = fixtureHolder.as<Fixture>();
        if (!fixture)
            throw Archive::archive_exception(Archive::FindError, Archive::CURRENT_DATABASE, FIXTURE_ARRAY_ID,
                                             fixtureId);
        Archive::ObjectPtr groupHolder;
        if (change.leave != NoGroup) {
            // The reference is used up within this statement, so the holder is free for the joined
            // group below.
            editedGroup(change.leave, groupHolder).removeFixture(fixtureId);
            left.set(change.leave, true);
        }
        if (change.join != NoGroup)
            editedGroup(change.join, groupHolder).addFixture(fixtureId);
        fixture->groupId = change.join;
        const QPointF stored = fixture->position;
        const double storedRotation = fixture->rotation;
        fixture->position = QPointF(change.x, change.y);
        fixture->rotation = change.rotation;
        change.x = stored.x();
        change.y = stored.y();
        change.rotation = storedRotation;
        std::swap(change.leave, change.join);
    }
    // Whether a group is empty is known only after all fixtures have moved. The pending state has
    // to be read, because the committed one still shows the old members.
    Bitvector emptied(Group::GroupBits);
    for (uint32_t groupId : left) {
        const Archive::ConstObjectPtr group = Archive::getPendingObject(GROUP_ARRAY_ID, groupId);
        if (group.as<Group>() && group.as<Group>()->fixtures.empty())
            emptied.set(groupId, true);
    }
    if (!emptied.any())
        return;
    // The three results are what a later undo needs to bring the emptied groups back before it
    // moves the fixtures into them.
    m_removedGroups = removeGroups(emptied);
    m_presetEntries = removeGroupPresetEntries(emptied);
    m_hiddenMarkers = HiddenMarker::setGroupOverridesEnabled(emptied, false);
}

// Removal is a move to NoGroup, so places, redo and undo come from the base. The selection is kept
// only for the question in prepare.
RemoveFixturesFromGroupCommand::RemoveFixturesFromGroupCommand(const Bitvector &fixtureIds,
                                                               std::function<bool()> confirm)
    : AddFixturesToGroupCommand(fixtureIds, NoGroup, translatedUndoText<RemoveFromGroupText>),
      m_selected(fixtureIds),
      m_confirm(std::move(confirm))
{ }

bool RemoveFixturesFromGroupCommand::prepare()
{
    // The base check runs first, so the user is not asked when no fixture would leave a group.
    if (!AddFixturesToGroupCommand::prepare())
        return false;
    // The selected fixtures of each group, and the groups that would be left without members.
    std::map<quint32, Bitvector> selectedOf;
    for (uint32_t fixtureId : m_selected) {
        const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId);
        const auto *fixture = object.as<Fixture>();
        if (!fixture || fixture->groupId == NoGroup)
            continue;
        // The first fixture of a group makes an empty bit set for it; further ones add to the same
        // set.
        auto [entry, added] = selectedOf.try_emplace(fixture->groupId, Group::FixtureBits);
        Q_UNUSED(added);
        entry->second.set(fixtureId, true);
    }
    Bitvector emptied(Group::GroupBits);
    for (const auto &[groupId, selected] : selectedOf) {
        const Archive::ConstObjectPtr object = Archive::getObject(GROUP_ARRAY_ID, groupId);
        const auto *group = object.as<Group>();
        // A group is emptied only when the selection covers all its members. With members 4 and 7,
        // selecting both counts as emptying and may bring up the question; selecting 4 alone does
        // not.
        if (group && group->fixtureBitset() == selected)
            emptied.set(groupId, true);
    }
    return !declinedForPlacedGroups(emptied, m_confirm);
}
