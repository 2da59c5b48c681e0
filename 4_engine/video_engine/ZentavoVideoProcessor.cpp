/*
 * Turns project settings and live-control values into writes to the video pipeline, and writes
 * what the pipeline measures back into the project's state objects. Change handlers and
 * applyPreset compare new values with remembered ones and pass on the differences, while update(),
 * run once per tick, polls the hardware, follows each input's lock and commits the resulting state
 * in one transaction. Inputs have to be added before presets or trims can reach them, and stop()
 * forgets them again. EDID building runs as a job on the global thread pool, one at a time;
 * m_edidLock and m_thumbnailLock guard the pipeline parts that more than one thread may use.
 */
#include "video_engine/ZentavoVideoProcessor.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ConstArrayIterator.h"
#include "archive/EditTransaction.h"
#include "hardware/InputEdid.h"
#include "notifications_system/AbstractActiveTimingSourceEventPayload.h"
#include "notifications_system/AbstractActiveVideoSourceEventPayload.h"
#include "notifications_system/NotificationEvent.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/TestPatternProperties.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoPipelineState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QImage>
#include <QRunnable>
#include <QThreadPool>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// As a still's format this means it has none of its own and the input's format applies; as an
// input's format it selects the special code 0x201.
constexpr uint8_t FromInput = 1;
constexpr uint8_t Pq = 3;
constexpr uint8_t Hlg = 4;
constexpr EdidResolution DefaultEdidSize{3840, 2160};
// Ids 0, 4 and 10 are looked up in MISC_STATE_ARRAY_ID, ids 15 and 16 in MISC_ARRAY_ID; the same
// number in the other array is a different object.
constexpr Archive::ObjectId ModeStateId = 0;
constexpr Archive::ObjectId TimingStateId = 4;
constexpr Archive::ObjectId PipelineStateId = 10;
constexpr Archive::ObjectId TestPatternPropertiesId = 15;
constexpr Archive::ObjectId FallbackFrameId = 16;

// A job for the global pool whose construction is ordered before its run where a race detector can
// see it: the pool's own queue is invisible to one that is not built into the Qt libraries. The
// poster passes the lock after constructing the task, and run() passes it before it touches the
// job, so the job is read only after the lock has been taken again.
class HandedOffTask : public QRunnable
{
public:
    explicit HandedOffTask(std::function<void()> job) : m_job(std::move(job))
    {
        std::lock_guard<std::mutex> handOff(lock());
    }

    void run() override
    {
        {
            std::lock_guard<std::mutex> handOff(lock());
        }
        m_job();
    }

private:
    static std::mutex &lock()
    {
        // One lock shared by all tasks, created on first use. It is held only for the hand-off,
        // never while a job runs, so jobs do not block each other.
        static std::mutex handOffLock;
        return handOffLock;
    }

    std::function<void()> m_job;
};

// The selection a mode state shows: the fallback frame while the fallback is active.
StillSelection stillSelectionOf(const VideoModeState &state)
{
    if (!state.fallbackFlag)
        return state.stillImage;
    // Stays INVALID_OBJECT when the fallback object is absent or the database cannot be read, so
    // the result is still a stored-frame selection, just one that names no frame.
    quint32 frame = Archive::INVALID_OBJECT;
    try {
        if (const auto fallback = Archive::getObject(MISC_ARRAY_ID, FallbackFrameId).as<FallbackFrame>())
            frame = fallback->frame;
    } catch (const Archive::archive_exception &) { }
    return StillSelection(frame);
}

// The committed test-pattern properties, or the defaults without them.
TestPatternProperties committedTestPatternProperties()
{
    try {
        if (const auto properties =
                Archive::getObject(MISC_ARRAY_ID, TestPatternPropertiesId).as<TestPatternProperties>())
            return *properties;
    } catch (const Archive::archive_exception &) { }
    return TestPatternProperties();
}

std::array<uint16_t, 4> rgba64(const QColor &colour)
{
    const QRgba64 value = colour.rgba64();
    return {value.red(), value.green(), value.blue(), value.alpha()};
}

// Saturates instead of wrapping: -5 becomes 0 and 70000 becomes 65535, where a plain cast would
// give 65531 and 4464.
uint16_t clampedToU16(int value)
{
    return uint16_t(std::clamp(value, 0, 0xFFFF));
}

int16_t clampedToI16(int value)
{
    return int16_t(std::clamp(value, int(INT16_MIN), int(INT16_MAX)));
}

} // namespace

// All stored frames share one code, so a change from one frame to another cannot be seen in the
// code alone.
uint32_t stillPatternCode(const StillSelection &selection)
{
    if (const auto *pattern = std::get_if<TestPatternType>(&selection))
        return uint32_t(*pattern);
    return StoredFramePatternCode;
}

StillSelection currentStillSelection()
{
    try {
        if (const auto mode = Archive::getObject(MISC_STATE_ARRAY_ID, ModeStateId).as<VideoModeState>())
            return stillSelectionOf(*mode);
    } catch (const Archive::archive_exception &) { }
    // Without a mode state or a database the selection is pattern type 0, so callers always get a
    // usable value and need no error path.
    return StillSelection(TestPatternType(0));
}

// A generated pattern takes the format from the properties passed in, which lets a change handler
// pass values it has just received. A stored frame uses the format in its metadata unless both of
// its flags are set; then, or when the metadata is missing, the answer is FromInput.
uint8_t stillImageHdrFormat(const StillSelection &selection, const TestPatternProperties &properties)
{
    if (std::holds_alternative<TestPatternType>(selection))
        return properties.format;
    try {
        const auto frame =
            Archive::getObject(FRAME_STORE_METADATA_ARRAY_ID, std::get<quint32>(selection)).as<FrameImageMetadata>();
        if (frame && !(frame->formatFlag && frame->nativeFlag))
            return uint8_t(frame->format);
    } catch (const Archive::archive_exception &) { }
    return FromInput;
}

