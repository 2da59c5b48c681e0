#pragma once
// The fixture library of the processing unit: a DiskFixtureLibrary that also serves the
// management client in control and publishes its state in the session archive.
//
// The client asks by packets (170 delete, 172 move, 173 defaults, 174 preference, 176 order,
// 224 export) and by uploads of pack bundles (file types 5 and 14, the 21-byte pack id and an
// optional removeExistingIssues byte as extra data). Each request becomes a queued call, so a
// packet's handling ends before its operation starts. The six operations with a code run one at a
// time: a request that comes while one runs is dropped without a word, except an upload's
// install, which waits for its turn. Progress (175, at most one
// report per 100 ms), the texts of the library's progress (222) and the result (175 with state 1
// or 2; 198 for an upload) go to the connected client. An export answers with the bundle as a
// file transfer.
//
// After every change of the library (endChangeFixtures, libraryCleaned) the one
// SessionFixtureLibraryData object of the session archive is rewritten, in one transaction.
//
// Main thread only, like the base. The progress callbacks process events, so queued requests,
// uploads and exports can run inside an operation; the running-operation code is the only guard
// against nesting, and exports and upload intake pass it.

#include "appengine/fixture_service/ProgressThrottle.h"

#include "fixture_library/DiskFixtureLibrary.h"
#include "fixture_library/internals/FixturePackIdSet.h"

#include "session_archive/SessionAccessors.h"
#include "session_archive/SessionFixtureLibraryData.h"

#include <QMetaType>

#include <deque>
#include <memory>
#include <set>

class MessageHandler;
class ProcessorCommsPacket;
class ProgressReporter;
class QSaveFile;

Q_DECLARE_METATYPE(FixturePackIdSet)
Q_DECLARE_METATYPE(std::set<FixTemplateKey>)

class ServerFixtureLibrary : public DiskFixtureLibrary
{
    Q_OBJECT

public:
    // The codes the progress packets carry; exporting has none.
    enum ClientOp : quint32 {
        NoOperation = 0,
        AddPack = 1,
        DeletePacks = 2,
        ReorderPacks = 3,
        RestoreDefaults = 4,
        SetPackPreference = 5,
        SetPackOrder = 6,
    };
    // The modes of a delete request: the first listed pack, the listed packs, every pack.
    enum DeleteMode : quint32 { DeleteFirstPack = 0, DeleteListedPacks = 1, DeleteAllPacks = 2 };

    using SessionAccessor = DatabaseWrapper::WriteAccessorInterface<SessionFixtureLibraryData>;

    static constexpr qint64 ProgressIntervalMs = 100;
    static constexpr int SendTimeoutMs = 50;

    // Takes over the accessor and publishes a new, empty SessionFixtureLibraryData through it; the
    // other arguments go to DiskFixtureLibrary.
    // The clock of the progress throttle is the steady clock unless one is given.
    ServerFixtureLibrary(std::unique_ptr<SessionAccessor> accessor, const QString &packFolder,
                         const QString &builtInPackFolder, int parameterScope,
                         FixturePackManager::FlushFunction flush = {}, ProgressThrottle::ClockMs clockMs = {});
    // The published object stays in the session archive.
    ~ServerFixtureLibrary() override;

    // The version of the panel firmware image the library holds for the key: the pack's firmware
    // version, the configuration's tool version and revision; zero versions and revision 0xFFFF
    // when it holds none.
    PanelImageVersion firmwareVersion(const FixTemplateKey &key) const { return panelImageVersion(key); }

    // A packet from the client in control (the caller checks the sender). 170, 172, 173, 174, 176
    // and 224 queue their operation; every other type is ignored.
    void handleClientPacket(const ProcessorCommsPacket &packet);
    // An upload of file type 5 or 14 has ended and the application tried to commit the file
    // (saved). The file, shared with the application, travels with the queued install, so an
    // upload that ends meanwhile does not replace it. Extra data shorter than the 21-byte pack id
    // counts as an invalid id: the install replies ok 0 and deletes the file.
    void handleClientPackFile(const QByteArray &extraData, std::shared_ptr<QSaveFile> file, bool saved);

