// The hardware state step on the simulated unit: the Varro (Ostrel card, four trunks) and the
// Orlen (Brisal card, one trunk of eight outputs) with their links set in the simulated PHYs and
// switch and scripted port activity, and the Tavik strategy that reads no hardware.

#include "platform_definitions/HardwareStateUpdateStrategy.h"

#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/NerinStateUpdateStrategy.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "platform_definitions/TavikStateUpdateStrategy.h"
#include "platform_definitions/VarroPlatformDefinition.h"

#include "nerin_ioeth/tests/SimulatedCard.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/ObjectTransponder.h"
#include "hardware/Phy88X3220Kit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr qint64 kSecondNs = 1000000000;

// Frames seen on the ports the given milliseconds before a snapshot taken at `now`.
PortActivity activity(std::map<quint32, qint64> msAgo, qint64 now = 50 * kSecondNs)
{
    PortActivity snapshot;
    snapshot.now = now;
    // A frame 999 ms before the default time of 50 s is stamped 49,001,000,000 ns. Ports not
    // listed get no entry and read as never seen.
    for (const auto &[port, ms] : msAgo)
        snapshot.lastSeenNs[port] = now - ms * 1000000;
    return snapshot;
}

// Looks the object up at each call, so a test sees the state after the latest step. The result is
// dereferenced unchecked: the database must already hold the object.
const PanelNetworkState &networkState()
{
    return *Archive::getObject(panelNetworkStateRef).as<PanelNetworkState>();
}

} // namespace

// The project database with its PanelNetworkState, and a count of the commits that changed it.
class ProjectState
{
public:
    explicit ProjectState(quint32 trunkCount)
    {
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<PanelNetworkState>(trunkCount),
                     panelNetworkStateRef.objectId);
        transponder = std::make_unique<Archive::ObjectTransponder>(MISC_STATE_ARRAY_ID, panelNetworkStateRef.objectId);
        // Connected after the object was added, so the count starts at 0 and covers later changes
        // only. The lambda keeps this, so the ProjectState must stay at its address.
        QObject::connect(transponder.get(), &Archive::ObjectTransponder::objectChanged, [this] { changes++; });
    }
    // Edits the object outside the strategy (the user forcing a mode, a stale flag).
    template<typename Edit> void edit(Edit edit)
    {
        // A commit made here raises the change count too, so a test that edits first must take its
        // baseline afterwards.
        Archive::EditTransaction transaction;
        edit(*Archive::editObject(panelNetworkStateRef).as<PanelNetworkState>());
        transaction.commit();
    }

    // Declared before the transponder so that it is destroyed after it.
    object_test::ProjectTestDatabase database;
    std::unique_ptr<Archive::ObjectTransponder> transponder;
    int changes = 0;
};

class NerinHardwareStateTest : public ::testing::Test
{
protected:
    // Members are initialised in declaration order, so definition is ready when project asks it
    // for the trunk count. The this-> is essential there: the plain name is the parameter, which
    // has been moved from and is null by then.
    NerinHardwareStateTest(unsigned productType, std::shared_ptr<const PlatformDefinition> definition)
        : card(productType), definition(std::move(definition)), project(this->definition->trunkCount())
    {
        card.installCopperFirmware();
        card.connect();
        // Detection runs on the connected card with its firmware in place. A constructor cannot
        // use a fatal assertion, so the result is stored and each test on this fixture begins with
        // ASSERT_TRUE(detected).
        ioeth_test::standardErrorOf([this] {
            detected = IoEth::detectBoard(card.unit.profile().macTable,
                                          IoEth::CardFlag::CopperNo1g | IoEth::CardFlag::NoLinkThread);
        });
        strategy = createHardwareStateUpdateStrategy(this->definition);
    }

    ioeth_test::SimulatedCard card;
    std::shared_ptr<const PlatformDefinition> definition;
    ProjectState project;
    std::unique_ptr<HardwareStateUpdateStrategy> strategy;
    bool detected = false;
};

