#pragma once
// The platform-independent base of the engine's panel output: it turns the project (fixtures and
// their templates, groups, the active preset, canvas, video and colour settings, live-control
// values, configured fixtures) into one output record per fixture, a block layout per panel type,
// 64 group colour slots and the panel parameter writes that keep the receiver cards in line. The
// platform subclass builds descriptors, the colour table and still images from that state through
// the virtual operations below, and reads `outputs`, `templateLayouts`, `groupSlots`, `canvasSize`,
// `inputRaster`, `blackoutFadeTime` and the output state bytes.
//
// Life: constructed, attachPlatform once, then rebuild (initialised) ... reset (not initialised)
// ... shutdown before destruction. Every handler that changes outputs ends with exactly one
// rebuildDescriptors call with the mask of the ports it touched (bit n = port n).
//
// Threads: the engine thread for everything. `pending` and `parameterCache` are guarded by
// writeMutex, which is taken by the write producers and the flush only, never with another lock
// of the processor; the writer is called on the engine thread (with writeMutex held by a flush).

#include "video_engine/FixtureOutput.h"
#include "video_engine/PanelGeometry.h"
#include "zentavo_objects/ParameterWriteList.h"

#include "zentavo_objects/CameraState.h"
#include "zentavo_objects/ColourGains.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/QuentSettings.h"
#include "zentavo_objects/VideoInputKey.h"

#include "archive/ArrayChangeSignal.h"
#include "archive/ObjectChangeSignal.h"
#include "os/util/Bitvector.h"

#include <QByteArray>
#include <QObject>
#include <QSize>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

class CanvasProperties;
class FallbackFrame;
class Chromaticities;
class Fixture;
class FixtureTemplate;
class FixtureUsageTracker;
class GroupUsageTracker;
class OutputColorimetryState;
class LiveControlProfile;
class MirelVideoInterface;
class Panel;
class Preset;
class TestPatternProperties;
class VideoInputState;
class VideoInputUsageTracker;
class VideoModeState;
class VideoProperties;
struct ColourPreset;
struct FrameRemappingSettings;
struct HiddenMarkerParameters;
struct PositionPreset;
struct PqLuminanceSettings;
struct SpectrelPreset;

// Delivers one batch to the panel network; the application binds it to a queued call of its
// "setPanelParameters" method, tests to a recorder. Called on the engine thread.
using ParameterWriter = std::function<void(SharedParameterWriteList)>;

class PanelProcessor : public QObject
{
    Q_OBJECT

public:
    static constexpr size_t OutputCount = 2200; // the capacity of the fixture array
    static constexpr size_t TemplateBits = 128;
    static constexpr size_t GroupBits = 200;
    static constexpr int GroupSlotCount = 64;
    static constexpr double HighFrameRateHz = 251.0;
    static constexpr qint64 PeriodicIntervalMs = 5000;

    // Live-control op codes.
    enum LiveOp : quint32 {
        OpXOffset = 14,
        OpYOffset = 15,
        OpRotationOffset = 16,
        OpRedGain = 17,
        OpGreenGain = 18,
        OpBlueGain = 19,
        OpIntensityGain = 20,
        OpBrightness = 23,
        OpTemperature = 24,
        OpGamma = 25,
        OpLowEndBoost = 26,
        OpUmbrel = 27,
        OpCalvio = 30,
    };
    // Bits of the live-control dirty flags.
    static constexpr quint32 GlobalColourDirty = 1;
    static constexpr quint32 GroupColourDirty = 2;
    static constexpr quint32 GroupPositionDirty = 4;

    struct GroupColourSlot
    {
        qint32 groupId = -1;
        qint16 brightness = -1;
        double gamma = 2.35;
        quint16 temperature = 6504;
    };
    struct GroupOffsets
    {
        qint16 x = 0;
        qint16 y = 0;
        qint16 rotation = 0;
    };
    struct InputRaster
    {
        qint32 left = 0;
        qint32 top = 0;
        qint32 right = -1;
        qint32 bottom = -1;
        bool operator==(const InputRaster &other) const
        {
            return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
        }
        bool operator!=(const InputRaster &other) const { return !(*this == other); }
    };
    // The configured panels whose firmware is 2.x or older, and those that cannot do Quent; each
    // record counts once however often its panel is classified.
    struct PanelOutputCounts
    {
        qint32 legacyFirmwareCount = 0;
        qint32 noQuentCount = 0;
    };
    using PendingWrites = std::map<NodeAddress, std::map<PID, QByteArray>>;
    using ParameterList = std::vector<std::pair<PID, QByteArray>>;

