#include "commands/ActiveAreaLimits.h"

namespace {

constexpr double SmallestSize = 32;

} // namespace

ActiveAreaLimits activeAreaLimits(AspectRatioLock lock, const QSize &canvas, bool allowNegative)
{
    const double width = canvas.width();
    const double height = canvas.height();
    ActiveAreaLimits limits;
    limits.minimumLeft = allowNegative ? 1 - width : 0;
    limits.maximumLeft = width - 1;
    limits.minimumTop = allowNegative ? 1 - height : 0;
    limits.maximumTop = height - 1;
    limits.minimumHeight = SmallestSize;
    limits.maximumHeight = height;
    double ratio = 0;
    if (lock == AspectRatioLock::FourByThree)
        ratio = 4.0 / 3.0;
    else if (lock == AspectRatioLock::SixteenByNine)
        ratio = 16.0 / 9.0;
    if (ratio > 0) {
        limits.minimumWidth = SmallestSize * ratio;
        limits.maximumWidth = height * ratio;
    } else {
        limits.minimumWidth = SmallestSize;
        limits.maximumWidth = width;
    }
    return limits;
}
