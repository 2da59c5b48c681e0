/*
 * Runs the prompt page's blocking wait on a clock that moves only when a test moves it, so
 * countdowns of seconds or an hour finish at once. A test sets the text, then calls execWith,
 * which queues a callback and blocks in exec. The callback runs inside that wait, advances the
 * clock, clicks the button or hides the page, and notes what it sees. Checks after exec returns
 * confirm that the wait and its timer are gone. The last two tests need no wait and look at the
 * button text and picture placement.
 */
#include "widgets/pages/ZentavoPromptDialog.h"

#include "os/threads/WaitClock.h"
#include "testing/Grabs.h"
#include "testing/LogCapture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

#include <gtest/gtest.h>

// A prompt page on a manual clock; `during` runs once the wait has begun.
class PromptDialogTest : public ::testing::Test
{
protected:
    PromptDialogTest() : dialog(nullptr, clock)
    {
        dialog.resize(400, 300);
        dialog.show();
    }

    QLabel *label() const { return dialog.findChild<QLabel *>(QStringLiteral("promptLabel")); }
    QPushButton *button() const { return dialog.findChild<QPushButton *>(QStringLiteral("promptButton")); }

    int execWith(int seconds, const std::function<void()> &during)
    {
        // The callback must be queued before exec, which blocks; the zero timer fires only once an
        // event loop runs. The callback has to end the wait itself, because the manual clock never
        // moves alone and exec would otherwise not return.
        QTimer::singleShot(0, &dialog, during);
        return dialog.exec(seconds);
    }

    // Moves the clock on and delivers the timer's check at once.
    void advance(uint64_t ms)
    {
        clock.advanceMs(ms);
        QCoreApplication::sendPostedEvents();
    }

    // Declared before the dialog because the dialog is built with it; members are destroyed in
    // reverse order, so the clock also outlives the dialog.
    ManualWaitClock clock;
    ZentavoPromptDialog dialog;
};

