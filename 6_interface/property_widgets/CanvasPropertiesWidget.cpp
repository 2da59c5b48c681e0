/*
 * Shows the canvas property model in a form and writes the user's edits back to it. Control
 * signals lead to setModelValue or stepModelValue, while updatePropertyValue and
 * updatePropertyFlags carry the model's state into the controls, with signals blocked where a
 * change would otherwise return as an edit. A custom canvas size is the exception to direct
 * writing: it lives in the capacity editor until it is applied or cancelled.
 * setPlatformConfiguration supplies the size list, the model and the actions, so the form has
 * nothing to show before it is called.
 */
#include "property_widgets/CanvasPropertiesWidget.h"

#include "property_widgets/PanelForm.h"
#include "widgets/controls/ColourButton.h"
#include "widgets/editors/PositionSpinBox.h"
#include "widgets/project/CanvasCapacityWidget.h"

#include "appengine/selection/PropertyId.h"
#include "models/CanvasCapacityModel.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "platform_definitions/PlatformDefinition.h"
#include "property_models/CanvasPropertyModel.h"
#include "vortan_widgets/ActionCheckBox.h"
#include "vortan_widgets/ColourPickerWidget.h"
#include "vortan_widgets/PositionUnitMapper.h"
#include "vortan_widgets/VortanToolButton.h"
#include "zentavo_objects/IconFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <set>

