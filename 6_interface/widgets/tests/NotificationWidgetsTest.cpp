// The notification row, the ticker widget and the tool bar over the application's notification
// store: what a row shows of a record, hiding for good, the flash and the solid highlight of the
// ticker's background in grabs, the hover pause on a manual clock, one step per wheel event, and
// the strip's height. Notifications are posted shown at once and held, so no rotation runs on
// real time here; the ticker's own timing is its own tests'.
#include "widgets/notifications/NotificationToolBar.h"
#include "widgets/notifications/NotificationWidget.h"

#include "appengine/notifications/NotificationController.h"
#include "appengine/notifications/NotificationTicker.h"
#include "testing/Grabs.h"
#include "vortan_widgets/ElidedLabel.h"
#include "vortan_widgets/ToolWidget.h"
#include "widgets/style/ZentavoStyle.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QApplication>
#include <QHoverEvent>
#include <QLabel>
#include <QPixmap>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace notification_widgets_test {

// The ticker tests compare grabbed pixels with these exact values: Red is expected for errors,
// Blue for warnings and for information.
const QColor Blue(0x20, 0x40, 0x80);
const QColor Red(0xe1, 0x1d, 0x25);

// Shown at once and kept until something changes, so nothing moves on real time.
constexpr uint AtOnce = Notification::TickerImmediate | Notification::TickerHold;

// The notification store is reached through static calls, so it outlives each test. The fixture
// therefore empties it on both sides of a test, and whatever a test posts must not be expected by
// the next one.
class NotificationWidgets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clearing comes before the icon is set, so a test starts with no records and with exactly
        // one level, Warning, given an icon here.
        NotificationController::clearAll();
        QPixmap warning(64, 64);
        warning.fill(Qt::yellow);
        NotificationController::setIcon(Notification::Warning, QIcon(warning));
    }
    void TearDown() override
    {
        NotificationController::clearAll();
        NotificationController::setIcon(Notification::Warning, QIcon());
    }

    // Both texts are callables that capture the string by value, so the record does not depend on
    // the caller's argument living on. The tool tip is derived from the text: "Input lost" gives
    // "Input lost (more)". With the default flags of 0 the notification does not ask to be shown
    // at once.
    static NotificationId post(const QString &text, int level = Notification::Information, uint flags = 0,
                               QAction *action = nullptr)
    {
        Notification notification;
        notification.text = [text] { return text; };
        notification.toolTip = [text] { return text + QStringLiteral(" (more)"); };
        notification.level = level;
        notification.flags = flags;
        notification.action = action;
        return NotificationController::post(notification);
    }

    // Only the vertical angle delta is filled in; the pixel delta stays empty. sendEvent delivers
    // synchronously, so the ticker has already stepped when this returns and can be checked on the
    // next line.
    static void wheel(QWidget *widget, int delta)
    {
        const QPointF at(5, 5);
        QWheelEvent event(at, widget->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
    }

    // Sends the hover event straight to the widget, so the result does not depend on where the
    // real pointer is. Enter and leave use the same positions; just the type differs.
    static void hover(QWidget *widget, QEvent::Type type)
    {
        QHoverEvent event(type, QPointF(5, 5), QPointF(-1, -1));
        QApplication::sendEvent(widget, &event);
    }

    // A pixel of the ticker's margin, where only its background is painted.
    static QColor background(NotificationTickerWidget *ticker) { return Grabs::image(ticker->grab()).pixelColor(1, 1); }
};

TEST_F(NotificationWidgets, TheRowShowsTheRecordItIsGiven)
{
    NotificationWidget row;
    row.resize(500, 40);
    row.show();
    // Before an id is set the row must look empty: no icon, no hide button, no text.
    EXPECT_TRUE(row.iconLabel()->isHidden());
    EXPECT_TRUE(row.hideButton()->isHidden());
    EXPECT_TRUE(row.textLabel()->text().isEmpty());
    EXPECT_EQ(row.hideButton()->toolTip(), QStringLiteral("Don't show this notification again"));
    EXPECT_TRUE(row.hideButton()->autoRaise());
    // A hidden button keeps its place in the layout, so the text does not change width when the
    // row goes from a notification that can be hidden to one that cannot.
    EXPECT_TRUE(row.hideButton()->sizePolicy().retainSizeWhenHidden());
    EXPECT_FALSE(row.hideButton()->icon().isNull());

    QAction action(QStringLiteral("Open"));
    const NotificationId warning = post(QStringLiteral("Input lost"), Notification::Warning, 0, &action);
    // Level 7 is simply a level for which the fixture set no icon.
    const NotificationId fixed = post(QStringLiteral("Unclean shutdown"), 7, Notification::NoDismiss);
    row.setNotificationId(warning);
    EXPECT_EQ(row.textLabel()->text(), QStringLiteral("Input lost"));
    EXPECT_EQ(row.toolTip(), QStringLiteral("Input lost (more)"));
    EXPECT_TRUE(row.iconLabel()->isVisible()) << "the default icon of warnings";
    // The icon set by the fixture is 64 pixels wide, so this also checks that the row scales it
    // down. With a scale of 2 the expected pixmap is 44 by 44.
    EXPECT_EQ(row.iconLabel()->pixmap(Qt::ReturnByValue).size(), QSize(22, 22) * int(dpiScaled(1)));
    EXPECT_TRUE(row.hideButton()->isVisible());
    EXPECT_EQ(row.actionWidget()->shownAction(), &action);

    // No icon for a level without one; no hide button for a notification that must stay.
    row.setNotificationId(fixed);
    EXPECT_TRUE(row.iconLabel()->isHidden());
    EXPECT_TRUE(row.hideButton()->isHidden());
    EXPECT_EQ(row.actionWidget()->shownAction(), nullptr);

    // An unknown id empties the row.
    row.setNotificationId(NotificationController::createId());
    EXPECT_TRUE(row.textLabel()->text().isEmpty());
    EXPECT_TRUE(row.toolTip().isEmpty());
    EXPECT_TRUE(row.hideButton()->isHidden());

    // A removed record stays readable until the row is given another id.
    row.setNotificationId(warning);
    NotificationController::remove(warning);
    EXPECT_EQ(row.textLabel()->text(), QStringLiteral("Input lost"));
    // The row still holds the record itself after the store has dropped it, which is why the text
    // above can still be read. Setting a null id is what lets go of it.
    ASSERT_TRUE(row.shownNotification());
    row.setNotificationId(NotificationId());
    EXPECT_FALSE(row.shownNotification());
    EXPECT_TRUE(row.textLabel()->text().isEmpty());
}

