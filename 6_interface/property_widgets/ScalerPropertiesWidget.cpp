/*
 * Builds a property panel in code and ties it to the configuration's model for
 * PropertyIds::Scaler. Values and flags from the model arrive in updatePropertyValue and
 * updatePropertyFlags, which fill, enable, show or hide the widgets. Edits go the other way, from
 * a widget's signal through a small setter to setModelValue, while the reset and snap buttons
 * trigger the model's own actions. The rectangle editors and the scaling mode control are filled
 * with their signals blocked, so that showing a value does not write it back. The constructor's
 * order matters: widgets and their entries first, then the model, then actions and connections.
 */
#include "property_widgets/ScalerPropertiesWidget.h"

#include "property_widgets/PanelForm.h"
#include "widgets/canvas/RectConstrainers.h"
#include "widgets/labels/ControlledPropertyLabel.h"

#include "appengine/tools/PresetTool.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "vortan_widgets/RectEditWidget.h"
#include "vortan_widgets/SegmentedControl.h"
#include "vortan_widgets/VortanToolButton.h"
#include "zentavo_objects/IconFiles.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The scaler model's properties and actions.
enum ScalerProperty {
    // These numbers are the ones passed to the model, so they must match its own. rectFrom also
    // counts on x, y, width and height being consecutive: 5 to 8 for the viewport and 11 to 14 for
    // the active area, of which 12 and 13 have no name here.
    ScalerInputResolution = 1,
    ScalerInputResolutionText = 2,
    ScalerViewport = 4,
    ScalerViewportX = 5,
    ScalerViewportY = 6,
    ScalerViewportWidth = 7,
    ScalerViewportHeight = 8,
    ScalerZoomMode = 9,
    ScalerActiveArea = 10,
    ScalerActiveAreaX = 11,
    ScalerActiveAreaHeight = 14,
    ScalerLowLatencyMessage = 16,
    ScalerInterpolation = 17,
};
// Counted separately from the properties: 1 is the input resolution as a property and the viewport
// reset as an action. These go to propertyAction only.
enum ScalerAction { ScalerResetViewport = 1, ScalerSnapToSelection = 2, ScalerSnapToCanvas = 3, ScalerSnapToInput = 4 };
// Live control reaches the active area (bit 12) and drives it now (bit 13).
constexpr uint scalerControlledFlag = 0x1000;
constexpr uint scalerActiveFlag = 0x2000;

// The context must be the same string as in the QT_TRANSLATE_NOOP marks of the table below, or the
// lookup falls back to the source text.
QString scalerText(const char *source)
{
    return QCoreApplication::translate("ScalerPropertiesWidget", source);
}

// The zoom modes: data, icon and untranslated text ("1:1" stays as it is).
struct ScalerZoomEntry
{
    // Stored as the entry's item data and sent to the model as the zoom mode, so it must not be
    // mixed up with the entry's index in the combo box.
    int mode;
    const char *icon;
    const char *text;
    bool translated;
    // The entry is left out on a platform without viewport editing. Fit and Stretch then remain,
    // at indexes 0 and 1 but still with modes 1 and 3.
    bool needsViewport;
};
constexpr ScalerZoomEntry scalerZoomEntries[] = {
    {0, ":/icons/scaler_1_1_22x22.png", "1:1", false, true},
    {1, ":/icons/scaler_fit_22x22.png", QT_TRANSLATE_NOOP("ScalerPropertiesWidget", "Fit"), true, false},
    {2, ":/icons/scaler_fill_22x22.png", QT_TRANSLATE_NOOP("ScalerPropertiesWidget", "Fill"), true, true},
    {3, ":/icons/scaler_stretch_22x22.png", QT_TRANSLATE_NOOP("ScalerPropertiesWidget", "Stretch"), true, false},
};

QString scalerZoomText(const ScalerZoomEntry &entry)
{
    return entry.translated ? scalerText(entry.text) : QString::fromLatin1(entry.text);
}