namespace {

// Numbers by which the model is asked and by which it reports. Their order matters:
// refreshProperties walks from the first to the last, and walks the flags from CanvasPixelPitch
// on, so an entry added after CanvasGridSpacing is not read until those loops are extended. The
// list of pitches stands before the current pitch so that the list is filled before a row is
// chosen.
enum CanvasProperty {
    CanvasHideVideoSnapshot = 0,
    CanvasCapacityValue = 1,
    CanvasSizeWarning = 2,
    CanvasPitchesInUse = 3,
    CanvasPixelPitch = 4,
    CanvasInterpolated = 5,
    CanvasUnits = 6,
    CanvasHdr = 7,
    CanvasBackgroundShown = 8,
    CanvasBackgroundScale = 9,
    CanvasBackgroundX = 10,
    CanvasBackgroundY = 11,
    CanvasGridColour = 12,
    CanvasGridSpacing = 13,
};
// Numbers for propertyAction, counted apart from the properties: 2 is the size warning there and
// the snapshot action here.
enum CanvasAction {
    CanvasShowAction = 0,
    CanvasBrowseAction = 1,
    CanvasSnapshotAction = 2,
    CanvasClearAction = 3,
    CanvasEditScaleAction = 4,
    CanvasEditsEnabledAction = 5,
};

// One row of the units box: the number is kept as the item's data, the text is the untranslated
// source that canvasText looks up.
struct CanvasUnitEntry
{
    int unit;
    const char *text;
};
// Each unit must equal its row. The units box sends the row index to the model, while
// updatePropertyValue finds the row by the unit in its data; in another order the box would write
// one unit and show a different one.
constexpr CanvasUnitEntry canvasUnitEntries[] = {
    {0, QT_TRANSLATE_NOOP("CanvasPropertiesWidget", "Millimeters")},
    {1, QT_TRANSLATE_NOOP("CanvasPropertiesWidget", "Inches")},
    {2, QT_TRANSLATE_NOOP("CanvasPropertiesWidget", "Pixels")},
};

// The context must be the same as in the QT_TRANSLATE_NOOP marks above, or the lookup finds no
// translation and returns the source text.
QString canvasText(const char *source)
{
    return QCoreApplication::translate("CanvasPropertiesWidget", source);
}

// The row has no parent yet; the addLayout call that places it in a grid hands it over.
QHBoxLayout *canvasRow(const char *name)
{
    auto *row = new QHBoxLayout;
    row->setObjectName(QString::fromLatin1(name));
    return row;
}

// The parent owns the widget from the start, so the pointers kept in the form need no delete. The
// object name makes it reachable for findChild and style sheets.
template<typename Widget> Widget *canvasWidget(QWidget *parent, const char *name)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// Builds the controls and their places; signals, icons and the final ranges of the position boxes
// follow in the constructor of the panel. The outer grid has labels in column 0 and controls in
// column 1, and parts that need the full width span both.
void Ui::CanvasPropertiesWidget::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("CanvasPropertiesWidget"));
    form->resize(345, 415);
    topLayout = new QGridLayout(form);
    topLayout->setObjectName(QStringLiteral("topLayout"));

    // The size section has a grid of its own inside one cell of the outer grid. Its margins are
    // zero so that its label column starts at the same x as the outer one, which the constructor
    // relies on when it equalises the column widths.
    canvasSizeContainer = canvasWidget<QWidget>(form, "canvasSizeContainer");
    canvasSizeContainerLayout = new QGridLayout(canvasSizeContainer);
    canvasSizeContainerLayout->setObjectName(QStringLiteral("canvasSizeContainerLayout"));
    canvasSizeContainerLayout->setContentsMargins(0, 0, 0, 0);
    canvasSizeLabel = PanelForm::rowLabel(canvasSizeContainer, "canvasSizeLabel");
    canvasSizeContainerLayout->addWidget(canvasSizeLabel, 0, 0);
    canvasSizeLayout = canvasRow("canvasSizeLayout");
    canvasSizeEdit = canvasWidget<QComboBox>(canvasSizeContainer, "canvasSizeEdit");
    canvasSizeLayout->addWidget(canvasSizeEdit);
    applyCustomCanvasSizeButton = canvasWidget<VortanToolButton>(canvasSizeContainer, "applyCustomCanvasSizeButton");
    canvasSizeLayout->addWidget(applyCustomCanvasSizeButton);
    cancelCustomCanvasSizeButton = canvasWidget<VortanToolButton>(canvasSizeContainer, "cancelCustomCanvasSizeButton");
    canvasSizeLayout->addWidget(cancelCustomCanvasSizeButton);
    canvasSizeLayout->addItem(PanelForm::horizontalSpacer());
    canvasSizeContainerLayout->addLayout(canvasSizeLayout, 0, 1);
    // The leading :: takes the global widget class, since a lookup from inside Ui would prefer a
    // class of the same name there.
    canvasCapacityWidget = canvasWidget<::CanvasCapacityWidget>(canvasSizeContainer, "canvasCapacityWidget");
    canvasSizeContainerLayout->addWidget(canvasCapacityWidget, 1, 0, 1, 2);
    canvasSizeWarningLabel = canvasWidget<QLabel>(canvasSizeContainer, "canvasSizeWarningLabel");
    canvasSizeWarningLabel->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    canvasSizeContainerLayout->addWidget(canvasSizeWarningLabel, 2, 0, 1, 2);
    topLayout->addWidget(canvasSizeContainer, 0, 0, 1, 2);

    pixelPitchLabel = PanelForm::rowLabel(form, "pixelPitchLabel");
    topLayout->addWidget(pixelPitchLabel, 1, 0);
    // Check box and pitch list share a container, so that updatePropertyFlags can hide the whole
    // cell with one call and still hide the list alone.
    pixelPitchContainer = canvasWidget<QWidget>(form, "pixelPitchContainer");
    gridLayout_2 = new QGridLayout(pixelPitchContainer);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setContentsMargins(0, 0, 0, 0);
    interpolatedEdit = canvasWidget<QCheckBox>(pixelPitchContainer, "interpolatedEdit");
    gridLayout_2->addWidget(interpolatedEdit, 0, 0);
    pixelPitchEdit = canvasWidget<QComboBox>(pixelPitchContainer, "pixelPitchEdit");
    gridLayout_2->addWidget(pixelPitchEdit, 0, 1);
    gridLayout_2->addItem(PanelForm::horizontalSpacer(), 0, 2);
    topLayout->addWidget(pixelPitchContainer, 1, 1);

    unitsLabel = PanelForm::rowLabel(form, "unitsLabel");
    topLayout->addWidget(unitsLabel, 2, 0);
    unitsContainer = canvasWidget<QWidget>(form, "unitsContainer");
    horizontalLayout_2 = new QHBoxLayout(unitsContainer);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    unitsEdit = canvasWidget<QComboBox>(unitsContainer, "unitsEdit");
    horizontalLayout_2->addWidget(unitsEdit);
    horizontalLayout_2->addItem(PanelForm::horizontalSpacer());
    topLayout->addWidget(unitsContainer, 2, 1);

    line = PanelForm::sunkenLine(form, "line");
    topLayout->addWidget(line, 3, 0, 1, 2);

    horizontalLayout_8 = canvasRow("horizontalLayout_8");
    backgroundLabel = canvasWidget<QLabel>(form, "backgroundLabel");
    horizontalLayout_8->addWidget(backgroundLabel);
    showBackground = canvasWidget<ActionCheckBox>(form, "showBackground");
    showBackground->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    horizontalLayout_8->addWidget(showBackground);
    topLayout->addLayout(horizontalLayout_8, 4, 0, 1, 2);

    fileLabel = PanelForm::rowLabel(form, "fileLabel");
    topLayout->addWidget(fileLabel, 5, 0);
    horizontalLayout = canvasRow("horizontalLayout");
    backgroundBrowseButton = canvasWidget<QToolButton>(form, "backgroundBrowseButton");
    horizontalLayout->addWidget(backgroundBrowseButton);
    backgroundVideoFrameButton = canvasWidget<VortanToolButton>(form, "backgroundVideoFrameButton");
    horizontalLayout->addWidget(backgroundVideoFrameButton);
    backgroundClearButton = canvasWidget<QToolButton>(form, "backgroundClearButton");
    horizontalLayout->addWidget(backgroundClearButton);
    horizontalLayout->addItem(PanelForm::horizontalSpacer());
    topLayout->addLayout(horizontalLayout, 5, 1);

    scaleLabel = PanelForm::rowLabel(form, "scaleLabel");
    topLayout->addWidget(scaleLabel, 6, 0);
    horizontalLayout_4 = canvasRow("horizontalLayout_4");
    backgroundScaleEdit = canvasWidget<PositionSpinBox>(form, "backgroundScaleEdit");
    backgroundScaleEdit->setDecimals(2);
    // A starting range only: the panel's constructor replaces it with 0.1 to 1000.
    backgroundScaleEdit->setRange(0.01, 30000);
    backgroundScaleEdit->setSingleStep(0.1);
    horizontalLayout_4->addWidget(backgroundScaleEdit);
    label = canvasWidget<QLabel>(form, "label");
    horizontalLayout_4->addWidget(label);
    editBackgroundScaleButton = canvasWidget<QToolButton>(form, "editBackgroundScaleButton");
    horizontalLayout_4->addWidget(editBackgroundScaleButton);
    horizontalLayout_4->addItem(PanelForm::horizontalSpacer());
    topLayout->addLayout(horizontalLayout_4, 6, 1);

    backgroundXLabel = PanelForm::rowLabel(form, "backgroundXLabel");
    backgroundXLabel->setText(QStringLiteral("X"));
    topLayout->addWidget(backgroundXLabel, 7, 0);
    horizontalLayout_11 = canvasRow("horizontalLayout_11");
    backgroundXEdit = PanelForm::positionBox(form, "backgroundXEdit");
    horizontalLayout_11->addWidget(backgroundXEdit);
    horizontalLayout_11->addItem(PanelForm::horizontalSpacer());
    topLayout->addLayout(horizontalLayout_11, 7, 1);

    backgroundYLabel = PanelForm::rowLabel(form, "backgroundYLabel");
    backgroundYLabel->setText(QStringLiteral("Y"));
    topLayout->addWidget(backgroundYLabel, 8, 0);
    horizontalLayout_12 = canvasRow("horizontalLayout_12");
    backgroundYEdit = PanelForm::positionBox(form, "backgroundYEdit");
    horizontalLayout_12->addWidget(backgroundYEdit);
    horizontalLayout_12->addItem(PanelForm::horizontalSpacer());
    topLayout->addLayout(horizontalLayout_12, 8, 1);

    line_2 = PanelForm::sunkenLine(form, "line_2");
    topLayout->addWidget(line_2, 9, 0, 1, 2);
    gridLabel = canvasWidget<QLabel>(form, "gridLabel");
    topLayout->addWidget(gridLabel, 10, 0);

    gridColourLabel = PanelForm::rowLabel(form, "gridColourLabel");
    topLayout->addWidget(gridColourLabel, 11, 0);
    horizontalLayout_6 = canvasRow("horizontalLayout_6");
    gridColourButton = canvasWidget<ColourButton>(form, "gridColourButton");
    horizontalLayout_6->addWidget(gridColourButton);
    horizontalLayout_6->addItem(PanelForm::horizontalSpacer());
    topLayout->addLayout(horizontalLayout_6, 11, 1);

    gridSpacingLabel = PanelForm::rowLabel(form, "gridSpacingLabel");
    topLayout->addWidget(gridSpacingLabel, 12, 0);
    horizontalLayout_3 = canvasRow("horizontalLayout_3");
    gridPixelsEdit = canvasWidget<QSpinBox>(form, "gridPixelsEdit");
    // QSpinBox cuts values to its range, so a model value of 2000 shows as 1920;
    // updatePropertyValue blocks the box's signals, and the cut number is not written back.
    gridPixelsEdit->setRange(1, 1920);
    horizontalLayout_3->addWidget(gridPixelsEdit);
    horizontalLayout_3->addItem(PanelForm::horizontalSpacer());
    topLayout->addLayout(horizontalLayout_3, 12, 1);

    line_3 = PanelForm::sunkenLine(form, "line_3");
    topLayout->addWidget(line_3, 13, 0, 1, 2);
    enableHdrEdit = canvasWidget<QCheckBox>(form, "enableHdrEdit");
    topLayout->addWidget(enableHdrEdit, 14, 0);
    editsEnabledEdit = canvasWidget<ActionCheckBox>(form, "editsEnabledEdit");
    topLayout->addWidget(editsEnabledEdit, 15, 0, 1, 2);
    // Has to come last, because it dereferences controls from every section above.
    retranslateUi(form);
}

