#pragma once
// The property model of the unit's video output and its panel network (property model 22, stack
// group Camera): frame rate and its limits, genlock source and phase offset, low latency, frame
// rate multiplication and frame remapping, bit depth and frame delay, per-output network load,
// the cable-redundancy loops, the hidden-marker lock, and the camera shutter synchronisation and
// camera-control settings (ids 25 to 45). Ids 4 to 54 are plain; above 255 an id is a family bit
// (Family) plus an index in its low byte, the first family bit present deciding.
//
// Every edit builds one command and hands it to the executor; the model never writes its cache
// in setValue: the committed change comes back through the handlers, and the model announces
// only what changed. It raises the frame-rate, panel-rate, capacity and redundancy notifications
// (one fixed id each) and posts a notification event for each change of an output's redundancy
// wiring. The camera password (34) is shown to the camera panel only; no text of the model names it.
//
// Actions: 0 the low latency switch, 1 the hidden-marker lock, 2 to 4 reset buttons (network,
// camera, frame remapping). Bad input (an unknown id, a value of the wrong type or outside its
// range) is refused with false and no command. Main thread only.

#include "property_models/PropertyModelRoles.h"

#include "appengine/notifications/Notification.h"
#include "os/util/Bitvector.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/FrameRate.h"
#include "zentavo_objects/PhaseOffsetType.h"
#include "zentavo_objects/QuentSettings.h"
#include "zentavo_objects/VideoInputKey.h"

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

Q_DECLARE_METATYPE(QuentSettings::MsAsDouble)
Q_DECLARE_METATYPE(std::optional<QuentSettings::MsAsDouble>)

class NetworkLoadCalculator;
class RedundancyErrorMonitor;
class ArchiveCommand;
class QAction;
class VideoProperties;

namespace ErrorModels {
class PanelErrorModel;
} // namespace ErrorModels

class OutputPropertyModel : public OutputModelRole
{
    Q_OBJECT

public:
    enum Property {
        ConfigurationVariant = 4,
        OutputCount = 5,
        TrunkCount = 6,
        OutputBitDepth = 7,
        FrameDelay = 8,
        GenlockFrameRate = 9,
        MinimumFrameRate = 10,
        MaximumFrameRate = 11,
        GenlockSource = 12,
        OutputFrameRate = 13,
        LowLatency = 14,
        LowLatencyDescription = 15,
        UltraLowLatency = 16,
        GenlockPhaseOffsetType = 17,
        GenlockPhaseOffsetDegrees = 18,
        GenlockPhaseOffsetPercent = 19,
        GenlockPhaseOffsetLines = 20,
        GenlockPhaseOffsetPixels = 21,
        GenlockSourceSize = 22,
        FrameRateMultiplicationFactor = 23,
        FrameRemappingEnabled = 24,
        CameraSyncViewer = 25,
        CameraSyncMode = 26,
        PrioritiseRefreshRate = 27,
        ShutterSpeed = 28,
        ShutterTime = 29,
        ShutterAngle = 30,
        UsingCustomFrameRate = 31,
        CameraFrameRate = 32,
        CameraAddress = 33,
        CameraPassword = 34,
        CameraConnectionState = 35,
        CameraReport = 36,
        CameraSensor = 37,
        SensorReadoutTime = 38,
        SensorReadoutTimeWarning = 39,
        PanelsAchieveRequestedPerformance = 40,
        InsertDarkTime = 41,
        DarkFrameTimeMode = 42,
        DarkFrameTimeMs = 43,
        LightTime = 44,
        DarkFrameTimePercent = 45,
        RedundantLoopCount = 46,
        RedundantNetworkLoops = 47,
        EnabledRedundantLoopCount = 48,
        RedundantLoopStatesChanged = 49,
        OutputCapacityExceeded = 50,
        TotalNetworkLoad = 51,
        FrameRemappingAvailable = 52,
        FrameRemappingActive = 53,
        HiddenMarkerLock = 54,
    };
    enum Family {
        GenlockSourceRateFamily = 0x100,
        FrameRemappingTypeFamily = 0x200,
        FrameRemappingOffsetFamily = 0x400,
        FrameRemappingColourFamily = 0x800,
        OutputInUseFamily = 0x1000,
        OutputLoadFamily = 0x2000,
        RedundantLoopEnabledFamily = 0x4000,
        RedundantLoopStateFamily = 0x8000,
        TrunkLinkUpFamily = 0x10000,
        TrunkOverloadBit = 0x20000,
        TrunkDistributionFamily = 0x40000,
    };
    enum Action {
        LowLatencyAction = 0,
        HiddenMarkerLockAction = 1,
        ResetNetworkAction = 2,
        ResetCameraAction = 3,
        ResetFrameRemappingAction = 4,
    };

