#include "commands/helpers/FixtureEditHelpers.h"

QRectF surroundingRect(const QSize &size, double scale)
{
    const double width = size.width() * scale;
    const double height = size.height() * scale;
    return QRectF(-width, -height, 3 * width, 3 * height);
}
