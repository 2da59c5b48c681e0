// The unit's own prompt box, what formatting the internal storage does around the format, and the
// client's panel firmware reload and panel reset requests.
#include "management_app_local/tests/LoopbackClientTest.h"

#include "appengine/fixture_service/ServerFixtureLibrary.h"
#include "archive/ConstArrayIterator.h"
#include "archive/EditTransaction.h"
#include "firmware/ProcessorFirmwareLibrary.h"
#include "fixture_library/FixtureLibrary.h"
#include "hardware_simulation/Unit.h"
#include "live_control_templates/LiveControlLibrary.h"
#include "main/MirelAdjacencyPrompt.h"
#include "panel_comms/BlockReadManager.h"
#include "panel_comms/PanelController.h"
#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/PanelPackets.h"
#include "processor_comms/ProjectPackets.h"
#include "processor_comms/VideoPackets.h"
#include "remote_api/controller/LocalRemoteIoController.h"
#include "servers/TelnetServer.h"
#include "servers/WebServer.h"
#include "testing/LogCapture.h"
#include "video_engine/VideoEngineEvents.h"
#include "vortan_widgets/FeedbackAction.h"
#include "widgets/dialogs/MirelAdjacencyProgressDialog.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/IpControlProfile.h"
#include "zentavo_objects/MirelAdjacentFixtures.h"
#include "zentavo_objects/MirelModeData.h"
#include "zentavo_objects/MirelModeState.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/RemoteAppState.h"
#include "zentavo_objects/SpectralPreviewOutput.h"
#include "zentavo_objects/SpectralPreviewUiParams.h"
#include "zentavo_objects/StackingProperties.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(UnitPrompt, WithoutAClientTheUnitsBoxAnswersAndClosesByItselfAsCancel)
{
    launched();
    ASSERT_FALSE(app().isRemoteClientConnected());
    const struct
    {
        const char *name;
        int timeoutMs;
        std::optional<int> button; // the scripted button index; none: the box closes by itself
        int closeAfterMs;
        int answer;
    } cases[] = {
        {"Ok", 5000, 0, 5000, 1},
        {"Cancel", 5000, 1, 5000, 2},
        {"closed by its time-out", 5000, std::nullopt, 5000, 2},
        {"no time-out, Ok", 0, 0, 0, 1},
        {"no time-out, closed without a button", 0, -1, 0, 0},
        {"a negative time-out counts as none", -20, 1, 0, 2},
    };
    for (const auto &row : cases) {
        headless().clear();
        if (row.button)
            headless().scriptBoxButton(*row.button);
        EXPECT_EQ(app().askQuestion(QStringLiteral("Title"), QStringLiteral("Question?"), row.timeoutMs), row.answer)
            << row.name;
        ASSERT_EQ(headless().messageBoxes().size(), 1u) << row.name;
        const UserInterface::MessageBoxRequest &box = headless().messageBoxes().back();
        EXPECT_EQ(box.title, QStringLiteral("Title"));
        EXPECT_EQ(box.text, QStringLiteral("Question?"));
        ASSERT_EQ(box.buttons.size(), 2u);
        EXPECT_EQ(box.buttons[0].standardButton, int(QMessageBox::Ok));
        EXPECT_EQ(box.buttons[1].standardButton, int(QMessageBox::Cancel));
        EXPECT_EQ(headless().lastBoxCloseAfterMs(), row.closeAfterMs) << row.name;
    }
}

