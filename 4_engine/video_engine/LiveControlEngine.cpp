/*
 * Turns DMX frames from Art-Net, sACN or a DMX input into live-control values for the video
 * processor, the panel processor and the archive. start() takes the profile and registers a
 * handler, openReceivers() then opens the source that profile names, and frames from any source
 * end in onDmxFrame, which swaps them into the current buffer. update() runs the tick: it services
 * the open receivers, then decodes a new frame or profile inside one archive transaction.
 * m_frameLock guards the current buffer and m_frameChanged; each receiver has a lock of its own.
 */
#include "video_engine/LiveControlEngine.h"

#include "video_engine/PanelProcessor.h"
#include "video_engine/ZentavoVideoProcessor.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/EditTransaction.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlState.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

using Guard = std::lock_guard<RecursiveMutex>;

// Parameter codes the engine acts on; the others take their channels and do nothing.
constexpr quint8 LastProcAmpCode = 9;
constexpr quint8 FirstActiveAreaCode = 10;
constexpr quint8 LastActiveAreaCode = 13;
constexpr quint8 TestPatternCode = 21;
constexpr quint8 PresetActivateCode = 22;
constexpr quint8 FreezeCode = 28;
constexpr quint8 BlackoutCode = 29;
constexpr quint8 GroupTarget = 2;

// Two ranges, because codes 21 and 22 between them are the test pattern and the preset activation.
bool isPanelCode(quint8 code)
{
    return (code >= 14 && code <= 20) || (code >= 23 && code <= 25);
}

// Raw values of the output-mode channels: below this a flag is off and the test pattern ends.
constexpr uint16_t ModeOnThreshold = 10;
// Each pattern takes five raw values starting at 10: 10 to 14 is pattern 1, 15 to 19 pattern 2,
// and 135 to 139 pattern 26.
constexpr uint16_t PatternBandWidth = 5;
constexpr uint16_t LastPatternValue = 139;
// Raw 127 activates preset number 1, 128 number 2; lower values activate nothing.
constexpr uint16_t FirstPresetValue = 127;

} // namespace

// Stores the pointers without opening or registering anything. Either processor may be null;
// applyParameters then skips its calls but still records the values.
LiveControlEngine::LiveControlEngine(int32_t interfaceIndex, PanelProcessor *panelProcessor,
                                     ZentavoVideoProcessor *videoProcessor, Receivers receivers)
    : m_interfaceIndex(interfaceIndex),
      m_panelProcessor(panelProcessor),
      m_videoProcessor(videoProcessor),
      m_receivers(receivers)
{ }

// Does not take the handlers off. They capture this, so stop() has to run first if the receivers
// outlive the engine.
LiveControlEngine::~LiveControlEngine() = default;

// The profile as start() or the last decoding tick took it, which can lag behind the archive by a
// tick. Null before start(), after stop() and when the archive could not be read.
const LiveControlProfile *LiveControlEngine::heldProfile() const
{
    return m_profile.as<LiveControlProfile>();
}

void LiveControlEngine::start()
{
    try {
        m_profile = Archive::getObject(liveControlProfileRef);
    } catch (const Archive::archive_exception &) {
        m_profile.reset();
    }
    if (const LiveControlProfile *profile = heldProfile()) {
        if (profile->protocol == ArtNet)
            setArtNetHandler(profile->universe, true);
        else if (profile->protocol == Sacn)
            setSacnHandler(profile->universe, true);
    }
    // Forgets the last raw values, so that the first frame after a start is judged afresh.
    m_last.testPattern = NoValue;
    m_last.preset = NoValue;
    // The signal counts as absent until a frame arrives.
    m_signalHoldoff = 0;
}

// The held profile names the protocol and universe to release, so it is reset last. Sockets stay
// open; closeAll() closes them.
void LiveControlEngine::stop()
{
    if (const LiveControlProfile *profile = heldProfile()) {
        if (profile->protocol == ArtNet)
            setArtNetHandler(profile->universe, false);
        else if (profile->protocol == Sacn)
            setSacnHandler(profile->universe, false);
    }
    m_profile.reset();
}

