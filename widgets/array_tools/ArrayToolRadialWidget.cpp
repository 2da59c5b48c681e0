/*
 * Shows the settings of an array of spokes around a centre and keeps them in step with the
 * property model. The model has no separate properties for spokes: its Width is used as the spoke
 * count, its Height as the number of fixtures per spoke and its VSpace as the gap along a spoke.
 * The constructor binds slider and spin box pairs into rows, applies the current rotation flags
 * and then connects the signals. Later changes arrive by property id in the two update methods,
 * which need those rows to exist.
 */
#include "widgets/array_tools/ArrayToolRadialWidget.h"

#include "appengine/tools/ArrayToolPropertyModel.h"
#include "widgets/array_tools/ArrayToolForms.h"
#include "widgets/editors/PositionSpinBox.h"
#include "widgets/editors/RotationSpinBox.h"
#include "widgets/editors/SliderPositionSpinBoxHelper.h"
#include "widgets/editors/SliderRotationSpinBoxHelper.h"
#include "zentavo_objects/IconFiles.h"

#include "vortan_widgets/PositionUnitMapper.h"
#include "vortan_widgets/SliderSpinBoxHelper.h"
#include "vortan_widgets/VortanSlider.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

// Creates the widgets as children of the form and fills the grid from top to bottom; row 4 stays
// empty. The sliders all start with 0 to 99, which is not the working range of the lengths: the
// constructor passes wider limits for those, and updateRanges adapts them to the canvas.
void Ui::ArrayToolRadialWidget::setupUi(QWidget *form)
{
    using namespace ArrayToolForms;
    // Only a form without a name gets this one, so a name chosen by the caller survives.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("ArrayToolRadialWidget"));
    form->resize(int(dpiScaled(449)), int(dpiScaled(314)));
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    positionLabel = heading(form, "positionLabel");
    gridLayout->addWidget(positionLabel, 0, 0, 1, 3);
    xPositionLabel = rowLabel(form, "xPositionLabel");
    // The axis letters are the same in every language and are therefore missing from
    // retranslateUi.
    xPositionLabel->setText(QStringLiteral("X"));
    radialXPositionSlider = slider(form, "radialXPositionSlider", {0, 99});
    radialXPositionDoubleSpinBox = positionSpinBox(form, "radialXPositionDoubleSpinBox");
    addRow(gridLayout, 1, xPositionLabel, radialXPositionSlider, radialXPositionDoubleSpinBox);
    yPositionLabel = rowLabel(form, "yPositionLabel");
    yPositionLabel->setText(QStringLiteral("Y"));
    radialYPositionSlider = slider(form, "radialYPositionSlider", {0, 99});
    radialYPositionDoubleSpinBox = positionSpinBox(form, "radialYPositionDoubleSpinBox");
    addRow(gridLayout, 2, yPositionLabel, radialYPositionSlider, radialYPositionDoubleSpinBox);

    // Has no parent until addLayout below gives it to the grid layout. Heading and warning share
    // one row this way, and the warning needs no row of its own.
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    fixtureCountLabel = heading(form, "fixtureCountLabel");
    arraySizeWarningLabel = sizeWarning(form);
    horizontalLayout->addWidget(fixtureCountLabel);
    horizontalLayout->addWidget(arraySizeWarningLabel);
    gridLayout->addLayout(horizontalLayout, 3, 0, 1, 3);
    spokeCountLabel = rowLabel(form, "spokeCountLabel");
    spokeCountSlider = slider(form, "spokeCountSlider", {0, 99});
    spokeCountSpinBox = countSpinBox(form, "spokeCountSpinBox");
    addRow(gridLayout, 5, spokeCountLabel, spokeCountSlider, spokeCountSpinBox);
    fixturesPerSpokeLabel = rowLabel(form, "fixturesPerSpokeLabel");
    fixturesPerSpokeSlider = slider(form, "fixturesPerSpokeSlider", {0, 99});
    fixturesPerSpokeSpinBox = countSpinBox(form, "fixturesPerSpokeSpinBox");
    addRow(gridLayout, 6, fixturesPerSpokeLabel, fixturesPerSpokeSlider, fixturesPerSpokeSpinBox);

    spacingLabel = heading(form, "spacingLabel");
    gridLayout->addWidget(spacingLabel, 7, 0, 1, 3);
    fromCentreLabel = rowLabel(form, "fromCentreLabel");
    fromCentreSlider = slider(form, "fromCentreSlider", {0, 99});
    fromCentreDoubleSpinBox = positionSpinBox(form, "fromCentreDoubleSpinBox");
    addRow(gridLayout, 8, fromCentreLabel, fromCentreSlider, fromCentreDoubleSpinBox);
    betweenFixturesLabel = rowLabel(form, "betweenFixturesLabel");
    betweenFixturesSlider = slider(form, "betweenFixturesSlider", {0, 99});
    betweenFixturesDoubleSpinBox = positionSpinBox(form, "betweenFixturesDoubleSpinBox");
    addRow(gridLayout, 9, betweenFixturesLabel, betweenFixturesSlider, betweenFixturesDoubleSpinBox);

    rotationLabel = heading(form, "rotationLabel");
    gridLayout->addWidget(rotationLabel, 10, 0, 1, 3);
    gridRotationLabel = rowLabel(form, "gridRotationLabel");
    radialGridRotationSlider = slider(form, "radialGridRotationSlider", {0, 99});
    radialGridRotationDoubleSpinBox = rotationSpinBox(form, "radialGridRotationDoubleSpinBox");
    addRow(gridLayout, 11, gridRotationLabel, radialGridRotationSlider, radialGridRotationDoubleSpinBox);
    fixtureRotationLabel = rowLabel(form, "fixtureRotationLabel");
    radialFixtureRotationSlider = slider(form, "radialFixtureRotationSlider", {0, 99});
    radialFixtureRotationDoubleSpinBox = rotationSpinBox(form, "radialFixtureRotationDoubleSpinBox");
    addRow(gridLayout, 12, fixtureRotationLabel, radialFixtureRotationSlider, radialFixtureRotationDoubleSpinBox);

    // Fills in the texts of the labels made above, so it cannot move further up.
    retranslateUi(form);
}

