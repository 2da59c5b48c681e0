/*
 * Reduces the events passed to handleEvent to one remembered modifier state and a signal when it
 * changes. Key and pointer events both end in setModifiers, whose comparison with the stored state
 * silences repeats.
 */
#include "appengine/drawing/KeyboardModifierMonitor.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>

KeyboardModifierMonitor::KeyboardModifierMonitor()
{
    // So that modifiersChanged can cross queued connections.
    qRegisterMetaType<Qt::KeyboardModifiers>("Qt::KeyboardModifiers");
}

void KeyboardModifierMonitor::handleEvent(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (!key->isAutoRepeat())
            setModifiers(key->modifiers());
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TabletMove:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        setModifiers(QGuiApplication::keyboardModifiers());
        break;
    default:
        break;
    }
}

void KeyboardModifierMonitor::setModifiers(Qt::KeyboardModifiers modifiers)
{
    if (modifiers == m_modifiers)
        return;
    // Stored before the signal, so a slot reading modifiers() gets the new value, and one that
    // sets the same value again stops at the test above.
    m_modifiers = modifiers;
    emit modifiersChanged(modifiers);
}