    explicit PanelProcessor(QObject *parent = nullptr);
    ~PanelProcessor() override;
    PanelProcessor(const PanelProcessor &) = delete;
    PanelProcessor &operator=(const PanelProcessor &) = delete;

    // Called once right after construction: initialise, then the adjustment image buffer goes to
    // the adjustment interface, whose imageUpdated reaches transferMirelImage.
    void attachPlatform();

    // Builds the whole output state from the current project and keeps the writer.
    void rebuild(ParameterWriter writer);
    void reset();
    void shutdown();
    // Every engine tick, nowMs from the engine's monotonic clock.
    void tick(qint64 nowMs, const Preset &preset);
    void update(const Preset &preset);

    // Change handlers, engine thread, after the engine drained its change queue.
    void onFixtureTemplateArrayChange(const Archive::ArrayChangeSignal &signal);
    void onFixtureArrayChange(const Archive::ArrayChangeSignal &signal);
    void onGroupArrayChange(const Archive::ArrayChangeSignal &signal);
    void onLayerArrayChange(const Archive::ArrayChangeSignal &signal);
    void applyPendingLiveControl();
    void onCanvasPropertiesChange(const CanvasProperties &canvas);
    // Null: no profile (live control off).
    void onLiveControlProfileChange(const LiveControlProfile *profile);
    void onConfiguredFixturesChange(const Archive::ObjectChangeSignal &signal);
    void onCameraStateChange(const CameraState &state);
    // Null: everything off.
    void onVideoModeStateChange(const VideoModeState *state);
    // bits: the preset change bits (1 input, 4 colour, 8 position).
    void onPresetChange(const Preset &preset, quint32 bits);
    void onSpectrelStateChange(bool editing);
    void onProjectPropertiesChange(quint8 blackoutFadeTenths);
    void setInputRaster(const InputRaster &raster);

    // From the live-control engine: op codes 14 to 20 and 23 to 25 for a group (-1 global); 26,
    // 27 and 30 for the global target too. The value is already scaled to the op's range.
    void applyLiveControl(qint32 group, quint32 op, double value);

    // Read access for the platform and for tests.
    const std::vector<FixtureOutput> &outputRecords() const { return outputs; }
    const std::array<GroupColourSlot, GroupSlotCount> &groupColourSlots() const { return groupSlots; }
    const std::map<quint32, TemplateLayout> &layouts() const { return templateLayouts; }
    const ColourGains &globalLiveGains() const { return globalGains; }
    const std::map<qint32, ColourGains> &groupLiveGains() const { return groupGains; }
    const std::map<qint32, GroupOffsets> &groupLiveOffsets() const { return groupOffsets; }
    const std::map<qint32, quint16> &globalLiveOverrides() const { return globalOverrides; }
    quint32 liveControlDirtyFlags() const { return liveDirty; }
    bool isInitialised() const { return initialised; }
    bool isHighFrameRate() const { return highFrameRate; }
    bool isLiveControlEnabled() const { return liveControlEnabled; }
    double currentCanvasScale() const { return canvasScale; }
    QSize currentCanvasSize() const { return canvasSize; }
    const PanelOutputCounts &panelOutputCounts() const { return outputCounts; }
    bool hasTemplateLayout(quint32 templateId) const { return templatesWithLayout.test(templateId); }
    // A copy of the writes queued and not yet flushed.
    PendingWrites pendingWrites() const;

