#include "commands/helpers/GeometryCache.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

namespace {

GeometryCache *installedCache = nullptr;

} // namespace

GeometryCache::~GeometryCache() = default;

GeometryCache &GeometryCache::instance()
{
    static GeometryCache builtIn;
    return installedCache ? *installedCache : builtIn;
}

void GeometryCache::install(GeometryCache *cache)
{
    installedCache = cache;
}

QRectF GeometryCache::templateRect(const FixtureTemplate &fixtureTemplate, bool unscaled) const
{
    const auto canvas = Archive::getObject(canvasPropertiesRef).as<CanvasProperties>();
    const bool interpolated = canvas && canvas->interpolated;
    const double scale = interpolated ? canvas->pixelPitch : 1.0;
    const double half = scale * 0.5;
    if (fixtureTemplate.fixtureClass == FixtureClass::RootNode) {
        if (unscaled)
            return QRectF(0, 0, 20, fixtureTemplate.portCount * 20.0);
        return QRectF(-half, -half, 20 * scale, fixtureTemplate.portCount * 20.0 * scale);
    }
    const QSizeF pixels(fixtureTemplate.horizontalPixels, fixtureTemplate.verticalPixels);
    if (unscaled)
        return QRectF(QPointF(0, 0), pixels);
    if (interpolated)
        return QRectF(fixtureTemplate.pixelOrigin, fixtureTemplate.physicalSize);
    return QRectF(QPointF(-0.5, -0.5), pixels);
}
