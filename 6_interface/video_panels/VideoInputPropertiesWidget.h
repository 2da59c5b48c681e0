#pragma once
// The panel of one video input (SDI, HDMI or DVI) over the input's property model of an editor id
// (7 to 11). Above: what the input receives now (status, thumbnail, resolution, rate, sampling,
// depth, SDI standard, HDR status and, behind a disclosure button, the HDR metadata). Between: the
// input's settings (HDMI colour format and range, DVI colour space, HDR format and PQ controls,
// colour-space target, processing amplifier), each written through setModelValue by the editor's
// own change signal only; values from the model are shown with the editor's signals blocked.
// Below: a live histogram, subscribed at the video engine while the panel is shown (and dropped
// when a shown panel is deleted). While the unit follows a stack leader the settings sections are
// disabled and covered by one overlay. Main thread only.

#include "property_widgets/StackingPropertiesWidgetContainer.h"

#include "zentavo_objects/VideoInputKey.h"

#include <QPixmap>

#include <array>
#include <functional>
#include <memory>

class ControlledPropertyLabel;
class HistogramWidget;
class PlatformConfiguration;
class ProgressiveDisclosureButton;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGridLayout;
class QLabel;
class QSpinBox;
class QToolButton;
class QVBoxLayout;
class SegmentedControl;
class SliderSpinBoxHelper;
class VortanSlider;

namespace Ui {
// The form of the video input panel: seven sections, each with its own grid.
struct VideoInputPropertiesWidget
{
    // One processing amplifier row.
    struct ProcAmpRow
    {
        ControlledPropertyLabel *label = nullptr;
        VortanSlider *slider = nullptr;
        QSpinBox *spinBox = nullptr;
    };
    static constexpr int ProcAmpRows = 10;

    QVBoxLayout *topLayout = nullptr;

    QWidget *statusContainer = nullptr;
    QGridLayout *statusLayout = nullptr;
    QLabel *statusLabel = nullptr;
    QLabel *statusDisplay = nullptr;
    QLabel *thumbnailDisplay = nullptr;
    QLabel *resolutionLabel = nullptr;
    QLabel *resolutionDisplay = nullptr;
    QLabel *resolutionOutOfRangeLabel = nullptr;
    QLabel *frameRateLabel = nullptr;
    QLabel *frameRateDisplay = nullptr;
    QLabel *frameRateOutOfRangeLabel = nullptr;
    QLabel *samplingLabel = nullptr;
    QLabel *samplingDisplay = nullptr;
    QLabel *colourDepthLabel = nullptr;
    QLabel *colourDepthDisplay = nullptr;
    QLabel *sdiStandardLabel = nullptr;
    QLabel *sdiStandardDisplay = nullptr;
    ProgressiveDisclosureButton *hdrStatusButton = nullptr;
    QLabel *hdrStatusLabel = nullptr;
    QLabel *hdrStatusDisplay = nullptr;
    QWidget *hdrStatusContainer = nullptr;
    QGridLayout *hdrStatusLayout = nullptr;
    QLabel *hdrStatusFormatLabel = nullptr;
    QLabel *hdrStatusFormatDisplay = nullptr;
    QLabel *hdrStatusColourSpaceLabel = nullptr;
    QLabel *hdrStatusColourSpaceDisplay = nullptr;
    QLabel *hdrStatusMinMasteringLuminanceLabel = nullptr;
    QLabel *hdrStatusMinMasteringLuminanceDisplay = nullptr;
    QLabel *hdrStatusMaxMasteringLuminanceLabel = nullptr;
    QLabel *hdrStatusMaxMasteringLuminanceDisplay = nullptr;
    QLabel *hdrStatusMaxLevelLabel = nullptr;
    QLabel *hdrStatusMaxLevelDisplay = nullptr;
    QLabel *hdrStatusFrameAverageLevelLabel = nullptr;
    QLabel *hdrStatusFrameAverageLevelDisplay = nullptr;
    QLabel *hdrStatusRedTargetLabel = nullptr;
    QLabel *hdrStatusRedTargetDisplay = nullptr;
    QLabel *hdrStatusGreenTargetLabel = nullptr;
    QLabel *hdrStatusGreenTargetDisplay = nullptr;
    QLabel *hdrStatusBlueTargetLabel = nullptr;
    QLabel *hdrStatusBlueTargetDisplay = nullptr;
    QLabel *hdrStatusWhiteTargetLabel = nullptr;
    QLabel *hdrStatusWhiteTargetDisplay = nullptr;
    QFrame *line_3 = nullptr;

    QWidget *hdmiContainer = nullptr;
    QGridLayout *hdmiLayout = nullptr;
    QLabel *label = nullptr;
    SegmentedControl *hdmiColourFormatEdit = nullptr;
    QLabel *label_2 = nullptr;
    SegmentedControl *hdmiQuantisationRangeEdit = nullptr;
    QFrame *line_2 = nullptr;

