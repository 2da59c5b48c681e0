#pragma once
// The canvas's geometry of fixture templates, as far as the commands need it: the rectangle of a
// template in canvas units. The canvas installs its own cache; until it does, instance() answers
// from the template and the committed canvas of the current project. Main thread only.

#include <QRectF>

class FixtureTemplate;

class GeometryCache
{
public:
    virtual ~GeometryCache();

    // The installed cache, else the built-in one.
    static GeometryCache &instance();
    // Not owned; null restores the built-in one.
    static void install(GeometryCache *cache);

    // Root nodes are a column of 20-unit cells, one per port; other templates their pixel counts,
    // or on an interpolated canvas their physical size. Unscaled: at the origin, in pixels.
    virtual QRectF templateRect(const FixtureTemplate &fixtureTemplate, bool unscaled) const;
};
