// Reboot and shutdown over loopback: the password answers, the busy answer while a request's box
// is open, the countdown and who can cancel it, its expiry, and the front-panel buttons.
#include "management_app_local/tests/LoopbackClients.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/SystemPackets.h"
#include "zentavo_objects/MirelModeState.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace {

// Drives the application object on the simulated unit with packets from loopback clients and with
// direct calls, then compares the packets sent back, the recorded message boxes and the countdown
// state. The fixture starts a case with no password and zeroed counters, and afterwards removes
// the countdowns, hooks and objects the case left. Requests go out through request() and come back
// from received() as short strings that a case compares in order. A step that must happen while a
// box is open goes into a setWhileBoxOpen hook, because the box has its own event loop.
constexpr int Reboot = LocalManagementApp::RebootRequest;
constexpr int Shutdown = LocalManagementApp::ShutdownRequest;

class RebootShutdown : public ::testing::Test
{
protected:
    // The application object outlives a case, so whatever the checks compare exactly is reset
    // here: the password digest, the recorded boxes, the quit count and the LED feedback.
    void SetUp() override
    {
        launched();
        loopback.emplace();
        comms = loopback->comms;
        // An empty digest means that no password is set, so a case that needs one sets it itself.
        ProcessorProperties::instance()->setAuthDigest(QByteArray());
        headless().clear();
        app().quits = 0;
        app().clearLedFeedback();
        // The callback writes into this fixture, so TearDown has to replace it before the fixture
        // is destroyed.
        simulatedUnit().setProgramEnd([this](int code) { programEnd = code; });
    }
    void TearDown() override
    {
        // Countdowns are stopped first, while the clients still exist and before the default times
        // are put back.
        app().cancelCountdowns();
        app().setCountdownTimes(LocalManagementApp::CountdownMs, LocalManagementApp::RebootBoxCloseMs);
        // The hooks capture locals of the test body by reference, so none may stay installed for a
        // box that opens later.
        headless().setWhileBoxOpen(nullptr);
        if (app().backendProgress())
            app().backendProgress()->resetCancel();
        simulatedUnit().setProgramEnd([](int) {});
        loopback.reset();
        // The objects a case put at their fixed places: the next case in this process starts
        // without a project's state, as one in a process of its own does.
        for (const Archive::ObjectRef &ref : {videoModeStateRef, mirelModeStateRef}) {
            // Most cases place neither object, so a missing one is simply passed over.
            if (const Archive::ConstObjectPtr object = Archive::getObject(ref)) {
                Archive::EditTransaction transaction;
                Archive::removeObject(ref.arrayId, object);
                transaction.commit();
            }
        }
    }

    using Client = LoopbackClients::Client;
    // With asPeer the client becomes the connected peer, the one that holds the unit; without it
    // the client only has a connection and can still send requests.
    Client &connectClient(bool asPeer = false) { return loopback->connect(asPeer); }

    // The packets of the client, heartbeat requests left out, as "type" or "199:result,kind" or
    // "156:reason": the first `count` of them however long they take to come (at most 20 s), then
    // any more that follow within quietMs.
    std::vector<std::string> received(Client &client, size_t count, int quietMs = 100)
    {
        std::vector<std::string> packets;
        QElapsedTimer timer;
        timer.start();
        qint64 timeoutMs = 20000;
        bool quiet = false;
        for (;;) {
            // The deadline is moved once, when the count is reached. With count 2 and the second
            // packet at 350 ms, timeoutMs becomes 450, and a third packet before then is still
            // recorded, so the caller's comparison fails on it. With count 0 this happens on the
            // first pass and the call only drains packets for quietMs.
            if (!quiet && packets.size() >= count) {
                quiet = true;
                timeoutMs = timer.elapsed() + quietMs;
            }
            if (timer.elapsed() >= timeoutMs)
                break;
            std::unique_ptr<ProcessorCommsPacket> packet = client.client->receive(int(timeoutMs - timer.elapsed()));
            if (!packet)
                break;
            // A type that none of these branches names is dropped without counting towards the
            // expected packets, and the loop keeps waiting.
            if (packet->type() == RebootShutdownResponsePacket::PacketType) {
                const auto &response = static_cast<const RebootShutdownResponsePacket &>(*packet);
                // The result comes before the action, which is 0 for reboot and 1 for shutdown:
                // "199:2,1" is an accepted shutdown.
                packets.push_back("199:" + std::to_string(response.result) + "," + std::to_string(response.action));
            } else if (packet->type() == RemoteTakeControlRequestPacket::PacketType) {
                // The reason is 1 for a shutdown and 2 for a reboot, unlike the action numbers of
                // packet 199.
                packets.push_back("156:" +
                                  std::to_string(static_cast<const RemoteTakeControlRequestPacket &>(*packet).reason));
            } else if (packet->type() == CancelRebootPacket::PacketType ||
                       packet->type() == CancelShutdownPacket::PacketType ||
                       packet->type() == DisconnectPacket::PacketType) {
                // These carry no detail the cases need: 18 cancels a reboot, 19 cancels a shutdown
                // and 3 is the disconnect.
                packets.push_back(std::to_string(packet->type()));
            }
        }
        return packets;
    }

