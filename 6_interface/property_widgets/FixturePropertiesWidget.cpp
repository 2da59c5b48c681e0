/*
 * Builds the fixture panel and ties its editors to the property model in both directions. setupUi
 * creates the widgets, and the constructor then styles them, attaches the model and connects the
 * editors, in that order. Steps, typed values and the lock go out through stepModelValue and
 * editModelValue, while updatePropertyValue and updatePropertyFlags turn a property's value and
 * flags into what the widgets show. refreshProperties asks for both again. The Property numbers
 * are the one key that all these paths share.
 */
#include "property_widgets/FixturePropertiesWidget.h"

#include "property_widgets/PanelForm.h"
#include "widgets/editors/PositionSpinBox.h"
#include "widgets/editors/RotationSpinBox.h"

#include "platform_configurations/PlatformConfiguration.h"
#include "vortan_widgets/ElidedLabel.h"
#include "vortan_widgets/PositionUnitMapper.h"
#include "vortan_widgets/VortanToolButton.h"
#include "zentavo_objects/Group.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSize>
#include <QSpacerItem>
#include <QToolButton>

// Lays the form out as a two-column grid, captions on the left and values on the right: rows 0 to
// 4 are read only, row 5 is the dividing line, and rows 6 to 8 hold the lock, the position and the
// rotation. A value cell with several widgets gets a nested layout. The texts come last, as
// retranslateUi uses the labels without a null check.
void Ui::FixturePropertiesWidget::setupUi(QWidget *form)
{
    // A name the form already has is kept.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("FixturePropertiesWidget"));
    form->resize(300, 260);
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    manufacturerLabel = PanelForm::rowLabel(form, "manufacturerLabel");
    gridLayout->addWidget(manufacturerLabel, 0, 0);
    manufacturerDisplay = PanelForm::valueLabel(form, "manufacturerDisplay");
    gridLayout->addWidget(manufacturerDisplay, 0, 1);

    typeLabel = PanelForm::rowLabel(form, "typeLabel");
    gridLayout->addWidget(typeLabel, 1, 0);
    horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    typeDisplay = PanelForm::valueLabel(form, "typeDisplay");
    horizontalLayout_2->addWidget(typeDisplay);
    changeTypeButton = new VortanToolButton(form);
    changeTypeButton->setObjectName(QStringLiteral("changeTypeButton"));
    horizontalLayout_2->addWidget(changeTypeButton);
    gridLayout->addLayout(horizontalLayout_2, 1, 1);

    resolutionLabel = PanelForm::rowLabel(form, "resolutionLabel");
    gridLayout->addWidget(resolutionLabel, 2, 0);
    resolutionDisplay = PanelForm::valueLabel(form, "resolutionDisplay");
    gridLayout->addWidget(resolutionDisplay, 2, 1);

    maxFrameRateLabel = PanelForm::rowLabel(form, "maxFrameRateLabel");
    gridLayout->addWidget(maxFrameRateLabel, 3, 0);
    maxFrameRateDisplay = PanelForm::valueLabel(form, "maxFrameRateDisplay");
    gridLayout->addWidget(maxFrameRateDisplay, 3, 1);

    groupLabel = PanelForm::rowLabel(form, "groupLabel");
    gridLayout->addWidget(groupLabel, 4, 0);
    groupDisplay = new ElidedLabel(form);
    groupDisplay->setObjectName(QStringLiteral("groupDisplay"));
    gridLayout->addWidget(groupDisplay, 4, 1);

    line = PanelForm::sunkenLine(form, "line");
    gridLayout->addWidget(line, 5, 0, 1, 2);

    positionLabel = new QLabel(form);
    positionLabel->setObjectName(QStringLiteral("positionLabel"));
    gridLayout->addWidget(positionLabel, 6, 0);
    horizontalLayout_6 = new QHBoxLayout;
    horizontalLayout_6->setObjectName(QStringLiteral("horizontalLayout_6"));
    lockButton = PanelForm::lockButton(form);
    horizontalLayout_6->addWidget(lockButton);
    horizontalLayout_6->addItem(PanelForm::horizontalSpacer());
    gridLayout->addLayout(horizontalLayout_6, 6, 1);

    xPositionLabel = PanelForm::rowLabel(form, "xPositionLabel");
    gridLayout->addWidget(xPositionLabel, 7, 0);
    horizontalLayout_14 = new QHBoxLayout;
    horizontalLayout_14->setObjectName(QStringLiteral("horizontalLayout_14"));
    xPositionEdit = PanelForm::positionBox(form, "xPositionEdit");
    horizontalLayout_14->addWidget(xPositionEdit);
    yPositionLabel = PanelForm::rowLabel(form, "yPositionLabel");
    horizontalLayout_14->addWidget(yPositionLabel);
    yPositionEdit = PanelForm::positionBox(form, "yPositionEdit");
    horizontalLayout_14->addWidget(yPositionEdit);
    horizontalLayout_14->addItem(PanelForm::horizontalSpacer());
    gridLayout->addLayout(horizontalLayout_14, 7, 1);

    rotationLabel = PanelForm::rowLabel(form, "rotationLabel");
    gridLayout->addWidget(rotationLabel, 8, 0);
    // This row is a widget and not a bare layout, since a layout cannot be hidden:
    // updatePropertyFlags hides the box, the hint and the Reorient button with one call on the
    // container.
    rotationContainer = new QWidget(form);
    rotationContainer->setObjectName(QStringLiteral("rotationContainer"));
    rotationContainerLayout = new QHBoxLayout(rotationContainer);
    rotationContainerLayout->setObjectName(QStringLiteral("rotationContainerLayout"));
    // A layout set on a widget takes margins from the style; without zeros this row would sit
    // further in than the rows built from nested layouts.
    rotationContainerLayout->setContentsMargins(0, 0, 0, 0);
    rotationEdit = new RotationSpinBox(rotationContainer);
    rotationEdit->setObjectName(QStringLiteral("rotationEdit"));
    rotationContainerLayout->addWidget(rotationEdit);
    label = new QLabel(rotationContainer);
    label->setObjectName(QStringLiteral("label"));
    rotationContainerLayout->addWidget(label);
    rotationContainerLayout->addItem(PanelForm::horizontalSpacer());
    reorientButton = new VortanToolButton(rotationContainer);
    reorientButton->setObjectName(QStringLiteral("reorientButton"));
    rotationContainerLayout->addWidget(reorientButton);
    gridLayout->addWidget(rotationContainer, 8, 1);

    retranslateUi(form);
}

