// The panel processor's hidden-marker parameter lists and the still selection with the delivery
// of a stored frame to the platform.

#include "video_engine/PanelProcessor.h"

#include "video_engine/PanelProcessorObjects.h"

#include "vortan_core/Log.h"
#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/FrameImageData.h"
#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/HiddenMarkerParameters.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoProperties.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

using namespace panel_processor;

namespace {

// Turns the hidden-marker settings that apply to a fixture into a sorted list of parameter ids,
// instances and value bytes, and keeps the displayed still in step with the project. For markers,
// the project mode is first mapped to the wire code, then markersOff decides between the short
// list that disables them and the full list for the mode. For stills, the selection is read from
// the committed objects and goes through showStoredFrame, whether a rebuild, a frame store change
// or a fallback change set it off. The stillImageShown flag and the shownFrame members remember
// what was last handed over, so later calls can tell whether anything differs.
constexpr quint16 FrameMaskPid = 710;
constexpr quint16 BackgroundGainPid = 711;
constexpr quint16 EnablePid = 712;
constexpr quint16 SeedPid = 713;
constexpr quint16 DotSizePid = 714;
constexpr quint16 MarkerGainPid = 715;
constexpr quint16 DotScalerPid = 716;
constexpr quint16 MarkersModePid = 717;
constexpr quint16 InactivePeriodMarkersPid = 227;

// The receiver cards' "Markers Mode" codes. The project stores the modes in another order (1
// RedSpy, 2 StarTracker, 3 custom image); this is the one place that maps them.
enum MarkersModeCode : quint8 { ModeNone = 0, ModeStarTracker = 1, ModeRedSpy = 2, ModeCustom = 3 };

quint8 markersModeCode(HiddenMarker::MarkersMode mode)
{
    switch (mode) {
    case HiddenMarker::MarkersMode::None:
        return ModeNone;
    case HiddenMarker::MarkersMode::StarTracker:
        return ModeStarTracker;
    case HiddenMarker::MarkersMode::RedSpy:
        return ModeRedSpy;
    case HiddenMarker::MarkersMode::CustomImage:
        return ModeCustom;
    }
    return quint8(mode); // an unknown stored value is sent as it is, with the markers off
}

// Clamps instead of letting the cast wrap: 300 becomes 255 rather than 44, and -5 becomes 0 rather
// than 251.
quint8 byteOf(qint32 value)
{
    return quint8(std::clamp(value, 0, 255));
}

// Orders by id, then instance, then value bytes, so two lists holding the same parameters compare
// equal whatever order they were filled in.
void sortList(PanelProcessor::ParameterList &list)
{
    std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
        if (a.first.id != b.first.id)
            return a.first.id < b.first.id;
        if (a.first.instance != b.first.instance)
            return a.first.instance < b.first.instance;
        return a.second < b.second;
    });
}

// Whether encoded image bytes carry an alpha channel, from their header.
bool encodedImageHasAlpha(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Asks the reader for the format without decoding the pixels. Empty or unrecognised bytes give
    // Format_Invalid, which counts as no alpha.
    const QImage::Format format = reader.imageFormat();
    return format != QImage::Format_Invalid && QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha;
}

} // namespace

// ---- Hidden markers ----

const HiddenMarkerParameters &PanelProcessor::hiddenMarkerParametersFor(const FixtureOutput &record,
                                                                        const VideoProperties &properties) const
{
    // A negative groupId means no group and has to be ruled out before the cast, which would turn
    // -1 into the key 4294967295. The returned reference points into properties, so it must not
    // outlive them.
    if (record.groupId >= 0) {
        const auto found = properties.hiddenMarkerOverrides.find(quint32(record.groupId));
        if (found != properties.hiddenMarkerOverrides.end())
            return found->second;
    }
    return properties.hiddenMarkers;
}

// Rounds size * 10 / pitch up to the next odd whole number, at least 1. With pitch 2.5 and size 1,
// q is 4, (4 - 1) / 2 = 1.5 rounds up to 2, and the result is 5; a q of exactly 3 stays 3.
quint16 PanelProcessor::markerDotSize(double pitch, double size)
{
    // Written as a negated comparison so that a NaN pitch is caught along with zero and negative
    // ones.
    if (!(pitch > 0.0) || !std::isfinite(pitch) || !std::isfinite(size))
        return 1;
    const double q = size * 10.0 / pitch;
    if (!(q > 1.0))
        return 1;
    const double odd = std::ceil((q - 1.0) / 2.0) * 2.0 + 1.0;
    // The cap comes before the cast because converting an out-of-range double to an integer is
    // undefined. 65535 is itself odd, so the result stays odd.
    return quint16(std::min(odd, 65535.0));
}