    // A null digest selects the plain packet and any other pointer the password packet, so a wrong
    // digest still travels as a password request. Every kind other than Shutdown is sent as a
    // reboot.
    static void request(Client &client, int kind, const QByteArray *digest)
    {
        if (kind == Shutdown && digest) {
            ShutdownPasswordPacket packet;
            packet.passwordDigest = *digest;
            client.client->send(packet);
        } else if (kind == Shutdown) {
            client.client->send(ShutdownPacket());
        } else if (digest) {
            RebootPasswordPacket packet;
            packet.passwordDigest = *digest;
            client.client->send(packet);
        } else {
            client.client->send(RebootPacket());
        }
    }

    // Optional, so that the clients are built in SetUp after launched() and closed in TearDown,
    // not with the fixture itself.
    std::optional<LoopbackClients> loopback;
    ProcessorComms *comms = nullptr;
    // Set from the simulated coprocessor's thread.
    std::atomic<int> programEnd{-1};
};

// Both the stored password and the password packets carry the digest, never the text.
const QByteArray s_password = QCryptographicHash::hash("stage left", QCryptographicHash::Md5);

TEST_F(RebootShutdown, RequestsAreAnsweredByThePasswordTable)
{
    const QByteArray wrong = QCryptographicHash::hash("stage right", QCryptographicHash::Md5);
    enum Digest { None, Wrong, Right };
    const struct
    {
        bool passwordSet;
        int kind;
        Digest digest;
        // 0 means a password is set and none was sent, 1 that the digest does not match, 2 that
        // the request is accepted. Without a password set, even the wrong digest gives 2.
        int result;
    } cases[] = {
        {false, Reboot, None, 2}, {false, Reboot, Wrong, 2}, {false, Shutdown, Right, 2}, {true, Reboot, None, 0},
        {true, Reboot, Wrong, 1}, {true, Reboot, Right, 2},  {true, Shutdown, Wrong, 1},  {true, Shutdown, Right, 2},
    };
    Client &peer = connectClient(true);
    for (const auto &row : cases) {
        SCOPED_TRACE(testing::Message() << "password " << row.passwordSet << " kind " << row.kind << " digest "
                                        << row.digest);
        ProcessorProperties::instance()->setAuthDigest(row.passwordSet ? s_password : QByteArray());
        const QByteArray *digest = row.digest == None ? nullptr : row.digest == Wrong ? &wrong : &s_password;
        request(peer, row.kind, digest);
        const std::string answer = "199:" + std::to_string(row.result) + "," + std::to_string(row.kind);
        EXPECT_EQ(received(peer, 1), std::vector<std::string>{answer});
        const bool running =
            row.kind == Shutdown ? app().isShutdownCountdownRunning() : app().isRebootCountdownRunning();
        // The sender holds the unit: its accepted request only starts the countdown.
        EXPECT_EQ(running, row.result == 2);
        // Cancelling may send packets of its own, so the next line drains them for 100 ms;
        // otherwise they could be taken for the next row's answer.
        app().cancelCountdowns();
        received(peer, 0);
    }
    // The sender is the connected peer in every row, so the screen is never asked.
    EXPECT_TRUE(headless().messageBoxes().empty());
    EXPECT_EQ(app().quits, 0);
}

