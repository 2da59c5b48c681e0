/*
 * Turns live-control input, fixture data and panel firmware into the state kept in the output
 * records and group slots. applyLiveControl stores incoming values and raises dirty bits;
 * updateFixtureGains multiplies the preset's gains by the factor that liveGainFactor picks from
 * those values. A record is filled in two steps: initFixtureOutput takes what the fixture and its
 * template say, then classifyConfiguredPanel adjusts the flags by firmware and keeps the panel
 * counts. Live-control values are compared with the old ones, so a repeated value starts no
 * rebuild. reset empties the state for the next project, and shutdown runs it before the
 * platform's resources go.
 */
#include "video_engine/PanelProcessor.h"

#include "video_engine/PanelProcessorObjects.h"

#include "mirel/MirelVideoInterface.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/HiddenMarkerParameters.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/PanelOutputState.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/PqLuminanceSettings.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/SpectrelPreset.h"
#include "zentavo_objects/VideoInputPreset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/ArchiveException.h"
#include "archive/EditTransaction.h"

#include <QMetaType>

#include <algorithm>
#include <cmath>

using namespace panel_processor;

namespace {

// A live-control percentage as a gain: above 100 full scale, 0 or below off.
quint16 gainFromPercent(double percent)
{
    if (percent > 100.0)
        return 0xFFFF;
    // Negated so that NaN also ends here; converting it to an integer would be undefined.
    if (!(percent > 0.0))
        return 0;
    // The cast drops the fraction: 50 percent is 32767.5 and becomes 32767.
    return quint16(percent * 65535.0 / 100.0);
}

// Rounded to the nearest integer, halves away from zero, within the type's range.
template<class T> T roundedTo(double value)
{
    // Clamped before the cast, because converting an out-of-range double to an integer is
    // undefined. For quint16, 70000 gives 65535 and -5 gives 0. std::clamp lets NaN through, so
    // the value must be finite; applyLiveControl rejects the others.
    const double clamped =
        std::clamp(std::round(value), double(std::numeric_limits<T>::min()), double(std::numeric_limits<T>::max()));
    return T(clamped);
}

// Drops the fraction towards zero, within the type's range: 12.9 gives 12 and -12.9 gives -12.
// Used for the group offsets.
template<class T> T truncatedTo(double value)
{
    const double clamped =
        std::clamp(std::trunc(value), double(std::numeric_limits<T>::min()), double(std::numeric_limits<T>::max()));
    return T(clamped);
}

// Null for an op that is not a gain; applyLiveControl relies on this to tell the four gains from
// the other global ops. The pointer leads into the passed object and lives no longer than it.
quint16 *gainOf(ColourGains &gains, quint32 op)
{
    switch (op) {
    case PanelProcessor::OpRedGain:
        return &gains.red;
    case PanelProcessor::OpGreenGain:
        return &gains.green;
    case PanelProcessor::OpBlueGain:
        return &gains.blue;
    case PanelProcessor::OpIntensityGain:
        return &gains.intensity;
    default:
        return nullptr;
    }
}

float gainFactor(const ColourGains &gains, quint32 op)
{
    // gainOf needs a modifiable object, hence the copy.
    ColourGains copy = gains;
    const quint16 *gain = gainOf(copy, op);
    // 65535 is the neutral factor 1.0, and an op without a gain is neutral too.
    return gain ? float(*gain) / 65535.0f : 1.0f;
}

} // namespace

PanelProcessor::PanelProcessor(QObject *parent) : QObject(parent)
{
    mirelVideo = &MirelVideoInterface::instance();
    // Registered by name so that queued calls can carry the type.
    qRegisterMetaType<LiveControlProfile>("LiveControlProfile");
    registerParameterWriteListTypes();
}

// Defined here, where the preset types are complete: the unique_ptr members cannot destroy types
// that the header only declares.
PanelProcessor::~PanelProcessor() = default;

