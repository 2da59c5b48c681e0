#include "firmware/ProcessorFirmwareLibrary.h"

#include "firmware/ScratchFolder.h"
#include "os/files/FileSystem.h"
#include "vortan_core/FileArchive.h"
#include "vortan_core/Log.h"
#include "vortan_core/SoftwareWatchdog.h"
#include "zentavo_objects/FileType.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QtConcurrent>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

struct ModelRules
{
    int modelId;
    uint32_t familyTag;
    const char *const *requiredEntries; // null-terminated
    SoftwareVersion minimumVersion; // 0.0.0: any valid version
};

const char *const CaskoEntries[] = {"manifest.xml", "kernel.flash", "rootfs.flash", "fpga.flash", nullptr};
const char *const SelvinEntries[] = {"manifest.xml",       "kernel.flash",       "rootfs.flash",
                                     "selvin_ferro.flash", "selvin_dunlo.flash", nullptr};
const char *const NerinEntries[] = {"manifest.xml", "kernel.bin", "rootfs.bin", nullptr};
const char *const NoEntries[] = {nullptr};

constexpr uint8_t Beta = uint8_t(SoftwareVersion::Kind::Beta);

const ModelRules KnownModels[] = {
    {0, 0x2A060606, CaskoEntries, {}},
    {1, 0x2A060606, SelvinEntries, {}},
    {2, 0x2A060606, SelvinEntries, {}},
    {3, 0x2B160716, NerinEntries, {}},
    // Orlen runs no software older than 3.0.0 BETA10.
    {6, 0x2B160716, NerinEntries, SoftwareVersion(3, 0, 0, Beta | 10)},
};
const ModelRules OtherModel = {-1, 0, NoEntries, {}};

const ModelRules &rulesOf(int modelId)
{
    for (const ModelRules &rules : KnownModels) {
        if (rules.modelId == modelId)
            return rules;
    }
    return OtherModel;
}

QMutex providerMutex;
ProcessorFirmwareLibrary::ModelIdProvider modelIdProvider;

ProcessorFirmwareLibrary *theInstance = nullptr;

constexpr qint64 CopyChunkBytes = 1 << 20;

QString translated(const char *text)
{
    return QCoreApplication::translate("ProcessorFirmwareLibrary", text);
}

bool fail(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
    return false;
}

// Copies through a temporary file beside the destination that is renamed over it once complete,
// so a failed copy leaves an existing destination as it was.
bool copyReplacing(const QString &sourcePath, const QString &destinationPath)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile destination(destinationPath);
    if (!destination.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    for (;;) {
        chunk = source.read(CopyChunkBytes);
        if (chunk.isEmpty())
            break;
        if (destination.write(chunk) != chunk.size()) {
            destination.cancelWriting();
            return false;
        }
    }
    if (source.error() != QFileDevice::NoError || !source.atEnd()) {
        destination.cancelWriting();
        return false;
    }
    if (!destination.commit())
        return false;
    syncToDisk();
    return true;
}

} // namespace

void ProcessorFirmwareLibrary::setModelIdProvider(ModelIdProvider provider)
{
    QMutexLocker lock(&providerMutex);
    modelIdProvider = std::move(provider);
}

int ProcessorFirmwareLibrary::currentModelId()
{
    ModelIdProvider provider;
    {
        QMutexLocker lock(&providerMutex);
        provider = modelIdProvider;
    }
    return provider ? provider() : -1;
}

ProcessorFirmwareLibrary *ProcessorFirmwareLibrary::createInstance()
{
    if (!theInstance)
        theInstance = new ProcessorFirmwareLibrary();
    return theInstance;
}

void ProcessorFirmwareLibrary::destroyInstance()
{
    delete theInstance;
    theInstance = nullptr;
}

ProcessorFirmwareLibrary *ProcessorFirmwareLibrary::instance()
{
    return theInstance;
}

ProcessorFirmwareLibrary::ProcessorFirmwareLibrary()
{
    prepareFolder();
    connect(&m_indexing, &QFutureWatcher<std::vector<Datum>>::finished, this,
            &ProcessorFirmwareLibrary::onIndexingFinished, Qt::QueuedConnection);
    indexFirmware();
}

ProcessorFirmwareLibrary::~ProcessorFirmwareLibrary()
{
    disconnect(&m_indexing, nullptr, this, nullptr);
    m_abort.store(true, std::memory_order_seq_cst);
    m_indexing.waitForFinished();
}

void ProcessorFirmwareLibrary::prepareFolder()
{
    m_folder.setPath(processorFirmwareDirectory());
    if (!m_folder.exists())
        m_folder.mkpath(QStringLiteral("."));
}

