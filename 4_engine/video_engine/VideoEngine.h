#pragma once
// The engine that turns the project database into moving pictures: it owns the video processor,
// the Nerin panel processor and the live-control engine, watches the project through 8 array and
// 13 object transponders, queues every notification (EngineChangeQueue) and applies the queued
// changes on its "VideoEngine" thread, which ticks on a fixed 40 ms grid: drain the changes, live
// control, input monitoring, the panel processor's tick, thumbnails and histograms. A tick that
// overruns is followed at once by the next one; the grid does not move.
//
// The application drives the one engine of the process through the free functions below.
//
// Threads: construction, destruction, start, stop, startThread, stopThread and the slots on the
// main thread; run and everything it calls on the engine thread; the preview and snapshot
// callbacks on the preview thread. The queue's mutex is the only lock the slots take.

#include "hardware/CoprocessorLink.h"
#include "hardware/VideoPreview.h"
#include "video_engine/EngineChangeQueue.h"
#include "video_engine/LiveControlEngine.h"
#include "video_engine/NerinPanelProcessor.h"
#include "video_engine/ZentavoVideoProcessor.h"

#include "archive/ArrayTransponder.h"
#include "archive/ObjectTransponder.h"
#include "os/threads/Thread.h"
#include "os/threads/WaitClock.h"
#include "zentavo_objects/Preset.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class VideoEngine : public QObject
{
    Q_OBJECT

public:
    static constexpr int TickMs = 40;
    static constexpr uint32_t FreezeReleaseWaitMs = 42;
    static constexpr int ThreadPriority = 3;

    // What the engine reaches outside itself; unit() is the unit's own. The 40 ms tick keeps its
    // grid on the clock (the system's when none is given) unless elapsedMs and sleepMs replace it.
    struct Links
    {
        std::function<uint64_t()> elapsedMs;
        std::function<void(uint32_t)> sleepMs;
        // Starts the engine thread (Thread::start unless a test replaces it).
        std::function<void(Thread &, Thread::Entry, void *, const std::string &, int)> startThread;
        NerinUnitLinks nerin;
        LiveControlEngine::Receivers receivers;
        Hardware::VideoPreview *preview = nullptr;
        WaitClock *clock = nullptr;
        Hardware::VideoPipeline::Sleep pipelineSleep;

        static Links unit();
    };

    VideoEngine(uint32_t platformCode, uint32_t productType, int32_t liveControlInterface, Links links);
    ~VideoEngine() override;
    VideoEngine(const VideoEngine &) = delete;
    VideoEngine &operator=(const VideoEngine &) = delete;

    void start();
    void stop();
    // Only while no engine thread exists. False (with a log line) when the thread did not start.
    bool startThread(const Preset &preset, ParameterWriter writer);
    void stopThread();

    bool isStarted() const { return started; }
    bool threadExists() const { return bool(thread); }
    ZentavoVideoProcessor &video() { return *videoProcessor; }
    NerinPanelProcessor &panels() { return *panelProcessor; }
    LiveControlEngine &liveControlEngine() { return *liveControl; }
    const EngineChangeQueue &changeQueue() const { return changes; }
    Hardware::VideoPreview *preview() const { return links.preview; }
    // One drain of the queued changes, as the engine thread runs it each tick.
    void drainArchiveChanges();
    // The video processor's active rectangle, (0, 0, -1, -1) when the pipeline has none, handed
    // to the panel processor, as the engine thread does at its start and after each video
    // update; the panel processor acts only when it changed.
    void passVideoRectangle();

public slots:
    void handleArchiveArrayChange(Archive::ArrayChangeSignal signal);
    void handleArchiveObjectChange(Archive::ObjectChangeSignal signal);

private:
    static void threadEntry(void *engine);
    void run();
    WaitClock &tickClock() const { return links.clock ? *links.clock : systemWaitClock(); }
    uint64_t tickNowMs() const;
    // Until ms have passed on the tick's clock; with untilStop also until the thread is asked to
    // stop.
    void sleepOnTick(uint32_t ms, bool untilStop);
    void connectArchive();
    void disconnectArchive();
    void dispatchArrayChange(const Archive::ArrayChangeSignal &signal);
    void dispatchObjectChange(const Archive::ObjectChangeSignal &signal);
    void onPresetChange(const Preset *next);
    void applyVideoModeState(const VideoModeState *state);
    void onVideoModeStateChange(const VideoModeState *previous, const VideoModeState *next);
    void onVideoSnapshotStateChange(const Archive::ObjectChangeSignal &signal);
    void storeSnapshot(uint16_t width, uint16_t height, const uint8_t *pixels);
    void postVideoEvent(ZentavoVideoProcessor::VideoEvent event);
    void postHistogramEvent(ZentavoVideoProcessor::HistogramEvent event);

    const Links links;
    bool started = false;
    std::unique_ptr<Thread> thread;
    std::atomic<bool> stopRequested{true};
    // Wakes the tick's wait on an advance of the clock or a stop request.
    std::mutex tickMutex;
    std::condition_variable tickWake;
    int tickWakeUpId = 0;
    EngineChangeQueue changes;
    Archive::ConstObjectPtr usageTracker;
    Preset preset;
    std::unique_ptr<NerinPanelProcessor> panelProcessor;
    std::unique_ptr<ZentavoVideoProcessor> videoProcessor;
    std::unique_ptr<LiveControlEngine> liveControl;
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> arrayTransponders;
    std::vector<std::unique_ptr<Archive::ObjectTransponder>> objectTransponders;
};

// The 30-bit pixel layout of QImage::Format_RGB30 (red 29-20, green 19-10, blue 9-0) from the
// FPGA's preview word: the 8 high bits of red, green and blue in 23-16, 15-8 and 7-0 and their 2
// low bits in 29-28, 27-26 and 25-24.
uint32_t previewWordToRgb30(uint32_t word);

// The application's interface to the engine of the process; each does nothing (or returns 0 or
// false) without an engine. Main thread.
void createVideoEngine(uint32_t platformCode, int productType, int liveControlInterface);
void createVideoEngine(uint32_t platformCode, int productType, int liveControlInterface, VideoEngine::Links links);
void destroyVideoEngine();
bool videoEngineExists();
VideoEngine *videoEngine();
void startVideoEngine();
// Starts the engine thread on the live preset once, while the engine is started and not yet
// marked running; marks it running (also without a live preset).
void configureVideoEngine(ParameterWriter writer);
void haltVideoEngine();
void stopVideoEngine();
bool videoEngineRunning();
bool setVideoInputEdidRate(uint8_t hdr);
void setVideoThumbnailScale(int scale);
void setVideoHistogramEnabled(const VideoInputKey &key, bool enabled);
void setVideoPreviewEnabled(bool enabled);
int videoEngineMaxFrameTime(int port);
int64_t videoEngineBufferFlipDelay();
