// One update of the video hardware's colour table: the corrector list of a colour preset with all
// four stages enabled (replacement, fourteen-way correction, curves and a 33-point 3D table) is
// built and the 17³ lattice sampled through it, as the panel processor does on the 40 ms engine
// thread; beside OpenColorIO applying a comparable four-stage chain (a saturation matrix, a CDL,
// a 4096-entry 1D curve and a 33-point 3D table, tetrahedral) to the same 4,913 points, its CPU
// processor built once outside the timing and not optimised (each stage applied as given, as
// ours are).
#include "zentavo_objects/ColourLut3dData.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/CorrectorLattice.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <benchmark/benchmark.h>

#ifdef CORVANE_HAVE_OPENCOLORIO
#include <OpenColorIO/OpenColorIO.h>
namespace OCIO = OCIO_NAMESPACE;
#endif

#include <cmath>
#include <vector>

namespace {

// Two benchmarks send the 17³ lattice through a four-stage colour chain and report each point as
// one item, so their rates can be compared directly. The first stores a 33-point table in a
// temporary current database, makes the preset once, and times turning it into a corrector list
// and sampling that list. The second needs no database: it assembles its stages as one transform
// group, derives a processor from it, and times filling a point array and processing it in place.
// It is built only where CORVANE_HAVE_OPENCOLORIO is defined.
ColourPreset allStagesPreset()
{
    ColourPreset preset;
    preset.replace.enabled = true;
    preset.replace.source = QColor(200, 40, 40);
    preset.replace.target = QColor(40, 40, 200);
    preset.replace.method = 1;
    preset.replace.applyToSaturation = true;
    preset.correction.enabled = true;
    // The first component rises by 10 per entry (0, 10, 20 and so on) while the other two stay
    // fixed, so no two entries are alike.
    for (size_t i = 0; i < preset.correction.colours.size(); ++i)
        preset.correction.colours[i] = {qint16(i * 10), qint16(-100), qint16(50)};
    preset.curves.enabled = true;
    preset.curves.setControlPoints(ColourCurves::Curve::Master, {{0.0, 0.0}, {0.3, 0.25}, {0.7, 0.8}, {1.0, 1.0}});
    // Red starts at 0.05 and ends at 0.95, so unlike the master curve it moves both ends of the
    // range.
    preset.curves.setControlPoints(ColourCurves::Curve::Red, {{0.0, 0.05}, {0.5, 0.55}, {1.0, 0.95}});
    // No table is named here; correctorLattice stores one under ColourLutData::TableObjectId
    // before the preset is used.
    preset.lut.enabled = true;
    preset.lut.strength = 800;
    return preset;
}

void correctorLattice(benchmark::State &state)
{
    // The benchmark library may call this function several times while it settles on an iteration
    // count, so all of this setup can run more than once in a process.
    ZentavoObjects::registerTypes();
    Archive::DatabaseSettings settings;
    settings.name = QStringLiteral("bench");
    settings.streamVersion = ProjectStreamVersion;
    const Archive::DatabaseId db =
        Archive::createDatabase(settings,
                                {{ColourLutData::TableArrayId, 0x80000000u, QStringLiteral("colour_lut_data"), 1},
                                 {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
    // buildColourCorrectors is given no database id, whereas the transaction and addObject below
    // name db themselves.
    Archive::setCurrentDatabaseId(db);
    {
        const uint32_t n = 33;
        auto table = std::make_unique<ColourLut3dData>();
        table->resize(n);
        // Each channel depends on its own index alone, and 0 and 1 map to themselves. At index 16
        // of 32 the input is 0.5, which gives about 0.435 in red, 0.5 in green and 0.707 in blue.
        for (uint32_t r = 0; r < n; ++r)
            for (uint32_t g = 0; g < n; ++g)
                for (uint32_t b = 0; b < n; ++b)
                    table->at(r, g, b) = {std::pow(float(r) / (n - 1), 1.2f), float(g) / (n - 1),
                                          std::sqrt(float(b) / (n - 1))};
        Archive::EditTransaction transaction(db);
        Archive::ObjectId id = ColourLutData::TableObjectId;
        // The move gives the table away, so it must not be used after this call.
        Archive::addObject(ColourLutData::TableArrayId, id, Archive::ObjectPtr(std::move(table)), db);
        transaction.commit();
    }
    const ColourPreset preset = allStagesPreset();
    for (auto _ : state) {
        // A new list for each pass keeps the correctors of the previous one out. Creating and
        // releasing the list and the lattice is part of the measured time.
        ColourCorrectorList list;
        preset.buildColourCorrectors(list);
        std::vector<Rgbf> lattice = sampleCorrectorLattice(list);
        benchmark::DoNotOptimize(lattice.data());
    }
    // The cast comes first so that the product is formed in 64 bits: at 4,913 points a pass, a
    // million passes already exceed a 32-bit int.
    state.SetItemsProcessed(int64_t(state.iterations()) * CorrectorLatticeSize * CorrectorLatticeSize *
                            CorrectorLatticeSize);
    Archive::destroyDatabase(db);
}

BENCHMARK(correctorLattice)->Unit(benchmark::kMicrosecond);

#ifdef CORVANE_HAVE_OPENCOLORIO
// The stages act in the order in which they are appended: matrix, CDL, curve, 3D table.
void BM_OpenColorIoLattice(benchmark::State &state)
{
    OCIO::GroupTransformRcPtr group = OCIO::GroupTransform::Create();
    OCIO::MatrixTransformRcPtr saturation = OCIO::MatrixTransform::Create();
    const double keep = 0.8;
    // Each row sums to 0.8 + 3 × 0.0667 = 1, so greys pass unchanged, while pure red becomes about
    // (0.867, 0.067, 0.067). The fourth row and column leave alpha alone.
    const double spread = (1.0 - keep) / 3.0;
    const double matrix[16] = {keep + spread,
                               spread,
                               spread,
                               0,
                               spread,
                               keep + spread,
                               spread,
                               0,
                               spread,
                               spread,
                               keep + spread,
                               0,
                               0,
                               0,
                               0,
                               1};
    saturation->setMatrix(matrix);
    group->appendTransform(saturation);
    OCIO::CDLTransformRcPtr cdl = OCIO::CDLTransform::Create();
    // A CDL computes (in × slope + offset) to the power, then applies the saturation. Green at 0.5
    // gives 0.455, then about 0.42 before saturation.
    const double slope[3] = {1.1, 0.95, 1.0};
    const double offset[3] = {0.01, -0.02, 0.0};
    const double power[3] = {1.0, 1.1, 0.9};
    cdl->setSlope(slope);
    cdl->setOffset(offset);
    cdl->setPower(power);
    cdl->setSat(0.9);
    group->appendTransform(cdl);
    constexpr unsigned long CurveLength = 4096;
    OCIO::Lut1DTransformRcPtr curve = OCIO::Lut1DTransform::Create();
    // The length has to be set before the entries are written, since setValue addresses them by
    // index.
    curve->setLength(CurveLength);
    for (unsigned long i = 0; i < CurveLength; ++i) {
        const float x = float(i) / float(CurveLength - 1);
        curve->setValue(i, std::pow(x, 0.9f), x, std::sqrt(x));
    }
    group->appendTransform(curve);
    constexpr unsigned long GridSize = 33;
    OCIO::Lut3DTransformRcPtr table = OCIO::Lut3DTransform::Create(GridSize);
    // The same formula as the table in correctorLattice, so both chains end in the same 3D table.
    for (unsigned long r = 0; r < GridSize; ++r)
        for (unsigned long g = 0; g < GridSize; ++g)
            for (unsigned long b = 0; b < GridSize; ++b)
                table->setValue(r, g, b, std::pow(float(r) / (GridSize - 1), 1.2f), float(g) / (GridSize - 1),
                                std::sqrt(float(b) / (GridSize - 1)));
    table->setInterpolation(OCIO::INTERP_TETRAHEDRAL);
    group->appendTransform(table);
    // A raw configuration is enough because the group names no colour space.
    OCIO::ConstConfigRcPtr config = OCIO::Config::CreateRaw();
    OCIO::ConstCPUProcessorRcPtr processor =
        config->getProcessor(group)->getOptimizedCPUProcessor(OCIO::OPTIMIZATION_NONE);
    constexpr int Points = CorrectorLatticeSize * CorrectorLatticeSize * CorrectorLatticeSize;
    // The step is 1/16 = 0.0625, exact in binary, so the last index gives exactly 1.0.
    constexpr float Step = 1.0f / float(CorrectorLatticeSize - 1);
    std::vector<float> lattice(size_t(Points) * 3);
    for (auto _ : state) {
        // The processor overwrites the array, so the points are written anew in each pass;
        // otherwise a pass would start from the previous result. This filling is timed too.
        size_t at = 0;
        for (int r = 0; r < CorrectorLatticeSize; ++r)
            for (int g = 0; g < CorrectorLatticeSize; ++g)
                for (int b = 0; b < CorrectorLatticeSize; ++b) {
                    lattice[at++] = r * Step;
                    lattice[at++] = g * Step;
                    lattice[at++] = b * Step;
                }
        // The description only refers to the array, as one row of 4,913 RGB pixels, so the results
        // land in lattice itself.
        OCIO::PackedImageDesc image(lattice.data(), Points, 1, 3);
        processor->apply(image);
        benchmark::DoNotOptimize(lattice.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Points);
}
BENCHMARK(BM_OpenColorIoLattice)->Unit(benchmark::kMicrosecond);
#endif

} // namespace

// The one main of the library's benchmark program (CubeLutReaderBench.cpp has none).
BENCHMARK_MAIN();
