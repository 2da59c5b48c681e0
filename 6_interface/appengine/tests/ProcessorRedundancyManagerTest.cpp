// The manager itself, with its worker thread, over real raw interfaces: each test runs again as a
// child of this program inside a network namespace of its own that holds two veth pairs,
// nerin0.tAp - peer0 and nerin0.tBp - peer1, so the manager opens the two trunks and the test
// plays the partner on peer0. Needs root.
#include "RedundancyNamespaces.h"

#include "appengine/redundancy/ProcessorRedundancyManager.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "archive/ObjectTransponder.h"
#include "hardware/BoardState.h"
#include "os/net/RawSocket.h"
#include "zentavo_objects/FailoverNetworkState.h"
#include "zentavo_objects/FailoverProperties.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <functional>
#include <linux/if_packet.h>
#include <mutex>
#include <net/if.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace redundancy_test;

namespace {

const char *const SandboxVariable = "CORVANE_REDUNDANCY_SANDBOX";

bool insideSandbox()
{
    return qEnvironmentVariableIsSet(SandboxVariable);
}

// Runs the current test again as a child inside a fresh namespace and checks that it passed there.
void runInSandbox()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name());
    const QString setUp = QStringLiteral(
        "mount -t sysfs sysfs /sys && ip link add nerin0.tAp type veth peer name peer0 && "
        "ip link add nerin0.tBp type veth peer name peer1 && "
        "for i in nerin0.tAp nerin0.tBp peer0 peer1; do ip link set $i up || exit 1; done && exec \"$0\" \"$@\"");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(SandboxVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("unshare"),
                {"--net", "--mount", "--propagation", "private", "--", "sh", "-c", setUp,
                 QCoreApplication::applicationFilePath(), filter});
    const bool finished = child.waitForStarted(5000) && child.waitForFinished(240000);
    if (!finished)
        child.kill();
    child.waitForFinished(2000);
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_TRUE(finished) << "the run in the namespace did not end (a deadlock?)\n" << output.toStdString();
    EXPECT_TRUE(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                output.contains(QLatin1String("[  PASSED  ] 1 test.")))
        << output.toStdString();
}

} // namespace