// The returned name is built into the EDID that connected sources read, so editing a string
// changes what they see. Types without a case, such as 8, get the general name.
QString productDisplayName(uint32_t productType)
{
    switch (productType) {
    case 0:
        return QStringLiteral("Corvane R&D");
    case 1:
        return QStringLiteral("Corvane Casko");
    case 2:
        return QStringLiteral("Halvorn Lunet-3");
    case 3:
        return QStringLiteral("Corvane Dunlo");
    case 4:
        return QStringLiteral("Corvane Ferro");
    case 5:
        return QStringLiteral("Halvorn Lunet-1");
    case 6:
        return QStringLiteral("Halvorn Lunet-2 "); // the trailing blank is in the shipped EDIDs
    case 7:
        return QStringLiteral("Corvane Varro");
    case 9:
        return QStringLiteral("Corvane Orlen");
    default:
        return QStringLiteral("Corvane");
    }
}

// The format goes into the second byte: 3 gives 0x300 and 4 gives 0x400. FromInput is the
// exception, 0x201 where the multiplication would give 0x100.
uint32_t inputSignalFormatCode(uint8_t inputFormat)
{
    return inputFormat == FromInput ? 0x201 : uint32_t(inputFormat) * 256;
}

// The order of the tests is the priority: an override wins over everything, then a shown still
// with its own format, then the input. With no override, a still of format 3 over an input of
// format 4 gives 0x300; a FromInput still over the same input gives 0x400.
uint32_t panelSignalFormatCode(bool overrideSet, bool stillShown, uint8_t stillFormat, uint8_t inputFormat)
{
    if (overrideSet)
        return 0x200;
    if (stillShown && stillFormat != FromInput)
        return uint32_t(stillFormat) * 256;
    return inputSignalFormatCode(inputFormat);
}

uint32_t transferCurveCode(uint8_t format)
{
    return format == Pq ? 1 : format == Hlg ? 2 : 0;
}

// Picks the builder by capacity. A custom resolution always carries its own rate, and ultra low
// latency chooses the variant that prefers that rate. Otherwise a canvas above 60 Hz gets modes up
// to its rate, while 60 or 59.94 gets the standard modes. An empty array means the builder failed,
// and callers must not program it.
QByteArray buildCanvasInputEdid(const QString &productName, const CanvasCapacity &capacity, bool hdr)
{
    // The size is unsigned from here on, so a negative width or height becomes 0 first instead of
    // a huge number.
    const EdidResolution size{uint32_t(std::max(0, capacity.resolution.width())),
                              uint32_t(std::max(0, capacity.resolution.height()))};
    const double rate = capacity.frameRate.actualRate();
    QByteArray edid;
    bool built = false;
    if (capacity.customResolution)
        built = capacity.ultraLowLatency ? buildInputEdidPreferringRate(edid, productName, size, hdr, float(rate))
                                         : buildInputEdidWithRate(edid, productName, size, hdr, float(rate));
    else if (rate > 60.0)
        built = buildInputEdidUpToRate(edid, productName, size, hdr, float(rate));
    else
        built = buildStandardModesEdid(edid, productName, size, hdr);
    return built ? edid : QByteArray();
}

ZentavoVideoProcessor::ZentavoVideoProcessor(uint32_t platformCode, uint32_t productType, WaitClock &clock,
                                             Hardware::VideoPipeline::Sleep sleep)
    : m_platformCode(platformCode), m_productType(productType), m_pipeline(clock, std::move(sleep))
{ }

ZentavoVideoProcessor::~ZentavoVideoProcessor()
{
    // The job holds this object; it must end before the pipeline goes.
    waitForReconfiguration();
}

// The maps keep an existing entry's trims and timing when a key comes again, but m_inputs would
// gain a second entry and update() would handle the input twice, so add each key once. The slot is
// the input's object id in VIDEO_INPUT_ARRAY_ID.
void ZentavoVideoProcessor::addInput(const VideoInputKey &key, uint32_t slot)
{
    m_inputSlots[key] = slot;
    m_inputs.push_back({key, slot, false, false});
    m_procAmp.try_emplace(key);
    m_timingEntries.try_emplace(key, TimingEntry{key, false, 0});
}

// Brings the pipeline from closed to configured. The callbacks must exist before openOnce, which
// receives them, and everything after it needs an open pipeline; when opening fails, the function
// returns false with nothing written. Both arguments may be null: the canvas members then keep
// their values and the output rate, phase and reference are not set here.
bool ZentavoVideoProcessor::initialise(const CanvasProperties *canvas, const VideoProperties *video)
{
    if (canvas) {
        m_canvasCapacity = canvas->capacity;
        m_canvasHdr = canvas->hdrEnabled;
    }
    // The reference input has a timing entry but none in m_inputs, so its lock is followed as a
    // timing source only.
    const VideoInputKey reference{VideoInputKey::Internal, VideoInputKey::ReferenceInput};
    m_timingEntries.try_emplace(reference, TimingEntry{reference, false, 0});
    Hardware::VideoPipelineCallbacks receivers;
    receivers.histogram = [this](const VideoInputKey &key, const HistogramDataPtr &data) {
        if (m_eventSink.histogram)
            m_eventSink.histogram({key, data});
    };
    receivers.thumbnail = [this](const VideoInputKey &key, const uint8_t *pixels, uint32_t width, uint32_t height,
                                 uint32_t) { onThumbnail(key, pixels, width, height); };
    if (!m_pipeline.openOnce(receivers))
        return false;
    try {
        if (const auto patterns =
                Archive::getObject(MISC_ARRAY_ID, TestPatternPropertiesId).as<TestPatternProperties>()) {
            m_stillFormat = stillImageHdrFormat(currentStillSelection(), *patterns);
            m_pipeline.setPatternColour1(rgba64(patterns->customColour));
            m_pipeline.setPatternColour2(rgba64(patterns->foregroundColour));
            m_pipeline.setPatternColour3(rgba64(patterns->backgroundColour));
            m_pipeline.setPatternParameter(uint32_t(patterns->gradientOrientation));
        }
    } catch (const Archive::archive_exception &) {
        // No project database: the generator keeps its defaults.
    }
    m_pipeline.setCanvasTiming(m_canvasCapacity);
    reconfigure();
    if (video) {
        // Passing the same object as old and new makes the multipliers equal, so just the
        // multiplier and phase are written. The rate follows below, once m_outputFrameRate holds
        // the real value.
        applyFrameRateSettings(*video, *video);
        m_outputFrameRate = video->genlockFrameRate.actualRate();
        m_pipeline.setOutputFrameRate(m_outputFrameRate);
        m_pipeline.setTimingReference(video->genlockSource);
    }
    resetActiveAreaOffsets();
    return true;
}

