/*
 * Checks the processor status record from four sides: its bytes in memory, its binary stream, its
 * accessors and XML, and the fills that take values from the board. The builders casko(), selvin()
 * and nerin() start from common() and add one family's values; the same records then feed the
 * stream, round trip, truncation, accessor and XML tests. A value changed in a builder therefore
 * has to be changed in the expected stream bytes and the golden XML files too. The fill tests run
 * without real hardware: with no board at all, on a simulated unit or with fake controllers.
 */
#include "processor_status/ProcessorStatus.h"

#include "../../../2_unit/hardware/tests/FakeBoardControllers.h"
#include "archive/BinaryInStream.h"
#include "archive/BinaryOutStream.h"
#include "hardware/RegisterHandle.h"
#include "hardware/UnitSeams.h"
#include "hardware_simulation/Unit.h"
#include "testing/Bytes.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>

using testing_support::hexBytes;

namespace {

// The sender clock is an argument of write(), so a constant keeps the bytes repeatable. Its eight
// bytes all differ, which makes a wrong byte order show.
QByteArray streamed(const ProcessorStatus &status)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out;
    out.setDevice(&buffer);
    status.write(out, 0x0102030405060708);
    return buffer.data();
}

// Reads into a record the caller made, so a test can see what becomes of fields the stream leaves
// out. A stream that ends early throws out of here.
void readInto(ProcessorStatus &status, const QByteArray &bytes)
{
    QBuffer buffer;
    // QBuffer ignores setData() while it is open, so the data goes in first.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&buffer);
    status.read(in);
}

