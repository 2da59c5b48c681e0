// Two simulated units as a redundant pair: corvane-app twice, each in a network namespace of its
// own, their first trunk interfaces joined by a veth pair. The primary takes control, the backup
// stands by while it hears the primary; the primary is killed and the backup takes control within
// the partner time-out (1 s, the failover properties' default) and one 250 ms tick of the
// redundancy manager.
#include "main/management_app_local/tests/E2ePanelsSupport.h"

#include "hardware/IoEthNames.h"

#include "testing/Bytes.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace e2e_failover_test {

using namespace e2e_panels;

constexpr int StartTimeoutMs = 120000;
constexpr qint64 PartnerTimeoutMs = 1000;
constexpr qint64 TickMs = 250;
// What a loaded two-core machine may add to the protocol's own times: the program's event loop,
// the archive change that publishes the state and the log line.
constexpr qint64 SchedulingSlackMs = 750;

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

    QElapsedTimer sinceKill;
    ::kill(pid_t(primary.pid()), SIGKILL);
    sinceKill.start();
    const auto loss = backup.waitForLine(QRegularExpression(QStringLiteral("^.*[Pp]artner.*$")), StartTimeoutMs);
    const qint64 detectedMs = sinceKill.elapsed();
    const auto control = backup.waitForLine(InControl, StartTimeoutMs);
    const qint64 tookOverMs = sinceKill.elapsed();
    ASSERT_TRUE(control) << backup.output().toStdString();
    std::fprintf(stderr, "partner loss seen after %lld ms (%s), control taken after %lld ms\n",
                 static_cast<long long>(detectedMs), loss ? qPrintable(loss->captured(0)) : "no line",
                 static_cast<long long>(tookOverMs));
    RecordProperty("detected_ms", int(detectedMs));
    RecordProperty("took_over_ms", int(tookOverMs));
    EXPECT_GE(tookOverMs, PartnerTimeoutMs - TickMs);
    EXPECT_LE(tookOverMs, PartnerTimeoutMs + TickMs + SchedulingSlackMs);

    primary.kill();
    EXPECT_TRUE(backup.terminate()) << backup.output().toStdString();
}

} // namespace e2e_failover_test