    // The application object's message sink for the texts of a pack install (none: dropped), and
    // its file-transfer progress handler for exports (none: no progress). Not owned.
    void setApplicationMessageHandler(MessageHandler *messages) { m_applicationMessages = messages; }
    void setFileTransferProgressHandler(ProgressReporter *progress) { m_fileTransferProgress = progress; }

    ClientOp runningOperation() const { return m_runningOperation; }
    // The published object's id in the session archive's array 1; INVALID_OBJECT when the add
    // failed.
    Archive::ObjectId sessionObjectId() const { return m_sessionObjectId; }

    // Rewrites the published object from the library's state; connected to the library's change
    // signals. A failure of the archive is logged; the object then keeps its previous state.
    void updateSessionArchive();

signals:
    void clientOperationStarted();
    void clientOperationFinished();
    // Declared for the application, which connects them to the firmware library's refresh hold;
    // nothing here emits them.
    void packsAboutToBeSent();
    void packsSent();

private slots:
    void processClientDeletePackOp(FixturePackIdVec deleteIds, uint mode);
    void processClientReorderPacksOp(uint oldIdx, uint newIdx, uint count);
    void processClientPackOrderOp(FixturePackIdVec order);
    void processClientRestoreDefaultsOp();
    void processClientSetPrefOp(std::set<FixTemplateKey> keys, FixturePack::Id version);
    void processExportPackRequest(FixturePack::Id packId);

private:
    // Holds the running operation's code while it lives; an empty guard holds nothing.
    class OperationGuard
    {
    public:
        OperationGuard() = default;
        explicit OperationGuard(ServerFixtureLibrary *library, ClientOp code) : m_library(library), m_code(code) { }
        OperationGuard(OperationGuard &&other) noexcept : m_library(other.m_library), m_code(other.m_code)
        {
            other.m_library = nullptr;
        }
        OperationGuard(const OperationGuard &) = delete;
        OperationGuard &operator=(const OperationGuard &) = delete;
        OperationGuard &operator=(OperationGuard &&) = delete;
        ~OperationGuard()
        {
            if (m_library)
                m_library->endClientOperation(m_code);
        }
        explicit operator bool() const { return m_library != nullptr; }

    private:
        ServerFixtureLibrary *m_library = nullptr;
        ClientOp m_code = NoOperation;
    };

    struct Upload
    {
        FixturePack::Id packId;
        bool removeExistingIssues = false;
        std::shared_ptr<QSaveFile> file;
    };

    // Installs the waiting uploads in order while no operation runs.
    void runWaitingUploads();
    void processClientPackFile(const Upload &upload);

    OperationGuard beginClientOperation(ClientOp code);
    void endClientOperation(ClientOp code);
    std::unique_ptr<ProgressReporter> makeProgressHandler();
    static void clientOpProgressCallback(uint64_t done, uint64_t total, void *library);
    static void clientOpInfoCallback(const QString &text, const QString &detail, void *library);
    void sendClientOpReply(bool ok);
    void sendToClient(const ProcessorCommsPacket &packet);
    static QString bundleFilePath(const FixturePack &pack, quint8 bundleFormat);

    void createSessionArchiveEntry();
    using SessionTransaction = DatabaseWrapper::SessionTransaction<SessionFixtureLibraryData>;
    void internalUpdateDataInSessionArchive(SessionTransaction &transaction) const;
    void internalUpdatePreferenceInSessionArchive(SessionTransaction &transaction) const;
    void internalUpdateOrderInSessionArchive(SessionTransaction &transaction) const;
    void internalUpdateMiInSessionArchive(SessionTransaction &transaction) const;
    void internalUpdateTemplateCacheInSessionArchive(SessionTransaction &transaction) const;
    void internalUpdateManufacturersCacheInSessionArchive(SessionTransaction &transaction) const;

    ClientOp m_runningOperation = NoOperation;
    // Since the last progress packet sent, over every operation.
    ProgressThrottle m_progressThrottle;
    std::unique_ptr<SessionAccessor> m_sessionAccessor;
    Archive::ObjectId m_sessionObjectId = Archive::INVALID_OBJECT;
    MessageHandler *m_applicationMessages = nullptr;
    ProgressReporter *m_fileTransferProgress = nullptr;
    // Uploads that ended while an operation ran: each waits for its turn rather than being
    // dropped, since its file is on the unit and the client waits for the reply.
    std::deque<Upload> m_waitingUploads;
};