// The libraries that live on the user partition, watched through one format.
class StorageFormat : public ::testing::Test
{
protected:
    void SetUp() override
    {
        launched();
        // The format refuses while a project is open, as a case before it in the process may leave one.
        if (app().currentProject())
            app().closeProjectPrivate();
        ASSERT_NE(app().fixtureLibraryService(), nullptr);
        ASSERT_NE(ProcessorFirmwareLibrary::instance(), nullptr);
        ASSERT_NE(LiveControlLibrary::instance(), nullptr);
        const auto note = [this](const char *what) {
            const bool mounted = !simulatedUnit().mounts().mountedDevice(QStringLiteral("/mnt")).isEmpty();
            order << QString::fromLatin1(what) + (mounted ? QStringLiteral(" mounted") : QStringLiteral(" unmounted"));
        };
        FixtureLibrary *fixtures = app().fixtureLibraryService();
        connections << QObject::connect(fixtures, &FixtureLibrary::libraryCleaned, [note] { note("cleaned"); });
        connections << QObject::connect(fixtures, &FixtureLibrary::libraryLoaded, [note] { note("loaded"); });
        connections << QObject::connect(ProcessorFirmwareLibrary::instance(), &QAbstractItemModel::modelReset,
                                        [note] { note("firmware reset"); });
        connections << QObject::connect(LiveControlLibrary::instance(), &QAbstractItemModel::modelReset,
                                        [note] { note("live controls reset"); });
    }
    void TearDown() override
    {
        for (const auto &connection : connections)
            QObject::disconnect(connection);
        simulatedUnit().faults().clearAll();
        if (simulatedUnit().mounts().mountedDevice(QStringLiteral("/mnt")).isEmpty())
            simulatedUnit().mounts().mount("/dev/sda3", "/mnt", "ext4", 0, nullptr);
    }

    QStringList order;
    QList<QMetaObject::Connection> connections;
};

TEST_F(StorageFormat, ThePacksGoBeforeTheFormatAndTheDefaultsComeBackAfterIt)
{
    // A loaded library has packs to let go of.
    app().fixtureLibraryService()->loadLibrary(app().progressHandler(), nullptr);
    order.clear();
    ASSERT_TRUE(app().formatInternalStorage());
    EXPECT_EQ(ManagementApp::formatInternalStorageAction->state(), 2);
    EXPECT_EQ(order.join(QStringLiteral(", ")).toStdString(),
              "firmware reset mounted, live controls reset mounted, loaded mounted");
}

TEST_F(StorageFormat, AFailedFormatKeepsTheListsAndStillRestoresTheDefaults)
{
    app().fixtureLibraryService()->loadLibrary(app().progressHandler(), nullptr);
    order.clear();
    simulatedUnit().faults().inject("command.mkfs.ext4", 1, Simulation::Faults::Always);
    EXPECT_FALSE(app().formatInternalStorage());
    EXPECT_EQ(ManagementApp::formatInternalStorageAction->state(), 3);
    EXPECT_EQ(order.join(QStringLiteral(", ")).toStdString(), "loaded unmounted");
}

class PanelRequests : public LoopbackClientTest
{
protected:
    void SetUp() override
    {
        LoopbackClientTest::SetUp();
        app().firmwareReloads.clear();
        app().panelResets.clear();
    }
    void TearDown() override
    {
        peer.reset();
        stranger.reset();
        LoopbackClientTest::TearDown();
    }

    std::unique_ptr<comms_test::TestClient> peer;
    std::unique_ptr<comms_test::TestClient> stranger;
};

TEST_F(PanelRequests, OnlyTheConnectedClientsReloadsAndResetsReachThePanels)
{
    SocketId peerKey = SocketIds::None;
    SocketId strangerKey = SocketIds::None;
    peer = listener.connect(*comms, &peerKey);
    peer->send(ConnectRequestPacket());
    auto response = nextOf<ConnectResponsePacket>(*peer);
    ASSERT_TRUE(response);
    ASSERT_EQ(response->result, LocalManagementApp::Accepted);
    stranger = listener.connect(*comms, &strangerKey);

    ReloadPanelFirmwarePacket reload;
    reload.panels = Bitvector(16);
    reload.panels.set(3);
    reload.panels.set(11);
    ResetPanelsPacket reset;
    reset.panelIds = {0x0100000001ull, 0x0200000003ull};
    stranger->send(reload);
    stranger->send(reset);
    peer->send(reload);
    peer->send(reset);
    ASSERT_TRUE(pumpUntil([] { return !app().panelResets.empty(); }));
    ASSERT_EQ(app().firmwareReloads.size(), 1u);
    EXPECT_EQ(app().firmwareReloads.front(), reload.panels);
    ASSERT_EQ(app().panelResets.size(), 1u);
    EXPECT_EQ(app().panelResets.front(), reset.panelIds);
}

