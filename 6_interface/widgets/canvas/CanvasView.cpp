/*
 * Shows a scene at the scale and centre held by a transform controller. Wheel, keys and the fit
 * methods change the controller, whose signals return to updateZoom() and updateScroll() to move
 * the view; scrolling reports the new centre the other way. The flags applyingCentre and
 * syncingCentre stop that circle. setCanvasScene() restores the saved view on attach and saves it
 * on detach. While framing is set, changes count as the program's own; the first one outside it
 * clears keepOpenFraming, and resizes stop repeating the opening view.
 */
#include "widgets/canvas/CanvasView.h"

#include "widgets/canvas/CanvasGeometryCache.h"
#include "widgets/canvas/CanvasNavigator.h"
#include "widgets/canvas/CanvasTransformController.h"
#include "widgets/canvas/CanvasViewEvents.h"
#include "widgets/canvas/CanvasViewPrivate.h"

#include "appengine/actions/ActionManager.h"
#include "appengine/actions/ContextMenuActions.h"
#include "appengine/layers/LayerCache.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "vortan_widgets/DominantWheelDelta.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/GuiState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/EditTransaction.h"
#include "archive/ObjectChangeSignal.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneWheelEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimerEvent>
#include <QTransform>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// The project's object, held for reading; none without a project database.
Archive::ConstObjectPtr canvasViewObject(const Archive::ObjectRef &ref)
{
    // The exception becomes a null pointer, so callers handle a missing project and a missing
    // object in the same way.
    try {
        return Archive::getObject(ref);
    } catch (const Archive::archive_exception &) {
        return Archive::ConstObjectPtr();
    }
}

QRectF canvasViewScaledRect(const QRectF &rect, double factor)
{
    return QTransform::fromScale(factor, factor).mapRect(rect);
}

} // namespace

// ---- CanvasViewPrivate: geometry and navigation

void CanvasViewPrivate::applyTransform()
{
    // Zoom is in percent and inverseScale is 1 / canvasScale: zoom 200 at canvasScale 4 gives 200
    // * 0.25 / 100 = 0.5. Without a controller the scale is 1.
    const double z = controller ? double(controller->zoomLevel()) * inverseScale / 100.0 : 1.0;
    // A negative horizontal factor mirrors the canvas left to right for the rear view.
    view.setTransform(QTransform::fromScale(rear ? -z : z, z));
}

// setTransform() keeps fixed whatever point the anchor names, and an attached view anchors under
// the mouse. The anchor is switched to the centre for this one call and then put back.
void CanvasViewPrivate::applyTransformAboutCentre()
{
    const QGraphicsView::ViewportAnchor anchor = view.transformationAnchor();
    view.setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    applyTransform();
    view.setTransformationAnchor(anchor);
}

void CanvasViewPrivate::updateZoom(uint, CanvasTransformController::ZoomOperation operation)
{
    noteViewChanged();
    // Wheel zoom uses the view's current anchor, so the point under the mouse stays put; the other
    // operations keep the middle of the view.
    if (operation == CanvasTransformController::ZoomOperation::Step)
        applyTransform();
    else
        applyTransformAboutCentre();
    if (operation == CanvasTransformController::ZoomOperation::OneToOne && controller) {
        if (const ActionManager *manager = ActionManager::instance()) {
            const ContextMenuTarget &target = manager->contextMenuTarget();
            // A 1:1 zoom moves to the scene position of the context menu target, if it has one, so
            // the place that was clicked comes into view.
            if (target.hasScenePosition)
                controller->setCenter(target.scenePosition);
        }
    }
}

void CanvasViewPrivate::updateScroll(QPointF point)
{
    // The centre came from scrollContentsBy(), so the view is already there; centring again would
    // scroll a second time.
    if (syncingCentre)
        return;
    noteViewChanged();
    // Keeps scrollContentsBy(), which centerOn() triggers, from reporting its pixel-rounded centre
    // back to the controller.
    applyingCentre = true;
    view.centerOn(point);
    applyingCentre = false;
}

QPointF CanvasViewPrivate::viewCentreScenePoint() const
{
    const QWidget *port = view.viewport();
    return view.mapToScene(QPoint((port->width() - 1) / 2, (port->height() - 1) / 2));
}

