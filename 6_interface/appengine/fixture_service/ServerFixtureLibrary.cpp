/*
 * Carries out a client's fixture library requests on the disk library and mirrors the library's
 * state in the session archive. Packets and uploaded files become queued calls, so the work starts
 * from the library's event loop. One operation runs at a time: its progress callbacks handle
 * events, so new requests can arrive in the middle of it, where uploads wait in a queue and other
 * guarded requests are dropped. Replies and progress go to the peer through ProcessorComms.
 * Separately, the base's change signals trigger updateSessionArchive, which modifies the object
 * that the constructor added.
 */
#include "appengine/fixture_service/ServerFixtureLibrary.h"

#include "fixture_library/FixtureLibraryRoles.h"
#include "processor_comms/FixtureLibraryPackets.h"
#include "processor_comms/ProcessorComms.h"
#include "zentavo_objects/FileType.h"

#include "archive/ArchiveException.h"
#include "vortan_core/Log.h"
#include "vortan_core/ProgressReporter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <limits>

namespace {

quint32 progressValue(uint64_t value)
{
    // Too large a value stays at the maximum instead of wrapping: 4294967296 gives 4294967295,
    // where a plain cast would give 0.
    return quint32(std::min<uint64_t>(value, std::numeric_limits<quint32>::max()));
}

} // namespace

ServerFixtureLibrary::ServerFixtureLibrary(std::unique_ptr<SessionAccessor> accessor, const QString &packFolder,
                                           const QString &builtInPackFolder, int parameterScope,
                                           FixturePackManager::FlushFunction flush, ProgressThrottle::ClockMs clockMs)
    : DiskFixtureLibrary(packFolder, builtInPackFolder, parameterScope, std::move(flush)),
      m_progressThrottle(ProgressIntervalMs, std::move(clockMs)),
      m_sessionAccessor(std::move(accessor))
{
    // The queued calls by slot name carry these.
    registerFixtureLibraryMetaTypes();
    qRegisterMetaType<FixturePackIdSet>("FixturePackIdSet");
    qRegisterMetaType<FixturePackIdVec>("FixturePackIdVec");
    qRegisterMetaType<FixturePack::Id>("FixturePack::Id");
    qRegisterMetaType<std::set<FixTemplateKey>>("std::set<FixTemplateKey>");

    // Connected in the constructor body, so changes signalled while the base was being built do
    // not reach the archive update.
    connect(this, &FixtureLibrary::endChangeFixtures, this, &ServerFixtureLibrary::updateSessionArchive);
    connect(this, &FixtureLibrary::libraryCleaned, this, &ServerFixtureLibrary::updateSessionArchive);
    // Obtains the object id that every later archive update modifies.
    createSessionArchiveEntry();
}

// Only connections from this object to itself are cut; other receivers stay connected while the
// base is destroyed.
ServerFixtureLibrary::~ServerFixtureLibrary()
{
    // The base's destruction may still signal a change; this part is gone by then.
    disconnect(this, nullptr, this, nullptr);
}

void ServerFixtureLibrary::handleClientPacket(const ProcessorCommsPacket &packet)
{
    // Queued calls copy their arguments, so the packet need not outlive this function. The slots
    // are found by name and argument type names at run time: a renamed slot still compiles but is
    // no longer called.
    switch (packet.type()) {
    case FixtureLibDeletePacksPacket::PacketType: {
        const auto &request = static_cast<const FixtureLibDeletePacksPacket &>(packet);
        QMetaObject::invokeMethod(this, "processClientDeletePackOp", Qt::QueuedConnection,
                                  Q_ARG(FixturePackIdVec, request.deleteIds), Q_ARG(uint, request.mode));
        break;
    }
    case FixtureLibReorderPacksPacket::PacketType: {
        const auto &request = static_cast<const FixtureLibReorderPacksPacket &>(packet);
        QMetaObject::invokeMethod(this, "processClientReorderPacksOp", Qt::QueuedConnection,
                                  Q_ARG(uint, request.oldIdx), Q_ARG(uint, request.newIdx), Q_ARG(uint, request.count));
        break;
    }
    case FixtureLibRestoreDefsPacket::PacketType:
        QMetaObject::invokeMethod(this, "processClientRestoreDefaultsOp", Qt::QueuedConnection);
        break;
    case FixtureLibSetPrefPacket::PacketType: {
        const auto &request = static_cast<const FixtureLibSetPrefPacket &>(packet);
        QMetaObject::invokeMethod(this, "processClientSetPrefOp", Qt::QueuedConnection,
                                  Q_ARG(std::set<FixTemplateKey>, request.keys),
                                  Q_ARG(FixturePack::Id, request.version));
        break;
    }
    case FixtureLibPackOrderPacket::PacketType: {
        const auto &request = static_cast<const FixtureLibPackOrderPacket &>(packet);
        QMetaObject::invokeMethod(this, "processClientPackOrderOp", Qt::QueuedConnection,
                                  Q_ARG(FixturePackIdVec, request.order));
        break;
    }
    case FixtureLibExportPackPacket::PacketType: {
        const auto &request = static_cast<const FixtureLibExportPackPacket &>(packet);
        QMetaObject::invokeMethod(this, "processExportPackRequest", Qt::QueuedConnection,
                                  Q_ARG(FixturePack::Id, request.packId));
        break;
    }
    // Packet types that are not listed are ignored without a reply.
    default:
        break;
    }
}