// The two addresses differ in every byte, so one sent in place of the other shows. On the stream
// an address takes eight bytes, the first two zero: MacA is 0000001a2b3c4d5e.
constexpr ProcessorStatus::Mac MacA{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
constexpr ProcessorStatus::Mac MacB{0x02, 0x00, 0x00, 0x00, 0x00, 0x01};

// Sets the part that the families share. CommonBytes holds the same values in stream form, so the
// two change together. Family, product type, port count and overtemp state are not in CommonBytes;
// they open each row's tail in the stream test, because the first two differ between rows.
ProcessorStatus common(uint8_t family)
{
    ProcessorStatus s;
    s.bootLoaderMajor = 1;
    s.bootLoaderMinor = 2;
    s.firmwareVersion = SoftwareVersion(3, 6, 0);
    // Copies three characters and no NUL; the text ends there because a new record's field is
    // zero.
    std::memcpy(s.buildRevision, "abc", 3);
    s.bootSource = 5;
    s.bootReason = 6;
    s.dipSwitches = 0x9;
    s.setSerialNumber(QStringLiteral("SN1"));
    s.managementIp = 0xC0A8000A;
    s.managementSubnetMask = 0xFFFFFF00;
    s.managementGateway = 0xC0A80001;
    s.userStorageCapacity = 0x10;
    s.userStorageAvailable = 0x11;
    // The unit is KiB: 2097152 KiB are 2 GiB, 00200000 on the stream.
    s.systemStorageCapacity = 2097152; // 2 GiB
    s.systemStorageAvailable = 0xFFFFFFFF;
    s.family = family;
    s.productType = 7;
    s.portCount = 2;
    s.overtempState = 1;
    return s;
}

// Numbers are big-endian here, unlike in memory. The build revision starts at byte 10, after 2
// bytes of boot loader version, 4 of length and 4 of firmware version; the oversize text test
// counts on that offset.
const char *const CommonBytes = "01 02          # boot loader major, minor\n"
                                "00000004 03060000 # firmware version as a byte array\n"
                                "03 616263     # build revision\n"
                                "05 06         # boot source, boot reason\n"
                                "0102030405060708 # sender clock\n"
                                "00000009      # DIP switches\n"
                                "03 534e31     # serial number\n"
                                "c0a8000a ffffff00 c0a80001 # management address, mask, gateway\n"
                                "00000010 00000011 00200000 ffffffff # storage\n"
                                "00            # reserved\n";

// Sets mostly first and last entries, such as temperatures 0 and 4 or ports 1 and 6 of counter A,
// so that a wrong index or array length moves a visible value. What is left unset has to come out
// as its default: the DSP and expansion card FPGA versions stream as ffffffff.
ProcessorStatus casko()
{
    ProcessorStatus s = common(ProcessorStatus::Casko);
    s.productType = 1;
    ProcessorStatus::CaskoPart &p = s.casko;
    p.trevokPicVersion[0] = 1;
    p.trevokPicVersion[1] = 2;
    p.frontPanelVersion[0] = 3;
    p.frontPanelVersion[1] = 4;
    // The second number goes out first: {1, 2} streams as 00020001.
    p.mainFpgaVersion = {1, 2};
    p.dviCardFpgaVersion = {3, 0};
    p.mainFpgaMac = MacA;
    // Raw readings are eighths of a degree: 336 / 8 = 42 and 340 / 8 = 42.5.
    p.temperatures[0] = 336; // 42 degrees
    p.temperatures[4] = 340; // 42.5
    p.fanOk[0] = 1;
    p.fanSpeed[0] = 1200;
    p.dviCard.present = 1;
    p.dviCard.revision = 7;
    std::memcpy(p.dviCard.serial, "D1", 2);
    p.ethExpCard.present = 1;
    p.droppedPackets.a[0] = 1;
    p.droppedPackets.d[1] = 9;
    p.droppedPackets.a[5] = 6;
    return s;
}

// Gives all six A counters a value although only four are streamed. The stream test then shows
// where the writer stops, and the round trip shows that ports 5 and 6 do not arrive.
ProcessorStatus selvin()
{
    ProcessorStatus s = common(ProcessorStatus::Selvin);
    s.productType = 3;
    ProcessorStatus::SelvinPart &p = s.selvin;
    p.managementMac = MacB;
    p.fpgaVersion = {4, 5};
    p.dspTemperature = 0x100;
    p.fanOk[0] = p.fanOk[1] = 1;
    p.fanSpeed[0] = 800;
    p.fanSpeed[1] = 801;
    p.ethernetIoMacs[1] = MacA;
    for (int i = 0; i < 6; ++i)
        p.droppedPackets.a[i] = uint32_t(i + 1);
    p.droppedPackets.b[0] = 7;
    return s;
}

// Without a card, ioCardPresent stays 0 and the card type keeps its default, which is what makes
// temperature(10) give nothing. The card branch sets the first and last card MAC and the first and
// last card sensor, to pin both ends of each range.
ProcessorStatus nerin(bool withCard)
{
    ProcessorStatus s = common(ProcessorStatus::Nerin);
    ProcessorStatus::NerinPart &p = s.nerin;
    // One run of six bytes split over two versions: the main one gets 1, 2, 3 and the HDMI one 4,
    // 5, 6, so a swap or an overlap shows on the stream.
    const uint8_t mcu[] = {1, 2, 3, 4, 5, 6};
    std::memcpy(p.mainMcuVersion, mcu, 3);
    std::memcpy(p.hdmiMcuVersion, mcu + 3, 3);
    p.mainFpgaVersion = {7, 8};
    p.mainBoardRevision = 2;
    p.cpuVendor = 2;
    p.cpuModel = 2;
    p.managementMac = MacA;
    p.fpgaMacB = MacB;
    // The stream sends sensors in the order 5, 6, 2, 7, 8, 9. Three different values pin that
    // order.
    p.temperatures[5] = 0xA0;
    p.temperatures[6] = 0xB0;
    p.temperatures[2] = 0xC0;
    p.fanOk[0] = p.fanOk[2] = 1;
    p.fanSpeed[0] = 1000;
    p.fanSpeed[1] = 0;
    p.fanSpeed[2] = 3000;
    if (withCard) {
        p.ioCardPresent = 1;
        // Type 0 is a real card type; a missing card is marked by NoIoCard, not by 0.
        p.ioCardType = 0;
        p.ioCardRevision = 0x102;
        p.ioCardBomRevision = 3;
        const uint8_t phy[] = {1, 2, 3, 4};
        std::memcpy(p.phyFirmwareVersion, phy, 4);
        p.ioCardMacs[0] = MacB;
        p.ioCardMacs[7] = MacA;
        p.temperatures[10] = 0x190; // 50 degrees
        p.temperatures[15] = 0x191;
    }
    p.bufferFlipDelay = 1500;
    // 16666667 is 00fe502b on the stream, so a value cut to 16 bits would show.
    p.maxFrameTime[0] = 16666667;
    p.maxFrameTime[3] = 1;
    return s;
}

QByteArray zeros(int bytes)
{
    return QByteArray(bytes, '\0');
}

} // namespace

