#include "command_helpers/GeometryCache.h"

#include "command_helpers/GroupFrame.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureTemplateNames.h"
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
    return templateRectOn(fixtureTemplate, unscaled, interpolated, interpolated ? canvas->pixelPitch : 1.0);
}

QRectF GeometryCache::templateRectOn(const FixtureTemplate &fixtureTemplate, bool unscaled, bool interpolated,
                                     double scale)
{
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
    // Half a pixel before the origin: the local origin is the centre of the first pixel.
    return QRectF(QPointF(-0.5, -0.5), pixels);
}

QPainterPath GeometryCache::templateOutline(const FixtureTemplate &fixtureTemplate, bool unscaled) const
{
    return shapeOutline(templateRect(fixtureTemplate, unscaled), qint32(fixtureTemplate.shape),
                        qint32(fixtureTemplate.shapeOrientation));
}

QPainterPath GeometryCache::shapeOutline(const QRectF &rect, qint32 shape, qint32 orientation)
{
    const QPointF tl = rect.topLeft(), tr = rect.topRight(), br = rect.bottomRight(), bl = rect.bottomLeft();
    const QSizeF doubled(rect.width() * 2, rect.height() * 2);
    // The ellipse of twice the rectangle's size centred on a corner: its quarter fills the rectangle.
    const auto around = [&](const QPointF &corner) {
        return QRectF(corner - QPointF(rect.width(), rect.height()), doubled);
    };
    const auto polygon = [](std::initializer_list<QPointF> points) {
        QPainterPath path;
        auto it = points.begin();
        path.moveTo(*it);
        for (++it; it != points.end(); ++it)
            path.lineTo(*it);
        path.closeSubpath();
        return path;
    };
    const auto arc = [](const QPointF &start, const QRectF &ellipse, double from, double sweep, const QPointF *end) {
        QPainterPath path;
        path.moveTo(start);
        path.arcTo(ellipse, from, sweep);
        if (end)
            path.lineTo(*end);
        path.closeSubpath();
        return path;
    };
    const auto kind = FixtureShape(shape);
    const auto corner = ShapeOrientation(orientation);
    switch (kind) {
    case FixtureShape::Triangle:
        switch (corner) {
        case ShapeOrientation::TopLeft:
            return polygon({tr, br, bl});
        case ShapeOrientation::TopRight:
            return polygon({tl, br, bl});
        case ShapeOrientation::BottomLeft:
            return polygon({tl, tr, br});
        case ShapeOrientation::BottomRight:
            return polygon({tl, tr, bl});
        default:
            break;
        }
        break;
    case FixtureShape::RoundedRectangleConvex:
        switch (corner) {
        case ShapeOrientation::TopLeft:
            return arc(br, around(br), 90, 90, &br);
        case ShapeOrientation::TopRight:
            return arc(bl, around(bl), 0, 90, &bl);
        case ShapeOrientation::BottomLeft:
            return arc(tr, around(tr), 180, 90, &tr);
        case ShapeOrientation::BottomRight:
            return arc(tl, around(tl), 0, -90, &tl);
        default:
            break;
        }
        break;
    case FixtureShape::RoundedRectangleConcave:
        switch (corner) {
        case ShapeOrientation::TopLeft:
            return arc(tr, around(br), 90, 90, &tl);
        case ShapeOrientation::TopRight:
            return arc(br, around(bl), 0, 90, &tr);
        case ShapeOrientation::BottomLeft:
            return arc(tl, around(tr), 180, 90, &bl);
        case ShapeOrientation::BottomRight:
            return arc(bl, around(tl), 270, 90, &br);
        default:
            break;
        }
        break;
    case FixtureShape::Semicircle:
        if (corner == ShapeOrientation::Left)
            return arc(tr, QRectF(tl, QSizeF(rect.width() * 2, rect.height())), 90, 180, nullptr);
        if (corner == ShapeOrientation::Right)
            return arc(tl, QRectF(tl - QPointF(rect.width(), 0), QSizeF(rect.width() * 2, rect.height())), 90, -180,
                       &bl);
        break;
    default:
        break;
    }
    QPainterPath path;
    path.addRect(rect);
    return path;
}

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
    return fixture ? placedTransform(*fixture, withGroupAndDrag) : QTransform();
}

QTransform GeometryCache::fixtureTransform(const Fixture &fixture, bool withGroupAndDrag) const
{
    // The corner, half a pitch before the first pixel's centre, is this form's origin.
    const double half = canvasHalfPitch();
    return QTransform::fromTranslate(-half, -half) * placedTransform(fixture, withGroupAndDrag);
}

QTransform GeometryCache::placedTransform(const Fixture &fixture, bool withGroup) const
{
    // QTransform composes left to right: the left factor applies first.
    const double half = canvasHalfPitch();
    const QTransform transform = QTransform().rotate(fixture.rotation) *
        QTransform::fromTranslate(fixture.position.x() + half, fixture.position.y() + half);
    if (!withGroup || fixture.groupId == Archive::INVALID_OBJECT)
        return transform;
    return transform * groupTransform(fixture.groupId);
}

QTransform GeometryCache::groupTransform(quint32 groupId) const
{
    const auto preset = Archive::getObject(editPresetRef).as<Preset>();
    if (!preset || !preset->positionPreset)
        return QTransform();
    return placementTransform(preset->positionPreset->groupPlacement(groupId));
}

QTransform GeometryCache::placementTransform(const GroupPlacement &placement)
{
    const QPointF &a = placement.anchorPos;
    const QPointF &o = placement.offset;
    if (placement.rotation == 0)
        return QTransform::fromTranslate(o.x(), o.y());
    return QTransform::fromTranslate(-a.x(), -a.y()) * QTransform().rotate(placement.rotation) *
        QTransform::fromTranslate(a.x() + o.x(), a.y() + o.y());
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
        bounds |=
            fixtureTransform(id, withGroupPlacements).map(templateOutline(*fixtureTemplate, false)).boundingRect();
    }
    return bounds;
}

double GeometryCache::fixtureAngle(const Fixture &fixture, bool withGroupAndDrag) const
{
    const QTransform transform = fixtureTransform(fixture, withGroupAndDrag);
    const double degrees = std::atan2(transform.m12(), transform.m11()) * 180.0 / M_PI;
    return degrees <= -180.0 ? degrees + 360.0 : degrees;
}

void GeometryCache::reload() { }

void GeometryCache::clear() { }
