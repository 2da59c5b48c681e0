/*
 * Puts model values into standard controls and sends edits back to the model. The static setters
 * hold a SignalBlock while they write, so showing a value sets off no edit; editModelValue goes
 * the other way and reads the property again after a refusal.
 */
#include "property_widgets/AbstractPropertyWidget.h"

#include "vortan_widgets/AbstractSliderSpinBoxHelper.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace {

// Blocks an object's signals for its lifetime, then restores the state it had before.
class SignalBlock
{
public:
    // The old state must come from blockSignals itself: with nested blocks the inner one restores
    // true and the control stays blocked until the outer one ends.
    explicit SignalBlock(QObject *object) : m_object(object), m_wasBlocked(object->blockSignals(true)) { }
    ~SignalBlock() { m_object->blockSignals(m_wasBlocked); }
    SignalBlock(const SignalBlock &) = delete;
    SignalBlock &operator=(const SignalBlock &) = delete;

private:
    QObject *m_object;
    bool m_wasBlocked;
};

} // namespace

AbstractPropertyWidget::AbstractPropertyWidget(QWidget *parent) : AbstractPropertyView<QWidget>(parent) { }

void AbstractPropertyWidget::setCheckBoxValue(QCheckBox *box, const QVariant &value)
{
    const SignalBlock block(box);
    if (value.isValid()) {
        box->setChecked(value.toBool());
        box->setTristate(false);
    } else {
        // Qt turns tristate on with this call, so the valid branch turns it off again; otherwise a
        // user's clicks would pass through the partial state.
        box->setCheckState(Qt::PartiallyChecked);
    }
}

void AbstractPropertyWidget::setSliderHelperValue(AbstractSliderSpinBoxHelper *helper, const QVariant &value)
{
    const SignalBlock block(helper);
    if (value.isValid())
        helper->setValue(value.toInt());
    else
        helper->clear();
}

void AbstractPropertyWidget::setSpinBoxValue(QAbstractSpinBox *box, const QVariant &value)
{
    const SignalBlock block(box);
    // Setting by property name serves both integer and double spin boxes, as QAbstractSpinBox has
    // no setValue.
    if (value.isValid())
        box->setProperty("value", value);
    else
        box->clear();
}

void AbstractPropertyWidget::setComboBoxValue(QComboBox *box, const QVariant &value, int role)
{
    const SignalBlock block(box);
    int index = -1;
    if (value.isValid()) {
        // Stops at the first match: for entries 10, 20, 20 the value 20 gives index 1.
        for (int i = 0; i < box->count(); ++i) {
            if (box->itemData(i, role) == value) {
                index = i;
                break;
            }
        }
    }
    box->setCurrentIndex(index);
}

void AbstractPropertyWidget::setLabelText(QLabel *label, const QString &text)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

bool AbstractPropertyWidget::editModelValue(int property, const QVariant &value)
{
    if (!model())
        return false;
    if (setModelValue(property, value))
        return true;
    refreshPropertyValue(property);
    return false;
}

QPalette AbstractPropertyWidget::withWindowText(QPalette palette, const QColor &colour)
{
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, colour);
    return palette;
}
