// Costs of the object database: commit latency with change delivery (median and 99th percentile
// per commit, in microseconds), the state checksum after a change, and stream throughput.
#include "archive/Archive.h"
#include "archive/Array.h"
#include "archive/ArrayChecksum.h"
#include "archive/ArrayTransponder.h"
#include "archive/BinaryInStream.h"
#include "archive/BinaryOutStream.h"
#include "archive/Database.h"
#include "archive/EditTransaction.h"
#include "archive/ObjectElement.h"
#include "archive/ObjectTransponder.h"

#include "BenchObject.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr Archive::ArrayId BenchArray = 1;

using archive_bench::BenchObject;
using archive_bench::registerBenchObject;

// A database whose array holds `objects` committed objects; destroyed with the fixture.
class BenchDatabase
{
public:
    explicit BenchDatabase(uint32_t objects)
    {
        registerBenchObject();
        Archive::DatabaseSettings settings;
        settings.binary = true;
        id = Archive::createDatabase(settings, {{BenchArray, 0x80000000u, QStringLiteral("bench"), 200000}});
        Archive::EditTransaction transaction(id);
        for (uint32_t i = 0; i < objects; ++i) {
            Archive::ObjectId objectId = Archive::INVALID_OBJECT;
            Archive::addObject(BenchArray, objectId, Archive::ObjectPtr(std::make_shared<BenchObject>()), id);
        }
        transaction.commit();
    }
    ~BenchDatabase() { Archive::destroyDatabase(id); }

    Archive::DatabaseId id;
};

void reportLatencies(benchmark::State &state, std::vector<double> &latenciesUs)
{
    if (latenciesUs.empty())
        return;
    std::sort(latenciesUs.begin(), latenciesUs.end());
    state.counters["median_us"] = latenciesUs[latenciesUs.size() / 2];
    state.counters["p99_us"] = latenciesUs[std::min(latenciesUs.size() - 1, latenciesUs.size() * 99 / 100)];
}

