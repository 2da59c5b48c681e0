/*
 * Builds and runs the panel for an array of spokes, over the same model properties as a
 * rectangular one: Width holds the number of spokes and Height the fixtures on each. The
 * constructor pairs the form's sliders and spin boxes, hands over the setters and then connects
 * the model, whose values come back through updatePropertyValue(). The spacing along a spoke is
 * stored as a gap and shown with the fixture height added, while the radius is shown as stored.
 * Changes of canvas or unit scale go through updateRanges(), and changes of fixture move the shown
 * spacing.
 */
#include "widgets/array_tools/ArrayToolRadialWidget.h"

#include "appengine/tools/ArrayToolPropertyModel.h"
#include "widgets/array_tools/ArrayToolForms.h"
#include "widgets/editors/PositionSpinBox.h"
#include "widgets/editors/RotationSpinBox.h"
#include "widgets/editors/SliderPositionSpinBoxHelper.h"
#include "zentavo_objects/IconFiles.h"

#include "vortan_widgets/PositionUnitMapper.h"
#include "vortan_widgets/SliderSpinBoxHelper.h"
#include "vortan_widgets/VortanSlider.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

// Each slider gets the same placeholder range, angles and positions included, so the form is
// usable only after the constructor has set up the rows. Some object names carry a "radial" prefix
// that their labels lack; retranslateUi() works through the pointers and does not depend on them.
void Ui::ArrayToolRadialWidget::setupUi(QWidget *form)
{
    using namespace ArrayToolForms;
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("ArrayToolRadialWidget"));
    form->resize(int(dpiScaled(449)), int(dpiScaled(314)));
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    // Row 4 stays empty; the sliders keep Qt's range until the panel sets theirs.
    const QPair<int, int> range{0, 99};
    positionLabel = heading(form, gridLayout, 0, "positionLabel");
    lengthRow(form, gridLayout, 1, {"xPositionLabel", "radialXPositionSlider", "radialXPositionDoubleSpinBox"}, range,
              xPositionLabel, radialXPositionSlider, radialXPositionDoubleSpinBox);
    lengthRow(form, gridLayout, 2, {"yPositionLabel", "radialYPositionSlider", "radialYPositionDoubleSpinBox"}, range,
              yPositionLabel, radialYPositionSlider, radialYPositionDoubleSpinBox);
    // Set here and not in retranslateUi(), as the axis letters are not translated.
    xPositionLabel->setText(QStringLiteral("X"));
    yPositionLabel->setText(QStringLiteral("Y"));
    horizontalLayout = headingWithWarning(form, gridLayout, 3, "horizontalLayout", "fixtureCountLabel",
                                          fixtureCountLabel, arraySizeWarningLabel);
    countRow(form, gridLayout, 5, {"spokeCountLabel", "spokeCountSlider", "spokeCountSpinBox"}, range, spokeCountLabel,
             spokeCountSlider, spokeCountSpinBox);
    countRow(form, gridLayout, 6, {"fixturesPerSpokeLabel", "fixturesPerSpokeSlider", "fixturesPerSpokeSpinBox"}, range,
             fixturesPerSpokeLabel, fixturesPerSpokeSlider, fixturesPerSpokeSpinBox);
    spacingLabel = heading(form, gridLayout, 7, "spacingLabel");
    lengthRow(form, gridLayout, 8, {"fromCentreLabel", "fromCentreSlider", "fromCentreDoubleSpinBox"}, range,
              fromCentreLabel, fromCentreSlider, fromCentreDoubleSpinBox);
    lengthRow(form, gridLayout, 9, {"betweenFixturesLabel", "betweenFixturesSlider", "betweenFixturesDoubleSpinBox"},
              range, betweenFixturesLabel, betweenFixturesSlider, betweenFixturesDoubleSpinBox);
    rotationLabel = heading(form, gridLayout, 10, "rotationLabel");
    angleRow(form, gridLayout, 11, {"gridRotationLabel", "radialGridRotationSlider", "radialGridRotationDoubleSpinBox"},
             range, gridRotationLabel, radialGridRotationSlider, radialGridRotationDoubleSpinBox);
    angleRow(form, gridLayout, 12,
             {"fixtureRotationLabel", "radialFixtureRotationSlider", "radialFixtureRotationDoubleSpinBox"}, range,
             fixtureRotationLabel, radialFixtureRotationSlider, radialFixtureRotationDoubleSpinBox);
    // Needs the labels made above, so it stays at the end.
    retranslateUi(form);
}

