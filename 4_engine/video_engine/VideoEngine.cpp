/*
 * Drives the video processor, the panel processor and live control from one thread that ticks on a
 * fixed time grid. Archive transponders put project changes into a queue; each tick drains it
 * first, passes the changes to the parts they concern, and then updates live control, the video
 * processor and the panels in that order. Images and histograms leave as Qt events posted to the
 * application, a snapshot as an edit of an archive object. The free functions at the end hold one
 * engine for the process and follow a fixed order: create, start, configure (which starts the
 * thread), halt, stop, destroy.
 */
#include "video_engine/VideoEngine.h"

#include "video_engine/EngineTickStatistics.h"
#include "video_engine/VideoEngineEvents.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "os/threads/Clock.h"
#include "vortan_core/Log.h"
#include "vortan_core/SoftwareWatchdog.h"
#include "zentavo_objects/CameraState.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/TestPatternProperties.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoSnapshotState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QCoreApplication>
#include <QImage>

#include <chrono>
#include <cstring>

namespace {

// The arrays and objects the engine watches, in the order their transponders are created.
constexpr Archive::ArrayId WatchedArrays[] = {LIVE_CONTROL_ARRAY_ID,
                                              16,
                                              FIXTURE_ARRAY_ID,
                                              FIXTURE_TEMPLATE_ARRAY_ID,
                                              FRAME_STORE_METADATA_ARRAY_ID,
                                              GROUP_ARRAY_ID,
                                              LAYER_ARRAY_ID,
                                              VIDEO_INPUT_ARRAY_ID};
// A new entry also needs a branch in dispatchObjectChange, otherwise its changes are taken from
// the queue and ignored. The snapshot state has none there because drainArchiveChanges passes it
// on from a list of its own.
constexpr Archive::ObjectRef WatchedObjects[] = {
    cameraStateRef,     canvasPropertiesRef,   configuredFixturesRef, spectrelStateRef,         editPresetRef,
    fallbackFrameRef,   liveControlProfileRef, projectPropertiesRef,  testPatternPropertiesRef, videoModeStateRef,
    videoPropertiesRef, videoSnapshotStateRef, panelNetworkStateRef,
};

template<class T> const T *valueAs(const Archive::ConstObjectPtr &value)
{
    return value.as<T>();
}

// Takes over the event, which must come from new: postEvent gives it to Qt, and without an
// application it is deleted here.
void postToApplication(QEvent *event)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        QCoreApplication::postEvent(application, event);
    else
        delete event;
}

} // namespace

// Joins 10-bit channels whose upper 8 bits lie in the low three bytes and whose lower 2 bits lie
// in the top byte. For 0x20800000 red is 0x80 shifted up by two plus 2, which is 514, and the
// result is 0x20200000. The two top bits stay 0, as RGB30 leaves them unused.
uint32_t previewWordToRgb30(uint32_t word)
{
    const uint32_t red = ((word >> 16) & 0xFF) << 2 | ((word >> 28) & 3);
    const uint32_t green = ((word >> 8) & 0xFF) << 2 | ((word >> 26) & 3);
    const uint32_t blue = (word & 0xFF) << 2 | ((word >> 24) & 3);
    return red << 20 | green << 10 | blue;
}

// Links to the unit's real clock and hardware. Where startThread, sleepMs or elapsedMs is empty,
// the engine uses its own thread start and the tick clock.
VideoEngine::Links VideoEngine::Links::unit()
{
    Links links;
    links.clock = &systemWaitClock();
    links.nerin = NerinUnitLinks::unit();
    links.receivers.dmxInput = &Hardware::coprocessorLink();
    links.preview = &Hardware::videoPreview();
    return links;
}