TEST_F(PromptDialogTest, CountdownShowsTheSecondsLeftAndEndsAfterThem)
{
    dialog.setText(QStringLiteral("Loading in %1 s"));
    EXPECT_EQ(label()->text(), QStringLiteral("Loading in 0 s"));
    QStringList shown;
    bool stillWaitingAfterTwo = false;
    const int result = execWith(3, [&] {
        shown << label()->text();
        advance(1000);
        shown << label()->text();
        advance(1000);
        shown << label()->text();
        stillWaitingAfterTwo = dialog.isWaiting();
        advance(1000);
        shown << label()->text();
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(stillWaitingAfterTwo);
    // The last entry repeats 1 because the third second ends the wait without rewriting the label
    // to 0.
    EXPECT_EQ(shown,
              QStringList({QStringLiteral("Loading in 3 s"), QStringLiteral("Loading in 2 s"),
                           QStringLiteral("Loading in 1 s"), QStringLiteral("Loading in 1 s")}));
    EXPECT_FALSE(dialog.isWaiting());
    EXPECT_FALSE(dialog.isTimerActive());
}

TEST_F(PromptDialogTest, TextWithoutPlaceholderWaitsTheWholeTimeOutUnchanged)
{
    dialog.setText(QStringLiteral("Panels updated"));
    bool waitingBeforeTheEnd = false;
    const int result = execWith(5, [&] {
        // One millisecond short of 5 * 1000, so the next advance of 1 lands exactly on the end.
        advance(4999);
        waitingBeforeTheEnd = dialog.isWaiting();
        EXPECT_EQ(label()->text(), QStringLiteral("Panels updated"));
        advance(1);
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(waitingBeforeTheEnd);
    EXPECT_EQ(label()->text(), QStringLiteral("Panels updated"));
    EXPECT_FALSE(dialog.isTimerActive());
}

TEST_F(PromptDialogTest, ZeroSecondsEndsOnlyByTheButton)
{
    dialog.setText(QStringLiteral("Insert the drive"));
    // Starts as true so that the check for false passes only if the callback really ran and read
    // the timer.
    bool timerRan = true;
    bool waitingAfterAnHour = false;
    const int result = execWith(0, [&] {
        timerRan = dialog.isTimerActive();
        advance(3600 * 1000);
        waitingAfterAnHour = dialog.isWaiting();
        QTest::mouseClick(button(), Qt::LeftButton);
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(timerRan);
    EXPECT_TRUE(waitingAfterAnHour);
}

TEST_F(PromptDialogTest, ButtonEndsACountdownAndStopsItsTimer)
{
    dialog.setText(QStringLiteral("Restart in %1"));
    const int result = execWith(10, [&] {
        advance(1000);
        QTest::mouseClick(button(), Qt::LeftButton);
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(dialog.isTimerActive());
    EXPECT_EQ(label()->text(), QStringLiteral("Restart in 9"));
    // A timer still running would now have counted 6 of the 10 seconds and shown 4.
    advance(5000);
    EXPECT_EQ(label()->text(), QStringLiteral("Restart in 9"));
}

TEST_F(PromptDialogTest, HidingEndsTheWaitAndNoTimerOutlivesIt)
{
    dialog.setText(QStringLiteral("Restart in %1"));
    const int result = execWith(10, [&] { dialog.hide(); });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(dialog.isWaiting());
    EXPECT_FALSE(dialog.isTimerActive());
    // Twice the whole countdown; the label keeps 10 because the page was hidden before any second
    // had passed.
    advance(20000);
    EXPECT_EQ(label()->text(), QStringLiteral("Restart in 10"));
}

// One page has one loop and one timer: a prompt asked for while another waits is refused, and
// the first wait keeps its countdown and its end.
TEST_F(PromptDialogTest, SecondExecWhileWaitingReturnsAtOnceAndLeavesTheFirstIntact)
{
    testing_support::LogCapture log;
    dialog.setText(QStringLiteral("Loading in %1 s"));
    // Differs from the 0 that exec returns, so the later check proves that the nested call came
    // back.
    int nested = -1;
    bool waitingAfterNested = false;
    bool endedAfterThree = false;
    const int result = execWith(3, [&] {
        advance(1000);
        nested = dialog.exec(20);
        waitingAfterNested = dialog.isWaiting() && dialog.isTimerActive();
        EXPECT_EQ(label()->text(), QStringLiteral("Loading in 2 s"));
        advance(1000);
        advance(1000);
        // Read inside the callback, right after the third second: the end belongs to the first
        // wait's 3 seconds, not to the refused 20.
        endedAfterThree = !dialog.isTimerActive();
    });
    // A refused prompt returns the same 0 as one that ended normally, so the result alone does not
    // tell them apart.
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(waitingAfterNested);
    EXPECT_TRUE(endedAfterThree);
    EXPECT_NE(log.text().find("another prompt is waiting"), std::string::npos) << log.text();
    EXPECT_EQ(log.lines().size(), 1u) << log.text();
    // The page serves the next prompt.
    EXPECT_EQ(execWith(0, [&] { QTest::mouseClick(button(), Qt::LeftButton); }), 0);
}

TEST_F(PromptDialogTest, ButtonTextAbsentIsOkAndPresentIsShown)
{
    EXPECT_EQ(button()->text(), QStringLiteral("OK"));
    dialog.setButtonText(QStringLiteral("Cancel"));
    EXPECT_EQ(button()->text(), QStringLiteral("Cancel"));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&dialog, &change);
    EXPECT_EQ(button()->text(), QStringLiteral("Cancel"));
    dialog.setButtonText(std::nullopt);
    EXPECT_EQ(button()->text(), QStringLiteral("OK"));
    // Puts a wrong text on the button behind the dialog's back. Without it the label would already
    // read OK, and the language change could pass without rewriting anything.
    button()->setText(QStringLiteral("stale"));
    QCoreApplication::sendEvent(&dialog, &change);
    EXPECT_EQ(button()->text(), QStringLiteral("OK"));
}

TEST_F(PromptDialogTest, PictureLargerThanThePageIsCentredWithANegativeOffset)
{
    // An odd size makes the rounding visible: at the fixture's width of 400 the difference to 700
    // is an even -300.
    dialog.resize(301, 301);
    QImage picture(700, 600, QImage::Format_RGB32);
    // Red holds the column and green the row, both modulo 256, so one grabbed pixel tells how far
    // the picture is shifted.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, 128));
    dialog.setPixmap(QPixmap::fromImage(picture));
    const QImage grab = Grabs::image(dialog.grab());
    // Each half truncates: (301 - 700) / 2 is -199, not -200.
    const int x = (grab.width() - 700) / 2;
    const int y = (grab.height() - 600) / 2;
    // The colour formula below relies on a negative offset; a positive one would give a negative
    // remainder at row 0.
    ASSERT_LT(y, 0);
    if (grab.width() == 301) {
        EXPECT_EQ(x, -199);
    }
    // On a 301 by 301 grab the offsets are -199 and -149, so the left corner shows picture pixel
    // (199, 149) and the right one (499, 149), whose red is 499 - 256 = 243.
    for (const QPoint &point : {QPoint(0, 0), QPoint(grab.width() - 1, 0)})
        EXPECT_TRUE(Grabs::pixelIs(grab, point, QColor((point.x() - x) % 256, (point.y() - y) % 256, 128),
                                   QStringLiteral("prompt_large_picture")));
}
