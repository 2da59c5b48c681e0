// Two simulated units as a redundant pair: corvane-app twice, each in a network namespace of its
// own, their first trunk interfaces joined by a veth pair. The primary takes control, the backup
// stands by while it hears the primary; the primary is killed and the backup, having lost its
// partner, takes control. How long the take-over takes is recorded, not held to a bound: the
// protocol's timing is held on virtual time by its own tests, and the real take-over beside the
// partner time-out is a benchmark of the redundancy pair.
#include "management_app_local/tests/E2ePanelsSupport.h"

#include "hardware/IoEthNames.h"

#include "testing/Bytes.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace e2e_failover_test {

using namespace e2e_panels;

constexpr int StartTimeoutMs = 120000;
// The partner time-out of the failover properties' default.
constexpr qint64 PartnerTimeoutMs = 1000;

const QRegularExpression InControl(QStringLiteral("Failover: this unit is in control of the panels"));
const QRegularExpression OnStandby(QStringLiteral("Failover: this unit is on standby"));

QProcessEnvironment failoverHooks(const char *role)
{
    QProcessEnvironment hooks;
    hooks.insert(QStringLiteral("CORVANE_PROJECT_AT_START"), QStringLiteral("pair"));
    hooks.insert(QStringLiteral("CORVANE_E2E_FAILOVER_ROLE"), QString::fromLatin1(role));
    // A unit ignores frames of its own serial number as its own come back through a loop.
    hooks.insert(QStringLiteral("CORVANE_SIMULATED_SERIAL"), QStringLiteral("SIM7-%1").arg(QLatin1String(role)));
    return hooks;
}

TEST(E2eFailover, TheBackupTakesControlWhenThePrimaryIsKilled)
{
    SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
    NetworkNamespace primarySide(QStringLiteral("corvane-e2e-primary"));
    NetworkNamespace backupSide(QStringLiteral("corvane-e2e-backup"));
    ASSERT_TRUE(primarySide.isValid() && backupSide.isValid());
    const QString linked = linkNamespaces(primarySide, backupSide, Hardware::trunkInterfaceName(1));
    ASSERT_TRUE(linked.isEmpty()) << linked.toStdString();

    UnitProgram primary;
    ASSERT_TRUE(primary.start(primarySide, 7, failoverHooks("primary")));
    ASSERT_TRUE(primary.waitForLine(InControl, StartTimeoutMs)) << primary.output().toStdString();

    UnitProgram backup;
    ASSERT_TRUE(backup.start(backupSide, 7, failoverHooks("backup")));
    ASSERT_TRUE(backup.waitForLine(OnStandby, StartTimeoutMs)) << backup.output().toStdString();
    // While it hears the primary the backup stays on standby, well past the partner time-out.
    EXPECT_FALSE(backup.waitForLine(InControl, int(3 * PartnerTimeoutMs))) << backup.output().toStdString();
    EXPECT_TRUE(primary.isRunning());

    // The take-over comes once, after the kill.
    QElapsedTimer sinceKill;
    const int controlLinesBefore = backup.output().count(InControl);
    ::kill(pid_t(primary.pid()), SIGKILL);
    sinceKill.start();
    const auto control = backup.waitForLine(InControl, StartTimeoutMs);
    const qint64 tookOverMs = sinceKill.elapsed();
    ASSERT_TRUE(control) << backup.output().toStdString();
    EXPECT_EQ(backup.output().count(InControl), controlLinesBefore + 1) << backup.output().toStdString();
    std::fprintf(stderr, "control taken after %lld ms\n", static_cast<long long>(tookOverMs));
    RecordProperty("took_over_ms", int(tookOverMs));

    primary.kill();
    EXPECT_TRUE(backup.terminate()) << backup.output().toStdString();
}

} // namespace e2e_failover_test