// Sets the fixed texts. "X" and "Y" are set once in setupUi as they need no translation, and the
// entries of the units and size boxes are renewed by the panel's retranslate.
void Ui::CanvasPropertiesWidget::retranslateUi(QWidget *form)
{
    form->setWindowTitle(canvasText("Form"));
    canvasSizeLabel->setText(canvasText("Size"));
    applyCustomCanvasSizeButton->setText(canvasText("..."));
    cancelCustomCanvasSizeButton->setText(canvasText("..."));
    pixelPitchLabel->setText(canvasText("Pixel Pitch"));
    interpolatedEdit->setText(canvasText("Interpolated"));
    unitsLabel->setText(canvasText("Units"));
    backgroundLabel->setText(canvasText("Background"));
    showBackground->setText(canvasText("Show"));
    fileLabel->setText(canvasText("File"));
    backgroundBrowseButton->setText(canvasText("Browse..."));
    backgroundVideoFrameButton->setText(canvasText("Video Snapshot"));
    backgroundClearButton->setText(canvasText("Clear"));
    scaleLabel->setText(canvasText("Scale"));
    label->setText(canvasText("per image pixel"));
    editBackgroundScaleButton->setText(canvasText("Edit Scale..."));
    gridLabel->setText(canvasText("Grid"));
    gridColourLabel->setText(canvasText("Colour"));
    gridSpacingLabel->setText(canvasText("Spacing"));
    enableHdrEdit->setText(canvasText("Enable HDR"));
    editsEnabledEdit->setText(canvasText("Canvas edits enabled"));
}

