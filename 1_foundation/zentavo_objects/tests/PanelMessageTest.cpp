#include "zentavo_objects/PanelMessage.h"

#include "testing/Bytes.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

namespace {

using testing_support::bytes;

// A frame buffer of the given capacity holding a header of version, type and length.
struct Frame
{
    explicit Frame(int version, int type = 5, size_t capacity = 64, int length = 8) : data(capacity, 0)
    {
        data[0] = 1;
        data[1] = quint8(version << 4 | type);
        setPanelFrameLength(data.data(), data.size(), length);
    }

    quint8 *bytes() { return data.data(); }
    size_t size() const { return data.size(); }
    int length() const { return panelFrameLength(data.data(), data.size()); }
    QByteArray used() const { return QByteArray(reinterpret_cast<const char *>(data.data()), length()); }

    std::vector<quint8> data;
};

Frame message(int version, PanelItemKind kind, size_t capacity = 64)
{
    Frame frame(version, 5, capacity);
    frame.data[PanelFrame::ItemKindByte] = quint8(kind);
    return frame;
}

// A received frame: exactly these bytes.
std::vector<quint8> received(const QByteArray &data)
{
    return std::vector<quint8>(data.begin(), data.end());
}

TEST(PanelFrameHeaderTest, LengthKeepsTheOtherBitsOfByteTwo)
{
    Frame frame(4, 6, 2048, 0);
    frame.data[2] = 0xF8;
    ASSERT_TRUE(setPanelFrameLength(frame.bytes(), frame.size(), 0x5A3));
    EXPECT_EQ(frame.data[2], 0xFD);
    EXPECT_EQ(frame.data[3], 0xA3);
    EXPECT_EQ(panelFrameLength(frame.bytes(), frame.size()), 0x5A3);
    EXPECT_EQ(panelFrameVersion(frame.bytes(), frame.size()), 4);

    EXPECT_FALSE(setPanelFrameLength(frame.bytes(), frame.size(), 2048));
    EXPECT_FALSE(setPanelFrameLength(frame.bytes(), 100, 101));
    EXPECT_FALSE(setPanelFrameLength(frame.bytes(), 3, 3));
    EXPECT_EQ(panelFrameLength(frame.bytes(), 3), -1);
    EXPECT_EQ(panelFrameVersion(frame.bytes(), 1), -1);
    EXPECT_EQ(panelFrameLength(frame.bytes(), frame.size()), 0x5A3);
}

TEST(PanelMessageTest, ReadRequestsOfBothIdSizes)
{
    Frame v2 = message(2, PanelItemKind::Ids);
    ASSERT_TRUE(panelMessageAppendId(v2.bytes(), v2.size(), 0xA305, 7));
    ASSERT_TRUE(panelMessageAppendId(v2.bytes(), v2.size(), 0x0002, 0));
    EXPECT_BYTES(v2.used(),
                 bytes({0x01, 0x25, 0x00, 0x0E, 0x00, 0x00, // header, length 14
                        0x00, 0x02, // kind 0, two items
                        0xA3, 0x05, 0x07, 0x00, 0x02, 0x00}));
    EXPECT_EQ(panelMessageItemOffset(v2.bytes(), v2.size(), 1), 3);
    EXPECT_EQ(panelMessageItemId(v2.bytes(), v2.size(), 0), 0xA305);
    EXPECT_EQ(panelMessageItemSubIndex(v2.bytes(), v2.size(), 0), 7);
    EXPECT_EQ(panelMessageItemLength(v2.bytes(), v2.size(), 0), 0);

    Frame v1 = message(1, PanelItemKind::Ids);
    ASSERT_TRUE(panelMessageAppendId(v1.bytes(), v1.size(), 0x1234, 9));
    ASSERT_TRUE(panelMessageAppendId(v1.bytes(), v1.size(), 0x5678, 9));
    EXPECT_BYTES(v1.used(), bytes({0x01, 0x15, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x02, 0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(panelMessageItemOffset(v1.bytes(), v1.size(), 1), 2);
    EXPECT_EQ(panelMessageItemId(v1.bytes(), v1.size(), 1), 0x5678);
    EXPECT_EQ(panelMessageItemSubIndex(v1.bytes(), v1.size(), 1), 0);
}

TEST(PanelMessageTest, AppendersRefuseOtherKinds)
{
    for (PanelItemKind kind : {PanelItemKind::Values, PanelItemKind::Writes, PanelItemKind::IdsWithByte}) {
        Frame frame = message(2, kind);
        const std::vector<quint8> before = frame.data;
        EXPECT_FALSE(panelMessageAppendId(frame.bytes(), frame.size(), 1, 0)) << int(kind);
        EXPECT_EQ(frame.data, before) << int(kind);
    }
    const quint8 data[] = {1, 2};
    for (PanelItemKind kind : {PanelItemKind::Ids, PanelItemKind::IdsWithByte}) {
        Frame frame = message(2, kind);
        EXPECT_FALSE(panelMessageAppendData(frame.bytes(), frame.size(), 1, 0, data, 2)) << int(kind);
        EXPECT_EQ(frame.length(), 8);
    }
    for (PanelItemKind kind : {PanelItemKind::Ids, PanelItemKind::Writes}) {
        Frame frame = message(2, kind);
        EXPECT_FALSE(panelMessageAppendByte(frame.bytes(), frame.size(), 1, 0, 5)) << int(kind);
        EXPECT_FALSE(panelMessageAppendRaw(frame.bytes(), frame.size(), data, 2, 1)) << int(kind);
        EXPECT_EQ(frame.length(), 8);
    }
}

TEST(PanelMessageTest, WritesAndTheirItems)
{
    Frame frame = message(2, PanelItemKind::Writes);
    const quint8 value[] = {0xDE, 0xAD, 0xBE, 0xEF};
    ASSERT_TRUE(panelMessageAppendData(frame.bytes(), frame.size(), 203, 1, value, 4));
    ASSERT_TRUE(panelMessageAppendData(frame.bytes(), frame.size(), 5, 0, nullptr, 0));
    ASSERT_TRUE(panelMessageAppendData(frame.bytes(), frame.size(), 202, 2, value + 2, 2));
    EXPECT_BYTES(frame.used(), bytes({0x01, 0x25, 0x00, 0x1A, 0x00, 0x00, 0x02, 0x03, // header, kind 2, 3 items
                                      0x00, 0xCB, 0x01, 0x04, 0xDE, 0xAD, 0xBE, 0xEF, // 203.1, 4 bytes
                                      0x00, 0x05, 0x00, 0x00, // 5.0, no data
                                      0x00, 0xCA, 0x02, 0x02, 0xBE, 0xEF})); // 202.2, 2 bytes

    const int offsets[] = {0, 8, 12};
    const quint16 ids[] = {203, 5, 202};
    const quint8 lengths[] = {4, 0, 2};
    const quint8 subIndices[] = {1, 0, 2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(panelMessageItemOffset(frame.bytes(), frame.size(), i), offsets[i]) << i;
        EXPECT_EQ(panelMessageItemId(frame.bytes(), frame.size(), i), ids[i]) << i;
        EXPECT_EQ(panelMessageItemSubIndex(frame.bytes(), frame.size(), i), subIndices[i]) << i;
        EXPECT_EQ(panelMessageItemLength(frame.bytes(), frame.size(), i), lengths[i]) << i;
        EXPECT_EQ(panelMessageItemByte(frame.bytes(), frame.size(), i), 0) << i;
    }
    quint8 out[8] = {};
    ASSERT_TRUE(panelMessageItemData(frame.bytes(), frame.size(), 0, out, sizeof out));
    EXPECT_BYTES(QByteArray(reinterpret_cast<char *>(out), 4), bytes({0xDE, 0xAD, 0xBE, 0xEF}));
    quint8 two[2] = {};
    ASSERT_TRUE(panelMessageItemData(frame.bytes(), frame.size(), 0, two, 2));
    EXPECT_EQ(two[1], 0xAD);
    // No item 3, none at -1.
    EXPECT_EQ(panelMessageItemOffset(frame.bytes(), frame.size(), 3), -1);
    EXPECT_EQ(panelMessageItemOffset(frame.bytes(), frame.size(), -1), -1);
    EXPECT_EQ(panelMessageItemId(frame.bytes(), frame.size(), 3), 0xFFFF);
    EXPECT_FALSE(panelMessageItemData(frame.bytes(), frame.size(), 3, out, sizeof out));

    // A value longer than a length byte can say is refused.
    const std::vector<quint8> big(256, 1);
    Frame large = message(2, PanelItemKind::Writes, 1024);
    EXPECT_FALSE(panelMessageAppendData(large.bytes(), large.size(), 1, 0, big.data(), big.size()));
    EXPECT_TRUE(panelMessageAppendData(large.bytes(), large.size(), 1, 0, big.data(), 200));
}

// A length byte equal to the marker (255 from version 2, 0 before) is an error item with one byte.
TEST(PanelMessageTest, ErrorItemsOfValueReplies)
{
    const struct
    {
        int version;
        QByteArray items;
        int secondOffset;
    } cases[] = {
        {2, bytes({0x00, 0x10, 0x00, 0xFF, 0x01, 0x00, 0x11, 0x03, 0x01, 0xAB}), 5},
        {1, bytes({0x00, 0x10, 0x00, 0x01, 0x00, 0x11, 0x01, 0xAB}), 4},
    };
    for (const auto &c : cases) {
        QByteArray reply = bytes({0x01, c.version << 4 | 5, 0x00, 8 + int(c.items.size()), 0x07, 0x00, 0x01, 0x02});
        reply += c.items;
        std::vector<quint8> frame = received(reply);
        EXPECT_EQ(panelMessageItemOffset(frame.data(), frame.size(), 1), c.secondOffset) << c.version;
        EXPECT_EQ(panelMessageItemId(frame.data(), frame.size(), 0), 0x10) << c.version;
        EXPECT_EQ(panelMessageItemLength(frame.data(), frame.size(), 0), c.version == 2 ? 0xFF : 0x00);
        EXPECT_EQ(panelMessageItemByte(frame.data(), frame.size(), 0), 0x01) << c.version;
        quint8 data[4] = {};
        ASSERT_TRUE(panelMessageItemData(frame.data(), frame.size(), 0, data, sizeof data)) << c.version;
        EXPECT_EQ(data[0], 0x01) << c.version;
        // Only the error item's one byte is copied.
        EXPECT_EQ(data[1], 0x00) << c.version;
        EXPECT_EQ(panelMessageItemId(frame.data(), frame.size(), 1), 0x11) << c.version;
        EXPECT_EQ(panelMessageItemByte(frame.data(), frame.size(), 1), 0) << c.version;
    }
}

TEST(PanelMessageTest, AcknowledgementsAndRawItems)
{
    Frame acks = message(2, PanelItemKind::IdsWithByte);
    ASSERT_TRUE(panelMessageAppendByte(acks.bytes(), acks.size(), 0x0203, 1, 0x00));
    ASSERT_TRUE(panelMessageAppendByte(acks.bytes(), acks.size(), 0x0005, 0, 0x04));
    EXPECT_BYTES(acks.used(),
                 bytes({0x01, 0x25, 0x00, 0x10, 0, 0, 0x03, 0x02, 0x02, 0x03, 0x01, 0x00, 0x00, 0x05, 0x00, 0x04}));
    EXPECT_EQ(panelMessageItemOffset(acks.bytes(), acks.size(), 1), 4);
    EXPECT_EQ(panelMessageItemByte(acks.bytes(), acks.size(), 1), 0x04);
    EXPECT_EQ(panelMessageItemLength(acks.bytes(), acks.size(), 1), 0);
    quint8 data[2];
    EXPECT_FALSE(panelMessageItemData(acks.bytes(), acks.size(), 1, data, 2));

    Frame values = message(2, PanelItemKind::Values);
    ASSERT_TRUE(panelMessageAppendByte(values.bytes(), values.size(), 0x0010, 2, 0x09));
    EXPECT_BYTES(values.used().mid(8), bytes({0x00, 0x10, 0x02, 0xFF, 0x09}));
    EXPECT_EQ(panelMessageItemByte(values.bytes(), values.size(), 0), 0x09);

    // Version 1 items have no sub-index, and the marker is 0.
    Frame oldValues = message(1, PanelItemKind::Values);
    ASSERT_TRUE(panelMessageAppendByte(oldValues.bytes(), oldValues.size(), 0x0010, 2, 0x09));
    EXPECT_BYTES(oldValues.used().mid(8), bytes({0x00, 0x10, 0x00, 0x09}));
    EXPECT_EQ(panelMessageItemByte(oldValues.bytes(), oldValues.size(), 0), 0x09);

    const QByteArray raw = bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x05});
    ASSERT_TRUE(panelMessageAppendRaw(acks.bytes(), acks.size(), reinterpret_cast<const quint8 *>(raw.data()),
                                      size_t(raw.size()), 2));
    EXPECT_EQ(acks.data[PanelFrame::ItemCountByte], 4);
    EXPECT_EQ(acks.length(), 24);
    EXPECT_EQ(panelMessageItemId(acks.bytes(), acks.size(), 3), 0x0002);
    EXPECT_EQ(panelMessageItemByte(acks.bytes(), acks.size(), 3), 0x05);
}

TEST(PanelMessageTest, AppendsStopAtTheBufferTheLengthAndTheCount)
{
    // Capacity: an item that does not fit the buffer is not written at all.
    Frame small = message(2, PanelItemKind::Ids, 13);
    EXPECT_TRUE(panelMessageAppendId(small.bytes(), small.size(), 1, 0));
    const std::vector<quint8> before = small.data;
    EXPECT_FALSE(panelMessageAppendId(small.bytes(), small.size(), 2, 0));
    EXPECT_EQ(small.data, before);

    // The count byte: at most 255 items.
    Frame full = message(1, PanelItemKind::Ids, 1024);
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(panelMessageAppendId(full.bytes(), full.size(), quint16(i), 0)) << i;
    EXPECT_FALSE(panelMessageAppendId(full.bytes(), full.size(), 255, 0));
    EXPECT_EQ(full.data[PanelFrame::ItemCountByte], 255);
    EXPECT_EQ(panelMessageItemId(full.bytes(), full.size(), 254), 254);

    // The 11-bit length: a buffer larger than 2047 bytes still stops there.
    Frame huge = message(2, PanelItemKind::Writes, 4096);
    const std::vector<quint8> value(255, 7);
    int appended = 0;
    while (panelMessageAppendData(huge.bytes(), huge.size(), 1, 0, value.data(), value.size()))
        ++appended;
    EXPECT_EQ(appended, (2047 - 8) / 259);
    EXPECT_LE(huge.length(), 2047);

    // A header whose length is below the items' start, or beyond the buffer, takes no items.
    Frame broken = message(2, PanelItemKind::Ids, 32);
    setPanelFrameLength(broken.bytes(), broken.size(), 4);
    EXPECT_FALSE(panelMessageAppendId(broken.bytes(), broken.size(), 1, 0));
    setPanelFrameLength(broken.bytes(), broken.size(), 30);
    EXPECT_FALSE(panelMessageAppendId(broken.bytes(), 20, 1, 0));
    EXPECT_FALSE(panelMessageAppendId(broken.bytes(), 7, 1, 0));

    Frame raw = message(2, PanelItemKind::IdsWithByte, 32);
    const quint8 bytes4[] = {1, 2, 3, 4};
    EXPECT_FALSE(panelMessageAppendRaw(raw.bytes(), raw.size(), bytes4, 4, 256));
    EXPECT_FALSE(panelMessageAppendRaw(raw.bytes(), raw.size(), bytes4, 4, -1));
    EXPECT_FALSE(panelMessageAppendRaw(raw.bytes(), 10, bytes4, 4, 1));

    Frame sized = message(2, PanelItemKind::Ids, 64);
    EXPECT_TRUE(panelMessageSetLength(sized.bytes(), sized.size(), 30));
    EXPECT_EQ(sized.length(), 50);
    EXPECT_FALSE(panelMessageSetLength(sized.bytes(), sized.size(), 45));
    EXPECT_FALSE(panelMessageSetLength(sized.bytes(), sized.size(), -1));
    EXPECT_EQ(sized.length(), 50);
}

// Items are read only where both the received bytes and the frame's length hold them.
TEST(PanelMessageTest, ShortAndOverclaimingFramesGiveNoItems)
{
    // Claims 3 items of 4 data bytes each, holds one and a half.
    const QByteArray frame = bytes({0x01, 0x25, 0x00, 0x1C, 0x00, 0x00, 0x01, 0x03, // length 28, 3 items
                                    0x00, 0x01, 0x00, 0x04, 1,    2,    3,    4, // item 0
                                    0x00, 0x02, 0x00, 0x04, 5,    6}); // item 1, cut short
    std::vector<quint8> bytesReceived = received(frame);
    EXPECT_EQ(panelMessageItemOffset(bytesReceived.data(), bytesReceived.size(), 0), 0);
    EXPECT_EQ(panelMessageItemOffset(bytesReceived.data(), bytesReceived.size(), 1), -1);
    EXPECT_EQ(panelMessageItemOffset(bytesReceived.data(), bytesReceived.size(), 2), -1);
    EXPECT_EQ(panelMessageItemId(bytesReceived.data(), bytesReceived.size(), 1), 0xFFFF);
    quint8 data[8];
    EXPECT_FALSE(panelMessageItemData(bytesReceived.data(), bytesReceived.size(), 1, data, sizeof data));

    // The length field cuts a frame that carries more bytes than it says.
    QByteArray padded = frame.left(16) + QByteArray(40, '\x11');
    padded[3] = 12; // the frame ends inside item 0
    std::vector<quint8> paddedBytes = received(padded);
    EXPECT_EQ(panelMessageItemOffset(paddedBytes.data(), paddedBytes.size(), 0), -1);

    // Headers alone, or less.
    for (int size = 0; size <= 8; ++size) {
        std::vector<quint8> cut = received(frame.left(size));
        EXPECT_EQ(panelMessageItemOffset(cut.data(), cut.size(), 0), -1) << size;
        EXPECT_EQ(panelMessageItemId(cut.data(), cut.size(), 0), 0xFFFF) << size;
        EXPECT_EQ(panelMessageItemSubIndex(cut.data(), cut.size(), 0), 0) << size;
    }
    // Kinds above 3 have no items.
    std::vector<quint8> unknownKind = received(frame);
    unknownKind[6] = 4;
    EXPECT_EQ(panelMessageItemOffset(unknownKind.data(), unknownKind.size(), 0), -1);
    EXPECT_EQ(panelMessageItemId(unknownKind.data(), unknownKind.size(), 0), 0xFFFF);
}

// Builds an announcement of the version with `entries` node entries at their places.
QByteArray announcement(int version, int length, const std::vector<std::pair<int, int>> &entries)
{
    int size = std::max(length, 8);
    for (const auto &entry : entries)
        size = std::max(size, entry.first + 5);
    QByteArray frame(size, '\0');
    frame[0] = 1;
    frame[1] = char(version << 4 | 3);
    frame[2] = char(length >> 8);
    frame[3] = char(length);
    for (const auto &[offset, slot] : entries) {
        frame[offset] = char(slot);
        frame[offset + 1] = char(0x03); // manufacturer 0x032C
        frame[offset + 2] = char(0x2C);
        frame[offset + 3] = char(slot + 1); // family
        frame[offset + 4] = char(slot + 2); // product
    }
    return frame;
}

TEST(AnnouncementTest, EntriesOfEachVersion)
{
    const struct
    {
        int version;
        int length;
        std::vector<std::pair<int, int>> entries; // offset, sub slot
    } cases[] = {
        {4, 37, {{26, 0}, {32, 5}}}, {4, 32, {{26, 0}}},
        {3, 36, {{26, 0}, {32, 5}}}, // the count formula claims two, the second ends past 36
        {3, 37, {{26, 0}, {32, 5}}}, {0, 42, {{26, 0}, {32, 5}, {37, 9}}},
        {2, 35, {{25, 0}, {30, 5}}}, {2, 30, {{25, 0}}},
        {1, 29, {{24, 3}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " length " << c.length);
        std::vector<quint8> frame = received(announcement(c.version, c.length, c.entries));
        // Version 3 at length 36 claims a second entry that does not fit: only the first counts.
        const size_t expected = c.version == 3 && c.length == 36 ? 1 : c.entries.size();
        ASSERT_EQ(announcementEntryCount(frame.data(), frame.size()), int(expected));
        for (size_t i = 0; i < expected; ++i) {
            const std::optional<AnnouncementEntry> entry = announcementEntry(frame.data(), frame.size(), int(i));
            ASSERT_TRUE(entry) << i;
            const int slot = c.entries[i].second;
            EXPECT_EQ(entry->subSlot, slot) << i;
            EXPECT_EQ(entry->key, FixTemplateKey(quint8(slot + 2), quint8(slot + 1), 0x032C)) << i;
        }
        EXPECT_FALSE(announcementEntry(frame.data(), frame.size(), int(expected)));
        EXPECT_FALSE(announcementEntry(frame.data(), frame.size(), -1));
    }

    // Version 1: every index reads the one entry.
    std::vector<quint8> v1 = received(announcement(1, 39, {{24, 3}}));
    EXPECT_EQ(announcementEntryCount(v1.data(), v1.size()), 3);
    EXPECT_EQ(announcementEntry(v1.data(), v1.size(), 2)->subSlot, 3);
}

TEST(AnnouncementTest, ShortFramesHoldNoEntries)
{
    const struct
    {
        int version;
        int length;
        size_t received;
    } cases[] = {
        {4, 31, 31}, // below the fixed part
        {4, 0, 64},  {2, 10, 64}, // (10 - 29) / 5 + 1 would be -2
        {1, 28, 28}, {4, 37, 30}, // the length says two entries, fewer bytes came
        {4, 37, 3},
    };
    for (const auto &c : cases) {
        QByteArray data = announcement(c.version, c.length, {{26, 0}, {32, 1}});
        data.resize(int(c.received));
        std::vector<quint8> frame = received(data);
        const int count = announcementEntryCount(frame.data(), frame.size());
        EXPECT_EQ(count, 0) << c.version << " " << c.length << " " << c.received;
        EXPECT_FALSE(announcementEntry(frame.data(), frame.size(), 0));
    }
}

TEST(AnnouncementTest, PortFlags)
{
    const struct
    {
        int version;
        quint8 status;
        quint8 flags;
    } cases[] = {
        {2, 0xFF, 0xFF},
        {4, 0x0A, 0x0A}, // as sent
        // version 1: ((s >> 1) & 3) | (s & 0x81), bit 1 also from bit 3
        {1, 0x00, 0x00},
        {1, 0x01, 0x01},
        {1, 0x02, 0x01},
        {1, 0x04, 0x02},
        {1, 0x08, 0x02},
        {1, 0x80, 0x80},
        {1, 0x70, 0x00},
        {1, 0xFF, 0x83},
    };
    for (const auto &c : cases) {
        QByteArray data = announcement(c.version, 32, {});
        data[20] = char(c.status);
        data[21] = char(0x42);
        std::vector<quint8> frame = received(data);
        EXPECT_EQ(announcementFlags(frame.data(), frame.size(), false), c.flags) << c.version << " " << int(c.status);
        EXPECT_TRUE(announcementFlags(frame.data(), frame.size(), true));
    }
    std::vector<quint8> shortFrame = received(announcement(2, 21, {}));
    EXPECT_TRUE(announcementFlags(shortFrame.data(), shortFrame.size(), false));
    EXPECT_FALSE(announcementFlags(shortFrame.data(), shortFrame.size(), true));
    EXPECT_FALSE(announcementFlags(shortFrame.data(), 20, false));
}

TEST(AnnouncementTest, ReplyBlocks)
{
    PanelFrameBlock block;
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = quint8(0xA0 + i);

    Frame tagged(4, 3, 128, 46);
    ASSERT_TRUE(announcementAppendTaggedBlock(tagged.bytes(), tagged.size(), 0x5C, block));
    EXPECT_EQ(tagged.length(), 84);
    EXPECT_EQ(tagged.data[51], 0x5C);
    EXPECT_EQ(tagged.data[52], 0xA0);
    EXPECT_EQ(tagged.data[83], 0xBF);
    Frame tooSmall(4, 3, 80, 46);
    EXPECT_FALSE(announcementAppendTaggedBlock(tooSmall.bytes(), tooSmall.size(), 0x5C, block));
    EXPECT_EQ(tooSmall.length(), 46);

    Frame reply(4, 3, 128, 46);
    ASSERT_TRUE(announcementAppendBlock(reply.bytes(), reply.size(), block));
    EXPECT_EQ(reply.length(), 78);
    EXPECT_EQ(reply.data[46], 0xA0);
    ASSERT_TRUE(announcementAppendBlock(reply.bytes(), reply.size(), block));
    EXPECT_EQ(reply.length(), 110);
    EXPECT_EQ(reply.data[78], 0xA0);
    EXPECT_EQ(reply.data[109], 0xBF);
    // Full: nothing more.
    const std::vector<quint8> before = reply.data;
    EXPECT_FALSE(announcementAppendBlock(reply.bytes(), reply.size(), block));
    EXPECT_EQ(reply.data, before);
    Frame narrow(4, 3, 100, 78);
    EXPECT_FALSE(announcementAppendBlock(narrow.bytes(), narrow.size(), block));
}

TEST(BlockFrameTest, LongLayoutPayloadsAndWords)
{
    Frame frame(4, 6, 1048, 20);
    std::fill(frame.data.begin() + 6, frame.data.end(), quint8(0x77));
    ASSERT_TRUE(blockFrameInit(frame.bytes(), frame.size(), 49, 0));
    EXPECT_EQ(frame.data[6], 0);
    EXPECT_EQ(frame.data[7], 49);
    for (int i = 8; i < 20; ++i)
        EXPECT_EQ(frame.data[size_t(i)], 0) << i;
    EXPECT_EQ(frame.data[20], 0x77);

    ASSERT_TRUE(blockFrameSetWord(frame.bytes(), frame.size(), 1640));
    EXPECT_EQ(frame.length(), 24);
    EXPECT_BYTES(frame.used().mid(20), bytes({0x00, 0x00, 0x06, 0x68}));

    const std::vector<quint8> chunk(2000, 0x5A);
    ASSERT_TRUE(blockFrameSetPayload(frame.bytes(), frame.size(), chunk.data(), chunk.size()));
    // At most 1024 bytes per chunk.
    EXPECT_EQ(frame.length(), 20 + 1024);
    EXPECT_EQ(frame.data[1043], 0x5A);

    Frame shortLayout(2, 6, 64, 17);
    const quint8 data[] = {1, 2, 3};
    ASSERT_TRUE(blockFrameSetPayload(shortLayout.bytes(), shortLayout.size(), data, 3));
    EXPECT_EQ(shortLayout.length(), 20);
    EXPECT_BYTES(shortLayout.used().mid(17), bytes({1, 2, 3}));

    Frame small(4, 6, 30, 20);
    EXPECT_FALSE(blockFrameSetPayload(small.bytes(), small.size(), data, 11));
    EXPECT_TRUE(blockFrameSetPayload(small.bytes(), small.size(), data, 3));
    EXPECT_FALSE(blockFrameInit(small.bytes(), 19, 1, 1));
    EXPECT_FALSE(blockFrameSetWord(small.bytes(), 23, 1));
}

TEST(BlockFrameTest, VersionTwoAndLowerTakeTheShortLayout)
{
    Frame frame(4, 6, 64, 24);
    ASSERT_TRUE(blockFrameInit(frame.bytes(), frame.size(), 15, 1));
    frame.data[8] = 0xEE; // write start's extra byte
    frame.data[12] = 0xC1; // challenge answer 0xC1C2C3C4
    frame.data[13] = 0xC2;
    frame.data[14] = 0xC3;
    frame.data[15] = 0xC4;
    frame.data[19] = 0x40; // offset 64
    ASSERT_TRUE(blockFrameSetWord(frame.bytes(), frame.size(), 1024));

    ASSERT_TRUE(blockFrameSetVersion(frame.bytes(), frame.size(), 2));
    EXPECT_EQ(panelFrameVersion(frame.bytes(), frame.size()), 2);
    EXPECT_EQ(frame.length(), 21);
    EXPECT_BYTES(frame.used(), bytes({0x01, 0x26, 0x00, 0x15, 0x00, 0x00, 0x01, 0x0F, // header, write start, block 15
                                      0x00, // zero
                                      0xC1, 0xC2, 0xC3, 0xC4, // challenge answer
                                      0x00, 0x00, 0x00, 0x40, // offset
                                      0x00, 0x00, 0x04, 0x00})); // total
    // Once short, a further lower version only changes the nibble.
    ASSERT_TRUE(blockFrameSetVersion(frame.bytes(), frame.size(), 1));
    EXPECT_EQ(frame.length(), 21);
    EXPECT_EQ(frame.data[1], 0x16);
    EXPECT_EQ(frame.data[9], 0xC1);

    Frame longer(3, 6, 64, 24);
    ASSERT_TRUE(blockFrameSetVersion(longer.bytes(), longer.size(), 4));
    EXPECT_EQ(longer.length(), 24);
    EXPECT_EQ(longer.data[1], 0x46);
    EXPECT_FALSE(blockFrameSetVersion(longer.bytes(), longer.size(), 16));
    Frame tiny(4, 6, 64, 9);
    EXPECT_FALSE(blockFrameSetVersion(tiny.bytes(), tiny.size(), 2));
    EXPECT_EQ(tiny.data[1], 0x46);
}

// Every reader, on random frames of every small size: no reader may return anything that depends
// on bytes beyond the received ones, and every item it reports lies inside the frame.
TEST(PanelMessageFuzzTest, RandomAndTruncatedFramesStayInside)
{
    std::mt19937 random(2024);
    for (int round = 0; round < 3000; ++round) {
        const size_t size = random() % 80;
        std::vector<quint8> frame(size);
        for (quint8 &b : frame)
            b = quint8(random());
        if (size > 1 && random() % 2)
            frame[1] = quint8((random() % 5) << 4 | (random() % 2 ? 5 : 3));
        if (size > 6 && random() % 2)
            frame[6] = quint8(random() % 4);
        if (size > 3 && random() % 2) {
            frame[2] = 0;
            frame[3] = quint8(random() % 90);
        }

        // The same bytes followed by two different fillers.
        std::vector<quint8> a = frame;
        std::vector<quint8> b = frame;
        a.resize(size + 300, 0x00);
        b.resize(size + 300, 0xFF);
        const auto same = [&](const char *what, auto reader) {
            EXPECT_EQ(reader(a.data()), reader(b.data())) << what << " round " << round << " size " << size;
        };
        for (int i = -1; i < 260; i += (i < 20 ? 1 : 37)) {
            same("offset", [&](const quint8 *f) { return panelMessageItemOffset(f, size, i); });
            same("id", [&](const quint8 *f) { return panelMessageItemId(f, size, i); });
            same("sub-index", [&](const quint8 *f) { return panelMessageItemSubIndex(f, size, i); });
            same("length", [&](const quint8 *f) { return panelMessageItemLength(f, size, i); });
            same("byte", [&](const quint8 *f) { return panelMessageItemByte(f, size, i); });
            same("data", [&](const quint8 *f) {
                std::vector<quint8> out(300, 0);
                const bool ok = panelMessageItemData(f, size, i, out.data(), out.size());
                return std::make_pair(ok, out);
            });
            same("entry", [&](const quint8 *f) {
                const std::optional<AnnouncementEntry> e = announcementEntry(f, size, i);
                return e ? std::make_pair(int(e->subSlot),
                                          e->key.manufacturerId << 16 | e->key.familyId << 8 | e->key.productId)
                         : std::make_pair(-1, 0);
            });
            const int offset = panelMessageItemOffset(frame.data(), size, i);
            if (offset >= 0) {
                const int length = panelFrameLength(frame.data(), size);
                EXPECT_LT(8 + offset, std::min(int(size), length)) << round;
            }
        }
        same("count", [&](const quint8 *f) { return announcementEntryCount(f, size); });
        EXPECT_GE(announcementEntryCount(frame.data(), size), 0);
        same("flags", [&](const quint8 *f) { return announcementFlags(f, size, round % 2); });
    }
}

// Writers on random headers never write past the capacity they are given.
TEST(PanelMessageFuzzTest, WritersStayInsideTheirBuffers)
{
    std::mt19937 random(7);
    const std::vector<quint8> data(300, 0x42);
    for (int round = 0; round < 3000; ++round) {
        const size_t capacity = random() % 64;
        std::vector<quint8> buffer(capacity + 64, 0xCC);
        for (size_t i = 0; i < capacity; ++i)
            buffer[i] = quint8(random());
        if (capacity > 6)
            buffer[6] = quint8(random() % 4);
        if (capacity > 3) {
            buffer[2] = quint8(random() % 8);
            buffer[3] = quint8(random() % 64);
        }
        const quint16 id = quint16(random());
        bool written = false;
        switch (round % 8) {
        case 0:
            written = panelMessageAppendId(buffer.data(), capacity, id, 1);
            break;
        case 1:
            written = panelMessageAppendData(buffer.data(), capacity, id, 1, data.data(), random() % 40);
            break;
        case 2:
            written = panelMessageAppendByte(buffer.data(), capacity, id, 1, 9);
            break;
        case 3:
            written = panelMessageAppendRaw(buffer.data(), capacity, data.data(), random() % 40, 1);
            break;
        case 4:
            written = blockFrameSetPayload(buffer.data(), capacity, data.data(), random() % 60);
            break;
        case 5:
            written = blockFrameSetVersion(buffer.data(), capacity, int(random() % 5));
            break;
        case 6:
            written = blockFrameInit(buffer.data(), capacity, 1, 2) && blockFrameSetWord(buffer.data(), capacity, id);
            break;
        default:
            written = panelMessageSetLength(buffer.data(), capacity, int(random() % 60));
            break;
        }
        for (size_t i = capacity; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 0xCC) << "round " << round << " wrote byte " << i << " of capacity " << capacity;
        // What a writer leaves behind can be sent: its length stays inside the buffer.
        if (written && round % 8 != 5) {
            EXPECT_LE(panelFrameLength(buffer.data(), capacity), int(capacity)) << "round " << round;
        }
    }
}

TEST(PanelChallenge, AnswersAsTheCardsCompute)
{
    // 32-bit FNV-1a over 00 1a 2b 3c 4d 5e, block 0x30, challenge 12 34 56 78.
    EXPECT_EQ(panelChallengeAnswer({0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}, 0x30, 0x12345678), 0x00e6cbc1u);
    EXPECT_EQ(panelChallengeAnswer({0, 0, 0, 0, 0, 0}, 0, 0), 0xa413d797u);
    EXPECT_NE(panelChallengeAnswer({0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}, 0x31, 0x12345678), 0x00e6cbc1u);
}

} // namespace