// Kept out of the constructor because it calls virtual operations, which would not reach the
// subclass from there. A second call would add a second connection, and transferMirelImage would
// then run twice for each update.
void PanelProcessor::attachPlatform()
{
    initialise();
    mirelVideo->setImageBuffer(mirelImage());
    connect(mirelVideo, &MirelVideoInterface::imageUpdated, this, &PanelProcessor::transferMirelImage);
}

// The pointer goes into the `outputs` vector, so it must not be kept across a change of that
// vector's size.
FixtureOutput *PanelProcessor::outputFor(quint32 fixtureId)
{
    if (fixtureId < outputs.size())
        return &outputs[fixtureId];
    // An empty vector, as after reset, gives null without a log line.
    if (!outputs.empty())
        logMessage(LogPriorities::Warning, "PanelProcessor: fixture id %u is beyond the %zu output records, skipped",
                   fixtureId, outputs.size());
    return nullptr;
}

// ---- Live control ----

void PanelProcessor::applyLiveControl(qint32 group, quint32 op, double value)
{
    if (!std::isfinite(value))
        return;
    // A negative group means the global target.
    if (group < 0) {
        if (quint16 *gain = gainOf(globalGains, op)) {
            const quint16 now = gainFromPercent(value);
            if (*gain != now) {
                *gain = now;
                liveDirty |= GlobalColourDirty;
            }
            return;
        }
        quint16 stored = 0;
        switch (op) {
        case OpBrightness:
        case OpTemperature:
        case OpGamma:
        case OpUmbrel:
        case OpCalvio:
            stored = roundedTo<quint16>(value);
            break;
        case OpLowEndBoost:
            // Stored in hundredths of a percent: 37.5 becomes 3750, and anything above 100 becomes
            // 10000.
            stored = value > 100.0 ? 10000 : !(value > 0.0) ? 0 : quint16(value * 100.0);
            break;
        default:
            return;
        }
        // Only an existing equal entry ends the call. A first value of 0 is still stored, since an
        // override of 0 differs from having none.
        const auto found = globalOverrides.find(qint32(op));
        if (found != globalOverrides.end() && found->second == stored)
            return;
        globalOverrides[qint32(op)] = stored;
        liveDirty |= GlobalColourDirty;
        rebuildColourTable();
        return;
    }

    // Sets the group's bit and the dirty bit together; a group the bit set refuses raises no dirty
    // bit.
    const auto markGroup = [this, group](Bitvector &set, quint32 dirtyBit) {
        if (!set.set(size_t(group))) {
            logMessage(LogPriorities::Warning, "PanelProcessor: live control for group %d beyond %zu groups skipped",
                       group, GroupBits);
            return;
        }
        liveDirty |= dirtyBit;
    };
    switch (op) {
    case OpXOffset:
    case OpYOffset:
    case OpRotationOffset: {
        // A group seen for the first time starts with offsets of 0, so a first value of 0 changes
        // nothing and marks nothing.
        GroupOffsets &offsets = groupOffsets[group];
        qint16 &field = op == OpXOffset ? offsets.x : op == OpYOffset ? offsets.y : offsets.rotation;
        const qint16 now = truncatedTo<qint16>(value);
        if (field != now) {
            field = now;
            markGroup(groupsPositionChanged, GroupPositionDirty);
        }
        return;
    }
    case OpRedGain:
    case OpGreenGain:
    case OpBlueGain:
    case OpIntensityGain: {
        quint16 *gain = gainOf(groupGains[group], op);
        const quint16 now = gainFromPercent(value);
        if (*gain == now)
            return;
        *gain = now;
        // The gain is stored in any case, but the group is marked only when the active preset
        // resolves its gains at group level; otherwise the value has no effect on its output now.
        if (colourPreset && colourPreset->isGainsOverridden(groupRef(quint32(group))) == ColourPreset::GroupLevel)
            markGroup(groupsColourChanged, GroupColourDirty);
        return;
    }
    case OpBrightness:
    case OpTemperature:
    case OpGamma:
        // False for an unchanged value and for a group without a colour slot; neither needs a new
        // table.
        if (setGroupSlotColour(group, op, value)) {
            markGroup(groupsColourChanged, GroupColourDirty);
            rebuildColourTable();
        }
        return;
    default:
        return;
    }
}

