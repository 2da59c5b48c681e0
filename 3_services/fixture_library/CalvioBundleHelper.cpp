/*
 * Moves the members of a bundle between a compressed archive and a private temporary directory, so
 * that callers work on plain files. For a load, open unpacks both members at once and readEntry
 * then serves them from the directory. For a save, open starts the archive, each writeEntry adds
 * one file and close ends it. The member archive serves saving only; each extraction opens one of
 * its own on the same device.
 */
#include "fixture_library/CalvioBundleHelper.h"

#include <QDir>
#include <QFile>
#include <QIODevice>

namespace Calvio {

BundleHelper::BundleHelper() : m_directory(QDir::tempPath() + QStringLiteral("/calvio-bundle-XXXXXX")) { }

BundleHelper::~BundleHelper() = default;

bool BundleHelper::open(int mode, QIODevice *device)
{
    // A device someone else opened is refused (QIODevice::open would take it as it is).
    if (!m_directory.isValid() || !device || device->isOpen())
        return false;
    if (mode == Write)
        return device->open(QIODevice::WriteOnly) && m_archive.open(FileArchive::Write, device, FileArchive::TarGzip);
    if (mode != Read || !device->open(QIODevice::ReadOnly))
        return false;
    // Each member is sought from the start of the archive; both must be there.
    return extractMember(device, QString::fromLatin1(MetadataEntry), MaxMetadataBytes) &&
        extractMember(device, QString::fromLatin1(CurvesEntry), MaxCurvesBytes);
}

bool BundleHelper::extractMember(QIODevice *device, const QString &name, quint64 maxBytes)
{
    if (!device->seek(0))
        return false;
    FileArchive archive;
    FileArchive::ExtractionLimits limits;
    // The limit holds for this one member: 1 << 20 is 1048576 bytes for the metadata, 64 << 20 is
    // 67108864 bytes for the curves.
    limits.maxBytes = maxBytes;
    archive.setExtractionLimits(limits);
    if (!archive.open(FileArchive::Read, device, FileArchive::TarGzip))
        return false;
    const bool extracted = archive.extractFile(name, m_directory.path());
    // close stands first so that it runs even after a failed extraction; with the operands
    // swapped, && would skip it.
    return archive.close() && extracted;
}

QString BundleHelper::entryPath(const QString &name) const
{
    return m_directory.path() + QLatin1Char('/') + name;
}

bool BundleHelper::writeEntry(const QString &name, const std::function<bool(QIODevice &)> &write)
{
    QFile file(entryPath(name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // addPath below gets only a path, so the bytes must have left QFile's buffer by then. flush
    // also brings a late write error to light while the entry can still be refused.
    if (!write(file) || !file.flush())
        return false;
    file.close();
    return m_archive.addPath(file.fileName());
}

bool BundleHelper::readEntry(const QString &name, const std::function<bool(QIODevice &)> &read)
{
    QFile file(entryPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return read(file);
}

bool BundleHelper::close()
{
    return m_archive.close();
}

} // namespace Calvio