// Still sends the mode byte, together with a zero enable for each of the three instances; gains,
// sizes, seeds and the frame mask are left out.
PanelProcessor::ParameterList PanelProcessor::markersOffParameters(quint8 modeCode)
{
    ParameterList list;
    list.emplace_back(PID(MarkersModePid, 0), singleByte(modeCode));
    for (quint16 k = 0; k < 3; ++k)
        list.emplace_back(PID(EnablePid, k), singleByte(0));
    sortList(list);
    return list;
}

bool PanelProcessor::markersOff(const FixtureOutput &record, const HiddenMarkerParameters &markers) const
{
    const quint8 mode = markersModeCode(markers.markersMode);
    if (mode == ModeNone)
        return true;
    // The firmware flag rules out the modes other than StarTracker: a flagged fixture set to
    // RedSpy gets the off list, while StarTracker on the same fixture is unaffected.
    const bool legacy = mode != ModeStarTracker && (record.flags & FixtureOutputFlag::FirmwareBefore35) != 0;
    if (!markers.controlsEnabled || !markers.outputFrames.any())
        return true;
    if (mirelMode)
        return true;
    // Blackout alone does not remove the markers; the marker settings must also ask for it.
    if (blackout && markers.blackoutHidesMarkers)
        return true;
    // The RedSpy controls' second 32-bit value (the gain) must be set.
    if (mode == ModeRedSpy && markers.redSpy.markerGain == 0)
        return true;
    return legacy;
}

// Adds the per-colour parameters of the mode first, then the ones shared by the modes, and sorts
// at the end. The mode code is worked out once, so the branch taken and the byte sent cannot
// disagree.
PanelProcessor::ParameterList PanelProcessor::buildHiddenMarkerParameters(const FixtureOutput &record,
                                                                          const HiddenMarkerParameters &markers) const
{
    const quint8 mode = markersModeCode(markers.markersMode);
    if (markersOff(record, markers))
        return markersOffParameters(mode);
    ParameterList list;
    const auto add = [&list](quint16 pid, quint16 k, QByteArray value) {
        list.emplace_back(PID(pid, k), std::move(value));
    };
    switch (mode) {
    case ModeStarTracker:
        for (quint16 k = 0; k < 3; ++k) {
            const auto &entry = markers.starTracker[k];
            add(EnablePid, k, singleByte(entry.enabled ? 1 : 0));
            // A disabled colour sends its zero enable and nothing else. With only instance 1
            // enabled, the loop adds three enables plus size, scaler, gain and seed for instance
            // 1.
            if (!entry.enabled)
                continue;
            // The tracker distance is the size argument, so for a given pitch a larger distance
            // gives a larger dot. An unset pitch of 0 gives 1.
            add(DotSizePid, k, bigEndian16(markerDotSize(record.horizontalPitch, entry.trackerDistance)));
            add(DotScalerPid, k, singleByte(byteOf(entry.markerSize)));
            add(MarkerGainPid, k, singleByte(byteOf(entry.markerGain)));
            add(SeedPid, k, bigEndian16(entry.markerSeed));
        }
        break;
    case ModeRedSpy:
        // One gain serves all three instances. It is not zero here, because markersOff has already
        // turned that case away.
        for (quint16 k = 0; k < 3; ++k) {
            add(EnablePid, k, singleByte(1));
            add(MarkerGainPid, k, singleByte(byteOf(markers.redSpy.markerGain)));
        }
        break;
    case ModeCustom:
        // The custom image's gain per colour; size, scaler and seed of the colour's marker set.
        for (quint16 k = 0; k < 3; ++k) {
            // The entry's own enabled flag is not consulted in this mode: all three instances are
            // switched on and only the remaining values come from the entry.
            const auto &entry = markers.starTracker[k];
            add(EnablePid, k, singleByte(1));
            add(DotSizePid, k, bigEndian16(markerDotSize(record.horizontalPitch, entry.trackerDistance)));
            add(DotScalerPid, k, singleByte(byteOf(entry.markerSize)));
            add(MarkerGainPid, k, singleByte(byteOf(markers.customMarkerColourGain[k])));
            add(SeedPid, k, bigEndian16(entry.markerSeed));
        }
        break;
    // Reached by unknown stored modes; ModeNone has already returned through markersOff.
    default:
        return markersOffParameters(mode);
    }
    add(MarkersModePid, 0, singleByte(mode));
    // Frame n becomes bit n, so frames 0 and 2 give 1 + 4 = 5, sent as the bytes 0 and 5.
    quint16 frameMask = 0;
    for (size_t bit = 0; bit < 16; ++bit) {
        if (markers.outputFrames.test(bit))
            frameMask |= quint16(1u << bit);
    }
    add(FrameMaskPid, 0, bigEndian16(frameMask));
    add(BackgroundGainPid, 0, singleByte(byteOf(markers.backgroundGain)));
    // Fixtures without the flag are not sent this parameter at all. Flagged ones get an explicit 0
    // unless all three conditions hold, so an earlier 1 is overwritten.
    if (record.flags & FixtureOutputFlag::InactivePeriodMarkers) {
        const bool inactiveOnly =
            markers.closedShutterMarkers && quent.mode != QuentMode::None && quent.viewer == QuentViewer::Camera;
        add(InactivePeriodMarkersPid, 0, singleByte(inactiveOnly ? 1 : 0));
    }
    sortList(list);
    return list;
}

