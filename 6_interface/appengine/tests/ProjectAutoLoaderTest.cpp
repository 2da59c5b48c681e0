/*
 * Tests the countdown that runs before a project is loaded automatically, together with the
 * notification that shows it. The fixture pairs one loader with one notifier and writes the
 * loader's signals into a list of strings, so a test can compare a whole run, order included, with
 * one line of text. Tests that need ticks use short ones and spin the event loop; those that check
 * a single moment use ticks of a minute. The notification controller is static state shared by the
 * tests, so it is cleared around each of them.
 */
#include "appengine/project_loading/ProjectAutoLoader.h"
#include "appengine/notifications/NotificationController.h"
#include "appengine/project_loading/ProjectAutoLoadNotifier.h"

#include <QAction>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int TickMs = 10;
const QString ProjectPath = QStringLiteral("/mnt/projects/show.zvb");

// A loader with short ticks and its notifier; every signal of the loader as text, each countdown
// with whether the notification is shown at that moment (after the notifier has seen it).
class ProjectAutoLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NotificationController::clearAll();
        loader.setTickIntervalMs(TickMs);
        // The notifier member is constructed before SetUp runs, so connections made by its
        // constructor come before this one, and Qt calls direct connections in the order they were
        // made.
        QObject::connect(&loader, &ProjectAutoLoader::countdown, [this](uint remaining) {
            heard << QStringLiteral("%1%2").arg(remaining).arg(shown() ? "+" : "");
        });
        QObject::connect(&loader, &ProjectAutoLoader::autoLoadReady,
                         [this](const QString &path) { heard << QStringLiteral("ready:") + path; });
        QObject::connect(&loader, &ProjectAutoLoader::autoLoadCancelled,
                         [this] { heard << QStringLiteral("cancelled"); });
    }
    void TearDown() override { NotificationController::clearAll(); }

    static bool shown() { return NotificationController::contains(ProjectAutoLoadNotifier::notificationId()); }

    QString take()
    {
        const QString all = heard.join(' ');
        heard.clear();
        return all;
    }

    // Ticks arrive only while events are processed, hence qWait instead of a plain sleep. The 5000
    // ms limit lets a countdown that never ends fail in the expectations that follow instead of
    // hanging the run.
    void waitUntilIdle()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (loader.isCounting() && elapsed.elapsed() < 5000)
            QTest::qWait(5);
    }

    // The loader has to come before the notifier: members are constructed in this order, and the
    // notifier takes the loader's address and is destroyed first.
    ProjectAutoLoader loader;
    ProjectAutoLoadNotifier notifier{&loader};
    QStringList heard;
};

TEST_F(ProjectAutoLoaderTest, CountdownRunsOutThenSaysToLoad)
{
    loader.start(ProjectPath, 3);
    EXPECT_TRUE(loader.isCounting());
    EXPECT_EQ(loader.fileName().toStdString(), "show.zvb");
    waitUntilIdle();
    // The notification goes at the last countdown (0), before the load.
    EXPECT_EQ(take().toStdString(), "3+ 2+ 1+ 0 ready:/mnt/projects/show.zvb");
    EXPECT_FALSE(loader.isCounting());
    EXPECT_FALSE(loader.isCancelled());
    // Three more tick lengths without a new signal show that the timer has stopped and that the
    // load is announced once.
    QTest::qWait(TickMs * 3);
    EXPECT_TRUE(heard.isEmpty());
}

TEST_F(ProjectAutoLoaderTest, NoCountdownForZeroOrLess)
{
    for (int seconds : {0, -1}) {
        // Neither value produces a signal, so a caller that passes 0 gets no autoLoadReady either.
        loader.start(ProjectPath, seconds);
        EXPECT_FALSE(loader.isCounting());
        QTest::qWait(TickMs * 3);
        EXPECT_TRUE(heard.isEmpty()) << seconds;
        EXPECT_FALSE(shown());
    }
}

TEST_F(ProjectAutoLoaderTest, TheNotificationShowsTheCountdown)
{
    // With a minute per tick, only the countdown emitted by start() itself is seen.
    loader.setTickIntervalMs(60000);
    loader.start(ProjectPath, 10);
    const std::shared_ptr<Notification> notification =
        NotificationController::notification(ProjectAutoLoadNotifier::notificationId());
    ASSERT_TRUE(notification);
    EXPECT_EQ(notification->text().toStdString(), "show.zvb will auto-load in 10 seconds");
    EXPECT_TRUE(notification->toolTip().isEmpty());
    EXPECT_TRUE(notification->icon.isNull());
    EXPECT_EQ(notification->action, notifier.cancelAction());
    EXPECT_EQ(notification->level, 0);
    EXPECT_EQ(notification->flags, 61u);
    EXPECT_EQ(notifier.cancelAction()->text().toStdString(), "Cancel");

    // Its Cancel action cancels.
    notifier.cancelAction()->trigger();
    // 10 comes from start(). The cancel then sends a 0, at which the notification is already gone,
    // before it reports cancelled.
    EXPECT_EQ(take().toStdString(), "10+ 0 cancelled");
    EXPECT_FALSE(shown());
}

