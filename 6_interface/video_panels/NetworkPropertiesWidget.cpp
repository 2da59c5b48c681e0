/*
 * Builds and drives the panel for the output's network settings: video bit depth, delay and low
 * latency, genlock, frame rate multiplication, cable redundancy and network load. The constructor
 * creates the form, hides sections the platform lacks, then hands one output model to the panel
 * and its nested widgets. Model changes come in through updatePropertyValue and
 * updatePropertyFlags, and the two editors handled here write back through editModelValue. Section
 * visibility thus comes from the platform's features, from model flags and from whether a camera
 * model exists. Label columns are realigned after each retranslation, since the text decides their
 * width.
 */
#include "video_panels/NetworkPropertiesWidget.h"

#include "appengine/selection/PropertyId.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "platform_definitions/PlatformDefinition.h"
#include "property_widgets/AnchoredStackingOverlay.h"
#include "property_widgets/NetworkLoadWidget.h"
#include "property_widgets/NetworkRedundancyWidget.h"
#include "video_panels/FrmPropertiesWidget.h"
#include "video_panels/GenlockPropertiesWidget.h"
#include "vortan_widgets/ActionCheckBox.h"
#include "vortan_widgets/VortanToolButton.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// Property numbers of the output model. Values and flags arrive under these numbers and edits are
// sent with them, so they have to match the model's own numbering.
enum NetworkPanelProperty {
    NetworkVariantProperty = 4,
    NetworkBitDepthProperty = 7,
    NetworkFrameDelayProperty = 8,
    NetworkGenlockSourceProperty = 12,
    NetworkLowLatencyProperty = 14,
    NetworkLowLatencyTextProperty = 15,
    NetworkPhaseOffsetProperty = 17,
    NetworkMultiplierProperty = 23,
    NetworkCapacityProperty = 50,
};
// Keys for the model's action() lookup. They are a separate number range from the properties
// above, so an equal number in both would not clash.
enum NetworkPanelAction { NetworkLowLatencyAction = 0, NetworkResetAction = 2 };

// Tested with a bitwise and, so either bit alone is enough: 0x4000000 for bit 26 plus 0x100000 for
// bit 20 gives 0x4100000.
constexpr quint64 NetworkGenlockFeatures = 0x4100000; // bit 20 (genlock) or bit 26 (frame rate control)
constexpr quint64 NetworkRedundancyFeature = 0x200000; // bit 21

// Each line is made as a child of its section's container, so hiding the container takes the
// separator away with it.
QFrame *networkSectionLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Right alignment keeps the text next to its editor even when alignLabelColumns makes the column
// wider than this label needs.
QLabel *networkRowLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The context string is part of the lookup key in the translation files, so it has to stay the
// same as the one used in title(). Qt returns the source text when no translation is found.
QString networkText(const char *text)
{
    return QCoreApplication::translate("NetworkPropertiesWidget", text);
}

} // namespace

