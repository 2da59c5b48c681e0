/*
 * Builds the undo steps that create, fill, delete, rename, hide and reorder layers. The commands
 * written out here check committed data in prepare, then change pending data in redoApply and
 * undoApply. Inside these methods and the event hooks, lastAction() still names the action before
 * the current one, which is how a first run is told from a repeated one. What an undo needs, such
 * as removed objects or former orders, is kept in the command itself. A new next layer order is
 * handed to StepCommitActions instead of being set on the spot.
 */
#include "commands/LayerCommands.h"

#include "command_helpers/CapacityChecks.h"
#include "command_helpers/FixtureEditHelpers.h"
#include "command_helpers/StackingOrder.h"
#include "command_helpers/StepCommitActions.h"
#include "commands/FixtureObjectEvents.h"
#include "commands/GenericPropertyCommand.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>
#include <tuple>

// Ties Layer to its array, so that setName and setVisible can pass a bare id. The specialisation
// has to stand before the first use that instantiates the template for Layer.
template<> struct GenericCommands::ObjectArray<Layer>
{
    static constexpr Archive::ArrayId id = LAYER_ARRAY_ID;
};

namespace {

constexpr size_t LayerSetBits = 999;
// A gap of at least 2 leaves room for a neighbour's order plus or minus 1: between 100 and 200,
// the value 101 collides with neither.
constexpr qint32 LayerOrderStep = 100;

// QT_TRANSLATE_NOOP only marks the literals for extraction; the lookup happens at run time under
// the same "QObject" context. The undo texts are named arrays because a string literal cannot be a
// template argument.
const char RenameLayerText[] = QT_TRANSLATE_NOOP("QObject", "Rename Layer");
const char LayerVisibilityText[] = QT_TRANSLATE_NOOP("QObject", "Set Layer Visibility");
const char LayerText[] = QT_TRANSLATE_NOOP("QObject", "Layer");
const char DeleteLayersText[] = QT_TRANSLATE_NOOP("QObject", "Delete Layers");
const char DeleteLayerText[] = QT_TRANSLATE_NOOP("QObject", "Delete Layer");
const char ChangeLayerOrderText[] = QT_TRANSLATE_NOOP("QObject", "Change Layer Order");
// The number is appended directly after this text, so the trailing space is the separator, and a
// translation needs its own.
const char NewLayerNameText[] = QT_TRANSLATE_NOOP("QObject", "Layer ");

using LayerName = GenericCommands::Property<Layer, QString Layer::*, QString Layer::*>;
using LayerVisibility = GenericCommands::Property<Layer, bool Layer::*, bool Layer::*>;

// Scans the committed fixtures and goes by each one's own layer field, not by the layers' member
// sets. INVALID_OBJECT is ruled out before the bit test, so it is not used as a bit index.
Bitvector fixturesOnLayers(const Bitvector &layerIds)
{
    Bitvector fixtures(Group::FixtureBits);
    for (auto committed = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); committed.next();) {
        const auto *fixture = committed.object().as<Fixture>();
        if (fixture && fixture->layerId != Archive::INVALID_OBJECT && layerIds.test(fixture->layerId))
            fixtures.set(committed.id(), true);
    }
    return fixtures;
}

bool isCommittedLayer(quint32 layerId)
{
    return Archive::getObject(LAYER_ARRAY_ID, layerId).as<Layer>() != nullptr;
}

} // namespace

namespace Layers::Commands {

std::unique_ptr<ArchiveCommand> setName(quint32 layerId, const QString &name)
{
    return GenericCommands::makeSetPropertyCommand(translatedUndoText<RenameLayerText>, layerId, name, nullptr,
                                                   LayerName{&Layer::name, &Layer::name});
}

std::unique_ptr<ArchiveCommand> setVisible(quint32 layerId, bool visible)
{
    return GenericCommands::makeSetPropertyCommand(translatedUndoText<LayerVisibilityText>, layerId, visible, nullptr,
                                                   LayerVisibility{&Layer::visible, &Layer::visible});
}

} // namespace Layers::Commands