QLabel *scalerSectionLabel(QWidget *form, const char *name)
{
    auto *label = new QLabel(form);
    label->setObjectName(QString::fromLatin1(name));
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return label;
}

// The canvas's constrainer classes implement the configuration's roles as RectConstrainers; a
// role without one leaves the editor unconstrained.
template<typename Role> RectConstrainer *scalerConstrainer(Role *role)
{
    // A cast across to an interface that Role itself need not derive from. A null role gives null
    // as well, so callers need not test for it.
    return dynamic_cast<RectConstrainer *>(role);
}

} // namespace

// The form object is the panel itself, so the pointers set here are the panel's members, while the
// widgets become children of the content widget passed as form. Labels stand in grid column 0 and
// editors in column 1; headings and lines span both.
void Ui::ScalerPropertiesWidget::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("ScalerPropertiesWidget"));
    form->resize(349, 293);
    topLayout = new QGridLayout(form);
    topLayout->setObjectName(QStringLiteral("topLayout"));

    // Wrapped in a widget of its own so that the row and the line below it can be hidden with one
    // call. The price is a second grid, whose label column the constructor has to align with
    // topLayout's.
    inputContainer = new QWidget(form);
    inputContainer->setObjectName(QStringLiteral("inputContainer"));
    inputContainerLayout = new QGridLayout(inputContainer);
    inputContainerLayout->setObjectName(QStringLiteral("inputContainerLayout"));
    // Without margins the inner label column starts at the same left edge as topLayout's, so equal
    // widths are enough to line the two up.
    inputContainerLayout->setContentsMargins(0, 0, 0, 0);
    resolutionLabel = PanelForm::rowLabel(inputContainer, "resolutionLabel");
    inputContainerLayout->addWidget(resolutionLabel, 0, 0);
    resolutionDisplay = PanelForm::valueLabel(inputContainer, "resolutionDisplay");
    resolutionDisplay->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    resolutionDisplay->setText(QStringLiteral("0x0"));
    inputContainerLayout->addWidget(resolutionDisplay, 0, 1);
    line_3 = PanelForm::sunkenLine(inputContainer, "line_3");
    inputContainerLayout->addWidget(line_3, 1, 0, 1, 2);
    topLayout->addWidget(inputContainer, 0, 0, 1, 2);

    viewportLabel = scalerSectionLabel(form, "viewportLabel");
    topLayout->addWidget(viewportLabel, 1, 0, 1, 2);
    viewportDimensionsLabel = PanelForm::rowLabel(form, "viewportDimensionsLabel");
    topLayout->addWidget(viewportDimensionsLabel, 2, 0);
    // Holds the editor and its reset button together, so that updatePropertyFlags can hide both at
    // once.
    viewportEditContainer = new QWidget(form);
    viewportEditContainer->setObjectName(QStringLiteral("viewportEditContainer"));
    horizontalLayout = new QHBoxLayout(viewportEditContainer);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    viewportEdit = new RectEditWidget(viewportEditContainer);
    viewportEdit->setObjectName(QStringLiteral("viewportEdit"));
    horizontalLayout->addWidget(viewportEdit);
    resetViewportButton = new VortanToolButton(viewportEditContainer);
    resetViewportButton->setObjectName(QStringLiteral("resetViewportButton"));
    horizontalLayout->addWidget(resetViewportButton);
    // Takes up the spare width, so the editor and the button stay together beside the label; the
    // other editor rows do the same.
    horizontalLayout->addItem(PanelForm::horizontalSpacer());
    topLayout->addWidget(viewportEditContainer, 2, 1);

    zoomModeLabel = PanelForm::rowLabel(form, "zoomModeLabel");
    topLayout->addWidget(zoomModeLabel, 3, 0);
    horizontalLayout_10 = new QHBoxLayout;
    horizontalLayout_10->setObjectName(QStringLiteral("horizontalLayout_10"));
    zoomModeEdit = new QComboBox(form);
    zoomModeEdit->setObjectName(QStringLiteral("zoomModeEdit"));
    horizontalLayout_10->addWidget(zoomModeEdit);
    horizontalLayout_10->addItem(PanelForm::horizontalSpacer());
    topLayout->addLayout(horizontalLayout_10, 3, 1);

    line_2 = PanelForm::sunkenLine(form, "line_2");
    topLayout->addWidget(line_2, 4, 0, 1, 2);

    activeAreaLabel = scalerSectionLabel(form, "activeAreaLabel");
    topLayout->addWidget(activeAreaLabel, 5, 0, 1, 2);
    aspectRatiolabel = PanelForm::rowLabel(form, "aspectRatiolabel");
    topLayout->addWidget(aspectRatiolabel, 6, 0);
    horizontalLayout_11 = new QHBoxLayout;
    horizontalLayout_11->setObjectName(QStringLiteral("horizontalLayout_11"));
    // Still empty here; the constructor adds the aspect actions to it, and the scaling modes to
    // the other segmented control.
    aspectRatioWidget = new SegmentedControl(form);
    aspectRatioWidget->setObjectName(QStringLiteral("aspectRatioWidget"));
    horizontalLayout_11->addWidget(aspectRatioWidget);
    horizontalLayout_11->addItem(PanelForm::horizontalSpacer());
    topLayout->addLayout(horizontalLayout_11, 6, 1);

    // A special label class, because this row also shows whether live control reaches or drives
    // the active area.
    activeAreaDimensionsLabel = new ControlledPropertyLabel(form);
    activeAreaDimensionsLabel->setObjectName(QStringLiteral("activeAreaDimensionsLabel"));
    activeAreaDimensionsLabel->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    topLayout->addWidget(activeAreaDimensionsLabel, 7, 0);
    horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    activeAreaEdit = new RectEditWidget(form);
    activeAreaEdit->setObjectName(QStringLiteral("activeAreaEdit"));
    horizontalLayout_2->addWidget(activeAreaEdit);
    horizontalLayout_2->addItem(PanelForm::horizontalSpacer());
    topLayout->addLayout(horizontalLayout_2, 7, 1);

    verticalLayout = new QVBoxLayout;
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    resetActiveAreaToInputButton = new VortanToolButton(form);
    resetActiveAreaToInputButton->setObjectName(QStringLiteral("resetActiveAreaToInputButton"));
    verticalLayout->addWidget(resetActiveAreaToInputButton);
    snapActiveAreaToSelectionButton = new QToolButton(form);
    snapActiveAreaToSelectionButton->setObjectName(QStringLiteral("snapActiveAreaToSelectionButton"));
    verticalLayout->addWidget(snapActiveAreaToSelectionButton);
    resetActiveAreaToCanvasButton = new QToolButton(form);
    resetActiveAreaToCanvasButton->setObjectName(QStringLiteral("resetActiveAreaToCanvasButton"));
    verticalLayout->addWidget(resetActiveAreaToCanvasButton);
    topLayout->addLayout(verticalLayout, 8, 1);

    samplingSectionLine = PanelForm::sunkenLine(form, "samplingSectionLine");
    topLayout->addWidget(samplingSectionLine, 9, 0, 1, 2);
    samplingSectionLabel = new QLabel(form);
    samplingSectionLabel->setObjectName(QStringLiteral("samplingSectionLabel"));
    topLayout->addWidget(samplingSectionLabel, 11, 0);
    scalingModeLabel = PanelForm::rowLabel(form, "scalingModeLabel");
    topLayout->addWidget(scalingModeLabel, 12, 0);
    scalingModeHorizontalLayout = new QHBoxLayout;
    scalingModeHorizontalLayout->setObjectName(QStringLiteral("scalingModeHorizontalLayout"));
    scalingModeWidget = new SegmentedControl(form);
    scalingModeWidget->setObjectName(QStringLiteral("scalingModeWidget"));
    scalingModeHorizontalLayout->addWidget(scalingModeWidget);
    scalingModeHorizontalLayout->addItem(PanelForm::horizontalSpacer());
    topLayout->addLayout(scalingModeHorizontalLayout, 12, 1);

    scalerBypassedLabel = PanelForm::valueLabel(form, "scalerBypassedLabel");
    topLayout->addWidget(scalerBypassedLabel, 13, 0, 1, 2);
    // Comes last because it sets texts on widgets from every section, which must exist by then.
    retranslateUi(form);
}