void LiveControlEngine::setArtNetHandler(uint16_t universe, bool on)
{
    if (!m_receivers.artNet)
        return;
    // Stays empty when switching off, which replaces the engine's handler for that universe.
    ArtNetApi::UniverseHandler handler;
    if (on)
        handler = [this](const uint8_t *channels, uint32_t length) { onDmxFrame(channels, length); };
    m_receivers.artNet->setReceiveHandler(universe, std::move(handler));
}

void LiveControlEngine::setSacnHandler(uint16_t universe, bool on)
{
    if (!m_receivers.sacn)
        return;
    SacnApi::UniverseHandler handler;
    if (on) {
        handler = [this](uint16_t from, const uint8_t *channels, uint32_t length) {
            onSacnFrame(from, channels, length);
        };
    }
    m_receivers.sacn->setReceiveHandler(universe, std::move(handler));
}

// An interface index of -1 means no interface: nothing is opened and the result is false, which
// callers keep as the open flag.
bool LiveControlEngine::openArtNet()
{
    return m_interfaceIndex != -1 && m_receivers.artNet &&
        m_receivers.artNet->open(m_interfaceIndex, ArtNetOemCode, EstaManufacturerCode, NodeName);
}

bool LiveControlEngine::openSacn()
{
    return m_interfaceIndex != -1 && m_receivers.sacn &&
        m_receivers.sacn->open(m_interfaceIndex, SacnApi::ComponentId{}, NodeName);
}

// Needs start() first, because the held profile selects the source; without one, nothing is
// opened.
void LiveControlEngine::openReceivers()
{
    const LiveControlProfile *profile = heldProfile();
    if (!profile)
        return;
    if (profile->protocol == ArtNet)
        m_artNetOpen = openArtNet();
    else if (profile->protocol == Sacn)
        m_sacnOpen = openSacn();
    else if (profile->protocol == DmxInput)
        m_dmxInputActive = true;
    if (m_artNetOpen || m_dmxInputActive || m_sacnOpen) {
        Guard frame(m_frameLock);
        // Makes the first frame count as changed even if it equals the buffer's present content,
        // which onDmxFrame would otherwise treat as nothing new.
        m_frameChanged = true;
    }
}

void LiveControlEngine::closeArtNet()
{
    if (!m_artNetOpen)
        return;
    // Cleared before the lock is taken, so a later tick skips the receiver, while the lock waits
    // for a service() call still running on another thread.
    m_artNetOpen = false;
    Guard lock(m_artNetLock);
    if (m_receivers.artNet)
        m_receivers.artNet->close();
}

void LiveControlEngine::closeDmxInput()
{
    m_dmxInputActive = false;
}

void LiveControlEngine::closeSacn()
{
    if (!m_sacnOpen)
        return;
    m_sacnOpen = false;
    Guard lock(m_sacnLock);
    if (m_receivers.sacn)
        m_receivers.sacn->close();
}

// Each call checks or clears its own flag, so this may be repeated or run with nothing open.
void LiveControlEngine::closeAll()
{
    closeArtNet();
    closeDmxInput();
    closeSacn();
}

