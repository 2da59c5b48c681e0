#pragma once
// An action with a state: while the state is Busy the action is disabled, in any other state it
// is enabled. Main thread only.

#include <QAction>

class FeedbackAction : public QAction
{
    Q_OBJECT

public:
    static constexpr int Idle = 0;
    static constexpr int Busy = 1;

    explicit FeedbackAction(QObject *parent = nullptr) : QAction(parent) { }

    int state() const { return m_state; }
    // Does nothing when the state is unchanged; otherwise stores it, sets the enabling and emits
    // stateChanged.
    void setState(int state);

signals:
    void stateChanged(int state);

private:
    int m_state = Idle;
};
