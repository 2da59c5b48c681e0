#pragma once
// An action bound to a state of a state machine: entering the state checks it and leaving the
// state unchecks it, without posting anything; checking it by hand posts an event of the enter
// type to the state's machine, unchecking it one of the exit type (none when that type is 0).
// The events are plain QEvents that the machine's transitions test by type.
//
// The state must outlive the action or be destroyed with it. Main thread only.

#include <QAction>

class QAbstractState;

class StateAction : public QAction
{
    Q_OBJECT

public:
    StateAction(QAbstractState *state, QObject *parent);

    // The action is checkable exactly when exitType is not 0.
    void setStates(int enterType, int exitType);

    int enterType() const { return m_enterType; }
    int exitType() const { return m_exitType; }

private:
    void onToggled(bool checked);
    // Follows the state without posting.
    void follow(bool checked);

    QAbstractState *m_state;
    int m_enterType = 0;
    int m_exitType = 0;
    bool m_postingAllowed = true;
};
