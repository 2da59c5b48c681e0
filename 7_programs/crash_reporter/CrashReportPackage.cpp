#include "crash_reporter/CrashReportPackage.h"

#include "crash_reporter/ProjectSnapshotCopy.h"
#include "processor_status/SharedClientInfo.h"
#include "vortan_core/FileArchive.h"
#include "zentavo_session_data/ZentavoProject.h"

#include <QDebug>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUuid>
#include <QXmlStreamWriter>

#include <cstring>

namespace {

// A NUL-terminated text inside its fixed field; a field without its NUL ends at the field's end.
template<size_t N> QByteArray fieldText(const char (&field)[N])
{
    return QByteArray(field, int(strnlen(field, N)));
}

bool fail(const char *message)
{
    qDebug("%s", message);
    return false;
}

// The archive after a snapshot's header, holding the database copy when one is named; true when
// every byte of it reached the device.
bool writeSnapshotBody(QFileDevice &device, const QString &database)
{
    FileArchive archive;
    if (!archive.open(FileArchive::Write, &device, FileArchive::TarGzip))
        return false;
    const bool added = database.isEmpty() || archive.addPathAs(database, QStringLiteral("archive.zvb"));
    return archive.close() && added && device.flush();
}

} // namespace

CrashReportData crashReportData(const SharedClientInfo &info, const QDateTime &crashTime,
                                const QList<QString> &outputLines, const QString &comments)
{
    CrashReportData data;
    data.crashTime = crashTime;
    data.applicationName = QString::fromLocal8Bit(fieldText(info.productName));
    data.version = info.softwareVersion.toString(false);
    data.revision = QString::fromLocal8Bit(fieldText(info.buildRevision));
    if (info.suppressProcessorStatus == 0)
        data.processorStatus = &info.processorStatus;
    data.outputLines = outputLines;
    data.comments = comments;
    return data;
}

std::unique_ptr<QTemporaryFile> createProjectSnapshotFile(const SharedClientInfo *info)
{
    if (!info)
        return nullptr;
    const QString workingFolder = QString::fromUtf8(fieldText(info->projectWorkingFolder));
    if (workingFolder.isEmpty())
        return nullptr;
    auto snapshot = std::make_unique<QTemporaryFile>();
    if (!snapshot->open())
        return nullptr;
    const QUuid projectId = QUuid::fromRfc4122(
        QByteArray::fromRawData(reinterpret_cast<const char *>(info->projectUuid), sizeof info->projectUuid));
    if (!ZentavoProject::writeProjectHeader(snapshot.get(), projectId)) {
        qDebug("Error: cannot write project snapshot header");
        return nullptr;
    }
    // The database goes in as a copy without its credentials; when no such copy can be made, or
    // it cannot be packed, the snapshot keeps its header only.
    QTemporaryDir copyFolder;
    const QString copy = copyFolder.filePath(QStringLiteral("archive.zvb"));
    QString error;
    const bool copied = copyFolder.isValid() &&
        copyProjectDatabaseWithoutCredentials(workingFolder + QStringLiteral("/archive.zvb"), copy, &error);
    if (!copied)
        qDebug("Error: cannot copy the project database: %s", qPrintable(error));
    bool whole = writeSnapshotBody(*snapshot, copied ? copy : QString());
    if (!whole && copied) {
        qDebug("Error: cannot add the project database to the snapshot");
        whole = snapshot->resize(ZentavoProject::HeaderBytes) && snapshot->seek(ZentavoProject::HeaderBytes) &&
            writeSnapshotBody(*snapshot, QString());
    }
    // A snapshot that is not whole on disk would be packed as a damaged project file.
    if (!whole) {
        qDebug("Error: cannot write project snapshot");
        return nullptr;
    }
    return snapshot;
}

bool buildCrashReportPackage(const CrashReportPackageInputs &inputs, const QString &targetPath)
{
    if (!inputs.info)
        return fail("Error: cannot access shared memory segment");
    const bool withDump = !inputs.dumpPath.isEmpty();
    if (withDump && !QFileInfo(inputs.dumpPath).isFile())
        return fail("Error: dump file not found");
    QTemporaryFile report;
    if (!report.open())
        return fail("Error: cannot create temporary file");

    // Written beside the target and renamed over it once whole.
    QSaveFile package(targetPath);
    package.setDirectWriteFallback(false);
    if (!package.open(QIODevice::WriteOnly))
        return fail("Error: cannot create archive file");
    FileArchive archive;
    if (!archive.open(FileArchive::Write, &package, FileArchive::TarGzip))
        return fail("Error: cannot open archive file");

    // A member that could not be added fails the package: a package without its dump or report
    // would be saved as if it were whole.
    const QFileInfo dump(inputs.dumpPath);
    bool whole = !withDump || archive.addFile(dump.filePath(), QString(), dump.fileName());
    QXmlStreamWriter writer;
    whole = writeCrashReportXml(writer, &report, inputs.report) && report.flush() && whole;
    report.close();
    whole = whole && archive.addFile(report.fileName(), QString(), QStringLiteral("report.xml"));
    if (whole && !inputs.snapshotPath.isEmpty()) {
        const QString baseName = withDump ? dump.completeBaseName() : QFileInfo(targetPath).completeBaseName();
        whole = archive.addFile(inputs.snapshotPath, QString(), baseName + QStringLiteral(".zvb"));
    }
    if (!archive.close() || !whole)
        return fail("Error: cannot write archive file");
    if (!package.commit())
        return fail("Error: cannot write archive file");
    return true;
}
