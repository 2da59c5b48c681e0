#include "fixture_library/FixturePackManager.h"

#include "os/files/DurableFile.h"
#include "os/threads/Clock.h"
#include "vortan_core/Log.h"
#include "vortan_core/MessageHandler.h"
#include "vortan_core/ProgressReporter.h"
#include "zentavo_objects/FileType.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>

namespace {

// The source named in the manager's logic-error reports.
constexpr const char *PackManagerSource = "src/fixture_library/fixture_pack_manager";

constexpr int CopyAttempts = 6;
constexpr int FlushTickMs = 500;
constexpr int FlushProgressDelayMs = 999;
constexpr int FlushProgressSteps = 40;

// True while a flush runs on any manager's thread (read and written on that thread only).
bool packManagerFlushRunning = false;

void reportPackMessage(MessageHandler *messages, const QString &text)
{
    if (messages)
        messages->report(text);
}

QString fileNameOfPath(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool createEmptyFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// Bundle files of a folder: "*.ldx" and "*.ldxz" in any case, no links or hidden files, by name.
QFileInfoList bundleFilesIn(const QString &folder)
{
    return QDir(folder).entryInfoList({QStringLiteral("*.") + fileTypeExtension(FileType::FixturePack),
                                       QStringLiteral("*.") + fileTypeExtension(FileType::CompressedFixturePack)},
                                      QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name);
}

bool isCompressedSuffix(const QString &path)
{
    return QFileInfo(path).suffix() == fileTypeExtension(FileType::CompressedFixturePack);
}

// rename(2): replaces an existing file in one step, as QFile::rename does not.
bool replaceFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

template<class S> bool writePackManagerFile(const QString &path, const typename S::type &value)
{
    DurableFile file(path);
    if (!file.open()) {
        logQString(LogPriorities::Error, QStringLiteral("Unable to write '%1': %2").arg(path, file.errorString()));
        return false;
    }
    S streamer;
    if (!streamer.save(&file.device(), value)) {
        file.discard();
        logQString(LogPriorities::Error, QStringLiteral("Unable to write '%1'").arg(path));
        return false;
    }
    if (!isWritten(file.commit())) {
        logQString(LogPriorities::Error, QStringLiteral("Unable to write '%1': %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

template<class S> bool readPackManagerFile(const QString &path, typename S::type &value)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() == 0)
        return false;
    S streamer;
    streamer.load(&file, value); // a malformed file gives what was read before the error
    return true;
}

} // namespace

FixturePackManager::FixturePackManager(const QString &workingFolder, const QString &builtinFolder, FlushFunction flush)
    : m_workingFolder(workingFolder), m_builtinFolder(builtinFolder), m_flush(std::move(flush))
{
    if (!m_flush)
        m_flush = syncToDisk;
    makeWorkingDir();
    scanFolders();
}

FixturePackManager::~FixturePackManager() = default;

void FixturePackManager::scanFolders()
{
    m_builtinFiles.clear();
    for (const QFileInfo &file : bundleFilesIn(m_builtinFolder)) {
        const FixturePack::Id id = FixturePack::readBundleId(file.filePath());
        if (!isValidId(id))
            debugPrintf("Got invalid builtin file %s\n", file.filePath().toLatin1().constData());
        else
            m_builtinFiles[id] = file.filePath(); // of two files with one id the later one counts
    }

    m_availableCache.clear();
    for (const QFileInfo &file : bundleFilesIn(m_workingFolder)) {
        const FixturePack::Id id = FixturePack::readBundleId(file.filePath());
        if (!isValidId(id)) {
            debugPrintf("Got invalid imported file %s\n", file.filePath().toLatin1().constData());
            continue;
        }
        if (QFileInfo(file.dir().filePath(file.completeBaseName())).isDir())
            m_availableCache.emplace(id, file.suffix() == fileTypeExtension(FileType::CompressedFixturePack));
    }
}

bool FixturePackManager::isValidId(const FixturePack::Id &id)
{
    return !id.sourceUuid.isNull() && id.firmwareVersion != 0xFFFFFFFF;
}

QString FixturePackManager::packFolderPath(const FixturePack::Id &id) const
{
    return m_workingFolder + QLatin1Char('/') + id.toString();
}

QString FixturePackManager::suppressionFilePath(const FixturePack::Id &id) const
{
    return packFolderPath(id) + QStringLiteral(".suppress");
}

QString FixturePackManager::nonBuiltinFilePath(const FixturePack::Id &id) const
{
    return packFolderPath(id) + QStringLiteral(".nonbuiltin");
}

QString FixturePackManager::bundleFilePath(const FixturePack::Id &id, bool compressed) const
{
    return packFolderPath(id) + QLatin1Char('.') +
        fileTypeExtension(compressed ? FileType::CompressedFixturePack : FileType::FixturePack);
}

QString FixturePackManager::packOrderFilePath() const
{
    return m_workingFolder + QStringLiteral("/pack_order.xml");
}

QString FixturePackManager::packPreferencesFilePath() const
{
    return m_workingFolder + QStringLiteral("/pack_preferences.xml");
}

bool FixturePackManager::makeWorkingDir() const
{
    return QDir().mkpath(m_workingFolder);
}

bool FixturePackManager::renameFile(MessageHandler *messages, const QString &from, const QString &to)
{
    if (QFile::rename(from, to))
        return true;
    reportPackMessage(messages, tr("Unable to rename '%1' to '%2'.").arg(from, to));
    return false;
}

bool FixturePackManager::removeFile(MessageHandler *messages, const QString &path)
{
    if (!QFileInfo::exists(path) || QFile::remove(path))
        return true;
    reportPackMessage(messages, tr("Failed to remove '%1'.").arg(path));
    return false;
}

bool FixturePackManager::removeFolder(MessageHandler *messages, const QString &path)
{
    if (!QFileInfo::exists(path) || QDir(path).removeRecursively())
        return true;
    reportPackMessage(messages, tr("Unable to delete '%1'.").arg(path));
    return false;
}

bool FixturePackManager::checkCopyFile(const QString &source, const QString &target, ProgressReporter &progress)
{
    if (source == target)
        return false;
    {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly))
            return false;
    }
    QFile::remove(target);

    auto copied = std::make_shared<std::promise<bool>>();
    std::future<bool> result = copied->get_future();
    QtConcurrent::run(QThreadPool::globalInstance(),
                      [copied, source, target] { copied->set_value(QFile::copy(source, target)); });
    ProgressReporter::ScopedStage stage(&progress);
    while (result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        progress.advance();
    return result.get();
}

void FixturePackManager::syncFileSystem(ProgressReporter &progress)
{
    if (packManagerFlushRunning) {
        reportInternalError("Logic error: 'doingFlush' is TRUE", __LINE__, PackManagerSource);
        return;
    }
    packManagerFlushRunning = true;

    QEventLoop loop;
    QObject finishedReceiver;
    bool finished = false;
    QtConcurrent::run(QThreadPool::globalInstance(), [flush = m_flush, receiver = &finishedReceiver, &loop, &finished] {
        flush();
        // The loop runs until this call arrives, so the receiver lives until it is delivered.
        QMetaObject::invokeMethod(
            receiver,
            [&loop, &finished] {
                finished = true;
                loop.quit();
            },
            Qt::QueuedConnection);
    });

    const uint64_t startMs = elapsedMs();
    int ticks = 0;
    bool stageBegun = false;
    QTimer timer;
    timer.setInterval(FlushTickMs);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (ticks < FlushProgressSteps - 1)
            ++ticks;
        if (elapsedMs() - startMs > uint64_t(FlushProgressDelayMs)) {
            if (!stageBegun) {
                progress.setDetailText(QStringLiteral("syncing filesystem"));
                progress.beginStage(FlushProgressSteps);
                stageBegun = true;
            }
            progress.setPosition(uint64_t(ticks));
        }
    });
    timer.start();
    while (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    if (stageBegun)
        progress.endStage();
    packManagerFlushRunning = false;
}

FixturePackManager::ImportResult FixturePackManager::importPackFile(const QString &path, ProgressReporter &progress,
                                                                    MessageHandler *messages)
{
    const FixturePack::Id id = FixturePack::readBundleId(path);
    if (!isValidId(id)) {
        reportPackMessage(messages, tr("Invalid fixture pack %1").arg(path));
        return {id, false};
    }
    const ImportResult failed{FixturePack::Id(), false};

    ProgressReporter::ScopedStage stage(&progress, 6);
    if (!makeWorkingDir()) {
        reportPackMessage(messages, tr("Failed to create working dir '%1'.").arg(m_workingFolder));
        return failed;
    }
    const bool compressed = isCompressedSuffix(path);
    const QString fileName = fileNameOfPath(path);

    // The new bundle is copied and expanded beside the installed pack, which stays until the new
    // one has loaded.
    progress.setDetailText(tr("copying pack %1").arg(fileName));
    const QString bundlePath = bundleFilePath(id, compressed);
    const QString tempBundle = bundlePath + QStringLiteral(".temp");
    if (!removeFile(messages, tempBundle))
        return failed;
    bool copied = false;
    for (int attempt = 0; attempt < CopyAttempts && !copied; ++attempt) {
        copied = checkCopyFile(path, tempBundle, progress);
        if (!copied)
            logQString(LogPriorities::Debug, QStringLiteral("Retried copying %1 to %2").arg(path, tempBundle));
    }
    if (!copied) {
        removeFile(nullptr, tempBundle);
        reportPackMessage(messages, tr("Failed to copy '%1' to '%2'.").arg(path, tempBundle));
        return failed;
    }

    progress.setPosition(1);
    progress.setDetailText(tr("cleaning folders"));
    const QString packFolder = packFolderPath(id);
    const QString tempFolder = packFolder + QStringLiteral(".temp");
    const QString previousFolder = packFolder + QStringLiteral(".previous");
    if (!removeFolder(messages, tempFolder) || !removeFolder(messages, previousFolder)) {
        removeFile(nullptr, tempBundle);
        return failed;
    }

    progress.setPosition(2);
    progress.setDetailText(tr("unzipping %1").arg(fileName));
    const FixturePack::Id extracted = FixturePack::openBundle(path, tempFolder, progress, messages);
    progress.setPosition(3);
    if (!isValidId(extracted) || extracted != id) {
        removeFile(nullptr, tempBundle);
        removeFolder(nullptr, tempFolder);
        reportPackMessage(messages, tr("Unable to extract '%1'.").arg(path));
        return failed;
    }

    syncFileSystem(progress);
    progress.setPosition(4);
    progress.setDetailText(tr("completing import"));
    const bool hadFolder = QFileInfo(packFolder).isDir();
    if (hadFolder && !renameFile(messages, packFolder, previousFolder)) {
        removeFile(nullptr, tempBundle);
        removeFolder(nullptr, tempFolder);
        return failed;
    }
    if (!renameFile(messages, tempFolder, packFolder)) {
        if (hadFolder)
            QFile::rename(previousFolder, packFolder);
        removeFile(nullptr, tempBundle);
        removeFolder(nullptr, tempFolder);
        return failed;
    }
    if (!replaceFile(tempBundle, bundlePath)) {
        reportPackMessage(messages, tr("Unable to rename '%1' to '%2'.").arg(tempBundle, bundlePath));
        removeFolder(nullptr, packFolder);
        if (hadFolder)
            QFile::rename(previousFolder, packFolder);
        removeFile(nullptr, tempBundle);
        return failed;
    }
    removeFolder(messages, previousFolder);
    // Only a successful import undoes an earlier removal of the pack.
    removeFile(messages, suppressionFilePath(id));
    syncFileSystem(progress);
    progress.setPosition(5);
    return {id, compressed};
}

FixturePack::Id FixturePackManager::addPack(const QString &path, ProgressReporter &progress, MessageHandler *messages)
{
    progress.setDetailText(tr("adding pack"));
    const ImportResult imported = importPackFile(path, progress, messages);
    if (isValidId(imported.first)) {
        createEmptyFile(nonBuiltinFilePath(imported.first));
        const auto installed = m_availableCache.find(imported.first);
        if (installed != m_availableCache.end() && installed->second != imported.second)
            removeFile(messages, bundleFilePath(imported.first, installed->second));
        m_availableCache[imported.first] = imported.second;
    }
    return imported.first;
}

bool FixturePackManager::unimportPackFile(const FixturePack::Id &id, bool suppressBuiltin, ProgressReporter &progress,
                                          MessageHandler *messages)
{
    bool ok = true;
    if (suppressBuiltin && m_builtinFiles.count(id) != 0 && !createEmptyFile(suppressionFilePath(id))) {
        reportPackMessage(messages, tr("Failed to write suppression file for built-in pack."));
        ok = false;
    }

    const QString packFolder = packFolderPath(id);
    const QString tempFolder = packFolder + QStringLiteral(".temp");
    if (QFileInfo::exists(packFolder)) {
        // A folder left by an earlier removal would block the rename.
        QDir(tempFolder).removeRecursively();
        if (!QFile::rename(packFolder, tempFolder)) {
            reportPackMessage(messages, tr("Unable to rename '%1' to '%2'").arg(packFolder, tempFolder));
            ok = false;
        }
    }
    syncFileSystem(progress);
    if (QFileInfo::exists(tempFolder) && !QDir(tempFolder).removeRecursively()) {
        reportPackMessage(messages, tr("Failed to remove working folder for pack %1").arg(id.toString()));
        ok = false;
    }
    for (const bool compressed : {false, true}) {
        const QString bundle = bundleFilePath(id, compressed);
        if (QFileInfo::exists(bundle) && !QFile::remove(bundle)) {
            reportPackMessage(messages, tr("Failed to remove bundle file for pack %1").arg(id.toString()));
            ok = false;
            break;
        }
    }
    QFile::remove(nonBuiltinFilePath(id));
    syncFileSystem(progress);
    return ok;
}

bool FixturePackManager::removePack(const FixturePack::Id &id, bool suppressBuiltin, ProgressReporter &progress,
                                    MessageHandler *messages)
{
    if (m_availableCache.count(id) == 0)
        return true;
    const bool ok = unimportPackFile(id, suppressBuiltin, progress, messages);
    // Without its folder the pack cannot load again; with it, it stays listed.
    if (!QFileInfo::exists(packFolderPath(id)))
        m_availableCache.erase(id);
    return ok;
}

bool FixturePackManager::addMissingBuiltinPacks(ProgressReporter &progress, MessageHandler *messages)
{
    if (!makeWorkingDir()) {
        reportPackMessage(messages, tr("Failed to create working dir '%1'.").arg(m_workingFolder));
        return false;
    }
    bool installed = false;
    if (m_builtinFiles.empty())
        return installed;
    ProgressReporter::ScopedStage stage(&progress, m_builtinFiles.size());
    uint64_t handled = 0;
    for (const auto &[id, path] : m_builtinFiles) {
        const QString fileName = fileNameOfPath(path);
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.size() > 0) {
            const FixturePack::BundleHeader header = FixturePack::readBundleHeader(&file);
            file.close();
            if (!header.valid) {
                reportPackMessage(messages, tr("Failed to read pack from %1").arg(fileName));
                continue;
            }
            const bool present = QFileInfo(packFolderPath(id)).isDir() &&
                (QFileInfo::exists(bundleFilePath(id, false)) || QFileInfo::exists(bundleFilePath(id, true)));
            if (!present && !QFileInfo::exists(suppressionFilePath(id))) {
                const ImportResult imported = importPackFile(path, progress, messages);
                if (isValidId(imported.first)) {
                    m_availableCache.emplace(imported.first, imported.second);
                    installed = true;
                } else {
                    reportPackMessage(messages, tr("Failed to expand builtin pack %1").arg(fileName));
                }
            }
        } else {
            reportPackMessage(messages, tr("Failed to expand builtin packfile %1").arg(fileName));
        }
        progress.setPosition(++handled);
    }
    return installed;
}

