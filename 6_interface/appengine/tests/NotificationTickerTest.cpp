/*
 * Tests how NotificationTicker turns the controller's signals into a rotation with one current
 * notification. Tests post notifications named by letters and compare two strings: shown, the log
 * of each currentChanged signal, and queue, the waiting order. The current one stands last in the
 * queue and the next one first; a step moves one end to the other. Timed steps need the event
 * loop, which waitForShown runs, while immediate posts, removals and manual steps take effect
 * within the call.
 */
#include "appengine/notifications/NotificationTicker.h"

#include "NotificationsTesting.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using appengine_testing::letterId;
using appengine_testing::letterOf;
using appengine_testing::notificationWith;
using Controller = NotificationController;

// Short intervals, so a rotation is seen in milliseconds; the order of `currentChanged` is what is
// checked, never the time.
constexpr qint64 FirstDelayMs = 20;
// Longer than the 5 ms steps in which waitForShown looks, so it normally returns before the
// rotation has moved past the awaited entry.
constexpr qint64 DisplayIntervalMs = 60;

class NotificationTickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The store is shared by the process; leftovers from another test would join this
        // rotation.
        Controller::clearAll();
        ticker.setFirstDelayMs(FirstDelayMs);
        ticker.setDisplayIntervalMs(DisplayIntervalMs);
        QObject::connect(&ticker, &NotificationTicker::currentChanged,
                         [this](const NotificationId &id) { shown << letterOf(id); });
    }
    void TearDown() override { Controller::clearAll(); }

    static void post(char letter, uint flags = 0) { Controller::post(notificationWith(flags), letterId(letter)); }

    // Waits until `shown` holds count entries (or a generous time-out) and gives them all.
    QString waitForShown(int count)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (shown.size() < count && elapsed.elapsed() < 5000)
            QTest::qWait(5);
        return shown.join(' ');
    }

    QString queue() const
    {
        QStringList letters;
        for (const NotificationId &id : ticker.queue())
            letters << letterOf(id);
        return letters.join(' ');
    }

    NotificationTicker ticker;
    QStringList shown;
};

// Stands outside the fixture, because that one replaces the intervals tested here.
TEST(NotificationTickerDefaults, IntervalsAndIdleStart)
{
    NotificationTicker ticker;
    EXPECT_EQ(ticker.firstDelayMs(), 2000);
    EXPECT_EQ(ticker.displayIntervalMs(), 5000);
    EXPECT_TRUE(ticker.current().isNull());
    EXPECT_TRUE(ticker.queue().isEmpty());
    EXPECT_FALSE(ticker.isPaused());
    EXPECT_FALSE(ticker.isTimerRunning());
}

TEST_F(NotificationTickerTest, FirstNotificationComesUpAfterTheDelayAndStays)
{
    post('A');
    // The post alone shows nothing; it just starts the first delay.
    EXPECT_TRUE(ticker.current().isNull());
    EXPECT_TRUE(ticker.isTimerRunning());
    EXPECT_EQ(waitForShown(1).toStdString(), "A");
    // Alone in the rotation: the display timer runs, but advancing keeps A.
    QTest::qWait(int(DisplayIntervalMs * 3));
    EXPECT_EQ(shown.join(' ').toStdString(), "A");
    EXPECT_EQ(queue().toStdString(), "A");
}

TEST_F(NotificationTickerTest, HeldNotificationRunsNoTimer)
{
    post('A', Notification::TickerHold);
    EXPECT_EQ(waitForShown(1).toStdString(), "A");
    // A held notification stays up until something else moves the ticker, so B has to wait however
    // long the test does.
    EXPECT_FALSE(ticker.isTimerRunning());
    post('B');
    QTest::qWait(int(DisplayIntervalMs * 2));
    EXPECT_EQ(shown.join(' ').toStdString(), "A");
    // Clearing the hold by an update starts the rotation.
    post('A');
    EXPECT_TRUE(ticker.isTimerRunning());
    // The second "A" comes from the update of the current notification, the "B" from the timer
    // that the update started.
    EXPECT_EQ(waitForShown(3).toStdString(), "A A B");
}

TEST_F(NotificationTickerTest, RotationShowsWaitingNotificationsInTurn)
{
    post('A');
    EXPECT_EQ(waitForShown(1).toStdString(), "A");
    post('B');
    post('C');
    // New ones are put in before the current A, which stays last: both B and C have their turn
    // before A returns.
    EXPECT_EQ(queue().toStdString(), "B C A");
    EXPECT_EQ(waitForShown(5).toStdString(), "A B C A B");
}

TEST_F(NotificationTickerTest, IgnoredAndRepeatedAdditions)
{
    post('A', Notification::TickerIgnore);
    post('B');
    // Hiding and showing again signals removed and then added, and B must stand in the queue once,
    // not twice. The ignored A is not in it at all.
    Controller::setHidden(letterId('B'), true);
    Controller::setHidden(letterId('B'), false);
    EXPECT_EQ(queue().toStdString(), "B");
    EXPECT_EQ(waitForShown(1).toStdString(), "B");
}