VideoEngine::VideoEngine(uint32_t platformCode, uint32_t productType, int32_t liveControlInterface, Links engineLinks)
    : links(std::move(engineLinks))
{
    panelProcessor = std::make_unique<NerinPanelProcessor>(nullptr, links.nerin);
    videoProcessor = std::make_unique<ZentavoVideoProcessor>(
        platformCode, productType, links.clock ? *links.clock : systemWaitClock(), links.pipelineSleep);
    // Is given plain pointers to both processors, so it is created after them and reset before
    // them in the destructor.
    liveControl = std::make_unique<LiveControlEngine>(liveControlInterface, panelProcessor.get(), videoProcessor.get(),
                                                      links.receivers);
    videoProcessor->setEventSink(
        {[this](ZentavoVideoProcessor::VideoEvent event) { postVideoEvent(std::move(event)); },
         [this](ZentavoVideoProcessor::HistogramEvent event) { postHistogramEvent(std::move(event)); }});
    panelProcessor->attachPlatform();
    // An advance of a clock that moves only when advanced ends the tick's wait.
    tickWakeUpId = tickClock().addWakeUp([this] {
        {
            // Taking the mutex for a moment makes sure that a thread which has just read the clock
            // in sleepOnTick is already waiting when it is notified; otherwise the wake-up could
            // be lost.
            std::lock_guard<std::mutex> hold(tickMutex);
        }
        tickWake.notify_all();
    });
}

// The thread ends first, since its tick uses everything released below, and the wake-up is removed
// next because it refers to this object. Transponders go in the reverse order of their creation.
VideoEngine::~VideoEngine()
{
    stopThread();
    tickClock().removeWakeUp(tickWakeUpId);
    // A snapshot callback still pending would reach a destroyed engine.
    if (started && links.preview)
        links.preview->stop();
    panelProcessor->shutdown();
    while (!objectTransponders.empty())
        objectTransponders.pop_back();
    while (!arrayTransponders.empty())
        arrayTransponders.pop_back();
    liveControl.reset();
    panelProcessor.reset();
    videoProcessor.reset();
}

void VideoEngine::postVideoEvent(ZentavoVideoProcessor::VideoEvent event)
{
    postToApplication(new VideoEvent(event.key, std::move(event.image)));
}

void VideoEngine::postHistogramEvent(ZentavoVideoProcessor::HistogramEvent event)
{
    postToApplication(new HistogramEvent(event.key, std::move(event.data)));
}

// Clears the old transponders first, so that a repeated call does not deliver each change twice.
// The arrays come before the objects in one try block: if an array cannot be watched, no object is
// watched either.
void VideoEngine::connectArchive()
{
    arrayTransponders.clear();
    objectTransponders.clear();
    try {
        for (const Archive::ArrayId array : WatchedArrays) {
            auto transponder = std::make_unique<Archive::ArrayTransponder>(array);
            connect(transponder.get(), &Archive::ArrayTransponder::arrayChanged, this,
                    &VideoEngine::handleArchiveArrayChange);
            arrayTransponders.push_back(std::move(transponder));
        }
        for (const Archive::ObjectRef &ref : WatchedObjects) {
            auto transponder = std::make_unique<Archive::ObjectTransponder>(ref.arrayId, ref.objectId);
            connect(transponder.get(), &Archive::ObjectTransponder::objectChanged, this,
                    &VideoEngine::handleArchiveObjectChange);
            objectTransponders.push_back(std::move(transponder));
        }
    } catch (const Archive::archive_exception &error) {
        // A project without one of the arrays: what is watched so far stays.
        logMessage(LogPriorities::Error, "VideoEngine: cannot watch the project: %s", error.what());
    }
}

void VideoEngine::disconnectArchive()
{
    while (!objectTransponders.empty())
        objectTransponders.pop_back();
    while (!arrayTransponders.empty())
        arrayTransponders.pop_back();
}

