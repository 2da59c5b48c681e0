// Editing the active area on the canvas: the scene's copy of the rectangle, moving and resizing
// it by its handles with snapping, the aspect ratio and the size limits, the two tool tips and the
// handle cursors.
#include "widgets/canvas/CanvasScenePrivate.h"

#include "widgets/canvas/CanvasToolTip.h"
#include "widgets/canvas/RectConstrainers.h"

#include "appengine/tools/CanvasActiveArea.h"
#include "appengine/tools/PresetEditor.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QLineF>

#include <algorithm>
#include <cmath>

namespace {

// Scene units to whole canvas pixels, rounding halves up. floor keeps the rounding the same on
// both sides of 0, where truncation would move negative positions by one pixel.
qint64 activeAreaPixels(double sceneValue, double scale)
{
    // The negated test also turns away a scale that is not a number, so the division below never
    // sees one.
    if (!(scale > 0))
        return 0;
    // With a scale of 10, a value of 24 gives floor(2.9) = 2 and 25 gives 3; on the other side of
    // 0, -25 gives -2 and -26 gives -3.
    return qint64(std::floor((scale / 2 + sceneValue) / scale));
}

// Decides the cursor shape while hovering. Without an editor the lock counts as free;
// resizeActiveArea makes its own test, which takes every lock but Free as locked.
bool activeAreaRatioFixed(const PresetEditor *editor)
{
    const AspectRatioLock lock = editor ? editor->aspectRatioLock() : AspectRatioLock::Free;
    return lock == AspectRatioLock::FourByThree || lock == AspectRatioLock::SixteenByNine;
}

// The point a corner is dragged to with width / height kept at the ratio while the opposite
// corner stays at `fixed`; signs: +1 where the corner lies right of (x) or below (y) that corner.
// A span the pointer would turn negative counts as 0, so the rectangle collapses to the fixed
// corner rather than turning inside out; the point always covers the pointer otherwise.
QPointF activeAreaRatioPoint(const QPointF &pointer, const QPointF &fixed, double signX, double signY, double ratio)
{
    // Example with fixed (0, 0), both signs +1 and ratio 2: pointer (100, 30) has 2 * 30 < 100, so
    // the width leads and the point is (100, 50); pointer (100, 80) gives (160, 80).
    const double w = std::max(0.0, signX * (pointer.x() - fixed.x()));
    const double ht = std::max(0.0, signY * (pointer.y() - fixed.y()));
    if (ratio > 0 && ratio * ht < w)
        return QPointF(fixed.x() + signX * w, fixed.y() + signY * w / ratio);
    return QPointF(fixed.x() + signX * ratio * ht, fixed.y() + signY * ht);
}

// Null without an area or when its constrainer is of another class; moving then goes unconstrained
// and resizing falls back to sizes of at least 0.
ActiveAreaRectConstrainer *activeAreaConstrainer(const CanvasActiveArea *area)
{
    return area ? qobject_cast<ActiveAreaRectConstrainer *>(area->constrainer()) : nullptr;
}

} // namespace

void CanvasScenePrivate::onActiveAreaGeometryChanged(const QRectF &oldRect, const QRectF &newRect)
{
    setActiveAreaCopy(newRect);
    if (state == EditingActiveArea) {
        // Hidden and shown again, so the tips are drawn anew.
        for (CanvasToolTip *tip : {dragToolTip, sizeToolTip}) {
            if (tip->isVisible()) {
                tip->hide();
                tip->show();
            }
        }
    }
    // Both places are repainted, or the outline and handles at the old one would stay on screen.
    scene->invalidate(oldRect.united(newRect), QGraphicsScene::AllLayers);
}

// Derived from the last mouse step instead of the view: a step of 10 screen pixels that covers 5
// scene units gives 0.5. A step of no length gives 0, which leaves the hit test without tolerance.
double CanvasScenePrivate::sceneUnitsPerScreenPixel(const QGraphicsSceneMouseEvent &event)
{
    const double screen = QLineF(event.lastScreenPos(), event.screenPos()).length();
    if (screen == 0)
        return 0;
    return QLineF(event.lastScenePos(), event.scenePos()).length() / screen;
}

