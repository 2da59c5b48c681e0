#pragma once
// A state of the interface state machine: a QState that logs "Entered state <name>" and "Exited
// state <name>" at debug priority while its machine runs, the name being its object name.
// Observer states that other components attach are plain QStates and do not log. Main thread.

#include <QState>

class ZentavoState : public QState
{
    Q_OBJECT

public:
    explicit ZentavoState(QState *parent = nullptr);
    ZentavoState(QState::ChildMode childMode, QState *parent = nullptr);

protected:
    void onEntry(QEvent *event) override;
    void onExit(QEvent *event) override;

private:
    void log(const char *format) const;
};
