#pragma once
// The base of every property panel, panel section and panel overlay: a widget view of one
// property model. It adds no state, only helpers that show a model value in a standard control
// with the control's signals blocked (the former blocking state comes back afterwards), so that
// a value from the model never returns to it as an edit. An invalid value (no single value)
// shows as a partially checked box, a cleared slider or spin box, or no current combo entry.
// Main thread only.

#include "pipeline_tiles/AbstractPropertyView.h"

#include <QPalette>
#include <QWidget>

class AbstractSliderSpinBoxHelper;
class QAbstractSpinBox;
class QCheckBox;
class QComboBox;
class QLabel;

class AbstractPropertyWidget : public AbstractPropertyView<QWidget>
{
    Q_OBJECT

public:
    explicit AbstractPropertyWidget(QWidget *parent = nullptr);

    // Valid: checked from the value as bool, tristate off; invalid: partially checked.
    static void setCheckBoxValue(QCheckBox *box, const QVariant &value);
    // Valid: the helper's setValue with the value as int; invalid: its clear.
    static void setSliderHelperValue(AbstractSliderSpinBoxHelper *helper, const QVariant &value);
    // Valid: the box's "value" property set to the value as it is; invalid: the box's clear.
    static void setSpinBoxValue(QAbstractSpinBox *box, const QVariant &value);
    // Valid: the first entry whose data under role equals the value, or none (-1); invalid: -1.
    static void setComboBoxValue(QComboBox *box, const QVariant &value, int role = Qt::UserRole);
    // Model text on a label is always plain text: a name that looks like markup shows literally.
    static void setLabelText(QLabel *label, const QString &text);
    // The palette with its window-text colour set to colour in every colour group (status texts).
    static QPalette withWindowText(QPalette palette, const QColor &colour);

protected:
    // Sends an edit; when the model refuses it, the property is read again, so that the control
    // shows the model's value instead of the refused one. The model's answer.
    bool editModelValue(int property, const QVariant &value);
};
