/*
 * Shows the state of one video input and lets its settings be edited. The form is built first,
 * then its editors are filled, the model is bound and only then are the editors connected, so that
 * none of this preparation counts as an edit. After that, model changes arrive through
 * updatePropertyValue and updatePropertyFlags, and user edits leave through the lambdas of
 * connectEditors, which call editModelValue. Model values enter the segmented controls, the DVI
 * list and the gain pair with signals blocked, which keeps a refresh from coming back as an edit.
 * Showing and hiding the panel turns the input's histogram on and off.
 */
#include "video_panels/VideoInputPropertiesWidget.h"

#include "appengine/tools/SpectrelTool.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "platform_definitions/PlatformDefinition.h"
#include "property_models/VideoInputPropertyModel.h"
#include "property_widgets/AnchoredStackingOverlay.h"
#include "property_widgets/PanelForm.h"
#include "video_engine/VideoEngine.h"
#include "vortan_widgets/HistogramWidget.h"
#include "vortan_widgets/ProgressiveDisclosureButton.h"
#include "vortan_widgets/SegmentedControl.h"
#include "vortan_widgets/SliderSpinBoxHelper.h"
#include "vortan_widgets/VortanSlider.h"
#include "widgets/labels/ControlledPropertyLabel.h"
#include "widgets/style/ZentavoStyle.h"
#include "zentavo_objects/HdrFormat.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/SpectrelTargets.h"
#include "zentavo_objects/StandardColourSpaces.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointF>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Has to equal the context given to QT_TRANSLATE_NOOP in the row table below, or the captions
// marked there are no longer found.
constexpr const char *videoInputPanelContext = "VideoInputPropertiesWidget";

// Looks a text up under the panel's context for code outside the panel class. The disambiguation
// tells equal source texts apart: "Colour Format" is asked for once without and once with one, so
// the HDMI and the DVI caption can be translated differently.
QString videoInputPanelText(const char *text, const char *disambiguation = nullptr)
{
    return QCoreApplication::translate(videoInputPanelContext, text, disambiguation);
}

// One subscriber shared by all panels. As a static inside a function it is built on first use, so
// it can be set before any panel exists. While it is empty, subscribeHistogram calls the engine
// directly.
VideoInputPropertiesWidget::HistogramSubscriber &videoInputPanelSubscriber()
{
    static VideoInputPropertiesWidget::HistogramSubscriber subscriber;
    return subscriber;
}

// Makes a section with a grid of its own, so that a whole section can be hidden or disabled in one
// call. The layout comes back through the reference, straight into the form's field. Zero margins
// let the caption columns of the sections start at the same left edge, which alignLabelColumns
// relies on to line them up.
QWidget *videoInputPanelSection(QWidget *parent, const char *name, QGridLayout *&layout, const char *layoutName)
{
    auto *section = new QWidget(parent);
    section->setObjectName(QString::fromLatin1(name));
    layout = new QGridLayout(section);
    layout->setObjectName(QString::fromLatin1(layoutName));
    layout->setContentsMargins(0, 0, 0, 0);
    return section;
}

// Needs an editor type that can be constructed from its parent alone. The parent owns the result.
template<typename Editor> Editor *videoInputPanelEditor(QWidget *parent, const char *name)
{
    auto *editor = new Editor(parent);
    editor->setObjectName(QString::fromLatin1(name));
    return editor;
}

// An editor followed by an expanding spacer.
QHBoxLayout *videoInputPanelRow(std::initializer_list<QWidget *> widgets)
{
    // The row has no parent yet, so the caller must pass it to addLayout, which takes it over. The
    // spacer absorbs the spare width and keeps the editors at their own size on the left.
    auto *row = new QHBoxLayout;
    for (QWidget *widget : widgets)
        row->addWidget(widget);
    row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return row;
}

// Describes one slider row. The pointers refer to string literals, so nothing has to be freed. The
// caption is only marked for translation here and looked up in retranslateUi, which lets it follow
// a change of language.
struct VideoInputProcAmpRowSetup
{
    const char *stem;
    const char *text;
    int property;
    int minimum;
    int maximum;
    // Passed to the slider as its default value: 100 for the percentage rows and 0 for the hue.
    int snap;
    // Read as UTF-8 when it is set, because the degree sign is not plain ASCII.
    const char *suffix;
    int pageStep;
    char palette; // n neutral, r red, g green, b blue
};

// The order is binding. Row r must hold property 32 + r, because the update methods find a row by
// subtraction while connectEditors reads the property field. Saturation, for instance, is property
// 35 and sits at index 3. ProcAmpRows must not exceed the number of entries, since the loops index
// this table up to it.
const VideoInputProcAmpRowSetup videoInputProcAmpRows[] = {
    {"brightness", QT_TRANSLATE_NOOP("VideoInputPropertiesWidget", "Black Level"), 32, 0, 200, 100, "%", 10, 'n'},
    {"contrast", QT_TRANSLATE_NOOP("VideoInputPropertiesWidget", "Contrast"), 33, 0, 200, 100, "%", 10, 'n'},
    {"hue", QT_TRANSLATE_NOOP("VideoInputPropertiesWidget", "Hue"), 34, -180, 180, 0, "\u00b0", 15, 'n'},
    {"saturation", QT_TRANSLATE_NOOP("VideoInputPropertiesWidget", "Saturation"), 35, 0, 200, 100, "%", 10, 'n'},
    {"redShadow", QT_TRANSLATE_NOOP("VideoInputPropertiesWidget", "Red Shadow"), 36, 0, 200, 100, "%", 10, 'r'},
    {"greenShadow", QT_TRANSLATE_NOOP("VideoInputPropertiesWidget", "Green Shadow"), 37, 0, 200, 100, "%", 10, 'g'},
    {"blueShadow", QT_TRANSLATE_NOOP("VideoInputPropertiesWidget", "Blue Shadow"), 38, 0, 200, 100, "%", 10, 'b'},
    {"redHighlight", QT_TRANSLATE_NOOP("VideoInputPropertiesWidget", "Red Highlight"), 39, 0, 200, 100, "%", 10, 'r'},
    {"greenHighlight", QT_TRANSLATE_NOOP("VideoInputPropertiesWidget", "Green Highlight"), 40, 0, 200, 100, "%", 10,
     'g'},
    {"blueHighlight", QT_TRANSLATE_NOOP("VideoInputPropertiesWidget", "Blue Highlight"), 41, 0, 200, 100, "%", 10, 'b'},
};

// Both bounds are inclusive: 41 - 32 + 1 gives 10, the number of entries in the table above.
constexpr int videoInputFirstProcAmp = 32;
constexpr int videoInputLastProcAmp = 41;

bool videoInputVisible(AbstractPropertyModel::Flags flags)
{
    return (uint(flags) & AbstractPropertyModel::Visible) != 0;
}

bool videoInputEnabled(AbstractPropertyModel::Flags flags)
{
    return (uint(flags) & AbstractPropertyModel::Enabled) != 0;
}

// "Unspecified" for an invalid value, else the text.
QString videoInputMetadataText(const QVariant &value, const std::function<QString()> &text)
{
    // The text is asked for only when the value is valid, so the conversions in the callers'
    // lambdas never turn a missing value into a 0 that looks real.
    return value.isValid() ? text() : videoInputPanelText("Unspecified");
}

// Selects the segment that holds the value. A value held by no segment gives a negative index,
// which means no selection. The blocker is needed because connectEditors turns currentIndexChanged
// into a model edit.
void videoInputSelectData(SegmentedControl *control, const QVariant &value)
{
    const QSignalBlocker blocker(control);
    control->setCurrentIndex(control->findData(value));
}

void videoInputSetSegmentText(SegmentedControl *control, const QVariant &data, const QString &text)
{
    const int index = control->findData(data);
    // A segment may be absent; its text is then skipped instead of being written to a wrong index.
    if (index >= 0)
        control->setItemText(index, text);
}

} // namespace

