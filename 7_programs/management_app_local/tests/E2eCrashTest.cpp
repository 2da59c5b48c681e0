// A real crash of the unit as `make run` starts it (scripts/run-unit: the program under the crash
// monitor): the program, crashed by its end-to-end crash hook, leaves a report package that the
// crash reporter saved in the unit's crash-dump folder (the minidump, the report with the
// program's last lines, the project's snapshot), a dump in which lldb finds the crashing frame of
// the program, and a rebooted unit whose program opens the last saved project again.
#include "management_app_local/tests/E2ePanelsSupport.h"
#include "management_app_local/tests/E2eSupport.h"

#include "testing/Bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>
#include <vector>

namespace {

// Generous for a loaded machine: a start of the unit takes 5 to 15 s, the reporter's countdown 5 s.
constexpr int CrashStartTimeoutMs = 180000;
constexpr int CrashStopTimeoutMs = 90000;
constexpr int DebuggerTimeoutMs = 180000;

// Whatever a failed case left: the script's process group, the processes it named, the cards'
// network namespace (the unit's goes with its object), the monitor's dump in /tmp.
struct CrashRunLeftovers
{
    e2e::ReadProcess &script;
    QString cardsNamespace;
    std::vector<pid_t> programs;
    QStringList files;

    ~CrashRunLeftovers()
    {
        if (script.running()) {
            ::kill(-pid_t(script.process().processId()), SIGTERM);
            script.process().waitForFinished(CrashStopTimeoutMs);
        }
        for (const pid_t pid : programs)
            if (e2e::processExists(pid))
                ::kill(pid, SIGKILL);
        if (QFileInfo::exists(QStringLiteral("/run/netns/") + cardsNamespace))
            QProcess::execute(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("del"), cardsNamespace});
        for (const QString &file : files)
            QFile::remove(file);
    }
};

// The pid of the pattern's first group, with the pattern's text after `after` in the output.
pid_t pidAfter(e2e::ReadProcess &script, const QString &after, const QString &pattern)
{
    const QRegularExpressionMatch match = script.waitForMatch(
        QRegularExpression(QRegularExpression::escape(after) + QStringLiteral("[\\s\\S]*") + pattern),
        CrashStartTimeoutMs);
    return match.hasMatch() ? pid_t(match.captured(1).toInt()) : 0;
}