void ServerFixtureLibrary::handleClientPackFile(const QByteArray &extraData, std::shared_ptr<QSaveFile> file,
                                                bool saved)
{
    FixturePack::Id packId;
    bool removeExistingIssues = false;
    // The extra data is the pack id, optionally followed by one flag byte. Data of exactly
    // ByteSize bytes is therefore valid and leaves removeExistingIssues false; any nonzero flag
    // sets it.
    if (saved && extraData.size() >= FixturePack::Id::ByteSize) {
        packId = FixturePack::Id::fromByteArray(extraData);
        removeExistingIssues =
            extraData.size() > FixturePack::Id::ByteSize && extraData[FixturePack::Id::ByteSize] != 0;
    } else if (saved) {
        logMessage(LogPriorities::Warning, "Pack upload with %d bytes of extra data carries no pack id",
                   int(extraData.size()));
    } else {
        logMessage(LogPriorities::Warning, "Pack upload could not be saved");
    }
    // Each install keeps its own file: the application replaces its file object with the next
    // upload's, which may end before this install runs.
    Upload upload{packId, removeExistingIssues, saved ? std::move(file) : nullptr};
    // The upload is appended inside the queued call, so the caller's thread does not touch
    // m_waitingUploads. A failed or incomplete upload is queued too, because its reply is sent
    // from processClientPackFile.
    QMetaObject::invokeMethod(
        this,
        [this, upload = std::move(upload)] {
            m_waitingUploads.push_back(upload);
            runWaitingUploads();
        },
        Qt::QueuedConnection);
}

void ServerFixtureLibrary::runWaitingUploads()
{
    // This can be reached from the event handling of a running operation. The uploads then stay
    // queued, and endClientOperation schedules another call.
    while (!m_waitingUploads.empty() && m_runningOperation == NoOperation) {
        // Copied and removed before the install, which handles events itself: a nested call may
        // append to the queue meanwhile, and must not find this upload again.
        const Upload upload = m_waitingUploads.front();
        m_waitingUploads.pop_front();
        processClientPackFile(upload);
    }
}

void ServerFixtureLibrary::processClientPackFile(const Upload &upload)
{
    OperationGuard guard = beginClientOperation(AddPack);
    if (!guard)
        return;
    const FixturePack::Id &packId = upload.packId;
    const std::shared_ptr<QSaveFile> &file = upload.file;

    FixtureLibAddPackReplyPacket reply;
    // Stays 0 unless addPack succeeds, so an invalid id or a missing file is answered as a
    // failure.
    reply.valid = 0;
    // Only a committed file is the upload's: after a failed commit the name may be another file's.
    const QString path = file ? file->fileName() : QString();
    // A valid id without a file is logged; an invalid id skips both branches and leaves the
    // reply's file name unset.
    if (FixturePackManager::isValidId(packId) && path.isEmpty()) {
        logMessage(LogPriorities::Warning, "Pack upload to install has no file");
    } else if (FixturePackManager::isValidId(packId)) {
        reply.fileName = QFileInfo(path).fileName();
        reply.packId = packId;
        std::unique_ptr<ProgressReporter> handler = makeProgressHandler();
        reply.valid = addPack(path, packId, upload.removeExistingIssues, *handler, m_applicationMessages) ? 1 : 0;
    }
    sendToClient(reply);
    // The uploaded file is removed whether or not the install succeeded. The existence test avoids
    // a warning when it is already gone.
    if (!path.isEmpty() && QFile::exists(path) && !QFile::remove(path))
        logQString(LogPriorities::Warning, QStringLiteral("Could not remove the uploaded pack file %1").arg(path));
}

