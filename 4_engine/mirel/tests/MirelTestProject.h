/*
 * Each helper that changes project data commits a transaction of its own on the current database,
 * and that commit drives the rest. ChangeDispatch listens through transponders and passes the
 * change on, so a test can check the mode cache or the adjacency object right after the helper
 * returns. Parameter traffic takes the other path: RecordingHooks logs each call and queues read
 * replies until deliverReplies runs. A test needs the database first, then addProjectObjects, and
 * only then templates and fixtures, because addFixture edits the configured set and reads the
 * template. ChangeDispatch sees only commits made while it exists.
 */
#pragma once
// The project side of the seam engine tests: templates with a module grid, fixtures with their
// adjustment items, the configured set and the adjacency object; a stand-in for the application
// object's change dispatch that hands committed changes to the cache, the manager and the
// interface in the application object's order; and panel parameter hooks that record every
// write as text and answer reads from a table, storing the value in the node's panel first as
// panel control does.

#include "mirel/MirelAdjacencyManager.h"
#include "mirel/MirelInterface.h"
#include "mirel/MirelModeCache.h"

#include "mirel/PanelParameterHooks.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/MirelAdjacentFixtures.h"
#include "zentavo_objects/MirelItems.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/ArrayTransponder.h"
#include "archive/ConstArrayIterator.h"
#include "archive/EditTransaction.h"
#include "archive/ObjectTransponder.h"

#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mirel_test {

inline std::vector<Archive::ArrayDefinition> mirelArrays()
{
    // The panel array is needed by RecordingHooks::storeReported, which searches it for the node's
    // panel. The layer array holds the layer that addProjectObjects creates, and the item array
    // feeds the mode cache.
    return {{LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 100},
            {MIREL_ITEMS_ARRAY_ID, 0x80000000u, QStringLiteral("mirel_items"), 2200},
            {PANEL_ARRAY_ID, 0x80000000u, QStringLiteral("panel"), 2048}};
}

// Edits one committed object in a transaction of its own.
template<class T> void edit(const Archive::ObjectRef &ref, const std::function<void(T &)> &change)
{
    Archive::EditTransaction transaction;
    // The object must exist and be a T, as the result is dereferenced without a check. The
    // callback may change several fields, and listeners still get them as one change.
    change(*Archive::editObject(ref).as<T>());
    transaction.commit();
}

template<class T> void edit(Archive::ArrayId array, Archive::ObjectId id, const std::function<void(T &)> &change)
{
    edit<T>(Archive::ObjectRef(Archive::CURRENT_DATABASE, array, id), change);
}

// With the default id the archive assigns one and id carries it back to the caller, which is how
// addTemplate and addFixture learn the number. Callers pass an explicit id for well-known objects
// and for items, which share their fixture's id.
inline Archive::ObjectId addObject(Archive::ArrayId array, std::unique_ptr<Archive::ObjectBase> object,
                                   Archive::ObjectId id = Archive::INVALID_OBJECT)
{
    Archive::EditTransaction transaction;
    Archive::addObject(array, id, Archive::ObjectPtr(std::move(object)));
    transaction.commit();
    return id;
}

inline void removeObject(Archive::ArrayId array, Archive::ObjectId id)
{
    Archive::EditTransaction transaction;
    Archive::removeObject(array, Archive::getObject(array, id));
    transaction.commit();
}

inline const MirelAdjacentFixtures &adjacency()
{
    // Needs addProjectObjects to have run, since a missing object would be dereferenced. Tests
    // call this again after each change instead of keeping the reference, so that they read the
    // state committed last.
    return *Archive::getObject(mirelAdjacentFixturesRef).as<MirelAdjacentFixtures>();
}

// Back to no adjacency: lists, links and counters emptied.
inline void forgetAdjacency()
{
    // All six fields go in one transaction, so listeners never see emptied lists beside old
    // counters. The state inside MirelAdjacencyManager is not touched; a test that wants to start
    // over resets the manager as well, before queueing the fixtures again.
    edit<MirelAdjacentFixtures>(mirelAdjacentFixturesRef, [](MirelAdjacentFixtures &m) {
        m.adjacency.clear();
        m.linkItems.clear();
        m.unlinkItems.clear();
        m.pendingTransmission.clear();
        m.parameterTotal = 0;
        m.parametersSent = 0;
    });
}

