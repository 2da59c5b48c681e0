// The rewrite of the unit's fixture library record in the session archive after one change of a
// library of 200 packs and 2,000 panel types (every key from one pack, so 2,000 cached templates),
// beside the library's own change bracket for that change (the sources visited, the cache brought
// up to date, the preference file written) in the same run; goal: below the bracket. The change
// sets or clears one key's preference. Replication is not running, so the commit stays local.
#include "../fixture_library/LibraryBenchPacks.h"

#include "appengine/fixture_service/ServerFixtureLibrary.h"
#include "session_archive/SessionArchive.h"

#include "vortan_core/ProgressReporter.h"

#include <benchmark/benchmark.h>

namespace {

const library_bench::PackSetShape Shape{200, 10, false};

const library_bench::InstalledPacks &installed()
{
    static const library_bench::InstalledPacks packs(Shape);
    return packs;
}

// Sets the key's preference on odd turns and clears it on even ones.
void changeOnce(DiskFixtureLibrary &library, int turn)
{
    const library_bench::InstalledPacks &packs = installed();
    const FixTemplateKey key = library_bench::benchKey(7, 3, Shape);
    ProgressReporter silent;
    if (turn % 2)
        library.setPackPreference({key}, packs.packs[7].id, silent);
    else
        library.clearPackPreference({key}, silent);
}

void BM_LibraryChangeBracketAnchor(benchmark::State &state)
{
    std::unique_ptr<DiskFixtureLibrary> library = installed().library();
    ProgressReporter silent;
    library->loadLibrary(silent, nullptr);
    if (library->fixtureCache().size() < size_t(Shape.packCount * Shape.templatesPerPack)) {
        state.SkipWithError("the library did not load every panel type");
        return;
    }
    int turn = 0;
    for (auto _ : state)
        changeOnce(*library, ++turn);
    state.counters["templates"] = double(library->fixtureCache().size());
}
BENCHMARK(BM_LibraryChangeBracketAnchor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

void BM_UpdateSessionArchiveAfterOneChange(benchmark::State &state)
{
    SessionArchive archive;
    const library_bench::InstalledPacks &packs = installed();
    ServerFixtureLibrary library(
        std::make_unique<DatabaseWrapper::ArchiveInterface::WriteAccessor<SessionFixtureLibraryData>>(),
        packs.workingFolder(), packs.builtinFolder(), 2, [] {});
    ProgressReporter silent;
    library.loadLibrary(silent, nullptr);
    int turn = 0;
    for (auto _ : state) {
        // The change publishes the record itself; only the rewrite after it is timed.
        state.PauseTiming();
        changeOnce(library, ++turn);
        state.ResumeTiming();
        library.updateSessionArchive();
    }
    const Archive::ConstObjectPtr record = Archive::getObject(
        SessionArchive::Detail::fixtureLibraryArray, library.sessionObjectId(), SessionArchive::Detail::databaseId);
    const auto *published = record.as<SessionFixtureLibraryData>();
    if (!published || published->templateCache.size() != library.fixtureCache().size())
        state.SkipWithError("the record does not hold the library's templates");
    else
        state.counters["templates"] = double(published->templateCache.size());
    Archive::setCurrentDatabaseId(Archive::INVALID_ID);
}
BENCHMARK(BM_UpdateSessionArchiveAfterOneChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

} // namespace
