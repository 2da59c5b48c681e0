#pragma once
// Gives the keyboard to the window that should have it when the main window shows and once a
// window of the program other than the main window goes: a question, a dialog, a menu, a progress
// cover. A window manager does that by itself; the unit's own screen has none, and there a window
// that maps gets no focus and the X server leaves the focus on the screen's root when the window
// that had it goes, so that the program's keys (shortcuts, arrows, Del) reach nothing until a
// click activates a window.
//
// It watches the show events of the main window and the hide events of the program's top-level
// widgets (an event filter on the application). When the main window shows, or a window goes that
// may have held the keyboard (the active window, a modal window, a popup), it asks, once the event
// loop has run the change through, that the keyboard go to the window that should have it now: the
// top modal window still shown, else the main window; nothing while a popup still shows (it holds
// the keyboard) or while that window is hidden. The request goes to the window system even when Qt
// still counts that window as active: Qt hears of the lost focus only later.
//
// Main thread.

#include <QObject>
#include <QPointer>

class QWidget;

class KeyboardReturn : public QObject
{
    Q_OBJECT

public:
    // Watches from now on, as a child of the main window.
    explicit KeyboardReturn(QWidget *mainWindow);
    ~KeyboardReturn() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void queueGiveBack();
    void giveBack();

    QPointer<QWidget> m_mainWindow;
    // A request queued and not yet run: several changes at once make one.
    bool m_queued = false;
};