// Watches the project before reading the two objects, so that a change made in between still lands
// in the queue. If reading fails, the processor is initialised with what was obtained. If
// initialise fails, started stays false and a later call tries again from the beginning.
void VideoEngine::start()
{
    if (started)
        return;
    connectArchive();
    Archive::ConstObjectPtr canvas, video;
    try {
        canvas = Archive::getObject(canvasPropertiesRef);
        video = Archive::getObject(videoPropertiesRef);
    } catch (const Archive::archive_exception &) { }
    started = videoProcessor->initialise(valueAs<CanvasProperties>(canvas), valueAs<VideoProperties>(video));
    if (!started)
        return;
    if (links.preview) {
        links.preview->start([](uint16_t width, uint16_t height, const uint8_t *pixels) {
            // The transfer buffer is refilled two transfers later: the event takes a copy.
            if (pixels)
                postToApplication(new VideoPreviewEvent(width, height, pixels));
        });
    }
    liveControl->start();
}

// Undoes start(), after which start() can run again. It does not end the engine thread; that is
// the task of stopThread().
void VideoEngine::stop()
{
    videoProcessor->stop();
    liveControl->stop();
    disconnectArchive();
    if (links.preview)
        links.preview->stop();
    started = false;
}

// Prepares receivers, panels, preset and video mode on the caller's thread before the engine
// thread exists, so no tick can run on half-prepared state. A call while a thread object exists
// changes nothing, and the new writer is not taken over.
bool VideoEngine::startThread(const Preset &livePreset, ParameterWriter writer)
{
    if (thread)
        return true;
    try {
        usageTracker = Archive::getObject(videoInputUsageTrackerRef);
    } catch (const Archive::archive_exception &) {
        usageTracker.reset();
    }
    if (!usageTracker.as<VideoInputUsageTracker>())
        usageTracker.reset();
    preset = livePreset;
    liveControl->openReceivers();
    videoProcessor->resetActiveAreaOffsets();
    // Left set by an earlier stopThread(), the flag would end the new thread's loop before its
    // first tick.
    stopRequested = false;
    panelProcessor->rebuild(std::move(writer));
    try {
        // The queue brings only changes, so the mode already in force has to be read and applied
        // once here, after the panels are rebuilt.
        const Archive::ConstObjectPtr mode = Archive::getObject(videoModeStateRef);
        if (const auto *state = mode.as<VideoModeState>())
            applyVideoModeState(state);
    } catch (const Archive::archive_exception &) { }

    thread = std::make_unique<Thread>();
    if (links.startThread)
        links.startThread(*thread, &VideoEngine::threadEntry, this, "VideoEngine", ThreadPriority);
    else
        thread->start(&VideoEngine::threadEntry, this, "VideoEngine", ThreadPriority);
    if (thread->nativeHandle() == 0 || !thread->isRunning()) {
        logMessage(LogPriorities::Critical, "VideoEngine: the engine thread did not start; no output is updated");
        return false;
    }
    return true;
}

// The flag is set under tickMutex, so sleepOnTick cannot test it, miss the notification and then
// sleep on. The current tick is finished before join returns, and only then are the panels,
// receivers and usage tracker released.
void VideoEngine::stopThread()
{
    if (!thread)
        return;
    {
        std::lock_guard<std::mutex> hold(tickMutex);
        stopRequested = true;
    }
    tickWake.notify_all();
    thread->join();
    thread.reset();
    // Switched off only after the join, so a last tick that hangs is still watched; from here on
    // nobody kicks for this client.
    setWatchdogClientEnabled(WatchdogClient::VideoEngine, false);
    panelProcessor->reset();
    liveControl->closeAll();
    usageTracker.reset();
}

void VideoEngine::threadEntry(void *engine)
{
    static_cast<VideoEngine *>(engine)->run();
}

uint64_t VideoEngine::tickNowMs() const
{
    return links.elapsedMs ? links.elapsedMs() : tickClock().nowMs();
}

