/*
 * Builds the pieces the array tool panels are put together from and hands them back through
 * references or return values. The three row functions differ only in the spin box class, which
 * the shared template deduces from the reference passed in. Widgets get an object name but no
 * text, so a panel has to set the texts after the row calls. The form is the parent of the
 * widgets; the grid places them.
 */
#include "widgets/array_tools/ArrayToolForms.h"

#include "widgets/editors/PositionSpinBox.h"
#include "widgets/editors/RotationSpinBox.h"

#include "vortan_widgets/VortanSlider.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QWidget>

namespace ArrayToolForms {

namespace {

template<typename SpinBox>
void addArrayToolRow(QWidget *form, QGridLayout *layout, int row, const RowNames &names, QPair<int, int> sliderRange,
                     QLabel *&label, VortanSlider *&slider, SpinBox *&spinBox)
{
    // Cleared first so that a row without a label name leaves null in the caller's pointer rather
    // than an old value; column 0 then stays empty and the slider still goes to column 1.
    label = nullptr;
    if (names.label) {
        label = new QLabel(form);
        label->setObjectName(QString::fromLatin1(names.label));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(label, row, 0);
    }
    slider = new VortanSlider(form);
    slider->setObjectName(QString::fromLatin1(names.slider));
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(sliderRange.first, sliderRange.second);
    layout->addWidget(slider, row, 1);
    spinBox = new SpinBox(form);
    spinBox->setObjectName(QString::fromLatin1(names.spinBox));
    layout->addWidget(spinBox, row, 2);
}

// Makes the heading without placing it, since heading() puts it straight into the grid while
// headingWithWarning() puts it into a nested layout beside the warning.
QLabel *arrayToolHeading(QWidget *form, const char *objectName)
{
    auto *label = new QLabel(form);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setLineWidth(0);
    return label;
}

} // namespace

QLabel *heading(QWidget *form, QGridLayout *layout, int row, const char *objectName)
{
    QLabel *label = arrayToolHeading(form, objectName);
    layout->addWidget(label, row, 0, 1, 3);
    return label;
}

void lengthRow(QWidget *form, QGridLayout *layout, int row, const RowNames &names, QPair<int, int> sliderRange,
               QLabel *&label, VortanSlider *&slider, PositionSpinBox *&spinBox)
{
    addArrayToolRow(form, layout, row, names, sliderRange, label, slider, spinBox);
}

void angleRow(QWidget *form, QGridLayout *layout, int row, const RowNames &names, QPair<int, int> sliderRange,
              QLabel *&label, VortanSlider *&slider, RotationSpinBox *&spinBox)
{
    addArrayToolRow(form, layout, row, names, sliderRange, label, slider, spinBox);
}

void countRow(QWidget *form, QGridLayout *layout, int row, const RowNames &names, QPair<int, int> sliderRange,
              QLabel *&label, VortanSlider *&slider, QSpinBox *&spinBox)
{
    addArrayToolRow(form, layout, row, names, sliderRange, label, slider, spinBox);
}

QHBoxLayout *headingWithWarning(QWidget *form, QGridLayout *layout, int row, const char *layoutName,
                                const char *headingName, QLabel *&heading, QLabel *&warning)
{
    // Made without a parent; addLayout() below makes it a child of the grid.
    auto *horizontal = new QHBoxLayout;
    horizontal->setObjectName(QString::fromLatin1(layoutName));
    heading = arrayToolHeading(form, headingName);
    warning = new QLabel(form);
    warning->setObjectName(QStringLiteral("arraySizeWarningLabel"));
    horizontal->addWidget(heading);
    horizontal->addWidget(warning);
    layout->addLayout(horizontal, row, 0, 1, 3);
    return horizontal;
}

// Links neighbours in pairs: for {a, b, c} the calls are (a, b) and (b, c). An empty or
// one-element list makes no call.
void chainTabOrder(std::initializer_list<QWidget *> widgets)
{
    QWidget *previous = nullptr;
    for (QWidget *widget : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

} // namespace ArrayToolForms