// Covers the fixed texts only. The resolution and bypass labels get theirs from the model, and the
// zoom entries are renewed in the panel's own retranslate.
void Ui::ScalerPropertiesWidget::retranslateUi(QWidget *form)
{
    form->setWindowTitle(scalerText("Form"));
    resolutionLabel->setText(scalerText("Input Resolution"));
    viewportLabel->setText(scalerText("Viewport"));
    viewportDimensionsLabel->setText(scalerText("Dimensions"));
    resetViewportButton->setText(scalerText("Snap to input"));
    zoomModeLabel->setText(scalerText("Zoom Mode"));
    activeAreaLabel->setText(scalerText("Active Area"));
    aspectRatiolabel->setText(scalerText("Aspect Ratio"));
    activeAreaDimensionsLabel->setText(scalerText("Dimensions"));
    resetActiveAreaToInputButton->setText(scalerText("Reset to input"));
    snapActiveAreaToSelectionButton->setText(scalerText("Snap to selection"));
    resetActiveAreaToCanvasButton->setText(scalerText("Reset to canvas"));
    samplingSectionLabel->setText(scalerText("Sampling"));
    scalingModeLabel->setText(scalerText("Scaling Mode"));
}

ScalerPropertiesWidget::ScalerPropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration,
                                               QWidget *parent)
    : PropertiesWidgetContainer(parent)
{
    // First, because everything below uses the widgets that this call creates through setupUi.
    setContentWidget(new UiPayload<Ui::ScalerPropertiesWidget>(this));

    for (QLabel *value : {resolutionDisplay, scalerBypassedLabel})
        value->setProperty("label_style", 2);
    for (QLabel *heading : {viewportLabel, activeAreaLabel, samplingSectionLabel})
        heading->setProperty("label_style", 1);
    // The list's type is spelled out because the buttons are of two classes, from which the
    // compiler could not deduce one element type.
    for (QToolButton *button :
         std::initializer_list<QToolButton *>{resetViewportButton, resetActiveAreaToInputButton,
                                              resetActiveAreaToCanvasButton, snapActiveAreaToSelectionButton})
        button->setAutoRaise(true);
    for (QToolButton *button : {static_cast<QToolButton *>(resetActiveAreaToInputButton), resetActiveAreaToCanvasButton,
                                snapActiveAreaToSelectionButton})
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    if (configuration)
        viewportEdit->setConstrainer(scalerConstrainer(configuration->viewportConstrainer()));
    viewportEdit->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);

    const int iconSide = int(dpiScaled(22));
    zoomModeEdit->setIconSize(QSize(iconSide, iconSide));
    // Both the configuration and its definition may be null; the viewport entries are then left
    // out as on a platform without the feature.
    const bool viewportOffered = configuration && configuration->definition() &&
        (configuration->definition()->features & PlatformFeature::ViewportEditing) != 0;
    // The first entry added to an empty combo box becomes current and emits currentIndexChanged.
    // The signal is not connected yet, so this does not reach the model.
    for (const ScalerZoomEntry &entry : scalerZoomEntries) {
        if (entry.needsViewport && !viewportOffered)
            continue;
        zoomModeEdit->addItem(iconFromFiles({QString::fromLatin1(entry.icon)}), scalerZoomText(entry), entry.mode);
    }

    if (configuration)
        activeAreaEdit->setConstrainer(scalerConstrainer(configuration->activeAreaConstrainer()));
    activeAreaEdit->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);

    // The aspect choice is no property of this model: the segments are PresetTool's own actions,
    // which is why the panel connects no handler for it.
    for (QAction *aspect :
         {PresetTool::freeAspectAction(), PresetTool::fourByThreeAction(), PresetTool::sixteenByNineAction()})
        aspectRatioWidget->addAction(aspect);

    // The data is a quint32 on purpose: updatePropertyValue searches with a quint32 variant, and
    // the two types should agree for the match.
    scalingModeWidget->addItem(scalerText("Lanczos"), QVariant::fromValue(quint32(0)));
    scalingModeWidget->addItem(scalerText("Nearest Neighbour"), QVariant::fromValue(quint32(1)));
    scalingModeWidget->setCurrentIndex(0);

    // Binding a model runs refreshProperties, so the entries and constrainers must be in place by
    // now. The virtual call reaches this class's version, since its own constructor is already
    // running. Without a configuration, null is passed while no model is bound, and nothing
    // happens.
    setModel(configuration ? configuration->propertyModel(PropertyIds::Scaler) : nullptr);

    // Needs the bound model, which supplies the actions. A button takes its text, icon and enabled
    // state from its default action and triggers it when clicked.
    resetViewportButton->setDefaultAction(propertyAction(ScalerResetViewport));
    resetActiveAreaToInputButton->setDefaultAction(propertyAction(ScalerSnapToInput));
    resetActiveAreaToCanvasButton->setDefaultAction(propertyAction(ScalerSnapToCanvas));
    snapActiveAreaToSelectionButton->setDefaultAction(propertyAction(ScalerSnapToSelection));

    // Connected after setModel, so that filling the widgets for the first time does not come back
    // as edits.
    connect(viewportEdit, &RectEditWidget::rectChanged, this, &ScalerPropertiesWidget::setViewportEdges);
    connect(zoomModeEdit, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ScalerPropertiesWidget::setZoomModeIndex);
    // The slot takes the rectangle alone; the signal's edges are dropped, because the active area
    // is written as a whole.
    connect(activeAreaEdit, &RectEditWidget::rectChanged, this, &ScalerPropertiesWidget::setActiveArea);
    connect(scalingModeWidget, &SegmentedControl::currentIndexChanged, this,
            &ScalerPropertiesWidget::onScalingModeChanged);

    // The label columns of both grids line up, at the width of the wider first cell.
    topLayout->activate();
    inputContainerLayout->activate();
    // cellRect reports the last layout pass, which is why both grids were activated first. With
    // cells of 120 and 96, both label columns get a minimum of 120.
    const int labelWidth = std::max(topLayout->cellRect(2, 0).width(), inputContainerLayout->cellRect(0, 0).width());
    topLayout->setColumnMinimumWidth(0, labelWidth);
    inputContainerLayout->setColumnMinimumWidth(0, labelWidth);

    // The calls form one chain, each going on from the widget where the previous one ended, so
    // their order matters. The canvas button comes before the selection button here, although it
    // stands below it in the layout.
    viewportEdit->setTabOrder(viewportEdit, resetViewportButton);
    setTabOrder(resetViewportButton, zoomModeEdit);
    activeAreaEdit->setTabOrder(zoomModeEdit, resetActiveAreaToInputButton);
    setTabOrder(resetActiveAreaToInputButton, resetActiveAreaToCanvasButton);
    setTabOrder(resetActiveAreaToCanvasButton, snapActiveAreaToSelectionButton);
}