// "neighbour:own/other ..." of one fixture's list.
inline std::string neighboursOf(quint32 fixtureId)
{
    // The edges are printed as plain numbers in list order: the records {1, 8, 4} and {2, 2, 1}
    // become "1:8/4 2:2/1". A fixture without neighbours gives an empty string.
    std::string text;
    for (const auto &record : adjacency().adjacentTo(fixtureId))
        text += (text.empty() ? "" : " ") + std::to_string(record.fixtureId) + ":" + std::to_string(record.ownEdges) +
            "/" + std::to_string(record.otherEdges);
    return text;
}

// The objects every seam engine test needs, added to the current database: canvas properties,
// the configured set, the adjacency object, the edit preset with a position part, one layer.
inline void addProjectObjects(bool interpolated = false, double pitch = 1.0)
{
    auto canvas = std::make_unique<CanvasProperties>();
    canvas->interpolated = interpolated;
    canvas->pixelPitch = pitch;
    addObject(MISC_ARRAY_ID, std::move(canvas), canvasPropertiesRef.objectId);
    // The configured set and the edit preset are added only when absent, so a project that already
    // brought its own keeps it with its content. The canvas properties, the adjacency object and
    // layer 0 are added unconditionally, so call this once per database.
    if (!Archive::getObject(configuredFixturesRef))
        addObject(MISC_STATE_ARRAY_ID, std::make_unique<ConfiguredFixtures>(), configuredFixturesRef.objectId);
    addObject(MISC_STATE_ARRAY_ID, std::make_unique<MirelAdjacentFixtures>(), mirelAdjacentFixturesRef.objectId);
    if (!Archive::getObject(editPresetRef)) {
        auto preset = std::make_unique<Preset>();
        preset->positionPreset = std::make_unique<PositionPreset>();
        addObject(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
    }
    // Id 0 matches the default layerId of FixtureSetup, so fixtures set up without a layer land in
    // this one.
    addObject(LAYER_ARRAY_ID, std::make_unique<Layer>(), 0);
}

inline Archive::ObjectId addTemplate(quint16 columns, quint16 rows, quint32 horizontalPixels, quint32 verticalPixels,
                                     FixtureClass fixtureClass = FixtureClass::Fixture, double width = -1,
                                     double height = -1)
{
    auto type = std::make_unique<FixtureTemplate>();
    type->fixtureClass = fixtureClass;
    // A negative width or height means one unit per pixel: 64 x 32 pixels without a size become
    // 64.0 x 32.0, so a second such fixture at x = 64 touches the first one's right edge.
    type->setDimensions(horizontalPixels, verticalPixels, width < 0 ? horizontalPixels : width,
                        height < 0 ? verticalPixels : height);
    type->setLdmCounts(columns, rows);
    return addObject(FIXTURE_TEMPLATE_ARRAY_ID, std::move(type));
}

// Describes one fixture for addFixture. The constructor is not explicit, so a test can write
// addFixture({type, QPointF(64, 0)}) and leave the rest at the defaults.
struct FixtureSetup
{
    FixtureSetup(Archive::ObjectId templateId, const QPointF &position = QPointF(), double rotation = 0.0,
                 quint32 layerId = 0, quint64 node = 0, bool configured = true, bool items = true)
        : templateId(templateId),
          position(position),
          rotation(rotation),
          layerId(layerId),
          node(node),
          configured(configured),
          items(items)
    { }

    Archive::ObjectId templateId = 0;
    QPointF position;
    double rotation = 0.0;
    quint32 layerId = 0;
    quint64 node = 0;
    // When false, the fixture is left out of the configured set, for tests that call setConfigured
    // later or let the panel controller configure it.
    bool configured = true;
    // When false, no MirelItems are created, so a test can add its own, for instance with a grid
    // that differs from the template's.
    bool items = true;
};

// The fixture, its adjustment items (built from the template's grid) and its configured entry,
// each committed on its own as the application would.
inline Archive::ObjectId addFixture(const FixtureSetup &setup)
{
    auto fixture = std::make_unique<Fixture>(setup.templateId);
    fixture->position = setup.position;
    fixture->rotation = setup.rotation;
    fixture->layerId = setup.layerId;
    fixture->nodeAddress = setup.node;
    // The fixture is committed first because the layer, the items and the configured entry all
    // refer to its id.
    const Archive::ObjectId id = addObject(FIXTURE_ARRAY_ID, std::move(fixture));
    // A layerId without a layer object is accepted: the fixture keeps the number but is listed in
    // no layer.
    if (Archive::getObject(LAYER_ARRAY_ID, setup.layerId))
        edit<Layer>(LAYER_ARRAY_ID, setup.layerId, [&](Layer &layer) { layer.addFixture(id); });
    if (setup.items) {
        // The template must exist when items are wanted. Its grid is read once here, so a later
        // template change leaves these items as they are until the test edits them too.
        const auto *type = Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, setup.templateId).as<FixtureTemplate>();
        addObject(MIREL_ITEMS_ARRAY_ID,
                  std::make_unique<MirelItems>(id, setup.templateId, type->horizontalLdms, type->verticalLdms), id);
    }
    // Comes last, so the adjacency manager hears of a newly configured fixture only when its layer
    // entry and items are already committed.
    if (setup.configured)
        edit<ConfiguredFixtures>(configuredFixturesRef, [&](ConfiguredFixtures &c) {
            c.setFixture(id, ConfiguredFixtures::Entry{0, id, {}, 0.0});
        });
    return id;
}

