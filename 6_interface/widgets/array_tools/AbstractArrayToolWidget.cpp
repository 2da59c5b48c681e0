/*
 * Carries values both ways between the slider and spin box rows of an array tool panel and the
 * property model. A derived panel first builds its rows with the make functions, which tie each
 * helper's signals to the slots here, and then calls connectModel, because some announcements use
 * their row without a null check. After that an edit runs from helper to slot to model, and an
 * announcement runs through the panel's updatePropertyValue, which can hand the common ids to
 * showSharedValue. Pixel counts become canvas units through pixelPitch, the same divisor that
 * turns a moved distance back into steps.
 */
#include "widgets/array_tools/AbstractArrayToolWidget.h"

#include "appengine/tools/ArrayToolPropertyModel.h"
#include "widgets/editors/PositionSpinBox.h"
#include "widgets/editors/RotationSpinBox.h"
#include "widgets/editors/SliderPositionSpinBoxHelper.h"
#include "widgets/editors/SliderRotationSpinBoxHelper.h"

#include "vortan_core/Log.h"
#include "vortan_widgets/PositionUnitMapper.h"
#include "vortan_widgets/SliderSpinBoxHelper.h"
#include "vortan_widgets/VortanSlider.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

#include <cmath>

AbstractArrayToolWidget::AbstractArrayToolWidget(ArrayToolPropertyModel *model, QWidget *parent)
    : QWidget(parent), m_model(model)
{ }

void AbstractArrayToolWidget::refreshProperties()
{
    using Model = ArrayToolPropertyModel;
    // The order matters: Width comes before TemplateKey and again after it, and each value is read
    // from the model just before it is shown. The call is virtual, so the rows of the derived
    // panel must already exist.
    for (int id :
         {Model::Width, Model::Height, Model::HSpace, Model::VSpace, Model::FixtureRotation, Model::GridRotation,
          Model::XPosition, Model::YPosition, Model::Radius, Model::TemplateKey, Model::Width})
        updatePropertyValue(id, m_model->value(id));
}

double AbstractArrayToolWidget::pixelPitch()
{
    const double pitch = m_model->value(ArrayToolPropertyModel::UnitScale).toDouble();
    // A value that does not convert to a number reads as 0.0 and takes the fallback too. Callers
    // divide by the result, so zero must not get past this test; a negative pitch is returned
    // unchanged.
    if (std::isfinite(pitch) && pitch != 0.0)
        return pitch;
    // The pitch is read again on every typed position and range update, so the flag keeps one bad
    // value from filling the log. It is not reset when a usable pitch arrives.
    if (!m_badPitchLogged) {
        m_badPitchLogged = true;
        logMessage(LogPriorities::Warning, "Array tool: pixel pitch %g unusable, 1.0 used instead", pitch);
    }
    return 1.0;
}

double AbstractArrayToolWidget::canvasExtent()
{
    return m_model->value(ArrayToolPropertyModel::CanvasSize).toSize().width() * pixelPitch();
}

QSizeF AbstractArrayToolWidget::updateFixtureSize()
{
    // Taken before the cache is overwritten, so that a caller can still work out what a spacing
    // was under the former size. The first call returns 0 by 0.
    const QSizeF previous(m_fixtureWidth, m_fixtureHeight);
    const QSizeF size = m_model->value(ArrayToolPropertyModel::FixtureSize).toSizeF();
    // A default QSizeF is -1 by -1; unclamped it would make setHSpace add 1 to the gap instead of
    // subtracting a width.
    m_fixtureWidth = std::max(size.width(), 0.0);
    m_fixtureHeight = std::max(size.height(), 0.0);
    return previous;
}

void AbstractArrayToolWidget::setWidth(int count)
{
    m_model->setValue(ArrayToolPropertyModel::Width, QVariant(count));
}

void AbstractArrayToolWidget::setHeight(int count)
{
    m_model->setValue(ArrayToolPropertyModel::Height, QVariant(count));
}

// The offset slots pass a signed step count to stepValue and leave the size of a step to the
// model, whereas the set slots pass an absolute value.
void AbstractArrayToolWidget::offsetRadius(int steps)
{
    m_model->stepValue(ArrayToolPropertyModel::Radius, QVariant(steps));
}

void AbstractArrayToolWidget::setRadius(double radius)
{
    m_model->setValue(ArrayToolPropertyModel::Radius, QVariant(radius));
}

// Needs no fixture width, unlike setHSpace: spacing and gap differ by a constant, so a relative
// step is the same for both.
void AbstractArrayToolWidget::offsetHSpace(int steps)
{
    m_model->stepValue(ArrayToolPropertyModel::HSpace, QVariant(steps));
}