// The default record is fully determined: no byte is left as the memory had it, and the fields
// with a default other than 0 hold it.
TEST(ProcessorStatusTest, DefaultRecordIsZeroApartFromItsDefaults)
{
    // The record is built over bytes of 0x5A, so a byte the constructor leaves alone, padding
    // included, shows up as 5a. The raw array needs alignas because a char array alone does not
    // promise the alignment of the type.
    alignas(ProcessorStatus) unsigned char memory[sizeof(ProcessorStatus)];
    std::memset(memory, 0x5A, sizeof(memory));
    auto *status = new (memory) ProcessorStatus();

    // Has Size bytes while the array compared with it has sizeof(ProcessorStatus), so the
    // comparison also ties the two sizes together.
    QByteArray expected = zeros(int(ProcessorStatus::Size));
    // Puts in as many bytes as it takes out, so the offsets of later calls stay valid.
    const auto put = [&expected](int offset, const QByteArray &bytes) {
        expected.replace(offset, bytes.size(), bytes);
    };
    // Offsets and bytes are those in memory, low byte first: 100 is 64000000. Moving or resizing a
    // member changes them.
    put(28, hexBytes("64000000 64000000")); // boot source and reason 100
    put(125, hexBytes("03")); // no family
    for (int offset : {132, 136, 140, 144, 476, 620}) // FPGA versions unknown
        put(offset, hexBytes("ffffffff"));
    put(625, hexBytes("ff")); // CPU vendor unknown
    put(628, hexBytes("03000000")); // module type unknown
    put(661, hexBytes("0f")); // no Ethernet I/O card
    EXPECT_BYTES(QByteArray(reinterpret_cast<const char *>(memory), sizeof(memory)), expected);
    // An object made by placement new is not destroyed by itself, so the destructor is called by
    // hand.
    status->~ProcessorStatus();
}

