#include "vortan_core/SoftwareWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Installs counting hardware actions and starts with no client monitored. The watchdog is
// process-wide, so every test leaves it with no client enabled and no override open.
class SoftwareWatchdogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        disableAll();
        installWatchdogCallbacks([this] { ++tickles; }, [this](uint32_t s) { raised.push_back(s); },
                                 [this] { ++restores; });
    }
    void TearDown() override
    {
        disableAll();
        installWatchdogCallbacks({}, {}, {});
    }
    static void disableAll()
    {
        for (uint32_t client = 0; client < 32; ++client)
            setWatchdogClientEnabled(client, false);
    }

    std::atomic<int> tickles{0};
    std::vector<uint32_t> raised;
    int restores = 0;
};

TEST_F(SoftwareWatchdogTest, RefreshesAtThePaceOfTheSlowestClient)
{
    setWatchdogClientEnabled(0, true);
    setWatchdogClientEnabled(1, true);
    kickWatchdog(0);
    kickWatchdog(0);
    kickWatchdog(0);
    EXPECT_EQ(tickles, 0);
    kickWatchdog(1);
    EXPECT_EQ(tickles, 1);
    // A new cycle: client 1 alone does not complete it.
    kickWatchdog(1);
    kickWatchdog(1);
    EXPECT_EQ(tickles, 1);
    kickWatchdog(0);
    EXPECT_EQ(tickles, 2);
}

TEST_F(SoftwareWatchdogTest, KickOfAClientThatIsNotEnabledChangesNothing)
{
    setWatchdogClientEnabled(0, true);
    setWatchdogClientEnabled(1, true);
    kickWatchdog(5);
    kickWatchdog(0);
    EXPECT_EQ(tickles, 0);
    kickWatchdog(1);
    EXPECT_EQ(tickles, 1);

    // With nothing enabled no kick refreshes.
    disableAll();
    kickWatchdog(0);
    EXPECT_EQ(tickles, 1);
}

TEST_F(SoftwareWatchdogTest, DisablingDropsTheAliveMark)
{
    setWatchdogClientEnabled(0, true);
    setWatchdogClientEnabled(1, true);
    kickWatchdog(1);
    setWatchdogClientEnabled(1, false);
    EXPECT_EQ(tickles, 0);
    kickWatchdog(0);
    EXPECT_EQ(tickles, 1);

    // Enabled again, client 1 must kick anew: its old mark is gone.
    setWatchdogClientEnabled(1, true);
    kickWatchdog(0);
    EXPECT_EQ(tickles, 1);
    kickWatchdog(1);
    EXPECT_EQ(tickles, 2);
}

TEST_F(SoftwareWatchdogTest, SingleClientRefreshesOnEveryKick)
{
    setWatchdogClientEnabled(0, true);
    setWatchdogClientEnabled(0, true);
    for (int i = 1; i <= 5; ++i) {
        kickWatchdog(0);
        EXPECT_EQ(tickles, i);
    }
    // Client numbers use their low five bits: 32 is client 0.
    kickWatchdog(32);
    EXPECT_EQ(tickles, 6);
    setWatchdogClientEnabled(31, true);
    kickWatchdog(0);
    EXPECT_EQ(tickles, 6);
    kickWatchdog(31);
    EXPECT_EQ(tickles, 7);
}

TEST_F(SoftwareWatchdogTest, NestedOverridesRaiseAndRestoreOnce)
{
    beginWatchdogOverride(60);
    beginWatchdogOverride(60);
    EXPECT_EQ(raised, std::vector<uint32_t>({60}));
    endWatchdogOverride();
    EXPECT_EQ(restores, 0);
    endWatchdogOverride();
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(raised, std::vector<uint32_t>({60}));
}

TEST_F(SoftwareWatchdogTest, LargerInnerOverrideRaisesAgain)
{
    beginWatchdogOverride(60);
    beginWatchdogOverride(120);
    beginWatchdogOverride(30);
    EXPECT_EQ(raised, std::vector<uint32_t>({60, 120}));
    endWatchdogOverride();
    endWatchdogOverride();
    endWatchdogOverride();
    EXPECT_EQ(restores, 1);

    // The next outermost override raises to its own time-out, not the old largest one.
    beginWatchdogOverride(60);
    EXPECT_EQ(raised, std::vector<uint32_t>({60, 120, 60}));
    endWatchdogOverride();
    EXPECT_EQ(restores, 2);
}

TEST_F(SoftwareWatchdogTest, UnbalancedEndIsIgnored)
{
    endWatchdogOverride();
    EXPECT_EQ(restores, 0);
    beginWatchdogOverride(60);
    endWatchdogOverride();
    endWatchdogOverride();
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(raised, std::vector<uint32_t>({60}));
}

TEST_F(SoftwareWatchdogTest, MissingCallbacksAreNotCalled)
{
    installWatchdogCallbacks({}, {}, {});
    setWatchdogClientEnabled(0, true);
    kickWatchdog(0);
    beginWatchdogOverride(120);
    endWatchdogOverride();

    // Without a restore action the largest time-out still resets with the outermost end.
    installWatchdogCallbacks({}, [this](uint32_t s) { raised.push_back(s); }, {});
    beginWatchdogOverride(60);
    endWatchdogOverride();
    EXPECT_EQ(raised, std::vector<uint32_t>({60}));
    EXPECT_EQ(tickles, 0);
    EXPECT_EQ(restores, 0);
}

// Several threads kick together, once per round: exactly one of them completes each cycle. The
// kickers sleep between rounds and are released together, so the rounds do not depend on busy
// threads getting the processor.
TEST_F(SoftwareWatchdogTest, RacingKickersRefreshOncePerCycle)
{
    constexpr int Clients = 4;
    constexpr int Rounds = 2000;
    // Only reached when the kickers stall.
    constexpr auto Bound = std::chrono::seconds(60);
    for (uint32_t client = 0; client < Clients; ++client)
        setWatchdogClientEnabled(client, true);

    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex.
    int round = 0;
    int kicked = 0;
    bool stop = false;
    std::vector<std::thread> threads;
    for (uint32_t client = 0; client < Clients; ++client)
        threads.emplace_back([&, client] {
            for (int r = 1; r <= Rounds; ++r) {
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    changed.wait(lock, [&] { return round >= r || stop; });
                    if (stop)
                        return;
                }
                kickWatchdog(client);
                std::lock_guard<std::mutex> lock(mutex);
                ++kicked;
                changed.notify_all();
            }
        });

    for (int r = 1; r <= Rounds; ++r) {
        std::unique_lock<std::mutex> lock(mutex);
        round = r;
        changed.notify_all();
        if (!changed.wait_for(lock, Bound, [&] { return kicked == r * Clients; })) {
            ADD_FAILURE() << "kickers stalled in round " << r;
            break;
        }
        if (tickles.load() != r) {
            ADD_FAILURE() << "round " << r << " refreshed " << tickles.load() - (r - 1) << " times";
            break;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
        changed.notify_all();
    }
    for (std::thread &t : threads)
        t.join();
}

} // namespace
