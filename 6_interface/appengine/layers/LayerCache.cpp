/*
 * Keeps two maps from layer id to fixture bits, one for ordinary fixtures and one for root nodes,
 * plus the bits of the visible layers, and derives the visible fixture set from them. The reload
 * and the two change handlers first bring the maps and layer bits up to date, then call
 * updateVisibleFixtures, the one place that rebuilds the visible set and emits. A fixture's map
 * follows from its template, looked up in the archive, so a change of template can move it just as
 * a change of layer does.
 */
#include "appengine/layers/LayerCache.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"
#include "vortan_core/Log.h"

namespace {

LayerCache *cacheInstance = nullptr;

// The file name the invariant reports carry.
constexpr const char *CacheFile = "appengine/layer_cache";

// The layer lookups return references, so a missing layer needs an object that outlives the call.
const Bitvector &emptyBits()
{
    static const Bitvector empty;
    return empty;
}

bool isRootNode(const Fixture &fixture)
{
    // The template is looked up at call time, so the answer reflects the archive as it is now, not
    // the kind under which the fixture was filed earlier.
    const auto fixtureTemplate =
        Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture.templateId).shareAs<FixtureTemplate>();
    return fixtureTemplate && fixtureTemplate->fixtureClass == FixtureClass::RootNode;
}

void resetBit(std::map<unsigned, Bitvector> &map, unsigned layerId, quint32 fixtureId)
{
    // Looks up with find rather than the index operator, so clearing a bit never creates an entry
    // for an unknown layer.
    const auto found = map.find(layerId);
    if (found != map.end())
        found->second.reset(fixtureId);
}

} // namespace

LayerCache::LayerCache() = default;

LayerCache *LayerCache::create()
{
    if (cacheInstance)
        reportFatalError("Assert: '!instance' is FALSE", 28, CacheFile);
    cacheInstance = new LayerCache();
    return cacheInstance;
}

LayerCache *LayerCache::instance()
{
    if (!cacheInstance)
        reportFatalError("Assert: 'instance' is FALSE", 37, CacheFile);
    return cacheInstance;
}

void LayerCache::addLayer(unsigned layerId)
{
    // An existing entry keeps its bits, so a layer announced after its fixtures does not lose
    // them.
    m_fixturesByLayer.try_emplace(layerId, FixtureBits);
    m_rootNodesByLayer.try_emplace(layerId, FixtureBits);
}

LayerCache::LayerMap &LayerCache::mapOf(const Fixture &fixture)
{
    return isRootNode(fixture) ? m_rootNodesByLayer : m_fixturesByLayer;
}

void LayerCache::insertFixture(const Fixture &fixture)
{
    // Creates the layer's entry if it is missing, so a fixture may arrive before its layer does.
    mapOf(fixture).try_emplace(fixture.layerId, FixtureBits).first->second.set(fixture.id());
}

void LayerCache::reload()
{
    auto layers = Archive::ConstArrayIterator::committed(LAYER_ARRAY_ID);
    while (layers.next()) {
        const Layer *layer = layers.object().as<Layer>();
        if (!layer)
            continue;
        addLayer(layers.id());
        // Visibility bits exist for ids 0 to 998; a layer with a higher id still gets its map
        // entries here but no visibility bit.
        if (layers.id() < LayerBits) {
            if (layer->visible)
                m_visibleLayers.set(layers.id());
            else
                m_visibleLayers.reset(layers.id());
        }
    }
    auto fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID);
    while (fixtures.next())
        if (const Fixture *fixture = fixtures.object().as<Fixture>())
            insertFixture(*fixture);
    // Runs last because it reads the layer bits and both maps. Nothing is offered for deselection
    // on a load.
    updateVisibleFixtures(false);
}

// The root node switch is not touched, so its setting carries over to the next project.
void LayerCache::clear()
{
    m_visibleFixtures.Base::reset();
    m_visibleLayers.Base::reset();
    m_fixturesByLayer.clear();
    m_rootNodesByLayer.clear();
}