// Can be repeated after a language change, as it only replaces texts. Some differ from the member
// names: positionLabel reads "Centre" and gridRotationLabel reads "Array".
void Ui::ArrayToolRadialWidget::retranslateUi(QWidget *form)
{
    // Texts are looked up under this context. Changing the string cuts them off from their
    // translations, and the English source texts would show instead.
    const auto text = [](const char *source) { return QCoreApplication::translate("ArrayToolRadialWidget", source); };
    form->setWindowTitle(text("Form"));
    positionLabel->setText(text("Centre"));
    fixtureCountLabel->setText(text("Fixture Count"));
    arraySizeWarningLabel->setText(text("Warning: Array is too large to commit"));
    spokeCountLabel->setText(text("Spoke Count"));
    fixturesPerSpokeLabel->setText(text("Fixtures Per Spoke"));
    spacingLabel->setText(text("Spacing"));
    fromCentreLabel->setText(text("From Centre"));
    betweenFixturesLabel->setText(text("Between Fixtures"));
    rotationLabel->setText(text("Rotation"));
    gridRotationLabel->setText(text("Array"));
    fixtureRotationLabel->setText(text("Fixture"));
}

// Uses the form's layout and labels from its first statement, so the form has to be set up before.
// The row members are assigned next, ahead of the flag calls and connections that lead to them.
ArrayToolRadialWidget::ArrayToolRadialWidget(ArrayToolPropertyModel *model, QWidget *parent)
    : TranslatableWidget(model, parent)
{
    gridLayout->setContentsMargins(0, 0, 0, 0);
    styleLabels({positionLabel, fixtureCountLabel, spacingLabel, rotationLabel}, arraySizeWarningLabel);

    // Integer and double limits describe the same span and belong together: changing one pair
    // means changing the other.
    m_xPosition =
        makeLengthRow(radialXPositionSlider, radialXPositionDoubleSpinBox, {-10000, 50000}, {-10000.0, 50000.0},
                      &ArrayToolRadialWidget::setXPosition, &ArrayToolRadialWidget::offsetXPosition);
    m_yPosition =
        makeLengthRow(radialYPositionSlider, radialYPositionDoubleSpinBox, {-10000, 30000}, {-10000.0, 30000.0},
                      &ArrayToolRadialWidget::setYPosition, &ArrayToolRadialWidget::offsetYPosition);
    radialXPositionDoubleSpinBox->setUnitMapper(&PositionUnitMapper::horizontal());
    radialYPositionDoubleSpinBox->setUnitMapper(&PositionUnitMapper::vertical());
    // The spoke count is written through setWidth and the fixtures per spoke through setHeight.
    // updatePropertyValue reads them back under the same two ids, so both places have to keep the
    // same pairing.
    m_spokeCount = makeCountRow(spokeCountSlider, spokeCountSpinBox, &ArrayToolRadialWidget::setWidth);
    m_fixturesPerSpoke =
        makeCountRow(fixturesPerSpokeSlider, fixturesPerSpokeSpinBox, &ArrayToolRadialWidget::setHeight);
    // The distance from the centre may reach 10000 here, ten times the limit of the spacing
    // between fixtures. Both limits give way to the canvas extent in updateRanges.
    m_fromCentre = makeLengthRow(fromCentreSlider, fromCentreDoubleSpinBox, {0, 10000}, {0.0, 10000.0},
                                 &ArrayToolRadialWidget::setRadius, &ArrayToolRadialWidget::offsetRadius);
    m_betweenFixtures = makeLengthRow(betweenFixturesSlider, betweenFixturesDoubleSpinBox, {0, 1000}, {0.0, 1000.0},
                                      &ArrayToolRadialWidget::setVSpace, &ArrayToolRadialWidget::offsetVSpace);
    // The radius is converted as a horizontal length and the spacing along the spoke as a vertical
    // one, in line with the fixture height that enters that spacing.
    fromCentreDoubleSpinBox->setUnitMapper(&PositionUnitMapper::horizontal());
    betweenFixturesDoubleSpinBox->setUnitMapper(&PositionUnitMapper::vertical());
    m_fixtureRotation =
        makeAngleRow(radialFixtureRotationSlider, radialFixtureRotationDoubleSpinBox,
                     &ArrayToolRadialWidget::setFixtureRotation, &ArrayToolRadialWidget::offsetFixtureRotation);
    m_gridRotation = makeAngleRow(radialGridRotationSlider, radialGridRotationDoubleSpinBox,
                                  &ArrayToolRadialWidget::setGridRotation, &ArrayToolRadialWidget::offsetGridRotation);

    // Applies the state the model already has, because the signal connected below tells of later
    // changes only.
    updatePropertyFlags(ArrayToolPropertyModel::FixtureRotation, model->flags(ArrayToolPropertyModel::FixtureRotation));
    updatePropertyFlags(ArrayToolPropertyModel::GridRotation, model->flags(ArrayToolPropertyModel::GridRotation));
    // With this widget as the receiver, Qt drops the connections when either side is destroyed.
    connect(model, &AbstractPropertyModel::valueChanged, this, &ArrayToolRadialWidget::updatePropertyValue);
    connect(model, &AbstractPropertyModel::flagsChanged, this, &ArrayToolRadialWidget::updatePropertyFlags);

    // Runs down the form as the user sees it, with the array rotation ahead of the fixture
    // rotation, whose row was bound first.
    ArrayToolForms::chainTabOrder(
        {radialXPositionSlider, radialXPositionDoubleSpinBox, radialYPositionSlider, radialYPositionDoubleSpinBox,
         spokeCountSlider, spokeCountSpinBox, fixturesPerSpokeSlider, fixturesPerSpokeSpinBox, fromCentreSlider,
         fromCentreDoubleSpinBox, betweenFixturesSlider, betweenFixturesDoubleSpinBox, radialGridRotationSlider,
         radialGridRotationDoubleSpinBox, radialFixtureRotationSlider, radialFixtureRotationDoubleSpinBox});
}

