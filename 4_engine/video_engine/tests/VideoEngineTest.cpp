// The video engine: its change queue (coalescing, order, the bound while no thread runs), the
// dispatch of drained changes on the simulated unit, the running mark of the free functions, the
// 40 ms grid with an overrun and across the wrap of the millisecond count, the pause after a
// freeze ends, a thread that cannot start, and destroying a running engine (also under
// ThreadSanitizer); end to end on the simulated unit, edits reaching the colour table, the SID and
// the panel descriptors, the last tick by tick.

#include "video_engine/VideoEngine.h"
#include "hardware/tests/SimulatedFpga.h"
#include "hardware_simulation/blocks/PanelDescriptorDecoder.h"
#include "hardware_simulation/blocks/SchedulerTable.h"
#include "hardware_simulation/blocks/SidController.h"
#include "mirel/MirelVideoInterface.h"
#include "testing/Bytes.h"
#include "testing/Environment.h"
#include "testing/LogCapture.h"
#include "video_engine/VideoEngineEvents.h"
#include "video_engine/tests/FixtureProject.h"

#include "archive/EditTransaction.h"
#include "vortan_core/SoftwareWatchdog.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/FrameImageData.h"
#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlState.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoSnapshotState.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace video_engine_test {

using Archive::ArrayChangeSet;
using Archive::ArrayChangeSignal;
using Archive::ConstObjectPtr;
using Archive::ObjectChangeSignal;

ConstObjectPtr canvasOfWidth(int width)
{
    auto canvas = std::make_unique<CanvasProperties>();
    canvas->capacity.resolution = QSize(width, 1080);
    return ConstObjectPtr(std::move(canvas));
}

int widthOf(const ConstObjectPtr &value)
{
    const auto *canvas = value.as<CanvasProperties>();
    return canvas ? canvas->capacity.resolution.width() : -1;
}

ArrayChangeSignal arrayChange(Archive::ArrayId array, std::initializer_list<Archive::ArrayObjectChange> changes)
{
    return ArrayChangeSignal(1, array, std::make_shared<ArrayChangeSet>(changes));
}

TEST(EngineChangeQueue, CoalescesObjectsAndKeepsSnapshotsInOrder)
{
    EngineChangeQueue queue;
    queue.addObjectChange(ObjectChangeSignal(1, 0, 0, canvasOfWidth(2), canvasOfWidth(1)));
    queue.addObjectChange(ObjectChangeSignal(1, 4, 0, canvasOfWidth(20), canvasOfWidth(10)));
    queue.addObjectChange(ObjectChangeSignal(1, 0, 0, canvasOfWidth(3), canvasOfWidth(2)));
    queue.addObjectChange(ObjectChangeSignal(1, 0, 1, canvasOfWidth(7), ConstObjectPtr()));
    queue.addObjectChange(ObjectChangeSignal(1, 9, 9, canvasOfWidth(5), canvasOfWidth(4)));
    queue.addObjectChange(ObjectChangeSignal(1, 9, 9, canvasOfWidth(6), canvasOfWidth(5)));

    const EngineChangeQueue::Batch batch = queue.take();
    // One entry per object, in key order (array 0 before 4), first old and latest new.
    ASSERT_EQ(batch.objects.size(), 3u);
    auto entry = batch.objects.begin();
    EXPECT_EQ(entry->first, EngineChangeQueue::ObjectKey(0, 0));
    EXPECT_EQ(widthOf(entry->second.oldObject), 1);
    EXPECT_EQ(widthOf(entry->second.newObject), 3);
    ++entry;
    EXPECT_EQ(entry->first, EngineChangeQueue::ObjectKey(0, 1));
    EXPECT_EQ(widthOf(entry->second.oldObject), -1);
    ++entry;
    EXPECT_EQ(entry->first, EngineChangeQueue::ObjectKey(4, 0));
    // Both snapshot changes, in order.
    ASSERT_EQ(batch.snapshots.size(), 2u);
    EXPECT_EQ(widthOf(batch.snapshots[0].newObject), 5);
    EXPECT_EQ(widthOf(batch.snapshots[1].newObject), 6);
    // Taken means gone.
    const EngineChangeQueue::Batch empty = queue.take();
    EXPECT_TRUE(empty.objects.empty() && empty.snapshots.empty() && empty.arrays.empty());
}

