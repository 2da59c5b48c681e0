#pragma once
// The working state of one load or save of a panel profile bundle: the archive and a private,
// uniquely named temporary directory that is removed with everything in it when the helper goes.
//
// Reading takes only the two members of a bundle, "metadata.xml" and "curves.dat", from the top
// level of the archive, each up to its size limit; every other member stays in the archive, so a
// bundle posted by a client cannot fill the unit's storage.
//
// One thread; one helper per load or save.

#include "vortan_core/FileArchive.h"

#include <QString>
#include <QTemporaryDir>

#include <functional>

class QIODevice;

namespace Calvio {

class BundleHelper
{
public:
    enum Mode : int { Read = 0, Write = 1 };

    static constexpr const char *MetadataEntry = "metadata.xml";
    static constexpr const char *CurvesEntry = "curves.dat";
    static constexpr quint64 MaxMetadataBytes = quint64(1) << 20;
    static constexpr quint64 MaxCurvesBytes = quint64(64) << 20;

    BundleHelper();
    ~BundleHelper();
    BundleHelper(const BundleHelper &) = delete;
    BundleHelper &operator=(const BundleHelper &) = delete;

    // The device must not be open yet: it is opened read-only (mode 0) or write-only (mode 1) and
    // left open for its owner. Reading unpacks the two members into the temporary directory.
    bool open(int mode, QIODevice *device);
    QString entryPath(const QString &name) const;
    // Writing: creates the entry's file, hands it to `write`, flushes it and adds it to the
    // archive under its own name (mode 0644).
    bool writeEntry(const QString &name, const std::function<bool(QIODevice &)> &write);
    // Reading: opens the unpacked entry and hands it to `read`; false when it is missing.
    bool readEntry(const QString &name, const std::function<bool(QIODevice &)> &read);
    // Finishes the archive; true when it was finished cleanly.
    bool close();

private:
    bool extractMember(QIODevice *device, const QString &name, quint64 maxBytes);

    QTemporaryDir m_directory;
    FileArchive m_archive;
};

} // namespace Calvio
