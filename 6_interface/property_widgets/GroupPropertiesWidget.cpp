/*
 * Builds the form for the selected groups and carries values between it and the property model in
 * both directions. Model changes come in through updatePropertyValue and updatePropertyFlags,
 * which hand most of the display work to the PanelForm helpers. User input goes out through short
 * slots that pass a whole value or a count of steps to the model. The constructor relies on a
 * fixed order: the form is made, the fields get their ranges and units, the model is bound, and
 * the signals are connected last. The colour picker is the one part outside the form, reached
 * through the popover handle that openColourPicker stores.
 */
#include "property_widgets/GroupPropertiesWidget.h"

#include "property_widgets/PanelForm.h"
#include "widgets/controls/ColourButton.h"
#include "widgets/controls/ColourPickerShow.h"
#include "widgets/editors/PositionSpinBox.h"
#include "widgets/editors/RotationSpinBox.h"
#include "widgets/labels/ControlledPropertyLabel.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "vortan_widgets/ColourPickerWidget.h"
#include "vortan_widgets/PositionUnitMapper.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpacerItem>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace {

// Used for offset X, offset Y and rotation, whose labels must be of this type because
// showControlState writes to them. The text stays empty until retranslateUi sets it.
ControlledPropertyLabel *controlledLabel(QWidget *form, const char *name)
{
    auto *label = new ControlledPropertyLabel(form);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    return label;
}

// Makes a bare named button. Its picture, icon size, flat look and click handler come later from
// the table in the constructor, so a new snap button needs a row there too.
QToolButton *snapButton(QWidget *parent, const char *name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// Bit 13: live control reaches the property; bit 14: it drives it now.
void showControlState(ControlledPropertyLabel *label, AbstractPropertyModel::Flags flags)
{
    // The two bits are tested separately: flags of 0x2000 give true and false, 0x6000 give true
    // and true. Other bits, such as the 0x1000 that rotation uses, do not affect the label.
    label->setControlState((uint(flags) & 0x2000) != 0, (uint(flags) & 0x4000) != 0);
}

} // namespace