// Builds the sections from top to bottom. Widgets get their section as parent when they are made,
// so they are owned even before a layout holds them. Lists, ranges and segments stay empty here;
// configureEditors and configureForInput fill them.
void Ui::VideoInputPropertiesWidget::setupUi(QWidget *form)
{
    // A name the caller has already given is kept.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("VideoInputPropertiesWidget"));
    form->resize(410, 1282);
    topLayout = new QVBoxLayout(form);
    topLayout->setObjectName(QStringLiteral("topLayout"));

    // Status.
    statusContainer = videoInputPanelSection(form, "statusContainer", statusLayout, "statusLayout");
    statusLabel = PanelForm::rowLabel(statusContainer, "statusLabel");
    statusLayout->addWidget(statusLabel, 0, 0);
    statusDisplay = PanelForm::valueLabel(statusContainer, "statusDisplay");
    // The status text spans columns 1 and 2. Only the resolution and frame rate rows use column 2
    // separately, for the remark behind their value.
    statusLayout->addWidget(statusDisplay, 0, 1, 1, 2);
    auto *thumbnailColumn = new QVBoxLayout;
    thumbnailDisplay = PanelForm::valueLabel(statusContainer, "thumbnailDisplay");
    thumbnailColumn->addWidget(thumbnailDisplay);
    thumbnailColumn->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // The thumbnail column runs beside rows 0 to 6, and the spacer under the picture keeps it at
    // the top.
    statusLayout->addLayout(thumbnailColumn, 0, 3, 7, 1);
    resolutionLabel = PanelForm::rowLabel(statusContainer, "resolutionLabel");
    statusLayout->addWidget(resolutionLabel, 1, 0);
    resolutionDisplay = PanelForm::valueLabel(statusContainer, "resolutionDisplay");
    statusLayout->addWidget(resolutionDisplay, 1, 1);
    resolutionOutOfRangeLabel = PanelForm::valueLabel(statusContainer, "resolutionOutOfRangeLabel");
    statusLayout->addWidget(resolutionOutOfRangeLabel, 1, 2);
    frameRateLabel = PanelForm::rowLabel(statusContainer, "frameRateLabel");
    statusLayout->addWidget(frameRateLabel, 2, 0);
    frameRateDisplay = PanelForm::valueLabel(statusContainer, "frameRateDisplay");
    statusLayout->addWidget(frameRateDisplay, 2, 1);
    frameRateOutOfRangeLabel = PanelForm::valueLabel(statusContainer, "frameRateOutOfRangeLabel");
    statusLayout->addWidget(frameRateOutOfRangeLabel, 2, 2);
    samplingLabel = PanelForm::rowLabel(statusContainer, "samplingLabel");
    statusLayout->addWidget(samplingLabel, 3, 0);
    samplingDisplay = PanelForm::valueLabel(statusContainer, "samplingDisplay");
    statusLayout->addWidget(samplingDisplay, 3, 1, 1, 2);
    colourDepthLabel = PanelForm::rowLabel(statusContainer, "colourDepthLabel");
    statusLayout->addWidget(colourDepthLabel, 4, 0);
    colourDepthDisplay = PanelForm::valueLabel(statusContainer, "colourDepthDisplay");
    statusLayout->addWidget(colourDepthDisplay, 4, 1, 1, 2);
    sdiStandardLabel = PanelForm::rowLabel(statusContainer, "sdiStandardLabel");
    statusLayout->addWidget(sdiStandardLabel, 5, 0);
    sdiStandardDisplay = PanelForm::valueLabel(statusContainer, "sdiStandardDisplay");
    statusLayout->addWidget(sdiStandardDisplay, 5, 1, 1, 2);
    // The disclosure button and the caption share one cell. The spacer before them pushes both to
    // the right, where the other captions end.
    auto *hdrStatusCaption = new QHBoxLayout;
    hdrStatusCaption->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    hdrStatusButton = videoInputPanelEditor<ProgressiveDisclosureButton>(statusContainer, "hdrStatusButton");
    hdrStatusCaption->addWidget(hdrStatusButton);
    hdrStatusLabel = PanelForm::rowLabel(statusContainer, "hdrStatusLabel");
    hdrStatusCaption->addWidget(hdrStatusLabel);
    statusLayout->addLayout(hdrStatusCaption, 6, 0);
    hdrStatusDisplay = PanelForm::valueLabel(statusContainer, "hdrStatusDisplay");
    statusLayout->addWidget(hdrStatusDisplay, 6, 1, 1, 2);

    // The details are a child of the status section, so they disappear with it, but they have a
    // grid of their own and do not affect its columns.
    hdrStatusContainer =
        videoInputPanelSection(statusContainer, "hdrStatusContainer", hdrStatusLayout, "hdrStatusLayout");
    // Creates a caption and its display and stores both through the references, so each call fills
    // two fields of the form. The details section and its grid must exist by then.
    const auto metadataRow = [this](int row, QLabel *&caption, const char *captionName, QLabel *&display,
                                    const char *displayName) {
        caption = PanelForm::rowLabel(hdrStatusContainer, captionName);
        hdrStatusLayout->addWidget(caption, row, 0);
        display = PanelForm::valueLabel(hdrStatusContainer, displayName);
        display->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        hdrStatusLayout->addWidget(display, row, 1);
    };
    metadataRow(0, hdrStatusFormatLabel, "hdrStatusFormatLabel", hdrStatusFormatDisplay, "hdrStatusFormatDisplay");
    metadataRow(1, hdrStatusColourSpaceLabel, "hdrStatusColourSpaceLabel", hdrStatusColourSpaceDisplay,
                "hdrStatusColourSpaceDisplay");
    metadataRow(2, hdrStatusMinMasteringLuminanceLabel, "hdrStatusMinMasteringLuminanceLabel",
                hdrStatusMinMasteringLuminanceDisplay, "hdrStatusMinMasteringLuminanceDisplay");
    metadataRow(3, hdrStatusMaxMasteringLuminanceLabel, "hdrStatusMaxMasteringLuminanceLabel",
                hdrStatusMaxMasteringLuminanceDisplay, "hdrStatusMaxMasteringLuminanceDisplay");
    // Row 4 is left empty. The numbers only place the rows in this grid, and no later code looks a
    // row up by them.
    metadataRow(5, hdrStatusMaxLevelLabel, "hdrStatusMaxLevelLabel", hdrStatusMaxLevelDisplay,
                "hdrStatusMaxLevelDisplay");
    metadataRow(6, hdrStatusFrameAverageLevelLabel, "hdrStatusFrameAverageLevelLabel",
                hdrStatusFrameAverageLevelDisplay, "hdrStatusFrameAverageLevelDisplay");
    metadataRow(7, hdrStatusRedTargetLabel, "hdrStatusRedTargetLabel", hdrStatusRedTargetDisplay,
                "hdrStatusRedTargetDisplay");
    metadataRow(8, hdrStatusGreenTargetLabel, "hdrStatusGreenTargetLabel", hdrStatusGreenTargetDisplay,
                "hdrStatusGreenTargetDisplay");
    metadataRow(9, hdrStatusBlueTargetLabel, "hdrStatusBlueTargetLabel", hdrStatusBlueTargetDisplay,
                "hdrStatusBlueTargetDisplay");
    metadataRow(10, hdrStatusWhiteTargetLabel, "hdrStatusWhiteTargetLabel", hdrStatusWhiteTargetDisplay,
                "hdrStatusWhiteTargetDisplay");
    // Spans all four columns. alignLabelColumns skips items that span several columns, so the
    // details cannot widen the caption column.
    statusLayout->addWidget(hdrStatusContainer, 7, 0, 1, 4);
    line_3 = PanelForm::sunkenLine(statusContainer, "line_3");
    statusLayout->addWidget(line_3, 8, 0, 1, 4);
    // The room left over goes to the displays, not to the label column.
    statusLayout->setColumnStretch(2, 1);
    topLayout->addWidget(statusContainer);

    // HDMI.
    hdmiContainer = videoInputPanelSection(form, "hdmiContainer", hdmiLayout, "hdmiLayout");
    label = PanelForm::rowLabel(hdmiContainer, "label");
    hdmiLayout->addWidget(label, 0, 0);
    hdmiColourFormatEdit = videoInputPanelEditor<SegmentedControl>(hdmiContainer, "hdmiColourFormatEdit");
    hdmiLayout->addLayout(videoInputPanelRow({hdmiColourFormatEdit}), 0, 1);
    label_2 = PanelForm::rowLabel(hdmiContainer, "label_2");
    hdmiLayout->addWidget(label_2, 1, 0);
    hdmiQuantisationRangeEdit = videoInputPanelEditor<SegmentedControl>(hdmiContainer, "hdmiQuantisationRangeEdit");
    hdmiLayout->addLayout(videoInputPanelRow({hdmiQuantisationRangeEdit}), 1, 1);
    line_2 = PanelForm::sunkenLine(hdmiContainer, "line_2");
    hdmiLayout->addWidget(line_2, 2, 0, 1, 2);
    topLayout->addWidget(hdmiContainer);

    // DVI.
    dviContainer = videoInputPanelSection(form, "dviContainer", dviLayout, "dviLayout");
    dviColourFormatLabel = PanelForm::rowLabel(dviContainer, "dviColourFormatLabel");
    dviLayout->addWidget(dviColourFormatLabel, 0, 0);
    dviColourFormatEdit = videoInputPanelEditor<QComboBox>(dviContainer, "dviColourFormatEdit");
    dviLayout->addLayout(videoInputPanelRow({dviColourFormatEdit}), 0, 1);
    line_6 = PanelForm::sunkenLine(dviContainer, "line_6");
    dviLayout->addWidget(line_6, 1, 0, 1, 2);
    topLayout->addWidget(dviContainer);

    // HDR.
    hdrContainer = videoInputPanelSection(form, "hdrContainer", hdrLayout, "hdrLayout");
    hdrFormatLabel = PanelForm::rowLabel(hdrContainer, "hdrFormatLabel");
    hdrLayout->addWidget(hdrFormatLabel, 0, 0);
    hdrFormatEdit = videoInputPanelEditor<SegmentedControl>(hdrContainer, "hdrFormatEdit");
    hdrLayout->addLayout(videoInputPanelRow({hdrFormatEdit}), 0, 1);
    hdrPqMaxCllOverrideLabel = PanelForm::rowLabel(hdrContainer, "hdrPqMaxCllOverrideLabel");
    hdrLayout->addWidget(hdrPqMaxCllOverrideLabel, 1, 0);
    hdrPqMaxCllOverrideEnabledEdit = videoInputPanelEditor<QCheckBox>(hdrContainer, "hdrPqMaxCllOverrideEnabledEdit");
    hdrPqMaxCllOverrideEdit = videoInputPanelEditor<QSpinBox>(hdrContainer, "hdrPqMaxCllOverrideEdit");
    hdrLayout->addLayout(videoInputPanelRow({hdrPqMaxCllOverrideEnabledEdit, hdrPqMaxCllOverrideEdit}), 1, 1);
    hdrPqGainLabel = PanelForm::rowLabel(hdrContainer, "hdrPqGainLabel");
    hdrLayout->addWidget(hdrPqGainLabel, 2, 0);
    // Made by hand, not with videoInputPanelRow, because that row's trailing spacer would compete
    // with the slider for the spare width.
    auto *gainRow = new QHBoxLayout;
    hdrPqGainSlider = videoInputPanelEditor<VortanSlider>(hdrContainer, "hdrPqGainSlider");
    hdrPqGainSlider->setOrientation(Qt::Horizontal);
    gainRow->addWidget(hdrPqGainSlider);
    hdrPqGainSpinBox = videoInputPanelEditor<QDoubleSpinBox>(hdrContainer, "hdrPqGainSpinBox");
    gainRow->addWidget(hdrPqGainSpinBox);
    hdrLayout->addLayout(gainRow, 2, 1);
    hdrPqAutoBrightenLabel = PanelForm::rowLabel(hdrContainer, "hdrPqAutoBrightenLabel");
    hdrLayout->addWidget(hdrPqAutoBrightenLabel, 3, 0);
    hdrPqAutoBrightenEdit = videoInputPanelEditor<QCheckBox>(hdrContainer, "hdrPqAutoBrightenEdit");
    hdrLayout->addWidget(hdrPqAutoBrightenEdit, 3, 1);
    line_5 = PanelForm::sunkenLine(hdrContainer, "line_5");
    hdrLayout->addWidget(line_5, 4, 0, 1, 2);
    topLayout->addWidget(hdrContainer);

    // Colour-space target.
    colourSpaceContainer = videoInputPanelSection(form, "colourSpaceContainer", colourSpaceLayout, "colourSpaceLayout");
    colourSpaceLabel = PanelForm::rowLabel(colourSpaceContainer, "colourSpaceLabel");
    colourSpaceLayout->addWidget(colourSpaceLabel, 0, 0);
    auto *targetsRow = new QHBoxLayout;
    spectrelTargetsEdit = videoInputPanelEditor<SegmentedControl>(colourSpaceContainer, "spectrelTargetsEdit");
    targetsRow->addWidget(spectrelTargetsEdit);
    targetsRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    spectrelButton = videoInputPanelEditor<QToolButton>(colourSpaceContainer, "spectrelButton");
    targetsRow->addWidget(spectrelButton);
    colourSpaceLayout->addLayout(targetsRow, 0, 1);
    inputOverridesTargetsEdit = videoInputPanelEditor<QCheckBox>(colourSpaceContainer, "inputOverridesTargetsEdit");
    colourSpaceLayout->addWidget(inputOverridesTargetsEdit, 1, 1);
    line_7 = PanelForm::sunkenLine(colourSpaceContainer, "line_7");
    colourSpaceLayout->addWidget(line_7, 2, 0, 1, 2);
    topLayout->addWidget(colourSpaceContainer);

    // Processing amplifier.
    procAmpContainer = videoInputPanelSection(form, "procAmpContainer", procAmpLayout, "procAmpLayout");
    for (int row = 0; row < ProcAmpRows; ++row) {
        const QString stem = QString::fromLatin1(videoInputProcAmpRows[row].stem);
        // Grid row 4 is kept free for the separating line. Table rows 0 to 3 keep their number and
        // rows 4 to 9 move down by one, so the red shadow, row 4, lands in grid row 5.
        const int gridRow = row < 4 ? row : row + 1;
        ProcAmpRow &made = procAmp[size_t(row)];
        made.label = new ControlledPropertyLabel(procAmpContainer);
        // The object names come from the stem: "hue" gives hueLabel, hueSlider and hueSpinBox.
        made.label->setObjectName(stem + QStringLiteral("Label"));
        made.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        procAmpLayout->addWidget(made.label, gridRow, 0);
        made.slider = new VortanSlider(procAmpContainer);
        made.slider->setObjectName(stem + QStringLiteral("Slider"));
        made.slider->setOrientation(Qt::Horizontal);
        procAmpLayout->addWidget(made.slider, gridRow, 1);
        made.spinBox = new QSpinBox(procAmpContainer);
        made.spinBox->setObjectName(stem + QStringLiteral("SpinBox"));
        procAmpLayout->addWidget(made.spinBox, gridRow, 2);
    }
    line = PanelForm::sunkenLine(procAmpContainer, "line");
    // Fills the grid row left free above, between the four general controls and the six colour
    // controls.
    procAmpLayout->addWidget(line, 4, 0, 1, 3);
    topLayout->addWidget(procAmpContainer);

    // Histogram.
    histogramContainer = videoInputPanelSection(form, "histogramContainer", histogramLayout, "histogramLayout");
    line_4 = PanelForm::sunkenLine(histogramContainer, "line_4");
    // This grid starts in row 1 and has nothing in row 0, which alignLabelColumns takes into
    // account when it measures.
    histogramLayout->addWidget(line_4, 1, 0, 1, 2);
    histogramLabel = PanelForm::rowLabel(histogramContainer, "histogramLabel");
    histogramLayout->addWidget(histogramLabel, 2, 0);
    histogramWidget = videoInputPanelEditor<HistogramWidget>(histogramContainer, "histogramWidget");
    // Spans rows 2 to 5, so the caption, the two lists and a spacer stand beside the histogram,
    // with the spacer taking the height they do not need.
    histogramLayout->addWidget(histogramWidget, 2, 1, 4, 1);
    histogramViewEdit = videoInputPanelEditor<QComboBox>(histogramContainer, "histogramViewEdit");
    histogramLayout->addWidget(histogramViewEdit, 3, 0);
    histogramScaleEdit = videoInputPanelEditor<QComboBox>(histogramContainer, "histogramScaleEdit");
    histogramLayout->addWidget(histogramScaleEdit, 4, 0);
    histogramLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0);
    topLayout->addWidget(histogramContainer);

    // Comes last because it writes to labels from every section, the slider rows included.
    retranslateUi(form);
}