// Sets only the fixed captions; the displayed values are written by updatePropertyValue. setupUi
// must have run before.
void Ui::FixturePropertiesWidget::retranslateUi(QWidget *)
{
    // The form struct is no QObject and has no tr(), so the translation context is given by name.
    // Changing that name would lose the existing translations.
    const auto text = [](const char *source) { return QCoreApplication::translate("FixturePropertiesWidget", source); };
    manufacturerLabel->setText(text("Manufacturer"));
    typeLabel->setText(text("Type"));
    changeTypeButton->setText(text("Change"));
    resolutionLabel->setText(text("Resolution"));
    maxFrameRateLabel->setText(text("Max Frame Rate"));
    groupLabel->setText(text("Group"));
    positionLabel->setText(text("Position"));
    xPositionLabel->setText(QStringLiteral("X"));
    yPositionLabel->setText(QStringLiteral("Y"));
    rotationLabel->setText(text("Rotation"));
    label->setText(text("Positive is clockwise"));
    reorientButton->setText(text("Reorient"));
}

FixturePropertiesWidget::FixturePropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration,
                                                 QWidget *parent)
    : PropertiesWidgetContainer(parent)
{
    // The form's pointers are null until this call has built the payload, and everything below
    // uses them.
    setContentWidget(new UiPayload<Ui::FixturePropertiesWidget>(this));
    setCloseVisible(false);

    positionLabel->setProperty("label_style", 1);
    // The casts give the braced list one element type; with both QLabel and ElidedLabel pointers
    // in it the loop would not compile.
    for (QWidget *display : {static_cast<QWidget *>(manufacturerDisplay), static_cast<QWidget *>(typeDisplay),
                             static_cast<QWidget *>(resolutionDisplay), static_cast<QWidget *>(maxFrameRateDisplay),
                             static_cast<QWidget *>(groupDisplay)})
        display->setProperty("label_style", 2);
    lockButton->setIcon(PanelForm::lockIcon());
    // A long group name loses its middle, so its start and its end stay readable.
    groupDisplay->setElideMode(Qt::ElideMiddle);
    // A spin box clamps what it is given to its range, so the range is set before the model is
    // attached. A position of 1500000 would show as 1000000.
    for (PositionSpinBox *box : {xPositionEdit, yPositionEdit})
        box->setRange(-1000000, 1000000);
    xPositionEdit->setUnitMapper(&PositionUnitMapper::horizontal());
    yPositionEdit->setUnitMapper(&PositionUnitMapper::vertical());
    reorientButton->setAutoRaise(true);
    reorientButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    changeTypeButton->setAutoRaise(true);

    // Without a configuration the model is null and refreshProperties does nothing. The model is
    // attached before the connections below, so whatever this call puts into the boxes cannot come
    // back as an edit.
    setModel(configuration ? configuration->propertyModel(1) : nullptr);

    // The actions belong to the model, so they are fetched after setModel. A default action gives
    // the button its own text, icon and enabled state.
    reorientButton->setDefaultAction(propertyAction(reorientAction));
    changeTypeButton->setDefaultAction(propertyAction(changeTypeAction));

    // Makes a slot bound to one property. The number is captured by value because the outer
    // parameter is gone when the signal arrives.
    const auto stepper = [this](int property) {
        return [this, property](int steps) { stepModelValue(property, steps); };
    };
    const auto committer = [this](int property) {
        return [this, property](double value) { editModelValue(property, value); };
    };
    // Each box has two ways to the model: valueStepped passes a number of steps, valueChanged an
    // absolute value. qOverload picks the numeric signal where Qt also offers one with a text
    // argument.
    connect(xPositionEdit, &PositionSpinBox::valueStepped, this, stepper(XPosition));
    connect(xPositionEdit, qOverload<double>(&QDoubleSpinBox::valueChanged), this, committer(XPosition));
    connect(yPositionEdit, &PositionSpinBox::valueStepped, this, stepper(YPosition));
    connect(yPositionEdit, qOverload<double>(&QDoubleSpinBox::valueChanged), this, committer(YPosition));
    connect(rotationEdit, &RotationSpinBox::valueStepped, this, stepper(Rotation));
    connect(rotationEdit, qOverload<double>(&QDoubleSpinBox::valueChanged), this, committer(Rotation));
    // toggled is emitted for a state set from code as well as for a click, unless the button's
    // signals are blocked.
    connect(lockButton, &QToolButton::toggled, this, [this](bool locked) { editModelValue(Locked, locked); });

    // Each call puts its second widget right after its first, so the calls must follow the chain
    // from start to end.
    setTabOrder(changeTypeButton, lockButton);
    setTabOrder(lockButton, xPositionEdit);
    setTabOrder(xPositionEdit, yPositionEdit);
    setTabOrder(yPositionEdit, rotationEdit);
    setTabOrder(rotationEdit, reorientButton);
}

