// The coprocessor's requests: their payloads byte for byte, the parsed replies from the simulated
// coprocessor, replies that are short or errors, the I2C results, refused requests, and the FPGA
// configuration download with its window of chunks, resends and final statuses.

#include "CoprocessorLinkFixture.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

using namespace coprocessor_link_test;
using Hardware::CoprocessorLink;

namespace {

// The results of the calls are ignored because this test is about the bytes written, not the
// replies. Commands differ from case to case, so a call that sent nothing would leave the previous
// packet at the back and fail the command check.
TEST_F(SimulatedLinkTest, SendsEachRequestsPayload)
{
    uint8_t byte = 0;
    Hardware::version_reply version;
    Hardware::CoprocessorTemperatures temperatures{};
    Hardware::CoprocessorResetReason reason;
    uint8_t eeprom[4] = {0xA1, 0xA2, 0xA3, 0xA4};
    uint8_t eepromRead[4] = {};
    uint8_t swd[4] = {1, 2, 3, 4};
    struct Case
    {
        const char *name;
        std::function<void()> call;
        uint16_t command;
        Bytes payload;
    };
    // 16-bit values travel low byte first: address 0x2002 becomes 0x02, 0x20, and the watchdog's
    // 5000 ms, 0x1388, becomes 0x88, 0x13. Timeouts for the reply, the last argument of each call,
    // are not sent.
    const Case cases[] = {
        {"version", [&] { link.requestVersion(version, 1000); }, 31, {}},
        {"temperatures", [&] { link.requestTemperatures(temperatures, 1000); }, 10, {}},
        {"board revision", [&] { link.requestBoardRevision(byte, 1000); }, 12, {}},
        {"reset reason", [&] { link.requestResetReason(reason, 1000); }, 14, {}},
        {"DIP switches", [&] { link.requestDipSwitches(byte, 1000); }, 16, {}},
        {"LEDs", [&] { link.setLeds(0x05, 0x30, 1, 1000); }, 18, {0x05, 0x30, 1}},
        {"EEPROM write",
         [&] { link.writeEeprom(0x2002, eeprom, 4, 0x0102, 1000); },
         21,
         {0x02, 0x20, // address
          4, // length
          0x02, 0x01, // option word
          0xA1, 0xA2, 0xA3, 0xA4}},
        {"EEPROM read", [&] { link.readEeprom(0x0104, eepromRead, 4, 1000); }, 23, {0x04, 0x01, 4}},
        {"watchdog", [&] { link.tickleWatchdog(5000, 1000); }, 25, {0x88, 0x13}},
        {"board reset", [&] { link.resetBoard(1000); }, 27, {}},
        {"I2C",
         [&] { link.i2cTransfer(1, 0x26, 1, eeprom, 2, nullptr, 1000); },
         6,
         {1, 0x26, // bus, address
          1, 2, // write and read length
          0xA1}},
        {"SWD bits", [&] { link.swdSpi(33, swd, 1000); }, 32, {33, 1, 2, 3, 4}},
        {"SWD turnaround", [&] { link.swdTurnaround(7, 8, 1000); }, 34, {7, 8}},
        {"SWD chip reset", [&] { link.swdResetChip(9, 1000); }, 35, {9}},
    };
    for (const Case &c : cases) {
        c.call();
        const Bytes written = coprocessor.writtenPackets().back();
        EXPECT_EQ(commandOf(written), c.command) << c.name;
        // The packet is the 9 header bytes and the payload with no padding, so the LED request is
        // 9 + 3 = 12 bytes long.
        EXPECT_EQ(written.size(), 9 + c.payload.size()) << c.name;
        EXPECT_EQ(payloadOf(written), c.payload) << c.name;
    }
}

TEST_F(SimulatedLinkTest, ParsesTheReplies)
{
    Hardware::version_reply version;
    ASSERT_TRUE(link.requestVersion(version, 1000));
    EXPECT_EQ(version.commsVersion, 3);
    EXPECT_EQ(version.major, 2);
    EXPECT_EQ(version.minor, 7);
    EXPECT_EQ(version.build, 12);
    EXPECT_EQ(version.boardRevision, 3);

    Hardware::CoprocessorTemperatures temperatures{};
    ASSERT_TRUE(link.requestTemperatures(temperatures, 1000));
    // The temperatures are handed on as the 15 raw bytes of the reply, without conversion.
    EXPECT_EQ(Bytes(temperatures.begin(), temperatures.end()),
              (Bytes{0x80, 0x02, 0x60, 0x02, 0xD0, 0x02, 0x60, 0x04, 0, 0xB8, 0x0B, 0x1C, 0x0C, 0x54, 0x0B}));

    uint8_t revision = 0;
    ASSERT_TRUE(link.requestBoardRevision(revision, 1000));
    EXPECT_EQ(revision, 3);

    EXPECT_TRUE(link.setLeds(0x0F, 0x00, 1, 1000));
    // The first argument sets LEDs and the second clears them, leaving the others alone: 0x0F
    // without 0x05 is 0x0A.
    EXPECT_TRUE(link.setLeds(0x00, 0x05, 1, 1000));
    EXPECT_EQ(coprocessor.ledState(1), 0x0A);

    EXPECT_TRUE(link.tickleWatchdog(4000, 1000));
    EXPECT_EQ(coprocessor.watchdogTimeoutMs(), 4000);

    // The user area round trip; 128 bytes is the most one write takes.
    Bytes user = Bytes(128, 0);
    // Multiples of 3 modulo 256 do not repeat within 128 bytes, so data that is shifted or has
    // blocks swapped cannot compare equal.
    for (size_t i = 0; i < user.size(); ++i)
        user[i] = uint8_t(i * 3);
    EXPECT_TRUE(link.writeUserEeprom(user.data(), int(user.size())));
    Bytes back(128, 0);
    EXPECT_TRUE(link.readUserEeprom(back.data(), int(back.size())));
    EXPECT_EQ(back, user);
    // Looks into the simulated EEPROM itself: the user area starts at 8192. A write and a read
    // with the same wrong offset would pass the round trip but not this.
    EXPECT_EQ(coprocessor.eeprom(8192, 128), user);

    // A read the coprocessor fails (beyond its EEPROM) is a failure, never data.
    testing::internal::CaptureStderr();
    // The filler shows whether the failed read touched the caller's buffer, which has to keep its
    // old content.
    Bytes beyond(8, 0x55);
    EXPECT_FALSE(link.readEeprom(16380, beyond.data(), int(beyond.size()), 1000));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(beyond, Bytes(8, 0x55));
}

TEST_F(SimulatedLinkTest, I2cResults)
{
    // Select the input register of the ID expander, then read it.
    const uint8_t select = 0;
    // The result is the number of bytes read, so a write that succeeds gives 0 and the one-byte
    // read below gives 1.
    EXPECT_EQ(link.i2cWrite(1, 0x26, 1, &select, 1000), 0);
    uint8_t id = 0;
    EXPECT_EQ(link.i2cTransfer(1, 0x26, 0, nullptr, 1, &id, 1000), 1);
    EXPECT_EQ(id, 0x08);
    // No device at 0x27: the coprocessor reports status 1.
    EXPECT_EQ(link.i2cWrite(1, 0x27, 1, &select, 1000), -1);
}

TEST_F(ScriptedLinkTest, I2cStatusAndCountFromTheReply)
{
    transport.setResponder([](const Bytes &written) -> std::vector<Bytes> {
        // Byte 10 is the device address, the second payload byte after the 9-byte header and the
        // bus. Address 0x30 gets status 3 and any other gets status 0 with two data bytes.
        if (written[10] == 0x30)
            return {packetBytes(7, written[8], {3})};
        return {packetBytes(7, written[8], {0, 0xAA, 0xBB})};
    });
    const uint8_t twoBytes[] = {0x10, 0x20};
    EXPECT_EQ(link.i2cWrite(1, 0x30, 2, twoBytes, 1000), -3);
    // The reply carries two bytes where one was asked: one is copied, the count says two.
    uint8_t read[2] = {0, 0x77};
    testing::internal::CaptureStderr();
    // The result is the count that was received and not the count copied, so it can be larger than
    // the read length. A caller must not use it as the number of valid bytes in its buffer.
    EXPECT_EQ(link.i2cTransfer(1, 0x31, 2, twoBytes, 1, read, 1000), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "  I2C tfer received 2 bytes, expecting 1\n");
    EXPECT_EQ(read[0], 0xAA);
    EXPECT_EQ(read[1], 0x77);
}

TEST(CoprocessorRequestsOfflineTest, FailWithoutSending)
{
    ScriptedTransport transport;
    // The link has a transport, but its thread is not started, so there is no connection. Requests
    // must fail at once and leave the transport untouched.
    CoprocessorLink link(&transport);
    const uint8_t data[2] = {1, 2};
    uint8_t byte = 0;
    EXPECT_EQ(link.i2cWrite(1, 0x26, 2, data, 1000), -1);
    EXPECT_FALSE(link.requestBoardRevision(byte, 1000));
    EXPECT_FALSE(link.setLeds(1, 0, 1, 1000));
    EXPECT_TRUE(transport.written().empty());
}

TEST_F(SimulatedLinkTest, RefusesOversizedWritesWithoutSending)
{
    // Counting the packets before and after proves that the refusals happen on this side and not
    // in a reply from the coprocessor.
    const size_t before = coprocessor.writtenPackets().size();
    // One byte above the 128 that a single EEPROM write takes.
    const Bytes data(129, 0);
    EXPECT_FALSE(link.writeUserEeprom(data.data(), 129));
    EXPECT_FALSE(link.writeUserEeprom(nullptr, 4));
    EXPECT_FALSE(link.writeEeprom(0, data.data(), 129, 0, 1000));
    // 600 bytes cannot fit a 512-byte packet, whatever the device would accept.
    const Bytes big(600, 0);
    EXPECT_EQ(link.i2cWrite(1, 0x26, 600, big.data(), 1000), -1);
    EXPECT_EQ(coprocessor.writtenPackets().size(), before);
}

// Replies that answer a request but cannot serve it: too short for what the request reads, or
// the error reply.
TEST_F(ScriptedLinkTest, ShortAndErrorRepliesFail)
{
    struct Reply
    {
        uint16_t command;
        Bytes payload;
    };
    // The responder holds this by reference, so changing it between calls decides how the next
    // request is answered. The id is copied from the request, which makes every reply match its
    // waiter, and only command and payload can make the request fail.
    Reply next;
    transport.setResponder([&](const Bytes &written) -> std::vector<Bytes> {
        return {packetBytes(next.command, written[8], next.payload)};
    });
    Hardware::version_reply version;
    Hardware::CoprocessorTemperatures temperatures{};
    Hardware::CoprocessorResetReason reason;
    uint8_t byte = 0;
    uint8_t buffer[8] = {};
    struct Case
    {
        const char *name;
        Reply reply;
        std::function<bool()> call;
    };
    // The short replies miss the needed length by little: version needs 12 bytes, temperatures 15,
    // and an EEPROM read of 8 needs 9, a status and the data. Command 2 is the error reply, and it
    // must fail a request even when its payload has a length that would otherwise do.
    const Case cases[] = {
        {"version of 11 bytes", {1, Bytes(11, 0)}, [&] { return link.requestVersion(version, 1000); }},
        {"version as an error", {2, Bytes(12, 0)}, [&] { return link.requestVersion(version, 1000); }},
        {"temperatures of 14 bytes", {11, Bytes(14, 0)}, [&] { return link.requestTemperatures(temperatures, 1000); }},
        {"temperatures as an error", {2, Bytes(15, 0)}, [&] { return link.requestTemperatures(temperatures, 1000); }},
        {"board revision empty", {13, {}}, [&] { return link.requestBoardRevision(byte, 1000); }},
        {"reset reason of 2 bytes", {15, {1, 2}}, [&] { return link.requestResetReason(reason, 1000); }},
        {"DIP switches as an error", {2, {1}}, [&] { return link.requestDipSwitches(byte, 1000); }},
        {"LEDs as an error", {2, {}}, [&] { return link.setLeds(1, 0, 1, 1000); }},
        {"EEPROM read of 1 + 7 bytes", {1, Bytes(8, 0)}, [&] { return link.readEeprom(0, buffer, 8, 1000); }},
        {"EEPROM read status 1",
         {1, Bytes(9, 0)},
         [&] {
             // The reply has its full 9 bytes, and the status is changed to 1 just before the
             // request, so the status alone causes the failure.
             next.payload[0] = 1;
             return link.readEeprom(0, buffer, 8, 1000);
         }},
        {"EEPROM read as an error", {2, Bytes(9, 0)}, [&] { return link.readEeprom(0, buffer, 8, 1000); }},
        {"EEPROM write empty", {22, {}}, [&] { return link.writeEeprom(0, buffer, 8, 0, 1000); }},
        {"EEPROM write refused", {22, {1}}, [&] { return link.writeEeprom(0, buffer, 8, 0, 1000); }},
        {"watchdog as an error", {2, {}}, [&] { return link.tickleWatchdog(1000, 1000); }},
        {"board reset as an error", {2, {}}, [&] { return link.resetBoard(1000); }},
        {"I2C without its status", {7, {}}, [&] { return link.i2cWrite(1, 0x26, 1, buffer, 1000) >= 0; }},
        {"I2C as an error", {2, {0, 1}}, [&] { return link.i2cWrite(1, 0x26, 1, buffer, 1000) >= 0; }},
        {"SWD bits as an error", {2, {0, 1, 2, 3, 4}}, [&] { return link.swdSpi(32, buffer, 1000); }},
        {"SWD bits of another code", {1, {0, 1, 2, 3, 4}}, [&] { return link.swdSpi(32, buffer, 1000); }},
        {"SWD bits too short", {33, {0, 1, 2}}, [&] { return link.swdSpi(32, buffer, 1000); }},
        {"SWD turnaround refused", {1, {1}}, [&] { return link.swdTurnaround(1, 2, 1000); }},
        {"SWD reset as an error", {2, {0}}, [&] { return link.swdResetChip(1, 1000); }},
    };
    for (const Case &c : cases) {
        next = c.reply;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(c.call()) << c.name;
        // A reported status is the request's answer; only what cannot serve is logged.
        const bool statusReply = std::string(c.name).find("refused") != std::string::npos;
        // Reads as: the log is empty exactly when statusReply is true.
        EXPECT_NE(testing::internal::GetCapturedStderr().empty(), !statusReply) << c.name;
    }
    // The SWD requests' own answers.
    next = {33, {0, 0x11, 0x22, 0x33, 0x44, 0x55}};
    uint8_t bits[5] = {1, 2, 3, 4, 5};
    EXPECT_TRUE(link.swdSpi(33, bits, 1000));
    EXPECT_EQ(Bytes(bits, bits + 5), (Bytes{0x11, 0x22, 0x33, 0x44, 0x55}));
    next = {2, {}};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(link.swdSpi(8, bits, 1000));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Received SWD SPI error reply\n");
    // Turnaround and chip reset are both answered with command 1 and a status, where 0 is success.
    next = {1, {0}};
    EXPECT_TRUE(link.swdTurnaround(1, 2, 1000));
    EXPECT_TRUE(link.swdResetChip(1, 1000));
    // The detail is the third byte, which is why the two-byte reply in the table above is refused.
    next = {15, {7, 0, 2}};
    EXPECT_TRUE(link.requestResetReason(reason, 1000));
    EXPECT_EQ(reason.reason, 7);
    EXPECT_EQ(reason.detail, 2);
}

TEST_F(SimulatedLinkTest, DownloadsImagesOfWholeAndPartChunks)
{
    struct Case
    {
        uint32_t size;
        uint16_t chunks;
        size_t lastChunkBytes;
    };
    // Chunks hold 500 bytes. 500 fills one, 501 needs a second for a single byte, and 5 * 500 + 17
    // = 2517 needs six, the last with 17 bytes.
    for (const Case &c : {Case{500, 1, 500}, Case{501, 2, 1}, Case{5 * 500 + 17, 6, 17}}) {
        Bytes image(c.size);
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = uint8_t(i * 7 + c.size);
        const size_t before = coprocessor.writtenPackets().size();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(link.sendFpgaConfiguration(image.data(), c.size, 5000)) << c.size;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Sending config_start\nFinished sending config, result 2\n");
        EXPECT_EQ(coprocessor.configuration(), image);
        const std::vector<Bytes> all = coprocessor.writtenPackets();
        // The list keeps the packets of earlier rounds, so those counted before the download are
        // cut off. The rest is one start packet followed by the chunks, with no resend in between.
        const std::vector<Bytes> written(all.begin() + long(before), all.end());
        ASSERT_EQ(written.size(), 1u + c.chunks) << c.size;
        // The start packet carries the size in four bytes and the chunk count in two, low byte
        // first. 2517 = 0x09D5 with 6 chunks gives D5 09 00 00 06 00.
        EXPECT_EQ(payloadOf(written[0]),
                  (Bytes{uint8_t(c.size), uint8_t(c.size >> 8), uint8_t(c.size >> 16), uint8_t(c.size >> 24),
                         uint8_t(c.chunks), 0}));
        EXPECT_EQ(payloadOf(written.back()).size(), 2 + c.lastChunkBytes) << c.size;
        // Chunk numbers start at 1, so the last one equals the chunk count. The number takes the
        // first two payload bytes, ahead of the data.
        EXPECT_EQ(payloadOf(written.back())[0], c.chunks);
    }
}

TEST_F(SimulatedLinkTest, RefusesAnImageAboveTheLargest)
{
    testing::internal::CaptureStderr();
    static const uint8_t byte = 0;
    // 32767000 bytes are 65534 chunks of 500, and this is one byte more. There is a single byte
    // behind the pointer, so the size must be refused before the image is read. The missing
    // "Sending config_start" shows that nothing was begun.
    EXPECT_FALSE(link.sendFpgaConfiguration(&byte, 32767001, 5000));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "config too big\n");
}

