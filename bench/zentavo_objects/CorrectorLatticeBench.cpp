// One update of the video hardware's colour table: the corrector list of a colour preset with all
// four stages enabled (replacement, fourteen-way correction, curves and a 33-point 3D table) is
// built and the 17³ lattice sampled through it, as the panel processor does on the 40 ms engine
// thread.
#include "zentavo_objects/ColourLut3dData.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/CorrectorLattice.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

ColourPreset allStagesPreset()
{
    ColourPreset preset;
    preset.replace.enabled = true;
    preset.replace.source = QColor(200, 40, 40);
    preset.replace.target = QColor(40, 40, 200);
    preset.replace.method = 1;
    preset.replace.applyToSaturation = true;
    preset.correction.enabled = true;
    for (size_t i = 0; i < preset.correction.colours.size(); ++i)
        preset.correction.colours[i] = {qint16(i * 10), qint16(-100), qint16(50)};
    preset.curves.enabled = true;
    preset.curves.setControlPoints(ColourCurves::Curve::Master, {{0.0, 0.0}, {0.3, 0.25}, {0.7, 0.8}, {1.0, 1.0}});
    preset.curves.setControlPoints(ColourCurves::Curve::Red, {{0.0, 0.05}, {0.5, 0.55}, {1.0, 0.95}});
    preset.lut.enabled = true;
    preset.lut.strength = 800;
    return preset;
}

void correctorLattice(benchmark::State &state)
{
    ZentavoObjects::registerTypes();
    Archive::DatabaseSettings settings;
    settings.name = QStringLiteral("bench");
    settings.streamVersion = ProjectStreamVersion;
    const Archive::DatabaseId db =
        Archive::createDatabase(settings,
                                {{ColourLutData::TableArrayId, 0x80000000u, QStringLiteral("colour_lut_data"), 1},
                                 {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
    Archive::setCurrentDatabaseId(db);
    {
        const uint32_t n = 33;
        auto table = std::make_unique<ColourLut3dData>();
        table->resize(n);
        for (uint32_t r = 0; r < n; ++r)
            for (uint32_t g = 0; g < n; ++g)
                for (uint32_t b = 0; b < n; ++b)
                    table->at(r, g, b) = {std::pow(float(r) / (n - 1), 1.2f), float(g) / (n - 1),
                                          std::sqrt(float(b) / (n - 1))};
        Archive::EditTransaction transaction(db);
        Archive::ObjectId id = ColourLutData::TableObjectId;
        Archive::addObject(ColourLutData::TableArrayId, id, Archive::ObjectPtr(std::move(table)), db);
        transaction.commit();
    }
    const ColourPreset preset = allStagesPreset();
    for (auto _ : state) {
        ColourCorrectorList list;
        preset.buildColourCorrectors(list);
        std::vector<Rgbf> lattice = sampleCorrectorLattice(list);
        benchmark::DoNotOptimize(lattice.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * CorrectorLatticeSize * CorrectorLatticeSize *
                            CorrectorLatticeSize);
    Archive::destroyDatabase(db);
}

BENCHMARK(correctorLattice)->Unit(benchmark::kMicrosecond);

} // namespace

// The one main of the library's benchmark program (CubeLutReaderBench.cpp has none).
BENCHMARK_MAIN();
