#pragma once
// The FPGA video path of the processor in the video engine's terms: one object that owns every
// video block of the FPGA image (the SDI and HDMI inputs with their receivers, colour converters
// and processing amplifiers, the chroma resampler, switch, scaler, timing coordinator and test
// pattern generator, the thumbnail and histogram captures and the HDMI board controller) and
// decides which input feeds the output, programs the timing for the chosen reference, turns input
// colour signalling into converter coefficients, gates inputs the output cannot take, reports lock
// changes to the log and the front-panel LEDs and keeps the HDMI input EDID in step.
//
// Keys: kind 6 is the HDMI input, every other kind the SDI input; kind 0 index 1 is the reference
// input, index 2 the active input (resolved through the active input's key). Timing sources: 0
// the internal generator, 1 HDMI, 2 SDI, 3 the reference input.
//
// Threads: the engine thread (40 ms tick) for everything but updateEdid, which runs on one other
// thread at a time (the engine's reconfiguration job) and touches only the EDID cache, the
// EEPROM's I2C master and status register 7 of the HDMI board. Nothing is locked. The waits of
// applyInput (the switch's completion, bounded; 42 ms) and of poll on a lost input (42 ms) block
// the engine thread; the HDMI board's never do (HdmiBoardController.h).

#include "hardware/ChromaResampler.h"
#include "hardware/ColourSpaceConverter.h"
#include "hardware/HdmiBoardController.h"
#include "hardware/HdmiGatedVideoInput.h"
#include "hardware/HistogramCapture.h"
#include "hardware/InputPlacement.h"
#include "hardware/ProcAmp.h"
#include "hardware/ProcAmpSettings.h"
#include "hardware/RegisterHandle.h"
#include "hardware/SdiMultiRateAdapter.h"
#include "hardware/SdiRx.h"
#include "hardware/TestPattern.h"
#include "hardware/ThumbnailCapture.h"
#include "hardware/TimingCoordinator.h"
#include "hardware/VideoScaler.h"
#include "hardware/VideoSwitch.h"
#include "os/threads/WaitClock.h"
#include "zentavo_objects/CanvasCapacity.h"
#include "zentavo_objects/FrameRate.h"
#include "zentavo_objects/VideoInputKey.h"

#include <array>
#include <cstdint>
#include <functional>

namespace Hardware {

struct VideoPipelineCallbacks
{
    HistogramCapture::Callback histogram;
    ThumbnailCapture::Callback thumbnail;
};

struct InputTimingReport
{
    uint32_t activeWidth = 0;
    uint32_t activeHeight = 0;
    uint32_t totalWidth = 0;
    uint32_t totalHeight = 0; // both fields when interlaced
    uint8_t interlaced = 0;
};

struct HdrMetadataReport
{
    uint8_t transfer = 0; // an HdrFormat value
    double minLuminance = 0; // cd/m²
    uint16_t maxLuminance = 0;
    uint16_t maxContentLightLevel = 0;
    uint16_t maxFrameAverageLightLevel = 0;
    double redX = 0, redY = 0, greenX = 0, greenY = 0, blueX = 0, blueY = 0;
    double whiteX = 0, whiteY = 0;
};

// A test pattern type's generator settings: the mode, the steps, and the two colours (ARGB) where
// the type writes them.
struct TestPatternSettings
{
    uint32_t mode = 0;
    uint32_t dx = 0;
    uint32_t dy = 0;
    bool writesColourA = true;
    uint32_t colourA = 0;
    bool writesColourB = true;
    uint32_t colourB = 0;
};
TestPatternSettings testPatternSettings(uint32_t type);

class VideoPipeline
{
public:
    using Sleep = std::function<void(uint32_t ms)>;
    // (switched on, switched off) LED bits; whether the coprocessor answered.
    using LedRequest = std::function<bool(uint8_t on, uint8_t off)>;

    static constexpr uint8_t SdiLockedLed = 0x04;
    static constexpr uint8_t HdmiLockedLed = 0x08;
    static constexpr uint8_t ReferenceLockedLed = 0x80;
    static constexpr uint64_t SwitchWaitMs = 100;
    static constexpr uint32_t FrameSettleMs = 42;
    static constexpr double ReferenceClockHz = 150000000.0;
    static constexpr double MaxPatternLoad = 540000000.0; // pixels a second a moving pattern may have

    // clock and sleep: the HDMI board's steps, the bounds of the pipeline's waits on registers and
    // its own sleeps (tests move them).
    explicit VideoPipeline(WaitClock &clock = systemWaitClock(), Sleep sleep = nullptr);
    VideoPipeline(const VideoPipeline &) = delete;
    VideoPipeline &operator=(const VideoPipeline &) = delete;

    // The front-panel LEDs (by default the coprocessor's, mode 1, 1000 ms) and the hold flag of
    // the video mode state (by default the project's VideoModeState).
    void setLedRequest(LedRequest request) { m_ledRequest = std::move(request); }
    void setHoldFlagSource(std::function<bool()> source) { m_holdFlag = std::move(source); }

    bool open(const VideoPipelineCallbacks &callbacks);
    bool openOnce(const VideoPipelineCallbacks &callbacks);

