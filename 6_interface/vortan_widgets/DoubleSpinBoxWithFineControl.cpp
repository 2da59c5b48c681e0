#include "vortan_widgets/DoubleSpinBoxWithFineControl.h"

#include <QGuiApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

QString withoutTrailingZeros(const QString &text)
{
    static const QRegularExpression zeros(QStringLiteral("(?<dot>\\.)(?<nonzero>\\d*?)(?<zero>0+)$"));
    const QRegularExpressionMatch match = zeros.match(text);
    if (!match.hasMatch())
        return text;
    const bool digitsRemain = match.capturedLength(QStringLiteral("nonzero")) > 0;
    return text.left(match.capturedStart(digitsRemain ? QStringLiteral("zero") : QStringLiteral("dot")));
}

DoubleSpinBoxWithFineControl::DoubleSpinBoxWithFineControl(QWidget *parent) : QDoubleSpinBox(parent) { }

void DoubleSpinBoxWithFineControl::setTrimTrailingZeros(bool trim)
{
    m_trimTrailingZeros = trim;
}

void DoubleSpinBoxWithFineControl::stepBy(int steps)
{
    // The keyboard's state now rather than an event's modifiers: wheel and arrow-button steps carry
    // the mouse event's modifiers, or none for the auto-repeat timer.
    if (!(QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier)) {
        QAbstractSpinBox::stepBy(steps);
        return;
    }
    // Never finer than the box shows: a step below its last decimal would leave a value that
    // differs from its text (10.1 shown as "10"), as QAbstractSpinBox::stepBy does not round.
    const double step = singleStep();
    setSingleStep(std::max(step * 0.1, std::pow(10.0, -decimals())));
    QAbstractSpinBox::stepBy(steps);
    setSingleStep(step);
}

QString DoubleSpinBoxWithFineControl::textFromValue(double value) const
{
    const QString text = QDoubleSpinBox::textFromValue(value);
    return m_trimTrailingZeros ? withoutTrailingZeros(text) : text;
}
