#pragma once
// The engine-side controller of the FPGA video pipeline: per-input bookkeeping (slots, processing
// amplifier state, timing entries), the canvas capacity the pipeline and the HDMI input EDID
// follow, live-control values for the processing amplifier and the active area, and the EDID the
// unit's HDMI input advertises.
//
// Threads: the engine thread for everything but initialise, stop and resetActiveAreaOffsets
// (main thread, while no engine thread runs) and programDefaultEdid (main thread, any time). The
// EDID reconfiguration job runs on the global thread pool with its own copy of the canvas
// capacity; it and programDefaultEdid take m_edidLock, so one EDID is programmed at a time.

#include "hardware/ProcAmpSettings.h"
#include "hardware/VideoPipeline.h"
#include "zentavo_objects/CanvasCapacity.h"
#include "zentavo_objects/VideoInputKey.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <future>
#include <map>
#include <mutex>
#include <vector>

class CanvasProperties;
class LiveControlProfile;
class Preset;
class VideoInputPreset;
class VideoProperties;

// The processing amplifier state of one input: the preset values are the settings' bases, the
// live-control values their trims.
using ProcAmpState = Hardware::ProcAmpSettings;

// The name the unit gives itself in its input EDID, by product type.
QString productDisplayName(uint32_t productType);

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
    struct InputEntry
    {
        VideoInputKey key;
        uint32_t slot = 0;
        bool lastVideoLock = false;
        bool lastReceiverLock = false;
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
    bool initialise(const CanvasProperties *canvas, const VideoProperties *video = nullptr,
                    const Hardware::VideoPipelineCallbacks &callbacks = {});
    // Waits for a running reconfiguration and clears the per-input tables; the pipeline stays open.
    void stop();
    void resetActiveAreaOffsets();

    void onCanvasPropertiesChange(const CanvasProperties *oldProperties, const CanvasProperties *newProperties);
    void onVideoPropertiesChange(const VideoProperties *oldProperties, const VideoProperties *newProperties);
    void onLiveControlProfileChange(const LiveControlProfile *oldProfile, const LiveControlProfile *newProfile);

    // The processing amplifier values of the preset's current input, and of the first SDI and HDMI
    // inputs where the preset holds settings for them, go to the pipeline; the HDMI colour
    // overrides follow an HDMI preset. An input the preset holds no settings for, or that was
    // never registered, is skipped: presets come from files and remote clients.
    void applyPreset(const Preset &preset);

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

    // Builds the standard EDID at 3840 x 2160 and programs it; whether it is on the input.
    bool programDefaultEdid(bool hdr);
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
    Hardware::VideoPipeline &pipeline() { return m_pipeline; }
    // How many reconfiguration jobs started.
    int reconfigurations() const { return m_reconfigurations; }

private:
    void applyFrameRateSettings(const VideoProperties &oldProperties, const VideoProperties &newProperties);
    // The preset values of settings into its input's state; null for an unregistered input.
    ProcAmpState *loadProcAmp(const VideoInputPreset &settings);

    // The pool job: builds the EDID from its own copies and programs it.
    void reconfigureJob(CanvasCapacity capacity, bool hdr);
    bool programEdid(const QByteArray &edid);

    const uint32_t m_platformCode;
    const uint32_t m_productType;
    CanvasCapacity m_canvasCapacity;
    bool m_canvasHdr = false;
    ActiveAreaOffsets m_activeAreaOffsets;
    bool m_offsetsChanged = false;
    uint32_t m_patternCode = 0;
    uint8_t m_stillFormat = 2;
    std::map<VideoInputKey, uint32_t> m_inputSlots;
    std::vector<InputEntry> m_inputs;
    std::future<void> m_reconfigureJob;
    int m_reconfigurations = 0;
    std::map<VideoInputKey, ProcAmpState> m_procAmp;
    double m_outputFrameRate = 60.0;
    std::map<VideoInputKey, TimingEntry> m_timingEntries;
    bool m_timingSourceFound = false;
    std::mutex m_edidLock; // the EDID cache and the EEPROM's writes; taken last
    Hardware::VideoPipeline m_pipeline;
};
