/*
 * Holds the status frame encoder and decoder against one annotated 76-byte dump, and checks two
 * functions on 16-bit FSN values. The dump and a matching struct are the shared reference:
 * encoding the struct must give the dump, and decoding the dump must give the struct. The refusal
 * and tolerance tests start from the same dump and alter a few bytes, so the altered part is what
 * decides the result. The FSN tests are plain tables that include the wrap at 65535.
 */
#include "appengine/redundancy/RedundancyStatusFrame.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

using namespace Redundancy;
using testing_support::hexBytes;

namespace {

// Copies the bytes, so the result stays valid after a temporary frame passed in is gone.
QByteArray toBytes(const std::array<uint8_t, FrameLength> &frame)
{
    return QByteArray(reinterpret_cast<const char *>(frame.data()), int(frame.size()));
}

// Passes the real buffer size beside the data. The length field in bytes 2 and 3 is a separate
// statement of size, and the refusal cases set the two against each other.
std::optional<StatusFrame> decode(const QByteArray &bytes)
{
    return decodeStatusFrame(reinterpret_cast<const uint8_t *>(bytes.constData()), unsigned(bytes.size()));
}

// Must describe the same frame as sampleBytes below; a change to one needs the matching change in
// the other.
StatusFrame sampleFrame()
{
    StatusFrame frame;
    frame.fsn = 0x1234;
    frame.mode = SenderMode::Backup;
    frame.failoverRequest = true;
    frame.active = true;
    // Four different bytes, so a swapped byte order would show in the comparison.
    frame.inputLostMs = 0x01020304;
    frame.serial = "VR000017";
    frame.name = "Stage left";
    return frame;
}

// The header takes 12 bytes, then serial and name take 32 each: 12 + 32 + 32 = 76 = 0x4C. Serial
// therefore starts at offset 12 and name at 44, the offsets used by the text tests.
const char *const sampleBytes = R"(
    01                 # start
    49                 # version 4, type 9
    00 4C              # length 76
    12 34              # FSN
    1E                 # Backup (2) | request (4) | active (8) | 16
    00
    01 02 03 04        # input lost for 0x01020304 ms
    56 52 30 30 30 30 31 37 00 00 00 00 00 00 00 00   # "VR000017"
    00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00
    53 74 61 67 65 20 6C 65 66 74 00 00 00 00 00 00   # "Stage left"
    00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00
)";

} // namespace

TEST(RedundancyStatusFrame, EncodesEveryFieldAtItsOffset)
{
    EXPECT_BYTES(toBytes(encodeStatusFrame(sampleFrame())), hexBytes(sampleBytes));
}

TEST(RedundancyStatusFrame, FlagsOfAnInactivePrimaryWithoutRequest)
{
    StatusFrame frame;
    frame.mode = SenderMode::Primary;
    // Offset 6 is the flag byte: 16 is set in both checks, Primary adds 1 and FailoverDisabled
    // adds 0.
    EXPECT_EQ(encodeStatusFrame(frame)[6], 0x11);
    frame.mode = SenderMode::FailoverDisabled;
    EXPECT_EQ(encodeStatusFrame(frame)[6], 0x10);
}

TEST(RedundancyStatusFrame, DecodesWhatItEncodes)
{
    const auto decoded = decode(hexBytes(sampleBytes));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, sampleFrame());
}

TEST(RedundancyStatusFrame, RefusesWhatIsNotAWholeStatusFrame)
{
    const QByteArray good = hexBytes(sampleBytes);
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    // Cuts or extends the good frame and writes the length field high byte first, so 0x7FF becomes
    // 07 FF. Bytes gained by growing to 100 have no defined content; the refusal has to come from
    // the length alone.
    auto withLength = [&](int size, int lengthField) {
        QByteArray bytes = good.left(size);
        bytes.resize(size);
        if (size >= 4) {
            bytes[2] = char(lengthField >> 8);
            bytes[3] = char(lengthField);
        }
        return bytes;
    };
    // Works on a copy with the size and length field left intact, so the one changed byte is the
    // only reason to refuse. For example, 0x48 keeps version 4 and turns type 9 into 8.
    auto changed = [&](int offset, char value) {
        QByteArray bytes = good;
        bytes[offset] = value;
        return bytes;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"4 bytes, length field 4", withLength(4, 4)},
        {"10 bytes, length field 10", withLength(10, 10)},
        {"75 bytes, length field 75", withLength(75, 75)},
        {"76 bytes, length field 77", withLength(76, 77)},
        {"100 bytes, length field 0x7FF", withLength(100, 0x7FF)},
        {"byte 0 is 2", changed(0, 2)},
        {"message type 8", changed(1, 0x48)},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(decode(c.bytes)) << c.what;
}

