#include "crash_reporter/ZentavoCrashReporterApplication.h"

#include "crash_reporter/CrashReportPackage.h"
#include "processor_status/SharedClientInfo.h"

#include <QTemporaryFile>

ZentavoCrashReporterApplication::ZentavoCrashReporterApplication(int &argc, char **argv) : QApplication(argc, argv) { }

ZentavoCrashReporterApplication::~ZentavoCrashReporterApplication() = default;

void ZentavoCrashReporterApplication::setCrashInformation(const CrashInformation &information)
{
    m_dumpPath = information.dumpPath;
    m_crashTime = information.crashTime;
    m_outputLines = information.outputLines;
}

QString ZentavoCrashReporterApplication::projectSnapshotPath() const
{
    return m_projectSnapshot ? m_projectSnapshot->fileName() : QString();
}

SharedClientInfo *ZentavoCrashReporterApplication::clientInfo() const
{
    return sharedClientInfo();
}

void ZentavoCrashReporterApplication::createProjectSnapshot()
{
    m_projectSnapshot.reset();
    m_projectSnapshot = createProjectSnapshotFile(clientInfo());
}

bool ZentavoCrashReporterApplication::createReportPackage(const QString &targetPath)
{
    CrashReportPackageInputs inputs;
    inputs.info = clientInfo();
    inputs.dumpPath = m_dumpPath;
    if (inputs.info)
        inputs.report = crashReportData(*inputs.info, m_crashTime, m_outputLines, m_comments);
    inputs.snapshotPath = projectSnapshotPath();
    if (!buildCrashReportPackage(inputs, targetPath))
        return false;
    m_unsavedReport = false;
    return true;
}
