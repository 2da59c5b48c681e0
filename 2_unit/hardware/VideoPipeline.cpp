/*
 * Drives the FPGA's video blocks: routes one of two inputs through the switch, fits it to its
 * destination, ties output timing to a chosen reference and runs the test pattern generator. open
 * comes first, since it opens the register blocks the other methods use. applyInput empties the
 * switch, checks the input, programs the scaler and stores the placement, whose size the pattern
 * code reads later. The timing setters meet in programPhases, which works from the stored
 * reference, multiplier, phase and split-frame flag. poll compares lock bits with the previous
 * tick to drive the log and the LEDs, and reapplies the pattern when the active input comes or
 * goes.
 */
#include "hardware/VideoPipeline.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "hardware/CoprocessorLink.h"
#include "os/threads/Clock.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/HdrFormat.h"
#include "zentavo_objects/TestPatternType.h"
#include "zentavo_objects/VideoModeState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Hardware {

namespace {

constexpr uint64_t sdiReceiverOffset = Nerin::SdiRx::Offset;
constexpr uint64_t schedulerWordOffset = 0x6001C;
constexpr uint32_t schedulerWordBytes = 4;

// The project's video mode state (misc_state array 9, object 0).
constexpr Archive::ArrayId videoModeStateArray = 9;
constexpr Archive::ObjectId videoModeStateObject = 0;

constexpr uint32_t opaqueWhite = 0xFFFFFFFF;
constexpr uint32_t opaqueBlack = 0xFF000000;

// Guards the conversions to uint32_t: casting a double that is NaN, infinite, negative or above
// 4294967295 is undefined or meaningless in C++, so such values are turned away first.
bool fitsRegister(double value)
{
    return std::isfinite(value) && value >= 0 && value <= double(std::numeric_limits<uint32_t>::max());
}

} // namespace

// Maps a pattern type to generator settings without touching hardware. Pairs such as 10 and 11, 12
// and 13 or 26 and 27 share mode and colours and differ only in their steps. Types whose colours
// depend on run-time state leave the matching writes flag false, and applyTestPattern supplies
// those values.
TestPatternSettings testPatternSettings(uint32_t type)
{
    const auto colours = [](uint32_t mode, uint32_t dx, uint32_t dy, uint32_t a, uint32_t b) {
        return TestPatternSettings{mode, dx, dy, true, a, true, b};
    };
    switch (type) {
    case 1:
        return colours(1, 0, 0, opaqueWhite, opaqueBlack);
    // Types 2 to 9 share mode 2 with colour A at 0, so colour B alone tells them apart. It is ARGB
    // with full alpha: 0xFFFF0000 is red, 0xFF00FFFF cyan.
    case 2:
        return colours(2, 0, 0, 0, 0xFFFF0000);
    case 3:
        return colours(2, 0, 0, 0, 0xFF00FF00);
    case 4:
        return colours(2, 0, 0, 0, 0xFF0000FF);
    case 5:
        return colours(2, 0, 0, 0, 0xFF00FFFF);
    case 6:
        return colours(2, 0, 0, 0, 0xFFFF00FF);
    case 7:
        return colours(2, 0, 0, 0, 0xFFFFFF00);
    case 8:
        return colours(2, 0, 0, 0, opaqueWhite);
    case 9:
        return colours(2, 0, 0, 0, opaqueBlack);
    case 10:
        return colours(3, 0, 0, opaqueWhite, opaqueBlack);
    case 11:
        return colours(3, 1, 1, opaqueWhite, opaqueBlack);
    case 12:
        return colours(5, 0, 0, opaqueWhite, opaqueBlack);
    case 13:
        return colours(5, 1, 1, opaqueWhite, opaqueBlack);
    case 14:
        return colours(6, 0, 0, 0, 0);
    case 15:
        return colours(6, 1, 0, 0, 0);
    case 16:
        return {7, 0, 0, true, 0, false, 0}; // colour A is the mid grey of the gamma
    case 17:
        return colours(8, 0, 0, opaqueWhite, 0);
    case 18:
        return colours(8, 1, 0, opaqueWhite, 0);
    case 19:
        return {11, 0, 0, false, 0, false, 0}; // the custom colours 2 and 3
    case 20:
        return {11, 1, 1, false, 0, false, 0};
    case 21:
        return colours(9, 0, 0, opaqueWhite, opaqueBlack);
    case 22:
        return {10, 0, 0, false, 0, false, 0}; // the ramp registers
    case 23:
        return {10, 1, 1, false, 0, false, 0};
    case 24:
        return {2, 0, 0, false, 0, false, 0}; // colour B is custom colour 1
    case 26:
        return colours(4, 0, 0, opaqueWhite, opaqueBlack);
    case 27:
        return colours(4, 1, 0, opaqueWhite, opaqueBlack);
    // Types 0 and 25 land here along with unknown numbers. Mode 0 with both colours 0 goes with
    // the generator being switched off for those two in applyTestPattern.
    default:
        return colours(0, 0, 0, 0, 0);
    }
}

