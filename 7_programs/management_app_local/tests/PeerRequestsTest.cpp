// What the connected client asks of the unit over loopback TCP: the processor properties and the
// password, the factory reset (and the settings pages that show it), the status and the log; the
// failover conditions; and the notifications, prompts and test e-mail results that go to the
// client instead of the screen.
#include "management_app_local/tests/LoopbackClientTest.h"

#include "appengine/notifications/NotificationController.h"
#include "appengine/notifications_settings/NotificationsSettings.h"
#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "archive/ObjectIterator.h"
#include "hardware_simulation/Faults.h"
#include "hardware_simulation/Mounts.h"
#include "models/EmailSettingsModel.h"
#include "models/LogModel.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/FileTransferPackets.h"
#include "processor_comms/MessagePackets.h"
#include "processor_comms/ProjectPackets.h"
#include "processor_comms/PropertiesPackets.h"
#include "processor_comms/StatusPackets.h"
#include "processor_comms/SystemPackets.h"
#include "processor_comms/tests/CommsTestSupport.h"
#include "processor_status/ProcessorStatus.h"
#include "session_archive/SessionAccessors.h"
#include "session_archive/SessionArchive.h"
#include "session_archive/SessionNotificationsSettings.h"
#include "testing/LogCapture.h"
#include "vortan_core/SoftwareWatchdog.h"
#include "vortan_widgets/FeedbackAction.h"
#include "widgets/settings/RestoreFactorySettingsWidget.h"
#include "zentavo_objects/FailoverNetworkState.h"
#include "zentavo_objects/FailoverProperties.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <optional>

#include <gtest/gtest.h>

namespace {

using comms_test::TestClient;

// Acts as a client of the running unit: it sends packets over a loopback socket and checks the
// replies and the state they leave in the application. A test that talks as the connected client
// calls connectPeer() first, because next() dereferences the client it makes. Sending does not
// wait for the unit, so a request without a reply is followed by pumpUntil() on the state it
// should change. The application, its actions and the simulated unit are reached through global
// accessors and outlive the test's own objects, so whatever a test alters there has to be put
// back, by the test itself or in TearDown().
class PeerRequests : public LoopbackClientTest
{
protected:
    void TearDown() override
    {
        // The client was made by the base fixture's listener, so it is destroyed while that
        // fixture is still set up.
        client.reset();
        LoopbackClientTest::TearDown();
        app().closeProjectPrivate();
        // Faults injected with Always would go on failing commands in later tests. Clearing them
        // here also covers a test that an ASSERT ended early.
        simulatedUnit().faults().clearAll();
    }

    // A client that holds the unit.
    void connectPeer()
    {
        // connect() fills in key, the unit's id for this connection; sendProjectFile() needs it to
        // address the client.
        client = listener.connect(*comms, &key);
        client->send(ConnectRequestPacket());
        auto response = next<ConnectResponsePacket>();
        ASSERT_TRUE(response);
        ASSERT_EQ(response->result, LocalManagementApp::Accepted);
    }

    // Gives null when no such packet arrives within the time-out, so callers assert on the pointer
    // before reading it. A test that expects silence passes a short time-out, because it has to
    // wait the whole of it.
    template<class P> std::unique_ptr<P> next(int timeoutMs = 30000) { return nextOf<P>(*client, timeoutMs); }

    void openProject()
    {
        NewProjectData data;
        data.filePath = projectsDirectory() + QStringLiteral("/peer.zvb");
        ASSERT_TRUE(app().newProject(data));
    }

