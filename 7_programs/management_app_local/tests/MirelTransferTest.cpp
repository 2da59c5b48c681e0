// Mirel parameter copy and paste through the unit's transfer against recording panel parameter
// hooks, the copy packets of a client that does not hold the unit, and the Calvio delegate's
// profile folder on a database of its own.
#include "management_app_local/tests/LocalTestSupport.h"

#include "management_app_local/tests/CalvioTestBundles.h"

#include "management_app_local/LocalCalvioDelegate.h"
#include "management_app_local/LocalMirelTransfer.h"

#include "archive/Archive.h"
#include "archive/DatabaseSettings.h"
#include "archive/EditTransaction.h"
#include "fixture_library/CalvioProfiles.h"
#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/MessagePackets.h"
#include "processor_comms/MirelPackets.h"
#include "processor_comms/tests/CommsTestSupport.h"
#include "zentavo_objects/CachedProfile.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr quint64 Card = 0x4000;

// Records reads and writes; the test answers the reads through the callback it kept.
class TransferHooks : public PanelParameterHooks
{
public:
    TransferHooks() { PanelParameterHooks::install(this); }
    ~TransferHooks() override { PanelParameterHooks::install(&app()); }

    void writePanelParameterLists(const ParameterWriteList &list, bool checkValid) override
    {
        std::string text = checkValid ? "write!" : "write";
        for (const auto &[node, writes] : list) {
            text += " " + std::to_string(node.value) + ":";
            for (const auto &[pid, value] : writes)
                text += " {" + std::to_string(pid.id) + "," + std::to_string(pid.instance) +
                    "}=" + value.toHex().toStdString();
        }
        writes.push_back(text);
    }
    int readPanelParameters(quint64 node, const std::set<PID> &pids, ParameterReadCallback callback) override
    {
        reads.push_back({node, pids});
        this->callback = callback;
        return 1;
    }
    void report(quint64 node, const PID &pid, quint32 status = 0)
    {
        callback.function(callback.context, node, quint32(pid.id) << 16 | pid.instance, status);
    }

    std::vector<std::pair<quint64, std::set<PID>>> reads;
    std::vector<std::string> writes;
    ParameterReadCallback callback;
};

std::vector<QByteArray> firstSinkData;
void firstSink(const QByteArray &data)
{
    firstSinkData.push_back(data);
}
std::vector<QByteArray> secondSinkData;
void secondSink(const QByteArray &data)
{
    secondSinkData.push_back(data);
}

class MirelTransfer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        launched();
        firstSinkData.clear();
        secondSinkData.clear();
    }

    static MirelCopySource sourceOf(quint16 instance, std::initializer_list<quint16> ids)
    {
        MirelCopySource source{Card, {}};
        for (quint16 id : ids)
            source.pids.insert(PID(id, instance));
        return source;
    }
    // The value every panel holds: id and instance in two bytes each, plus what the test set.
    std::optional<QByteArray> valueOf(quint64 node, const PID &pid) const
    {
        if (node != Card)
            return std::nullopt;
        QByteArray value;
        QDataStream(&value, QIODevice::WriteOnly) << pid.id << pid.instance << generation;
        return value;
    }

    TransferHooks hooks;
    quint8 generation = 0;
    LocalMirelTransfer transfer{[this](quint64 node, const PID &pid) { return valueOf(node, pid); }};
};

TEST_F(MirelTransfer, ACopyAnswersOnceEveryValueIsInWithVersion1InPidOrder)
{
    const MirelCopySource source = sourceOf(7, {545, 520, 533});
    transfer.startCopy(source, &firstSink);
    ASSERT_EQ(hooks.reads.size(), 1u);
    EXPECT_EQ(hooks.reads[0].first, Card);
    EXPECT_EQ(hooks.reads[0].second, source.pids);

    // Out of order, one twice (the later value holds), a failed one and a foreign node between.
    hooks.report(Card, PID(545, 7));
    hooks.report(Card, PID(520, 7));
    hooks.report(Card, PID(533, 7), 1);
    hooks.report(Card + 1, PID(533, 7));
    generation = 9;
    hooks.report(Card, PID(520, 7));
    EXPECT_TRUE(firstSinkData.empty());
    hooks.report(Card, PID(533, 7));
    ASSERT_EQ(firstSinkData.size(), 1u);
    EXPECT_EQ(transfer.pendingReads(), 0u);

    const QByteArray &data = firstSinkData[0];
    EXPECT_EQ(data.left(8).toHex(), QByteArray("0000000100000003"));
    QString error;
    const MirelColourValues values = readMirelColourData(data, error);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].first, PID(520, 7));
    EXPECT_EQ(values[1].first, PID(533, 7));
    EXPECT_EQ(values[2].first, PID(545, 7));
    EXPECT_EQ(values[0].second, *valueOf(Card, PID(520, 7)));
    EXPECT_EQ(values[2].second.toHex(), QByteArray("0221000700"));
    // Each entry's key is id << 16 | instance.
    EXPECT_EQ(data.mid(8, 4).toHex(), QByteArray("02080007"));
}