void ZentavoVideoProcessor::stop()
{
    // The running job uses this object and the pipeline, so it has to end before the state is torn
    // down.
    waitForReconfiguration();
    m_procAmp.clear();
    m_timingEntries.clear();
    m_inputs.clear();
    m_inputSlots.clear();
    // Resetting the record of what was applied makes the next preset compare against defaults
    // rather than against a placement from the earlier run.
    m_appliedInputSettings = VideoInputPreset();
    m_appliedActiveArea = ActiveAreaPreset();
}

void ZentavoVideoProcessor::resetActiveAreaOffsets()
{
    m_activeAreaOffsets = {};
    m_offsetsChanged = false;
}

// Acts on a change between two existing objects; creation and removal are ignored. The capacity is
// compared with the one last applied, so a notification that repeats it without an HDR change
// causes no new EDID job.
void ZentavoVideoProcessor::onCanvasPropertiesChange(const CanvasProperties *oldProperties,
                                                     const CanvasProperties *newProperties)
{
    if (!oldProperties || !newProperties)
        return;
    if (newProperties->capacity == m_canvasCapacity && newProperties->hdrEnabled == oldProperties->hdrEnabled)
        return;
    m_canvasCapacity = newProperties->capacity;
    m_canvasHdr = newProperties->hdrEnabled;
    // The timing is written at once, while the matching EDID follows from the pool thread.
    m_pipeline.setCanvasTiming(m_canvasCapacity);
    reconfigure();
}

void ZentavoVideoProcessor::onVideoPropertiesChange(const VideoProperties *oldProperties,
                                                    const VideoProperties *newProperties)
{
    if (!oldProperties || !newProperties)
        return;
    // The multiplier goes first because the rate is written scaled by it. When both change, the
    // call inside writes the old rate under the new multiplier, and the block below then replaces
    // it with the new rate.
    if (oldProperties->phaseOffsetType != newProperties->phaseOffsetType ||
        oldProperties->phaseOffsetFraction != newProperties->phaseOffsetFraction ||
        oldProperties->frameRateMultiplicationFactor != newProperties->frameRateMultiplicationFactor)
        applyFrameRateSettings(*oldProperties, *newProperties);
    if (oldProperties->genlockFrameRate.rate != newProperties->genlockFrameRate.rate ||
        oldProperties->genlockFrameRate.fractional != newProperties->genlockFrameRate.fractional) {
        m_outputFrameRate = newProperties->genlockFrameRate.actualRate();
        m_pipeline.setOutputFrameRate(m_outputFrameRate);
    }
    if (oldProperties->genlockSource != newProperties->genlockSource)
        m_pipeline.setTimingReference(newProperties->genlockSource);
}

void ZentavoVideoProcessor::applyFrameRateSettings(const VideoProperties &oldProperties,
                                                   const VideoProperties &newProperties)
{
    double phase = 0.0;
    // Adding 1 before the remainder turns a small negative offset into the equivalent positive
    // one: -0.25 gives 0.75, and 0.25 gives 1.25 and then 0.25 again. For offsets from -1 upwards
    // the phase is in the range 0 to just below 1.
    if (newProperties.phaseOffsetType != PhaseOffsetType::None)
        phase = std::fmod(1.0 + newProperties.phaseOffsetFraction, 1.0);
    m_pipeline.setTimingPhase(newProperties.frameRateMultiplicationFactor, phase);
    if (oldProperties.frameRateMultiplicationFactor == newProperties.frameRateMultiplicationFactor)
        return;
    // The output rate and the locked inputs' periods are written scaled by the multiplier.
    m_pipeline.setOutputFrameRate(m_outputFrameRate);
    // Unlocked inputs are left out because they have no valid period; updateTimingLock writes
    // theirs when they lock.
    for (const auto &entry : m_timingEntries)
        if (entry.second.locked)
            m_pipeline.setInputPeriod(entry.first, entry.second.rateCode);
}

// Copies the preset's values in as the bases and leaves the live trims alone, so recalling a
// preset does not by itself drop a running live adjustment. Returns null for an input that was
// never added.
ProcAmpState *ZentavoVideoProcessor::loadProcAmp(const VideoInputPreset &settings)
{
    const auto found = m_procAmp.find(settings.key);
    if (found == m_procAmp.end())
        return nullptr;
    for (int n = 0; n < ProcAmpState::Count; ++n)
        found->second.setBase(n, settings.procAmp[size_t(n)]);
    return &found->second;
}

Hardware::InputPlacement ZentavoVideoProcessor::buildInputFormat(const VideoInputPreset &settings,
                                                                 const ActiveAreaPreset &area) const
{
    // The settings' window is the part of the input used; the active area is where it lands on
    // the canvas, moved and resized by the live offsets, and filled in the area's mode.
    Hardware::InputPlacement placement;
    placement.key = settings.key;
    placement.setEnabled(area.flag);
    placement.setScalingMode(area.modeByte);
    // Project values are plain ints but the placement holds 16 bits, so each is clamped: a left
    // edge of 40000 becomes 32767 and a width of -1 becomes 0.
    placement.setCrop(clampedToU16(settings.window[0]), clampedToU16(settings.window[1]),
                      clampedToU16(settings.window[2]), clampedToU16(settings.window[3]));
    const QRect &rect = area.area;
    placement.setDestination(clampedToI16(rect.left()), clampedToI16(rect.top()), clampedToU16(rect.width()),
                             clampedToU16(rect.height()));
    // Must follow setDestination, since the live offsets are an adjustment to the destination set
    // there.
    placement.adjustDestination(m_activeAreaOffsets.left, m_activeAreaOffsets.top, m_activeAreaOffsets.width,
                                m_activeAreaOffsets.height);
    return placement;
}

