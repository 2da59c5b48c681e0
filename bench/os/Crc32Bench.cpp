// Throughput of the CRC-32 variants over a 1 MiB buffer.
#include "os/util/Crc32.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

template<uint32_t (*Update)(const void *, uint32_t, uint32_t)> void crc32Throughput(benchmark::State &state)
{
    std::vector<uint8_t> data(1 << 20);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 31u);
    for (auto _ : state)
        benchmark::DoNotOptimize(Update(data.data(), uint32_t(data.size()), 0));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

BENCHMARK_TEMPLATE(crc32Throughput, crc32Update);
BENCHMARK_TEMPLATE(crc32Throughput, crc32UpdateReflected);

} // namespace

BENCHMARK_MAIN();