    // The question before a redundancy change: title, text and informative text; true to go on.
    using Question = std::function<bool(const QString &, const QString &, const QString &)>;

    // The definition (null: a platform that has none of these features) and the three sources
    // are not owned; each may be null.
    OutputPropertyModel(bool configurationVariant, std::shared_ptr<const PlatformDefinition> definition,
                        NetworkLoadCalculator *loadCalculator, RedundancyErrorMonitor *errorMonitor,
                        ErrorModels::PanelErrorModel *panelErrors, QObject *parent);
    ~OutputPropertyModel() override;

    QString title() const override;
    QVariant value(int property) const override;
    bool setValue(int property, const QVariant &value) override;
    bool stepValue(int property, const QVariant &steps) override;
    Flags flags(int property) const override;
    QAction *action(int number) override;
    void retranslate() override;

    void reload() override;
    void refresh() override { reload(); }
    void projectClosed() override { detach(); }
    void detach();
    void stackingPropertiesChanged(const Archive::ObjectChangeSignal &change) override
    {
        onStackingPropertiesChanged(change);
    }
    void stackingMemberStateChanged(const Archive::ObjectChangeSignal &change) override
    {
        onStackingMemberStateChanged(change);
    }

    void videoPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void canvasPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void activePresetChanged(const Archive::ObjectChangeSignal &change) override;
    void videoInputsChanged(const Archive::ArrayChangeSignal &change) override;
    void videoTimingStateChanged(const Archive::ObjectChangeSignal &change) override;
    void projectPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void panelNetworkStateChanged(const Archive::ObjectChangeSignal &change) override;
    void panelOutputStateChanged(const Archive::ObjectChangeSignal &change) override;
    void configuredFixturesChanged(const Archive::ObjectChangeSignal &change) override;
    void cameraStateChanged(const Archive::ObjectChangeSignal &change) override;

    // The load calculator's loadsChanged, with the outputs whose load changed.
    void onLoadsChanged(const Bitvector &outputs);
    void onPanelErrorsChanged();
    void updateRedundancyErrorNotification();

    // Asked before the loops change (old mask, new mask, title); true to go on.
    bool confirmRedundancyChange(unsigned int oldMask, unsigned int newMask, const QString &title) const;
    // Replaces the message box that confirmRedundancyChange shows (tests).
    void setQuestion(Question question) { m_question = std::move(question); }

    // Phase offset as lines and pixels of a W x H source at fraction f, and back; 0 and 0 (or no
    // fraction) while the size is not positive.
    static std::pair<int, int> phaseOffsetLinesAndPixels(int width, int height, double fraction);
    static std::optional<double> phaseOffsetFraction(int width, int height, int lines, int pixels);
    // The highest genlock source rate a canvas capacity allows.
    static double maximumRateOfCanvas(const FrameRate &canvasRate);

private:
    struct RemappingSlot
    {
        int type = 0;
        QPoint offset;
        QColor colour;
    };

    bool isLowLatency() const { return m_lowLatencyEnabled || m_lowLatencyEnforced; }
    bool isPhaseOffsetAvailable() const;
    bool hasPositiveSourceSize() const { return m_genlockSourceSize.width() > 0 && m_genlockSourceSize.height() > 0; }
    VideoInputKey effectiveGenlockSource() const;
    VideoInputKey shownGenlockSource() const;
    std::pair<int, int> linesAndPixels() const;
    bool setFraction(std::optional<double> fraction);
    QVariant cameraValue(int property) const;
    Flags cameraFlags(int property) const;
    bool setCameraValue(int property, const QVariant &value);
    QVariant familyValue(int family, int index) const;
    Flags familyFlags(int family, int index) const;
    bool setFamilyValue(int family, int index, const QVariant &value);
    bool isOutputOverloaded(quint32 output) const;
    double outputLoad(quint32 output) const;
    bool isOutputListed(quint32 output) const;