// Pushes a preset to the pipeline and remembers what was applied. The placement is skipped when
// neither the settings nor the area differ and there is no fade, whereas processing values are
// written each time. If the chosen input has no settings or was not added, its placement and the
// applied record stay as they were.
void ZentavoVideoProcessor::applyPreset(const Preset &preset)
{
    const VideoInputPreset *settings = preset.videoInputPreset(preset.videoInput);
    // A preset without an active area uses a default-constructed one, so the comparison and the
    // placement below never meet a null pointer.
    const ActiveAreaPreset area = preset.activeAreaPreset ? *preset.activeAreaPreset : ActiveAreaPreset();
    if (settings) {
        if (preset.videoInput.kind == VideoInputKey::Hdmi)
            m_pipeline.setHdmiColourOverrides(settings->hdmiColourFormat, settings->quantisationRange);
        if (ProcAmpState *state = loadProcAmp(*settings)) {
            if (*settings != m_appliedInputSettings || area.differs(m_appliedActiveArea) || preset.fadeTimeMs != 0)
                m_pipeline.applyInput(buildInputFormat(*settings, area));
            m_pipeline.applyProcAmp(preset.videoInput, *state);
            m_appliedInputSettings = *settings;
            m_appliedActiveArea = area;
        }
    }
    const VideoInputKey firstSdi{VideoInputKey::Sdi, 0};
    const VideoInputKey firstHdmi{VideoInputKey::Hdmi, 0};
    for (const auto &entry : preset.videoInputPresets) {
        // The first SDI and first HDMI input get their processing values even while not selected.
        // The selected input was handled above, and null settings are skipped.
        if (entry.first == preset.videoInput || (entry.first != firstSdi && entry.first != firstHdmi) || !entry.second)
            continue;
        if (ProcAmpState *state = loadProcAmp(*entry.second))
            m_pipeline.applyProcAmp(entry.first, *state);
    }
    // Reads the placement back from the pipeline, so it has to come after applyInput.
    updateActiveRect();
    // Only stored here; update() compares the targets with each input's state and writes those
    // that differ. A preset without them resets to defaults, which clears leftovers of the
    // previous preset.
    m_colourSpaceTargets = preset.spectrelPreset ? *preset.spectrelPreset : SpectrelPreset();
}

// The rectangle comes from the pipeline's current placement with the live offsets already in it. A
// disabled or invalid placement gives a QRect for which isValid() is false, which updateActiveRect
// relies on.
QRect ZentavoVideoProcessor::activeRect() const
{
    const Hardware::InputPlacement &placement = m_pipeline.placement();
    if (!placement.enabled || !placement.valid)
        return QRect();
    const Hardware::CanvasRect area = placement.effectiveDestinationRect();
    return QRect(area.x, area.y, area.width, area.height);
}

void ZentavoVideoProcessor::updateActiveRect()
{
    const QRect rect = activeRect();
    if (!rect.isValid()) {
        m_patternRect = QRect();
        applyTestPattern();
    } else if (rect.size() == m_patternRect.size()) {
        // A pure move, for instance 1920 x 1080 from (0, 0) to (100, 50), updates the record
        // without touching the generator, because only the size matters to it.
        m_patternRect.moveTopLeft(rect.topLeft());
    } else {
        // The generator draws at the active area's size.
        m_patternRect = rect;
        if (m_patternCode != 0)
            applyTestPattern();
    }
}

// Sends code and format together from the members, so callers must store their new values before
// calling. Code 0 is what is sent when no still is to be shown.
void ZentavoVideoProcessor::applyTestPattern()
{
    m_pipeline.setTestPattern(m_patternCode, m_stillFormat);
}

// Recomputes code and format from the new state and writes the pattern at most once, even when
// both change. A null state counts as nothing shown. Going from one stored frame to another keeps
// the code, so the pipeline hears of it here only if the format differs.
void ZentavoVideoProcessor::onVideoModeStateChange(const VideoModeState *state)
{
    const StillSelection selection = state ? stillSelectionOf(*state) : StillSelection(TestPatternType(0));
    const uint32_t code = state && (state->testPatternEnabled || state->fallbackFlag) ? stillPatternCode(selection) : 0;
    const bool changed = code != m_patternCode;
    m_patternCode = code;
    // The format is tracked even while no still is shown, so it is already right when one is
    // switched on.
    const uint8_t format = stillImageHdrFormat(selection, committedTestPatternProperties());
    if (format != m_stillFormat) {
        m_stillFormat = format;
        applyTestPattern();
    } else if (changed) {
        applyTestPattern();
    }
}

void ZentavoVideoProcessor::onTestPatternPropertiesChange(const TestPatternProperties *oldProperties,
                                                          const TestPatternProperties *newProperties)
{
    if (!oldProperties || !newProperties)
        return;
    // Uses the new properties from the signal rather than looking up the committed ones. Since the
    // selection is read afresh, a stored frame on show keeps its own format whatever the pattern
    // properties say.
    const uint8_t format = stillImageHdrFormat(currentStillSelection(), *newProperties);
    if (format != m_stillFormat) {
        m_stillFormat = format;
        applyTestPattern();
    }
    // Colours and parameter have their own pipeline setters, so each is compared and written
    // alone, and a changed colour does not restart the pattern.
    if (oldProperties->customColour != newProperties->customColour)
        m_pipeline.setPatternColour1(rgba64(newProperties->customColour));
    if (oldProperties->foregroundColour != newProperties->foregroundColour)
        m_pipeline.setPatternColour2(rgba64(newProperties->foregroundColour));
    if (oldProperties->backgroundColour != newProperties->backgroundColour)
        m_pipeline.setPatternColour3(rgba64(newProperties->backgroundColour));
    if (oldProperties->gradientOrientation != newProperties->gradientOrientation)
        m_pipeline.setPatternParameter(uint32_t(newProperties->gradientOrientation));
}