void LayerCache::handleFixtureArrayChange(const Archive::ArrayChange<Fixture> &change)
{
    for (const auto &fixture : change.added)
        insertFixture(*fixture);
    // The bit is cleared in both maps, so a removed fixture's kind need not be determined.
    for (const auto &fixture : change.removed) {
        resetBit(m_fixturesByLayer, fixture->layerId, fixture->id());
        resetBit(m_rootNodesByLayer, fixture->layerId, fixture->id());
    }
    bool moved = false;
    for (const auto &modification : change.changed) {
        const Fixture &before = *modification.oldObject;
        const Fixture &after = *modification.newObject;
        // Edits that touch neither layer nor template cannot change the visible set and are
        // skipped before any template lookup.
        if (before.layerId == after.layerId && before.templateId == after.templateId)
            continue;
        // "Change Type..." between a root node and another type moves the fixture between the
        // maps even when its layer stays; the map that holds it tells its previous kind.
        const bool wasRootNode = rootNodesOfLayer(before.layerId).test(after.id());
        // Swapping one ordinary template for another on the same layer ends here: both kinds are
        // false, so the fixture stays in its map.
        if (before.layerId == after.layerId && wasRootNode == isRootNode(after))
            continue;
        // The old bits go before the new one is set. In the opposite order, a change of kind
        // within one layer would wipe the bit just inserted.
        resetBit(m_fixturesByLayer, before.layerId, after.id());
        resetBit(m_rootNodesByLayer, before.layerId, after.id());
        insertFixture(after);
        moved = true;
    }
    // Newly placed and moved fixtures are visible (or hidden) at once; only fixtures that left
    // the visible set by moving are deselected.
    if (!change.added.empty() || !change.removed.empty() || moved)
        updateVisibleFixtures(moved);
}

void LayerCache::handleLayerArrayChange(const Archive::ArrayChangeSignal &change)
{
    bool computeDeselection = false;
    if (change.changes) {
        for (const Archive::ArrayObjectChange &layerChange : *change.changes) {
            const unsigned id = layerChange.objectId;
            const Layer *layer = layerChange.newObject.as<Layer>();
            // A null object means the layer was deleted. It is tested before the typed pointer,
            // which is also null for an object that is not a Layer and is merely skipped.
            if (!layerChange.newObject) {
                m_visibleLayers.reset(id);
                m_fixturesByLayer.erase(id);
                m_rootNodesByLayer.erase(id);
                continue;
            }
            if (!layer)
                continue;
            // Without a previous Layer object this is a new layer, which gets its map entries and
            // counts as hidden before, so it cannot ask for deselection.
            bool wasVisible = false;
            if (const Layer *previous = layerChange.oldObject.as<Layer>())
                wasVisible = previous->visible;
            else
                addLayer(id);
            if (layer->visible) {
                m_visibleLayers.set(id);
            } else {
                m_visibleLayers.reset(id);
                // One layer going from visible to hidden is enough to request the deselection set
                // for the whole batch.
                if (wasVisible)
                    computeDeselection = true;
            }
        }
    }
    updateVisibleFixtures(computeDeselection);
}

// Hiding puts the root nodes that vanish into the deselection set; showing only adds fixtures, so
// that set then has no bits.
void LayerCache::setRootNodesVisible(bool visible)
{
    if (visible == m_rootNodesVisible)
        return;
    m_rootNodesVisible = visible;
    updateVisibleFixtures(true);
}

// The reference points into the map and stays valid until the layer is erased or the cache is
// cleared.
const Bitvector &LayerCache::fixturesOfLayer(unsigned layerId) const
{
    const auto found = m_fixturesByLayer.find(layerId);
    return found == m_fixturesByLayer.end() ? emptyBits() : found->second;
}

const Bitvector &LayerCache::rootNodesOfLayer(unsigned layerId) const
{
    const auto found = m_rootNodesByLayer.find(layerId);
    return found == m_rootNodesByLayer.end() ? emptyBits() : found->second;
}

void LayerCache::updateVisibleFixtures(bool computeDeselection)
{
    // The set is rebuilt from nothing on each call, so no caller has to work out which bits its
    // change affected.
    Bitvector visible(FixtureBits);
    for (uint32_t layerId : m_visibleLayers) {
        const auto ordinary = m_fixturesByLayer.find(layerId);
        if (ordinary != m_fixturesByLayer.end())
            visible |= ordinary->second;
        if (m_rootNodesVisible) {
            const auto roots = m_rootNodesByLayer.find(layerId);
            if (roots != m_rootNodesByLayer.end())
                visible |= roots->second;
        }
    }
    Bitvector deselect;
    // Must be computed before the old set is overwritten. With fixtures 1, 2, 3 visible before and
    // 2, 3, 4 now, the difference is 1.
    if (computeDeselection)
        deselect = m_visibleFixtures - visible;
    if (visible == m_visibleFixtures)
        return;
    // Stored before the signal, so a slot that asks for visibleFixtures already gets the new set.
    m_visibleFixtures = visible;
    emit visibleFixturesChanged(m_visibleFixtures, deselect);
}