TEST_F(ProjectAutoLoaderTest, CancelStopsOnceAndForAll)
{
    loader.setTickIntervalMs(60000);
    loader.start(ProjectPath, 5);
    loader.cancel();
    EXPECT_EQ(take().toStdString(), "5+ 0 cancelled");
    EXPECT_TRUE(loader.isCancelled());
    EXPECT_EQ(loader.secondsRemaining(), 0);
    loader.cancel();
    // A repeated cancel still sends the 0 countdown but no second autoLoadCancelled.
    EXPECT_EQ(take().toStdString(), "0");

    // Cancelling an idle loader only marks it.
    ProjectAutoLoader idle;
    QStringList idleHeard;
    QObject::connect(&idle, &ProjectAutoLoader::countdown, [&](uint r) { idleHeard << QString::number(r); });
    QObject::connect(&idle, &ProjectAutoLoader::autoLoadCancelled, [&] { idleHeard << "cancelled"; });
    idle.cancel();
    EXPECT_EQ(idleHeard.join(' ').toStdString(), "0");
    EXPECT_TRUE(idle.isCancelled());
}

TEST_F(ProjectAutoLoaderTest, InputCancelsTheCountdown)
{
    struct Case
    {
        const char *name;
        // A factory, because a unique_ptr member would make Case impossible to copy out of the
        // initializer list below.
        std::function<std::unique_ptr<QEvent>()> event;
        bool cancels;
    };
    const auto mouse = [](QEvent::Type type) {
        return [type] {
            return std::make_unique<QMouseEvent>(type, QPointF(3, 3), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        };
    };
    const auto key = [](QEvent::Type type, int code) {
        return [type, code] { return std::make_unique<QKeyEvent>(type, code, Qt::NoModifier); };
    };
    const std::vector<Case> cases = {
        {"mouse press", mouse(QEvent::MouseButtonPress), true},
        {"mouse release", mouse(QEvent::MouseButtonRelease), true},
        {"double click", mouse(QEvent::MouseButtonDblClick), true},
        {"wheel",
         [] {
             return std::make_unique<QWheelEvent>(QPointF(3, 3), QPointF(3, 3), QPoint(), QPoint(0, -120), Qt::NoButton,
                                                  Qt::NoModifier, Qt::NoScrollPhase, false);
         },
         true},
        {"Escape", key(QEvent::KeyPress, Qt::Key_Escape), true},
        {"release of Escape", key(QEvent::KeyRelease, Qt::Key_Escape), false},
        {"another key", key(QEvent::KeyPress, Qt::Key_Return), false},
        {"a letter", key(QEvent::KeyPress, Qt::Key_A), false},
        {"mouse move", mouse(QEvent::MouseMove), false},
    };
    loader.setTickIntervalMs(60000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectAutoLoader fresh;
        fresh.setTickIntervalMs(60000);
        ProjectAutoLoadNotifier watcher(&fresh);
        fresh.start(ProjectPath, 10);
        ASSERT_TRUE(shown());
        const std::unique_ptr<QEvent> event = c.event();
        watcher.filterEvent(event.get());
        EXPECT_EQ(fresh.isCancelled(), c.cancels);
        EXPECT_EQ(fresh.isCounting(), !c.cancels);
        EXPECT_EQ(shown(), !c.cancels);
        // Once cancelled, input does nothing more.
        watcher.filterEvent(event.get());
        // Ends the countdown of the rows whose event did not cancel, so that the notification is
        // gone before the next row starts.
        fresh.cancel();
        EXPECT_FALSE(shown());
    }
}

TEST_F(ProjectAutoLoaderTest, InputIsIgnoredWhileIdle)
{
    const QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape would cancel a running countdown; nothing has been started here, so the loader must
    // not even be marked cancelled.
    notifier.filterEvent(&escape);
    EXPECT_FALSE(loader.isCancelled());
    EXPECT_TRUE(heard.isEmpty());
}

} // namespace