// Metadata of the selected stored frame can change while the mode state does not, and only this
// handler notices. Changes to other frames are passed over, as is everything while a generated
// pattern is selected.
void ZentavoVideoProcessor::onFrameStoreArrayChange(const Archive::ArrayChangeSignal &signal)
{
    if (!signal.changes)
        return;
    const StillSelection selection = currentStillSelection();
    const auto *frame = std::get_if<quint32>(&selection);
    if (!frame)
        return;
    for (const Archive::ArrayObjectChange &change : *signal.changes) {
        if (change.objectId != *frame)
            continue;
        const uint8_t format = stillImageHdrFormat(selection, committedTestPatternProperties());
        if (format != m_stillFormat) {
            m_stillFormat = format;
            applyTestPattern();
        }
    }
}

void ZentavoVideoProcessor::onThumbnail(const VideoInputKey &key, const uint8_t *pixels, uint32_t width,
                                        uint32_t height)
{
    // The sink is tested first so that no picture is copied when nobody receives it; a null or
    // empty picture posts nothing.
    if (!m_eventSink.video || !pixels || width == 0 || height == 0)
        return;
    // This image only wraps the caller's memory, with rows of 4 bytes per pixel and no padding:
    // 320 pixels make a stride of 1280.
    const QImage view(pixels, int(width), int(height), int(4 * width), QImage::Format_RGB32);
    // The pixels are the ring buffer's until the callback returns: the event gets its own copy.
    postVideoEvent(key, QVariant(view.copy()));
}

void ZentavoVideoProcessor::postVideoEvent(const VideoInputKey &key, QVariant image)
{
    if (m_eventSink.video)
        m_eventSink.video({0, key, std::move(image)});
}

void ZentavoVideoProcessor::thumbnailTick()
{
    // The same lock covers setThumbnailScale and the reconfiguration inside update(), so a scale
    // change from another thread cannot fall into the middle of a tick.
    std::lock_guard<std::mutex> lock(m_thumbnailLock);
    m_pipeline.thumbnails().tick();
}

void ZentavoVideoProcessor::setThumbnailScale(int level)
{
    std::lock_guard<std::mutex> lock(m_thumbnailLock);
    // A negative level becomes 0; cast directly, -1 would turn into 4294967295.
    m_pipeline.thumbnails().setScale(uint32_t(std::max(level, 0)));
}

// Leaves the output without a pattern and the interface without old thumbnails. With m_patternCode
// back at 0, a later mode state that shows a still counts as a change and is written again.
void ZentavoVideoProcessor::onEngineThreadEnd()
{
    if (m_patternCode != 0) {
        m_patternCode = 0;
        applyTestPattern();
    }
    try {
        auto states = Archive::ConstArrayIterator::committed(VIDEO_INPUT_ARRAY_ID);
        // Walks the inputs in the database, not m_inputs, so the thumbnails are cleared even if
        // stop() has already emptied the list.
        while (states.next())
            if (const auto *state = states.object().as<VideoInputState>())
                postVideoEvent(state->key, QVariant());
    } catch (const Archive::archive_exception &) {
        // No project database: no thumbnails to clear.
    }
}

void ZentavoVideoProcessor::onLiveControlProfileChange(const LiveControlProfile *oldProfile,
                                                       const LiveControlProfile *newProfile)
{
    const bool wasEnabled = oldProfile && oldProfile->enabled;
    const bool isEnabled = newProfile && newProfile->enabled;
    // Only the step from enabled to not enabled goes on, and removing an enabled profile counts as
    // that step. Switching on or editing an active profile leaves trims and offsets untouched.
    if (!wasEnabled || isEnabled)
        return;
    if (!(m_activeAreaOffsets == ActiveAreaOffsets{})) {
        m_activeAreaOffsets = {};
        m_offsetsChanged = true;
    }
    // The next tick applies the cleared trims, every index marked changed.
    for (auto &entry : m_procAmp)
        entry.second.clearTrims();
}

// Sets only the trim and writes nothing to the pipeline; update() applies all changed trims on its
// next pass, so several values within one tick cost one write. An unknown index, an unknown input,
// NaN and infinity are ignored.
void ZentavoVideoProcessor::applyLiveControl(const VideoInputKey &key, int op, double value)
{
    if (op < 0 || op >= ProcAmpState::Count || !std::isfinite(value))
        return;
    const auto found = m_procAmp.find(key);
    if (found == m_procAmp.end())
        return;
    // Converting an out-of-range double to an integer is undefined in C++, so the clamp has to
    // come before the cast. Truncation goes towards zero: -2.7 becomes -2.
    found->second.setTrim(op, int32_t(std::trunc(std::clamp(value, double(INT32_MIN), double(INT32_MAX)))));
}

// Four consecutive channels map to top, left, width and height, in that order, so top comes before
// left. Other channels are ignored. The stored offsets enter the placement in buildInputFormat.
void ZentavoVideoProcessor::setActiveAreaOffset(int channel, double value)
{
    int16_t *offset = nullptr;
    switch (channel) {
    case FirstOffsetChannel:
        offset = &m_activeAreaOffsets.top;
        break;
    case FirstOffsetChannel + 1:
        offset = &m_activeAreaOffsets.left;
        break;
    case FirstOffsetChannel + 2:
        offset = &m_activeAreaOffsets.width;
        break;
    case FirstOffsetChannel + 3:
        offset = &m_activeAreaOffsets.height;
        break;
    default:
        return;
    }
    if (!std::isfinite(value))
        return;
    const int truncated = int(std::trunc(std::clamp(value, double(INT32_MIN), double(INT32_MAX))));
    if (truncated == *offset)
        return;
    *offset = int16_t(uint16_t(uint32_t(truncated) & 0xFFFF));
    m_offsetsChanged = true;
}

const ProcAmpState *ZentavoVideoProcessor::procAmp(const VideoInputKey &key) const
{
    const auto found = m_procAmp.find(key);
    return found == m_procAmp.end() ? nullptr : &found->second;
}

