// The panel processor's output colour table (colorimetry of the panel types, global and group
// brightness, white balance and gamma) and the colour source mode that says which HDR format is
// on show.

#include "video_engine/PanelProcessor.h"

#include "video_engine/PanelProcessorObjects.h"
#include "video_engine/ZentavoVideoProcessor.h"

#include "zentavo_objects/Chromaticities.h"
#include "zentavo_objects/ColourLutData.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/Matrix3.h"
#include "zentavo_objects/OutputColorimetry.h"
#include "zentavo_objects/PqLuminanceSettings.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/SpectrelTargets.h"
#include "zentavo_objects/TestPatternProperties.h"
#include "zentavo_objects/VideoInputPreset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/VideoModeState.h"

#include "archive/ObjectIterator.h"

#include <algorithm>
#include <cmath>

using namespace panel_processor;

namespace {

// The table is 1416 bytes: two header bytes, 1024 bytes from ColorimetryOffset for the 16
// colorimetry records, six bytes at 1026 for the global entry, then 384 bytes from 1032, which is
// room for 64 group entries of six bytes. A change to one offset or count has to be carried
// through to the others.
constexpr int ColourTableBytes = 1416;
constexpr int ColorimetryEntries = 16;
constexpr int ColorimetryOffset = 2;
constexpr int GlobalEntryOffset = 1026;
constexpr int GroupEntryOffset = 1032;
constexpr double Log2Of235 = 1.232660756790275;

void putBigEndian16(QByteArray &table, int at, quint16 value)
{
    table[at] = char(value >> 8);
    table[at + 1] = char(value);
}

void putBigEndian32(QByteArray &table, int at, quint32 value)
{
    putBigEndian16(table, at, quint16(value >> 16));
    putBigEndian16(table, at + 2, quint16(value));
}

// The fixed-point values have 16 fractional bits, so a stored 0x8000 becomes 0.5.
QPointF temperatureChromaticity(quint16 temperatureK)
{
    const FixedDaylightXy xy = colourTemperatureToFixedXy(temperatureK);
    return QPointF(xy.x / 65536.0, xy.y / 65536.0);
}

// The stored frame a still selection shows, when it is one and its metadata exists.
std::shared_ptr<const FrameImageMetadata> shownFrame(const StillSelection &selection)
{
    if (const quint32 *frame = std::get_if<quint32>(&selection))
        return committedObject<FrameImageMetadata>(FRAME_STORE_METADATA_ARRAY_ID, *frame);
    return nullptr;
}

} // namespace

quint16 PanelProcessor::gammaCode(double gamma)
{
    // The comparison is negated so that a NaN is caught too, along with zero and negative gammas.
    if (!(gamma > 0.0) || !std::isfinite(gamma))
        return 0;
    // The scale is logarithmic: gamma 1.0 gives 64 * 16 = 1024 and gamma 2.35 gives 64 * 24 =
    // 1536. The clamp keeps the code within 11 bits, which is the room colourWord leaves for it
    // from bit 21 up.
    const double code = std::round(64.0 * (16.0 + 8.0 * std::log2(gamma) / Log2Of235));
    return quint16(std::clamp(code, 0.0, 2047.0));
}

// Only two of the three gains are stored: the channel at full scale is left out and marked by the
// zero bit of the selector. From the top, the word holds 11 bits of gamma, 3 of selector and two
// 9-bit gains. Unity gains with gamma 2.35 take the first branch and give 0xC01BFFFF.
quint32 PanelProcessor::colourWord(const std::array<quint16, 3> &gains, double gamma)
{
    quint32 selector;
    quint32 low;
    quint32 high;
    if (gains[0] == 0xFFFF) {
        selector = 0b110;
        low = gains[1] >> 7;
        high = gains[2] >> 7;
    } else if (gains[1] == 0xFFFF) {
        selector = 0b101;
        low = gains[0] >> 7;
        high = gains[2] >> 7;
    } else {
        // This branch takes gains[2] to be at full scale without testing it, so callers must pass
        // a set with one gain at 0xFFFF, as whiteBalanceGains does.
        selector = 0b011;
        low = gains[0] >> 7;
        high = gains[1] >> 7;
    }
    return quint32(gammaCode(gamma)) << 21 | selector << 18 | high << 9 | low;
}