TEST_F(NotificationTickerTest, ImmediateNotificationInterruptsTheRotation)
{
    post('A');
    post('B');
    // Nothing is current yet during the first delay, so the queue is simply the order of posting.
    EXPECT_EQ(queue().toStdString(), "A B");
    post('C', Notification::TickerImmediate);
    EXPECT_EQ(shown.join(' ').toStdString(), "C");
    // C is shown at once and goes to the end as the current one. A and B keep their order and
    // follow when its time is up.
    EXPECT_EQ(queue().toStdString(), "A B C");
    EXPECT_EQ(waitForShown(3).toStdString(), "C A B");
}

TEST_F(NotificationTickerTest, ChangesOfTheCurrentOneAreReported)
{
    post('A', Notification::TickerImmediate | Notification::TickerHold);
    post('B');
    // A change to a waiting notification is not reported, while the change to the current A below
    // is. That gives "A A" with no B.
    post('B');
    post('A', Notification::TickerHold);
    EXPECT_EQ(shown.join(' ').toStdString(), "A A");
    EXPECT_FALSE(ticker.isTimerRunning());
}

TEST_F(NotificationTickerTest, RemovalMovesOnAndEmptiesTheTicker)
{
    // Everything is held, so no timer runs and each move below comes from a removal or from
    // hiding.
    post('A', Notification::TickerImmediate | Notification::TickerHold);
    post('B', Notification::TickerHold);
    post('C', Notification::TickerHold);
    EXPECT_EQ(queue().toStdString(), "B C A");
    Controller::remove(letterId('A'));
    // The front of the queue takes the place of the removed current one, and B moves to the end:
    // "B C" becomes "C B".
    EXPECT_EQ(letterOf(ticker.current()).toStdString(), "B");
    EXPECT_EQ(queue().toStdString(), "C B");
    // Hiding in the controller takes it out of the rotation as well.
    Controller::setHidden(letterId('B'), true);
    EXPECT_EQ(letterOf(ticker.current()).toStdString(), "C");
    Controller::remove(letterId('C'));
    EXPECT_TRUE(ticker.current().isNull());
    // Emptying the ticker is reported too, as a change to the null id.
    EXPECT_EQ(shown.join(' ').toStdString(), "A B C null");
    EXPECT_FALSE(ticker.isTimerRunning());
}

TEST_F(NotificationTickerTest, SteppingForwardAndBack)
{
    post('A', Notification::TickerHold);
    EXPECT_EQ(waitForShown(1).toStdString(), "A");
    post('B', Notification::TickerHold);
    post('C', Notification::TickerHold);
    EXPECT_EQ(queue().toStdString(), "B C A");
    // Stepping back moves the last entry to the front: "B C A" becomes "A B C", and C, now last,
    // is current. Stepping forward does the reverse.
    ticker.advance(-1);
    EXPECT_EQ(letterOf(ticker.current()).toStdString(), "C");
    EXPECT_EQ(queue().toStdString(), "A B C");
    ticker.advance(1);
    EXPECT_EQ(letterOf(ticker.current()).toStdString(), "A");
    EXPECT_EQ(queue().toStdString(), "B C A");
    // A step of 0 goes back like -1, from A to C.
    ticker.advance(0);
    EXPECT_EQ(letterOf(ticker.current()).toStdString(), "C");
    EXPECT_EQ(shown.join(' ').toStdString(), "A C A C");
}

TEST_F(NotificationTickerTest, PausingHoldsTheRotation)
{
    post('A');
    EXPECT_EQ(waitForShown(1).toStdString(), "A");
    post('B');
    ticker.setPaused(true);
    EXPECT_FALSE(ticker.isTimerRunning());
    QTest::qWait(int(DisplayIntervalMs * 2));
    EXPECT_EQ(shown.join(' ').toStdString(), "A");
    // A step while paused moves but starts no timer.
    ticker.advance(1);
    EXPECT_FALSE(ticker.isTimerRunning());
    ticker.setPaused(false);
    // Resuming starts the display time for B, which the manual step brought up, so the timer goes
    // on to A.
    EXPECT_TRUE(ticker.isTimerRunning());
    EXPECT_EQ(waitForShown(3).toStdString(), "A B A");
}

TEST_F(NotificationTickerTest, PausedDuringTheFirstDelayStaysIdle)
{
    post('A');
    // Pausing ends the first delay, and resuming does not start it again while nothing is current,
    // so A waits in the queue.
    ticker.setPaused(true);
    ticker.setPaused(false);
    EXPECT_FALSE(ticker.isTimerRunning());
    QTest::qWait(int(FirstDelayMs * 4));
    EXPECT_TRUE(ticker.current().isNull());
    EXPECT_TRUE(shown.isEmpty());
    // The next signal brings it up.
    post('B', Notification::TickerImmediate);
    EXPECT_EQ(shown.join(' ').toStdString(), "B");
}

TEST_F(NotificationTickerTest, AcceptsFiltersControllerSignals)
{
    // This ticker has the default intervals, with a first delay of 2 seconds. The immediate flag
    // makes the outcome visible without waiting, and B would be first in the list if accepts let
    // it through.
    struct OnlyA : NotificationTicker
    {
        bool accepts(const NotificationId &id, NotificationController::SignalType) override
        {
            return id == letterId('A');
        }
    } filtered;
    QStringList filteredShown;
    QObject::connect(&filtered, &NotificationTicker::currentChanged,
                     [&](const NotificationId &id) { filteredShown << letterOf(id); });
    post('B', Notification::TickerImmediate);
    post('A', Notification::TickerImmediate);
    EXPECT_EQ(filteredShown.join(' ').toStdString(), "A");
}

} // namespace