bool FixturePackManager::clean(ProgressReporter &progress, MessageHandler *messages)
{
    // QDir("") is the current directory: never empty that for a folder that was never set.
    if (m_workingFolder.isEmpty()) {
        reportPackMessage(messages, tr("Failed to clean: no fixture pack folder is set"));
        return false;
    }
    const QFileInfoList entries =
        QDir(m_workingFolder)
            .entryInfoList({QStringLiteral("*")}, QDir::Files | QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    // The order and preference files go with everything else; a missing file reads as the empty
    // value, so that is what was last written now.
    m_savedPackOrder.clear();
    m_savedPreferences.clear();
    if (entries.isEmpty()) {
        m_availableCache.clear();
        return true;
    }
    bool ok = true;
    ProgressReporter::ScopedStage stage(&progress, uint64_t(entries.size()));
    uint64_t handled = 0;
    for (const QFileInfo &entry : entries) {
        const bool removed =
            entry.isDir() ? QDir(entry.filePath()).removeRecursively() : QFile::remove(entry.filePath());
        if (!removed) {
            reportPackMessage(messages, tr("Failed to clean %1").arg(entry.filePath()));
            ok = false;
        }
        progress.setPosition(++handled);
    }
    m_availableCache.clear();
    return ok;
}

void FixturePackManager::loadAvailablePacks(const LoadCallback &callback, ProgressReporter &progress,
                                            MessageHandler *messages)
{
    if (m_availableCache.empty())
        return;
    ProgressReporter::ScopedStage stage(&progress, m_availableCache.size());
    // The callback may not change the list, but a copy keeps the walk safe whatever it does.
    const std::map<FixturePack::Id, bool> installed = m_availableCache;
    for (const auto &entry : installed) {
        loadAvailablePack(entry.first, callback, progress, messages);
        progress.advance();
    }
}

bool FixturePackManager::loadAvailablePack(const FixturePack::Id &id, const LoadCallback &callback,
                                           ProgressReporter &progress, MessageHandler *messages)
{
    const auto it = m_availableCache.find(id);
    if (it == m_availableCache.end()) {
        reportInternalError("Logic error: 'it == availableCache.end()' is TRUE", __LINE__, PackManagerSource);
        return false;
    }
    const FixturePack::BundleFormat format = it->second ? FixturePack::CompressedBundle : FixturePack::PlainBundle;
    progress.setDetailText(QCoreApplication::translate("QObject", "loading pack"));
    if (!makeWorkingDir()) {
        reportPackMessage(messages, tr("Failed to create working dir '%1'.").arg(m_workingFolder));
        return false;
    }
    FixturePack pack;
    if (!pack.load(packFolderPath(id), progress, messages))
        return false;
    if (QFileInfo::exists(nonBuiltinFilePath(id)))
        pack.builtIn = false;
    // An import refuses such a pack before it replaces anything; one left by newer software is not
    // loaded either. An absent format version reads as 0xFFFF and is refused as well.
    if (pack.formatVersion > FixturePack::NewestFormatVersion) {
        reportPackMessage(
            messages,
            QCoreApplication::translate(
                "QObject", "Pack '%1' has a newer format version than the software and so cannot be added.")
                .arg(pack.name));
        return false;
    }
    progress.setDetailText(QCoreApplication::translate("QObject", "adding pack to library"));
    if (callback)
        callback(id, std::move(pack), format);
    return true;
}

bool FixturePackManager::savePackOrder(const FixturePackIdVec &order, ProgressReporter &progress)
{
    if (order == m_savedPackOrder)
        return true;
    if (!writePackManagerFile<FixturePackOrderStreamer>(packOrderFilePath(), order))
        return false;
    m_savedPackOrder = order;
    syncFileSystem(progress);
    return true;
}

bool FixturePackManager::savePackPreferences(const FixturePackPreferences &preferences, ProgressReporter &progress)
{
    if (preferences == m_savedPreferences)
        return true;
    if (!writePackManagerFile<FixturePackPreferenceStreamer>(packPreferencesFilePath(), preferences))
        return false;
    m_savedPreferences = preferences;
    syncFileSystem(progress);
    return true;
}

void FixturePackManager::loadPackOrder(FixturePackIdVec &order)
{
    m_savedPackOrder.clear();
    if (readPackManagerFile<FixturePackOrderStreamer>(packOrderFilePath(), order))
        m_savedPackOrder = order;
}

void FixturePackManager::loadPackPreferences(FixturePackPreferences &preferences)
{
    m_savedPreferences.clear();
    if (readPackManagerFile<FixturePackPreferenceStreamer>(packPreferencesFilePath(), preferences))
        m_savedPreferences = preferences;
}