// Creates the widgets section by section, top to bottom, and sets the texts last, when all the
// labels exist. Every widget gets a parent here, which owns and later deletes it.
void Ui::NetworkPropertiesWidget::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("NetworkPropertiesWidget"));
    form->resize(504, 876);
    topLayout = new QVBoxLayout(form);
    topLayout->setObjectName(QStringLiteral("topLayout"));

    videoWidgetsContainer = new QWidget(form);
    videoWidgetsContainer->setObjectName(QStringLiteral("videoWidgetsContainer"));
    videoLayout = new QGridLayout(videoWidgetsContainer);
    videoLayout->setObjectName(QStringLiteral("videoLayout"));
    videoLayout->setContentsMargins(0, 0, 0, 0);
    videoLabel = new QLabel(videoWidgetsContainer);
    videoLabel->setObjectName(QStringLiteral("videoLabel"));
    // Spans two columns, which also keeps the heading out of the measurement in alignLabelColumns.
    videoLayout->addWidget(videoLabel, 0, 0, 1, 2);
    videoLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2, 1, 2);
    bitDepthLabel = networkRowLabel(videoWidgetsContainer, "bitDepthLabel");
    videoLayout->addWidget(bitDepthLabel, 1, 0);
    bitDepthEdit = new QComboBox(videoWidgetsContainer);
    bitDepthEdit->setObjectName(QStringLiteral("bitDepthEdit"));
    videoLayout->addWidget(bitDepthEdit, 1, 1);
    videoLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2, 1, 2);
    frameDelayLabel = networkRowLabel(videoWidgetsContainer, "frameDelayLabel");
    videoLayout->addWidget(frameDelayLabel, 2, 0);
    frameDelayEdit = new QSpinBox(videoWidgetsContainer);
    frameDelayEdit->setObjectName(QStringLiteral("frameDelayEdit"));
    videoLayout->addWidget(frameDelayEdit, 2, 1);
    frameDelayUnitLabel = new QLabel(videoWidgetsContainer);
    frameDelayUnitLabel->setObjectName(QStringLiteral("frameDelayUnitLabel"));
    videoLayout->addWidget(frameDelayUnitLabel, 2, 2);
    videoLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 3);
    lowLatencyLabel = networkRowLabel(videoWidgetsContainer, "lowLatencyLabel");
    videoLayout->addWidget(lowLatencyLabel, 3, 0);
    lowLatencyEdit = new ActionCheckBox(videoWidgetsContainer);
    lowLatencyEdit->setObjectName(QStringLiteral("lowLatencyEdit"));
    lowLatencyEdit->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    videoLayout->addWidget(lowLatencyEdit, 3, 1, 1, 3);
    lowLatencyWarningLabel = new QLabel(videoWidgetsContainer);
    lowLatencyWarningLabel->setObjectName(QStringLiteral("lowLatencyWarningLabel"));
    lowLatencyWarningLabel->setWordWrap(true);
    // Spans all four columns so that the wrapped text can use the full width instead of stretching
    // the label column.
    videoLayout->addWidget(lowLatencyWarningLabel, 4, 0, 1, 4);
    topLayout->addWidget(videoWidgetsContainer);

    genlockContainer = new QWidget(form);
    genlockContainer->setObjectName(QStringLiteral("genlockContainer"));
    auto *genlockLayout = new QVBoxLayout(genlockContainer);
    genlockLayout->setContentsMargins(0, 0, 0, 0);
    genlockLayout->addWidget(networkSectionLine(genlockContainer));
    genlockLabel = new QLabel(genlockContainer);
    genlockLabel->setObjectName(QStringLiteral("genlockLabel"));
    genlockLayout->addWidget(genlockLabel);
    genlockWidget = new GenlockPropertiesWidget(genlockContainer);
    genlockWidget->setObjectName(QStringLiteral("genlockWidget"));
    genlockLayout->addWidget(genlockWidget);
    topLayout->addWidget(genlockContainer);

    frameRateMultiplicationContainer = new QWidget(form);
    frameRateMultiplicationContainer->setObjectName(QStringLiteral("frameRateMultiplicationContainer"));
    auto *frmLayout = new QVBoxLayout(frameRateMultiplicationContainer);
    frmLayout->setContentsMargins(0, 0, 0, 0);
    frmLayout->addWidget(networkSectionLine(frameRateMultiplicationContainer));
    frameRateMultiplicationLabel = new QLabel(frameRateMultiplicationContainer);
    frameRateMultiplicationLabel->setObjectName(QStringLiteral("frameRateMultiplicationLabel"));
    frmLayout->addWidget(frameRateMultiplicationLabel);
    frameRateMultiplicationWidget = new FrmPropertiesWidget(frameRateMultiplicationContainer);
    frameRateMultiplicationWidget->setObjectName(QStringLiteral("frameRateMultiplicationWidget"));
    frmLayout->addWidget(frameRateMultiplicationWidget);
    topLayout->addWidget(frameRateMultiplicationContainer);

    cableRedundancyContainer = new QWidget(form);
    cableRedundancyContainer->setObjectName(QStringLiteral("cableRedundancyContainer"));
    auto *redundancyLayout = new QGridLayout(cableRedundancyContainer);
    redundancyLayout->setContentsMargins(0, 0, 0, 0);
    redundancyLayout->addWidget(networkSectionLine(cableRedundancyContainer), 0, 0);
    // Made without a parent; addLayout below gives it one. Its widgets already belong to the
    // container, so they don't depend on that step.
    cableRedundancyHeaderLayout = new QHBoxLayout;
    cableRedundancyHeaderLayout->setObjectName(QStringLiteral("cableRedundancyHeaderLayout"));
    cableRedundancyLabel = new QLabel(cableRedundancyContainer);
    cableRedundancyLabel->setObjectName(QStringLiteral("cableRedundancyLabel"));
    cableRedundancyHeaderLayout->addWidget(cableRedundancyLabel);
    applyCableRedundancyEditButton = new VortanToolButton(cableRedundancyContainer);
    applyCableRedundancyEditButton->setObjectName(QStringLiteral("applyCableRedundancyEditButton"));
    cableRedundancyHeaderLayout->addWidget(applyCableRedundancyEditButton);
    cancelCableRedundancyEditButton = new VortanToolButton(cableRedundancyContainer);
    cancelCableRedundancyEditButton->setObjectName(QStringLiteral("cancelCableRedundancyEditButton"));
    cableRedundancyHeaderLayout->addWidget(cancelCableRedundancyEditButton);
    cableRedundancyHeaderLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    redundancyLayout->addLayout(cableRedundancyHeaderLayout, 1, 0);
    networkRedundancyWidget = new NetworkRedundancyWidget(cableRedundancyContainer);
    networkRedundancyWidget->setObjectName(QStringLiteral("networkRedundancyWidget"));
    redundancyLayout->addWidget(networkRedundancyWidget, 2, 0);
    topLayout->addWidget(cableRedundancyContainer);

    networkContainer = new QWidget(form);
    networkContainer->setObjectName(QStringLiteral("networkContainer"));
    auto *networkLayout = new QVBoxLayout(networkContainer);
    networkLayout->setContentsMargins(0, 0, 0, 0);
    networkLayout->addWidget(networkSectionLine(networkContainer));
    networkLabel = new QLabel(networkContainer);
    networkLabel->setObjectName(QStringLiteral("networkLabel"));
    networkLayout->addWidget(networkLabel);
    networkLoadWidget = new NetworkLoadWidget(networkContainer);
    networkLoadWidget->setObjectName(QStringLiteral("networkLoadWidget"));
    networkLayout->addWidget(networkLoadWidget);
    topLayout->addWidget(networkContainer);

    capacityWarningLabel = new QLabel(form);
    capacityWarningLabel->setObjectName(QStringLiteral("capacityWarningLabel"));
    capacityWarningLabel->setWordWrap(true);
    topLayout->addWidget(capacityWarningLabel);
    // Takes up the spare height, so the sections stay packed at the top when the panel is taller
    // than its content.
    topLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    retranslateUi(form);
}