ScalerPropertiesWidget::~ScalerPropertiesWidget()
{
    disconnectChildren();
}

void ScalerPropertiesWidget::retranslate()
{
    PropertiesWidgetContainer::retranslate();
    // Entries are found by mode, since some may be missing: without viewport editing, Stretch is
    // mode 3 at index 1 and modes 0 and 2 give -1. Changing the text in place keeps the current
    // choice and emits no index change.
    for (const ScalerZoomEntry &entry : scalerZoomEntries) {
        const int index = zoomModeEdit->findData(entry.mode);
        if (index >= 0)
            zoomModeEdit->setItemText(index, scalerZoomText(entry));
    }
}

void ScalerPropertiesWidget::refreshProperties()
{
    if (!model())
        return;
    // The two lists differ in their first entry: the text shown comes from property 2, while the
    // visibility of the row hangs on the flags of property 1.
    for (int property : {ScalerInputResolutionText, ScalerViewport, ScalerZoomMode, ScalerActiveArea,
                         ScalerLowLatencyMessage, ScalerInterpolation})
        refreshPropertyValue(property);
    for (int property : {ScalerInputResolution, ScalerViewport, ScalerZoomMode, ScalerActiveArea,
                         ScalerLowLatencyMessage, ScalerInterpolation})
        refreshPropertyFlags(property);
}

