// The chart layers of the colour-space targets as the database changes under them: the gamut
// triangles of 128 panel types with 16 gamuts each rebuilt after a template state change that
// keeps every gamut (the chart must not be told), and the output summary of 128 selected panel
// types recomputed on a preset change; each beside a 16 ms frame.

#include "property_models/OutputColourSpacePropertyModel.h"
#include "property_models/SpectrelGamutTrianglesLayerModel.h"

#include "appengine/selection/IdChangeSet.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureTemplateState.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/SpectrelPreset.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <benchmark/benchmark.h>

namespace {

// The literal 128 in ChartProject's array definition matches this count, so the two change
// together.
constexpr quint32 panelTypes = 128;
constexpr quint32 gamutsPerType = 16;

// Splits the id into its low and high byte, so different ids below 65536 give different keys: id 5
// gives (5, 0, 0x1C0) and id 300 would give (44, 1, 0x1C0).
FixTemplateKey keyOf(quint32 id)
{
    return FixTemplateKey(quint8(id), quint8(id >> 8), 0x1C0);
}

// 128 panel types in use, each with 16 distinct gamuts and an output target of its own.
struct ChartProject
{
    ChartProject()
        : project({{FIXTURE_TEMPLATE_STATE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture_template_state"), 128}})
    {
        auto preset = std::make_unique<Preset>();
        auto spectrel = std::make_unique<SpectrelPreset>();
        auto tracker = std::make_unique<FixtureUsageTracker>();
        for (quint32 id = 0; id < panelTypes; ++id) {
            auto fixtureTemplate = std::make_unique<FixtureTemplate>();
            // The template, its state and its output target are tied together by this key alone,
            // so all three take it from keyOf with the same id.
            fixtureTemplate->key = keyOf(id);
            project.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(fixtureTemplate), id);
            auto state = std::make_unique<FixtureTemplateState>(keyOf(id));
            state->setId(id);
            for (quint32 g = 0; g < gamutsPerType; ++g) {
                Chromaticities gamut;
                // The x step keeps the 16 gamuts of a type apart (0.600 to 0.615) and the y step
                // keeps the types apart (0.3000 to 0.3127), so no two of the 2,048 gamuts are
                // equal.
                gamut.setRed(QPointF(0.6 + 0.001 * g, 0.3 + 0.0001 * id));
                state->gamuts.insert(gamut);
            }
            // The tracker reads the state here because the next line moves it into the project and
            // leaves the pointer empty.
            tracker->setTemplateIndex(*state);
            project.add(FIXTURE_TEMPLATE_STATE_ARRAY_ID, std::move(state), id);
            Spectrel::OutputTargets targets;
            // Odd ids get one target and even ids the other, 64 types each, so the summary has to
            // deal with a selection whose types disagree.
            targets.setGamut(id % 2 ? Spectrel::RgbTargets::Rec709 : Spectrel::RgbTargets::DciP3);
            spectrel->setOutput(keyOf(id), targets);
            all.set(id);
        }
        // The preset goes into the project only after the loop has given every type its target.
        preset->setSpectrelPreset(spectrel);
        project.add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
        project.add(USAGE_TRACKER_ARRAY_ID, std::move(tracker), fixtureUsageTrackerRef.objectId);
        // Selecting comes last, when every object the selection refers to is in the project.
        selection.selectFixtureTemplates(all, SelectionManager::Select);
    }

    // Members are built in this order and destroyed in reverse, so the database exists before the
    // selection manager and outlives it.
    object_test::ProjectTestDatabase project;
    ZentavoSelectionManager selection{nullptr, nullptr};
    Bitvector all{panelTypes};
};

void BM_GamutTrianglesUnchanged(benchmark::State &state)
{
    ChartProject chart;
    SpectrelGamutTrianglesLayerModel model(nullptr, &chart.selection);
    int told = 0;
    QObject::connect(&model, &GamutTrianglesLayerModel::triangleCountChanged, [&told] { ++told; });
    IdChangeSet selected;
    // The selection was made before the model existed, so it is handed over by a direct call, as a
    // change from nothing to all types.
    selected.ids(ZentavoSelectionManager::FixtureTemplates) = chart.all;
    model.onSelectionChanged(IdChangeSet(), selected);
    // Drops the signals of the first fill, so that the counter holds only what the rebuilds in the
    // loop announce.
    told = 0;
    for (auto _ : state)
        model.onFixtureTemplateStatesChanged();
    state.counters["triangles"] = double(model.count());
    state.counters["toldPerRebuild"] = double(told) / double(state.iterations());
}
BENCHMARK(BM_GamutTrianglesUnchanged)->Unit(benchmark::kMicrosecond);

void BM_OutputSummaryOn128Types(benchmark::State &state)
{
    ChartProject chart;
    OutputColourSpacePropertyModel model(nullptr, &chart.selection);
    IdChangeSet selected;
    selected.ids(ZentavoSelectionManager::FixtureTemplates) = chart.all;
    model.selectionChanged(IdChangeSet(), selected);
    // The preset itself stays as it was: each turn recomputes the summary from the same 128
    // targets.
    for (auto _ : state)
        model.currentPresetChanged();
    state.counters["types"] = double(model.templates().size());
}
BENCHMARK(BM_OutputSummaryOn128Types)->Unit(benchmark::kMicrosecond);

} // namespace
