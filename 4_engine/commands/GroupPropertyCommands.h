#pragma once
// The undoable edits of existing groups: name, colour and locked flag (the Group objects) and the
// placement in the current preset (offset, rotation, anchor). Each command records per group the
// value the group is to get; applying exchanges it with the stored value, so one routine serves
// redo and undo. Fixtures are never touched: they follow their group through the group transform,
// and a new anchor comes with an offset that keeps them in place.
//
// Values from panels and remote endpoints that are not finite make the command refuse silently.
// Nothing sets an error text. Main thread only.

#include "commands/ArchiveCommand.h"

#include "zentavo_objects/PositionPreset.h"

#include "os/util/Bitvector.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <map>

// A merge key that never merges.
constexpr unsigned int NoGroupMergeKey = 0xFFFFFFFFu;

class SetGroupNameCommand : public ArchiveCommand
{
public:
    // Records the name for each group whose committed name differs.
    SetGroupNameCommand(const Bitvector &groupIds, const QString &name, QUndoCommand *parent = nullptr);
    bool prepare() override { return !m_values.empty(); }
    const std::map<quint32, QString> &values() const { return m_values; }

protected:
    void redoApply() override { apply(); }
    void undoApply() override { apply(); }

private:
    void apply();
    std::map<quint32, QString> m_values;
};

class SetGroupColourCommand : public ArchiveCommand
{
public:
    // Records the colour for each group whose committed colour differs.
    SetGroupColourCommand(const Bitvector &groupIds, const QColor &colour);
    int id() const override { return mergeIdOf<SetGroupColourCommand>(); }
    // The same groups: one step, undone to the colours from before the first.
    bool mergeWith(const QUndoCommand *other) override;
    bool prepare() override { return !m_values.empty(); }

protected:
    void redoApply() override { apply(); }
    void undoApply() override { apply(); }

private:
    void apply();
    std::map<quint32, QColor> m_values;
};

class SetGroupLockedCommand : public ArchiveCommand
{
public:
    // Records the flag for every group, whatever its state.
    SetGroupLockedCommand(const Bitvector &groupIds, bool locked, QUndoCommand *parent = nullptr);
    bool prepare() override { return !m_values.empty(); }

protected:
    void redoApply() override { apply(); }
    void undoApply() override { apply(); }

private:
    void apply();
    std::map<quint32, bool> m_values;
};

class SetGroupOffsetCommand : public ArchiveCommand
{
public:
    // Per group its current offset plus the delta (the delta itself without a placement).
    SetGroupOffsetCommand(const Bitvector &groupIds, const QPointF &delta, unsigned int mergeKey,
                          QUndoCommand *parent = nullptr);
    // Empty; filled with setOffset.
    explicit SetGroupOffsetCommand(unsigned int mergeKey, QUndoCommand *parent = nullptr);

    // Inserts or replaces the group's absolute offset.
    void setOffset(quint32 groupId, const QPointF &offset);

    int id() const override { return mergeIdOf<SetGroupOffsetCommand>(); }
    // Equal keys other than NoGroupMergeKey and the same groups: the steps of one drag.
    bool mergeWith(const QUndoCommand *other) override;
    // Pushed also when nothing is recorded; refused only for values that are not finite.
    bool prepare() override { return !m_refused; }

    const std::map<quint32, QPointF> &values() const { return m_values; }

protected:
    void redoApply() override { apply(); }
    void undoApply() override { apply(); }

private:
    void apply();
    std::map<quint32, QPointF> m_values;
    unsigned int m_mergeKey;
    bool m_refused = false;
};

// The rotation of groups; absolute and relative changes share the id and merge with each other.
class AbstractSetGroupRotationCommand : public ArchiveCommand
{
public:
    int id() const override { return mergeIdOf<AbstractSetGroupRotationCommand>(); }
    bool mergeWith(const QUndoCommand *other) override;
    bool prepare() override { return !m_refused; }

    const std::map<quint32, double> &values() const { return m_values; }

protected:
    AbstractSetGroupRotationCommand();

    void redoApply() override { apply(); }
    void undoApply() override { apply(); }

    std::map<quint32, double> m_values;
    bool m_refused = false;

private:
    void apply();
};

class SetGroupRotationCommand : public AbstractSetGroupRotationCommand
{
public:
    // The rotation as given, unwrapped, for every group.
    SetGroupRotationCommand(const Bitvector &groupIds, double rotation);
};

class OffsetGroupRotationCommand : public AbstractSetGroupRotationCommand
{
public:
    // Per group its current rotation plus the delta, wrapped into (-180, 180].
    OffsetGroupRotationCommand(const Bitvector &groupIds, double delta);
};

class SetGroupAnchorPosCommand : public ArchiveCommand
{
public:
    struct Entry
    {
        QPointF anchor;
        QPointF offset;
    };

    // One group; the point is the new anchor on the canvas.
    SetGroupAnchorPosCommand(unsigned int groupId, const QPointF &point, QUndoCommand *parent = nullptr);
    // Per group the point is its current offset plus anchor plus the delta.
    SetGroupAnchorPosCommand(const Bitvector &groupIds, const QPointF &delta, QUndoCommand *parent = nullptr);
    // Empty; filled with setAnchor.
    explicit SetGroupAnchorPosCommand(QUndoCommand *parent = nullptr);

    // Records the anchor at the canvas point with the offset that keeps the group's fixtures where
    // they are on the canvas.
    void setAnchor(quint32 groupId, const GroupPlacement &placement, const QPointF &point);

    bool prepare() override { return !m_refused && !m_values.empty(); }
    const std::map<quint32, Entry> &values() const { return m_values; }

protected:
    void redoApply() override { apply(); }
    void undoApply() override { apply(); }

private:
    void apply();
    std::map<quint32, Entry> m_values;
    bool m_refused = false;
};
