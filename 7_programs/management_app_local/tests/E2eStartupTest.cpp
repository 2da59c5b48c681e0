// The whole program from main on the simulated unit as the unit starts it: both profiles start to
// the start page with no initialisation error and stop on SIGTERM in the back end's order; a
// project made at one start opens at the next; and scripts/run-unit (what `make run` runs) comes
// up with the demo wall on both profiles and, interrupted as by Ctrl-C, leaves no process,
// network namespace or link behind.
#include "management_app_local/tests/E2eSupport.h"

#include "testing/Bytes.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

using e2e::processExists;
using e2e::ReadProcess;
using e2e::UnitProgram;

// Generous for a loaded 2-core machine: the start of the simulated unit takes a second or two.
constexpr int StartTimeoutMs = 120000;
constexpr int StopTimeoutMs = 60000;

// The back end's teardown: the remote side first, then the application, then the processor
// comms, the hardware and what hangs on them.
const QStringList TeardownOrder = {
    QStringLiteral("remote-control servers"), QStringLiteral("video engine"),    QStringLiteral("application"),
    QStringLiteral("processor comms"),        QStringLiteral("hardware"),        QStringLiteral("firmware library"),
    QStringLiteral("model servers"),          QStringLiteral("panel controller")};

TEST(E2eStartup, EachProfileStartsToTheStartPageAndStopsInOrderOnSigterm)
{
    for (const int product : {7, 9}) {
        SCOPED_TRACE(product);
        UnitProgram unit(product);
        ASSERT_TRUE(unit.started());
        // The launch ends when its progress page goes; a fresh unit has no project to auto-load.
        ASSERT_TRUE(unit.waitForText(QStringLiteral("Interface: delete progress page"), StartTimeoutMs))
            << unit.output().toStdString();
        EXPECT_NE(unit.waitForManagementPort(StartTimeoutMs), 0) << unit.output().toStdString();
        const QString started = unit.output();
        EXPECT_TRUE(started.contains(QStringLiteral("Interface: hardware state 0"))) << started.toStdString();
        EXPECT_FALSE(started.contains(QStringLiteral("Interface: initialisation error"))) << started.toStdString();
        EXPECT_FALSE(started.contains(QStringLiteral("Hardware init error code"))) << started.toStdString();
        EXPECT_FALSE(started.contains(QStringLiteral("Interface: project page"))) << started.toStdString();
        EXPECT_FALSE(started.contains(QStringLiteral("Auto-load of"))) << started.toStdString();

        ASSERT_TRUE(unit.signalAndWait(SIGTERM, StopTimeoutMs)) << unit.output().toStdString();
        const QString output = unit.output();
        EXPECT_EQ(unit.process().exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(unit.process().exitCode(), 0) << output.toStdString();
        EXPECT_EQ(e2e::shutdownSteps(output).join(QStringLiteral(", ")).toStdString(),
                  TeardownOrder.join(QStringLiteral(", ")).toStdString())
            << output.toStdString();
        // The management interface came up once: one port line, one address, one registration
        // (no project opened to register again).
        for (const QString &once :
             {QStringLiteral("Management clients connect on TCP port"), QStringLiteral("Management address 127.0.0.1/"),
              QStringLiteral("Registered service: ")})
            EXPECT_EQ(output.count(once), 1) << once.toStdString() << "\n" << output.toStdString();
        // A fresh unit has written no settings yet: it says once that it starts with the
        // defaults, and nothing of its first start is an error.
        EXPECT_EQ(output.count(QStringLiteral("No processor properties saved yet")), 1) << output.toStdString();
        for (const QString &level : {QStringLiteral("Log[error]"), QStringLiteral("Log[critical]")})
            EXPECT_FALSE(output.contains(level)) << output.toStdString();
    }
}

// A project made at one start (as an operator makes one on the start page) is the unit's at the
// next: as the most recent project it is auto-loaded after the countdown, opens whole and the
// engine runs on it.
TEST(E2eStartup, AProjectMadeAtOneStartOpensAtTheNext)
{
    e2e::UnitFolder folder;
    const std::map<QString, QString> environment = {
        {QStringLiteral("CORVANE_PROJECT_AT_START"), QStringLiteral("show")},
        {QStringLiteral("CORVANE_STATUS_LOG_SECONDS"), QStringLiteral("1")}};
    // The recent files hold the project's canonical path, on the data partition's device.
    const struct
    {
        const char *run;
        QRegularExpression logged;
    } runs[] = {
        {"creating",
         QRegularExpression(
             QStringLiteral("Creating the project %1 at start")
                 .arg(QRegularExpression::escape(folder.root() + QStringLiteral("/mnt/projects/show.zvb"))))},
        {"auto-loading",
         QRegularExpression(QStringLiteral("Auto-loading project %1/\\S+/projects/show\\.zvb\\n")
                                .arg(QRegularExpression::escape(folder.root())))},
    };
    for (const auto &row : runs) {
        SCOPED_TRACE(row.run);
        UnitProgram unit(folder, 7, environment);
        ASSERT_TRUE(unit.started());
        // The project page, or the box of a project that failed to load.
        const QRegularExpressionMatch shown = unit.waitForMatch(
            QRegularExpression(QStringLiteral("Interface: (project page|box [^\\n]*)")), StartTimeoutMs);
        ASSERT_EQ(shown.captured(1).toStdString(), "project page") << unit.output().toStdString();
        EXPECT_TRUE(unit.waitForText(QStringLiteral("Engine ticks: "), StartTimeoutMs)) << unit.output().toStdString();
        ASSERT_TRUE(unit.signalAndWait(SIGTERM, StopTimeoutMs)) << unit.output().toStdString();
        const QString output = unit.output();
        EXPECT_TRUE(row.logged.match(output).hasMatch()) << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("failed to load"))) << output.toStdString();
        EXPECT_EQ(unit.process().exitCode(), 0) << output.toStdString();
    }
}

