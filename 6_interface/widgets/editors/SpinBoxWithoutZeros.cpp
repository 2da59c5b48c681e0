/*
 * Trims the text Qt has already rounded to decimals() and written in the widget's locale.
 */
#include "widgets/editors/SpinBoxWithoutZeros.h"

SpinBoxWithoutZeros::SpinBoxWithoutZeros(QWidget *parent) : QDoubleSpinBox(parent) { }

QString SpinBoxWithoutZeros::textFromValue(double value) const
{
    QString text = QDoubleSpinBox::textFromValue(value);
    if (decimals() <= 0)
        return text;
    const int point = text.lastIndexOf(locale().decimalPoint());
    if (point < 0)
        return text;
    int end = text.size();
    // The + 2 spares the point and one digit, so 12.00 stops at 12.0.
    while (end > point + 2 && text.at(end - 1) == QLatin1Char('0'))
        --end;
    text.truncate(end);
    return text;
}
