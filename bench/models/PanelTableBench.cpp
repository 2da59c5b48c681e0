// The panel table under a firmware transfer and the parameter table on a large selection:
// - one PanelProgress change that moves every one of 2,048 rows on, through the filter with its
//   dynamic sort on the Status column, beside a 16 ms frame (the progress period is 100 ms);
// - a forced rebuild of the parameter table for 2,048 selected panels of one type with 100
//   parameters each, beside 100 ms of interface response.

#include "models/PanelFilterModel.h"
#include "models/PanelModel.h"
#include "models/ParameterModel.h"

#include "models/tests/PanelProjectTesting.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "topology/PanelTopology.h"

#include <benchmark/benchmark.h>

namespace {

using models_testing::PanelProject;

constexpr quint32 PanelCount = 2048;

std::vector<Panel> panels(bool withParameters)
{
    std::vector<Panel> all;
    for (quint32 id = 0; id < PanelCount; ++id) {
        Panel panel = PanelProject::panel(id, id % 4);
        if (withParameters)
            for (quint16 p = 0; p < 100; ++p)
                panel.parameters[PID(quint16(500 + p), 0)] = {3, QByteArray(1, char(0)) + char(id % 7)};
        all.push_back(panel);
    }
    return all;
}

void panelProgressChange(benchmark::State &state)
{
    PanelProject project;
    project.commit(panels(false));
    PanelTopology topology;
    ItemModels::PanelModelSources sources;
    sources.definition = std::make_shared<CaskoPlatformDefinition>();
    ItemModels::PanelModel model(sources, &topology);
    model.load();
    ItemModels::PanelFilterModel filter(&model);
    filter.sort(ItemModels::PanelModel::StatusColumn);
    // Two progress objects that differ for every panel, handed in turn.
    std::shared_ptr<PanelProgress> steps[2] = {std::make_shared<PanelProgress>(), std::make_shared<PanelProgress>()};
    for (quint32 id = 0; id < PanelCount; ++id) {
        steps[0]->values[id] = quint16(id % 2 ? 30 : 0x1005);
        steps[1]->values[id] = quint16(id % 2 ? 0x1005 : 60);
    }
    size_t turn = 0;
    for (auto _ : state) {
        const auto &next = steps[turn % 2];
        const auto &previous = steps[(turn + 1) % 2];
        model.onPanelProgressChanged(
            Archive::ObjectChangeSignal(project.databaseId, MISC_STATE_ARRAY_ID, panelProgressRef.objectId,
                                        Archive::ConstObjectPtr(std::shared_ptr<const Archive::ObjectBase>(next)),
                                        Archive::ConstObjectPtr(std::shared_ptr<const Archive::ObjectBase>(previous))));
        ++turn;
    }
    if (filter.rowCount() != int(PanelCount))
        state.SkipWithError("wrong row count");
    state.counters["rows"] = double(filter.rowCount());
}
BENCHMARK(panelProgressChange)->Unit(benchmark::kMillisecond)->UseRealTime();

void parameterModelReset(benchmark::State &state)
{
    PanelProject project;
    FixtureTemplate &tile = project.templates[models_testing::tileKey];
    tile.parameters.clear();
    for (quint16 p = 0; p < 100; ++p)
        tile.addParameter(models_testing::parameter(quint16(500 + p), 0, 2, Parameter::Type::UnsignedInt,
                                                    Parameter::Unit::CentiPercent, Parameter::Access::ReadWrite),
                          false);
    project.commit(panels(true));
    PanelTopology topology;
    ZentavoSelectionManager *selection = ZentavoSelectionManager::createInstance(nullptr, &topology);
    Bitvector all(PanelCount);
    for (quint32 id = 0; id < PanelCount; ++id)
        all.set(id);
    selection->selectPanels(all, SelectionManager::Select);
    ItemModels::ParameterModel model;
    model.refresh();
    for (auto _ : state)
        model.retranslate();
    if (model.rowCount() != 100)
        state.SkipWithError("wrong row count");
    state.counters["rows"] = double(model.rowCount());
    ZentavoSelectionManager::destroyInstance();
}
BENCHMARK(parameterModelReset)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