// The child widgets are destroyed in the base destructors, after this class's part is gone. A
// signal sent by one of them at that time would otherwise still run a lambda on this panel.
FixturePropertiesWidget::~FixturePropertiesWidget()
{
    disconnectChildren();
}

// Reads the values first and the flags second. Without a model the widgets keep what they show.
void FixturePropertiesWidget::refreshProperties()
{
    if (!model())
        return;
    for (int property : {Manufacturer, Type, Resolution, MaxFrameRate, XPosition, YPosition, Rotation, Locked, Group})
        refreshPropertyValue(property);
    // These are the properties that updatePropertyFlags has a case for; a new case there needs its
    // property here too.
    for (int property : {XPosition, YPosition, Rotation, MaxFrameRate})
        refreshPropertyFlags(property);
}

// Shows one property's value. An invalid value stands for no single value, and an unknown property
// number is ignored.
void FixturePropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    static const QString none = QStringLiteral("-");
    switch (property) {
    case Manufacturer:
        setLabelText(manufacturerDisplay, value.isValid() ? value.toString() : none);
        break;
    case Type:
        setLabelText(typeDisplay, value.isValid() ? value.toString() : none);
        break;
    // An invalid variant converts to a size of -1 by -1, and a size with a zero side is no
    // resolution either, so both show the dash. A size of 170 by 1 reads "170x1 pixels".
    case Resolution: {
        const QSize size = value.toSize();
        const bool shown = value.isValid() && size.width() > 0 && size.height() > 0;
        setLabelText(resolutionDisplay, shown ? tr("%1x%2 pixels").arg(size.width()).arg(size.height()) : none);
        break;
    }
    // A rate of 0 counts as unknown and shows the dash; 62.5 reads "Up to 62.50Hz".
    case MaxFrameRate: {
        const double rate = value.toDouble();
        const bool shown = value.isValid() && rate != 0.0;
        setLabelText(maxFrameRateDisplay, shown ? tr("Up to %1Hz").arg(rate, 0, 'f', 2) : none);
        break;
    }
    // The two special values lie at the top of the unsigned range, beyond a signed int, hence
    // toUInt. 4294967294 clears the text, 4294967295 reads "Ungrouped", and other numbers go to
    // groupDisplayName.
    case Group: {
        const uint group = value.toUInt();
        if (group == differentGroups)
            groupDisplay->setText(QString());
        else if (group == ungrouped)
            groupDisplay->setText(tr("Ungrouped"));
        else
            groupDisplay->setText(groupDisplayName(group));
        break;
    }
    case XPosition:
        PanelForm::showPosition(xPositionEdit, value);
        break;
    case YPosition:
        PanelForm::showPosition(yPositionEdit, value);
        break;
    case Rotation:
        PanelForm::showRotation(rotationEdit, value);
        break;
    case Locked:
        PanelForm::showLock(lockButton, value, tr("Unlock to edit"), tr("Lock to prevent edits"));
        break;
    default:
        break;
    }
}

// Applies the flags as each row needs them: the frame rate is only shown or hidden, X and Y are
// only enabled or disabled, and the rotation takes both.
void FixturePropertiesWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    const bool enabled = flags.testFlag(AbstractPropertyModel::Enabled);
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    switch (property) {
    case MaxFrameRate:
        maxFrameRateLabel->setVisible(visible);
        maxFrameRateDisplay->setVisible(visible);
        break;
    case XPosition:
        xPositionEdit->setEnabled(enabled);
        break;
    case YPosition:
        yPositionEdit->setEnabled(enabled);
        break;
    // Hiding the container also hides the hint and the Reorient button. Enabled reaches the box
    // alone, so the button keeps following its own action.
    case Rotation:
        rotationLabel->setVisible(visible);
        rotationContainer->setVisible(visible);
        rotationEdit->setEnabled(enabled);
        // The right-angle bit is a plain number and not one of the flag names used above, so it is
        // masked out of the integer value.
        PanelForm::setRightAngles(rotationEdit, (uint(flags) & rightAnglesOnly) != 0);
        break;
    default:
        break;
    }
}
