// Costs of the object database: commit latency with change delivery (median and 99th percentile
// per commit, in microseconds), the state checksum after a change, and stream throughput beside
// memcpy, zlib, zstd and gzip on the stream's own bytes.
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

#include "../ToolRun.h"
#include "BenchObject.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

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
        // The Time column is the commit alone, not the edits before it.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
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
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

void BM_CommitOneObjectInArrayOf(benchmark::State &state)
{
    commitLatency(state, uint32_t(state.range(0)), 1, 1);
}
BENCHMARK(BM_CommitOneObjectInArrayOf)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseManualTime();

// Filling an empty array with 100,000 objects in one commit, with no transponder attached (the
// changes have nobody to go to) and with one array transponder (the anchor: the least a commit
// that delivers them must do). The Time column is the commit alone.
void BM_FillArrayOf100000(benchmark::State &state)
{
    registerBenchObject();
    const bool watched = state.range(0) != 0;
    uint64_t delivered = 0;
    for (auto _ : state) {
        Archive::DatabaseSettings settings;
        settings.binary = true;
        const Archive::DatabaseId id =
            Archive::createDatabase(settings, {{BenchArray, 0x80000000u, QStringLiteral("bench"), 200000}});
        std::unique_ptr<Archive::ArrayTransponder> watcher;
        if (watched) {
            watcher = std::make_unique<Archive::ArrayTransponder>(BenchArray, id);
            watcher->setCallback(
                [](void *count, const Archive::ArrayChangeSignal &signal) {
                    *static_cast<uint64_t *>(count) += signal.changes->size();
                },
                &delivered);
        }
        Archive::EditTransaction transaction(id);
        for (uint32_t i = 0; i < 100000; ++i) {
            Archive::ObjectId objectId = Archive::INVALID_OBJECT;
            Archive::addObject(BenchArray, objectId, Archive::ObjectPtr(std::make_shared<BenchObject>()), id);
        }
        const auto start = std::chrono::steady_clock::now();
        transaction.commit();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        watcher.reset();
        Archive::destroyDatabase(id);
    }
    benchmark::DoNotOptimize(delivered);
}
BENCHMARK(BM_FillArrayOf100000)->ArgName("transponder")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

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

// The stream of StreamObjects slot records, encoded once.
const QByteArray &streamBytes()
{
    static const QByteArray bytes = [] {
        registerBenchObject();
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        BinaryOutStream out(502);
        out.setDevice(&buffer);
        writeObjects(out, makeObjects());
        out.checkStatus();
        return data;
    }();
    return bytes;
}

void readObjects(InStream &in)
{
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
}

void countStreamed(benchmark::State &state, int64_t bytesEach)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * bytesEach);
    state.SetItemsProcessed(int64_t(state.iterations()) * StreamObjects);
    state.counters["objects"] = StreamObjects;
}

// The codec alone: the objects encoded into memory.
void BM_StreamEncode(benchmark::State &state)
{
    registerBenchObject();
    const auto objects = makeObjects();
    QByteArray data;
    data.reserve(streamBytes().size());
    for (auto _ : state) {
        data.resize(0);
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        BinaryOutStream out(502);
        out.setDevice(&buffer);
        writeObjects(out, objects);
        out.checkStatus();
    }
    countStreamed(state, streamBytes().size());
}
BENCHMARK(BM_StreamEncode)->Unit(benchmark::kMillisecond);

// The durable save: header, encoding, then the file synced, renamed and its folder synced. Wall
// time, since the syncs wait on the disk.
void BM_StreamSave(benchmark::State &state)
{
    registerBenchObject();
    QTemporaryDir dir;
    const QString path = dir.filePath("objects.bin");
    const auto objects = makeObjects();
    int64_t fileBytes = 0;
    for (auto _ : state) {
        BinaryOutStream out(502, false);
        out.open(path);
        writeObjects(out, objects);
        out.close();
        fileBytes = QFileInfo(path).size();
    }
    countStreamed(state, fileBytes);
}
BENCHMARK(BM_StreamSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// The codec alone: the objects decoded from the bytes in memory, as a loaded file's bytes are
// (the load below is this plus opening the file and reading it whole).
void BM_StreamDecode(benchmark::State &state)
{
    registerBenchObject();
    const QByteArray &data = streamBytes();
    for (auto _ : state) {
        BinaryInStream in;
        in.setBytes(data);
        readObjects(in);
    }
    countStreamed(state, data.size());
}
BENCHMARK(BM_StreamDecode)->Unit(benchmark::kMillisecond);

// The same bytes decoded through an outside QBuffer, as a received message is read: its position is
// put back after every value (a seek each), so that its owner sees where the stream stands.
void BM_StreamDecodeBuffer(benchmark::State &state)
{
    registerBenchObject();
    const QByteArray &data = streamBytes();
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        BinaryInStream in;
        in.setDevice(&buffer);
        readObjects(in);
    }
    countStreamed(state, data.size());
}
BENCHMARK(BM_StreamDecodeBuffer)->Unit(benchmark::kMillisecond);

