// The date and time page on a manual clock: the ticking, freezing and editing states, Commit and
// Discard, and the setting of the unit's clock through a scripted command runner, including the
// programs that fail or never end. No real time passes in any check: the clock's ticks are timer
// events sent with the page's own timer id.

#include "widgets/settings/DateTimeEditWidget.h"
#include "hardware/BoardServices.h"
#include "hardware/CommandRunner.h"
#include "hardware/UnitSeams.h"
#include "testing/Grabs.h"
#include "vortan_core/SoftwareWatchdog.h"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTest>
#include <QTimerEvent>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The middle of a month, so that one day up is plainly 15 May at the same time, with no month end
// in between.
const QDateTime StartTime(QDate(2026, 5, 14), QTime(10, 20, 30));

// Answers each program with the result the test set for its name; records the lines and waits.
class ScriptedClockRunner : public Hardware::CommandRunner
{
public:
    int execute(const QString &program, const QStringList &arguments) override
    {
        // Recorded like the waited runs, so a program started this way would also show up when the
        // lines are compared.
        lines << (QStringList{program} + arguments).join(' ');
        return NotStarted;
    }
    Hardware::CommandResult run(const QString &program, const QStringList &arguments, int timeoutMs) override
    {
        lines << (QStringList{program} + arguments).join(' ');
        waits.push_back(timeoutMs);
        // A program the test has not named ends with exit code 0, so a case only has to script the
        // one that fails.
        return results.value(program, exited(0));
    }
    static Hardware::CommandResult exited(int code)
    {
        Hardware::CommandResult result;
        result.started = result.finished = true;
        result.exitCode = code;
        return result;
    }
    // Still running when the wait was over: killed, not finished.
    static Hardware::CommandResult neverEnds()
    {
        Hardware::CommandResult result;
        result.started = true;
        return result;
    }
    QStringList lines;
    std::vector<int> waits;
    QMap<QString, Hardware::CommandResult> results;
};

// The page reads the time from now and reports each setting into setTimes. Its callbacks hold
// this, and page is declared last, so it is destroyed before the members they use.
class DateTimeEditWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the page is built, because the constructor already reads the clock for its
        // first value.
        now = StartTime;
        page = std::make_unique<DateTimeEditWidget>(
            nullptr, [this] { return now; },
            [this](const QDateTime &time) {
                setTimes.push_back(time);
                // Read at the time of the call, so a test can switch between refusal and success
                // from one commit to the next.
                return setSucceeds;
            });
        page->resize(500, 100);
    }
    // Moves the clock on by a second and then delivers the page's timer event by hand. The page
    // takes the new time from the clock, so both steps are needed, in this order.
    void tick()
    {
        now = now.addSecs(1);
        QTimerEvent event(page->clockTimer());
        QCoreApplication::sendEvent(page.get(), &event);
    }
    // The event is sent straight to the editor, so the freeze can be tested without an active
    // window.
    void focusEditor()
    {
        QFocusEvent event(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(page->editor(), &event);
    }
    // clockTimer is -1 while no timer runs.
    bool ticking() const { return page->clockTimer() != -1; }

    QDateTime now;
    bool setSucceeds = true;
    std::vector<QDateTime> setTimes;
    std::unique_ptr<DateTimeEditWidget> page;
};

TEST_F(DateTimeEditWidgetTest, FormAndRange)
{
    EXPECT_EQ(page->editor()->displayFormat(), QStringLiteral("d MMM yyyy hh:mm:ss"));
    EXPECT_EQ(page->commitButton()->text(), QStringLiteral("Commit"));
    EXPECT_FALSE(page->commitButton()->isEnabled());
    EXPECT_EQ(page->editor()->dateTime(), StartTime);
    // The constructor fills in the time but starts no timer; that waits for the page to be shown.
    EXPECT_EQ(page->shownTime(), StartTime);
    EXPECT_FALSE(ticking()) << "no clock before the page is shown";
    EXPECT_EQ(page->editor()->minimumDateTime(), DateTimeEditWidget::earliestTime());
    EXPECT_EQ(page->editor()->maximumDateTime(), DateTimeEditWidget::latestTime());
    EXPECT_EQ(DateTimeEditWidget::earliestTime().date().year(), 2000);
    EXPECT_EQ(DateTimeEditWidget::latestTime().date().year(), 2099);
}

