/*
 * Shows the whole canvas in miniature and turns clicks, drags and Ctrl+wheel on it into moves and
 * zooms of the main canvas; a panel around it adds a zoom slider, two buttons and edges to resize
 * by. The panel passes scene, sizes and mirroring to the view, whose canvas size, available size
 * and scale determine the size hints of both. Scale means canvas pixels per view pixel, so a
 * smaller scale makes a larger panel. Both reach the canvas through the same controller, whose
 * zoom changes come back to the slider.
 */
#include "widgets/canvas/CanvasNavigator.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "vortan_widgets/DominantWheelDelta.h"
#include "vortan_widgets/VortanSlider.h"
#include "widgets/canvas/CanvasNavigatorScene.h"
#include "widgets/canvas/CanvasTransformController.h"
#include "widgets/style/ZentavoStyle.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// One slot for the whole process. The panel's constructor fills it with an action the panel owns,
// and the QPointer turns null when that action is deleted, so callers test for null.
QPointer<QAction> &toggleActionSlot()
{
    static QPointer<QAction> action;
    return action;
}

} // namespace

CanvasNavigatorView::CanvasNavigatorView(QWidget *parent) : QGraphicsView(parent)
{
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Layouts ask heightForWidth only when the size policy carries this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view then does not save the painter around each item, so items have to restore what they
    // change.
    setOptimizationFlag(QGraphicsView::DontSavePainterState, true);
}

void CanvasNavigatorView::setController(CanvasTransformController *controller)
{
    m_controller = controller;
}

// A null scene detaches the view: the toggle is unchecked and then disabled, as there is nothing
// to show. With a scene the toggle is only enabled, and its checked state stays as it was.
void CanvasNavigatorView::setNavigatorScene(CanvasNavigatorScene *navigatorScene)
{
    QAction *action = CanvasNavigator::toggleAction();
    if (navigatorScene) {
        setScene(navigatorScene);
        fitScene();
    } else {
        if (QGraphicsScene *old = scene())
            disconnect(old, nullptr, this, nullptr);
        if (action)
            action->setChecked(false);
        setScene(nullptr);
    }
    if (action)
        action->setEnabled(scene() != nullptr);
}

void CanvasNavigatorView::showVisibleRect(const QRectF &rect)
{
    // The cast relies on the scene having been set through setNavigatorScene, which accepts no
    // other scene type.
    auto *navigatorScene = static_cast<CanvasNavigatorScene *>(scene());
    if (!navigatorScene)
        return;
    navigatorScene->setVisibleRect(rect);
    viewport()->update();
}

void CanvasNavigatorView::setMirrored(int displayMode)
{
    const bool mirrored = displayMode == 1;
    // The flip below is relative to the current transform, so applying it twice for the same mode
    // would undo it.
    if (mirrored == m_mirrored)
        return;
    m_mirrored = mirrored;
    setTransform(transform() * QTransform::fromScale(-1, 1));
}

void CanvasNavigatorView::setCanvasSize(const QSize &size)
{
    if (size == m_canvasSize)
        return;
    m_canvasSize = size;
    recomputeScaleLimits();
}

void CanvasNavigatorView::setAvailableSize(const QSize &size)
{
    if (size == m_availableSize)
        return;
    m_availableSize = size;
    recomputeScaleLimits();
}

void CanvasNavigatorView::updateFromProject()
{
    // The project always holds its canvas properties; without them (or without a project
    // database) the size stays as it was. The object is held while it is read.
    Archive::ConstObjectPtr held;
    try {
        held = Archive::getObject(canvasPropertiesRef);
    } catch (const Archive::archive_exception &) {
        held = Archive::ConstObjectPtr();
    }
    // The size is written directly instead of through setCanvasSize, so the limits are recomputed
    // even when it has not changed.
    if (const auto *properties = held.as<CanvasProperties>())
        m_canvasSize = properties->capacity.resolution;
    recomputeScaleLimits();
}

void CanvasNavigatorView::recomputeScaleLimits()
{
    const int width = m_canvasSize.width();
    const int height = m_canvasSize.height();
    // At the largest scale the shorter side is still at least twice the minimum side.
    m_maxScale = std::min(width, height) / (2 * minimumSide);
    // At the smallest scale no taller than the available height nor four times the smallest size.
    m_minScale = std::max(double(height) / m_availableSize.height(), m_maxScale * 0.25);
    // Clamps the current scale to the new limits. The geometry update after it is still needed,
    // because the size hint depends on the canvas size even when the scale stays the same.
    setScale(m_scale);
    updateGeometry();
    update();
}

