// The unit's DMX transports end to end on real sockets: a desk sends Art-Net and sACN datagrams to
// the loopback address, the Art-Net node and the sACN transport receive them through socket links
// on 127.0.0.1, and the live-control engine writes the values into the LiveControlValue objects,
// for the profile's universe only. Every wait is bounded and none is asserted on.

#include "artnet/ArtNetNode.h"
#include "artnet/ArtNetPacket.h"
#include "sacn/SacnPacket.h"
#include "sacn/SacnTransport.h"
#include "sacn/tests/LoopbackLinks.h"
#include "video_engine/LiveControlEngine.h"
#include "video_engine/tests/InertPanelProcessor.h"

#include "archive/EditTransaction.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlState.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

constexpr uint16_t ProfileUniverse = 1;
constexpr int Parameters = 2;

// Parameter i reads channel i and scales 0-255 to 0-100.
double scaled(uint8_t level)
{
    // 255 gives 100, 102 gives 40 and 51 gives 20. The tests compare with ==, so even a reordering
    // of this arithmetic could break them by a rounding difference.
    return level * 100.0 / 255.0;
}

class DmxOverLoopback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_desk = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(m_desk, 0);
        // These objects must exist before startOn edits the profile and creates the engine. Each
        // parameter gets a value object whose id is its index, which is how recorded finds it.
        db.add(MISC_ARRAY_ID, std::make_unique<LiveControlProfile>(), liveControlProfileRef.objectId);
        db.add(MISC_STATE_ARRAY_ID, std::make_unique<LiveControlState>(), liveControlStateRef.objectId);
        db.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoModeState>(), videoModeStateRef.objectId);
        db.add(PRESET_ARRAY_ID, std::make_unique<EditPreset>(), editPresetRef.objectId);
        for (int i = 0; i < Parameters; ++i)
            db.add(LIVE_CONTROL_ARRAY_ID, std::make_unique<LiveControlValue>(), Archive::ObjectId(i));
    }

    void TearDown() override
    {
        // The engine is missing if the test ended before startOn created it. Otherwise it is
        // closed, stopped and destroyed here, while the panels, node and transport it points to
        // still exist.
        if (engine) {
            engine->closeAll();
            engine->stop();
            engine.reset();
        }
        if (m_desk >= 0)
            ::close(m_desk);
    }

    // Commits the profile (group red gains from channel 0 of the universe) and opens its receiver.
    void startOn(uint32_t protocol)
    {
        {
            // The block ends the transaction before the engine is created, so the engine starts on
            // the committed profile.
            Archive::EditTransaction transaction;
            auto *profile = Archive::editObject(liveControlProfileRef).as<LiveControlProfile>();
            ASSERT_NE(profile, nullptr);
            LiveControlProfileTemplate layout;
            for (int i = 0; i < Parameters; ++i) {
                LiveControlDef parameter;
                parameter.code = 17;
                parameter.target = 2;
                parameter.minimum = 0;
                parameter.maximum = 100;
                layout.addParameter(parameter);
            }
            ASSERT_TRUE(profile->setTemplate(layout));
            // Group i holds parameter i alone and reads channel i, counted from 0, so the first
            // two levels of a datagram drive the two values.
            for (int i = 0; i < Parameters; ++i)
                profile->setChannelGroups({i}, quint32(i));
            profile->protocol = protocol;
            profile->universe = ProfileUniverse;
            profile->enabled = true;
            transaction.commit();
        }
        // The engine gets plain pointers to the node and the transport, which the fixture keeps;
        // the third receiver is not used here.
        engine = std::make_unique<LiveControlEngine>(1, &panels, nullptr,
                                                     LiveControlEngine::Receivers{&node, &transport, nullptr});
        engine->start();
        engine->openReceivers();
        // Checks the receiver of the chosen protocol, so a port that did not open fails here and
        // not as a long wait for values.
        ASSERT_TRUE(protocol == LiveControlEngine::ArtNet ? engine->artNetOpen() : engine->sacnOpen());
    }

    static double recorded(int index)
    {
        // The pointer is kept in a variable so that the object stays held while its value is read.
        // The index must be below Parameters, as only those objects were added.
        const Archive::ConstObjectPtr held = Archive::getObject(LIVE_CONTROL_ARRAY_ID, Archive::ObjectId(index));
        return held.as<LiveControlValue>()->value;
    }

    // Ticks the engine until the condition holds (bounded generously).
    bool tickUntil(const std::function<bool()> &condition)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        for (;;) {
            engine->update();
            // The condition is checked before the time, so a value that arrives in the last tick
            // still counts. After 20 seconds the result is false, and the test fails instead of
            // hanging.
            if (condition())
                return true;
            if (elapsed.elapsed() > 20000)
                return false;
            QThread::msleep(2);
        }
    }

    // A few ticks, for datagrams that must change nothing.
    void tickAFewTimes()
    {
        // There is no condition to wait for when nothing should change, so this gives unwanted
        // datagrams at least 10 ms to show an effect.
        for (int i = 0; i < 5; ++i) {
            engine->update();
            QThread::msleep(2);
        }
    }

    // Sends one datagram from the desk's socket to the given port on 127.0.0.1. Port and address
    // go out in network byte order, and a send of fewer bytes than asked fails the test.
    void sendTo(uint16_t port, const uint8_t *datagram, size_t length)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        ASSERT_EQ(::sendto(m_desk, datagram, length, 0, reinterpret_cast<const sockaddr *>(&to), sizeof to),
                  ssize_t(length));
    }

    void sendArtDmx(uint16_t universe, uint8_t first, uint8_t second)
    {
        // The other 510 channels are zero.
        uint8_t channels[512] = {first, second};
        uint8_t datagram[artnet::MaxDatagram];
        // writeDmx fills the buffer and returns the length to send; as an argument it has finished
        // before sendTo reads the buffer. The sequence number goes up with each datagram, so that
        // a new one does not look like a repeat.
        sendTo(artNetLink.port(), datagram, artnet::writeDmx(++m_sequence, universe, channels, 512, datagram));
    }

    void sendSacn(uint16_t universe, uint8_t first, uint8_t second, bool preview = false)
    {
        sacn::Packet packet = sacn::blankPacket();
        sacn::writeSource(packet, {}, 100, universe, "desk");
        // 513 is the start code plus 512 channel levels, a full universe.
        const size_t length = sacn::setPropertyCount(packet, 513);
        packet[sacn::SequenceOffset] = ++m_sequence;
        packet[112] = preview ? sacn::PreviewBit : 0; // the options byte
        packet[sacn::SlotsOffset] = first;
        packet[sacn::SlotsOffset + 1] = second;
        sendTo(sacnLink.port(), packet.data(), length);
    }

    object_test::ProjectTestDatabase db{{{LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512}}};
    InertPanelProcessor panels;
    // The links are declared before the node and the transport that point to them, so they are
    // destroyed after them. The tests ask them for the port to send to.
    loopback_links::ArtNet artNetLink;
    loopback_links::Sacn sacnLink;
    ArtNetNode node{&artNetLink};
    SacnTransport transport{&sacnLink};
    std::unique_ptr<LiveControlEngine> engine;