CreateLayerCommand::CreateLayerCommand(QUndoCommand *parent)
    : ArchiveCommand(translatedUndoText<LayerText>, parent), m_layerId(Archive::INVALID_OBJECT)
{ }

bool CreateLayerCommand::prepare()
{
    if (const CheckResult room = checkLayerCapacity(1); !room) {
        setError(room.error());
        return false;
    }
    return true;
}

// The first run makes the layer; a later redo puts back the very object that undo kept. Its name
// and order therefore stay as they were, and no second order is drawn from the counter.
void CreateLayerCommand::redoApply()
{
    if (lastAction() != NoActionYet) {
        Archive::restoreObject(LAYER_ARRAY_ID, m_removed);
        m_removed.reset();
        return;
    }
    const qint32 order = nextLayerOrder();
    auto layer = std::make_shared<Layer>();
    layer->index = order;
    Archive::ObjectId layerId = Archive::INVALID_OBJECT;
    Archive::addObject(LAYER_ARRAY_ID, layerId, Archive::ObjectPtr(layer));
    // The name contains the id, which is known only once addObject has filled it in, so the layer
    // is opened again for the name: id 4 gives "Layer 5".
    const Archive::ObjectPtr added = Archive::editObject(LAYER_ARRAY_ID, layerId);
    if (auto *edited = added.as<Layer>())
        edited->name = QCoreApplication::translate("QObject", NewLayerNameText) + QString::number(layerId + 1);
    m_layerId = layerId;
    // Guards against signed overflow: order 500 makes 600 the next one, while an order above
    // 2147483547 is handed out again unchanged.
    const qint32 next = order <= std::numeric_limits<qint32>::max() - LayerOrderStep ? order + LayerOrderStep : order;
    StepCommitActions::add([next] { setNextLayerOrder(next); });
}

// Keeps the pending object before removing it, as redo restores exactly that one. The next layer
// order is not wound back, so a layer created after the undo lies above the freed order.
void CreateLayerCommand::undoApply()
{
    m_removed = Archive::getPendingObject(LAYER_ARRAY_ID, m_layerId);
    Archive::removeObject(LAYER_ARRAY_ID, m_removed);
}

void CreateLayerCommand::afterCommit()
{
    // NoActionYet here means that the first redo was just committed, LastActionRedo that an undo
    // was. A repeated redo sends nothing from here.
    if (lastAction() == NoActionYet)
        sendObjectsCreated(LAYER_ARRAY_ID, makeBitvector(LayerSetBits, m_layerId));
    else if (lastAction() == LastActionRedo)
        sendObjectsRemoved(LAYER_ARRAY_ID, makeBitvector(LayerSetBits, m_layerId));
}

CreateLayerAndSendFixturesCommand::CreateLayerAndSendFixturesCommand(const Bitvector &fixtureIds, QUndoCommand *parent)
    : CreateLayerCommand(parent), m_fixtures(fixtureIds)
{ }

// One committed fixture in the set is enough. The question makes sense only before the first redo,
// which moves the ids into m_layers and empties m_fixtures.
bool CreateLayerAndSendFixturesCommand::prepare()
{
    if (!CreateLayerCommand::prepare())
        return false;
    for (const quint32 id : m_fixtures) {
        if (Archive::getObject(FIXTURE_ARRAY_ID, id).as<Fixture>())
            return true;
    }
    return false;
}

// The layer has to exist before fixtures can be sent to it, and its id is known only after the
// base call. The swap leaves the former layers in the map: for fixture 7 on layer 2 and new layer
// 5, the entry 7 -> 5 becomes 7 -> 2, ready for undo.
void CreateLayerAndSendFixturesCommand::redoApply()
{
    const bool first = lastAction() == NoActionYet;
    CreateLayerCommand::redoApply();
    if (first) {
        for (const quint32 id : m_fixtures)
            m_layers[id] = layerId();
        m_fixtures = Bitvector();
    }
    swapFixtureLayers(m_layers);
}