// For the two rectangles the value passed in is not used. A change of any one part makes the panel
// read all four numbers from the model again, so the editor shows a complete rectangle.
void ScalerPropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    switch (property) {
    case ScalerInputResolutionText:
        setLabelText(resolutionDisplay, value.toString());
        break;
    case ScalerViewport:
    case ScalerViewportX:
    case ScalerViewportY:
    case ScalerViewportWidth:
    case ScalerViewportHeight:
        refreshViewport();
        break;
    case ScalerZoomMode:
        // No single value shows no entry rather than the entry of 0.
        setComboBoxValue(zoomModeEdit, value.isValid() ? QVariant(value.toInt()) : QVariant());
        break;
    case ScalerLowLatencyMessage:
        setLabelText(scalerBypassedLabel, value.toString());
        break;
    case ScalerInterpolation: {
        // Without the blocker the new index would run onScalingModeChanged and write the mode back
        // to the model.
        const QSignalBlocker blocker(scalingModeWidget);
        // A value of 1 finds the Nearest Neighbour segment. An invalid value, or a mode without a
        // segment, gives -1, which selects none.
        scalingModeWidget->setCurrentIndex(
            value.isValid() ? scalingModeWidget->findData(QVariant::fromValue(quint32(value.toInt()))) : -1);
        break;
    }
    default:
        // A range instead of case labels, so that the unnamed properties 12 and 13 are covered
        // along with 10, 11 and 14.
        if (property >= ScalerActiveArea && property <= ScalerActiveAreaHeight)
            refreshActiveArea();
        break;
    }
}

