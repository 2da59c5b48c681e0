#pragma once
// The undoable edits of the project's layers (layer array 10): stacked sheets of fixtures that are
// shown, hidden, renamed and reordered; every fixture lies on one layer, named in its layer field
// and listed in that layer's member set. A higher order draws above a lower one. New layers take
// the process-wide next layer order (StackingOrder.h), which advances by 100, and a reorder
// renumbers the layers 0, 100, 200, ... so that a layer fits between two others at a neighbour's
// order plus or minus 1. Renaming and hiding go through the generic property command. Main thread
// only.

#include "command_helpers/CanvasPitchChange.h"
#include "command_helpers/FixtureSetSnapshot.h"
#include "commands/ArchiveCommand.h"

#include "archive/ObjectHandle.h"
#include "os/util/Bitvector.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Layers::Commands {

// "Rename Layer" and "Set Layer Visibility"; refused silently when the layer is missing or already
// has the value.
std::unique_ptr<ArchiveCommand> setName(quint32 layerId, const QString &name);
std::unique_ptr<ArchiveCommand> setVisible(quint32 layerId, bool visible);

} // namespace Layers::Commands

// A new layer named "Layer " and its id + 1, at the next layer order.
class CreateLayerCommand : public ArchiveCommand
{
public:
    explicit CreateLayerCommand(QUndoCommand *parent = nullptr);

    // Refuses a project without room for one more layer with the capacity text.
    bool prepare() override;
    // INVALID_OBJECT until the first redo.
    quint32 layerId() const { return m_layerId; }

protected:
    void redoApply() override;
    void undoApply() override;
    // The creation event after the first redo, the removal event after an undo.
    void afterCommit() override;

private:
    quint32 m_layerId;
    Archive::ConstObjectPtr m_removed;
};

// A new layer, and the fixtures moved onto it.
class CreateLayerAndSendFixturesCommand : public CreateLayerCommand
{
public:
    explicit CreateLayerAndSendFixturesCommand(const Bitvector &fixtureIds, QUndoCommand *parent = nullptr);

    // The capacity check, then refuses a set that names no committed fixture silently.
    bool prepare() override;

protected:
    void redoApply() override;
    void undoApply() override;

private:
    std::map<quint32, quint32> m_layers;
    Bitvector m_fixtures;
};

// Deletes layers with the fixtures on them (and what hangs on those, as DeleteFixturesCommand).
class DeleteLayersCommand : public ArchiveCommand
{
public:
    // confirm is asked once, in prepare, when fixtures lie on the layers; false (or an empty
    // function) refuses the command silently.
    DeleteLayersCommand(const Bitvector &layerIds, std::function<bool()> confirm, QUndoCommand *parent = nullptr);
    DeleteLayersCommand(quint32 layerId, std::function<bool()> confirm, QUndoCommand *parent = nullptr);

    bool prepare() override;
    // The committed fixtures on the layers when the command was built (2200 bits).
    const Bitvector &fixtures() const { return m_fixtures; }

protected:
    void redoApply() override;
    void undoApply() override;
    // Before every redo: the removal event of the layers, naming their fixtures in its data.
    void beforeApply() override;
    // After the first redo: the removal event of the layers alone.
    void afterCommit() override;

private:
    Bitvector m_layers;
    std::vector<Archive::ConstObjectPtr> m_removedLayers;
    Bitvector m_fixtures;
    FixtureSetSnapshot m_snapshot;
    CanvasPitchChange m_pitchChange;
    std::function<bool()> m_confirm;
};

// Drops the layer onto the target in the layer list: exchange swaps the two orders; otherwise the
// layer goes just above the target (just below it with pastEnd, when dropped past the last row)
// and every layer is renumbered 0, 100, 200, ... by (order, id).
class MoveLayerIndexCommand : public ArchiveCommand
{
public:
    MoveLayerIndexCommand(quint32 layerId, quint32 targetId, bool exchange, bool pastEnd,
                          QUndoCommand *parent = nullptr);

    // Refuses silently when either is no committed layer, or an exchange with itself.
    bool prepare() override;

protected:
    void redoApply() override;
    void undoApply() override;

private:
    quint32 m_layerId;
    quint32 m_targetId;
    bool m_exchange;
    bool m_pastEnd;
    // Layer id -> its order before the last redo; filled by each redo, emptied by each undo.
    std::map<quint32, qint32> m_oldOrders;
};