TEST_F(MirelTransfer, OneReadPerRequesterAndAReadThatNeverCompletesIsDropped)
{
    transfer.setReadTimeoutMs(100);
    transfer.startCopy(sourceOf(1, {520, 521}), &firstSink);
    transfer.startCopy(sourceOf(2, {520, 521}), &firstSink);
    transfer.startCopy(sourceOf(3, {520}), &secondSink);
    EXPECT_EQ(transfer.pendingReads(), 2u);
    // The replaced read of module 1 is gone: its values complete nothing.
    hooks.report(Card, PID(520, 1));
    hooks.report(Card, PID(521, 1));
    EXPECT_TRUE(firstSinkData.empty());
    hooks.report(Card, PID(520, 3));
    EXPECT_EQ(secondSinkData.size(), 1u);

    hooks.report(Card, PID(520, 2));
    EXPECT_TRUE(pumpUntil([&] { return transfer.pendingReads() == 0; }));
    // Late values after the drop send nothing.
    hooks.report(Card, PID(521, 2));
    EXPECT_TRUE(firstSinkData.empty());
    EXPECT_EQ(secondSinkData.size(), 1u);
}

TEST_F(MirelTransfer, APasteWritesTheListOncePerModuleWithItsInstance)
{
    const MirelColourValues copied{{PID(520, 2), QByteArray::fromHex("0011")},
                                   {PID(545, 2), QByteArray::fromHex("ff00")}};
    QString error;
    EXPECT_TRUE(LocalMirelTransfer::paste({{Card, {0, 5}}, {Card + 1, {}}}, writeMirelColourData(copied), error));
    EXPECT_EQ(
        hooks.writes,
        (std::vector<std::string>{"write 16384: {520,0}=0011 {545,0}=ff00", "write 16384: {520,5}=0011 {545,5}=ff00"}));
    EXPECT_TRUE(error.isEmpty());

    // Data of a newer format, a stream cut short and no data at all write nothing.
    QByteArray newer = writeMirelColourData(copied);
    newer[3] = 2;
    const QString newerText = QStringLiteral(
        "This MIREL colour data file can not be read as it is in a format only supported by newer versions of "
        "processor firmware.\nPlease update the processor firmware to the latest version and try again.");
    const QString invalidText = QStringLiteral("This is not a valid MIREL colour data file.");
    const struct
    {
        QByteArray data;
        QString text;
    } cases[] = {{newer, newerText}, {writeMirelColourData(copied).chopped(1), invalidText}, {{}, invalidText}};
    hooks.writes.clear();
    for (const auto &c : cases) {
        QString text;
        EXPECT_FALSE(LocalMirelTransfer::paste({{Card, {0}}}, c.data, text)) << c.data.toHex().toStdString();
        EXPECT_EQ(text, c.text);
    }
    EXPECT_TRUE(hooks.writes.empty());
}

TEST_F(MirelTransfer, CopyPacketsOfAConnectionThatIsNotThePeerAreDropped)
{
    const size_t pending = app().mirelTransfer().pendingReads();
    app().handleProcessorCommsPacket(SocketId(4242), MirelCopyRequestPacket());
    MirelCopyDataPacket paste;
    paste.data = writeMirelColourData({{PID(520, 0), QByteArray("xy")}});
    app().handleProcessorCommsPacket(SocketId(4242), paste);
    EXPECT_EQ(app().mirelTransfer().pendingReads(), pending);
    EXPECT_TRUE(hooks.reads.empty());
    EXPECT_TRUE(hooks.writes.empty());
}

// The copy packets of the connected client over loopback.
class MirelPackets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        comms = loopbackComms();
        client = listener.connect(*comms, &key);
        client->send(ConnectRequestPacket());
        ASSERT_TRUE(next<ConnectResponsePacket>());
        ASSERT_TRUE(pumpUntil([&] { return comms->connectedPeer() == key; }));
    }
    void TearDown() override
    {
        client.reset();
        ProcessorComms::destroyInstance();
    }

    // The next packet of the type; null after the time.
    template<class P> std::unique_ptr<P> next(int timeoutMs = 30000) { return client->receiveType<P>(timeoutMs); }

    comms_test::TestListener listener;
    ProcessorComms *comms = nullptr;
    std::unique_ptr<comms_test::TestClient> client;
    SocketId key = SocketIds::None;
};