// Creates the form, connects the controls and evens out the label columns. No model is needed yet:
// the handlers reach it only when a control signals.
CanvasPropertiesWidget::CanvasPropertiesWidget(QWidget *parent)
    : PropertiesWidgetContainer(parent),
      m_capacityShownPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred),
      m_capacityHiddenPolicy(QSizePolicy::Preferred, QSizePolicy::Ignored)
{
    // Hidden, the capacity editor still counts with its width but, as its vertical policy is
    // Ignored, asks for no height. The section therefore does not become wider when the editor
    // appears. showCapacity swaps the two policies together with the visibility.
    m_capacityHiddenPolicy.setRetainSizeWhenHidden(true);
    // Comes first among the form's steps, since the payload creates the controls that the lines
    // below use.
    setContentWidget(new UiPayload<Ui::CanvasPropertiesWidget>(this));
    setCloseVisible(false);

    backgroundLabel->setProperty("label_style", 1);
    gridLabel->setProperty("label_style", 1);

    canvasSizeEdit->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // QComboBox emits activated for a user's choice only, also when the current entry is chosen
    // again. Setting the index in showCapacity thus starts no edit, and picking the custom entry
    // twice opens the editor again.
    connect(canvasSizeEdit, qOverload<int>(&QComboBox::activated), this,
            &CanvasPropertiesWidget::onCanvasSizeActivated);
    canvasCapacityWidget->hide();
    // A change in the editor brings up the apply and cancel buttons and checks anew whether the
    // size can be applied.
    connect(canvasCapacityWidget, &CanvasCapacityWidget::capacityChanged, this,
            &CanvasPropertiesWidget::showCustomButtons);

    applyCustomCanvasSizeButton->setIcon(
        iconFromFiles({QStringLiteral(":/icons/done_16x16.png"), QStringLiteral(":/icons/done_22x22.png")}));
    cancelCustomCanvasSizeButton->setIcon(
        iconFromFiles({QStringLiteral(":/icons/cancel_16x16.png"), QStringLiteral(":/icons/cancel_22x22.png")}));
    for (QToolButton *button : {applyCustomCanvasSizeButton, cancelCustomCanvasSizeButton}) {
        button->setAutoRaise(true);
        QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The hidden buttons keep their room, so the size row does not shift when they appear.
        policy.setRetainSizeWhenHidden(true);
        button->setSizePolicy(policy);
        button->hide();
    }
    connect(applyCustomCanvasSizeButton, &QToolButton::clicked, this, &CanvasPropertiesWidget::applyCustomCapacity);
    connect(cancelCustomCanvasSizeButton, &QToolButton::clicked, this, &CanvasPropertiesWidget::cancelCustomCapacity);

    // Comparing with Qt::Checked turns the three-valued state into a plain bool; a partial state
    // would count as off.
    connect(interpolatedEdit, &QCheckBox::stateChanged, this,
            [this](int state) { setModelValue(CanvasInterpolated, state == Qt::Checked); });
    pixelPitchEdit->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The item data is sent, not the text, which is rounded to two decimals.
    connect(pixelPitchEdit, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { setModelValue(CanvasPixelPitch, pixelPitchEdit->itemData(index, Qt::UserRole)); });

    for (const CanvasUnitEntry &entry : canvasUnitEntries)
        unitsEdit->addItem(canvasText(entry.text), entry.unit);
    // The row index serves as the unit, which holds as long as canvasUnitEntries is ordered by
    // unit.
    connect(unitsEdit, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { setModelValue(CanvasUnits, index); });
    connect(enableHdrEdit, &QCheckBox::stateChanged, this,
            [this](int state) { setModelValue(CanvasHdr, state == Qt::Checked); });

    backgroundScaleEdit->setDecimals(2);
    backgroundScaleEdit->setRange(0.1, 1000);
    backgroundScaleEdit->setUnitMapper(&PositionUnitMapper::horizontal());
    backgroundXEdit->setRange(-1000000, 1000000);
    backgroundXEdit->setUnitMapper(&PositionUnitMapper::horizontal());
    backgroundYEdit->setRange(-1000000, 1000000);
    backgroundYEdit->setUnitMapper(&PositionUnitMapper::vertical());
    // Pairs each box with its property, so that one loop can make the same two connections for all
    // three.
    const std::pair<PositionSpinBox *, int> positionBoxes[] = {{backgroundScaleEdit, CanvasBackgroundScale},
                                                               {backgroundXEdit, CanvasBackgroundX},
                                                               {backgroundYEdit, CanvasBackgroundY}};
    for (const auto &[box, id] : positionBoxes) {
        // Before C++20 a lambda cannot capture a structured binding, so the id is copied into an
        // ordinary variable.
        const int property = id;
        // A step is passed on as a number of steps and leaves the resulting value to the model; a
        // changed value is passed on as it is.
        connect(box, &PositionSpinBox::valueStepped, this,
                [this, property](int steps) { stepModelValue(property, steps); });
        connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                [this, property](double value) { setModelValue(property, value); });
    }

    connect(gridColourButton, &QPushButton::clicked, this, &CanvasPropertiesWidget::openGridColourPicker);
    connect(gridPixelsEdit, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int pixels) { setModelValue(CanvasGridSpacing, pixels); });

    // A hidden editor that retains its size still occupies a grid row, and spacing around it would
    // leave a gap. The spacing is therefore zero, and the 6 below the size row separates it from
    // the editor instead.
    canvasSizeContainerLayout->setVerticalSpacing(0);
    canvasSizeLayout->setContentsMargins(0, 0, 0, 6);
    auto *capacityGrid = canvasCapacityWidget->gridLayout;
    capacityGrid->setContentsMargins(0, 0, 0, 0);
    canvasCapacityWidget->setSizePolicy(m_capacityHiddenPolicy);
    // The labels of the size section, of the capacity editor and of the rest line up.
    int labelWidth = 0;
    for (QGridLayout *grid : {topLayout, canvasSizeContainerLayout, capacityGrid}) {
        // cellRect reports the geometry of the last layout pass, so the grid is activated before
        // its first column is measured. The widest of the three columns becomes the minimum for
        // all: widths of 60, 48 and 72 all end at 72.
        grid->activate();
        labelWidth = std::max(labelWidth, grid->cellRect(0, 0).width());
    }
    for (QGridLayout *grid : {topLayout, canvasSizeContainerLayout, capacityGrid})
        grid->setColumnMinimumWidth(0, labelWidth);

    setTabOrder(canvasSizeEdit, applyCustomCanvasSizeButton);
    setTabOrder(applyCustomCanvasSizeButton, cancelCustomCanvasSizeButton);
    // The editor links its own controls in after the cancel button and returns the widget from
    // which the chain goes on.
    QWidget *previous = canvasCapacityWidget->chainTabOrder(cancelCustomCanvasSizeButton);
    for (QWidget *next : std::initializer_list<QWidget *>{
             interpolatedEdit, pixelPitchEdit, unitsEdit, showBackground, backgroundBrowseButton,
             backgroundVideoFrameButton, backgroundClearButton, backgroundScaleEdit, editBackgroundScaleButton,
             backgroundXEdit, backgroundYEdit, gridColourButton, gridPixelsEdit, enableHdrEdit, editsEnabledEdit}) {
        // setTabOrder links just two widgets, so each control becomes the start of the next link.
        // The list follows the form from top to bottom; a new control needs its place in it.
        setTabOrder(previous, next);
        previous = next;
    }
}

