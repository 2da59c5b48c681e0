// Frames of the panel-network device: which frames are sent and with how many DMA bytes, the
// panel port moved into the VLAN tag and back, and the splitting of a receive buffer.

#include "DriverApi.h"
#include "PanelFrames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace panel_frames;

// A tagged frame is sent when the low 11 bits of its length word equal the frame size minus 18: 60
// bytes go with 42, and 0xF800 | 42 still reads as 42. The length word ends at byte 22, so 22
// bytes with length 4 is the smallest frame accepted; 21 bytes with length 3 would add up but is
// refused as not a panel frame.
TEST(NetFrameTest, TransmitCheck)
{
    struct
    {
        const char *what;
        Bytes frame;
        nerin_net_tx_verdict verdict;
        // Length the check reports back. A mismatch still reports what the header said (40 for the
        // 60-byte frame), while a frame that is too big or not a panel frame leaves 0.
        uint32_t headerLength;
    } cases[] = {
        {"tagged panel frame", taggedPanelFrame(60, 42), NERIN_NET_TX_SEND, 42},
        {"only the low 11 bits count", taggedPanelFrame(60, 0xF800 | 42), NERIN_NET_TX_SEND, 42},
        {"smallest that carries its length", taggedPanelFrame(22, 4), NERIN_NET_TX_SEND, 4},
        {"largest", taggedPanelFrame(1500, 1482), NERIN_NET_TX_SEND, 1482},
        {"one byte over the MTU", taggedPanelFrame(1501, 1483), NERIN_NET_TX_TOO_BIG, 0},
        {"length does not match", taggedPanelFrame(60, 40), NERIN_NET_TX_LENGTH_MISMATCH, 40},
        {"untagged", withType(taggedPanelFrame(60, 42), 12, 0x8944), NERIN_NET_TX_NOT_PANEL, 0},
        {"another inner type", withType(taggedPanelFrame(60, 42), 16, 0x0800), NERIN_NET_TX_NOT_PANEL, 0},
        {"14 bytes from a raw socket", taggedPanelFrame(14, 0), NERIN_NET_TX_NOT_PANEL, 0},
        {"21 bytes", taggedPanelFrame(21, 3), NERIN_NET_TX_NOT_PANEL, 0},
        {"empty", Bytes{}, NERIN_NET_TX_NOT_PANEL, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so a length left from the previous frame can't satisfy the
        // comparison.
        uint32_t headerLength = 0;
        EXPECT_EQ(nerin_net_tx_check(c.frame.data(), uint32_t(c.frame.size()), &headerLength), c.verdict);
        EXPECT_EQ(headerLength, c.headerLength);
    }
}

TEST(NetFrameTest, TransmitDmaLengthIsAtLeast48)
{
    // Pairs of frame length and expected DMA length; 47, 48 and 49 straddle the point where
    // padding stops.
    const uint32_t cases[][2] = {{0, 48}, {40, 48}, {47, 48}, {48, 48}, {49, 49}, {60, 60}, {1500, 1500}};
    for (const auto &c : cases)
        EXPECT_EQ(nerin_net_tx_dma_length(c[0]), c[1]) << c[0];
}

TEST(NetFrameTest, PortMovesIntoTheTagExceptForBroadcast)
{
    // Port 5 shifted left by 4 is 0x50, which is ORed into the tag's low byte 0x23 and gives 0x73.
    Bytes f = taggedPanelFrame(60, 42, 0x05);
    nerin_net_tx_move_port(f.data());
    EXPECT_EQ(f[0], 0x00) << "destination's first byte";
    EXPECT_EQ(f[14], 0x00) << "bit 8 of the VLAN id cleared";
    EXPECT_EQ(f[15], 0x23 | 0x50) << "port in the tag's low byte";

    // 0x1F shifted left by 4 is 0x1F0; the ninth bit is lost in the byte, so 0x23 | 0xF0 leaves
    // 0xF3.
    Bytes high = taggedPanelFrame(60, 42, 0x1F);
    nerin_net_tx_move_port(high.data());
    EXPECT_EQ(high[15], uint8_t(0x23 | 0xF0)) << "only the low 8 bits of the shifted port";

    Bytes broadcast = taggedPanelFrame(60, 42, 0xFF);
    // The port is moved in place, so a copy is needed to show that no byte of the frame changed,
    // tag included.
    const Bytes before = broadcast;
    nerin_net_tx_move_port(broadcast.data());
    EXPECT_EQ(broadcast, before);
}

struct Split
{
    std::vector<uint32_t> frames; // lengths delivered
    // Has no initializer; the first pass of the loop in split() sets it before anything reads it.
    nerin_net_rx_verdict end;
    uint32_t lastLength = 0;
    uint32_t lastType = 0;
};

// Walks a buffer as a receiver would, advancing by each length returned until the verdict is
// something other than a frame. The buffer is not const because port restoration rewrites its
// bytes. It must hold 4096 bytes whatever the count says, since a larger count is only clamped to
// that size.
Split split(Bytes &buffer, uint32_t filled, bool portInTag = false)
{
    Split result;
    uint32_t remaining = nerin_net_rx_filled(filled);
    uint8_t *at = buffer.data();
    for (;;) {
        uint32_t length = 0, type = 0;
        result.end = nerin_net_rx_next(at, remaining, portInTag, &length, &type);
        // Stored before the verdict is tested, so the length and type that ended the walk are kept
        // too.
        result.lastLength = length;
        result.lastType = type;
        if (result.end != NERIN_NET_RX_FRAME)
            return result;
        result.frames.push_back(length);
        at += length;
        remaining -= length;
    }
}

// Joins the parts and pads with zeros to a full receive buffer; parts longer than the total would
// be cut off.
Bytes concat(std::initializer_list<Bytes> parts, size_t total = 4096)
{
    Bytes all;
    for (const auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    all.resize(total, 0);
    return all;
}

TEST(NetFrameTest, ReceiveBufferSplitsIntoFrames)
{
    // Without a tag the length word starts at byte 14, so its low half is bytes 16 and 17, high
    // byte first: 36 + 14 makes the 50-byte frame.
    Bytes untaggedPanel = untagged(0x8944, 50);
    untaggedPanel[16] = 0x00;
    untaggedPanel[17] = 36; // + 14
    Bytes tagged8023 = withType(taggedPanelFrame(118, 0), 16, 100); // 802.3 length 100 + 18

    // Fewer than 18 bytes left end the buffer quietly, as with 77 - 60 = 17. A 20-byte tagged
    // panel frame is an overrun of length 22, because 18 header bytes and a 4-byte length word are
    // needed first. A count of 5000 is clamped to 4096: 2048 + 2047 leaves one byte, which is
    // again a quiet end.
    struct
    {
        const char *what;
        Bytes buffer;
        uint32_t filled;
        std::vector<uint32_t> frames;
        nerin_net_rx_verdict end;
        uint32_t lastLength;
    } cases[] = {
        {"two panel frames",
         concat({taggedPanelFrame(60, 42), taggedPanelFrame(40, 22)}),
         100,
         {60, 40},
         NERIN_NET_RX_END,
         0},
        {"then an IPv4 frame",
         concat({taggedPanelFrame(60, 42), taggedPanelFrame(40, 22), untagged(0x0800, 60)}),
         160,
         {60, 40},
         NERIN_NET_RX_UNHANDLED,
         0},
        {"untagged panel frame", concat({untaggedPanel}), 50, {50}, NERIN_NET_RX_END, 0},
        {"tagged 802.3 length", concat({tagged8023}), 118, {118}, NERIN_NET_RX_END, 0},
        {"untagged 802.3 length", concat({untagged(46, 60)}), 60, {60}, NERIN_NET_RX_END, 0},
        {"frame longer than what is left", concat({taggedPanelFrame(60, 42)}), 59, {}, NERIN_NET_RX_OVERRUN, 60},
        {"17 bytes left are no frame",
         concat({taggedPanelFrame(60, 42), untagged(46, 17)}),
         77,
         {60},
         NERIN_NET_RX_END,
         0},
        {"tag and type but no room for the length word",
         concat({taggedPanelFrame(20, 0)}),
         20,
         {},
         NERIN_NET_RX_OVERRUN,
         22},
        {"count beyond the buffer is clamped",
         concat({taggedPanelFrame(2048, 2030), taggedPanelFrame(2048, 2030)}),
         0xFFFFFFFF,
         {2048, 2048},
         NERIN_NET_RX_END,
         0},
        {"count beyond the buffer, a frame past its end",
         concat({taggedPanelFrame(2048, 2030), taggedPanelFrame(2047, 2029), taggedPanelFrame(1, 0)}),
         5000,
         {2048, 2047},
         NERIN_NET_RX_END,
         0},
        {"empty buffer", concat({}), 0, {}, NERIN_NET_RX_END, 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        Split s = split(c.buffer, c.filled);
        EXPECT_EQ(s.frames, c.frames);
        EXPECT_EQ(s.end, c.end);
        // The length matters only for an overrun, where it is the size the frame needed; for other
        // endings the table's 0 is a filler and isn't compared.
        if (c.end == NERIN_NET_RX_OVERRUN) {
            EXPECT_EQ(s.lastLength, c.lastLength);
        }
        if (c.end == NERIN_NET_RX_UNHANDLED) {
            EXPECT_EQ(s.lastType, 0x0800u);
        }
    }
}

// The tag's high nibble moves to the source's first byte and the low nibble stays: 0x53 becomes
// source 0x05 and tag 0x03. Where nothing moves, the source keeps its 0x02.
TEST(NetFrameTest, ReceivedPortGoesBackIntoTheSource)
{
    struct
    {
        uint8_t tagLow;
        bool portInTag;
        uint8_t source0;
        uint8_t tagLowAfter;
    } cases[] = {
        {0x53, true, 0x05, 0x03}, {0xF9, true, 0x0F, 0x09}, // the highest port
        {0xFA, true, 0x02, 0xFA}, // not a port: unchanged
        {0xFF, true, 0x02, 0xFF}, {0x53, false, 0x02, 0x53}, // boards without the port in the tag
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.tagLow) << " " << c.portInTag);
        Bytes frame = taggedPanelFrame(60, 42);
        frame[15] = c.tagLow;
        Bytes buffer = concat({frame});
        // The result shows in the buffer itself, since splitting restores the port in place; the
        // local frame keeps the original tag.
        Split s = split(buffer, 60, c.portInTag);
        ASSERT_EQ(s.frames, std::vector<uint32_t>{60});
        EXPECT_EQ(buffer[6], c.source0);
        EXPECT_EQ(buffer[15], c.tagLowAfter);
    }
    // Untagged frames carry no port.
    Bytes plain = untagged(46, 60);
    Bytes buffer = concat({plain});
    // The port option is on here, so the unchanged source byte comes from the missing tag and not
    // from the setting.
    split(buffer, 60, true);
    EXPECT_EQ(buffer[6], 0x5A);
}

} // namespace