void CanvasNavigatorView::setScale(double value)
{
    // A negative value asks for the largest scale, thus the smallest panel; scaleForDrag yields
    // one when an edge is dragged past the opposite side. The lower limit is applied last, so it
    // wins if the two limits cross.
    double clamped = value < 0 ? m_maxScale : std::min(m_maxScale, value);
    clamped = std::max(clamped, m_minScale);
    if (clamped == m_scale)
        return;
    m_scale = clamped;
    updateGeometry();
}

int CanvasNavigatorView::heightForWidth(int width) const
{
    // An empty canvas has no ratio.
    if (m_canvasSize.width() == 0 || m_canvasSize.height() == 0)
        return minimumSide;
    // Multiplying before dividing keeps the whole-number result exact to the pixel: width 320 on a
    // 1920 x 1080 canvas gives 320 * 1080 / 1920 = 180.
    return std::max(width * m_canvasSize.height() / m_canvasSize.width(), minimumSide);
}

int CanvasNavigatorView::widthForHeight(int height) const
{
    if (m_canvasSize.width() == 0 || m_canvasSize.height() == 0)
        return minimumSide;
    return height * m_canvasSize.width() / m_canvasSize.height();
}

QSize CanvasNavigatorView::sizeHint() const
{
    const int canvasWidth = m_canvasSize.width();
    const int canvasHeight = m_canvasSize.height();
    // A landscape canvas may take 60% of the available width: with 800 available the limit is 480,
    // so a 1920 wide canvas shows 320 wide at scale 6 but is cut from 640 to 480 at scale 3.
    const double limit = canvasHeight <= canvasWidth ? 0.6 * m_availableSize.width() : canvasHeight / m_minScale;
    // A scale of 0 (an empty canvas) leaves only the limit.
    const double w = m_scale > 0 ? std::min(limit, canvasWidth / m_scale) : limit;
    // The finite test catches the infinity or NaN that a zero scale limit can produce, before the
    // conversion to int.
    const int width = std::isfinite(w) && w > minimumSide ? int(std::floor(w)) : minimumSide;
    return QSize(width, heightForWidth(width));
}

QSize CanvasNavigatorView::minimumSizeHint() const
{
    // The shorter side gets the minimum and the longer one follows from the canvas ratio.
    if (m_canvasSize.width() > m_canvasSize.height())
        return QSize(widthForHeight(minimumSide), minimumSide);
    return QSize(minimumSide, heightForWidth(minimumSide));
}

void CanvasNavigatorView::centreOn(const QPointF &viewportPosition)
{
    setCursor(Qt::ArrowCursor);
    if (m_controller)
        m_controller->setCenter(mapToScene(viewportPosition.toPoint()));
}

void CanvasNavigatorView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        centreOn(event->localPos());
    // Accepting keeps the press from travelling on to the panel, which could take it for the start
    // of a resize. The base class is not called, so the scene's items receive no press.
    event->accept();
}

void CanvasNavigatorView::mouseMoveEvent(QMouseEvent *event)
{
    // Moves reach the view only while a button is held: a drag pans the canvas.
    centreOn(event->localPos());
    event->accept();
}

void CanvasNavigatorView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier) || !m_controller) {
        event->ignore();
        return;
    }
    // Whole notches of 120 only, three zoom steps each.
    const int steps = dominantWheelDelta(event).first / 120 * 3;
    m_controller->zoomBy(steps);
    centreOn(event->position());
    event->accept();
}

void CanvasNavigatorView::enterEvent(QEvent *event)
{
    // Without a cursor of its own the view would inherit the resize cursor that the panel sets at
    // its edges.
    setCursor(Qt::ArrowCursor);
    QGraphicsView::enterEvent(event);
}

void CanvasNavigatorView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    fitScene();
}

void CanvasNavigatorView::fitScene()
{
    if (scene())
        fitInView(scene()->sceneRect(), Qt::IgnoreAspectRatio);
}