CanvasPropertiesWidget::~CanvasPropertiesWidget()
{
    // The child controls live until QWidget's destructor, longer than the members of this class,
    // so their connections must end before the members go.
    disconnectChildren();
    // The size list goes while the definition it reads is still held.
    m_capacityModel.reset();
}

void CanvasPropertiesWidget::setPlatformConfiguration(const std::shared_ptr<PlatformConfiguration> &configuration)
{
    m_configuration = configuration;
    if (!configuration)
        return;
    const std::shared_ptr<const PlatformDefinition> definition = configuration->definition();
    {
        const QSignalBlocker blocker(canvasSizeEdit);
        // The order protects the old list and its definition. The box gets the new list while the
        // old one still exists, the move then frees the old list, and only after that does
        // m_listedDefinition let go of the definition the old list reads through a plain pointer.
        auto list = std::make_unique<ItemModels::CanvasCapacityModel>(definition.get());
        canvasSizeEdit->setModel(list.get());
        m_capacityModel = std::move(list);
        m_listedDefinition = definition;
    }
    canvasCapacityWidget->setPlatformCapabilities(definition.get());
    // Follows the size list, so that a capacity from the new model can be matched against the rows
    // of its own platform.
    setModel(configuration->propertyModel(PropertyIds::Canvas));

    // Fetched after setModel, so that they belong to the new configuration. A tool button takes
    // its text, icon and enabled state from its default action, which replaces the text from
    // retranslateUi and is why updatePropertyFlags has no case for these buttons.
    backgroundBrowseButton->setDefaultAction(propertyAction(CanvasBrowseAction));
    backgroundVideoFrameButton->setDefaultAction(propertyAction(CanvasSnapshotAction));
    backgroundClearButton->setDefaultAction(propertyAction(CanvasClearAction));
    editBackgroundScaleButton->setDefaultAction(propertyAction(CanvasEditScaleAction));
    showBackground->setAction(propertyAction(CanvasShowAction));
    editsEnabledEdit->setAction(propertyAction(CanvasEditsEnabledAction));
}

