#pragma once
// The canvas's geometry of fixture templates and fixtures, as far as the commands and the
// hidden-marker upload need it: the rectangle of a template in canvas units, and a fixture's local
// rectangle, canvas transform and angle. The canvas installs its own cache; until it does,
// instance() answers from the templates, the fixtures, the edit preset and the committed canvas of
// the current project (it knows no drag in progress), with the same numbers as the canvas's cache
// gives for committed objects. Main thread only.
//
// A fixture's local origin is the centre of its first pixel, half a pitch h inside the corner
// that its position names; a group turns about that frame's anchor point. GroupFrame.h converts
// stored corner positions with the pivot a - (h, h), which is the same turn.

#include <QPainterPath>
#include <QRectF>
#include <QTransform>

class Bitvector;
class Fixture;
class FixtureTemplate;
struct GroupPlacement;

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
    // The template's outline within templateRect: a triangle cut at the named corner, a quarter
    // ellipse (convex) or its complement (concave) facing the named corner, a semicircle curved on
    // the named side; the rectangle itself for every other shape and orientation. Never empty.
    QPainterPath templateOutline(const FixtureTemplate &fixtureTemplate, bool unscaled) const;
    // templateRect for a canvas of the given interpolation and scale (the pitch when interpolated,
    // else 1.0), as both the built-in and the canvas's cache compute it.
    static QRectF templateRectOn(const FixtureTemplate &fixtureTemplate, bool unscaled, bool interpolated,
                                 double scale);
    // The outline of a shape and orientation within the rectangle.
    static QPainterPath shapeOutline(const QRectF &rect, qint32 shape, qint32 orientation);
    // The fixture's template pixels at the origin; empty without its template.
    virtual QRectF fixtureRect(const Fixture &fixture) const;
    // By fixture id, as the seam engine asks: the template's rectangle as the canvas places it
    // (origin (-0.5, -0.5) in pixels, or the physical rectangle on an interpolated canvas); empty
    // without the fixture or its template.
    virtual QRectF fixtureRect(quint32 fixtureId) const;
    // For fixtureRect(fixture), whose corner is the origin: T(-(h, h)) * fixtureTransform by id, so
    // the fixture turns about its first pixel's centre as on the canvas.
    virtual QTransform fixtureTransform(const Fixture &fixture, bool withGroupAndDrag) const;
    // By fixture id, for fixtureRect(id): R(rotation) * T(position + (h, h)), then with the group
    // part by groupTransform (no drag or live-control offset is known here); the identity without
    // the fixture.
    virtual QTransform fixtureTransform(quint32 fixtureId, bool withGroupAndDrag) const;
    // The group's frame to canvas, placementTransform of the edit preset's placement; the identity
    // for a group without a placement.
    virtual QTransform groupTransform(quint32 groupId) const;
    // T(-a) * R(r) * T(a + o) for the placement {offset o, anchor a, rotation r}: turned about the
    // anchor, then moved by the offset; only the move when r is exactly 0.
    static QTransform placementTransform(const GroupPlacement &placement);
    // The union of the canvas bounds of the fixtures' template outlines (missing ones skipped),
    // each placed by fixtureTransform by id, with or without the group part.
    virtual QRectF fixturesBoundingRect(const Bitvector &fixtureIds, bool withGroupPlacements) const;
    // The angle of that transform in degrees, in (-180, 180].
    virtual double fixtureAngle(const Fixture &fixture, bool withGroupAndDrag) const;

    // Rebuilds a cache from the open project, and forgets it when the project closes; the built-in
    // form keeps nothing, so both do nothing here.
    virtual void reload();
    virtual void clear();

private:
    QTransform placedTransform(const Fixture &fixture, bool withGroup) const;
};