    // Record operations, also used by the subclass.
    // Fills a record from a fixture: key, node, template capability flags, group, size, pitches,
    // gains cleared, and the fixture's place in the adjustment image when its layer is shown.
    void initFixtureOutput(quint32 fixtureId, FixtureOutput &record, const Fixture &fixture);
    // Flags 0x0010, 0x0020 and 0x0200 from the panel's firmware, and the record's contribution to
    // the panel output counts.
    void classifyConfiguredPanel(quint32 fixtureId, FixtureOutput &record, const Panel &panel);
    void forgetConfiguredPanel(quint32 fixtureId);
    // Writes the counts into PanelOutputState when they differ from it.
    void storePanelOutputCounts();
    bool updateFixtureGains(quint32 fixtureId, FixtureOutput &record);
    float liveGainFactor(quint32 fixtureId, const FixtureOutput &record, quint32 op) const;
    std::optional<quint16> globalLiveControlOverride(quint32 op) const;
    bool setGroupSlotColour(qint32 groupId, quint32 op, double value);
    void onReferenceRateChange();
    // PID 1213's value for a fixture: doubled (saturating) with the fixture's overdrive.
    QByteArray brightnessLimitValue(quint32 fixtureId, quint16 luminance) const;

    // The size still images are made for: the input raster's when the platform uses it, else the
    // canvas size.
    QSize outputSize();

    // Geometry.
    void addTemplateState(const FixtureTemplate &fixtureTemplate);
    void rebuildTemplateStates();
    void removeTemplateState(quint32 templateId, const FixTemplateKey &key);
    void clearTemplateLayouts();
    bool updateFixturePosition(FixtureOutput &record, const Fixture &fixture);

    // The colour word of a white balance and a gamma: gamma code in bits 31-21, the selector of
    // the full-scale channel in 20-18 and the other two channels' top nine bits in 17-9 and 8-0.
    static quint32 colourWord(const std::array<quint16, 3> &gains, double gamma);
    // round(64 x (16 + 8 x log2(gamma) / log2(2.35))), within 0 to 2047; 0 for a gamma of 0 or
    // below or not finite.
    static quint16 gammaCode(double gamma);
    // The gains that move the current input's white to the chromaticity of the temperature, the
    // largest at 65535; (65535, 65535, 65535) when they cannot be computed.
    std::array<quint16, 3> whiteBalanceGains(quint16 temperatureK) const;
    // Low byte: the colour table mode byte; high byte: the HDR format the transfer code follows.
    quint16 colourSourceMode() const;
    quint8 colourTableMode() const { return outputMode; }
    quint8 colourTransferCode() const { return outputModeDetail; }

    // The PID 714 value of a dot size in millimetres on a pixel pitch: the smallest odd number not
    // below size x 10 / pitch, 1 when that is 1 or less or the pitch is not above 0.
    static quint16 markerDotSize(double pitch, double size);
    // "Markers Mode" (PID 717) with every marker set off.
    static ParameterList markersOffParameters(quint8 modeCode);

    // Change handlers of the colour table and the stills.
    void onVideoInputStateChange(const Archive::ArrayChangeSignal &signal);
    // Null: the object was removed; the flag stays.
    void onTestPatternPropertiesChange(const TestPatternProperties *properties);
    void onColourLutDataChange(const Archive::ArrayChangeSignal &signal);
    void onFrameStoreChange(const Archive::ArrayChangeSignal &signal);
    void onFallbackFrameChange(const FallbackFrame *frame);

    // The first of the virtual operations; the platform keeps this one. value (from the video
    // processor) is not used here.
    virtual void onVideoPropertiesChange(const VideoProperties &old, const VideoProperties &now, double value);

public slots:
    virtual void transferMirelImage() = 0;
    void doPendingParamWrites();

protected:
    // The platform's operations, in virtual-table order after onVideoPropertiesChange; the ones
    // with an empty body are hooks.
    virtual void applyColourPreset(const ColourPreset &preset) = 0;
    virtual qint64 parameterWriteInterval() = 0;
    virtual bool stillImageUsesInputRaster() = 0;
    virtual void initialise() = 0;
    virtual void releaseResources() = 0;
    virtual void startOutput(const QSize &canvas) = 0;
    virtual void stopOutput() = 0;
    virtual void rebuildDescriptors(quint32 portMask) = 0;
    virtual void onInputRasterChange(const InputRaster &) { }
    virtual void onCanvasSizeChange(const QSize &) { }
    virtual void writeColourTable(const QByteArray &colourTable) = 0;
    virtual void setOutputMode(quint8) { }
    virtual void periodicUpdate() { }
    virtual void setMirelMode(bool on) = 0;
    virtual void setFreeze(bool on) = 0;
    virtual void setBlackout(bool on) = 0;
    virtual void setOutputBitDepth(quint8 depth) = 0;
    virtual void setFrameDelay(quint8 frames) = 0;
    virtual void showStillImage(const QByteArray &image, const QSize &size, quint32 attributes, quint8 kind) = 0;
    virtual void setStillImageActive(bool active) = 0;
    virtual void setFrameRemapping(bool, quint32, const std::vector<FrameRemappingSettings> &) { }
    virtual uchar *mirelImage() = 0;