// The reverse order of redo: the fixtures return to their former layers first, so the layer is
// taken out, and kept for redo, without them.
void CreateLayerAndSendFixturesCommand::undoApply()
{
    swapFixtureLayers(m_layers);
    CreateLayerCommand::undoApply();
}

DeleteLayersCommand::DeleteLayersCommand(const Bitvector &layerIds, std::function<bool()> confirm, QUndoCommand *parent)
    : ArchiveCommand(translatedUndoText<DeleteLayersText>, parent),
      m_layers(layerIds),
      m_fixtures(fixturesOnLayers(layerIds)),
      m_confirm(std::move(confirm))
{ }

// m_fixtures is computed from m_layers, so the class must go on declaring m_layers first: members
// are initialised in declaration order.
DeleteLayersCommand::DeleteLayersCommand(quint32 layerId, std::function<bool()> confirm, QUndoCommand *parent)
    : ArchiveCommand(translatedUndoText<DeleteLayerText>, parent),
      m_layers(makeBitvector(LayerSetBits, layerId)),
      m_fixtures(fixturesOnLayers(m_layers)),
      m_confirm(std::move(confirm))
{ }

// One existing layer is enough; redoApply skips the others. The question comes last, so that
// nobody is asked about a command that would be refused anyway.
bool DeleteLayersCommand::prepare()
{
    if (!m_confirm)
        return false;
    if (std::none_of(m_layers.begin(), m_layers.end(), isCommittedLayer))
        return false;
    return m_fixtures.any() ? m_confirm() : true;
}

void DeleteLayersCommand::redoApply()
{
    FixtureSetSnapshot::remove(m_fixtures, m_snapshot);
    // The fixtures have left the layers' member sets in this transaction: the kept layers are
    // those pending copies, and the restore of the fixtures lists them again.
    for (const quint32 layerId : m_layers) {
        Archive::ConstObjectPtr layer = Archive::getPendingObject(LAYER_ARRAY_ID, layerId);
        if (!layer.as<Layer>())
            continue;
        Archive::removeObject(LAYER_ARRAY_ID, layer);
        m_removedLayers.push_back(std::move(layer));
    }
    // The refit is worked out once, when the fixtures are already gone; undo and later redos only
    // apply it.
    if (lastAction() == NoActionYet && m_fixtures.any())
        m_pitchChange.refitAfterRemoval();
    m_pitchChange.apply();
}

// Layers come back before the fixtures, whose restore lists them in the layers' member sets. The
// list is emptied because the next redo appends to it again.
void DeleteLayersCommand::undoApply()
{
    for (const Archive::ConstObjectPtr &layer : m_removedLayers)
        Archive::restoreObject(LAYER_ARRAY_ID, layer);
    m_removedLayers.clear();
    FixtureSetSnapshot::restore(m_snapshot);
    m_pitchChange.apply();
}

void DeleteLayersCommand::beforeApply()
{
    // Any last action but a redo means that a redo is about to run, and the event goes out while
    // the fixtures still exist.
    if (lastAction() != LastActionRedo)
        sendObjectsRemoved(LAYER_ARRAY_ID, m_layers, Archive::ObjectBitvectorMap{{FIXTURE_ARRAY_ID, m_fixtures}});
}

void DeleteLayersCommand::afterCommit()
{
    if (lastAction() == NoActionYet)
        sendObjectsRemoved(LAYER_ARRAY_ID, m_layers);
}

MoveLayerIndexCommand::MoveLayerIndexCommand(quint32 layerId, quint32 targetId, bool exchange, bool pastEnd,
                                             QUndoCommand *parent)
    : ArchiveCommand(translatedUndoText<ChangeLayerOrderText>, parent),
      m_layerId(layerId),
      m_targetId(targetId),
      m_exchange(exchange),
      m_pastEnd(pastEnd)
{ }