// Sets only the fixed captions. The entries of the lists and segmented controls do not exist yet
// when setupUi calls this, so retranslate and retranslateEditors name them.
void Ui::VideoInputPropertiesWidget::retranslateUi(QWidget *)
{
    statusLabel->setText(videoInputPanelText("Status"));
    resolutionLabel->setText(videoInputPanelText("Resolution"));
    frameRateLabel->setText(videoInputPanelText("Frame Rate"));
    samplingLabel->setText(videoInputPanelText("Sampling"));
    colourDepthLabel->setText(videoInputPanelText("Bit Depth"));
    sdiStandardLabel->setText(videoInputPanelText("Format"));
    hdrStatusLabel->setText(videoInputPanelText("HDR Status"));
    hdrStatusFormatLabel->setText(videoInputPanelText("Format"));
    hdrStatusColourSpaceLabel->setText(videoInputPanelText("Colour Space", "HDR colour space from meta data"));
    hdrStatusMinMasteringLuminanceLabel->setText(videoInputPanelText("Min Display Mastering Luminance"));
    hdrStatusMaxMasteringLuminanceLabel->setText(videoInputPanelText("Max Display Mastering Luminance"));
    hdrStatusMaxLevelLabel->setText(videoInputPanelText("Max Content Light Level"));
    hdrStatusFrameAverageLevelLabel->setText(videoInputPanelText("Max Frame-Average Light Level"));
    hdrStatusRedTargetLabel->setText(videoInputPanelText("Red Target"));
    hdrStatusGreenTargetLabel->setText(videoInputPanelText("Green Target"));
    hdrStatusBlueTargetLabel->setText(videoInputPanelText("Blue Target"));
    hdrStatusWhiteTargetLabel->setText(videoInputPanelText("White Target"));
    label->setText(videoInputPanelText("Colour Format"));
    label_2->setText(videoInputPanelText("Quantisation Range"));
    dviColourFormatLabel->setText(videoInputPanelText("Colour Format", "DVI colour space user setting"));
    hdrFormatLabel->setText(videoInputPanelText("HDR Format"));
    hdrPqMaxCllOverrideLabel->setText(videoInputPanelText("PQ MaxCLL Override"));
    hdrPqGainLabel->setText(videoInputPanelText("PQ Gain"));
    hdrPqAutoBrightenLabel->setText(videoInputPanelText("PQ Auto Brighten"));
    colourSpaceLabel->setText(videoInputPanelText("Colour Space", "DVI colour space user setting"));
    spectrelButton->setText(QStringLiteral("..."));
    inputOverridesTargetsEdit->setText(videoInputPanelText("HDMI InfoFrames override colour space when present"));
    for (int row = 0; row < ProcAmpRows; ++row)
        procAmp[size_t(row)].label->setText(videoInputPanelText(videoInputProcAmpRows[row].text));
    histogramLabel->setText(videoInputPanelText("Histogram"));
}

