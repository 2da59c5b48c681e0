/*
 * Builds and runs the panel for a rectangular array over the property model. The constructor needs
 * the form's widgets to exist already: it pairs sliders with spin boxes, hands over the setters
 * for edits and connects the model after that. Values from the model arrive in
 * updatePropertyValue(), where the base class takes the shared ones and the switch takes the rest.
 * The model stores spacing as the gap between fixtures, while the rows show gap plus fixture size,
 * so a change of fixture has to move the shown spacings as well.
 */
#include "widgets/array_tools/ArrayToolGridWidget.h"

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

// The ranges given here are starting values; for the spacing rows the constructor passes 0 to 1000
// in place of 0 to 200, and updateRanges() later derives the limit from the canvas.
void Ui::ArrayToolGridWidget::setupUi(QWidget *form)
{
    using namespace ArrayToolForms;
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("ArrayToolGridWidget"));
    form->resize(int(dpiScaled(418)), int(dpiScaled(314)));
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    // Rows 0 and 5 stay empty.
    positionLabel = heading(form, gridLayout, 1, "positionLabel");
    lengthRow(form, gridLayout, 2, {"xPositionLabel", "xPositionSlider", "xPositionDoubleSpinBox"}, {0, 2000},
              xPositionLabel, xPositionSlider, xPositionDoubleSpinBox);
    lengthRow(form, gridLayout, 3, {"yPositionLabel", "yPositionSlider", "yPositionDoubleSpinBox"}, {0, 2000},
              yPositionLabel, yPositionSlider, yPositionDoubleSpinBox);
    // The axis letters are the same in each language, so they are set once here and
    // retranslateUi() leaves them alone.
    xPositionLabel->setText(QStringLiteral("X"));
    yPositionLabel->setText(QStringLiteral("Y"));
    horizontalLayout_2 =
        headingWithWarning(form, gridLayout, 4, "horizontalLayout_2", "sizeLabel", sizeLabel, arraySizeWarningLabel);
    // Only the top margin goes to 0; the other three are read and written back because the setter
    // takes all four at once.
    const QMargins margins = horizontalLayout_2->contentsMargins();
    horizontalLayout_2->setContentsMargins(margins.left(), 0, margins.right(), margins.bottom());
    countRow(form, gridLayout, 6, {"widthLabel", "widthSlider", "widthSpinBox"}, {1, 100}, widthLabel, widthSlider,
             widthSpinBox);
    countRow(form, gridLayout, 7, {"heightLabel", "heightSlider", "heightSpinBox"}, {1, 100}, heightLabel, heightSlider,
             heightSpinBox);
    // A QSpinBox starts with a minimum of 0, which would allow an array without columns or rows; 1
    // matches the lower end of the two sliders.
    for (QSpinBox *count : {widthSpinBox, heightSpinBox}) {
        count->setMinimum(1);
        count->setMinimumWidth(int(dpiScaled(53)));
    }
    spacingLabel = heading(form, gridLayout, 8, "spacingLabel");
    lengthRow(form, gridLayout, 9,
              {"horizontalSpacingLabel", "horizontalSpacingSlider", "horizontalSpacingDoubleSpinBox"}, {0, 200},
              horizontalSpacingLabel, horizontalSpacingSlider, horizontalSpacingDoubleSpinBox);
    lengthRow(form, gridLayout, 10, {"verticalSpacingLabel", "verticalSpacingSlider", "verticalSpacingDoubleSpinBox"},
              {0, 200}, verticalSpacingLabel, verticalSpacingSlider, verticalSpacingDoubleSpinBox);
    rotationLabel = heading(form, gridLayout, 11, "rotationLabel");
    angleRow(form, gridLayout, 12, {"gridRotationLabel", "gridSlider", "gridRotationDoubleSpinBox"}, {-360, 360},
             gridRotationLabel, gridSlider, gridRotationDoubleSpinBox);
    angleRow(form, gridLayout, 13, {"fixtureRotationLabel", "fixtureSlider", "fixtureRotationDoubleSpinBox"},
             {-360, 360}, fixtureRotationLabel, fixtureSlider, fixtureRotationDoubleSpinBox);
    // Has to come after the rows, since it writes to the labels they created.
    retranslateUi(form);
}

void Ui::ArrayToolGridWidget::retranslateUi(QWidget *form)
{
    // The context string is the lookup key in the translation catalogue and must stay equal to the
    // one used there; without a match translate() returns the English source.
    const auto text = [](const char *source) { return QCoreApplication::translate("ArrayToolGridWidget", source); };
    form->setWindowTitle(text("Form"));
    positionLabel->setText(text("Position"));
    sizeLabel->setText(text("Grid Size"));
    arraySizeWarningLabel->setText(text("Warning: Array is too large to commit"));
    widthLabel->setText(text("Width"));
    heightLabel->setText(text("Height"));
    spacingLabel->setText(text("Spacing"));
    horizontalSpacingLabel->setText(text("Horizontal"));
    verticalSpacingLabel->setText(text("Vertical"));
    rotationLabel->setText(text("Rotation"));
    gridRotationLabel->setText(text("Grid"));
    fixtureRotationLabel->setText(text("Fixture"));
}

