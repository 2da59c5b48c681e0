#pragma once
// The engine-side controller of the FPGA video pipeline: per-input bookkeeping (slots, processing
// amplifier state, timing entries), the canvas capacity the pipeline and the HDMI input EDID
// follow, the live preset's input placement and active area, the test pattern or stored frame the
// generator shows, live-control values for the processing amplifier and the active area, the EDID
// the unit's HDMI input advertises, and the thumbnails and histograms handed to the interface.
//
// Threads: the engine thread for everything but initialise, stop and resetActiveAreaOffsets
// (main thread, while no engine thread runs) and programDefaultEdid, setThumbnailScale and
// setHistogramEnabled (main thread, any time; they touch only the EDID, the thumbnailers' scale
// and the histogram subscriptions). The EDID reconfiguration job runs on the global thread pool
// with its own copy of the canvas capacity; it and programDefaultEdid take m_edidLock, so one
// EDID is programmed at a time. The thumbnailers' sizes are under m_thumbnailLock, which the
// scale, the thumbnail steps and the sizing of a new signal take; the histogram capture locks
// its own subscriptions.

#include "archive/ArrayChangeSignal.h"
#include "hardware/HistogramData.h"
#include "hardware/InputPlacement.h"
#include "hardware/ProcAmpSettings.h"
#include "hardware/VideoPipeline.h"
#include "zentavo_objects/ActiveAreaPreset.h"
#include "zentavo_objects/CanvasCapacity.h"
#include "zentavo_objects/SpectrelPreset.h"
#include "zentavo_objects/VideoInputKey.h"
#include "zentavo_objects/VideoInputPreset.h"
#include "zentavo_objects/VideoModeState.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <vector>

class CanvasProperties;
class LiveControlProfile;
class Preset;
class TestPatternProperties;
class VideoProperties;

// The processing amplifier state of one input: the preset values are the settings' bases, the
// live-control values their trims.
using ProcAmpState = Hardware::ProcAmpSettings;

// The name the unit gives itself in its input EDID, by product type.
QString productDisplayName(uint32_t productType);

// What the test-pattern generator shows when asked for a still: a test pattern or a stored frame.
using StillSelection = VideoModeState::StillImage;

// The pattern code of a stored frame; a test pattern's code is its own value.
constexpr uint32_t StoredFramePatternCode = 25;
uint32_t stillPatternCode(const StillSelection &selection);
// The committed video mode state's selection, or the fallback frame while the fallback is
// active; no test pattern (0) without a mode state.
StillSelection currentStillSelection();
// The HDR format a still is shown in: a test pattern's from the properties; a stored frame's from
// its metadata, From Input when it follows the input or does not exist.
uint8_t stillImageHdrFormat(const StillSelection &selection, const TestPatternProperties &properties);

// HDR format numbers: 1 From Input, 2 SDR, 3 PQ, 4 HLG.
uint32_t inputSignalFormatCode(uint8_t inputFormat);
uint32_t panelSignalFormatCode(bool overrideSet, bool stillShown, uint8_t stillFormat, uint8_t inputFormat);
uint32_t transferCurveCode(uint8_t format);

// The 256-byte EDID for a canvas capacity: a custom size offers the canvas size at its one rate
// (preferred when the capacity is for ultra-low latency), otherwise the standard modes, or every
// rate up to the canvas rate when that is above 60 Hz. Empty when the builder refuses.
QByteArray buildCanvasInputEdid(const QString &productName, const CanvasCapacity &capacity, bool hdr);

class ZentavoVideoProcessor
{
public:
    // While an HDMI input stays locked, a total line length that differs from the last poll's
    // marks its timing unstable; this many polls of one length (about 1 s at the engine's 40 ms
    // tick) clear the mark. A new lock or a loss clears it too.
    static constexpr uint32_t StableTimingPolls = 25;

    struct InputEntry
    {
        VideoInputKey key;
        uint32_t slot = 0;
        bool lastVideoLock = false;
        bool lastReceiverLock = false;
        // The HDMI line-length watch: the total width at the last poll and how many polls in a
        // row it has held.
        uint32_t lastTotalWidth = 0;
        uint32_t stablePolls = 0;
    };
    struct TimingEntry
    {
        VideoInputKey key;
        bool locked = false;
        uint32_t rateCode = 0;
    };
    struct ActiveAreaOffsets
    {
        int16_t left = 0;
        int16_t top = 0;
        int16_t width = 0;
        int16_t height = 0;
        bool operator==(const ActiveAreaOffsets &other) const
        {
            return left == other.left && top == other.top && width == other.width && height == other.height;
        }
    };