// Opening the stream file (in the page cache), reading it whole and decoding every object.
void BM_StreamLoad(benchmark::State &state)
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
    for (auto _ : state) {
        BinaryInStream in;
        in.open(path, 502);
        readObjects(in);
    }
    countStreamed(state, fileBytes);
}
BENCHMARK(BM_StreamLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// Anchors on the stream's own bytes: copying them, zlib at level 1 and inflating them again.
void BM_StreamBytesMemcpy(benchmark::State &state)
{
    const QByteArray &data = streamBytes();
    std::vector<char> copy(size_t(data.size()));
    for (auto _ : state) {
        std::memcpy(copy.data(), data.constData(), copy.size());
        benchmark::ClobberMemory();
    }
    countStreamed(state, data.size());
}
BENCHMARK(BM_StreamBytesMemcpy)->Unit(benchmark::kMillisecond);

void BM_StreamBytesDeflate(benchmark::State &state)
{
    const QByteArray &data = streamBytes();
    std::vector<Bytef> packed(compressBound(uLong(data.size())));
    uLongf packedBytes = 0;
    for (auto _ : state) {
        packedBytes = uLongf(packed.size());
        compress2(packed.data(), &packedBytes, reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()),
                  int(state.range(0)));
    }
    countStreamed(state, data.size());
    state.counters["ratio"] = double(packedBytes) / data.size();
}
BENCHMARK(BM_StreamBytesDeflate)->ArgName("level")->Arg(1)->Unit(benchmark::kMillisecond);

void BM_StreamBytesInflate(benchmark::State &state)
{
    const QByteArray &data = streamBytes();
    std::vector<Bytef> packed(compressBound(uLong(data.size())));
    uLongf packedBytes = uLongf(packed.size());
    compress2(packed.data(), &packedBytes, reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()), 6);
    std::vector<Bytef> unpacked(size_t(data.size()));
    for (auto _ : state) {
        uLongf unpackedBytes = uLongf(unpacked.size());
        uncompress(unpacked.data(), &unpackedBytes, packed.data(), packedBytes);
        benchmark::DoNotOptimize(unpacked.data());
    }
    countStreamed(state, data.size());
}
BENCHMARK(BM_StreamBytesInflate)->Unit(benchmark::kMillisecond);

// The command-line tools on the same bytes, from and to files in the temporary folder, each less
// its start on an empty file in the same loop (ToolRun.h).
void streamBytesTool(benchmark::State &state, const char *packCommand, const char *command, const char *suffix)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("objects.bin");
    const QString empty = dir.filePath("empty.bin");
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(streamBytes());
        QFile nothing(empty);
        nothing.open(QIODevice::WriteOnly);
    }
    const auto quoted = [](const QString &file) { return "'" + file.toStdString() + "'"; };
    if (packCommand &&
        (std::system((std::string(packCommand) + " " + quoted(path)).c_str()) != 0 ||
         std::system((std::string(packCommand) + " " + quoted(empty)).c_str()) != 0)) {
        state.SkipWithError("packing failed");
        return;
    }
    const auto line = [&](const QString &file) {
        return std::string(command) + " " + quoted(file) + suffix + " > /dev/null";
    };
    const std::string work = line(path);
    const std::string startOnly = line(empty);
    for (auto _ : state) {
        if (!timeToolLessItsStart(state, work, startOnly))
            return;
    }
    countStreamed(state, streamBytes().size());
}

void BM_StreamBytesZstdCompress(benchmark::State &state)
{
    streamBytesTool(state, nullptr, "zstd -q -1 -c", "");
}
BENCHMARK(BM_StreamBytesZstdCompress)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_StreamBytesZstdDecompress(benchmark::State &state)
{
    streamBytesTool(state, "zstd -q -1 -k", "zstd -q -d -c", ".zst");
}
BENCHMARK(BM_StreamBytesZstdDecompress)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_StreamBytesGzipDecompress(benchmark::State &state)
{
    streamBytesTool(state, "gzip -q -k", "gzip -q -d -c", ".gz");
}
BENCHMARK(BM_StreamBytesGzipDecompress)->Unit(benchmark::kMillisecond)->UseManualTime();

// The same bytes written durably by hand, as the save writes them: a new file written and synced,
// renamed over the old one, its folder synced. The save's own work beside this is the encoding.
void BM_StreamBytesDurableWrite(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("objects.bin"));
    const QByteArray fresh = path + ".new";
    const QByteArray &bytes = streamBytes();
    for (auto _ : state) {
        const int fd = ::open(fresh.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool written = fd >= 0 && folder >= 0 &&
            ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fsync(fd) == 0 &&
            ::rename(fresh.constData(), path.constData()) == 0 && ::fsync(folder) == 0;
        if (fd >= 0)
            ::close(fd);
        if (folder >= 0)
            ::close(folder);
        if (!written) {
            state.SkipWithError("the durable write failed");
            return;
        }
    }
    countStreamed(state, bytes.size());
}
BENCHMARK(BM_StreamBytesDurableWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