// Pins the stream format byte by byte. If the writer and the reader changed a field's order or
// width together, the round trip would still pass; this test would not.
TEST(ProcessorStatusTest, StreamBytesPerFamily)
{
    const QByteArray commonBytes = hexBytes(CommonBytes);
    const struct
    {
        const char *name;
        ProcessorStatus status;
        const char *tail;
    } rows[] = {
        {"Casko", casko(),
         "00 01 02 01  # family, product type, port count, overtemp state\n"
         "01 02 03 04  # Trevok PIC and front panel versions\n"
         "00020001 ffffffff 00000003 ffffffff # main, DSP, DVI card, expansion card FPGAs\n"
         "0000001a2b3c4d5e 0000000000000000 0000000000000000 # main FPGA, management, DSP 2 MACs\n"
         "0150 0000 0000 0000 0154 # temperatures 0 to 4\n"
         "01 00 04b0 0000 # fan states, fan speeds\n"
         "01 0007 02 4431  00 0000 00  00 0000 00  00 0000 00 # DVI, SDI, DMX, Ethernet cards\n"
         "0000000000000000 0000000000000000 0000000000000000 0000000000000000 # Ethernet card MACs\n"
         "01 0000 00   # expansion card\n"
         "0000000000000000 0000000000000000 # expansion card MACs\n"
         "00000001 00000000 00000000 00000000 00000000 00000006 # counters A, ports 1 to 6\n"
         "000000000000000000000000000000000000000000000000 # B\n"
         "000000000000000000000000000000000000000000000000 # C\n"
         "00000000 00000009 00000000 00000000 00000000 00000000 # D\n"},
        {"Selvin", selvin(),
         "01 03 02 01  # family, product type, port count, overtemp state\n"
         "0000020000000001 # management MAC\n"
         "00050004     # FPGA version\n"
         "0100         # DSP temperature\n"
         "01 01 0320 0321 # fan states, fan speeds\n"
         "0000000000000000 0000001a2b3c4d5e 0000000000000000 0000000000000000 # Ethernet I/O MACs\n"
         "00000001 00000002 00000003 00000004 # counters A, ports 1 to 4 only\n"
         "00000007 00000000 00000000 00000000 # B\n"
         "00000000000000000000000000000000 # C\n"
         "00000000000000000000000000000000 # D\n"},
        {"Nerin", nerin(true),
         "02 07 02 01  # family, product type, port count, overtemp state\n"
         "010203 040506 # main and HDMI MCU versions\n"
         "00080007     # main FPGA version\n"
         "02 02 02     # board revision, CPU vendor, module type\n"
         "0000001a2b3c4d5e 0000000000000000 0000020000000001 # management, FPGA A, FPGA B MACs\n"
         "00a0 00b0 00c0 0000 0000 0000 # temperatures 5, 6, 2, 7, 8, 9\n"
         "01 00 01 03e8 0000 0bb8 # fan states, fan speeds\n"
         "01 00 0102 03 01020304 # card present, type, revision, BOM revision, PHY firmware\n"
         "0000020000000001 0000000000000000 0000000000000000 0000000000000000 # card MACs 1 to 4\n"
         "0000000000000000 0000000000000000 0000000000000000 0000001a2b3c4d5e # card MACs 5 to 8\n"
         "0190 0000 0000 0000 0000 0191 # temperatures 10 to 15\n"
         "000005dc 00fe502b 00000000 00000000 00000001 # flip delay, max frame times\n"},
        {"no family", common(ProcessorStatus::NoFamily), "03 07 02 01 # and nothing after the common part\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_BYTES(streamed(row.status), commonBytes + hexBytes(row.tail));
    }
}

// Sends each family through write() and read() and compares whole records, including a Nerin
// without a card and an untouched default record.
TEST(ProcessorStatusTest, RoundTripKeepsEveryStreamedField)
{
    for (const ProcessorStatus &sent :
         {casko(), selvin(), nerin(true), nerin(false), common(ProcessorStatus::NoFamily), ProcessorStatus()}) {
        SCOPED_TRACE(int(sent.family));
        ProcessorStatus received;
        readInto(received, streamed(sent));
        EXPECT_EQ(received.senderClock, 0x0102030405060708u) << "the sender's clock comes along";
        // The builders leave senderClock alone and write() takes the clock from its argument, so
        // the received clock is copied over before the whole records are compared.
        ProcessorStatus expected = sent;
        expected.senderClock = received.senderClock;
        if (sent.family == ProcessorStatus::Selvin) {
            // Ports 5 and 6 are not sent: the receiver keeps what it had.
            expected.selvin.droppedPackets.a[4] = 0;
            expected.selvin.droppedPackets.a[5] = 0;
        }
        EXPECT_TRUE(received == expected);
        EXPECT_EQ(received.serialNumberText(), sent.serialNumberText());
    }
}

// Cuts the stream after every number of bytes from 0 to one short of the whole, so the end falls
// between fields as well as inside numbers, length bytes and texts. Each cut has to throw: a quiet
// return would pass a partly filled record off as complete.
TEST(ProcessorStatusTest, TruncatedStreamThrowsAtEveryLength)
{
    for (const ProcessorStatus &sent : {casko(), selvin(), nerin(true), common(ProcessorStatus::NoFamily)}) {
        const QByteArray bytes = streamed(sent);
        for (int length = 0; length < bytes.size(); ++length) {
            ProcessorStatus received;
            EXPECT_THROW(readInto(received, bytes.left(length)), std::runtime_error)
                << "family " << int(sent.family) << ", " << length << " of " << bytes.size() << " bytes";
        }
    }
}

// Texts longer than their fields (23, 30 and 25 bytes) keep the field's size; the rest is read
// past so that the following fields stay in step.
TEST(ProcessorStatusTest, OversizeTextsKeepTheirFieldAndTheRestInStep)
{
    ProcessorStatus sent = casko();
    QByteArray bytes = streamed(sent);
    const QByteArray longRevision(40, 'r');
    const QByteArray longSerial(200, 's');
    // Replaces the length byte 03 and the three characters "abc" by the length 40 and 40
    // characters.
    bytes.replace(10, 4, char(longRevision.size()) + longRevision);
    // Counts from the revision as already lengthened: 10, then 1 length byte, 40 characters, 2
    // boot bytes, 8 clock bytes and 4 DIP switch bytes give 65. Swapping the two replacements
    // would make this offset wrong.
    const int serialAt = 10 + 1 + longRevision.size() + 2 + 8 + 4;
    // 200 does not fit a signed byte, so this also requires the length to be read as unsigned; it
    // is c8 on the stream.
    bytes.replace(serialAt, 4, char(longSerial.size()) + longSerial);
    const QByteArray cardSerial = hexBytes("01 0007 02 4431");
    const int cardAt = bytes.indexOf(cardSerial);
    ASSERT_GT(cardAt, 0);
    // The offset 3 skips the present byte and the two revision bytes, and lands on the length byte
    // of the serial.
    bytes.replace(cardAt + 3, 3, QByteArray(1, char(60)) + QByteArray(60, 'c'));

    ProcessorStatus received;
    readInto(received, bytes);
    EXPECT_EQ(QByteArray(received.buildRevision, 23), QByteArray(23, 'r'));
    EXPECT_EQ(received.buildRevisionText(), QString(23, 'r')) << "read with its bound, no NUL";
    EXPECT_EQ(received.serialNumberText(), QString(30, 's'));
    // The card serial keeps a zero after its 25 characters, while the build revision above uses
    // its field to the last byte.
    EXPECT_EQ(QByteArray(received.casko.dviCard.serial, 26), QByteArray(25, 'c') + '\0');
    // The gateway follows the long serial number, and the SDI card and the counters follow the
    // long card serial. A miscounted remainder would shift them.
    EXPECT_EQ(received.managementGateway, sent.managementGateway);
    EXPECT_EQ(received.casko.droppedPackets.d[1], 9u);
    EXPECT_EQ(received.casko.sdiCard.present, 0);
}

// An index the family has no sensor or fan for gives an empty optional, not a raw number. A
// reading of 0 is different: Nerin sensor 9 gives 0.0 because the sensor exists.
TEST(ProcessorStatusTest, AccessorsGiveOnlyTheFamilysSensorsAndFans)
{
    ProcessorStatus c = casko();
    ProcessorStatus s = selvin();
    ProcessorStatus n = nerin(true);
    ProcessorStatus noCard = nerin(false);
    // Leaves a raw value behind a missing card, so the empty result has to come from the check for
    // the card and not from a zero reading.
    noCard.nerin.temperatures[10] = 0x190;
    const ProcessorStatus none = common(ProcessorStatus::NoFamily);
    const struct
    {
        const char *name;
        std::optional<float> value;
        std::optional<float> expected;
    } temperatures[] = {
        {"Casko 0", c.temperature(0), 42.0f},     {"Casko 4", c.temperature(4), 42.5f},
        {"Casko 5", c.temperature(5), {}},        {"Casko -1", c.temperature(-1), {}},
        {"Selvin 0", s.temperature(0), 32.0f},    {"Selvin 1", s.temperature(1), {}},
        {"Nerin 2", n.temperature(2), 24.0f},     {"Nerin 3", n.temperature(3), {}},
        {"Nerin 9", n.temperature(9), 0.0f},      {"Nerin 10 with card", n.temperature(10), 50.0f},
        {"Nerin 16", n.temperature(16), {}},      {"Nerin 10 no card", noCard.temperature(10), {}},
        {"no family 0", none.temperature(0), {}},
    };
    for (const auto &row : temperatures)
        EXPECT_EQ(row.value, row.expected) << row.name;

    EXPECT_EQ(c.fanOk(0), std::optional<uint8_t>(1));
    EXPECT_EQ(c.fanSpeed(0), std::optional<uint16_t>(1200));
    EXPECT_EQ(c.fanSpeed(2), std::nullopt);
    EXPECT_EQ(s.fanSpeed(1), std::optional<uint16_t>(801));
    EXPECT_EQ(s.fanSpeed(2), std::nullopt);
    EXPECT_EQ(n.fanSpeed(2), std::optional<uint16_t>(3000));
    EXPECT_EQ(n.fanOk(3), std::nullopt);
    EXPECT_EQ(none.fanOk(0), std::nullopt);
    EXPECT_EQ(none.fanSpeed(0), std::nullopt);
}

// Uptime is in milliseconds and is cut, not rounded: 86399999 stays at 23h 59m 59s. 90061 seconds
// are 86400 + 3600 + 60 + 1, hence 1d 01h 01m 01s; below one day the day part is left out.
// Addresses start at the highest byte, so 0xC0A80001 is 192.168.0.1.
TEST(ProcessorStatusTest, TextsOfAddressesAndUptime)
{
    EXPECT_EQ(formatMacAddress(MacA), QByteArray("00:1a:2b:3c:4d:5e"));
    EXPECT_EQ(formatIpAddress(0xC0A80001), QStringLiteral("192.168.0.1"));
    EXPECT_EQ(formatIpAddress(0), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(formatUptime(90061 * 1000ull), QStringLiteral("1d 01h 01m 01s"));
    EXPECT_EQ(formatUptime(3661 * 1000ull), QStringLiteral("01h 01m 01s"));
    EXPECT_EQ(formatUptime(0), QStringLiteral("00h 00m 00s"));
    EXPECT_EQ(formatUptime(86399999), QStringLiteral("23h 59m 59s"));
    EXPECT_EQ(cpuVendorName(9), QStringLiteral("HYGON"));
    EXPECT_EQ(cpuVendorName(4), QStringLiteral("Unknown"));
    EXPECT_EQ(cpuCodeName(1), QStringLiteral("Steppe-Eagle"));
    EXPECT_EQ(cpuCodeName(3), QStringLiteral("Unknown"));
}

namespace {

// The XML document with the uptime, which reads the clock, replaced by a fixed text.
QByteArray xmlOf(const ProcessorStatus &status)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(status.toXml(&buffer));
    QString text = QString::fromUtf8(buffer.data());
    // The pattern stops at the next "<", so just this element's text is replaced. The golden files
    // have to hold UPTIME in that place.
    text.replace(QRegularExpression(QStringLiteral("<Uptime>[^<]*</Uptime>")),
                 QStringLiteral("<Uptime>UPTIME</Uptime>"));
    return text.toUtf8();
}

} // namespace

// Compares whole texts, so a changed order or indentation fails as well, and an intended change of
// the XML needs new golden files. The run of xmllint is a check of its own: a golden file that was
// itself malformed would pass the comparison.
TEST(ProcessorStatusTest, XmlMatchesItsGoldenFileAndIsWellFormed)
{
    ProcessorStatus pc;
    // 30 characters for a field of 23, so the text comes from a field without a NUL.
    pc.fillPc({SoftwareVersion(3, 6, 1), QByteArray(30, 'x')});
    ProcessorStatus unknownFpga = nerin(false);
    // Only the first number is 0xFFFF, while an untouched version has both halves at ffff; this
    // covers the half-unknown case.
    unknownFpga.nerin.mainFpgaVersion = {0xFFFF, 3};
    // A card of another type has no readings for sensors 10 to 15: empty elements, no number.
    ProcessorStatus otherCard = nerin(true);
    otherCard.nerin.ioCardType = 2;
    ProcessorStatus noPorts = selvin();
    noPorts.portCount = 0;
    const struct
    {
        const char *file;
        ProcessorStatus status;
    } rows[] = {
        {"casko.xml", casko()},
        {"selvin.xml", selvin()},
        {"nerin.xml", nerin(true)},
        {"nerin_no_card.xml", unknownFpga},
        {"selvin_no_ports.xml", noPorts},
        {"pc.xml", pc},
        {"nerin_other_card.xml", otherCard},
    };
    QTemporaryDir folder;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.file);
        const QByteArray xml = xmlOf(row.status);
        QFile golden(QStringLiteral(PROCESSOR_STATUS_GOLDEN_DIR "/") + QString::fromLatin1(row.file));
        // An ASSERT leaves the whole test, so the rows after a missing file are not compared.
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << "missing golden file";
        EXPECT_EQ(xml.toStdString(), golden.readAll().toStdString());

        QFile written(folder.filePath(QString::fromLatin1(row.file)));
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.write(xml);
        // xmllint is another process; closing flushes the buffered text so that it sees the whole
        // document.
        written.close();
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), written.fileName()});
        // Also fails when xmllint cannot be started, so the tool has to be installed where the
        // tests run.
        ASSERT_TRUE(lint.waitForFinished(10000)) << "xmllint did not run";
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    }
}