TEST_F(SimulatedLinkTest, ATimeoutOfZeroFailsEvenWhenTheCoprocessorIsDone)
{
    const Bytes image(500, 1);
    testing::internal::CaptureStderr();
    // The start packet still goes out, as the log shows, but with no time to wait the result is a
    // failure whatever the coprocessor answers.
    EXPECT_FALSE(link.sendFpgaConfiguration(image.data(), 500, 0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Sending config_start\ntimeout sending FPGA config\n");
}

// The download against a coprocessor whose progress packets the test sends itself.
class DownloadWindowTest : public ScriptedLinkTest
{
protected:
    static constexpr uint32_t kChunks = 20;

    // 20 * 500 - 100 = 9900 bytes: 19 whole chunks and a last one of 400.
    DownloadWindowTest() : image(kChunks * 500 - 100)
    {
        // Each byte holds the index of its chunk counted from 0, one less than the chunk's number,
        // so the data in a packet tells which part of the image it came from.
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = uint8_t(i / 500);
    }
    void start(uint32_t timeoutMs = 15000)
    {
        // The download blocks until its final status or timeout, so it runs on another thread
        // while the test plays the coprocessor.
        result = std::async(std::launch::async, [this, timeoutMs] {
            return link.sendFpgaConfiguration(image.data(), uint32_t(image.size()), timeoutMs);
        });
        // Progress outside a download is ignored, so a test may send it only after the start
        // packet has been written.
        ASSERT_TRUE(eventually([&] { return !transport.written().empty(); }));
        ASSERT_EQ(commandOf(transport.written()[0]), 3);
    }
    // The chunk numbers written since the last call.
    std::vector<int> chunksSent()
    {
        // Tests call this right after progress() without waiting. They rely on the chunks being
        // written before process_packet returns.
        const std::vector<Bytes> all = transport.written();
        std::vector<int> chunks;
        for (size_t i = seen; i < all.size(); ++i) {
            EXPECT_EQ(commandOf(all[i]), 4);
            chunks.push_back(all[i][9] | all[i][10] << 8);
        }
        seen = all.size();
        return chunks;
    }
    // Delivers a progress packet, command 5 with the unsolicited id 255: the chunk number low byte
    // first, then the status.
    void progress(int chunk, int status)
    {
        link.process_packet(
            receivedPacket(packetBytes(5, 255, {uint8_t(chunk), uint8_t(chunk >> 8), uint8_t(status)})));
    }
    static std::vector<int> range(int first, int last)
    {
        std::vector<int> numbers;
        for (int n = first; n <= last; ++n)
            numbers.push_back(n);
        return numbers;
    }

    Bytes image;
    std::future<bool> result;
    // Starts at 1 to skip the start packet, which is not a chunk.
    size_t seen = 1;
};

TEST_F(DownloadWindowTest, SendsTenChunksBeyondEachAcknowledgementAndRewindsOnResend)
{
    start();
    progress(0, 0);
    EXPECT_EQ(chunksSent(), range(1, 10));
    // Acknowledging chunk 4 moves the window's end to 14. Chunks up to 10 are already out, so 11
    // to 14 follow.
    progress(4, 0);
    EXPECT_EQ(chunksSent(), range(11, 14));
    // Status 11 asks for a resend after chunk 2: sending goes back to 3 and runs to 2 + 10 = 12,
    // although chunks up to 14 had been sent.
    progress(2, 11);
    EXPECT_EQ(chunksSent(), range(3, 12));
    // Status 1 moves the window on like 0. Its end would be 25 but is cut to 20, and sending
    // continues from 13, the next chunk after the rewind.
    progress(15, 1);
    EXPECT_EQ(chunksSent(), range(13, 20)) << "the window ends at the last chunk";
    const std::vector<Bytes> all = transport.written();
    EXPECT_EQ(payloadOf(all.back()).size(), 2u + 400) << "the last chunk holds the rest";
    // Chunk 20 must hold the bytes of index 19. The first two payload bytes are its number, so the
    // data starts at index 2.
    EXPECT_EQ(payloadOf(all.back())[2], 19);
    progress(20, 9);
    EXPECT_TRUE(result.get());
    // Progress outside a download is ignored.
    progress(0, 0);
    EXPECT_TRUE(chunksSent().empty());
}

TEST_F(DownloadWindowTest, FinalStatusesOtherThan2And9Fail)
{
    // A final status ends the download even when no chunk has been acknowledged or sent.
    for (int status : {2, 9, 3, 4, 12}) {
        transport.setResponder(nullptr);
        seen = transport.written().size() + 1;
        // start() cannot be used here: from the second round on, its check for a written packet
        // would already be met by the earlier rounds. This waits for the list to grow instead.
        const size_t before = transport.written().size();
        result = std::async(std::launch::async,
                            [this] { return link.sendFpgaConfiguration(image.data(), uint32_t(image.size()), 15000); });
        ASSERT_TRUE(eventually([&] { return transport.written().size() > before; }));
        // Capturing begins once the start packet is out, so "Sending config_start" is not part of
        // the expected text.
        testing::internal::CaptureStderr();
        progress(0, status);
        EXPECT_EQ(result.get(), status == 2 || status == 9) << status;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Finished sending config, result " + std::to_string(status) + "\n");
    }
}

TEST_F(DownloadWindowTest, AFailedChunkWriteEndsTheDownloadWith12)
{
    start();
    // Set after the start packet went through, so the first write to fail is that of chunk 1,
    // which the progress below sets off.
    transport.setWriteResult(-5);
    testing::internal::CaptureStderr();
    progress(0, 0);
    EXPECT_FALSE(result.get());
    // The link ends the download itself with result 12, without a status from the coprocessor, and
    // does not go on to chunk 2.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failed to send fpga_config_data chunk 1, with -5\nFinished sending config, result 12\n");
}

TEST_F(DownloadWindowTest, GivesUpWhenNoFinalStatusComes)
{
    testing::internal::CaptureStderr();
    start(1500);
    // The first window of chunks is let out, but no further progress follows, so the 1500 ms run
    // out. The log then has the timeout line in place of a "Finished" one.
    progress(0, 0);
    EXPECT_FALSE(result.get());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Sending config_start\ntimeout sending FPGA config\n");
}

} // namespace