// The clock is kept by reference, so it must outlive the pipeline. The HDMI board gets the same
// clock and sleep, which lets one substitute pair control the waits of both.
VideoPipeline::VideoPipeline(WaitClock &clock, Sleep sleep)
    : m_clock(clock), m_sleep(sleep), m_hdmiBoard(clock, sleep), m_histogram(clock)
{ }

// An empty m_sleep means the real sleepMs; an injected function replaces it for every wait made
// through this method.
void VideoPipeline::sleep(uint32_t ms) const
{
    if (m_sleep)
        m_sleep(ms);
    else
        sleepMs(ms);
}

// Tells whether the scheduler word must be left alone. An injected source wins; otherwise the
// archive object is looked up on each call, so a change in the project takes effect without
// notification. A missing object, one of another type or an archive_exception reads as false,
// which permits the clearing.
bool VideoPipeline::holdFlag() const
{
    if (m_holdFlag)
        return m_holdFlag();
    try {
        const Archive::ConstObjectPtr object = Archive::getObject(videoModeStateArray, videoModeStateObject);
        const VideoModeState *state = object.as<VideoModeState>();
        return state && state->fallbackFlag;
    } catch (const Archive::archive_exception &) {
        return false;
    }
}

// The && chain stops at the first block that fails to open, leaving the later ones unopened.
// Thumbnails and histogram come after both inputs because they are handed pointers to them.
bool VideoPipeline::open(const VideoPipelineCallbacks &callbacks)
{
    using namespace Nerin;
    return m_sdiReceiver.open(0, sdiReceiverOffset, SdiRx::Bytes) &&
        m_sdiColourConverter.open(0, ColourSpaceConverter::SdiOffset, ColourSpaceConverter::Bytes) &&
        m_sdiInput.open(0, SdiMultiRateAdapter::Offset, SdiMultiRateAdapter::Bytes) &&
        m_sdiProcAmp.open(0, ProcAmp::SdiOffset, ProcAmp::Bytes) && m_hdmiBoard.open() &&
        m_chromaResampler.open(0, ChromaResampler::Offset, ChromaResampler::Bytes) &&
        m_hdmiColourConverter.open(0, ColourSpaceConverter::HdmiOffset, ColourSpaceConverter::Bytes) &&
        m_hdmiInput.open(0, HdmiGatedVideoInput::Offset, HdmiGatedVideoInput::Bytes) &&
        m_hdmiProcAmp.open(0, ProcAmp::HdmiOffset, ProcAmp::Bytes) &&
        m_videoSwitch.open(0, VideoSwitch::Offset, VideoSwitch::Bytes) &&
        m_scaler.open(0, VideoScaler::Offset, VideoScaler::Bytes) &&
        m_testPattern.open(0, TestPattern::Offset, TestPattern::Bytes) &&
        m_timing.open(0, TimingCoordinator::Offset, TimingCoordinator::Bytes) &&
        m_thumbnails.open(callbacks.thumbnail, &m_hdmiInput, &m_sdiInput) &&
        m_histogram.open(callbacks.histogram, &m_hdmiInput, &m_sdiInput) &&
        m_schedulerWord.open(0, schedulerWordOffset, schedulerWordBytes);
}

bool VideoPipeline::openOnce(const VideoPipelineCallbacks &callbacks)
{
    // A failed open leaves m_opened false, so the next call tries the whole chain again. After a
    // success, later callbacks are ignored.
    if (!m_opened)
        m_opened = open(callbacks);
    return m_opened;
}

// ----- Timing

void VideoPipeline::setCanvasTiming(const CanvasCapacity &capacity)
{
    // The canvas rate never counts as less than 60: a 50 Hz canvas is stored as 60. applyInput
    // compares input rates with this value, so a 60 Hz input is still accepted on such a canvas.
    m_frameRate = capacity.frameRate;
    if (m_frameRate.actualRate() < 60.0)
        m_frameRate = FrameRate(60.0, false);
    setSplitFrameMode(capacity.ultraLowLatency);
}

// The timing coordinator and both inputs must agree on this mode, so they are changed together.
// The flag is stored before programPhases runs, because programPhases reads the member rather than
// an argument.
void VideoPipeline::setSplitFrameMode(bool flag)
{
    if (uint8_t(flag) == m_splitFrameMode)
        return;
    m_splitFrameMode = flag;
    programPhases();
    m_hdmiInput.setSplitFrameMode(flag);
    m_sdiInput.setSplitFrameMode(flag);
}

