/*
 * Keeps the mode's running state and its application-wide event filter in step. Entering installs
 * the filter, while leaving, suspending for a remote client and destruction all remove it through
 * the same guarded helper.
 */
#include "widgets/canvas/MirelModeTool.h"

#include <QCoreApplication>

MirelModeTool::MirelModeTool(CanvasScenePrivate *canvasPrivate) : canvas(canvasPrivate)
{
    adjustmentMask.resize(AdjustmentTypes);
    pendingRedraw.cursorPoint = QPointF(-1.0, -1.0);
    pendingRedraw.cursorHidden = true;
}

MirelModeTool::~MirelModeTool()
{
    removeApplicationFilter();
}

void MirelModeTool::installApplicationFilter()
{
    if (filtering)
        return;
    // Without an application object the flag stays false, so a later call can try again and
    // removal has nothing to undo.
    if (QCoreApplication *application = QCoreApplication::instance()) {
        application->installEventFilter(this);
        filtering = true;
    }
}

void MirelModeTool::removeApplicationFilter()
{
    if (!filtering)
        return;
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
    filtering = false;
}

void MirelModeTool::enterMode()
{
    if (active)
        return;
    installApplicationFilter();
    // Only entering clears this flag; leaveMode keeps it as it was.
    suspendedForRemote = false;
    active = true;
}

void MirelModeTool::leaveMode()
{
    removeApplicationFilter();
    active = false;
}

// Ends the mode as leaveMode does, but records that a remote client was the cause.
void MirelModeTool::suspendForRemoteClient()
{
    removeApplicationFilter();
    active = false;
    suspendedForRemote = true;
}

bool MirelModeTool::confirmExit(const QString &text)
{
    Q_UNUSED(text);
    return false;
}

void MirelModeTool::handleLayerVisibilityChange(int layerId)
{
    Q_UNUSED(layerId);
}

void MirelModeTool::handleFixtureAssociationChange(const MirelAssociationChange &change)
{
    Q_UNUSED(change);
}

// Records the reported mode only; it neither starts nor stops the filter.
void MirelModeTool::onMirelModeChange(int mode)
{
    selectionMode = mode;
}

void MirelModeTool::refreshSeamsEnabled() { }