// The routine closes its own element, so a caller goes on with siblings.
TEST(ProcessorStatusTest, WriteXmlClosesItsElementForEveryFamily)
{
    // Writes a sibling right after the record. One end element too few would put After inside
    // ProcessorStatus, and one too many would close Report before it.
    for (const ProcessorStatus &status : {casko(), selvin(), nerin(true), common(ProcessorStatus::NoFamily)}) {
        QByteArray bytes;
        QXmlStreamWriter xml(&bytes);
        xml.writeStartDocument();
        xml.writeStartElement(QStringLiteral("Report"));
        status.writeXml(xml);
        xml.writeTextElement(QStringLiteral("After"), QStringLiteral("x"));
        xml.writeEndElement();
        xml.writeEndDocument();
        EXPECT_TRUE(bytes.contains("</ProcessorStatus><After>x</After></Report>")) << bytes.toStdString();
    }
}

// The fills on a unit whose board answers nothing (no controllers installed, no driver): the
// defaults the readers rely on survive, and each fill sets its family's fixed values.
TEST(ProcessorStatusTest, FillsSetTheirFamilyAndKeepTheDefaultsOfWhatCannotBeRead)
{
    const ProcessorStatus::FirmwareIdentity firmware{SoftwareVersion(3, 6, 1), QByteArrayLiteral("abc1234")};

    ProcessorStatus n;
    n.nerin.temperatures[12] = 77;
    n.fillNerin(firmware);
    EXPECT_EQ(n.family, ProcessorStatus::Nerin);
    EXPECT_EQ(n.firmwareVersion, SoftwareVersion(3, 6, 1));
    EXPECT_EQ(n.buildRevisionText(), QStringLiteral("abc1234"));
    EXPECT_EQ(n.nerin.cpuVendor, 255) << "the CPU identity cannot be read here";
    EXPECT_EQ(n.nerin.cpuModel, 3u);
    EXPECT_EQ(n.nerin.ioCardType, ProcessorStatus::NoIoCard);
    EXPECT_EQ(n.nerin.ioCardPresent, 0);
    EXPECT_EQ(n.nerin.temperatures[12], 0) << "the fill zeroes every temperature";
    // Set again because the fill cleared it: a refresh that touched the card sensors would now
    // overwrite it.
    n.nerin.temperatures[12] = 77;
    // The first four numbers are the frame times, so maxFrameTime[3] is 4; the last one is the
    // flip delay.
    n.refresh({{1, 2, 3, 4}, 5});
    EXPECT_EQ(n.nerin.temperatures[12], 77) << "no card: the refresh leaves sensors 10 to 15 alone";
    EXPECT_EQ(n.nerin.maxFrameTime[3], 4u);
    EXPECT_EQ(n.nerin.bufferFlipDelay, 5u);
    // The raw 77 is still in the record, but the accessor holds it back because there is no card.
    EXPECT_EQ(n.temperature(12), std::nullopt);

    ProcessorStatus c;
    c.fillCasko(firmware);
    EXPECT_EQ(c.family, ProcessorStatus::Casko);
    EXPECT_EQ(c.portCount, 6);
    EXPECT_EQ(c.casko.ethExpCard.present, 1);
    EXPECT_FALSE(c.casko.mainFpgaVersion.known());

    ProcessorStatus s;
    s.fillSelvin(firmware);
    EXPECT_EQ(s.family, ProcessorStatus::Selvin);
    EXPECT_EQ(s.fanSpeed(1), std::optional<uint16_t>(0));

    // A revision of 23 characters or more fills the field without a NUL.
    ProcessorStatus pc;
    // 23 is the border case: each character fits, but no NUL does.
    pc.fillPc({SoftwareVersion(1, 0, 0), QByteArray(23, 'q')});
    EXPECT_EQ(pc.family, ProcessorStatus::NoFamily);
    EXPECT_EQ(QByteArray(pc.buildRevision, 23), QByteArray(23, 'q'));
    EXPECT_EQ(pc.buildRevisionText(), QString(23, 'q'));
}