// Creates the widgets with the form, or a container inside it, as parent, so Qt's parent tree
// deletes them and the struct's pointers own nothing. The outer grid has labels in column 0 and
// fields in column 1; separators and the rotation centre block span both.
void Ui::GroupPropertiesWidget::setupUi(QWidget *form)
{
    // A name that the form already has is kept, so style rules or lookups that use it go on
    // working.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("GroupPropertiesWidget"));
    form->resize(300, 360);
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    nameLabel = PanelForm::rowLabel(form, "nameLabel");
    gridLayout->addWidget(nameLabel, 0, 0);
    nameEdit = new QLineEdit(form);
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    gridLayout->addWidget(nameEdit, 0, 1);

    colourLabel = PanelForm::rowLabel(form, "colourLabel");
    gridLayout->addWidget(colourLabel, 1, 0);
    // Made without a parent; addLayout below hands it to the grid, which then owns it. The button
    // is already a child of the form by then.
    horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    colourButton = new ColourButton(form);
    colourButton->setObjectName(QStringLiteral("colourButton"));
    horizontalLayout_2->addWidget(colourButton);
    horizontalLayout_2->addItem(PanelForm::horizontalSpacer());
    gridLayout->addLayout(horizontalLayout_2, 1, 1);

    line = PanelForm::sunkenLine(form, "line");
    gridLayout->addWidget(line, 2, 0, 1, 2);

    positionLabel = new QLabel(form);
    positionLabel->setObjectName(QStringLiteral("positionLabel"));
    gridLayout->addWidget(positionLabel, 3, 0);
    horizontalLayout_3 = new QHBoxLayout;
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    lockButton = PanelForm::lockButton(form);
    horizontalLayout_3->addWidget(lockButton);
    horizontalLayout_3->addItem(PanelForm::horizontalSpacer());
    gridLayout->addLayout(horizontalLayout_3, 3, 1);

    offsetXLabel = controlledLabel(form, "offsetXLabel");
    gridLayout->addWidget(offsetXLabel, 4, 0);
    horizontalLayout_11 = new QHBoxLayout;
    horizontalLayout_11->setObjectName(QStringLiteral("horizontalLayout_11"));
    offsetXEdit = PanelForm::positionBox(form, "offsetXEdit");
    horizontalLayout_11->addWidget(offsetXEdit);
    offsetYLabel = controlledLabel(form, "offsetYLabel");
    horizontalLayout_11->addWidget(offsetYLabel);
    offsetYEdit = PanelForm::positionBox(form, "offsetYEdit");
    horizontalLayout_11->addWidget(offsetYEdit);
    horizontalLayout_11->addItem(PanelForm::horizontalSpacer());
    gridLayout->addLayout(horizontalLayout_11, 4, 1);

    rotationLabel = controlledLabel(form, "rotationLabel");
    gridLayout->addWidget(rotationLabel, 5, 0);
    // The field and its hint sit in a widget of their own, not in a bare layout like the offsets,
    // because updatePropertyFlags has to hide them and a layout has no setVisible.
    rotationContainer = new QWidget(form);
    rotationContainer->setObjectName(QStringLiteral("rotationContainer"));
    horizontalLayout = new QHBoxLayout(rotationContainer);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    // Without this the container would add its own margins and the field would sit further in than
    // those of the rows above, whose layouts are not wrapped in a widget.
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    rotationEdit = new RotationSpinBox(rotationContainer);
    rotationEdit->setObjectName(QStringLiteral("rotationEdit"));
    horizontalLayout->addWidget(rotationEdit);
    label = new QLabel(rotationContainer);
    label->setObjectName(QStringLiteral("label"));
    horizontalLayout->addWidget(label);
    horizontalLayout->addItem(PanelForm::horizontalSpacer());
    gridLayout->addWidget(rotationContainer, 5, 1);

    // Groups everything about the rotation centre, including its separator and title, so that one
    // setVisible call removes the block. The price is a second grid whose label column does not
    // follow the outer one; the constructor evens the two out.
    rotationCenterContainer = new QWidget(form);
    rotationCenterContainer->setObjectName(QStringLiteral("rotationCenterContainer"));
    rotationCenterContainerLayout = new QGridLayout(rotationCenterContainer);
    rotationCenterContainerLayout->setObjectName(QStringLiteral("rotationCenterContainerLayout"));
    // Zero margins let column 0 start at the same left edge as the outer grid's, which the shared
    // label width set in the constructor depends on.
    rotationCenterContainerLayout->setContentsMargins(0, 0, 0, 0);
    line_2 = PanelForm::sunkenLine(rotationCenterContainer, "line_2");
    rotationCenterContainerLayout->addWidget(line_2, 0, 0, 1, 2);
    anchorLabel = new QLabel(rotationCenterContainer);
    anchorLabel->setObjectName(QStringLiteral("anchorLabel"));
    rotationCenterContainerLayout->addWidget(anchorLabel, 1, 0, 1, 2);
    anchorXLabel = PanelForm::rowLabel(rotationCenterContainer, "anchorXLabel");
    rotationCenterContainerLayout->addWidget(anchorXLabel, 2, 0);
    horizontalLayout_7 = new QHBoxLayout;
    horizontalLayout_7->setObjectName(QStringLiteral("horizontalLayout_7"));
    anchorXEdit = PanelForm::positionBox(rotationCenterContainer, "anchorXEdit");
    horizontalLayout_7->addWidget(anchorXEdit);
    anchorYLabel = PanelForm::rowLabel(rotationCenterContainer, "anchorYLabel");
    horizontalLayout_7->addWidget(anchorYLabel);
    anchorYEdit = PanelForm::positionBox(rotationCenterContainer, "anchorYEdit");
    horizontalLayout_7->addWidget(anchorYEdit);
    horizontalLayout_7->addItem(PanelForm::horizontalSpacer());
    rotationCenterContainerLayout->addLayout(horizontalLayout_7, 2, 1);
    snapToLabel = PanelForm::rowLabel(rotationCenterContainer, "snapToLabel");
    rotationCenterContainerLayout->addWidget(snapToLabel, 3, 0);
    anchorSnapContainer = new QWidget(rotationCenterContainer);
    anchorSnapContainer->setObjectName(QStringLiteral("anchorSnapContainer"));
    // The buttons lie as the points they stand for: rows 0 to 2 are top, middle and bottom,
    // columns 0 to 2 are left, centre and right. Column 3 holds just a spacer.
    gridLayout_4 = new QGridLayout(anchorSnapContainer);
    gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));
    gridLayout_4->setContentsMargins(0, 0, 0, 0);
    snapTopLeftButton = snapButton(anchorSnapContainer, "snapTopLeftButton");
    gridLayout_4->addWidget(snapTopLeftButton, 0, 0);
    snapTopButton = snapButton(anchorSnapContainer, "snapTopButton");
    gridLayout_4->addWidget(snapTopButton, 0, 1);
    snapTopRightButton = snapButton(anchorSnapContainer, "snapTopRightButton");
    gridLayout_4->addWidget(snapTopRightButton, 0, 2);
    snapLeftButton = snapButton(anchorSnapContainer, "snapLeftButton");
    gridLayout_4->addWidget(snapLeftButton, 1, 0);
    snapCenterButton = snapButton(anchorSnapContainer, "snapCenterButton");
    gridLayout_4->addWidget(snapCenterButton, 1, 1);
    snapRightButton = snapButton(anchorSnapContainer, "snapRightButton");
    gridLayout_4->addWidget(snapRightButton, 1, 2);
    gridLayout_4->addItem(PanelForm::horizontalSpacer(), 1, 3);
    snapBottomLeftButton = snapButton(anchorSnapContainer, "snapBottomLeftButton");
    gridLayout_4->addWidget(snapBottomLeftButton, 2, 0);
    snapBottomButton = snapButton(anchorSnapContainer, "snapBottomButton");
    gridLayout_4->addWidget(snapBottomButton, 2, 1);
    snapBottomRightButton = snapButton(anchorSnapContainer, "snapBottomRightButton");
    gridLayout_4->addWidget(snapBottomRightButton, 2, 2);
    rotationCenterContainerLayout->addWidget(anchorSnapContainer, 3, 1);
    gridLayout->addWidget(rotationCenterContainer, 6, 0, 1, 2);

    // Has to come last, since it dereferences the labels and buttons created above.
    retranslateUi(form);
}