// The order of the steps matters. The content widget comes first because everything else uses the
// form, the editors are filled before the model is bound, and the label columns are measured last
// because their width depends on the texts. Without a configuration the panel is still built, only
// without a model.
VideoInputPropertiesWidget::VideoInputPropertiesWidget(int editorId,
                                                       const std::shared_ptr<PlatformConfiguration> &configuration,
                                                       QWidget *parent)
    : StackingPropertiesWidgetContainer(parent)
{
    setContentWidget(new UiPayload<Ui::VideoInputPropertiesWidget>(&m_form));

    // A dynamic property is set by name, so a misspelt name would compile and just create another
    // property. The status display starts at 2 here, and updatePropertyFlags later applies 4 or 2
    // to it.
    const char *styleName = "label_style";
    for (QLabel *display :
         {m_form.statusDisplay, m_form.resolutionDisplay, m_form.frameRateDisplay, m_form.samplingDisplay,
          m_form.colourDepthDisplay, m_form.sdiStandardDisplay, m_form.hdrStatusDisplay, m_form.hdrStatusFormatDisplay,
          m_form.hdrStatusColourSpaceDisplay, m_form.hdrStatusMinMasteringLuminanceDisplay,
          m_form.hdrStatusMaxMasteringLuminanceDisplay, m_form.hdrStatusMaxLevelDisplay,
          m_form.hdrStatusFrameAverageLevelDisplay, m_form.hdrStatusRedTargetDisplay,
          m_form.hdrStatusGreenTargetDisplay, m_form.hdrStatusBlueTargetDisplay, m_form.hdrStatusWhiteTargetDisplay})
        display->setProperty(styleName, 2);
    m_form.resolutionOutOfRangeLabel->setProperty(styleName, 4);
    m_form.frameRateOutOfRangeLabel->setProperty(styleName, 4);
    m_form.histogramLabel->setProperty(styleName, 1);

    // Ties the details section to its button. updatePropertyFlags likewise asks for the button's
    // checked state before it shows the section.
    m_form.hdrStatusButton->addWidget(m_form.hdrStatusContainer);

    // The size is fixed because updateThumbnail fits each picture to the label. A label that
    // followed its picture would shift the whole status section with every new format.
    m_form.thumbnailDisplay->setFixedSize(int(dpiScaled(96)), int(dpiScaled(54)));
    m_form.thumbnailDisplay->setAlignment(Qt::AlignCenter);

    configureEditors();

    // The position in this list is the view mode. It is stored as the entry's data and later
    // passed to setViewMode, so the icons must not be reordered on their own.
    const QStringList viewIcons = {QStringLiteral(":/icons/histogram_luma_32x32.png"),
                                   QStringLiteral(":/icons/histogram_red_32x32.png"),
                                   QStringLiteral(":/icons/histogram_green_32x32.png"),
                                   QStringLiteral(":/icons/histogram_blue_32x32.png"),
                                   QStringLiteral(":/icons/histogram_rgb_32x32.png"),
                                   QStringLiteral(":/icons/histogram_rgb_overlaid_32x32.png")};
    for (int mode = 0; mode < viewIcons.size(); ++mode)
        m_form.histogramViewEdit->addItem(iconFromFiles({viewIcons[mode]}), QString(), mode);
    const int iconSide = int(dpiScaled(32));
    m_form.histogramViewEdit->setIconSize(QSize(iconSide, iconSide));
    m_form.histogramViewEdit->setFocusPolicy(Qt::WheelFocus);
    // The data is the scale number handed to setScale. Entry 1, the initial choice, is the one
    // that retranslate names "Logarithmic".
    m_form.histogramScaleEdit->addItem(QString(), 0);
    m_form.histogramScaleEdit->addItem(QString(), 1);
    m_form.histogramScaleEdit->setCurrentIndex(1);

    setModel(configuration ? configuration->propertyModel(editorId) : nullptr);

    // A model can only have come from a configuration, so configureForInput may use the pointer
    // without a check of its own.
    if (model())
        configureForInput(configuration);

    // Connected only now, so that filling lists and setting ranges above cannot write anything to
    // the model.
    connectEditors();
    setTabOrder();
    // Needs the entries made by configureEditors and configureForInput, since it gives them their
    // texts.
    retranslate();
    alignLabelColumns();
}

// Ending the subscription uses the remembered key, so the model need not be asked for it at this
// point.
VideoInputPropertiesWidget::~VideoInputPropertiesWidget()
{
    // A shown panel that is deleted gets no hide event; without this the engine would keep
    // computing the input's histogram.
    if (m_histogramSubscribed)
        subscribeHistogram(false);
    disconnectChildren();
}

// Prepares what does not depend on the input: entries, ranges, colours and the slider helpers. It
// must run before connectEditors, because adding entries or setting a range can change an editor's
// value.
void VideoInputPropertiesWidget::configureEditors()
{
    // Both settings use the values 0, 1 and 2. The segments start without text; retranslateEditors
    // finds them by this data, so each value may occur only once in a control.
    for (int value = 0; value <= 2; ++value) {
        m_form.hdmiColourFormatEdit->addItem(QString(), QVariant::fromValue(HdmiColourFormat(value)));
        m_form.hdmiQuantisationRangeEdit->addItem(QString(), QVariant::fromValue(HdmiQuantisationRange(value)));
    }
    // This is the order on screen, not a numeric one. Texts and model values find their segment by
    // data, so the order can change without touching other code. The last one, 0, is the entry
    // named "Custom".
    for (int target : {3, 4, 2, 6, 0})
        m_form.spectrelTargetsEdit->addItem(QString(), QVariant::fromValue(Spectrel::RgbTargets(target)));

    // There may be no such action; the button then keeps the text from the form.
    if (QAction *spectrel = SpectrelTool::spectrelAction())
        m_form.spectrelButton->setDefaultAction(spectrel);
    m_form.spectrelButton->setAutoRaise(true);

    // Copies the palette of one of the sliders and replaces the highlight in all three groups. A
    // group left out would keep its old colour, so a disabled slider, for instance, would stand
    // out from the rest.
    const auto palette = [this](const QColor &colour) {
        QPalette made = m_form.procAmp[4].slider->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            made.setColor(group, QPalette::Highlight, colour);
        return made;
    };
    const QPalette neutral = palette(QColor(0xe0, 0xe0, 0xe0));
    const QPalette green = palette(QColor(0x00, 0xc0, 0x00));
    const QPalette red = palette(Qt::red);
    const QPalette blue = palette(Qt::blue);

    for (int row = 0; row < Ui::VideoInputPropertiesWidget::ProcAmpRows; ++row) {
        const VideoInputProcAmpRowSetup &setup = videoInputProcAmpRows[row];
        auto &made = m_form.procAmp[size_t(row)];
        // A letter other than r, g or b gives the neutral colour.
        made.slider->setPalette(setup.palette == 'r'       ? red
                                    : setup.palette == 'g' ? green
                                    : setup.palette == 'b' ? blue
                                                           : neutral);
        made.slider->setDefaultValue(setup.snap);
        made.spinBox->setSuffix(QString::fromUtf8(setup.suffix));
        // A typed value is one edit when typing ends, not one per keystroke.
        made.spinBox->setKeyboardTracking(false);
        // The panel owns the helper. The range is set on the helper and not on the slider or the
        // spin box, and connectEditors listens to the helper as well, so slider and spin box are
        // handled as one editor.
        auto *helper = new SliderSpinBoxHelper(made.slider, made.spinBox, this);
        helper->setRange(qMakePair(setup.minimum, setup.maximum));
        helper->setPageStep(setup.pageStep);
        // Stored under the row number, the same index the update methods compute from the
        // property.
        m_procAmpHelpers[size_t(row)] = helper;
    }

    // The data is unsigned because updateSettingValue looks it up with an unsigned value. The
    // names are technical terms and stay untranslated.
    m_form.dviColourFormatEdit->addItem(QStringLiteral("RGB"), 0u);
    m_form.dviColourFormatEdit->addItem(QStringLiteral("YPbPr601"), 1u);
    m_form.dviColourFormatEdit->addItem(QStringLiteral("YPbPr709"), 2u);

    m_form.hdrPqMaxCllOverrideEdit->setRange(1, 10000);
    m_form.hdrPqMaxCllOverrideEdit->setSuffix(QStringLiteral("Nits"));
    m_form.hdrPqMaxCllOverrideEdit->setKeyboardTracking(false);

    // The slider counts hundredths of a power of ten. Its ends, -100 and 100, stand for gains of
    // 0.1 and 10, which are the spin box's limits, and its default 0 stands for a gain of 1.
    m_form.hdrPqGainSlider->setRange(-100, 100);
    m_form.hdrPqGainSlider->setDefaultValue(0);
    m_form.hdrPqGainSlider->setPalette(neutral);
    m_form.hdrPqGainSpinBox->setRange(0.1, 10.0);
    m_form.hdrPqGainSpinBox->setDecimals(2);
    m_form.hdrPqGainSpinBox->setKeyboardTracking(false);
}