// Moves the engine from one source or universe to another: close the source that was left,
// exchange handlers, then open the new source. The new profile itself is read by the next tick.
void LiveControlEngine::onProfileChanged(const LiveControlProfile *previous, const LiveControlProfile *current)
{
    if (!previous || !current)
        return;
    const uint32_t before = previous->protocol;
    const uint32_t now = current->protocol;
    // Makes the next tick reread the profile and decode the present frame again, even if no new
    // one came. After a change of source the holdoff drops to 1: without a new frame that tick
    // leaves it at 1, and the following one counts it to 0, so the signal is reported absent.
    m_profileChanged = true;
    // A new source must deliver its own frame before the signal counts as present.
    if (before != now && m_signalHoldoff != 0)
        m_signalHoldoff = 1;
    if (before == ArtNet && now != ArtNet)
        closeArtNet();
    if (before == DmxInput && now != DmxInput)
        closeDmxInput();
    if (before == Sacn && now != Sacn)
        closeSacn();

    // A universe change within a network source moves the handler and keeps the socket.
    if ((before == ArtNet) != (now == ArtNet) ||
        (before == ArtNet && now == ArtNet && previous->universe != current->universe)) {
        // Held across both calls, so no service() runs between them. Leaving Art-Net only takes
        // the old universe off, entering it only sets the new one, and a universe change does
        // both, old first.
        Guard lock(m_artNetLock);
        if (before == ArtNet)
            setArtNetHandler(previous->universe, false);
        if (now == ArtNet)
            setArtNetHandler(current->universe, true);
    }
    if (now == ArtNet && before != ArtNet && !m_artNetOpen) {
        Guard lock(m_artNetLock);
        // A failed open leaves the flag false, so ticks pass the receiver by.
        m_artNetOpen = openArtNet();
    }
    if (now == DmxInput && before != DmxInput)
        m_dmxInputActive = true;
    if ((before == Sacn) != (now == Sacn) ||
        (before == Sacn && now == Sacn && previous->universe != current->universe)) {
        // The same exchange as for Art-Net, under the sACN receiver's lock.
        Guard lock(m_sacnLock);
        if (before == Sacn)
            setSacnHandler(previous->universe, false);
        if (now == Sacn)
            setSacnHandler(current->universe, true);
    }
    if (now == Sacn && before != Sacn && !m_sacnOpen) {
        Guard lock(m_sacnLock);
        m_sacnOpen = openSacn();
    }
}

// The sending universe is ignored, since the handler is registered for the profile's universe
// alone.
void LiveControlEngine::onSacnFrame(uint16_t, const uint8_t *channels, uint32_t length)
{
    onDmxFrame(channels, length);
}

// Takes a frame from any source. It fills the receive buffer without the lock, then swaps it in
// under the lock, so the reader is held up only for the comparison and the swap.
void LiveControlEngine::onDmxFrame(const uint8_t *channels, uint32_t length)
{
    // Both buffers hold one universe: anything past it belongs to no channel.
    length = std::min<uint32_t>(length, FrameBytes);
    if (!channels)
        length = 0;
    // A short frame counts only when the frame before had the same length. After full frames, a
    // first frame of 100 channels is dropped and a second one taken. The dropped frame does not
    // renew the signal either.
    if (length != FrameBytes && length != m_lastFrameLength) {
        m_lastFrameLength = length;
        return;
    }
    std::array<uint8_t, FrameBytes> &incoming = *m_receiveBuffer;
    if (length > 0)
        std::memcpy(incoming.data(), channels, length);
    // Channels beyond a short frame read 0 instead of values left from an earlier frame in this
    // buffer.
    std::fill(incoming.begin() + length, incoming.end(), uint8_t(0));
    {
        Guard frame(m_frameLock);
        // Compared with the latest frame, so a return to an earlier frame counts as a change.
        const bool changed = incoming != *m_currentBuffer;
        // From here on, incoming refers to the current buffer, so it must not be written any more.
        std::swap(m_receiveBuffer, m_currentBuffer);
        // An earlier change stays pending: if a changed frame and an identical one arrive before
        // the tick, the flag remains set.
        m_frameChanged = m_frameChanged || changed;
    }
    m_lastFrameLength = length;
    // Set for an unchanged frame too, because a steady sender must still renew the signal holdoff.
    m_frameArrived = true;
}

// Reads each counter under its receiver's lock; a source without a receiver keeps the default.
LiveControlEngine::SendsDropped LiveControlEngine::sendsDropped()
{
    SendsDropped dropped;
    if (m_receivers.artNet) {
        Guard lock(m_artNetLock);
        dropped.artNet = m_receivers.artNet->sendsDropped();
    }
    if (m_receivers.sacn) {
        Guard lock(m_sacnLock);
        dropped.sacn = m_receivers.sacn->sendsDropped();
    }
    return dropped;
}

void LiveControlEngine::update()
{
    if (m_artNetOpen || m_dmxInputActive || m_sacnOpen)
        applyValues();
}