bool MoveLayerIndexCommand::prepare()
{
    if (!isCommittedLayer(m_layerId) || !isCommittedLayer(m_targetId))
        return false;
    // A plain drop of a layer onto itself is let through and just goes through the renumbering.
    return !(m_exchange && m_layerId == m_targetId);
}

void MoveLayerIndexCommand::redoApply()
{
    m_oldOrders.clear();
    const Archive::ObjectPtr layerObject = Archive::editObject(LAYER_ARRAY_ID, m_layerId);
    const Archive::ObjectPtr targetObject = Archive::editObject(LAYER_ARRAY_ID, m_targetId);
    auto *layer = layerObject.as<Layer>();
    auto *target = targetObject.as<Layer>();
    if (!layer || !target)
        return;
    m_oldOrders[m_layerId] = layer->index;
    if (m_exchange) {
        m_oldOrders[m_targetId] = target->index;
        std::swap(layer->index, target->index);
        return;
    }
    // Just above or below the target, then every layer renumbered by (order, id), so that layers
    // of equal orders (from projects written elsewhere) are each given one of their own.
    const qint64 placed = qint64(target->index) + (m_pastEnd ? -1 : 1);
    // With layers 1, 2 and 3 at 0, 100 and 200, dropping 1 above 2 places it at 101. The sorted
    // ids are 2, 1, 3, which get 0, 100 and 200. The 64-bit sum cannot overflow at either end of
    // the order range.
    std::vector<std::tuple<qint64, quint32>> sorted{{placed, m_layerId}};
    std::vector<quint32> others;
    for (auto committed = Archive::ConstArrayIterator::committed(LAYER_ARRAY_ID); committed.next();) {
        const auto *other = committed.object().as<Layer>();
        if (!other || committed.id() == m_layerId)
            continue;
        // The iterator shows committed copies, so the target's order is read from the copy opened
        // for editing.
        const qint32 order = committed.id() == m_targetId ? target->index : other->index;
        m_oldOrders[committed.id()] = order;
        sorted.emplace_back(order, committed.id());
    }
    std::sort(sorted.begin(), sorted.end());
    qint32 order = 0;
    for (const auto &[oldOrder, id] : sorted) {
        if (id == m_layerId) {
            layer->index = order;
        } else if (id == m_targetId) {
            target->index = order;
        } else {
            const Archive::ObjectPtr edited = Archive::editObject(LAYER_ARRAY_ID, id);
            if (auto *other = edited.as<Layer>())
                other->index = order;
        }
        order += LayerOrderStep;
    }
    // After the loop, order is one step above the topmost layer: 300 for three layers.
    StepCommitActions::add([order] { setNextLayerOrder(order); });
}

void MoveLayerIndexCommand::undoApply()
{
    for (const auto &[layerId, order] : m_oldOrders) {
        const Archive::ObjectPtr edited = Archive::editObject(LAYER_ARRAY_ID, layerId);
        if (auto *layer = edited.as<Layer>())
            layer->index = order;
    }
    // Above every layer, not only the recorded ones: after an undone exchange of two lower layers
    // a higher one keeps its order.
    qint64 largest = -LayerOrderStep;
    // Reads pending layers, so the orders just put back count. Starting one step below zero keeps
    // the next order from being negative, even when all layers lie lower.
    for (auto layers = Archive::ConstArrayIterator::pending(LAYER_ARRAY_ID); layers.next();) {
        if (const auto *layer = layers.object().as<Layer>())
            largest = std::max<qint64>(largest, layer->index);
    }
    if (m_oldOrders.empty())
        largest = 0;
    // Added in 64 bits and then capped, so a layer near the top of the range cannot wrap the next
    // order round.
    const qint32 next = qint32(std::min<qint64>(largest + LayerOrderStep, std::numeric_limits<qint32>::max()));
    StepCommitActions::add([next] { setNextLayerOrder(next); });
    m_oldOrders.clear();
}