TEST(EngineChangeQueue, ArrayChangesStayBoundedByTheProject)
{
    EngineChangeQueue queue;
    queue.addArrayChange(arrayChange(2, {{1, canvasOfWidth(11), canvasOfWidth(10)}}));
    queue.addArrayChange(arrayChange(1, {{5, canvasOfWidth(50), ConstObjectPtr()}}));
    // A thousand commits on two arrays while no thread drains.
    for (int i = 0; i < 1000; ++i) {
        queue.addArrayChange(arrayChange(2, {{1, canvasOfWidth(12 + i), canvasOfWidth(11 + i)}}));
        queue.addArrayChange(arrayChange(7, {{Archive::ObjectId(i), canvasOfWidth(1), ConstObjectPtr()}}));
    }
    // Added and removed again in between: nothing left of it.
    queue.addArrayChange(arrayChange(1, {{5, ConstObjectPtr(), canvasOfWidth(50)}}));
    EXPECT_EQ(queue.queuedArrayChanges(), 3u);

    const EngineChangeQueue::Batch batch = queue.take();
    // Each array at the place of its latest change.
    std::vector<Archive::ArrayId> order;
    for (const ArrayChangeSignal &signal : batch.arrays)
        order.push_back(signal.arrayId);
    EXPECT_EQ(order, (std::vector<Archive::ArrayId>{2, 7, 1}));
    const ArrayChangeSet &fixtures = *batch.arrays.front().changes;
    ASSERT_EQ(fixtures.size(), 1u);
    EXPECT_EQ(widthOf(fixtures.begin()->oldObject), 10);
    EXPECT_EQ(widthOf(fixtures.begin()->newObject), 1011);
    EXPECT_EQ(std::next(batch.arrays.begin())->changes->size(), 1000u);
    EXPECT_TRUE(batch.arrays.back().changes->empty());
}

TEST(EngineConversion, PreviewWordsToRgb30)
{
    // 8 high bits of red, green, blue in 23-0, their low bits in 29-24.
    EXPECT_EQ(previewWordToRgb30(0x00FF0000), 0x3FCu << 20);
    EXPECT_EQ(previewWordToRgb30(0x30FF0000), 0x3FFu << 20);
    EXPECT_EQ(previewWordToRgb30(0x0C00FF00), 0x3FFu << 10);
    EXPECT_EQ(previewWordToRgb30(0x03000001), 0x7u);
    EXPECT_EQ(previewWordToRgb30(0xC0000000), 0u); // bits 30-31 carry nothing
}

TEST(EngineEvents, PreviewEventKeepsItsOwnPixels)
{
    std::vector<uint32_t> buffer{1, 2, 3, 4, 5, 6};
    const VideoPreviewEvent event(3, 2, reinterpret_cast<const uint8_t *>(buffer.data()));
    std::fill(buffer.begin(), buffer.end(), 0u); // the next transfer refills the buffer
    EXPECT_EQ(event.type(), VideoPreviewEvent::eventType());
    EXPECT_EQ(event.pixels, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_NE(VideoPreviewEvent::eventType(), VideoEvent::eventType());
    EXPECT_NE(VideoEvent::eventType(), HistogramEvent::eventType());
    EXPECT_TRUE(VideoPreviewEvent(4, 4, nullptr).pixels.empty());
}

// A clock that moves only when the engine sleeps, plus a jump a test asks for at one sleep.
struct FakeTime
{
    std::mutex mutex;
    std::condition_variable changed;
    uint64_t nowMs = 0;
    std::vector<uint32_t> sleeps;
    size_t jumpAtSleep = 0; // 1-based; 0 never
    uint64_t jumpMs = 0;

    uint64_t elapsed()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return nowMs;
    }
    void sleep(uint32_t ms)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            nowMs += ms;
            sleeps.push_back(ms);
            if (sleeps.size() == jumpAtSleep)
                nowMs += jumpMs;
        }
        changed.notify_all();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool waitForSleeps(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return sleeps.size() >= count; });
    }
    std::vector<uint32_t> firstSleeps(size_t count)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::vector<uint32_t>(sleeps.begin(), sleeps.begin() + std::min(count, sleeps.size()));
    }
};