// The result adds up edge bits: 1 top, 2 left, 4 bottom, 8 right, so a corner is a sum such as 9
// for top right; 0 is no handle. For a rectangle from (0, 0) to (100, 50) and tolerance 2, the
// point (99, 1) gives 8 | 1 = 9.
int CanvasScenePrivate::activeAreaHandleAt(const QPointF &scenePos, double tolerance) const
{
    const QRectF &r = activeAreaRect;
    const double t = tolerance;
    const double x = scenePos.x();
    const double y = scenePos.y();
    const bool withinHeight = y >= r.top() - t && y <= r.bottom() + t;
    const bool withinWidth = x >= r.left() - t && x <= r.right() + t;
    int handle = 0;
    // Right is tried before left and bottom before top, so a rectangle narrower than the tolerance
    // can still be pulled open and opposite edges are never combined.
    if (std::abs(x - r.right()) <= t && withinHeight)
        handle |= 8;
    else if (std::abs(x - r.left()) <= t && withinHeight)
        handle |= 2;
    if (std::abs(y - r.bottom()) <= t && withinWidth)
        handle |= 4;
    else if (std::abs(y - r.top()) <= t && withinWidth)
        handle |= 1;
    return handle;
}

// Works in the idle state alone, so the handle found here stays fixed for the whole drag that
// follows.
void CanvasScenePrivate::hoverActiveArea(const QGraphicsSceneMouseEvent &event)
{
    if (state != Idle)
        return;
    const bool editable = editsEnabled && activeArea && activeArea->snapAllowed();
    activeAreaHandle = editable ? activeAreaHandleAt(event.scenePos(), 3 * sceneUnitsPerScreenPixel(event)) : 0;
    updateHandleCursor(activeAreaHandle, true, activeAreaRatioFixed(activeArea ? activeArea->presetEditor() : nullptr));
}

// The rear view shows the scene mirrored, so the two diagonal cursors swap there. With a fixed
// ratio the single edges show a diagonal too, since width and height change together.
void CanvasScenePrivate::updateHandleCursor(int handle, bool movable, bool ratioFixed)
{
    const bool r = rearView;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (handle) {
    case 1:
        shape = ratioFixed ? (r ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor) : Qt::SizeVerCursor;
        break;
    case 4:
        shape = ratioFixed ? (r ? Qt::SizeBDiagCursor : Qt::SizeFDiagCursor) : Qt::SizeVerCursor;
        break;
    case 2:
        shape = ratioFixed ? (r ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor) : Qt::SizeHorCursor;
        break;
    case 8:
        shape = ratioFixed ? (r ? Qt::SizeBDiagCursor : Qt::SizeFDiagCursor) : Qt::SizeHorCursor;
        break;
    // The top-left corner is the grip for moving in the front view, and the top-right corner (9)
    // in the rear view; dragActiveArea makes the same choice, and the two must agree.
    case 3:
        if (movable)
            shape = r ? Qt::SizeBDiagCursor : Qt::OpenHandCursor;
        else
            shape = r ? Qt::SizeBDiagCursor : Qt::SizeFDiagCursor;
        break;
    case 9:
        if (movable)
            shape = r ? Qt::OpenHandCursor : Qt::SizeBDiagCursor;
        else
            shape = r ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
        break;
    case 6:
        shape = r ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
        break;
    case 12:
        shape = r ? Qt::SizeBDiagCursor : Qt::SizeFDiagCursor;
        break;
    default:
        unsetViewCursor();
        return;
    }
    setViewCursor(QCursor(shape));
}

// One pointer step of a drag: the edited rectangle is changed and shown first, then handed to the
// preset editor in whole pixels.
void CanvasScenePrivate::dragActiveArea(const QPointF &scenePos, bool alt)
{
    if (state != EditingActiveArea)
        return;
    if (activeAreaHandle == (rearView ? 9 : 3))
        moveActiveArea(scenePos, alt);
    else
        resizeActiveArea(scenePos, alt);
    commitActiveAreaToPresetEditor(activeAreaHandle);
}

void CanvasScenePrivate::setActiveAreaCopy(const QRectF &rect)
{
    activeAreaRect = rect;
    // The path starts empty because addRect appends; reusing the old one would keep the earlier
    // rectangles in it.
    activeAreaPath = QPainterPath();
    activeAreaPath.addRect(rect);
}