// A commit of `changed` objects, each watched, among `transponders` object transponders and one
// array transponder, in an array of `objects` objects.
void commitLatency(benchmark::State &state, uint32_t objects, uint32_t changed, uint32_t transponders)
{
    BenchDatabase database(std::max(objects, changed));
    std::vector<std::unique_ptr<Archive::ObjectTransponder>> watchers;
    uint64_t delivered = 0;
    for (uint32_t i = 0; i < transponders; ++i) {
        watchers.push_back(std::make_unique<Archive::ObjectTransponder>(BenchArray, i, database.id));
        watchers.back()->setCallback(
            [](void *count, const Archive::ObjectChangeSignal &) { ++*static_cast<uint64_t *>(count); }, &delivered);
    }
    Archive::ArrayTransponder arrayWatcher(BenchArray, database.id);
    std::vector<double> latenciesUs;
    qint32 round = 0;
    for (auto _ : state) {
        ++round;
        Archive::EditTransaction transaction(database.id);
        for (uint32_t i = 0; i < changed; ++i)
            Archive::editObject(BenchArray, i, database.id).as<BenchObject>()->value = round;
        const auto start = std::chrono::steady_clock::now();
        transaction.commit();
        const auto end = std::chrono::steady_clock::now();
        latenciesUs.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    benchmark::DoNotOptimize(delivered);
    reportLatencies(state, latenciesUs);
    state.counters["changed"] = changed;
    state.counters["transponders"] = transponders;
    state.counters["objects"] = objects;
}

void BM_CommitWithTransponders(benchmark::State &state)
{
    commitLatency(state, 5000, uint32_t(state.range(0)), uint32_t(state.range(1)));
}
BENCHMARK(BM_CommitWithTransponders)
    ->Args({1, 1000})
    ->Args({1, 5000})
    ->Args({1000, 1000})
    ->Args({1000, 5000})
    ->Unit(benchmark::kMicrosecond);

void BM_CommitOneObjectInArrayOf(benchmark::State &state)
{
    commitLatency(state, uint32_t(state.range(0)), 1, 1);
}
BENCHMARK(BM_CommitOneObjectInArrayOf)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A commit guarded on the whole array: the state checksum is taken twice per commit.
void BM_GuardedCommitInArrayOf(benchmark::State &state)
{
    BenchDatabase database(uint32_t(state.range(0)));
    std::vector<double> latenciesUs;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Archive::EditTransaction transaction(database.id);
        Archive::addArrayDependency(BenchArray, database.id);
        Archive::editObject(BenchArray, 0, database.id);
        transaction.commit();
        latenciesUs.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    reportLatencies(state, latenciesUs);
}
BENCHMARK(BM_GuardedCommitInArrayOf)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The state checksum after one slot changed, kept per block, against hashing every slot.
void BM_StateChecksumAfterOneChange(benchmark::State &state)
{
    std::vector<Archive::ConstObjectPtr> slotList(size_t(state.range(0)));
    Archive::ArrayChecksum checksum;
    checksum.compute(0, slotList);
    uint32_t round = 0;
    for (auto _ : state) {
        const size_t index = (round * 7919u) % slotList.size();
        slotList[index].setSequence(++round);
        checksum.markChanged(index);
        benchmark::DoNotOptimize(checksum.compute(uint32_t(slotList.size()), slotList));
    }
}
BENCHMARK(BM_StateChecksumAfterOneChange)->Arg(100)->Arg(100000);

void BM_StateChecksumEverySlot(benchmark::State &state)
{
    std::vector<Archive::ConstObjectPtr> slotList(size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Archive::ArrayChecksum::computeDirectly(uint32_t(slotList.size()), slotList));
}
BENCHMARK(BM_StateChecksumEverySlot)->Arg(100)->Arg(100000);

constexpr int StreamObjects = 100000;

// One slot record per object, as an array is streamed: index, sequence, stamp, object element.
void writeObjects(OutStream &out, const std::vector<std::shared_ptr<BenchObject>> &objects)
{
    out.beginType(Archive::TypeCode::ArchiveArray, true);
    out << quint32(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        out.beginType(Archive::TypeCode::ObjectBase, true);
        out << quint32(i) << quint32(1) << quint32(1700000000);
        Archive::writeObjectElement(out, objects[i].get());
        out.endType(Archive::TypeCode::ObjectBase);
    }
    out.endType(Archive::TypeCode::ArchiveArray);
}

std::vector<std::shared_ptr<BenchObject>> makeObjects()
{
    std::vector<std::shared_ptr<BenchObject>> objects;
    for (int i = 0; i < StreamObjects; ++i) {
        objects.push_back(std::make_shared<BenchObject>());
        objects.back()->value = i;
    }
    return objects;
}

void BM_StreamWrite(benchmark::State &state)
{
    registerBenchObject();
    QTemporaryDir dir;
    const QString path = dir.filePath("objects.bin");
    const auto objects = makeObjects();
    int64_t bytes = 0;
    for (auto _ : state) {
        BinaryOutStream out(502, false);
        out.open(path);
        writeObjects(out, objects);
        out.close();
        bytes += QFileInfo(path).size();
    }
    state.SetBytesProcessed(bytes);
    state.counters["objects"] = StreamObjects;
}
BENCHMARK(BM_StreamWrite)->Unit(benchmark::kMillisecond);

void BM_StreamRead(benchmark::State &state)
{
    registerBenchObject();
    QTemporaryDir dir;
    const QString path = dir.filePath("objects.bin");
    {
        BinaryOutStream out(502, false);
        out.open(path);
        writeObjects(out, makeObjects());
        out.close();
    }
    const int64_t fileBytes = QFileInfo(path).size();
    int64_t bytes = 0;
    for (auto _ : state) {
        BinaryInStream in;
        in.open(path, 502);
        in.beginType(Archive::TypeCode::ArchiveArray);
        quint32 count = 0;
        in >> count;
        std::vector<std::unique_ptr<Archive::ObjectBase>> read;
        read.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            in.beginType(Archive::TypeCode::ObjectBase);
            quint32 index = 0;
            quint32 sequence = 0;
            quint32 stamp = 0;
            in >> index >> sequence >> stamp;
            read.push_back(Archive::readObjectElement(in));
            in.endType(Archive::TypeCode::ObjectBase);
        }
        in.endType(Archive::TypeCode::ArchiveArray);
        benchmark::DoNotOptimize(read.data());
        bytes += fileBytes;
    }
    state.SetBytesProcessed(bytes);
    state.counters["objects"] = StreamObjects;
}
BENCHMARK(BM_StreamRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