void CanvasPropertiesWidget::retranslate()
{
    PropertiesWidgetContainer::retranslate();
    retranslateUnits();
    // Announces changed display texts so that the box reads them again. Unlike a model reset this
    // keeps the chosen row. An empty list is left out, as its last row would be -1.
    if (m_capacityModel && m_capacityModel->rowCount() > 0)
        emit m_capacityModel->dataChanged(m_capacityModel->index(0, 0),
                                          m_capacityModel->index(m_capacityModel->rowCount() - 1, 0),
                                          {Qt::DisplayRole});
}

void CanvasPropertiesWidget::retranslateUnits()
{
    for (const CanvasUnitEntry &entry : canvasUnitEntries) {
        // Finds the row by its unit and changes the text alone, so the item data, the current row
        // and the model's value stay as they are.
        const int index = unitsEdit->findData(entry.unit);
        if (index >= 0)
            unitsEdit->setItemText(index, canvasText(entry.text));
    }
}

void CanvasPropertiesWidget::refreshProperties()
{
    if (!model())
        return;
    // Going up through the ids fills the pitch list (3) before the current pitch (4) is looked up
    // in it.
    for (int property = CanvasHideVideoSnapshot; property <= CanvasGridSpacing; ++property)
        refreshPropertyValue(property);
    // Flags are read just for properties that updatePropertyFlags handles: 2 and 4 to 13. The ids
    // 0, 1 and 3 have no case there.
    refreshPropertyFlags(CanvasSizeWarning);
    for (int property = CanvasPixelPitch; property <= CanvasGridSpacing; ++property)
        refreshPropertyFlags(property);
}