ArrayToolGridWidget::ArrayToolGridWidget(ArrayToolPropertyModel *model, QWidget *parent)
    : TranslatableWidget(model, parent)
{
    gridLayout->setContentsMargins(0, 0, 0, 0);
    styleLabels({positionLabel, sizeLabel, spacingLabel, rotationLabel}, arraySizeWarningLabel);
    makePositionRows(xPositionSlider, xPositionDoubleSpinBox, yPositionSlider, yPositionDoubleSpinBox);
    m_width = makeCountRow(widthSlider, widthSpinBox, &ArrayToolGridWidget::setWidth);
    m_height = makeCountRow(heightSlider, heightSpinBox, &ArrayToolGridWidget::setHeight);
    m_horizontalSpacing =
        makeLengthRow(horizontalSpacingSlider, horizontalSpacingDoubleSpinBox, {0, 1000}, {0.0, 1000.0},
                      &ArrayToolGridWidget::setHSpace, &ArrayToolGridWidget::offsetHSpace);
    m_verticalSpacing = makeLengthRow(verticalSpacingSlider, verticalSpacingDoubleSpinBox, {0, 1000}, {0.0, 1000.0},
                                      &ArrayToolGridWidget::setVSpace, &ArrayToolGridWidget::offsetVSpace);
    // Horizontal and vertical distances have separate unit mappers, so each spacing needs the one
    // of its own axis.
    horizontalSpacingDoubleSpinBox->setUnitMapper(&PositionUnitMapper::horizontal());
    verticalSpacingDoubleSpinBox->setUnitMapper(&PositionUnitMapper::vertical());
    // The members are filled by position: slider, spin box and label of the fixture rotation
    // first, then those of the grid rotation, then the heading. This is the reverse of the rows on
    // screen, and swapping the groups would tie the sliders to the wrong property.
    makeRotationRows({fixtureSlider, fixtureRotationDoubleSpinBox, fixtureRotationLabel, gridSlider,
                      gridRotationDoubleSpinBox, gridRotationLabel, rotationLabel});
    // Connected once the m_ helpers exist, because updatePropertyValue() uses them without a null
    // check.
    connectModel();

    ArrayToolForms::chainTabOrder({xPositionSlider, xPositionDoubleSpinBox, yPositionSlider, yPositionDoubleSpinBox,
                                   widthSlider, widthSpinBox, heightSlider, heightSpinBox, horizontalSpacingSlider,
                                   horizontalSpacingDoubleSpinBox, verticalSpacingSlider, verticalSpacingDoubleSpinBox,
                                   gridSlider, gridRotationDoubleSpinBox, fixtureSlider, fixtureRotationDoubleSpinBox});
}

void ArrayToolGridWidget::updatePropertyValue(int propertyId, const QVariant &value)
{
    using Model = ArrayToolPropertyModel;
    // True means the base class has dealt with the property, so the switch sees only what is
    // particular to this panel.
    if (showSharedValue(propertyId, value))
        return;
    switch (propertyId) {
    case Model::CanvasSize:
    case Model::UnitScale:
        updateRanges();
        break;
    case Model::Width:
        showCount(m_width, value);
        break;
    case Model::Height:
        showCount(m_height, value);
        break;
    case Model::HSpace:
        // Turns the stored gap into the distance from one fixture to the next: a gap of 5 with a
        // fixture 20 wide shows as 25.
        showLength(m_horizontalSpacing, value.toDouble() + fixtureWidth());
        break;
    case Model::VSpace:
        showLength(m_verticalSpacing, value.toDouble() + fixtureHeight());
        break;
    // The call returns the former size and leaves the new one in fixtureWidth() and
    // fixtureHeight(), so it must run before they are read. With the slider at 25 and a width
    // going from 20 to 30, the new value is 25 + 30 - 20 = 35, which is still a gap of 5.
    case Model::TemplateKey: {
        // The stored gaps stay; the shown spacings move by the change of the fixture size.
        const QSizeF old = updateFixtureSize();
        markSnap(horizontalSpacingSlider, fixtureWidth());
        markSnap(verticalSpacingSlider, fixtureHeight());
        m_horizontalSpacing->setValue(horizontalSpacingSlider->value() + fixtureWidth() - old.width());
        m_verticalSpacing->setValue(verticalSpacingSlider->value() + fixtureHeight() - old.height());
        break;
    }
    default:
        break;
    }
}

// Limits each spacing to half the canvas along its axis, then marks the fixture size as the snap
// point, where the gap is 0. A missing canvas size reads as -1 by -1 and is raised to 0, giving a
// limit of 0. The halving is in whole pixels before the pitch is applied: a height of 1081 at a
// pitch of 0.5 gives 540 * 0.5 = 270.
void ArrayToolGridWidget::updateRanges()
{
    updatePositionRanges();
    const QSize canvas = model()->value(ArrayToolPropertyModel::CanvasSize).toSize();
    const double pitch = pixelPitch();
    setLengthRange(m_verticalSpacing, (std::max(canvas.height(), 0) / 2) * pitch);
    markSnap(verticalSpacingSlider, fixtureHeight());
    setLengthRange(m_horizontalSpacing, (std::max(canvas.width(), 0) / 2) * pitch);
    markSnap(horizontalSpacingSlider, fixtureWidth());
}