// Returns the correction to add to the candidate, not a position. The canvas edges go first, and
// an axis they snapped is closed to the fixtures.
QPointF CanvasScenePrivate::activeAreaSnap(const QRectF &candidate, int edges, bool alt) const
{
    QPointF delta(0, 0);
    bool snappedX = false;
    bool snappedY = false;
    // Alt skips the canvas edges and inverts the preference of snapping to fixtures.
    if (!alt)
        snapToCanvas(candidate, edges, delta, snappedX, snappedY);
    // Fixtures take part when exactly one of Alt and the preference is on. They are tried with all
    // edges, so an edge drag may get a correction on both axes, of which resizeActiveArea uses the
    // one its handle moves.
    if (!(snappedX && snappedY) && alt != fixtureSnapping)
        snapToFixtures(candidate, delta, snappedX, snappedY);
    return delta;
}

// `old` has to be the rectangle on screen before the edit, so callers save it first.
void CanvasScenePrivate::showEditedActiveArea(const QRectF &old, int handle)
{
    setActiveAreaCopy(editedActiveArea);
    updateActiveAreaToolTips(handle);
    scene->invalidate(activeAreaRect.united(old), QGraphicsScene::AllLayers);
}

void CanvasScenePrivate::moveActiveArea(const QPointF &scenePos, bool alt)
{
    const QRectF old = activeAreaRect;
    const QSizeF size = editedActiveArea.size();
    // The pointer holds the top-left corner, the top-right one in the mirrored rear view.
    const QRectF candidate(QPointF(rearView ? scenePos.x() - size.width() : scenePos.x(), scenePos.y()), size);
    editedActiveArea.moveTopLeft(candidate.topLeft() + activeAreaSnap(candidate, AllEdges, alt));
    if (ActiveAreaRectConstrainer *constrainer = activeAreaConstrainer(activeArea)) {
        // The rectangle is in scene units, so the constrainer needs the current scale before it is
        // asked.
        constrainer->setSceneScale(pixelScale);
        constrainer->constrainScene(editedActiveArea, Vortan::TopEdge | Vortan::LeftEdge);
    }
    showEditedActiveArea(old, activeAreaHandle);
}

