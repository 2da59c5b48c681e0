/*
 * Keeps the parts of one crash report and packs them on request. The crash information, comments
 * and snapshot have to be set before createReportPackage(), which takes them as they are then and
 * asks for the client information anew. removeTemporaryFiles() comes last, since a later package
 * would lack what it removed.
 */
#include "crash_reporter/CrashReport.h"

#include "crash_reporter/CrashReportPackage.h"
#include "processor_status/SharedClientInfo.h"

#include <QDebug>
#include <QFile>
#include <QTemporaryFile>

CrashReport::CrashReport(std::function<SharedClientInfo *()> clientInfo) : m_clientInfo(std::move(clientInfo)) { }

CrashReport::~CrashReport() = default;

void CrashReport::setCrashInformation(const CrashInformation &information)
{
    m_dumpPath = information.dumpPath;
    m_crashTime = information.crashTime;
    m_outputLines = information.outputLines;
}

QString CrashReport::projectSnapshotPath() const
{
    return m_projectSnapshot ? m_projectSnapshot->fileName() : QString();
}

void CrashReport::createProjectSnapshot()
{
    // Removes the earlier snapshot first, so a failed attempt leaves none rather than an outdated
    // one.
    m_projectSnapshot.reset();
    m_projectSnapshot = createProjectSnapshotFile(clientInfo());
}

bool CrashReport::createReportPackage(const QString &targetPath)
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
    m_packaged = true;
    return true;
}

void CrashReport::removeTemporaryFiles()
{
    m_projectSnapshot.reset();
    // Until a package has been built, the dump is the only copy and stays.
    if (!m_packaged || m_dumpPath.isEmpty())
        return;
    // A dump that is already gone is no failure.
    if (!QFile::remove(m_dumpPath) && QFile::exists(m_dumpPath))
        qDebug("Could not remove the dump %s", qPrintable(m_dumpPath));
}
