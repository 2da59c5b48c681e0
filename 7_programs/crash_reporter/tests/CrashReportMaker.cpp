// Plays the crash reporter's start as far as the package goes: the reporter's application object
// on the shared client information of its own process (filled here as the application leaves it:
// "Corvane", the working folder of the first argument, a project id), the crash information of
// the second argument (a dump path, "-" for none) and a package built at the third. Prints
// "snapshot=<0|1>" and "built=<0|1> unsaved=<0|1>".
#include "crash_reporter/ZentavoCrashReporterApplication.h"

#include "processor_status/SharedClientInfo.h"

#include <QUuid>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    ZentavoCrashReporterApplication application(argc, argv);
    if (argc != 4)
        return 2;
    SharedClientInfo *info = sharedClientInfo();
    if (!info)
        return 3;
    std::strncpy(info->productName, "Corvane", sizeof info->productName - 1);
    std::strncpy(info->projectWorkingFolder, argv[1], sizeof info->projectWorkingFolder - 1);
    const QByteArray id = QUuid(QStringLiteral("{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}")).toRfc4122();
    std::memcpy(info->projectUuid, id.constData(), sizeof info->projectUuid);

    CrashInformation crash;
    crash.dumpPath = std::strcmp(argv[2], "-") == 0 ? QString() : QString::fromLocal8Bit(argv[2]);
    crash.crashTime = QDateTime(QDate(2026, 3, 1), QTime(14, 3, 9));
    crash.outputLines = {QStringLiteral("last line")};
    application.setCrashInformation(crash);
    application.setUnsavedReport(true);
    application.createProjectSnapshot();
    std::printf("snapshot=%d\n", application.projectSnapshotPath().isEmpty() ? 0 : 1);
    const bool built = application.createReportPackage(QString::fromLocal8Bit(argv[3]));
    std::printf("built=%d unsaved=%d\n", built ? 1 : 0, application.unsavedReport() ? 1 : 0);
    return 0;
}