// With a cached fixture width of 100, a typed spacing of 120 stores a gap of 20, and a spacing of
// 80 stores -20, an overlap. The cache is 0 until updateFixtureSize has run, and the gap then
// equals the spacing.
void AbstractArrayToolWidget::setHSpace(double spacing)
{
    m_model->setValue(ArrayToolPropertyModel::HSpace, QVariant(spacing - m_fixtureWidth));
}

void AbstractArrayToolWidget::offsetVSpace(int steps)
{
    m_model->stepValue(ArrayToolPropertyModel::VSpace, QVariant(steps));
}

void AbstractArrayToolWidget::setVSpace(double spacing)
{
    m_model->setValue(ArrayToolPropertyModel::VSpace, QVariant(spacing - m_fixtureHeight));
}

void AbstractArrayToolWidget::offsetFixtureRotation(int degrees)
{
    m_model->stepValue(ArrayToolPropertyModel::FixtureRotation, QVariant(degrees));
}

void AbstractArrayToolWidget::setFixtureRotation(int degrees)
{
    m_model->setValue(ArrayToolPropertyModel::FixtureRotation, QVariant(degrees));
}

void AbstractArrayToolWidget::offsetGridRotation(int degrees)
{
    m_model->stepValue(ArrayToolPropertyModel::GridRotation, QVariant(degrees));
}

void AbstractArrayToolWidget::setGridRotation(int degrees)
{
    m_model->setValue(ArrayToolPropertyModel::GridRotation, QVariant(degrees));
}

// Both properties take the same step count, which keeps the distance between position and anchor;
// stepping one alone would shift the array against its anchor.
void AbstractArrayToolWidget::offsetXPosition(int steps)
{
    m_model->stepValue(ArrayToolPropertyModel::XPosition, QVariant(steps));
    m_model->stepValue(ArrayToolPropertyModel::XOrigin, QVariant(steps));
}

void AbstractArrayToolWidget::setXPosition(double x)
{
    // The anchor moves in pitch steps by the same distance as the position.
    const double old = m_model->value(ArrayToolPropertyModel::XPosition).toDouble();
    // The old position has to be read before setValue replaces it, or the difference would be
    // lost. Going from 100 to 130 with a pitch of 2.5 steps the anchor by 12; the count is passed
    // as a double, so a distance between two pixels gives a fractional step.
    const double pitch = pixelPitch();
    m_model->setValue(ArrayToolPropertyModel::XPosition, QVariant(x));
    m_model->stepValue(ArrayToolPropertyModel::XOrigin, QVariant((x - old) / pitch));
}

void AbstractArrayToolWidget::offsetYPosition(int steps)
{
    m_model->stepValue(ArrayToolPropertyModel::YPosition, QVariant(steps));
    m_model->stepValue(ArrayToolPropertyModel::YOrigin, QVariant(steps));
}

// Works as setXPosition does, including the read of the old value before the write.
void AbstractArrayToolWidget::setYPosition(double y)
{
    const double old = m_model->value(ArrayToolPropertyModel::YPosition).toDouble();
    const double pitch = pixelPitch();
    m_model->setValue(ArrayToolPropertyModel::YPosition, QVariant(y));
    m_model->stepValue(ArrayToolPropertyModel::YOrigin, QVariant((y - old) / pitch));
}

SliderPositionSpinBoxHelper *AbstractArrayToolWidget::makeLengthRow(VortanSlider *slider, PositionSpinBox *spinBox,
                                                                    QPair<int, int> sliderRange,
                                                                    QPair<double, double> valueRange, LengthSlot set,
                                                                    StepSlot offset)
{
    auto *helper = new SliderPositionSpinBoxHelper(slider, spinBox, this);
    // Ranges are set before the signals are connected, so a value adjusted during setup cannot
    // reach the model as an edit.
    helper->setRanges(sliderRange, valueRange);
    connect(helper, &SliderPositionSpinBoxHelper::valueChanged, this, set);
    connect(helper, &SliderPositionSpinBoxHelper::valueStepped, this, offset);
    return helper;
}

// Slider and spin box share the range 1 to 200, so one slider unit is one fixture. Just
// valueChanged is connected: a count has no offset slot, and each change arrives as an absolute
// number.
SliderSpinBoxHelper *AbstractArrayToolWidget::makeCountRow(VortanSlider *slider, QSpinBox *spinBox, StepSlot set)
{
    auto *helper = new SliderSpinBoxHelper(slider, spinBox, this);
    helper->setRanges({1, 200}, {1, 200});
    helper->setPageStep(1);
    connect(helper, &SliderSpinBoxHelper::valueChanged, this, set);
    return helper;
}