// Needs a bound model and a configuration. It belongs to construction and runs once; a second run
// would append the HDR formats again.
void VideoInputPropertiesWidget::configureForInput(const std::shared_ptr<PlatformConfiguration> &configuration)
{
    // The model may offer no reset action, and a null action must not be added.
    if (QAction *reset = propertyAction(VideoInputPropertyModel::ResetAction))
        addAction(reset);
    const VideoInputKey key = inputKey();
    // Chooses the picture updateThumbnail shows while there is no image. For any other kind of
    // input it stays empty, and so does the label.
    switch (key.kind) {
    case VideoInputKey::Sdi:
        m_connectorPixmap = QPixmap(hiDpiFilePath(QStringLiteral(":/images/tiles/sdi_connector_grey.png")));
        break;
    case VideoInputKey::Hdmi:
        m_connectorPixmap = QPixmap(hiDpiFilePath(QStringLiteral(":/images/tiles/hdmi_connector_grey.png")));
        break;
    case VideoInputKey::Dvi:
        m_connectorPixmap = QPixmap(hiDpiFilePath(QStringLiteral(":/images/tiles/dvi_connector_grey.png")));
        break;
    default:
        m_connectorPixmap = QPixmap();
        break;
    }

    const auto &definition = configuration->definition();
    // Without the HDR feature the format control gets no segments, and the loop in
    // retranslateEditors then has nothing to name.
    if (definition && (definition->features & PlatformFeature::Hdr) != 0) {
        std::vector<int> formats;
        // Only HDMI gets the choice to follow the input, placed before the three fixed formats.
        // HDMI therefore has four segments and the other inputs three.
        if (key.kind == VideoInputKey::Hdmi)
            formats.push_back(int(HdrFormat::FromInput));
        for (HdrFormat format : {HdrFormat::Sdr, HdrFormat::Pq, HdrFormat::Hlg})
            formats.push_back(int(format));
        const QSignalBlocker blocker(m_form.hdrFormatEdit);
        for (int format : formats)
            m_form.hdrFormatEdit->addItem(transferFunctionName(HdrFormat(format)), format);
        // No format is shown as chosen until the model supplies one.
        m_form.hdrFormatEdit->setCurrentIndex(-1);
    }
    // At most one of the two sections is shown; for SDI both are hidden.
    m_form.hdmiContainer->setVisible(key.kind == VideoInputKey::Hdmi);
    m_form.dviContainer->setVisible(key.kind == VideoInputKey::Dvi);
}

// Routes each user change to editModelValue with the property it belongs to. The two histogram
// lists are the exception: they act on the histogram widget directly, and no model property holds
// their choice.
void VideoInputPropertiesWidget::connectEditors()
{
    for (int row = 0; row < Ui::VideoInputPropertiesWidget::ProcAmpRows; ++row) {
        // Copied into the lambda, which lives on after the loop variable is gone.
        const int property = videoInputProcAmpRows[row].property;
        connect(m_procAmpHelpers[size_t(row)], &AbstractSliderSpinBoxHelper::valueChanged, this,
                [this, property](int value) { editModelValue(property, value); });
    }
    // A negative index means that no segment is selected. There is no data to send then, so the
    // model is left unchanged.
    const auto segmented = [this](SegmentedControl *control, int property) {
        connect(control, &SegmentedControl::currentIndexChanged, this, [this, control, property](int index) {
            if (index >= 0)
                editModelValue(property, control->itemData(index));
        });
    };
    segmented(m_form.hdmiColourFormatEdit, VideoInputPropertyModel::HdmiColourFormatSetting);
    segmented(m_form.hdmiQuantisationRangeEdit, VideoInputPropertyModel::HdmiRangeSetting);
    segmented(m_form.spectrelTargetsEdit, VideoInputPropertyModel::TargetsType);
    segmented(m_form.hdrFormatEdit, VideoInputPropertyModel::HdrFormatSetting);
    // In Qt 5 this signal also exists with a text argument, so the overload has to be named. The
    // data is passed on as unsigned, the type the entries were given.
    connect(m_form.dviColourFormatEdit, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (index >= 0)
            editModelValue(VideoInputPropertyModel::DviColourSpace,
                           m_form.dviColourFormatEdit->itemData(index).toUInt());
    });
    // The signal's argument is a state number, so the box itself is asked for a plain true or
    // false.
    const auto checkBox = [this](QCheckBox *box, int property) {
        connect(box, &QCheckBox::stateChanged, this,
                [this, box, property](int) { editModelValue(property, box->isChecked()); });
    };
    checkBox(m_form.inputOverridesTargetsEdit, VideoInputPropertyModel::InfoFramesOverride);
    checkBox(m_form.hdrPqMaxCllOverrideEnabledEdit, VideoInputPropertyModel::MaxCllOverrideEnabled);
    checkBox(m_form.hdrPqAutoBrightenEdit, VideoInputPropertyModel::PqAutoBrighten);
    connect(m_form.hdrPqMaxCllOverrideEdit, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int value) { editModelValue(VideoInputPropertyModel::MaxCllOverride, value); });
    // Sends the exact gain first and then shows it in the spin box with signals blocked. Position
    // 50 gives 3.1623, which the spin box rounds to 3.16; without the block that rounded value
    // would follow as a second edit and replace the exact one.
    connect(m_form.hdrPqGainSlider, &QSlider::valueChanged, this, [this](int position) {
        const double gain = pqGainFromSliderPosition(position);
        editModelValue(VideoInputPropertyModel::PqGain, gain);
        setPqGainSpinBoxValue(gain);
    });
    // The same in the other direction. A typed 3.16 puts the slider at 49, which by itself stands
    // for about 3.09, so an unblocked slider would overwrite what was typed.
    connect(m_form.hdrPqGainSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double gain) {
        editModelValue(VideoInputPropertyModel::PqGain, gain);
        setPqGainSliderValue(gain);
    });

    HistogramWidget *histogram = m_form.histogramWidget;
    connect(
        m_form.histogramViewEdit, qOverload<int>(&QComboBox::currentIndexChanged), this,
        [this, histogram](int index) { histogram->setViewMode(m_form.histogramViewEdit->itemData(index).toInt()); });
    connect(m_form.histogramScaleEdit, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this, histogram](int index) { histogram->setScale(m_form.histogramScaleEdit->itemData(index).toInt()); });
}