void ServerFixtureLibrary::processClientDeletePackOp(FixturePackIdVec deleteIds, uint mode)
{
    OperationGuard guard = beginClientOperation(DeletePacks);
    if (!guard)
        return;
    std::unique_ptr<ProgressReporter> handler = makeProgressHandler();
    // Covers the branches that call no delete function: an empty list in DeleteFirstPack mode and
    // an unknown mode both answer failed.
    bool ok = false;
    // The mode decides how much of the list counts. For the ids A and B, DeleteFirstPack removes A
    // alone, DeleteListedPacks passes both on, and DeleteAllPacks does not look at the list.
    switch (mode) {
    case DeleteFirstPack:
        if (deleteIds.empty())
            logMessage(LogPriorities::Warning, "Delete request names no pack");
        else
            ok = deletePack(deleteIds.front(), *handler, nullptr);
        break;
    case DeleteListedPacks:
        ok = deletePacks(deleteIds, *handler, nullptr);
        break;
    case DeleteAllPacks:
        ok = deleteAllPacks(*handler, nullptr);
        break;
    default:
        logMessage(LogPriorities::Warning, "Delete request with unknown mode %u", mode);
        break;
    }
    sendClientOpReply(ok);
}

void ServerFixtureLibrary::processClientReorderPacksOp(uint oldIdx, uint newIdx, uint count)
{
    OperationGuard guard = beginClientOperation(ReorderPacks);
    if (!guard)
        return;
    std::unique_ptr<ProgressReporter> handler = makeProgressHandler();
    // The move finishes before the reply is built, and the guard is still held then, so the reply
    // carries ReorderPacks as its operation.
    sendClientOpReply(movePacks(oldIdx, newIdx, count, *handler, nullptr));
}

void ServerFixtureLibrary::processClientPackOrderOp(FixturePackIdVec order)
{
    OperationGuard guard = beginClientOperation(SetPackOrder);
    if (!guard)
        return;
    std::unique_ptr<ProgressReporter> handler = makeProgressHandler();
    // The reply depends on the guard in the same way: sendClientOpReply takes the operation code
    // from m_runningOperation.
    sendClientOpReply(setPackOrder(order, *handler, nullptr));
}

void ServerFixtureLibrary::processClientRestoreDefaultsOp()
{
    OperationGuard guard = beginClientOperation(RestoreDefaults);
    if (!guard)
        return;
    std::unique_ptr<ProgressReporter> handler = makeProgressHandler();
    sendClientOpReply(restoreDefaults(true, *handler, nullptr));
}

void ServerFixtureLibrary::processClientSetPrefOp(std::set<FixTemplateKey> keys, FixturePack::Id version)
{
    OperationGuard guard = beginClientOperation(SetPackPreference);
    if (!guard)
        return;
    std::unique_ptr<ProgressReporter> handler = makeProgressHandler();
    // One request both sets and clears a preference: a null source or the firmware version
    // 0xFFFFFFFF, either one alone, means clear it for these keys.
    if (version.sourceUuid.isNull() || version.firmwareVersion == 0xFFFFFFFF)
        clearPackPreference(keys, *handler);
    else
        setPackPreference(keys, version, *handler);
    sendClientOpReply(true);
}

void ServerFixtureLibrary::processExportPackRequest(FixturePack::Id packId)
{
    // No operation is begun for an export, so it is not refused while another one runs.
    const FixturePack *pack = findPack(packId);
    const std::optional<quint8> format = packBundleFormat(packId);
    // The path needs both the pack's directory and its bundle format, so a failed lookup of either
    // is answered as a failure.
    if (!pack || !format) {
        sendClientOpReply(false);
        return;
    }
    const bool compressed = *format == FixturePack::CompressedBundle;
    ProcessorComms *comms = ProcessorComms::instance();
    // No failure reply is tried here, since it would need the same ProcessorComms instance.
    if (!comms)
        return;
    const QString path = bundleFilePath(*pack, *format);
    // A bundle that cannot be opened sends nothing: the client is told, not left waiting.
    if (!comms->sendFile(SocketIds::Peer, uint8_t(compressed ? FileType::CompressedFixturePack : FileType::FixturePack),
                         path, packId.toByteArray(), m_fileTransferProgress)) {
        logQString(LogPriorities::Warning, QStringLiteral("The pack bundle %1 was not sent").arg(path));
        sendClientOpReply(false);
    }
}