    // Null until connectPeer(), and null again between the rows of tests that reconnect.
    std::unique_ptr<TestClient> client;
    SocketId key = SocketIds::None;
};

// Changes the object at its fixed place in the project database, made first when missing.
template<class T> void change(const Archive::ObjectRef &ref, const std::function<void(T &)> &edit)
{
    // The transaction is opened before the look-up, so an object made here and its first edit are
    // committed together.
    Archive::EditTransaction transaction;
    if (!Archive::getObject(ref)) {
        // A copy is handed over, so the caller's reference stays as it was given.
        Archive::ObjectId id = ref.objectId;
        Archive::addObject(ref.arrayId, id, Archive::ObjectPtr(std::make_unique<T>()));
    }
    // Reached for a new object and an existing one alike. The result of shareAs is dereferenced
    // unchecked, so the object stored at ref must really be a T.
    edit(*Archive::editObject(ref).shareAs<T>());
    transaction.commit();
}

// The simulated driver listing of the status export. The thread that ran it is noted; while held,
// it waits until released (at most 10 s).
class DriverListing
{
public:
    // The handler captures this object and runs on a pool thread, so the object must not go away
    // while a listing is running; the destructor sees to that.
    DriverListing()
    {
        simulatedUnit().commands().answer("find", {}, [this](const Simulation::CommandRunner::CommandLine &) {
            m_thread = QThread::currentThread();
            if (m_held) {
                // Set before the wait begins, so a test that sees waiting() knows the export has
                // reached its listing. The result of the acquire is ignored: after 10 s the
                // listing carries on, and a forgotten release cannot hang the run.
                m_waiting = true;
                m_gate.tryAcquire(1, 10000);
            }
            return Simulation::CommandRunner::exited(0, "==> /sys/kernel/debug/nerin/maindma/reset <==\n0\n");
        });
    }
    ~DriverListing()
    {
        // The order matters: first a held listing is let go, then the pool is given time to finish
        // with this object, and then the handler that points to it is removed and a plain answer
        // for the command is put in its place.
        m_gate.release();
        QThreadPool::globalInstance()->waitForDone(10000);
        simulatedUnit().commands().removeAnswers("find");
        simulatedUnit().commands().answer("find", 0);
    }
    void hold() { m_held = true; }
    void release() { m_gate.release(); }
    bool waiting() const { return m_waiting; }
    QThread *thread() const { return m_thread; }

private:
    // Written on the pool thread and read from the test's thread, hence atomic, as are the two
    // flags below.
    std::atomic<QThread *> m_thread{nullptr};
    std::atomic<bool> m_held{false};
    std::atomic<bool> m_waiting{false};
    QSemaphore m_gate;
};

struct ReceivedFile
{
    quint8 fileType = 0;
    QString name;
    QByteArray extraData;
    QByteArray data;
};

// The next file the client is sent, whole; another file's header before the data is complete
// fails the test.
std::optional<ReceivedFile> receiveFile(TestClient &client, int timeoutMs = 30000)
{
    // The caller's time-out bounds the wait for the header alone; each packet after it has 30 s of
    // its own. A missing header gives an empty result without a failure, which is left for the
    // caller to assert.
    auto header = client.receiveType<FileHeaderPacket>(timeoutMs);
    if (!header)
        return std::nullopt;
    ReceivedFile file{header->fileType, header->fileName, header->extraData, QByteArray()};
    // Counts bytes, not chunks: a header announcing 262144 bytes keeps the loop going until that
    // many have been gathered. A size of 0 returns an empty file at once, without waiting for a
    // chunk.
    while (quint32(file.data.size()) < header->fileSize) {
        std::unique_ptr<ProcessorCommsPacket> packet = client.receive(30000);
        if (!packet) {
            ADD_FAILURE() << "the file " << file.name.toStdString() << " stopped";
            return std::nullopt;
        }
        // Chunks are appended with no check of which file they belong to, so a second header here
        // would mean two mixed transfers that can no longer be told apart.
        if (packet->type() == FileHeaderPacket::PacketType) {
            ADD_FAILURE() << "another file began inside " << file.name.toStdString();
            return std::nullopt;
        }
        // Packets of other types may arrive between the chunks and are passed over.
        if (packet->type() == FileChunkPacket::PacketType)
            file.data += static_cast<const FileChunkPacket &>(*packet).data;
    }
    return file;
}

// A status export bundle as it arrives: file type 13, its name as extra data, a zip archive of
// the listing and the state.
void expectStatusExport(const ReceivedFile &file)
{
    EXPECT_EQ(file.fileType, 13);
    EXPECT_TRUE(file.name.contains(QStringLiteral("_processor_status_"))) << file.name.toStdString();
    EXPECT_TRUE(file.name.endsWith(QStringLiteral(".zip"))) << file.name.toStdString();
    // The extra data repeats the file name as UTF-8 bytes. The tests also use that name to find
    // the bundle in the temporary directory.
    EXPECT_EQ(file.extraData, file.name.toUtf8());
    // These four bytes are the signature of a zip entry. A zip archive stores its entry names
    // uncompressed, so the two names below can be searched for in the raw bytes without unpacking.
    EXPECT_TRUE(file.data.startsWith("PK\x03\x04"));
    EXPECT_TRUE(file.data.contains("_debugfs.txt"));
    EXPECT_TRUE(file.data.contains("_state.xml"));
}

// The digest is the raw 16 bytes, not hexadecimal text; the password itself is never put into a
// packet.
QByteArray digestOf(const char *password)
{
    return QCryptographicHash::hash(password, QCryptographicHash::Md5);
}

TEST_F(PeerRequests, TheClientSetsThePropertiesAndThePasswordAndChecksIt)
{
    connectPeer();
    ProcessorPropertiesPacket properties;
    // The packet carries the whole record, so it starts from the current values and differs from
    // them in just the two fields set below.
    properties.properties = ProcessorProperties::instance()->data();
    properties.properties.userName = QStringLiteral("Stage left");
    properties.properties.autoLoadTimeoutSecs = 42;
    client->send(properties);
    // No reply is awaited for this packet: the unit's own record shows when it has been handled.
    ASSERT_TRUE(pumpUntil([] { return ProcessorProperties::instance()->data().userName == "Stage left"; }));
    EXPECT_EQ(ProcessorProperties::instance()->data().autoLoadTimeoutSecs, 42u);

    SetProcessorAuthPacket password;
    password.passwordDigest = digestOf("secret");
    client->send(password);
    ASSERT_TRUE(pumpUntil([] { return ProcessorProperties::instance()->data().hasPassword; }));
    const struct
    {
        const char *name;
        QByteArray digest;
        bool matches;
    } checks[] = {
        {"right", digestOf("secret"), true},
        {"wrong", digestOf("guess"), false},
        {"empty", QByteArray(), false},
    };
    // The checks run with a password set, so an empty digest has to count as a mismatch and not as
    // a question that needs no password.
    for (const auto &row : checks) {
        CheckAuthRequestPacket check;
        check.passwordDigest = row.digest;
        client->send(check);
        auto answer = next<CheckAuthResponsePacket>();
        ASSERT_TRUE(answer) << row.name;
        EXPECT_EQ(answer->matches, row.matches) << row.name;
    }
}

TEST_F(PeerRequests, AFactoryResetWithAProjectOpenAnswers0AndChangesNothing)
{
    openProject();
    connectPeer();
    // The action is static and may still show the result of an earlier run. Starting from 0 gives
    // the page an empty state text and makes the check for 0 at the end mean that the refused
    // reset never moved the action.
    ManagementApp::restoreFactorySettingsAction->setState(0);
    RestoreFactorySettingsWidget page(ManagementApp::restoreFactorySettingsAction,
                                      [] { return app().isProjectOpen(); });
    page.show();
    EXPECT_EQ(page.warningLabel->text(), QStringLiteral("Unavailable when a project is open"));
    EXPECT_FALSE(page.actionButton->isEnabled());
    // Taken just before the request, so the comparison below covers the whole record and not
    // single fields.
    const ProcessorProperties::Data before = ProcessorProperties::instance()->data();
    client->send(RestoreFactorySettingsPacket());
    auto answer = next<RestoreFactorySettingsResponsePacket>();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result, 0);
    EXPECT_EQ(ManagementApp::restoreFactorySettingsAction->state(), 0);
    EXPECT_EQ(ProcessorProperties::instance()->data(), before);
    EXPECT_TRUE(app().currentProject());
    EXPECT_TRUE(page.stateLabel->text().isEmpty());
}