void CanvasViewPrivate::setScrollDragEnabled(bool on)
{
    // Compares with the view's real drag mode, so a repeated call changes nothing.
    if (on == (view.dragMode() == QGraphicsView::ScrollHandDrag))
        return;
    view.setDragMode(on ? QGraphicsView::ScrollHandDrag : QGraphicsView::NoDrag);
    // While the hand drags the canvas, the scene gets no mouse input, so a pan cannot move or
    // select items.
    view.setInteractive(!on);
}

// Runs once per wheel interval on the collected delta. One notch is 120; each further notch
// doubles the step: 120 gives 2 * 3 = 6 steps, 240 gives 12. A partial notch such as 60 counts as
// 0 notches and gives 3 steps. With a zoom step of 3, those 6 steps are 18 percent.
void CanvasViewPrivate::applyWheelDelta()
{
    const int delta = wheelDelta;
    wheelDelta = 0;
    // No whole or partial notch: nothing to zoom by.
    if (delta == 0 || !controller)
        return;
    int notches = std::abs(delta / 120);
    // The cap bounds the doubling, so a burst of wheel events cannot produce an enormous step
    // count.
    if (notches > maximumWheelNotches)
        notches = maximumWheelNotches;
    const float x = std::ldexp(1.0f, notches);
    const int steps = int(x * 3.0f);
    controller->zoomBy(delta < 0 ? -steps : steps);
}

// Also true for positions outside the viewport, such as a negative x, so a drag that leaves the
// view keeps scrolling.
bool CanvasViewPrivate::inAutoScrollZone(const QPoint &position) const
{
    const QWidget *port = view.viewport();
    const int m = autoScrollMargin;
    return position.x() < m || position.x() >= (port->width() - 1) - m || position.y() < m ||
        position.y() >= (port->height() - 1) - m;
}

void CanvasViewPrivate::autoScrollTick()
{
    const QWidget *port = view.viewport();
    // A timer tick carries no pointer position, so the cursor is asked for it.
    const QPoint position = port->mapFromGlobal(QCursor::pos());
    const int m = autoScrollMargin;
    QScrollBar *horizontal = view.horizontalScrollBar();
    QScrollBar *vertical = view.verticalScrollBar();
    const int oldX = horizontal->value();
    const int oldY = vertical->value();
    if (position.x() < m)
        horizontal->setValue(oldX - m);
    else if (position.x() >= (port->width() - 1) - m)
        horizontal->setValue(oldX + m);
    if (position.y() < m)
        vertical->setValue(oldY - m);
    else if (position.y() >= (port->height() - 1) - m)
        vertical->setValue(oldY + m);
    // The distance really scrolled, after the scroll bars clamped to their ranges.
    const int dx = horizontal->value() - oldX;
    const int dy = vertical->value() - oldY;
    // Stops the timer when the pointer has left the edge zone and also when the bars are at their
    // end. A later mouse move in the zone starts it again.
    if (dx == 0 && dy == 0) {
        view.killTimer(autoScrollTimer);
        autoScrollTimer = -1;
        return;
    }
    if (scene) {
        // Subtracting two mapped points cancels the view's offset and leaves the scrolled distance
        // in scene units.
        ViewAutoScrollEvent notice(view.mapToScene(QPoint(dx, dy)) - view.mapToScene(QPoint(0, 0)));
        QCoreApplication::sendEvent(scene, &notice);
    }
}