    void setCanvasTiming(const CanvasCapacity &capacity);
    void setSplitFrameMode(bool flag);
    void setGamma(double value);
    // Refuses a rate that is not above 0 or whose register values do not fit (logged once a call).
    bool setOutputFrameRate(double rate);
    double setInputPeriod(const VideoInputKey &key, uint32_t count);
    void setTimingPhase(uint32_t multiplier, double phase);
    void setTimingReference(const VideoInputKey &key);
    void setActiveInput(const VideoInputKey &key);
    double outputFrameRate() const;
    unsigned timingSourceIndex(const VideoInputKey &key) const;
    double measuredInputRate(const VideoInputKey &key) const;
    void timingSourceStatus(const VideoInputKey &key, bool &selected, bool &locked, bool &present,
                            uint32_t &count) const;
    static bool isPipelineInput(const VideoInputKey &key);
    void inputLockState(const VideoInputKey &key, bool &gateOpen, bool &locked) const;
    InputTimingReport inputTiming(const VideoInputKey &key) const;
    uint32_t hdmiInfoWord() const;
    uint8_t sdiStandardCode() const;
    HdrMetadataReport hdmiHdrMetadata(const VideoInputKey &key) const;
    void openInputGate(const VideoInputKey &key);
    void applyProcAmp(const VideoInputKey &key, ProcAmpSettings &settings);
    void configureSdiColour();
    void setHdmiColourOverrides(uint8_t format, uint8_t range);
    void configureHdmiColour();
    // False when the switch does not report the routing to nothing done in time (logged once);
    // nothing further is changed then.
    bool applyInput(const InputPlacement &placement);
    bool reapplyInput();
    void setTestPattern(uint32_t type, uint32_t orientation);
    void setPatternColour1(const std::array<uint16_t, 4> &rgba);
    void setPatternColour2(const std::array<uint16_t, 4> &rgba);
    void setPatternColour3(const std::array<uint16_t, 4> &rgba);
    void setPatternParameter(uint32_t value);
    void applyTestPattern();
    void poll();
    // Keeps the HDMI input EEPROM equal to data (at most 256 bytes): true when it already was or
    // the rewrite verified. The cache takes data only after a verified rewrite, so a failed one is
    // tried again by the next call.
    bool updateEdid(const uint8_t *data, int length);
    void clearSchedulerWord();

    ThumbnailCapture &thumbnails() { return m_thumbnails; }
    HistogramCapture &histogram() { return m_histogram; }

    const InputPlacement &placement() const { return m_placement; }
    const VideoInputKey &activeInput() const { return m_activeInput; }
    const VideoInputKey &timingReference() const { return m_timingReference; }
    const FrameRate &frameRate() const { return m_frameRate; }
    uint32_t timingMultiplier() const { return m_timingMultiplier; }
    uint64_t ledStatus() const { return m_ledStatus; }
    bool activeInputLive() const { return m_activeInputLive; }
    uint32_t patternType() const { return m_patternType; }
    double gamma() const { return m_gamma; }
    bool splitFrameMode() const { return m_splitFrameMode; }
    const std::array<uint8_t, 256> &edidCache() const { return m_edidCache; }
    const HdmiBoardController &hdmiBoard() const { return m_hdmiBoard; }

private:
    const Nerin::GatedVideoInput &inputOf(const VideoInputKey &key) const;
    Nerin::GatedVideoInput &inputOf(const VideoInputKey &key);
    VideoInputKey resolved(const VideoInputKey &key) const;
    VideoInputKey effectiveReference() const;
    void programPhases();
    void applyTimingSource();
    bool holdFlag() const;
    void sleep(uint32_t ms) const;
    bool waitForSwitch() const;

    const WaitClock &m_clock;
    Sleep m_sleep;
    LedRequest m_ledRequest;
    std::function<bool()> m_holdFlag;

    uint8_t m_opened = 0;
    FrameRate m_frameRate{60.0, false};
    uint8_t m_splitFrameMode = 0;
    Nerin::SdiRx m_sdiReceiver;
    Nerin::ColourSpaceConverter m_sdiColourConverter;
    Nerin::SdiMultiRateAdapter m_sdiInput;
    Nerin::ProcAmp m_sdiProcAmp;
    HdmiBoardController m_hdmiBoard;
    Nerin::ChromaResampler m_chromaResampler;
    Nerin::ColourSpaceConverter m_hdmiColourConverter;
    Nerin::HdmiGatedVideoInput m_hdmiInput;
    Nerin::ProcAmp m_hdmiProcAmp;
    Nerin::VideoScaler m_scaler;
    Nerin::VideoSwitch m_videoSwitch;
    Nerin::TimingCoordinator m_timing;
    Nerin::TestPattern m_testPattern;
    ThumbnailCapture m_thumbnails;
    HistogramCapture m_histogram;
    double m_gamma = 2.35;
    VideoInputKey m_activeInput;
    VideoInputKey m_timingReference;
    double m_outputRate = 0;
    double m_timingPhase = 0;
    uint32_t m_timingMultiplier = 1;
    InputPlacement m_placement;
    std::array<uint16_t, 4> m_patternColour1{0, 0, 0, 0xFFFF};
    std::array<uint16_t, 4> m_patternColour2{0, 0, 0, 0xFFFF};
    std::array<uint16_t, 4> m_patternColour3{0, 0, 0, 0xFFFF};
    uint32_t m_patternParameter = 0;
    uint32_t m_patternType = 0;
    uint64_t m_ledStatus = 0;
    uint64_t m_previousLedStatus = 0;
    uint8_t m_activeInputLive = 0;
    uint8_t m_hdmiFormatOverride = 0;
    uint8_t m_hdmiRangeOverride = 0;
    std::array<uint8_t, 256> m_edidCache{};
    RegisterHandle m_schedulerWord;
};

} // namespace Hardware