    // The output colour table and the colour source mode. The table is 1416 bytes: 1, the
    // transfer code, 16 colorimetry entries of 64 bytes, the global entry and 64 group entries of
    // 6 bytes (brightness big-endian, then the colour word big-endian).
    void rebuildColourTable();
    QByteArray colourTable() const;
    // Sets the colour table mode byte and transfer code from colourSourceMode when they changed
    // (the table follows a changed transfer code, or always with force).
    void updateOutputMode(bool force);
    // Sets both and rebuilds the table whatever they were.
    void initOutputMode();
    // The colour space and PQ settings the colorimetry takes: the input's, or the shown stored
    // frame's.
    Chromaticities inputColourSpace(const VideoInputState *input) const;
    PqLuminanceSettings inputTransfer(const Preset &preset) const;

    // Hidden markers: the fixture's group override, else the global set; the panel parameters
    // that draw them, sorted by PID, then sub-index.
    const HiddenMarkerParameters &hiddenMarkerParametersFor(const FixtureOutput &record,
                                                            const VideoProperties &properties) const;
    bool markersOff(const FixtureOutput &record, const HiddenMarkerParameters &markers) const;
    ParameterList buildHiddenMarkerParameters(const FixtureOutput &record, const HiddenMarkerParameters &markers) const;

    // The stored frame on show: sent once per frame, size, scale mode and alpha; hidden once
    // when it is gone.
    void showStoredFrame(quint32 frameId);
    // The fallback frame while the fallback is on, else the selected stored frame; nothing for a
    // test pattern.
    std::optional<quint32> currentStillImageSelection(const VideoModeState &state) const;
    // Prepares the selected stored frame again (a test pattern needs nothing here).
    void applyStillImageSelection();

    // Parameter writes.
    bool writeFixtureParameters(quint32 fixtureId, FixtureOutput &record, bool force);
    void updateQuent(bool force);
    void queueQuentWrites(FixtureOutput &record, bool time, bool readout, bool blackout);
    void writeCanvasPosition(FixtureOutput &record);
    void queueBrightnessLimitWrites(const std::map<FixTemplateKey, quint16> &luminances);
    void refreshBrightnessLimits();
    void updateHiddenMarkers(quint32 fixtureId, FixtureOutput &record, const VideoProperties &properties);
    void updateAllHiddenMarkers(const VideoProperties &properties);
    void refreshHiddenMarkers();
    // Queues every entry of `list` that differs from `cache` (or is missing there) and records it.
    void queueChangedParameters(FixtureOutput &record, ParameterList &cache, const ParameterList &list);
    void queueWrite(NodeAddress node, const PID &pid, const QByteArray &value);
    // Hands a batch to the writer at once (not through `pending`).
    void sendImmediately(const SharedParameterWriteList &batch);
    void forgetFixtureCache(quint32 fixtureId);

    // What onConfiguredFixturesChange reads once and collects for configureFixture.
    struct ConfigureContext
    {
        std::shared_ptr<const GroupUsageTracker> groups;
        std::shared_ptr<const FixtureUsageTracker> fixtureUsage;
        std::shared_ptr<const OutputColorimetryState> colorimetry;
        std::shared_ptr<const VideoProperties> video;
        std::shared_ptr<ParameterWriteList> batch;
        quint32 mask = 0;
    };

