/*
 * Drives the live preview that the array shapes share, leaving shape-specific geometry and drags
 * to virtual methods. Pointer events pass through a small state machine that calls those methods
 * and invalidates the scene around the handle. A model change leads to updateGeometry, and
 * finishGeometry marks the wiring dirty and repaints the old and new areas. The next paint then
 * rebuilds the wiring before drawing it. paint also records the zoom, which the pointer code uses
 * to size its repaint squares, so until the first paint a scale of 1 applies.
 */
#include "widgets/canvas/CanvasArrayTool.h"

#include "widgets/canvas/ArrayToolGeometry.h"
#include "widgets/canvas/CanvasScenePrivate.h"

#include "appengine/tools/ArrayToolPropertyModel.h"
#include "command_helpers/ProjectTemplates.h"
#include "zentavo_objects/FixtureTemplate.h"

#include "archive/Archive.h"

#include <QAction>
#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace {

// The arrow triangles in screen pixels by direction 1 up, 2 down, 3 left, 4 right.
const std::array<std::array<QPointF, 3>, 4> arrayToolArrowCorners = {{
    {QPointF(0, -8), QPointF(5, 4), QPointF(-5, 4)},
    {QPointF(0, 8), QPointF(5, -4), QPointF(-5, -4)},
    {QPointF(-8, 0), QPointF(4, 5), QPointF(4, -5)},
    {QPointF(8, 0), QPointF(-4, 5), QPointF(-4, -5)},
}};

QPen arrayToolPen(Qt::PenStyle style)
{
    // A cosmetic pen of width 0 stays one pixel wide at every zoom.
    QPen pen(Qt::darkGray, 0, style, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    return pen;
}

} // namespace

// The cursor picture is compiled into the library; the reference keeps it in a static link.
static void registerArrayToolPictures()
{
    // Q_INIT_RESOURCE has to be used outside any namespace, so this helper is a global static
    // function rather than part of the unnamed namespace above.
    Q_INIT_RESOURCE(widgets_resources);
}

CanvasArrayTool::CanvasArrayTool(ArrayToolPropertyModel *model, CanvasScenePrivate *scene)
    : ArrayTool(nullptr),
      m_model(model),
      m_scene(scene),
      m_outlinePen(arrayToolPen(Qt::SolidLine)),
      m_dashPen(arrayToolPen(Qt::DashLine)),
      m_validBrush(QColor(166, 186, 207, 128)),
      m_invalidBrush(QColor(0, 0, 0, 128))
{
    // The local static registers the resources once per process, and has to come before the pixmap
    // is loaded from them.
    static const bool registered = (registerArrayToolPictures(), true);
    Q_UNUSED(registered);
    m_cursorPixmap = QPixmap(QStringLiteral(":/cursors/array_tool_cursor.png"));
    // Starting with the whole scene makes the first replaceDirtyArea repaint all of it.
    if (hasGraphicsScene())
        m_dirtyArea = m_scene->scene->sceneRect();
    m_effectiveLimit = ArrayToolGeometry::cappedToProjectRoom(m_fixtureLimit);
    // Geometry is not updated from here, because the shape's overrides cannot be reached while the
    // base is being constructed.
    if (m_model)
        connect(m_model, &AbstractPropertyModel::valueChanged, this, &CanvasArrayTool::onPropertyChanged);
}

CanvasArrayTool::~CanvasArrayTool() = default;

void CanvasArrayTool::initialise() { }

bool CanvasArrayTool::hasGraphicsScene() const
{
    return m_scene && m_scene->scene;
}

double CanvasArrayTool::number(int property) const
{
    return m_model ? m_model->value(property).toDouble() : 0.0;
}

quint32 CanvasArrayTool::count(int property) const
{
    return m_model ? m_model->value(property).toUInt() : 0;
}

void CanvasArrayTool::addTo(int property, double delta)
{
    // A zero delta writes nothing, which spares the model a needless change.
    if (m_model && delta != 0)
        m_model->setValue(property, number(property) + delta);
}

void CanvasArrayTool::announceShape(int shape, ArrayTopology noWiring)
{
    if (!m_model)
        return;
    m_model->setShape(shape);
    if (QAction *action = m_model->findAction(noWiring)) {
        action->setChecked(true);
        action->trigger();
    }
}

void CanvasArrayTool::chooseTopology(ArrayTopology topology)
{
    if (topology == m_topology)
        return;
    // The wiring is only marked here and gets rebuilt at the next paint. Checking the action emits
    // toggled but not triggered, unlike announceShape, which triggers it on purpose.
    m_topology = topology;
    m_wiringDirty = true;
    if (m_model) {
        if (QAction *action = m_model->findAction(topology))
            action->setChecked(true);
    }
}