// Offers the standard modes at 3840 x 2160 regardless of the canvas. It does not wait for a
// running job, so whichever of the two programs last decides the EDID. False means that building
// or programming failed.
bool ZentavoVideoProcessor::programDefaultEdid(bool hdr)
{
    QByteArray edid;
    if (!buildStandardModesEdid(edid, productDisplayName(m_productType), DefaultEdidSize, hdr))
        return false;
    return programEdid(edid);
}

// Waiting for the previous job first keeps at most one running and makes the EDIDs arrive in the
// order of the changes, so an older canvas cannot overwrite a newer one. The price is that a quick
// second change blocks the caller until the first job ends.
void ZentavoVideoProcessor::reconfigure()
{
    waitForReconfiguration();
    // The job gets copies: the engine thread goes on changing the capacity while it runs.
    auto done = std::make_shared<std::promise<void>>();
    m_reconfigureJob = done->get_future();
    ++m_reconfigurations;
    // The pool deletes the task after it has run, as Qt does for runnables by default. The promise
    // is shared because std::function needs a copyable job.
    QThreadPool::globalInstance()->start(
        new HandedOffTask([this, done, capacity = m_canvasCapacity, hdr = m_canvasHdr] {
            reconfigureJob(capacity, hdr);
            done->set_value();
        }));
}

void ZentavoVideoProcessor::waitForReconfiguration()
{
    // A default-constructed future must not be waited on, hence the valid() test before the first
    // job. wait() leaves the future valid, so calling this again after the job has ended returns
    // at once.
    if (m_reconfigureJob.valid())
        m_reconfigureJob.wait();
}

// Runs on a pool thread and therefore works on its arguments, not on m_canvasCapacity or
// m_canvasHdr, which may change meanwhile. If no EDID can be built, the programmed one stays.
void ZentavoVideoProcessor::reconfigureJob(CanvasCapacity capacity, bool hdr)
{
    const QByteArray edid = buildCanvasInputEdid(productDisplayName(m_productType), capacity, hdr);
    if (!edid.isEmpty())
        programEdid(edid);
}

bool ZentavoVideoProcessor::programEdid(const QByteArray &edid)
{
    // The pool job and programDefaultEdid can get here from different threads; the lock keeps
    // their two writes from mixing.
    std::lock_guard<std::mutex> lock(m_edidLock);
    return m_pipeline.updateEdid(reinterpret_cast<const uint8_t *>(edid.constData()), edid.size());
}

namespace {

constexpr int MaxInputSize = 4096;
// Leaves room for measuring error and for fractional rates: a 59.94 Hz canvas accepts a 60 Hz
// input, since 60 is below 60.44.
constexpr double RateTolerance = 0.5;

// A writable copy of one state object, opened the first time the tick writes to it. A missing
// object is skipped: what would be written to it is dropped.
template<class T> class StateEditor
{
public:
    StateEditor(Archive::ArrayId array, Archive::ObjectId id) : m_array(array), m_id(id)
    {
        m_committed = Archive::getObject(array, id).template as<T>();
    }
    bool exists() const { return m_committed; }
    // Needs exists() to be true. After the first write it returns the edited copy, so later steps
    // of the same tick see what earlier ones wrote.
    const T &read() const { return m_edited ? *m_edited : *m_committed; }
    T &write()
    {
        if (!m_edited) {
            m_handle = Archive::editObject(m_array, m_id);
            m_edited = m_handle.template as<T>();
            // The exception leaves update() through its catch block, which aborts the edits of the
            // whole tick.
            if (!m_edited)
                throw Archive::archive_exception(Archive::FindError, Archive::CURRENT_DATABASE, m_array, m_id);
        }
        return *m_edited;
    }

private:
    Archive::ArrayId m_array;
    Archive::ObjectId m_id;
    const T *m_committed = nullptr;
    Archive::ObjectPtr m_handle;
    T *m_edited = nullptr;
};

// The text lives in storage, so the pointer is good only until storage changes or goes out of
// scope; a second call with the same storage replaces the first text.
const char *keyText(const VideoInputKey &key, QByteArray &storage)
{
    storage = videoInputKeyText(key).toUtf8();
    return storage.constData();
}

// The HDMI summary word as the state keeps it: pixel encoding, colour depth and colour format
// bytes, valid while the receiver reports an InfoFrame change.
VideoInputState::SignalFormat hdmiSignalFormat(uint32_t word)
{
    VideoInputState::SignalFormat format;
    // The lowest byte comes first: 0x01020301 gives the bytes 1, 3, 2 and is valid because its top
    // byte is not 0.
    format.bytes = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16)};
    format.valid = (word >> 24) != 0;
    return format;
}

uint8_t hdmiColourFormatByte(uint32_t word)
{
    return uint8_t(word >> 16);
}

HdrStatus hdrStatusOf(const Hardware::HdrMetadataReport &report)
{
    HdrStatus status;
    status.format = report.transfer;
    status.minMasteringLuminance = report.minLuminance;
    status.maxMasteringLuminance = report.maxLuminance;
    status.maxContentLightLevel = report.maxContentLightLevel;
    status.maxFrameAverageLightLevel = report.maxFrameAverageLightLevel;
    status.red = QPointF(report.redX, report.redY);
    status.green = QPointF(report.greenX, report.greenY);
    status.blue = QPointF(report.blueX, report.blueY);
    status.white = QPointF(report.whiteX, report.whiteY);
    return status;
}