namespace {

// The same width serves as layout margin, row spacing and grab band. setAvailableSize and
// panelSize count on the layout using it.
int margin()
{
    return int(dpiScaled(4));
}

// The zones the docked corner lets the user drag: the free edges and their corner.
bool zoneAllowed(qint32 corner, qint32 zone)
{
    // Corners and zones are sums of edge bits: 1 bottom, 2 right, 4 top, 8 left. Corner 12 is
    // docked at the top left, which frees the right edge, the bottom edge and their corner, 3.
    switch (corner) {
    case 12:
        return zone == 1 || zone == 2 || zone == 3;
    case 3:
        return zone == 4 || zone == 8 || zone == 12;
    case 6:
        return zone == 1 || zone == 8 || zone == 9;
    case 9:
        return zone == 2 || zone == 4 || zone == 6;
    default:
        return false;
    }
}

Qt::CursorShape cursorFor(qint32 zone)
{
    switch (zone) {
    case 1:
    case 4:
        return Qt::SizeVerCursor;
    case 2:
    case 8:
        return Qt::SizeHorCursor;
    case 3:
    case 12:
        return Qt::SizeFDiagCursor;
    case 6:
    case 9:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

QAction *CanvasNavigator::toggleAction()
{
    return toggleActionSlot();
}

void CanvasNavigator::setToggleAction(QAction *action)
{
    toggleActionSlot() = action;
}

CanvasNavigator::CanvasNavigator(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // Without tracking, moves would arrive only with a button held, and hoverZone could not find
    // the edge before the press.
    setMouseTracking(true);

    m_view = new CanvasNavigatorView(this);
    m_zoomSlider = new VortanSlider(this);
    m_zoomSlider->setOrientation(Qt::Horizontal);
    m_zoomSlider->setDefaultValue(100);
    m_zoomSlider->setMinimumWidth(int(dpiScaled(80)));
    m_zoomSlider->setRange(0, 0);
    const int iconSide = int(dpiScaled(16));
    for (QToolButton **button : {&m_zoomOutButton, &m_zoomInButton}) {
        *button = new QToolButton(this);
        (*button)->setAutoRaise(true);
        (*button)->setIconSize(QSize(iconSide, iconSide));
    }

    auto *action = new QAction(this);
    action->setCheckable(true);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    action->setIcon(iconFromFiles({QStringLiteral(":/icons/navigator_22x22.png")}));
    action->setEnabled(false);
    setToggleAction(action);

    const int m = margin();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(m, m, m, m);
    outer->setSpacing(m);
    auto *viewRow = new QHBoxLayout;
    viewRow->setContentsMargins(0, 0, 0, 0);
    viewRow->addWidget(m_view);
    outer->addLayout(viewRow);
    auto *zoomRow = new QHBoxLayout;
    zoomRow->setContentsMargins(0, 0, 0, 0);
    zoomRow->addWidget(m_zoomOutButton);
    zoomRow->addWidget(m_zoomSlider, 1);
    zoomRow->addWidget(m_zoomInButton);
    outer->addLayout(zoomRow);

    // Has to follow setToggleAction, since it sets the texts of the action found in the slot.
    retranslate();
}

CanvasNavigator::~CanvasNavigator() = default;

void CanvasNavigator::setController(CanvasTransformController *controller)
{
    if (controller == m_controller)
        return;
    m_view->setController(controller);
    disconnect(m_zoomSlider, nullptr, this, nullptr);
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    // Signals stay blocked so that the new range and value are not reported as a zoom by the user.
    const bool blocked = m_zoomSlider->blockSignals(true);
    // Runs before the new actions are set, because setDefaultAction does not remove the previous
    // one from the button.
    showUnbound();
    if (controller) {
        m_zoomOutButton->setDefaultAction(controller->zoomOutAction());
        m_zoomInButton->setDefaultAction(controller->zoomInAction());
        m_zoomSlider->setRange(int(controller->minimumZoom()), int(controller->maximumZoom()));
        m_zoomSlider->setValue(int(controller->zoomLevel()));
        connect(m_zoomSlider, &QSlider::valueChanged, this, &CanvasNavigator::setZoomLevel);
        connect(controller, QOverload<uint>::of(&CanvasTransformController::zoomLevelChanged), this,
                &CanvasNavigator::onZoomLevelChange);
        // A controller that goes first leaves the row unbound rather than pointing at it.
        connect(controller, &QObject::destroyed, this, &CanvasNavigator::showUnbound);
    }
    m_zoomSlider->blockSignals(blocked);
}

// The zoom row without a controller; the old controller's actions leave the buttons.
void CanvasNavigator::showUnbound()
{
    // The previous state is put back at the end, so a call from setController, which has already
    // blocked the slider, leaves it blocked.
    const bool blocked = m_zoomSlider->blockSignals(true);
    for (QToolButton *button : {m_zoomOutButton, m_zoomInButton}) {
        if (QAction *old = button->defaultAction())
            button->removeAction(old);
        button->setDefaultAction(nullptr);
    }
    m_zoomSlider->setRange(0, 0);
    m_zoomSlider->blockSignals(blocked);
}

void CanvasNavigator::setZoomLevel(int level)
{
    if (m_controller)
        m_controller->setZoomLevel(uint(std::max(level, 0)));
}

void CanvasNavigator::setScene(CanvasNavigatorScene *scene)
{
    m_view->setNavigatorScene(scene);
}

void CanvasNavigator::setMirrored(int displayMode)
{
    m_view->setMirrored(displayMode);
}

void CanvasNavigator::setAvailableSize(const QSize &size)
{
    const int m = margin();
    const int buttonHeight = m_zoomOutButton->sizeHint().height();
    // Three margins in height: above, below and between the two rows. With a margin of 4 and
    // buttons 22 high, 800 x 600 leaves 792 x 566 for the view.
    m_view->setAvailableSize(QSize(size.width() - 2 * m, size.height() - 3 * m - buttonHeight));
}

void CanvasNavigator::setCanvasSize(const QSize &size)
{
    m_view->setCanvasSize(size);
    updateGeometry();
    update();
}

void CanvasNavigator::updateFromProject()
{
    m_view->updateFromProject();
}

void CanvasNavigator::showVisibleRect(const QRectF &rect)
{
    m_view->showVisibleRect(rect);
}

void CanvasNavigator::retranslate()
{
    m_zoomSlider->setToolTip(tr("Zoom level"));
    if (QAction *action = toggleAction()) {
        action->setText(tr("Toggle Navigator"));
        action->setToolTip(tr("Toggle Navigator"));
        action->setStatusTip(tr("Toggle visibility of canvas navigator"));
    }
}

void CanvasNavigator::onZoomLevelChange(uint level)
{
    // Blocking stops the controller's own change from returning to it through setZoomLevel.
    const QSignalBlocker blocker(m_zoomSlider);
    m_zoomSlider->setValue(int(level));
}

QSize CanvasNavigator::panelSize(const QSize &viewSize) const
{
    const int m = margin();
    const QSize button = m_zoomOutButton->sizeHint();
    // The zoom row can be wider than the view: with a margin of 4, buttons 24 wide and a slider
    // minimum of 80 it needs 48 + 80 + 16 = 144, so a view 100 wide still gets a panel of 144.
    const int width = std::max(viewSize.width() + 2 * m, 2 * button.width() + m_zoomSlider->minimumWidth() + 4 * m);
    return QSize(width, viewSize.height() + button.height() + 3 * m);
}

QSize CanvasNavigator::sizeHint() const
{
    return panelSize(m_view->sizeHint());
}

QSize CanvasNavigator::minimumSizeHint() const
{
    return panelSize(m_view->minimumSizeHint());
}

// Finds the edges within one margin of the position, on either side of the border. In a 200 x 100
// panel with a margin of 4, (198, 97) is near both right and bottom and gives 3. A combination the
// docked corner does not allow counts as no zone at all, even if one of its edges is free.
qint32 CanvasNavigator::hoverZone(const QPoint &position) const
{
    const int m = margin();
    const int x = position.x();
    const int y = position.y();
    const int w = width();
    const int h = height();
    qint32 zone = 0;
    if (y >= -m && y <= h - 1 + m) {
        if (std::abs(x - (w - 1)) <= m)
            zone |= Right;
        else if (std::abs(x) <= m)
            zone |= Left;
    }
    if (x >= -m && x <= w - 1 + m) {
        if (std::abs(y - (h - 1)) <= m)
            zone |= Bottom;
        else if (std::abs(y) <= m)
            zone |= Top;
    }
    return zoneAllowed(corner, zone) ? zone : 0;
}

void CanvasNavigator::mousePressEvent(QMouseEvent *event)
{
    // The edge comes from the last hover move; with none, the press is left to the base class.
    if (m_grabEdge == 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QRect frame = geometry();
    m_grabOffsetX = 0;
    m_grabOffsetY = 0;
    m_pressed = 1;
    const QPoint global = event->globalPos();
    // The cursor is in screen coordinates and the frame in the parent's, so the offset holds the
    // parent's screen origin too. With the right edge at 199, a press at 500 stores 301; a move to
    // 520 then gives 219, which is 20 beyond the edge.
    if (m_grabEdge & Top)
        m_grabOffsetY = global.y() - frame.top();
    else if (m_grabEdge & Bottom)
        m_grabOffsetY = global.y() - frame.bottom();
    if (m_grabEdge & Left)
        m_grabOffsetX = global.x() - frame.left();
    else if (m_grabEdge & Right)
        m_grabOffsetX = global.x() - frame.right();
}

void CanvasNavigator::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = 0;
    QWidget::mouseReleaseEvent(event);
}

// The view's side is canvas / s, and moving an edge outwards by d asks for the scale canvas /
// (canvas / s + d), written below with one division. For a canvas 1920 wide at scale 6, 80 pixels
// to the right give 11520 / 2400 = 4.8, so the view grows from 320 to 400. Each move measures from
// the current frame and scale, not from those at the press.
double CanvasNavigator::scaleForDrag(const QPoint &globalPosition) const
{
    const QRect frame = geometry();
    const double canvasWidth = m_view->canvasSize().width();
    const double canvasHeight = m_view->canvasSize().height();
    const double s = m_view->scale();
    const double x = globalPosition.x() - m_grabOffsetX;
    const double y = globalPosition.y() - m_grabOffsetY;

    qint32 edge = m_grabEdge;
    if (edge == 3 || edge == 9 || edge == 12 || edge == 6) {
        // A grabbed corner uses the one of its edges that asks for the larger panel.
        const double ratio = canvasHeight / canvasWidth;
        const double pw = width();
        const double ph = height();
        const QRect viewFrame = m_view->geometry();
        bool vertical = false;
        if (corner == 12 && edge == 3)
            vertical = (viewFrame.bottom() - ph) + ratio * ((x - frame.right()) - (viewFrame.right() - pw)) >=
                y - frame.bottom();
        else if (corner == 6 && edge == 9)
            vertical =
                (viewFrame.bottom() - ph) + ratio * (viewFrame.left() - (x - frame.left())) >= y - frame.bottom();
        else if (corner == 3 && edge == 12)
            vertical = y - frame.top() >= ph + ratio * ((x - frame.left()) - pw);
        else if (corner == 9 && edge == 6)
            vertical = y - frame.top() >= ph - ratio * (pw + (x - frame.right()));
        // Leaves a single edge for the switch: 3 becomes either 1, the bottom, or 2, the right.
        edge &= vertical ? (Top | Bottom) : (Left | Right);
    }
    switch (edge) {
    case Top:
        return canvasHeight * s / (canvasHeight - (y - frame.top()) * s);
    case Bottom:
        return canvasHeight * s / (canvasHeight + (y - frame.bottom()) * s);
    case Left:
        return canvasWidth * s / (canvasWidth - (x - frame.left()) * s);
    case Right:
        return canvasWidth * s / (canvasWidth + (x - frame.right()) * s);
    default:
        return s;
    }
}

void CanvasNavigator::mouseMoveEvent(QMouseEvent *event)
{
    // During a drag the hover test is skipped, so the grabbed edge stays the same when the cursor
    // leaves its band.
    if (m_pressed == 1) {
        // Without a known canvas there is no ratio to resize by.
        if (m_view->canvasSize().width() > 0 && m_view->canvasSize().height() > 0)
            m_view->setScale(scaleForDrag(event->globalPos()));
        return;
    }
    m_grabEdge = hoverZone(event->pos());
    setCursor(cursorFor(m_grabEdge));
    QWidget::mouseMoveEvent(event);
}

void CanvasNavigator::enterEvent(QEvent *event)
{
    // A release outside the panel ends the drag when the cursor comes back.
    if (m_pressed && QApplication::mouseButtons() == Qt::NoButton) {
        m_pressed = 0;
        return;
    }
    QWidget::enterEvent(event);
}

void CanvasNavigator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(ZentavoStyle::colours().highlight, 1));
    painter.setBrush(ZentavoStyle::colours().base);
    // The half-pixel inset centres the 1-pixel pen on the outermost pixels, so the whole border
    // falls inside the widget.
    painter.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
}