// Commits even if the fixture is already in the wanted state; configuredChanged compares only the
// ids, so such a call yields an empty difference.
inline void setConfigured(quint32 fixtureId, bool configured)
{
    edit<ConfiguredFixtures>(configuredFixturesRef, [&](ConfiguredFixtures &c) {
        if (configured)
            c.setFixture(fixtureId, ConfiguredFixtures::Entry{0, fixtureId, {}, 0.0});
        else
            c.removeFixture(fixtureId);
    });
}

inline void moveFixture(quint32 fixtureId, const QPointF &position)
{
    edit<Fixture>(FIXTURE_ARRAY_ID, fixtureId, [&](Fixture &f) { f.position = position; });
}

// Sets the selected flag of the listed seams, modules or the fixture item of one fixture.
inline void select(quint32 fixtureId, const std::vector<qint32> &ids, bool fixtureItem = false)
{
    edit<MirelItems>(MIREL_ITEMS_ARRAY_ID, fixtureId, [&](MirelItems &items) {
        // The list replaces the old selection: flags of ids not listed are cleared, and an empty
        // list deselects everything. Ids are the full item ids, so one list can mix both kinds;
        // for fixture 1, seam 1 is 1025 and module 1 is 2253057.
        for (MirelSeam &seam : items.seams)
            seam.selected = std::count(ids.begin(), ids.end(), seam.id) != 0;
        for (MirelModule &module : items.modules)
            module.selected = std::count(ids.begin(), ids.end(), module.id) != 0;
        // Follows the argument alone, so a call that leaves out fixtureItem also deselects the
        // fixture item.
        items.panelItem.selected = fixtureItem;
    });
}

// The application object's change dispatch, as far as the seam engine takes part in it.
class ChangeDispatch
{
public:
    // The interface is not owned and must outlive this object, because every handler except
    // configuredChanged calls it. Declare it before the dispatch, or reset the dispatch first.
    explicit ChangeDispatch(MirelInterface *mirel)
        : m_mirel(mirel),
          m_fixtures(FIXTURE_ARRAY_ID),
          m_layers(LAYER_ARRAY_ID),
          m_items(MIREL_ITEMS_ARRAY_ID),
          m_adjacent(MISC_STATE_ARRAY_ID, mirelAdjacentFixturesRef.objectId),
          m_configured(MISC_STATE_ARRAY_ID, configuredFixturesRef.objectId),
          m_preset(PRESET_ARRAY_ID, editPresetRef.objectId)
    {
        // The callbacks are static functions that get this as a raw context pointer, so the object
        // must stay at its address while the transponders live.
        m_fixtures.setCallback(&ChangeDispatch::fixturesChanged, this);
        m_layers.setCallback(&ChangeDispatch::layersChanged, this);
        m_items.setCallback(&ChangeDispatch::itemsChanged, this);
        m_adjacent.setCallback(&ChangeDispatch::adjacentChanged, this);
        m_configured.setCallback(&ChangeDispatch::configuredChanged, this);
        m_preset.setCallback(&ChangeDispatch::presetChanged, this);
    }