    void applyVideoProperties(const VideoProperties &video);
    void applyCameraSettings(const QuentSettings &settings);
    void applyCanvas(const Archive::ObjectBase *object);
    void applyActivePreset(const Archive::ObjectBase *object);
    void applyTiming(const Archive::ObjectBase *object);
    void applyProjectProperties(const Archive::ObjectBase *object);
    void applyNetworkState(const Archive::ObjectBase *object);
    void applyPanelOutputState(const Archive::ObjectBase *object);
    void applyConfiguredFixtures(const Archive::ObjectBase *object);
    void applyCameraState(const Archive::ObjectBase *object);
    void takeGenlockSourceSize();
    void setGenlockSourceSize(const QSize &size);
    void computeLightTime();
    void updateLowLatencyAction();
    void updateHiddenMarkerAction();
    void updateFrameRemappingAction();
    void updateFrameRateOutOfRangeNotification();
    void updatePanelFrameRateNotification();
    void updateCapacityOverloadNotification();
    void buildLowLatencyDescription();
    bool runCommand(std::unique_ptr<ArchiveCommand> command);

    // Platform facts.
    bool m_variant;
    std::shared_ptr<const PlatformDefinition> m_definition;
    quint32 m_trunkCount = 1;
    bool m_lowLatencySupported = false;
    bool m_genlockChoosable = false;
    bool m_lowLatencyForcesActiveInput = false;
    bool m_phaseOffsetCapability = false;
    bool m_lowLatencyDisablesPhaseOffset = false;
    bool m_frameRemappingCapability = false;
    double m_minimumFrameRate = 0.0;
    double m_definitionMaximumFrameRate = 0.0;
    double m_maximumFrameRate = 0.0;
    struct GenlockEntry
    {
        VideoInputKey key;
        double rate = -1.0;
    };
    std::vector<GenlockEntry> m_genlockSources;
    std::vector<RemappingSlot> m_remapping;

    NetworkLoadCalculator *m_loads;
    RedundancyErrorMonitor *m_errorMonitor;
    ErrorModels::PanelErrorModel *m_panelErrors;

    // Project state.
    quint32 m_outputCount = 0;
    std::vector<quint32> m_outputList;
    std::vector<bool> m_outputInUse;
    quint32 m_redundantLoopCount = 0;
    std::vector<LoopCableRedundancyState> m_loopStates;
    OutputPortMap m_loopMap;
    bool m_overCapacity = false;
    quint32 m_outputBitDepth = 12;
    quint32 m_frameDelay = 0;
    VideoInputKey m_genlockSourceKey{VideoInputKey::Internal, 0};
    VideoInputKey m_activeInputKey;
    FrameRate m_genlockFrameRate;
    bool m_lowLatencyEnabled = false;
    bool m_lowLatencyEnforced = false;
    bool m_ultraLowLatency = false;
    double m_outputFrameRate = -1.0;
    PhaseOffsetType m_phaseOffsetType = PhaseOffsetType::None;
    double m_phaseOffsetFraction = 0.0;
    QSize m_genlockSourceSize{-1, -1};
    quint32 m_multiplication = 1;
    bool m_frameRemappingEnabled = true;
    quint32 m_redundantLoopMask = 0;
    quint64 m_trunkLinkUp = 0;
    quint64 m_trunkDistribution = 0;
    double m_highestPanelRate = 0.0;
    double m_lowestPanelRate = 0.0;
    bool m_hiddenMarkerLock = false;
    QString m_lowLatencyDescription;

    // Camera synchronisation.
    QuentSettings m_quent;
    std::optional<QuentSettings::MsAsDouble> m_lightTime;
    double m_cameraAngle = 0.0;
    double m_cameraReserved = 0.0;
    double m_cameraRate = 0.0;
    quint8 m_cameraStatus = 0;
    QString m_readoutTimeWarning;
    bool m_noExposureErrors = true;
    bool m_outputsAchieve = true;

    std::map<OutputPortKey, CableRedundancyError> m_badConnections;

    QAction *m_lowLatencyAction;
    QAction *m_hiddenMarkerAction;
    QAction *m_resetNetworkAction;
    QAction *m_resetCameraAction;
    QAction *m_resetRemappingAction;
    Question m_question;
};
