// The coprocessor link: headers and sequence ids, the validation and dispatch of received packets,
// reply matching with several waiting threads, unsolicited status and DMX packets, a write that
// stalls beside another request, and unplugging and replugging the simulated coprocessor.

#include "CoprocessorLinkFixture.h"

#include <gtest/gtest.h>

#include <future>
#include <set>
#include <string>

using namespace coprocessor_link_test;
using Hardware::CoprocessorLink;

namespace {

TEST(CoprocessorHeaderTest, WritesTheFourFieldsAndTakesTheNextId)
{
    uint8_t buffer[512] = {};
    ASSERT_EQ(Hardware::makeCoprocessorHeader(buffer, sizeof(buffer), 31, 3), 12);
    // The id counter runs on from header to header, so the test takes the first id as found and
    // checks later ones against it instead of expecting a fixed number.
    const uint8_t id = buffer[8];
    const Bytes expected{0x72, 0x7C, 0x9A, 0x1F, // magic
                         12,   0, // total length: header and 3 payload bytes
                         31,   0, // command
                         id};
    EXPECT_EQ(Bytes(buffer, buffer + 9), expected);

    // Ids run on through 254 and start again at 0; 255 marks unsolicited packets only.
    std::vector<uint8_t> ids;
    // 510 headers are two full rounds of the 255 ids, so each id from 0 to 254 must come up twice,
    // whatever the first one was.
    for (int i = 0; i < 2 * 255; ++i) {
        ASSERT_EQ(Hardware::makeCoprocessorHeader(buffer, sizeof(buffer), 12, 0), 9);
        ids.push_back(buffer[8]);
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_NE(ids[i], 255);
        // With a first id of 250, i = 0 to 3 expects 251 to 254, and i = 4 expects (250 + 1 + 4) %
        // 255 = 0.
        EXPECT_EQ(ids[i], (id + 1 + i) % 255) << "header " << i;
    }
}

TEST(CoprocessorHeaderTest, RefusesAPacketBeyondTheBufferOr65535Bytes)
{
    uint8_t buffer[16] = {};
    uint8_t probe[16] = {};
    ASSERT_EQ(Hardware::makeCoprocessorHeader(probe, sizeof(probe), 1, 0), 9);
    // The id taken by this accepted header is the reference for the check at the end, after three
    // refusals.
    const uint8_t before = probe[8];
    struct Case
    {
        int capacity;
        int payload;
    };
    // Each case is one byte too many: 9 header bytes in a capacity of 8, 9 + 8 = 17 in 16, and 9 +
    // 65527 = 65536, which the 16-bit length field cannot hold however large the capacity.
    for (const Case &c : {Case{8, 0}, Case{16, 8}, Case{0x7FFFFFFF, 0xFFFF - 8}}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(Hardware::makeCoprocessorHeader(buffer, c.capacity, 1, c.payload), 0) << c.payload;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "failed to construct header\n");
    }
    // 9 + 7 = 16 fills the buffer exactly, so the capacity limit is inclusive.
    ASSERT_EQ(Hardware::makeCoprocessorHeader(buffer, sizeof(buffer), 1, 7), 16);
    EXPECT_EQ(buffer[8], (before + 1) % 255) << "a refused header takes no id";
}