// Visibility and enabled state are applied property by property, and not every property uses both:
// the zoom mode is only enabled or disabled, the scaling mode only shown or hidden.
void ScalerPropertiesWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    const bool enabled = flags.testFlag(AbstractPropertyModel::Enabled);
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    switch (property) {
    case ScalerInputResolution:
        inputContainer->setVisible(visible);
        break;
    case ScalerViewport:
        // The row's label lies outside the container and has to be hidden separately. The section
        // heading above stays.
        viewportEditContainer->setVisible(visible);
        viewportDimensionsLabel->setVisible(visible);
        viewportEdit->setEnabled(enabled);
        break;
    case ScalerZoomMode:
        zoomModeEdit->setEnabled(enabled);
        break;
    case ScalerActiveArea:
        // The two bits are tested on the plain number, as they are defined in this file. Flags
        // containing 0x1000 but not 0x2000 mean reachable by live control but not driven now.
        activeAreaDimensionsLabel->setControlState((uint(flags) & scalerControlledFlag) != 0,
                                                   (uint(flags) & scalerActiveFlag) != 0);
        activeAreaEdit->setEnabled(enabled);
        // The aspect ratio has no flags of its own and follows the active area, whose shape it
        // limits.
        aspectRatioWidget->setEnabled(enabled);
        break;
    case ScalerLowLatencyMessage:
        scalerBypassedLabel->setVisible(visible);
        break;
    case ScalerInterpolation:
        // The heading, the line, the label and the control go together, so that a hidden section
        // leaves no stray line behind.
        for (QWidget *part : std::initializer_list<QWidget *>{samplingSectionLabel, samplingSectionLine,
                                                              scalingModeLabel, scalingModeWidget})
            part->setVisible(visible);
        break;
    default:
        break;
    }
}

