// The fixture library on a unit with 20 installed packs of 300 panel types each (6,000 template
// files; the packs pair up, so every key has two sources and one winner): a whole library load
// (scan, manifests, registration, the winning template of 3,000 keys read with the processing
// unit's scope), and one preference change end to end (the bracket visits all 6,000 sources,
// re-reads the one key whose winner changed and writes the preference file). In the same run the
// anchor reads the same 6,000 template files with the template reader alone. The pack manager's
// flush is a no-op here, so the figures leave out the machine's disk sync.
#include "LibraryBenchPacks.h"

#include "vortan_core/ProgressReporter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace library_bench {

void readTemplateFiles(benchmark::State &state)
{
    const InstalledPacks &packs = installed();
    for (auto _ : state) {
        for (const QString &path : packs.templateFiles) {
            QFile file(path);
            FixtureTemplate t;
            FixtureTemplateStreamer streamer(FixtureTemplateStreamer::CurrentStreamVersion,
                                             Parameter::Scope::Processor);
            if (!file.open(QIODevice::ReadOnly) || !streamer.load(&file, t).first) {
                state.SkipWithError("a template file did not read");
                return;
            }
            benchmark::DoNotOptimize(t);
        }
    }
    state.counters["templates"] = double(packs.templateFiles.size());
}

void loadLibrary(benchmark::State &state)
{
    const InstalledPacks &packs = installed();
    for (auto _ : state) {
        std::unique_ptr<DiskFixtureLibrary> library = packs.library();
        ProgressReporter silent;
        library->loadLibrary(silent, nullptr);
        if (library->packOrder().size() != size_t(PackCount) || !library->findFixtureTemplate(benchKey(0, 1))) {
            state.SkipWithError("the library did not load every pack");
            return;
        }
        state.counters["keys"] = double(library->fixtureCache().size());
    }
}

void changePreference(benchmark::State &state)
{
    const InstalledPacks &packs = installed();
    std::unique_ptr<DiskFixtureLibrary> library = packs.library();
    ProgressReporter silent;
    library->loadLibrary(silent, nullptr);
    const FixTemplateKey key = benchKey(3, 7);
    const FixturePack::Id choices[] = {packs.packs[3].id, packs.packs[13].id};
    int turn = 0;
    for (auto _ : state) {
        const FixturePack::Id &preferred = choices[turn++ % 2];
        library->setPackPreference({key}, preferred, silent);
        if (!library->isCachedFrom(key, preferred)) {
            state.SkipWithError("the preferred pack did not win");
            return;
        }
    }
}

BENCHMARK(readTemplateFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(loadLibrary)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(changePreference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

} // namespace library_bench