// ---- Stills ----

std::optional<quint32> PanelProcessor::currentStillImageSelection(const VideoModeState &state) const
{
    // The fallback takes precedence over the still image. If its object is missing the answer is
    // no selection, not the still image.
    if (state.fallbackFlag) {
        if (const auto frame = committedObject<FallbackFrame>(fallbackFrameRef))
            return frame->frame;
        return std::nullopt;
    }
    if (const quint32 *frame = std::get_if<quint32>(&state.stillImage))
        return *frame;
    return std::nullopt;
}

// With no selection this does nothing: a still already on display is neither replaced nor cleared
// here.
void PanelProcessor::applyStillImageSelection()
{
    const auto state = committedObject<VideoModeState>(videoModeStateRef);
    if (!state)
        return;
    if (const auto frame = currentStillImageSelection(*state))
        showStoredFrame(*frame);
}

void PanelProcessor::showStoredFrame(quint32 frameId)
{
    const auto meta = committedObject<FrameImageMetadata>(FRAME_STORE_METADATA_ARRAY_ID, frameId);
    const QSize size = outputSize();
    if (meta) {
        const auto data = committedObject<FrameImageData>(FRAME_STORE_DATA_ARRAY, frameId);
        std::optional<QByteArray> image = data ? data->uncompressedImage() : std::nullopt;
        if (!image) {
            logMessage(LogPriorities::Error, "PanelProcessor: stored frame %u has no image data", frameId);
            image = QByteArray();
        }
        const quint32 scaleMode = meta->scalingMode;
        // Alpha needs both the metadata flag and an alpha channel in the encoded header, so an
        // image that failed to load yields 0.
        const quint8 alpha = meta->formatFlag && encodedImageHasAlpha(*image) ? 1 : 0;
        const bool same = stillImageShown && shownFrameId == frameId && shownFrameSize == size &&
            shownFrameAttributes == scaleMode && shownFrameKind == alpha;
        if (!same) {
            stillImageShown = true;
            shownFrameId = frameId;
            shownFrameSize = size;
            shownFrameAttributes = scaleMode;
            shownFrameKind = alpha;
            showStillImage(*image, size, scaleMode, alpha);
        }
    } else if (stillImageShown) {
        // Frame metadata is gone, so an empty image is sent once to clear the display. The old
        // frame id stays stored, but with the flag down it no longer counts as a match if the
        // frame returns.
        stillImageShown = false;
        showStillImage(QByteArray(), size, 0, 0);
    }
    // Runs on every path, including those where no image was sent.
    updateOutputMode(false);
}

void PanelProcessor::onFrameStoreChange(const Archive::ArrayChangeSignal &signal)
{
    const auto state = committedObject<VideoModeState>(videoModeStateRef);
    if (!state || !signal.changes)
        return;
    const auto selected = currentStillImageSelection(*state);
    if (!selected)
        return;
    // Changes to frames other than the selected one are ignored; they are read from the store when
    // they become selected.
    for (const Archive::ArrayObjectChange &change : *signal.changes) {
        if (change.objectId == *selected)
            showStoredFrame(*selected);
    }
}

void PanelProcessor::onFallbackFrameChange(const FallbackFrame *frame)
{
    const auto state = committedObject<VideoModeState>(videoModeStateRef);
    if (!state || !frame)
        return;
    // The selection is worked out afresh, so a new fallback frame has no effect while the project
    // is showing something else.
    const auto selected = currentStillImageSelection(*state);
    if (!selected || *selected != frame->frame)
        return;
    if (stillImageShown && shownFrameId == frame->frame)
        return;
    showStoredFrame(frame->frame);
}
