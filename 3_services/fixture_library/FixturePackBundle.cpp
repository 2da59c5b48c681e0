// The operations of FixturePack on bundle files: a 30-byte header (magic, format version, the
// pack identity and three reserved bytes), then a gzip-compressed tar (formats 0 and 1) or a 7-Zip
// archive (format 2) of the pack directory. Extraction goes through FileArchive with its limits:
// nothing is written outside the target, links and devices are passed over, set-id bits dropped.
// A bundle is written in format 1.
#include "fixture_library/FixturePack.h"

#include "os/files/FileSystem.h"
#include "vortan_core/FileArchive.h"
#include "vortan_core/MessageHandler.h"
#include "vortan_core/ProgressReporter.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

namespace {

// The newest format version this software reads, and the one it writes (a gzip-compressed tar).
constexpr quint16 NewestBundleFormat = 2;
constexpr quint16 WrittenBundleFormat = 1;

// Keeps the messages of the check load of a freshly extracted pack; the last one is its failure.
class KeptMessages : public MessageHandler
{
public:
    void report(const QString &text) override { last = text; }
    QString last;
};

// Moves the freshly extracted pack into place: the old target is moved aside first, and removed
// only once the new one stands under its name.
bool replaceDirectory(const QString &fresh, const QString &target)
{
    const QFileInfo targetInfo(target);
    QString aside;
    if (targetInfo.exists() || targetInfo.isSymLink()) {
        aside = createUniqueDirectory(targetInfo.fileName() + QStringLiteral(".old"), targetInfo.absolutePath());
        if (aside.isEmpty() || !QDir().rmdir(aside) || !QDir().rename(target, aside))
            return false;
    }
    if (!QDir().rename(fresh, target)) {
        if (!aside.isEmpty())
            QDir().rename(aside, target);
        return false;
    }
    syncDirectory(targetInfo.absolutePath());
    if (!aside.isEmpty())
        deletePath(aside);
    return true;
}

} // namespace

FixturePack::BundleHeader FixturePack::readBundleHeader(QIODevice *device)
{
    BundleHeader header;
    if (!device)
        return header;
    header.bytes = device->read(4);
    header.bytes += device->read(2);
    header.bytes += device->read(24);
    header.valid = header.bytes.size() == BundleHeader::Size &&
        qFromLittleEndian<quint32>(header.bytes.constData()) == BundleHeader::Magic;
    return header;
}

FixturePack::Id FixturePack::readBundleId(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return Id();
    const BundleHeader header = readBundleHeader(&file);
    if (!header.valid || header.formatVersion() > NewestBundleFormat)
        return Id();
    return header.id();
}

FixturePack::Id FixturePack::openBundle(const QString &bundlePath, const QString &targetDirectory,
                                        ProgressReporter &progress, MessageHandler *messages)
{
    const auto fail = [messages](const QString &text) {
        if (messages)
            messages->report(text);
        return Id();
    };

    QFile file(bundlePath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QObject::tr("Cannot open '%1'").arg(bundlePath));
    if (file.size() == 0)
        return fail(QObject::tr("File '%1' has zero size").arg(bundlePath));
    const BundleHeader header = readBundleHeader(&file);
    if (!header.valid)
        return fail(QObject::tr("'%1' is not a valid fixture pack.").arg(bundlePath));
    if (header.formatVersion() > NewestBundleFormat)
        return fail(
            QObject::tr("'%1' is in a more recent format version than this application supports.").arg(bundlePath));

    // The bundle goes into a fresh directory beside the target; the target is replaced only by a
    // pack that extracted and loads, so a bad bundle leaves the previous pack as it was.
    const QFileInfo targetInfo(targetDirectory);
    QDir().mkpath(targetInfo.absolutePath());
    const QString fresh =
        createUniqueDirectory(targetInfo.fileName() + QStringLiteral(".new"), targetInfo.absolutePath());
    const QString extractionFailed =
        QObject::tr("Unable to extract pack from '%1' to '%2'.").arg(bundlePath, targetDirectory);
    if (fresh.isEmpty())
        return fail(extractionFailed);
    struct FreshDirectory
    {
        QString path;
        ~FreshDirectory()
        {
            if (QFileInfo::exists(path))
                deletePath(path);
        }
    } freshDirectory{fresh};

    const int format = header.formatVersion() == 2 ? FileArchive::SevenZip : FileArchive::TarGzip;
    FileArchive archive;
    archive.setProgressReporter(&progress);
    // A damaged archive says so in the archive's own text.
    const auto withReason = [&archive](const QString &text) {
        return archive.errorString().isEmpty() ? text : text + QLatin1Char(' ') + archive.errorString();
    };
    if (!archive.open(FileArchive::Read, &file, format))
        return fail(withReason(QObject::tr("Unable to open pack from '%1' as %2.").arg(bundlePath).arg(format)));
    if (!archive.extractAll(fresh))
        return fail(withReason(extractionFailed));
    archive.close();

    FixturePack check;
    KeptMessages checkMessages;
    ProgressReporter silent;
    if (!check.load(fresh, silent, &checkMessages))
        return fail(checkMessages.last.isEmpty() ? extractionFailed : checkMessages.last);
    // A pack this software cannot load must not replace one it can.
    if (check.formatVersion == 0xFFFF)
        return fail(QObject::tr("Pack '%1' has no format version and so cannot be added.").arg(check.name));
    if (check.formatVersion > NewestFormatVersion)
        return fail(
            QObject::tr("Pack '%1' has format version %2, newer than the software's %3, and so cannot be added.")
                .arg(check.name)
                .arg(check.formatVersion)
                .arg(NewestFormatVersion));
    if (!replaceDirectory(fresh, targetDirectory))
        return fail(extractionFailed);
    return header.id();
}

bool FixturePack::writeBundle(const std::map<QString, QByteArray> &files, const QString &bundlePath,
                              QString *error) const
{
    QByteArray bytes;
    char word[4];
    qToLittleEndian<quint32>(BundleHeader::Magic, word);
    bytes.append(word, 4);
    char version[2];
    qToBigEndian<quint16>(WrittenBundleFormat, version);
    bytes.append(version, 2);
    bytes += id.toByteArray();
    bytes += QByteArray(BundleHeader::Size - bytes.size(), '\0');
    {
        QBuffer buffer(&bytes);
        FileArchive archive;
        if (!buffer.open(QIODevice::WriteOnly | QIODevice::Append) ||
            !archive.open(FileArchive::Write, &buffer, FileArchive::TarGzip)) {
            *error = QObject::tr("Unable to write the archive of pack '%1'.").arg(name);
            return false;
        }
        for (const auto &[fileName, content] : files) {
            if (!isPlainFileName(fileName) || !archive.addData(content, fileName)) {
                *error = QObject::tr("Unable to add '%1' to the archive of pack '%2'.").arg(fileName, name);
                return false;
            }
        }
        if (!archive.close()) {
            *error = QObject::tr("Unable to write the archive of pack '%1'.").arg(name);
            return false;
        }
    }
    QDir().mkpath(QFileInfo(bundlePath).absolutePath());
    QSaveFile file(bundlePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QObject::tr("Unable to write '%1': %2").arg(bundlePath, file.errorString());
        return false;
    }
    return true;
}