void Ui::GroupPropertiesWidget::retranslateUi(QWidget *)
{
    // Translations are looked up by this context string together with the English source, so
    // changing either one loses the existing translation and shows the English text.
    const auto text = [](const char *source) { return QCoreApplication::translate("GroupPropertiesWidget", source); };
    nameLabel->setText(text("Name"));
    colourLabel->setText(text("Colour"));
    colourButton->setText(QString());
    positionLabel->setText(text("Position"));
    offsetXLabel->setText(QStringLiteral("X"));
    offsetYLabel->setText(QStringLiteral("Y"));
    rotationLabel->setText(text("Rotation"));
    label->setText(text("Positive is clockwise"));
    anchorLabel->setText(text("Rotation Center"));
    anchorXLabel->setText(QStringLiteral("X"));
    anchorYLabel->setText(QStringLiteral("Y"));
    snapToLabel->setText(text("Snap To"));
    // The snap buttons carry pictures, set in the constructor, so their text is kept empty in
    // every language.
    for (QToolButton *button : {snapTopLeftButton, snapTopButton, snapTopRightButton, snapLeftButton, snapCenterButton,
                                snapRightButton, snapBottomLeftButton, snapBottomButton, snapBottomRightButton})
        button->setText(QString());
}

// Accepts a null configuration; the panel then has no model and its fields stay as the form made
// them.
GroupPropertiesWidget::GroupPropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration,
                                             QWidget *parent)
    : PropertiesWidgetContainer(parent)
{
    // The form's pointers start out null and the lines below dereference them at once, so the
    // payload has to be in place first.
    setContentWidget(new UiPayload<Ui::GroupPropertiesWidget>(this));
    setCloseVisible(false);

    positionLabel->setProperty("label_style", 1);
    anchorLabel->setProperty("label_style", 1);
    // The limits are symmetric so that negative offsets and centres can be entered. A spin box
    // clamps what lies outside its range, so a value of 1000001 would show as 1000000.
    for (PositionSpinBox *box : {offsetXEdit, offsetYEdit, anchorXEdit, anchorYEdit})
        box->setRange(-1000000, 1000000);
    // X fields take the horizontal mapper and Y fields the vertical one. Offset and centre of the
    // same axis must share a mapper, or the same position would read differently in the two.
    offsetXEdit->setUnitMapper(&PositionUnitMapper::horizontal());
    anchorXEdit->setUnitMapper(&PositionUnitMapper::horizontal());
    offsetYEdit->setUnitMapper(&PositionUnitMapper::vertical());
    anchorYEdit->setUnitMapper(&PositionUnitMapper::vertical());
    lockButton->setIcon(PanelForm::lockIcon());

    // Each snap button with its picture and the edges it sends.
    const std::pair<QToolButton *, Vortan::Edges> snaps[] = {
        {snapTopLeftButton, Vortan::TopEdge | Vortan::LeftEdge},
        {snapTopButton, Vortan::TopEdge},
        {snapTopRightButton, Vortan::TopEdge | Vortan::RightEdge},
        {snapLeftButton, Vortan::LeftEdge},
        {snapCenterButton, Vortan::NoEdges},
        {snapRightButton, Vortan::RightEdge},
        {snapBottomLeftButton, Vortan::BottomEdge | Vortan::LeftEdge},
        {snapBottomButton, Vortan::BottomEdge},
        {snapBottomRightButton, Vortan::BottomEdge | Vortan::RightEdge},
    };
    // The picture number follows the row order of the table: top left gets origin_1, centre
    // origin_5, bottom right origin_9. Moving a row therefore changes the pictures of the rows it
    // passes.
    int picture = 1;
    for (const auto &snap : snaps) {
        snap.first->setIcon(QIcon(QStringLiteral(":/icons/origin_%1_32x32.png").arg(picture++)));
        snap.first->setIconSize(QSize(32, 32));
        snap.first->setAutoRaise(true);
    }

    // Bound before the connections below exist, so values that reach the fields during binding
    // cannot come back through this class's slots as edits. As this is the constructor body,
    // virtual calls made from setModel already arrive at this class's overrides.
    setModel(configuration ? configuration->propertyModel(2) : nullptr);

    // editingFinished also fires when focus leaves a field that was not changed; setName does the
    // comparison that keeps such visits from reaching the model.
    connect(nameEdit, &QLineEdit::editingFinished, this, &GroupPropertiesWidget::setName);
    connect(colourButton, &QPushButton::clicked, this, &GroupPropertiesWidget::openColourPicker);
    // Each number field has two ways out: valueStepped delivers a relative count of steps,
    // valueChanged the complete new value. They end in different model calls, so a new field needs
    // both connections.
    connect(offsetXEdit, &PositionSpinBox::valueStepped, this, &GroupPropertiesWidget::offsetOffsetX);
    connect(offsetXEdit, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &GroupPropertiesWidget::setOffsetX);
    connect(offsetYEdit, &PositionSpinBox::valueStepped, this, &GroupPropertiesWidget::offsetOffsetY);
    connect(offsetYEdit, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &GroupPropertiesWidget::setOffsetY);
    connect(rotationEdit, &RotationSpinBox::valueStepped, this, &GroupPropertiesWidget::offsetRotation);
    connect(rotationEdit, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &GroupPropertiesWidget::setRotation);
    connect(anchorXEdit, &PositionSpinBox::valueStepped, this, &GroupPropertiesWidget::offsetAnchorX);
    connect(anchorXEdit, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &GroupPropertiesWidget::setAnchorX);
    connect(anchorYEdit, &PositionSpinBox::valueStepped, this, &GroupPropertiesWidget::offsetAnchorY);
    connect(anchorYEdit, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &GroupPropertiesWidget::setAnchorY);
    for (const auto &snap : snaps) {
        // Copied to a local so that the lambda holds the edges by value. The table is gone once
        // the constructor returns, while the clicks come later.
        const Vortan::Edges edges = snap.second;
        connect(snap.first, &QToolButton::clicked, this, [this, edges] { setAnchorPoint(edges); });
    }
    // toggled, unlike clicked, also fires when code changes the checked state.
    connect(lockButton, &QToolButton::toggled, this, &GroupPropertiesWidget::setLocked);

    // The label columns of both grids line up, at the width of the wider first cell.
    gridLayout->activate();
    // The cell rectangles read next are filled in by a layout pass, and none has run yet for a
    // panel that has not been shown.
    rotationCenterContainerLayout->activate();
    // Both cells lie in column 0. The rotation centre title spans two columns, but cellRect still
    // reports the one cell. With widths of 80 and 95, both grids get a minimum of 95.
    const int labelWidth =
        std::max(gridLayout->cellRect(0, 0).width(), rotationCenterContainerLayout->cellRect(1, 0).width());
    gridLayout->setColumnMinimumWidth(0, labelWidth);
    rotationCenterContainerLayout->setColumnMinimumWidth(0, labelWidth);

    // Each call places its second widget directly after its first, so the pairs must form a chain
    // in this order. The result follows the form from top to bottom; the snap buttons are not part
    // of the chain.
    setTabOrder(nameEdit, colourButton);
    setTabOrder(colourButton, lockButton);
    setTabOrder(lockButton, offsetXEdit);
    setTabOrder(offsetXEdit, offsetYEdit);
    setTabOrder(offsetYEdit, rotationEdit);
    setTabOrder(rotationEdit, anchorXEdit);
    setTabOrder(anchorXEdit, anchorYEdit);
}

