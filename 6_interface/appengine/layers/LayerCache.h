#pragma once
// The fixtures of every layer of the open project, split into ordinary fixtures and root nodes,
// the visible layers, and from them the fixtures visible on the canvas: those on a visible layer,
// root nodes only while root nodes are shown. A change of the visible set is emitted with the
// fixtures that have just become hidden, which the application deselects.
//
// One instance from `create` on, never destroyed. Main thread only; the signal is delivered
// before the call that caused it returns.

#include "archive/ArrayChange.h"
#include "archive/ArrayChangeSignal.h"
#include "os/util/Bitvector.h"

#include <QObject>

#include <map>

class Fixture;

class LayerCache : public QObject
{
    Q_OBJECT

public:
    static constexpr size_t FixtureBits = 2200;
    static constexpr size_t LayerBits = 999;

    // A second creation, or `instance` before `create`, ends the program. The application creates
    // it in its initialisation, before any project, canvas or view exists: its users take it as
    // there.
    static LayerCache *create();
    static LayerCache *instance();

    // Builds the sets from the open project (adding to what is there), then recomputes.
    void reload();
    // Forgets the project; emits nothing.
    void clear();
    void handleFixtureArrayChange(const Archive::ArrayChange<Fixture> &change);
    void handleLayerArrayChange(const Archive::ArrayChangeSignal &change);
    void setRootNodesVisible(bool visible);
    bool rootNodesVisible() const { return m_rootNodesVisible; }

    // A shared empty bitvector (size 0) for a layer without entry.
    const Bitvector &fixturesOfLayer(unsigned layerId) const;
    const Bitvector &rootNodesOfLayer(unsigned layerId) const;
    const Bitvector &visibleFixtures() const { return m_visibleFixtures; }
    const Bitvector &visibleLayers() const { return m_visibleLayers; }

signals:
    // deselectFixtureIds: the fixtures visible before and hidden now; size 0 when none is asked for.
    void visibleFixturesChanged(const Bitvector &fixtureIds, const Bitvector &deselectFixtureIds);

private:
    LayerCache();

    using LayerMap = std::map<unsigned, Bitvector>;

    void addLayer(unsigned layerId);
    // The map of the fixture's template kind; a missing template counts as an ordinary fixture.
    LayerMap &mapOf(const Fixture &fixture);
    void insertFixture(const Fixture &fixture);
    void updateVisibleFixtures(bool computeDeselection);

    bool m_rootNodesVisible = true;
    LayerMap m_fixturesByLayer;
    LayerMap m_rootNodesByLayer;
    Bitvector m_visibleFixtures{FixtureBits};
    Bitvector m_visibleLayers{LayerBits};
};