ServerFixtureLibrary::OperationGuard ServerFixtureLibrary::beginClientOperation(ClientOp code)
{
    // Refuses a request that arrives while a running operation handles events; otherwise it would
    // change the library in the middle of that work. The empty guard makes the caller return
    // without a reply, so a reorder sent during a delete is simply dropped.
    if (m_runningOperation != NoOperation)
        return {};
    // Set before the signal, so a request made from a connected slot is already refused.
    m_runningOperation = code;
    emit clientOperationStarted();
    return OperationGuard(this, code);
}

void ServerFixtureLibrary::endClientOperation(ClientOp)
{
    // Cleared before the signal and the queued call, both of which may lead to a new operation.
    m_runningOperation = NoOperation;
    emit clientOperationFinished();
    // Queued instead of called directly, because the finished operation may still be on the call
    // stack and installs would nest. If the loop in runWaitingUploads takes the remaining uploads
    // first, the queued call finds nothing to do.
    if (!m_waitingUploads.empty())
        QMetaObject::invokeMethod(
            this, [this] { runWaitingUploads(); }, Qt::QueuedConnection);
}

std::unique_ptr<ProgressReporter> ServerFixtureLibrary::makeProgressHandler()
{
    // The reporter holds this object as a plain pointer, which the static callbacks cast back, so
    // it must not outlive the library. Each operation keeps its reporter as a local variable.
    return std::make_unique<ProgressReporter>(&ServerFixtureLibrary::clientOpProgressCallback,
                                              &ServerFixtureLibrary::clientOpInfoCallback, this);
}

void ServerFixtureLibrary::clientOpProgressCallback(uint64_t done, uint64_t total, void *library)
{
    auto *self = static_cast<ServerFixtureLibrary *>(library);
    // Events are handled before the throttle is asked, so they are served on every progress call,
    // even when no packet is sent. New client requests can start from here.
    QCoreApplication::processEvents();
    if (!self->m_progressThrottle.pass())
        return;
    FixtureLibOpProgressPacket progress;
    progress.operation = quint8(self->m_runningOperation);
    progress.phase = FixtureLibOpProgressPacket::Running;
    // For 3 steps done of 10, progress is 3 and secondProgress is the total, 10.
    progress.progress = progressValue(done);
    progress.secondProgress = progressValue(total);
    self->sendToClient(progress);
}

void ServerFixtureLibrary::clientOpInfoCallback(const QString &text, const QString &detail, void *library)
{
    auto *self = static_cast<ServerFixtureLibrary *>(library);
    QCoreApplication::processEvents();
    FixtureLibOpInfoPacket info;
    info.operation = text;
    info.information = detail;
    // Information is not throttled, since a skipped packet would lose its text for good.
    self->sendToClient(info);
}

void ServerFixtureLibrary::sendClientOpReply(bool ok)
{
    // The result uses the progress packet with a final phase, and it bypasses the throttle so that
    // a recent progress report cannot hold it back.
    FixtureLibOpProgressPacket reply;
    reply.operation = quint8(m_runningOperation);
    reply.phase = ok ? FixtureLibOpProgressPacket::Succeeded : FixtureLibOpProgressPacket::Failed;
    sendToClient(reply);
}

void ServerFixtureLibrary::sendToClient(const ProcessorCommsPacket &packet)
{
    // Without a ProcessorComms instance the packet is dropped, and the caller is not told.
    if (ProcessorComms *comms = ProcessorComms::instance())
        comms->sendPacket(SocketIds::Peer, packet, SendTimeoutMs);
}

QString ServerFixtureLibrary::bundleFilePath(const FixturePack &pack, quint8 bundleFormat)
{
    const FileType type =
        bundleFormat == FixturePack::CompressedBundle ? FileType::CompressedFixturePack : FileType::FixturePack;
    // The bundle lies beside the pack's directory under the same name: a directory packs/a gives
    // packs/a, a dot and the extension of the type.
    return pack.directory.path() + QLatin1Char('.') + fileTypeExtension(type);
}

void ServerFixtureLibrary::createSessionArchiveEntry()
{
    if (!m_sessionAccessor) {
        logMessage(LogPriorities::Error, "Fixture library without session archive access");
        return;
    }
    try {
        std::unique_ptr<SessionTransaction> transaction = m_sessionAccessor->beginTransaction();
        m_sessionObjectId = transaction->add(SessionFixtureLibraryData());
        transaction->commit();
    } catch (const Archive::archive_exception &error) {
        // If commit throws, add has already supplied an id; the reset keeps it from standing for
        // an object that was not committed.
        m_sessionObjectId = Archive::INVALID_OBJECT;
        logMessage(LogPriorities::Error, "Could not publish the fixture library in the session archive: %s",
                   error.what());
    }
}