// Runs while the members still exist. The child widgets are deleted later, in the QWidget
// destructor, and a field that signals at that point, such as a line edit losing focus, must not
// enter a slot that uses m_lastShownName.
GroupPropertiesWidget::~GroupPropertiesWidget()
{
    disconnectChildren();
}

// Pulls the current state through refreshPropertyValue and refreshPropertyFlags for the properties
// listed here; a property added to the enum must be added to these lists as well to be shown.
void GroupPropertiesWidget::refreshProperties()
{
    // With no model there is nothing to read, and the fields keep what they last showed.
    if (!model())
        return;
    // AnchorPoint is missing on purpose: the snap buttons write it, and updatePropertyValue has no
    // case that could display it.
    for (int property : {Name, Colour, OffsetX, OffsetY, Rotation, AnchorX, AnchorY, Locked})
        refreshPropertyValue(property);
    // These are the properties that updatePropertyFlags has cases for. AnchorX stands for the
    // whole rotation centre, and the name's flag is read together with its value.
    for (int property : {OffsetX, OffsetY, Rotation, AnchorX})
        refreshPropertyFlags(property);
}

// Receives one property at a time and moves its value into the matching field. Properties without
// a case, AnchorPoint among them, are ignored.
void GroupPropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    switch (property) {
    case Name: {
        AbstractPropertyModel *bound = model();
        // Whether the name is a default is told by a flag and not by the value, so the flags are
        // read from the model here; without a model the name counts as an ordinary one.
        // m_lastShownName goes along because setName later compares the field with it.
        PanelForm::showName(nameEdit, value, bound && (uint(bound->flags(Name)) & defaultName) != 0, m_lastShownName);
        break;
    }
    case Colour: {
        const QRgba64 colour = value.value<QColor>().rgba64();
        colourButton->setColour(colour);
        // The cast gives null when the popover has no content or holds something other than a
        // picker, and then just the button is updated.
        if (auto *picker = qobject_cast<ColourPickerWidget *>(m_popover.content())) {
            // The flag is up for the length of this call alone, so it stops a report made from
            // inside setColour. A report that arrived later would count as the user's choice.
            m_showingColour = true;
            picker->setColour(colour);
            m_showingColour = false;
        }
        break;
    }
    case OffsetX:
        PanelForm::showPosition(offsetXEdit, value);
        break;
    case OffsetY:
        PanelForm::showPosition(offsetYEdit, value);
        break;
    case Rotation:
        PanelForm::showRotation(rotationEdit, value);
        break;
    case AnchorX:
        PanelForm::showPosition(anchorXEdit, value);
        break;
    case AnchorY:
        PanelForm::showPosition(anchorYEdit, value);
        break;
    case Locked:
        // tr looks in the class's context, GroupPropertiesWidget, the same one that retranslateUi
        // names by hand.
        PanelForm::showLock(lockButton, value, tr("Unlock to edit"), tr("Lock to prevent edits"));
        break;
    default:
        break;
    }
}