TEST_F(RebootShutdown, ARequestWhileTheBoxIsOpenIsBusyAndTheNextOneIsServed)
{
    Client &client = connectClient();
    std::vector<std::string> whileOpen;
    headless().setWhileBoxOpen([&] {
        // The second request is dispatched from the box's event loop.
        request(client, Shutdown, nullptr);
        // Nothing has been read yet at this point, so the first request's answer and the busy
        // answer, result 3, arrive here together.
        whileOpen = received(client, 2);
    });
    request(client, Reboot, nullptr);
    // By the time this returns, the hook has taken both 199 answers, which leaves only the packet
    // sent when the box closes.
    const std::vector<std::string> afterBox = received(client, 1);
    // The first answer went out before the box opened.
    EXPECT_EQ(whileOpen, (std::vector<std::string>{"199:2,0", "199:3,1"}));
    // The busy answer dropped the shutdown: it was not queued to start after the box closed.
    EXPECT_FALSE(app().isShutdownCountdownRunning());
    // Nobody at the screen answered: the box's only button is Cancel.
    EXPECT_EQ(afterBox, std::vector<std::string>{"18"});

    request(client, Reboot, nullptr);
    EXPECT_EQ(received(client, 2), (std::vector<std::string>{"199:2,0", "18"}));
    EXPECT_FALSE(app().isRebootCountdownRunning());
    EXPECT_EQ(programEnd, -1);
}

TEST_F(RebootShutdown, APlainShutdownFromTheConnectedClientHappensAtOnce)
{
    ProcessorProperties::instance()->setAuthDigest(s_password);
    Client &peer = connectClient(true);
    // The plain packet is accepted from the connected client although a password is set, and it
    // skips the countdown. A shutdown with a digest from the same sender starts one instead, as
    // the password table case shows.
    request(peer, Shutdown, nullptr);
    EXPECT_EQ(received(peer, 1), std::vector<std::string>{"199:2,1"});
    EXPECT_EQ(app().quits, 1);
    // The shutdown also lets the connected client go.
    EXPECT_EQ(comms->connectedPeer(), SocketIds::None);
    EXPECT_FALSE(app().isShutdownCountdownRunning());
    EXPECT_TRUE(headless().messageBoxes().empty());
}

TEST_F(RebootShutdown, TheBoxOnTheScreenCancelsTheCountdown)
{
    Client &client = connectClient();
    for (int kind : {Shutdown, Reboot}) {
        SCOPED_TRACE(kind);
        // Drops the box of the previous round, so that exactly one is expected for each kind.
        headless().clear();
        request(client, kind, nullptr);
        const std::string cancel = kind == Shutdown ? "19" : "18";
        EXPECT_EQ(received(client, 2), (std::vector<std::string>{"199:2," + std::to_string(kind), cancel}));
        // Fatal on a mismatch, because front() on an empty list would be undefined.
        ASSERT_EQ(headless().messageBoxes().size(), 1u);
        const auto &box = headless().messageBoxes().front();
        EXPECT_EQ(box.title, kind == Shutdown ? "Processor Shutting Down" : "Processor Rebooting");
        EXPECT_EQ(box.text,
                  kind == Shutdown ? "Another user has instructed processor to shutdown."
                                   : "Another user has instructed processor to reboot.");
        EXPECT_EQ(box.informativeText, "Would you like to cancel?");
    }
    EXPECT_FALSE(app().isShutdownCountdownRunning());
    EXPECT_FALSE(app().isRebootCountdownRunning());
    EXPECT_EQ(app().quits, 0);
}

