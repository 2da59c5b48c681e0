#pragma once
// The undoable copy drag and paste of groups with their fixtures. A copy drag first calls
// duplicateGroups, which copies the groups, their placements in the edit preset and all their
// fixtures at once in a transaction of its own; the DuplicateGroupsCommand of the finished drag
// moves the copies by the drag's delta and makes the duplication one undo step. PasteGroupCommand
// creates groups and fixtures from decoded clipboard content. Both remove their fixtures into a
// FixtureSetSnapshot on undo (the groups go with their last members) and restore them on a later
// redo. Main thread only.

#include "command_helpers/CanvasPitchChange.h"
#include "command_helpers/ClipboardFixtures.h"
#include "command_helpers/FixtureSetSnapshot.h"
#include "commands/ArchiveCommand.h"
#include "commands/FixtureDeletionCommands.h"

#include "os/util/Bitvector.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <vector>

// The start of a copy drag of groups: copies each committed group (name, colour, lock, its
// placement in the edit preset) and every fixture of the groups into the copies, in an edit
// transaction of its own, and returns the new groups (200 bits). A primary group among them
// becomes its copy's id. Fails with a capacity text (groups first, then fixtures and root nodes),
// or "Failed to duplicate groups. An archive exception occurred." with nothing copied; the canvas
// shows a failure titled "Duplicate Groups".
CopyResult duplicateGroups(const Bitvector &groupIds, int &primaryGroupId);

class DuplicateGroupsCommand : public ArchiveCommand
{
public:
    // The copies that duplicateGroups made, and the drag's delta (also (0, 0)).
    DuplicateGroupsCommand(const Bitvector &groupIds, const QPointF &delta, QUndoCommand *parent = nullptr);

protected:
    void redoApply() override;
    void undoApply() override;
    // Before an undo: the removal event of the groups, naming their fixtures in its data.
    void beforeApply() override;

private:
    Bitvector m_fixtures;
    Bitvector m_groups;
    QPointF m_delta;
    FixtureSetSnapshot m_snapshot;
};

// Groups from the clipboard with their fixtures, on a layer; the groups' offsets are moved by the
// position, the fixtures keep their positions relative to their groups.
class PasteGroupCommand : public ClipboardPasteCommand
{
public:
    // layerId INVALID_OBJECT: no layer was chosen.
    PasteGroupCommand(const ClipboardGroups &content, quint32 layerId, const QPointF &position,
                      QUndoCommand *parent = nullptr);

    // Set by the first redo (200 bits).
    const Bitvector &pastedGroups() const { return m_groups; }

protected:
    // The groups' offsets, anchors, rotations and the position must be finite, and the group
    // records must fit the group array.
    bool hasFiniteContent() const override;
    CheckResult checkContent() const override;
    // The groups of the records, with the pasted fixtures of the ids map as their members.
    void afterPaste(const std::map<quint32, quint32> &idMap) override;
    void sendRemoved() const override;
    void sendCreated() const override;

private:
    std::vector<ClipboardGroup> m_records;
    QPointF m_position;
    Bitvector m_groups;
};