// In the first row the address stays the same and the client hears 1. In the second the format
// fails, the client hears 0 and the properties are kept. In the third the reset takes away the
// address that was set, so the client is cut off with no answer although the reset itself
// succeeded (state 2).
TEST_F(PeerRequests, AFactoryResetAnswersTheClientUnlessItChangedTheNetwork)
{
    const struct
    {
        const char *name;
        bool changeNetwork;
        bool failFormat;
        int reply; // -1 none
        bool disconnected;
        int actionState;
    } cases[] = {
        {"same network", false, false, 1, false, 2},
        {"a failing format", false, true, 0, false, 3},
        {"another network", true, false, -1, true, 2},
    };
    for (const auto &row : cases) {
        // Built from default values, so in the rows without an address the reset has no network
        // setting to change.
        ProcessorProperties::Data current;
        current.userName = QStringLiteral("Before");
        if (row.changeNetwork)
            current.ipAddress = 0x0A000005;
        ProcessorProperties::instance()->setData(current);
        if (row.failFormat)
            simulatedUnit().faults().inject("command.mkfs.ext4", 1, Simulation::Faults::Always);
        connectPeer();
        client->send(RestoreFactorySettingsPacket());
        // Proving that no reply comes costs the full wait, so that row waits 1 s; the others allow
        // 30 s for the format.
        auto answer = next<RestoreFactorySettingsResponsePacket>(row.reply < 0 ? 1000 : 30000);
        EXPECT_EQ(answer ? int(answer->result) : -1, row.reply) << row.name;
        // The cut may show first at either end, so a closed socket or an application without a
        // client both count.
        EXPECT_EQ(client->closed || !app().isRemoteClientConnected(), row.disconnected) << row.name;
        EXPECT_EQ(ManagementApp::restoreFactorySettingsAction->state(), row.actionState) << row.name;
        // A successful reset blanks the name. After a failed format it must still be there, so a
        // reset that fails has not cleared the properties on the way.
        EXPECT_EQ(ProcessorProperties::instance()->data().userName,
                  row.actionState == 2 ? QString() : QStringLiteral("Before"))
            << row.name;
        // The override of the long format ended on every path.
        EXPECT_LT(simulatedUnit().coprocessor().watchdogTimeoutMs(), LongOperationWatchdogSeconds * 1000) << row.name;
        // A failed format leaves the user partition unmounted; a successful one mounts it again.
        EXPECT_EQ(simulatedUnit().mounts().mountedDevice(QStringLiteral("/mnt")).isEmpty(), row.failFormat) << row.name;
        // The failed format left the partition off, so it is mounted by hand and the next row
        // starts with it in place.
        if (row.failFormat)
            simulatedUnit().mounts().mount("/dev/sda3", "/mnt", "ext4", 0, nullptr);
        // Injected with Always, the fault would also fail the format of the next row.
        simulatedUnit().faults().clearAll();
        client.reset();
        // Waits until the unit has noticed that this client is gone, so the next row's connect
        // request does not meet the old connection.
        pumpUntil([] { return !app().isRemoteClientConnected(); });
    }
}