TEST_F(DateTimeEditWidgetTest, ShownPageTicksWithoutAnEdit)
{
    // The clock moves on between building and showing, so the check after show proves that showing
    // reads it again: first 5 seconds past the start, then 6 after one tick.
    now = StartTime.addSecs(5);
    page->show();
    ASSERT_TRUE(ticking());
    EXPECT_EQ(page->editor()->dateTime(), now);
    // Pictures are compared as well as values, so a tick that changes the value without repainting
    // the editor is noticed. The picture is kept on failure.
    const QImage before = Grabs::image(page->editor()->grab());
    tick();
    EXPECT_EQ(page->editor()->dateTime(), StartTime.addSecs(6));
    EXPECT_EQ(page->shownTime(), StartTime.addSecs(6));
    EXPECT_FALSE(page->hasUncommittedChanges());
    EXPECT_FALSE(page->commitButton()->isEnabled());
    const QImage after = Grabs::image(page->editor()->grab());
    if (before == after) {
        ADD_FAILURE() << "the editor did not change: " << Grabs::keep(after, "date-time-tick").toStdString();
    }

    // A timer the page did not start changes nothing.
    now = now.addSecs(100);
    // The id differs from the page's own. The clock is now 106 seconds past the start, so an
    // editor still at 6 shows that the event was ignored.
    QTimerEvent other(page->clockTimer() + 1000);
    QCoreApplication::sendEvent(page.get(), &other);
    EXPECT_EQ(page->editor()->dateTime(), StartTime.addSecs(6));
}

TEST_F(DateTimeEditWidgetTest, FocusFreezesAndShowingAgainResumes)
{
    page->show();
    // Focus alone stops the ticking, so the time does not move under the user, but it is not yet a
    // change. That is why hiding and showing the page starts the clock again here, unlike after an
    // edit.
    focusEditor();
    EXPECT_FALSE(ticking());
    EXPECT_FALSE(page->hasUncommittedChanges());
    page->hide();
    now = StartTime.addSecs(60);
    page->show();
    EXPECT_TRUE(ticking());
    EXPECT_EQ(page->editor()->dateTime(), StartTime.addSecs(60));
}

TEST_F(DateTimeEditWidgetTest, AnEditIsPendingUntilCommitted)
{
    page->show();
    focusEditor();
    QTest::keyClick(page->editor(), Qt::Key_Up); // the day, the first section
    const QDateTime edited = StartTime.addDays(1);
    EXPECT_EQ(page->editor()->dateTime(), edited);
    EXPECT_TRUE(page->hasUncommittedChanges());
    EXPECT_TRUE(page->commitButton()->isEnabled());
    EXPECT_FALSE(ticking());

    // Leaving and coming back keeps the edit.
    page->hide();
    // The clock moves on while the page is hidden, so a refresh at the next show would overwrite
    // the edited day and be noticed.
    now = StartTime.addSecs(30);
    page->show();
    EXPECT_FALSE(ticking());
    EXPECT_TRUE(page->hasUncommittedChanges());
    EXPECT_EQ(page->editor()->dateTime(), edited);

    // Commit sets the clock and ticks on from what the system then reports.
    now = edited;
    QTest::mouseClick(page->commitButton(), Qt::LeftButton);
    // Comparing the whole list also checks that one click sets the clock exactly once.
    EXPECT_EQ(setTimes, std::vector<QDateTime>{edited});
    EXPECT_FALSE(page->hasUncommittedChanges());
    EXPECT_FALSE(page->commitButton()->isEnabled());
    EXPECT_TRUE(page->errorLabel()->text().isEmpty());
    ASSERT_TRUE(ticking());
    tick();
    EXPECT_EQ(page->editor()->dateTime(), edited.addSecs(1));
}

TEST_F(DateTimeEditWidgetTest, DiscardWhileHiddenResumesAtTheNextShow)
{
    page->show();
    QTest::keyClick(page->editor(), Qt::Key_Up);
    ASSERT_TRUE(page->hasUncommittedChanges());
    page->hide();
    // Discarding on a hidden page drops the edit but starts no timer. Ticking resumes at the next
    // show, from the clock's time then, and the setter is not called at any point.
    page->discardChanges();
    EXPECT_FALSE(page->hasUncommittedChanges());
    EXPECT_FALSE(page->commitButton()->isEnabled());
    EXPECT_FALSE(ticking());
    EXPECT_TRUE(setTimes.empty());
    now = StartTime.addSecs(2);
    page->show();
    EXPECT_TRUE(ticking());
    EXPECT_EQ(page->editor()->dateTime(), StartTime.addSecs(2));
}

TEST_F(DateTimeEditWidgetTest, RefusedTimeIsShownAsAnError)
{
    page->show();
    QTest::keyClick(page->editor(), Qt::Key_Up);
    setSucceeds = false;
    page->commitChanges();
    EXPECT_FALSE(page->errorLabel()->text().isEmpty());
    // A refused time is dropped and not kept for another try: the page goes back to the running
    // clock, and only the error text remains.
    EXPECT_FALSE(page->hasUncommittedChanges());
    EXPECT_TRUE(ticking());
    EXPECT_EQ(page->editor()->dateTime(), StartTime) << "the old clock keeps running";

    // A new edit and a commit that succeeds clear the old error.
    QTest::keyClick(page->editor(), Qt::Key_Up);
    setSucceeds = true;
    page->commitChanges();
    EXPECT_TRUE(page->errorLabel()->text().isEmpty());
}

