// Calls per second of the spectral-light mixing: both stages from the panel inputs over a grid of
// colours, and each stage alone. Most colours print the first stage's saturation warning on every
// call, as the panels' model does; standard output goes to /dev/null while the loops run.
#include "fixed_point/FourChannelMix.h"
#include "fixed_point/FourChannelSplit.h"
#include "fixed_point/SpectralLightMix.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

class QuietStdout
{
public:
    QuietStdout()
    {
        std::fflush(stdout);
        saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }

private:
    int saved = -1;
};

// Display levels 0, 64, ... 255 per channel (divided by 128), on a panel with a lime fourth emitter.
std::vector<SpectralLightInputs> colourGrid(double boost)
{
    std::vector<SpectralLightInputs> grid;
    for (int r = 0; r < 5; ++r) {
        for (int g = 0; g < 5; ++g) {
            for (int b = 0; b < 5; ++b) {
                SpectralLightInputs inputs;
                inputs.colour = {std::min(255, 64 * r) / 128.0, std::min(255, 64 * g) / 128.0,
                                 std::min(255, 64 * b) / 128.0};
                inputs.gains = {0.35, 0.9, 0.05};
                inputs.liftCoefficients = {0.25, 0.65, 0.1};
                inputs.luminanceWeights = {0.25, 0.62, 0.08, 0.55};
                inputs.spectralPreferencePercent = 75;
                inputs.spectralBoost = boost;
                grid.push_back(inputs);
            }
        }
    }
    return grid;
}

void twoStageMix(benchmark::State &state)
{
    const std::vector<SpectralLightInputs> grid = colourGrid(double(state.range(0)));
    QuietStdout quiet;
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(spectralLightDrives(grid[next]));
        next = next + 1 == grid.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// One colour (red 1, green 0.5, blue 0.25) on the same panel, in the operand formats.
struct StageOperands
{
    FourChannels A, B, C, D, E;
    FixedPoint K = FixedPoint::uq(4, 12, 4.0);
    FixedPoint P = FixedPoint::uq(0, 16, 0.75);

    StageOperands()
    {
        const double colour[4] = {1.0, 0.5, 0.25, 0};
        const double gains[4] = {0.35, 0.9, 0.05, 0};
        const double lift[4] = {0.25, 0.65, 0.1, 0};
        const double weights[4] = {0.25, 0.62, 0.08, 0.55};
        for (int i = 0; i < 4; ++i) {
            A[i] = FixedPoint::sq(3, 23, colour[i]);
            B[i] = FixedPoint::sq(3, 23, gains[i]);
            C[i] = FixedPoint::uq(0, 27, lift[i]);
            D[i] = FixedPoint::uq(0, 27, weights[i]);
            E[i] = FixedPoint::uq(7, 27, colour[i]);
        }
    }
};

void firstStage(benchmark::State &state)
{
    const StageOperands o;
    QuietStdout quiet;
    for (auto _ : state)
        benchmark::DoNotOptimize(splitToFourChannels(true, o.A, o.B, o.C, o.D));
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void secondStage(benchmark::State &state)
{
    const StageOperands o;
    QuietStdout quiet;
    for (auto _ : state)
        benchmark::DoNotOptimize(mixFourChannels(true, o.E, o.B, o.K, o.P));
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// Boost 1 limits the brighter colours first; boost 4 leaves them.
BENCHMARK(twoStageMix)->Arg(1)->Arg(4);
BENCHMARK(firstStage);
BENCHMARK(secondStage);

} // namespace

BENCHMARK_MAIN();