TEST(RedundancyStatusFrame, TakesLongerFramesAndAnyVersion)
{
    // The buffer grows to 96 bytes while the length field still says 76, so the extra bytes must
    // not disturb decoding. Byte 1 then becomes version 7 with type 9 kept.
    QByteArray longer = hexBytes(sampleBytes) + QByteArray(20, '\x55');
    longer[1] = char(0x79);
    const auto decoded = decode(longer);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->fsn, 0x1234);
    // The top five bits of the length are not part of it.
    QByteArray highBits = hexBytes(sampleBytes);
    // 0xF8 sets just the top five bits; the remaining eleven still read 0x04C = 76.
    highBits[2] = char(0xF8);
    EXPECT_TRUE(decode(highBits));
}

TEST(RedundancyStatusFrame, ReadsATextOnlyWithinItsField)
{
    QByteArray bytes = hexBytes(sampleBytes);
    // Serial and name without any zero byte: each stops at its 32 bytes.
    for (int i = 12; i < 76; ++i)
        bytes[i] = i < 44 ? 'S' : 'N';
    const auto decoded = decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->serial, QString(32, 'S'));
    EXPECT_EQ(decoded->name, QString(32, 'N'));
    // Bytes after the terminating zero carry no meaning.
    bytes[14] = 0;
    // Bytes 12 and 13 are still 'S' and byte 14 is now zero, so two characters remain although
    // more follow.
    EXPECT_EQ(decode(bytes)->serial, "SS");
}

TEST(RedundancyStatusFrame, CutsALongTextToThirtyOneBytes)
{
    StatusFrame frame;
    frame.name = QString(40, 'x');
    const auto bytes = encodeStatusFrame(frame);
    // Offset 74 holds the 31st character and offset 75 the closing zero. The encoder keeps that
    // zero even though the decoder also accepts a field filled to all 32 bytes.
    EXPECT_EQ(bytes[44 + 30], 'x');
    EXPECT_EQ(bytes[44 + 31], 0);
    const auto decoded = decodeStatusFrame(bytes.data(), FrameLength);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->name, QString(31, 'x'));
}

// The rows follow the difference a - b modulo 65536: 1 to 32767 means after. So 1 - 65535 gives 2
// and is after, while 32768 and 0 are exactly half the range apart and neither is after the other.
TEST(RedundancyFsn, ComparesInSerialNumberArithmetic)
{
    struct Case
    {
        uint16_t a, b;
        bool after;
    };
    const Case cases[] = {
        {1, 0, true},      {0, 1, false},        {5, 5, false},         {1, 65535, true},
        {65535, 1, false}, {0, 65535, true},     {32767, 0, true},      {32768, 0, false},
        {0, 32768, false}, {40000, 10000, true}, {10000, 40000, false}, {65535, 65534, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fsnAfter(c.a, c.b), c.after) << c.a << " after " << c.b;
}

// In each row the result is the first number above partner that has the parity of own. With own 3
// and partner 6 that is 7; with own 2 it is 8, as 7 is odd.
TEST(RedundancyFsn, TakesTheNextNumberOfItsOwnParity)
{
    struct Case
    {
        uint16_t own, partner, next;
    };
    const Case cases[] = {
        {1, 0, 1},
        {0, 0, 2},
        {1, 1, 3},
        {0, 1, 2},
        {3, 6, 7},
        {2, 6, 8},
        // Past 65535 the sum wraps.
        {1, 65535, 1},
        {0, 65535, 0},
        {1, 65534, 65535},
        {0, 65534, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(nextControllingFsn(c.own, c.partner), c.next) << c.own << " over " << c.partner;
}