    QWidget *dviContainer = nullptr;
    QGridLayout *dviLayout = nullptr;
    QLabel *dviColourFormatLabel = nullptr;
    QComboBox *dviColourFormatEdit = nullptr;
    QFrame *line_6 = nullptr;

    QWidget *hdrContainer = nullptr;
    QGridLayout *hdrLayout = nullptr;
    QLabel *hdrFormatLabel = nullptr;
    SegmentedControl *hdrFormatEdit = nullptr;
    QLabel *hdrPqMaxCllOverrideLabel = nullptr;
    QCheckBox *hdrPqMaxCllOverrideEnabledEdit = nullptr;
    QSpinBox *hdrPqMaxCllOverrideEdit = nullptr;
    QLabel *hdrPqGainLabel = nullptr;
    VortanSlider *hdrPqGainSlider = nullptr;
    QDoubleSpinBox *hdrPqGainSpinBox = nullptr;
    QLabel *hdrPqAutoBrightenLabel = nullptr;
    QCheckBox *hdrPqAutoBrightenEdit = nullptr;
    QFrame *line_5 = nullptr;

    QWidget *colourSpaceContainer = nullptr;
    QGridLayout *colourSpaceLayout = nullptr;
    QLabel *colourSpaceLabel = nullptr;
    SegmentedControl *spectrelTargetsEdit = nullptr;
    QToolButton *spectrelButton = nullptr;
    QCheckBox *inputOverridesTargetsEdit = nullptr;
    QFrame *line_7 = nullptr;

    QWidget *procAmpContainer = nullptr;
    QGridLayout *procAmpLayout = nullptr;
    // Black level, contrast, hue, saturation, red, green, blue shadow, red, green, blue highlight.
    std::array<ProcAmpRow, ProcAmpRows> procAmp;
    QFrame *line = nullptr;

    QWidget *histogramContainer = nullptr;
    QGridLayout *histogramLayout = nullptr;
    QFrame *line_4 = nullptr;
    QLabel *histogramLabel = nullptr;
    HistogramWidget *histogramWidget = nullptr;
    QComboBox *histogramViewEdit = nullptr;
    QComboBox *histogramScaleEdit = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class VideoInputPropertiesWidget : public StackingPropertiesWidgetContainer
{
    Q_OBJECT

public:
    // Subscribes (true) or drops (false) the histogram of an input at the video engine.
    using HistogramSubscriber = std::function<void(const VideoInputKey &, bool)>;

    VideoInputPropertiesWidget(int editorId, const std::shared_ptr<PlatformConfiguration> &configuration,
                               QWidget *parent = nullptr);
    ~VideoInputPropertiesWidget() override;

    const Ui::VideoInputPropertiesWidget &form() const { return m_form; }
    SliderSpinBoxHelper *procAmpHelper(int row) const { return m_procAmpHelpers[size_t(row)]; }

    int toolBarActionProperty() const override { return 0; }
    void refreshProperties() override;
    void retranslate() override;

    // Lines up the label columns of the seven sections.
    void alignLabelColumns();

    // The slider position of a PQ gain: log10(gain) x 100, truncated toward zero.
    static int pqGainSliderPosition(double gain);
    static double pqGainFromSliderPosition(int position);
    // The texts of the status displays.
    static QString sdiStandardText(uint code);
    static QString samplingText(const QVariant &sampling, const QVariant &range);

    // Replaces the engine call (tests); an empty subscriber restores it.
    static void setHistogramSubscriber(HistogramSubscriber subscriber);

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void setContentEnabled(bool enabled) override;
    QList<StackingOverlayWidget *> createOverlays() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void configureEditors();
    void configureForInput(const std::shared_ptr<PlatformConfiguration> &configuration);
    void connectEditors();
    void setTabOrder();
    void retranslateEditors();
    void updateSettingValue(int property, const QVariant &value);
    void updateSettingFlags(int property, AbstractPropertyModel::Flags flags);
    void updateSamplingDisplay(const QVariant &sampling, const QVariant &range);
    void updateThumbnail(const QVariant &value);
    void setPqGainSliderValue(double gain);
    void setPqGainSpinBoxValue(double gain);
    VideoInputKey inputKey() const;
    void subscribeHistogram(bool on);

    Ui::VideoInputPropertiesWidget m_form;
    std::array<SliderSpinBoxHelper *, Ui::VideoInputPropertiesWidget::ProcAmpRows> m_procAmpHelpers{};
    QPixmap m_connectorPixmap;
    // The key whose histogram this panel subscribed; dropped again on hide and on destruction.
    bool m_histogramSubscribed = false;
    VideoInputKey m_subscribedKey;
};
