// Resolution of request paths in the endpoint path tree: a leaf with a bound key and the empty
// path (the whole tree), each from the request text, beside a plain std::map lookup of a path text
// among the 387 endpoint paths in the same run. Goal: a leaf under 5 us.

#include "remote_api/controller/EndPointRegistry.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

void resolveText(benchmark::State &state, const QString &text, size_t expectedNodes)
{
    RemoteApi::initialiseRegistry();
    for (auto _ : state) {
        const RemoteApi::PathMatch match =
            RemoteApi::resolvePath(RemoteApi::registry(), RemoteApi::splitPath(text, QLatin1Char('/')), true, nullptr);
        benchmark::DoNotOptimize(match.nodes.data());
        if (match.nodes.size() != expectedNodes) {
            state.SkipWithError("unexpected match");
            break;
        }
    }
}

void BM_ResolveLeafPath(benchmark::State &state)
{
    resolveText(state, QStringLiteral("groups/items/3/brightness"), 1);
}
BENCHMARK(BM_ResolveLeafPath);

void BM_ResolveWholeTree(benchmark::State &state)
{
    resolveText(state, QString(), 557);
}
BENCHMARK(BM_ResolveWholeTree);

void BM_MapLookupOfPath(benchmark::State &state)
{
    std::map<QString, RemoteApi::EndPointId> paths;
    for (const auto &entry : RemoteApi::endPointPaths())
        paths.emplace(entry.first, entry.second);
    const QString text = QStringLiteral("groups/items/{number}/brightness");
    for (auto _ : state) {
        const auto found = paths.find(text);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_MapLookupOfPath);

} // namespace

BENCHMARK_MAIN();