private:
    // -1 means no socket, which TearDown then does not close.
    int m_desk = -1;
    uint8_t m_sequence = 0;
};

TEST_F(DmxOverLoopback, ArtNetReachesTheValuesOnTheProfilesUniverseOnly)
{
    startOn(LiveControlEngine::ArtNet);
    sendArtDmx(ProfileUniverse, 255, 51);
    ASSERT_TRUE(tickUntil([] { return recorded(0) == 100.0 && recorded(1) == scaled(51); }));

    // Another universe and a datagram too short for its header change nothing.
    sendArtDmx(ProfileUniverse + 1, 0, 0);
    // A complete datagram for the right universe, sent one byte shorter than its header. All its
    // levels are 0, so accepting it would pull both values down to 0 and show in the checks.
    uint8_t truncated[artnet::MaxDatagram];
    uint8_t channels[512] = {};
    artnet::writeDmx(1, ProfileUniverse, channels, 512, truncated);
    sendTo(artNetLink.port(), truncated, artnet::DmxHeaderSize - 1);
    tickAFewTimes();
    EXPECT_EQ(recorded(0), 100.0);
    EXPECT_EQ(recorded(1), scaled(51));

    // A valid datagram must still get through after the refused ones. This also shows that the
    // values stood still because those were ignored, not because reception had stopped.
    sendArtDmx(ProfileUniverse, 102, 51);
    ASSERT_TRUE(tickUntil([] { return recorded(0) == scaled(102); }));
}

TEST_F(DmxOverLoopback, SacnReachesTheValuesOnTheProfilesUniverseOnly)
{
    startOn(LiveControlEngine::Sacn);
    sendSacn(ProfileUniverse, 255, 51);
    ASSERT_TRUE(tickUntil([] { return recorded(0) == 100.0 && recorded(1) == scaled(51); }));

    // Another universe, and the profile's universe marked as preview data, change nothing.
    sendSacn(ProfileUniverse + 1, 0, 0);
    // The universe matches, so only the preview bit can keep these zeros out of the values.
    sendSacn(ProfileUniverse, 0, 0, true);
    tickAFewTimes();
    EXPECT_EQ(recorded(0), 100.0);
    EXPECT_EQ(recorded(1), scaled(51));

    // Level 102 must arrive as 40, which shows that the transport still receives after the ignored
    // packets.
    sendSacn(ProfileUniverse, 102, 51);
    ASSERT_TRUE(tickUntil([] { return recorded(0) == scaled(102); }));
}

} // namespace
