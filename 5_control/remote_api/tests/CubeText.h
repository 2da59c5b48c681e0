#pragma once
// ".cube" texts for the look-up-table tests, benchmarks and fuzz seeds: an identity cube of n
// points per side, or a 1D table of n entries; the header keyword is given so that a test can
// claim a size the table does not hold.

#include <QByteArray>

namespace endpoint_test {

inline QByteArray cubeText(int pointsPerSide, int declaredSize = 0)
{
    QByteArray text =
        "TITLE \"identity\"\nLUT_3D_SIZE " + QByteArray::number(declaredSize ? declaredSize : pointsPerSide) + "\n";
    const double step = pointsPerSide > 1 ? 1.0 / (pointsPerSide - 1) : 0.0;
    for (int blue = 0; blue < pointsPerSide; ++blue) {
        for (int green = 0; green < pointsPerSide; ++green) {
            for (int red = 0; red < pointsPerSide; ++red) {
                text += QByteArray::number(red * step, 'f', 6) + ' ' + QByteArray::number(green * step, 'f', 6) + ' ' +
                    QByteArray::number(blue * step, 'f', 6) + '\n';
            }
        }
    }
    return text;
}

inline QByteArray curveTableText(int entries)
{
    QByteArray text = "LUT_1D_SIZE " + QByteArray::number(entries) + "\n";
    for (int i = 0; i < entries; ++i) {
        const QByteArray level = QByteArray::number(double(i) / (entries - 1), 'f', 6);
        text += level + ' ' + level + ' ' + level + '\n';
    }
    return text;
}

} // namespace endpoint_test
