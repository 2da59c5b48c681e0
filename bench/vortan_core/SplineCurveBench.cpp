// Evaluation of a cubic spline curve, as the colour curve corrector runs every channel through its
// curves: a 1024-entry table from a curve of a few control points, with the cache warm.
#include "vortan_core/CubicSplineCurve.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void splineTable(benchmark::State &state)
{
    std::vector<SplinePoint> points;
    for (int i = 0; i < state.range(0); ++i) {
        const double x = double(i) / double(state.range(0) - 1);
        points.push_back({x, x * x});
    }
    const CubicSplineCurve curve(points);
    std::vector<double> table(1024);
    for (auto _ : state) {
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = curve.valueAt(double(i) / 1023.0);
        benchmark::DoNotOptimize(table.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(table.size()));
}

BENCHMARK(splineTable)->Arg(5)->Arg(17)->Arg(256);

} // namespace

BENCHMARK_MAIN();