// Stores the value in the group's slot and returns whether it changed. Slots start with group id
// -1, so that id would match an unused slot; applyLiveControl passes only ids from 0 up.
bool PanelProcessor::setGroupSlotColour(qint32 groupId, quint32 op, double value)
{
    const auto slot = std::find_if(groupSlots.begin(), groupSlots.end(),
                                   [groupId](const GroupColourSlot &s) { return s.groupId == groupId; });
    if (slot == groupSlots.end())
        return false;
    switch (op) {
    case OpBrightness: {
        const qint16 now = roundedTo<qint16>(value);
        const bool changed = slot->brightness != now;
        slot->brightness = now;
        return changed;
    }
    case OpTemperature: {
        const quint16 now = roundedTo<quint16>(value);
        const bool changed = slot->temperature != now;
        slot->temperature = now;
        return changed;
    }
    case OpGamma: {
        // The factor is 1/4096, so the value is a fixed-point gamma with 12 fraction bits: 8192
        // gives 2.0 and 9626 gives about 2.35.
        const double now = value * 0.000244140625;
        const bool changed = !(slot->gamma == now);
        slot->gamma = now;
        return changed;
    }
    default:
        return false;
    }
}

// Stored overrides survive while live control is off and are only withheld here. The optional
// keeps a stored 0 apart from no override.
std::optional<quint16> PanelProcessor::globalLiveControlOverride(quint32 op) const
{
    if (!liveControlEnabled)
        return std::nullopt;
    switch (op) {
    case OpBrightness:
    case OpTemperature:
    case OpGamma:
    case OpLowEndBoost:
    case OpUmbrel:
    case OpCalvio: {
        const auto found = globalOverrides.find(qint32(op));
        if (found == globalOverrides.end())
            return std::nullopt;
        return found->second;
    }
    default:
        return std::nullopt;
    }
}

float PanelProcessor::liveGainFactor(quint32 fixtureId, const FixtureOutput &record, quint32 op) const
{
    if (highFrameRate)
        return 0.0f;
    if (!liveControlEnabled)
        return 1.0f;
    // The preset decides which live gain applies: the global one where it overrides nothing, the
    // group's where the group overrides. Without a preset the global one applies.
    const qint32 source =
        colourPreset ? colourPreset->isGainsOverridden(fixtureRef(fixtureId)) : ColourPreset::NotOverridden;
    if (source == ColourPreset::NotOverridden)
        return gainFactor(globalGains, op);
    if (source == ColourPreset::GroupLevel) {
        const auto found = groupGains.find(record.groupId);
        // A group that never received a live gain stays neutral.
        return found == groupGains.end() ? 1.0f : gainFactor(found->second, op);
    }
    // For any other override source, live control leaves the preset's gains as they are.
    return 1.0f;
}

// Folds intensity into the three channels, as the record has no field for it. The result tells the
// caller whether the fixture's port needs new descriptors.
bool PanelProcessor::updateFixtureGains(quint32 fixtureId, FixtureOutput &record)
{
    const ColourGains gains = colourPreset ? colourPreset->gainsFor(fixtureRef(fixtureId)) : ColourGains();
    const auto scaled = [&](quint16 gain, quint32 op) {
        return quint32(std::round(float(gain) * liveGainFactor(fixtureId, record, op)));
    };
    const quint32 r = scaled(gains.red, OpRedGain);
    const quint32 g = scaled(gains.green, OpGreenGain);
    const quint32 b = scaled(gains.blue, OpBlueGain);
    const quint32 i = scaled(gains.intensity, OpIntensityGain);
    // The product of two 16-bit gains just fits into 32 bits, as long as no live factor exceeds
    // 1.0. The shift keeps the top 12 bits: 65535 x 65535 gives 4095, and with intensity at 32767
    // the channel gives 2047.
    const quint16 red = quint16((r * i) >> 20);
    const quint16 green = quint16((g * i) >> 20);
    const quint16 blue = quint16((b * i) >> 20);
    const bool changed = red != record.redGain || green != record.greenGain || blue != record.blueGain;
    record.redGain = red;
    record.greenGain = green;
    record.blueGain = blue;
    return changed;
}