TEST_F(PanelRequests, APanelIdBeyondTheControllersRangeIsSkippedAndLogged)
{
    ASSERT_NE(app().panelController(), nullptr);
    Bitvector ids(PanelController::MaximumNodes + 8);
    ids.set(2);
    ids.set(PanelController::MaximumNodes + 3);
    testing_support::LogCapture log;
    app().reloadFirmwareOf(ids);
    EXPECT_NE(log.text().find("panel id 2051 is beyond the last (2047)"), std::string::npos) << log.text();
    // Nodes the controller does not know are passed over.
    app().resetPanels({0x7700000001ull});
}

// Records the parameter lists that reach the panels.
class ListRecorder : public PanelParameterHooks
{
public:
    void writePanelParameterLists(const ParameterWriteList &list, bool) override
    {
        for (const auto &[node, writes] : list)
            for (const auto &write : writes)
                seen << QStringLiteral("%1 %2=%3")
                            .arg(node.value, 0, 16)
                            .arg(write.first.id)
                            .arg(QString::fromLatin1(write.second.toHex()));
    }
    QStringList seen;
};

class RemoteControlChanges : public ::testing::Test
{
protected:
    void SetUp() override
    {
        launched();
        ASSERT_NE(app().remoteIoController(), nullptr);
        NewProjectData data;
        data.filePath = projectsDirectory() + QStringLiteral("/changes.zvb");
        ASSERT_TRUE(app().newProject(data));
        Archive::EditTransaction transaction;
        auto fixture = std::make_unique<Fixture>();
        fixture->nodeAddress = 0x0100000000ull;
        Archive::ObjectId id = 4;
        Archive::addObject(FIXTURE_ARRAY_ID, id, Archive::ObjectPtr(std::move(fixture)));
        transaction.commit();
        PanelParameterHooks::install(&recorder);
    }
    void TearDown() override
    {
        PanelParameterHooks::install(&app());
        app().closeProjectPrivate();
    }

    // Edits the project's Mirel mode data, then lets the queued follow-ups run.
    void editMirelMode(const std::function<void(MirelModeData &)> &edit)
    {
        {
            Archive::EditTransaction transaction;
            auto data = Archive::editObject(mirelModeDataRef).shareAs<MirelModeData>();
            ASSERT_TRUE(data);
            edit(*data);
            transaction.commit();
        }
        pumpUntil([this] { return !recorder.seen.isEmpty(); }, 500);
    }

    // Puts a server in place of the web server that only notes whether it runs, and one in place
    // of the telnet server, which would listen on port 23 of the machine; the program's own are
    // back after the test.
    std::shared_ptr<bool> installNotingWebServer()
    {
        class NotingServer : public ProtocolServer
        {
        public:
            explicit NotingServer(std::shared_ptr<bool> running) : m_running(std::move(running)) { }
            void start() override { *m_running = true; }
            void stop() override { *m_running = false; }
            bool isRunning() override { return *m_running; }
            void publish(quint16, const RemoteApi::PathElementList &, const QJsonObject &) override { }

        private:
            std::shared_ptr<bool> m_running;
        };
        auto running = std::make_shared<bool>(false);
        replaceWebServer([running](RemoteIoController &) { return std::make_unique<NotingServer>(running); });
        replaceServer(RemoteIoController::TelnetServer, [](RemoteIoController &) {
            return std::make_unique<NotingServer>(std::make_shared<bool>(false));
        });
        return running;
    }
    void replaceWebServer(const RemoteIoController::ServerFactory &factory)
    {
        replaceServer(RemoteIoController::WebServer, factory);
    }
    void replaceServer(quint8 kind, const RemoteIoController::ServerFactory &factory)
    {
        RemoteIoController &remote = app().remoteIoController()->remoteIo();
        remote.removeServer(kind);
        remote.setServerFactory(kind, factory);
        remote.createServer(kind);
    }