    // Counts the changes reported for the adjacency object, so a test can tell how many commits
    // reached it and not only what the final state is.
    int adjacentChanges = 0;

private:
    static void fixturesChanged(void *self, const Archive::ArrayChangeSignal &signal)
    {
        const auto change = Archive::ArrayChange<Fixture>::fromChangeSet(*signal.changes);
        MirelAdjacencyManager::instance()->handleFixturesChange(change);
        static_cast<ChangeDispatch *>(self)->m_mirel->onFixturesChanged(change);
    }
    static void layersChanged(void *self, const Archive::ArrayChangeSignal &signal)
    {
        MirelAdjacencyManager::instance()->handleLayersChange(signal);
        static_cast<ChangeDispatch *>(self)->m_mirel->onLayersChanged(
            Archive::ArrayChange<Layer>::fromChangeSet(*signal.changes));
    }
    static void itemsChanged(void *self, const Archive::ArrayChangeSignal &signal)
    {
        const auto change = Archive::ArrayChange<MirelItems>::fromChangeSet(*signal.changes);
        // The cache must be updated before the interface is told, so that lookups the interface
        // makes while handling the change find the new seams and modules.
        MirelModeCache::instance().applyItemChanges(change);
        static_cast<ChangeDispatch *>(self)->m_mirel->onMirelItemsChanged(change);
    }
    static void adjacentChanged(void *self, const Archive::ObjectChangeSignal &signal)
    {
        auto *dispatch = static_cast<ChangeDispatch *>(self);
        ++dispatch->adjacentChanges;
        MirelAdjacencyManager::instance()->handleAdjacentFixturesChange(signal);
        dispatch->m_mirel->onAdjacentFixturesChanged(signal.oldObject.as<MirelAdjacentFixtures>(),
                                                     signal.newObject.as<MirelAdjacentFixtures>());
    }
    static void presetChanged(void *self, const Archive::ObjectChangeSignal &signal)
    {
        static_cast<ChangeDispatch *>(self)->m_mirel->onPresetChanged(signal.oldObject.as<Preset>(),
                                                                      signal.newObject.as<Preset>());
    }
    static void configuredChanged(void *, const Archive::ObjectChangeSignal &signal)
    {
        // Stands in for a missing object on either side. When the set is first created, each
        // fixture in it counts as newly configured; when it is removed, each counts as
        // unconfigured.
        static const std::map<quint32, ConfiguredFixtures::Entry> none;
        const auto *before = signal.oldObject.as<ConfiguredFixtures>();
        const auto *after = signal.newObject.as<ConfiguredFixtures>();
        const auto &previous = before ? before->fixtures() : none;
        const auto &current = after ? after->fixtures() : none;
        MirelAdjacencyManager::ConfigurationDifference difference;
        // Only the keys are compared. Going from {1, 2} to {2, 3} gives configured {3} and
        // unconfigured {1}; an entry whose content changed under the same id is not reported.
        for (const auto &entry : current)
            if (!previous.count(entry.first))
                difference.configured.insert(entry.first);
        for (const auto &entry : previous)
            if (!current.count(entry.first))
                difference.unconfigured.insert(entry.first);
        MirelAdjacencyManager::instance()->handleConfiguredFixturesChange(difference);
    }

    MirelInterface *m_mirel;
    Archive::ArrayTransponder m_fixtures;
    Archive::ArrayTransponder m_layers;
    Archive::ArrayTransponder m_items;
    Archive::ObjectTransponder m_adjacent;
    Archive::ObjectTransponder m_configured;
    Archive::ObjectTransponder m_preset;
};