void PanelProcessor::onReferenceRateChange()
{
    // Exactly 251.0 still counts as not above. Only a crossing of the limit goes further.
    const bool above = referenceFrameRate > HighFrameRateHz;
    if (above == highFrameRate)
        return;
    // Set before the loop, because liveGainFactor reads it while the gains are recomputed.
    highFrameRate = above;
    quint32 mask = 0;
    for (quint32 id = 0; id < outputs.size(); ++id) {
        FixtureOutput &record = outputs[id];
        if (record.hasFixture() && updateFixtureGains(id, record))
            mask |= record.portBit();
    }
    rebuildDescriptors(mask);
}

// ---- Records ----

void PanelProcessor::initFixtureOutput(quint32 fixtureId, FixtureOutput &record, const Fixture &fixture)
{
    const auto fixtureTemplate = committedObject<FixtureTemplate>(FIXTURE_TEMPLATE_ARRAY_ID, fixture.templateId);
    record.nodeAddress = fixture.nodeAddress;
    record.groupId = fixture.groupId == Archive::INVALID_OBJECT ? -1 : qint32(fixture.groupId);
    record.redGain = record.greenGain = record.blueGain = 0;
    // Without a template the record has no size and gets no region in the adjustment image.
    if (!fixtureTemplate) {
        record.templateKey = 0;
        record.width = record.height = 0;
        record.horizontalPitch = record.verticalPitch = 0.0;
        return;
    }
    record.templateKey = packedKey(fixtureTemplate->key);
    if (fixtureTemplate->fixtureClass == FixtureClass::Subdevice)
        record.flags |= FixtureOutputFlag::SubDevice;
    // Each pair is a parameter number and the flag set when the template has that parameter at
    // sub-index 0. classifyConfiguredPanel may take Quent away again, so it has to run after this.
    static const std::pair<quint16, quint16> parameterFlags[] = {
        {211, FixtureOutputFlag::LowEndBoost},      {212, FixtureOutputFlag::Umbrel},
        {215, FixtureOutputFlag::Calvio},           {217, FixtureOutputFlag::Quent},
        {712, FixtureOutputFlag::HiddenMarkers},    {222, FixtureOutputFlag::ExtendedBitDepth},
        {226, FixtureOutputFlag::BlackOutInactive}, {227, FixtureOutputFlag::InactivePeriodMarkers},
        {720, FixtureOutputFlag::Veridel},
    };
    for (const auto &entry : parameterFlags) {
        if (fixtureTemplate->findParameter(PID(entry.first, 0)))
            record.flags |= entry.second;
    }
    // The size must be in the record before the region is allocated, which reads it from there.
    record.width = quint16(fixtureTemplate->horizontalPixels);
    record.height = quint16(fixtureTemplate->verticalPixels);
    record.horizontalPitch = fixtureTemplate->horizontalPitch();
    record.verticalPitch = fixtureTemplate->verticalPitch();
    const auto layer = committedObject<Layer>(LAYER_ARRAY_ID, fixture.layerId);
    if (layer && layer->visible)
        allocateAdjustmentRegion(fixtureId, record);
}