// Pages open on the settings screen follow a reset the client asked for: the reset page through
// its own states, the storage page through those of the format the reset runs.
TEST_F(PeerRequests, OpenPagesShowTheProgressOfARemoteFactoryReset)
{
    const auto projectOpen = [] { return app().isProjectOpen(); };
    RestoreFactorySettingsWidget resetPage(ManagementApp::restoreFactorySettingsAction, projectOpen);
    ResetSettingsWidget formatPage(ManagementApp::formatInternalStorageAction, projectOpen, nullptr);
    QStringList resetSeen;
    QStringList formatSeen;
    // Connected after the pages are built: Qt calls slots in the order they were connected, so a
    // page that connected in its constructor has already updated its label when the text is read
    // here. The page is the context object, so the connection ends with it although the action
    // lives on.
    QObject::connect(ManagementApp::restoreFactorySettingsAction, &FeedbackAction::stateChanged, &resetPage,
                     [&] { resetSeen << resetPage.stateLabel->text(); });
    QObject::connect(ManagementApp::formatInternalStorageAction, &FeedbackAction::stateChanged, &formatPage,
                     [&] { formatSeen << formatPage.stateLabel->text(); });
    resetPage.show();
    formatPage.show();
    // Showing a page can itself reset the action and add an entry, so the lists start empty only
    // after both pages are up.
    resetSeen.clear();
    formatSeen.clear();
    EXPECT_TRUE(resetPage.warningLabel->text().isEmpty());

    ProcessorProperties::Data current;
    current.userName = QStringLiteral("Before");
    ProcessorProperties::instance()->setData(current);
    connectPeer();
    client->send(RestoreFactorySettingsPacket());
    auto answer = next<RestoreFactorySettingsResponsePacket>(30000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result, 1);
    // The lists are compared whole, so a state reported twice or an extra step in between fails as
    // surely as a missing one.
    const QStringList run{QStringLiteral("Please wait..."), QStringLiteral("Succeeded")};
    EXPECT_EQ(resetSeen, run);
    EXPECT_EQ(formatSeen, run);
    EXPECT_TRUE(resetPage.actionButton->isEnabled());

    // Shown anew, each page clears the finished run.
    for (ResetSettingsWidget *page : {static_cast<ResetSettingsWidget *>(&resetPage), &formatPage}) {
        // A page that is already visible ignores show(), so it has to be hidden first for the
        // showing to count as new.
        page->hide();
        page->show();
        EXPECT_TRUE(page->stateLabel->text().isEmpty());
        EXPECT_EQ(page->action()->state(), 0);
    }
}

TEST_F(PeerRequests, TheStatusIsRefreshedAndSentAndTheLogOldestFirst)
{
    connectPeer();
    // Read before the request, so the count afterwards proves that this request caused exactly one
    // refresh and was not answered from old values.
    const int refreshes = app().statusRefreshes();
    client->send(ProcessorStatusRequestPacket());
    auto status = next<ProcessorStatusResponsePacket>();
    ASSERT_TRUE(status);
    EXPECT_EQ(app().statusRefreshes(), refreshes + 1);
    ASSERT_TRUE(app().engine().processorStatus());
    EXPECT_EQ(status->status.family, app().engine().processorStatus()->family);

    LogModel &log = *app().engine().logModel;
    // The log is ordered by time: a minute ahead, the two lines are the newest whatever the unit
    // logs meanwhile.
    const QDateTime time = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 60);
    log.prependMessage(131, time.addSecs(-1), QStringLiteral("older"));
    log.prependMessage(134, time, QStringLiteral("newer"));
    const int rows = log.rowCount();
    // Phases 1 and 2 are answers, never requests.
    for (quint8 phase : {quint8(1), quint8(2)}) {
        LogSyncPacket ignored;
        ignored.phase = phase;
        client->send(ignored);
    }
    // Nothing marks the absence of a reply, so what arrives within 300 ms is collected and must
    // hold no log packet.
    const std::vector<int> types = client->receiveTypes(300);
    EXPECT_EQ(std::count(types.begin(), types.end(), int(LogSyncPacket::PacketType)), 0);
    // A packet left at its defaults is the request. The answer is framed: phase 1 with the number
    // of lines, then the lines, then phase 2 with the same number.
    client->send(LogSyncPacket());
    auto start = next<LogSyncPacket>();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->phase, 1);
    EXPECT_EQ(start->count, quint32(rows));
    std::vector<std::unique_ptr<LogMessagePacket>> lines;
    for (int i = 0; i < rows; ++i) {
        lines.push_back(next<LogMessagePacket>());
        ASSERT_TRUE(lines.back()) << "line " << i;
    }
    EXPECT_EQ(lines[rows - 2]->text, QStringLiteral("older"));
    EXPECT_EQ(lines[rows - 2]->priority, 131u);
    EXPECT_EQ(lines[rows - 1]->text, QStringLiteral("newer"));
    EXPECT_EQ(lines[rows - 1]->time, time);
    auto end = next<LogSyncPacket>();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->phase, 2);
    EXPECT_EQ(end->count, quint32(rows));
}

