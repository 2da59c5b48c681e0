#pragma once
// The library of the unit's own software update packages (".fw" files in storageDirectory +
// "/firmware"): a two-column list model (file name, version text) of the valid packages of the
// folder, indexed once in the background at construction, then changed by imports, deletions and
// clear. One instance in the process (createInstance / destroyInstance / instance).
//
// A package is a gzip-compressed tar archive, optionally after a 4-byte little-endian family tag
// of the hardware model, holding "manifest.xml" (whose last "version" element gives the software
// version) and the model's images. validatePackage checks one package for the model that the
// model id provider names.
//
// Threads: the object and its list live on the main thread; every list change and notification
// happens there. Indexing and the import's validation and copy run on the global thread pool.
// validatePackage, readManifestVersion and the model id provider may be used from any thread.

#include "vortan_core/SoftwareVersion.h"

#include <QAbstractListModel>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QString>
#include <QStringList>

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/random_access_index.hpp>
#include <boost/multi_index/tag.hpp>
#include <boost/multi_index_container.hpp>

#include <atomic>
#include <functional>
#include <vector>

class ProcessorFirmwareLibrary : public QAbstractListModel
{
    Q_OBJECT

public:
    struct Datum
    {
        QString path; // absolute
        QString fileName;
        SoftwareVersion version;
    };

    // Data roles besides Qt::DisplayRole.
    static constexpr int PathRole = Qt::UserRole + 1;
    static constexpr int VersionRole = Qt::UserRole + 2;

    // The hardware model id of the running platform (0 Casko, 1 Dunlo, 2 Ferro, 3 Varro, 6 Orlen),
    // set by the application from its platform definition. Without a provider, or when it gives a
    // negative id, the model is one without a family tag or required entries.
    using ModelIdProvider = std::function<int()>;
    static void setModelIdProvider(ModelIdProvider provider);
    static int currentModelId();

    // Makes the one instance when there is none (it starts indexing); returns it.
    static ProcessorFirmwareLibrary *createInstance();
    static void destroyInstance();
    // Null when there is none.
    static ProcessorFirmwareLibrary *instance();

    // Stops a running indexing job after its current package and waits for it.
    ~ProcessorFirmwareLibrary() override;

    // The number of packages under the root; 0 under an item (a flat list).
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // 2 under the root, 0 under an item.
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // Display role: the file name in column 0, the version text in column 1. PathRole and
    // VersionRole (a SoftwareVersion) in any column.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QString absoluteFilePath(const QString &fileName) const;
    bool exists(const QString &fileName) const;

    // Validates the package with the entry test, copies it into the folder under its own file name
    // (replacing a package of that name only once the copy is complete) and lists it as the last
    // row. Blocks while the main thread's events keep running; false with the reason in errorText
    // (may be null), the list and the folder unchanged.
    bool importFile(const QString &sourcePath, QString *errorText = nullptr);
    // Deletes the file and, when it is listed, its row. The result of the deletion.
    bool removeFile(const QString &absolutePath);
    // Inside one model reset: deletes each named package and drops its row. An entry is a file
    // name, or an absolute path, of a file directly inside the folder; any other entry (a
    // separator in a relative name, "..", a path elsewhere) is refused with a log line.
    void removeFiles(const QStringList &entries);
    // Inside one model reset: empties the list, then creates the folder again when it is missing
    // (after the storage was formatted). Does not index again.
    void clear();

    // Checks the package for the current model: the family tag, with testEntries the model's
    // required entries, and the manifest's version against the model's minimum. The version
    // (0.0.0 unless the manifest gave one) and the reason of a failure go to the out pointers,
    // either of which may be null.
    static bool validatePackage(const QFileInfo &package, bool testEntries, SoftwareVersion *version,
                                QString *errorText);
    // The version of the last "version" element (any case) of an unpacked manifest; 0.0.0 when the
    // file cannot be read or holds none.
    static SoftwareVersion readManifestVersion(const QString &manifestPath);

public slots:
    // Holds indexing results back while the fixture library sends packs to a client; a result
    // that arrives meanwhile is applied by releaseIndexingResults.
    void holdIndexingResults();
    void releaseIndexingResults();

private slots:
    void onIndexingFinished();

private:
    struct ByPath
    { };
    struct ByFileName
    { };
    using PackageList = boost::multi_index_container<
        Datum,
        boost::multi_index::indexed_by<
            boost::multi_index::random_access<>,
            boost::multi_index::ordered_unique<boost::multi_index::tag<ByPath>,
                                               boost::multi_index::member<Datum, QString, &Datum::path>>,
            boost::multi_index::ordered_unique<boost::multi_index::tag<ByFileName>,
                                               boost::multi_index::member<Datum, QString, &Datum::fileName>>>>;

    ProcessorFirmwareLibrary();
    void prepareFolder();
    void indexFirmware();
    void applyIndexingResults();
    // Pool thread: validation and the copy; hands its list change to the main thread.
    bool importPackage(const QString &sourcePath, const QString &destinationPath, QString *errorText);
    // Main thread: drops the row of the replaced package, if any, and appends the new one.
    void applyImport(const Datum &datum);
    void removeRowOfPath(const QString &absolutePath);

    PackageList m_packages;
    QDir m_folder;
    QFutureWatcher<std::vector<Datum>> m_indexing;
    std::atomic<bool> m_abort{false};
    bool m_hold = false;
    bool m_pending = false;
};