void PanelProcessor::allocateAdjustmentRegion(quint32 fixtureId, FixtureOutput &record)
{
    // The interface works on unsigned coordinates while the record holds signed ones. The casts
    // keep the bits, so -1 goes out as 65535 and comes back as -1.
    quint16 x = quint16(record.adjustmentX);
    quint16 y = quint16(record.adjustmentY);
    mirelVideo->allocateRegion(fixtureId, record.width, record.height, x, y);
    record.adjustmentX = qint16(x);
    record.adjustmentY = qint16(y);
}

// Passes the size now in the record, so release a region before a new template overwrites width
// and height.
void PanelProcessor::releaseAdjustmentRegion(quint32 fixtureId, FixtureOutput &record)
{
    quint16 x = quint16(record.adjustmentX);
    quint16 y = quint16(record.adjustmentY);
    mirelVideo->releaseRegion(fixtureId, record.width, record.height, x, y);
    record.adjustmentX = qint16(x);
    record.adjustmentY = qint16(y);
}

void PanelProcessor::classifyConfiguredPanel(quint32 fixtureId, FixtureOutput &record, const Panel &panel)
{
    const SoftwareVersion firmware = panel.versionInfo().firmware;
    // Firmware 2.9 meets all three conditions, 3.1 the last two, 3.4 only the last and 3.5 none.
    const bool legacy = firmware.major <= 2;
    const bool noQuentFirmware = legacy || (firmware.major == 3 && firmware.minor <= 1);
    const bool before35 = legacy || (firmware.major == 3 && firmware.minor <= 4);
    if (legacy)
        record.flags |= FixtureOutputFlag::LegacyFirmware;
    else
        record.flags &= quint16(~FixtureOutputFlag::LegacyFirmware);
    // Cleared but never set here: the flag comes from the template, and newer firmware cannot give
    // it to a panel type that lacks the parameter.
    if (noQuentFirmware)
        record.flags &= quint16(~FixtureOutputFlag::Quent);
    if (before35)
        record.flags |= FixtureOutputFlag::FirmwareBefore35;
    else
        record.flags &= quint16(~FixtureOutputFlag::FirmwareBefore35);

    // A panel that is classified again (it went and came back) replaces its earlier count.
    forgetConfiguredPanel(fixtureId);
    // Read after the firmware step, so it covers both old firmware and a template without Quent.
    const bool noQuent = (record.flags & FixtureOutputFlag::Quent) == 0;
    // Remembers what was counted, so that forgetConfiguredPanel takes back exactly that even if
    // the flags have changed since.
    countedPanels[fixtureId] = {legacy, noQuent};
    outputCounts.legacyFirmwareCount += legacy ? 1 : 0;
    outputCounts.noQuentCount += noQuent ? 1 : 0;
}

// Does nothing for a panel that is not counted, so repeated calls do not lower the counts again.
void PanelProcessor::forgetConfiguredPanel(quint32 fixtureId)
{
    const auto found = countedPanels.find(fixtureId);
    if (found == countedPanels.end())
        return;
    if (found->second.first && outputCounts.legacyFirmwareCount > 0)
        --outputCounts.legacyFirmwareCount;
    if (found->second.second && outputCounts.noQuentCount > 0)
        --outputCounts.noQuentCount;
    countedPanels.erase(found);
}

void PanelProcessor::storePanelOutputCounts()
{
    const auto stored = committedObject<PanelOutputState>(panelOutputStateRef);
    if (!stored)
        return;
    // Equal counts open no transaction.
    if (stored->oldFirmwarePanelCount == quint32(outputCounts.legacyFirmwareCount) &&
        stored->quentUnsupportedPanelCount == quint32(outputCounts.noQuentCount))
        return;
    try {
        Archive::EditTransaction transaction;
        auto *state = Archive::editObject(panelOutputStateRef).as<PanelOutputState>();
        if (!state)
            return;
        state->oldFirmwarePanelCount = quint32(outputCounts.legacyFirmwareCount);
        state->quentUnsupportedPanelCount = quint32(outputCounts.noQuentCount);
        transaction.commit();
    } catch (const Archive::archive_exception &) {
        // Written again with the next change of the counts.
    }
}

