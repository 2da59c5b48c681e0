// One panel-processor update of the colorimetry of 128 fixture types, as the engine runs it every
// 40 ms tick: each object is handed the input and output chromaticities, the match-input flag,
// the blend, its gamuts, the HDR status and the luminance settings, and asked for its 64-byte
// record. With unchanged values every setter returns at once (goal: the 128 objects well below
// 50 us); after a change of the input chromaticities every record is recomputed (goal: below
// 2 ms). The anchor in the same run copies the 128 finished records, the least an update can do.
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/OutputColorimetry.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int FixtureTypes = 128;

Chromaticities gamutOf(QPointF red, QPointF green, QPointF blue, double luminance)
{
    Chromaticities gamut;
    gamut.setRed(red);
    gamut.setGreen(green);
    gamut.setBlue(blue);
    gamut.setLuminance(luminance);
    return gamut;
}

struct UpdateInputs
{
    Chromaticities input[2] = {Chromaticities(), gamutOf({0.68, 0.32}, {0.265, 0.69}, {0.15, 0.06}, 1000.0)};
    Chromaticities output = gamutOf({0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, 1000.0);
    std::vector<GamutSet> gamuts;
    HdrStatus hdr;
    PqLuminanceSettings pq;
    std::vector<OutputColorimetry> objects;

    UpdateInputs()
    {
        hdr.format = 2;
        hdr.maxContentLightLevel = 1200;
        for (int i = 0; i < FixtureTypes; ++i) {
            FixtureTemplate fixtureTemplate;
            fixtureTemplate.key = FixTemplateKey(quint8(i), 1, 0x032c);
            fixtureTemplate.luminance = 1500;
            objects.emplace_back(fixtureTemplate);
            gamuts.push_back({gamutOf({0.69, 0.30}, {0.17, 0.72}, {0.135, 0.05}, 1400.0 + i),
                              gamutOf({0.70, 0.29}, {0.16, 0.73}, {0.14, 0.045}, 1300.0 + i)});
        }
    }

    // Returns a byte of the records so that nothing is optimised away.
    quint8 update(int inputChoice, std::vector<quint8> &records)
    {
        for (int i = 0; i < FixtureTypes; ++i) {
            OutputColorimetry &colorimetry = objects[size_t(i)];
            colorimetry.setInputChromaticities(input[inputChoice]);
            colorimetry.setOutputChromaticities(output);
            colorimetry.setMatchInput(false);
            colorimetry.setBlendPercent(20);
            colorimetry.setGamuts(gamuts[size_t(i)]);
            colorimetry.setHdrStatus(hdr);
            colorimetry.setPqSettings(pq);
            benchmark::DoNotOptimize(colorimetry.achievableLuminance());
            colorimetry.hardwareRecord(records.data() + OutputColorimetry::RecordBytes * i);
        }
        return records[63];
    }
};

void colorimetryUpdateUnchanged(benchmark::State &state)
{
    UpdateInputs inputs;
    std::vector<quint8> records(OutputColorimetry::RecordBytes * FixtureTypes);
    inputs.update(0, records);
    for (auto _ : state)
        benchmark::DoNotOptimize(inputs.update(0, records));
    state.SetItemsProcessed(int64_t(state.iterations()) * FixtureTypes);
}

void colorimetryUpdateAfterInputChange(benchmark::State &state)
{
    UpdateInputs inputs;
    std::vector<quint8> records(OutputColorimetry::RecordBytes * FixtureTypes);
    int choice = 0;
    for (auto _ : state) {
        choice ^= 1;
        benchmark::DoNotOptimize(inputs.update(choice, records));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * FixtureTypes);
}

// The anchor: the 128 finished records copied out.
void colorimetryRecordCopyAnchor(benchmark::State &state)
{
    UpdateInputs inputs;
    std::vector<quint8> records(OutputColorimetry::RecordBytes * FixtureTypes);
    inputs.update(0, records);
    std::vector<quint8> sent(records.size());
    for (auto _ : state) {
        std::memcpy(sent.data(), records.data(), records.size());
        benchmark::DoNotOptimize(sent.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * FixtureTypes);
}

BENCHMARK(colorimetryUpdateUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(colorimetryUpdateAfterInputChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(colorimetryRecordCopyAnchor)->Unit(benchmark::kMicrosecond);

} // namespace