    ListRecorder recorder;
};

TEST_F(RemoteControlChanges, TheSeamSwitchGoesFirstThenTheModuleSwitch)
{
    const struct
    {
        const char *name;
        bool seamBefore, moduleBefore, seamAfter, moduleAfter;
        const char *writes;
    } cases[] = {
        {"seam correction on", false, false, true, false, "100000000 516=0100"},
        {"seam correction off", true, true, false, true, "100000000 516=0000"},
        {"module colour on", false, false, false, true, "100000000 580=0100"},
        {"module colour off", true, true, true, false, "100000000 580=0000"},
        {"both change: the seam switch alone", true, true, false, false, "100000000 516=0000"},
        {"neither switch", true, true, true, true, ""},
    };
    for (const auto &row : cases) {
        editMirelMode([&row](MirelModeData &data) {
            data.seamCorrectionEnabled = row.seamBefore;
            data.moduleCmsEnabled = row.moduleBefore;
        });
        QCoreApplication::processEvents();
        recorder.seen.clear();
        editMirelMode([&row](MirelModeData &data) {
            data.seamCorrectionEnabled = row.seamAfter;
            data.moduleCmsEnabled = row.moduleAfter;
            data.selectionMask ^= 1;
        });
        EXPECT_EQ(recorder.seen.join(QStringLiteral(", ")).toStdString(), row.writes) << row.name;
    }
}

TEST_F(RemoteControlChanges, TheProfileAndTheStackingSettingsReachTheController)
{
    const std::shared_ptr<bool> web = installNotingWebServer();
    const bool wasEnabled = Archive::getObject(ipControlProfileRef).shareAs<IpControlProfile>()->enabled;
    const quint8 stackId = Archive::getObject(stackingPropertiesRef).shareAs<StackingProperties>()->stackingId;
    {
        Archive::EditTransaction transaction;
        auto profile = Archive::editObject(ipControlProfileRef).shareAs<IpControlProfile>();
        auto stacking = Archive::editObject(stackingPropertiesRef).shareAs<StackingProperties>();
        ASSERT_TRUE(profile && stacking);
        profile->enabled = !profile->enabled;
        stacking->mode = StackingMode::Member;
        stacking->stackingId = quint8(stacking->stackingId + 1);
        transaction.commit();
    }
    EXPECT_EQ(*web, !wasEnabled);
    // The stacking handling runs after the change.
    EXPECT_NE(app().remoteIoController()->remoteIo().stackingId(), quint8(stackId + 1));
    QCoreApplication::processEvents();
    EXPECT_EQ(app().remoteIoController()->remoteIo().stackingId(), quint8(stackId + 1));
    replaceWebServer(&WebServer::create);
    replaceServer(RemoteIoController::TelnetServer, &TelnetServer::create);
}

// Edits the project's object at its fixed place in one transaction, adding it first when missing.
template<class T> void editOrAdd(const Archive::ObjectRef &ref, const std::function<void(T &)> &change)
{
    Archive::EditTransaction transaction;
    std::shared_ptr<T> object;
    try {
        object = Archive::editObject(ref).shareAs<T>();
    } catch (const Archive::archive_exception &) { }
    if (!object) {
        Archive::ObjectId id = ref.objectId;
        Archive::addObject(ref.arrayId, id, Archive::ObjectPtr(std::make_unique<T>()));
        object = Archive::editObject(ref).shareAs<T>();
    }
    ASSERT_TRUE(object);
    change(*object);
    transaction.commit();
}