TEST_F(MirelPackets, UndecodablePasteDataIsAnsweredWithAnImportErrorAndACopyWithoutAModuleWithNothing)
{
    TransferHooks hooks;
    QByteArray newer = writeMirelColourData({{PID(520, 0), QByteArray("xy")}});
    newer[3] = 2;
    MirelCopyDataPacket paste;
    paste.data = newer;
    client->send(paste);
    const auto alert = next<AlertMessagePacket>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, QStringLiteral("Import Error"));
    EXPECT_TRUE(alert->text.startsWith(QStringLiteral("This MIREL colour data file can not be read")));
    EXPECT_TRUE(hooks.writes.empty());

    // No module selected: the copy ends before any read, and nothing comes back.
    client->send(MirelCopyRequestPacket());
    EXPECT_FALSE(next<MirelCopyDataPacket>(300));
    EXPECT_TRUE(hooks.reads.empty());
}

TEST_F(MirelPackets, TheCopyResponseGoesToTheConnectedClient)
{
    const QByteArray data = writeMirelColourData({{PID(520, 3), QByteArray::fromHex("0102")}});
    app().sendMirelCopyResponse(data);
    const auto response = next<MirelCopyDataPacket>();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->data, data);
}

// The profile folder and the cached profiles of a database of its own.
class CalvioDelegate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        launched();
        ZentavoObjects::registerTypes();
        previous = Archive::currentDatabaseId();
        Archive::DatabaseSettings settings;
        settings.name = QStringLiteral("calvio-delegate");
        settings.streamVersion = ProjectStreamVersion;
        database = Archive::createDatabase(settings,
                                           {{Calvio::CachedProfilesArrayId, 0x3FFFFFFFu,
                                             QStringLiteral("calvio_profiles"), Calvio::CachedProfilesArrayCapacity},
                                            {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
        Archive::setCurrentDatabaseId(database);
    }
    void TearDown() override
    {
        Archive::destroyDatabase(database);
        Archive::setCurrentDatabaseId(previous);
    }

    QString bundleFile(const QString &name)
    {
        return writeProfileBundle(QDir(files.path()), name, QByteArray(64, 'c'));
    }
    QStringList stored() const { return QDir(folder).entryList({QStringLiteral("profile-*.kvp")}, QDir::Files); }
    std::vector<Archive::ObjectId> profiles() const
    {
        std::vector<Archive::ObjectId> ids;
        for (Archive::ObjectId id = 0; id < 16; ++id)
            if (Archive::getObject(Calvio::CachedProfilesArrayId, id).as<Calvio::CachedProfile>())
                ids.push_back(id);
        return ids;
    }

    Archive::DatabaseId previous = Archive::INVALID_ID;
    Archive::DatabaseId database = Archive::INVALID_ID;
    QTemporaryDir root;
    QTemporaryDir files;
    QString folder = root.filePath(QStringLiteral("calvio"));
    int controllerAsked = 0;
    LocalCalvioDelegate delegate{app().engine(), folder, [this]() -> PanelController * {
                                     ++controllerAsked;
                                     return nullptr;
                                 }};
};

TEST_F(CalvioDelegate, TheFolderIsMadeAtOpenAndBundlesAreStoredCachedAndRemoved)
{
    // A unit without the folder: made, nothing loaded.
    delegate.loadStoredProfiles();
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_TRUE(profiles().empty());

    EXPECT_FALSE(delegate.importProfileBundle(files.filePath(QStringLiteral("missing.kvp"))));
    EXPECT_TRUE(delegate.importProfileBundle(bundleFile(QStringLiteral("Warm"))));
    EXPECT_EQ(stored().size(), 1);
    ASSERT_EQ(profiles().size(), 1u);

    // A transaction that cannot be made leaves no file behind.
    {
        Archive::EditTransaction open;
        EXPECT_FALSE(delegate.importProfileBundle(bundleFile(QStringLiteral("Cold"))));
    }
    EXPECT_EQ(stored().size(), 1);

    const Archive::ConstObjectPtr object = Archive::getObject(Calvio::CachedProfilesArrayId, profiles()[0]);
    const auto &profile = *object.as<Calvio::CachedProfile>();
    // Without a panel controller an upload sends nothing (and asks for one each time).
    Bitvector panels(8);
    panels.set(3);
    const Calvio::UploadResult result = delegate.uploadProfile(panels, profile);
    EXPECT_EQ(result.sent, 0);
    EXPECT_EQ(controllerAsked, 1);

    EXPECT_TRUE(delegate.removeProfile(profile));
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(profiles().empty());

    // Nothing selected: every profile is listed.
    EXPECT_EQ(delegate.currentPanelTypeKey(), -1);
    EXPECT_EQ(LocalManagementApp::calvioProfileFolder(), storageDirectory() + QStringLiteral("/calvio"));
    EXPECT_EQ(app().calvioOperationDelegate(), &app().calvioDelegate());
}

} // namespace