// Packets go straight into process_packet on the test's own thread, so the handler has run, or
// been passed over, by the time the call returns.
TEST(CoprocessorPacketTest, ValidatesLengthHeaderAndHandler)
{
    CoprocessorLink link;
    int handled = 0;
    link.setPacketHandler(1, [&](const CoprocessorLink::PacketPtr &, uint16_t command) {
        EXPECT_EQ(command, 1);
        ++handled;
    });
    Bytes badMagic = packetBytes(1, 4);
    badMagic[0] = 0x73;
    // The packet is 10 bytes long while its length field says 11. The two must be equal.
    Bytes longHeader = packetBytes(1, 4, {0});
    longHeader[4] = 11;
    struct Case
    {
        const char *name;
        Bytes bytes;
        bool handled;
        std::string output;
    };
    const Case cases[] = {
        {"a reply", packetBytes(1, 4, {1, 2}), true, ""},
        {"8 bytes", Bytes(8, 0), false, "process_packet: data invalid\n"},
        {"513 bytes",
         [] {
             // 504 payload bytes and the 9 of the header make 513. The length field is set to
             // 0x0201 = 513 as well, low byte first, so nothing but the packet's size can get it
             // refused.
             Bytes b = packetBytes(1, 4, Bytes(504, 0));
             b[4] = 0x01, b[5] = 0x02;
             return b;
         }(),
         false, "process_packet: data invalid\n"},
        {"header length differs", longHeader, false, "Failed to parse header\n"},
        {"bad magic", badMagic, false, "Failed to parse header\n"},
        {"command 36", packetBytes(36, 4), false, "Failed to parse header\n"},
        {"no handler", packetBytes(3, 4), false, "Received unhandled trevok comms packet. cmd 0003\n"},
    };
    for (const Case &c : cases) {
        // The count starts over for each case, so a handler call left from the case before cannot
        // hide a missing one.
        handled = 0;
        testing::internal::CaptureStdout();
        EXPECT_EQ(link.process_packet(receivedPacket(c.bytes)), c.handled) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << c.name;
        EXPECT_EQ(handled, c.handled ? 1 : 0) << c.name;
    }
    EXPECT_FALSE(link.process_packet(nullptr));
    // Commands beyond 35 take no handler.
    link.setPacketHandler(36, [&](const CoprocessorLink::PacketPtr &, uint16_t) { ++handled; });
    // The bare packet for command 36 must still be refused after the attempt to register a
    // handler, and the handler must not run.
    handled = 0;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(link.process_packet(receivedPacket(packetBytes(36, 4))));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(handled, 0);
}