    static constexpr int FirstOffsetChannel = 10;

    // What the processor hands the interface: an input's thumbnail (a QImage, or a null variant
    // that clears it) and its histograms (an empty pointer: none for this input).
    struct VideoEvent
    {
        uint32_t word = 0;
        VideoInputKey key;
        QVariant image;
    };
    struct HistogramEvent
    {
        VideoInputKey key;
        HistogramDataPtr data;
    };
    // The engine posts these to the interface; until it sets a sink they are dropped. The video
    // sink runs on the engine thread (a thumbnail under the thumbnail lock: it must not call back
    // into the processor); the histogram sink on the engine thread, and on the thread that ends
    // a subscription for its empty histogram.
    struct EventSink
    {
        std::function<void(VideoEvent)> video;
        std::function<void(HistogramEvent)> histogram;
    };

    // clock and sleep go to the pipeline (tests move them).
    ZentavoVideoProcessor(uint32_t platformCode, uint32_t productType, WaitClock &clock = systemWaitClock(),
                          Hardware::VideoPipeline::Sleep sleep = nullptr);
    ~ZentavoVideoProcessor();
    ZentavoVideoProcessor(const ZentavoVideoProcessor &) = delete;
    ZentavoVideoProcessor &operator=(const ZentavoVideoProcessor &) = delete;

    void addInput(const VideoInputKey &key, uint32_t slot);
    // Opens the pipeline once and hands it the canvas capacity of canvas and the genlock settings
    // of video (either may be null) and starts the EDID reconfiguration; false when the pipeline
    // did not open, nothing applied then.
    // The test-pattern colours and HDR format come from the current database's
    // TestPatternProperties where it has one.
    bool initialise(const CanvasProperties *canvas, const VideoProperties *video = nullptr);
    // Set before the engine thread starts.
    void setEventSink(EventSink sink) { m_eventSink = std::move(sink); }
    // Waits for a running reconfiguration and clears the per-input tables; the pipeline stays open.
    void stop();
    void resetActiveAreaOffsets();

    void onCanvasPropertiesChange(const CanvasProperties *oldProperties, const CanvasProperties *newProperties);
    void onVideoPropertiesChange(const VideoProperties *oldProperties, const VideoProperties *newProperties);
    void onLiveControlProfileChange(const LiveControlProfile *oldProfile, const LiveControlProfile *newProfile);
    void onTestPatternPropertiesChange(const TestPatternProperties *oldProperties,
                                       const TestPatternProperties *newProperties);
    // The generator follows the state's test pattern or fallback frame; null shows nothing.
    void onVideoModeStateChange(const VideoModeState *state);
    // A changed stored frame that is the current selection may change the still's format.
    void onFrameStoreArrayChange(const Archive::ArrayChangeSignal &signal);

    // The preset's current input with its placement (the settings' window of the input shown in
    // the active area of the canvas, moved by the live offsets) when the input settings, the
    // active area or the preset's fade word ask for it, the HDMI colour overrides for an HDMI preset, and the
    // processing amplifier values of the current input and of the first SDI and HDMI inputs where
    // the preset holds settings for them. An input the preset holds no settings for, or that was
    // never registered, is skipped: presets come from files and remote clients.
    void applyPreset(const Preset &preset);
    // The input placement of the settings, the active area and the live offsets.
    Hardware::InputPlacement buildInputFormat(const VideoInputPreset &settings, const ActiveAreaPreset &area) const;
    // The active area the pipeline computed for the applied input (where the input lands, clipped
    // to the canvas; the test pattern is drawn at its size), as inclusive corners; QRect()
    // (0, 0, -1, -1) when the area is off or could not be computed.
    QRect activeRect() const;

    // Op codes 0 to 9 of a registered input; the pipeline takes the value at the next tick.
    void applyLiveControl(const VideoInputKey &key, int op, double value);
    // Channels 10 top, 11 left, 12 width, 13 height; others are ignored.
    void setActiveAreaOffset(int channel, double value);