// Commits one edit of the object.
template<class T> void edit(const Archive::ObjectRef &ref, const std::function<void(T &)> &change)
{
    Archive::EditTransaction transaction;
    T *object = Archive::editObject(ref).as<T>();
    ASSERT_NE(object, nullptr);
    change(*object);
    transaction.commit();
}

NerinUnitLinks inertNerinLinks()
{
    NerinUnitLinks links;
    links.panelPortIds = [] { return std::vector<quint16>{}; };
    links.macAddresses = [] { return std::vector<MacAddress>{}; };
    links.ioCardType = [] { return quint8(15); };
    links.setRedundancy = [](quint8) {};
    links.setTrunkDistributionMode = [](int, int) {};
    return links;
}

// Network receivers that receive nothing and have dropped as many sends as a test sets before the
// engine thread starts.
class DroppingArtNet : public ArtNetApi
{
public:
    bool open(int32_t, uint16_t, uint16_t, const char *) override { return false; }
    void close() override { }
    void service() override { }
    void setReceiveHandler(uint16_t, UniverseHandler) override { }
    uint64_t sendsDropped() const override { return dropped; }

    uint64_t dropped = 0;
};

class DroppingSacn : public SacnApi
{
public:
    bool open(int32_t, const ComponentId &, const char *) override { return false; }
    void close() override { }
    void service() override { }
    bool setReceiveHandler(uint16_t, UniverseHandler) override { return true; }
    uint64_t sendsDropped() const override { return dropped; }

    uint64_t dropped = 0;
};

class VideoEngineTest : public ::testing::Test
{
protected:
    VideoEngineTest()
        : db({{LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512},
              {LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 64},
              {FRAME_STORE_METADATA_ARRAY_ID, 0x80000000u, QStringLiteral("frame_store_metadata"), 64},
              {19, 0x80000000u, QStringLiteral("frame_store_data"), 64}})
    {
        db.add(MISC_ARRAY_ID, std::make_unique<CanvasProperties>(), canvasPropertiesRef.objectId);
        db.add(MISC_ARRAY_ID, std::make_unique<VideoProperties>(), videoPropertiesRef.objectId);
        db.add(MISC_ARRAY_ID, std::make_unique<LiveControlProfile>(), liveControlProfileRef.objectId);
        db.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoModeState>(), videoModeStateRef.objectId);
        db.add(MISC_STATE_ARRAY_ID, std::make_unique<LiveControlState>(), liveControlStateRef.objectId);
        auto live = std::make_unique<EditPreset>();
        live->colourPreset = std::make_unique<ColourPreset>();
        db.add(PRESET_ARRAY_ID, std::move(live), editPresetRef.objectId);
        auto network = std::make_unique<PanelNetworkState>(0);
        network->trunks[0].distributionMode = 0;
        db.add(MISC_STATE_ARRAY_ID, std::move(network), panelNetworkStateRef.objectId);
    }
    ~VideoEngineTest() override { destroyVideoEngine(); }

    VideoEngine::Links links()
    {
        VideoEngine::Links links;
        if (!tickOnClock) {
            links.elapsedMs = [this] { return time.elapsed(); };
            links.sleepMs = [this](uint32_t ms) { time.sleep(ms); };
        }
        links.nerin = inertNerinLinks();
        links.receivers = receivers;
        links.preview = preview;
        links.clock = &clock;
        links.pipelineSleep = [this](uint32_t ms) { clock.advanceMs(ms); };
        links.startThread = [this](Thread &thread, Thread::Entry entry, void *argument, const std::string &name,
                                   int priority) {
            ++threadStarts;
            if (threadsStart)
                thread.start(entry, argument, name, priority);
        };
        return links;
    }
    VideoEngine &create()
    {
        createVideoEngine(2, 7, -1, links());
        ::testing::internal::CaptureStderr(); // the SDI receivers' microcode is not installed here
        startVideoEngine();
        videoEngine()->video().waitForReconfiguration();
        ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(videoEngine()->isStarted());
        return *videoEngine();
    }
    object_test::ProjectTestDatabase db;
    HardwareTest::SimulatedFpga fpga;
    ManualWaitClock clock;
    FakeTime time;
    Hardware::VideoPreview *preview = nullptr;
    LiveControlEngine::Receivers receivers;
    std::atomic<int> threadStarts{0};
    bool threadsStart = true;
    // The tick on the clock alone, as the unit runs it.
    bool tickOnClock = false;
};

