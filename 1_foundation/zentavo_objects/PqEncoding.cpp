/*
 * Computes the curve in double precision from luminance scaled to 10000 cd/m².
 */
#include "zentavo_objects/PqEncoding.h"

#include <cmath>

double pqEncode(double luminanceNits)
{
    constexpr double m1 = 0.1593017578125;
    constexpr double m2 = 78.84375;
    constexpr double c1 = 0.8359375;
    constexpr double c2 = 18.8515625;
    constexpr double c3 = 18.6875;
    const double power = std::pow(luminanceNits / 10000.0, m1);
    // At full scale power is 1 and both sums are 19.6875, which gives 1.0.
    return std::pow((c1 + c2 * power) / (1.0 + c3 * power), m2);
}