TEST_F(NotificationWidgets, HidingForGoodMakesTickersDropTheNotification)
{
    NotificationToolBar bar;
    bar.resize(500, 40);
    bar.show();
    NotificationTickerWidget *ticker = bar.tickerWidget();
    // Both notifications ask to be shown at once, so the later one takes the place of the earlier,
    // which stays in the rotation behind it.
    const NotificationId first = post(QStringLiteral("Panel offline"), Notification::Warning, AtOnce);
    const NotificationId second = post(QStringLiteral("Project about to load"), Notification::Information, AtOnce);
    EXPECT_EQ(ticker->notificationId(), second);
    QTest::mouseClick(ticker->hideButton(), Qt::LeftButton);
    EXPECT_TRUE(NotificationController::isHidden(second));
    EXPECT_EQ(ticker->notificationId(), first);
    // Stepping round never brings the hidden one back.
    for (int step = 0; step < 3; ++step) {
        // With one notification left to show, a step to the next wraps round to the same one.
        wheel(ticker, -120);
        EXPECT_EQ(ticker->notificationId(), first) << step;
    }
    QTest::mouseClick(ticker->hideButton(), Qt::LeftButton);
    // Hiding the last one leaves a null id and an empty text instead of the old content.
    EXPECT_TRUE(ticker->notificationId().isNull());
    EXPECT_TRUE(ticker->textLabel()->text().isEmpty());
}

TEST_F(NotificationWidgets, EachWheelEventStepsOneNotification)
{
    NotificationToolBar bar;
    bar.show();
    NotificationTickerWidget *ticker = bar.tickerWidget();
    EXPECT_EQ(ticker->statusTip(), QStringLiteral("Use the mouse wheel to scroll through notifications"));
    EXPECT_EQ(bar.ticker()->firstDelayMs(), 2000);
    EXPECT_EQ(bar.ticker()->displayIntervalMs(), 5000);
    // Just A asks to be shown at once. B and C join the rotation behind it, which gives the known
    // order A, B, C with A on show when the steps begin.
    const NotificationId a = post(QStringLiteral("A"), Notification::Information, AtOnce);
    const NotificationId b = post(QStringLiteral("B"), Notification::Information, Notification::TickerHold);
    const NotificationId c = post(QStringLiteral("C"), Notification::Information, Notification::TickerHold);
    EXPECT_EQ(ticker->notificationId(), a);
    struct Step
    {
        int delta;
        NotificationId shown;
    };
    // Towards the user (and 0) is the next, away the previous, whatever the size.
    const Step steps[] = {{-120, b}, {-720, c}, {0, a}, {120, c}, {960, b}, {1, a}};
    // The steps build on each other, so their order matters. From A, -120 goes to B, -720 to C
    // although it is six notches, and 0 wraps to A; then 120 wraps back to C, 960 goes to B and 1
    // to A.
    for (const Step &step : steps) {
        wheel(ticker, step.delta);
        EXPECT_EQ(ticker->notificationId(), step.shown) << step.delta;
        EXPECT_EQ(ticker->textLabel()->text(), NotificationController::notification(step.shown)->text());
    }
}