    // One engine tick of input monitoring: follows each registered input's gate and receiver lock,
    // sets up an input whose signal arrives, and the timing sources' locks, writing the run-time
    // state objects in one transaction that is committed only when something changed. A state
    // object missing from the database is skipped; an archive failure drops the tick's writes.
    void update();
    // Follows the timing inputs' locks into the timing state; whether anything changed.
    bool updateTimingLock();

    // One thumbnail and one histogram transfer step of the pipeline (engine thread).
    void thumbnailTick();
    void histogramTick() { m_pipeline.histogram().tick(); }
    void resetFrameBuffer() { m_pipeline.clearSchedulerWord(); }
    // After the last tick: the generator off, every input's thumbnail cleared.
    void onEngineThreadEnd();

    // Builds the standard EDID at 3840 x 2160 and programs it; whether it is on the input.
    bool programDefaultEdid(bool hdr);
    // Thumbnails fit 96 x 54 below level 2, else 192 x 108.
    void setThumbnailScale(int level);
    void setHistogramEnabled(const VideoInputKey &key, bool enabled)
    {
        m_pipeline.histogram().setSubscribed(key, enabled);
    }
    // Starts the EDID reconfiguration on the global thread pool after the previous one ended.
    void reconfigure();
    void waitForReconfiguration();

    uint32_t platformCode() const { return m_platformCode; }
    uint32_t productType() const { return m_productType; }
    const CanvasCapacity &canvasCapacity() const { return m_canvasCapacity; }
    const ActiveAreaOffsets &activeAreaOffsets() const { return m_activeAreaOffsets; }
    bool offsetsChanged() const { return m_offsetsChanged; }
    const std::vector<InputEntry> &inputs() const { return m_inputs; }
    const std::map<VideoInputKey, uint32_t> &inputSlots() const { return m_inputSlots; }
    const std::map<VideoInputKey, TimingEntry> &timingEntries() const { return m_timingEntries; }
    // Null for an input that was never registered.
    const ProcAmpState *procAmp(const VideoInputKey &key) const;
    double outputFrameRate() const { return m_outputFrameRate; }
    uint32_t patternCode() const { return m_patternCode; }
    uint8_t stillFormat() const { return m_stillFormat; }
    const QRect &patternRect() const { return m_patternRect; }
    const SpectrelPreset &colourSpaceTargets() const { return m_colourSpaceTargets; }
    Hardware::VideoPipeline &pipeline() { return m_pipeline; }
    // How many reconfiguration jobs started.
    int reconfigurations() const { return m_reconfigurations; }

private:
    void updateActiveRect();
    void applyTestPattern();
    void postVideoEvent(const VideoInputKey &key, QVariant image);
    void onThumbnail(const VideoInputKey &key, const uint8_t *pixels, uint32_t width, uint32_t height);
    void applyFrameRateSettings(const VideoProperties &oldProperties, const VideoProperties &newProperties);
    // The preset values of settings into its input's state; null for an unregistered input.
    ProcAmpState *loadProcAmp(const VideoInputPreset &settings);

    // The pool job: builds the EDID from its own copies and programs it.
    void reconfigureJob(CanvasCapacity capacity, bool hdr);
    bool programEdid(const QByteArray &edid);

    const uint32_t m_platformCode;
    const uint32_t m_productType;
    VideoInputPreset m_appliedInputSettings;
    ActiveAreaPreset m_appliedActiveArea;
    SpectrelPreset m_colourSpaceTargets;
    CanvasCapacity m_canvasCapacity;
    bool m_canvasHdr = false;
    ActiveAreaOffsets m_activeAreaOffsets;
    bool m_offsetsChanged = false;
    uint32_t m_patternCode = 0;
    QRect m_patternRect;
    uint8_t m_stillFormat = 2;
    EventSink m_eventSink;
    std::map<VideoInputKey, uint32_t> m_inputSlots;
    std::vector<InputEntry> m_inputs;
    std::future<void> m_reconfigureJob;
    int m_reconfigurations = 0;
    std::map<VideoInputKey, ProcAmpState> m_procAmp;
    double m_outputFrameRate = 60.0;
    std::map<VideoInputKey, TimingEntry> m_timingEntries;
    bool m_timingSourceFound = false;
    std::mutex m_edidLock; // the EDID cache and the EEPROM's writes; taken last
    std::mutex m_thumbnailLock; // the thumbnailers' sizes and scale
    Hardware::VideoPipeline m_pipeline;
};