void ProcessorFirmwareLibrary::indexFirmware()
{
    const QStringList filter{QStringLiteral("*.%1").arg(fileTypeExtension(FileType::ProcessorFirmware))};
    const QFileInfoList files = m_folder.entryInfoList(filter, QDir::Files, QDir::Name);
    std::atomic<bool> *abort = &m_abort;
    m_indexing.setFuture(QtConcurrent::run([files, abort] {
        std::vector<Datum> found;
        for (const QFileInfo &file : files) {
            Datum datum{file.absoluteFilePath(), file.fileName(), {}};
            if (validatePackage(file, false, &datum.version, nullptr))
                found.push_back(std::move(datum));
            if (abort->load())
                break;
        }
        return found;
    }));
}

void ProcessorFirmwareLibrary::onIndexingFinished()
{
    if (m_hold) {
        m_pending = true;
        return;
    }
    applyIndexingResults();
}

void ProcessorFirmwareLibrary::holdIndexingResults()
{
    m_hold = true;
}

void ProcessorFirmwareLibrary::releaseIndexingResults()
{
    m_hold = false;
    if (m_pending) {
        m_pending = false;
        applyIndexingResults();
    }
}

void ProcessorFirmwareLibrary::applyIndexingResults()
{
    if (m_indexing.future().resultCount() == 0)
        return;
    const std::vector<Datum> results = m_indexing.result();
    std::vector<const Datum *> inserted;
    const auto &byPath = m_packages.get<ByPath>();
    const auto &byName = m_packages.get<ByFileName>();
    for (const Datum &datum : results) {
        const bool taken = byPath.count(datum.path) || byName.count(datum.fileName) ||
            std::any_of(inserted.begin(), inserted.end(), [&datum](const Datum *other) {
                               return other->path == datum.path || other->fileName == datum.fileName;
                           });
        if (!taken)
            inserted.push_back(&datum);
    }
    if (inserted.empty())
        return;
    const int first = int(m_packages.size());
    beginInsertRows(QModelIndex(), first, first + int(inserted.size()) - 1);
    for (const Datum *datum : inserted)
        m_packages.push_back(*datum);
    endInsertRows();
}

// Items of a list have no children: a count under an item would make views recurse.
int ProcessorFirmwareLibrary::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_packages.size());
}

int ProcessorFirmwareLibrary::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ProcessorFirmwareLibrary::data(const QModelIndex &index, int role) const
{
    if (!index.model() || index.row() < 0 || index.column() < 0 || index.row() >= rowCount())
        return QVariant();
    const Datum &datum = m_packages[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return datum.fileName;
        if (index.column() == 1)
            return datum.version.toString(false);
        return QVariant();
    case PathRole:
        return datum.path;
    case VersionRole:
        return QVariant::fromValue(datum.version);
    default:
        return QVariant();
    }
}

QString ProcessorFirmwareLibrary::absoluteFilePath(const QString &fileName) const
{
    return m_folder.absoluteFilePath(fileName);
}

bool ProcessorFirmwareLibrary::exists(const QString &fileName) const
{
    return m_folder.exists(fileName);
}

bool ProcessorFirmwareLibrary::importFile(const QString &sourcePath, QString *errorText)
{
    const QString destination = absoluteFilePath(QFileInfo(sourcePath).fileName());
    QString error;
    // The watchdog override belongs to the main thread; it spans the copy on the pool.
    beginWatchdogOverride(LongOperationWatchdogSeconds);
    QFutureWatcher<bool> watcher;
    QEventLoop loop;
    connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(
        [this, sourcePath, destination, &error] { return importPackage(sourcePath, destination, &error); }));
    // The watcher reports the end through a posted event, so the loop sees it even when the job is
    // already done.
    loop.exec();
    // The job's list change was posted before it ended; make sure it has run before answering.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    endWatchdogOverride();
    const bool imported = watcher.result();
    if (!imported && errorText)
        *errorText = error;
    return imported;
}

bool ProcessorFirmwareLibrary::importPackage(const QString &sourcePath, const QString &destinationPath,
                                             QString *errorText)
{
    Datum datum{destinationPath, QFileInfo(destinationPath).fileName(), {}};
    if (!validatePackage(QFileInfo(sourcePath), true, &datum.version, errorText))
        return false;
    if (!copyReplacing(sourcePath, destinationPath))
        return fail(errorText, translated("Failed to copy firmware package"));
    QMetaObject::invokeMethod(
        this, [this, datum] { applyImport(datum); }, Qt::QueuedConnection);
    return true;
}

void ProcessorFirmwareLibrary::applyImport(const Datum &datum)
{
    removeRowOfPath(datum.path);
    auto &byName = m_packages.get<ByFileName>();
    const auto sameName = byName.find(datum.fileName);
    if (sameName != byName.end())
        removeRowOfPath(sameName->path);
    const int row = int(m_packages.size());
    beginInsertRows(QModelIndex(), row, row);
    m_packages.push_back(datum);
    endInsertRows();
}

