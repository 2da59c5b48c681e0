/*
 * Turns stored canvas lengths into the chosen unit and back, for two independent axes. unitSuffix,
 * toDisplay and fromDisplay read the mapper's current unit, so a listener to unitChanged has to
 * fetch its values again; formatPosition combines both axes.
 */
#include "vortan_widgets/PositionUnitMapper.h"

PositionUnitMapper &PositionUnitMapper::horizontal()
{
    // Kept for the life of the process, like the canvas it describes.
    static PositionUnitMapper *mapper = new PositionUnitMapper;
    return *mapper;
}

PositionUnitMapper &PositionUnitMapper::vertical()
{
    static PositionUnitMapper *mapper = new PositionUnitMapper;
    return *mapper;
}

void PositionUnitMapper::setUnit(int unit)
{
    if (unit == m_unit)
        return;
    m_unit = unit;
    emit unitChanged();
}

void PositionUnitMapper::setPixelPitch(double pitch)
{
    // A NaN never equals the stored pitch, so it is stored like any other change.
    if (pitch == m_pixelPitch)
        return;
    m_pixelPitch = pitch;
    // In millimetres or inches the pitch does not enter the conversion, so it is stored without a
    // signal.
    if (m_unit == Pixels)
        emit unitChanged();
}

QString PositionUnitMapper::unitSuffix() const
{
    switch (m_unit) {
    case Millimetres:
        return QStringLiteral("mm");
    case Inches:
        return QStringLiteral("in");
    case Pixels:
        return QStringLiteral("px");
    default:
        return QString();
    }
}

double PositionUnitMapper::toDisplay(double stored) const
{
    // 50.8 mm shows as 2 inches, and with a pitch of 0.25 a stored 10 shows as 40 pixels; an
    // unknown unit leaves the value unchanged.
    if (m_unit == Inches)
        return stored / 25.4;
    if (m_unit == Pixels)
        return stored / m_pixelPitch;
    return stored;
}

double PositionUnitMapper::fromDisplay(double shown) const
{
    if (m_unit == Inches)
        return shown * 25.4;
    if (m_unit == Pixels)
        return shown * m_pixelPitch;
    return shown;
}

QString PositionUnitMapper::formatPosition(const QPointF &stored)
{
    const PositionUnitMapper &x = horizontal();
    const PositionUnitMapper &y = vertical();
    return QString::number(x.toDisplay(stored.x()), 'f', 2) + x.unitSuffix() + QLatin1Char(',') +
        QString::number(y.toDisplay(stored.y()), 'f', 2) + y.unitSuffix();
}