// Leaves out the low latency warning, whose text comes from the model through updatePropertyValue.
void Ui::NetworkPropertiesWidget::retranslateUi(QWidget *)
{
    videoLabel->setText(networkText("Video"));
    bitDepthLabel->setText(networkText("Network Bit Depth"));
    frameDelayLabel->setText(networkText("Additional Video Delay"));
    frameDelayUnitLabel->setText(networkText("frames"));
    lowLatencyLabel->setText(networkText("Low Latency"));
    genlockLabel->setText(networkText("Genlock"));
    frameRateMultiplicationLabel->setText(networkText("Frame Rate Multiplication"));
    cableRedundancyLabel->setText(networkText("Cable Redundancy"));
    applyCableRedundancyEditButton->setText(QStringLiteral("..."));
    cancelCableRedundancyEditButton->setText(QStringLiteral("..."));
    networkLabel->setText(networkText("Network"));
    capacityWarningLabel->setText(
        networkText("Some output ports have exceeded capacity. Suggested resolutions are:\n  Decrease the bit depth\n  "
                    "Decrease the frame rate\n  Decrease the number of panels on the output\n  Do not assign group "
                    "rotation to Live Control"));
}

// A null configuration is accepted: the model is then null, the feature set is empty and the delay
// range falls back to 0 to 1. The order matters: the form's widgets first, then platform data and
// list entries, then the model, and the edit connections last, so that filling the editors here
// writes nothing to the model.
NetworkPropertiesWidget::NetworkPropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration,
                                                 QWidget *parent)
    : StackingPropertiesWidgetContainer(parent)
{
    setObjectName(QStringLiteral("NetworkPropertiesWidget"));
    // Read once and kept. With a camera model present, updatePropertyFlags keeps the phase offset
    // and the frame rate multiplication hidden here, whatever their flags say.
    m_hasCameraPanel = configuration && configuration->hasPropertyModel(PropertyIds::Camera);
    setContentWidget(new UiPayload<Ui::NetworkPropertiesWidget>(this));
    setStackingToggleEnabled(false);

    for (QLabel *section : {videoLabel, genlockLabel, frameRateMultiplicationLabel, cableRedundancyLabel, networkLabel})
        section->setProperty("label_style", 1);
    capacityWarningLabel->setProperty("label_style", 4);

    const std::shared_ptr<const PlatformDefinition> definition =
        configuration ? configuration->definition() : std::shared_ptr<const PlatformDefinition>();
    // Without a definition no feature bit is set, so both optional sections stay hidden. For
    // example, features of 0x4000000 show genlock, as the mask shares bit 26, but hide cable
    // redundancy, which needs bit 21. The containers' visibility is not changed again later in
    // this code.
    const quint64 features = definition ? definition->features : 0;
    cableRedundancyContainer->setVisible(features & NetworkRedundancyFeature);
    genlockContainer->setVisible(features & NetworkGenlockFeatures);

    genlockWidget->setPlatformConfiguration(configuration);
    networkRedundancyWidget->setPlatformConfiguration(configuration);
    frameRateMultiplicationWidget->setPlatformDefinition(definition);
    networkLoadWidget->setPlatformDefinition(definition);

    // The depth itself is stored as item data, so index and depth stay independent: 10 sits at
    // index 1. Reading and writing both go through that data.
    for (const int depth : {8, 10, 12})
        bitDepthEdit->addItem(QIcon(), QString::number(depth), depth);
    const quint32 maximumDelay = definition ? definition->maximumFrameDelay() : 1;
    // Limits the unsigned maximum before the cast to int. A maximum of 3000000000 becomes
    // 2147483647 instead of a negative upper bound.
    frameDelayEdit->setRange(0, int(std::min<quint32>(maximumDelay, std::numeric_limits<int>::max())));
    // One write per finished edit, as for every integer box of the panels.
    frameDelayEdit->setKeyboardTracking(false);

    // The buttons only stand in for the redundancy widget's own actions: a click triggers the
    // action, and the action's text, icon and enabled state show on the button.
    applyCableRedundancyEditButton->setDefaultAction(networkRedundancyWidget->applyAction());
    cancelCableRedundancyEditButton->setDefaultAction(networkRedundancyWidget->cancelAction());
    for (VortanToolButton *button : {applyCableRedundancyEditButton, cancelCableRedundancyEditButton}) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // A hidden button keeps its place, so the header row does not shift when one comes or
        // goes.
        policy.setRetainSizeWhenHidden(true);
        button->setSizePolicy(policy);
        button->setAutoRaise(true);
    }
    // Starts hidden; only the capacity flags handled in updatePropertyFlags bring it up.
    capacityWarningLabel->hide();

    // Null without a configuration, and passed on as it is. The panel and its nested widgets share
    // this one model, so an edit in one section can show up in another.
    AbstractPropertyModel *output = configuration ? configuration->propertyModel(PropertyIds::Output) : nullptr;
    setModel(output);
    if (output) {
        if (QAction *reset = output->action(NetworkResetAction))
            addAction(reset);
    }
    // The check box works through the model's action, which is why there is no edit connection for
    // it below and why updatePropertyValue only recolours the warning text.
    lowLatencyEdit->setAction(output ? output->action(NetworkLowLatencyAction) : nullptr);
    genlockWidget->setModel(output);
    frameRateMultiplicationWidget->setModel(output);
    networkRedundancyWidget->setModel(output);
    networkLoadWidget->setModel(output);

    // Choosing the second entry gives index 1, item data 10 and a write of 10 to property 7. Index
    // -1 means no selection, as for a depth missing from the list, and must not be written as a
    // depth.
    connect(bitDepthEdit, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (index >= 0)
            editModelValue(NetworkBitDepthProperty, bitDepthEdit->itemData(index, Qt::UserRole).toInt());
    });
    connect(frameDelayEdit, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int frames) { editModelValue(NetworkFrameDelayProperty, frames); });

    // Each call starts from the widget the previous one ended with, so the chain has to stay in
    // this order. A new editor has to be linked in at both sides.
    setTabOrder(bitDepthEdit, frameDelayEdit);
    setTabOrder(frameDelayEdit, lowLatencyEdit);
    setTabOrder(lowLatencyEdit, genlockWidget);
    setTabOrder(genlockWidget, frameRateMultiplicationWidget);
    setTabOrder(frameRateMultiplicationWidget, applyCableRedundancyEditButton);
    setTabOrder(applyCableRedundancyEditButton, cancelCableRedundancyEditButton);
    setTabOrder(cancelCableRedundancyEditButton, networkRedundancyWidget);

    // Needed once here to align the label columns of the finished form. During construction the
    // call resolves to this class's version, not to one of a derived class.
    retranslate();
}