TEST_F(VideoEngineTest, DrainDispatchesCoalescedChanges)
{
    VideoEngine &engine = create();
    // Two canvas commits between ticks reach the video processor once, as the latest value.
    edit<CanvasProperties>(canvasPropertiesRef,
                           [](CanvasProperties &canvas) { canvas.capacity.resolution = QSize(1280, 720); });
    edit<CanvasProperties>(canvasPropertiesRef,
                           [](CanvasProperties &canvas) { canvas.capacity.resolution = QSize(1920, 1080); });
    const auto queued = engine.changeQueue().queuedArrayChanges();
    EXPECT_EQ(queued, 0u);
    engine.drainArchiveChanges();
    EXPECT_EQ(engine.panels().currentCanvasSize(), QSize(1920, 1080));
    // An unwatched array is dropped without effect.
    engine.handleArchiveArrayChange(arrayChange(7, {}));
    engine.drainArchiveChanges();
    EXPECT_EQ(engine.changeQueue().queuedArrayChanges(), 0u);
}

// The panel processor works on the video processor's active rectangle: a rectangle it holds is
// replaced by the pipeline's at the next pass, here none (no input), so still images are made for
// no size; the thread makes the pass at its start and at every tick.
TEST_F(VideoEngineTest, TheVideoRectangleReachesThePanelProcessor)
{
    VideoEngine &engine = create();
    ASSERT_EQ(engine.video().activeRect(), QRect());
    engine.panels().setInputRaster({0, 0, 127, 63});
    EXPECT_EQ(engine.panels().outputSize(), QSize(128, 64));
    engine.passVideoRectangle();
    EXPECT_EQ(engine.panels().outputSize(), QSize(0, 0));

    engine.panels().setInputRaster({0, 0, 255, 127});
    configureVideoEngine(nullptr);
    ASSERT_TRUE(time.waitForSleeps(2));
    haltVideoEngine();
    EXPECT_EQ(engine.panels().outputSize(), QSize(0, 0));
}

TEST_F(VideoEngineTest, FreezeReleasePausesBeforeTheBufferReset)
{
    VideoEngine &engine = create();
    edit<VideoModeState>(videoModeStateRef, [](VideoModeState &state) { state.freeze = true; });
    engine.drainArchiveChanges();
    EXPECT_TRUE(time.firstSleeps(10).empty()); // raising it does not pause
    edit<VideoModeState>(videoModeStateRef, [](VideoModeState &state) { state.freeze = false; });
    engine.drainArchiveChanges();
    EXPECT_EQ(time.firstSleeps(10), (std::vector<uint32_t>{VideoEngine::FreezeReleaseWaitMs}));
    edit<VideoModeState>(videoModeStateRef, [](VideoModeState &state) { state.mirelVideo = true; });
    edit<VideoModeState>(videoModeStateRef, [](VideoModeState &state) { state.mirelVideo = false; });
    engine.drainArchiveChanges(); // coalesced: off before and after, no pause
    EXPECT_EQ(time.firstSleeps(10).size(), 1u);
}

TEST_F(VideoEngineTest, RunningMarkOfTheFreeFunctions)
{
    EXPECT_FALSE(videoEngineExists());
    configureVideoEngine(nullptr); // nothing without an engine
    haltVideoEngine();
    create();
    haltVideoEngine(); // without configure: nothing
    EXPECT_FALSE(videoEngineRunning());
    configureVideoEngine(nullptr);
    configureVideoEngine(nullptr);
    EXPECT_EQ(threadStarts.load(), 1);
    EXPECT_TRUE(videoEngine()->threadExists());
    haltVideoEngine();
    EXPECT_FALSE(videoEngine()->threadExists());
    EXPECT_FALSE(videoEngineRunning());
    stopVideoEngine();
    EXPECT_FALSE(videoEngine()->isStarted());
    configureVideoEngine(nullptr); // not started
    EXPECT_FALSE(videoEngineRunning());
}