// A discovered panel whose batch hash ({1222, 0}, big-endian) is the given one; 0: none.
std::unique_ptr<Panel> panelAt(NodeAddress node, quint32 hash)
{
    auto panel = std::make_unique<Panel>(node, FixTemplateKey(0x07, 0x01, 0x0ca1));
    if (hash != 0) {
        QByteArray value(4, '\0');
        for (int i = 0; i < 4; ++i)
            value[i] = char(hash >> (24 - 8 * i));
        panel->parameters[ParallelVeridelBlockReadManager::BatchHashPid] = {0, value};
    }
    return panel;
}

TEST_F(RemoteControlChanges, PanelAndConfiguredFixtureChangesAreRecountedAndChangedPanelsRead)
{
    ASSERT_NE(app().blockReadManager(), nullptr);
    const NodeAddress unhashed(0x0a0000010000ull), removed(0x0a0000020000ull), added(0x0a0000030000ull);
    // None of these cards is on the panel network: the controller refuses each read at once, and
    // the refusal is logged with the node.
    const auto readOf = [](NodeAddress node) { return "Block read failed for node: " + node.toString().toStdString(); };
    testing_support::LogCapture log;
    // The panels the remote control counts: those with a template in the library.
    const auto templated = [] {
        quint32 count = 0;
        Archive::ConstArrayIterator panels = Archive::ConstArrayIterator::committed(PANEL_ARRAY_ID);
        while (panels.next()) {
            const auto *panel = dynamic_cast<const Panel *>(panels.object().get());
            const FixtureTemplate *found = panel && FixtureLibrary::instance()
                ? FixtureLibrary::instance()->findFixtureTemplate(panel->key)
                : nullptr;
            if (found && found->fixtureClass != FixtureClass::RootNode &&
                found->fixtureClass != FixtureClass::DistributionUnit)
                ++count;
        }
        return count;
    };
    {
        Archive::EditTransaction transaction;
        Archive::ObjectId first = 1, second = 2;
        Archive::addObject(PANEL_ARRAY_ID, first, Archive::ObjectPtr(panelAt(unhashed, 0)));
        Archive::addObject(PANEL_ARRAY_ID, second, Archive::ObjectPtr(panelAt(removed, 0xAABB0001)));
        transaction.commit();
    }
    EXPECT_EQ(app().remoteIoController()->onlineDeviceCount(), templated());
    EXPECT_FALSE(log.contains(readOf(unhashed))) << "a panel without a batch hash has nothing to read";
    EXPECT_TRUE(log.contains(readOf(removed))) << log.text();

    log.clear();
    {
        Archive::EditTransaction transaction;
        Archive::ObjectId third = 3;
        Archive::addObject(PANEL_ARRAY_ID, third, Archive::ObjectPtr(panelAt(added, 0xAABB0002)));
        // The panel's new state holds a hash now.
        auto changed = Archive::editObject(PANEL_ARRAY_ID, 1).shareAs<Panel>();
        ASSERT_TRUE(changed);
        changed->parameters = panelAt(unhashed, 0xAABB0003)->parameters;
        Archive::removeObject(PANEL_ARRAY_ID, Archive::getObject(PANEL_ARRAY_ID, 2));
        transaction.commit();
    }
    EXPECT_EQ(app().remoteIoController()->onlineDeviceCount(), templated());
    EXPECT_TRUE(log.contains(readOf(added))) << log.text();
    EXPECT_TRUE(log.contains(readOf(unhashed))) << log.text();
    EXPECT_FALSE(log.contains(readOf(removed))) << "a removed panel is not read";

    const quint32 associated = app().remoteIoController()->associatedDeviceCount();
    editOrAdd<ConfiguredFixtures>(configuredFixturesRef, [](ConfiguredFixtures &configured) {
        ConfiguredFixtures::Entry entry;
        entry.fixtureClass = 0;
        entry.panelId = 3;
        configured.setFixture(4, entry);
    });
    // The change was read: the count the remote control last saw is the object's.
    const auto configured = Archive::getObject(configuredFixturesRef).shareAs<ConfiguredFixtures>();
    ASSERT_TRUE(configured);
    EXPECT_NE(configured->displayFixtureCount(), associated);
    EXPECT_EQ(app().remoteIoController()->associatedDeviceCount(), configured->displayFixtureCount());
}