// Only stores the value. It reaches the generator the next time applyTestPattern runs with type
// 16.
void VideoPipeline::setGamma(double value)
{
    if (value != m_gamma)
        m_gamma = value;
}

// Programs the internal generator. At rate 60 and multiplier 1 the period is 150000000 / 60 =
// 2500000 clock ticks, the rate word 60 * 65536 = 3932160 (16 fractional bits) and the frame time
// 16666666 ns. The multiplier scales the rate word and divides the frame time but leaves the
// period alone. A refused rate changes neither registers nor m_outputRate.
bool VideoPipeline::setOutputFrameRate(double rate)
{
    // The generator's registers divide by the rate: 0, a negative rate or one too small for them
    // would write garbage into the timing coordinator.
    const double period = ReferenceClockHz / rate;
    // The 16 fractional bits leave 16 for the whole part, so multiplier times rate has to stay
    // below 65536 to pass the check.
    const double rateWord = double(m_timingMultiplier) * rate * 65536.0;
    const double nanoseconds = 1e9 / rate / m_timingMultiplier;
    // Written as !(rate > 0) so that NaN, for which every comparison is false, is refused too.
    // Dividing by a zero rate above gives infinity in floating point rather than a trap, and
    // fitsRegister rejects it.
    if (!(rate > 0) || !fitsRegister(period) || !fitsRegister(rateWord) || !fitsRegister(nanoseconds)) {
        logMessage(LogPriorities::Warning, "Video pipeline: output frame rate %g refused", rate);
        return false;
    }
    m_outputRate = rate;
    m_timing.writeSourcePeriod(Nerin::TimingCoordinator::Internal, uint32_t(period));
    m_timing.writeSourceRate(Nerin::TimingCoordinator::Internal, uint32_t(rateWord));
    m_timing.writeSourceNanoseconds(Nerin::TimingCoordinator::Internal, uint32_t(nanoseconds));
    // The phases depend on the reference's period, so they need recomputing only when the
    // generator just changed is that reference.
    if (m_timingReference == VideoInputKey{VideoInputKey::Internal, VideoInputKey::InternalSource})
        programPhases();
    return true;
}

// Feeds an input's measured period, in ticks of the 150 MHz reference clock, to its timing source
// and returns the unmultiplied rate. A count of 2500000 gives 60 Hz; a count of 0 gives rate 0
// instead of a division by zero.
double VideoPipeline::setInputPeriod(const VideoInputKey &key, uint32_t count)
{
    const double rate = count ? ReferenceClockHz / count : 0.0;
    const unsigned source = timingSourceIndex(key);
    const double scaled = rate * m_timingMultiplier;
    m_timing.writeSourceRate(source, uint32_t(scaled * 65536.0));
    // One tick of the 150 MHz clock lasts 6.667 ns, so 2500000 ticks become 16666666 ns at
    // multiplier 1.
    m_timing.writeSourceNanoseconds(source, uint32_t(count * 6.666666666666667 / m_timingMultiplier));
    // Outside 23.5 to 251 Hz, after multiplication, the period register keeps its earlier value,
    // so a missing or implausible signal does not overwrite it.
    if (scaled >= 23.5 && scaled <= 251.0)
        m_timing.writeSourcePeriod(source, count);
    // The reference is resolved before the comparison, so an input's own key matches even when the
    // reference is set to follow the active input.
    if (key == effectiveReference())
        programPhases();
    return rate;
}

void VideoPipeline::setTimingPhase(uint32_t multiplier, double phase)
{
    // A multiplier of 0 is held as 1, because setOutputFrameRate and setInputPeriod divide by it.
    // The comparison uses the held value, so repeated calls with 0 do not reprogram the phases.
    const uint32_t held = std::max<uint32_t>(multiplier, 1);
    if (phase == m_timingPhase && held == m_timingMultiplier)
        return;
    m_timingPhase = phase;
    m_timingMultiplier = held;
    programPhases();
}

void VideoPipeline::setTimingReference(const VideoInputKey &key)
{
    if (key == m_timingReference)
        return;
    m_timingReference = key;
    applyTimingSource();
}

// Makes an input active and routes it. When the timing reference follows the active input, the
// reference has in effect moved too, so its source is selected anew.
void VideoPipeline::setActiveInput(const VideoInputKey &key)
{
    const bool changed = key != m_activeInput;
    m_activeInput = key;
    if (changed && m_timingReference == VideoInputKey{VideoInputKey::Internal, VideoInputKey::ActiveInput})
        applyTimingSource();
    // Runs even when the key is unchanged: applyInput has set the route to None by then and relies
    // on this call to bring the picture back.
    m_videoSwitch.route(key.kind == VideoInputKey::Hdmi ? Nerin::VideoSwitch::Hdmi : Nerin::VideoSwitch::Sdi);
}

