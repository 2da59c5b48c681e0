/*
 * Works out where fixtures lie on the canvas from the project's current objects, looking them up
 * anew on each call and storing no results. A template gives the local rectangle, the fixture's
 * rotation and position place it, and the group placement of the edit preset may be applied on
 * top; bounding rectangles and angles are derived from that chain. Missing objects lead to empty
 * rectangles or identity transforms instead of errors.
 */
#include "commands/helpers/GeometryCache.h"

#include "commands/helpers/GroupFrame.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "os/util/Bitvector.h"

#include <cmath>

namespace {

GeometryCache *installedCache = nullptr;

} // namespace

GeometryCache::~GeometryCache() = default;

GeometryCache &GeometryCache::instance()
{
    static GeometryCache builtIn;
    // The installed cache is not owned, so whoever installed it must install null or another one
    // before destroying it.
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
    // For 3 ports the unscaled rectangle is (0, 0, 20, 60); on an interpolated canvas with pitch 2
    // the scaled one is (-1, -1, 40, 120).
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
    // The shift by half a pixel puts the centre of the first pixel on the fixture's origin, the
    // point its rotation turns about.
    return QRectF(QPointF(-0.5, -0.5), pixels);
}

// Gives the unscaled pixel size at the origin, whereas the overload taking an id gives the
// rectangle in canvas units with its origin shift. The two are not interchangeable.
QRectF GeometryCache::fixtureRect(const Fixture &fixture) const
{
    const auto fixtureTemplate =
        Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture.templateId).as<FixtureTemplate>();
    if (!fixtureTemplate)
        return QRectF();
    return QRectF(QPointF(0, 0), templateRect(*fixtureTemplate, true).size());
}

QRectF GeometryCache::fixtureRect(quint32 fixtureId) const
{
    const auto fixture = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>();
    if (!fixture)
        return QRectF();
    const auto fixtureTemplate =
        Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture->templateId).as<FixtureTemplate>();
    return fixtureTemplate ? templateRect(*fixtureTemplate, false) : QRectF();
}

QTransform GeometryCache::fixtureTransform(quint32 fixtureId, bool withGroupAndDrag) const
{
    const auto fixture = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>();
    return fixture ? fixtureTransform(*fixture, withGroupAndDrag) : QTransform();
}

QTransform GeometryCache::fixtureTransform(const Fixture &fixture, bool withGroupAndDrag) const
{
    // QTransform composes left to right: the left factor applies first.
    QTransform transform =
        QTransform().rotate(fixture.rotation) * QTransform::fromTranslate(fixture.position.x(), fixture.position.y());
    if (!withGroupAndDrag || fixture.groupId == Archive::INVALID_OBJECT)
        return transform;
    return transform * groupTransform(fixture.groupId);
}

// Turns about the pivot and then moves by the offset, so the pivot lands on pivot plus offset
// whatever the rotation. At rotation 0 the pivot cancels out and only the offset remains.
QTransform GeometryCache::groupTransform(quint32 groupId) const
{
    const auto preset = Archive::getObject(editPresetRef).as<Preset>();
    if (!preset || !preset->positionPreset)
        return QTransform();
    const GroupPlacement placement = preset->positionPreset->groupPlacement(groupId);
    // The group transform of the commands (GroupFrame.h): turned about the anchor less half a pitch.
    const double half = canvasHalfPitch();
    const QPointF pivot = placement.anchorPos - QPointF(half, half);
    return QTransform::fromTranslate(-pivot.x(), -pivot.y()) * QTransform().rotate(placement.rotation) *
        QTransform::fromTranslate(pivot.x() + placement.offset.x(), pivot.y() + placement.offset.y());
}

QRectF GeometryCache::fixturesBoundingRect(const Bitvector &fixtureIds, bool withGroupPlacements) const
{
    QRectF bounds;
    for (const quint32 id : fixtureIds) {
        const auto fixture = Archive::getObject(FIXTURE_ARRAY_ID, id).as<Fixture>();
        if (!fixture)
            continue;
        const auto fixtureTemplate =
            Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture->templateId).as<FixtureTemplate>();
        if (!fixtureTemplate)
            continue;
        // mapRect returns the upright rectangle around the turned one, so a 16x8 fixture at 90
        // degrees counts as 8x16. Uniting with the initial null rectangle yields the other one, so
        // the origin is not pulled into the bounds.
        bounds |= fixtureTransform(*fixture, withGroupPlacements).mapRect(templateRect(*fixtureTemplate, false));
    }
    return bounds;
}

// Reads the angle back from the combined matrix, so group rotation is included on request: a
// fixture at 170 in a group at 30 gives -160. The result lies in (-180, 180], like wrapRotation.
double GeometryCache::fixtureAngle(const Fixture &fixture, bool withGroupAndDrag) const
{
    const QTransform transform = fixtureTransform(fixture, withGroupAndDrag);
    const double degrees = std::atan2(transform.m12(), transform.m11()) * 180.0 / M_PI;
    return degrees <= -180.0 ? degrees + 360.0 : degrees;
}
