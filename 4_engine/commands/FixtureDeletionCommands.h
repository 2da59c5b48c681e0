#pragma once
// The undoable deletion, copy drag and paste of fixtures. All three rest on one removal: the
// fixtures go with everything that hangs on them (their group and layer places, the wires from
// fixtures that stay, their adjustment items and gains, the groups they leave empty with those
// groups' preset data, the templates no fixture uses any more) into a FixtureSetSnapshot, and the
// restore puts every object back under its old id. A deletion removes on redo and restores on
// undo; a duplication or paste is the reverse after its first redo. Main thread only.

#include "command_helpers/CanvasPitchChange.h"
#include "command_helpers/ClipboardFixtures.h"
#include "command_helpers/FixtureSetSnapshot.h"
#include "commands/ArchiveCommand.h"

#include "os/util/Bitvector.h"

#include <QPointF>
#include <QString>

#include <boost/outcome.hpp>

// The new objects of a copy made outside the undo history, or the text that tells the user why
// none was made.
using CopyResult =
    BOOST_OUTCOME_V2_NAMESPACE::result<Bitvector, QString,
                                       BOOST_OUTCOME_V2_NAMESPACE::policy::throw_bad_result_access<QString, void>>;

// Whether the project takes copies of the committed fixtures (root nodes counted apart); the
// capacity text when not.
CheckResult checkFixtureCopyCapacity(const Bitvector &fixtureIds);

// The start of a copy drag: copies the committed fixtures in an edit transaction of its own, each
// with its template, layer, group, position and rotation, all at one new stacking order number,
// with their own adjustment items and the wires among them repeated. The focus fixture, one of the
// set, becomes its copy's id. The DuplicateFixturesCommand of the finished drag takes the copies
// over. Fails with the capacity text, or when the database refuses ("Failed to duplicate
// fixtures. An archive exception occurred.", nothing copied); the canvas shows a failure titled
// "Duplicate Fixtures".
CopyResult createFixtureDuplicates(const Bitvector &fixtureIds, quint32 &focusFixtureId);

class DeleteFixturesCommand : public ArchiveCommand
{
public:
    explicit DeleteFixturesCommand(const Bitvector &fixtureIds, QUndoCommand *parent = nullptr);

    // Refuses a set that names no committed fixture silently; finds the groups that lose every
    // member.
    bool prepare() override;
    // 200 bits.
    const Bitvector &emptiedGroups() const { return m_emptiedGroups; }

protected:
    void redoApply() override;
    void undoApply() override;
    // Before every redo: the removal event of the fixtures, naming the emptied groups in its data.
    void beforeApply() override;

private:
    Bitvector m_fixtures;
    FixtureSetSnapshot m_snapshot;
    Bitvector m_emptiedGroups;
    CanvasPitchChange m_pitchChange;
};

// The finished copy drag of fixtures: the copies exist already (createFixtureDuplicates); the first
// redo moves them by the drag's offset, undo removes them, a later redo puts them back.
class DuplicateFixturesCommand : public ArchiveCommand
{
public:
    DuplicateFixturesCommand(const Bitvector &copies, const QPointF &offset, QUndoCommand *parent = nullptr);

protected:
    void redoApply() override;
    void undoApply() override;
    void beforeApply() override;

private:
    Bitvector m_copies;
    FixtureSetSnapshot m_snapshot;
    QPointF m_offset;
};

// The frame of the paste commands: clipboard fixtures created on a layer at their positions plus an
// offset, removed into the snapshot on undo and restored by a later redo; the canvas pitch follows
// the finest new template.
class ClipboardPasteCommand : public ArchiveCommand
{
public:
    // Refuses no layer or no platform silently; positions, rotations or an offset that are not
    // finite (or what checkFiniteContent refuses) with "The clipboard contents are not valid.";
    // then checkContent and the clipboard checks of the fixtures with their texts.
    bool prepare() override;
    // Set by the first redo (2200 bits).
    const Bitvector &createdFixtures() const { return m_created; }

protected:
    // layerId INVALID_OBJECT: no layer was chosen.
    ClipboardPasteCommand(const TextProvider &textProvider, const ClipboardFixtures &clipboard, quint32 layerId,
                          const QPointF &offset, QUndoCommand *parent);

    void redoApply() override;
    void undoApply() override;
    // Before an undo and after the first redo: the removal and creation events.
    void beforeApply() override;
    void afterCommit() override;

    // What a subclass adds: its own content's check of numbers and room, the objects it makes once
    // the fixtures are pasted (clipboard id -> new fixture id), and its events.
    virtual bool hasFiniteContent() const { return true; }
    virtual CheckResult checkContent() const { return BOOST_OUTCOME_V2_NAMESPACE::success(); }
    virtual void afterPaste(const std::map<quint32, quint32> &) { }
    virtual void sendRemoved() const = 0;
    virtual void sendCreated() const = 0;

private:
    ClipboardFixtures m_clipboard;
    quint32 m_layerId;
    QPointF m_offset;
    Bitvector m_created;
    FixtureSetSnapshot m_snapshot;
    CanvasPitchChange m_pitchChange;
};

// Fixtures from the clipboard, on a layer, each at its clipboard position plus the offset.
class PasteFixtureCommand : public ClipboardPasteCommand
{
public:
    PasteFixtureCommand(const ClipboardFixtures &clipboard, quint32 layerId, const QPointF &offset,
                        QUndoCommand *parent = nullptr);

protected:
    void sendRemoved() const override;
    void sendCreated() const override;
};
