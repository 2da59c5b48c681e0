// One-call compression of a stored frame image (1920 x 1080, four bytes a pixel), as the frame
// store does it: a smooth picture and a noisy one, compressed at the default level and inflated.
#include "vortan_core/Compression.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int FrameBytes = 1920 * 1080 * 4;

std::vector<uint8_t> frame(bool noisy)
{
    std::vector<uint8_t> data(FrameBytes);
    std::mt19937 rng(5);
    for (int i = 0; i < FrameBytes; ++i)
        data[size_t(i)] = noisy ? uint8_t(rng()) : uint8_t((i / 4) % 1920 * (i % 4 + 1) / 8);
    return data;
}

void compressFrame(benchmark::State &state)
{
    const std::vector<uint8_t> data = frame(state.range(0) != 0);
    std::vector<uint8_t> out(size_t(compressedSizeBound(FrameBytes)));
    int written = 0;
    for (auto _ : state) {
        written = compressBuffer(data.data(), FrameBytes, out.data(), uint32_t(out.size()), -1);
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * FrameBytes);
    state.counters["ratio"] = double(written) / FrameBytes;
}

void uncompressFrame(benchmark::State &state)
{
    const std::vector<uint8_t> data = frame(state.range(0) != 0);
    std::vector<uint8_t> stream(size_t(compressedSizeBound(FrameBytes)));
    const int n = compressBuffer(data.data(), FrameBytes, stream.data(), uint32_t(stream.size()), -1);
    std::vector<uint8_t> out(FrameBytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(uncompressBuffer(stream.data(), uint32_t(n), out.data(), FrameBytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * FrameBytes);
}

BENCHMARK(compressFrame)->Arg(0)->Arg(1)->ArgName("noisy")->Unit(benchmark::kMillisecond);
BENCHMARK(uncompressFrame)->Arg(0)->Arg(1)->ArgName("noisy")->Unit(benchmark::kMillisecond);

} // namespace
