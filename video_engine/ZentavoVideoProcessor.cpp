/*
 * Feeds the video pipeline along three paths. Canvas, video and preset changes are pushed into it
 * as they arrive, live-control values are stored until the next update(), and update() itself
 * polls the pipeline and writes lock changes to the archive's state objects. Inputs must be
 * registered with addInput before amplifier values or monitoring reach them. A new canvas capacity
 * also starts a pool job that builds and programs the EDID, and reconfigure() waits for the
 * previous job, so two never overlap. The timing table links the paths: ticks record locks and
 * rate codes there, and a changed multiplier writes them out again.
 */
#include "video_engine/ZentavoVideoProcessor.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/EditTransaction.h"
#include "hardware/InputEdid.h"
#include "notifications_system/AbstractActiveTimingSourceEventPayload.h"
#include "notifications_system/AbstractActiveVideoSourceEventPayload.h"
#include "notifications_system/NotificationEvent.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoInputPreset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QThreadPool>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr uint8_t FromInput = 1;
constexpr uint8_t Pq = 3;
constexpr uint8_t Hlg = 4;
constexpr EdidResolution DefaultEdidSize{3840, 2160};

// Orders the job's construction before its run where a race detector can see it: the pool's own
// queue is invisible to one that is not built into the Qt libraries.
std::mutex &poolHandOffLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

