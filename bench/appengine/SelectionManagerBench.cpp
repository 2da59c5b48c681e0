// Replacing the fixture selection with all 2,200 fixtures of a project whose first 2,048 fixtures
// drive the 2,048 panels: the group clear, the node linking, the panel recomputation through the
// topology, the property editors and the one signal; beside a plain bitset replace of 2,200 bits.
// Each iteration of the selection starts from an empty selection (cleared outside the timing);
// the plain replace clears and sets its bits inside it.

#include "appengine/selection/PropertyWidgetList.h"
#include "appengine/selection/ZentavoSelectionManager.h"

#include "command_helpers/ProjectTemplates.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "topology/PanelTopology.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr quint32 FixtureCount = 2200;
constexpr quint32 PanelCount = 2048;
constexpr FixTemplateKey panelKey{1, 1, 0x0ca1};

quint64 nodeOf(quint32 panel)
{
    return (0x001a2b000000ull | panel) << 16;
}

// The project: one template, 2,200 fixtures, 2,048 panels each cabled behind the previous one on
// its port (eight strings), the usage tracker and the panel topology.
struct LinkedProject
{
    LinkedProject()
        : database({{PANEL_ARRAY_ID, 0x80000000u, QStringLiteral("panel"), PanelCount},
                    {LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 999}})
    {
        Archive::ArrayChange<Panel> panels;
        {
            Archive::EditTransaction transaction(database.id());
            auto fixtureTemplate = std::make_shared<FixtureTemplate>();
            fixtureTemplate->key = panelKey;
            Archive::ObjectId templateId = 0;
            Archive::addObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId, Archive::ObjectPtr(fixtureTemplate),
                               database.id());
            auto tracker = std::make_shared<FixtureUsageTracker>();
            for (quint32 id = 0; id < FixtureCount; ++id) {
                auto fixture = std::make_shared<Fixture>(0);
                if (id < PanelCount) {
                    fixture->nodeAddress = nodeOf(id);
                    tracker->nodeFixtures[fixture->nodeAddress] = id;
                }
                Archive::ObjectId fixtureId = id;
                Archive::addObject(FIXTURE_ARRAY_ID, fixtureId, Archive::ObjectPtr(fixture), database.id());
            }
            for (quint32 id = 0; id < PanelCount; ++id) {
                auto panel = std::make_shared<Panel>(NodeAddress(nodeOf(id)), panelKey);
                panel->flags = 8;
                panel->interface = {qint32(id / 256), 0};
                panel->portAState = Panel::UpstreamPortBit;
                panel->portANeighbour = NodeAddress(0x7700000000000000ull + id);
                panel->portBNeighbour = NodeAddress(0x7700000000000000ull + id + 1);
                Archive::ObjectId panelId = id;
                Archive::addObject(PANEL_ARRAY_ID, panelId, Archive::ObjectPtr(panel), database.id());
                panels.added.push_back(panel);
            }
            Archive::ObjectId trackerId = fixtureUsageTrackerRef.objectId;
            Archive::addObject(USAGE_TRACKER_ARRAY_ID, trackerId, Archive::ObjectPtr(tracker), database.id());
            transaction.commit();
        }
        topology.setPlatformDefinition(std::make_shared<OrlenPlatformDefinition>());
        topology.applyPanelChanges(panels);
    }

    object_test::ProjectTestDatabase database;
    PanelTopology topology;
};

Bitvector allFixtures()
{
    Bitvector bits(FixtureCount);
    bits.Base::set();
    return bits;
}

void BM_SelectionReplaceAllFixtures(benchmark::State &state)
{
    LinkedProject project;
    PropertyWidgetList editors(nullptr);
    ZentavoSelectionManager selection(&editors, &project.topology);
    int emitted = 0;
    QObject::connect(&selection, &SelectionManager::selectionChanged, [&emitted] { ++emitted; });
    const Bitvector all = allFixtures();
    for (auto _ : state) {
        state.PauseTiming();
        selection.clearSelection(ZentavoSelectionManager::NoKind);
        emitted = 0;
        state.ResumeTiming();
        selection.selectFixtures(all, SelectionManager::Clear | SelectionManager::Select);
    }
    if (emitted != 1 || selection.selection(ZentavoSelectionManager::Panels).count() != PanelCount)
        state.SkipWithError("the replace did not select every panel with one signal");
}
BENCHMARK(BM_SelectionReplaceAllFixtures)->Unit(benchmark::kMicrosecond);

void BM_BitvectorReplace2200(benchmark::State &state)
{
    const Bitvector all = allFixtures();
    Bitvector selection(FixtureCount);
    for (auto _ : state) {
        selection.Base::reset();
        selection |= all;
        benchmark::DoNotOptimize(selection);
    }
}
BENCHMARK(BM_BitvectorReplace2200)->Unit(benchmark::kMicrosecond);

} // namespace