TEST(E2eCrash, TheCrashedProgramIsReportedDebuggedAndRebootedIntoTheLastProject)
{
    SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
    const QString lldb = QStandardPaths::findExecutable(QStringLiteral("lldb"));
    if (lldb.isEmpty())
        GTEST_SKIP() << "lldb is not installed (scripts/install-deps installs it)";

    // run-unit makes the unit's port interfaces where it runs: in a namespace of this test.
    e2e_panels::NetworkNamespace unitSpace(QStringLiteral("corvane-crash"));
    ASSERT_TRUE(unitSpace.isValid());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString root = folder.filePath(QStringLiteral("unit"));
    // The temporary folder of the test's own processes (run-unit gives the unit one of its own).
    const QString tmp = folder.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(tmp));
    e2e::seedAutoLoadCountdown(root, 1);
    const QString crashFile = folder.filePath(QStringLiteral("crash-now"));

    const QString scripts = QStringLiteral(CORVANE_SOURCE_DIR "/scripts");
    const QString build = QFileInfo(QStringLiteral(CORVANE_APP)).dir().absoluteFilePath(QStringLiteral("../.."));
    const QString cards = QStringLiteral("corvane-crash-cards-%1").arg(getpid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), tmp);
    environment.insert(QStringLiteral("CORVANE_PROJECT_AT_START"), QStringLiteral("crash"));
    environment.insert(QStringLiteral("CORVANE_E2E_CRASH_FILE"), crashFile);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));

    e2e::ReadProcess script;
    CrashRunLeftovers leftovers{script, cards, {}, {}};
    // In a session of its own, so that the interrupt reaches its process group as Ctrl-C would.
    ASSERT_TRUE(script.start(
        QStringLiteral("setsid"),
        QStringList{QStringLiteral("ip")} +
            unitSpace.execArguments(scripts + QStringLiteral("/run-unit"),
                                    {QStringLiteral("--build"), build, QStringLiteral("--wall"),
                                     QStringLiteral(CORVANE_SOURCE_DIR "/4_engine/panel_simulator/walls/small.json"),
                                     QStringLiteral("--namespace"), cards, QStringLiteral("--root"), root}),
        environment, folder.path()));
    const auto text = [&] { return script.output().toStdString(); };

    const QString firstBoot = QStringLiteral("panel simulator started");
    const pid_t simulator = pidAfter(script, QString(), QStringLiteral("panel simulator started \\(pid (\\d+)\\)"));
    ASSERT_NE(simulator, 0) << text();
    leftovers.programs.push_back(simulator);
    const pid_t monitor = pidAfter(script, firstBoot, QStringLiteral("crash monitor started \\(pid (\\d+)\\)"));
    const pid_t program = pidAfter(script, firstBoot, QStringLiteral("unit's program started \\(pid (\\d+)\\)"));
    ASSERT_NE(monitor, 0) << text();
    ASSERT_NE(program, 0) << text();
    leftovers.programs.insert(leftovers.programs.end(), {monitor, program});
    EXPECT_TRUE(script.waitForText(QStringLiteral("Registered with crash dump server"), CrashStartTimeoutMs)) << text();

    // The project made at start is on disk before the crash.
    const QRegularExpressionMatch created = script.waitForMatch(
        QRegularExpression(QStringLiteral("Creating the project (\\S+) at start")), CrashStartTimeoutMs);
    ASSERT_TRUE(created.hasMatch()) << text();
    const QString project = created.captured(1);
    ASSERT_TRUE(script.waitForText(QStringLiteral("Interface: project page"), CrashStartTimeoutMs)) << text();
    ASSERT_TRUE(e2e_panels::pumpEventsUntil([&] { return QFileInfo::exists(project); }, CrashStartTimeoutMs))
        << project.toStdString();
    // And in the settings on disk as the most recent project, which the next start auto-loads.
    const QString projectName = QFileInfo(project).fileName();
    ASSERT_TRUE(e2e_panels::pumpEventsUntil(
        [&] {
            for (const QString &path : e2e::filesUnder(root, QStringLiteral("*.conf"))) {
                QFile settings(path);
                if (settings.open(QIODevice::ReadOnly) && settings.readAll().contains(projectName.toUtf8()))
                    return true;
            }
            return false;
        },
        CrashStartTimeoutMs))
        << text();

    {
        QFile trigger(crashFile);
        ASSERT_TRUE(trigger.open(QIODevice::WriteOnly));
    }
    const QString crashed = QStringLiteral("Crashing as %1 asked").arg(crashFile);
    ASSERT_TRUE(script.waitForText(crashed, CrashStartTimeoutMs)) << text();
    // The reporter reports in; after its countdown it saves the package and reboots the unit, whose
    // programs start again and auto-load the project.
    EXPECT_TRUE(script
                    .waitForMatch(QRegularExpression(QRegularExpression::escape(crashed) +
                                                     QStringLiteral("[\\s\\S]*unit   \\| connected\\n")),
                                  CrashStartTimeoutMs)
                    .hasMatch())
        << text();
    const QString reboot = QStringLiteral("run-unit: the unit reboots");
    const pid_t monitorAgain = pidAfter(script, reboot, QStringLiteral("crash monitor started \\(pid (\\d+)\\)"));
    const pid_t programAgain = pidAfter(script, reboot, QStringLiteral("unit's program started \\(pid (\\d+)\\)"));
    ASSERT_NE(monitorAgain, 0) << text();
    ASSERT_NE(programAgain, 0) << text();
    leftovers.programs.insert(leftovers.programs.end(), {monitorAgain, programAgain});
    const QRegularExpressionMatch loaded =
        script.waitForMatch(QRegularExpression(QRegularExpression::escape(reboot) +
                                               QStringLiteral("[\\s\\S]*Auto-loading project (\\S+)\\n")),
                            CrashStartTimeoutMs);
    ASSERT_TRUE(loaded.hasMatch()) << text();
    EXPECT_EQ(QFileInfo(loaded.captured(1)).fileName(), projectName);
    EXPECT_TRUE(script
                    .waitForMatch(QRegularExpression(QRegularExpression::escape(reboot) +
                                                     QStringLiteral("[\\s\\S]*Interface: project page")),
                                  CrashStartTimeoutMs)
                    .hasMatch())
        << text();
    EXPECT_FALSE(e2e::processExists(program));
    EXPECT_FALSE(e2e::processExists(monitor));
    EXPECT_FALSE(QFileInfo::exists(crashFile));

    // The package in the unit's crash-dump folder.
    const QStringList packages = e2e::filesUnder(root, QStringLiteral("crash_report_*.cdp"));
    ASSERT_EQ(packages.size(), 1) << text();
    EXPECT_EQ(QFileInfo(packages.first()).dir().dirName().toStdString(), "crash_dumps");
    const QString unpacked = folder.filePath(QStringLiteral("package"));
    ASSERT_TRUE(QDir().mkpath(unpacked));
    const auto untar = e2e_panels::runCommand(
        QStringLiteral("tar"), {QStringLiteral("-xzf"), packages.first(), QStringLiteral("-C"), unpacked});
    ASSERT_TRUE(untar && untar->exitCode == 0) << (untar ? untar->output.toStdString() : "tar did not end");
    const QStringList dumps = QDir(unpacked).entryList({QStringLiteral("*.dmp")}, QDir::Files);
    ASSERT_EQ(dumps.size(), 1) << QDir(unpacked).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    // The monitor wrote the dump into the unit's temporary folder; packaged, it is gone from there.
    // Nothing of the crash was written outside the unit's folder.
    leftovers.files << QStringLiteral("/tmp/") + dumps.first();
    EXPECT_TRUE(e2e::filesUnder(root, QStringLiteral("*.dmp")).isEmpty()) << text();
    for (const QString &outside :
         {QStringLiteral("/tmp/") + dumps.first(), QLatin1Char('/') + QFileInfo(packages.first()).fileName()})
        EXPECT_FALSE(QFileInfo::exists(outside)) << outside.toStdString();
    const QString dump = QDir(unpacked).filePath(dumps.first());
    EXPECT_TRUE(
        QFileInfo::exists(QDir(unpacked).filePath(QFileInfo(dump).completeBaseName() + QStringLiteral(".zvb"))));
    QFile report(QDir(unpacked).filePath(QStringLiteral("report.xml")));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(report.readAll());
    // The program's name and version from the crash client information that it filled.
    EXPECT_TRUE(xml.contains(QStringLiteral("<Name>Corvane</Name>"))) << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("<Version>0.0 (Revision )</Version>"))) << xml.toStdString();
    // The program's last lines, as the monitor kept them.
    EXPECT_TRUE(xml.contains(QStringLiteral("<Entry>")) && xml.contains(QStringLiteral("Crashing as ")))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("Registered with crash dump server"))) << xml.toStdString();

    // The debugger reads the dump against the program's own file and symbols.
    QProcess debugger;
    debugger.setProcessChannelMode(QProcess::MergedChannels);
    debugger.start(lldb,
                   {QStringLiteral("--no-lldbinit"), QStringLiteral("--batch"), QStringLiteral("--core"), dump,
                    QStringLiteral("-o"), QStringLiteral("thread list"), QStringLiteral("-o"), QStringLiteral("bt")});
    ASSERT_TRUE(debugger.waitForFinished(DebuggerTimeoutMs));
    const QString backtrace = QString::fromLocal8Bit(debugger.readAll());
    EXPECT_TRUE(backtrace.contains(QStringLiteral("stop reason = signal SIGSEGV"))) << backtrace.toStdString();
    EXPECT_TRUE(backtrace.contains(QStringLiteral("corvane-app`LocalManagementApp::crashForEndToEndTest")))
        << backtrace.toStdString();
    EXPECT_TRUE(backtrace.contains(QStringLiteral("LocalManagementApp::crashWhenAsked"))) << backtrace.toStdString();

    // Ctrl-C stops the rebooted unit as any other.
    ::kill(-pid_t(script.process().processId()), SIGINT);
    ASSERT_TRUE(script.process().waitForFinished(CrashStopTimeoutMs)) << text();
    EXPECT_EQ(script.process().exitCode(), 130) << text();
    EXPECT_TRUE(script.output().contains(QStringLiteral("run-unit: panel network removed"))) << text();
    for (const pid_t pid : leftovers.programs)
        EXPECT_FALSE(e2e::processExists(pid)) << pid;
}

} // namespace