TEST_F(PeerRequests, AFailoverNeedsItEnabledAndAPresentPartner)
{
    openProject();
    const struct
    {
        const char *name;
        bool enabled;
        bool partner;
        quint32 partnerField;
        bool requested;
    } cases[] = {
        {"disabled", false, true, 0, false},
        {"no partner record", true, false, 0, false},
        {"partner field not 0", true, true, 5, false},
        {"enabled, partner field 0", true, true, 0, true},
    };
    for (const auto &row : cases) {
        // Each change is committed on its own before the request, so the application decides on
        // what the database holds.
        change<FailoverProperties>(failoverPropertiesRef,
                                   [&](FailoverProperties &failover) { failover.enabled = row.enabled; });
        change<FailoverNetworkState>(failoverNetworkStateRef, [&](FailoverNetworkState &network) {
            // The objects persist from row to row. Without this reset the row with no partner
            // record would inherit the partner made by the row before it.
            network.partner.reset();
            if (row.partner) {
                network.setPartnerRole(FailoverRole::Backup);
                network.setPartnerAbsenceDuration(row.partnerField);
            }
        });
        EXPECT_EQ(app().requestFailover(), row.requested) << row.name;
    }
}

TEST_F(PeerRequests, NotificationsAndTestEmailResultsGoToTheClientThenLocallyAfterTheDisconnect)
{
    const QUuid remote = QUuid::createUuid();
    const QUuid local = QUuid::createUuid();
    QSignalSpy results(&app(), &LocalManagementApp::testEmailResult);
    connectPeer();
    app().postNotification(remote, QStringLiteral("for the client"), 3);
    auto notification = next<NotificationPacket>();
    ASSERT_TRUE(notification);
    EXPECT_EQ(notification->notificationId, remote);
    EXPECT_EQ(notification->value, 3);
    EXPECT_FALSE(NotificationController::contains(remote));
    // The engine's result receiver forwards to the application object.
    ASSERT_TRUE(app().engine().testEmailReceiver);
    // Goes in through the engine's receiver, so the forwarding is tested too; after the disconnect
    // the application's handler is called directly.
    app().engine().testEmailReceiver->onTestEmailResult(QStringLiteral("smtp.example.org"),
                                                        QStringLiteral("ops@example.org"), true);
    auto result = next<TestNotificationResponsePacket>();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->smtpServer, QStringLiteral("smtp.example.org"));
    EXPECT_EQ(result->emailAddress, QStringLiteral("ops@example.org"));
    EXPECT_TRUE(result->result);
    // The local signal must stay silent while a client takes the result, or it would be reported
    // twice.
    EXPECT_EQ(results.count(), 0);

    client->send(DisconnectPacket());
    ASSERT_TRUE(pumpUntil([] { return !app().isRemoteClientConnected(); }));
    app().postNotification(local, QStringLiteral("on the unit"), 2);
    EXPECT_TRUE(NotificationController::contains(local));
    app().handleTestEmailResult(QStringLiteral("smtp.example.org"), QStringLiteral("ops@example.org"), false);
    ASSERT_EQ(results.count(), 1);
    EXPECT_FALSE(results.at(0).at(2).toBool());
}

