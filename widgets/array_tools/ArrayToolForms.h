#pragma once
// What the forms of the array tool panels share: headings, row labels, horizontal snapping
// sliders and the spin boxes of their rows in a three-column grid (label, slider, spin box).
// Main thread only.

#include <QPair>

#include <initializer_list>

class PositionSpinBox;
class QGridLayout;
class QLabel;
class QSpinBox;
class QWidget;
class RotationSpinBox;
class VortanSlider;

namespace ArrayToolForms {

// A bold section heading (line width 0); the text comes with the form's retranslation.
QLabel *heading(QWidget *form, const char *objectName);
// A row label, aligned right and vertically centred.
QLabel *rowLabel(QWidget *form, const char *objectName);
VortanSlider *slider(QWidget *form, const char *objectName, QPair<int, int> range);
PositionSpinBox *positionSpinBox(QWidget *form, const char *objectName);
RotationSpinBox *rotationSpinBox(QWidget *form, const char *objectName);
QSpinBox *countSpinBox(QWidget *form, const char *objectName);
// The warning of an array too large to commit, hidden until the model says so.
QLabel *sizeWarning(QWidget *form);
// Label (or none) in column 0, slider in 1, spin box in 2.
void addRow(QGridLayout *layout, int row, QLabel *label, VortanSlider *slider, QWidget *spinBox);
// Keyboard focus moves through the widgets in the order given.
void chainTabOrder(std::initializer_list<QWidget *> widgets);

} // namespace ArrayToolForms