// Phases are computed from the new reference's period before the coordinator is switched over to
// it. Callers store the new key first, since both steps read the members.
void VideoPipeline::applyTimingSource()
{
    programPhases();
    m_timing.selectSource(timingSourceIndex(m_timingReference));
}

// Replaces the follow-the-active-input key with the real input. Other keys pass through, and the
// substitution is a single step, so it cannot loop.
VideoInputKey VideoPipeline::resolved(const VideoInputKey &key) const
{
    if (key == VideoInputKey{VideoInputKey::Internal, VideoInputKey::ActiveInput})
        return m_activeInput;
    return key;
}

VideoInputKey VideoPipeline::effectiveReference() const
{
    return resolved(m_timingReference);
}

// Recomputes the phases from the period the coordinator itself measures on the current reference.
// Any change to the reference, multiplier, phase or split-frame flag has to be followed by this
// call; only the low 8 bits of the multiplier are passed on.
void VideoPipeline::programPhases()
{
    const uint32_t count = m_timing.measuredPeriod(timingSourceIndex(effectiveReference()));
    m_timing.programPhases(count, m_timingMultiplier & 0xFF, m_splitFrameMode, m_timingPhase);
}

double VideoPipeline::outputFrameRate() const
{
    // The measured rate has 16 fractional bits: a reading of 3932160 is 60.0 Hz.
    return m_timing.measuredOutputRate() / 65536.0;
}

unsigned VideoPipeline::timingSourceIndex(const VideoInputKey &key) const
{
    // Resolving first lets the active-input key yield the HDMI or SDI source. An internal key that
    // is still left means the reference input or, for other indexes, the internal generator.
    const VideoInputKey source = resolved(key);
    switch (source.kind) {
    case VideoInputKey::Hdmi:
        return Nerin::TimingCoordinator::Hdmi;
    case VideoInputKey::Sdi:
        return Nerin::TimingCoordinator::Sdi;
    case VideoInputKey::Internal:
        return source.index == VideoInputKey::ReferenceInput ? Nerin::TimingCoordinator::Reference
                                                             : Nerin::TimingCoordinator::Internal;
    default:
        return Nerin::TimingCoordinator::Internal;
    }
}

double VideoPipeline::measuredInputRate(const VideoInputKey &key) const
{
    const uint32_t period = m_timing.measuredPeriod(timingSourceIndex(key));
    // A period of 0 means nothing was measured and reads as 0 Hz. That value passes a rate limit,
    // so callers also need the lock state, as applyInput checks.
    return period ? ReferenceClockHz / period : 0.0;
}

void VideoPipeline::timingSourceStatus(const VideoInputKey &key, bool &selected, bool &locked, bool &present,
                                       uint32_t &count) const
{
    const unsigned source = timingSourceIndex(key);
    selected = m_timing.selectedSource() == source;
    locked = m_timing.isSourceLocked(source);
    present = m_timing.isSourcePresent(source);
    count = m_timing.measuredPeriod(source);
}

// ----- Inputs

bool VideoPipeline::isPipelineInput(const VideoInputKey &key)
{
    return (key.kind == VideoInputKey::Sdi || key.kind == VideoInputKey::Hdmi) && key.index == 0;
}

const Nerin::GatedVideoInput &VideoPipeline::inputOf(const VideoInputKey &key) const
{
    // After resolution, whatever is not HDMI falls to the SDI input, including internal keys, so
    // there is always an object to return. The non-const overload below must choose in the same
    // way.
    if (resolved(key).kind == VideoInputKey::Hdmi)
        return m_hdmiInput;
    return m_sdiInput;
}

Nerin::GatedVideoInput &VideoPipeline::inputOf(const VideoInputKey &key)
{
    if (resolved(key).kind == VideoInputKey::Hdmi)
        return m_hdmiInput;
    return m_sdiInput;
}

void VideoPipeline::inputLockState(const VideoInputKey &key, bool &gateOpen, bool &locked) const
{
    const Nerin::GatedVideoInput &input = inputOf(key);
    gateOpen = input.isGateOpen();
    locked = input.isLocked();
}

InputTimingReport VideoPipeline::inputTiming(const VideoInputKey &key) const
{
    const Nerin::GatedVideoInput &input = inputOf(key);
    InputTimingReport report;
    report.activeWidth = input.activeWidth() & 0xFFFF;
    report.activeHeight = input.activeHeight() & 0xFFFF;
    report.totalWidth = input.totalWidth() & 0xFFFF;
    report.totalHeight = input.totalHeight() & 0xFFFF;
    report.interlaced = input.isInterlaced();
    return report;
}

