// The wrapped and container forms of payloads: bytes, repeats and counts from a hostile peer.

#include "processor_comms/PacketElements.h"

#include "archive/BinaryInStream.h"
#include "archive/BinaryOutStream.h"
#include "testing/Bytes.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using testing_support::bytes;

// Runs the callback on a stream over an in-memory buffer and returns the raw bytes, so a test can
// compare them exactly or feed them to readFrom. QBuffer writes straight into data, which is
// declared first and so outlives both the buffer and the stream.
QByteArray written(const std::function<void(OutStream &)> &write)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out;
    out.setDevice(&buffer);
    write(out);
    return data;
}

// Counterpart of written. The bytes come by value because QBuffer needs a non-const array, and the
// copy lets the caller use the same data again. The stream dies when this returns, so the callback
// must do all its reading before then.
void readFrom(QByteArray data, const std::function<void(InStream &)> &read)
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&buffer);
    read(in);
}

// The two keys differ only in the first argument, the product, so a set keeps both only if its
// ordering takes the product into account.
const FixTemplateKey KeyA(1, 2, 0x032C);
const FixTemplateKey KeyB(5, 2, 0x032C);

// Only the issue varies between ids, so the tests tell one pack from another by that number alone.
// The other fields are fixed, with distinct bytes that would show a change of byte order.
FixturePackId packId(quint8 issue)
{
    FixturePackId id;
    id.sourceUuid = QUuid("{00112233-4455-6677-8899-aabbccddeeff}");
    id.firmwareVersion = 0x01020304;
    id.issue = issue;
    return id;
}

TEST(PacketElementsTest, StringListAndParameterIdBytes)
{
    // The string's length prefix counts bytes, not characters: "a" is one UTF-16 unit, so the
    // length is 2 and the text is 00 61, high byte first.
    EXPECT_BYTES(written([](OutStream &out) {
                     PacketElements::writeStringList(out, {QStringLiteral("a")});
                     PacketElements::writeParameterId(out, PID(0x0102, 3));
                 }),
                 bytes({0x00, 0x07, // tag 7
                        0x00, 0x00, 0x00, 0x01, // count
                        0x00, 0x00, 0x00, 0x02, 0x00, 'a', // "a"
                        0x00, 0x84, // tag 132
                        0x01, 0x02, 0x00, 0x03})); // id, instance
}

TEST(PacketElementsTest, KeyToPackMapBytesAndRoundTrip)
{
    // The key goes out in a different order from its constructor arguments: KeyA(1, 2, 0x032C) is
    // written as 02, 03 2C, 01.
    const std::map<FixTemplateKey, FixturePackId> map{{KeyA, packId(9)}};
    const QByteArray data = written([&](OutStream &out) { PacketElements::writeKeyToPackMap(out, map); });
    EXPECT_BYTES(data, bytes({0x00, 0x08, // tag 8
                              0x00, 0x00, 0x00, 0x01, // count
                              0x00, 0x95, 0x02, 0x03, 0x2C, 0x01, // key: tag 149, family, manufacturer, product
                              0x00, 0x97, // pack id: tag 151
                              0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE,
                              0xFF, // source
                              0x01, 0x02, 0x03, 0x04, // firmware version
                              0x09})); // issue
    readFrom(data, [&](InStream &in) {
        const auto read = PacketElements::readKeyToPackMap(in);
        // A fatal check, since dereferencing begin() of an empty map is undefined. It leaves only
        // this lambda, not the whole test.
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read.begin()->first, KeyA);
        EXPECT_EQ(read.begin()->second.issue, 9);
    });
}