TEST_F(VideoEngineTest, FixedGridWithAnOverrunAcrossTheWrap)
{
    // The count wraps 60 ms after the start; the fourth tick takes 100 ms more.
    time.nowMs = 0xFFFFFFFFull - 60;
    time.jumpAtSleep = 3;
    time.jumpMs = 100;
    create();
    configureVideoEngine(nullptr);
    ASSERT_TRUE(time.waitForSleeps(6));
    haltVideoEngine();
    // Two ticks without a sleep after the overrun, then back on the grid.
    EXPECT_EQ(time.firstSleeps(6), (std::vector<uint32_t>{40, 40, 40, 20, 40, 40}));
}

// The unit's tick keeps its 40 ms grid on the installed clock: each 40 ms the clock moves lets one
// more tick run (each tick kicks the watchdog), and a stop ends the wait of a clock that stands.
TEST_F(VideoEngineTest, TicksOnTheInstalledWaitClock)
{
    std::mutex mutex;
    std::condition_variable kicked;
    int ticks = 0;
    installWatchdogCallbacks(
        [&] {
            {
                std::lock_guard<std::mutex> hold(mutex);
                ++ticks;
            }
            kicked.notify_all();
        },
        nullptr, nullptr);
    const auto waitForTicks = [&](int count) {
        std::unique_lock<std::mutex> hold(mutex);
        return kicked.wait_for(hold, std::chrono::seconds(20), [&] { return ticks >= count; });
    };
    tickOnClock = true;
    create();
    const uint64_t startMs = clock.nowMs();
    configureVideoEngine(nullptr);
    ASSERT_TRUE(waitForTicks(1));
    for (int tick = 2; tick <= 4; ++tick) {
        clock.advanceMs(VideoEngine::TickMs);
        ASSERT_TRUE(waitForTicks(tick)) << tick;
    }
    // The fifth tick waits for its mark on this clock.
    EXPECT_TRUE(clock.waitForWaiter(startMs + 4 * VideoEngine::TickMs));
    haltVideoEngine();
    EXPECT_FALSE(videoEngineRunning());
    installWatchdogCallbacks(nullptr, nullptr, nullptr);
}

// With the status log on, the engine's tick statistics name the sends the DMX receivers dropped,
// in the report of a period in which they rose and only then.
TEST_F(VideoEngineTest, TheTickStatisticsNameTheSendsTheReceiversDropped)
{
    const testing_support::ScopedEnvironment period("CORVANE_STATUS_LOG_SECONDS", "1");
    DroppingArtNet artNet;
    DroppingSacn sacn;
    artNet.dropped = 4;
    sacn.dropped = 1;
    receivers.artNet = &artNet;
    receivers.sacn = &sacn;
    const testing_support::LogCapture log;
    create();
    configureVideoEngine(nullptr);
    // The reports as they come, each waited for at most 30 s.
    const auto report = [&log](size_t index) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            std::vector<std::string> reports;
            for (const std::string &line : log.lines()) {
                if (line.find("Engine ticks: ") != std::string::npos)
                    reports.push_back(line);
            }
            if (reports.size() > index)
                return reports[index];
            if (std::chrono::steady_clock::now() > deadline)
                return std::string("<no report>");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    const std::string first = report(0);
    EXPECT_NE(first.find(" over the 40 ms period, 4 Art-Net sends dropped (4 in all), 1 sACN sends dropped (1 in all)"),
              std::string::npos)
        << first;
    const std::string second = report(1);
    haltVideoEngine();
    EXPECT_NE(second.find("Engine ticks: "), std::string::npos) << second;
    EXPECT_EQ(second.find("sends dropped"), std::string::npos) << second;
}

TEST_F(VideoEngineTest, ThreadThatCannotStartLeavesTheWatchdogAlone)
{
    std::atomic<int> tickles{0};
    installWatchdogCallbacks([&] { ++tickles; }, nullptr, nullptr);
    setWatchdogClientEnabled(WatchdogClient::Interface, true);
    threadsStart = false;
    create();
    ::testing::internal::CaptureStderr();
    configureVideoEngine(nullptr);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(threadStarts.load(), 1);
    // Client 1 is not waited for: the interface's kick alone refreshes the hardware.
    kickWatchdog(WatchdogClient::Interface);
    EXPECT_EQ(tickles.load(), 1);
    haltVideoEngine();
    EXPECT_FALSE(videoEngineRunning());
    setWatchdogClientEnabled(WatchdogClient::Interface, false);
    installWatchdogCallbacks(nullptr, nullptr, nullptr);
}