// Waits until the tick clock has moved on by ms, or with untilStop until a stop is requested.
// blockingMsUntil gives 0 when the time has come, a negative number for a clock that has to be
// advanced by hand, and otherwise the milliseconds to wait. The loop asks again after each
// wake-up, since a wait can end early. A sleepMs link replaces all of this and is not told about
// untilStop.
void VideoEngine::sleepOnTick(uint32_t ms, bool untilStop)
{
    if (links.sleepMs) {
        links.sleepMs(ms);
        return;
    }
    WaitClock &clock = tickClock();
    const uint64_t until = clock.nowMs() + ms;
    std::unique_lock<std::mutex> lock(tickMutex);
    while (!(untilStop && stopRequested.load())) {
        const int blockingMs = clock.blockingMsUntil(until);
        if (blockingMs == 0)
            return;
        // A clock that moves only when advanced wakes us through its wake-up.
        if (blockingMs < 0)
            tickWake.wait(lock);
        else
            tickWake.wait_for(lock, std::chrono::milliseconds(blockingMs));
    }
}

// The engine thread's body. The preset from startThread is applied first, so the first tick finds
// the input set up and the raster known. After that the watchdog is kicked once per tick, so a
// tick that hangs stops the kicks.
void VideoEngine::run()
{
    // Watched only once it really runs: a thread that never started must not starve the
    // watchdog into a reboot.
    setWatchdogClientEnabled(WatchdogClient::VideoEngine, true);
    videoProcessor->applyPreset(preset);
    passVideoRectangle();
    uint64_t now = tickNowMs();
    uint32_t deadline = uint32_t(now) + TickMs;
    std::optional<EngineTickStatistics> statistics;
    if (const std::optional<int64_t> period = EngineTickStatistics::periodFromEnvironment())
        statistics.emplace(*period, int64_t(TickMs) * 1000);
    const auto steadyUs = [] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    while (!stopRequested.load()) {
        const int64_t tickStartUs = statistics ? steadyUs() : 0;
        kickWatchdog(WatchdogClient::VideoEngine);
        // Drained ahead of the updates, so a change takes effect in this tick. The raster is
        // passed on between the video and panel updates, so that the panels work with the
        // rectangle of the same tick.
        drainArchiveChanges();
        liveControl->update();
        videoProcessor->update();
        passVideoRectangle();
        panelProcessor->tick(qint64(now), preset);
        videoProcessor->thumbnailTick();
        videoProcessor->histogramTick();
        if (statistics) {
            const int64_t tickEndUs = steadyUs();
            const LiveControlEngine::SendsDropped dropped = liveControl->sendsDropped();
            statistics->setCount("Art-Net sends dropped", dropped.artNet);
            statistics->setCount("sACN sends dropped", dropped.sacn);
            if (const std::optional<QString> line = statistics->add(tickStartUs, tickEndUs))
                logQString(LogPriorities::Info, *line);
        }
        // The grid is fixed: after an overrun the next ticks start at once until one ends in
        // time. The signed 32-bit difference holds across the wrap of the count.
        for (;;) {
            now = tickNowMs();
            // With a deadline of 5 just after the wrap and a count of 0xFFFFFFFB, the difference
            // is 10 ms rather than a huge number.
            const int32_t leftMs = int32_t(deadline - uint32_t(now));
            if (leftMs <= 0 || stopRequested.load())
                break;
            sleepOnTick(uint32_t(leftMs), true);
        }
        deadline += TickMs;
    }
    videoProcessor->onEngineThreadEnd();
}

void VideoEngine::passVideoRectangle()
{
    // An empty QRect's right and bottom are its left and top less one: (0, 0, -1, -1) for none.
    const QRect rect = videoProcessor->activeRect();
    // The edges are inclusive: 1920 by 1080 at the origin is passed as (0, 0, 1919, 1079).
    panelProcessor->setInputRaster({rect.left(), rect.top(), rect.right(), rect.bottom()});
}

// Only queues the signal. The processors are called later from drainArchiveChanges, so they see
// the change on the engine thread between two updates.
void VideoEngine::handleArchiveArrayChange(Archive::ArrayChangeSignal signal)
{
    changes.addArrayChange(signal);
}

void VideoEngine::handleArchiveObjectChange(Archive::ObjectChangeSignal signal)
{
    changes.addObjectChange(signal);
}

