/*
 * Compares an event's type with the stored number; a null event never matches, and taking the
 * transition does nothing more.
 */
#include "appengine/state/SimpleEventTransition.h"

#include <QEvent>

SimpleEventTransition::SimpleEventTransition(int eventType) : m_eventType(eventType) { }

bool SimpleEventTransition::eventTest(QEvent *event)
{
    return event && event->type() == m_eventType;
}

void SimpleEventTransition::onTransition(QEvent *) { }