TEST_F(VideoEngineTest, DestroyWhileRunningJoinsFirst)
{
    create();
    configureVideoEngine(nullptr);
    ASSERT_TRUE(time.waitForSleeps(3));
    // Commits on the main thread while the engine thread ticks.
    for (int i = 0; i < 20; ++i)
        edit<LiveControlProfile>(liveControlProfileRef,
                                 [i](LiveControlProfile &profile) { profile.universe = quint16(i); });
    destroyVideoEngine();
    EXPECT_FALSE(videoEngineExists());
}

TEST_F(VideoEngineTest, ColourPresetEditReachesTheColourTable)
{
    create();
    configureVideoEngine(nullptr);
    ASSERT_TRUE(time.waitForSleeps(2));
    const auto table = fpga.board.blockAt<Simulation::SchedulerTable>(0, Simulation::SchedulerTable::Offset);
    // The global entry's colour word (bytes 1028-1031) carries the gamma code in its top 11 bits.
    const auto globalGammaCode = [](const Simulation::SchedulerTable::Table &words) {
        const auto byteAt = [&](int i) { return quint8(words[size_t(i / 4)] >> (8 * (i % 4))); };
        return (quint32(byteAt(1028)) << 24 | byteAt(1029) << 16) >> 21;
    };
    const auto earlier = table->commits();
    ASSERT_FALSE(earlier.empty()); // the rebuild's table
    EXPECT_NE(globalGammaCode(earlier.back()), 1496u);
    edit<EditPreset>(editPresetRef, [](EditPreset &preset) {
        preset.colourPreset->parameters.colourSpace.gamma = 9011;
        preset.colourPreset->parameters.colourSpace.temperature = 6504;
    });
    const size_t before = time.firstSleeps(1000).size();
    ASSERT_TRUE(time.waitForSleeps(before + 3));
    haltVideoEngine();
    const auto commits = table->commits();
    ASSERT_FALSE(commits.empty());
    EXPECT_EQ(globalGammaCode(commits.back()), 1496u);
}

TEST_F(VideoEngineTest, SnapshotRequestStoresTheNextPreviewPicture)
{
    Hardware::VideoPreview ownPreview;
    preview = &ownPreview;
    db.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoSnapshotState>(), videoSnapshotStateRef.objectId);
    VideoEngine &engine = create();
    edit<VideoSnapshotState>(videoSnapshotStateRef,
                             [](VideoSnapshotState &state) { state.requestArea(QRect(0, 0, 8, 8)); });
    engine.drainArchiveChanges();
    const auto taken = [] {
        const Archive::ConstObjectPtr held = Archive::getObject(videoSnapshotStateRef);
        const auto *state = held.as<VideoSnapshotState>();
        return state && !state->image.isNull();
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!taken() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(taken());
    const Archive::ConstObjectPtr held = Archive::getObject(videoSnapshotStateRef);
    const auto &state = *held.as<VideoSnapshotState>();
    EXPECT_EQ(state.image.size(), QSize(64, 36)); // the simulated raster reader's picture
    EXPECT_EQ(state.image.format(), QImage::Format_RGB30);
    EXPECT_EQ(state.completedRequest, VideoSnapshotState::OneArea);
    stopVideoEngine();
}

TEST_F(VideoEngineTest, StoredFrameSelectedAsStillReachesTheSid)
{
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    const QByteArray png = testing_support::encodedImage(image);
    auto meta = std::make_unique<FrameImageMetadata>();
    meta->scalingMode = 1;
    db.add(FRAME_STORE_METADATA_ARRAY_ID, std::move(meta), 7);
    auto data = std::make_unique<FrameImageData>();
    data->originalSize = png.size();
    data->compressedImageData = *compressFrameImage(png);
    db.add(19, std::move(data), 7);
    create();
    configureVideoEngine(nullptr);
    ASSERT_TRUE(time.waitForSleeps(2));
    const auto sidImages =
        fpga.board.dma().decoderAt<Simulation::SidImageDecoder>(Simulation::SidController::ImageBase);
    const size_t before = sidImages->transfers().size();
    edit<VideoModeState>(videoModeStateRef, [](VideoModeState &state) {
        state.stillImage = quint32(7);
        state.setMode(true);
    });
    const size_t sleeps = time.firstSleeps(1000).size();
    ASSERT_TRUE(time.waitForSleeps(sleeps + 3));
    haltVideoEngine();
    EXPECT_GT(sidImages->transfers().size(), before);
}