// Marks the texts of the page's own context.
class PageContextTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // Only the page's own texts get brackets; the null string returned for other contexts
        // leaves them as they are.
        if (QByteArray(context) == "DateTimeEditWidget")
            return QStringLiteral("[%1]").arg(QString::fromLatin1(sourceText));
        return {};
    }
    // Reported as not empty, since Qt sends no language change for an empty translator.
    bool isEmpty() const override { return false; }
};

TEST_F(DateTimeEditWidgetTest, TextsFollowTheLanguage)
{
    page->show();
    setSucceeds = false;
    QTest::keyClick(page->editor(), Qt::Key_Up);
    page->commitChanges();
    const QString error = page->errorLabel()->text();
    PageContextTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QCoreApplication::processEvents(); // the language change is posted to the widgets
    EXPECT_EQ(page->commitButton()->text(), QStringLiteral("[Commit]"));
    // The error already on screen is translated again too, so the page has to remember that it
    // shows one and not just set the text at the failure.
    EXPECT_EQ(page->errorLabel()->text(), "[" + error + "]");
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->commitButton()->text(), QStringLiteral("Commit"));
}

// The page's own setter, over the unit's command runner.
TEST(DateTimeEditWidgetClock, CommitRunsBothProgramsWithinTheirBound)
{
    const QDateTime time(QDate(2026, 3, 7), QTime(9, 5, 4));
    // date takes month, day, hour, minute, year and seconds: 7 March 2026 09:05:04 becomes 03 07
    // 09 05 2026 .04. hwclock -wu then writes the system time to the hardware clock in UTC.
    const QStringList both = {"/bin/date 030709052026.04", "/sbin/hwclock -wu"};
    const QStringList dateOnly = {"/bin/date 030709052026.04"};
    // The programs run in order: when date fails or never ends, hwclock is not started and one
    // line is expected. The empty program name in the first case leaves both at exit code 0.
    const struct
    {
        const char *name;
        const char *program;
        Hardware::CommandResult result;
        QStringList lines;
        bool succeeds;
    } cases[] = {
        {"both succeed", "", ScriptedClockRunner::exited(0), both, true},
        {"date fails", "/bin/date", ScriptedClockRunner::exited(1), dateOnly, false},
        {"date never ends", "/bin/date", ScriptedClockRunner::neverEnds(), dateOnly, false},
        {"hwclock fails", "/sbin/hwclock", ScriptedClockRunner::exited(1), both, false},
        {"hwclock never ends", "/sbin/hwclock", ScriptedClockRunner::neverEnds(), both, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedClockRunner runner;
        if (*c.program)
            runner.results.insert(QString::fromLatin1(c.program), c.result);
        Hardware::UnitSeams unit;
        unit.commands = &runner;
        // Declared after the runner it points to, so the seams are put back before the runner is
        // destroyed.
        const Hardware::ScopedUnitSeams seams(unit);
        std::vector<QString> watchdog;
        // Records the calls in order. The callbacks refer to the local vector, so they are
        // replaced by empty ones before the round ends.
        installWatchdogCallbacks(
            {}, [&](uint32_t seconds) { watchdog.push_back(QStringLiteral("raise %1").arg(seconds)); },
            [&] { watchdog.push_back(QStringLiteral("restore")); });

        // No setter is passed, so the page uses its own, which runs the programs through the
        // unit's command runner.
        DateTimeEditWidget page(nullptr, [&] { return time; });
        page.show();
        // The key press turns the page to editing; the exact time is then set so that the command
        // line is known. The edit stays pending although it equals what the clock reports.
        QTest::keyClick(page.editor(), Qt::Key_Up);
        page.editor()->setDateTime(time);
        ASSERT_TRUE(page.hasUncommittedChanges());
        QTest::mouseClick(page.commitButton(), Qt::LeftButton);
        installWatchdogCallbacks({}, {}, {});

        EXPECT_EQ(runner.lines, c.lines);
        // Each program that ran was given the same time limit, so the list has one entry per
        // expected line.
        EXPECT_EQ(runner.waits, std::vector<int>(size_t(c.lines.size()), Hardware::SetDateTimeTimeoutMs));
        // The watchdog is raised once to 60 seconds and restored once in all five cases, so a
        // program that fails or never ends does not leave it raised.
        EXPECT_EQ(watchdog, (std::vector<QString>{QStringLiteral("raise 60"), QStringLiteral("restore")}));
        EXPECT_EQ(page.errorLabel()->text().isEmpty(), c.succeeds);
        EXPECT_FALSE(page.hasUncommittedChanges());
        // The page ticks again whether or not the commit succeeded.
        EXPECT_TRUE(page.clockTimer() != -1);
    }
}

} // namespace