void CanvasArrayTool::setTopology(ArrayTopology topology)
{
    if (topology == m_topology)
        return;
    m_topology = topology;
    m_wiringDirty = true;
    // The geometry is brought up to date before the signal, so listeners already find the new
    // state.
    updateGeometry();
    emit topologyChanged();
}

void CanvasArrayTool::setMaximumCount(quint32 count)
{
    // The requested limit is kept apart from the effective one: maximumCount reports the request,
    // while limit gives the value capped by the project's room as measured at this call.
    m_fixtureLimit = count;
    // A painter without a port reports no limit at all; the project's room still is one.
    m_effectiveLimit = ArrayToolGeometry::cappedToProjectRoom(count);
    m_wiringDirty = true;
    updateGeometry();
}

void CanvasArrayTool::setGhostLinkVisible(bool visible)
{
    if (visible == m_showGhostLink)
        return;
    m_showGhostLink = visible;
    updateGeometry();
}

void CanvasArrayTool::setIncomingLink(const QPointF &start, bool enabled)
{
    // The start is set first, so the geometry update that a change of visibility causes already
    // uses it.
    setGhostLinkStart(start);
    setGhostLinkVisible(enabled);
}

QPointF CanvasArrayTool::chainEndPoint() const
{
    // The path is a cache of the model's geometry; rebuilding it changes nothing the caller sees.
    return const_cast<CanvasArrayTool *>(this)->updateWiringPath();
}

void CanvasArrayTool::onPropertyChanged(int propertyId, const QVariant &value)
{
    // The template's metrics are refreshed before the geometry that may depend on them, and the
    // count is announced last. A value that is not a key is replaced by a default one.
    if (propertyId == ArrayToolPropertyModel::TemplateKey)
        updateTemplateMetrics(value.canConvert<FixTemplateKey>() ? value.value<FixTemplateKey>() : FixTemplateKey());
    updateGeometry();
    emit countChanged(fixtureCount());
}

void CanvasArrayTool::updateTemplateMetrics(const FixTemplateKey &key)
{
    if (!key.isComplete()) {
        // The negative size marks that there is no template to measure.
        m_templateSize = QSizeF(-1.0, -1.0);
        m_templateMinSide = 0;
        m_pixelOffset = QPointF(0, 0);
        return;
    }
    const QVariant size = m_model ? m_model->value(ArrayToolPropertyModel::FixtureSize) : QVariant();
    m_templateSize = size.canConvert<QSizeF>() ? size.toSizeF() : QSizeF(-1.0, -1.0);
    m_templateMinSide = std::min(m_templateSize.width(), m_templateSize.height());
    const QVariant offset = m_model ? m_model->value(ArrayToolPropertyModel::FixtureOffset) : QVariant();
    const double half = number(ArrayToolPropertyModel::UnitScale) / 2;
    // The template's offset is shifted by half a unit scale on both axes: offset (2, 3) with scale
    // 10 gives (7, 8).
    m_pixelOffset = (offset.canConvert<QPointF>() ? offset.toPointF() : QPointF(0, 0)) + QPointF(half, half);
    // Cleared before the lookup, so a missing template or an exception leaves the links at the
    // centre.
    m_edgeLinks = false;
    try {
        if (const auto fixtureTemplate = findFixtureTemplate(key, nullptr))
            m_edgeLinks = fixtureTemplate->fixtureClass == FixtureClass::Subdevice;
    } catch (const Archive::archive_exception &) {
        // No project: links at the centre.
    }
}

void CanvasArrayTool::invalidate(const QRectF &rect) const
{
    if (hasGraphicsScene())
        m_scene->scene->invalidate(rect, QGraphicsScene::AllLayers);
}

void CanvasArrayTool::replaceDirtyArea(const QRectF &area)
{
    // Uniting both areas also erases the parts of the old preview that a smaller or moved one no
    // longer covers.
    invalidate(area | m_dirtyArea);
    m_dirtyArea = area;
}