// Takes the queued changes as one batch; what arrives meanwhile waits for the next tick. Array
// changes go first, then objects, then snapshot requests, whatever order they came in across these
// groups.
void VideoEngine::drainArchiveChanges()
{
    const EngineChangeQueue::Batch batch = changes.take();
    for (const Archive::ArrayChangeSignal &signal : batch.arrays)
        dispatchArrayChange(signal);
    for (const auto &entry : batch.objects)
        dispatchObjectChange(entry.second);
    for (const Archive::ObjectChangeSignal &signal : batch.snapshots)
        onVideoSnapshotStateChange(signal);
}

void VideoEngine::dispatchArrayChange(const Archive::ArrayChangeSignal &signal)
{
    switch (signal.arrayId) {
    case FIXTURE_TEMPLATE_ARRAY_ID:
        panelProcessor->onFixtureTemplateArrayChange(signal);
        break;
    case FIXTURE_ARRAY_ID:
        panelProcessor->onFixtureArrayChange(signal);
        break;
    case GROUP_ARRAY_ID:
        panelProcessor->onGroupArrayChange(signal);
        break;
    case LIVE_CONTROL_ARRAY_ID:
        panelProcessor->applyPendingLiveControl();
        break;
    case VIDEO_INPUT_ARRAY_ID:
        panelProcessor->onVideoInputStateChange(signal);
        break;
    case LAYER_ARRAY_ID:
        panelProcessor->onLayerArrayChange(signal);
        break;
    case 16:
        panelProcessor->onColourLutDataChange(signal);
        break;
    case FRAME_STORE_METADATA_ARRAY_ID:
        panelProcessor->onFrameStoreChange(signal);
        videoProcessor->onFrameStoreArrayChange(signal);
        break;
    default:
        break;
    }
}

// Finds the object by array and object id alone; the database in the reference is not compared. A
// branch that needs the new object skips its call when there is none, so that part keeps its
// former values.
void VideoEngine::dispatchObjectChange(const Archive::ObjectChangeSignal &signal)
{
    const Archive::ObjectRef ref(Archive::CURRENT_DATABASE, signal.arrayId, signal.objectId);
    const auto is = [&ref](const Archive::ObjectRef &watched) {
        return ref.arrayId == watched.arrayId && ref.objectId == watched.objectId;
    };
    if (is(canvasPropertiesRef)) {
        const auto *next = valueAs<CanvasProperties>(signal.newObject);
        videoProcessor->onCanvasPropertiesChange(valueAs<CanvasProperties>(signal.oldObject), next);
        if (next)
            panelProcessor->onCanvasPropertiesChange(*next);
    } else if (is(videoPropertiesRef)) {
        const auto *previous = valueAs<VideoProperties>(signal.oldObject);
        const auto *next = valueAs<VideoProperties>(signal.newObject);
        videoProcessor->onVideoPropertiesChange(previous, next);
        // Comes after the video processor's own handling, because outputFrameRate() is asked once
        // that processor has been given the change.
        if (previous && next)
            panelProcessor->onVideoPropertiesChange(*previous, *next, videoProcessor->outputFrameRate());
    } else if (is(liveControlProfileRef)) {
        const auto *previous = valueAs<LiveControlProfile>(signal.oldObject);
        const auto *next = valueAs<LiveControlProfile>(signal.newObject);
        liveControl->onProfileChanged(previous, next);
        videoProcessor->onLiveControlProfileChange(previous, next);
        panelProcessor->onLiveControlProfileChange(next);
    } else if (is(projectPropertiesRef)) {
        if (const auto *next = valueAs<ProjectProperties>(signal.newObject))
            panelProcessor->onProjectPropertiesChange(next->blackoutFadeTime);
    } else if (is(testPatternPropertiesRef)) {
        const auto *next = valueAs<TestPatternProperties>(signal.newObject);
        panelProcessor->onTestPatternPropertiesChange(next);
        videoProcessor->onTestPatternPropertiesChange(valueAs<TestPatternProperties>(signal.oldObject), next);
    } else if (is(fallbackFrameRef)) {
        panelProcessor->onFallbackFrameChange(valueAs<FallbackFrame>(signal.newObject));
    } else if (is(editPresetRef)) {
        onPresetChange(valueAs<Preset>(signal.newObject));
    } else if (is(videoModeStateRef)) {
        onVideoModeStateChange(valueAs<VideoModeState>(signal.oldObject), valueAs<VideoModeState>(signal.newObject));
    } else if (is(configuredFixturesRef)) {
        panelProcessor->onConfiguredFixturesChange(signal);
    } else if (is(panelNetworkStateRef)) {
        panelProcessor->onPanelNetworkStateChange(signal);
    } else if (is(spectrelStateRef)) {
        if (const auto *next = valueAs<SpectrelState>(signal.newObject))
            panelProcessor->onSpectrelStateChange(next->modeEnabled);
    } else if (is(cameraStateRef)) {
        if (const auto *next = valueAs<CameraState>(signal.newObject))
            panelProcessor->onCameraStateChange(*next);
    }
}

