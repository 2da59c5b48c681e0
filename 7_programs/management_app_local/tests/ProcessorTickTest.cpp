// The processor tick: the front-panel LED computation over the cases that matter, the traffic
// LED from "/proc/net/dev" fixtures, and the cadence of the panel state and the status refresh.
#include "management_app_local/tests/LocalTestSupport.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "management_app_local/LocalProcessorTick.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace FrontPanelLeds;

// LEDs 2 to 8 in order: '1' requested lit, '0' requested dark, '-' left alone.
std::string projectLedText(const Masks &masks)
{
    std::string text;
    for (int n = 2; n <= 8; ++n)
        text += (masks.on & led(n)) ? '1' : (masks.off & led(n)) ? '0' : '-';
    return text;
}

std::string projectLeds(const std::optional<ProjectInputs> &inputs, int tick)
{
    Masks masks;
    Feedback none;
    addProjectLeds(masks, inputs, tick, none);
    return projectLedText(masks);
}

ProjectInputs quiet()
{
    return ProjectInputs();
}

TEST(FrontPanelLeds, TheProjectLedsFollowTheStateOfTheUnit)
{
    auto with = [](auto change) {
        ProjectInputs in = quiet();
        change(in);
        return std::optional<ProjectInputs>(in);
    };
    const struct
    {
        const char *name;
        std::optional<ProjectInputs> inputs;
        int tick;
        const char *leds; // LEDs 2 to 8
    } cases[] = {
        {"no project, whatever the inputs", std::nullopt, 6, "0000000"},
        {"a quiet project", quiet(), 6, "0000000"},
        {"live control, signal, rate, fixtures", with([](ProjectInputs &in) {
             in.liveControlFlag = in.inputSignal = in.inputRateKnown = in.configuredFixtures = true;
         }),
         2, "1111000"},
        {"standby with failover: blink phase lit", with([](ProjectInputs &in) { in.failoverFlag = in.standby = true; }),
         6, "0001000"},
        {"standby with failover: last of the lit ticks",
         with([](ProjectInputs &in) { in.failoverFlag = in.standby = true; }), 99, "0001000"},
        {"standby with failover: dark phase despite fixtures",
         with([](ProjectInputs &in) { in.failoverFlag = in.standby = in.configuredFixtures = true; }), 5, "0000000"},
        {"standby without failover shows the fixtures",
         with([](ProjectInputs &in) { in.standby = in.configuredFixtures = true; }), 5, "0001000"},
        {"blackout", with([](ProjectInputs &in) { in.blackout = true; }), 2, "0000110"},
        {"freeze, behaviour 0, blink phase", with([](ProjectInputs &in) { in.freeze = true; }), 7, "0000101"},
        {"freeze, behaviour 0, dark phase", with([](ProjectInputs &in) { in.freeze = true; }), 3, "0000001"},
        {"freeze and blackout, dark phase", with([](ProjectInputs &in) { in.freeze = in.blackout = true; }), 3,
         "0000111"},
        {"Mirel mode darkens 6 to 8", with([](ProjectInputs &in) { in.mirelMode = in.freeze = in.blackout = true; }), 7,
         "0000000"},
        {"recall: freeze without the output mode", with([](ProjectInputs &in) {
             in.freezeButtonBehaviour = 1;
             in.freeze = true;
         }),
         3, "0000000"},
        {"recall: the button's frame shown", with([](ProjectInputs &in) {
             in.freezeButtonBehaviour = 1;
             in.outputMode = in.frameSelected = true;
             in.selectedFrame = 4;
             in.freezeButtonFrame = 4;
         }),
         3, "0000001"},
        {"recall: another frame shown", with([](ProjectInputs &in) {
             in.freezeButtonBehaviour = 1;
             in.outputMode = in.frameSelected = true;
             in.selectedFrame = 5;
             in.freezeButtonFrame = 4;
         }),
         3, "0000000"},
        {"recall: a frame shown, no button frame", with([](ProjectInputs &in) {
             in.freezeButtonBehaviour = 1;
             in.outputMode = in.frameSelected = true;
         }),
         3, "0000000"},
        {"recall: pattern pending, no button frame", with([](ProjectInputs &in) {
             in.freezeButtonBehaviour = 1;
             in.outputMode = in.outputModePending = true;
         }),
         3, "0000001"},
        {"recall: pattern pending with a button frame", with([](ProjectInputs &in) {
             in.freezeButtonBehaviour = 1;
             in.outputMode = in.outputModePending = true;
             in.freezeButtonFrame = 1;
         }),
         3, "0000000"},
        {"recall: pattern settled", with([](ProjectInputs &in) {
             in.freezeButtonBehaviour = 1;
             in.outputMode = true;
         }),
         3, "0000000"},
    };
    for (const auto &row : cases)
        EXPECT_EQ(projectLeds(row.inputs, row.tick), row.leds) << row.name;
}

