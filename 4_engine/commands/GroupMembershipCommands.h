#pragma once
// The undoable edits of which fixtures belong to which group: grouping a selection, ungrouping
// groups, and fixtures joining or leaving groups. A grouped fixture's position and rotation are
// relative to its group, whose placement lives in the current preset, so every fixture that joins
// or leaves a group is converted through the group transform (GroupFrame.h) and keeps its place
// and angle on the canvas. A group left without members goes, with its settings in every preset,
// its hidden-marker override and its live-control assignments; undo brings all of them back first.
//
// Undo puts back the stored values the step replaced, not their inverse conversion, so a run of
// undo and redo never drifts by rounding. The live-control tracker follows only steps that
// committed (StepCommitActions). Root nodes never join groups: the constructors drop them.
//
// Confirmations (ungrouping, emptying groups that stored presets place) are asked at most once, in
// prepare; a declined or missing confirmation refuses silently. Main thread only.

#include "command_helpers/FixtureSetSnapshot.h"
#include "command_helpers/GroupPresetEntries.h"
#include "command_helpers/HiddenMarkerGroupSettings.h"
#include "commands/ArchiveCommand.h"

#include "zentavo_objects/PositionPreset.h"

#include "archive/ObjectHandle.h"
#include "os/util/Bitvector.h"

#include <QPointF>

#include <functional>
#include <map>
#include <vector>

// A fixture's stored position and rotation.
struct FixturePlace
{
    QPointF position;
    double rotation = 0.0;
};
// By fixture id.
using FixturePlaces = std::map<quint32, FixturePlace>;

class CreateGroupCommand : public ArchiveCommand
{
public:
    // The fixtures (fixture ids) less the root nodes.
    explicit CreateGroupCommand(const Bitvector &fixtureIds);

    // Refuses silently an empty selection and one holding a fixture that already has a group
    // (its stored place is relative to that group); with the capacity message when the project
    // holds as many groups as it can.
    bool prepare() override;

    // The new group's id; INVALID_OBJECT until the first redo.
    quint32 groupId() const { return m_groupId; }

protected:
    void redoApply() override;
    void undoApply() override;
    // ObjectRemovedEvent before an undo, ObjectCreatedEvent after the first redo.
    void beforeApply() override;
    void afterCommit() override;

private:
    Bitvector m_fixtures;
    quint32 m_groupId;
    // While the group is removed: the group and its placement.
    Archive::ConstObjectPtr m_removedGroup;
    GroupPlacement m_placement;
    // The members' absolute places from before the last redo.
    FixturePlaces m_places;
};

// A group taken out by ungrouping, with what undo needs to put it back.
struct RemovedGroupRecord
{
    RemovedGroup group;
    GroupPlacement placement;
    // The members' places relative to the group.
    FixturePlaces places;
};

class DeleteGroupsCommand : public ArchiveCommand
{
public:
    // confirm is asked, once, when a stored preset places one of the groups.
    DeleteGroupsCommand(const Bitvector &groupIds, std::function<bool()> confirm);
    DeleteGroupsCommand(unsigned int groupId, std::function<bool()> confirm);

    // Refuses silently when none of the groups exists or the confirmation declines.
    bool prepare() override;

protected:
    void redoApply() override;
    void undoApply() override;
    // ObjectRemovedEvent of the groups before every redo.
    void beforeApply() override;

private:
    Bitvector m_groups;
    std::vector<RemovedGroupRecord> m_removed;
    GroupPresetEntries m_presetEntries;
    HiddenMarkerOverrideChange m_hiddenMarkers;
    std::function<bool()> m_confirm;
};

// What one swap writes to a fixture: its place in the frame of the group it joins (absolute for
// no group) and the two group ids (INVALID_OBJECT for none). Each swap exchanges the place with
// the fixture's and the two ids, so the record always holds what the next swap writes.
struct GroupMembershipChange
{
    double x = 0.0;
    double y = 0.0;
    double rotation = 0.0;
    quint32 leave = 0xFFFFFFFFu;
    quint32 join = 0xFFFFFFFFu;
};

class AddFixturesToGroupCommand : public ArchiveCommand
{
public:
    // Converts each fixture (ascending id) from its group's frame into the target's, from the
    // committed project; fixtures already in the target and root nodes are skipped. The target
    // INVALID_OBJECT takes them out of their groups.
    AddFixturesToGroupCommand(const Bitvector &fixtureIds, unsigned int groupId);

    // Refuses silently when no fixture changes group or the target group does not exist.
    bool prepare() override;

    const std::map<quint32, GroupMembershipChange> &changes() const { return m_changes; }

protected:
    AddFixturesToGroupCommand(const Bitvector &fixtureIds, unsigned int groupId, const TextProvider &text);

    // One routine both ways. A group that a fixture is to join or leave and that the project no
    // longer holds makes the step fail (Archive::archive_exception): it is rolled back and logged.
    void redoApply() override { swap(); }
    void undoApply() override { swap(); }
    // FixturesRemovedFromGroupEvent before an undo.
    void beforeApply() override;

private:
    void swap();

    std::map<quint32, GroupMembershipChange> m_changes;
    // What the last swap removed with the groups it emptied; empty otherwise.
    RemovedGroups m_removedGroups;
    GroupPresetEntries m_presetEntries;
    HiddenMarkerOverrideChange m_hiddenMarkers;
};

class RemoveFixturesFromGroupCommand : public AddFixturesToGroupCommand
{
public:
    // confirm is asked, once, when the command would empty a group that a stored preset places.
    RemoveFixturesFromGroupCommand(const Bitvector &fixtureIds, std::function<bool()> confirm);

    bool prepare() override;

private:
    Bitvector m_selected;
    std::function<bool()> m_confirm;
};