// Turns a property's flags into enabled and visible widgets. Name, Colour and Locked have no case,
// so their fields are not disabled here.
void GroupPropertiesWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    const bool enabled = flags.testFlag(AbstractPropertyModel::Enabled);
    switch (property) {
    // Each axis follows its own flags, so X can be locked out while Y stays editable. The label is
    // never disabled with the field; it just shows the control state.
    case OffsetX:
        showControlState(offsetXLabel, flags);
        offsetXEdit->setEnabled(enabled);
        break;
    case OffsetY:
        showControlState(offsetYLabel, flags);
        offsetYEdit->setEnabled(enabled);
        break;
    case Rotation: {
        // Rotation's visibility also decides over the rotation centre, which has no use without
        // it. Label, field and centre block must change together, or a part of the row would be
        // left behind.
        const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
        rotationLabel->setVisible(visible);
        rotationContainer->setVisible(visible);
        rotationCenterContainer->setVisible(visible);
        showControlState(rotationLabel, flags);
        rotationEdit->setEnabled(enabled);
        // The bit is independent of the two control bits: flags of 0x7000 mark the label as
        // reached and driven and also limit the field to right angles.
        PanelForm::setRightAngles(rotationEdit, (uint(flags) & rightAnglesOnly) != 0);
        break;
    }
    // The flags of AnchorX govern both coordinates and the nine buttons. AnchorY has no case, so a
    // change of its flags alone alters nothing here.
    case AnchorX:
        anchorXEdit->setEnabled(enabled);
        anchorYEdit->setEnabled(enabled);
        anchorSnapContainer->setEnabled(enabled);
        break;
    default:
        break;
    }
}