TEST_F(RebootShutdown, TheConnectedClientIsAskedAndItsRefusalCancelsShutdownFirst)
{
    Client &peer = connectClient(true);
    Client &other = connectClient();
    // The sender does not hold the unit, so the peer is asked with a 156 packet for each request.
    // The two countdowns run side by side, and the second request is not busy.
    request(other, Reboot, nullptr);
    request(other, Shutdown, nullptr);
    EXPECT_EQ(received(other, 2), (std::vector<std::string>{"199:2,0", "199:2,1"}));
    EXPECT_EQ(received(peer, 2), (std::vector<std::string>{"156:2", "156:1"}));
    EXPECT_TRUE(app().isShutdownCountdownRunning());
    EXPECT_TRUE(app().isRebootCountdownRunning());

    // A single refusal ends both countdowns. The cancels arrive as 19 and then 18, although the
    // reboot was requested first.
    RemoteTakeControlResponsePacket refusal;
    refusal.declined = true;
    peer.client->send(refusal);
    EXPECT_EQ(received(other, 2), (std::vector<std::string>{"19", "18"}));
    EXPECT_FALSE(app().isShutdownCountdownRunning());
    EXPECT_FALSE(app().isRebootCountdownRunning());
    // Refusing does not cost the peer its connection.
    EXPECT_EQ(comms->connectedPeer(), peer.key);
}

TEST_F(RebootShutdown, TakingControlAtTheUnitCancelsTheCountdown)
{
    Client &peer = connectClient(true);
    Client &other = connectClient();
    request(other, Shutdown, nullptr);
    EXPECT_EQ(received(other, 1), std::vector<std::string>{"199:2,1"});
    app().takeControl();
    EXPECT_EQ(received(other, 1), std::vector<std::string>{"19"});
    // The peer has not been read until now, so the question from the request, 156:1, is still
    // ahead of the disconnect.
    EXPECT_EQ(received(peer, 2), (std::vector<std::string>{"156:1", "3"}));
    EXPECT_FALSE(app().isShutdownCountdownRunning());
    EXPECT_EQ(app().quits, 0);
}

// Puts an object into the application's database at its fixed place.
void placeObject(const Archive::ObjectRef &ref, std::unique_ptr<Archive::ObjectBase> object)
{
    Archive::EditTransaction transaction;
    Archive::ObjectId id = ref.objectId;
    Archive::addObject(ref.arrayId, id, Archive::ObjectPtr(std::move(object)));
    transaction.commit();
}

TEST_F(RebootShutdown, ExpiryLeavesMirelModeWithoutKeepingAndNobodyHearsOfACancel)
{
    auto video = std::make_unique<VideoModeState>();
    video->mirelVideo = true;
    placeObject(videoModeStateRef, std::move(video));
    auto mirel = std::make_unique<MirelModeState>();
    mirel->modeActive = true;
    placeObject(mirelModeStateRef, std::move(mirel));
    // Looks the object up anew on each call, so it sees the state after the latest commit and
    // holds no pointer across edits.
    const auto modeActive = [] { return Archive::getObject(mirelModeStateRef).shareAs<MirelModeState>()->modeActive; };

    // The countdown expires after 200 ms and the box close time is 400 ms, so expiry comes while
    // the box is still open. TearDown restores the defaults.
    app().setCountdownTimes(200, 400);
    Client &client = connectClient();
    // Nobody answers the shutdown box: the unit goes down while it is open.
    bool openAtShutdown = false;
    // Pumping events inside the hook lets the countdown run out under the open box; the flag stays
    // false if no quit comes within 20 s.
    headless().setWhileBoxOpen([&] { openAtShutdown = pumpUntil([] { return app().quits == 1; }, 20000); });
    request(client, Shutdown, nullptr);
    // The quiet time after the first packet matters here: a cancel packet, 19, would be recorded
    // as a second entry and fail the comparison.
    EXPECT_EQ(received(client, 1), std::vector<std::string>{"199:2,1"});
    EXPECT_TRUE(openAtShutdown);
    EXPECT_FALSE(modeActive());

    {
        Archive::EditTransaction transaction;
        // The shutdown has just left the mode, so it is switched on again; otherwise the check
        // after the reboot would pass without proving anything.
        Archive::editObject(mirelModeStateRef).shareAs<MirelModeState>()->modeActive = true;
        transaction.commit();
    }
    bool rebootedWhileOpen = false;
    // A reboot shows as a program end code, not as a quit, so the hook waits for programEnd to
    // leave -1.
    headless().setWhileBoxOpen([&] { rebootedWhileOpen = pumpUntil([&] { return programEnd != -1; }, 20000); });
    request(client, Reboot, nullptr);
    EXPECT_EQ(received(client, 1), std::vector<std::string>{"199:2,0"});
    EXPECT_TRUE(rebootedWhileOpen);
    EXPECT_FALSE(modeActive());
}