// A clock the test steps: each sleep of the engine thread waits until the test lets one more tick
// run, or opens the clock for good.
struct SteppedTime
{
    std::mutex mutex;
    std::condition_variable changed;
    uint64_t nowMs = 0;
    size_t entered = 0; // sleeps begun
    size_t allowed = 0; // sleeps that may end
    bool open = false;

    uint64_t elapsed()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return nowMs;
    }
    void sleep(uint32_t ms)
    {
        std::unique_lock<std::mutex> lock(mutex);
        const size_t mine = ++entered;
        changed.notify_all();
        changed.wait(lock, [&] { return open || allowed >= mine; });
        nowMs += ms;
    }
    bool waitForSleep(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return entered >= count; });
    }
    // Lets the sleeping engine thread run one tick and waits until it sleeps again.
    bool step()
    {
        size_t next;
        {
            std::lock_guard<std::mutex> lock(mutex);
            allowed = entered;
            next = entered + 1;
        }
        changed.notify_all();
        return waitForSleep(next);
    }
    void openForGood()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
};

// The engine on a project of eight panels of one card, fixture n on output n % 8 of an eight-port
// unit, its thread held between ticks.
class VideoEngineProjectTest : public ::testing::Test
{
protected:
    VideoEngineProjectTest() : project(8) { }
    ~VideoEngineProjectTest() override
    {
        time.openForGood();
        destroyVideoEngine();
    }

    // Starts the engine and its thread, and waits for the first tick's sleep.
    void run()
    {
        VideoEngine::Links links;
        links.elapsedMs = [this] { return time.elapsed(); };
        links.sleepMs = [this](uint32_t ms) { time.sleep(ms); };
        links.nerin = eightPortUnitLinks();
        links.clock = &clock;
        links.pipelineSleep = [this](uint32_t ms) { clock.advanceMs(ms); };
        createVideoEngine(2, 7, -1, std::move(links));
        ::testing::internal::CaptureStderr(); // the SDI receivers' microcode is not installed here
        startVideoEngine();
        videoEngine()->video().waitForReconfiguration();
        ::testing::internal::GetCapturedStderr();
        configureVideoEngine(nullptr);
        ASSERT_TRUE(time.waitForSleep(1));
    }

    EngineProject project;
    HardwareTest::SimulatedFpga fpga;
    // The scheduler's tables as the board decodes them.
    const std::shared_ptr<Simulation::PanelDescriptorDecoder> board =
        fpga.board.dma().decoderAt<Simulation::PanelDescriptorDecoder>(Simulation::PanelDescriptorDecoder::Base);
    ManualWaitClock clock;
    SteppedTime time;
    const std::vector<quint16> ports = eightPortUnitLinks().panelPortIds();

    std::vector<Simulation::PanelDescriptorDecoder::Descriptor> shownDescriptors()
    {
        const Simulation::PanelDescriptorDecoder::Tables tables = board->tables();
        for (const std::string &problem : tables.problems)
            ADD_FAILURE() << problem;
        return tables.descriptors;
    }
};