TEST_F(PeerRequests, APromptIsAnsweredTimesOutOrHasNobodyToAsk)
{
    // With no client the prompt returns false without one being answered, and taking the answer
    // gives 0.
    EXPECT_FALSE(app().promptRemoteUser(QStringLiteral("Title"), QStringLiteral("Nobody")));
    EXPECT_EQ(app().takePromptAnswer(false), 0u);

    connectPeer();
    // The prompt does not return until it is answered or times out, and it turns the event loop
    // meanwhile. The answer therefore has to be scheduled beforehand; it is sent from inside that
    // wait.
    QTimer::singleShot(50, [this] {
        PromptMessageResponsePacket answer;
        answer.answer = 7;
        client->send(answer);
    });
    const bool answered = app().promptRemoteUser(QStringLiteral("Title"), QStringLiteral("Continue?"));
    EXPECT_TRUE(answered);
    EXPECT_EQ(app().takePromptAnswer(answered), 7u);
    EXPECT_EQ(app().takePromptAnswer(answered), 0u) << "the answer is taken once";
    // Read only now because this thread was busy inside the prompt; the packet has been waiting at
    // the client since then.
    auto prompt = next<PromptMessagePacket>();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->title, QStringLiteral("Title"));
    EXPECT_EQ(prompt->text, QStringLiteral("Continue?"));

    app().setPromptTimeoutMs(200);
    const bool timedOut = app().promptRemoteUser(QStringLiteral("Title"), QStringLiteral("Silence"));
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(app().takePromptAnswer(timedOut), 0u);
    // The time-out belongs to the application, which outlives this test, so the short value must
    // not stay.
    app().setPromptTimeoutMs(30000);
}

} // namespace

namespace {

TEST_F(PeerRequests, AfterSessionDataTheSettingsFollowTheArchiveUntilTheDisconnect)
{
    ZentavoAppEngine &engine = app().engine();
    ASSERT_TRUE(engine.sessionArchive);
    ASSERT_TRUE(engine.notificationsSettings);
    const Archive::DatabaseId session = engine.sessionArchive->databaseId();
    NotificationsSettings &settings = *engine.notificationsSettings;
    // Reads the committed state of the session archive. If it holds no such object, default
    // settings are returned, which would differ from the changed ones.
    auto mirror = [session] {
        Archive::ObjectIterator<SessionNotificationsSettings> it(Archive::ConstArrayIterator::committed(
            DatabaseWrapper::sessionArrayOf<SessionNotificationsSettings>(), session));
        return it.next() ? it.object()->settings : NotificationsSettingsData();
    };
    // The unit's own change, committed: true when it changed the settings.
    bool flag = false;
    // The flag flips at each call (true, false, true over this test), so each call has something
    // to change. The result is asserted because a call that changed nothing would make the
    // comparisons with the mirror meaningless.
    auto changeLocally = [&] {
        const NotificationsSettingsData before = settings.data();
        flag = !flag;
        settings.setNotifyOnErrorCleared(flag, Condition::PanelOffline);
        settings.commit();
        return settings.data() != before;
    };
    ASSERT_TRUE(changeLocally());
    EXPECT_EQ(mirror(), settings.data()) << "the unit writes the mirror";

    connectPeer();
    client->send(SessionDataRequestPacket());
    auto info = next<SessionDataInfoPacket>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->sessionDataId, Archive::databaseUuid(session));
    // The unit's own settings still take the change; just the copy in the session archive is left
    // alone.
    ASSERT_TRUE(changeLocally());
    EXPECT_NE(mirror(), settings.data()) << "the client holds the mirror";

    client->send(DisconnectPacket());
    ASSERT_TRUE(pumpUntil([] { return !app().isRemoteClientConnected(); }));
    // The mirror is compared after a fresh change, since it is the next commit that is expected to
    // write it again.
    ASSERT_TRUE(changeLocally());
    EXPECT_EQ(mirror(), settings.data()) << "the unit writes the mirror again";
}

TEST_F(PeerRequests, ThePanelStateWaitsForTheClientsCopyOfTheProject)
{
    openProject();
    connectPeer();
    const int before = app().panelStateUpdates();
    // Twenty ticks would bring two updates once the project is synced, so an unchanged count here
    // shows that they are held back.
    for (int i = 0; i < 20; ++i)
        app().processorTick();
    EXPECT_EQ(app().panelStateUpdates(), before);
    client->send(ProjectSyncedPacket());
    ASSERT_TRUE(pumpUntil([] { return app().remoteProjectSynced(); }));
    // Counted again, because updates may already have happened while the loop turned above.
    const int synced = app().panelStateUpdates();
    for (int i = 0; i < 20; ++i)
        app().processorTick();
    // Two updates in twenty ticks fit one in ten: a run of 20 holds two multiples of 10 wherever
    // the counter starts.
    EXPECT_EQ(app().panelStateUpdates(), synced + 2);
}

} // namespace

namespace {

TEST_F(PeerRequests, AClientsTestEmailRequestComesBackWithItsResult)
{
    connectPeer();
    TestNotificationEventRequestPacket request;
    // A loopback port that refuses the connection gives a failed result without any mail server or
    // outside network.
    request.smtpServer = QStringLiteral("127.0.0.1:1");
    request.emailAddress = QStringLiteral("ops@example.org");
    client->send(request);
    auto result = next<TestNotificationResponsePacket>(20000);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->emailAddress, request.emailAddress);
    EXPECT_FALSE(result->result) << "nothing listens on port 1";
}

} // namespace

