// The reporter program on a simulated unit, offscreen, with the shared client information of its
// own temporary folder: unattended it saves the report, marks the crash and reboots the unit (the
// simulated board reset ends it with exit code 3); without arguments it prints "connected" and
// stays on the switch-off page.
#include "crash_monitor/CrashInformation.h"
#include "processor_status/SharedClientInfo.h"

#include "testing/Environment.h"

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

    void start(QProcess &program, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), folder.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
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

} // namespace