// Expects a rectangle already multiplied by inverseScale, which is why the centre is multiplied by
// canvasScale again at the end. Sets the zoom first and the centre after it, since a new scale
// also changes the scroll ranges.
void CanvasViewPrivate::zoomToRect(const QRectF &r, int margin)
{
    if (!controller)
        return;
    const QWidget *port = view.viewport();
    const double w = double(port->width() - 2 * margin);
    const double h = double(port->height() - 2 * margin);
    // An empty rectangle or a viewport inside its margins gives no factor; the centre still moves.
    if (r.width() > 0.0 && r.height() > 0.0 && w > 0.0 && h > 0.0) {
        // The tighter direction decides. With 800 by 600 left inside the margins and a 400 by 400
        // rectangle, 1.33 is greater than 1, so the factor is 600 / 400 = 1.5.
        const double factor = w / h > r.width() / r.height() ? h / r.height() : w / r.width();
        // Bounded before the conversion; the controller clamps to its range.
        const double thirds = std::min(factor * 100.0 / 3.0, double(controller->maximumZoom()));
        // Rounds down to a multiple of 3, so the rectangle still fits: factor 1.5 gives 150,
        // factor 1.0 gives 33 thirds and a zoom of 99.
        controller->setZoomLevel(3u * uint(std::trunc(thirds)));
    }
    const double s = canvasScale > 0.0 ? canvasScale : 1.0;
    controller->setCenter(r.center() * s);
}

// Called on each zoom, centre or scroll change. Outside framing the change is the operator's, and
// the opening view is no longer repeated on resize.
void CanvasViewPrivate::noteViewChanged()
{
    if (!framing)
        keepOpenFraming = false;
}

void CanvasViewPrivate::frameAsOpened()
{
    // The earlier value is put back, not false, so nested framing stays marked until the outermost
    // call ends.
    const bool outer = std::exchange(framing, true);
    restoreViewState();
    framing = outer;
}

void CanvasViewPrivate::zoomToFit()
{
    // The fixtures are scaled by inverseScale, while the canvas resolution joins them below
    // unscaled. Without canvas properties the fixtures alone are fitted.
    QRectF r = canvasViewScaledRect(CanvasGeometryCache::instance().visibleFixturesPath().boundingRect(), inverseScale);
    const Archive::ConstObjectPtr held = canvasViewObject(canvasPropertiesRef);
    if (const auto *properties = held.as<CanvasProperties>())
        r = r.united(QRectF(QPointF(0, 0), QSizeF(properties->capacity.resolution)));
    zoomToRect(r, zoomMargin);
}

void CanvasViewPrivate::zoomToSelection()
{
    const ZentavoSelectionManager *selection = ZentavoSelectionManager::instance();
    if (!selection)
        return;
    QRectF r;
    switch (selection->currentKind()) {
    case ZentavoSelectionManager::Groups:
        r = CanvasGeometryCache::instance().groupsBoundingRect(selection->selection(ZentavoSelectionManager::Groups));
        break;
    case ZentavoSelectionManager::Fixtures:
    // With panels as the current kind, the fixture selection is still what gets measured.
    case ZentavoSelectionManager::Panels:
        r = CanvasGeometryCache::instance().fixturesBoundingRect(
            selection->selection(ZentavoSelectionManager::Fixtures), true);
        break;
    default:
        return;
    }
    // An empty selection leaves the view where it is.
    if (r.width() <= 0.0 || r.height() <= 0.0)
        return;
    zoomToRect(canvasViewScaledRect(r, inverseScale), zoomMargin);
}

void CanvasViewPrivate::zoomToVisibleFixtures()
{
    const QRectF r =
        CanvasGeometryCache::instance().fixturesBoundingRect(LayerCache::instance()->visibleFixtures(), true);
    if (r.width() <= 0.0 || r.height() <= 0.0)
        return;
    zoomToRect(canvasViewScaledRect(r, inverseScale), zoomMargin);
}

void CanvasViewPrivate::onVisibleLayersChanged()
{
    // Only this mode follows the visible layers; otherwise a layer switch would move the
    // operator's view.
    if (mirelModeActive)
        zoomToVisibleFixtures();
}

void CanvasViewPrivate::applyCanvasProperties(const CanvasProperties *properties)
{
    double s = properties && properties->interpolated ? properties->pixelPitch : 1.0;
    // A pitch that is not a positive number would make the transform singular.
    if (!(s > 0.0) || !std::isfinite(s))
        s = 1.0;
    if (s == canvasScale)
        return;
    canvasScale = s;
    inverseScale = 1.0 / s;
    applyTransformAboutCentre();
    // rememberCentreForScaleChange() stored the centre divided by the old scale. A centre at 300
    // under scale 3 is remembered as 100 and becomes 500 under scale 5, so the same spot of the
    // canvas stays in the middle.
    if (centrePending) {
        if (controller)
            controller->setCenter(rememberedCentre * s);
        centrePending = false;
    }
}