// Writes only the properties whose edge is reported; the others keep the model's values. The right
// edge stands for the width and the bottom edge for the height. rect is a copy, so a refresh set
// off by the first write does not change what the later ones send.
void ScalerPropertiesWidget::setViewportEdges(QRect rect, Vortan::Edges edges)
{
    if (edges.testFlag(Vortan::LeftEdge))
        setModelValue(ScalerViewportX, rect.left());
    if (edges.testFlag(Vortan::TopEdge))
        setModelValue(ScalerViewportY, rect.top());
    // QRect's right edge is the last column inside the rectangle, hence the + 1: from 100 to 1019
    // the width is 920.
    if (edges.testFlag(Vortan::RightEdge))
        setModelValue(ScalerViewportWidth, rect.right() - rect.left() + 1);
    if (edges.testFlag(Vortan::BottomEdge))
        setModelValue(ScalerViewportHeight, rect.bottom() - rect.top() + 1);
}

void ScalerPropertiesWidget::setZoomModeIndex(int index)
{
    // The mode is the entry's data, not its index. Index -1, when no entry is chosen, has no valid
    // data, and nothing is written.
    const QVariant data = zoomModeEdit->itemData(index, Qt::UserRole);
    if (data.isValid())
        setModelValue(ScalerZoomMode, data.toInt());
}

// One write of the whole rectangle to property 10, unlike the viewport, whose parts are written
// separately.
void ScalerPropertiesWidget::setActiveArea(QRect rect)
{
    setModelValue(ScalerActiveArea, rect);
}

void ScalerPropertiesWidget::onScalingModeChanged(int index)
{
    // -1 means that no segment is selected, which is not a mode to store.
    if (index < 0)
        return;
    const QVariant data = scalingModeWidget->itemData(index);
    // Data that cannot be read as a number falls back to 0, the mode of the first segment.
    setInterpolationMode(data.canConvert<quint32>() ? data.value<quint32>() : 0);
}

// Wraps the mode as a quint32 variant, the same type as the data of the segments.
void ScalerPropertiesWidget::setInterpolationMode(quint32 mode)
{
    setModelValue(ScalerInterpolation, QVariant::fromValue(mode));
}

// Reads properties 5 to 8 rather than the combined property 4.
void ScalerPropertiesWidget::refreshViewport()
{
    showRect(viewportEdit, rectFrom(ScalerViewportX));
}

void ScalerPropertiesWidget::refreshActiveArea()
{
    showRect(activeAreaEdit, rectFrom(ScalerActiveAreaX));
}

// Puts a rectangle together from four consecutive properties, the reverse of setViewportEdges. An
// invalid value counts as 0.
QRect ScalerPropertiesWidget::rectFrom(int firstProperty) const
{
    const int x = modelValue(firstProperty).toInt();
    const int y = modelValue(firstProperty + 1).toInt();
    const int width = modelValue(firstProperty + 2).toInt();
    const int height = modelValue(firstProperty + 3).toInt();
    // Both corners are inside the rectangle, hence the - 1: x = 10 and width = 1920 give a right
    // edge of 1929. A width of 0 puts the right edge at x - 1, which QRect treats as empty.
    return QRect(QPoint(x, y), QPoint(x + width - 1, y + height - 1));
}

void ScalerPropertiesWidget::showRect(RectEditWidget *editor, const QRect &rect)
{
    // Holds back rectChanged until the function returns, so a rectangle coming from the model is
    // not sent to it again as an edit.
    const QSignalBlocker blocker(editor);
    editor->setRect(rect);
}