// Hidden layers give their places in the adjustment image back before shown layers take theirs:
// one commit that hides the layer of the two fixtures that fill the image and shows the layer of
// the others places two of those.
TEST_F(VideoEngineProjectTest, FixturesShownTakeThePlacesOfThoseHiddenInTheSameChange)
{
    MirelVideoInterface::instance().resetRegions();
    const quint32 templateId = Archive::getObject(FIXTURE_ARRAY_ID, 0).as<Fixture>()->templateId;
    {
        Archive::EditTransaction transaction;
        Archive::editObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId)
            .as<FixtureTemplate>()
            ->setDimensions(MirelVideoInterface::ImageWidth, (MirelVideoInterface::ImageHeight - 1) / 2, 8.0, 8.0);
        auto *hidden = Archive::editObject(LAYER_ARRAY_ID, 0).as<Layer>();
        hidden->visible = false;
        auto shown = std::make_unique<Layer>();
        for (quint32 id = 0; id < 8; ++id) {
            Archive::editObject(FIXTURE_ARRAY_ID, id).as<Fixture>()->layerId = id < 2 ? 1 : 0;
            (id < 2 ? shown->fixtures : hidden->fixtures).insert(id);
        }
        Archive::ObjectId shownId = 1;
        Archive::addObject(LAYER_ARRAY_ID, shownId, Archive::ObjectPtr(std::move(shown)));
        transaction.commit();
    }
    const auto placed = [] {
        std::string ids;
        for (quint32 id = 0; id < 8; ++id) {
            if (!MirelVideoInterface::instance().region(id).isEmpty())
                ids += std::to_string(id);
        }
        return ids;
    };
    run();
    EXPECT_EQ(placed(), "01");
    {
        Archive::EditTransaction transaction;
        Archive::editObject(LAYER_ARRAY_ID, 0).as<Layer>()->visible = true;
        Archive::editObject(LAYER_ARRAY_ID, 1).as<Layer>()->visible = false;
        transaction.commit();
    }
    ASSERT_TRUE(time.step());
    EXPECT_EQ(placed(), "23");
}

TEST_F(VideoEngineProjectTest, FixtureEditReachesTheDescriptorsOnTheNextTick)
{
    run();
    // The start's tables: one descriptor per fixture, output by output, each at its place.
    std::vector<Simulation::PanelDescriptorDecoder::Descriptor> shown = shownDescriptors();
    ASSERT_EQ(shown.size(), 8u);
    for (quint32 n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(shown[n].x, qint32(16 * n));
        EXPECT_EQ(shown[n].y, 0);
        EXPECT_EQ(shown[n].width, 16u);
        EXPECT_EQ(shown[n].height, 16u);
        EXPECT_EQ(shown[n].port, ports[n]);
        EXPECT_EQ(shown[n].card, 1u); // node 0x10000 + n
        EXPECT_EQ(shown[n].output, int(n));
        EXPECT_FALSE(shown[n].followed);
    }
    const int transfers = board->announcements();

    // Moved while the engine thread sleeps: nothing reaches the board until the next tick, which
    // sends the fixture's new place.
    edit<Fixture>(Archive::ObjectRef(Archive::CURRENT_DATABASE, FIXTURE_ARRAY_ID, 3),
                  [](Fixture &fixture) { fixture.position += QPointF(5, 7); });
    EXPECT_EQ(board->announcements(), transfers);
    ASSERT_TRUE(time.step());
    EXPECT_EQ(board->announcements(), transfers + 1);
    shown = shownDescriptors();
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown[3].x, 48 + 5);
    EXPECT_EQ(shown[3].y, 7);
    EXPECT_EQ(shown[2].x, 32);

    // Configured on output 6 instead: at the next tick it is sent there, before fixture 6 of the
    // same card (node order), which it says follows.
    edit<ConfiguredFixtures>(configuredFixturesRef, [](ConfiguredFixtures &configured) {
        ConfiguredFixtures::Entry entry = configured.fixtures().at(3);
        entry.interface = Panel::Interface(6, 0);
        configured.setFixture(3, entry);
    });
    ASSERT_TRUE(time.step());
    shown = shownDescriptors();
    ASSERT_EQ(shown.size(), 8u);
    const qint32 xs[] = {0, 16, 32, 64, 80, 48 + 5, 96, 112};
    const quint16 outputs[] = {0, 1, 2, 4, 5, 6, 6, 7};
    for (size_t d = 0; d < 8; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(shown[d].x, xs[d]);
        EXPECT_EQ(shown[d].port, ports[outputs[d]]);
        EXPECT_EQ(shown[d].followed, d == 5);
    }

    // Assigned to another receiver card: its descriptor names that card from the next tick on
    // (the gains, which decide the parameter writes, stay as they were).
    edit<Fixture>(Archive::ObjectRef(Archive::CURRENT_DATABASE, FIXTURE_ARRAY_ID, 7),
                  [](Fixture &fixture) { fixture.nodeAddress = 0xAABBCC0007ull; });
    ASSERT_TRUE(time.step());
    shown = shownDescriptors();
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown[7].card, 0xAABBCCu);
    EXPECT_EQ(shown[7].x, 112);
}

} // namespace video_engine_test
