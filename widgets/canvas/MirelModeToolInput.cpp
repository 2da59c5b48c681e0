/*
 * Holds the mode's input side: held adjustments, wheel, cursor, preferences and test colours. The
 * handlers have empty bodies, apart from the timer, which goes to the base class, and the seven
 * colour slots, which all pass a fixed index to setCurrentColour.
 */
#include "widgets/canvas/MirelModeTool.h"

#include <QKeyEvent>
#include <QTimerEvent>
#include <QWheelEvent>

void MirelModeTool::updateAdjustmentMask(unsigned int, bool) { }
void MirelModeTool::clearAdjustmentMask() { }
// Returns false for every key and never reads the event.
bool MirelModeTool::handleKeyRelease(QKeyEvent *)
{
    return false;
}
void MirelModeTool::nudgeAdjustment(Zentavo::MirelAdjustmentType, int) { }
void MirelModeTool::resetAdjustment(Zentavo::MirelAdjustmentType) { }
void MirelModeTool::resetHeldAdjustments() { }
void MirelModeTool::nudgeHeldThumbWheels(int) { }
void MirelModeTool::handleWheelDelta(QWheelEvent *) { }
void MirelModeTool::setCurrentColour(int) { }
void MirelModeTool::updateCursor(bool, double, double) { }
void MirelModeTool::requestRedraw() { }
void MirelModeTool::cursorLeft() { }
void MirelModeTool::timerEvent(QTimerEvent *event)
{
    // Forwarding keeps the base class's handling for timers this class does not know.
    QObject::timerEvent(event);
}
void MirelModeTool::onApplicationStateChanged(Qt::ApplicationState) { }
void MirelModeTool::handlePreferenceValueChange(uint, QVariant) { }
void MirelModeTool::enableSeamCorrection(bool) { }
void MirelModeTool::enableModuleCMS(bool) { }
void MirelModeTool::enableHideAdjustments(bool) { }
void MirelModeTool::toggleMirelFineControls(bool) { }
void MirelModeTool::resetModules() { }
void MirelModeTool::resetSeams() { }
// The colour slots number from 0 in the order white, red, green, blue, cyan, magenta, yellow, so a
// change to one index must match whatever reads it.
void MirelModeTool::setWhite()
{
    setCurrentColour(0);
}
void MirelModeTool::setRed()
{
    setCurrentColour(1);
}
void MirelModeTool::setGreen()
{
    setCurrentColour(2);
}
void MirelModeTool::setBlue()
{
    setCurrentColour(3);
}
void MirelModeTool::setCyan()
{
    setCurrentColour(4);
}
void MirelModeTool::setMagenta()
{
    setCurrentColour(5);
}
void MirelModeTool::setYellow()
{
    setCurrentColour(6);
}