TEST_F(NotificationWidgets, TheTickerFlashesInTheColourOfTheNewNotification)
{
    NotificationToolBar bar;
    bar.resize(500, 40);
    bar.show();
    NotificationTickerWidget *ticker = bar.tickerWidget();
    // Taken before anything is posted, this is the reference for the unlit background in the rest
    // of the test.
    const QColor plain = background(ticker);
    QVariantAnimation *flash = ticker->highlightAnimation();
    EXPECT_EQ(flash->duration(), 400);

    post(QStringLiteral("Processor too hot"), Notification::Error, AtOnce);
    ASSERT_EQ(flash->state(), QAbstractAnimation::Running);
    // Setting the time by hand puts the flash at its full colour, so the check does not depend on
    // how much real time has passed since the post.
    flash->setCurrentTime(0);
    EXPECT_EQ(background(ticker), Red);
    post(QStringLiteral("Input lost"), Notification::Warning, AtOnce);
    flash->setCurrentTime(0);
    EXPECT_EQ(background(ticker), Blue);
    // Half-way through, half the colour over the plain background.
    flash->setCurrentTime(200);
    const QColor half = background(ticker);
    // At 200 of 400 ms each channel is expected midway. Blue has a red part of 32, so over a plain
    // red part of 240 the result is 136; the tolerance of 2 takes up rounding in the blend.
    EXPECT_NEAR(half.red(), (Blue.red() + plain.red()) / 2, 2);
    EXPECT_NEAR(half.green(), (Blue.green() + plain.green()) / 2, 2);
    EXPECT_NEAR(half.blue(), (Blue.blue() + plain.blue()) / 2, 2);
    flash->stop();
    EXPECT_EQ(background(ticker), plain);
    const QImage grab = Grabs::image(ticker->grab());
    EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(1, 1), plain, QStringLiteral("ticker-after-flash")));

    // A highlighted notification keeps the background lit, red for errors.
    post(QStringLiteral("Fan failed"), Notification::Error, AtOnce | NotificationWidget::TickerHighlight);
    // Stopping the flash first leaves only the steady highlight in the grab. Without this a
    // running flash of the same colour could hide a missing highlight.
    flash->stop();
    EXPECT_EQ(background(ticker), Red);
    post(QStringLiteral("Firmware update"), Notification::Information, AtOnce | NotificationWidget::TickerHighlight);
    flash->stop();
    EXPECT_EQ(background(ticker), Blue);
}

TEST_F(NotificationWidgets, RestingOnTheTickerForASecondPausesItUntilThePointerLeaves)
{
    // Declared before the bar, which is given a reference to it, so that the clock is destroyed
    // after the bar.
    ManualWaitClock clock;
    NotificationToolBar bar(nullptr, clock);
    bar.show();
    NotificationTickerWidget *ticker = bar.tickerWidget();
    NotificationTicker *rotation = bar.ticker();
    // Moving the clock alone is not enough: whatever the elapsed time has posted to the event
    // queue must also be delivered before the state is checked. No event loop has to run for this.
    const auto advance = [&clock](uint64_t ms) {
        clock.advanceMs(ms);
        QCoreApplication::sendPostedEvents();
    };

    hover(ticker, QEvent::HoverEnter);
    EXPECT_TRUE(ticker->isHoverPending());
    advance(900);
    EXPECT_FALSE(rotation->isPaused());
    hover(ticker, QEvent::HoverLeave);
    EXPECT_FALSE(ticker->isHoverPending());
    // This takes the clock to 1900 ms, past the 1000 ms at which the first hover would have paused
    // the rotation, so a wait that survived the leave would show up here.
    advance(1000);
    EXPECT_FALSE(rotation->isPaused());

    hover(ticker, QEvent::HoverEnter);
    // 999 ms and then 1 ms pin the limit to exactly one second, counted afresh from the second
    // enter.
    advance(999);
    EXPECT_FALSE(rotation->isPaused());
    advance(1);
    EXPECT_TRUE(rotation->isPaused());
    EXPECT_TRUE(ticker->isPausedByHover());
    EXPECT_FALSE(ticker->isHoverPending());
    hover(ticker, QEvent::HoverLeave);
    EXPECT_FALSE(rotation->isPaused());
    EXPECT_FALSE(ticker->isPausedByHover());

    // A pause that the widget did not make is not lifted by leaving.
    rotation->setPaused(true);
    // The pointer leaves at once, so the widget makes no pause of its own and must keep its hands
    // off the one already set.
    hover(ticker, QEvent::HoverEnter);
    hover(ticker, QEvent::HoverLeave);
    EXPECT_TRUE(rotation->isPaused());
}

TEST_F(NotificationWidgets, TheStripIsAtLeastTwentyEightPixelsHighAtStandardDensity)
{
    NotificationToolBar bar;
    bar.show();
    const int scale = int(dpiScaled(1));
    // The height agrees with the parts checked elsewhere: an icon of 22 pixels and margins of 3
    // above and below make 28. A change to one of these needs the others looked at.
    EXPECT_EQ(bar.tickerWidget()->minimumHeight(), 28 * scale);
    EXPECT_GE(bar.height(), 28 * scale);
    EXPECT_EQ(bar.tickerWidget()->contentsMargins(), QMargins(5, 3, 5, 3) * scale);
    EXPECT_EQ(bar.tickerWidget()->ticker(), bar.ticker());
    // The widget is the parent of the ticker, so Qt deletes the ticker together with it.
    EXPECT_EQ(bar.ticker()->parent(), bar.tickerWidget());
}

} // namespace notification_widgets_test