// On the simulated board the Nerin fill takes the main FPGA's version from its register (the
// identity window's word at 4, which keeps what is written).
TEST(ProcessorStatusTest, NerinFillReadsTheMainFpgaVersionRegister)
{
    QTemporaryDir folder;
    Simulation::UnitOptions options;
    options.root = folder.path();
    Simulation::Unit unit(options);
    // Declared after the unit and so destroyed before it: the installed seams do not outlast the
    // unit they come from.
    Hardware::ScopedUnitSeams installed(unit.seams());
    {
        Hardware::RegisterHandle window;
        ASSERT_TRUE(window.open(4, 0x100, 16));
        // The high half is the major and the low half the minor number: 0x00030012 is 3 and 0x12.
        ASSERT_TRUE(window.write(4, 0x00030012));
    }
    ProcessorStatus status;
    status.fillNerin({SoftwareVersion(1, 0, 0), QByteArray()});
    EXPECT_EQ(status.nerin.mainFpgaVersion.major, 3);
    EXPECT_EQ(status.nerin.mainFpgaVersion.minor, 0x12);
}

// The Nerin fill takes the two microcontrollers' versions from the board services, which have them
// from the firmware check at bring-up; the status model shows them as major.minor.patch.
TEST(ProcessorStatusTest, NerinFillTakesTheMicrocontrollersVersions)
{
    // The fake is not passed to the fill, which reaches it without help from the test, so it has
    // to exist before fillNerin() runs.
    testing_support::FakeBoardControllers controllers;
    controllers.mainMcu = {2, 7, 12};
    controllers.hdmiMcu = {1, 4, 7};
    ProcessorStatus status;
    status.fillNerin({SoftwareVersion(1, 0, 0), QByteArray()});
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(status.nerin.mainMcuVersion), 3), hexBytes("02 07 0c"));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(status.nerin.hdmiMcuVersion), 3), hexBytes("01 04 07"));
    // Before the check ran (or for a chip that did not answer): 0.0.0.
    controllers.mainMcu = {};
    // Fills the same record a second time, so the zeros have to replace 2, 7, 12 and are not just
    // left from the constructor.
    status.fillNerin({SoftwareVersion(1, 0, 0), QByteArray()});
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(status.nerin.mainMcuVersion), 3), hexBytes("00 00 00"));
}
