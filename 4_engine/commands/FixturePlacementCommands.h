#pragma once
// The undoable edits of where and how existing fixtures lie on the canvas: moving, rotating,
// turning about a point, reorienting, locking and sending to the back. Each constructor computes
// the value every fixture is to get; redo and undo are one swap of the held values with the
// fixtures', so after a redo the command holds the old values. The canvas's drag steps merge:
// moves and turns about a point of one gesture share a merge key (-1 never merges), rotations of
// the same fixtures always merge. Input that is not finite (a delta, position, angle or centre)
// makes prepare refuse the command silently. Main thread only.

#include "commands/ArchiveCommand.h"

#include "os/util/Bitvector.h"

#include <QPointF>

#include <map>

class Fixture;

// The held value of each fixture (ascending id) and the one routine that swaps it with the
// fixture's field.
template<class Value> class FixtureSwapCommand : public ArchiveCommand
{
public:
    using ValueMap = std::map<quint32, Value>;
    const ValueMap &values() const { return m_values; }

protected:
    using Swap = void (*)(Fixture &fixture, Value &value);
    FixtureSwapCommand(const TextProvider &text, Swap swap, QUndoCommand *parent)
        : ArchiveCommand(text, parent), m_swap(swap)
    { }

    void redoApply() override { swapAll(); }
    void undoApply() override { swapAll(); }
    // Both hold the same fixture ids (in the same order, as maps keep them).
    bool sameFixtures(const FixtureSwapCommand &other) const;

    ValueMap m_values;

private:
    void swapAll();

    Swap m_swap;
};

// A new position and rotation.
struct FixturePose
{
    double rotation = 0.0;
    double x = 0.0;
    double y = 0.0;
};

class MoveFixturesCommand : public FixtureSwapCommand<QPointF>
{
public:
    // Moves each fixture by the canvas delta (turned into the frame of its group).
    MoveFixturesCommand(const Bitvector &fixtureIds, const QPointF &delta, quint32 mergeKey,
                        QUndoCommand *parent = nullptr);
    // Takes the new positions as they are.
    MoveFixturesCommand(const std::map<quint32, QPointF> &positions, quint32 mergeKey, QUndoCommand *parent = nullptr);

    bool prepare() override { return m_usable; }
    int id() const override { return mergeIdOf<MoveFixturesCommand>(); }
    bool mergeWith(const QUndoCommand *other) override;

private:
    quint32 m_mergeKey;
    bool m_usable = true;
};

class RotateFixturesCommand : public FixtureSwapCommand<double>
{
public:
    // Adds the delta (degrees) to each fixture's rotation.
    RotateFixturesCommand(const Bitvector &fixtureIds, double delta, QUndoCommand *parent = nullptr);
    // Takes the new rotations as they are.
    explicit RotateFixturesCommand(const std::map<quint32, double> &rotations, QUndoCommand *parent = nullptr);

    bool prepare() override { return m_usable; }
    int id() const override { return mergeIdOf<RotateFixturesCommand>(); }
    bool mergeWith(const QUndoCommand *other) override;

private:
    bool m_usable = true;
};

class RotateFixturesAboutPointCommand : public FixtureSwapCommand<FixturePose>
{
public:
    // Turns the fixtures by the angle (degrees) about the canvas centre.
    RotateFixturesAboutPointCommand(const Bitvector &fixtureIds, double angle, const QPointF &centre, quint32 mergeKey,
                                    QUndoCommand *parent = nullptr);

    bool prepare() override { return m_usable; }
    int id() const override { return mergeIdOf<RotateFixturesAboutPointCommand>(); }
    bool mergeWith(const QUndoCommand *other) override;

private:
    quint32 m_mergeKey;
    bool m_usable = true;
};

// Turns each fixture about the centre of its template rectangle by 90 degrees, or by 180 when
// one of the fixtures is not square.
class ReorientFixturesCommand : public FixtureSwapCommand<FixturePose>
{
public:
    explicit ReorientFixturesCommand(const Bitvector &fixtureIds, QUndoCommand *parent = nullptr);
};

class LockFixturesCommand : public FixtureSwapCommand<bool>
{
public:
    LockFixturesCommand(const Bitvector &fixtureIds, bool locked, QUndoCommand *parent = nullptr);
    bool prepare() override { return !m_values.empty(); }
};

// Puts the fixtures below every other at one stacking order under the lowest; the lowest
// stacking order moves there.
class SendFixturesToBackCommand : public FixtureSwapCommand<qint32>
{
public:
    explicit SendFixturesToBackCommand(const Bitvector &fixtureIds, QUndoCommand *parent = nullptr);
    bool prepare() override { return !m_values.empty(); }
};