void ServerFixtureLibrary::updateSessionArchive()
{
    if (!m_sessionAccessor)
        return;
    try {
        // All six parts share one transaction, so pack data, order and caches are committed
        // together. An exception in any of them skips the commit.
        std::unique_ptr<SessionTransaction> transaction = m_sessionAccessor->beginTransaction();
        internalUpdateDataInSessionArchive(*transaction);
        internalUpdatePreferenceInSessionArchive(*transaction);
        internalUpdateOrderInSessionArchive(*transaction);
        internalUpdateMiInSessionArchive(*transaction);
        internalUpdateTemplateCacheInSessionArchive(*transaction);
        internalUpdateManufacturersCacheInSessionArchive(*transaction);
        transaction->commit();
    } catch (const Archive::archive_exception &error) {
        // The error ends here and the library's own change stands. The next change signal copies
        // the current state again, so it also covers what this update missed.
        logMessage(LogPriorities::Error, "Could not update the fixture library in the session archive: %s",
                   error.what());
    }
}

void ServerFixtureLibrary::internalUpdateDataInSessionArchive(SessionTransaction &transaction) const
{
    transaction.modify(m_sessionObjectId, [this](const Archive::ObjectId &, SessionFixtureLibraryData &object) {
        const FixturePackIdSet loaded = loadedPackIds();
        // Entries of unloaded packs go first, then the loaded ones are written. With A and B
        // archived and B and C loaded, A is erased, B overwritten and C added. The loop header has
        // no increment because erase already returns the next entry.
        for (auto it = object.packData.begin(); it != object.packData.end();) {
            if (loaded.count(it->first) == 0)
                it = object.packData.erase(it);
            else
                ++it;
        }
        for (const FixturePack::Id &id : loaded) {
            // A loaded id without a header adds nothing and leaves any archived entry as it was.
            if (const FixturePackHeader *header = libraryData().findPack(id))
                object.packData[id] = *header;
        }
    });
}

void ServerFixtureLibrary::internalUpdatePreferenceInSessionArchive(SessionTransaction &transaction) const
{
    transaction.modify(m_sessionObjectId, [this](const Archive::ObjectId &, SessionFixtureLibraryData &object) {
        const FixturePackPreferences &preferences = libraryData().preferences();
        // Equal preferences are not assigned again; the pack order below is treated the same way.
        if (object.packPreferences != preferences)
            object.packPreferences = preferences;
    });
}

void ServerFixtureLibrary::internalUpdateOrderInSessionArchive(SessionTransaction &transaction) const
{
    transaction.modify(m_sessionObjectId, [this](const Archive::ObjectId &, SessionFixtureLibraryData &object) {
        const FixturePackIdVec &order = libraryData().packOrder();
        if (object.packOrder != order)
            object.packOrder = order;
    });
}

void ServerFixtureLibrary::internalUpdateMiInSessionArchive(SessionTransaction &transaction) const
{
    transaction.modify(m_sessionObjectId, [this](const Archive::ObjectId &, SessionFixtureLibraryData &object) {
        // Rebuilt with one entry for each pair of manufacturer and source: two manufacturers with
        // three sources and one source give four entries, and a manufacturer without sources gives
        // none.
        object.libraryIndex.clear();
        for (const ManusContainer::ManuEntry &manufacturer : manufacturers().manufacturers()) {
            for (const ManusContainer::SourceEntry &source : manufacturer.sources)
                object.libraryIndex.emplace_back(manufacturer, source);
        }
    });
}

void ServerFixtureLibrary::internalUpdateTemplateCacheInSessionArchive(SessionTransaction &transaction) const
{
    transaction.modify(m_sessionObjectId, [this](const Archive::ObjectId &, SessionFixtureLibraryData &object) {
        // Needed because emplace does not replace an existing key: without the clear, a changed
        // template would keep its old entry and a removed one would remain.
        object.templateCache.clear();
        // Copying an entry clones its template.
        for (const auto &[key, entry] : fixtureCache().entries())
            object.templateCache.emplace(key, entry);
    });
}

void ServerFixtureLibrary::internalUpdateManufacturersCacheInSessionArchive(SessionTransaction &transaction) const
{
    transaction.modify(m_sessionObjectId, [this](const Archive::ObjectId &, SessionFixtureLibraryData &object) {
        // The assignment replaces the whole list, so names no longer in the library disappear from
        // the archive.
        object.manufacturersCache = manufacturerNames();
    });
}