// Must run while the scene is still attached, because the centre is read from the view itself and
// not from the controller.
void CanvasViewPrivate::saveViewState()
{
    if (!controller)
        return;
    try {
        Archive::EditTransaction transaction;
        auto *state = Archive::editObject(guiStateRef).as<GuiState>();
        bool changed = false;
        if (state) {
            // The stored level has 16 bits; a higher one is cut to 65535 instead of wrapping.
            const quint16 level = quint16(std::min(controller->zoomLevel(), 0xffffu));
            if (state->zoomLevel != level) {
                state->zoomLevel = level;
                changed = true;
            }
            const QPointF centre = viewCentreScenePoint();
            if (state->viewCentre != centre) {
                state->viewCentre = centre;
                changed = true;
            }
        }
        // Commits only if a value differs, so closing an untouched view makes no edit in the
        // project.
        if (changed)
            transaction.commit();
        else
            transaction.abort();
    } catch (const Archive::archive_exception &) {
        // The project keeps its old view state.
    }
}

void CanvasViewPrivate::restoreViewState()
{
    const Archive::ConstObjectPtr held = canvasViewObject(guiStateRef);
    const auto *state = held.as<GuiState>();
    // A stored level of 0 counts as no saved view, and the canvas is fitted instead.
    if (!state || state->zoomLevel == 0 || !controller) {
        zoomToFit();
        return;
    }
    // setZoomLevel() emits nothing for the level it already has, so the transform has to be
    // applied directly here.
    if (state->zoomLevel == controller->zoomLevel())
        applyTransform();
    else
        controller->setZoomLevel(state->zoomLevel);
    // The centre waits until the new scale and scroll ranges are in place; a detach (or another
    // attach) meanwhile drops it.
    const quint64 generation = attachGeneration;
    // Copied by value, since the object it is read from is no longer held when the queued call
    // runs.
    const QPointF centre = state->viewCentre;
    QMetaObject::invokeMethod(
        this,
        [this, generation, centre] {
            if (generation != attachGeneration || !scene || !controller)
                return;
            // Part of the attach's framing as long as the operator has not moved the view since.
            const bool outer = std::exchange(framing, keepOpenFraming || framing);
            controller->setCenter(centre);
            framing = outer;
        },
        Qt::QueuedConnection);
}

CanvasViewPrivate::~CanvasViewPrivate()
{
    // Null when the view's destructor has already taken the navigator, which makes this a no-op.
    delete navigator;
}

// ---- CanvasView

CanvasView::CanvasView(ZentavoAppEngine &engine, QWidget *parent)
    : TranslatableWidget<QGraphicsView, Ui::NoForm>(parent), d(std::make_unique<CanvasViewPrivate>(engine, *this))
{
    setFrameStyle(0);
    setFocusPolicy(Qt::WheelFocus);
    setMouseTracking(true);
    // The view does not protect the painter between items, so an item that changes the painter has
    // to restore it.
    setOptimizationFlag(QGraphicsView::DontSavePainterState);
    // A viewport that grows or shrinks (the side column shown or hidden) keeps the scene point in
    // its middle where it is, rather than its top left corner.
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    horizontalScrollBar()->setCursor(Qt::ArrowCursor);
    verticalScrollBar()->setCursor(Qt::ArrowCursor);
    if (QAction *snap = ContextMenuActions::action(ContextMenuActions::SnapActiveArea))
        addAction(snap);
}

CanvasView::~CanvasView()
{
    if (d->autoScrollTimer != -1)
        killTimer(d->autoScrollTimer);
    d->autoScrollTimer = -1;
    // The navigator goes first: its teardown still passes the view's event filter.
    CanvasNavigator *navigator = std::exchange(d->navigator, nullptr);
    delete navigator;
    d.reset();
}

