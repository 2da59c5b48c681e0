/*
 * Keeps a stored position apart from the number shown for it: the mapper converts outward in
 * textFromValue() and inward in validate() and valueFromText(). The box follows one mapper's unit
 * changes at a time, and each change rewrites suffix and text but not the value. Blanking sets a
 * flag that empties the text and holds unit changes off until it is lifted.
 */
#include "widgets/editors/PositionSpinBox.h"

#include "vortan_widgets/DoubleSpinBoxWithFineControl.h"
#include "vortan_widgets/PositionUnitMapper.h"

#include <QLineEdit>
#include <QLocale>

PositionSpinBox::PositionSpinBox(QWidget *parent) : QDoubleSpinBox(parent), m_mapper(&PositionUnitMapper::horizontal())
{
    setKeyboardTracking(false);
    setMapper(*m_mapper);
}

void PositionSpinBox::setMapper(PositionUnitMapper &mapper)
{
    // Without this the earlier mapper would go on changing the box.
    disconnect(m_unitConnection);
    m_mapper = &mapper;
    handleUnitChange();
    m_unitConnection = connect(m_mapper, &PositionUnitMapper::unitChanged, this, &PositionSpinBox::handleUnitChange);
}

void PositionSpinBox::setUnitMapper(PositionUnitMapper *mapper)
{
    if (mapper)
        setMapper(*mapper);
}

void PositionSpinBox::handleUnitChange()
{
    if (m_blank)
        return;
    setSuffix(m_mapper->unitSuffix());
    refreshText();
}

void PositionSpinBox::refreshText()
{
    // The stored value is unchanged; only its text follows the unit.
    lineEdit()->setText(textFromValue(value()) + suffix());
}

void PositionSpinBox::setBlank(bool on)
{
    if (on == m_blank)
        return;
    const QSignalBlocker blocker(this);
    // Set before the suffix and value change, since both redraw the text through textFromValue(),
    // which answers by this flag.
    m_blank = on;
    if (on) {
        setSuffix(QString());
        setValue(minimum());
        lineEdit()->clear();
    } else {
        setSuffix(m_mapper->unitSuffix());
        refreshText();
    }
}

QAbstractSpinBox::StepEnabled PositionSpinBox::stepEnabled() const
{
    return StepUpEnabled | StepDownEnabled;
}

void PositionSpinBox::stepBy(int steps)
{
    emit valueStepped(steps);
}

bool PositionSpinBox::shownNumber(const QString &text, double &shown) const
{
    QString number = text.trimmed();
    if (!suffix().isEmpty() && number.endsWith(suffix()))
        number.chop(suffix().size());
    bool ok = false;
    // The box's locale comes first; a number it refuses is tried in the C form, so 1.5 is read too
    // where the locale writes 1,5.
    shown = locale().toDouble(number.trimmed(), &ok);
    if (!ok)
        shown = number.trimmed().toDouble(&ok);
    return ok;
}

QValidator::State PositionSpinBox::validate(QString &text, int &) const
{
    double shown = 0.0;
    if (!shownNumber(text, shown)) {
        QString number = text.trimmed();
        if (!suffix().isEmpty() && number.endsWith(suffix()))
            number.chop(suffix().size());
        number = number.trimmed();
        // What the user may still be typing towards a number.
        const bool partial = number.isEmpty() || number == QLatin1String("-") || number == QLatin1String("+") ||
            number == QLatin1String(".") || number == QLatin1String("-.");
        return partial ? QValidator::Intermediate : QValidator::Invalid;
    }
    // The range is in stored units: where one shown unit is 10 stored ones and the maximum is 100,
    // a typed 20 becomes 200. Out of range is only Intermediate, so typing can go on.
    const double stored = m_mapper->fromDisplay(shown);
    return stored >= minimum() && stored <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

double PositionSpinBox::valueFromText(const QString &text) const
{
    double shown = 0.0;
    // Unreadable text leaves the value as it is.
    if (!shownNumber(text, shown))
        return value();
    return m_mapper->fromDisplay(shown);
}

QString PositionSpinBox::textFromValue(double stored) const
{
    if (m_blank)
        return QString();
    return withoutTrailingZeros(QString::number(m_mapper->toDisplay(stored), 'f', decimals()));
}