class VarroHardwareStateTest : public NerinHardwareStateTest
{
protected:
    VarroHardwareStateTest() : NerinHardwareStateTest(7, std::make_shared<VarroPlatformDefinition>()) { }
    // A speed of 0 takes the link down. Channel n is expected to drive the link flag of trunk n.
    void copperLink(int channel, bool up)
    {
        card.unit.copperPhys().setLink(uint16_t(channel), up ? Hardware::Phy88X3220Speed::Speed10G : 0);
    }
};

class OrlenHardwareStateTest : public NerinHardwareStateTest
{
protected:
    OrlenHardwareStateTest() : NerinHardwareStateTest(9, std::make_shared<OrlenPlatformDefinition>()) { }
    // Output n is switch port n + 1.
    void outputLink(int output, bool up) { card.unit.trunkSwitch().setPortLink(uint8_t(output + 1), up); }
};

TEST(HardwareStateStrategies, ChosenByTheClassOfTheDefinition)
{
    // The strategy is a temporary that lives to the end of the statement, so the cast pointer can
    // be compared with null here but not kept.
    EXPECT_NE(dynamic_cast<NerinStateUpdateStrategy *>(
                  createHardwareStateUpdateStrategy(std::make_shared<VarroPlatformDefinition>()).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<NerinStateUpdateStrategy *>(
                  createHardwareStateUpdateStrategy(std::make_shared<OrlenPlatformDefinition>()).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<TavikStateUpdateStrategy *>(
                  createHardwareStateUpdateStrategy(std::make_shared<CaskoPlatformDefinition>()).get()),
              nullptr);
    // No definition gives no strategy, a case that updateHardwareState() has to accept as nothing
    // to do.
    EXPECT_EQ(createHardwareStateUpdateStrategy(nullptr), nullptr);
}

TEST(HardwareStateStrategies, ActivityWindowOfTheSnapshot)
{
    const PortActivity snapshot = activity({{1, 999}, {2, 1000}, {3, 0}});
    EXPECT_EQ(snapshot.lastSeen(9), 0);
    EXPECT_TRUE(snapshot.seenWithin(1, 1000));
    EXPECT_FALSE(snapshot.seenWithin(2, 1000)) << "exactly the window ago is outside it";
    EXPECT_TRUE(snapshot.seenWithin(3, 1000));
    EXPECT_FALSE(snapshot.seenWithin(9, 1000)) << "never seen";
    EXPECT_FALSE(snapshot.anySeenWithin({}, 1000));
    // One port inside the window is enough: 9 was never seen and 2 is exactly 1000 ms old, but 1
    // is 999 ms old.
    EXPECT_TRUE(snapshot.anySeenWithin({9, 2, 1}, 1000));
    // A port never seen stays silent even while the monotonic clock is below the window (a unit
    // that booted less than a second ago).
    PortActivity early;
    // The clock stands at 500 ms. If the 0 of a port never seen were taken as a time, the port
    // would look 500 ms old and count as active.
    early.now = kSecondNs / 2;
    EXPECT_FALSE(early.seenWithin(0, 1000));
}

TEST_F(VarroHardwareStateTest, TrunkLinksFollowTheChannelsAndPortFlagsStayAlone)
{
    ASSERT_TRUE(detected);
    copperLink(1, true);
    copperLink(3, true);
    updateHardwareState(strategy, activity({}));
    // Two links came up in the same step, and both flags go into a single commit.
    EXPECT_EQ(project.changes, 1);
    for (quint32 trunk = 0; trunk < 4; trunk++)
        EXPECT_EQ(networkState().trunkLinkUp(trunk), trunk == 1 || trunk == 3) << trunk;
    EXPECT_TRUE(networkState().interfaceLinks.empty()) << "no port flags on a platform with trunks";

    updateHardwareState(strategy, activity({}));
    EXPECT_EQ(project.changes, 1) << "the same hardware state commits nothing";

    copperLink(1, false);
    updateHardwareState(strategy, activity({}));
    EXPECT_EQ(project.changes, 2);
    EXPECT_FALSE(networkState().trunkLinkUp(1));
}

TEST_F(VarroHardwareStateTest, TrunkModesFollowTheTrafficOfTheLastSecond)
{
    ASSERT_TRUE(detected);
    // Trunk 0: outputs 0-9, switch port 40, direct port 44; trunk 1: outputs 10-19, 41, 45.
    project.edit([](PanelNetworkState &network) { network.setTrunkDistributionMode(1, 1); });
    // Trunk 1 was given mode 1 without touching its autodetect flag, so traffic can still move it.
    // Trunk 3 gets the same mode with autodetection off.
    project.edit([](PanelNetworkState &network) {
        network.setTrunkAutodetect(3, false); // the user forced "Tarvo"
        network.setTrunkDistributionMode(3, 1);
    });
    const int before = project.changes;
    // The steps run in order on one object, so the modes of a row include what earlier rows left
    // behind. Inserting or moving a row changes what the later ones must expect.
    struct Step
    {
        const char *what;
        std::map<quint32, qint64> msAgo;
        std::vector<quint32> modes; // trunks 0 to 3 afterwards
        bool committed;
    };
    // Frames on the direct port alone give mode 1, frames on outputs or switch port alone give
    // mode 0, and both or neither keep the mode. Port 44 thus moves trunk 0 from 0 to 1 in the
    // second row, port 12 moves trunk 1 to 0 in the third, and port 40 returns trunk 0 to 0 in the
    // fourth.
    const Step steps[] = {
        {"silence keeps every mode", {}, {0, 1, 0, 1}, false},
        {"frames on trunk 0's direct port only: Tarvo", {{44, 200}}, {1, 1, 0, 1}, true},
        {"frames on trunk 1's outputs only: Sorel", {{12, 10}, {44, 300}}, {1, 0, 0, 1}, true},
        {"trunk 0's switch port counts with its outputs", {{40, 10}}, {0, 0, 0, 1}, true},
        {"both groups of trunk 2 keep its mode", {{22, 10}, {46, 10}}, {0, 0, 0, 1}, false},
        {"traffic older than the window is silence", {{45, 1000}, {44, 1500}}, {0, 0, 0, 1}, false},
        {"a forced trunk is never changed", {{30, 10}, {31, 10}}, {0, 0, 0, 1}, false},
        {"nor towards its own mode", {{47, 10}}, {0, 0, 0, 1}, false},
    };
    int expected = before;
    for (const Step &s : steps) {
        updateHardwareState(strategy, activity(s.msAgo));
        // Three rows commit, so the count ends at before + 3; checking it after each row shows
        // which step committed too much or too little.
        expected += s.committed ? 1 : 0;
        EXPECT_EQ(project.changes, expected) << s.what;
        for (quint32 trunk = 0; trunk < 4; trunk++)
            EXPECT_EQ(networkState().trunkDistributionMode(trunk), s.modes[trunk]) << s.what << ", trunk " << trunk;
    }
    // Detection must leave the user's choice in force and not switch autodetection back on.
    EXPECT_FALSE(networkState().trunkAutodetect(3));
}

TEST_F(VarroHardwareStateTest, TheWindowIsMeasuredOnTheSnapshotsOwnClock)
{
    ASSERT_TRUE(detected);
    // The panel controller stamps frames on the monotonic clock; a date change moves neither that
    // clock nor the snapshot's time, so only the distance between the two counts.
    const qint64 now = PortActivity::monotonicNowNs();
    updateHardwareState(strategy, activity({{44, 100}}, now));
    EXPECT_EQ(networkState().trunkDistributionMode(0), 1u);
    const int changes = project.changes;
    // The same traffic seen a day later on the same clock is long gone: the mode stays.
    updateHardwareState(strategy, activity({{12, 86400000}}, now + 86400 * kSecondNs));
    // 86,400,000 ms and 86,400 s are the same day, so the frame on port 12 is stamped exactly now
    // while the snapshot is taken a day later, far outside the window.
    EXPECT_EQ(project.changes, changes);
    EXPECT_EQ(networkState().trunkDistributionMode(0), 1u);
}

TEST_F(OrlenHardwareStateTest, PortLinksFollowTheSwitchAndNoModeIsDetected)
{
    ASSERT_TRUE(detected);
    outputLink(0, true);
    outputLink(5, true);
    // The frames on outputs 0 and 5 are there to show that traffic brings no mode change here; the
    // links alone account for the one commit.
    updateHardwareState(strategy, activity({{0, 10}, {5, 10}}));
    EXPECT_EQ(project.changes, 1);
    for (qint32 output = 0; output < 8; output++) {
        const Panel::Interface key(output, 0);
        EXPECT_EQ(networkState().portLinkUp(key), output == 0 || output == 5) << output;
    }
    EXPECT_EQ(networkState().interfaceLinks.size(), 2u) << "a port that stays down gets no record";
    EXPECT_TRUE(networkState().trunkLinkUp(0)) << "trunk 0 follows channel 0";
    EXPECT_EQ(networkState().trunkDistributionMode(0), 0u);

    updateHardwareState(strategy, activity({{0, 10}}));
    EXPECT_EQ(project.changes, 1) << "a second step commits nothing";

    // Output 0 drives two flags, its own and that of trunk 0, and both fall in one commit. Output
    // 5 is still up.
    outputLink(0, false);
    updateHardwareState(strategy, activity({}));
    EXPECT_EQ(project.changes, 2);
    EXPECT_FALSE(networkState().portLinkUp(Panel::Interface(0, 0)));
    EXPECT_FALSE(networkState().trunkLinkUp(0));
}

TEST(TavikHardwareState, OnlyClearsPortFlags)
{
    ProjectState project(1);
    const auto strategy = createHardwareStateUpdateStrategy(std::make_shared<CaskoPlatformDefinition>());
    // The frame on port 0 must not make the port count as up, because the strategy answers from
    // isPortLinkUp() and not from traffic.
    updateHardwareState(strategy, activity({{0, 10}}));
    EXPECT_EQ(project.changes, 0) << "every port already reads as down";
    EXPECT_TRUE(networkState().interfaceLinks.empty()) << "no record is created";

    // Sets one flag of each kind, so that the next step shows the difference: the port flag is
    // compared with a port that reads as down and gets cleared, while updateTrunkLinkStates()
    // leaves its flag as it is.
    project.edit([](PanelNetworkState &network) {
        network.setPortLinkUp(Panel::Interface(2, 0), true);
        network.setTrunkLinkUp(0, true);
    });
    const int before = project.changes;
    updateHardwareState(strategy, activity({}));
    EXPECT_EQ(project.changes, before + 1);
    EXPECT_FALSE(networkState().portLinkUp(Panel::Interface(2, 0)));
    EXPECT_TRUE(networkState().trunkLinkUp(0)) << "trunk links are not the Tavik's";
}

TEST(TavikHardwareState, SkippedWithoutStrategyObjectOrDatabase)
{
    // The database is declared further down on purpose: the first two calls must run without one,
    // and moving it up would lose those cases.
    const std::unique_ptr<HardwareStateUpdateStrategy> none;
    const auto strategy = createHardwareStateUpdateStrategy(std::make_shared<CaskoPlatformDefinition>());
    updateHardwareState(none, activity({})); // no database either
    updateHardwareState(strategy, activity({})); // no database: the exception is swallowed
    object_test::ProjectTestDatabase database; // no PanelNetworkState
    updateHardwareState(strategy, activity({}));
    // The step must not create the missing object as a side effect.
    EXPECT_FALSE(Archive::getObject(panelNetworkStateRef));
    EXPECT_FALSE(Archive::inTransaction()) << "the step's transaction is closed";
}