// One tick. Receivers are serviced first, so a frame delivered there is decoded in the same tick.
// The archive writes then share one transaction, committed only if something changed.
void LiveControlEngine::applyValues()
{
    if (m_artNetOpen && m_receivers.artNet) {
        Guard lock(m_artNetLock);
        m_receivers.artNet->service();
    }
    if (m_dmxInputActive && m_receivers.dmxInput) {
        Guard lock(m_dmxInputLock);
        // A negative count becomes 0 before the conversion, which would otherwise turn it into a
        // huge length.
        m_receivers.dmxInput->takeDmxInputFrame(
            [this](const uint8_t *data, int count) { onDmxFrame(data, count > 0 ? uint32_t(count) : 0u); });
    }
    if (m_sacnOpen && m_receivers.sacn) {
        Guard lock(m_sacnLock);
        m_receivers.sacn->service();
    }

    // Copied before any rule runs, so that the catch block can put the memories back along with
    // the discarded writes.
    const RuleMemory memory = m_last;
    bool consumed = false;
    try {
        Archive::EditTransaction transaction;
        bool changed = false;
        bool decode = true;
        if (m_frameArrived) {
            // A new frame refills the holdoff, and a tick with neither frame nor new profile takes
            // one off. The signal thus survives short gaps and ends after SignalHoldoffTicks such
            // ticks in a row.
            m_signalHoldoff = SignalHoldoffTicks;
            m_frameArrived = false;
        } else if (!m_profileChanged) {
            if (m_signalHoldoff > 0)
                --m_signalHoldoff;
            decode = false;
        }
        if (decode) {
            bool apply = false;
            {
                Guard frame(m_frameLock);
                apply = (m_frameChanged || m_profileChanged) && m_signalHoldoff != 0;
                m_frameChanged = false;
            }
            // Tells the catch block that this tick used up the pending frame and has to give it
            // back.
            consumed = apply;
            if (m_profileChanged) {
                // The flag is cleared only after the read, so a read that throws leaves the
                // profile change pending for the next tick.
                m_profile = Archive::getObject(liveControlProfileRef);
                m_profileChanged = false;
            }
            const LiveControlProfile *profile = heldProfile();
            if (apply && profile && profile->enabled) {
                // Held during the whole decoding, so that onDmxFrame cannot swap the buffer while
                // its channels are read.
                Guard frame(m_frameLock);
                changed = applyParameters(*profile);
            }
        }

        const bool present = m_signalHoldoff != 0;
        const auto state = Archive::getObject(liveControlStateRef).as<LiveControlState>();
        // Written only when the state flips, so a steady signal causes no commit.
        if (state && state->signalPresent != present) {
            if (auto edited = Archive::editObject(liveControlStateRef).as<LiveControlState>()) {
                edited->signalPresent = present;
                changed = true;
            }
        }
        if (changed)
            transaction.commit();
        else
            transaction.abort();
    } catch (const Archive::archive_exception &) {
        // The tick's writes are gone: keep the frame and the rule memories pending so that the
        // next frame applies them again instead of taking them as already done.
        m_last = memory;
        if (consumed) {
            Guard frame(m_frameLock);
            m_frameChanged = true;
        }
    }
}