// Packs four values into one byte each, lowest first: pixel encoding, colour depth code, colour
// encoding, then the InfoFrame-changed flag. Pixel encoding 1, depth code 5, colour encoding 2 and
// a change give 0x01020501.
uint32_t VideoPipeline::hdmiInfoWord() const
{
    return uint32_t(m_hdmiInput.hdmiPixelEncoding()) | uint32_t(m_hdmiInput.hdmiColourDepthCode()) << 8 |
        uint32_t(m_hdmiInput.hdmiColourEncoding()) << 16 | uint32_t(m_hdmiInput.takeInfoFrameChanged()) << 24;
}

uint8_t VideoPipeline::sdiStandardCode() const
{
    return m_sdiInput.sdiStandardCode();
}

HdrMetadataReport VideoPipeline::hdmiHdrMetadata(const VideoInputKey &key) const
{
    HdrMetadataReport report;
    // The key's own kind is tested without resolving it. Anything but an HDMI key gets the default
    // report, with transfer and values at 0.
    if (key.kind != VideoInputKey::Hdmi)
        return report;
    switch (m_hdmiInput.hdrEotf()) {
    case 0:
    case 1:
        report.transfer = uint8_t(HdrFormat::Sdr);
        break;
    case 2:
        report.transfer = uint8_t(HdrFormat::Pq);
        break;
    case 3:
        report.transfer = uint8_t(HdrFormat::Hlg);
        break;
    default:
        report.transfer = uint8_t(HdrFormat::Unknown);
        break;
    }
    // The primaries come in the source's order: red has the largest x, blue the smallest.
    std::array<Nerin::GatedVideoInput::Chromaticity, 3> primaries = {
        m_hdmiInput.hdrPrimary(0), m_hdmiInput.hdrPrimary(1), m_hdmiInput.hdrPrimary(2)};
    // Sorts by falling x, and by falling y when x is equal, so that slots 0, 1 and 2 hold red,
    // green and blue. Raw x values 8500, 6550 and 35400 become 35400, 8500, 6550, which the unit
    // below turns into 0.708, 0.170 and 0.131.
    std::stable_sort(primaries.begin(), primaries.end(),
                     [](const auto &a, const auto &b) { return a.x != b.x ? a.x > b.x : a.y > b.y; });
    constexpr double unit = 0.00002;
    report.redX = primaries[0].x * unit;
    report.redY = primaries[0].y * unit;
    report.greenX = primaries[1].x * unit;
    report.greenY = primaries[1].y * unit;
    report.blueX = primaries[2].x * unit;
    report.blueY = primaries[2].y * unit;
    const auto white = m_hdmiInput.hdrWhitePoint();
    report.whiteX = white.x * unit;
    report.whiteY = white.y * unit;
    report.minLuminance = m_hdmiInput.hdrMinLuminance() * 0.0001;
    report.maxLuminance = m_hdmiInput.hdrMaxLuminance();
    report.maxContentLightLevel = m_hdmiInput.hdrMaxContentLightLevel();
    report.maxFrameAverageLightLevel = m_hdmiInput.hdrMaxFrameAverageLightLevel();
    return report;
}

void VideoPipeline::openInputGate(const VideoInputKey &key)
{
    inputOf(key).openGate();
}

void VideoPipeline::applyProcAmp(const VideoInputKey &key, ProcAmpSettings &settings)
{
    const ProcAmpSettings::Coefficients coefficients = settings.coefficients();
    (key.kind == VideoInputKey::Hdmi ? m_hdmiProcAmp : m_sdiProcAmp).write(coefficients);
}

// Unlike HDMI, SDI takes only the matrix choice from the signal. The colour format, range and
// 10-bit depth are fixed, so there are no overrides to consult.
void VideoPipeline::configureSdiColour()
{
    const int colorimetry = m_sdiInput.vpidFields().colorimetry == 2 ? 5 : 4;
    m_sdiColourConverter.configure(colorimetry, false, false, false, 10);
}

void VideoPipeline::setHdmiColourOverrides(uint8_t format, uint8_t range)
{
    // Unchanged overrides are skipped, so this does not refresh the converter after the signal
    // itself changes; configureHdmiColour does that.
    if (format == m_hdmiFormatOverride && range == m_hdmiRangeOverride)
        return;
    m_hdmiFormatOverride = format;
    m_hdmiRangeOverride = range;
    configureHdmiColour();
}

