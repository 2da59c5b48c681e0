// The monitor program over the test child: what reaches the reporter after a crash with a dump,
// a clean exit and a death without a dump, the lines kept, and a dump that a debugger reads.
#include "MonitorHarness.h"

#include "crash_monitor/CrashInformation.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// After the reporter's first start, long enough for a second start to show.
constexpr int SecondStartWaitMs = 1500;

// Both ends are included, so 49 to 149 gives 101 lines. The numbers match the child's, which
// counts from zero.
QStringList expectedLines(int first, int last)
{
    QStringList lines;
    for (int i = first; i <= last; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines;
}

// Joins the lines into one std::string, which gtest prints in readable form when a comparison
// fails.
std::string joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('|')).toStdString();
}

// Starts the child under the monitor and waits for the reporter's first start.
CrashInformation crashAndRead(MonitorHarness &monitor, const QStringList &childArguments)
{
    monitor.startChild(childArguments);
    CrashInformation information;
    if (!monitor.waitForReporterStarts(1)) {
        // ADD_FAILURE and a return stand in for ASSERT, which gtest allows only in functions that
        // return void. The caller then goes on with an information object that is empty.
        ADD_FAILURE() << "the reporter was not started; the monitor wrote:\n" << qPrintable(monitor.output());
        return information;
    }
    // A second start would come only after the first, so the count is checked again after this
    // wait; checking at once could miss it.
    QTest::qWait(SecondStartWaitMs);
    EXPECT_EQ(monitor.reporterArguments().size(), 1) << "the reporter is started once";
    const QStringList kept = monitor.keptInformationFiles();
    if (kept.size() != 1) {
        ADD_FAILURE() << "the reporter got no crash information file";
        return information;
    }
    EXPECT_TRUE(readInformationFile(kept.first(), information));
    if (!information.dumpPath.isEmpty())
        monitor.removeLater(information.dumpPath);
    // Compares the record with itself from the third character on, so only its first two
    // characters are tested: it must begin with "1 ", for one argument. After a clean exit the
    // record is just "0".
    EXPECT_EQ(monitor.reporterArguments().first(), QStringLiteral("1 ") + monitor.reporterArguments().first().mid(2));
    return information;
}

TEST(CrashMonitor, WithoutATargetItEndsWithMinusOne)
{
    MonitorHarness monitor;
    ASSERT_TRUE(monitor.ready());
    monitor.start({});
    ASSERT_TRUE(monitor.monitor().waitForFinished(60000));
    // An exit status keeps only eight bits, so minus one arrives as 255.
    EXPECT_EQ(monitor.monitor().exitCode(), 255);
    EXPECT_TRUE(monitor.output().contains(QStringLiteral("No target specified")));
    // The monitor ended before any application ran, so there is nothing to report and the reporter
    // must not have been started.
    EXPECT_TRUE(monitor.reporterArguments().isEmpty());
}

TEST(CrashMonitor, AProgramThatCannotStartEndsItWithMinusOne)
{
    MonitorHarness monitor;
    ASSERT_TRUE(monitor.ready());
    // A path inside the harness's own folder, so that no program installed on the machine can be
    // found under the name.
    monitor.start({monitor.folder() + QStringLiteral("/no_such_program")});
    ASSERT_TRUE(monitor.monitor().waitForFinished(90000));
    EXPECT_EQ(monitor.monitor().exitCode(), 255);
    EXPECT_TRUE(monitor.output().contains(QStringLiteral("Failed to start application")));
    EXPECT_TRUE(monitor.output().contains(QStringLiteral("Failed to initialise crash reporter")));
}

