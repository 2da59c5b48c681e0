// The unit's program on an X server without a window manager (Xvfb at the unit display's
// 1920 x 1080), as the unit's own display runs it: its window covers the whole screen from the top
// left, on the start page and with a project open, where a window manager would have resized it
// for the full-screen state and none does.
#include "management_app_local/tests/E2eSupport.h"

#include "testing/XServer.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Generous for a loaded machine: the start of the simulated unit takes a second or two.
constexpr int ScreenStartTimeoutMs = 120000;
constexpr int ScreenStopTimeoutMs = 60000;

// The program's viewable windows once they are the expected ones, else as they were when the
// wait gave up (bounded against a hang only: the window maps as the launch ends).
QString waitForWindows(const testing_support::XServer &x, const QString &expected, e2e::UnitProgram &unit)
{
    QString shown;
    const QDeadlineTimer deadline(ScreenStartTimeoutMs);
    while (!deadline.hasExpired() && unit.running()) {
        shown = x.viewableWindows(QStringLiteral("Corvane"));
        if (shown == expected)
            break;
        unit.process().waitForReadyRead(100);
        unit.output();
    }
    return shown;
}

TEST(E2eScreen, TheWindowCoversAnXScreenWithoutAWindowManager)
{
    testing_support::XServer x(QSize(1920, 1080));
    ASSERT_TRUE(x.running()) << x.error().toStdString();
    const struct
    {
        const char *name;
        const char *project; // CORVANE_PROJECT_AT_START: empty stays on the start page
        const char *shownWhen;
        const char *window; // the viewable window, "<title> WxH+X+Y"
    } runs[] = {
        {"start page", "", "Interface: delete progress page", "Corvane 1920x1080+0+0\n"},
        {"project open", "screen", "Interface: project page", "screen.zvb - Corvane 1920x1080+0+0\n"},
    };
    e2e::UnitFolder folder;
    for (const auto &run : runs) {
        SCOPED_TRACE(run.name);
        e2e::UnitProgram unit(folder, 7,
                              {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                               {QStringLiteral("DISPLAY"), x.display()},
                               {QStringLiteral("CORVANE_PROJECT_AT_START"), QLatin1String(run.project)}});
        ASSERT_TRUE(unit.started());
        ASSERT_TRUE(unit.waitForText(QLatin1String(run.shownWhen), ScreenStartTimeoutMs))
            << unit.output().toStdString();
        EXPECT_EQ(waitForWindows(x, QLatin1String(run.window), unit).toStdString(), run.window)
            << unit.output().toStdString();
        ASSERT_TRUE(unit.signalAndWait(SIGTERM, ScreenStopTimeoutMs)) << unit.output().toStdString();
    }
}

} // namespace