    void updateGroupSlots();
    // Places the fixture in the adjustment image while its layer is shown, else takes its place.
    void updateFixtureLayer(quint32 fixtureId, FixtureOutput &record, bool visible);
    // The fixture's region of the adjustment image, kept in the record's adjustment place.
    void allocateAdjustmentRegion(quint32 fixtureId, FixtureOutput &record);
    void releaseAdjustmentRegion(quint32 fixtureId, FixtureOutput &record);
    // Every committed fixture whose template has a layout, with its record.
    void forEachFixtureWithLayout(const std::function<void(quint32, FixtureOutput &, const Fixture &)> &visit);
    void configureFixture(quint32 fixtureId, const ConfiguredFixtures::Entry &entry, ConfigureContext &context);

    // canvasScale, or 1.0 while it is 0 (before the canvas handler, or stored so).
    double effectiveCanvasScale() const;
    // The record of a fixture id, null (with a log line) for an id beyond `outputs`.
    FixtureOutput *outputFor(quint32 fixtureId);

    // 1. Canvas scaling.
    double canvasScale = 0.0;
    bool physicalScaling = false;
    // 2. Luminance range of the panel types in use (nits).
    quint16 highestLuminance = 0;
    quint16 lowestLuminance = 0;
    // 3. Output state bytes.
    quint8 freeze = 0;
    quint8 blackout = 0;
    quint8 stillImageMode = 0;
    quint8 storedFrameActive = 0;
    quint8 mirelMode = 0;
    quint8 spectrelEditing = 0;
    // 4-9. Live control.
    std::map<qint32, quint16> globalOverrides; // ops 23, 24, 25, 26, 27, 30
    ColourGains globalGains;
    std::map<qint32, ColourGains> groupGains;
    std::map<qint32, GroupOffsets> groupOffsets;
    quint32 liveDirty = 0;
    Bitvector groupsColourChanged{GroupBits};
    Bitvector groupsPositionChanged{GroupBits};
    bool liveControlEnabled = false;
    // 11. The active preset's colour part (none until rebuild).
    std::unique_ptr<ColourPreset> colourPreset;
    InputRaster inputRaster;
    float blackoutFadeTime = 0.0f;
    std::shared_ptr<const VideoInputUsageTracker> videoInputUsage;
    std::vector<FixtureOutput> outputs;
    std::array<GroupColourSlot, GroupSlotCount> groupSlots;
    quint8 outputMode = 0;
    quint8 outputModeDetail = 0;
    VideoInputKey activeVideoInput; // {0, 255}: none
    std::shared_ptr<const VideoInputState> activeInputState;
    QuentSettings quent;
    CameraState camera;
    // 21. The shutter synchronisation values last queued.
    quint32 lastQuentTime = 0;
    quint8 lastQuentFlag = 1;
    quint32 lastQuentReadout = 0;
    quint8 lastBlackoutInactive = 0;
    std::map<quint32, TemplateLayout> templateLayouts;
    Bitvector templatesWithLayout{TemplateBits};
    std::unique_ptr<PositionPreset> positionPreset;
    std::unique_ptr<SpectrelPreset> spectrelPreset;
    ParameterWriter writer;
    mutable std::mutex writeMutex; // guards pending and parameterCache; taken alone
    PendingWrites pending;
    qint64 lastFlushMs = 0;
    qint64 lastPeriodicMs = 0;
    QSize canvasSize{-1, -1};
    // 30. The stored frame on show.
    quint32 shownFrameId = 0xFFFFFFFF;
    QSize shownFrameSize;
    quint32 shownFrameAttributes = 0;
    quint32 shownFrameValue = 0;
    quint8 shownFrameKind = 0;
    bool stillImageShown = false;
    bool testPatternFlag = true;
    bool initialised = false;
    double referenceFrameRate = 0.0;
    bool highFrameRate = false;
    quint32 outputFrameCount = 1;
    MirelVideoInterface *mirelVideo = nullptr;
    std::unordered_map<quint32, ParameterList> parameterCache;

private:
    PanelOutputCounts outputCounts;
    // Per configured record: (legacy firmware, no Quent) as counted.
    std::map<quint32, std::pair<bool, bool>> countedPanels;
    // Template keys whose layout is too large for the layout records, logged once each.
    std::set<quint32> oversizedLayoutsLogged;
};