// Lists the editors in their tab order and links each to the next. Rows that are hidden for this
// input can stay in the list, since hidden widgets do not take the focus.
void VideoInputPropertiesWidget::setTabOrder()
{
    std::vector<QWidget *> order = {
        m_form.hdrStatusButton,           m_form.hdmiColourFormatEdit, m_form.hdmiQuantisationRangeEdit,
        m_form.dviColourFormatEdit,       m_form.spectrelTargetsEdit,  m_form.spectrelButton,
        m_form.inputOverridesTargetsEdit, m_form.hdrFormatEdit,        m_form.hdrPqMaxCllOverrideEnabledEdit,
        m_form.hdrPqMaxCllOverrideEdit,   m_form.hdrPqGainSlider,      m_form.hdrPqGainSpinBox,
        m_form.hdrPqAutoBrightenEdit};
    for (const auto &row : m_form.procAmp) {
        order.push_back(row.slider);
        order.push_back(row.spinBox);
    }
    order.push_back(m_form.histogramViewEdit);
    order.push_back(m_form.histogramScaleEdit);
    // Each call puts the second widget after the first, so the pairs must be linked from front to
    // back. The qualification is needed because this class's own setTabOrder hides the static one
    // of QWidget.
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void VideoInputPropertiesWidget::retranslate()
{
    StackingPropertiesWidgetContainer::retranslate();
    retranslateEditors();
    m_form.hdrStatusButton->setToolTip(tr("Show details"));
    // Set by index, so this relies on the constructor adding the linear scale first and the
    // logarithmic one second.
    m_form.histogramScaleEdit->setItemText(0, tr("Linear"));
    m_form.histogramScaleEdit->setItemText(1, tr("Logarithmic"));
}

// Finds the segments by their data and not by position, so they can be reordered freely and a
// missing one is passed over.
void VideoInputPropertiesWidget::retranslateEditors()
{
    const auto hdmiFormat = [](int value) { return QVariant::fromValue(HdmiColourFormat(value)); };
    SegmentedControl *format = m_form.hdmiColourFormatEdit;
    videoInputSetSegmentText(format, hdmiFormat(0), tr("From Input", "HDMI Colour Format"));
    videoInputSetSegmentText(format, hdmiFormat(1), tr("RGB", "HDMI Colour Format"));
    videoInputSetSegmentText(format, hdmiFormat(2), tr("YCbCr", "HDMI Colour Format"));
    const auto hdmiRange = [](int value) { return QVariant::fromValue(HdmiQuantisationRange(value)); };
    SegmentedControl *range = m_form.hdmiQuantisationRangeEdit;
    videoInputSetSegmentText(range, hdmiRange(0), tr("From Input", "HDMI Quantisation Range"));
    videoInputSetSegmentText(range, hdmiRange(1), tr("Full", "HDMI Quantisation Range"));
    videoInputSetSegmentText(range, hdmiRange(2), tr("Limited", "HDMI Quantisation Range"));
    for (int target : {3, 4, 2, 6}) {
        const auto value = Spectrel::RgbTargets(target);
        videoInputSetSegmentText(m_form.spectrelTargetsEdit, QVariant::fromValue(value), colourSpaceTargetName(value));
    }
    // Target 0 stands apart from the loop above because its text comes from the panel's own
    // translations and not from colourSpaceTargetName.
    videoInputSetSegmentText(m_form.spectrelTargetsEdit, QVariant::fromValue(Spectrel::RgbTargets(0)),
                             tr("Custom", "Video Input Colour Space"));
    // How many formats there are depends on the input and the platform, so this goes over whatever
    // entries exist and derives each name from the stored number. With no entries it does nothing.
    for (int index = 0; index < m_form.hdrFormatEdit->count(); ++index)
        m_form.hdrFormatEdit->setItemText(
            index, transferFunctionName(HdrFormat(m_form.hdrFormatEdit->itemData(index).toInt())));
}

// Reads the values first and the flags after them. A property handled by one of the update methods
// must be listed here too, or a refresh passes it by.
void VideoInputPropertiesWidget::refreshProperties()
{
    if (!model())
        return;
    for (int property : {4, 8, 10, 11, 13, 14, 15, 12, 18})
        refreshPropertyValue(property);
    // An inclusive run of ids; it contains the ten slider rows, 32 to 41.
    for (int property = 21; property <= 45; ++property)
        refreshPropertyValue(property);
    for (int property : {47, 48, 49, 50, 51, 46, 54})
        refreshPropertyValue(property);
    for (int property : {8, 13, 14, 12, 19, 20, 18})
        refreshPropertyFlags(property);
    for (int property = videoInputFirstProcAmp; property <= videoInputLastProcAmp; ++property)
        refreshPropertyFlags(property);
    for (int property : {45, 50, 51, 46})
        refreshPropertyFlags(property);
}

// Gives the caption columns of all seven grids the same width, so that the separate sections look
// like one form. The first loop finds the widest caption column, the second sets that width as the
// minimum everywhere. Because the captions' texts count, it must run after they have been set.
void VideoInputPropertiesWidget::alignLabelColumns()
{
    QGridLayout *grids[] = {m_form.statusLayout,      m_form.hdmiLayout,    m_form.dviLayout,      m_form.hdrLayout,
                            m_form.colourSpaceLayout, m_form.procAmpLayout, m_form.histogramLayout};
    // Forces the pending layout to happen now; otherwise the cell sizes read below would be out of
    // date.
    m_form.topLayout->update();
    m_form.topLayout->activate();
    int widest = 0;
    for (QGridLayout *grid : grids) {
        grid->update();
        grid->activate();
        // The histogram grid is measured in row 1, since its row 0 is empty.
        const int row = grid == m_form.histogramLayout ? 1 : 0;
        widest = std::max(widest, grid->cellRect(row, 0).width());
        // Before the first layout the cell reports no width; the column's widest item stands in.
        for (int r = 0; r < grid->rowCount(); ++r) {
            QLayoutItem *item = grid->itemAtPosition(r, 0);
            int rowSpan = 0, columnSpan = 0, itemRow = 0, itemColumn = 0;
            if (!item)
                continue;
            grid->getItemPosition(grid->indexOf(item), &itemRow, &itemColumn, &rowSpan, &columnSpan);
            // Separators span several columns and say nothing about the caption column. Hidden
            // captions are left out as well, but isHidden looks at the widget itself, so a caption
            // inside a hidden section still counts.
            if (columnSpan == 1 && !(item->widget() && item->widget()->isHidden()))
                widest = std::max(widest, item->sizeHint().width());
        }
    }
    // Every grid gets the new minimum before any of them is laid out again, and the activation
    // afterwards puts the width into effect before the method returns.
    for (QGridLayout *grid : grids) {
        grid->setColumnMinimumWidth(0, widest);
        grid->invalidate();
    }
    m_form.topLayout->activate();
    for (QGridLayout *grid : grids)
        grid->activate();
}

// The position is 100 times the decimal logarithm, cut towards zero: a gain of 10 gives 100, 1
// gives 0, 2 gives 30 (from 30.1) and 0.5 gives -30.
int VideoInputPropertiesWidget::pqGainSliderPosition(double gain)
{
    // The negated comparison also catches NaN, which is not greater than 0. Such gains, along with
    // zero, negative and infinite ones, go to the slider's lower end, because their logarithm has
    // no usable value.
    if (!(gain > 0) || !std::isfinite(gain))
        return -100;
    return int(std::trunc(std::log10(gain) * 100.0));
}

// The inverse of pqGainSliderPosition: -100 gives 0.1, 0 gives 1 and 100 gives 10. Dividing by
// 100.0 and not by 100 matters, since whole-number division would leave only the three powers of
// ten.
double VideoInputPropertiesWidget::pqGainFromSliderPosition(int position)
{
    return std::pow(10.0, position / 100.0);
}

// Each known code is a single bit, but the whole number is compared. A combination such as 3 is
// therefore "Unknown" and not SD or HD.
QString VideoInputPropertiesWidget::sdiStandardText(uint code)
{
    switch (code) {
    case 1:
        return QStringLiteral("SD");
    case 2:
        return QStringLiteral("HD");
    case 4:
        return tr("3G Level A");
    case 8:
        return tr("3G Level B Dual Link");
    case 16:
        return tr("3G Level B Dual Stream");
    case 32:
        return QStringLiteral("6G");
    case 64:
        return QStringLiteral("12G");
    default:
        return tr("Unknown");
    }
}

// Needs both halves and gives an empty text while either is missing, so no half-finished
// description appears. For example, sampling 1 with range 2 gives "4:2:2 Limited Range".
QString VideoInputPropertiesWidget::samplingText(const QVariant &sampling, const QVariant &range)
{
    if (!sampling.isValid() || !range.isValid())
        return QString();
    QString word;
    switch (sampling.toUInt()) {
    case 0:
        word = QStringLiteral("RGB");
        break;
    case 1:
        word = QStringLiteral("4:2:2");
        break;
    case 2:
        word = QStringLiteral("4:4:4");
        break;
    case 3:
        word = QStringLiteral("4:2:0");
        break;
    default:
        word = tr("Unknown");
        break;
    }
    QString rangeWord;
    // Only the low byte decides: a range of 0x102 counts as 2 and so as limited. A low byte above
    // 3 adds no range word.
    switch (range.toUInt() & 0xff) {
    case 1:
    case 3:
        rangeWord = tr("Full Range");
        break;
    case 0:
    case 2:
        rangeWord = tr("Limited Range");
        break;
    default:
        break;
    }
    return word + QLatin1Char(' ') + rangeWord;
}

// Replaces the subscriber for all panels; an empty one returns them to the engine. It is best set
// while no panel is shown, because a panel that subscribed through the old one would send its
// later "off" to the new one.
void VideoInputPropertiesWidget::setHistogramSubscriber(HistogramSubscriber subscriber)
{
    videoInputPanelSubscriber() = std::move(subscriber);
}

// Brings one value to its display. Invalid values are handled case by case: most of the plain
// status lines become blank, while the metadata lines show "Unspecified". Ids from BlackLevel to
// PqAutoBrighten belong to editors and are passed on to updateSettingValue.
void VideoInputPropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    StackingPropertiesWidgetContainer::updatePropertyValue(property, value);
    const auto show = [](QLabel *label, const QString &text) { setLabelText(label, text); };
    switch (property) {
    case VideoInputPropertyModel::VariantFlag:
        m_form.statusContainer->setVisible(!value.toBool());
        m_form.histogramContainer->setVisible(!value.toBool());
        break;
    case VideoInputPropertyModel::Resolution:
        // The resolution only decides whether anything is shown; the text itself comes from
        // another property, FormatText.
        show(m_form.resolutionDisplay,
             value.isValid() ? modelValue(VideoInputPropertyModel::FormatText).toString() : QString());
        break;
    case VideoInputPropertyModel::InputFrameRate:
        // Two decimals keep neighbouring rates apart: 59.9401 is shown as 59.94Hz and 60 as
        // 60.00Hz.
        show(m_form.frameRateDisplay,
             value.isValid() ? QStringLiteral("%1Hz").arg(value.toDouble(), 0, 'f', 2) : QString());
        break;
    case VideoInputPropertyModel::FrameRateOutOfRange:
        show(m_form.frameRateOutOfRangeLabel, value.toBool() ? tr("(Out of range)") : QString());
        break;
    case VideoInputPropertyModel::SdiStandard:
        show(m_form.sdiStandardDisplay, value.isValid() ? sdiStandardText(value.toUInt()) : QString());
        break;
    // The sampling line combines two properties that arrive separately. Whichever changes, the
    // other is fetched from the model, so the line is complete no matter which comes first.
    case VideoInputPropertyModel::HdmiSampling:
        updateSamplingDisplay(value, modelValue(VideoInputPropertyModel::HdmiRange));
        break;
    case VideoInputPropertyModel::HdmiRange:
        updateSamplingDisplay(modelValue(VideoInputPropertyModel::HdmiSampling), value);
        break;
    case VideoInputPropertyModel::HdmiBitDepth:
        // Two special cases come before the number: no value clears the line, and 255 means an
        // unknown depth. A value of 10 gives "10 bits per channel".
        if (!value.isValid())
            show(m_form.colourDepthDisplay, QString());
        else if (value.toUInt() == 255)
            show(m_form.colourDepthDisplay, tr("Unknown"));
        else
            show(m_form.colourDepthDisplay, tr("%1 bits per channel").arg(value.toUInt()));
        break;
    case VideoInputPropertyModel::StatusText:
        show(m_form.statusDisplay, value.toString());
        break;
    case VideoInputPropertyModel::HdrStatusText:
        // Unlike the other status lines, a missing value has a text of its own here and does not
        // leave the line blank.
        show(m_form.hdrStatusDisplay, value.isValid() ? value.toString() : tr("No signal"));
        break;
    case VideoInputPropertyModel::MetadataTransfer:
        show(m_form.hdrStatusFormatDisplay,
             videoInputMetadataText(value, [&] { return transferFunctionName(HdrFormat(value.toInt())); }));
        break;
    case VideoInputPropertyModel::MetadataColourSpace:
        show(m_form.hdrStatusColourSpaceDisplay,
             videoInputMetadataText(value, [&] { return colourSpaceName(StandardColourSpace(value.toInt())); }));
        break;
    case VideoInputPropertyModel::MinMasteringLuminance:
        // Four decimals, because the darkest level is a small fraction: 0.005 appears as "0.0050
        // Nits", where the whole-number format of the next three properties would show 0.
        show(m_form.hdrStatusMinMasteringLuminanceDisplay,
             videoInputMetadataText(value, [&] { return QString::asprintf("%.4f Nits", value.toDouble()); }));
        break;
    case VideoInputPropertyModel::MaxMasteringLuminance:
    case VideoInputPropertyModel::MaxContentLightLevel:
    case VideoInputPropertyModel::MaxFrameAverageLightLevel: {
        QLabel *target = property == VideoInputPropertyModel::MaxMasteringLuminance
            ? m_form.hdrStatusMaxMasteringLuminanceDisplay
            : property == VideoInputPropertyModel::MaxContentLightLevel ? m_form.hdrStatusMaxLevelDisplay
                                                                        : m_form.hdrStatusFrameAverageLevelDisplay;
        show(target,
             videoInputMetadataText(value, [&] { return QString::number(value.toInt()) + QStringLiteral(" Nits"); }));
        break;
    }
    case VideoInputPropertyModel::RedPrimary:
    case VideoInputPropertyModel::GreenPrimary:
    case VideoInputPropertyModel::BluePrimary:
    case VideoInputPropertyModel::WhitePoint: {
        // The array is indexed by the distance from RedPrimary, so the model must number the four
        // properties consecutively in the order red, green, blue, white.
        QLabel *targets[] = {m_form.hdrStatusRedTargetDisplay, m_form.hdrStatusGreenTargetDisplay,
                             m_form.hdrStatusBlueTargetDisplay, m_form.hdrStatusWhiteTargetDisplay};
        show(targets[property - VideoInputPropertyModel::RedPrimary], videoInputMetadataText(value, [&] {
                 const QPointF point = value.toPointF();
                 return QString::asprintf("%.4f, %.4f", point.x(), point.y());
             }));
        break;
    }
    case VideoInputPropertyModel::Thumbnail:
        updateThumbnail(value);
        break;
    case VideoInputPropertyModel::Histogram:
        // An invalid value passes an empty pointer. A valid one shares the histogram data with the
        // model and copies only the pointer.
        m_form.histogramWidget->setHistogram(value.isValid() ? value.value<std::shared_ptr<const HistogramData>>()
                                                             : std::shared_ptr<const HistogramData>());
        break;
    default:
        if (property >= VideoInputPropertyModel::BlackLevel && property <= VideoInputPropertyModel::PqAutoBrighten)
            updateSettingValue(property, value);
        break;
    }
}

