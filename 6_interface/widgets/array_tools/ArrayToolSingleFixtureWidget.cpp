/*
 * Builds and runs a panel with a single rotation row, using the array's own rotation property. The
 * constructor gives the row to the base class as the grid rotation and then connects the model. Of
 * the values that come back, updatePropertyValue() lets only that rotation through to the base
 * class.
 */
#include "widgets/array_tools/ArrayToolSingleFixtureWidget.h"

#include "appengine/tools/ArrayToolPropertyModel.h"
#include "widgets/editors/RotationSpinBox.h"
#include "zentavo_objects/IconFiles.h"

#include "vortan_widgets/VortanSlider.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>

// Lays out its own two-column grid, with the label across the top and the slider and spin box
// below, instead of the three-column rows of the other panels.
void Ui::ArrayToolSingleFixtureWidget::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("ArrayToolSingleFixtureWidget"));
    form->resize(int(dpiScaled(267)), int(dpiScaled(66)));
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    rotationLabel = new QLabel(form);
    rotationLabel->setObjectName(QStringLiteral("rotationLabel"));
    rotationLabel->setLineWidth(0);
    gridLayout->addWidget(rotationLabel, 0, 0, 1, 2);
    rotationSlider = new VortanSlider(form);
    rotationSlider->setObjectName(QStringLiteral("rotationSlider"));
    rotationSlider->setOrientation(Qt::Horizontal);
    rotationSlider->setRange(-360, 360);
    gridLayout->addWidget(rotationSlider, 1, 0);
    rotationDoubleSpinBox = new RotationSpinBox(form);
    rotationDoubleSpinBox->setObjectName(QStringLiteral("rotationDoubleSpinBox"));
    gridLayout->addWidget(rotationDoubleSpinBox, 1, 1);
    retranslateUi(form);
}

void Ui::ArrayToolSingleFixtureWidget::retranslateUi(QWidget *form)
{
    const auto text = [](const char *source) {
        return QCoreApplication::translate("ArrayToolSingleFixtureWidget", source);
    };
    form->setWindowTitle(text("Form"));
    rotationLabel->setText(text("Rotation"));
}

ArrayToolSingleFixtureWidget::ArrayToolSingleFixtureWidget(ArrayToolPropertyModel *model, QWidget *parent)
    : TranslatableWidget(model, parent)
{
    gridLayout->setContentsMargins(0, 0, 0, 0);
    // This form has no size warning, hence the null second argument.
    styleLabels({rotationLabel}, nullptr);
    // The single fixture's rotation is the array's (property 7); the row has no heading above it.
    RotationRows rows;
    // Only the grid members are filled; the rest keep what RotationRows gives them, as there is no
    // fixture row or separate heading here.
    rows.gridSlider = rotationSlider;
    rows.gridSpinBox = rotationDoubleSpinBox;
    rows.gridLabel = rotationLabel;
    makeRotationRows(rows);
    connectModel();
}

// The filter keeps other shared properties, such as the position, from reaching showSharedValue(),
// because this panel never made rows for them.
void ArrayToolSingleFixtureWidget::updatePropertyValue(int propertyId, const QVariant &value)
{
    if (propertyId == ArrayToolPropertyModel::GridRotation)
        showSharedValue(propertyId, value);
}
