/*
 * Holds a zoom level and a centre point and announces changes by signal. The zoom methods and
 * actions work out a target and pass it to setZoomLevel(), which clamps it, stores it, updates the
 * actions and emits. Unchanged values emit nothing, which lets a listener write a value back
 * without starting a loop.
 */
#include "widgets/canvas/CanvasTransformController.h"

#include "appengine/actions/ContextMenuActions.h"
#include "vortan_widgets/WidgetHelpers.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QKeySequence>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// The action starts disabled, and updateActions() decides from then on. The parent owns it.
QAction *canvasTransformZoomAction(QObject *parent, const QStringList &iconFiles, const QList<QKeySequence> &keys,
                                   const char *objectName)
{
    auto *action = new QAction(parent);
    action->setIcon(iconFromFiles(iconFiles));
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setObjectName(QLatin1String(objectName));
    action->setEnabled(false);
    return action;
}

} // namespace

CanvasTransformController::CanvasTransformController(QObject *parent) : QObject(parent)
{
    QList<QKeySequence> zoomInKeys = QKeySequence::keyBindings(QKeySequence::ZoomIn);
    // Added to the platform's own keys, so zooming in needs no Shift on keyboards where plus
    // shares the = key.
    zoomInKeys.push_back(QKeySequence(Qt::CTRL | Qt::Key_Equal));
    m_zoomInAction = canvasTransformZoomAction(
        this, {QStringLiteral(":/icons/zoom_in_16x16.png"), QStringLiteral(":/icons/zoom_in_22x22.png")}, zoomInKeys,
        "zoomInButton");
    m_zoomOutAction = canvasTransformZoomAction(
        this, {QStringLiteral(":/icons/zoom_out_16x16.png"), QStringLiteral(":/icons/zoom_out_22x22.png")},
        QKeySequence::keyBindings(QKeySequence::ZoomOut), "zoomOutButton");
    m_zoomOneToOneAction = canvasTransformZoomAction(this, {QStringLiteral(":/icons/zoom_1_to_1_22x22.png")},
                                                     {QKeySequence(Qt::CTRL | Qt::Key_0)}, "zoomOneToOneButton");
    m_scrollDragAction = new QAction(this);
    m_scrollDragAction->setCheckable(true);
    connect(m_zoomInAction, &QAction::triggered, this, &CanvasTransformController::zoomIn);
    connect(m_zoomOutAction, &QAction::triggered, this, &CanvasTransformController::zoomOut);
    connect(m_zoomOneToOneAction, &QAction::triggered, this, &CanvasTransformController::zoomOneToOne);
    retranslate();
    // The canvas context menus list "Zoom 1:1"; the registry forgets it with the controller.
    ContextMenuActions::registerAction(ContextMenuActions::ZoomOneToOne, m_zoomOneToOneAction);
}

void CanvasTransformController::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    updateActions();
}

void CanvasTransformController::setZoomRange(uint minimum, uint maximum)
{
    m_minimumZoom = minimum;
    m_maximumZoom = maximum;
    setZoomLevel(m_zoomLevel);
    // Needed although setZoomLevel() updates the actions too: that call returns early when the
    // level still fits, yet a new bound can change which actions apply. At level 100, a new
    // maximum of 100 must disable "Zoom In".
    updateActions();
}

void CanvasTransformController::setZoomStep(uint step)
{
    m_zoomStep = step;
}

void CanvasTransformController::setZoomLevel(uint level, ZoomOperation operation)
{
    // The minimum is applied last, so it wins in an inverted range. With 20 to 400, a level of 500
    // becomes 400; with 50 to 30, every level becomes 50.
    level = std::max(std::min(level, m_maximumZoom), m_minimumZoom);
    if (level == m_zoomLevel)
        return;
    m_zoomLevel = level;
    // Level and actions are both up to date before the signals go out, so a slot that reads them
    // sees the new values.
    updateActions();
    emit zoomLevelChanged(level);
    emit zoomLevelChanged(level, operation);
}

void CanvasTransformController::zoomBy(int steps)
{
    // Worked out in 64 bits: steps times the step and the sum can leave the 32-bit range.
    const qint64 target = qint64(m_zoomLevel) + qint64(steps) * qint64(m_zoomStep);
    // Negative targets stop at 0 before the conversion to unsigned. From 100 with step 3, -40
    // steps give -20, then 0, and setZoomLevel() raises that to the minimum.
    const qint64 bounded = std::min<qint64>(std::max<qint64>(target, 0), std::numeric_limits<uint>::max());
    setZoomLevel(uint(bounded), ZoomOperation::Step);
}

void CanvasTransformController::zoomIn()
{
    // The sum saturates at the maximum instead of wrapping for a very large step.
    const uint target = m_zoomStep > m_maximumZoom || m_zoomLevel > m_maximumZoom - m_zoomStep
        ? m_maximumZoom
        : m_zoomLevel + m_zoomStep;
    setZoomLevel(target, ZoomOperation::In);
}

void CanvasTransformController::zoomOut()
{
    // An unsigned subtraction below zero would wrap to a huge level, so a level smaller than the
    // step goes to 0 and then up to the minimum.
    const uint target = m_zoomLevel < m_zoomStep ? 0 : m_zoomLevel - m_zoomStep;
    setZoomLevel(std::max(target, m_minimumZoom), ZoomOperation::Out);
}

void CanvasTransformController::zoomOneToOne()
{
    // Still clamped: a range that excludes 100 gives its nearest bound.
    setZoomLevel(100, ZoomOperation::OneToOne);
}

void CanvasTransformController::setCenter(const QPointF &point)
{
    // QPointF's fuzzy equality: a change below the double's precision is no change.
    if (point == m_center)
        return;
    m_center = point;
    emit centerChanged(point);
}

void CanvasTransformController::retranslate()
{
    const std::pair<QAction *, QString> zoomTexts[] = {
        {m_zoomInAction, tr("Zoom In")}, {m_zoomOutAction, tr("Zoom Out")}, {m_zoomOneToOneAction, tr("Zoom 1:1")}};
    for (const auto &entry : zoomTexts) {
        entry.first->setText(entry.second);
        entry.first->setToolTip(QString());
        setActionToolTip(entry.first, QKeySequence(), QString());
    }
    m_scrollDragAction->setText(tr("Scroll Drag"));
}

void CanvasTransformController::updateActions()
{
    // The zoom actions also go grey at the end of the range, so this has to run after a change of
    // level, range or enabled state.
    m_zoomInAction->setEnabled(m_enabled && m_zoomLevel < m_maximumZoom);
    m_zoomOutAction->setEnabled(m_enabled && m_zoomLevel > m_minimumZoom);
    m_zoomOneToOneAction->setEnabled(m_enabled);
}