// Thumbnails and histograms while a client holds the unit and has the project.
class VideoPreviews : public LoopbackClientTest
{
protected:
    void SetUp() override
    {
        LoopbackClientTest::SetUp();
        NewProjectData data;
        data.filePath = projectsDirectory() + QStringLiteral("/previews.zvb");
        ASSERT_TRUE(app().newProject(data));
        SocketId key = SocketIds::None;
        client = listener.connect(*comms, &key);
        client->send(ConnectRequestPacket());
        auto response = nextOf<ConnectResponsePacket>(*client);
        ASSERT_TRUE(response);
        ASSERT_EQ(response->result, LocalManagementApp::Accepted);
    }
    void TearDown() override
    {
        client.reset();
        LoopbackClientTest::TearDown();
        app().closeProjectPrivate();
    }

    void sync()
    {
        client->send(ProjectSyncedPacket());
        ASSERT_TRUE(pumpUntil([] { return app().remoteProjectSynced(); }))
            << "the client was dropped: " << client->closed;
    }

    // The client's view state, as the client writes it into the session.
    void setViewState(bool thumbnails, bool active, bool waiting, bool histogramOfInput)
    {
        editOrAdd<RemoteAppState>(remoteAppStateRef, [&](RemoteAppState &state) {
            state.thumbnailsVisible = thumbnails;
            state.active = active;
            state.waitingForFile = waiting;
            state.setInputThumbnail(Input, histogramOfInput);
        });
    }

    void sendThumbnail(quint32 kind, const QVariant &image)
    {
        VideoEvent event(Input, image);
        event.word = kind;
        QCoreApplication::sendEvent(&app(), &event);
    }
    void sendHistogram()
    {
        HistogramEvent event(Input, std::make_shared<HistogramData>());
        QCoreApplication::sendEvent(&app(), &event);
    }

    static constexpr VideoInputKey Input{VideoInputKey::Hdmi, 1};
    std::unique_ptr<comms_test::TestClient> client;
};

TEST_F(VideoPreviews, TheClientGetsWhatItsViewStateWantsOnceItHasTheProject)
{
    const QImage image(8, 6, QImage::Format_RGB32);
    setViewState(true, true, false, true);
    // Before the client has the project the unit shows them.
    sendThumbnail(0, image);
    sendHistogram();
    const std::vector<int> types = client->receiveTypes(200);
    EXPECT_EQ(std::count(types.begin(), types.end(), int(VideoThumbnailPacket::PacketType)), 0);
    EXPECT_EQ(std::count(types.begin(), types.end(), int(HistogramDataPacket::PacketType)), 0);

    ASSERT_NO_FATAL_FAILURE(sync());
    const struct
    {
        const char *name;
        bool thumbnails, active, waiting, histogram;
        bool thumbnailSent, histogramSent;
    } cases[] = {
        {"both wanted", true, true, false, true, true, true},
        {"the histogram of another input", true, true, false, false, true, false},
        {"thumbnails hidden", false, true, false, true, false, true},
        {"inactive", true, false, false, true, false, false},
        {"waiting for a file", true, true, true, true, false, false},
    };
    for (const auto &row : cases) {
        setViewState(row.thumbnails, row.active, row.waiting, row.histogram);
        // The wait for one type passes over the others: one at a time.
        sendThumbnail(0, image);
        auto thumbnail = nextOf<VideoThumbnailPacket>(*client, row.thumbnailSent ? 3000 : 200);
        EXPECT_EQ(bool(thumbnail), row.thumbnailSent) << row.name;
        if (thumbnail) {
            EXPECT_EQ(thumbnail->key, Input) << row.name;
            EXPECT_EQ(thumbnail->image.size(), image.size()) << row.name;
        }
        sendHistogram();
        auto histogram = nextOf<HistogramDataPacket>(*client, row.histogramSent ? 3000 : 200);
        EXPECT_EQ(bool(histogram), row.histogramSent) << row.name;
        if (histogram) {
            EXPECT_EQ(histogram->key, Input) << row.name;
        }
    }

    // A thumbnail of another kind, and one that is no image, do not go as thumbnails of the input.
    setViewState(true, true, false, true);
    sendThumbnail(1, image);
    EXPECT_FALSE(nextOf<VideoThumbnailPacket>(*client, 200));
    sendThumbnail(0, QVariant(42));
    auto empty = nextOf<VideoThumbnailPacket>(*client);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->image.isNull());
}

