#pragma once
// The property model of one physical video input (SDI, HDMI or DVI): what the engine detects on
// the connector (signal, format, measured rate, SDI standard, HDMI sampling, depth and range, the
// source's HDR metadata, thumbnail and histogram) beside that input's settings in the edited
// preset (processing amplifier, HDMI colour format and range, DVI colour space, colour-space
// targets type and InfoFrames override, HDR format and PQ controls), as properties 4 to 56 after
// the stacking properties 0 to 3 of the Input stack group.
//
// Action 0 selects the input as the edited preset's source (checked exactly while it is), action 1
// resets its settings. Two notifications: one while an HDMI source's timing is unstable, one while
// the selected input carries HDR although some online panels cannot show it.
//
// Settings edits go to the preset editor, which paces and commits them (the processing amplifier
// after 250 ms, so that a slider drag is one edit); the targets type and the override run their
// command. setValue returns false for read-only ids, for unchanged values and for values of the
// wrong type or range. The configuration hands the thumbnail and the histogram in through
// setValue(54) and setValue(55). Main thread.

#include "property_models/PropertyModelRoles.h"

#include "zentavo_objects/SpectrelTargets.h"
#include "zentavo_objects/VideoInputKey.h"

#include <QImage>
#include <QMetaObject>
#include <QPointF>
#include <QSize>
#include <QUuid>

#include <array>
#include <memory>

class PlatformDefinition;
class PresetEditor;
class ToggleControlAction;
class VideoInputState;
class VideoProperties;

// The HDMI colour format and quantisation range settings of an input.
enum class HdmiColourFormat : quint8 { FromInput = 0, Rgb = 1, YCbCr = 2 };
enum class HdmiQuantisationRange : quint8 { FromInput = 0, Full = 1, Limited = 2 };

class VideoInputPropertyModel : public VideoInputModelRole
{
    Q_OBJECT

public:
    enum Property {
        VariantFlag = 4,
        InputStateId = 5,
        InputKey = 6,
        SignalPresent = 7,
        Resolution = 8,
        FormatText = 9,
        InputFrameRate = 10,
        FrameRateOutOfRange = 11,
        SdiStandard = 12,
        HdmiSampling = 13,
        HdmiBitDepth = 14,
        HdmiRange = 15,
        ScanType = 16,
        NoSignalReason = 17,
        StatusText = 18,
        HdrStatusSection = 19,
        HdrDetailsSection = 20,
        HdrStatusText = 21,
        MetadataTransfer = 22,
        MetadataColourSpace = 23,
        MinMasteringLuminance = 24,
        MaxMasteringLuminance = 25,
        MaxContentLightLevel = 26,
        MaxFrameAverageLightLevel = 27,
        RedPrimary = 28,
        GreenPrimary = 29,
        BluePrimary = 30,
        WhitePoint = 31,
        BlackLevel = 32,
        Contrast = 33,
        Hue = 34,
        Saturation = 35,
        RedShadow = 36,
        GreenShadow = 37,
        BlueShadow = 38,
        RedHighlight = 39,
        GreenHighlight = 40,
        BlueHighlight = 41,
        HdmiColourFormatSetting = 42,
        HdmiRangeSetting = 43,
        DviColourSpace = 44,
        TargetsType = 45,
        InfoFramesOverride = 46,
        HdrFormatSetting = 47,
        MaxCllOverrideEnabled = 48,
        MaxCllOverride = 49,
        PqGain = 50,
        PqAutoBrighten = 51,
        InputLevel1 = 52,
        InputLevel2 = 53,
        Thumbnail = 54,
        Histogram = 55,
        SummaryText = 56,
    };
    enum Action { SelectAction = 0, ResetAction = 1 };
    static constexpr int ProcAmpCount = 10;

    // The definition gives the platform's facts (null: none of the optional features); the editor
    // is not owned and may be null (nothing to follow or edit).
    VideoInputPropertyModel(const PlatformDefinition *definition, bool variant, const VideoInputKey &key,
                            PresetEditor *editor, QObject *parent);
    ~VideoInputPropertyModel() override;

    QString title() const override;
    QVariant value(int property) const override;
    bool setValue(int property, const QVariant &value) override;
    Flags flags(int property) const override;
    QAction *action(int number) override;
    void retranslate() override;

    // After a project has been loaded: the stacking state, canvas, edited preset, video settings,
    // this input's state and measured rate, then the editor's settings, which it follows from then on.
    void reload() override;
    void refresh() override { reload(); }
    // Before the project closes: stops following the editor and drops the thumbnail.
    void detach();
    void projectClosed() override { detach(); }