// Records the hooks' calls as text; reads are answered from `values` (node -> PID -> bytes),
// stored in the node's Panel (found by its node address) before the callback, as panel control
// does; a PID without a value is answered with status 1.
class RecordingHooks : public PanelParameterHooks
{
public:
    RecordingHooks() { PanelParameterHooks::install(this); }
    // Uninstalls by setting null and does not restore hooks that were installed earlier, so
    // lifetimes of two instances should not overlap.
    ~RecordingHooks() override { PanelParameterHooks::install(nullptr); }

    void writePanelParameterLists(const ParameterWriteList &list, bool checkValid) override
    {
        // The exclamation mark records checkValid. A checked write of 0003 to one parameter of
        // node 5 reads "lists! 5: {515,2}=0003", with further nodes appended to the same string.
        std::string text = checkValid ? "lists!" : "lists";
        for (const auto &[node, writes] : list) {
            text += " " + std::to_string(node.value) + ":";
            for (const auto &[pid, value] : writes)
                text += " {" + std::to_string(pid.id) + "," + std::to_string(pid.instance) +
                    "}=" + value.toHex().toStdString();
        }
        calls.push_back(text);
    }
    void writePanelParameter(const std::set<quint64> &nodes, const PID &pid, const QByteArray &value,
                             bool checkValid) override
    {
        // One value for several nodes: "one 5 6 {515,0}=7fff". The nodes come from a set, so the
        // text lists them in ascending order whatever order the caller added them in.
        std::string text = checkValid ? "one!" : "one";
        for (quint64 node : nodes)
            text += " " + std::to_string(node);
        calls.push_back(text + " {" + std::to_string(pid.id) + "," + std::to_string(pid.instance) +
                        "}=" + value.toHex().toStdString());
    }
    int readPanelParameters(quint64 node, const std::set<PID> &pids, ParameterReadCallback callback) override
    {
        std::string text = "read " + std::to_string(node);
        for (const PID &pid : pids)
            text += " {" + std::to_string(pid.id) + "," + std::to_string(pid.instance) + "}";
        calls.push_back(text);
        for (const PID &pid : pids) {
            // The value is looked up and stored in the panel at the time of the read, not at
            // delivery. Changing values afterwards does not alter replies already queued.
            const auto nodeValues = values.find(node);
            const bool known = nodeValues != values.end() && nodeValues->second.count(pid);
            if (known)
                storeReported(node, pid, nodeValues->second.at(pid));
            // Each PID gets its own reply, with the id in the upper 16 bits and the instance in
            // the lower: 511 and 2 give 511 x 65536 + 2 = 33488898. The callback is not called
            // from here, so the caller finishes its own bookkeeping first.
            replies.push_back({callback, node, quint32(pid.id) << 16 | pid.instance, known ? 0u : 1u});
        }
        return 1;
    }

    // Delivers the replies of the reads so far, as panel control does later on the main thread.
    void deliverReplies()
    {
        // The queue is taken over before any callback runs, because a callback may start another
        // read, which appends to replies. Those new replies wait for the next call, and the loop
        // never walks a vector that is growing.
        const std::vector<Reply> pending = std::move(replies);
        replies.clear();
        for (const Reply &reply : pending)
            reply.callback.function(reply.callback.context, reply.node, reply.packedPid, reply.status);
    }

    static void storeReported(quint64 node, const PID &pid, const QByteArray &value)
    {
        Archive::ConstArrayIterator panels = Archive::ConstArrayIterator::committed(PANEL_ARRAY_ID);
        while (panels.next()) {
            const auto *panel = panels.object().as<Panel>();
            if (panel && panel->nodeAddress.value == node) {
                edit<Panel>(PANEL_ARRAY_ID, panels.id(), [&](Panel &p) {
                    p.parameters[pid] = Panel::ParameterValue{3, value};
                });
                // Stops at the first match, so the iterator is not advanced after the edit has
                // changed the array it walks. If no panel has the address nothing is stored, yet
                // the reply still reports status 0.
                return;
            }
        }
    }

    struct Reply
    {
        ParameterReadCallback callback;
        quint64 node;
        quint32 packedPid;
        quint32 status;
    };

    std::vector<std::string> calls;
    // Filled by the test before the read. A node or PID left out is the way to simulate a
    // parameter the card does not have.
    std::map<quint64, std::map<PID, QByteArray>> values;
    std::vector<Reply> replies;
};

} // namespace mirel_test