// The unit's way into Mirel mode, with and without the adjacency progress dialog.
class MirelModeEntry : public LoopbackClientTest
{
protected:
    void SetUp() override
    {
        LoopbackClientTest::SetUp();
        NewProjectData data;
        data.filePath = projectsDirectory() + QStringLiteral("/mirel.zvb");
        ASSERT_TRUE(app().newProject(data));
    }
    void TearDown() override
    {
        MirelAdjacencyPrompt::setRunner({});
        client.reset();
        LoopbackClientTest::TearDown();
        app().closeProjectPrivate();
    }

    template<class T> std::shared_ptr<const T> committed(const Archive::ObjectRef &ref)
    {
        return Archive::getObject(ref).shareAs<T>();
    }

    std::unique_ptr<comms_test::TestClient> client;
};

TEST_F(MirelModeEntry, TheDialogDecidesAndAClientKeepsTheUnitOut)
{
    const struct
    {
        const char *name;
        bool clientConnected;
        bool showProgress;
        bool accepted;
        bool dialogShown, modeActive;
    } cases[] = {
        {"without the dialog", false, false, false, false, true},
        {"the dialog accepted", false, true, true, true, true},
        {"the dialog cancelled", false, true, false, true, false},
        {"a client holds the unit", true, true, true, false, false},
    };
    for (const auto &row : cases) {
        editOrAdd<MirelAdjacentFixtures>(mirelAdjacentFixturesRef,
                                         [](MirelAdjacentFixtures &m) { m.finishRequested = false; });
        editOrAdd<MirelModeState>(mirelModeStateRef, [](MirelModeState &m) { m.modeActive = false; });
        if (row.clientConnected) {
            SocketId key = SocketIds::None;
            client = listener.connect(*comms, &key);
            client->send(ConnectRequestPacket());
            auto response = nextOf<ConnectResponsePacket>(*client);
            ASSERT_TRUE(response && response->result == LocalManagementApp::Accepted) << row.name;
        }
        bool shown = false;
        MirelAdjacencyPrompt::setRunner([&shown, &row](QWidget *) {
            shown = true;
            return row.accepted;
        });
        app().beginMirelMode(row.showProgress);
        EXPECT_EQ(shown, row.dialogShown) << row.name;
        if (row.clientConnected) {
            EXPECT_FALSE(committed<MirelAdjacentFixtures>(mirelAdjacentFixturesRef)->finishRequested) << row.name;
        }
        EXPECT_EQ(committed<MirelModeState>(mirelModeStateRef)->modeActive, row.modeActive) << row.name;
    }
}