QString productDisplayName(uint32_t productType)
{
    // Type 8 has no case of its own and gets the bare name, like a number outside the list.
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

uint32_t inputSignalFormatCode(uint8_t inputFormat)
{
    // The format number moves up one byte: 3 gives 0x300 and 4 gives 0x400. From Input does not
    // follow the pattern and gets 0x201 instead of 0x100.
    return inputFormat == FromInput ? 0x201 : uint32_t(inputFormat) * 256;
}

uint32_t panelSignalFormatCode(bool overrideSet, bool stillShown, uint8_t stillFormat, uint8_t inputFormat)
{
    // The order of the tests is the priority. The override wins with 0x200, which is also the SDR
    // code, then comes a still with a format of its own. A still set to From Input falls through
    // to the input's format.
    if (overrideSet)
        return 0x200;
    if (stillShown && stillFormat != FromInput)
        return uint32_t(stillFormat) * 256;
    return inputSignalFormatCode(inputFormat);
}

uint32_t transferCurveCode(uint8_t format)
{
    // Formats other than PQ and HLG, From Input included, give 0.
    return format == Pq ? 1 : format == Hlg ? 2 : 0;
}

QByteArray buildCanvasInputEdid(const QString &productName, const CanvasCapacity &capacity, bool hdr)
{
    // A negative size becomes 0 here. Converted straight to unsigned, -1 would turn into
    // 4294967295.
    const EdidResolution size{uint32_t(std::max(0, capacity.resolution.width())),
                              uint32_t(std::max(0, capacity.resolution.height()))};
    const double rate = capacity.frameRate.actualRate();
    QByteArray edid;
    bool built = false;
    // The custom size is tested before the rate, so a custom canvas at 120 Hz still offers just
    // that rate. For the other canvases exactly 60 Hz gets the standard modes, while 120 Hz goes
    // to the builder that offers the rates up to it.
    if (capacity.customResolution)
        built = capacity.ultraLowLatency ? buildInputEdidPreferringRate(edid, productName, size, hdr, float(rate))
                                         : buildInputEdidWithRate(edid, productName, size, hdr, float(rate));
    else if (rate > 60.0)
        built = buildInputEdidUpToRate(edid, productName, size, hdr, float(rate));
    else
        built = buildStandardModesEdid(edid, productName, size, hdr);
    // Whatever a refusing builder left in the array is dropped, so a caller needs to test for
    // empty only.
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

void ZentavoVideoProcessor::addInput(const VideoInputKey &key, uint32_t slot)
{
    // Registering a key again replaces its slot in the map and appends another list entry, while
    // try_emplace keeps the amplifier state and timing entry already there.
    m_inputSlots[key] = slot;
    m_inputs.push_back({key, slot, false, false});
    m_procAmp.try_emplace(key);
    m_timingEntries.try_emplace(key, TimingEntry{key, false, 0});
}

bool ZentavoVideoProcessor::initialise(const CanvasProperties *canvas, const VideoProperties *video,
                                       const Hardware::VideoPipelineCallbacks &callbacks)
{
    // Stored before the pipeline opens because setCanvasTiming and reconfigure below work from
    // these members. Without a canvas they use the values the members already hold.
    if (canvas) {
        m_canvasCapacity = canvas->capacity;
        m_canvasHdr = canvas->hdrEnabled;
    }
    // The reference input is followed for its timing lock alone. It gets no slot and no amplifier
    // state, and the input loop of update() does not visit it.
    const VideoInputKey reference{VideoInputKey::Internal, VideoInputKey::ReferenceInput};
    m_timingEntries.try_emplace(reference, TimingEntry{reference, false, 0});
    // The captures need a receiver; until the interface's events exist, what has none is dropped.
    Hardware::VideoPipelineCallbacks receivers = callbacks;
    if (!receivers.histogram)
        receivers.histogram = [](const VideoInputKey &, const HistogramDataPtr &) {};
    if (!receivers.thumbnail)
        receivers.thumbnail = [](const VideoInputKey &, const uint8_t *, uint32_t, uint32_t, uint32_t) {};
    if (!m_pipeline.openOnce(receivers))
        return false;
    m_pipeline.setCanvasTiming(m_canvasCapacity);
    reconfigure();
    if (video) {
        // With the same object as old and new, the phase and multiplier are written but the rates
        // are not rewritten. The output rate follows right after, because it is written scaled by
        // the multiplier.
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
    waitForReconfiguration();
    // With the tables empty, amplifier values from presets and live control find no input and are
    // dropped until addInput is called again.
    m_procAmp.clear();
    m_timingEntries.clear();
    m_inputs.clear();
    m_inputSlots.clear();
}

void ZentavoVideoProcessor::resetActiveAreaOffsets()
{
    m_activeAreaOffsets = {};
    m_offsetsChanged = false;
}

void ZentavoVideoProcessor::onCanvasPropertiesChange(const CanvasProperties *oldProperties,
                                                     const CanvasProperties *newProperties)
{
    // An object that was added or removed has one null side. Nothing is applied then, and the last
    // capacity stays in force.
    if (!oldProperties || !newProperties)
        return;
    // The capacity is compared with the one last applied, not with the old object, so a capacity
    // that initialise already took over does not by itself start another EDID job.
    if (newProperties->capacity == m_canvasCapacity && newProperties->hdrEnabled == oldProperties->hdrEnabled)
        return;
    m_canvasCapacity = newProperties->capacity;
    m_canvasHdr = newProperties->hdrEnabled;
    m_pipeline.setCanvasTiming(m_canvasCapacity);
    reconfigure();
}

void ZentavoVideoProcessor::onVideoPropertiesChange(const VideoProperties *oldProperties,
                                                    const VideoProperties *newProperties)
{
    if (!oldProperties || !newProperties)
        return;
    // The multiplier is handled before the output rate, which is scaled by it. When both change,
    // applyFrameRateSettings first writes the old rate with the new multiplier, and the next block
    // replaces it with the new rate.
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
    // Folds a negative fraction into the range from 0 up to 1: -0.25 becomes 0.75, 0.25 stays as
    // it is and 1.0 becomes 0. This works for fractions from -1 upwards, since fmod keeps the sign
    // of a negative argument.
    if (newProperties.phaseOffsetType != PhaseOffsetType::None)
        phase = std::fmod(1.0 + newProperties.phaseOffsetFraction, 1.0);
    m_pipeline.setTimingPhase(newProperties.frameRateMultiplicationFactor, phase);
    if (oldProperties.frameRateMultiplicationFactor == newProperties.frameRateMultiplicationFactor)
        return;
    // The output rate and the locked inputs' periods are written scaled by the multiplier.
    m_pipeline.setOutputFrameRate(m_outputFrameRate);
    // Unlocked inputs are left out; updateTimingLock writes their period once they lock.
    for (const auto &entry : m_timingEntries)
        if (entry.second.locked)
            m_pipeline.setInputPeriod(entry.first, entry.second.rateCode);
}

ProcAmpState *ZentavoVideoProcessor::loadProcAmp(const VideoInputPreset &settings)
{
    // A lookup with find, because operator[] would create a state for an input that was never
    // registered.
    const auto found = m_procAmp.find(settings.key);
    if (found == m_procAmp.end())
        return nullptr;
    for (int n = 0; n < ProcAmpState::Count; ++n)
        found->second.setBase(n, settings.procAmp[size_t(n)]);
    // The pointer holds until the entry is erased, as std::map does not move its elements.
    return &found->second;
}

void ZentavoVideoProcessor::applyPreset(const Preset &preset)
{
    const VideoInputPreset *settings = preset.videoInputPreset(preset.videoInput);
    if (settings) {
        if (preset.videoInput.kind == VideoInputKey::Hdmi)
            m_pipeline.setHdmiColourOverrides(settings->hdmiColourFormat, settings->quantisationRange);
        if (ProcAmpState *state = loadProcAmp(*settings))
            m_pipeline.applyProcAmp(preset.videoInput, *state);
    }
    const VideoInputKey firstSdi{VideoInputKey::Sdi, 0};
    const VideoInputKey firstHdmi{VideoInputKey::Hdmi, 0};
    for (const auto &entry : preset.videoInputPresets) {
        // The current input was handled above and is not applied twice. Inputs other than the
        // first SDI and HDMI ones are passed over, so their settings are loaded only by a preset
        // that makes them current.
        if (entry.first == preset.videoInput || (entry.first != firstSdi && entry.first != firstHdmi) || !entry.second)
            continue;
        if (ProcAmpState *state = loadProcAmp(*entry.second))
            m_pipeline.applyProcAmp(entry.first, *state);
    }
}

void ZentavoVideoProcessor::onLiveControlProfileChange(const LiveControlProfile *oldProfile,
                                                       const LiveControlProfile *newProfile)
{
    // A missing profile counts as disabled, so removing an enabled profile clears the live values
    // just as switching it off does. Edits to a profile that stays enabled leave them alone.
    const bool wasEnabled = oldProfile && oldProfile->enabled;
    const bool isEnabled = newProfile && newProfile->enabled;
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

void ZentavoVideoProcessor::applyLiveControl(const VideoInputKey &key, int op, double value)
{
    // NaN has to be refused here, because std::clamp would pass it on to the integer conversion.
    if (op < 0 || op >= ProcAmpState::Count || !std::isfinite(value))
        return;
    const auto found = m_procAmp.find(key);
    if (found == m_procAmp.end())
        return;
    // The clamp comes first because converting a double outside the int32_t range is undefined.
    // The fraction is cut towards zero: 3.9 gives 3 and -3.9 gives -3.
    found->second.setTrim(op, int32_t(std::trunc(std::clamp(value, double(INT32_MIN), double(INT32_MAX)))));
}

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
    // An equal value leaves the change flag alone. Otherwise the low 16 bits are stored: -5 stays
    // -5, while 40000 becomes -25536.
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

bool ZentavoVideoProcessor::programDefaultEdid(bool hdr)
{
    QByteArray edid;
    // This does not wait for a running reconfiguration job. The two share only the lock in
    // programEdid, so their order there decides which EDID is programmed last.
    if (!buildStandardModesEdid(edid, productDisplayName(m_productType), DefaultEdidSize, hdr))
        return false;
    return programEdid(edid);
}

void ZentavoVideoProcessor::reconfigure()
{
    // Blocks until the previous job has ended. Its future is about to be replaced, and without
    // that future the destructor could no longer wait for the job.
    waitForReconfiguration();
    // The job gets copies: the engine thread goes on changing the capacity while it runs.
    auto done = std::make_shared<std::promise<void>>();
    m_reconfigureJob = done->get_future();
    ++m_reconfigurations;
    // The lambda holds the promise through a shared pointer because std::function needs a copyable
    // callable and a promise can only be moved.
    std::function<void()> job = [this, done, capacity = m_canvasCapacity, hdr = m_canvasHdr] {
        {
            // Taking the lock and releasing it at once is enough to order this thread after the
            // one that started the job. It is not held during the job, so it does not delay anyone
            // else.
            std::lock_guard<std::mutex> handOff(poolHandOffLock());
        }
        reconfigureJob(capacity, hdr);
        // This must stay the last step that follows the job's use of the object: it releases a
        // waiting destructor, after which the members are gone.
        done->set_value();
    };
    {
        std::lock_guard<std::mutex> handOff(poolHandOffLock());
    }
    QThreadPool::globalInstance()->start(std::move(job));
}

void ZentavoVideoProcessor::waitForReconfiguration()
{
    // Before the first job the future has no shared state, and waiting on it would be undefined.
    // After a wait it stays valid, so a second wait returns at once.
    if (m_reconfigureJob.valid())
        m_reconfigureJob.wait();
}

void ZentavoVideoProcessor::reconfigureJob(CanvasCapacity capacity, bool hdr)
{
    // The product type is const and the other two values are copies, so nothing read here can
    // change under the job. If the builder refuses, no new EDID is programmed.
    const QByteArray edid = buildCanvasInputEdid(productDisplayName(m_productType), capacity, hdr);
    if (!edid.isEmpty())
        programEdid(edid);
}

bool ZentavoVideoProcessor::programEdid(const QByteArray &edid)
{
    std::lock_guard<std::mutex> lock(m_edidLock);
    return m_pipeline.updateEdid(reinterpret_cast<const uint8_t *>(edid.constData()), edid.size());
}

namespace {

constexpr Archive::ObjectId ModeStateId = 0;
constexpr Archive::ObjectId TimingStateId = 4;
constexpr Archive::ObjectId FallbackFrameId = 16;
constexpr int MaxInputSize = 4096;
constexpr double RateTolerance = 0.5;

// A writable copy of one state object, opened the first time the tick writes to it.
template<class T> class StateEditor
{
public:
    StateEditor(Archive::ArrayId array, Archive::ObjectId id) : m_array(array), m_id(id)
    {
        // Null when there is no such object to read. read() would then dereference a null pointer,
        // so exists() has to be asked first.
        m_committed = Archive::getObject(array, id).template as<T>();
    }
    bool exists() const { return m_committed; }
    // Prefers the edited copy, so code later in the tick sees values written earlier in it, before
    // they are committed.
    const T &read() const { return m_edited ? *m_edited : *m_committed; }
    T &write()
    {
        // The editable copy is fetched once and m_handle holds on to it for later writes. Within
        // update() the exception ends in its catch block, which gives up the whole tick's writes.
        if (!m_edited) {
            m_handle = Archive::editObject(m_array, m_id);
            m_edited = m_handle.template as<T>();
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

const char *keyText(const VideoInputKey &key, QByteArray &storage)
{
    // The returned pointer refers to storage, so it is good only until storage changes or goes
    // away. The callers use it within a single log call.
    storage = videoInputKeyText(key).toUtf8();
    return storage.constData();
}

} // namespace

void ZentavoVideoProcessor::update()
{
    m_pipeline.poll();
    Archive::EditTransaction transaction;
    try {
        // One editor serves all inputs of the tick, so a later input sees what an earlier one
        // wrote to the mode.
        StateEditor<VideoModeState> mode(MISC_STATE_ARRAY_ID, ModeStateId);
        const auto fallback = Archive::getObject(MISC_ARRAY_ID, FallbackFrameId).as<FallbackFrame>();
        bool changed = false;
        bool reapply = false;
        QByteArray text;
        for (InputEntry &entry : m_inputs) {
            const auto procAmp = m_procAmp.find(entry.key);
            // Stands before the pipeline-input test so that changed trims also reach registered
            // inputs whose locks are not followed here.
            if (procAmp != m_procAmp.end() && procAmp->second.trimChanged().any())
                m_pipeline.applyProcAmp(entry.key, procAmp->second);
            if (!Hardware::VideoPipeline::isPipelineInput(entry.key))
                continue;
            StateEditor<VideoInputState> state(VIDEO_INPUT_ARRAY_ID, entry.slot);
            bool gateOpen = false;
            bool locked = false;
            m_pipeline.inputLockState(entry.key, gateOpen, locked);
            const bool isCurrent = entry.key == m_pipeline.activeInput();
            // What follows runs only when one of the two flags changed. An input that is locked
            // but was refused at the gate is therefore not set up again on each tick.
            if (gateOpen == entry.lastVideoLock && locked == entry.lastReceiverLock)
                continue;

            // A signal counts as lost once the gate has closed and the receiver is unlocked too.
            // If the lock goes while the gate is still open, the loss is reported on the later
            // tick that finds the gate closed.
            const bool lost = entry.lastVideoLock && !gateOpen && !locked;
            const bool newlyLocked = !entry.lastReceiverLock && locked;
            const bool hadReceiverLock = entry.lastReceiverLock;
            entry.lastVideoLock = gateOpen;
            entry.lastReceiverLock = locked;
            if (state.exists())
                state.write().setLocked(locked);
            if (isCurrent) {
                if (mode.exists())
                    mode.write().overrideFlag = locked;
                // A change of the gate alone also gets this far, but it posts no event.
                if (locked != hadReceiverLock) {
                    if (locked)
                        postNotificationEvent(ActiveVideoSourceFoundEventPayload(entry.key));
                    else
                        postNotificationEvent(ActiveVideoSourceLostEventPayload(entry.key));
                }
            }
            // Must come after the override flag is written, because mode.read() then returns the
            // new value. When the current input unlocks and no pattern, freeze, blackout or other
            // picture is on, the fallback flag is set; when it locks, the override flag counts as
            // shown and the second branch clears the fallback.
            if (fallback && fallback->enabled && mode.exists()) {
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
                // Reached on a fresh lock, and also when the gate closed while the receiver stayed
                // locked, in which case the timing is read again and the gate may be reopened.
                const Hardware::InputTimingReport format = m_pipeline.inputTiming(entry.key);
                if (state.exists()) {
                    state.write().resolution = QSize(int(format.activeWidth), int(format.activeHeight));
                    state.write().totalSize = QSize(int(format.totalWidth), int(format.totalHeight));
                }
                const double rate = m_pipeline.measuredInputRate(entry.key);
                const double canvasRate = m_canvasCapacity.frameRate.actualRate();
                // The tolerance lets a 60 Hz input onto a 59.94 Hz canvas, whose limit is 60.44,
                // but keeps it off a 50 Hz canvas with its limit of 50.5. An input that fails the
                // test still has its size recorded; only its gate is not opened.
                if (format.activeWidth <= MaxInputSize && format.activeHeight <= MaxInputSize &&
                    rate <= canvasRate + RateTolerance) {
                    m_pipeline.openInputGate(entry.key);
                    if (isCurrent) {
                        logMessage(LogPriorities::Warning, "%s signal was locked", keyText(entry.key, text));
                        reapply = true;
                    }
                }
                // The colour setup runs whether or not the gate was opened. Pipeline inputs that
                // are not SDI are treated as HDMI.
                if (entry.key.kind == VideoInputKey::Sdi)
                    m_pipeline.configureSdiColour();
                else
                    m_pipeline.configureHdmiColour();
            }
            changed = true;
        }

        // The first selected source decides, and the loop ends with it. Events are posted only
        // when the result differs from the last tick, and with no source selected the remembered
        // result stays.
        for (const auto &timing : m_timingEntries) {
            bool selected = false, locked = false, present = false;
            uint32_t count = 0;
            m_pipeline.timingSourceStatus(timing.first, selected, locked, present, count);
            if (!selected)
                continue;
            const bool found = locked && present;
            if (found && !m_timingSourceFound)
                postNotificationEvent(ActiveTimingSourceFoundEventPayload(timing.first));
            else if (!found && m_timingSourceFound)
                postNotificationEvent(ActiveTimingSourceLostEventPayload(timing.first));
            m_timingSourceFound = found;
            break;
        }

        // Called while the transaction is open, so the timing state is committed or dropped
        // together with the input states. It keeps its own lock flags, separate from the found
        // flag above.
        const bool timingChanged = updateTimingLock();
        // Left until after the loop, so the active input is reapplied once, with its gate and
        // colour already set up.
        if (reapply)
            m_pipeline.reapplyInput();
        else if (m_offsetsChanged && mode.exists() && mode.read().overrideFlag)
            m_offsetsChanged = false;
        if (changed || timingChanged)
            transaction.commit();
        else
            transaction.abort();
    } catch (const Archive::archive_exception &) {
        // The exception may come from the commit or abort itself, so the transaction is aborted
        // only if it is still open.
        if (transaction.isOpen())
            transaction.abort();
    }
}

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
        // A source is handled when its lock changes, or when it stays locked but not present and
        // its count differs from the stored one. A locked, present source whose count moves from
        // 1000 to 1001 is skipped; without the present flag its period is written again.
        if (locked == timing.locked && !(locked && !present && count != timing.rateCode))
            continue;
        timing.locked = locked;
        timing.rateCode = count;
        if (selected)
            logMessage(LogPriorities::Warning, "%s timing reference was %s", keyText(timing.key, text),
                       locked ? "locked" : "lost");
        // setInputPeriod both programs the period and returns the rate for the state object. A
        // lost source gets the unknown rate, and its period in the pipeline is not touched here.
        const double rate = locked ? m_pipeline.setInputPeriod(timing.key, count) : VideoTimingState::UnknownRate;
        if (state.exists())
            state.write().setInputFrameRate(timing.key, rate);
        result = true;
    }
    return result;
}