// Passes on only what a new preset changes. The input key is kept before the merge, which may
// overwrite it, and the merge's flags tell what differs. Another input counts as changed input
// settings and is applied at once; otherwise the video processor is called only for input, active
// area or Spectrel changes. The panels get any non-zero flags.
void VideoEngine::onPresetChange(const Preset *next)
{
    if (!next)
        return;
    const VideoInputKey before = preset.videoInput;
    quint32 flags = preset.mergeFrom(*next);
    preset = *next;
    if (before != next->videoInput) {
        flags |= Preset::InputSettingsChanged;
        videoProcessor->applyPreset(preset);
    } else if (flags & (Preset::InputSettingsChanged | Preset::ActiveAreaChanged | Preset::SpectrelChanged)) {
        videoProcessor->applyPreset(preset);
    }
    if (flags != 0)
        panelProcessor->onPresetChange(preset, flags);
}

void VideoEngine::applyVideoModeState(const VideoModeState *state)
{
    panelProcessor->onVideoModeStateChange(state);
    videoProcessor->onVideoModeStateChange(state);
}

// Acts on the moment freeze or Mirel video is switched off, not while it stays off. The wait runs
// inside the tick and a stop request does not shorten it; the time lost is made up by the loop in
// run().
void VideoEngine::onVideoModeStateChange(const VideoModeState *previous, const VideoModeState *next)
{
    if (next)
        applyVideoModeState(next);
    // The panels show the frozen frame until the buffer is refilled; give the pipeline one
    // frame of fresh video before it is cleared.
    if (previous && next && ((previous->freeze && !next->freeze) || (previous->mirelVideo && !next->mirelVideo))) {
        sleepOnTick(FreezeReleaseWaitMs, false);
        videoProcessor->resetFrameBuffer();
    }
}

// Only the step from no request to a request asks for a frame, so a further edit while the request
// still stands does not ask for a second one.
void VideoEngine::onVideoSnapshotStateChange(const Archive::ObjectChangeSignal &signal)
{
    const auto *previous = valueAs<VideoSnapshotState>(signal.oldObject);
    const auto *next = valueAs<VideoSnapshotState>(signal.newObject);
    const bool requested = next && next->request != VideoSnapshotState::NoRequest;
    const bool wasRequested = previous && previous->request != VideoSnapshotState::NoRequest;
    if (!requested || wasRequested || !links.preview)
        return;
    links.preview->requestFrame(
        [this](uint16_t width, uint16_t height, const uint8_t *pixels) { storeSnapshot(width, height, pixels); });
}