TEST_F(RebootShutdown, ShutdownAsksOnlyWhenTheHardwareCameUp)
{
    const struct
    {
        quint32 hardwareError;
        int button; // the scripted answer: 0 Shutdown, 1 Cancel
        bool shutDown;
        // With no error the box decides: button 1 keeps the unit up, button 0 shuts it down. With
        // a nonzero error code no box opens, and the unit shuts down although Cancel was scripted.
        size_t boxes;
    } cases[] = {{0, 1, false, 1}, {0, 0, true, 1}, {0x10000, 1, true, 0}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.hardwareError);
        headless().clear();
        app().quits = 0;
        app().setHardwareErrorCode(row.hardwareError);
        headless().scriptBoxButton(row.button);
        EXPECT_EQ(app().shutdownProcessor(true), row.shutDown);
        EXPECT_EQ(app().quits, row.shutDown ? 1 : 0);
        ASSERT_EQ(headless().messageBoxes().size(), row.boxes);
        if (row.boxes) {
            EXPECT_EQ(headless().messageBoxes().front().title, "Shutdown");
            EXPECT_EQ(headless().messageBoxes().front().text, "Shutting down the processor");
        } else {
            // No box used up the scripted answer in this row, and it must not wait for a later
            // one.
            headless().clear();
        }
    }
    // The error code lives in the shared application object and would change how later cases shut
    // down.
    app().setHardwareErrorCode(0);
}

TEST_F(RebootShutdown, FrontPanelPressesChangeTheVideoOrFlashTheirLed)
{
    // No project: nothing happens.
    app().buttonPressCallback(1);
    EXPECT_EQ(app().pendingButtonChanges(), 0u);
    EXPECT_EQ(app().ledFeedback().count, 0);

    placeObject(videoModeStateRef, std::make_unique<VideoModeState>());
    const auto setButtonsEnabled = [](bool enabled) {
        // The change callback takes the old and the new properties, so two separate objects are
        // built and only the second is edited.
        auto properties = std::make_shared<ProjectProperties>();
        auto changed = std::make_shared<ProjectProperties>(*properties);
        changed->buttonsEnabled = enabled;
        app().projectPropertiesChange(Archive::ConstObjectPtr(properties), Archive::ConstObjectPtr(changed));
    };
    const auto setMirelVideo = [](bool on) {
        Archive::EditTransaction transaction;
        Archive::editObject(videoModeStateRef).shareAs<VideoModeState>()->mirelVideo = on;
        transaction.commit();
    };
    const struct
    {
        bool enabled;
        bool mirel;
        int button;
        quint32 pending;
        // A refused press flashes bit 0x80 for button 1 or 0x100 for button 2. An accepted one
        // leaves 1 or 2 pending and no flash, and button 3 does neither.
        quint32 ledBits;
    } cases[] = {
        {true, false, 1, 1, 0},   {true, false, 2, 2, 0},    {false, false, 1, 0, 0x80}, {false, false, 2, 0, 0x100},
        {true, true, 1, 0, 0x80}, {true, true, 2, 0, 0x100}, {false, false, 3, 0, 0},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(testing::Message() << "enabled " << row.enabled << " mirel " << row.mirel << " button "
                                        << row.button);
        setButtonsEnabled(row.enabled);
        setMirelVideo(row.mirel);
        // Called directly after the edit, so the application takes in the new mode before the
        // press. The rows also rely on nothing being left pending: row two expects 2 and row three
        // 0.
        app().videoModeStateChange();
        app().clearLedFeedback();
        app().buttonPressCallback(row.button);
        EXPECT_EQ(app().pendingButtonChanges(), row.pending);
        EXPECT_EQ(app().isButtonTimerActive(), row.pending != 0);
        EXPECT_EQ(app().ledFeedback().ledBit, row.ledBits);
        EXPECT_EQ(app().ledFeedback().count, row.ledBits ? 6 : 0);
    }
    // The last row leaves the buttons disabled, which would carry over to later cases.
    setButtonsEnabled(true);
}

} // namespace
