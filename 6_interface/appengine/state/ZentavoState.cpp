/*
 * Logs a state's entry and exit before handing the event on to QState.
 */
#include "appengine/state/ZentavoState.h"

#include "vortan_core/Log.h"

#include <QStateMachine>

ZentavoState::ZentavoState(QState *parent) : QState(parent) { }

ZentavoState::ZentavoState(QState::ChildMode childMode, QState *parent) : QState(childMode, parent) { }

void ZentavoState::onEntry(QEvent *event)
{
    log("Entered state %1\n");
    QState::onEntry(event);
}

void ZentavoState::onExit(QEvent *event)
{
    log("Exited state %1\n");
    QState::onExit(event);
}

void ZentavoState::log(const char *format) const
{
    // A state outside a machine gets null from machine(), so the pointer is tested before the
    // running check.
    const QStateMachine *stateMachine = machine();
    if (stateMachine && stateMachine->isRunning())
        logQString(LogPriorities::Debug, QString::fromLatin1(format).arg(objectName()));
}