// Runs while this class's part of the object is still intact. The child widgets are deleted only
// later, in the QWidget destructor, when a slot of this class could no longer be run.
NetworkPropertiesWidget::~NetworkPropertiesWidget()
{
    disconnectChildren();
}

// Translated on each call, so the title follows a language change without being stored.
QString NetworkPropertiesWidget::title() const
{
    return QCoreApplication::translate("NetworkPropertiesWidget", "Network");
}

// Pulls the current state from the model, values first and then flags. Genlock source, phase
// offset, multiplier and capacity are asked only for their flags, because updatePropertyValue has
// no case for them. A newly handled property has to be added to the matching list, or it stays
// stale until the model next reports it.
void NetworkPropertiesWidget::refreshProperties()
{
    if (!model())
        return;
    for (const int property : {NetworkVariantProperty, NetworkBitDepthProperty, NetworkFrameDelayProperty,
                               NetworkLowLatencyProperty, NetworkLowLatencyTextProperty})
        refreshPropertyValue(property);
    // The capacity flags too: a panel made while the network is overloaded shows the warning.
    for (const int property : {NetworkGenlockSourceProperty, NetworkLowLatencyProperty, NetworkPhaseOffsetProperty,
                               NetworkMultiplierProperty, NetworkCapacityProperty})
        refreshPropertyFlags(property);
}