bool linkExists(const QString &name)
{
    return QFileInfo::exists(QStringLiteral("/sys/class/net/") + name);
}

bool namespaceExists(const QString &name)
{
    return QFileInfo::exists(QStringLiteral("/run/netns/") + name);
}

// The unit's port interfaces as the product names them.
QStringList unitPorts(int product)
{
    QStringList names;
    for (int n = 0; n < 4; ++n)
        names << (product == 9 ? QStringLiteral("nerin0.port%1").arg(n + 1)
                               : QStringLiteral("nerin0.t%1direct").arg(QChar(char('A' + n))));
    return names;
}

// Whatever a failed case left: the script's process group, its programs, the network.
struct RunUnitLeftovers
{
    ReadProcess &script;
    QString scriptsFolder;
    QString networkNamespace;
    std::vector<pid_t> programs;

    ~RunUnitLeftovers()
    {
        if (script.running()) {
            ::kill(-pid_t(script.process().processId()), SIGTERM);
            script.process().waitForFinished(StopTimeoutMs);
        }
        for (const pid_t pid : programs)
            if (processExists(pid))
                ::kill(pid, SIGKILL);
        if (namespaceExists(networkNamespace))
            QProcess::execute(scriptsFolder + QStringLiteral("/panel-net"),
                              {QStringLiteral("down"), QStringLiteral("--namespace"), networkNamespace});
    }
};