// Combines the HDMI signalling with the overrides into one converter setup. Without overrides,
// encoding 1, colorimetry 3, extended 6 and depth code 5 lead to configure(5, true, true, true,
// 10).
void VideoPipeline::configureHdmiColour()
{
    const uint8_t encoding = m_hdmiInput.hdmiColourEncoding();
    const uint8_t colorimetry = m_hdmiInput.hdmiColorimetry();
    const uint8_t extended = m_hdmiInput.hdmiExtendedColorimetry();
    const uint8_t depthCode = m_hdmiInput.hdmiColourDepthCode();

    const bool signalledFull = encoding == 1 || encoding == 3;
    // Format override 0 follows the signal, where encodings 0 and 1 are RGB. Override 1 forces
    // RGB, and other values force the non-RGB path. The range works independently: 1 forces full,
    // 2 limited, and the rest keep what was signalled.
    const bool rgb = m_hdmiFormatOverride == 0 ? encoding <= 1 : m_hdmiFormatOverride == 1;
    bool fullRange = signalledFull;
    if (m_hdmiRangeOverride == 1)
        fullRange = true;
    else if (m_hdmiRangeOverride == 2)
        fullRange = false;

    int converter = 4;
    switch (colorimetry) {
    case 1:
        converter = 2;
        break;
    case 2:
        converter = 4;
        break;
    // Only colorimetry 3 consults the extended field: 4 to 6 select matrix 5, 1 and anything from
    // 7 up select 4, and 0, 2 and 3 select 2.
    case 3:
        if (extended == 1 || extended >= 7)
            converter = 4;
        else if (extended >= 4)
            converter = 5;
        else
            converter = 2;
        break;
    default:
        // With no usable colorimetry the picture height decides: 720 lines or more take matrix 4,
        // so a 576-line source takes 2.
        converter = m_hdmiInput.activeHeight() >= 720 ? 4 : 2;
        break;
    }
    // Unlisted depth codes count as 8 bits. Codes 6, 7 and 255 share 12, the deepest setting used
    // here.
    int depth = 8;
    if (depthCode == 5)
        depth = 10;
    else if (depthCode == 6 || depthCode == 7 || depthCode == 255)
        depth = 12;
    m_hdmiColourConverter.configure(converter, true, rgb, fullRange, depth);
}

// Polls until the switch reports done. The done flag is tested before the bound, so at least one
// read takes place and a completion seen on the last read still counts. The bound takes a read
// count as well as SwitchWaitMs.
bool VideoPipeline::waitForSwitch() const
{
    const uint64_t startMs = m_clock.nowMs();
    for (int reads = 1;; ++reads) {
        if (m_videoSwitch.takeDone())
            return true;
        if (busyWaitBoundReached(m_clock, startMs, SwitchWaitMs, reads, Nerin::VideoComponent::WaitMinReads))
            break;
    }
    logMessage(LogPriorities::Warning, "Video pipeline: the video switch did not report done within %u ms",
               unsigned(m_clock.nowMs() - startMs));
    return false;
}

// Moves the output to an input. True means the switch answered, not that the input was accepted: a
// refused one still becomes active and its placement is stored, so reapplyInput can try it again
// later.
bool VideoPipeline::applyInput(const InputPlacement &requested)
{
    // Works on a copy because update modifies it, while reapplyInput passes m_placement itself. An
    // early return therefore leaves the stored placement as it was.
    InputPlacement placement = requested;
    Nerin::GatedVideoInput &input = inputOf(placement.key);

    // The route is emptied and confirmed before the scaler and resampler change. On a timeout the
    // switch stays routed to None, and setActiveInput is not reached.
    m_videoSwitch.route(Nerin::VideoSwitch::None);
    if (!waitForSwitch())
        return false;

    const double rate = measuredInputRate(placement.key);
    // Rounding the rate down tolerates small measuring errors: 60.02 Hz counts as 60 and fits a 60
    // Hz canvas, while 119.88 Hz counts as 119 and does not. The lock test is needed because an
    // absent input measures 0 Hz and would pass the rate test.
    const bool accepted = input.isLocked() && std::floor(rate) <= m_frameRate.actualRate() &&
        input.activeWidth() <= 4096 && input.activeHeight() <= 4096;
    if (accepted) {
        // 42 ms spans one frame at 24 Hz (41.7 ms). The size is read again after the pause, so the
        // scaler gets the settled value.
        sleep(FrameSettleMs);
        const uint16_t width = uint16_t(input.activeWidth());
        const uint16_t height = uint16_t(input.activeHeight());
        placement.update(width, height);
        if (placement.valid)
            m_scaler.configure(width, height, placement.effectiveDestination.width,
                               placement.effectiveDestination.height, int(placement.scalerFilter), 2);
        m_chromaResampler.setMode(m_hdmiInput.hdmiPixelEncoding() == 1);
        if (!input.isGateOpen())
            input.openGate();
    } else {
        // A refused input still gets a placement, computed for a 4096 x 2160 source.
        // applyTestPattern takes its size from it; the scaler is left untouched.
        placement.update(4096, 2160);
    }
    setActiveInput(placement.key);
    m_placement = placement;
    return true;
}