// Shows a model value in this panel's own widgets, after the base class has handled it. Properties
// without a case fall through to the default and change nothing here.
void NetworkPropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    StackingPropertiesWidgetContainer::updatePropertyValue(property, value);
    switch (property) {
    case NetworkVariantProperty:
        // The test is inverted: a true value hides the whole section, separator and heading
        // included. An invalid value converts to false and shows it.
        networkContainer->setVisible(!value.toBool());
        break;
    case NetworkBitDepthProperty: {
        bool ok = false;
        const int depth = value.toInt(&ok);
        // Without the blocker, setting the index would run the edit handler and write the model's
        // own value back to it.
        const QSignalBlocker blocker(bitDepthEdit);
        // 12 selects index 2. A depth outside the list, such as 16, makes findData return -1, and
        // a value that is no number gives -1 too; both clear the selection rather than show a
        // wrong depth.
        bitDepthEdit->setCurrentIndex(ok ? bitDepthEdit->findData(depth) : -1);
        break;
    }
    case NetworkFrameDelayProperty:
        setSpinBoxValue(frameDelayEdit, value);
        break;
    case NetworkLowLatencyProperty:
        // White text while low latency is on. Otherwise the panel's own palette is put back, which
        // removes the earlier white.
        lowLatencyWarningLabel->setPalette(value.toBool() ? withWindowText(palette(), Qt::white) : palette());
        break;
    case NetworkLowLatencyTextProperty:
        setLabelText(lowLatencyWarningLabel, value.toString());
        break;
    default:
        break;
    }
}

