/*
 * Repaints the fixtures affected by a change of pointer, selection band or marks, leaving the
 * others untouched. Each run compares the present pointer box and band with those remembered from
 * the last complete run, then erases, marks and draws per fixture through the video interface.
 * Band edges are cut to the fixture's outline with Boost.Geometry and handed over as fractions of
 * the fixture's size, as is the pointer position. The remembered values are replaced only after
 * the last fixture, because every fixture is compared with the same old state.
 */
#include "mirel/MirelImageRedraw.h"

#include "mirel/MirelVideoInterface.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/MirelModeState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>

namespace {

namespace bg = boost::geometry;
using GeoPoint = bg::model::d2::point_xy<double>;
using GeoPolygon = bg::model::polygon<GeoPoint>;
using GeoLine = bg::model::linestring<GeoPoint>;
using GeoLines = bg::model::multi_linestring<GeoLine>;

// Together 60, the default adjustment mode; one of these bits is enough to select seam marks.
constexpr quint32 SeamBits = 4 | 8 | 16 | 32;

} // namespace

MirelImageRedraw::MirelImageRedraw(MirelVideoInterface &video) : m_video(video) { }

// Switching off leaves the shapes alone, because the next redraw clears all regions anyway.
// Switching on has to repaint everything, since those regions were blanked.
void MirelImageRedraw::setImageEnabled(State &state, std::map<quint32, MirelFixtureShape> &shapes, bool enabled)
{
    state.imageEnabled = enabled;
    if (!enabled)
        return;
    for (auto &entry : shapes) {
        entry.second.dirty = true;
        entry.second.clear = true;
    }
}

std::optional<bool> MirelImageRedraw::modeActiveChange(const MirelModeState *previous, const MirelModeState *current)
{
    const bool before = previous && previous->modeActive;
    const bool now = current && current->modeActive;
    if (before == now)
        return std::nullopt;
    return now;
}

// An archive exception is swallowed on purpose: the pitch then falls back to 1 and drawing goes
// on.
double MirelImageRedraw::canvasPixelPitch()
{
    try {
        const auto canvas = Archive::getObject(canvasPropertiesRef).shareAs<CanvasProperties>();
        if (canvas && canvas->interpolated)
            return canvas->pixelPitch;
    } catch (const Archive::archive_exception &) { }
    return 1.0;
}

void MirelImageRedraw::clipBand(MirelFixtureShape &shape, const QRectF &band)
{
    shape.bandSegments.clear();
    GeoPolygon outline;
    for (const QPointF &point : shape.outline)
        bg::append(outline.outer(), GeoPoint(point.x(), point.y()));
    // The intersection needs a closed ring with the expected orientation, and an outline turned or
    // mirrored by its transform may have neither.
    bg::correct(outline);
    const double x = band.x();
    const double y = band.y();
    const double w = band.width();
    const double h = band.height();
    const QLineF edges[] = {
        QLineF(x, y, x + w, y),
        QLineF(x + w, y, x + w, y + h),
        QLineF(x + w, y + h, x, y + h),
        QLineF(x, y + h, x, y),
    };
    const double width = shape.size.width();
    const double height = shape.size.height();
    // Guards the divisions below and also catches NaN. The segments were already emptied, so the
    // caller sees no band on this fixture.
    if (!(width > 0.0) || !(height > 0.0))
        return;
    for (const QLineF &edge : edges) {
        GeoLine line;
        bg::append(line, GeoPoint(edge.x1(), edge.y1()));
        bg::append(line, GeoPoint(edge.x2(), edge.y2()));
        GeoLines pieces;
        bg::intersection(line, outline, pieces);
        for (const GeoLine &piece : pieces) {
            for (size_t i = 1; i < piece.size(); ++i) {
                const QPointF a = shape.inverse.map(QPointF(piece[i - 1].x(), piece[i - 1].y()));
                const QPointF b = shape.inverse.map(QPointF(piece[i].x(), piece[i].y()));
                // Stored as fractions of the fixture: on one of 100 x 50, a piece from (25, 10) to
                // (75, 10) becomes (0.25, 0.2) to (0.75, 0.2).
                shape.bandSegments.emplace_back(a.x() / width, a.y() / height, b.x() / width, b.y() / height);
            }
        }
    }
}

QPointF MirelImageRedraw::toFixture(const MirelFixtureShape &shape, const QPointF &point)
{
    const QPointF local = shape.inverse.map(point);
    return QPointF(local.x() / shape.size.width(), local.y() / shape.size.height());
}

