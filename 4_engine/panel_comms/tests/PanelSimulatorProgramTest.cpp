// The controller against the simulator program on the development network of scripts/panel-net,
// in network and mount namespaces of this test alone: the small wall's cards are discovered,
// become project panels, take a fixture, and go offline when silenced.

#include "panel_comms/tests/PanelTestSystem.h"

#include "os/net/NetworkInterfaces.h"
#include "testing/WholeLines.h"

#include <QProcess>

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace program_test {

using namespace panel_test;

// Tests the controller end to end against the simulator running as a separate process. SetUp moves
// the test into namespaces of its own, builds the network with the script, starts the simulator in
// the script's namespace and looks up the two ports the controller will use. The test then works
// from both ends: through the controller and project on one side, and through the simulator's
// standard input and output on the other. TearDown takes things apart in the opposite order, users
// of the network before the network itself.
class PanelSimulatorProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
        // From here on the calling thread and the processes it starts see the new namespaces, so
        // this must precede the mounts, the script and the simulator.
        ASSERT_EQ(unshare(CLONE_NEWNET | CLONE_NEWNS), 0) << strerror(errno);
        // Mounts may be shared with the parent namespace; without this the two mounts below would
        // spread to the host.
        ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
        // A sysfs mount shows the network namespace it was mounted from, so the old one would
        // still list the host's interfaces.
        ASSERT_EQ(mount("sysfs", "/sys", "sysfs", 0, nullptr), 0);
        // The ip tool keeps named namespaces under /run/netns; an empty /run keeps this test's
        // names apart from the host's.
        ASSERT_EQ(mount("tmpfs", "/run", "tmpfs", 0, nullptr), 0);
        ASSERT_EQ(QProcess::execute(QStringLiteral(PANEL_NET_SCRIPT),
                                    {QStringLiteral("up"), QStringLiteral("--ports"), QStringLiteral("2")}),
                  0);
        // Set only once the script has succeeded, so TearDown does not take down a network that
        // never came up.
        up_ = true;
        simulator_.start(QStringLiteral("ip"),
                         {QStringLiteral("netns"), QStringLiteral("exec"), QStringLiteral("corvane-panels"),
                          QStringLiteral(PANEL_SIM_PROGRAM), QStringLiteral("--wall"),
                          QStringLiteral("../../panel_simulator/walls/small.json"), QStringLiteral("--interval-ms"),
                          QStringLiteral("50"), QStringLiteral("card0"), QStringLiteral("card1")});
        ASSERT_TRUE(simulator_.waitForStarted(5000));
        // Closes any interface state from before the namespace change, so that the init below
        // starts afresh.
        shutdownNetworkInterfaces();
        ASSERT_TRUE(networkInterfacesInit());
        for (const char *name : {"nerin0.tAdirect", "nerin0.tBdirect"}) {
            const int index = findNetworkInterface(name);
            if (index < 0) {
                FAIL() << name;
            }
            ports_.push_back(index);
        }
        project_ = std::make_unique<PanelTestProject>();
    }
    // Also runs after a skip or a failed SetUp, so each step copes with parts that were never
    // created. The controller goes first because it uses the project's lookup and the ports.
    void TearDown() override
    {
        controller_.reset();
        project_.reset();
        if (simulator_.state() != QProcess::NotRunning) {
            simulator_.kill();
            simulator_.waitForFinished(5000);
        }
        shutdownNetworkInterfaces();
        if (up_) {
            EXPECT_EQ(QProcess::execute(QStringLiteral(PANEL_NET_SCRIPT), {QStringLiteral("down")}), 0);
        }
    }

    // Sends one command line and takes one line as its answer. Every command must have its answer
    // read, or the next call would receive the previous one's.
    QString control(const QString &command)
    {
        simulator_.write((command + QLatin1Char('\n')).toUtf8());
        return QString::fromUtf8(testing_support::readWholeLine(simulator_, 5000));
    }

    // Runs the event loop between checks, since the controller's work and the posted notifications
    // depend on it. The condition is tested before the clock, so it is evaluated at least once
    // even with a timeout of 0.
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > timeoutMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    QProcess simulator_;
    bool up_ = false;
    std::vector<int> ports_;
    // The controller holds a pointer to this table, so it must outlive the controller.
    FirmwareTable firmware_;
    std::unique_ptr<PanelTestProject> project_;
    std::unique_ptr<PanelController> controller_;
};

TEST_F(PanelSimulatorProgram, TheSmallWallIsDiscoveredAssignedAndLostWhenSilent)
{
    const FixTemplateKey key(0x01, 0x01, 0x0ca1);
    const Archive::ObjectId type = project_->addTemplate(key);
    // Bound before the controller starts, so the second card finds its fixture when it is
    // discovered.
    project_->addFixture(type, nodeOf(2).value);
    NotificationRecorder notifications;
    PanelController::Intervals intervals;
    intervals.onlineCheckMs = 200;
    controller_ = std::make_unique<PanelController>(ports_, 1, &firmware_, nullptr, intervals);
    controller_->setTemplateLookup(project_->lookup());
    ASSERT_TRUE(controller_->start(0));

    ASSERT_TRUE(waitUntil([&] { return project_->panelCount() == 4; }, 30000)) << project_->panelCount();
    for (quint8 last = 1; last <= 4; ++last) {
        const std::shared_ptr<const Panel> panel = project_->panelOf(nodeOf(last));
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->interface, Panel::Interface(0, 0));
        // The expected text is eight hex digits: for the first card 0x3e8 + 1 gives "000003e9".
        EXPECT_EQ(panel->parameterValue(PID(28, 0), false).left(4).toHex(),
                  QByteArray::number(0x3e8 + last, 16).rightJustified(8, '0'));
    }
    // The fixture bound to the second card: assigned, confirmed and committed.
    ASSERT_TRUE(waitUntil([&] { return project_->configured().fixtures().size() == 1; }, 3000));
    // The simulator counts cards from 0, so its card 1 is nodeOf(2), the one with the fixture.
    EXPECT_TRUE(control(QStringLiteral("assignment 1")).startsWith(QLatin1String("0144")));
    EXPECT_EQ(notifications.seen.size(), 1u);

    // Written through the controller, read back through the simulator's control channel.
    ASSERT_GE(controller_->writeParameters(nodeOf(2), {{PID(700, 0), QByteArray::fromHex("012c")}}, false), 1);
    // The write is still on its way when the call returns, so the value is polled, each try being
    // a full exchange with the simulator.
    ASSERT_TRUE(waitUntil([&] { return control(QStringLiteral("get 1 0 700 0")) == QLatin1String("012c"); }, 3000));

    ASSERT_EQ(control(QStringLiteral("silence 1 1000000")), QStringLiteral("ok"));
    ASSERT_TRUE(waitUntil([&] { return project_->panelCount() == 3; }, 30000));
    // The notification is posted and the unstaged fixture goes at the next commit of the
    // configured fixtures: both follow the panel's removal.
    EXPECT_TRUE(
        waitUntil([&] { return notifications.seen.size() >= 2 && project_->configured().fixtures().empty(); }, 3000));
    // The two spaces enclose an empty field, where the cards in PanelOnline show SN1. Only the
    // card with a fixture is reported; the other three cards caused no entry.
    EXPECT_EQ(notifications.seen,
              std::vector<std::string>({"online  00:1a:2b:3c:4d:02", "offline  00:1a:2b:3c:4d:02"}));
    EXPECT_TRUE(project_->configured().fixtures().empty());
    EXPECT_EQ(control(QStringLiteral("quit")), QStringLiteral("ok"));
}

} // namespace program_test