// Shows one model value. Controls whose change signals write to the model are set under a
// QSignalBlocker, or showing a value would send it back as an edit. An id without a case is
// ignored, such as CanvasBackgroundShown, whose check box works through its action.
void CanvasPropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    switch (property) {
    case CanvasHideVideoSnapshot:
        // The property says hide, hence the negation: true takes the button away.
        backgroundVideoFrameButton->setVisible(!value.toBool());
        break;
    case CanvasCapacityValue:
        // A value of another type, such as an invalid one, shows as a default-constructed
        // capacity.
        showCapacity(value.canConvert<CanvasCapacity>() ? value.value<CanvasCapacity>() : CanvasCapacity());
        // Must follow showCapacity: filling the editor may report a change, and that would bring
        // the buttons up through showCustomButtons.
        hideCustomButtons();
        break;
    case CanvasSizeWarning:
        canvasSizeWarningLabel->setText(value.toString());
        break;
    case CanvasPitchesInUse: {
        const QSignalBlocker blocker(pixelPitchEdit);
        pixelPitchEdit->clear();
        // The set gives the pitches in ascending order without duplicates. The text is rounded
        // while the data keeps the full number: 2.604 shows as 2.60mm and is written as 2.604.
        for (double pitch : value.value<std::set<double>>())
            pixelPitchEdit->addItem(QString::number(pitch, 'f', 2) + QStringLiteral("mm"), pitch);
        // Clearing the list lost the current row, so the pitch is read from the model again. One
        // that is not in the list gives -1, and the box shows no entry.
        pixelPitchEdit->setCurrentIndex(pixelPitchEdit->findData(modelValue(CanvasPixelPitch)));
        break;
    }
    case CanvasPixelPitch: {
        const QSignalBlocker blocker(pixelPitchEdit);
        pixelPitchEdit->setCurrentIndex(pixelPitchEdit->findData(value));
        break;
    }
    case CanvasInterpolated: {
        const QSignalBlocker blocker(interpolatedEdit);
        interpolatedEdit->setChecked(value.toBool());
        break;
    }
    case CanvasUnits: {
        const QSignalBlocker blocker(unitsEdit);
        unitsEdit->setCurrentIndex(unitsEdit->findData(value.toInt()));
        break;
    }
    case CanvasHdr: {
        const QSignalBlocker blocker(enableHdrEdit);
        enableHdrEdit->setChecked(value.toBool());
        break;
    }
    case CanvasBackgroundScale:
    case CanvasBackgroundX:
    case CanvasBackgroundY: {
        PositionSpinBox *box = property == CanvasBackgroundScale ? backgroundScaleEdit
            : property == CanvasBackgroundX                      ? backgroundXEdit
                                                                 : backgroundYEdit;
        const QSignalBlocker blocker(box);
        box->setValue(value.toDouble());
        break;
    }
    case CanvasGridColour: {
        const QColor colour = value.canConvert<QColor>() ? value.value<QColor>() : QColor();
        gridColourButton->setColour(colour.rgba64());
        // The picker is a shared one, so it is touched only while the handle kept by
        // openGridColourPicker is open.
        if (m_gridColourPicker.isOpen() && ColourPickerWidget::shared()) {
            // The picker reports every colour set into it to the change callback; the model's
            // own colour does not go back to it.
            m_showingModelColour = true;
            ColourPickerWidget::shared()->setColour(colour.rgba64());
            m_showingModelColour = false;
        }
        break;
    }
    case CanvasGridSpacing: {
        const QSignalBlocker blocker(gridPixelsEdit);
        gridPixelsEdit->setValue(value.toInt());
        break;
    }
    default:
        break;
    }
}

// Applies enabled and visible per property as its controls need them. Most background and grid
// controls are only enabled or disabled, so their rows keep their place, while other cases hide
// controls together with their labels.
void CanvasPropertiesWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    const bool enabled = flags.testFlag(AbstractPropertyModel::Enabled);
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    switch (property) {
    case CanvasSizeWarning:
        canvasSizeWarningLabel->setVisible(visible);
        break;
    case CanvasPixelPitch:
        // Hides the list alone. The row's label and container follow CanvasInterpolated, so with
        // that visible and this not, the label and the check box remain without the list.
        pixelPitchEdit->setVisible(visible);
        pixelPitchEdit->setEnabled(enabled);
        break;
    case CanvasInterpolated:
        pixelPitchLabel->setVisible(visible);
        pixelPitchContainer->setVisible(visible);
        interpolatedEdit->setEnabled(enabled);
        break;
    case CanvasUnits:
        unitsLabel->setVisible(visible);
        unitsContainer->setVisible(visible);
        unitsEdit->setEnabled(enabled);
        break;
    case CanvasHdr:
        enableHdrEdit->setVisible(visible);
        break;
    case CanvasBackgroundShown:
        showBackground->setEnabled(enabled);
        break;
    case CanvasBackgroundScale:
        backgroundScaleEdit->setEnabled(enabled);
        break;
    case CanvasBackgroundX:
        backgroundXEdit->setEnabled(enabled);
        break;
    case CanvasBackgroundY:
        backgroundYEdit->setEnabled(enabled);
        break;
    case CanvasGridColour:
        gridColourButton->setEnabled(enabled);
        break;
    case CanvasGridSpacing:
        gridPixelsEdit->setEnabled(enabled);
        break;
    default:
        break;
    }
}

// The test below asks isHidden, which tells whether the button itself was hidden. isVisible
// depends on the ancestors too, and here one of them may be what is being hidden, so a pending
// custom size could be missed.
void CanvasPropertiesWidget::hideEvent(QHideEvent *event)
{
    PropertiesWidgetContainer::hideEvent(event);
    // A custom size not yet applied ends with the popover; the stored capacity shows again.
    if (!applyCustomCanvasSizeButton->isHidden() || !cancelCustomCanvasSizeButton->isHidden())
        cancelCustomCapacity();
}

