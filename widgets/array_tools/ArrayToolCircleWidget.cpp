/*
 * Builds the page for laying out fixtures in a circle and keeps it in step with the array tool's
 * property model. The form code creates the widgets and fills in their texts; the constructor then
 * joins each slider and spin box into a row tied to the widget's setters. Changes come back
 * through the model's value and flag signals, which refresh the matching row, the position and
 * radius ranges, the snap mark on the radius slider and the size warning. The widgets must exist
 * before the constructor's body runs, since it uses them at once.
 */
#include "widgets/array_tools/ArrayToolCircleWidget.h"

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

// Lays the page out in a three-column grid: headings span all three columns, and a row holds
// label, slider and spin box. Grid rows 4 and 7 are left empty.
void Ui::ArrayToolCircleWidget::setupUi(QWidget *form)
{
    using namespace ArrayToolForms;
    // A name the caller has already given is kept.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("ArrayToolCircleWidget"));
    form->resize(int(dpiScaled(374)), int(dpiScaled(263)));
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    positionLabel = heading(form, "positionLabel");
    gridLayout->addWidget(positionLabel, 0, 0, 1, 3);
    xPositionLabel = rowLabel(form, "xPositionLabel");
    xPositionLabel->setText(QStringLiteral("X"));
    xPositionLabel->setMinimumWidth(int(dpiScaled(10)));
    // The limits here are only a start. The constructor passes the working limits when it makes
    // the rows, -10000 to 50000 for X.
    circleXPositionSlider = slider(form, "circleXPositionSlider", {0, 99});
    circleXPositionDoubleSpinBox = positionSpinBox(form, "circleXPositionDoubleSpinBox");
    addRow(gridLayout, 1, xPositionLabel, circleXPositionSlider, circleXPositionDoubleSpinBox);
    yPositionLabel = rowLabel(form, "yPositionLabel");
    yPositionLabel->setText(QStringLiteral("Y"));
    yPositionLabel->setMinimumWidth(int(dpiScaled(10)));
    circleYPositionSlider = slider(form, "circleYPositionSlider", {0, 99});
    circleYPositionDoubleSpinBox = positionSpinBox(form, "circleYPositionDoubleSpinBox");
    addRow(gridLayout, 2, yPositionLabel, circleYPositionSlider, circleYPositionDoubleSpinBox);

    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    fixtureCountLabel = heading(form, "fixtureCountLabel");
    fixtureCountLabel->setCursor(Qt::SizeVerCursor);
    arraySizeWarningLabel = sizeWarning(form);
    horizontalLayout->addWidget(fixtureCountLabel);
    horizontalLayout->addWidget(arraySizeWarningLabel);
    gridLayout->addLayout(horizontalLayout, 3, 0, 1, 3);
    circleFixtureCountSlider = slider(form, "circleFixtureCountSlider", {0, 99});
    circleFixtureCountSpinBox = countSpinBox(form, "circleFixtureCountSpinBox");
    // No label of its own: the heading above names the row, which is also why the radius row
    // passes null.
    addRow(gridLayout, 5, nullptr, circleFixtureCountSlider, circleFixtureCountSpinBox);

    radiusLabel = heading(form, "radiusLabel");
    gridLayout->addWidget(radiusLabel, 6, 0, 1, 3);
    circleRadiusSlider = slider(form, "circleRadiusSlider", {0, 99});
    circleRadiusDoubleSpinBox = positionSpinBox(form, "circleRadiusDoubleSpinBox");
    addRow(gridLayout, 8, nullptr, circleRadiusSlider, circleRadiusDoubleSpinBox);

    rotationLabel = heading(form, "rotationLabel");
    gridLayout->addWidget(rotationLabel, 9, 0, 1, 3);
    gridRotationLabel = rowLabel(form, "gridRotationLabel");
    gridRotationLabel->setMinimumWidth(int(dpiScaled(23)));
    circleGridRotationSlider = slider(form, "circleGridRotationSlider", {0, 99});
    circleGridRotationDoubleSpinBox = rotationSpinBox(form, "circleGridRotationDoubleSpinBox");
    addRow(gridLayout, 10, gridRotationLabel, circleGridRotationSlider, circleGridRotationDoubleSpinBox);
    fixtureRotationLabel = rowLabel(form, "fixtureRotationLabel");
    fixtureRotationLabel->setMinimumWidth(int(dpiScaled(37)));
    circleFixtureRotationSlider = slider(form, "circleFixtureRotationSlider", {0, 99});
    circleFixtureRotationDoubleSpinBox = rotationSpinBox(form, "circleFixtureRotationDoubleSpinBox");
    addRow(gridLayout, 11, fixtureRotationLabel, circleFixtureRotationSlider, circleFixtureRotationDoubleSpinBox);

    // Has to come last, because it sets texts on labels created above.
    retranslateUi(form);
}