QByteArray PanelProcessor::brightnessLimitValue(quint32 fixtureId, quint16 luminance) const
{
    // Held in 32 bits so that doubling cannot wrap: with overdrive 20000 gives 40000, and 40000
    // gives 65535.
    quint32 value = luminance;
    if (colourPreset && colourPreset->parametersFor(fixtureRef(fixtureId)).overdrive)
        value = std::min<quint32>(value * 2, 0xFFFF);
    return bigEndian16(quint16(value));
}

// With its cache gone, each of the fixture's parameters counts as missing and is queued again at
// the next comparison. Writes already pending stay.
void PanelProcessor::forgetFixtureCache(quint32 fixtureId)
{
    std::lock_guard<std::mutex> lock(writeMutex);
    parameterCache.erase(fixtureId);
}

PanelProcessor::PendingWrites PanelProcessor::pendingWrites() const
{
    std::lock_guard<std::mutex> lock(writeMutex);
    return pending;
}

double PanelProcessor::effectiveCanvasScale() const
{
    // Before the canvas handler ran, or with a stored scale of 0, positions are taken unscaled.
    return canvasScale > 0.0 && std::isfinite(canvasScale) ? canvasScale : 1.0;
}

QSize PanelProcessor::outputSize()
{
    // The raster's edges are inclusive: left 0 and right 1919 make 1920. The default raster, with
    // right and bottom at -1, gives 0 by 0.
    if (stillImageUsesInputRaster())
        return QSize(inputRaster.right - inputRaster.left + 1, inputRaster.bottom - inputRaster.top + 1);
    return canvasSize;
}

void PanelProcessor::setInputRaster(const InputRaster &raster)
{
    if (raster == inputRaster)
        return;
    // Stored before the hook runs, so an override that reads the member sees the new raster.
    inputRaster = raster;
    onInputRasterChange(inputRaster);
}

void PanelProcessor::onSpectrelStateChange(bool editing)
{
    spectrelEditing = editing ? 1 : 0;
}

void PanelProcessor::onProjectPropertiesChange(quint8 blackoutFadeTenths)
{
    // 25 tenths become 2.5.
    blackoutFadeTime = float(blackoutFadeTenths) / 10.0f;
}

// ---- Life ----

void PanelProcessor::reset()
{
    // Output stops and the video modes go off while the records still exist. The records are
    // emptied before the descriptors are rebuilt, so that rebuild sees no fixtures.
    stopOutput();
    onVideoModeStateChange(nullptr);
    outputs.clear();
    clearTemplateLayouts();
    mirelVideo->resetRegions();
    // Only a built processor has put tables on the scheduler; before, there is nothing to clear,
    // and the rebuild would report a failure (no bit depth yet) at every start without a project.
    if (initialised)
        rebuildDescriptors(0xFFFFFFFF);
    templatesWithLayout = Bitvector(TemplateBits);
    canvasScale = 0.0;
    physicalScaling = false;
    liveControlEnabled = false;
    inputRaster = InputRaster();
    {
        // The block ends the lock at once, since it must not be held together with another one.
        std::lock_guard<std::mutex> lock(writeMutex);
        pending.clear();
    }
    writer = nullptr;
    referenceFrameRate = 0.0;
    highFrameRate = false;
    videoInputUsage.reset();
    // Cleared together with the counts, because forgetConfiguredPanel subtracts what this map
    // remembers.
    countedPanels.clear();
    outputCounts = PanelOutputCounts();
    // Comes after the descriptor rebuild above, which depends on the old value.
    initialised = false;
}

void PanelProcessor::shutdown()
{
    reset();
    // The interface must let go of the image buffer before releaseResources, where the subclass
    // may free it.
    mirelVideo->setImageBuffer(nullptr);
    releaseResources();
}
