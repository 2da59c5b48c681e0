/*
 * Shows the settings of a rectangular array as slider and spin box rows and keeps them in step
 * with the property model. The form is built first, then the constructor binds each slider and
 * spin box pair into a row with its setter, and only then connects the model's signals. From there
 * a changed value arrives in updatePropertyValue, which picks the row by property id, while
 * changed flags arrive in updatePropertyFlags. The spacing rows depend on the current fixture size
 * as well as on the model value, so a new fixture or canvas touches several rows at once.
 */
#include "widgets/array_tools/ArrayToolGridWidget.h"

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

// Creates the widgets as children of the form and fills the grid from top to bottom; rows 0 and 5
// stay empty. The slider ranges set here are starting values: the constructor passes other limits
// for the length rows, and updateRanges adapts them to the canvas.
void Ui::ArrayToolGridWidget::setupUi(QWidget *form)
{
    using namespace ArrayToolForms;
    // A name the caller has already given is kept, so style rules or lookups by that name go on
    // working.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("ArrayToolGridWidget"));
    form->resize(int(dpiScaled(418)), int(dpiScaled(314)));
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    positionLabel = heading(form, "positionLabel");
    // Headings span all three columns, so a long text does not widen the label column.
    gridLayout->addWidget(positionLabel, 1, 0, 1, 3);
    xPositionLabel = rowLabel(form, "xPositionLabel");
    // X and Y are set once here and not in retranslateUi, as they read the same in every language.
    xPositionLabel->setText(QStringLiteral("X"));
    xPositionSlider = slider(form, "xPositionSlider", {0, 2000});
    xPositionDoubleSpinBox = positionSpinBox(form, "xPositionDoubleSpinBox");
    addRow(gridLayout, 2, xPositionLabel, xPositionSlider, xPositionDoubleSpinBox);
    yPositionLabel = rowLabel(form, "yPositionLabel");
    yPositionLabel->setText(QStringLiteral("Y"));
    yPositionSlider = slider(form, "yPositionSlider", {0, 2000});
    yPositionDoubleSpinBox = positionSpinBox(form, "yPositionDoubleSpinBox");
    addRow(gridLayout, 3, yPositionLabel, yPositionSlider, yPositionDoubleSpinBox);

    // Made without a parent: addLayout below hands it to the grid layout, which then owns it. It
    // puts the warning beside the size heading in one grid row.
    horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    const QMargins margins = horizontalLayout_2->contentsMargins();
    // All four margins have to be passed together, so the other three are read back and only the
    // top one becomes 0.
    horizontalLayout_2->setContentsMargins(margins.left(), 0, margins.right(), margins.bottom());
    sizeLabel = heading(form, "sizeLabel");
    arraySizeWarningLabel = sizeWarning(form);
    horizontalLayout_2->addWidget(sizeLabel);
    horizontalLayout_2->addWidget(arraySizeWarningLabel);
    gridLayout->addLayout(horizontalLayout_2, 4, 0, 1, 3);

    widthLabel = rowLabel(form, "widthLabel");
    widthSlider = slider(form, "widthSlider", {1, 100});
    widthSpinBox = countSpinBox(form, "widthSpinBox");
    // An array has at least one column; the slider starts at 1 for the same reason.
    widthSpinBox->setMinimum(1);
    widthSpinBox->setMinimumWidth(int(dpiScaled(53)));
    addRow(gridLayout, 6, widthLabel, widthSlider, widthSpinBox);
    heightLabel = rowLabel(form, "heightLabel");
    heightSlider = slider(form, "heightSlider", {1, 100});
    heightSpinBox = countSpinBox(form, "heightSpinBox");
    heightSpinBox->setMinimum(1);
    heightSpinBox->setMinimumWidth(int(dpiScaled(53)));
    addRow(gridLayout, 7, heightLabel, heightSlider, heightSpinBox);

    spacingLabel = heading(form, "spacingLabel");
    gridLayout->addWidget(spacingLabel, 8, 0, 1, 3);
    horizontalSpacingLabel = rowLabel(form, "horizontalSpacingLabel");
    horizontalSpacingSlider = slider(form, "horizontalSpacingSlider", {0, 200});
    horizontalSpacingDoubleSpinBox = positionSpinBox(form, "horizontalSpacingDoubleSpinBox");
    addRow(gridLayout, 9, horizontalSpacingLabel, horizontalSpacingSlider, horizontalSpacingDoubleSpinBox);
    verticalSpacingLabel = rowLabel(form, "verticalSpacingLabel");
    verticalSpacingSlider = slider(form, "verticalSpacingSlider", {0, 200});
    verticalSpacingDoubleSpinBox = positionSpinBox(form, "verticalSpacingDoubleSpinBox");
    addRow(gridLayout, 10, verticalSpacingLabel, verticalSpacingSlider, verticalSpacingDoubleSpinBox);

    rotationLabel = heading(form, "rotationLabel");
    gridLayout->addWidget(rotationLabel, 11, 0, 1, 3);
    gridRotationLabel = rowLabel(form, "gridRotationLabel");
    gridSlider = slider(form, "gridSlider", {-360, 360});
    gridRotationDoubleSpinBox = rotationSpinBox(form, "gridRotationDoubleSpinBox");
    addRow(gridLayout, 12, gridRotationLabel, gridSlider, gridRotationDoubleSpinBox);
    fixtureRotationLabel = rowLabel(form, "fixtureRotationLabel");
    fixtureSlider = slider(form, "fixtureSlider", {-360, 360});
    fixtureRotationDoubleSpinBox = rotationSpinBox(form, "fixtureRotationDoubleSpinBox");
    addRow(gridLayout, 13, fixtureRotationLabel, fixtureSlider, fixtureRotationDoubleSpinBox);

    // Has to come last, because it writes to labels created throughout this method.
    retranslateUi(form);
}

