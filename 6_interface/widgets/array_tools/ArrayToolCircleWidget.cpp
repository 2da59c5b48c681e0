/*
 * Lays out the circle panel, ties its rows to the model through the base class and shows what the
 * model announces. The constructor body works on widgets that setupUi has created, so the form
 * must be set up during base construction. The ring's fixture count is kept in the model's Width
 * property, and its radius row is bounded by the canvas width. Common properties go to
 * showSharedValue first, and the panel's own switch handles the rest.
 */
#include "widgets/array_tools/ArrayToolCircleWidget.h"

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

// Each row helper receives the object names and fills in the form's pointers, so a pointer is
// usable only after its row has been built. The grid row number passed to each call fixes the
// vertical order.
void Ui::ArrayToolCircleWidget::setupUi(QWidget *form)
{
    using namespace ArrayToolForms;
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("ArrayToolCircleWidget"));
    form->resize(int(dpiScaled(374)), int(dpiScaled(263)));
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    // Rows 4 and 7 stay empty; the sliders keep Qt's range until the panel sets theirs.
    const QPair<int, int> range{0, 99};
    // Takes the label output of the count and radius rows, which have no label of their own and
    // pass nullptr as its name.
    QLabel *none = nullptr;
    positionLabel = heading(form, gridLayout, 0, "positionLabel");
    lengthRow(form, gridLayout, 1, {"xPositionLabel", "circleXPositionSlider", "circleXPositionDoubleSpinBox"}, range,
              xPositionLabel, circleXPositionSlider, circleXPositionDoubleSpinBox);
    lengthRow(form, gridLayout, 2, {"yPositionLabel", "circleYPositionSlider", "circleYPositionDoubleSpinBox"}, range,
              yPositionLabel, circleYPositionSlider, circleYPositionDoubleSpinBox);
    // Set here and not in retranslateUi, so the axis letters stay the same in every language.
    xPositionLabel->setText(QStringLiteral("X"));
    yPositionLabel->setText(QStringLiteral("Y"));
    horizontalLayout = headingWithWarning(form, gridLayout, 3, "horizontalLayout", "fixtureCountLabel",
                                          fixtureCountLabel, arraySizeWarningLabel);
    fixtureCountLabel->setCursor(Qt::SizeVerCursor);
    countRow(form, gridLayout, 5, {nullptr, "circleFixtureCountSlider", "circleFixtureCountSpinBox"}, range, none,
             circleFixtureCountSlider, circleFixtureCountSpinBox);
    radiusLabel = heading(form, gridLayout, 6, "radiusLabel");
    lengthRow(form, gridLayout, 8, {nullptr, "circleRadiusSlider", "circleRadiusDoubleSpinBox"}, range, none,
              circleRadiusSlider, circleRadiusDoubleSpinBox);
    rotationLabel = heading(form, gridLayout, 9, "rotationLabel");
    angleRow(form, gridLayout, 10, {"gridRotationLabel", "circleGridRotationSlider", "circleGridRotationDoubleSpinBox"},
             range, gridRotationLabel, circleGridRotationSlider, circleGridRotationDoubleSpinBox);
    angleRow(form, gridLayout, 11,
             {"fixtureRotationLabel", "circleFixtureRotationSlider", "circleFixtureRotationDoubleSpinBox"}, range,
             fixtureRotationLabel, circleFixtureRotationSlider, circleFixtureRotationDoubleSpinBox);
    xPositionLabel->setMinimumWidth(int(dpiScaled(10)));
    yPositionLabel->setMinimumWidth(int(dpiScaled(10)));
    gridRotationLabel->setMinimumWidth(int(dpiScaled(23)));
    fixtureRotationLabel->setMinimumWidth(int(dpiScaled(37)));
    // Comes last because it writes to labels from every section, all of which must exist by now.
    retranslateUi(form);
}