// Holds the translatable texts alone, so it can run again when the language changes. "X" and "Y"
// are the same in every language here and are set once in setupUi().
void Ui::ArrayToolCircleWidget::retranslateUi(QWidget *form)
{
    // Qt looks texts up by this context name. If it does not match the one in the translation
    // files, the source text is shown untranslated.
    const auto text = [](const char *source) { return QCoreApplication::translate("ArrayToolCircleWidget", source); };
    form->setWindowTitle(text("Form"));
    positionLabel->setText(text("Centre"));
    fixtureCountLabel->setText(text("Fixture Count"));
    arraySizeWarningLabel->setText(text("Warning: Array is too large to commit"));
    radiusLabel->setText(text("Radius"));
    rotationLabel->setText(text("Rotation"));
    gridRotationLabel->setText(text("Array"));
    fixtureRotationLabel->setText(text("Fixture"));
}

ArrayToolCircleWidget::ArrayToolCircleWidget(ArrayToolPropertyModel *model, QWidget *parent)
    : TranslatableWidget(model, parent)
{
    gridLayout->setContentsMargins(0, 0, 0, 0);
    styleLabels({positionLabel, fixtureCountLabel, radiusLabel, rotationLabel}, arraySizeWarningLabel);

    // The first pair of limits is in whole numbers for the slider, the second in doubles for the
    // spin box. Keep the two equal, or one control could reach values the other cannot show.
    m_xPosition =
        makeLengthRow(circleXPositionSlider, circleXPositionDoubleSpinBox, {-10000, 50000}, {-10000.0, 50000.0},
                      &ArrayToolCircleWidget::setXPosition, &ArrayToolCircleWidget::offsetXPosition);
    m_yPosition =
        makeLengthRow(circleYPositionSlider, circleYPositionDoubleSpinBox, {-10000, 30000}, {-10000.0, 30000.0},
                      &ArrayToolCircleWidget::setYPosition, &ArrayToolCircleWidget::offsetYPosition);
    // X and Y have separate unit mappers, so the axes can be shown in different units or origins.
    // The radius uses the horizontal one.
    circleXPositionDoubleSpinBox->setUnitMapper(&PositionUnitMapper::horizontal());
    circleYPositionDoubleSpinBox->setUnitMapper(&PositionUnitMapper::vertical());
    // The circle has no property for its count: the number of fixtures is stored as the model's
    // Width, which is why the setter is setWidth and the Width case below refreshes this row.
    m_fixtureCount =
        makeCountRow(circleFixtureCountSlider, circleFixtureCountSpinBox, &ArrayToolCircleWidget::setWidth);
    m_radius = makeLengthRow(circleRadiusSlider, circleRadiusDoubleSpinBox, {0, 10000}, {0.0, 10000.0},
                             &ArrayToolCircleWidget::setRadius, &ArrayToolCircleWidget::offsetRadius);
    m_radius->setSingleStep(1.0);
    circleRadiusDoubleSpinBox->setUnitMapper(&PositionUnitMapper::horizontal());
    m_fixtureRotation =
        makeAngleRow(circleFixtureRotationSlider, circleFixtureRotationDoubleSpinBox,
                     &ArrayToolCircleWidget::setFixtureRotation, &ArrayToolCircleWidget::offsetFixtureRotation);
    m_gridRotation = makeAngleRow(circleGridRotationSlider, circleGridRotationDoubleSpinBox,
                                  &ArrayToolCircleWidget::setGridRotation, &ArrayToolCircleWidget::offsetGridRotation);

    // The signals connected below report later changes only, so the flags that hold now are
    // applied once by hand.
    updatePropertyFlags(ArrayToolPropertyModel::FixtureRotation, model->flags(ArrayToolPropertyModel::FixtureRotation));
    updatePropertyFlags(ArrayToolPropertyModel::GridRotation, model->flags(ArrayToolPropertyModel::GridRotation));
    connect(model, &AbstractPropertyModel::valueChanged, this, &ArrayToolCircleWidget::updatePropertyValue);
    connect(model, &AbstractPropertyModel::flagsChanged, this, &ArrayToolCircleWidget::updatePropertyFlags);

    // Follows the order on screen, with array rotation before fixture rotation, although the rows
    // above were made the other way round.
    ArrayToolForms::chainTabOrder({circleXPositionSlider, circleXPositionDoubleSpinBox, circleYPositionSlider,
                                   circleYPositionDoubleSpinBox, circleFixtureCountSlider, circleFixtureCountSpinBox,
                                   circleRadiusSlider, circleRadiusDoubleSpinBox, circleGridRotationSlider,
                                   circleGridRotationDoubleSpinBox, circleFixtureRotationSlider,
                                   circleFixtureRotationDoubleSpinBox});
}

