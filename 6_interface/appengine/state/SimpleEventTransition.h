#pragma once
// A transition taken on any event of one type, whatever it carries: the interface state machine's
// events are plain QEvents told apart by their registered type. Created without a source state,
// given its target, then added to its source. Main thread.

#include <QAbstractTransition>

class SimpleEventTransition : public QAbstractTransition
{
    Q_OBJECT

public:
    explicit SimpleEventTransition(int eventType);

    int eventType() const { return m_eventType; }

protected:
    bool eventTest(QEvent *event) override;
    void onTransition(QEvent *event) override;

private:
    int m_eventType;
};