// Finds the linear RGB mix that shows the wanted white in a space whose own white is 6504 K, then
// scales it so that the strongest channel is at full scale and the others are lowered to match.
std::array<quint16, 3> PanelProcessor::whiteBalanceGains(quint16 temperatureK) const
{
    static constexpr std::array<quint16, 3> unity{0xFFFF, 0xFFFF, 0xFFFF};
    Chromaticities space = activeInputState ? activeInputState->inputChromaticities : Chromaticities();
    space.setWhitePoint(temperatureChromaticity(temperatureK));
    const QPointF white = space.whitePointInside();
    // The wanted white has to be read before this line replaces it, because the matrix below must
    // be built on the 6504 K white for the gains to express the difference between the two.
    space.setWhitePoint(temperatureChromaticity(6504));
    if (!(white.y() > 0.0))
        return unity;
    // The value cancels out when the channels are divided by the largest one, so the gains depend
    // on the chromaticity alone.
    const double luminance = 1000.0;
    const CieXyz xyz{white.x() / white.y() * luminance, luminance,
                     (1.0 - white.x() - white.y()) / white.y() * luminance};
    const Matrix3Inverse inverse = matrixInverse(space.rgbToXyzMatrix());
    const CieXyz rgb = matrixApply(inverse.matrix, xyz);
    // std::max can pass over a NaN in second or third place, so the channels are also tested one
    // by one below.
    const double largest = std::max({rgb.X, rgb.Y, rgb.Z});
    // A NaN anywhere (a singular matrix, a white the gamut cannot make) gives unity gains.
    if (!(largest > 1e-12) || !std::isfinite(largest) || !std::isfinite(rgb.X) || !std::isfinite(rgb.Y) ||
        !std::isfinite(rgb.Z))
        return unity;
    // A channel half as strong as the largest gives round(32767.5) = 32768, and a negative one
    // becomes 0.
    const auto scaled = [largest](double channel) {
        return quint16(std::clamp(std::round(channel / largest * 65535.0), 0.0, 65535.0));
    };
    const std::array<quint16, 3> gains{scaled(rgb.X), scaled(rgb.Y), scaled(rgb.Z)};
    if (gains[0] == 0xFFFF || gains[1] == 0xFFFF || gains[2] == 0xFFFF)
        return gains;
    return unity;
}

QByteArray PanelProcessor::colourTable() const
{
    QByteArray table(ColourTableBytes, '\0');
    table[0] = 1;
    // The curve code is copied from the member, so outputModeDetail must be up to date before the
    // table is built.
    table[1] = char(outputModeDetail);

    try {
        Archive::ObjectIterator<OutputColorimetry> it(
            Archive::ConstArrayIterator::committed(OUTPUT_COLORIMETRY_ARRAY_ID));
        // The entry number counts the records as they are iterated and is not their object id.
        // Records after the sixteenth are left out.
        for (int k = 0; k < ColorimetryEntries && it.next(); ++k) {
            OutputColorimetry colorimetry(*it.object()); // the record derives its words on demand
            colorimetry.hardwareRecord(reinterpret_cast<quint8 *>(table.data()) + ColorimetryOffset +
                                       OutputColorimetry::RecordBytes * k);
        }
    } catch (const Archive::archive_exception &) {
        // No colorimetry array: the entries stay zero.
    }

    const auto liveOverride = [this](quint32 op) { return globalLiveControlOverride(op); };
    quint16 brightness = 0;
    double gamma = 0.0;
    quint16 temperature = 0;
    // This tests whether an override is present, not its value, so a live value of 0 still wins
    // over the preset.
    if (const auto value = liveOverride(OpBrightness))
        brightness = *value;
    else if (colourPreset)
        brightness = colourPreset->parameters.applyLimitOverride(lowestLuminance, highestLuminance);
    // Gamma is stored in units of 1/4096, so 8192 means 2.0. With neither source it stays 0.0, for
    // which gammaCode returns 0.
    if (const auto value = liveOverride(OpGamma))
        gamma = *value / 4096.0;
    else if (colourPreset)
        gamma = colourPreset->parameters.colourSpace.gamma / 4096.0;
    if (const auto value = liveOverride(OpTemperature))
        temperature = *value;
    else if (colourPreset)
        temperature = colourPreset->parameters.colourSpace.temperature;
    putBigEndian16(table, GlobalEntryOffset, brightness);
    putBigEndian32(table, GlobalEntryOffset + 2, colourWord(whiteBalanceGains(temperature), gamma));

    for (int j = 0; j < GroupSlotCount; ++j) {
        const GroupColourSlot &slot = groupSlots[size_t(j)];
        const int at = GroupEntryOffset + 6 * j;
        // The unsigned cast writes a slot brightness of -1 as 0xFFFF.
        putBigEndian16(table, at, quint16(slot.brightness));
        putBigEndian32(table, at + 2, colourWord(whiteBalanceGains(slot.temperature), slot.gamma));
    }
    return table;
}

void PanelProcessor::rebuildColourTable()
{
    writeColourTable(colourTable());
}