// Walks the profile's parameters over the current frame and returns whether an archive object was
// edited. The caller holds m_frameLock. Processor calls are made for each decoded value; only the
// archive writes are skipped when the value is unchanged.
bool LiveControlEngine::applyParameters(const LiveControlProfile &profile)
{
    const std::array<uint8_t, FrameBytes> &frame = *m_currentBuffer;
    const int start = profile.startAddress();
    // Capped at the frame, so parameters that would start past its last channel are not decoded.
    const int end = std::min(start + profile.channelOffset(profile.parameterCount()), FrameBytes);
    bool changed = false;
    int index = 0;
    // index counts parameters and channel counts bytes. An 8-bit, a 16-bit and another 8-bit
    // parameter from channel 0 start at channels 0, 1 and 3.
    for (int channel = start; channel < end; ++index) {
        const LiveControlDef &parameter = profile.parameter(index);
        const bool wide = parameter.width == 16;
        uint32_t raw = frame[channel];
        if (wide) {
            // A 16-bit parameter on the last channel reads its missing byte as 0.
            const uint32_t second = channel + 1 < FrameBytes ? frame[channel + 1] : 0;
            // Byte order 0 puts the high byte first: bytes 18 and 52 give 4660, and 13330 in the
            // other order.
            raw = parameter.byteOrder == 0 ? raw * 256 + second : raw + second * 256;
        }
        // Maps the raw range linearly onto minimum to maximum: 8-bit raw 51 in a range of -100 to
        // 100 gives -60. The divisor is the largest raw value, so full scale reaches the maximum.
        const double scaled = parameter.minimum +
            (double(parameter.maximum) - double(parameter.minimum)) * raw / (wide ? 65535.0 : 255.0);
        const quint8 code = parameter.code;
        if (code <= LastProcAmpCode) {
            if (m_videoProcessor)
                m_videoProcessor->applyLiveControl(profile.channelVideoInput(index), code, scaled);
            // The call stands left of the ||, here and below, so that an earlier change cannot
            // short-circuit it away.
            changed = recordValue(index, scaled) || changed;
        } else if (code >= FirstActiveAreaCode && code <= LastActiveAreaCode) {
            if (m_videoProcessor)
                m_videoProcessor->setActiveAreaOffset(code, scaled);
            changed = recordValue(index, scaled) || changed;
        } else if (isPanelCode(code)) {
            qint32 group = -1;
            if (parameter.target == GroupTarget)
                group = qint32(profile.channelGroup(index));
            // Group -1 is what parameters without a group target pass. A group parameter with no
            // group assigned is therefore held back, or it would look like one of those; its value
            // is still recorded.
            if (m_panelProcessor && !(parameter.target == GroupTarget && group == -1))
                m_panelProcessor->applyLiveControl(group, code, scaled);
            changed = recordValue(index, scaled) || changed;
        } else if (code == TestPatternCode) {
            changed = applyTestPattern(uint16_t(raw)) || changed;
        } else if (code == PresetActivateCode) {
            changed = applyPreset(uint16_t(raw)) || changed;
        } else if (code == FreezeCode) {
            changed = applyFlag(uint16_t(raw), m_last.freeze, &VideoModeState::freeze) || changed;
        } else if (code == BlackoutCode) {
            changed = applyFlag(uint16_t(raw), m_last.blackout, &VideoModeState::blackout) || changed;
        }
        // Also reached for codes without a branch above, which keeps the following parameters on
        // their channels.
        channel += wide ? 2 : 1;
    }
    return changed;
}

// Stores a parameter's scaled value in the archive object whose id is the parameter index, and
// returns true only if it was written.
bool LiveControlEngine::recordValue(int index, double scaled)
{
    const Archive::ObjectRef ref(Archive::CURRENT_DATABASE, LIVE_CONTROL_ARRAY_ID, Archive::ObjectId(index));
    const auto value = Archive::getPendingObject(ref).as<LiveControlValue>();
    if (!value)
        return false;
    // Equal values are skipped to avoid a commit per frame. NaN equals nothing, so it is written
    // each time.
    if (value->value == scaled && !std::isnan(scaled))
        return false;
    auto edited = Archive::editObject(ref).as<LiveControlValue>();
    if (!edited)
        return false;
    edited->value = scaled;
    return true;
}