TEST(FrontPanelLeds, AFeedbackRequestBlinksThreeTimesThenTheButtonLedReturns)
{
    const struct
    {
        const char *name;
        quint32 ledBit;
        bool mirel;
        const char *ticks; // the LED over eight ticks
    } cases[] = {
        {"Blackout, blackout set", BlackoutFeedback, false, "01010111"},
        {"Freeze in Mirel mode", FreezeFeedback, true, "01010100"},
    };
    for (const auto &row : cases) {
        ProjectInputs in = quiet();
        in.blackout = !row.mirel;
        in.mirelMode = row.mirel;
        Feedback feedback{row.ledBit, FeedbackTicks};
        std::string seen;
        for (int tick = 0; tick < 8; ++tick) {
            Masks masks;
            addProjectLeds(masks, in, 2, feedback);
            const std::string leds = projectLedText(masks);
            seen += row.ledBit == BlackoutFeedback ? leds[5] : leds[6];
        }
        EXPECT_EQ(seen, row.ticks) << row.name;
        EXPECT_EQ(feedback.count, 0) << row.name;
        EXPECT_EQ(feedback.ledBit, 0u) << row.name;
    }
}

TEST(FrontPanelLeds, AFeedbackRequestWaitsWhileNoProjectIsOpen)
{
    Feedback feedback{BlackoutFeedback, FeedbackTicks};
    Masks masks;
    addProjectLeds(masks, std::nullopt, 2, feedback);
    EXPECT_EQ(projectLedText(masks), "0000000");
    EXPECT_EQ(feedback.count, FeedbackTicks);
}

