/*
 * Checks the binary form of counted blocks: a 16-bit type code, a 32-bit entry count, then the
 * entries, whose layout the caller's callbacks write and read. The reader is told the least number
 * of bytes an entry can take, which minimumBytes adds up from the field types, and refuses a count
 * that the rest of the stream could not hold. A corrupt count therefore fails at once instead of
 * driving a long loop. The streams are built in memory with writtenBytes and read through
 * BytesInStream.
 */
#include "archive/CountedBlock.h"

#include "StreamTestSupport.h"

#include "archive/TypeCodes.h"
#include "testing/Bytes.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

namespace {

using archive_test::BytesInStream;
using archive_test::failure;
using archive_test::writtenBytes;
using testing_support::bytes;

TEST(CountedBlockTest, MinimumBytesAddUpTheFieldsOfTheBinaryForm)
{
    using Archive::minimumBytes;
    using Archive::TypeBlock;
    EXPECT_EQ(minimumBytes<>(), 0u);
    // 1 + 2 + 4 + 8 bytes.
    EXPECT_EQ((minimumBytes<quint8, quint16, quint32, quint64>()), 15u);
    // A bool takes one byte, so the sum is 1 + 1 + 2 + 4 + 8.
    EXPECT_EQ((minimumBytes<bool, qint8, qint16, qint32, qint64>()), 16u);
    // Old streams may hold single-precision values; a double is never shorter than eight.
    EXPECT_EQ((minimumBytes<float, double>()), 12u);
    EXPECT_EQ((minimumBytes<QString, QByteArray>()), 8u) << "the lengths of empty ones";
    // QVariant counts 5 (a 32-bit type and a null flag byte), QUuid 16, QPoint two 32-bit integers
    // and QPointF two doubles: 5 + 16 + 8 + 16 = 45.
    EXPECT_EQ((minimumBytes<QVariant, QUuid, QPoint, QPointF>()), 45u);
    // The block's code takes two bytes, ahead of a 32-bit value: 2 + 4.
    EXPECT_EQ((minimumBytes<TypeBlock, quint32>()), 6u);
}

TEST(CountedBlockTest, WritesTheCodeTheCountAndTheEntriesAndReadsThemBack)
{
    // A std::map iterates in key order, which fixes the order of the expected bytes. The two bytes
    // of each key differ, so a swapped byte order would show.
    const std::map<quint16, quint8> entries = {{0x0102, 0x03}, {0x0405, 0x06}};
    const QByteArray written = writtenBytes([&](OutStream &out) {
        Archive::writeCountedBlock(out, Archive::TypeCode::Map, entries,
                                   [&](const auto &entry) { out << entry.first << entry.second; });
    });
    EXPECT_BYTES(written,
                 bytes({
                     0x00, 0x08, // map block
                     0x00, 0x00, 0x00, 0x02, // entry count
                     0x01, 0x02, 0x03, // key, value
                     0x04, 0x05, 0x06, // key, value
                 }));
    BytesInStream in(written);
    std::map<quint16, quint8> read;
    std::vector<uint32_t> indices;
    // An entry takes 2 + 1 = 3 bytes, so two entries need exactly the 6 bytes left after the
    // count.
    const uint32_t count = Archive::readCountedBlock(in.stream(), Archive::TypeCode::Map,
                                                     Archive::minimumBytes<quint16, quint8>(), [&](uint32_t index) {
                                                         // The callback must read exactly one entry, as the
                                                         // next call starts where this one stops. It may take
                                                         // the entry's index, as here, or no argument, as in
                                                         // the tests below.
                                                         quint16 key = 0;
                                                         quint8 value = 0;
                                                         in.stream() >> key >> value;
                                                         read[key] = value;
                                                         indices.push_back(index);
                                                     });
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(read, entries);
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(in.stream().bytesLeft(), 0u);
}

// The count is checked at the edge: as many entries as the bytes left can hold pass, one more
// fails before any entry is read; the limits of the format come first.
TEST(CountedBlockTest, ACountIsCheckedAgainstTheBytesLeftAtItsEdge)
{
    struct Case
    {
        quint32 count;
        const char *failure;
    };
    const Case cases[] = {
        {0, "no exception"},
        {3, "no exception"},
        {4, "Count 4 exceeds the data left in the stream"},
        {0xFFFFFFFF, "Count 4294967295 exceeds the data left in the stream"},
    };
    for (const Case &c : cases) {
        // Six bytes follow the count: three entries of two.
        const QByteArray data =
            writtenBytes([&](OutStream &out) { out << quint16(6) << c.count << qint16(1) << qint16(2) << qint16(3); });
        // Code 6 is the one expected for Vector. At two bytes an entry, 3 x 2 = 6 just fits and 4
        // x 2 = 8 does not; a count of 0 passes and leaves the six bytes unread.
        BytesInStream in(data);
        int entriesRead = 0;
        EXPECT_EQ(failure([&] {
                      Archive::readCountedBlock(in.stream(), Archive::TypeCode::Vector, 2, [&] {
                          qint16 value = 0;
                          in.stream() >> value;
                          ++entriesRead;
                      });
                  }),
                  c.failure)
            << c.count;
        if (c.count > 3) {
            EXPECT_EQ(entriesRead, 0) << "nothing read past a refused count";
        }
    }

    // Three entries need 6 of the 8 bytes here, so the count passes the size check and only the
    // caller's own limit can refuse it.
    const QByteArray three = writtenBytes([](OutStream &out) { out << quint16(6) << quint32(3) << quint64(0); });
    BytesInStream in(three);
    EXPECT_EQ(failure([&] {
                  Archive::readCountedBlock(
                      in.stream(), Archive::TypeCode::Vector, 2, [] {},
                      [](uint32_t count) {
                          if (count > 2)
                              throw std::runtime_error("at most 2");
                      });
              }),
              "at most 2");
}

TEST(CountedBlockTest, ABlockOfAnotherCodeIsRefused)
{
    // 9 stands where Map's 8 is expected. The count is 0, so the size check cannot be what refuses
    // the block.
    const QByteArray set = writtenBytes([](OutStream &out) { out << quint16(9) << quint32(0); });
    BytesInStream in(set);
    EXPECT_NE(failure([&] { Archive::readCountedBlock(in.stream(), Archive::TypeCode::Map, 1, [] {}); }),
              "no exception");
}

TEST(CountedBlockTest, ACountWithoutABlockIsCheckedToo)
{
    const QByteArray data = writtenBytes([](OutStream &out) { out << quint32(2) << quint32(7); });
    BytesInStream fits(data);
    EXPECT_EQ(Archive::readCount(fits.stream(), 2), 2u);
    // Four bytes follow the count: 2 x 2 fits them, 2 x 4 = 8 does not. The first read has used up
    // its count, so this one needs a stream of its own.
    BytesInStream tooMany(data);
    EXPECT_EQ(failure([&] { Archive::readCount(tooMany.stream(), 4); }), "Count 2 exceeds the data left in the stream");
}

} // namespace