void CanvasView::setTransformController(CanvasTransformController *c)
{
    if (c == d->controller)
        return;
    if (CanvasTransformController *old = d->controller) {
        disconnect(old, nullptr, d.get(), nullptr);
        // The scroll drag action is a sender of its own; disconnecting the controller does not
        // cover it.
        disconnect(old->scrollDragAction(), nullptr, d.get(), nullptr);
        removeAction(old->zoomInAction());
        removeAction(old->zoomOutAction());
        removeAction(old->zoomOneToOneAction());
    }
    d->controller = c;
    // A newly set controller emits nothing for the level it already holds, so the view takes it
    // over here.
    d->applyTransform();
    if (c) {
        connect(
            c,
            QOverload<uint, CanvasTransformController::ZoomOperation>::of(&CanvasTransformController::zoomLevelChanged),
            d.get(), &CanvasViewPrivate::updateZoom);
        connect(c, &CanvasTransformController::centerChanged, d.get(), &CanvasViewPrivate::updateScroll);
        connect(c->scrollDragAction(), &QAction::toggled, d.get(), &CanvasViewPrivate::setScrollDragEnabled);
        addAction(c->zoomInAction());
        addAction(c->zoomOutAction());
        addAction(c->zoomOneToOneAction());
        // toggled reports only later changes, so the present check state is applied by hand.
        d->setScrollDragEnabled(c->scrollDragAction()->isChecked());
    } else {
        d->setScrollDragEnabled(false);
    }
    if (d->navigator)
        d->navigator->setController(c);
}

// The navigator scene is only stored here; setCanvasScene() passes it to the navigator. Call this
// before attaching.
void CanvasView::attachTools(StateMachine *machine, CanvasNavigatorScene *navigatorScene)
{
    d->navigatorScene = navigatorScene;
    d->attachMirelState(machine);
}

// A scene attaches the view, null detaches it, and detaching twice does nothing. Both ways raise
// attachGeneration, so a centre still queued by an earlier restoreViewState() is dropped.
void CanvasView::setCanvasScene(QGraphicsScene *scene)
{
    if (scene) {
        ++d->attachGeneration;
        setScene(scene);
        if (d->controller)
            d->controller->setEnabled(!d->mirelModeActive);
        d->scene = scene;
        d->passDisplayModeToScene();
        // The scale has to be known before the view state is restored, because zoom and fit both
        // depend on it.
        d->applyCanvasProperties(canvasViewObject(canvasPropertiesRef).as<CanvasProperties>());
        d->keepOpenFraming = true;
        const bool outer = std::exchange(d->framing, true);
        // The viewport has not received its final size yet, so a fit would use wrong numbers.
        // resizeEvent() does the restore instead.
        if (viewport()->testAttribute(Qt::WA_PendingResizeEvent))
            d->restorePending = true;
        else
            d->restoreViewState();
        d->applyTransform();
        d->framing = outer;
        // A pointer already over the view causes no enter event of its own, so the scene is told
        // here.
        if (underMouse()) {
            GraphicsSceneEnterEvent notice(this, mapToScene(viewport()->mapFromGlobal(QCursor::pos())));
            QCoreApplication::sendEvent(scene, &notice);
        }
        // Set after the opening view is in place; from here wheel zoom holds the point under the
        // mouse.
        setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
        if (d->navigator) {
            d->navigator->setScene(d->navigatorScene);
            d->toggleNavigatorAction->setEnabled(!d->mirelModeActive);
        }
        connect(scene, &QGraphicsScene::sceneRectChanged, d.get(), &CanvasViewPrivate::updateNavigatorViewRect,
                Qt::UniqueConnection);
        return;
    }
    if (!d->scene)
        return;
    // Before setScene(nullptr) and resetTransform(), which would destroy the centre that is to be
    // saved.
    d->saveViewState();
    ++d->attachGeneration;
    disconnect(d->scene, nullptr, d.get(), nullptr);
    d->scene = nullptr;
    d->restorePending = false;
    d->keepOpenFraming = false;
    setScene(nullptr);
    resetTransform();
    setTransformationAnchor(QGraphicsView::NoAnchor);
    if (d->controller)
        d->controller->setEnabled(false);
    if (d->navigator) {
        d->navigator->setScene(nullptr);
        d->toggleNavigatorAction->setChecked(false);
        d->toggleNavigatorAction->setEnabled(false);
    }
}

