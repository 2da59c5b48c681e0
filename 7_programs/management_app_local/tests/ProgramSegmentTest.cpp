// The program from main on the simulated unit hands the crash client information segment to its
// application and engine: what they write is in the segment that the crash monitor and the crash
// reporter attach.
#include "management_app_local/tests/LocalTestSupport.h"

#include "processor_status/SharedClientInfo.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace {

// The segment of the key as a process whose temporary folder is folder sees it: the system-wide
// key derives from a file there, so the program's segment of this run is nobody else's.
std::shared_ptr<SharedClientInfo> segmentUnder(const QString &folder)
{
    const QByteArray saved = qgetenv("TMPDIR");
    const bool hadSaved = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(folder));
    std::shared_ptr<SharedClientInfo> info = openSharedClientInfo(QString::fromLatin1(SharedClientInfo::Key));
    if (hadSaved)
        qputenv("TMPDIR", saved);
    else
        qunsetenv("TMPDIR");
    return info;
}

TEST(ProgramSegment, TheRunningProgramFillsTheCrashClientInformation)
{
    QTemporaryDir folder;
    const QString segmentFolder = folder.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(segmentFolder));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVANE_SIMULATED_UNIT"), QStringLiteral("7"));
    environment.insert(QStringLiteral("CORVANE_SIMULATED_ROOT"), folder.filePath(QStringLiteral("unit")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TMPDIR"), segmentFolder);
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(CORVANE_APP), QStringList());
    ASSERT_TRUE(program.waitForStarted(10000));

    // The program creates the segment at start; this process attaches it and keeps its content.
    ASSERT_TRUE(pumpUntil(
        [&] {
            return !QDir(segmentFolder).entryList({QStringLiteral("qipc_sharedmemory_*")}, QDir::Files).isEmpty() ||
                program.state() != QProcess::Running;
        },
        60000));
    const std::shared_ptr<SharedClientInfo> info = segmentUnder(segmentFolder);
    ASSERT_TRUE(info);
    // The identity comes from the application at start, the processor status from the engine once
    // the platform is chosen.
    auto filled = [&] {
        return std::strncmp(info->productName, "Corvane", sizeof info->productName) == 0 &&
            info->processorStatus.productType == 7;
    };
    pumpUntil([&] { return filled() || program.state() != QProcess::Running; }, 60000);
    const bool wasFilled = filled();
    const QString crashFolder = QString::fromLocal8Bit(
        info->crashDumpDirectory, int(qstrnlen(info->crashDumpDirectory, SharedClientInfo::PathFieldSize)));
    const uint8_t productType = info->processorStatus.productType;
    const bool showCrashDialog = info->showCrashDialog;

    kill(pid_t(program.processId()), SIGTERM);
    EXPECT_TRUE(program.waitForFinished(30000));
    const std::string output = program.readAll().toStdString();
    ASSERT_TRUE(wasFilled) << "product type " << int(productType) << "\n" << output;
    EXPECT_TRUE(crashFolder.endsWith(QStringLiteral("/crash_dumps"))) << crashFolder.toStdString();
    EXPECT_TRUE(showCrashDialog) << "preference 8 defaults to true";
}

} // namespace