namespace {

TEST_F(PeerRequests, AStorageFormatIsAnsweredWithItsResult)
{
    const struct
    {
        const char *name;
        bool projectOpen;
        int result;
    } cases[] = {
        {"no project", false, 1},
        {"a project open", true, 0},
    };
    connectPeer();
    // The order of the rows matters: the project opened in the second stays open until TearDown(),
    // so the row without one has to come first.
    for (const auto &row : cases) {
        if (row.projectOpen)
            openProject();
        client->send(FormatInternalStoragePacket());
        auto answer = next<FormatInternalStorageResponsePacket>(30000);
        ASSERT_TRUE(answer) << row.name;
        EXPECT_EQ(answer->result, row.result) << row.name;
        // The mounted user partition is unmounted for the format and mounted again.
        EXPECT_EQ(simulatedUnit().mounts().mountedDevice(QStringLiteral("/mnt")), QStringLiteral("/dev/sda3"))
            << row.name;
    }
}

} // namespace

namespace {

TEST_F(PeerRequests, TheManagementAddressGoesOutWithTheStatus)
{
    const struct
    {
        const char *name;
        quint32 address;
        quint32 netmask;
        quint32 gateway;
    } cases[] = {
        {"link up", 0xC0A8000A, 0xFFFFFF00, 0xC0A80001},
        {"link down", 0, 0, 0},
    };
    connectPeer();
    for (const auto &row : cases) {
        // Calls the handler directly, as a change on the interface would. The zeros of the second
        // row must replace the addresses of the first, so a lost link does not leave old values in
        // the status.
        app().interfaceAddressesChanged(row.address, row.netmask, row.gateway);
        client->send(ProcessorStatusRequestPacket());
        auto status = next<ProcessorStatusResponsePacket>();
        ASSERT_TRUE(status) << row.name;
        EXPECT_EQ(status->status.managementIp, row.address) << row.name;
        EXPECT_EQ(status->status.managementSubnetMask, row.netmask) << row.name;
        EXPECT_EQ(status->status.managementGateway, row.gateway) << row.name;
    }
}

} // namespace

namespace {

TEST_F(PeerRequests, TheApplicationsNotificationsAndQuestionsGoToTheClientWhileOneIsConnected)
{
    const QUuid local = QUuid::createUuid();
    const QUuid remote = QUuid::createUuid();
    app().raiseNotification(local, QStringLiteral("on the unit"), 1);
    EXPECT_TRUE(NotificationController::contains(local));
    // Without a client the unit's own box answers: here its time-out closes it, which is Cancel.
    headless().clear();
    EXPECT_EQ(app().askQuestion(QStringLiteral("Recover Project"), QStringLiteral("On the unit"), 10000), 2);
    EXPECT_EQ(headless().messageBoxes().size(), 1u);

    connectPeer();
    app().raiseNotification(remote, QStringLiteral("for the client"), 1);
    auto notification = next<NotificationPacket>();
    ASSERT_TRUE(notification);
    EXPECT_EQ(notification->notificationId, remote);
    EXPECT_FALSE(NotificationController::contains(remote));

    QTimer::singleShot(50, [this] {
        PromptMessageResponsePacket answer;
        answer.answer = 1;
        client->send(answer);
    });
    // The client's answer is returned as it was sent, here 1, while the unit's own box gave 2.
    EXPECT_EQ(app().askQuestion(QStringLiteral("Recover Project"), QStringLiteral("Recover?"), 10000), 1);
    auto prompt = next<PromptMessagePacket>();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->title, QStringLiteral("Recover Project"));
    EXPECT_EQ(headless().messageBoxes().size(), 1u) << "the client is asked, not the unit";
}

TEST_F(PeerRequests, ATestEmailFromTheUnitsSettingsPageComesBackToThePage)
{
    ASSERT_TRUE(app().platformConfiguration());
    EmailSettingsModel *email = app().platformConfiguration()->emailSettingsModel();
    ASSERT_TRUE(email);
    QSignalSpy results(&app(), &LocalManagementApp::testEmailResult);
    // Emits the model's signal in place of a click on the page. No client is connected, so the
    // result comes back as the application's own signal.
    emit email->testNotificationEventRequested(QStringLiteral("127.0.0.1:1"), QStringLiteral("ops@example.org"));
    ASSERT_TRUE(pumpUntil([&] { return results.count() > 0; }));
    ASSERT_EQ(results.count(), 1);
    EXPECT_EQ(results.at(0).at(1).toString(), QStringLiteral("ops@example.org"));
    EXPECT_FALSE(results.at(0).at(2).toBool()) << "nothing listens on port 1";
}

} // namespace

