#pragma once
// Converts canvas positions between their stored form (millimetres) and the canvas unit the user
// chose, and names the unit: millimetres ("mm") shown unchanged, inches ("in") as millimetres /
// 25.4, pixels ("px") as millimetres / pixel pitch. One mapper for horizontal and one for vertical
// values, both process-wide and made on first use; the canvas property model keeps them in line
// with the canvas. Main thread only.

#include <QObject>
#include <QPointF>
#include <QString>

class PositionUnitMapper : public QObject
{
    Q_OBJECT

public:
    static constexpr int Millimetres = 0;
    static constexpr int Inches = 1;
    static constexpr int Pixels = 2;

    static PositionUnitMapper &horizontal();
    static PositionUnitMapper &vertical();

    int unit() const { return m_unit; }
    double pixelPitch() const { return m_pixelPitch; }
    // Emit unitChanged when the shown values change: a new unit, or a new pitch while in pixels.
    void setUnit(int unit);
    void setPixelPitch(double pitch);

    // "mm", "in" or "px"; a null string for any other unit.
    QString unitSuffix() const;
    double toDisplay(double stored) const;
    double fromDisplay(double shown) const;

    // x through the horizontal and y through the vertical mapper, two decimals and the unit's
    // suffix each, joined by "," ("12.50mm,3.00mm").
    static QString formatPosition(const QPointF &stored);

signals:
    void unitChanged();

private:
    PositionUnitMapper() = default;

    int m_unit = Millimetres;
    // Millimetres per pixel.
    double m_pixelPitch = 1.0;
};