// On a real change takeChangedName returns true and leaves the new text in m_lastShownName, which
// is what gets sent. A second editingFinished with the same text then sends nothing.
void GroupPropertiesWidget::setName()
{
    if (PanelForm::takeChangedName(nameEdit, m_lastShownName))
        editModelValue(Name, m_lastShownName);
}

// Called from the picker's callback for each colour it reports. Colours that updatePropertyValue
// is just putting into the picker are dropped, otherwise a model change would be written straight
// back.
void GroupPropertiesWidget::setGroupColour(QRgba64 colour)
{
    if (m_showingColour)
        return;
    setModelValue(Colour, colourFromRgba64(colour));
}

// Passes a signed count, not a number read from the field, so the size of a step and the resulting
// offset are left to the model.
void GroupPropertiesWidget::offsetOffsetX(int steps)
{
    stepModelValue(OffsetX, steps);
}

// Sends the complete offset, replacing the old one, where offsetOffsetX moves relative to it.
void GroupPropertiesWidget::setOffsetX(double value)
{
    editModelValue(OffsetX, value);
}

void GroupPropertiesWidget::offsetOffsetY(int steps)
{
    stepModelValue(OffsetY, steps);
}

void GroupPropertiesWidget::setOffsetY(double value)
{
    editModelValue(OffsetY, value);
}

void GroupPropertiesWidget::offsetRotation(int steps)
{
    stepModelValue(Rotation, steps);
}

// The angle is absolute and positive clockwise, as the hint beside the field says.
void GroupPropertiesWidget::setRotation(double value)
{
    editModelValue(Rotation, value);
}

void GroupPropertiesWidget::offsetAnchorX(int steps)
{
    stepModelValue(AnchorX, steps);
}

// Typing a coordinate writes this axis alone, while a snap button goes through setAnchorPoint and
// names a point for both.
void GroupPropertiesWidget::setAnchorX(double value)
{
    editModelValue(AnchorX, value);
}

void GroupPropertiesWidget::offsetAnchorY(int steps)
{
    stepModelValue(AnchorY, steps);
}

void GroupPropertiesWidget::setAnchorY(double value)
{
    editModelValue(AnchorY, value);
}

// No coordinates are worked out here. Top left sends TopEdge and LeftEdge combined, centre sends
// NoEdges, and the X and Y fields change when the model delivers new AnchorX and AnchorY values.
// The cast stores the edges as a plain number in the variant.
void GroupPropertiesWidget::setAnchorPoint(Vortan::Edges edges)
{
    setModelValue(AnchorPoint, uint(edges));
}

// Writes the lock and touches no field; the fields are disabled or enabled when
// updatePropertyFlags receives their new Enabled flags.
void GroupPropertiesWidget::setLocked(bool locked)
{
    editModelValue(Locked, locked);
}

void GroupPropertiesWidget::openColourPicker()
{
    // The shared picker may outlive the panel.
    const QPointer<GroupPropertiesWidget> panel(this);
    // The handle is kept so that updatePropertyValue can find the open picker and keep its colour
    // in step with the model.
    m_popover = showColourPicker(colourButton, Qt::BottomEdge,
                                 [panel](const QRgba64 &colour) {
                                     // The QPointer becomes null once the panel is destroyed, so a
                                     // colour picked after that is dropped instead of reaching a
                                     // dead object.
                                     if (panel)
                                         panel->setGroupColour(colour);
                                 },
                                 {}, {});
}