CanvasArrayTool::WalkEnd CanvasArrayTool::walkWiring(quint32 first, quint32 second,
                                                     const std::function<QPointF(int, int)> &point)
{
    // The wiring path and the arrows are appended to, not cleared, so the caller has to empty them
    // before a rebuild. With a limit of zero nothing is walked and the end stays at cell (0, 0).
    WalkEnd end;
    QPainterPath chain;
    bool firstChainEnded = false;
    quint32 walked = 0;
    const quint32 cells = limit();
    ArrayTopologyIterator it(first, second, m_topology);
    while (walked < cells && it.next()) {
        ++walked;
        const QPointF at = point(it.column(), it.row());
        if (it.isJoinedToPrevious() && chain.elementCount() > 0) {
            // A chain that holds only its starting point has one element, so this step draws its
            // first segment, the one that carries the arrow.
            const bool firstSegment = chain.elementCount() == 1;
            const QPointF from = chain.currentPosition();
            chain.lineTo(at);
            if (firstSegment) {
                int direction = 0;
                // end still holds the previous cell here. Going from column 0 to column 1 in the
                // same row gives direction 4; with scene points (0, 0) and (40, 0) the arrow sits
                // at (20, 0). A diagonal step leaves 0 and gets no arrow.
                if (it.column() == end.column)
                    direction = it.row() > end.row ? 2 : 1;
                else if (it.row() == end.row)
                    direction = it.column() > end.column ? 4 : 3;
                if (direction) {
                    const QPointF middle = (from + at) / 2;
                    m_arrows.push_back(Arrow{middle.x(), middle.y(), direction});
                }
            }
        } else {
            if (chain.elementCount() > 0) {
                m_wiringPath.addPath(chain);
                firstChainEnded = true;
            }
            chain = QPainterPath(at);
        }
        end.column = it.column();
        end.row = it.row();
        // The flag is set above as soon as a second chain begins, so that chain's first cell no
        // longer overwrites the end of the first one.
        if (!firstChainEnded) {
            end.firstChainColumn = end.column;
            end.firstChainRow = end.row;
        }
    }
    // The loop stores a chain only when the next one starts, so the last chain is added here.
    if (chain.elementCount() > 0)
        m_wiringPath.addPath(chain);
    return end;
}

void CanvasArrayTool::finishGeometry(const QRectF &area, const QPointF &ghostEnd)
{
    m_ghostLink.setP2(ghostEnd);
    // The margin of one unit gives a horizontal or vertical link, whose rectangle would have no
    // height or width, an area to repaint.
    const QRectF linkRect = QRectF(m_ghostLink.p1(), m_ghostLink.p2()).normalized().adjusted(-1, -1, 1, 1);
    m_wiringDirty = true;
    replaceDirtyArea(area | linkRect);
}

void CanvasArrayTool::mouseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!event)
        return;
    // The event starts out unaccepted, so each early return leaves it so unless a called method
    // accepts it.
    event->ignore();
    m_mousePos = event->scenePos();
    m_modifiers = event->modifiers();
    m_showHandle = false;
    const bool press =
        event->type() == QEvent::GraphicsSceneMousePress || event->type() == QEvent::GraphicsSceneMouseDoubleClick;
    // Another button pressed while the left is held counts as a move with the left held.
    Qt::MouseButtons held = event->buttons();
    // A right press during a left drag reports both buttons; removing the right one leaves the
    // left alone and the drag goes on.
    if (press && event->button() != Qt::LeftButton)
        held &= ~Qt::MouseButtons(event->button());
    if (held != Qt::LeftButton) {
        // Releasing the left button, or holding any other combination, ends the current drag. It
        // also ends the initial Drawing state for good, since nothing here sets that state again.
        m_mouseState = Idle;
        hover(event);
        return;
    }
    const double lod = m_levelOfDetail;
    // Drawing is tested before the press, so the first left press already sizes the array instead
    // of going to pressAt.
    if (m_mouseState == Drawing) {
        dragToSize();
        m_showHandle = true;
        const double side = std::ceil(HandleSize / lod);
        invalidate(ArrayToolGeometry::handleSquare(m_mousePos, HandleSize / (2 * lod), side) |
                   ArrayToolGeometry::handleSquare(m_handlePos, HandleSize / (2 * lod), std::round(side * 2)));
        m_handleDrawn = true;
        // Updated after the invalidation, which needed the previous position to erase the old
        // handle.
        m_handlePos = m_mousePos;
    } else if (press && event->button() == Qt::LeftButton) {
        bool outside = false;
        pressAt(outside);
        // The cursor is left as it was, too.
        if (outside)
            return;
    } else if (m_mouseState == Moving) {
        dragMove();
    } else if (m_mouseState == Resizing) {
        m_showHandle = true;
        dragResize();
        // The square is twice the handle's width, leaving room for a turned handle: at zoom 2 the
        // handle is 10 scene units wide and the square 20, centred on the position.
        const double side = 2 * std::ceil(HandleSize / lod);
        invalidate(ArrayToolGeometry::handleSquare(m_handlePos, HandleSize / lod, side) |
                   ArrayToolGeometry::handleSquare(m_mousePos, HandleSize / lod, side));
        m_handleDrawn = true;
        m_handlePos = m_mousePos;
    }
    if (m_scene) {
        if (m_mouseState == Idle)
            m_scene->unsetViewCursor();
        else
            m_scene->setViewCursor(QCursor(Qt::BlankCursor));
    }
    event->accept();
}