// Sets every text that depends on the language. It creates nothing and can run again after a
// language change, but only once setupUi has made the labels.
void Ui::ArrayToolGridWidget::retranslateUi(QWidget *form)
{
    // The first argument is the translation context. It has to match the context in the
    // translation files, otherwise translate returns the source text.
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

// The form has to be set up before this body runs, since gridLayout, labels and sliders are used
// at once. Rows come before flags and signals, because both update methods work on the row
// members.
ArrayToolGridWidget::ArrayToolGridWidget(ArrayToolPropertyModel *model, QWidget *parent)
    : TranslatableWidget(model, parent)
{
    gridLayout->setContentsMargins(0, 0, 0, 0);
    styleLabels({positionLabel, sizeLabel, spacingLabel, rotationLabel}, arraySizeWarningLabel);

    // The limits are given twice, as integers and as doubles, and have to be changed together.
    // Positions may be negative, down to -10000.
    m_xPosition = makeLengthRow(xPositionSlider, xPositionDoubleSpinBox, {-10000, 50000}, {-10000.0, 50000.0},
                                &ArrayToolGridWidget::setXPosition, &ArrayToolGridWidget::offsetXPosition);
    m_yPosition = makeLengthRow(yPositionSlider, yPositionDoubleSpinBox, {-10000, 30000}, {-10000.0, 30000.0},
                                &ArrayToolGridWidget::setYPosition, &ArrayToolGridWidget::offsetYPosition);
    // Horizontal lengths use the horizontal mapper and vertical ones the vertical mapper; the
    // spacing boxes below follow the same split.
    xPositionDoubleSpinBox->setUnitMapper(&PositionUnitMapper::horizontal());
    yPositionDoubleSpinBox->setUnitMapper(&PositionUnitMapper::vertical());
    m_width = makeCountRow(widthSlider, widthSpinBox, &ArrayToolGridWidget::setWidth);
    m_height = makeCountRow(heightSlider, heightSpinBox, &ArrayToolGridWidget::setHeight);
    m_horizontalSpacing =
        makeLengthRow(horizontalSpacingSlider, horizontalSpacingDoubleSpinBox, {0, 1000}, {0.0, 1000.0},
                      &ArrayToolGridWidget::setHSpace, &ArrayToolGridWidget::offsetHSpace);
    m_verticalSpacing = makeLengthRow(verticalSpacingSlider, verticalSpacingDoubleSpinBox, {0, 1000}, {0.0, 1000.0},
                                      &ArrayToolGridWidget::setVSpace, &ArrayToolGridWidget::offsetVSpace);
    horizontalSpacingDoubleSpinBox->setUnitMapper(&PositionUnitMapper::horizontal());
    verticalSpacingDoubleSpinBox->setUnitMapper(&PositionUnitMapper::vertical());
    m_fixtureRotation =
        makeAngleRow(fixtureSlider, fixtureRotationDoubleSpinBox, &ArrayToolGridWidget::setFixtureRotation,
                     &ArrayToolGridWidget::offsetFixtureRotation);
    m_gridRotation = makeAngleRow(gridSlider, gridRotationDoubleSpinBox, &ArrayToolGridWidget::setGridRotation,
                                  &ArrayToolGridWidget::offsetGridRotation);

    // flagsChanged reports later changes only, so the present flags are applied by hand. This
    // needs both rotation rows to exist.
    updatePropertyFlags(ArrayToolPropertyModel::FixtureRotation, model->flags(ArrayToolPropertyModel::FixtureRotation));
    updatePropertyFlags(ArrayToolPropertyModel::GridRotation, model->flags(ArrayToolPropertyModel::GridRotation));
    connect(model, &AbstractPropertyModel::valueChanged, this, &ArrayToolGridWidget::updatePropertyValue);
    connect(model, &AbstractPropertyModel::flagsChanged, this, &ArrayToolGridWidget::updatePropertyFlags);

    // Follows the visual order from top to bottom, slider before spin box. The grid rotation comes
    // before the fixture rotation, although their rows were made the other way round above.
    ArrayToolForms::chainTabOrder({xPositionSlider, xPositionDoubleSpinBox, yPositionSlider, yPositionDoubleSpinBox,
                                   widthSlider, widthSpinBox, heightSlider, heightSpinBox, horizontalSpacingSlider,
                                   horizontalSpacingDoubleSpinBox, verticalSpacingSlider, verticalSpacingDoubleSpinBox,
                                   gridSlider, gridRotationDoubleSpinBox, fixtureSlider, fixtureRotationDoubleSpinBox});
}

// Brings one changed property into its row. Ids without a row in this form, such as Radius, fall
// through to default and are ignored.
void ArrayToolGridWidget::updatePropertyValue(int propertyId, const QVariant &value)
{
    using Model = ArrayToolPropertyModel;
    switch (propertyId) {
    // Both the canvas size and the unit scale enter the limits, so either one recalculates them
    // all.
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
    // The model stores the gap between fixtures, while the row shows the distance from one fixture
    // to the next. A gap of 10 with a fixture 40 wide is shown as 50.
    case Model::HSpace:
        showLength(m_horizontalSpacing, value.toDouble() + fixtureWidth());
        break;
    case Model::VSpace:
        showLength(m_verticalSpacing, value.toDouble() + fixtureHeight());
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
    case Model::TemplateKey: {
        // The stored gaps stay; the shown spacings move by the change of the fixture size.
        const QSizeF old = updateFixtureSize();
        // The snap marks sit at the fixture size, which is the spacing for a gap of 0, so they
        // move with the new fixture.
        markSnap(horizontalSpacingSlider, fixtureWidth());
        markSnap(verticalSpacingSlider, fixtureHeight());
        // Starts from the spacing on show. With a width going from 40 to 60 and a spacing of 50,
        // the result is 50 + 60 - 40 = 70, and the gap is 10 before and after.
        m_horizontalSpacing->setValue(horizontalSpacingSlider->value() + fixtureWidth() - old.width());
        m_verticalSpacing->setValue(verticalSpacingSlider->value() + fixtureHeight() - old.height());
        break;
    }
    case Model::CapacityAvailable:
        showSizeWarning(arraySizeWarningLabel, value);
        break;
    default:
        break;
    }
}

void ArrayToolGridWidget::updatePropertyFlags(int propertyId, AbstractPropertyModel::Flags flags)
{
    // The section heading goes along with the fixture rotation only. The grid rotation passes
    // nullptr, so its flags cannot alter the heading the two rows share.
    if (propertyId == ArrayToolPropertyModel::FixtureRotation)
        applyRotationFlags(m_fixtureRotation, fixtureRotationLabel, rotationLabel, int(flags));
    else if (propertyId == ArrayToolPropertyModel::GridRotation)
        applyRotationFlags(m_gridRotation, gridRotationLabel, nullptr, int(flags));
}

// Recalculates the limits of positions and spacings from the canvas and the unit scale, then sets
// the snap marks again for the current fixture.
void ArrayToolGridWidget::updateRanges()
{
    updatePositionRanges(m_xPosition, m_yPosition);
    const QSize canvas = model()->value(ArrayToolPropertyModel::CanvasSize).toSize();
    const double pitch = pixelPitch();
    // An invalid QSize has -1 for its sides, which max turns into a limit of 0. The halving is an
    // integer division done before scaling: a height of 1081 with a pitch of 2.0 gives 540 * 2.0 =
    // 1080.
    setLengthRange(m_verticalSpacing, (std::max(canvas.height(), 0) / 2) * pitch);
    markSnap(verticalSpacingSlider, fixtureHeight());
    setLengthRange(m_horizontalSpacing, (std::max(canvas.width(), 0) / 2) * pitch);
    markSnap(horizontalSpacingSlider, fixtureWidth());
}