class NetDev : public ::testing::Test
{
protected:
    QString write(const QByteArray &content)
    {
        const QString path = folder.filePath(QStringLiteral("dev"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }
    static QByteArray header()
    {
        return "Inter-|   Receive                                                |  Transmit\n"
               " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop "
               "fifo colls carrier compressed\n"
               "    lo:    1000      10    0    0    0     0          0         0     1000      10    0    0    "
               "0     0       0          0\n";
    }
    QTemporaryDir folder;
};

TEST_F(NetDev, TheLastEth0LineGivesTheReceivedAndTransmittedBytes)
{
    const struct
    {
        const char *name;
        QByteArray lines;
        quint64 received;
        quint64 transmitted;
    } cases[] = {
        {"no eth0", "  eth1:  5 1 0 0 0 0 0 0  6 1 0 0 0 0 0 0\n", 0, 0},
        {"one eth0", "  eth0:  5 1 0 0 0 0 0 0  6 1 0 0 0 0 0 0\n", 5, 6},
        {"two eth0 lines: the last wins",
         "  eth0:  5 1 0 0 0 0 0 0  6 1 0 0 0 0 0 0\n  eth0:  7 1 0 0 0 0 0 0  8 1 0 0 0 0 0 0\n", 7, 8},
        {"64-bit counters", "  eth0: 18446744073709551615 1 0 0 0 0 0 0 1099511627776 1 0 0 0 0 0 0\n",
         18446744073709551615ull, 1099511627776ull},
        {"fields missing stay 0", "  eth0: 42\n", 42, 0},
    };
    for (const auto &row : cases) {
        const auto counters = readNetDevCounters(write(header() + row.lines));
        ASSERT_TRUE(counters) << row.name;
        EXPECT_EQ(counters->receivedBytes, row.received) << row.name;
        EXPECT_EQ(counters->transmittedBytes, row.transmitted) << row.name;
    }
    EXPECT_FALSE(readNetDevCounters(folder.filePath(QStringLiteral("missing"))));
}

TEST_F(NetDev, TrafficLightsLed1ForOneTickAndAnUnreadableFileLeavesItAlone)
{
    NetCounters last;
    const struct
    {
        const char *name;
        std::optional<NetCounters> read;
        quint32 on;
        quint32 off;
    } ticks[] = {
        {"no traffic since start", NetCounters{0, 0}, led(0), led(1)},
        {"received bytes", NetCounters{100, 0}, led(0) | led(1), 0},
        {"unchanged", NetCounters{100, 0}, led(0), led(1)},
        {"transmitted bytes only", NetCounters{100, 50}, led(0) | led(1), 0},
        {"unreadable", std::nullopt, led(0), 0},
        {"unchanged after the unreadable tick", NetCounters{100, 50}, led(0), led(1)},
    };
    for (const auto &row : ticks) {
        const Masks masks = networkLeds(row.read, last);
        EXPECT_EQ(masks.on, row.on) << row.name;
        EXPECT_EQ(masks.off, row.off) << row.name;
    }
}

class Tick : public ::testing::Test
{
protected:
    void SetUp() override
    {
        launched();
        NewProjectData data;
        data.filePath = projectsDirectory() + QStringLiteral("/tick.zvb");
        ASSERT_TRUE(app().newProject(data));
        app().setNetDevPath(folder.filePath(QStringLiteral("none")));
    }
    void TearDown() override
    {
        app().closeProjectPrivate();
        app().setNetDevPath(QStringLiteral("/proc/net/dev"));
    }
    QTemporaryDir folder;
};

TEST_F(Tick, ThePanelStateIsWrittenEveryTenthTickAndTheStatusRefreshedEveryTwentieth)
{
    std::string panel;
    std::string status;
    for (int i = 0; i < 40; ++i) {
        const int panelBefore = app().panelStateUpdates();
        const int statusBefore = app().statusRefreshes();
        app().processorTick();
        const int tick = app().tickCounter();
        EXPECT_EQ(app().panelStateUpdates() - panelBefore, tick % 10 == 0 ? 1 : 0) << "tick " << tick;
        EXPECT_EQ(app().statusRefreshes() - statusBefore, tick % 20 == 0 ? 1 : 0) << "tick " << tick;
    }
}

TEST_F(Tick, TheLedsReachTheCoprocessorAndTheHeartbeatAlternates)
{
    {
        Archive::EditTransaction transaction;
        auto state = Archive::editObject(videoModeStateRef).shareAs<VideoModeState>();
        ASSERT_TRUE(state);
        state->blackout = true;
        transaction.commit();
    }
    constexpr uint8_t heartbeat = 0x01;
    constexpr uint8_t blackoutButton = 0x40; // LED 7
    app().processorTick();
    const uint8_t first = simulatedUnit().coprocessor().ledState(0);
    app().processorTick();
    const uint8_t second = simulatedUnit().coprocessor().ledState(0);
    EXPECT_EQ((first ^ second) & heartbeat, heartbeat);
    EXPECT_EQ(second & blackoutButton, blackoutButton);
    app().closeProjectPrivate();
    app().processorTick();
    EXPECT_EQ(simulatedUnit().coprocessor().ledState(0) & blackoutButton, 0);
}

} // namespace