void CanvasView::onCanvasPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    if (change.arrayId != canvasPropertiesRef.arrayId || change.objectId != canvasPropertiesRef.objectId)
        return;
    // A change without a new canvas properties object is ignored and the last scale stays.
    const auto *properties = change.newObject.as<CanvasProperties>();
    if (!properties)
        return;
    d->applyCanvasProperties(properties);
    if (d->navigator)
        d->navigator->setCanvasSize(properties->capacity.resolution);
}

void CanvasView::rememberCentreForScaleChange()
{
    if (!d->controller || d->canvasScale == 0.0)
        return;
    d->rememberedCentre = d->controller->center() / d->canvasScale;
    d->centrePending = true;
}

void CanvasView::zoomToSceneRect(const QRectF &rect)
{
    d->zoomToRect(canvasViewScaledRect(rect, d->inverseScale), CanvasViewPrivate::zoomMargin);
}

bool CanvasView::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        d->setNavigatorGeometry();
    return TranslatableWidget<QGraphicsView, Ui::NoForm>::event(event);
}

// Handles the view's two timers. The auto scroll timer repeats until it is stopped; the wheel
// timer is killed on its first tick, so the next Ctrl + wheel event starts a new collection.
void CanvasView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == d->autoScrollTimer && d->autoScrollTimer != -1) {
        d->autoScrollTick();
    } else if (event->timerId() == d->wheelTimer && d->wheelTimer != -1) {
        killTimer(d->wheelTimer);
        d->wheelTimer = -1;
        d->applyWheelDelta();
    }
}

void CanvasView::mouseReleaseEvent(QMouseEvent *event)
{
    QGraphicsView::mouseReleaseEvent(event);
    if (d->autoScrollTimer != -1)
        killTimer(d->autoScrollTimer);
    d->autoScrollTimer = -1;
}

void CanvasView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = event->pos();
    // Starts only for a plain left drag near an edge. From then on the timer scrolls even if the
    // mouse rests, and the check for -1 prevents a second timer.
    if (event->buttons() == Qt::LeftButton && dragMode() == QGraphicsView::NoDrag && !d->mirelModeActive &&
        d->autoScrollTimer == -1 && d->inAutoScrollZone(position))
        d->autoScrollTimer = startTimer(CanvasViewPrivate::autoScrollInterval, Qt::CoarseTimer);
    QGraphicsView::mouseMoveEvent(event);
}