bool VideoPipeline::reapplyInput()
{
    return applyInput(m_placement);
}

// ----- Test patterns

void VideoPipeline::setTestPattern(uint32_t type, uint32_t orientation)
{
    m_patternType = type;
    // Orientation 2 selects 0, 3 selects 2 and 4 selects 3; everything else, 1 included, keeps
    // selector 4.
    uint32_t selector = 4;
    switch (orientation) {
    case 2:
        selector = 0;
        break;
    case 3:
        selector = 2;
        break;
    case 4:
        selector = 3;
        break;
    default:
        break;
    }
    m_testPattern.setOrientation(selector);
    applyTestPattern();
}

void VideoPipeline::setPatternColour1(const std::array<uint16_t, 4> &rgba)
{
    m_patternColour1 = rgba;
    // The colour is stored in any case, but the generator is rewritten only while a pattern that
    // uses it is showing. Otherwise it waits for the next setTestPattern.
    if (m_patternType == 24)
        applyTestPattern();
}

void VideoPipeline::setPatternColour2(const std::array<uint16_t, 4> &rgba)
{
    m_patternColour2 = rgba;
    if (m_patternType == 19 || m_patternType == 20)
        applyTestPattern();
}

void VideoPipeline::setPatternColour3(const std::array<uint16_t, 4> &rgba)
{
    m_patternColour3 = rgba;
    if (m_patternType == 19 || m_patternType == 20)
        applyTestPattern();
}

void VideoPipeline::setPatternParameter(uint32_t value)
{
    m_patternParameter = value;
    if (m_patternType == 19 || m_patternType == 20)
        applyTestPattern();
}

// Programs the generator from the stored type, colours, gamma and placement, so setters only need
// to store a value and call this. Substitutions are made on a local type; m_patternType keeps the
// request, and a later call can return to it when the rate or input changes.
void VideoPipeline::applyTestPattern()
{
    uint16_t width = 4096;
    uint16_t height = 2160;
    if (m_placement.valid) {
        width = m_placement.effectiveDestination.width;
        height = m_placement.effectiveDestination.height;
    }
    const double area = double(width) * height;

    uint32_t type = m_patternType;
    // Type 25 leaves the generator off while the active input is live. Without a live input it
    // becomes type 9, opaque black.
    if (type == 25 && !m_activeInputLive)
        type = 9;
    // At 4096 x 2160 and 60 Hz the load is 530841600 pixels a second, which is within the limit.
    // At 120 Hz it doubles to 1061683200, and the type is replaced through stillTestPattern.
    if (outputFrameRate() * area > MaxPatternLoad)
        type = uint32_t(stillTestPattern(TestPatternType(type)));

    const TestPatternSettings settings = testPatternSettings(type);
    m_testPattern.setSteps(settings.dx, settings.dy);
    const auto twelveBits = [](const std::array<uint16_t, 4> &rgba, int channel) {
        // Dropping the low 4 bits turns a 16-bit channel into 12 bits: 0xFFFF becomes 0xFFF and
        // 0x8000 becomes 0x800. Alpha, index 3, is not sent.
        return uint16_t(rgba[channel] >> 4);
    };
    switch (type) {
    case 24:
        m_testPattern.setColourB12(twelveBits(m_patternColour1, 0), twelveBits(m_patternColour1, 1),
                                   twelveBits(m_patternColour1, 2));
        m_testPattern.setMode(settings.mode);
        m_testPattern.enable(width, height);
        break;
    case 19:
    case 20:
        m_testPattern.setColourA12(twelveBits(m_patternColour2, 0), twelveBits(m_patternColour2, 1),
                                   twelveBits(m_patternColour2, 2));
        m_testPattern.setColourB12(twelveBits(m_patternColour3, 0), twelveBits(m_patternColour3, 1),
                                   twelveBits(m_patternColour3, 2));
        m_testPattern.setBands(m_patternParameter != 1, width, height);
        m_testPattern.setMode(settings.mode);
        m_testPattern.enable(width, height);
        break;
    case 22:
    case 23:
        m_testPattern.setRamp(width, height);
        m_testPattern.setMode(settings.mode);
        m_testPattern.enable(width, height);
        break;
    case 16: {
        // Computes the code value that a display of this gamma shows at half brightness. With
        // 2.35, 0.5 to the power 1 / 2.35 is about 0.7446, times 255 gives 189, so colour A is
        // 0xFFBDBDBD.
        const uint32_t grey = uint32_t(std::pow(0.5, 1.0 / m_gamma) * 255.0) & 0xFF;
        m_testPattern.setColourA(grey | grey << 8 | grey << 16 | 0xFF000000);
        m_testPattern.setMode(settings.mode);
        m_testPattern.enable(width, height);
        break;
    }
    default:
        m_testPattern.setColourA(settings.colourA);
        m_testPattern.setColourB(settings.colourB);
        m_testPattern.setMode(settings.mode);
        if (type == 0 || type == 25)
            m_testPattern.disable();
        else
            m_testPattern.enable(width, height);
        break;
    }
    // Tests the type after substitution. Turning the pattern off also clears the scheduler word,
    // unless the hold flag asks for it to be kept.
    if (type == 0 && !holdFlag())
        clearSchedulerWord();
}

