// The simulated coprocessor through the transport seam: scripted exchanges of request and reply
// packets compared byte for byte, the I2C bus with the I/O card's expanders, replies that never
// come or come malformed, unsolicited packets, the FPGA configuration download, and unplugging.

#include "hardware_simulation/Coprocessor.h"
#include "CoprocessorPackets.h"
#include "hardware_simulation/GpioExpander.h"
#include "hardware_simulation/UnitProfile.h"
#include "testing/Bytes.h"

#include <gtest/gtest.h>

#include <future>
#include <initializer_list>
#include <thread>

using namespace Simulation;
using testing_support::bytes;

namespace {

constexpr int kLongMs = 30000; // a bound far beyond the test: the answer is already queued

// Gives each test its own opened coprocessor and helpers that send and receive whole packets.
// Replies queue up in order, so a packet left unread is what the next exchange returns.
class CoprocessorTest : public ::testing::Test
{
protected:
    // Puts two expanders on I2C bus 1: the one at 0x26 with its straps at 0x08, and the one at
    // 0x24 with the defaults. The checks are EXPECT because a fatal ASSERT returns from its
    // function and cannot be used in a constructor.
    CoprocessorTest() : coprocessor(UnitProfile::forProductType(7)->coprocessor, faults)
    {
        coprocessor.attachI2c(1, 0x26, std::make_shared<GpioExpander>(0x08));
        coprocessor.attachI2c(1, 0x24, std::make_shared<GpioExpander>());
        coprocessor.openRegistry();
        EXPECT_EQ(coprocessor.scan(), 1);
        EXPECT_TRUE(coprocessor.open(1));
    }

    // Checks only that the transport took every byte. That holds for malformed packets too, so a
    // test must look at the reply to learn whether the request was understood.
    void write(const QByteArray &bytes)
    {
        EXPECT_EQ(coprocessor.bulkWrite(0x01, bytes.constData(), bytes.size(), 1000), bytes.size());
    }
    // The next packet from the coprocessor, or an empty array when none came in time.
    QByteArray read(int timeoutMs = kLongMs)
    {
        char buffer[512];
        const int count = coprocessor.bulkRead(0x82, buffer, sizeof(buffer), timeoutMs);
        // Timeouts and errors both become an empty array; tests that need the exact error code
        // call bulkRead themselves.
        return count > 0 ? QByteArray(buffer, count) : QByteArray();
    }
    QByteArray exchange(const QByteArray &request)
    {
        write(request);
        return read();
    }