SliderRotationSpinBoxHelper *AbstractArrayToolWidget::makeAngleRow(VortanSlider *slider, RotationSpinBox *spinBox,
                                                                   StepSlot set, StepSlot offset)
{
    // The slider is configured before the helper is built on it. One full turn either way is
    // allowed, so -90 and 270 remain different entries.
    slider->setDefaultValue(0);
    slider->setRange(-360, 360);
    auto *helper = new SliderRotationSpinBoxHelper(slider, spinBox, this);
    helper->setSingleStep(1.0);
    connect(helper, &SliderRotationSpinBoxHelper::valueChanged, this, set);
    connect(helper, &SliderRotationSpinBoxHelper::valueStepped, this, offset);
    return helper;
}

void AbstractArrayToolWidget::makePositionRows(VortanSlider *xSlider, PositionSpinBox *xSpinBox, VortanSlider *ySlider,
                                               PositionSpinBox *ySpinBox)
{
    // These wide ranges serve until updatePositionRanges derives others from the canvas. That
    // function uses both helpers unchecked, so this one must have run first.
    m_xPosition = makeLengthRow(xSlider, xSpinBox, {-10000, 50000}, {-10000.0, 50000.0},
                                &AbstractArrayToolWidget::setXPosition, &AbstractArrayToolWidget::offsetXPosition);
    m_yPosition = makeLengthRow(ySlider, ySpinBox, {-10000, 30000}, {-10000.0, 30000.0},
                                &AbstractArrayToolWidget::setYPosition, &AbstractArrayToolWidget::offsetYPosition);
    xSpinBox->setUnitMapper(&PositionUnitMapper::horizontal());
    ySpinBox->setUnitMapper(&PositionUnitMapper::vertical());
}

void AbstractArrayToolWidget::makeRotationRows(const RotationRows &rows)
{
    // The fixture slider alone decides whether the panel has a fixture row; when it is set, the
    // spin box and label must be set as well, since updatePropertyFlags uses the label unchecked.
    // The grid row is required.
    if (rows.fixtureSlider) {
        m_fixtureRotation =
            makeAngleRow(rows.fixtureSlider, rows.fixtureSpinBox, &AbstractArrayToolWidget::setFixtureRotation,
                         &AbstractArrayToolWidget::offsetFixtureRotation);
        m_fixtureRotationLabel = rows.fixtureLabel;
        m_rotationHeading = rows.heading;
    }
    m_gridRotation = makeAngleRow(rows.gridSlider, rows.gridSpinBox, &AbstractArrayToolWidget::setGridRotation,
                                  &AbstractArrayToolWidget::offsetGridRotation);
    m_gridRotationLabel = rows.gridLabel;
    // Flag signals report later changes, so the present state is fetched here. This has to follow
    // the creation of the helpers, because updatePropertyFlags returns early for a row without
    // one.
    if (m_fixtureRotation)
        updatePropertyFlags(ArrayToolPropertyModel::FixtureRotation,
                            m_model->flags(ArrayToolPropertyModel::FixtureRotation));
    updatePropertyFlags(ArrayToolPropertyModel::GridRotation, m_model->flags(ArrayToolPropertyModel::GridRotation));
}

void AbstractArrayToolWidget::connectModel()
{
    // The member pointer is dispatched virtually, so the signal arrives in the derived panel's
    // override.
    connect(m_model, &AbstractPropertyModel::valueChanged, this, &AbstractArrayToolWidget::updatePropertyValue);
    connect(m_model, &AbstractPropertyModel::flagsChanged, this, &AbstractArrayToolWidget::updatePropertyFlags);
}

// Returns true for a common id even when the panel lacks that row, so the caller's own switch
// never has to deal with it. The grid rotation is used without a check and needs makeRotationRows
// to have run.
bool AbstractArrayToolWidget::showSharedValue(int propertyId, const QVariant &value)
{
    // An angle of 89.7 shows as 89 and -89.7 as -89; the model keeps its fraction, since the
    // blocked helper sends nothing back.
    const auto showAngle = [&value](SliderRotationSpinBoxHelper *helper) {
        // Whole degrees, truncated toward zero.
        const QSignalBlocker blocker(helper);
        helper->setValue(int(value.toDouble()));
    };
    switch (propertyId) {
    case ArrayToolPropertyModel::FixtureRotation:
        if (m_fixtureRotation)
            showAngle(m_fixtureRotation);
        return true;
    case ArrayToolPropertyModel::GridRotation:
        showAngle(m_gridRotation);
        return true;
    case ArrayToolPropertyModel::XPosition:
    case ArrayToolPropertyModel::YPosition: {
        SliderPositionSpinBoxHelper *helper =
            propertyId == ArrayToolPropertyModel::XPosition ? m_xPosition : m_yPosition;
        if (helper)
            showLength(helper, value.toDouble());
        return true;
    }
    case ArrayToolPropertyModel::CapacityAvailable:
        // Shown exactly while the model says the array does not fit.
        if (m_sizeWarning)
            m_sizeWarning->setVisible(!value.toBool());
        return true;
    default:
        return false;
    }
}