void ProcessorFirmwareLibrary::removeRowOfPath(const QString &absolutePath)
{
    auto &byPath = m_packages.get<ByPath>();
    const auto found = byPath.find(absolutePath);
    if (found == byPath.end())
        return;
    const int row = int(m_packages.project<0>(found) - m_packages.begin());
    beginRemoveRows(QModelIndex(), row, row);
    byPath.erase(found);
    endRemoveRows();
}

bool ProcessorFirmwareLibrary::removeFile(const QString &absolutePath)
{
    if (!QFile::remove(absolutePath))
        return false;
    removeRowOfPath(absolutePath);
    return true;
}

void ProcessorFirmwareLibrary::removeFiles(const QStringList &entries)
{
    const QString folder = m_folder.absolutePath();
    beginResetModel();
    for (const QString &entry : entries) {
        QString path;
        if (isPlainFileName(entry)) {
            path = absoluteFilePath(entry);
        } else if (QDir::isAbsolutePath(entry)) {
            const QFileInfo info(QDir::cleanPath(entry));
            if (info.absolutePath() == folder && isPlainFileName(info.fileName()))
                path = info.absoluteFilePath();
        }
        if (path.isEmpty()) {
            logMessage(LogPriorities::Warning, "ProcessorFirmwareLibrary: refused to delete \"%s\" outside %s",
                       qUtf8Printable(entry), qUtf8Printable(folder));
            continue;
        }
        if (!QFile::remove(path))
            continue;
        auto &byPath = m_packages.get<ByPath>();
        byPath.erase(path);
    }
    endResetModel();
}

void ProcessorFirmwareLibrary::clear()
{
    beginResetModel();
    m_packages.clear();
    endResetModel();
    prepareFolder();
}

bool ProcessorFirmwareLibrary::validatePackage(const QFileInfo &package, bool testEntries, SoftwareVersion *version,
                                               QString *errorText)
{
    if (version)
        *version = SoftwareVersion();

    // Every validation unpacks into a folder of its own: indexing, imports and the reload may
    // validate packages of one name at the same time.
    const QString scratchParent = temporaryDirectory() + "/firmware_validate";
    QDir().mkpath(scratchParent);
    ScratchFolder scratch(createUniqueDirectory(package.completeBaseName() + "-", scratchParent));

    const ModelRules &rules = rulesOf(currentModelId());

    QFile file(package.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return fail(errorText, translated("Unable to open firmware package"));

    qint64 archiveStart = 0;
    const QByteArray magic = file.read(2);
    file.seek(0);
    if (magic != QByteArray("\x1F\x8B", 2)) {
        const QByteArray tag = file.read(4);
        uint32_t value = 0;
        for (int i = 0; i < tag.size(); ++i)
            value |= uint32_t(uint8_t(tag[i])) << (8 * i);
        if (tag.size() != 4 || value != rules.familyTag)
            return fail(errorText, translated("Invalid firmware package"));
        archiveStart = rules.familyTag != 0 ? 4 : 0;
        file.seek(archiveStart);
    }

    auto archive = std::make_unique<FileArchive>();
    if (!archive->open(FileArchive::Read, &file, FileArchive::TarGzip))
        return fail(errorText, translated("Unable to open firmware archive"));

    if (testEntries) {
        QStringList entries;
        if (!archive->listEntries(entries))
            return fail(errorText, translated("File is not a valid firmware package"));
        for (const char *const *required = rules.requiredEntries; *required; ++required) {
            if (!entries.contains(QLatin1String(*required)))
                return fail(errorText, translated("Firmware package is invalid - missing %1").arg(*required));
        }
    }

    archive->close();
    file.seek(archiveStart);
    archive = std::make_unique<FileArchive>();
    if (!archive->open(FileArchive::Read, &file, FileArchive::TarGzip))
        return fail(errorText, translated("Unable to reopen firmware archive"));

    if (!scratch.isReady() || !archive->extractFile(QStringLiteral("manifest.xml"), scratch.path()))
        return fail(errorText, translated("Failed to extract manifest from package"));

    const SoftwareVersion found = readManifestVersion(scratch.path() + "/manifest.xml");
    if (version)
        *version = found;
    if (found.major == 0 && found.minor == 0 && found.patch == 0)
        return fail(errorText, translated("Failed to get firmware version from package"));
    if (found < rules.minimumVersion)
        return fail(errorText, translated("Software version not supported"));
    return true;
}

SoftwareVersion ProcessorFirmwareLibrary::readManifestVersion(const QString &manifestPath)
{
    QFile file(manifestPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return SoftwareVersion();
    SoftwareVersion version;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() == QXmlStreamReader::StartElement &&
            reader.name().toString().toLower() == QLatin1String("version"))
            version = SoftwareVersion::fromString(reader.readElementText());
    }
    return version;
}
