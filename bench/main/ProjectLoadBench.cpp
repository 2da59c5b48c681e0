// The load of a full project on the launched application object (simulated unit's file system,
// headless windows, the Orlen platform): 2,200 fixtures on 128 templates and 12 stored frames, read
// as a file would leave them, then ManagementApp::loadProject populates, checks, fixes up and
// commits it in one transaction. Two figures per load: the whole transaction, beside the 60 s
// that the watchdog allows a project open; and the commit's change delivery (from the first
// change signal to the end of the load: every transponder and the commit callback), beside the
// database's 5,000 us warning.
#include "bench/main/BenchManagementApp.h"

#include "archive/Archive.h"
#include "archive/ArrayTransponder.h"
#include "archive/EditTransaction.h"
#include "command_helpers/FrameStoreDirectory.h"
#include "hardware/UnitSeams.h"
#include "main/ApplicationEvents.h"
#include "main/ManagementApp.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FrameImageData.h"
#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

namespace project_load_bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int TemplateCount = 128;
constexpr int FixtureCount = 2200;
constexpr int FrameCount = 12;

QByteArray frameImage(int index)
{
    QImage image(320, 180, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(index * 30 % 360, 200, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The project as the read of its file leaves the database: content only, committed.
void fillProject()
{
    Archive::clearDatabase();
    Archive::EditTransaction transaction;
    for (int i = 0; i < TemplateCount; ++i) {
        Archive::ObjectId id = Archive::ObjectId(i);
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        fixtureTemplate->horizontalLdms = 2;
        Archive::addObject(FIXTURE_TEMPLATE_ARRAY_ID, id, Archive::ObjectPtr(std::move(fixtureTemplate)));
    }
    for (int i = 0; i < FixtureCount; ++i) {
        Archive::ObjectId id = Archive::ObjectId(i);
        Archive::addObject(FIXTURE_ARRAY_ID, id,
                           Archive::ObjectPtr(std::make_unique<Fixture>(quint32(i % TemplateCount))));
    }
    auto directory = std::make_unique<FrameStoreDirectory>();
    for (int i = 0; i < FrameCount; ++i) {
        const QByteArray image = frameImage(i);
        auto data = std::make_unique<FrameImageData>();
        data->compressedImageData = compressFrameImage(image).value_or(QByteArray());
        data->originalSize = qint32(image.size());
        Archive::ObjectId id = Archive::ObjectId(i);
        Archive::addObject(FRAME_STORE_DATA_ARRAY_ID, id, Archive::ObjectPtr(std::move(data)));
        auto metadata = std::make_unique<FrameImageMetadata>();
        metadata->name = QStringLiteral("frame %1").arg(i + 1);
        metadata->imageSize = QSize(320, 180);
        Archive::addObject(FRAME_STORE_METADATA_ARRAY_ID, id, Archive::ObjectPtr(std::move(metadata)));
        directory->enter(i + 1, id);
    }
    Archive::ObjectId id = frameStoreDirectoryRef.objectId;
    Archive::addObject(MISC_ARRAY_ID, id, Archive::ObjectPtr(std::move(directory)));
    transaction.commit();
}

struct LoadTimes
{
    double transactionSeconds = 0;
    double deliverySeconds = 0;
};

// The first array the commit delivers is misc (the directory table's first entry): its first
// change signal opens the delivery.
std::optional<Clock::time_point> firstDelivery;

void noteDelivery(void *, const Archive::ArrayChangeSignal &)
{
    if (!firstDelivery)
        firstDelivery = Clock::now();
}

LoadTimes loadOnce(benchmark::State &state)
{
    state.PauseTiming();
    fillProject();
    Archive::ArrayTransponder probe(MISC_ARRAY_ID);
    probe.setCallback(&noteDelivery, nullptr);
    firstDelivery.reset();
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    const bool loaded = ManagementApp::instance()->loadProject({}, nullptr);
    const Clock::time_point end = Clock::now();
    // Population has run: a first layer holding every fixture and seam items for every panel.
    if (!loaded || !firstDelivery || Archive::objectCount(LAYER_ARRAY_ID) != 1 ||
        Archive::objectCount(MIREL_ITEMS_ARRAY_ID) != FixtureCount) {
        state.SkipWithError("the project did not load");
        return {};
    }
    return {std::chrono::duration<double>(end - start).count(),
            std::chrono::duration<double>(end - *firstDelivery).count()};
}

void BM_LoadProjectTransaction(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(loadOnce(state).transactionSeconds);
}
BENCHMARK(BM_LoadProjectTransaction)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoadProjectCommitDelivery(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(loadOnce(state).deliverySeconds);
}
BENCHMARK(BM_LoadProjectCommitDelivery)->Iterations(5)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The anchors: the database's warning for one commit's delivery and the watchdog's allowance for
// a project open.
void BM_DeliveryWarning(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(5000e-6);
}
BENCHMARK(BM_DeliveryWarning)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_WatchdogOverride(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(60.0);
}
BENCHMARK(BM_WatchdogOverride)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace project_load_bench

int main(int argc, char **argv)
{
    return runBenchmarksOnApplication(argc, argv, true, std::make_shared<OrlenPlatformDefinition>());
}