// An HDMI input that stays locked: a new colour format reconfigures the colour path; the summary
// word and the HDR metadata are written when they changed. Whether the state changed.
bool refreshHdmiState(Hardware::VideoPipeline &pipeline, const VideoInputKey &key, StateEditor<VideoInputState> &state)
{
    bool changed = false;
    const uint32_t info = pipeline.hdmiInfoWord();
    // A different colour format byte is acted on even when the top byte reports no change. The
    // second branch handles other changes, which need the word stored but no new colour path.
    if (hdmiColourFormatByte(info) != state.read().signalFormat.bytes[2]) {
        pipeline.configureHdmiColour();
        state.write().setSignalFormat(hdmiSignalFormat(info));
        changed = true;
    } else if ((info >> 24) != 0) {
        state.write().setSignalFormat(hdmiSignalFormat(info));
        changed = true;
    }
    const HdrStatus measured = hdrStatusOf(pipeline.hdmiHdrMetadata(key));
    // The tolerant comparison keeps tiny differences in the readings from causing a database
    // commit on every tick.
    if (!measured.fuzzyEquals(state.read().hdrStatus)) {
        state.write().setHdrStatus(measured);
        changed = true;
    }
    return changed;
}

// The line length of a locked HDMI input against the last poll's; true when the state changed.
bool watchLineLength(ZentavoVideoProcessor::InputEntry &entry, uint32_t totalWidth, StateEditor<VideoInputState> &state)
{
    bool unstable = state.read().timingUnstable;
    if (totalWidth != entry.lastTotalWidth) {
        entry.lastTotalWidth = totalWidth;
        entry.stablePolls = 0;
        unstable = true;
    } else if (entry.stablePolls < ZentavoVideoProcessor::StableTimingPolls) {
        ++entry.stablePolls;
        if (entry.stablePolls == ZentavoVideoProcessor::StableTimingPolls)
            unstable = false;
    }
    if (unstable == state.read().timingUnstable)
        return false;
    state.write().timingUnstable = unstable;
    return true;
}

} // namespace

// One tick of hardware supervision. All database edits, including those made in updateTimingLock,
// belong to one transaction that is committed only if something changed, so a quiet tick leaves no
// trace in the project. An abort takes back database edits only: pipeline writes, notifications
// and the entries' remembered lock values stay.
void ZentavoVideoProcessor::update()
{
    m_pipeline.poll();
    Archive::EditTransaction transaction;
    try {
        StateEditor<VideoModeState> mode(MISC_STATE_ARRAY_ID, ModeStateId);
        const auto fallback = Archive::getObject(MISC_ARRAY_ID, FallbackFrameId).as<FallbackFrame>();
        bool changed = false;
        bool reapply = false;
        bool currentPresent = false;
        QByteArray text;
        for (InputEntry &entry : m_inputs) {
            StateEditor<VideoInputState> state(VIDEO_INPUT_ARRAY_ID, entry.slot);
            const Spectrel::InputTargets *target = m_colourSpaceTargets.findInput(entry.key);
            if (target && state.exists() && *target != state.read().inputTargets) {
                state.write().setInputTargets(*target);
                changed = true;
            }
            const auto procAmp = m_procAmp.find(entry.key);
            // This stands before the pipeline-input test so that trims also reach inputs for which
            // no lock state is read.
            if (procAmp != m_procAmp.end() && procAmp->second.trimChanged().any())
                m_pipeline.applyProcAmp(entry.key, procAmp->second);
            if (!Hardware::VideoPipeline::isPipelineInput(entry.key))
                continue;
            bool gateOpen = false;
            bool locked = false;
            m_pipeline.inputLockState(entry.key, gateOpen, locked);
            const bool isCurrent = entry.key == m_pipeline.activeInput();
            if (isCurrent)
                currentPresent = locked;
            const bool isHdmi = entry.key.kind == VideoInputKey::Hdmi;
            // The names differ here: lastVideoLock remembers the gate and lastReceiverLock the
            // receiver's lock. With both unchanged, only a locked HDMI input has more to check, as
            // its colour format, HDR data or line length can change without losing lock.
            if (gateOpen == entry.lastVideoLock && locked == entry.lastReceiverLock) {
                if (entry.lastReceiverLock && isHdmi && state.exists()) {
                    changed |= refreshHdmiState(m_pipeline, entry.key, state);
                    changed |= watchLineLength(entry, m_pipeline.inputTiming(entry.key).totalWidth, state);
                }
                continue;
            }

            // Lost needs a gate that was open and is now shut with no lock. If the lock drops one
            // tick before the gate shuts, the first tick updates the locked state and notifies,
            // and the second counts as lost without a second notification.
            const bool lost = entry.lastVideoLock && !gateOpen && !locked;
            const bool newlyLocked = !entry.lastReceiverLock && locked;
            // Kept aside because the entry is overwritten next, while the notification and the
            // fallback below still need the old value.
            const bool hadReceiverLock = entry.lastReceiverLock;
            entry.lastVideoLock = gateOpen;
            entry.lastReceiverLock = locked;
            if (state.exists())
                state.write().setLocked(locked);
            if (lost || newlyLocked) {
                // Taking the width at the moment of locking as the baseline keeps the first
                // comparison in watchLineLength from reporting a change that never happened.
                entry.lastTotalWidth = newlyLocked ? m_pipeline.inputTiming(entry.key).totalWidth : 0;
                entry.stablePolls = 0;
                if (state.exists() && state.read().timingUnstable)
                    state.write().timingUnstable = false;
            }
            if (isCurrent) {
                if (mode.exists())
                    mode.write().overrideFlag = locked;
                // Tells a real lock change from a mere gate change, which also gets this far but
                // must not notify.
                if (locked != hadReceiverLock) {
                    if (locked)
                        postNotificationEvent(ActiveVideoSourceFoundEventPayload(entry.key));
                    else
                        postNotificationEvent(ActiveVideoSourceLostEventPayload(entry.key));
                }
            }
            if (fallback && fallback->enabled && mode.exists()) {
                // Depends on overrideFlag having been written above. When the active input drops
                // out, the flag is already false here, so the fallback can come up if no pattern,
                // freeze, blackout or other picture is on; with the old value the input would
                // still count as shown.
                const VideoModeState &shown = mode.read();
                const bool anythingShown = shown.overrideFlag || shown.testPatternEnabled || shown.freeze ||
                    shown.blackout || shown.mirelVideo;
                if (hadReceiverLock && !anythingShown)
                    mode.write().fallbackFlag = true;
                else if (locked)
                    mode.write().fallbackFlag = false;
            }
            if (lost) {
                if (isCurrent)
                    logMessage(LogPriorities::Warning, "%s signal was lost", keyText(entry.key, text));
                if (state.exists()) {
                    state.write().resolution = QSize(0, 0);
                    state.write().totalSize = QSize(0, 0);
                }
            } else if (newlyLocked || (locked && !gateOpen)) {
                const Hardware::InputTimingReport format = m_pipeline.inputTiming(entry.key);
                if (state.exists()) {
                    VideoInputState &written = state.write();
                    written.resolution = QSize(int(format.activeWidth), int(format.activeHeight));
                    written.totalSize = QSize(int(format.totalWidth), int(format.totalHeight));
                    written.scanType = format.interlaced ? VideoInputState::Interlaced : VideoInputState::Progressive;
                }
                const double rate = m_pipeline.measuredInputRate(entry.key);
                const double canvasRate = m_canvasCapacity.frameRate.actualRate();
                // The gate opens only for a picture the canvas can take: at 60 Hz, 60.4 passes and
                // 60.6 does not; 4096 pixels pass and 4097 do not. A refused input is still
                // recorded in the state, and is judged again only when its gate or lock changes.
                if (format.activeWidth <= MaxInputSize && format.activeHeight <= MaxInputSize &&
                    rate <= canvasRate + RateTolerance) {
                    m_pipeline.openInputGate(entry.key);
                    if (isCurrent) {
                        logMessage(LogPriorities::Warning, "%s signal was locked", keyText(entry.key, text));
                        // Only noted here, so that the placement is applied again once, after all
                        // inputs have been handled.
                        reapply = true;
                    }
                }
                {
                    // The thumbnail follows the new picture size.
                    std::lock_guard<std::mutex> lock(m_thumbnailLock);
                    m_pipeline.thumbnails().configureInput(entry.key.kind);
                }
                if (isHdmi) {
                    const uint32_t info = m_pipeline.hdmiInfoWord();
                    const HdrStatus hdr = hdrStatusOf(m_pipeline.hdmiHdrMetadata(entry.key));
                    if (state.exists()) {
                        state.write().setSignalFormat(hdmiSignalFormat(info));
                        state.write().setHdrStatus(hdr);
                    }
                    m_pipeline.configureHdmiColour();
                } else {
                    if (state.exists())
                        state.write().formatCode = m_pipeline.sdiStandardCode();
                    m_pipeline.configureSdiColour();
                }
                m_pipeline.histogram().inputChanged(entry.key);
            }
            // Reached on every gate or lock change, so those edits are always committed; unchanged
            // inputs have left through the continue above.
            changed = true;
        }

        for (const auto &timing : m_timingEntries) {
            bool selected = false, locked = false, present = false;
            uint32_t count = 0;
            m_pipeline.timingSourceStatus(timing.first, selected, locked, present, count);
            if (!selected)
                continue;
            // A timing source counts as found only when it is both locked and present.
            // m_timingSourceFound is one flag for whichever source is selected, so switching
            // between two good sources sends no notification.
            const bool found = locked && present;
            if (found && !m_timingSourceFound)
                postNotificationEvent(ActiveTimingSourceFoundEventPayload(timing.first));
            else if (!found && m_timingSourceFound)
                postNotificationEvent(ActiveTimingSourceLostEventPayload(timing.first));
            m_timingSourceFound = found;
            // Only the first source reported as selected is looked at.
            break;
        }

        const bool timingChanged = updateTimingLock();
        if (reapply)
            m_pipeline.reapplyInput();
        else if (m_offsetsChanged && currentPresent)
            m_offsetsChanged = false;

        StateEditor<VideoPipelineState> pipelineState(MISC_STATE_ARRAY_ID, PipelineStateId);
        // Read after the placement may have been applied again, so the stored area matches what
        // the pipeline holds at the end of this tick.
        const QRect rect = activeRect();
        if (pipelineState.exists() && pipelineState.read().area != rect) {
            pipelineState.write().area = rect;
            changed = true;
        }
        if (changed || timingChanged)
            transaction.commit();
        else
            transaction.abort();
    } catch (const Archive::archive_exception &) {
        if (transaction.isOpen())
            transaction.abort();
    }
}

