/*
 * Shows the one setting of a single fixture, its rotation, as a slider with a spin box. The
 * constructor binds the pair into a row, applies the current flags and connects the model, whose
 * later changes reach the row through the two update methods. These compare the property id and
 * ignore other properties, since the same signals carry the settings of the whole array.
 */
#include "widgets/array_tools/ArrayToolSingleFixtureWidget.h"

#include "appengine/tools/ArrayToolPropertyModel.h"
#include "widgets/array_tools/ArrayToolForms.h"
#include "widgets/editors/RotationSpinBox.h"
#include "widgets/editors/SliderRotationSpinBoxHelper.h"
#include "zentavo_objects/IconFiles.h"

#include "vortan_widgets/VortanSlider.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>

void Ui::ArrayToolSingleFixtureWidget::setupUi(QWidget *form)
{
    using namespace ArrayToolForms;
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("ArrayToolSingleFixtureWidget"));
    form->resize(int(dpiScaled(267)), int(dpiScaled(66)));
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    rotationLabel = heading(form, "rotationLabel");
    // This form has two columns and no row label, so the heading spans two and addRow, which fills
    // columns 1 and 2, is not used.
    gridLayout->addWidget(rotationLabel, 0, 0, 1, 2);
    rotationSlider = slider(form, "rotationSlider", {-360, 360});
    rotationDoubleSpinBox = rotationSpinBox(form, "rotationDoubleSpinBox");
    gridLayout->addWidget(rotationSlider, 1, 0);
    gridLayout->addWidget(rotationDoubleSpinBox, 1, 1);
    retranslateUi(form);
}

// Touches texts only, so it can run again for another language once setupUi has made the label.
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
    // There is no array size to warn about here, hence nullptr in place of a warning label.
    styleLabels({rotationLabel}, nullptr);
    // The single fixture's rotation is the array's (property 7).
    m_rotation = makeAngleRow(rotationSlider, rotationDoubleSpinBox, &ArrayToolSingleFixtureWidget::setGridRotation,
                              &ArrayToolSingleFixtureWidget::offsetGridRotation);
    // Needs m_rotation from the line above. It applies the flags the model holds now, as
    // flagsChanged reports only what changes later.
    updatePropertyFlags(ArrayToolPropertyModel::GridRotation, model->flags(ArrayToolPropertyModel::GridRotation));
    connect(model, &AbstractPropertyModel::valueChanged, this, &ArrayToolSingleFixtureWidget::updatePropertyValue);
    connect(model, &AbstractPropertyModel::flagsChanged, this, &ArrayToolSingleFixtureWidget::updatePropertyFlags);
}

void ArrayToolSingleFixtureWidget::updatePropertyValue(int propertyId, const QVariant &value)
{
    if (propertyId == ArrayToolPropertyModel::GridRotation)
        showAngle(m_rotation, value);
}

void ArrayToolSingleFixtureWidget::updatePropertyFlags(int propertyId, AbstractPropertyModel::Flags flags)
{
    // The heading takes the place of the row label here, so it is passed as the label of the row
    // and no separate heading is given.
    if (propertyId == ArrayToolPropertyModel::GridRotation)
        applyRotationFlags(m_rotation, rotationLabel, nullptr, int(flags));
}