// Acts only when the raw value moves, so a pattern chosen elsewhere stays while the channel stands
// still.
bool LiveControlEngine::applyTestPattern(uint16_t raw)
{
    if (raw == m_last.testPattern)
        return false;
    // Remembered before the range check, so leaving the range and returning counts as a change:
    // 12, 200, 12 selects the pattern twice.
    m_last.testPattern = raw;
    if (raw > LastPatternValue)
        return false;
    // The pending object includes edits made earlier in this transaction, such as a freeze or
    // blackout flag on the same object.
    const auto mode = Archive::getPendingObject(videoModeStateRef).as<VideoModeState>();
    if (!mode)
        return false;
    if (raw < ModeOnThreshold) {
        if (!mode->testPatternEnabled)
            return false;
        auto edited = Archive::editObject(videoModeStateRef).as<VideoModeState>();
        if (!edited)
            return false;
        edited->setMode(false);
        return true;
    }
    const auto pattern = TestPatternType((raw - ModeOnThreshold) / PatternBandWidth + 1);
    // Null when the still image holds something other than a test pattern; the pattern is then
    // written even if the mode is already on.
    const auto *selected = std::get_if<TestPatternType>(&mode->stillImage);
    if (mode->testPatternEnabled && selected && *selected == pattern)
        return false;
    auto edited = Archive::editObject(videoModeStateRef).as<VideoModeState>();
    if (!edited)
        return false;
    edited->stillImage = pattern;
    edited->setMode(true);
    return true;
}

// Serves freeze and blackout, with flag naming the member to set. last refers into m_last, so a
// failed tick restores it. Going from 12 to 13 edits nothing if the flag is still on.
bool LiveControlEngine::applyFlag(uint16_t raw, uint16_t &last, bool VideoModeState::*flag)
{
    if (raw == last)
        return false;
    last = raw;
    const bool on = raw >= ModeOnThreshold;
    const auto mode = Archive::getPendingObject(videoModeStateRef).as<VideoModeState>();
    if (!mode || mode->*flag == on)
        return false;
    auto edited = Archive::editObject(videoModeStateRef).as<VideoModeState>();
    if (!edited)
        return false;
    edited->*flag = on;
    return true;
}

bool LiveControlEngine::applyPreset(uint16_t raw)
{
    if (raw == m_last.preset)
        return false;
    // Values below the first preset are remembered too, so 130, 0, 130 activates the same preset
    // twice.
    m_last.preset = raw;
    if (raw < FirstPresetValue)
        return false;
    return activatePreset(double(raw - (FirstPresetValue - 1)));
}

// Looks up the preset by number and copies into the edit preset the parts that its kinds name and
// that it holds. A failed lookup returns false before anything is edited.
bool LiveControlEngine::activatePreset(double number)
{
    const auto directory = Archive::getObject(presetDirectoryRef).as<ArchiveDirectory<Preset, PRESET_ARRAY_ID>>();
    if (!directory)
        return false;
    const Archive::ObjectId id = directory->objectIdOf(number);
    if (id == Archive::INVALID_OBJECT)
        return false;
    const auto preset = Archive::getObject(PRESET_ARRAY_ID, id).as<Preset>();
    if (!preset)
        return false;
    auto edit = Archive::editObject(editPresetRef).as<EditPreset>();
    if (!edit)
        return false;
    edit->activePresetId = id;
    if (preset->kinds.testFlag(Preset::Colour) && preset->colourPreset) {
        // The stored preset is read-only here, so the edit preset is handed a copy, as with the
        // parts below.
        auto colour = std::make_unique<ColourPreset>(*preset->colourPreset);
        edit->setColourPreset(colour);
    }
    if (preset->kinds.testFlag(Preset::Position) && preset->positionPreset) {
        auto position = std::make_unique<PositionPreset>(*preset->positionPreset);
        // Merged, where the other parts are set.
        edit->mergePositionPreset(position);
    }
    if (preset->kinds.testFlag(Preset::VideoInput)) {
        if (const VideoInputPreset *settings = preset->videoInputPreset(preset->videoInput)) {
            auto copy = std::make_unique<VideoInputPreset>(*settings);
            edit->setVideoInputPreset(copy);
        }
        if (preset->activeAreaPreset) {
            auto area = std::make_unique<ActiveAreaPreset>(*preset->activeAreaPreset);
            edit->setActiveAreaPreset(area);
        }
        // The input is selected even when the preset holds no settings or active area for it.
        edit->setVideoInput(preset->videoInput);
    }
    if (preset->kinds.testFlag(Preset::SpectrelColourSpace) && preset->spectrelPreset) {
        auto spectrel = std::make_unique<SpectrelPreset>(*preset->spectrelPreset);
        edit->setSpectrelPreset(spectrel);
    }
    return true;
}