TEST(PacketElementsTest, RepeatedKeysCollapseAndTheLastPackIdWins)
{
    // Built by hand because a std::set cannot hold KeyA twice, so no set could supply this input.
    // The count of 3 covers the entries sent, not the distinct keys.
    const QByteArray set = written([](OutStream &out) {
        out.beginType(9, true);
        out << quint32(3);
        PacketElements::writeKey(out, KeyA);
        PacketElements::writeKey(out, KeyB);
        PacketElements::writeKey(out, KeyA);
    });
    readFrom(set, [](InStream &in) {
        EXPECT_EQ(PacketElements::readKeySet(in), (std::set<FixTemplateKey>{KeyA, KeyB}));
    });

    // Both entries carry KeyA, with issue 1 and then issue 2. Reading must overwrite: a plain
    // std::map insert would keep the first and give 1.
    const QByteArray map = written([](OutStream &out) {
        out.beginType(8, true);
        out << quint32(2);
        PacketElements::writeKey(out, KeyA);
        PacketElements::writePackId(out, packId(1));
        PacketElements::writeKey(out, KeyA);
        PacketElements::writePackId(out, packId(2));
    });
    readFrom(map, [](InStream &in) {
        const auto read = PacketElements::readKeyToPackMap(in);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read.at(KeyA).issue, 2);
    });
}

TEST(PacketElementsTest, RoundTripsOfTheOtherForms)
{
    Bitvector bits(11);
    bits.set(0);
    bits.set(10);
    QMap<quint32, QVariant> cell{{0, QStringLiteral("name")}, {257, 12}};
    NewProjectData project;
    project.filePath = QStringLiteral("/mnt/projects/a.zvb");
    project.hdr = true;
    const std::vector<FixturePackId> ids{packId(1), packId(2)};
    // Four elements share one stream with nothing between them. The reads below must keep this
    // order, and each must consume exactly what its writer produced, or the next one starts at the
    // wrong byte.
    const QByteArray data = written([&](OutStream &out) {
        PacketElements::writeBitSet(out, bits);
        PacketElements::writeItemCell(out, cell);
        PacketElements::writeNewProjectData(out, project);
        PacketElements::writePackIdList(out, ids);
    });
    // Bits are packed lowest first: bit 0 gives 0x01 in the first byte, and bit 10 is bit 2 of the
    // second byte, giving 0x04.
    EXPECT_BYTES(data.left(9), bytes({0x00, 0x18, 0x00, 0x00, 0x00, 0x0B, 0x01, 0x04, 0x00})); // tag 24, 11 bits
    readFrom(data, [&](InStream &in) {
        EXPECT_EQ(PacketElements::readBitSet(in), bits);
        EXPECT_EQ(PacketElements::readItemCell(in), cell);
        EXPECT_EQ(PacketElements::readNewProjectData(in), project);
        const auto read = PacketElements::readPackIdList(in);
        ASSERT_EQ(read.size(), 2u);
        EXPECT_EQ(read[1].issue, 2);
    });
}

TEST(PacketElementsTest, CountsBeyondThePayloadAndWrongTagsAreRefused)
{
    // Each element: its tag and a count of 0xFFFFFFFF, then a few bytes.
    for (int tag : {7, 6, 9, 8}) {
        QByteArray data = bytes({0, tag, 0xFF, 0xFF, 0xFF, 0xFF});
        data.append(QByteArray(14, '\0')); // a 20-byte payload
        readFrom(data, [tag](InStream &in) {
            // Each tag must go to its own reader, so that the count and not the tag is what gets
            // refused. The default branch stands for tag 8; a tag added to the loop needs its own
            // case, or it would reach the map reader.
            switch (tag) {
            case 7:
                EXPECT_THROW(PacketElements::readStringList(in), std::runtime_error);
                break;
            case 6:
                EXPECT_THROW(PacketElements::readPackIdList(in), std::runtime_error);
                break;
            case 9:
                EXPECT_THROW(PacketElements::readKeySet(in), std::runtime_error);
                break;
            default:
                EXPECT_THROW(PacketElements::readKeyToPackMap(in), std::runtime_error);
                break;
            }
        });
    }
    readFrom(bytes({0x00, 0x96, 0, 0}), [](InStream &in) {
        EXPECT_THROW(PacketElements::readKey(in), std::runtime_error); // 150 where 149 is due
    });
}

} // namespace