    // Declared before the coprocessor, which is constructed with it: members are initialised in
    // the order of their declaration and destroyed in reverse.
    Faults faults;
    Coprocessor coprocessor;
};

// The watchdog is tickled many times a second for as long as the program runs: the record of
// what the host wrote keeps the latest packets only, in order.
TEST_F(CoprocessorTest, KeepsTheLatestWrittenPacketsOnly)
{
    // Goes 40 packets past the limit, so the oldest 40 must have been dropped.
    const int written = int(Coprocessor::KeptPackets) + 40;
    for (int n = 0; n < written; ++n) {
        // The sequence number is one byte and wraps after 255, hence the same cast on the request
        // and on the expected reply. Reading each reply also keeps the queue from filling up.
        EXPECT_BYTES(exchange(coprocessorPacket(25, uint8_t(n), bytes({0x10, 0x27}))), coprocessorPacket(1, uint8_t(n)))
            << n;
    }
    const std::vector<std::vector<uint8_t>> packets = coprocessor.writtenPackets();
    ASSERT_EQ(packets.size(), Coprocessor::KeptPackets);
    // This is 40, the number of the oldest packet still kept: entry 0 must carry sequence number
    // 40, entry 1 number 41, and so on.
    const int first = written - int(Coprocessor::KeptPackets);
    for (size_t i = 0; i < packets.size(); ++i) {
        const QByteArray expected = coprocessorPacket(25, uint8_t(first + int(i)), bytes({0x10, 0x27}));
        ASSERT_EQ(QByteArray(reinterpret_cast<const char *>(packets[i].data()), int(packets[i].size())), expected) << i;
    }
    // The tickle counter covers all packets written, not just those still in the record.
    EXPECT_EQ(coprocessor.watchdogTickles(), written);
}

TEST_F(CoprocessorTest, AnswersEachRequestWithItsSequenceId)
{
    struct Case
    {
        const char *name;
        QByteArray request;
        QByteArray reply;
    };
    // The cases run in this order on one coprocessor, and some depend on earlier ones: the EEPROM
    // read back returns what the write before it stored. In the EEPROM replies the first payload
    // byte is 0 on success, with the data after it, and 1 on failure, with nothing after it;
    // 0x3FFF fails because two bytes from there pass the end.
    const Case cases[] = {
        {"version", coprocessorPacket(31, 0x05), bytes({0x72, 0x7C, 0x9A, 0x1F, // magic
                                                        21,   0, // total length
                                                        1,    0, // reply
                                                        0x05, // sequence id of the request
                                                        3,    0, // comms version 3
                                                        2,    7,    12, // firmware 2.7, build 12
                                                        0,    3,    0, // board revision 3
                                                        0,    0,    0,    0})},
        {"board revision", coprocessorPacket(12, 0x06), coprocessorPacket(13, 0x06, bytes({3}))},
        {"reset reason", coprocessorPacket(14, 0x07), coprocessorPacket(15, 0x07, bytes({0, 0, 0}))},
        {"DIP switches", coprocessorPacket(16, 0x08), coprocessorPacket(17, 0x08, bytes({0}))},
        {"temperatures and fans", coprocessorPacket(10, 0x09),
         coprocessorPacket(11, 0x09,
                           bytes({0x80, 0x02, 0x60, 0x02, 0xD0, 0x02, 0x60, 0x04, // sensors 640, 608, 720, 1120
                                  0, // temperature state: safe
                                  0xB8, 0x0B, 0x1C, 0x0C, 0x54, 0x0B}))}, // fans 3000, 3100, 2900
        {"LEDs", coprocessorPacket(18, 0x0A, bytes({0x05, 0x00, 1})), coprocessorPacket(19, 0x0A)},
        {"watchdog tickle", coprocessorPacket(25, 0x0B, bytes({0x10, 0x27})), coprocessorPacket(1, 0x0B)},
        {"manufacturing header", coprocessorPacket(23, 0xFE, bytes({0, 0, 4})),
         coprocessorPacket(1, 0xFE, bytes({0, 0xC5, 0x39, 0xFA, 0}))},
        {"EEPROM beyond its end", coprocessorPacket(23, 0x0C, bytes({0xFF, 0x3F, 2})),
         coprocessorPacket(1, 0x0C, bytes({1}))},
        {"EEPROM write", coprocessorPacket(21, 0x0D, bytes({0x00, 0x20, 2, 0, 0, 0xAB, 0xCD})),
         coprocessorPacket(22, 0x0D, bytes({0}))},
        {"EEPROM read back", coprocessorPacket(23, 0x0E, bytes({0x00, 0x20, 2})),
         coprocessorPacket(1, 0x0E, bytes({0, 0xAB, 0xCD}))},
        {"ID expander, input port", coprocessorPacket(6, 0x0F, bytes({1, 0x26, 1, 1, 0x00})),
         coprocessorPacket(7, 0x0F, bytes({0, 0x08}))},
        {"reset expander, all in reset", coprocessorPacket(6, 0x10, bytes({1, 0x24, 2, 0, 0x01, 0x00})),
         coprocessorPacket(7, 0x10, bytes({0}))},
        {"no device at 0x6C", coprocessorPacket(6, 0x11, bytes({1, 0x6C, 1, 1, 0x86})),
         coprocessorPacket(7, 0x11, bytes({1}))},
        {"board reset", coprocessorPacket(27, 0x12), coprocessorPacket(1, 0x12)},
        {"SWD bit transfer is not modelled", coprocessorPacket(32, 0x13, bytes({8, 0, 0, 0, 0})),
         coprocessorPacket(2, 0x13)},
    };
    // EXPECT lets the remaining cases run after a mismatch, and the name tells which one failed.
    for (const Case &c : cases)
        EXPECT_BYTES(exchange(c.request), c.reply) << c.name;
    EXPECT_EQ(coprocessor.ledState(1), 0x05);
    // The tickle's payload 0x10, 0x27 is little-endian 0x2710, thus 10000 ms.
    EXPECT_EQ(coprocessor.watchdogTimeoutMs(), 10000);
    EXPECT_EQ(coprocessor.watchdogTickles(), 1);
    // The write request gave its address as 0x00, 0x20, low byte first, which is 0x2000 here.
    EXPECT_EQ(coprocessor.eeprom(0x2000, 2), (std::vector<uint8_t>{0xAB, 0xCD}));
    // Requests answered with an error are recorded as well, so the number equals that of the
    // cases.
    EXPECT_EQ(coprocessor.writtenPackets().size(), std::size(cases));
}

// Checks the record's layout for two products, then that the EEPROM delivers the same bytes to the
// host. Four more table entries move the product type from offset 68 to 92 and lengthen the record
// from 100 to 124 bytes, so an entry takes 6 bytes.
TEST_F(CoprocessorTest, TheManufacturingRecordIsTheProducts)
{
    const std::vector<uint8_t> ostrel = UnitProfile::forProductType(7)->manufacturingRecord();
    // Fatal, because the checks below index into the record.
    ASSERT_EQ(ostrel.size(), 100u);
    EXPECT_EQ(ostrel[68] | ostrel[69] << 8, 7) << "product type after four table entries";
    // The serial number's 11 characters fill offsets 70 to 80; the zero checked next ends it.
    EXPECT_EQ(std::string(ostrel.begin() + 70, ostrel.begin() + 81), std::string("SIM7-000001"));
    EXPECT_EQ(ostrel[81], 0);
    const std::vector<uint8_t> brisal = UnitProfile::forProductType(9)->manufacturingRecord();
    ASSERT_EQ(brisal.size(), 124u);
    EXPECT_EQ(brisal[2], 0xFB);
    EXPECT_EQ(brisal[92] | brisal[93] << 8, 9) << "product type after eight table entries";
    EXPECT_FALSE(UnitProfile::forProductType(8));

    const QByteArray reply = exchange(coprocessorPacket(23, 1, bytes({0, 0, 100})));
    // The reply is the 9-byte header, one status byte and the 100 bytes asked for, so the record
    // starts at offset 10.
    ASSERT_EQ(reply.size(), 9 + 1 + 100);
    EXPECT_BYTES(reply.mid(10), QByteArray(reinterpret_cast<const char *>(ostrel.data()), 100));
}

TEST_F(CoprocessorTest, AReplyThatNeverComesTimesOut)
{
    // The last part of the fault's name is the command it applies to, here 12, the board revision
    // request. It is used up by one request, which is why the second is answered.
    faults.inject("coprocessor.silent.12", 1);
    write(coprocessorPacket(12, 1));
    // The short timeout bounds how long the test waits for a packet that must not come.
    EXPECT_EQ(read(20), QByteArray()) << "no reply";
    EXPECT_BYTES(exchange(coprocessorPacket(12, 2)), coprocessorPacket(13, 2, bytes({3})))
        << "the next one is answered";
    // Requests that are not packets get no answer either.
    write(bytes({0x72, 0x7C, 0x9A, 0x1F, 10, 0, 12, 0, 3})); // length says 10, 9 bytes came
    write(bytes({0x00, 0x7C, 0x9A, 0x1F, 9, 0, 12, 0, 4})); // wrong magic
    write(bytes({0x72, 0x7C, 0x9A}));
    // One read is enough for all three writes: an answer to any of them would be waiting in the
    // queue.
    EXPECT_EQ(read(20), QByteArray());
}

// Damages the reply to one valid request in four ways, chosen by the injected value, and ends by
// checking that an undamaged reply follows once the faults are used up.
TEST_F(CoprocessorTest, MalformedRepliesAreSentAsAsked)
{
    const QByteArray good = coprocessorPacket(13, 7, bytes({3}));
    struct Case
    {
        int kind;
        QByteArray reply;
    };
    QByteArray badMagic = good;
    badMagic[0] = char(0x72 ^ 0xFF);
    QByteArray badLength = good;
    // The packet really has 10 bytes, 9 of header and 1 of payload, so the length field claims one
    // more than is sent.
    badLength[4] = char(11);
    QByteArray badCommand = good;
    badCommand[6] = char(36);
    // Kind 3 cuts the packet to 8 bytes, one less than a full header.
    const Case cases[] = {{1, badMagic}, {2, badLength}, {3, good.left(8)}, {4, badCommand}};
    for (const Case &c : cases) {
        faults.inject("coprocessor.malformed.12", c.kind);
        EXPECT_BYTES(exchange(coprocessorPacket(12, 7)), c.reply) << c.kind;
    }
    EXPECT_BYTES(exchange(coprocessorPacket(12, 7)), good);
}

TEST_F(CoprocessorTest, UnsolicitedPacketsComeOnDemandAndOnATimer)
{
    // Packets the host did not ask for carry sequence number 255 instead of one taken from a
    // request.
    coprocessor.sendStatus({0x01, 0x02});
    EXPECT_BYTES(read(), coprocessorPacket(20, 255, bytes({0x01, 0x02})));

    // One byte too long for a simple split: a 512-byte packet has room for 498 frame bytes after
    // 14 bytes of header and fields, which leaves 15 for a continuation of 14 + 15 = 29 bytes.
    std::vector<uint8_t> frame(513);
    // Each byte holds its own index modulo 256, so a piece cut at the wrong place shows in its
    // last byte.
    for (size_t i = 0; i < frame.size(); i++)
        frame[i] = uint8_t(i);
    coprocessor.sendDmxFrame(frame);
    const QByteArray first = read();
    const QByteArray continuation = read();
    // Fatal, since a shorter packet would make the indexing below run past its end.
    ASSERT_EQ(first.size(), 512);
    EXPECT_BYTES(first.left(14),
                 bytes({0x72, 0x7C, 0x9A, 0x1F, 0x00, 0x02, 29, 0, 255, // header
                        0xF2, 0x01, // frame length so far: 498
                        0xF2, 0x01, // 498 bytes
                        0})); // frame id
    EXPECT_EQ(uint8_t(first[14 + 497]), 497 % 256);
    EXPECT_BYTES(continuation.left(14),
                 bytes({0x72, 0x7C, 0x9A, 0x1F, 29, 0, 30, 0, 255, // header
                        0x01, 0x02, // frame length 513
                        15, 0, // 15 bytes
                        0})); // same frame id
    // The continuation's 15th byte is the frame's last, index 512, which is 0 modulo 256.
    EXPECT_EQ(uint8_t(continuation[14 + 14]), 512 % 256);
    coprocessor.sendDmxFrame({0, 1, 2});
    EXPECT_BYTES(read(), coprocessorPacket(29, 255, bytes({3, 0, 3, 0, 1, 0, 1, 2}))) << "the next frame id";

    // From here packets arrive without a further call, so three reads in a row each get one.
    coprocessor.sendStatusEvery(5, {0x07, 0x00});
    for (int i = 0; i < 3; i++)
        EXPECT_BYTES(read(), coprocessorPacket(20, 255, bytes({0x07, 0x00})));
    coprocessor.sendStatusEvery(0, {});
}

// Each progress packet holds the number of the last chunk taken, low byte first, and a status. The
// statuses met here are 0 after a start, 1 after a chunk with more to come, 2 at the end, 11 for a
// chunk out of order, 4 for a start that does not add up and 5 for a chunk of the wrong length.
TEST_F(CoprocessorTest, TheDownloadIsPacedByProgressPackets)
{
    // 501 bytes: two chunks, the second holding one byte.
    QByteArray image(501, '\0');
    // A varying pattern makes a lost or misplaced chunk visible when the configuration is compared
    // below.
    for (int i = 0; i < image.size(); i++)
        image[i] = char(i * 3);
    // The start gives the size as four bytes, 0xF5, 0x01, 0, 0 for 501, then the chunk count, 2.
    EXPECT_BYTES(exchange(coprocessorPacket(3, 1, bytes({0xF5, 0x01, 0, 0, 2, 0}))),
                 coprocessorPacket(5, 255, bytes({0, 0, 0})));
    // A chunk beyond the next one asks for a resend after the last one taken.
    EXPECT_BYTES(exchange(coprocessorPacket(4, 2, bytes({2, 0}) + image.mid(500))),
                 coprocessorPacket(5, 255, bytes({0, 0, 11})));
    // Chunk 1 is still accepted after the resend request, so a chunk out of order does not end the
    // download.
    EXPECT_BYTES(exchange(coprocessorPacket(4, 3, bytes({1, 0}) + image.left(500))),
                 coprocessorPacket(5, 255, bytes({1, 0, 1})));
    // Sent with write alone because a repeated chunk gets no reply; if it did, the next exchange
    // would read that reply and fail.
    write(coprocessorPacket(4, 4, bytes({1, 0}) + image.left(500)));
    EXPECT_FALSE(coprocessor.isFpgaConfigured());
    EXPECT_BYTES(exchange(coprocessorPacket(4, 5, bytes({2, 0}) + image.mid(500))),
                 coprocessorPacket(5, 255, bytes({2, 0, 2})))
        << "an earlier chunk was ignored; the last one ends the download";
    EXPECT_TRUE(coprocessor.isFpgaConfigured());
    const std::vector<uint8_t> configured = coprocessor.configuration();
    EXPECT_BYTES(QByteArray(reinterpret_cast<const char *>(configured.data()), int(configured.size())), image);

    // A start whose chunk count does not fit its size, and a chunk of the wrong length.
    EXPECT_BYTES(exchange(coprocessorPacket(3, 6, bytes({0xF4, 0x01, 0, 0, 2, 0}))),
                 coprocessorPacket(5, 255, bytes({0, 0, 4})));
    // 0x01F4 is 500 bytes, exactly one chunk, so this start is accepted where the same size with
    // two chunks was refused.
    EXPECT_BYTES(exchange(coprocessorPacket(3, 7, bytes({0xF4, 0x01, 0, 0, 1, 0}))),
                 coprocessorPacket(5, 255, bytes({0, 0, 0})));
    EXPECT_BYTES(exchange(coprocessorPacket(4, 8, bytes({1, 0}) + image.left(499))),
                 coprocessorPacket(5, 255, bytes({0, 0, 5})));
    // The chunk is correct this time, but the wrong length before it has already ended the
    // download.
    write(coprocessorPacket(4, 9, bytes({1, 0}) + image.left(500)));
    EXPECT_EQ(read(20), QByteArray()) << "a chunk after the end of a download is ignored";

    // A final status that is not a success leaves the FPGA as it was.
    coprocessor.setFpgaConfigured(false);
    // Replaces the closing status 2 with 7; the configured flag was cleared first because the
    // earlier download had set it.
    coprocessor.setConfigFinalStatus(7);
    write(coprocessorPacket(3, 11, bytes({0xF4, 0x01, 0, 0, 1, 0})));
    // Takes the start's progress packet off the queue, so that the exchange below sees the
    // chunk's.
    read();
    EXPECT_BYTES(exchange(coprocessorPacket(4, 12, bytes({1, 0}) + image.left(500))),
                 coprocessorPacket(5, 255, bytes({1, 0, 7})));
    EXPECT_FALSE(coprocessor.isFpgaConfigured());
}

TEST_F(CoprocessorTest, UnpluggingEndsAPendingReadAndScansFindNothing)
{
    // Starts a blocking read on another thread and returns only once it is pending, so that the
    // caller's unplug or close meets a read in progress. The async policy matters: a deferred call
    // would not run before get, and the loop below would never end.
    auto readInTheBackground = [this] {
        std::future<int> result = std::async(std::launch::async, [this] {
            char buffer[512];
            return coprocessor.bulkRead(0x82, buffer, sizeof(buffer), kLongMs);
        });
        while (coprocessor.pendingReads() == 0)
            std::this_thread::yield();
        return result;
    };
    std::future<int> pending = readInTheBackground();
    coprocessor.unplug();
    // The read was given 30 seconds, so an immediate failure comes from the unplugging and not
    // from its timeout.
    EXPECT_EQ(pending.get(), Hardware::CoprocessorTransport::TransferFailed);
    EXPECT_EQ(coprocessor.scan(), 0);
    EXPECT_EQ(coprocessor.bulkWrite(0x01, "x", 1, 100), Hardware::CoprocessorTransport::TransferFailed);
    coprocessor.close();
    // With the device unplugged, opening fails even though the old handle was closed properly.
    EXPECT_FALSE(coprocessor.open(1));
    coprocessor.plug();
    EXPECT_EQ(coprocessor.scan(), 1);
    // Plugging back in does not restore the connection closed above; the host has to scan and open
    // again.
    EXPECT_TRUE(coprocessor.open(1));
    EXPECT_BYTES(exchange(coprocessorPacket(12, 1)), coprocessorPacket(13, 1, bytes({3})));

    // A close from another thread ends the read too.
    std::future<int> closing = readInTheBackground();
    coprocessor.close();
    EXPECT_EQ(closing.get(), Hardware::CoprocessorTransport::TransferFailed);
    char buffer[16];
    // A read begun after the close reports NoDevice, unlike the one that was pending during it,
    // which reported TransferFailed.
    EXPECT_EQ(coprocessor.bulkRead(0x82, buffer, sizeof(buffer), 0), Hardware::CoprocessorTransport::NoDevice);
}

// An injected value for a transfer comes back negated as its result, 110 as -110, while the scan
// and open faults make those calls report no device and failure.
TEST_F(CoprocessorTest, TransfersCanBeMadeToFail)
{
    faults.inject("usb.write", 1);
    EXPECT_EQ(coprocessor.bulkWrite(0x01, "x", 1, 100), -1);
    faults.inject("usb.read", 110);
    char buffer[512];
    EXPECT_EQ(coprocessor.bulkRead(0x82, buffer, sizeof(buffer), 100), -110);
    faults.inject("usb.scan", 1);
    EXPECT_EQ(coprocessor.scan(), 0);
    faults.inject("usb.open", 1);
    EXPECT_FALSE(coprocessor.open(1));
    EXPECT_EQ(coprocessor.bulkWrite(0x02, "x", 1, 100), -22) << "not the OUT endpoint";
    // A packet longer than the read is refused as USB refuses babble.
    coprocessor.sendRaw(std::vector<uint8_t>(600, 0));
    // The 600 bytes exceed the 512-byte buffer, and the read returns an error instead of a
    // shortened packet.
    EXPECT_EQ(coprocessor.bulkRead(0x82, buffer, sizeof(buffer), 100), -75);
}

// The first byte of a transfer picks the register: 0 the pin levels, 1 the output levels, 2 the
// inversion, 3 the directions, where a 0 bit makes a pin an output. The second argument is the
// number of bytes to read back.
TEST(GpioExpander, ReadsItsStrapsAndDrivesItsOutputs)
{
    GpioExpander expander(0x09);
    std::vector<uint8_t> read;
    std::vector<uint8_t> drivenHigh;
    // Records each report in order, so the test can tell when a level was driven and not just the
    // final state.
    expander.onDrivenHigh([&](uint8_t pins) { drivenHigh.push_back(pins); });
    ASSERT_TRUE(expander.transfer({0x00}, 1, read));
    EXPECT_EQ(read, std::vector<uint8_t>{0x09}) << "all pins inputs at power-up";
    // Sets the output levels low while all pins are still inputs, so that making them outputs next
    // drives nothing high.
    ASSERT_TRUE(expander.transfer({0x01, 0x00}, 0, read));
    ASSERT_TRUE(expander.transfer({0x03, 0x00}, 0, read));
    ASSERT_TRUE(expander.transfer({0x01, 0x80}, 0, read));
    EXPECT_EQ(expander.outputs(), 0x80);
    // One report for each of the three writes: the levels, the directions, then pin 7 raised.
    EXPECT_EQ(drivenHigh, (std::vector<uint8_t>{0x00, 0x00, 0x80})) << "outputs drive only once configured";
    ASSERT_TRUE(expander.transfer({0x00}, 1, read));
    EXPECT_EQ(read, std::vector<uint8_t>{0x80}) << "output pins read their driven level";
    ASSERT_TRUE(expander.transfer({0x02, 0xFF}, 0, read));
    ASSERT_TRUE(expander.transfer({0x00}, 1, read));
    // Inversion changes only what is read: the pins still drive 0x80, and 0x80 with all bits
    // flipped is 0x7F.
    EXPECT_EQ(read, std::vector<uint8_t>{0x7F}) << "inverted";
}

} // namespace
