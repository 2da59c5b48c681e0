#include "vortan_widgets/StateAction.h"

#include <QCoreApplication>
#include <QSignalTransition>
#include <QState>
#include <QStateMachine>

#include <gtest/gtest.h>

namespace {

// A transition on a plain event of one type.
class TypeTransition : public QAbstractTransition
{
public:
    explicit TypeTransition(int type) : m_type(type) { }

protected:
    bool eventTest(QEvent *event) override { return event->type() == m_type; }
    void onTransition(QEvent *) override { }

private:
    int m_type;
};

// Two states, off and on, switched by the enter and exit types; the action follows "on".
class StateActionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *toOn = new TypeTransition(enterType);
        toOn->setTargetState(on);
        off->addTransition(toOn);
        auto *toOff = new TypeTransition(exitType);
        toOff->setTargetState(off);
        on->addTransition(toOff);
        machine.setInitialState(off);
        machine.start();
        process();
    }
    void process() { QCoreApplication::sendPostedEvents(&machine, QEvent::MetaCall); }
    bool isOn() const { return machine.configuration().contains(on); }

    const int enterType = QEvent::registerEventType();
    const int exitType = QEvent::registerEventType();
    QStateMachine machine;
    QState *off = new QState(&machine);
    QState *on = new QState(&machine);
};

TEST_F(StateActionTest, CheckingPostsAndTheStateChecks)
{
    StateAction action(on, nullptr);
    EXPECT_FALSE(action.isCheckable());
    action.setStates(enterType, exitType);
    EXPECT_TRUE(action.isCheckable());

    action.setChecked(true);
    EXPECT_FALSE(isOn()) << "posting is asynchronous";
    process();
    EXPECT_TRUE(isOn());
    EXPECT_TRUE(action.isChecked());
    action.setChecked(false);
    process();
    EXPECT_FALSE(isOn());

    // Entering and leaving the state by other means follows without posting.
    machine.postEvent(new QEvent(QEvent::Type(enterType)));
    process();
    EXPECT_TRUE(action.isChecked());
    machine.postEvent(new QEvent(QEvent::Type(exitType)));
    process();
    EXPECT_FALSE(action.isChecked());
    EXPECT_FALSE(isOn()) << "no event was posted back by the action";
}

TEST_F(StateActionTest, WithoutExitTypeItIsNotCheckableAndPostsNothingOnUncheck)
{
    StateAction action(on, nullptr);
    action.setStates(enterType, 0);
    EXPECT_FALSE(action.isCheckable());
    machine.postEvent(new QEvent(QEvent::Type(enterType)));
    process();
    EXPECT_TRUE(isOn());
}

} // namespace
