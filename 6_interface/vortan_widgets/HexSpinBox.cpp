/*
 * The number is kept by QDoubleSpinBox, as a double holds every unsigned 32-bit value exactly
 * while the int of a QSpinBox does not reach that far. The overrides turn it into hexadecimal text
 * and back.
 */
#include "vortan_widgets/HexSpinBox.h"

#include <QRegExpValidator>

HexSpinBox::HexSpinBox(QWidget *parent) : QDoubleSpinBox(parent), m_validator(new QRegExpValidator(this))
{
    setDecimals(0);
    setPrefix(QStringLiteral("0x"));
    setRange(0, 4294967295u);
    connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [this](double value) { emit valueChanged(uint32_t(value)); });
}

HexSpinBox::~HexSpinBox() = default;

void HexSpinBox::setRange(uint32_t minimum, uint32_t maximum)
{
    int digits = 1;
    // Counts one digit per four bits: 255 >> 4 is 15, then 0, which gives 2. A maximum of 0 still
    // allows one digit.
    for (uint32_t rest = maximum >> 4; rest != 0; rest >>= 4)
        ++digits;
    m_validator->setRegExp(QRegExp(QStringLiteral("0x[0-9A-Fa-f]{1,%1}").arg(digits), Qt::CaseSensitive));
    QDoubleSpinBox::setRange(double(minimum), double(maximum));
}

QValidator::State HexSpinBox::validate(QString &text, int &pos) const
{
    return m_validator->validate(text, pos);
}

double HexSpinBox::valueFromText(const QString &text) const
{
    // Base 16 accepts a leading 0x; text that does not parse gives 0.
    return double(text.toULong(nullptr, 16));
}

QString HexSpinBox::textFromValue(double value) const
{
    return QString::number(uint32_t(value), 16).toUpper();
}