    void videoInputsChanged(const Archive::ArrayChangeSignal &change) override;
    void canvasPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void activePresetChanged(const Archive::ObjectChangeSignal &change) override;
    void videoPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void videoTimingStateChanged(const Archive::ObjectChangeSignal &change) override;
    void panelOutputStateChanged(const Archive::ObjectChangeSignal &change) override;
    void stackingPropertiesChanged(const Archive::ObjectChangeSignal &change) override
    {
        onStackingPropertiesChanged(change);
    }
    void stackingMemberStateChanged(const Archive::ObjectChangeSignal &change) override
    {
        onStackingMemberStateChanged(change);
    }

    void setThumbnail(const QImage &image);
    void setHistogram(const std::shared_ptr<const HistogramData> &histogram);

    const VideoInputKey &key() const { return m_key; }
    bool hasProblem() const;
    // The notification ids, fixed for the model's life.
    const QUuid &unstableNotificationId() const { return m_unstableNotificationId; }
    const QUuid &hdrNotificationId() const { return m_hdrNotificationId; }

public slots:
    void selectInput(bool on);
    void resetToDefaults();

private:
    struct Mark;
    void readEditorSettings();
    void applyInputState(const VideoInputState &state);
    void applyVideoProperties(const VideoProperties *video);
    void rebuildHdrStatusText();
    void updateUnstableSourceNotification();
    void updateHdrBlackoutNotification();
    QString statusText() const;
    QString summaryText() const;
    bool frameRateOutOfRange() const;
    int hdmiBitDepth() const;
    Spectrel::RgbTargets targetsType() const;
    bool setProcAmp(int index, const QVariant &value);

    // Fixed.
    VideoInputKey m_key;
    PresetEditor *m_editor;
    int m_platformModelNumber = -1;
    bool m_variantFlag = false;
    bool m_hdrStatusAvailable = false;
    bool m_hdrDetailsAvailable = false;
    bool m_targetsAvailable = false;
    bool m_hasDeinterlacer = false;
    bool m_deinterlacerLatencyBound = false;
    double m_minFrameRate = 23.5;
    QUuid m_unstableNotificationId;
    QUuid m_hdrNotificationId;
    ToggleControlAction *m_selectAction;
    QAction *m_resetAction;
    QMetaObject::Connection m_editorConnection;

    // Cached.
    int m_canvasWidth = -1;
    int m_canvasHeight = -1;
    double m_maxFrameRate = 0.0;
    bool m_selected = false;
    quint32 m_inputStateId = 0;
    bool m_signalPresent = false;
    QSize m_inputSize{-1, -1};
    QString m_formatText;
    double m_inputFrameRate = -1.0;
    quint32 m_scanType = 0;
    quint32 m_noSignalReason = 0;
    quint8 m_sdiStandard = 255;
    quint8 m_hdmiSampling = 255;
    quint8 m_hdmiColourDepthCode = 255;
    quint8 m_hdmiRange = 255;
    bool m_timingUnstable = false;
    quint8 m_metadataTransfer = 0;
    double m_minMasteringLuminance = 0.0;
    quint16 m_maxMasteringLuminance = 0;
    quint16 m_maxContentLightLevel = 0;
    quint16 m_maxFrameAverageLightLevel = 0;
    std::array<QPointF, 4> m_primaries{};
    quint8 m_metadataColourSpace = 0;
    QString m_hdrStatusText;
    std::array<int, ProcAmpCount> m_procAmp;
    int m_dviColourSpace = -1;
    bool m_hdmiColourFormatKnown = false;
    HdmiColourFormat m_hdmiColourFormat = HdmiColourFormat::FromInput;
    bool m_hdmiRangeKnown = false;
    HdmiQuantisationRange m_hdmiQuantisationRange = HdmiQuantisationRange::FromInput;
    Spectrel::InputTargets m_inputTarget;
    bool m_infoFramesOverride = false;
    quint8 m_hdrFormat = 0;
    bool m_maxCllOverrideEnabled = false;
    quint16 m_maxCllOverride = 1000;
    double m_pqGain = 1.0;
    bool m_pqAutoBrighten = true;
    bool m_deinterlacerOff = false;
    quint16 m_inputLevel1 = 0;
    quint16 m_inputLevel2 = 0;
    QImage m_thumbnail;
    std::shared_ptr<const HistogramData> m_histogram;
};

Q_DECLARE_METATYPE(HdmiColourFormat)
Q_DECLARE_METATYPE(HdmiQuantisationRange)