// Converts the frame row by row into a QImage and only then opens the transaction, so the edit
// does not stay open during the pixel loop.
void VideoEngine::storeSnapshot(uint16_t width, uint16_t height, const uint8_t *pixels)
{
    if (!pixels || width == 0 || height == 0)
        return;
    // The snapshot converts its own copy: the preview buffer is shared with the preview events.
    QImage image(width, height, QImage::Format_RGB30);
    if (image.isNull())
        return;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<uint32_t *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            uint32_t word;
            // memcpy because the bytes need not be aligned for a 32-bit read; size_t because a
            // product of two 16-bit sizes can exceed an int.
            std::memcpy(&word, pixels + (size_t(y) * width + x) * 4, 4);
            line[x] = previewWordToRgb30(word);
        }
    }
    Archive::runEditTransaction([&image] {
        auto *state = Archive::editObject(videoSnapshotStateRef).as<VideoSnapshotState>();
        if (!state)
            return false;
        state->complete(image, state->format);
        return true;
    });
}

// The engine of the process and whether configureVideoEngine marked it running.
namespace {
// Plain variables without a lock: creating, configuring, halting and destroying the engine must
// not overlap.
VideoEngine *engineInstance = nullptr;
bool engineRunning = false;
} // namespace

void createVideoEngine(uint32_t platformCode, int productType, int liveControlInterface)
{
    if (!engineInstance)
        createVideoEngine(platformCode, productType, liveControlInterface, VideoEngine::Links::unit());
}

void createVideoEngine(uint32_t platformCode, int productType, int liveControlInterface, VideoEngine::Links links)
{
    if (engineInstance)
        return;
    engineInstance = new VideoEngine(platformCode, uint32_t(productType), liveControlInterface, std::move(links));
    // The static makes the exit handler register once, even if the engine is destroyed and created
    // again. An engine already gone by then does no harm, since deleting a null pointer has no
    // effect.
    static const bool hooked = [] {
        std::atexit([] { destroyVideoEngine(); });
        return true;
    }();
    (void)hooked;
}

void destroyVideoEngine()
{
    delete engineInstance;
    engineInstance = nullptr;
    engineRunning = false;
}

bool videoEngineExists()
{
    return engineInstance != nullptr;
}

VideoEngine *videoEngine()
{
    return engineInstance;
}

void startVideoEngine()
{
    if (engineInstance)
        engineInstance->start();
}

// Does nothing before startVideoEngine() has succeeded or while the engine is marked running, so a
// new writer is taken only after haltVideoEngine(). The thread starts with the edit preset as read
// here.
void configureVideoEngine(ParameterWriter writer)
{
    if (!engineInstance || !engineInstance->isStarted() || engineRunning)
        return;
    Archive::ConstObjectPtr live;
    try {
        live = Archive::getObject(editPresetRef);
    } catch (const Archive::archive_exception &) { }
    if (const auto *preset = live.as<Preset>())
        engineInstance->startThread(*preset, std::move(writer));
    engineRunning = true;
}

// Ends only the thread; the engine stays created and started, so configureVideoEngine() can follow
// with another writer.
void haltVideoEngine()
{
    if (!engineInstance || !engineRunning)
        return;
    engineInstance->stopThread();
    engineRunning = false;
}

void stopVideoEngine()
{
    if (engineInstance)
        engineInstance->stop();
}

bool videoEngineRunning()
{
    return engineRunning;
}

bool setVideoInputEdidRate(uint8_t hdr)
{
    return engineInstance && engineInstance->video().programDefaultEdid(hdr != 0);
}

void setVideoThumbnailScale(int scale)
{
    if (engineInstance)
        engineInstance->video().setThumbnailScale(scale);
}

void setVideoHistogramEnabled(const VideoInputKey &key, bool enabled)
{
    if (engineInstance)
        engineInstance->video().setHistogramEnabled(key, enabled);
}

void setVideoPreviewEnabled(bool enabled)
{
    if (engineInstance && engineInstance->preview())
        engineInstance->preview()->setContinuous(enabled);
}

int videoEngineMaxFrameTime(int port)
{
    return engineInstance ? int(engineInstance->panels().maxFrameTime(quint32(port))) : 0;
}

int64_t videoEngineBufferFlipDelay()
{
    return engineInstance ? engineInstance->panels().bufferFlipDelay() : 0;
}