TEST(CrashMonitor, ACrashHandsTheDumpAndTheLast101LinesToTheReporter)
{
    MonitorHarness monitor;
    ASSERT_TRUE(monitor.ready());
    // Taken before the child starts, and its counterpart after the reading, so that the crash time
    // must fall between the two.
    const QDateTime before = QDateTime::currentDateTime();
    const CrashInformation information =
        crashAndRead(monitor, {QStringLiteral("lines"), QStringLiteral("150"), QStringLiteral("segv")});
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_EQ(joined(information.outputLines), joined(expectedLines(49, 149)));
    // The crash came between the start and the reading, in whole seconds.
    EXPECT_TRUE(information.crashTime >= before.addSecs(-1) && information.crashTime <= after.addSecs(1))
        << qPrintable(information.crashTime.toString());
    ASSERT_FALSE(information.dumpPath.isEmpty());
    // In the system's temporary folder: the monitor's TMPDIR, none of the machine's own.
    EXPECT_EQ(QFileInfo(information.dumpPath).absolutePath(), QFileInfo(monitor.temporaryFolder()).absoluteFilePath());
    EXPECT_TRUE(information.dumpPath.endsWith(QStringLiteral(".dmp")));
    QFile dump(information.dumpPath);
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    // A minidump file begins with this signature.
    EXPECT_EQ(dump.read(4), QByteArray("MDMP"));
    // The dump holds memory of the crashed process, so neither the group nor others may read it.
    EXPECT_EQ(QFileInfo(information.dumpPath).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    // Every line was echoed.
    EXPECT_TRUE(monitor.output().contains(QStringLiteral("line 0\n")));
    EXPECT_TRUE(monitor.output().contains(QStringLiteral("line 149\n")));
}

TEST(CrashMonitor, ACleanExitStartsTheReporterOnceWithoutArguments)
{
    MonitorHarness monitor;
    ASSERT_TRUE(monitor.ready());
    monitor.startChild({QStringLiteral("lines"), QStringLiteral("3"), QStringLiteral("exit")});
    ASSERT_TRUE(monitor.waitForReporterStarts(1)) << qPrintable(monitor.output());
    // Long enough for a wrongly repeated start to be recorded before the list is compared as a
    // whole.
    QTest::qWait(SecondStartWaitMs);
    EXPECT_EQ(monitor.reporterArguments(), QStringList{QStringLiteral("0")});
    EXPECT_TRUE(monitor.keptInformationFiles().isEmpty());
    EXPECT_TRUE(monitor.output().contains(QStringLiteral("Client process exit")));
    // The monitor keeps running after the application's end.
    EXPECT_EQ(monitor.monitor().state(), QProcess::Running);
}

// SIGKILL cannot be caught, so the client in the child gets no chance to ask for a dump. The
// reporter must still get an information file, with the time and the output but an empty dump
// path.
TEST(CrashMonitor, ADeathWithoutADumpStillReachesTheReporterWithoutADumpPath)
{
    MonitorHarness monitor;
    ASSERT_TRUE(monitor.ready());
    const CrashInformation information =
        crashAndRead(monitor, {QStringLiteral("lines"), QStringLiteral("5"), QStringLiteral("kill")});
    EXPECT_TRUE(information.dumpPath.isEmpty());
    EXPECT_TRUE(information.crashTime.isValid());
    // The child's first line is its crash-dump client's.
    ASSERT_EQ(information.outputLines.size(), 6);
    EXPECT_TRUE(information.outputLines.first().contains(QStringLiteral("Registered with crash dump server")));
    EXPECT_EQ(joined(information.outputLines.mid(1)), joined(expectedLines(0, 4)));
}

TEST(CrashMonitor, ALineIsKeptUpToAZeroByte)
{
    MonitorHarness monitor;
    ASSERT_TRUE(monitor.ready());
    monitor.startChild({QStringLiteral("nul")});
    ASSERT_TRUE(monitor.waitForReporterStarts(1)) << qPrintable(monitor.output());
    const QString output = monitor.output();
    EXPECT_TRUE(output.contains(QStringLiteral("before\n")));
    // The child writes "before", a zero byte and "after" as one line. What follows the zero byte
    // is dropped up to the line's end, yet the echoed line still ends with its line break.
    EXPECT_FALSE(output.contains(QStringLiteral("after")));
}

// Runs the CRASH_MONITOR_LIFETIME program instead of the monitor and takes the dump's path from
// the "dump=" text in its output. The file is looked for only after that program has ended.
TEST(CrashMonitor, DestroyingTheApplicationObjectAfterACrashDeletesTheDump)
{
    QTemporaryDir tmp;
    QProcess lifetime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Puts the dump into a folder of this test, which goes away with it, and lets the check below
    // tell that the path lies there.
    environment.insert(QStringLiteral("TMPDIR"), tmp.path());
    lifetime.setProcessEnvironment(environment);
    lifetime.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList arguments{QStringLiteral(CRASH_MONITOR_CHILD), QStringLiteral("lines"), QStringLiteral("1"),
                                QStringLiteral("segv")};
    // Root can give the program an IPC namespace of its own, which keeps its System V shared
    // memory apart from the machine's. Creating one needs privileges, so any other user runs it
    // directly.
    if (geteuid() == 0)
        lifetime.start(QStringLiteral("unshare"),
                       QStringList{QStringLiteral("--ipc"), QStringLiteral(CRASH_MONITOR_LIFETIME)} + arguments);
    else
        lifetime.start(QStringLiteral(CRASH_MONITOR_LIFETIME), arguments);
    ASSERT_TRUE(lifetime.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(lifetime.readAll());
    const QRegularExpressionMatch dump = QRegularExpression(QStringLiteral("dump=(\\S+\\.dmp)")).match(output);
    // Has to stop the test here: without a match the captured path is empty, and the last check
    // would pass although no dump was ever seen.
    ASSERT_TRUE(dump.hasMatch()) << qPrintable(output);
    EXPECT_TRUE(dump.captured(1).startsWith(tmp.path() + QLatin1Char('/'))) << qPrintable(output);
    EXPECT_FALSE(QFile::exists(dump.captured(1)));
}

// lldb reads the dump with the crashing thread's registers and stack and the modules' files.
TEST(CrashMonitor, TheDumpLoadsInLldbWithTheCrashingThreadAndItsBacktrace)
{
    const QString lldb = QStandardPaths::findExecutable(QStringLiteral("lldb"));
    if (lldb.isEmpty())
        GTEST_SKIP() << "lldb is not installed (scripts/install-deps installs it)";
    MonitorHarness monitor;
    ASSERT_TRUE(monitor.ready());
    const CrashInformation information =
        crashAndRead(monitor, {QStringLiteral("lines"), QStringLiteral("1"), QStringLiteral("threads")});
    ASSERT_FALSE(information.dumpPath.isEmpty());
    QProcess debugger;
    debugger.setProcessChannelMode(QProcess::MergedChannels);
    // In batch mode lldb loads the dump as a core file, runs the two commands in order and quits.
    // The thread list shows the stop reason, and "bt" the frames of the selected thread.
    debugger.start(lldb,
                   {QStringLiteral("--no-lldbinit"), QStringLiteral("--batch"), QStringLiteral("--core"),
                    information.dumpPath, QStringLiteral("-o"), QStringLiteral("thread list"), QStringLiteral("-o"),
                    QStringLiteral("bt")});
    ASSERT_TRUE(debugger.waitForFinished(120000));
    const QString text = QString::fromLocal8Bit(debugger.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("stop reason = signal SIGSEGV"))) << qPrintable(text);
    // The child's main calls crashMonitorChildOuter, which calls crashMonitorChildFault, where the
    // fault happens. Finding all three names shows that the registers, the copied stack and the
    // module list fit together well enough to unwind.
    EXPECT_TRUE(text.contains(QStringLiteral("crashMonitorChildFault"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("crashMonitorChildOuter"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("main"))) << qPrintable(text);
    // The second thread is in the dump too.
    EXPECT_GE(text.count(QStringLiteral("thread #")), 2) << qPrintable(text);
}

} // namespace
