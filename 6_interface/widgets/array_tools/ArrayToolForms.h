#pragma once
// What the forms of the array tool panels share: headings, rows of a three-column grid (label,
// horizontal snapping slider, spin box) and the heading with the size warning beside it.
// Main thread only.

#include <QPair>

#include <initializer_list>

class PositionSpinBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QSpinBox;
class QWidget;
class RotationSpinBox;
class VortanSlider;

namespace ArrayToolForms {

// A section heading (line width 0) across the three columns; the text comes with the form's
// retranslation.
QLabel *heading(QWidget *form, QGridLayout *layout, int row, const char *objectName);

// The names of one row's widgets; a row without a label has none.
struct RowNames
{
    const char *label;
    const char *slider;
    const char *spinBox;
};

// A row at `row`: the label (aligned right, vertically centred) in column 0, the slider with the
// range in 1, the spin box in 2. The widgets are written to the references given.
void lengthRow(QWidget *form, QGridLayout *layout, int row, const RowNames &names, QPair<int, int> sliderRange,
               QLabel *&label, VortanSlider *&slider, PositionSpinBox *&spinBox);
void angleRow(QWidget *form, QGridLayout *layout, int row, const RowNames &names, QPair<int, int> sliderRange,
              QLabel *&label, VortanSlider *&slider, RotationSpinBox *&spinBox);
void countRow(QWidget *form, QGridLayout *layout, int row, const RowNames &names, QPair<int, int> sliderRange,
              QLabel *&label, VortanSlider *&slider, QSpinBox *&spinBox);

// A heading with the warning of an array too large to commit beside it, in a horizontal layout
// across the three columns; returns the layout.
QHBoxLayout *headingWithWarning(QWidget *form, QGridLayout *layout, int row, const char *layoutName,
                                const char *headingName, QLabel *&heading, QLabel *&warning);

// Keyboard focus moves through the widgets in the order given.
void chainTabOrder(std::initializer_list<QWidget *> widgets);

} // namespace ArrayToolForms