void VideoInputPropertiesWidget::updateSamplingDisplay(const QVariant &sampling, const QVariant &range)
{
    setLabelText(m_form.samplingDisplay, samplingText(sampling, range));
}

// Shows the input's picture, or the connector image chosen in configureForInput while there is
// none.
void VideoInputPropertiesWidget::updateThumbnail(const QVariant &value)
{
    // An invalid value also converts to a null image, so a missing thumbnail and an empty one both
    // end at the connector image.
    const QImage image = value.value<QImage>();
    if (image.isNull()) {
        m_form.thumbnailDisplay->setPixmap(m_connectorPixmap);
        return;
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    const QSize size = m_form.thumbnailDisplay->size();
    // Scaled only when the sizes differ. The picture keeps its proportions inside the label, so at
    // normal scale a 1024 x 768 image becomes 72 x 54 in the 96 x 54 label and is centred. The
    // fast mode gives up smoothness for speed.
    if (pixmap.size() != size)
        pixmap = pixmap.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation);
    m_form.thumbnailDisplay->setPixmap(pixmap);
}

void VideoInputPropertiesWidget::updateSettingValue(int property, const QVariant &value)
{
    // The range check keeps the index inside the helper array: property 32 becomes row 0 and
    // property 41 row 9.
    if (property >= videoInputFirstProcAmp && property <= videoInputLastProcAmp) {
        setSliderHelperValue(m_procAmpHelpers[size_t(property - videoInputFirstProcAmp)], value);
        return;
    }
    switch (property) {
    case VideoInputPropertyModel::HdmiColourFormatSetting:
        videoInputSelectData(m_form.hdmiColourFormatEdit, value);
        break;
    case VideoInputPropertyModel::HdmiRangeSetting:
        videoInputSelectData(m_form.hdmiQuantisationRangeEdit, value);
        break;
    case VideoInputPropertyModel::TargetsType:
        videoInputSelectData(m_form.spectrelTargetsEdit, value);
        break;
    case VideoInputPropertyModel::HdrFormatSetting:
        // The HDR segments store plain integers, so the value is turned into one before the
        // search. An invalid value stays invalid and does not become 0, which could match a real
        // format.
        videoInputSelectData(m_form.hdrFormatEdit, value.isValid() ? QVariant(value.toInt()) : QVariant());
        break;
    case VideoInputPropertyModel::DviColourSpace: {
        const QSignalBlocker blocker(m_form.dviColourFormatEdit);
        // Converting an invalid value would give 0 and select RGB, so a missing value is shown as
        // no selection instead.
        m_form.dviColourFormatEdit->setCurrentIndex(
            value.isValid() ? m_form.dviColourFormatEdit->findData(value.toUInt()) : -1);
        break;
    }
    case VideoInputPropertyModel::InfoFramesOverride:
        setCheckBoxValue(m_form.inputOverridesTargetsEdit, value);
        break;
    case VideoInputPropertyModel::MaxCllOverrideEnabled:
        setCheckBoxValue(m_form.hdrPqMaxCllOverrideEnabledEdit, value);
        break;
    case VideoInputPropertyModel::PqAutoBrighten:
        setCheckBoxValue(m_form.hdrPqAutoBrightenEdit, value);
        break;
    case VideoInputPropertyModel::MaxCllOverride:
        setSpinBoxValue(m_form.hdrPqMaxCllOverrideEdit, value.isValid() ? QVariant(value.toInt()) : QVariant());
        break;
    case VideoInputPropertyModel::PqGain:
        // A valid gain is written to the slider and the spin box separately, since each setter
        // blocks its own signals and neither moves the other. For an invalid gain only the spin
        // box is updated, and the slider stays where it is.
        if (value.isValid()) {
            setPqGainSliderValue(value.toDouble());
            setPqGainSpinBoxValue(value.toDouble());
        } else {
            setSpinBoxValue(m_form.hdrPqGainSpinBox, QVariant());
        }
        break;
    default:
        break;
    }
}

