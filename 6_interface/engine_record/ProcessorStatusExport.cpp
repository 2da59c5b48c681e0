/*
 * Serialises the status to XML in memory, fetches the driver listing as text and packs both into a
 * zip whose name is reserved on disk first. The background variant runs this same blocking export
 * on a pool thread with a copied status and brings the path back through a future watcher. Moving
 * an archive and writing the XML alone go through QSaveFile, so a target name gets the complete
 * content or keeps what it had. Failed writes are logged and reported as a null path or false.
 */
#include "engine_record/ProcessorStatusExport.h"

#include "hardware/StorageFormatting.h"
#include "processor_status/ProcessorStatus.h"

#include "vortan_core/FileArchive.h"
#include "vortan_core/Log.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace {

void logFailure(const QString &text)
{
    logQString(LogPriorities::Error, text);
}

// Reserves a name of its own in the folder: base + ".zip", else base + "_n.zip" for the first
// free n. Empty when the folder takes no new file.
QString reserveArchivePath(const QDir &directory, const QString &base, QString &error)
{
    // Creating the file is itself the test for a free name, so two exports within the same second
    // cannot both take it. With A.zip present, n = 1 fails and n = 2 creates A_2.zip; the last
    // name tried ends in _999. The empty file left behind is the reservation.
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? base + QStringLiteral(".zip") : QStringLiteral("%1_%2.zip").arg(base).arg(n);
        QFile file(directory.filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.fileName();
        // The open failed although nothing has that name, so the folder itself refuses new files
        // and higher numbers would not help.
        if (!file.exists()) {
            error = file.errorString();
            return QString();
        }
    }
    error = QStringLiteral("no free name");
    return QString();
}

} // namespace

QString ProcessorStatusExport::fileNamePart(const QString &text)
{
    // Works on a copy, one UTF-16 unit at a time: "AB 12/3" becomes "AB_12_3", and a character
    // stored as a surrogate pair becomes two underscores.
    QString part = text;
    for (QChar &c : part) {
        const ushort code = c.unicode();
        const bool allowed = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') ||
            (code >= '0' && code <= '9') || code == '-' || code == '_';
        if (!allowed)
            c = QLatin1Char('_');
    }
    return part;
}

QString exportProcessorStatus(const ProcessorStatus &status, const ProcessorStatusExport::Options &options)
{
    QByteArray xml;
    {
        // The inner scope ends the buffer's life before the byte array it writes into is packed.
        QBuffer buffer(&xml);
        if (!buffer.open(QIODevice::WriteOnly) || !status.toXml(&buffer)) {
            logFailure(QStringLiteral("Processor status export failed: the state XML could not be written"));
            return QString();
        }
    }
    const QByteArray listing = options.dump ? options.dump() : Hardware::dumpDriverDebugfs();

    const QString serial = ProcessorStatusExport::fileNamePart(status.serialNumberText());
    const QDateTime time = options.time.isValid() ? options.time : QDateTime::currentDateTime();
    const QString base =
        serial + QStringLiteral("_processor_status_") + time.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"));
    const QDir directory(options.directory.isEmpty() ? QDir::tempPath() : options.directory);

    QString error;
    const QString path = reserveArchivePath(directory, base, error);
    if (path.isEmpty()) {
        logFailure(
            QStringLiteral("Processor status export failed: no archive file in %1: %2").arg(directory.path(), error));
        return QString();
    }
    // From here on the reserved file exists, so a failure has to remove it as well as log the
    // reason.
    const auto fail = [&path](const QString &reason) {
        logFailure(QStringLiteral("Processor status export failed: %1: %2").arg(path, reason));
        QFile::remove(path);
        return QString();
    };

    // Written beside the reserved name and renamed over it only when complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    FileArchive archive;
    if (!archive.open(FileArchive::Write, &file, FileArchive::Zip, FileArchive::Default) ||
        !archive.addData(listing, serial + QStringLiteral("_debugfs.txt")) ||
        !archive.addData(xml, serial + QStringLiteral("_state.xml")) || !archive.close()) {
        // Read before the archive is closed again, so that the close has no chance to replace the
        // reason.
        const QString reason = archive.errorString();
        archive.close();
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.flush() || !file.commit())
        return fail(file.errorString());
    return path;
}

void exportProcessorStatusInBackground(const ProcessorStatus &status, QObject *context,
                                       std::function<void(const QString &path)> done,
                                       ProcessorStatusExport::Options options)
{
    // The context is the parent: destroying it destroys the watcher and with it the connection
    // that would call done.
    auto *watcher = new QFutureWatcher<QString>(context);
    // Connected before the future is set, so that even an export that finishes at once is noticed.
    QObject::connect(watcher, &QFutureWatcher<QString>::finished, watcher, [watcher, done = std::move(done)] {
        const QString path = watcher->result();
        // Deleted later because this runs inside the watcher's own signal.
        watcher->deleteLater();
        if (done)
            done(path);
    });
    // The pool thread works on this copy, so the caller may change or destroy its status
    // meanwhile.
    const ProcessorStatus snapshot = status;
    watcher->setFuture(QtConcurrent::run(
        [snapshot, options = std::move(options)] { return exportProcessorStatus(snapshot, options); }));
}

bool moveProcessorStatusExport(const QString &sourcePath, const QString &targetPath, QString *error)
{
    // Only a null path means cancelled; an empty but non-null one goes on to the copy and fails
    // there.
    if (targetPath.isNull()) {
        QFile::remove(sourcePath);
        return true;
    }
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        if (error)
            *error = source.errorString();
        logFailure(QStringLiteral("Processor status export not moved: %1: %2").arg(sourcePath, source.errorString()));
        return false;
    }
    QSaveFile target(targetPath);
    bool copied = target.open(QIODevice::WriteOnly);
    while (copied && !source.atEnd()) {
        // Copies in blocks of 65536 bytes. An empty block before the end of the source, or a short
        // write, counts as a failed copy.
        const QByteArray block = source.read(1 << 16);
        copied = !block.isEmpty() && target.write(block) == block.size();
    }
    // commit alone does not see a failed flush of the last buffered block (a full disk).
    if (copied)
        copied = target.flush() && target.commit();
    else
        target.cancelWriting();
    if (!copied) {
        if (error)
            *error = target.errorString();
        logFailure(QStringLiteral("Processor status export not moved to %1: %2").arg(targetPath, target.errorString()));
        return false;
    }
    source.close();
    // A source that cannot be removed is logged but still counts as success, since the target is
    // already complete.
    if (!QFile::remove(sourcePath))
        logFailure(QStringLiteral("Processor status export copied, but %1 could not be removed").arg(sourcePath));
    return true;
}

bool writeProcessorStateXml(const ProcessorStatus &status, const QString &path, QString *error)
{
    if (path.isNull())
        return true;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !status.toXml(&file) || !file.flush() || !file.commit()) {
        if (error)
            *error = file.errorString();
        logFailure(QStringLiteral("Processor state XML not written to %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}