// Tries three uses in turn: Ctrl collects the delta for zooming, then the scene may take the
// event, and what is left scrolls the view. With the middle button down the wheel is swallowed.
void CanvasView::wheelEvent(QWheelEvent *event)
{
    if (event->buttons() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    const auto [delta, orientation] = dominantWheelDelta(event);
    if (event->modifiers() & Qt::ControlModifier) {
        // The first event starts the timer and the following ones only add up, so a fast spin
        // gives one zoom per interval instead of one per event.
        if (d->wheelTimer == -1) {
            d->wheelTimer = startTimer(CanvasViewPrivate::wheelInterval, Qt::CoarseTimer);
            d->wheelDelta = delta;
        } else {
            // Saturating: a flood of events cannot wrap the sum.
            const qint64 sum = qint64(d->wheelDelta) + delta;
            d->wheelDelta = int(std::max<qint64>(std::min<qint64>(sum, 1 << 30), -(1 << 30)));
        }
        event->accept();
        return;
    }
    const QPoint position = event->position().toPoint();
    if (QGraphicsScene *target = scene()) {
        QGraphicsSceneWheelEvent sceneEvent(QEvent::GraphicsSceneWheel);
        sceneEvent.setWidget(viewport());
        sceneEvent.setScenePos(mapToScene(position));
        sceneEvent.setScreenPos(event->globalPosition().toPoint());
        sceneEvent.setButtons(event->buttons());
        sceneEvent.setModifiers(event->modifiers());
        sceneEvent.setDelta(delta);
        sceneEvent.setOrientation(orientation);
        // Cleared first, so that accepted afterwards means something in the scene really used the
        // wheel.
        sceneEvent.setAccepted(false);
        QCoreApplication::sendEvent(target, &sceneEvent);
        event->setAccepted(sceneEvent.isAccepted());
        if (sceneEvent.isAccepted())
            return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Shift makes the scroll horizontal, even together with Alt. Alt alone makes it vertical, also
    // when the delta arrived on the horizontal axis.
    const bool vertical = (orientation == Qt::Vertical || (modifiers & (Qt::ShiftModifier | Qt::AltModifier))) &&
        !(modifiers & Qt::ShiftModifier);
    const QPoint angle = vertical ? QPoint(0, delta) : QPoint(delta, 0);
    QWheelEvent scroll(event->position(), QCursor::pos(), QPoint(), angle, event->buttons(),
                       modifiers & ~(Qt::ShiftModifier | Qt::AltModifier), Qt::NoScrollPhase, false);
    // Skips QGraphicsView's own handler, which would send the event to the scene a second time.
    QAbstractScrollArea::wheelEvent(&scroll);
    event->setAccepted(scroll.isAccepted());
}

void CanvasView::keyPressEvent(QKeyEvent *event)
{
    // Ignored at first, so a key nobody uses travels on to the parent widget.
    event->ignore();
    if (event->key() == Qt::Key_Space && !d->mirelModeActive) {
        // Holding Space turns on the hand through its action, so the tool bar shows it.
        // Auto-repeat is skipped, and so is a press with a mouse button down, which would change
        // the drag mode in the middle of a drag.
        if (!event->isAutoRepeat() && QGuiApplication::mouseButtons() == Qt::NoButton && d->controller)
            d->controller->scrollDragAction()->setChecked(true);
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void CanvasView::keyReleaseEvent(QKeyEvent *event)
{
    event->ignore();
    if (event->key() == Qt::Key_Space) {
        // Auto-repeat can send releases while Space is still held; they must not end the hand
        // drag.
        if (!event->isAutoRepeat() && dragMode() != QGraphicsView::NoDrag && d->controller)
            d->controller->scrollDragAction()->setChecked(false);
        event->accept();
        return;
    }
    QGraphicsView::keyReleaseEvent(event);
}

void CanvasView::enterEvent(QEvent *event)
{
    if (QGraphicsScene *target = d->scene) {
        GraphicsSceneEnterEvent notice(this, mapToScene(viewport()->mapFromGlobal(QCursor::pos())));
        QCoreApplication::sendEvent(target, &notice);
    }
    QWidget::enterEvent(event);
}

void CanvasView::leaveEvent(QEvent *event)
{
    if (QGraphicsScene *target = d->scene) {
        GraphicsSceneLeaveEvent notice(this);
        QCoreApplication::sendEvent(target, &notice);
    }
    QWidget::leaveEvent(event);
}

void CanvasView::paintEvent(QPaintEvent *event)
{
    QGraphicsView::paintEvent(event);
}

void CanvasView::resizeEvent(QResizeEvent *event)
{
    // What the resize scrolls is the layout's doing, not the operator's.
    const bool outer = std::exchange(d->framing, true);
    QGraphicsView::resizeEvent(event);
    d->framing = outer;
    // Until the operator moves the view, each resize frames it again as at opening. This is also
    // where a restore postponed by setCanvasScene() takes place, now that the size is known.
    if (d->restorePending || (d->keepOpenFraming && d->scene && !d->mirelModeActive)) {
        d->restorePending = false;
        d->frameAsOpened();
    }
    if (d->mirelModeActive)
        d->zoomToVisibleFixtures();
    d->setNavigatorGeometry();
    d->setTemperatureScaleGeometry();
}

// Passes scrolling by bars, hand or auto scroll on to the controller, and keeps the overlay
// widgets in place whatever caused it.
void CanvasView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    d->setNavigatorGeometry();
    d->setTemperatureScaleGeometry();
    if (d->applyingCentre || !d->controller)
        return;
    d->noteViewChanged();
    // setCenter() emits centerChanged, which arrives in updateScroll(); the flag makes that call
    // return at once.
    d->syncingCentre = true;
    d->controller->setCenter(d->viewCentreScenePoint());
    d->syncingCentre = false;
}