void Ui::ArrayToolRadialWidget::retranslateUi(QWidget *form)
{
    // The context is this panel's own, so a text it shares with another panel, such as the size
    // warning, is looked up separately and needs its own catalogue entry.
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

ArrayToolRadialWidget::ArrayToolRadialWidget(ArrayToolPropertyModel *model, QWidget *parent)
    : TranslatableWidget(model, parent)
{
    gridLayout->setContentsMargins(0, 0, 0, 0);
    styleLabels({positionLabel, fixtureCountLabel, spacingLabel, rotationLabel}, arraySizeWarningLabel);
    makePositionRows(radialXPositionSlider, radialXPositionDoubleSpinBox, radialYPositionSlider,
                     radialYPositionDoubleSpinBox);
    // The spoke count is written through setWidth and the fixtures per spoke through setHeight;
    // the Width and Height cases of updatePropertyValue() are the way back and must keep the same
    // pairing.
    m_spokeCount = makeCountRow(spokeCountSlider, spokeCountSpinBox, &ArrayToolRadialWidget::setWidth);
    m_fixturesPerSpoke =
        makeCountRow(fixturesPerSpokeSlider, fixturesPerSpokeSpinBox, &ArrayToolRadialWidget::setHeight);
    // The radius has a starting range ten times that of the spacing below; updateRanges() later
    // gives both the same limit.
    m_fromCentre = makeLengthRow(fromCentreSlider, fromCentreDoubleSpinBox, {0, 10000}, {0.0, 10000.0},
                                 &ArrayToolRadialWidget::setRadius, &ArrayToolRadialWidget::offsetRadius);
    m_betweenFixtures = makeLengthRow(betweenFixturesSlider, betweenFixturesDoubleSpinBox, {0, 1000}, {0.0, 1000.0},
                                      &ArrayToolRadialWidget::setVSpace, &ArrayToolRadialWidget::offsetVSpace);
    // A radius has no axis of its own and uses the horizontal mapper; the spacing uses the
    // vertical one, in line with being stored as VSpace and shown with the fixture height.
    fromCentreDoubleSpinBox->setUnitMapper(&PositionUnitMapper::horizontal());
    betweenFixturesDoubleSpinBox->setUnitMapper(&PositionUnitMapper::vertical());
    // Filled by position, with the fixture's slider, spin box and label ahead of the array's and
    // the heading last, although the array's row stands first on screen.
    makeRotationRows({radialFixtureRotationSlider, radialFixtureRotationDoubleSpinBox, fixtureRotationLabel,
                      radialGridRotationSlider, radialGridRotationDoubleSpinBox, gridRotationLabel, rotationLabel});
    // Comes after the helpers are made, since a value arriving in updatePropertyValue() is passed
    // straight to them.
    connectModel();

    // Follows the rows from top to bottom, slider before spin box, so a row moved in setupUi() has
    // to be moved here too.
    ArrayToolForms::chainTabOrder(
        {radialXPositionSlider, radialXPositionDoubleSpinBox, radialYPositionSlider, radialYPositionDoubleSpinBox,
         spokeCountSlider, spokeCountSpinBox, fixturesPerSpokeSlider, fixturesPerSpokeSpinBox, fromCentreSlider,
         fromCentreDoubleSpinBox, betweenFixturesSlider, betweenFixturesDoubleSpinBox, radialGridRotationSlider,
         radialGridRotationDoubleSpinBox, radialFixtureRotationSlider, radialFixtureRotationDoubleSpinBox});
}

void ArrayToolRadialWidget::updatePropertyValue(int propertyId, const QVariant &value)
{
    using Model = ArrayToolPropertyModel;
    if (showSharedValue(propertyId, value))
        return;
    switch (propertyId) {
    case Model::CanvasSize:
    case Model::UnitScale:
        updateRanges();
        break;
    // The snap mark is read from the model again because the spoke count has changed; the radius
    // itself is left as it is.
    case Model::Width:
        markSnap(fromCentreSlider, model()->naturalRadius());
        showCount(m_spokeCount, value);
        break;
    case Model::Height:
        showCount(m_fixturesPerSpoke, value);
        break;
    // A stored gap of 10 with a fixture 40 high shows as 50.
    case Model::VSpace:
        showLength(m_betweenFixtures, value.toDouble() + fixtureHeight());
        break;
    // Measured from the centre, so no fixture size is added here, unlike the spacing above.
    case Model::Radius:
        showLength(m_fromCentre, value.toDouble());
        break;
    // The old size has to be taken first, since the same call puts the new one in place. With the
    // slider at 50 and a height going from 40 to 60, the shown spacing becomes 50 + 60 - 40 = 70
    // and the gap stays 10. The From Centre row gets a new snap mark but keeps its value.
    case Model::TemplateKey: {
        // The stored gap stays; the shown spacing moves by the change of the fixture height.
        const QSizeF old = updateFixtureSize();
        markSnap(betweenFixturesSlider, fixtureHeight());
        m_betweenFixtures->setValue(betweenFixturesSlider->value() + fixtureHeight() - old.height());
        markSnap(fromCentreSlider, model()->naturalRadius());
        break;
    }
    default:
        break;
    }
}

// Both lengths may reach the full canvas extent, where the grid panel allows half the canvas per
// axis. The mark at the fixture height is the spacing at which the gap is 0. The From Centre mark
// is set in the Width and TemplateKey cases instead.
void ArrayToolRadialWidget::updateRanges()
{
    updatePositionRanges();
    const double extent = canvasExtent();
    setLengthRange(m_fromCentre, extent);
    setLengthRange(m_betweenFixtures, extent);
    markSnap(betweenFixturesSlider, fixtureHeight());
}
