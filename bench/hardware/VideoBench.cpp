// The SDI receivers' microcode load at start (1,934 entries to each of two chips, one read and
// one write of a chip word each) on the simulated board: its cost is the register requests it
// makes, to be read beside FpgaHandlesBench's single request through the handle and on the bare
// node. And one scaler coefficient set (16 phases x 12 taps), which runs inside the engine's 40 ms
// tick when an input is applied, beside the 192 single-precision sines it is built around.

#include "hardware/SdiRx.h"
#include "hardware/SdiRxMicrocode.h"
#include "hardware/VideoScaler.h"
#include "hardware/tests/SimulatedFpga.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cmath>
#include <fstream>

namespace {

using VideoBenchBoard = HardwareTest::SimulatedBoard;

void sdiMicrocodeLoad(benchmark::State &state)
{
    VideoBenchBoard bench;
    bench.board.log().setCapacity(16); // the log is the test's tool, not the load's cost
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/sdi_rx.mcode";
    std::vector<uint16_t> words(Nerin::SdiRxMicrocode::WordCount);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = uint16_t(i * 0x9E37);
    const std::vector<uint8_t> file = Nerin::SdiRxMicrocode::encode(words);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(file.data()), long(file.size()));
    for (auto _ : state) {
        Nerin::SdiRx rx(path);
        if (!rx.open(0, Nerin::SdiRx::Offset, Nerin::SdiRx::Bytes) || !rx.isLoaded()) {
            state.SkipWithError("microcode not loaded");
            return;
        }
    }
    state.counters["chip words"] = benchmark::Counter(double(2 * Nerin::SdiRxMicrocode::LoadEntries + 1),
                                                      benchmark::Counter::kIsIterationInvariant);
}

void scalerCoefficientSet(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Nerin::lanczosCoefficients(2, 12));
}

void singlePrecisionSines(benchmark::State &state)
{
    float sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < 192; ++i) {
            float x = 0.01f * float(i);
            benchmark::DoNotOptimize(x);
            sum += std::sin(x);
        }
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(sdiMicrocodeLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(scalerCoefficientSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(singlePrecisionSines)->Unit(benchmark::kMicrosecond);