// Passes one changed property on to its row. HSpace has no row in this form and ends in default.
void ArrayToolRadialWidget::updatePropertyValue(int propertyId, const QVariant &value)
{
    using Model = ArrayToolPropertyModel;
    switch (propertyId) {
    case Model::CanvasSize:
    case Model::UnitScale:
        updateRanges();
        break;
    case Model::Width:
        // The natural radius is marked again whenever the number of spokes changes, and also for a
        // new fixture below. A change of Height does not move the mark.
        markSnap(fromCentreSlider, model()->naturalRadius());
        showCount(m_spokeCount, value);
        break;
    case Model::Height:
        showCount(m_fixturesPerSpoke, value);
        break;
    case Model::VSpace:
        // The stored value is the gap, and the row adds the fixture height to it: a gap of 15 with
        // a height of 30 is shown as 45. A gap of 0 falls on the snap mark.
        showLength(m_betweenFixtures, value.toDouble() + fixtureHeight());
        break;
    case Model::FixtureRotation:
        showAngle(m_fixtureRotation, value);
        break;
    case Model::GridRotation:
        showAngle(m_gridRotation, value);
        break;
    case Model::XPosition:
        showLength(m_xPosition, value.toDouble());
        break;
    case Model::YPosition:
        showLength(m_yPosition, value.toDouble());
        break;
    case Model::Radius:
        // Shown as stored: unlike the spacing, the radius contains no fixture size.
        showLength(m_fromCentre, value.toDouble());
        break;
    case Model::TemplateKey: {
        // The stored gap stays; the shown spacing moves by the change of the fixture height.
        const QSizeF old = updateFixtureSize();
        markSnap(betweenFixturesSlider, fixtureHeight());
        // With a height going from 30 to 20 and a spacing of 45, this gives 45 + 20 - 30 = 35. The
        // gap is 15 in both cases.
        m_betweenFixtures->setValue(betweenFixturesSlider->value() + fixtureHeight() - old.height());
        markSnap(fromCentreSlider, model()->naturalRadius());
        break;
    }
    case Model::CapacityAvailable:
        showSizeWarning(arraySizeWarningLabel, value);
        break;
    default:
        break;
    }
}

void ArrayToolRadialWidget::updatePropertyFlags(int propertyId, AbstractPropertyModel::Flags flags)
{
    // One heading stands above two rotation rows. Only the fixture rotation passes it on, so the
    // two sets of flags do not compete for it.
    if (propertyId == ArrayToolPropertyModel::FixtureRotation)
        applyRotationFlags(m_fixtureRotation, fixtureRotationLabel, rotationLabel, int(flags));
    else if (propertyId == ArrayToolPropertyModel::GridRotation)
        applyRotationFlags(m_gridRotation, gridRotationLabel, nullptr, int(flags));
}

// Sets new limits after a change of canvas size or unit scale. Radius and spacing get the same
// upper limit, the canvas extent, where the grid form has one limit for each axis.
void ArrayToolRadialWidget::updateRanges()
{
    updatePositionRanges(m_xPosition, m_yPosition);
    const double extent = canvasExtent();
    setLengthRange(m_fromCentre, extent);
    setLengthRange(m_betweenFixtures, extent);
    // Puts the mark for a gap of 0 back in place once the new limits are set.
    markSnap(betweenFixturesSlider, fixtureHeight());
}