// scripts/run-unit for the product, until it is interrupted.
void runUnitUntilInterrupted(int product)
{
    const QStringList ports = unitPorts(product);
    const QString scripts = QStringLiteral(CORVANE_SOURCE_DIR "/scripts");
    // The build folder of the programs: corvane-app lies in <build>/main/management_app_local.
    const QString build = QFileInfo(QStringLiteral(CORVANE_APP)).dir().absoluteFilePath(QStringLiteral("../.."));
    const QString networkNamespace = QStringLiteral("corvane-e2e-%1").arg(getpid());
    QTemporaryDir folder;

    ReadProcess script;
    RunUnitLeftovers leftovers{script, scripts, networkNamespace, {}};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVANE_STATUS_LOG_SECONDS"), QStringLiteral("1"));
    environment.insert(QStringLiteral("CORVANE_PROJECT_AT_START"), QStringLiteral("e2e"));
    environment.remove(QStringLiteral("DISPLAY"));
    // In a session of its own, so that the interrupt reaches its process group as Ctrl-C would
    // and nothing of the test's.
    ASSERT_TRUE(script.start(QStringLiteral("setsid"),
                             {scripts + QStringLiteral("/run-unit"), QStringLiteral("--build"), build,
                              QStringLiteral("--product"), QString::number(product), QStringLiteral("--namespace"),
                              networkNamespace, QStringLiteral("--root"), folder.filePath(QStringLiteral("unit"))},
                             environment, folder.path()));

    const QRegularExpressionMatch simulator = script.waitForMatch(
        QRegularExpression(QStringLiteral("panel simulator started \\(pid (\\d+)\\)")), StartTimeoutMs);
    ASSERT_TRUE(simulator.hasMatch()) << script.output().toStdString();
    leftovers.programs.push_back(pid_t(simulator.captured(1).toInt()));
    const QRegularExpressionMatch program = script.waitForMatch(
        QRegularExpression(QStringLiteral("unit's program started \\(pid (\\d+)\\)")), StartTimeoutMs);
    ASSERT_TRUE(program.hasMatch()) << script.output().toStdString();
    leftovers.programs.push_back(pid_t(program.captured(1).toInt()));

    // As it happens: where management clients connect, the wall's cards found and made project
    // panels, the engine ticking.
    EXPECT_TRUE(script
                    .waitForMatch(QRegularExpression(QStringLiteral("Management clients connect on TCP port \\d+")),
                                  StartTimeoutMs)
                    .hasMatch())
        << script.output().toStdString();
    const QRegularExpressionMatch panels = script.waitForMatch(
        QRegularExpression(QStringLiteral("Panels: (\\d+) found, (2\\d\\d) in the project")), StartTimeoutMs);
    EXPECT_TRUE(panels.hasMatch()) << script.output().toStdString();
    EXPECT_TRUE(
        script.waitForMatch(QRegularExpression(QStringLiteral("Engine ticks: \\d+ in")), StartTimeoutMs).hasMatch())
        << script.output().toStdString();
    for (const QString &port : ports)
        EXPECT_TRUE(linkExists(port)) << port.toStdString();
    EXPECT_TRUE(namespaceExists(networkNamespace));

    ::kill(-pid_t(script.process().processId()), SIGINT);
    ASSERT_TRUE(script.process().waitForFinished(StopTimeoutMs)) << script.output().toStdString();
    const QString output = script.output();
    EXPECT_EQ(script.process().exitCode(), 130) << output.toStdString();
    EXPECT_EQ(e2e::shutdownSteps(output).join(QStringLiteral(", ")).toStdString(),
              TeardownOrder.join(QStringLiteral(", ")).toStdString())
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("run-unit: panel network removed"))) << output.toStdString();
    for (const pid_t pid : leftovers.programs)
        EXPECT_FALSE(processExists(pid)) << pid;
    for (const QString &port : ports)
        EXPECT_FALSE(linkExists(port)) << port.toStdString();
    EXPECT_FALSE(namespaceExists(networkNamespace));
}

TEST(E2eStartup, RunUnitShowsTheWallAndLeavesNothingBehindOnInterrupt)
{
    SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
    for (const int product : {7, 9}) {
        for (const QString &port : unitPorts(product))
            if (linkExists(port))
                GTEST_SKIP() << "the panel network's interface " << port.toStdString()
                             << " is in use on this machine (another run of the unit?)";
    }
    for (const int product : {7, 9}) {
        SCOPED_TRACE(product);
        runUnitUntilInterrupted(product);
    }
}