// Turns model flags into visibility. Only flags are looked at, so a hidden editor keeps its value
// and is up to date when it shows again.
void NetworkPropertiesWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    switch (property) {
    case NetworkGenlockSourceProperty:
        genlockWidget->setSourceVisible(visible);
        break;
    // Label, check box and warning form one unit and are switched together, so that no orphaned
    // row remains.
    case NetworkLowLatencyProperty:
        lowLatencyLabel->setVisible(visible);
        lowLatencyEdit->setVisible(visible);
        lowLatencyWarningLabel->setVisible(visible);
        break;
    case NetworkPhaseOffsetProperty:
        genlockWidget->setPhaseOffsetVisible(visible && !m_hasCameraPanel);
        break;
    case NetworkMultiplierProperty:
        // Hides the container, not just the nested widget, so that the separator and heading go as
        // well.
        frameRateMultiplicationContainer->setVisible(visible && !m_hasCameraPanel);
        break;
    case NetworkCapacityProperty:
        // The one case that ignores the Visible flag: the warning appears only while the model
        // sets SecondWarning on this property.
        capacityWarningLabel->setVisible(flags.testFlag(AbstractPropertyModel::SecondWarning));
        break;
    default:
        break;
    }
}

// The base class goes first, so that the measurement sees the new texts. The other way round, the
// columns would keep the widths of the previous language.
void NetworkPropertiesWidget::retranslate()
{
    StackingPropertiesWidgetContainer::retranslate();
    alignLabelColumns();
}

// Gives the label columns of the separate grids one common width, so the editors line up across
// sections. The first pass finds the widest label, the second applies it: widths of 90, 130 and
// 110 make each column at least 130 wide.
void NetworkPropertiesWidget::alignLabelColumns()
{
    std::vector<QGridLayout *> grids = {videoLayout};
    for (QWidget *section : std::initializer_list<QWidget *>{genlockWidget, frameRateMultiplicationWidget}) {
        // A nested widget with no layout, or one that is not a grid, yields null and is left out.
        if (auto *grid = qobject_cast<QGridLayout *>(section->layout()))
            grids.push_back(grid);
    }
    // The natural width of the labels of column 0 (hidden rows included, so that the column does
    // not jump), not the width of a laid-out cell: before the panel has its final size a cell can
    // be narrower than its label.
    int width = 0;
    for (QGridLayout *grid : grids) {
        grid->setColumnMinimumWidth(0, 0);
        for (int index = 0; index < grid->count(); ++index) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            QLayoutItem *item = grid->itemAt(index);
            // Only single-column items of column 0 count. The video heading spans two columns and
            // the low latency warning four; measuring them would make the label column far too
            // wide.
            if (column != 0 || columnSpan != 1 || !item)
                continue;
            // Asks the widget itself, because a layout item reports an empty size hint for a
            // hidden widget and hidden rows would then drop out.
            width = std::max(width, item->widget() ? item->widget()->sizeHint().width() : item->sizeHint().width());
        }
    }
    for (QGridLayout *grid : grids)
        grid->setColumnMinimumWidth(0, width);
}

// Only the genlock widget follows this switch; the other sections keep their enabled state.
void NetworkPropertiesWidget::setContentEnabled(bool enabled)
{
    genlockWidget->setEnabled(enabled);
}

// Makes a new overlay on each call, as a child of the content widget. It is tied to the video and
// the cable redundancy containers; the network load section is not one of its anchors. The top
// margin uses the spacing between sections as it is at the time of the call.
QList<StackingOverlayWidget *> NetworkPropertiesWidget::createOverlays()
{
    auto *overlay = new AnchoredStackingOverlay(contentWidget());
    overlay->setWatchedWidget(true, videoWidgetsContainer, false);
    overlay->setWatchedWidget(false, cableRedundancyContainer, true);
    overlay->setContentsMargins(1, topLayout->spacing(), 1, 0);
    return {overlay};
}
