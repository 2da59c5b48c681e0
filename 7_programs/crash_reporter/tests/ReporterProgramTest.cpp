// The reporter program on a simulated unit, offscreen, with the shared client information of its
// own temporary folder: unattended it saves the report, marks the crash and reboots the unit (the
// simulated board reset ends it with exit code 3); without arguments it prints "connected" and
// stays on the switch-off page; on an X server without a window manager its pages cover the
// screen.
#include "crash_monitor/CrashInformation.h"
#include "processor_status/SharedClientInfo.h"

#include "testing/Environment.h"
#include "testing/XServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

class ReporterProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The segment's key file lies in the temporary folder: the program, given the same one,
        // attaches this segment and no other test's.
        testing_support::ScopedEnvironment tmp("TMPDIR", folder.path().toLocal8Bit().constData());
        info = openSharedClientInfo(QString::fromLatin1(SharedClientInfo::Key));
        ASSERT_TRUE(info);
        std::strcpy(info->productName, "Corvane");
        const QByteArray dumps = dumpFolder().toLocal8Bit();
        std::strncpy(info->crashDumpDirectory, dumps.constData(), sizeof info->crashDumpDirectory - 1);
        info->processorStatus.productType = 7;
    }

    QString dumpFolder() const { return folder.filePath(QStringLiteral("crash_dumps")); }

    // Offscreen, or on the X server of that display.
    void start(QProcess &program, const QStringList &arguments, const QString &display = QString())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), folder.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                           display.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
        if (!display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("CORVANE_SIMULATED_UNIT"), QStringLiteral("7"));
        environment.insert(QStringLiteral("CORVANE_SIMULATED_ROOT"), folder.filePath(QStringLiteral("unit")));
        environment.insert(QStringLiteral("HOME"), folder.path());
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(CRASH_REPORTER_PROGRAM), arguments);
        ASSERT_TRUE(program.waitForStarted(60000));
    }

    QTemporaryDir folder;
    std::shared_ptr<SharedClientInfo> info;
};

TEST_F(ReporterProgramTest, UnattendedItSavesMarksAndRebootsTheUnit)
{
    info->showCrashDialog = 0;
    CrashInformation crash;
    crash.crashTime = QDateTime(QDate(2026, 3, 1), QTime(14, 3, 9));
    const QString information = folder.filePath(QStringLiteral("crash_information"));
    {
        QFile file(information);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(writeCrashInformation(&file, crash));
    }
    QProcess program;
    start(program, {information});
    // Bounds a hang only.
    ASSERT_TRUE(program.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(program.readAllStandardOutput() + program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << qPrintable(output);
    EXPECT_EQ(program.exitCode(), 3) << "the board reset: " << qPrintable(output);
    EXPECT_TRUE(output.contains(QStringLiteral("connected\n"))) << qPrintable(output);
    EXPECT_TRUE(QFile::exists(dumpFolder() + QStringLiteral("/crash_report_2026-03-01_14-03-09.cdp")))
        << qPrintable(output);
    EXPECT_TRUE(QFile::exists(dumpFolder() + QStringLiteral("/.unclean_exit")));
    EXPECT_FALSE(QFile::exists(information));
}

TEST_F(ReporterProgramTest, WithoutArgumentsItStaysOnTheSwitchOffPage)
{
    QProcess program;
    start(program, {});
    QByteArray output;
    // Bounds a hang only.
    while (!output.contains("connected\n") && program.waitForReadyRead(60000))
        output += program.readAllStandardOutput();
    EXPECT_TRUE(output.contains("connected\n"));
    EXPECT_EQ(program.state(), QProcess::Running) << "the page waits for the switch-off";
    program.kill();
    program.waitForFinished(60000);
}

// On an X server without a window manager, where nothing resizes a window for its full-screen
// state, the reporter's window covers the screen from the top left: the switch-off page, and the
// crash page of a report it shows (no countdown: it waits for the operator).
TEST_F(ReporterProgramTest, OnXWithoutAWindowManagerItsPagesCoverTheScreen)
{
    testing_support::XServer x(QSize(1920, 1080));
    ASSERT_TRUE(x.running()) << x.error().toStdString();
    info->showCrashDialog = 1;
    info->crashRestartTimeout = 0;
    const QString information = folder.filePath(QStringLiteral("crash_information"));
    const struct
    {
        const char *page;
        bool withReport;
    } runs[] = {{"switch-off page", false}, {"crash page", true}};
    for (const auto &run : runs) {
        SCOPED_TRACE(run.page);
        QStringList arguments;
        if (run.withReport) {
            CrashInformation crash;
            crash.crashTime = QDateTime(QDate(2026, 3, 1), QTime(14, 3, 9));
            QFile file(information);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(writeCrashInformation(&file, crash));
            arguments << information;
        }
        QProcess program;
        start(program, arguments, x.display());
        QByteArray output;
        // Bounds a hang only: the window maps once the launch event has run.
        const QDeadlineTimer deadline(60000);
        QString shown;
        while (!deadline.hasExpired() && program.state() == QProcess::Running) {
            program.waitForReadyRead(100);
            output += program.readAllStandardOutput();
            // The window takes the program's name: it is made before the application names itself.
            shown = x.viewableWindows(QStringLiteral("corvane_crash_reporter"));
            if (output.contains("connected\n") && shown == QStringLiteral("corvane_crash_reporter 1920x1080+0+0\n"))
                break;
        }
        EXPECT_EQ(shown.toStdString(), "corvane_crash_reporter 1920x1080+0+0\n") << output.toStdString();
        EXPECT_EQ(program.state(), QProcess::Running) << "the page waits for the operator";
        program.kill();
        program.waitForFinished(60000);
    }
}

} // namespace