// A unit whose network namespace has none of its panel-port interfaces (its own sysfs shows
// only loopback) says so at start, naming the interfaces it looked for, and still starts whole.
TEST(E2eStartup, WithoutPanelPortsTheUnitSaysWhichItLookedFor)
{
    SKIP_UNLESS_ROOT("create a network namespace with a sysfs of its own");
    const struct
    {
        int product;
        const char *names;
    } rows[] = {
        {7, "nerin0.t[A-D]c[1-10], nerin0.t[A-D]c15, nerin0.t[A-D]direct"},
        {9, "nerin0.port[1-8]"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.product);
        e2e::UnitFolder folder;
        ReadProcess unit;
        ASSERT_TRUE(unit.start(QStringLiteral("unshare"),
                               {QStringLiteral("--net"), QStringLiteral("--mount"), QStringLiteral("--propagation"),
                                QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                                QStringLiteral("mount -t sysfs sysfs /sys && ip link set lo up && exec \"$0\""),
                                QStringLiteral(CORVANE_APP)},
                               e2e::unitEnvironment(folder, row.product), folder.path()));
        ASSERT_TRUE(unit.waitForText(QStringLiteral("Interface: delete progress page"), StartTimeoutMs))
            << unit.output().toStdString();
        ASSERT_TRUE(unit.signalAndWait(SIGTERM, StopTimeoutMs)) << unit.output().toStdString();
        const QString output = unit.output();
        EXPECT_TRUE(output.contains(QStringLiteral("Interface: hardware state 0"))) << output.toStdString();
        EXPECT_EQ(output.count(QStringLiteral("No panel port was found (looked for %1)").arg(row.names)), 1)
            << output.toStdString();
    }
}

// run-unit inside a network namespace that its caller made without a sysfs of its own (unshare -n
// as root; sysfs then lists the machine's interfaces): the unit still finds its port interfaces
// there and the wall's cards on them.
TEST(E2eStartup, RunUnitInANamespaceWithoutItsOwnSysfsFindsItsPorts)
{
    SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
    const QString scripts = QStringLiteral(CORVANE_SOURCE_DIR "/scripts");
    const QString build = QFileInfo(QStringLiteral(CORVANE_APP)).dir().absoluteFilePath(QStringLiteral("../.."));
    const QString cards = QStringLiteral("corvane-e2e-ns-%1").arg(getpid());
    QTemporaryDir folder;
    ReadProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVANE_STATUS_LOG_SECONDS"), QStringLiteral("1"));
    environment.insert(QStringLiteral("CORVANE_PROJECT_AT_START"), QStringLiteral("e2e"));
    environment.remove(QStringLiteral("DISPLAY"));
    ASSERT_TRUE(script.start(QStringLiteral("setsid"),
                             {QStringLiteral("unshare"), QStringLiteral("--net"), QStringLiteral("sh"),
                              QStringLiteral("-c"), QStringLiteral("ip link set lo up && exec \"$@\""),
                              QStringLiteral("sh"), scripts + QStringLiteral("/run-unit"), QStringLiteral("--build"),
                              build, QStringLiteral("--namespace"), cards, QStringLiteral("--root"),
                              folder.filePath(QStringLiteral("unit"))},
                             environment, folder.path()));
    const QRegularExpressionMatch panels =
        script.waitForMatch(QRegularExpression(QStringLiteral("Panels: 2\\d\\d found")), StartTimeoutMs);
    ::kill(-pid_t(script.process().processId()), SIGINT);
    const bool ended = script.process().waitForFinished(StopTimeoutMs);
    if (!ended)
        ::kill(-pid_t(script.process().processId()), SIGKILL);
    if (namespaceExists(cards))
        QProcess::execute(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("del"), cards});
    const QString output = script.output();
    EXPECT_TRUE(panels.hasMatch()) << "the wall's cards found\n" << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("No panel port was found"))) << output.toStdString();
    EXPECT_TRUE(ended) << output.toStdString();
    EXPECT_EQ(script.process().exitCode(), 130) << output.toStdString();
}

} // namespace