// These packets pass validation, so process_packet returns true for each of them. Dropping them is
// the work of the handler behind it, which is why the messages are looked for on stderr and not on
// stdout.
TEST_F(ScriptedLinkTest, RepliesAndUnsolicitedPacketsOnTheWrongIdAreDropped)
{
    int statusCalls = 0;
    link.setStatusCallback([&](const uint8_t *, int) { ++statusCalls; });
    struct Case
    {
        Bytes bytes;
        std::string message;
    };
    // The two DMX pieces are well formed: frame length 1, count 1, frame id 0 and a start code.
    // Sent with id 255 such a piece would give a frame of no slots, so the id alone decides here.
    const Case cases[] = {
        {packetBytes(1, 255), "Got pkt with seqId: NOT_A_REPLY, dropping\n"},
        {packetBytes(13, 200, {3}), ""}, // no request waits for it
        {packetBytes(20, 7, {1, 2}), "Received a normal packet in the interrupt USB callback\n"},
        {packetBytes(29, 7, {1, 0, 1, 0, 0, 0}), "Received a normal packet in the interrupt USB callback\n"},
        {packetBytes(30, 0, {1, 0, 1, 0, 0, 0}), "Received a normal packet in the interrupt USB callback\n"},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_TRUE(link.process_packet(receivedPacket(c.bytes)));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
    EXPECT_EQ(statusCalls, 0);
    bool frame = false;
    // The callback runs only when a frame is waiting, so a flag that stays false shows that
    // neither DMX piece was stored.
    link.takeDmxInputFrame([&](const uint8_t *, int) { frame = true; });
    EXPECT_FALSE(frame);
}

TEST_F(ScriptedLinkTest, TwoWaitersEachGetTheirOwnReply)
{
    // The coprocessor answers the board revision at once and the version only when told.
    std::promise<uint8_t> versionId;
    // The responder sees each packet as it is written and returns the replies to deliver. An empty
    // list leaves the request waiting.
    transport.setResponder([&](const Bytes &written) -> std::vector<Bytes> {
        if (commandOf(written) == 31) {
            versionId.set_value(written[8]);
            return {};
        }
        return {packetBytes(13, written[8], {5})};
    });
    auto version = std::async(std::launch::async, [&] {
        Hardware::version_reply reply;
        return link.requestVersion(reply, 10000) ? reply.major : -1;
    });
    // Blocks until the version request has been written, which makes sure that it is already
    // waiting when the second request goes out.
    const uint8_t waitingId = versionId.get_future().get();
    // A reply to the other request wakes the version waiter too, which goes on waiting.
    uint8_t revision = 0;
    EXPECT_TRUE(link.requestBoardRevision(revision, 1000));
    EXPECT_EQ(revision, 5);
    // A wait of zero only asks for the state: timeout means the version request has not returned,
    // so it did not take the board revision's reply for its own.
    EXPECT_EQ(version.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    // The id matches the waiting request this time. The third payload byte is the major version,
    // 4.
    transport.send(packetBytes(1, waitingId, {3, 0, 4, 1, 2, 0, 3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(version.get(), 4);
}

TEST_F(ScriptedLinkTest, ALateReplyIsDropped)
{
    testing::internal::CaptureStderr();
    uint8_t revision = 0;
    // No responder is set, so nothing answers within the 20 ms and the request gives up.
    EXPECT_FALSE(link.requestBoardRevision(revision, 20));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "timed out\nFailed to receive board rev reply\n");
    const uint8_t id = transport.written().back()[8];
    // The reply carries the right id but comes after the request has returned. It counts as
    // handled, yet must not reach the caller's variable, which could be gone by then.
    EXPECT_TRUE(link.process_packet(receivedPacket(packetBytes(13, id, {9}))));
    EXPECT_EQ(revision, 0);
}

TEST_F(ScriptedLinkTest, AFailedWriteIsReportedAndLeavesNoWaiter)
{
    transport.setWriteResult(-110);
    testing::internal::CaptureStderr();
    uint8_t switches = 0;
    // The request must end at the failed write and not sit out its 1000 ms. The expected log shows
    // it by having no "timed out" line.
    EXPECT_FALSE(link.requestDipSwitches(switches, 1000));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "send request failed with -110\nFailed to receive dip switch reply\n");
}

// Builds a DMX piece: frame length so far, byte count, frame id, then the data.
Bytes dmxPiece(uint16_t command, int frameLength, int count, uint8_t id, const Bytes &data)
{
    // Both 16-bit fields go low byte first: a frame length of 513 becomes 0x01, 0x02. Packet id
    // 255 marks the piece as unsolicited, without which it would be dropped.
    Bytes payload{uint8_t(frameLength), uint8_t(frameLength >> 8), uint8_t(count), uint8_t(count >> 8), id};
    payload.insert(payload.end(), data.begin(), data.end());
    return packetBytes(command, 255, payload);
}

// Values wrap at 256, so ramp(15, 498) starts with 242 and carries on where ramp(498, 0) ended
// with 241.
Bytes ramp(size_t count, int from)
{
    Bytes data(count);
    for (size_t i = 0; i < count; ++i)
        data[i] = uint8_t(from + i);
    return data;
}

TEST_F(ScriptedLinkTest, AssemblesDmxFramesAndIgnoresBadPieces)
{
    // 498 data bytes are the most one piece holds: with 5 bytes of piece header and 9 of packet
    // header they fill the 512-byte packet. A full frame is the start code and 512 slots, 513
    // bytes, which leaves 15 for the continuation.
    const Bytes first = ramp(498, 0);
    const Bytes rest = ramp(15, 498);
    Bytes whole = first;
    whole.insert(whole.end(), rest.begin(), rest.end());
    struct Case
    {
        const char *name;
        std::vector<Bytes> pieces;
        int slotCount; // -1: no frame
        Bytes expected; // the slots, after the start code
    };
    // All cases run on one link, in order, each starting after the previous frame was taken. A
    // refused continuation leaves the first piece as it was, so those cases still give 497 slots.
    // The one that ends at 514 would start at byte 499 and leave a gap after the 498 bytes
    // received.
    const Case cases[] = {
        {"498 + 15",
         {dmxPiece(29, 498, 498, 7, first), dmxPiece(30, 513, 15, 7, rest)},
         512,
         Bytes(whole.begin() + 1, whole.end())},
        {"one piece", {dmxPiece(29, 4, 4, 8, {0, 10, 20, 30})}, 3, {10, 20, 30}},
        {"start code only", {dmxPiece(29, 1, 1, 9, {0})}, 0, {}},
        // The first piece alone is a frame of 497 slots until its continuation comes.
        {"first piece of two", {dmxPiece(29, 498, 498, 7, first)}, 497, Bytes(first.begin() + 1, first.end())},
        {"continuation of another frame",
         {dmxPiece(29, 498, 498, 7, first), dmxPiece(30, 513, 15, 6, rest)},
         497,
         Bytes(first.begin() + 1, first.end())},
        {"continuation alone", {dmxPiece(30, 513, 15, 255, rest)}, -1, {}},
        {"count beyond the packet", {dmxPiece(29, 498, 498, 7, ramp(10, 0))}, -1, {}},
        {"count 0", {dmxPiece(29, 0, 0, 7, {})}, -1, {}},
        {"count above the frame length", {dmxPiece(29, 2, 3, 7, {0, 1, 2})}, -1, {}},
        {"ends beyond 513 bytes",
         {dmxPiece(29, 498, 498, 7, first), dmxPiece(30, 514, 15, 7, rest)},
         497,
         Bytes(first.begin() + 1, first.end())},
        {"second continuation",
         {dmxPiece(29, 498, 498, 7, first), dmxPiece(30, 513, 15, 7, rest), dmxPiece(30, 513, 15, 7, rest)},
         512,
         Bytes(whole.begin() + 1, whole.end())},
        {"piece header cut short", {packetBytes(29, 255, {4, 0, 4})}, -1, {}},
    };
    for (const Case &c : cases) {
        // Bad pieces return true as well, since the result tells that a handler took the packet
        // and not that its content was used.
        for (const Bytes &piece : c.pieces)
            EXPECT_TRUE(link.process_packet(receivedPacket(piece))) << c.name;
        // -1 tells a missing frame from one with a start code and no slots, for which the callback
        // runs with a count of 0.
        int slotCount = -1;
        Bytes received;
        link.takeDmxInputFrame([&](const uint8_t *data, int count) {
            slotCount = count;
            received.assign(data, data + count);
        });
        EXPECT_EQ(slotCount, c.slotCount) << c.name;
        EXPECT_EQ(received, c.expected) << c.name;
        // A frame is handed out once.
        slotCount = -1;
        link.takeDmxInputFrame([&](const uint8_t *, int count) { slotCount = count; });
        EXPECT_EQ(slotCount, -1) << c.name;
    }
}

TEST_F(SimulatedLinkTest, PassesStatusAndDmxFromTheCoprocessorOn)
{
    // The payload is copied inside the callback and handed over through the promise, so the test
    // does not depend on the pointer staying valid afterwards.
    std::promise<Bytes> status;
    link.setStatusCallback(
        [&](const uint8_t *payload, int length) { status.set_value(Bytes(payload, payload + length)); });
    coprocessor.sendStatus({0x12, 0x34});
    EXPECT_EQ(status.get_future().get(), (Bytes{0x12, 0x34}));

    Bytes frame = ramp(513, 3);
    frame[0] = 0;
    coprocessor.sendDmxFrame(frame);
    Bytes received;
    // The frame comes in its own time, so the test keeps taking what is ready and stops once a
    // frame has all 512 slots.
    ASSERT_TRUE(eventually([&] {
        link.takeDmxInputFrame([&](const uint8_t *data, int count) { received.assign(data, data + count); });
        return received.size() == 512;
    }));
    EXPECT_EQ(received, Bytes(frame.begin() + 1, frame.end()));
}

TEST_F(SimulatedLinkTest, AStalledWriteHoldsNoReplyBack)
{
    // The version request is taken but not answered; its reply comes while another write stalls.
    faults.inject("coprocessor.silent.31", 1);
    auto version = std::async(std::launch::async, [&] {
        Hardware::version_reply reply;
        return link.requestVersion(reply, 15000) ? int(reply.major) : -1;
    });
    ASSERT_TRUE(eventually([&] { return faults.calls("coprocessor.silent.31") == 1; }));
    // The version request is the latest packet at this point. The id has to be read before the
    // second request is written, or back() would give the wrong one.
    const uint8_t versionId = coprocessor.writtenPackets().back()[8];

    constexpr int stallMs = 4000;
    faults.inject("usb.write.stall", stallMs);
    auto stalled = std::async(std::launch::async, [&] {
        uint8_t revision = 0;
        // The timeout of 9000 ms outlasts the 4000 ms stall, so the request can still succeed once
        // its write gets through.
        return link.requestBoardRevision(revision, stallMs + 5000) ? int(revision) : -1;
    });
    ASSERT_TRUE(eventually([&] { return faults.calls("usb.write.stall") >= 1; }));
    coprocessor.sendRaw(packetBytes(1, versionId, {3, 0, 6, 1, 2, 0, 3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(version.get(), 6);
    // This check carries the test: had the reply been held until the stall ended, version.get()
    // would still give 6, only later.
    EXPECT_EQ(stalled.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout)
        << "the version reply came while the write still stalled";
    EXPECT_EQ(stalled.get(), 3);
}

TEST_F(SimulatedLinkTest, FindsTheCoprocessorAgainAfterAnUnplug)
{
    testing::internal::CaptureStderr();
    // Unplugging while a read is pending makes the loss show up as the read error that the log
    // check below expects.
    ASSERT_TRUE(eventually([&] { return coprocessor.pendingReads() == 1; }));
    const int scansBefore = faults.calls("usb.scan");
    coprocessor.unplug();
    ASSERT_TRUE(eventually([&] { return !link.isConnected(); }));
    // Rescans every second until it is back. A scan is counted as it begins: the third has begun
    // only once the second found nothing, so the plug below cannot reach the second.
    ASSERT_TRUE(eventually([&] { return faults.calls("usb.scan") >= scansBefore + 3; }));
    uint8_t revision = 0;
    EXPECT_FALSE(link.requestBoardRevision(revision, 1000));
    coprocessor.plug();
    ASSERT_TRUE(eventually([&] { return link.isConnected(); }));
    EXPECT_TRUE(link.requestBoardRevision(revision, 1000));
    EXPECT_EQ(revision, 3);
    // Stopping the thread first keeps it from writing to the log while the capture is being
    // collected.
    link.stopCommsThread();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("read error -1, disconnecting\nScanning for trevoks\nNo Trevoks found\n"
                       "Scanning for trevoks\nNo Trevoks found\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.rfind("Scanning for trevoks\n"), std::string::npos);
    EXPECT_EQ(log.find("failed to open Trevok"), std::string::npos);
}

TEST_F(SimulatedLinkTest, RestartingStartsAFreshThread)
{
    // Starting is called without a stop before it, and the link must come back connected and able
    // to serve a request.
    link.startCommsThread();
    ASSERT_TRUE(eventually([&] { return link.isConnected(); }));
    uint8_t revision = 0;
    EXPECT_TRUE(link.requestBoardRevision(revision, 1000));
    link.stopCommsThread();
    EXPECT_FALSE(link.isConnected());
    EXPECT_FALSE(coprocessor.isOpen());
    link.stopCommsThread(); // nothing left to stop
}

TEST_F(SimulatedLinkTest, AFailedOpenIsRetried)
{
    // The thread is stopped so that the fault is in place before the first scan, and so that
    // nothing from the earlier connection gets into the captured log.
    link.stopCommsThread();
    faults.inject("usb.open", 1, 1);
    testing::internal::CaptureStderr();
    link.startCommsThread();
    ASSERT_TRUE(eventually([&] { return link.isConnected(); }));
    const std::string log = testing::internal::GetCapturedStderr();
    // One failed open leads to a new scan, and the second open succeeds without a message.
    EXPECT_EQ(log, "Scanning for trevoks\nfailed to open Trevok\nScanning for trevoks\n");
}

} // namespace