void CanvasPropertiesWidget::onCanvasSizeActivated(int index)
{
    // Null data marks the custom entry. Choosing it opens the editor and leaves the model alone; a
    // preset's data is the capacity itself and is written at once.
    const QVariant data = canvasSizeEdit->itemData(index, Qt::UserRole);
    if (data.isNull())
        startCustomCapacity();
    else
        setModelValue(CanvasCapacityValue, data);
}

// Begins a custom size from the capacity the editor holds, which is the one last shown, so the
// user starts from the present size. The model keeps its value until applyCustomCapacity.
void CanvasPropertiesWidget::startCustomCapacity()
{
    CanvasCapacity custom = canvasCapacityWidget->capacity();
    custom.setResolution(custom.resolution);
    // There is no definition before the first configuration; with one, the start values are
    // clamped before the editor shows them.
    if (m_listedDefinition)
        m_listedDefinition->clampCanvasCapacity(custom);
    showCapacity(custom);
    canvasCapacityWidget->setFocus(Qt::OtherFocusReason);
    // Called here directly, so that the start values can be applied or cancelled without a prior
    // edit.
    showCustomButtons();
}

void CanvasPropertiesWidget::showCapacity(const CanvasCapacity &capacity)
{
    {
        const QSignalBlocker blocker(canvasSizeEdit);
        // A capacity is no comparable meta type, so the rows are compared here rather than by
        // findData: the custom entry has no capacity, a preset row an equal one.
        int index = -1;
        // Stops at the first match. With rows preset A, preset B and custom, a capacity equal to B
        // gives 1, one with customResolution gives 2, and an unlisted one without that flag leaves
        // -1, which shows no entry.
        for (int row = 0; row < canvasSizeEdit->count() && index < 0; ++row) {
            const QVariant data = canvasSizeEdit->itemData(row, Qt::UserRole);
            if (capacity.customResolution
                    ? data.isNull()
                    : (data.canConvert<CanvasCapacity>() && data.value<CanvasCapacity>() == capacity))
                index = row;
        }
        canvasSizeEdit->setCurrentIndex(index);
    }
    // The editor gets the capacity even when it stays hidden, because startCustomCapacity takes
    // its start values from it.
    canvasCapacityWidget->setCapacity(capacity);
    canvasCapacityWidget->setVisible(capacity.customResolution);
    canvasCapacityWidget->setSizePolicy(capacity.customResolution ? m_capacityShownPolicy : m_capacityHiddenPolicy);
}

void CanvasPropertiesWidget::showCustomButtons()
{
    applyCustomCanvasSizeButton->show();
    cancelCustomCanvasSizeButton->show();
    // Runs after every reported change, so the apply button goes grey as soon as the size is not
    // acceptable and comes back when it is; cancel stays usable throughout.
    applyCustomCanvasSizeButton->setEnabled(canvasCapacityWidget->isAcceptable());
}

void CanvasPropertiesWidget::hideCustomButtons()
{
    applyCustomCanvasSizeButton->hide();
    cancelCustomCanvasSizeButton->hide();
}

// Writes the edited size to the model. The capacity is copied out of the editor first, as a
// resulting value update would refill the editor through showCapacity.
void CanvasPropertiesWidget::applyCustomCapacity()
{
    const CanvasCapacity capacity = canvasCapacityWidget->capacity();
    hideCustomButtons();
    setModelValue(CanvasCapacityValue, QVariant::fromValue(capacity));
}

// Undoes an unapplied size by showing the model's value again: updatePropertyValue resets the size
// box and the editor, and for a stored preset the editor disappears.
void CanvasPropertiesWidget::cancelCustomCapacity()
{
    hideCustomButtons();
    refreshPropertyValue(CanvasCapacityValue);
}

// Opens the shared picker at the button with the model's colour. Picked colours are written to the
// model as the picker reports them, without an apply step. The returned handle is kept so that
// updatePropertyValue can pass later model changes to the open picker.
void CanvasPropertiesWidget::openGridColourPicker()
{
    const QColor colour = modelValue(CanvasGridColour).value<QColor>();
    m_gridColourPicker = ColourPickerWidget::showAt(
        colour.rgba64(), gridColourButton, gridColourButton->rect(), Qt::BottomEdge,
        [this](const QRgba64 &picked) {
            // The flag is set while updatePropertyValue puts the model's colour into the picker;
            // without this test that colour would come back as an edit.
            if (!m_showingModelColour)
                setModelValue(CanvasGridColour, QColor::fromRgba64(picked));
        },
        {}, {}, gridColourButton->bitDepth());
}