// Flags of 0x1002 show the row and snap it, 0x2 shows it without snapping, and 0x1000 hides it
// while still setting the snap. The heading is picked up for the fixture row alone, so it
// disappears with that row even if the grid row stays visible.
void AbstractArrayToolWidget::updatePropertyFlags(int propertyId, AbstractPropertyModel::Flags flags)
{
    SliderRotationSpinBoxHelper *helper = nullptr;
    QLabel *label = nullptr;
    QLabel *heading = nullptr;
    if (propertyId == ArrayToolPropertyModel::FixtureRotation) {
        helper = m_fixtureRotation;
        label = m_fixtureRotationLabel;
        heading = m_rotationHeading;
    } else if (propertyId == ArrayToolPropertyModel::GridRotation) {
        helper = m_gridRotation;
        label = m_gridRotationLabel;
    }
    if (!helper)
        return;
    const bool visible = int(flags) & 0x2;
    const bool snap = int(flags) & 0x1000;
    helper->setVisible(visible);
    label->setVisible(visible);
    // Switching the slider's scale moves its position; that is no edit of the user's.
    {
        const QSignalBlocker blocker(helper);
        helper->setSnapToRightAngles(snap);
    }
    if (heading)
        heading->setVisible(visible);
}

void AbstractArrayToolWidget::updatePositionRanges()
{
    const QSize canvas = m_model->value(ArrayToolPropertyModel::CanvasSize).toSize();
    const double pitch = pixelPitch();
    // For a canvas of 1920 by 1080 pixels and a pitch of 0.5, X runs from -960 to 1920 and Y from
    // -540 to 1080, one canvas length before the origin and two after it. The slider ends are cut
    // to whole numbers while the spin box keeps the exact ones. An unset canvas size is negative
    // and is clamped to 0 below, giving an empty range.
    const auto apply = [pitch](SliderPositionSpinBoxHelper *helper, int pixels) {
        const double low = -pixels * pitch;
        const double high = 2.0 * pixels * pitch;
        // A value clamped by the new range is no edit of the user's.
        const QSignalBlocker blocker(helper);
        helper->setRanges({int(low), int(high)}, {low, high});
        helper->setSingleStep(pitch);
        helper->snapStep = pitch;
    };
    apply(m_xPosition, std::max(canvas.width(), 0));
    apply(m_yPosition, std::max(canvas.height(), 0));
}

void AbstractArrayToolWidget::setLengthRange(SliderPositionSpinBoxHelper *helper, double maximum)
{
    const double pitch = pixelPitch();
    const QSignalBlocker blocker(helper);
    // A maximum of 100.5 gives the slider 100 and the spin box 100.5, so the last fraction can be
    // typed but not reached by slider position.
    helper->setRanges({0, int(maximum)}, {0.0, maximum});
    helper->setSingleStep(pitch);
    helper->snapStep = pitch;
}

void AbstractArrayToolWidget::showLength(SliderPositionSpinBoxHelper *helper, double value)
{
    const QSignalBlocker blocker(helper);
    helper->setValue(value);
}

void AbstractArrayToolWidget::showCount(SliderSpinBoxHelper *helper, const QVariant &value)
{
    const QSignalBlocker blocker(helper);
    helper->setValue(value.toInt());
}

// The headings must not be null, but the warning may be. It starts hidden because its state is not
// fetched here; showSharedValue reveals it once the model announces that the capacity is not
// available.
void AbstractArrayToolWidget::styleLabels(std::initializer_list<QLabel *> headings, QLabel *sizeWarning)
{
    for (QLabel *heading : headings)
        heading->setProperty("label_style", 1u);
    m_sizeWarning = sizeWarning;
    if (sizeWarning) {
        sizeWarning->setProperty("label_style", 4u);
        sizeWarning->hide();
    }
}

void AbstractArrayToolWidget::markSnap(VortanSlider *slider, double value)
{
    // The slider holds whole numbers, so a mark at 57.9 sits at 57.
    slider->setDefaultValue(int(value));
    slider->update();
}