// Finds the point q the handle goes to, derives the new size from it, limits the size and then
// moves just the edges the handle names. With the ratio locked, a single edge has no opposite
// corner to hold, and the rectangle stays as it was.
void CanvasScenePrivate::resizeActiveArea(const QPointF &scenePos, bool alt)
{
    const QRectF old = activeAreaRect;
    const QRectF e = editedActiveArea;
    const int h = activeAreaHandle;
    const PresetEditor *editor = activeArea ? activeArea->presetEditor() : nullptr;
    const bool locked = editor && editor->aspectRatioLock() != AspectRatioLock::Free;
    const double r = aspectRatio;
    QPointF q = scenePos;
    if (!(ratioLocked && locked)) {
        // The candidate is the dragged part alone: a point for a corner, a line for an edge. With
        // handle 8, the pointer at x = 97, the canvas ending at 100 and a reach of 5, the
        // correction is 3 and q lands on 100.
        QRectF candidate(scenePos, QSizeF(0, 0));
        if (h == 1 || h == 4)
            candidate = QRectF(e.x(), scenePos.y(), e.width(), 0);
        else if (h == 2 || h == 8)
            candidate = QRectF(scenePos.x(), e.y(), 0, e.height());
        q += activeAreaSnap(candidate, h, alt);
    } else {
        // The opposite corner stays.
        if (h == 9)
            q = activeAreaRatioPoint(scenePos, e.bottomLeft(), 1, -1, r);
        else if (h == 12)
            q = activeAreaRatioPoint(scenePos, e.topLeft(), 1, 1, r);
        else if (h == 6)
            q = activeAreaRatioPoint(scenePos, e.topRight(), -1, 1, r);
        else
            return;
    }
    // The opposite edge is the base: with a top of 10, a height of 50 and q at y = 20, handle 1
    // gives 50 + 10 - 20 = 40.
    double height = e.height();
    if (h & 1)
        height = e.height() + e.y() - q.y();
    else if (h & 4)
        height = q.y() - e.y();
    double width = e.width();
    if (h & 2)
        width = e.width() + e.x() - q.x();
    else if (h & 8)
        width = q.x() - e.x();

    const ActiveAreaRectConstrainer *constrainer = activeAreaConstrainer(activeArea);
    // One negative limit switches off the whole set. The limits count canvas pixels and are scaled
    // to scene units below.
    if (constrainer && constrainer->minimumWidthLimit() >= 0 && constrainer->maximumWidthLimit() >= 0 &&
        constrainer->minimumHeightLimit() >= 0 && constrainer->maximumHeightLimit() >= 0) {
        const double s = pixelScale;
        const double minW = constrainer->minimumWidthLimit() * s;
        const double maxW = constrainer->maximumWidthLimit() * s;
        const double minH = constrainer->minimumHeightLimit() * s;
        const double maxH = constrainer->maximumHeightLimit() * s;
        if (width < minW || width > maxW) {
            width = width < minW ? minW : maxW;
            // Example with ratio 2, minimum width 100 and minimum height 60: a width of 80 becomes
            // 100, its height 50 is too small, so the result is 120 by 60.
            if (locked && r > 0) {
                height = width / r;
                if (height < minH) {
                    height = minH;
                    width = minH * r;
                }
            } else if (height < minH) {
                height = minH;
            }
        } else if (height < minH) {
            height = minH;
            if (locked)
                width = minH * r;
        } else if (height > maxH) {
            height = maxH;
            if (locked)
                width = maxH * r;
        }
    } else {
        // Without known limits a size still never turns negative.
        width = std::max(width, 0.0);
        height = std::max(height, 0.0);
    }

    // setY keeps the bottom and changes the height, so setHeight has to follow it. For 10 to 60
    // cut to height 40, setY(20) comes first; the other order would end with 30.
    if (h & 1) {
        editedActiveArea.setY(e.bottom() - height);
        editedActiveArea.setHeight(height);
    } else if (h & 4) {
        editedActiveArea.setHeight(height);
    }
    if (h & 2) {
        editedActiveArea.setX(e.right() - width);
        editedActiveArea.setWidth(width);
    } else if (h & 8) {
        editedActiveArea.setWidth(width);
    }
    showEditedActiveArea(old, h);
}

void CanvasScenePrivate::updateActiveAreaToolTips(int handle)
{
    const QRectF &e = editedActiveArea;
    const double s = pixelScale;
    // The position is shown when the top or left edge moves; other handles leave it unchanged.
    if (handle & 3) {
        dragToolTip->setPos(e.topLeft());
        dragToolTip->setText(tr("%1px, %2px").arg(activeAreaPixels(e.x(), s)).arg(activeAreaPixels(e.y(), s)));
    }
    // The bottom-left corner lies at the right on screen in the mirrored view, so the tip keeps
    // its side.
    sizeToolTip->setPos(rearView ? e.bottomLeft() : e.bottomRight());
    sizeToolTip->setText(tr("%1px x %2px").arg(activeAreaPixels(e.width(), s)).arg(activeAreaPixels(e.height(), s)));
}

void CanvasScenePrivate::commitActiveAreaToPresetEditor(int handle)
{
    PresetEditor *editor = activeArea ? activeArea->presetEditor() : nullptr;
    if (!editor)
        return;
    const QRectF &e = editedActiveArea;
    const double s = pixelScale;
    if (!(s > 0))
        return;
    const qint64 x1 = activeAreaPixels(e.x(), s);
    const qint64 y1 = activeAreaPixels(e.y(), s);
    // QRect's corner points are inclusive, hence the -1: at scale 10, x = 20 and width 100 give x1
    // = 2 and x2 = 11, ten pixels. Rounding the size by itself keeps it equal to the one in the
    // tool tip.
    const qint64 x2 = x1 + activeAreaPixels(e.width(), s) - 1;
    const qint64 y2 = y1 + activeAreaPixels(e.height(), s) - 1;
    editor->setActiveArea(QRect(QPoint(int(x1), int(y1)), QPoint(int(x2), int(y2))), unsigned(handle));
}