// Runs on the model's valueChanged and brings the controls for that property up to date.
void ArrayToolCircleWidget::updatePropertyValue(int propertyId, const QVariant &value)
{
    using Model = ArrayToolPropertyModel;
    switch (propertyId) {
    case Model::CanvasSize:
    case Model::UnitScale:
        updateRanges();
        break;
    case Model::Width:
        // The natural radius depends on the number of fixtures, so the snap mark is moved whenever
        // the count changes.
        markSnap(circleRadiusSlider, model()->naturalRadius());
        showCount(m_fixtureCount, value);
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
        showLength(m_radius, value.toDouble());
        break;
    case Model::TemplateKey:
        // Another template can mean another fixture size, which affects the natural radius too, so
        // the snap mark is set again.
        updateFixtureSize();
        markSnap(circleRadiusSlider, model()->naturalRadius());
        break;
    case Model::CapacityAvailable:
        showSizeWarning(arraySizeWarningLabel, value);
        break;
    // The model also serves properties that have no control on this page; they are ignored.
    default:
        break;
    }
}

// Only the two rotations react to flags. The shared "Rotation" heading is passed with the fixture
// rotation alone, so the array rotation's flags leave it untouched.
void ArrayToolCircleWidget::updatePropertyFlags(int propertyId, AbstractPropertyModel::Flags flags)
{
    if (propertyId == ArrayToolPropertyModel::FixtureRotation)
        applyRotationFlags(m_fixtureRotation, fixtureRotationLabel, rotationLabel, int(flags));
    else if (propertyId == ArrayToolPropertyModel::GridRotation)
        applyRotationFlags(m_gridRotation, gridRotationLabel, nullptr, int(flags));
}

// Replaces the fixed limits from the constructor with ones taken from the canvas. It runs when the
// canvas size or the unit scale changes, as both alter the lengths that fit.
void ArrayToolCircleWidget::updateRanges()
{
    updatePositionRanges(m_xPosition, m_yPosition);
    setLengthRange(m_radius, canvasExtent());
}
