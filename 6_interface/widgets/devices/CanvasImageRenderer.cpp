/*
 * A rendering has two passes over one image. renderFront paints the fixtures, then the group
 * outlines, links and active area; finish mirrors the picture for the rear view and only then
 * writes the group names, so that the text stays readable. Drawing the fixtures collects their
 * groups in m_usedGroups, and both outlines and names go by that set, so finish belongs after the
 * renderFront of the same canvas. The drawing steps share m_painter and expect it to be open and
 * scaled to scene units.
 */
#include "widgets/devices/CanvasImageRenderer.h"

#include "appengine/layers/LayerCache.h"
#include "appengine/tools/CanvasActiveArea.h"
#include "command_helpers/GeometryCache.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPolygon>
#include <QPolygonF>
#include <QTextOption>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr quint32 rendererNoObject = 0xFFFFFFFFu;
// The link that starts at the template's linkOut point. Port links count up from 0 and stop below
// this number, so no port can be mistaken for it.
constexpr quint8 rendererMainLink = 255;

// The committed object of that class, or null (also for an id outside the array).
template<class T> std::shared_ptr<const T> rendererObject(Archive::ArrayId arrayId, quint32 objectId)
{
    try {
        return Archive::getObject(arrayId, objectId).shareAs<T>();
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

// A length truncated to whole pixels; a damaged pitch cannot push it past what an int holds.
int rendererPixels(double length)
{
    // The clamp has to come before the cast, because converting a double outside the range of int
    // is undefined. Negative lengths become 0.
    return int(std::clamp(length, 0.0, 1.0e6));
}

QPen rendererThinPen()
{
    QPen pen(Qt::black, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // A cosmetic pen ignores the painter's scale, so the line stays one image pixel wide on an
    // interpolated canvas too.
    pen.setCosmetic(true);
    return pen;
}

// The members' bounds placed without the group, from the top-left corner, mapped by the group's
// transform; an empty rectangle at the origin for a missing group.
QPolygonF rendererGroupOutline(quint32 groupId)
{
    const auto group = rendererObject<Group>(GROUP_ARRAY_ID, groupId);
    if (!group)
        return QPolygonF(QRectF());
    const GeometryCache &geometry = GeometryCache::instance();
    return geometry.groupTransform(groupId).map(
        QPolygonF(geometry.fixturesBoundingRect(group->fixtureBitset(), false)));
}

// A link end in the fixture's unrotated frame, turned about its position, then by its group.
QPointF rendererPlacedPoint(const Fixture &fixture, QPointF point)
{
    QTransform turn;
    // The step added last acts on the point first: the position moves to the origin, the turn is
    // made, and the point moves back. With the position at (10, 0) and a rotation of 90, the point
    // (14, 0) becomes (10, 4).
    turn.translate(fixture.position.x(), fixture.position.y());
    turn.rotate(fixture.rotation);
    turn.translate(-fixture.position.x(), -fixture.position.y());
    QPointF placed = turn.map(point);
    if (fixture.groupId != rendererNoObject)
        placed = GeometryCache::instance().groupTransform(fixture.groupId).map(placed);
    return placed;
}

} // namespace

const std::vector<QPoint> &CanvasImageRenderer::spiralSteps()
{
    static const std::vector<QPoint> steps = [] {
        // Runs of equal steps that wind outwards from the start. Together with the start, the 24
        // steps touch each cell of a 5 by 5 block once, ending at (2, 2).
        const struct
        {
            int count;
            QPoint step;
        } runs[] = {{1, {0, 1}},  {1, {-1, 0}}, {2, {0, -1}}, {2, {1, 0}}, {3, {0, 1}},
                    {3, {-1, 0}}, {4, {0, -1}}, {4, {1, 0}},  {4, {0, 1}}};
        std::vector<QPoint> all;
        for (const auto &run : runs) {
            all.insert(all.end(), size_t(run.count), run.step);
        }
        return all;
    }();
    return steps;
}

CanvasImageRenderer::Canvas CanvasImageRenderer::projectCanvas()
{
    Canvas canvas;
    if (const auto properties =
            rendererObject<CanvasProperties>(canvasPropertiesRef.arrayId, canvasPropertiesRef.objectId)) {
        canvas.resolution = properties->capacity.resolution;
        // The scale is used as a divisor later, so a pitch that is zero, negative, infinite or not
        // a number leaves it at 1.
        if (properties->interpolated && properties->pixelPitch > 0.0 && std::isfinite(properties->pixelPitch))
            canvas.scale = properties->pixelPitch;
    }
    return canvas;
}

bool CanvasImageRenderer::fitsPlatforms(const QSize &resolution)
{
    // Both limits are needed: 4096 x 2197 is 8,998,912 pixels and fits, while 4096 x 2198 is
    // 9,003,008 and does not, although each side is allowed.
    return resolution.width() > 0 && resolution.height() > 0 && resolution.width() <= MaximumSide &&
        resolution.height() <= MaximumSide && qint64(resolution.width()) * resolution.height() <= MaximumPixels;
}

QImage CanvasImageRenderer::render()
{
    const Canvas canvas = projectCanvas();
    QImage image = renderFront(canvas);
    if (!image.isNull())
        finish(image, canvas);
    return image;
}

QFont CanvasImageRenderer::labelFont(const Canvas &canvas) const
{
    QFont font = baseFont;
    // The division is in whole numbers and comes before the scaling: a height of 1080 gives 13
    // points at scale 1 and 32 at scale 2.5. The painter's transform divides by the scale again,
    // so the text keeps about the same size in the image.
    const int points = rendererPixels((canvas.resolution.height() / 80) * canvas.scale);
    // A point size of 0 (a canvas below 80 pixels high) keeps the font's own size.
    if (points > 0)
        font.setPointSize(points);
    return font;
}

QImage CanvasImageRenderer::renderFront(const Canvas &canvas)
{
    if (canvas.resolution.width() <= 0 || canvas.resolution.height() <= 0)
        return QImage();
    QImage image(canvas.resolution, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    image.fill(background);
    m_canvas = canvas;
    // Groups and label places of an earlier rendering must not carry over, or names would be drawn
    // for groups this picture does not show and pushed aside by labels that are gone.
    m_usedGroups.clear();
    m_placed.clear();
    // Half the arrow's width in scene units: 5 for a height of 1080 at scale 1. Below a height of
    // 200 it is 0 and the arrows vanish.
    m_arrow = rendererPixels((canvas.resolution.height() / 200) * canvas.scale);

    m_painter.begin(&image);
    m_painter.setFont(labelFont(canvas));
    m_painter.setBrush(Qt::white);
    m_painter.setPen(rendererThinPen());
    // From here on everything is drawn in scene units: at scale 2.5 the scene point (250, 100)
    // lands on pixel (100, 40).
    m_painter.setWorldTransform(QTransform::fromScale(1.0 / canvas.scale, 1.0 / canvas.scale));

    const Bitvector &visible = LayerCache::instance()->visibleFixtures();
    for (const quint32 id : visible) {
        drawFixture(id);
    }
    // Outlines wait until all fixtures are drawn, both because the set is complete only then and
    // because later bodies would cover them.
    if (options & ShowGroups) {
        for (const quint32 groupId : m_usedGroups) {
            drawGroupOutline(groupId);
        }
    }
    if (options & ShowTopology)
        drawTopology();
    if ((options & ShowActiveArea) && activeArea) {
        m_painter.save();
        QPen pen(Qt::white, 3, Qt::DashLine);
        pen.setCosmetic(true);
        m_painter.setPen(pen);
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(activeArea->activeSceneRect());
        m_painter.restore();
    }
    m_painter.end();
    return image;
}

void CanvasImageRenderer::finish(QImage &image, const Canvas &canvas)
{
    // The mirrored copy replaces the image, so this has to happen while no painter is open on it.
    if (options & RearView)
        image = image.mirrored(true, false);
    if (image.isNull() || !(options & ShowGroupNames))
        return;
    m_painter.begin(&image);
    m_painter.setFont(labelFont(canvas));
    m_painter.setWorldTransform(QTransform::fromScale(1.0 / canvas.scale, 1.0 / canvas.scale));
    drawGroupNames(canvas);
    m_painter.end();
}

void CanvasImageRenderer::markGroup(quint32 groupId)
{
    m_usedGroups.insert(groupId);
}

void CanvasImageRenderer::drawFixture(quint32 fixtureId)
{
    const auto fixture = rendererObject<Fixture>(FIXTURE_ARRAY_ID, fixtureId);
    if (!fixture)
        return;
    const auto fixtureTemplate = rendererObject<FixtureTemplate>(FIXTURE_TEMPLATE_ARRAY_ID, fixture->templateId);
    if (!fixtureTemplate)
        return;
    // Each return below this line has to restore the painter first, or the brush and pen of this
    // fixture would pass on to the next.
    m_painter.save();
    if (fixture->groupId != rendererNoObject) {
        if (options & ColourByGroup) {
            if (const auto group = rendererObject<Group>(GROUP_ARRAY_ID, fixture->groupId)) {
                int h = 0, s = 0, v = 0;
                group->colour.getHsv(&h, &s, &v);
                // A paler and brighter tint of the group colour: saturation 200 and value 100
                // become 100 and 200. A grey has hue -1, which fromHsv accepts.
                m_painter.setBrush(QColor::fromHsv(h, s / 2, std::min(2 * v, 255), 255));
            }
        }
        // Comes before the root node check, so a group is also marked by a root node that is not
        // drawn.
        markGroup(fixture->groupId);
    }
    const GeometryCache &geometry = GeometryCache::instance();
    const QTransform t = geometry.fixtureTransform(fixtureId, true);
    const QRectF r = geometry.fixtureRect(fixtureId);
    const bool rootNode = fixtureTemplate->fixtureClass == FixtureClass::RootNode;
    if (rootNode && !(options & ShowRootNodes)) {
        m_painter.restore();
        return;
    }
    m_painter.setPen(Qt::NoPen);
    m_painter.drawPolygon(t.map(QPolygonF(r)), Qt::OddEvenFill);
    if (!(options & ShowFixtureOutline)) {
        m_painter.restore();
        return;
    }

    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    m_painter.setBrush(Qt::black);
    // Four filled strips, one scene unit thick, lie just outside the body and overlap at the
    // corners. Being polygons, they turn with the fixture.
    for (const QRectF &edge : {QRectF(x - 1, y - 1, w + 2, 1), QRectF(x - 1, y - 1, 1, h + 2),
                               QRectF(x - 1, y + h, w + 2, 1), QRectF(x + w, y - 1, 1, h + 2)}) {
        m_painter.drawPolygon(t.map(QPolygonF(edge)));
    }
    // The marker size is given in image pixels and converted to scene units, but never exceeds the
    // body: for 64 x 32 and a size of 7 it is 7 at scale 1 and 32 at scale 8.
    const double k = std::min({w, h, cornerMarkerSize * m_canvas.scale});
    constexpr double inset = 0.42421356237309515;
    // A band along the slanted side of the corner triangle drawn next. Its long edges differ in x
    // + y by inset + 0.99, the square root of 2, which makes it one unit thick measured across.
    m_painter.drawPolygon(t.map(QPolygonF({QPointF(x + 1 + k, y - 0.99), QPointF(x + 1 + k, y + inset),
                                           QPointF(x + inset, y + 1 + k), QPointF(x - 0.99, y + 1 + k)})));
    m_painter.drawPolygon(t.map(QPolygonF({QPointF(x, y), QPointF(x + k + 0.01, y), QPointF(x, y + k + 0.01)})));

    if (rootNode && fixtureTemplate->portCount > 0) {
        // The port markers: one circle in the middle of each of the ports' equal bands, stroked
        // with the thin black pen so that they show.
        const int ports = fixtureTemplate->portCount;
        // Each port's band is 20 u high. With h = 80 and two ports u is 2, which puts the centres
        // at 20 and 60 with a radius of 5.
        const double u = h / (20.0 * ports);
        const double radius = 2.5 * u;
        m_painter.setRenderHint(QPainter::Antialiasing, true);
        m_painter.setBrush(Qt::NoBrush);
        m_painter.setPen(rendererThinPen());
        for (int port = 0; port < ports; ++port) {
            const QPointF centre = t.map(QPointF(x + w / 2, u * (10 + 20 * port)));
            m_painter.drawEllipse(centre, radius, radius);
        }
        m_painter.setRenderHint(QPainter::Antialiasing, false);
    }
    m_painter.restore();
}

void CanvasImageRenderer::drawGroupOutline(quint32 groupId)
{
    const auto group = rendererObject<Group>(GROUP_ARRAY_ID, groupId);
    if (!group)
        return;
    QColor colour = group->colour;
    colour.setAlpha(128);
    QPen pen(colour, 3.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawPolygon(rendererGroupOutline(groupId));
}

void CanvasImageRenderer::drawTopology()
{
    // Points along the positive x axis with the middle of its base at the origin, ready to be
    // moved and turned onto each line.
    const QPolygon arrow({QPoint(0, m_arrow), QPoint(0, -m_arrow), QPoint(2 * m_arrow, 0)});
    const GeometryCache &geometry = GeometryCache::instance();
    const Bitvector &visible = LayerCache::instance()->visibleFixtures();
    m_painter.setPen(rendererThinPen());
    for (const quint32 id : visible) {
        const auto fixture = rendererObject<Fixture>(FIXTURE_ARRAY_ID, id);
        if (!fixture)
            continue;
        const auto fixtureTemplate = rendererObject<FixtureTemplate>(FIXTURE_TEMPLATE_ARRAY_ID, fixture->templateId);
        if (!fixtureTemplate)
            continue;
        const QRectF own = geometry.fixtureRect(id);
        // The link points are found on the unrotated rectangle at the fixture's position;
        // rendererPlacedPoint adds the rotation and the group transform afterwards.
        const QRectF from(fixture->position, own.size());
        std::vector<int> links{rendererMainLink};
        for (int i = 0; i < fixtureTemplate->portCount && i < rendererMainLink; ++i) {
            links.push_back(i);
        }
        for (const int link : links) {
            const quint32 targetId = fixture->linkTarget(quint8(link));
            // A link is drawn only when both of its ends are visible fixtures.
            if (targetId == rendererNoObject || !visible.test(targetId))
                continue;
            const auto target = rendererObject<Fixture>(FIXTURE_ARRAY_ID, targetId);
            if (!target)
                continue;
            const auto targetTemplate = rendererObject<FixtureTemplate>(FIXTURE_TEMPLATE_ARRAY_ID, target->templateId);
            if (!targetTemplate)
                continue;
            const QPointF start = link == rendererMainLink
                ? alignedPoint(qint32(fixtureTemplate->topologyLinks.linkOut), from, qint32(fixtureTemplate->shape),
                               qint32(fixtureTemplate->shapeOrientation))
                : textLinePosition(quint8(link), from);
            const QRectF to(target->position, geometry.fixtureRect(targetId).size());
            const QPointF end = alignedPoint(qint32(targetTemplate->topologyLinks.linkIn), to,
                                             qint32(targetTemplate->shape), qint32(targetTemplate->shapeOrientation));
            const QLineF line(rendererPlacedPoint(*fixture, start), rendererPlacedPoint(*target, end));
            m_painter.drawLine(line);
            m_painter.save();
            m_painter.setBrush(Qt::darkGray);
            m_painter.translate(line.center());
            // QLineF measures angles counterclockwise and the painter turns clockwise, hence the
            // sign. A line straight down has the angle 270, and turning by -270 points the arrow
            // down.
            m_painter.rotate(-line.angle());
            m_painter.drawConvexPolygon(arrow);
            m_painter.restore();
        }
    }
}

void CanvasImageRenderer::drawGroupNames(const Canvas &canvas)
{
    const QFontMetricsF metrics(m_painter.font());
    const bool rear = options & RearView;
    const float canvasWidth = 2.0f * (float(canvas.resolution.width()) * 0.5f * float(canvas.scale));
    for (const quint32 groupId : m_usedGroups) {
        const auto group = rendererObject<Group>(GROUP_ARRAY_ID, groupId);
        if (!group)
            continue;
        const QPolygonF outline = rendererGroupOutline(groupId);
        if (outline.isEmpty())
            continue;
        int first = 0;
        for (int i = 1; i < outline.size(); ++i) {
            // Picks the corner nearest the scene origin. The outline of a rectangle repeats its
            // first corner at the end; the strict comparison keeps the earlier of the two, so the
            // point after it is the next corner and not the same one again.
            if (outline[i].manhattanLength() < outline[first].manhattanLength())
                first = i;
        }
        const QPointF v = outline[first];
        const QPointF next = outline[(first + 1) % outline.size()];

        m_painter.save();
        QColor colour = group->colour;
        colour.setAlpha(128);
        // Brightness from 0 to 255 decides the text colour: pure red gives 76 and white text, pure
        // green 149 and black text.
        const int luma = int((299 * colour.red() + 587 * colour.green() + 114 * colour.blue()) * 0.001);
        m_painter.setPen(luma < 128 ? Qt::white : Qt::black);

        const QLineF edge(v, next);
        const double mirror = rear ? -1.0 : 1.0;
        // The picture is already mirrored here, so the edge runs the other way and the label
        // starts at its far end. On a canvas 1920 wide, an edge from x = 100 to 300 now spans 1820
        // to 1620, and the text starts at 1620. The slope changes its sign as well, which is what
        // mirror does to the angle.
        const QPointF anchor = rear ? QPointF(double(canvasWidth) - next.x(), next.y()) : v;
        const QString text = groupDisplayName(groupId);
        const QRectF box(0, 0, metrics.horizontalAdvance(text), metrics.height());
        const double theta = -edge.angle() * mirror;
        QTransform turn;
        turn.translate(anchor.x(), anchor.y());
        turn.rotate(theta);
        const QRectF bounds = turn.mapRect(box);

        QRectF place = bounds;
        QRectF position = bounds;
        // Each round tests the place before moving on, so the label's own spot is tried first. If
        // none of the tested places is free, the label is drawn at its own spot over the others
        // and is not recorded.
        for (const QPoint &step : spiralSteps()) {
            const bool taken = std::any_of(m_placed.begin(), m_placed.end(),
                                           [&place](const QRectF &other) { return place.intersects(other); });
            if (!taken) {
                m_placed.push_back(place);
                position = place;
                break;
            }
            // Steps are as large as the turned label's bounding box, and rectangles that merely
            // touch do not intersect, so labels of equal size can sit side by side.
            place.translate(step.x() * place.width(), step.y() * place.height());
        }
        // The offset leads from the corner of the bounding box back to the point the text turns
        // about; for a label that was not moved, the sum is the anchor itself.
        m_painter.translate(position.x() + std::abs(bounds.x() - anchor.x()),
                            position.y() + std::abs(bounds.y() - anchor.y()));
        m_painter.rotate(theta);
        m_painter.fillRect(box, colour);
        m_painter.drawText(box, text, QTextOption());
        m_painter.restore();
    }
}