void CanvasArrayTool::pointerLeft()
{
    m_showHandle = false;
    invalidate(m_dirtyArea);
}

void CanvasArrayTool::showHoverHandle(QGraphicsSceneMouseEvent *event, double newOffset)
{
    const double lod = m_levelOfDetail;
    m_showHandle = true;
    if (m_scene)
        m_scene->setViewCursor(QCursor(Qt::BlankCursor));
    // The old position uses the same square as eraseHandle, so the previous handle is fully
    // repainted. The caller's offset shifts only the new square.
    const double side = std::ceil(2 * HandleSize / lod);
    invalidate(ArrayToolGeometry::handleSquare(m_mousePos, newOffset, side) |
               ArrayToolGeometry::handleSquare(m_handlePos, HandleSize / lod, side));
    m_handleDrawn = true;
    m_handlePos = m_mousePos;
    event->accept();
}

void CanvasArrayTool::eraseHandle()
{
    // Repeated hover moves without a drawn handle therefore cause no repaint.
    if (!m_handleDrawn)
        return;
    const double lod = m_levelOfDetail;
    invalidate(ArrayToolGeometry::handleSquare(m_handlePos, HandleSize / lod, std::ceil(2 * HandleSize / lod)));
    m_handleDrawn = false;
}

void CanvasArrayTool::showOverArray(QGraphicsSceneMouseEvent *event)
{
    if (m_scene)
        m_scene->setViewCursor(QCursor(Qt::OpenHandCursor));
    eraseHandle();
    event->accept();
}

void CanvasArrayTool::showOutside()
{
    eraseHandle();
    if (m_scene)
        m_scene->unsetViewCursor();
}

void CanvasArrayTool::paint(QPainter &painter)
{
    m_levelOfDetail = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter.worldTransform());
    // The zoom is used as a divisor here and in the pointer code, so zero and NaN are replaced by
    // 1.
    if (!(m_levelOfDetail > 0))
        m_levelOfDetail = 1.0;
    // Each part is painted between save and restore, so a transform or pen set in one does not
    // reach the next.
    painter.save();
    paintPreview(painter);
    painter.restore();
    if (m_showHandle) {
        painter.save();
        paintHandle(painter);
        painter.restore();
    }
    // Rebuilding here merges several geometry changes between two paints into one walk.
    if (m_wiringDirty)
        updateWiringPath();
    // A ring of one fixture has an arrow but no line.
    if (!m_wiringPath.isEmpty() || !m_arrows.empty() || m_showGhostLink) {
        painter.save();
        paintWiring(painter);
        painter.restore();
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::NoBrush);
}

void CanvasArrayTool::paintHandle(QPainter &painter)
{
    const double lod = m_levelOfDetail;
    painter.translate(m_handlePos);
    // Turning after the translation rotates the picture about the handle's position, not about the
    // scene origin.
    painter.rotate(handleAngle());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Dividing by the zoom keeps the handle at about 20 x 10 screen pixels. At zoom 3 the target
    // is (-3, -1) with size 7 x 4; rounding up keeps both sides at least 1 however far the view is
    // zoomed in.
    const QRect target(int(std::ceil(-HandleSize / (2 * lod))), int(std::ceil(-HandleSize / (4 * lod))),
                       int(std::ceil(HandleSize / lod)), int(std::ceil(HandleSize / (2 * lod))));
    painter.drawPixmap(target, m_cursorPixmap);
}

void CanvasArrayTool::paintWiring(QPainter &painter)
{
    QPen pen(Qt::black, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(m_wiringPath);
    if (!m_arrows.empty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(Qt::darkGray, Qt::SolidPattern));
        // Corners are given in screen pixels, so they shrink as the zoom grows: at zoom 2 the tip
        // (0, -8) becomes (0, -4) in scene units, still 8 pixels.
        const double scale = 1.0 / m_levelOfDetail;
        for (const Arrow &arrow : m_arrows) {
            const int direction = arrowDirection(arrow);
            // Directions index the corner table from 1, and a shape's override may return another
            // number, which would read outside the table.
            if (direction < 1 || direction > 4)
                continue;
            QPolygonF triangle;
            for (const QPointF &corner : arrayToolArrowCorners[size_t(direction - 1)])
                triangle << corner * scale;
            painter.save();
            painter.translate(arrow.x, arrow.y);
            painter.rotate(arrowAngle(arrow));
            painter.drawPolygon(triangle);
            painter.restore();
        }
    }
    if (m_showGhostLink) {
        painter.setPen(m_dashPen);
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(m_ghostLink);
    }
}
