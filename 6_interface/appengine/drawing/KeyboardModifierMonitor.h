#pragma once
// Follows the keyboard modifiers from the events the main window sees and announces every change:
// key presses and releases (not auto-repeated) carry their own modifiers; pointer, wheel, tablet
// and touch events take the application's current ones.
//
// No parent; owned by the main window. Main thread only.

#include <QObject>

class QEvent;

class KeyboardModifierMonitor : public QObject
{
    Q_OBJECT

public:
    KeyboardModifierMonitor();

    Qt::KeyboardModifiers modifiers() const { return m_modifiers; }

    // Other events are ignored.
    void handleEvent(const QEvent *event);
    // Emits `modifiersChanged` when they differ from the known ones.
    void setModifiers(Qt::KeyboardModifiers modifiers);

signals:
    void modifiersChanged(Qt::KeyboardModifiers modifiers);

private:
    Qt::KeyboardModifiers m_modifiers = Qt::NoModifier;
};
