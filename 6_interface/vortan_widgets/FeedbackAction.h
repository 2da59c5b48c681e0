#pragma once
// An action with the state of the operation it starts: while the state is Busy the action is
// disabled, in any other state it is enabled. Callers set Busy before the operation, then
// Succeeded or Failed, and Idle again when the page that shows the result is shown anew. The
// state travels as its int value, so callers may pass either. Main thread only.

#include <QAction>

class FeedbackAction : public QAction
{
    Q_OBJECT

public:
    enum State : int { Idle = 0, Busy = 1, Succeeded = 2, Failed = 3 };
    Q_ENUM(State)

    explicit FeedbackAction(QObject *parent = nullptr) : QAction(parent) { }

    int state() const { return m_state; }
    // Does nothing when the state is unchanged; otherwise stores it, sets the enabling and then
    // emits stateChanged.
    void setState(int state);

signals:
    void stateChanged(int state);

private:
    int m_state = Idle;
};