namespace {

TEST_F(PeerRequests, AStatusExportGoesToTheConnectedClientWhoeverAsksAndIsRemovedAfterwards)
{
    DriverListing listing;
    connectPeer();
    SocketId strangerKey = SocketIds::None;
    // Opens a connection but never sends a connect request, so the unit does not count it as its
    // client.
    std::unique_ptr<TestClient> stranger = listener.connect(*comms, &strangerKey);
    const struct
    {
        const char *asker;
        TestClient *connection;
    } askers[] = {{"the connected client", client.get()}, {"another connection", stranger.get()}};
    for (const auto &row : askers) {
        row.connection->send(StatusExportDataRequestPacket());
        // Read from the connected client in both rows, whichever connection made the request.
        const std::optional<ReceivedFile> file = receiveFile(*client);
        ASSERT_TRUE(file) << row.asker;
        expectStatusExport(*file);
        EXPECT_NE(listing.thread(), nullptr) << row.asker;
        EXPECT_NE(listing.thread(), QCoreApplication::instance()->thread())
            << "the listing waits for its commands: not on the main thread";
        // The bundle is written to the temporary directory under the name that was sent. It can
        // outlast the last chunk for a moment, so its removal is waited for.
        const QString path = QDir::temp().filePath(file->name);
        EXPECT_TRUE(pumpUntil([&] { return !QFile::exists(path); })) << row.asker << ": the bundle stayed";
    }
    const std::vector<int> types = stranger->receiveTypes(300);
    EXPECT_EQ(std::count(types.begin(), types.end(), int(FileHeaderPacket::PacketType)), 0)
        << "the bundle goes to the connected client only";
}

TEST_F(PeerRequests, AStatusExportWithoutAConnectedClientIsBuiltAndRemoved)
{
    DriverListing listing;
    SocketId strangerKey = SocketIds::None;
    std::unique_ptr<TestClient> stranger = listener.connect(*comms, &strangerKey);
    // Capturing starts before the request, so the line cannot be missed however soon the export
    // ends.
    testing_support::LogCapture log;
    stranger->send(StatusExportDataRequestPacket());
    ASSERT_TRUE(pumpUntil([&] { return log.contains(" was not sent"); })) << log.text();
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("processor status export (\\S+) was not sent"))
            .match(QString::fromStdString(log.text()));
    ASSERT_TRUE(match.hasMatch()) << log.text();
    // The bundle is removed just after that line is logged: wait for it, do not sample once.
    const QString path = QDir::temp().filePath(match.captured(1));
    EXPECT_TRUE(pumpUntil([&] { return !QFile::exists(path); })) << "the bundle stayed";
    const std::vector<int> types = stranger->receiveTypes(300);
    EXPECT_EQ(std::count(types.begin(), types.end(), int(FileHeaderPacket::PacketType)), 0);
}

TEST_F(PeerRequests, AStatusExportReadyDuringAnotherTransferFollowsIt)
{
    DriverListing listing;
    // Keeps the bundle from being finished before the project transfer has begun.
    listing.hold();
    connectPeer();
    QTemporaryFile project;
    ASSERT_TRUE(project.open());
    // At 256 KiB the file is large enough to be sent in several chunks, between which the event
    // loop can turn.
    QByteArray content(256 * 1024, '\0');
    // The bytes run 0, 7, 14 and so on, wrapping at 256, so missing or shifted data shows in the
    // comparison.
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    ASSERT_EQ(project.write(content), content.size());
    // Closing flushes the content, which sendProjectFile() reads by name; the file stays on disk
    // until the object is destroyed.
    project.close();

    client->send(StatusExportDataRequestPacket());
    ASSERT_TRUE(pumpUntil([&] { return listing.waiting(); }));
    // While the project file is sent the main loop turns between its chunks: there the bundle is
    // finished and handed back.
    bool handedBack = false;
    // A zero timer fires the first time the loop turns, which is inside sendProjectFile(). It
    // frees the listing, waits for the pool to finish the bundle and then delivers the queued
    // events, so the export is ready while the project is still half sent.
    QTimer::singleShot(0, &app(), [&] {
        listing.release();
        QThreadPool::globalInstance()->waitForDone(10000);
        QCoreApplication::processEvents();
        handedBack = true;
    });
    app().sendProjectFile(key, project.fileName());
    ASSERT_TRUE(handedBack) << "the transfer turned no event loop";

    // receiveFile() fails on a header inside another file, so reading two whole files in turn
    // proves that the bundle waited for the project to end.
    const std::optional<ReceivedFile> first = receiveFile(*client);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->fileType, 0);
    EXPECT_EQ(first->data, content);
    const std::optional<ReceivedFile> second = receiveFile(*client);
    ASSERT_TRUE(second);
    expectStatusExport(*second);
}

} // namespace
