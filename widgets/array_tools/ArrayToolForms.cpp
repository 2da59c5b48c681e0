/*
 * Builds the controls shared by the array tool forms and places them in rows, so that naming,
 * alignment and columns stay the same. Each factory creates its widget as a child of the form
 * passed in, which then owns and deletes it, while the caller keeps a plain pointer. A form makes
 * the widgets of a row first and then hands them to addRow; chainTabOrder needs the finished
 * widgets.
 */
#include "widgets/array_tools/ArrayToolForms.h"

#include "widgets/editors/PositionSpinBox.h"
#include "widgets/editors/RotationSpinBox.h"

#include "vortan_widgets/VortanSlider.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QWidget>

namespace ArrayToolForms {

QLabel *heading(QWidget *form, const char *objectName)
{
    auto *label = new QLabel(form);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setLineWidth(0);
    return label;
}

QLabel *rowLabel(QWidget *form, const char *objectName)
{
    auto *label = new QLabel(form);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

VortanSlider *slider(QWidget *form, const char *objectName, QPair<int, int> range)
{
    auto *slider = new VortanSlider(form);
    slider->setObjectName(QString::fromLatin1(objectName));
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(range.first, range.second);
    return slider;
}

PositionSpinBox *positionSpinBox(QWidget *form, const char *objectName)
{
    auto *spinBox = new PositionSpinBox(form);
    spinBox->setObjectName(QString::fromLatin1(objectName));
    return spinBox;
}

RotationSpinBox *rotationSpinBox(QWidget *form, const char *objectName)
{
    auto *spinBox = new RotationSpinBox(form);
    spinBox->setObjectName(QString::fromLatin1(objectName));
    return spinBox;
}

// Keeps the QSpinBox default range of 0 to 99. A form with another lower limit sets it on the
// returned box, as the grid form does with 1.
QSpinBox *countSpinBox(QWidget *form, const char *objectName)
{
    auto *spinBox = new QSpinBox(form);
    spinBox->setObjectName(QString::fromLatin1(objectName));
    return spinBox;
}

QLabel *sizeWarning(QWidget *form)
{
    auto *label = new QLabel(form);
    label->setObjectName(QStringLiteral("arraySizeWarningLabel"));
    return label;
}

void addRow(QGridLayout *layout, int row, QLabel *label, VortanSlider *slider, QWidget *spinBox)
{
    // Without a label column 0 stays empty; slider and spin box keep their columns.
    if (label)
        layout->addWidget(label, row, 0);
    layout->addWidget(slider, row, 1);
    layout->addWidget(spinBox, row, 2);
}

void chainTabOrder(std::initializer_list<QWidget *> widgets)
{
    QWidget *previous = nullptr;
    for (QWidget *widget : widgets) {
        // Links neighbours only: {a, b, c} gives (a, b) and then (b, c). The first widget has no
        // predecessor, so a list of none or one sets nothing.
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

} // namespace ArrayToolForms