void MirelImageRedraw::redraw(State &state, std::map<quint32, MirelFixtureShape> &shapes, const MarkSource &marks,
                              double canvasPitch)
{
    // The anchor is taken where the pointer stands when the band starts and then stays, so the
    // band can grow in any direction from it.
    if (!m_previousBandActive && state.bandActive)
        state.bandAnchor = state.cursorPoint;
    if (!state.imageEnabled) {
        m_video.clearAllRegions();
        m_video.emitImageUpdated();
        return;
    }
    // On the first run there is no old pointer; using the present point keeps the erase from going
    // to (0, 0).
    if (!m_started) {
        m_started = true;
        m_previousPoint = state.cursorPoint;
    }
    // A value of -1 means not given, and a missing old pitch counts as the new one. The pointer
    // box is 12 x 21 pixels, so a pitch of 2 makes it 24 x 42 canvas units.
    const double c = state.cursorPitch == -1.0 ? canvasPitch : state.cursorPitch;
    const double d = state.previousPitch == -1.0 ? c : state.previousPitch;
    const QRectF newBox(state.cursorPoint, QSizeF(12.0 * c, 21.0 * c));
    const QRectF oldBox(m_previousPoint, QSizeF(12.0 * d, 21.0 * d));
    const QRectF band(
        std::min(state.bandAnchor.x(), state.cursorPoint.x()), std::min(state.bandAnchor.y(), state.cursorPoint.y()),
        std::abs(state.bandAnchor.x() - state.cursorPoint.x()), std::abs(state.bandAnchor.y() - state.cursorPoint.y()));

    for (auto &[fixtureId, shape] : shapes) {
        // The pitch compares exactly: a shape made under another pitch is not under this pointer.
        shape.cursorBefore = shape.pitch == d && shape.bounds.intersects(oldBox);
        shape.dirty = shape.dirty || shape.cursorBefore;
        shape.cursorNow = shape.pitch == c && shape.bounds.intersects(newBox);
        shape.dirty = shape.dirty || shape.cursorNow;
        // The old pieces must be saved before clipBand overwrites bandSegments, or the band could
        // no longer be erased where it was.
        if (m_previousBandActive) {
            shape.hadBand = shape.hasBand;
            if (shape.hasBand) {
                shape.oldBandSegments = shape.bandSegments;
                shape.dirty = true;
            }
        } else {
            shape.hadBand = false;
        }
        // A fixture wholly inside the band has none of its edges to show. A band of zero width or
        // height, as at its start, intersects nothing in Qt and draws nothing.
        if (state.bandActive && shape.bounds.intersects(band) && !band.contains(shape.bounds)) {
            clipBand(shape, band);
            shape.hasBand = !shape.bandSegments.empty();
            shape.dirty = shape.dirty || shape.hasBand;
        } else {
            shape.hasBand = false;
        }
        if (!shape.dirty)
            continue;
        // Both flags are consumed here, so a fixture is repainted once per request.
        shape.dirty = false;
        if (shape.clear) {
            m_video.clearRegion(fixtureId);
            shape.clear = false;
        }
        if (shape.cursorBefore)
            m_video.drawCursor(fixtureId, toFixture(shape, m_previousPoint), true);
        if (shape.hadBand)
            m_video.drawRegionLines(fixtureId, shape.oldBandSegments, 0);
        // Marks follow the erasing because the old pointer and band may have crossed them; the new
        // band and pointer come later and so lie on top. An empty source skips the marks.
        if (marks)
            drawMarks(fixtureId, state.adjustmentMode, marks(fixtureId));
        if (shape.hasBand)
            m_video.drawRegionLines(fixtureId, shape.bandSegments, 1);
        if (shape.cursorNow && !state.cursorHidden)
            m_video.drawCursor(fixtureId, toFixture(shape, state.cursorPoint), false);
    }
    // The resolved pitch is stored, not the -1, so the next run can find the shapes the pointer
    // was drawn on.
    state.previousPitch = c;
    m_previousPoint = state.cursorPoint;
    m_previousBandActive = state.bandActive;
    m_video.emitImageUpdated();
}

void MirelImageRedraw::drawMarks(quint32 fixtureId, quint32 mode, const Marks &marks)
{
    const auto level = [](bool selected, bool highlighted, bool eligible) {
        if (!eligible)
            return 0;
        // Selected wins over highlighted when an item is both.
        return selected ? 2 : highlighted ? 1 : 0;
    };
    // Drawn 0, 2, 1: highlighted marks cover selected ones where they meet.
    constexpr int order[] = {0, 2, 1};
    if (mode & SeamBits) {
        std::vector<MirelVideoInterface::SeamMark> lists[3];
        for (const SeamItem &seam : marks.seams) {
            // Seams the mode does not address still get value 0, which repaints them plain: in
            // mode 8 a selected horizontal seam is drawn as unselected.
            const bool eligible = (seam.vertical ? (mode & 8) : (mode & 4)) || (seam.edge && (mode & (16 | 32)));
            lists[level(seam.selected, seam.highlighted, eligible)].push_back({seam.vertical, seam.column, seam.row});
        }
        for (const int value : order)
            m_video.drawSeamMarks(fixtureId, lists[value], value);
    } else if (mode == 1) {
        std::vector<QPoint> lists[3];
        for (const ModuleItem &module : marks.modules)
            lists[level(module.selected, module.highlighted, true)].emplace_back(module.column, module.row);
        for (const int value : order)
            m_video.drawModuleCorners(fixtureId, lists[value], value);
    } else if (mode == 2) {
        // A whole fixture has a single state, so one call is enough and no drawing order is
        // needed.
        m_video.drawFixtureCorners(fixtureId, level(marks.fixtureSelected, marks.fixtureHighlighted, true));
    }
}