// Without a window the question is accepted at once; over a window the real dialog runs modally,
// follows the application object's adjacency notifications and is gone afterwards.
TEST_F(MirelModeEntry, OverAWindowTheProgressDialogAsks)
{
    EXPECT_TRUE(MirelAdjacencyPrompt::exec(nullptr));
    editOrAdd<MirelAdjacentFixtures>(mirelAdjacentFixturesRef, [](MirelAdjacentFixtures &m) {
        m.parameterTotal = 10;
        m.parametersSent = 3;
        m.fixturesPending = 0;
    });
    QWidget window;
    window.show();
    const auto notify = [](quint32 sent) {
        auto after = std::make_shared<MirelAdjacentFixtures>();
        after->parameterTotal = 10;
        after->parametersSent = sent;
        emit app().mirelAdjacentFixturesChange(Archive::ObjectChangeSignal(
            Archive::currentDatabaseId(), mirelAdjacentFixturesRef.arrayId, mirelAdjacentFixturesRef.objectId,
            Archive::ConstObjectPtr(after), Archive::ConstObjectPtr()));
    };
    for (const bool accept : {true, false}) {
        QPointer<MirelAdjacencyProgressDialog> shown;
        bool parented = false, okWhileRunning = true, okWhenComplete = false;
        QTimer::singleShot(0, [&] {
            shown = qobject_cast<MirelAdjacencyProgressDialog *>(QApplication::activeModalWidget());
            if (!shown) {
                if (QWidget *other = QApplication::activeModalWidget())
                    other->close();
                return;
            }
            parented = shown->parentWidget() == &window;
            notify(5);
            okWhileRunning = shown->okButton()->isEnabled();
            notify(10);
            okWhenComplete = shown->okButton()->isEnabled();
            if (accept)
                shown->okButton()->click();
            else
                shown->buttonBox->button(QDialogButtonBox::Cancel)->click();
        });
        EXPECT_EQ(MirelAdjacencyPrompt::exec(&window), accept);
        EXPECT_TRUE(parented) << accept;
        EXPECT_FALSE(okWhileRunning) << accept;
        EXPECT_TRUE(okWhenComplete) << accept;
        EXPECT_TRUE(shown.isNull()) << accept;
    }
}

class SpectralPreview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        launched();
        NewProjectData data;
        data.filePath = projectsDirectory() + QStringLiteral("/spectral.zvb");
        ASSERT_TRUE(app().newProject(data));
        editOrAdd<SpectralPreviewUiParams>(spectralPreviewUiParamsRef, [](SpectralPreviewUiParams &) {});
        editOrAdd<SpectralPreviewOutput>(spectralPreviewOutputRef,
                                         [](SpectralPreviewOutput &output) { output.groups.clear(); });
        QCoreApplication::processEvents();
    }
    void TearDown() override { app().closeProjectPrivate(); }

    void editPreset(const std::function<void(ColourPreset &)> &change)
    {
        Archive::EditTransaction transaction;
        auto preset = Archive::editObject(editPresetRef).shareAs<Preset>();
        ASSERT_TRUE(preset && preset->colourPreset);
        change(*preset->colourPreset);
        transaction.commit();
    }
    std::shared_ptr<const SpectralPreviewOutput> output()
    {
        return Archive::getObject(spectralPreviewOutputRef).shareAs<SpectralPreviewOutput>();
    }
};

TEST_F(SpectralPreview, ChangedEntriesOfThePresetAndNewParametersAreComputedAgain)
{
    // A group's new settings are computed; the global drives stay as they were.
    const Veridel::Gains globalBefore = output()->global;
    editPreset([](ColourPreset &colour) {
        colour.groupVeridel[7].spectralBoost = 1.5;
        colour.groupVeridel[7].spectralPreference = 40.0;
    });
    ASSERT_TRUE(pumpUntil([this] { return output()->groups.count(7) == 1; }));
    EXPECT_EQ(output()->global, globalBefore);

    // An unchanged preset computes nothing: a group dropped from the output stays dropped.
    editOrAdd<SpectralPreviewOutput>(spectralPreviewOutputRef, [](SpectralPreviewOutput &o) { o.groups.clear(); });
    editPreset([](ColourPreset &colour) { colour.gains = colour.gains; });
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(output()->groups.count(7), 0u);

    // New parameters compute every entry.
    editOrAdd<SpectralPreviewUiParams>(spectralPreviewUiParamsRef,
                                       [](SpectralPreviewUiParams &ui) { ui.temperature = 3200; });
    EXPECT_TRUE(pumpUntil([this] { return output()->groups.count(7) == 1; }));
}

} // namespace