// Follows the lock of every timing source, writes the measured rates into the timing state and
// returns whether anything changed. It opens no transaction of its own but relies on the one in
// update(), which uses the result to decide on the commit.
bool ZentavoVideoProcessor::updateTimingLock()
{
    StateEditor<VideoTimingState> state(MISC_STATE_ARRAY_ID, TimingStateId);
    bool result = false;
    QByteArray text;
    for (auto &entry : m_timingEntries) {
        TimingEntry &timing = entry.second;
        bool selected = false, locked = false, present = false;
        uint32_t count = 0;
        m_pipeline.timingSourceStatus(timing.key, selected, locked, present, count);
        // An unchanged lock is normally skipped. The exception is a locked source that is not
        // present and whose count has moved, say from 1000 to 1001: its period has to be written
        // again.
        if (locked == timing.locked && !(locked && !present && count != timing.rateCode))
            continue;
        timing.locked = locked;
        // applyFrameRateSettings uses this stored count to write the period again when the
        // multiplier changes.
        timing.rateCode = count;
        if (selected)
            logMessage(LogPriorities::Warning, "%s timing reference was %s", keyText(timing.key, text),
                       locked ? "locked" : "lost");
        // setInputPeriod both writes the period and returns the rate to be stored; an unlocked
        // source gets UnknownRate and no write to the pipeline.
        const double rate = locked ? m_pipeline.setInputPeriod(timing.key, count) : VideoTimingState::UnknownRate;
        if (state.exists())
            state.write().setInputFrameRate(timing.key, rate);
        result = true;
    }
    // The rate the output measures; a moving pattern may have to be drawn still at a new one.
    const double reference = m_pipeline.outputFrameRate();
    if (state.exists() && reference != state.read().outputFrameRate) {
        state.write().outputFrameRate = reference;
        applyTestPattern();
        result = true;
    }
    return result;
}