// Gains beyond the slider's range stop at its ends: 20 maps to position 130 and is shown at 100.
void VideoInputPropertiesWidget::setPqGainSliderValue(double gain)
{
    const QSignalBlocker blocker(m_form.hdrPqGainSlider);
    m_form.hdrPqGainSlider->setValue(pqGainSliderPosition(gain));
}

// The spin box limits and rounds only what it displays. With its signals blocked, nothing of that
// reaches the model.
void VideoInputPropertiesWidget::setPqGainSpinBoxValue(double gain)
{
    const QSignalBlocker blocker(m_form.hdrPqGainSpinBox);
    m_form.hdrPqGainSpinBox->setValue(gain);
}

// Applies a property's flags to its widgets. Besides the visible and enabled bits, some properties
// carry bits of their own, and the same bit can mean different things for different properties.
void VideoInputPropertiesWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    const bool visible = videoInputVisible(flags);
    switch (property) {
    case VideoInputPropertyModel::Resolution: {
        const uint bits = uint(flags);
        QString text;
        // When both bits are set, as in 0x3000, the range remark wins. When neither is set, the
        // empty text removes an earlier remark.
        if (bits & 0x1000)
            text = tr("(Out of range)");
        else if (bits & 0x2000)
            text = tr("(Unstable)");
        setLabelText(m_form.resolutionOutOfRangeLabel, text);
        break;
    }
    case VideoInputPropertyModel::SdiStandard:
        m_form.sdiStandardLabel->setVisible(visible);
        m_form.sdiStandardDisplay->setVisible(visible);
        break;
    case VideoInputPropertyModel::HdmiSampling:
        m_form.samplingLabel->setVisible(visible);
        m_form.samplingDisplay->setVisible(visible);
        break;
    case VideoInputPropertyModel::HdmiBitDepth:
        m_form.colourDepthLabel->setVisible(visible);
        m_form.colourDepthDisplay->setVisible(visible);
        break;
    case VideoInputPropertyModel::StatusText:
        // This property uses bit 0x4000 to choose between the two styles; its visibility is not
        // changed here.
        ZentavoStyle::applyTextStyle(m_form.statusDisplay, (uint(flags) & 0x4000) ? 4 : 2);
        break;
    case VideoInputPropertyModel::HdrStatusSection:
        m_form.hdrStatusLabel->setVisible(visible);
        m_form.hdrStatusDisplay->setVisible(visible);
        m_form.hdrContainer->setVisible(visible);
        break;
    // Also writes the visibility of the status caption and display, just as the case above does.
    // When both properties are updated, the later call decides for these two widgets.
    case VideoInputPropertyModel::HdrDetailsSection:
        m_form.hdrStatusButton->setVisible(visible);
        m_form.hdrStatusLabel->setVisible(visible);
        m_form.hdrStatusDisplay->setVisible(visible);
        // A visible section opens only if its button is checked; otherwise a flag update would
        // unfold details the user has closed.
        m_form.hdrStatusContainer->setVisible(visible && m_form.hdrStatusButton->isChecked());
        break;
    default:
        if (property >= VideoInputPropertyModel::BlackLevel && property <= VideoInputPropertyModel::PqAutoBrighten)
            updateSettingFlags(property, flags);
        break;
    }
}

// Covers the editors. Properties that have no case here, the HDMI settings among them, are left as
// they are when their flags change.
void VideoInputPropertiesWidget::updateSettingFlags(int property, AbstractPropertyModel::Flags flags)
{
    const bool visible = videoInputVisible(flags);
    const bool enabled = videoInputEnabled(flags);
    if (property >= videoInputFirstProcAmp && property <= videoInputLastProcAmp) {
        const size_t row = size_t(property - videoInputFirstProcAmp);
        // For the slider rows the bits 0x1000 and 0x2000 describe the state of the caption, not
        // the remarks they select for the resolution.
        m_form.procAmp[row].label->setControlState((uint(flags) & 0x1000) != 0, (uint(flags) & 0x2000) != 0);
        m_procAmpHelpers[row]->setEnabled(enabled);
        return;
    }
    switch (property) {
    case VideoInputPropertyModel::TargetsType:
        // The button beside the target choice is shown and hidden with it, but only the choice
        // itself is enabled or disabled.
        m_form.spectrelTargetsEdit->setVisible(visible);
        m_form.spectrelButton->setVisible(visible);
        m_form.spectrelTargetsEdit->setEnabled(enabled);
        break;
    case VideoInputPropertyModel::InfoFramesOverride:
        m_form.inputOverridesTargetsEdit->setVisible(visible);
        break;
    case VideoInputPropertyModel::PqGain:
        m_form.hdrPqGainSlider->setEnabled(enabled);
        m_form.hdrPqGainSpinBox->setEnabled(enabled);
        break;
    case VideoInputPropertyModel::PqAutoBrighten:
        m_form.hdrPqAutoBrightenEdit->setEnabled(enabled);
        break;
    default:
        break;
    }
}

// Enables or disables the editing sections as a whole. The status and histogram sections are left
// out and stay as they are. Qt keeps a child's own disabled state, so a slider switched off by its
// flags remains off when its section is enabled again.
void VideoInputPropertiesWidget::setContentEnabled(bool enabled)
{
    for (QWidget *section : {m_form.colourSpaceContainer, m_form.dviContainer, m_form.hdmiContainer,
                             m_form.hdrContainer, m_form.procAmpContainer})
        section->setEnabled(enabled);
}

// Gives back a single overlay, built over the content widget and told to watch the first and the
// last section of the form. Both can disappear while the panel is in use, because VariantFlag
// hides them.
QList<StackingOverlayWidget *> VideoInputPropertiesWidget::createOverlays()
{
    auto *overlay = new AnchoredStackingOverlay(contentWidget());
    overlay->setWatchedWidget(true, m_form.statusContainer, false);
    overlay->setWatchedWidget(false, m_form.histogramContainer, true);
    overlay->setContentsMargins(1, 0, 1, 0);
    overlay->setAnchorMargins(QMargins(0, 1, 0, 0));
    return {overlay};
}

// Reads the key of the input from the model. A value of exactly the key type is taken directly and
// a convertible one is converted; everything else, such as an invalid value, gives a
// default-constructed key.
VideoInputKey VideoInputPropertiesWidget::inputKey() const
{
    const QVariant value = modelValue(VideoInputPropertyModel::InputKey);
    if (value.userType() == qMetaTypeId<VideoInputKey>())
        return value.value<VideoInputKey>();
    if (value.canConvert<VideoInputKey>())
        return value.value<VideoInputKey>();
    return VideoInputKey();
}

// Switches the histogram on or off and records which input it was switched on for. It does not
// check the current state, so callers test m_histogramSubscribed first, which keeps the on and off
// calls paired.
void VideoInputPropertiesWidget::subscribeHistogram(bool on)
{
    // Switching off uses the remembered key. The model's key may have changed in the meantime, and
    // the current one would then leave the earlier input switched on.
    const VideoInputKey key = on ? inputKey() : m_subscribedKey;
    m_histogramSubscribed = on;
    m_subscribedKey = key;
    const HistogramSubscriber &subscriber = videoInputPanelSubscriber();
    if (subscriber)
        subscriber(key, on);
    else
        setVideoHistogramEnabled(key, on);
}

// Qt can send a further show event without a hide event of the application's own, for instance
// when a minimised window is restored, so the flag is tested to avoid a second subscription. A key
// that changes while the panel is hidden is picked up here on the next show.
void VideoInputPropertiesWidget::showEvent(QShowEvent *event)
{
    StackingPropertiesWidgetContainer::showEvent(event);
    // A key that changed while shown: its predecessor is dropped first.
    if (m_histogramSubscribed && m_subscribedKey != inputKey())
        subscribeHistogram(false);
    if (!m_histogramSubscribed)
        subscribeHistogram(true);
}

// Clears the flag through subscribeHistogram, so the destructor of a hidden panel has no
// subscription left to end.
void VideoInputPropertiesWidget::hideEvent(QHideEvent *event)
{
    StackingPropertiesWidgetContainer::hideEvent(event);
    if (m_histogramSubscribed)
        subscribeHistogram(false);
}