// Sets nothing but texts, so it can run again after a language change without touching values or
// layout.
void Ui::ArrayToolCircleWidget::retranslateUi(QWidget *form)
{
    // Translations are looked up by this context together with the source text, so changing either
    // one loses the existing translation and shows the source text instead.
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
    // Passing the warning label here also registers it with the base, which from then on shows and
    // hides it.
    styleLabels({positionLabel, fixtureCountLabel, radiusLabel, rotationLabel}, arraySizeWarningLabel);
    makePositionRows(circleXPositionSlider, circleXPositionDoubleSpinBox, circleYPositionSlider,
                     circleYPositionDoubleSpinBox);
    // The count goes through setWidth, and no row here is connected to setHeight.
    m_fixtureCount =
        makeCountRow(circleFixtureCountSlider, circleFixtureCountSpinBox, &ArrayToolCircleWidget::setWidth);
    // The range up to 10000 and the single step of 1.0 are starting values; setLengthRange
    // replaces them with the canvas width and the pixel pitch when either of those is announced.
    m_radius = makeLengthRow(circleRadiusSlider, circleRadiusDoubleSpinBox, {0, 10000}, {0.0, 10000.0},
                             &ArrayToolCircleWidget::setRadius, &ArrayToolCircleWidget::offsetRadius);
    m_radius->setSingleStep(1.0);
    circleRadiusDoubleSpinBox->setUnitMapper(&PositionUnitMapper::horizontal());
    // The fields are filled by position, fixture row first and heading last, the reverse of the
    // order on screen. Both rows have the same types, so swapping them would compile and tie each
    // slider to the other rotation.
    makeRotationRows({circleFixtureRotationSlider, circleFixtureRotationDoubleSpinBox, fixtureRotationLabel,
                      circleGridRotationSlider, circleGridRotationDoubleSpinBox, gridRotationLabel, rotationLabel});
    // Follows the creation of all rows, since updatePropertyValue uses m_radius and m_fixtureCount
    // without checking them.
    connectModel();

    // Follows the rows from top to bottom, slider before spin box, with the ring's rotation ahead
    // of the fixture's. A row that is moved in setupUi has to be moved here too.
    ArrayToolForms::chainTabOrder({circleXPositionSlider, circleXPositionDoubleSpinBox, circleYPositionSlider,
                                   circleYPositionDoubleSpinBox, circleFixtureCountSlider, circleFixtureCountSpinBox,
                                   circleRadiusSlider, circleRadiusDoubleSpinBox, circleGridRotationSlider,
                                   circleGridRotationDoubleSpinBox, circleFixtureRotationSlider,
                                   circleFixtureRotationDoubleSpinBox});
}

void ArrayToolCircleWidget::updatePropertyValue(int propertyId, const QVariant &value)
{
    using Model = ArrayToolPropertyModel;
    // Must come first: rotations, position and the size warning end here and have no case below.
    if (showSharedValue(propertyId, value))
        return;
    switch (propertyId) {
    case Model::CanvasSize:
    case Model::UnitScale:
        // Both ids lead here because the ranges are pixels times pitch and the announced value
        // holds just one factor; the functions read both from the model. A canvas 1920 pixels wide
        // with a pitch of 0.5 limits the radius to 960.
        updatePositionRanges();
        setLengthRange(m_radius, canvasExtent());
        break;
    case Model::Width:
        // The radius at which fixtures stand side by side depends on their number, so the mark
        // moves with the count. The radius itself is left as it is.
        markSnap(circleRadiusSlider, model()->naturalRadius());
        showCount(m_fixtureCount, value);
        break;
    case Model::Radius:
        showLength(m_radius, value.toDouble());
        break;
    case Model::TemplateKey:
        // The former size that this returns is not needed, since the panel has no spacing row to
        // convert. Another template can change the fixture size, so the snap mark is set anew as
        // well.
        updateFixtureSize();
        markSnap(circleRadiusSlider, model()->naturalRadius());
        break;
    default:
        break;
    }
}