// ----- Per tick

void VideoPipeline::poll()
{
    m_hdmiBoard.poll();

    // The old status is saved before any bit is updated, so the XOR below finds exactly what
    // changed this tick. Both start at 0: on the first poll a locked input is reported as newly
    // locked, and an unlocked one stays silent.
    m_previousLedStatus = m_ledStatus;
    const auto setBit = [this](uint64_t bit, bool on) { m_ledStatus = on ? m_ledStatus | bit : m_ledStatus & ~bit; };
    setBit(SdiLockedLed, m_sdiInput.isLocked());
    setBit(HdmiLockedLed, m_hdmiInput.isLocked());
    setBit(ReferenceLockedLed, m_timing.isSourceLocked(Nerin::TimingCoordinator::Reference));

    const uint64_t changed = m_ledStatus ^ m_previousLedStatus;
    if (changed & SdiLockedLed) {
        if (!(m_ledStatus & SdiLockedLed)) {
            logMessage(LogPriorities::Warning, "SDI source lock lost");
        } else {
            logMessage(LogPriorities::Warning, "SDI locked to source");
            if (!m_sdiInput.isVpidValid())
                logMessage(LogPriorities::Warning,
                           "SDI VPID not a recognised format. Relying on inferred SDI transport and picture "
                           "rates.If the reported values seem wrong, please contact Mavrel support.");
            else if (!m_sdiInput.isVpidSupported())
                logMessage(LogPriorities::Critical,
                           "SDI source is configured in an unsupported mode. Successful "
                           "video reception is not guaranteed.");
        }
    }
    if (changed & HdmiLockedLed)
        logMessage(LogPriorities::Warning,
                   (m_ledStatus & HdmiLockedLed) ? "HDMI locked to source" : "HDMI source lock lost");

    const Nerin::GatedVideoInput &active = inputOf(m_activeInput);
    // Live needs both lock and an open gate, so a locked input whose gate is closed counts as
    // lost.
    const bool live = active.isLocked() && active.isGateOpen();
    if (live != bool(m_activeInputLive)) {
        m_activeInputLive = live;
        if (!live && !holdFlag()) {
            // Waits before clearing the word, and only when a live input has just gone. Because
            // this runs on a change only, the pause does not recur on every tick.
            sleep(FrameSettleMs);
            clearSchedulerWord();
        }
        // Needed for type 25, which alternates between the input's picture and black as the
        // input's state changes.
        applyTestPattern();
    }

    if (changed) {
        // Only changed bits are sent. If SDI loses lock while HDMI gains it, changed is 0x0C, on
        // is 0x08 and off is 0x04. A reference lock change updates its LED without a log line.
        const uint8_t on = uint8_t(m_ledStatus & changed);
        const uint8_t off = uint8_t(m_previousLedStatus & changed);
        if (m_ledRequest)
            m_ledRequest(on, off);
        else
            coprocessorLink().setLeds(on, off, 1, 1000);
    }
}

bool VideoPipeline::updateEdid(const uint8_t *data, int length)
{
    if (!data || length <= 0 || length > int(m_edidCache.size()))
        return false;
    // A valid EDID has 0xFF in its second byte; 0 means nothing is known yet.
    if (m_edidCache[1] == 0 && !m_hdmiBoard.readEdid(m_edidCache.data(), length))
        m_edidCache.fill(0);
    // Reading the EEPROM straight into the cache could leave partial data, hence the wipe after a
    // failed read: the second byte stays 0 and the next call reads again. Only the first length
    // bytes are compared, and a match avoids rewriting the EEPROM.
    if (std::memcmp(m_edidCache.data(), data, size_t(length)) == 0)
        return true;
    if (!m_hdmiBoard.reprogramEdid(data, length))
        return false;
    std::memcpy(m_edidCache.data(), data, size_t(length));
    return true;
}

void VideoPipeline::clearSchedulerWord()
{
    m_schedulerWord.write(0, 0);
}

} // namespace Hardware