// Outside the namespace: skips without the means to make one, else runs the test in one and
// returns. Inside it, the test goes on.
#define RUN_IN_NAMESPACE()                                                                                             \
    do {                                                                                                               \
        if (!insideSandbox()) {                                                                                        \
            const QString reason = namespacesUnavailableReason();                                                      \
            if (!reason.isEmpty())                                                                                     \
                GTEST_SKIP() << reason.toStdString();                                                                  \
            runInSandbox();                                                                                            \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)

namespace {

// The project database with the manager's three objects, current while it lives.
class RedundancyProject
{
public:
    explicit RedundancyProject(const FailoverProperties &failover)
    {
        ZentavoObjects::registerTypes();
        Archive::DatabaseSettings settings;
        settings.name = QStringLiteral("project");
        settings.streamVersion = ProjectStreamVersion;
        m_id = Archive::createDatabase(settings,
                                       {{MISC_ARRAY_ID, 0x80000000u, QStringLiteral("misc"), 21},
                                        {MISC_STATE_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("misc_state"), 22},
                                        {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
        Archive::setCurrentDatabaseId(m_id);
        Archive::EditTransaction transaction;
        add(MISC_ARRAY_ID, failoverPropertiesRef.objectId, std::make_unique<FailoverProperties>(failover));
        add(MISC_ARRAY_ID, projectPropertiesRef.objectId, std::make_unique<ProjectProperties>());
        add(MISC_STATE_ARRAY_ID, failoverNetworkStateRef.objectId, std::make_unique<FailoverNetworkState>());
        transaction.commit();
    }
    ~RedundancyProject()
    {
        Archive::destroyDatabase(m_id);
        Archive::setCurrentDatabaseId(Archive::INVALID_ID);
    }

    static std::shared_ptr<const FailoverNetworkState> networkState()
    {
        return Archive::getObject(failoverNetworkStateRef).shareAs<FailoverNetworkState>();
    }

    template<class Edit> static void editProperties(Edit edit)
    {
        Archive::EditTransaction transaction;
        edit(*Archive::editObject(failoverPropertiesRef).as<FailoverProperties>());
        transaction.commit();
    }

private:
    static void add(Archive::ArrayId array, Archive::ObjectId id, std::unique_ptr<Archive::ObjectBase> object)
    {
        Archive::addObject(array, id, Archive::ObjectPtr(std::move(object)));
    }
    Archive::DatabaseId m_id = Archive::INVALID_ID;
};

// The partner on peer0: status frames as fast as asked, on a thread of its own. Its socket is
// bound to peer0, so that it holds no frames of the other ports.
class FramePartner
{
public:
    FramePartner() : m_socket(openRawSocket(Redundancy::EtherType, int(if_nametoindex("peer0"))))
    {
        m_address.sll_family = AF_PACKET;
        m_address.sll_protocol = htons(Redundancy::EtherType);
        m_address.sll_ifindex = int(if_nametoindex("peer0"));
        m_address.sll_halen = 6;
        std::memset(m_address.sll_addr, 0xFF, 6);
    }
    ~FramePartner()
    {
        stop();
        if (m_socket >= 0)
            ::close(m_socket);
    }
    bool isOpen() const { return m_socket >= 0 && m_address.sll_ifindex > 0; }

    bool send(const Redundancy::StatusFrame &frame)
    {
        const auto bytes = Redundancy::encodeStatusFrame(frame);
        return ::sendto(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr *>(&m_address),
                        sizeof m_address) == ssize_t(bytes.size());
    }
    // Frames whose name alternates, so that each one changes what the manager publishes.
    void startStream(Redundancy::StatusFrame frame, int intervalUs)
    {
        m_running = true;
        m_thread = std::thread([this, frame, intervalUs]() mutable {
            for (int i = 0; m_running; ++i) {
                frame.name = i % 2 ? QStringLiteral("Peer odd") : QStringLiteral("Peer even");
                send(frame);
                std::this_thread::sleep_for(std::chrono::microseconds(intervalUs));
            }
        });
    }
    void stop()
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    int m_socket;
    sockaddr_ll m_address{};
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

// The manager with its trunks open, hearing every committed change of the project's
// FailoverProperties from inside the commit's delivery, as the unit wires it.
struct WatchedManager
{
    explicit WatchedManager(Redundancy::Timing timing = Redundancy::Timing())
        : manager(nullptr, timing), watch(MISC_ARRAY_ID, failoverPropertiesRef.objectId)
    {
        manager.openTrunkInterfaces();
        QObject::connect(&watch, &Archive::ObjectTransponder::objectChanged, &manager,
                         &ProcessorRedundancyManager::failoverPropertiesChanged, Qt::DirectConnection);
    }
    ProcessorRedundancyManager manager;
    Archive::ObjectTransponder watch;
};

void setSerialNumber(const char *serial)
{
    auto &field = Hardware::boardState().manufacturing.serialNumber;
    field.fill(0);
    std::strncpy(field.data(), serial, field.size() - 1);
    Hardware::boardState().serialNumberText.clear();
}

void processEventsFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Processes events until the condition holds; the bound is reached only by a hang.
bool waitFor(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// Fast ticks on a clock of the test's: the protocol's time passes only when the test moves it.
Redundancy::Timing manualTiming(const WaitClock &clock)
{
    Redundancy::Timing timing;
    timing.tickMs = 20;
    timing.clock = &clock;
    return timing;
}

FailoverProperties enabledProperties(FailoverRole role)
{
    FailoverProperties properties;
    properties.enabled = true;
    properties.role = role;
    return properties;
}

} // namespace

TEST(ProcessorRedundancyManager, ChangesHeardInsideTheirCommitsDeliveryWhileTheWorkerWritesNeverDeadlock)
{
    RUN_IN_NAMESPACE();
    setSerialNumber("UNIT0001");
    RedundancyProject project(enabledProperties(FailoverRole::Primary));
    Redundancy::Timing timing;
    timing.tickMs = 2;
    timing.lockRetryMs = 1;
    WatchedManager watched(timing);
    ProcessorRedundancyManager &manager = watched.manager;
    ASSERT_EQ(manager.trunkInterfaceCount(), 2);
    FramePartner partner;
    ASSERT_TRUE(partner.isOpen());
    Redundancy::StatusFrame frame;
    frame.mode = Redundancy::SenderMode::Backup;
    frame.serial = QStringLiteral("PEER0001");
    partner.startStream(frame, 200);

    manager.start();
    ASSERT_TRUE(manager.isRunning());
    for (int i = 0; i < 1000; ++i) {
        // A role change restarts the protocol: stop and start, after the delivery; a time-out
        // change applies under the state lock, inside it.
        const bool backup = i % 2 == 0;
        RedundancyProject::editProperties([&](FailoverProperties &properties) {
            properties.role = backup ? FailoverRole::Backup : FailoverRole::Primary;
        });
        RedundancyProject::editProperties(
            [&](FailoverProperties &properties) { properties.partnerTimeout = quint16(1 + i % 3); });
        QCoreApplication::processEvents();
        ASSERT_TRUE(manager.isRunning()) << "iteration " << i;
    }
    processEventsFor(50);
    partner.stop();
    EXPECT_TRUE(manager.isRunning());
    // The last change made it a Primary again.
    processEventsFor(50);
    EXPECT_EQ(manager.status().ownFsn % 2, 1);
    const auto state = RedundancyProject::networkState();
    ASSERT_TRUE(state && state->partner);
    EXPECT_EQ(state->partner->serial, "PEER0001");
    EXPECT_EQ(state->partner->role, FailoverRole::Backup);
    manager.stop();
    EXPECT_FALSE(manager.isRunning());
}

TEST(ProcessorRedundancyManager, PublishesThePartnerAndHowLongItHasBeenSilent)
{
    RUN_IN_NAMESPACE();
    setSerialNumber("UNIT0001");
    FailoverProperties properties = enabledProperties(FailoverRole::Primary);
    properties.partnerTimeout = 10;
    RedundancyProject project(properties);
    ManualWaitClock clock;
    ProcessorRedundancyManager manager(nullptr, manualTiming(clock));
    manager.openTrunkInterfaces();
    ASSERT_EQ(manager.trunkInterfaceCount(), 2);
    manager.start();
    FramePartner partner;
    ASSERT_TRUE(partner.isOpen());
    Redundancy::StatusFrame frame;
    frame.mode = Redundancy::SenderMode::Backup;
    frame.serial = QStringLiteral("PEER0001");
    frame.name = QStringLiteral("Peer");
    frame.inputLostMs = 5000;
    ASSERT_TRUE(partner.send(frame));
    ASSERT_TRUE(waitFor([] {
        const auto state = RedundancyProject::networkState();
        return state && state->partner && state->partner->serial == "PEER0001";
    }));
    auto state = RedundancyProject::networkState();
    EXPECT_EQ(state->active, std::optional<bool>(true));
    EXPECT_EQ(state->partner->name, "Peer");
    EXPECT_EQ(state->partner->role, FailoverRole::Backup);
    // The frame told of an input lost 5 s ago; then the partner falls silent for 2.2 s.
    clock.advanceMs(2200);
    ASSERT_TRUE(waitFor([] {
        const auto state = RedundancyProject::networkState();
        return state && state->partner && state->partner->absenceDuration != 0;
    }));
    state = RedundancyProject::networkState();
    EXPECT_EQ(state->partner->absenceDuration, 2u);
    EXPECT_EQ(state->partner->videoAbsenceDuration, 7u);
    // Its return zeroes both.
    frame.inputLostMs = 0;
    ASSERT_TRUE(partner.send(frame));
    EXPECT_TRUE(waitFor([] {
        const auto state = RedundancyProject::networkState();
        return state && state->partner && state->partner->absenceDuration == 0 &&
            state->partner->videoAbsenceDuration == 0;
    }));
    manager.stop();
}

// One time-out changed alone on the running manager takes effect without a restart: a Backup
// whose time-out was a minute takes control once it is one second and 1.5 s pass on its clock.
// The waits bound only a hang: with the change unheard it would never take control.
TEST(ProcessorRedundancyManager, ATimeOutChangedAloneWhileRunningTakesEffect)
{
    RUN_IN_NAMESPACE();
    struct Case
    {
        const char *what;
        bool videoMode;
        // The partner's input lost this long, and whether the partner falls silent after the change.
        uint32_t inputLostMs;
        bool silent;
        void (*shorten)(FailoverProperties &);
    };
    const Case cases[] = {
        {"partner time-out", false, 0, true, [](FailoverProperties &p) { p.partnerTimeout = 1; }},
        {"partner video time-out", true, 5000, false, [](FailoverProperties &p) { p.partnerVideoTimeout = 1; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setSerialNumber("UNIT0002");
        FailoverProperties properties = enabledProperties(FailoverRole::Backup);
        properties.partnerTimeout = 60;
        properties.partnerVideoTimeout = 60;
        properties.setMode(FailoverMode::OnPartnerVideoFail, c.videoMode);
        RedundancyProject project(properties);
        ManualWaitClock clock;
        WatchedManager watched(manualTiming(clock));
        ProcessorRedundancyManager &manager = watched.manager;
        ASSERT_EQ(manager.trunkInterfaceCount(), 2);
        FramePartner partner;
        ASSERT_TRUE(partner.isOpen());
        Redundancy::StatusFrame frame;
        frame.mode = Redundancy::SenderMode::Primary;
        frame.active = true;
        frame.fsn = 1;
        frame.serial = QStringLiteral("PEER0001");
        frame.inputLostMs = c.inputLostMs;
        partner.startStream(frame, 50000);
        manager.start();
        // The partner is heard and the Backup stays inactive under the long time-outs, over
        // 1.5 s of its clock and the ticks that follow.
        ASSERT_TRUE(waitFor([] {
            const auto state = RedundancyProject::networkState();
            return state && state->partner && state->partner->serial == "PEER0001";
        }));
        clock.advanceMs(1500);
        processEventsFor(200);
        EXPECT_FALSE(manager.status().active);

        // Shortened to one second: silence, or the partner's lost input, hands control over within
        // seconds of the clock, far inside the minute. The clock moves on 1.5 s at a time, after
        // some ticks: a frame the partner sent before it stopped resets its silence only once.
        RedundancyProject::editProperties(c.shorten);
        if (c.silent)
            partner.stop();
        for (int step = 0; step < 4 && !manager.status().active; ++step) {
            processEventsFor(200);
            clock.advanceMs(1500);
        }
        EXPECT_TRUE(waitFor([&] { return manager.status().active; }));
        EXPECT_TRUE(manager.isRunning());
        partner.stop();
        manager.stop();
    }
}

namespace {

// The manager whose first write of the network state matching a condition meets, as it may on the
// unit, another writer's commit between its edit and its commit: it is refused as a conflict.
class ConflictingManager : public ProcessorRedundancyManager
{
public:
    using ProcessorRedundancyManager::ProcessorRedundancyManager;
    ~ConflictingManager() override { stop(); }

    void conflictOnce(std::function<bool(const FailoverNetworkState &)> condition)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_condition = std::move(condition);
    }
    int conflicts() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_conflicts;
    }

protected:
    bool commitNetworkState(Archive::EditTransaction &transaction, const FailoverNetworkState &edited) override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_condition && m_condition(edited)) {
                m_condition = nullptr;
                ++m_conflicts;
                return false;
            }
        }
        return ProcessorRedundancyManager::commitNetworkState(transaction, edited);
    }

private:
    mutable std::mutex m_lock;
    std::function<bool(const FailoverNetworkState &)> m_condition;
    int m_conflicts = 0;
};

} // namespace

// A write of the network state refused as a conflict is taken again: the take-over after the
// partner fell silent (the worker's write) and the partner's silence (the main thread's) are
// published although nothing changes after them. Without the retry both stay unpublished.
TEST(ProcessorRedundancyManager, AWriteThatMetAnotherWritersCommitIsTakenAgain)
{
    RUN_IN_NAMESPACE();
    struct Case
    {
        const char *what;
        FailoverRole role;
        bool (*conflictsWith)(const FailoverNetworkState &);
        bool (*published)(const FailoverNetworkState &);
    };
    const Case cases[] = {
        {"the take-over", FailoverRole::Backup,
         [](const FailoverNetworkState &state) { return state.active == std::optional<bool>(true); },
         [](const FailoverNetworkState &state) { return state.active == std::optional<bool>(true); }},
        {"the partner's silence", FailoverRole::Primary,
         [](const FailoverNetworkState &state) { return state.partner && state.partner->absenceDuration != 0; },
         [](const FailoverNetworkState &state) { return state.partner && state.partner->absenceDuration != 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setSerialNumber("UNIT0002");
        FailoverProperties properties = enabledProperties(c.role);
        properties.partnerTimeout = c.role == FailoverRole::Backup ? 1 : 10;
        RedundancyProject project(properties);
        ManualWaitClock clock;
        ConflictingManager manager(nullptr, manualTiming(clock));
        manager.openTrunkInterfaces();
        ASSERT_EQ(manager.trunkInterfaceCount(), 2);
        FramePartner partner;
        ASSERT_TRUE(partner.isOpen());
        Redundancy::StatusFrame frame;
        frame.mode = c.role == FailoverRole::Backup ? Redundancy::SenderMode::Primary : Redundancy::SenderMode::Backup;
        frame.active = c.role == FailoverRole::Backup;
        frame.fsn = c.role == FailoverRole::Backup ? 1 : 0;
        frame.serial = QStringLiteral("PEER0001");
        partner.startStream(frame, 50000);
        manager.start();
        ASSERT_TRUE(waitFor([] {
            const auto state = RedundancyProject::networkState();
            return state && state->partner && state->partner->serial == "PEER0001";
        }));

        manager.conflictOnce(c.conflictsWith);
        partner.stop();
        // The clock moves on after some ticks, so that a frame sent before the partner stopped
        // resets its silence only once, and no further once the write was refused: a later change
        // would write again whatever the manager does.
        for (int step = 0; step < 8 && manager.conflicts() == 0; ++step) {
            processEventsFor(200);
            clock.advanceMs(1500);
            processEventsFor(200);
        }
        EXPECT_EQ(manager.conflicts(), 1);
        EXPECT_TRUE(waitFor([&] {
            const auto state = RedundancyProject::networkState();
            return state && c.published(*state);
        }));
        manager.stop();
    }
}