quint16 PanelProcessor::colourSourceMode() const
{
    const bool adjustment = mirelMode != 0;
    const bool still = stillImageMode != 0;
    // This format stands when the edited preset is missing or has no settings for the active
    // input.
    quint8 inputFormat = 2;
    if (const auto preset = committedObject<Preset>(editPresetRef)) {
        if (const VideoInputPreset *settings = preset->videoInputPreset(activeVideoInput))
            inputFormat = settings->hdrFormat;
    }
    const auto patterns = committedObject<TestPatternProperties>(testPatternPropertiesRef);
    const quint8 stillFormat =
        stillImageHdrFormat(currentStillSelection(), patterns ? *patterns : TestPatternProperties());
    // The result carries two values: callers keep the low byte as the output mode and pass the
    // high byte to transferCurveCode.
    return quint16(panelSignalFormatCode(adjustment, still, stillFormat, inputFormat));
}

void PanelProcessor::initOutputMode()
{
    const quint16 mode = colourSourceMode();
    outputMode = quint8(mode);
    setOutputMode(outputMode);
    // This must be stored before the rebuild, which copies it into the table.
    outputModeDetail = quint8(transferCurveCode(quint8(mode >> 8)));
    rebuildColourTable();
}

// The table is built at most once per call. Callers set force when something else the table
// depends on has changed, such as the colour preset or the active input.
void PanelProcessor::updateOutputMode(bool force)
{
    const quint16 mode = colourSourceMode();
    if (quint8(mode) != outputMode) {
        outputMode = quint8(mode);
        setOutputMode(outputMode);
    }
    const quint8 transfer = quint8(transferCurveCode(quint8(mode >> 8)));
    if (transfer != outputModeDetail) {
        outputModeDetail = transfer;
        rebuildColourTable();
    } else if (force) {
        rebuildColourTable();
    }
}

Chromaticities PanelProcessor::inputColourSpace(const VideoInputState *input) const
{
    const Chromaticities fallback = input ? input->inputChromaticities : Chromaticities();
    if (!stillImageMode)
        return fallback;
    const auto frame = shownFrame(currentStillSelection());
    if (!frame)
        return fallback;
    Chromaticities space = fallback;
    space.setPoints(frame->nativeFlag ? frame->nativeColourTargets : frame->colourTargets);
    // The frame supplies the colour points only. The white starts from the input's, and
    // whitePointInside is asked after setPoints so that it works on the frame's points.
    space.setWhitePoint(fallback.white());
    space.setWhitePoint(space.whitePointInside());
    return space;
}

PqLuminanceSettings PanelProcessor::inputTransfer(const Preset &preset) const
{
    const VideoInputPreset *settings = preset.videoInputPreset(preset.videoInput);
    PqLuminanceSettings transfer = settings ? settings->pq : PqLuminanceSettings();
    if (!stillImageMode)
        return transfer;
    if (const auto frame = shownFrame(currentStillSelection())) {
        // Only the max CLL is taken from the frame. A value of 70000 is stored as 65535 and a
        // negative one as 0.
        if (frame->pqMaxCllOverride) {
            transfer.overrideMaxCll = true;
            transfer.maxCll = quint16(std::clamp<qint32>(frame->pqMaxCll, 0, 0xFFFF));
        }
    }
    return transfer;
}

void PanelProcessor::onVideoInputStateChange(const Archive::ArrayChangeSignal &signal)
{
    if (!signal.changes || !videoInputUsage)
        return;
    const qint32 slot = videoInputUsage->inputSlot(activeVideoInput);
    if (slot < 0)
        return;
    for (const Archive::ArrayObjectChange &change : *signal.changes) {
        if (change.objectId != Archive::ObjectId(slot))
            continue;
        // whiteBalanceGains takes its colour space from activeInputState, so the table has to
        // follow the new state.
        activeInputState = change.newObject.shareAs<VideoInputState>();
        rebuildColourTable();
    }
}

void PanelProcessor::onTestPatternPropertiesChange(const TestPatternProperties *properties)
{
    // Null properties leave the flag as it was. The mode is still worked out again, because
    // colourSourceMode reads the committed properties itself.
    if (properties)
        testPatternFlag = properties->coloursRestricted;
    updateOutputMode(false);
}

void PanelProcessor::onColourLutDataChange(const Archive::ArrayChangeSignal &signal)
{
    // While mirelMode is set a default preset is in force, and onVideoModeStateChange applies the
    // stored one again on leaving, so the change can be ignored here.
    if (mirelMode || !colourPreset || !colourPreset->lut.enabled || colourPreset->lut.dataId == 0xFFFFFFFF ||
        !signal.changes)
        return;
    for (const Archive::ArrayObjectChange &change : *signal.changes) {
        // Only replaced data counts, not data that was just added or removed. One application is
        // enough, so the loop ends here.
        if (change.objectId == colourPreset->lut.dataId && change.oldObject && change.newObject) {
            applyColourPreset(*colourPreset);
            return;
        }
    }
}
