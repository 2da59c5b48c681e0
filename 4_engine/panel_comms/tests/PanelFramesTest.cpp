// The frame rules of the unit's side: header checks, addresses, transaction numbers and the
// parameter request frames, byte for byte.

#include "panel_comms/PanelNetworkFrames.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

namespace frames_test {

using testing_support::hexBytes;

// Feeds hand-made bytes and small argument sets to the static frame functions of PanelNetwork and
// compares results exactly, with no network, card or controller involved. Header checks run from a
// table of HeaderCase rows whose frames come from frameOf. Requests are built and compared with
// literal hex, so a change of field order, length or numbering shows at once, and one test builds
// a request and reads its items back. The tests share no state and can run in any order.
struct HeaderCase
{
    const char *name;
    QByteArray frame;
    // Handed over separately from the frame, because the declared length is judged against the
    // number of bytes that arrived.
    size_t received;
    bool accepted;
};

// Makes a zero-filled frame with a valid start byte and fills in just the header bytes that fit.
// With size 3 the length argument is dropped, as bytes 2 and 3 are not both there. The size must
// be at least 1, since byte 0 is written unconditionally.
QByteArray frameOf(int byte1, int length, int size)
{
    QByteArray frame(size, '\0');
    frame[0] = 1;
    if (size > 1)
        frame[1] = char(byte1);
    if (size > 3) {
        // The length is big-endian: 60 becomes 00 3C.
        frame[2] = char(length >> 8);
        frame[3] = char(length & 0xFF);
    }
    return frame;
}

TEST(PanelFrames, ReceivedFramesAreCheckedBeforeTheirType)
{
    // A declared length below the received count is fine, as short Ethernet frames arrive padded,
    // while one byte more than received is refused. Types 7 and 15 both pass under version 4, so
    // the type nibble is not judged here, but version nibble 5 is refused.
    const HeaderCase cases[] = {
        {"three bytes", frameOf(0x45, 3, 3), 3, false},
        {"length 24 of 60 received", frameOf(0x45, 24, 60), 60, true},
        {"length 61 of 60 received", frameOf(0x45, 61, 60), 60, false},
        {"version 4 type 15", frameOf(0x4F, 24, 60), 60, true},
        {"version 5", frameOf(0x50, 24, 60), 60, false},
        {"version 4 type 7", frameOf(0x47, 24, 60), 60, true},
        {"start byte 2",
         [] {
             QByteArray f = frameOf(0x45, 24, 60);
             f[0] = 2;
             return f;
         }(),
         60, false},
        // Bits 7-3 of byte 2 are not part of the length.
        {"high bits of byte 2 ignored",
         [] {
             QByteArray f = frameOf(0x45, 24, 60);
             // F8 sets exactly bits 7-3. Masked, the length stays 00 18 = 24; unmasked it would be
             // F818 = 63512, far above 60, and the frame would be refused.
             f[2] = char(0xF8);
             return f;
         }(),
         60, true},
    };
    for (const HeaderCase &c : cases)
        EXPECT_EQ(PanelNetwork::isAcceptableFrame(reinterpret_cast<const quint8 *>(c.frame.constData()), c.received),
                  c.accepted)
            << c.name;
}

TEST(PanelFrames, AddressesOfReceivedFramesAndTheirTextForms)
{
    // Source 02:1a:2b:3c:4d:5e arrives with its first byte cleared (the sub-port is the 0x02).
    const MacAddress source{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    // The six address bytes fill the upper 48 bits and the sub-address the lower 16, so
    // sub-address 0 leaves four zero digits at the end.
    EXPECT_EQ(PanelNetwork::replyNodeAddress(source, 0).value, 0x001A2B3C4D5E0000ull);
    // The sub-address is printed in decimal after a comma, 0x11 as 17, and left out when it is
    // zero.
    EXPECT_EQ(NodeAddress(0x001A2B3C4D5E0011ull).toString(), QStringLiteral("00:1a:2b:3c:4d:5e,17"));
    EXPECT_EQ(NodeAddress(0x001A2B3C4D5E0000ull).toString(), QStringLiteral("00:1a:2b:3c:4d:5e"));

    // With a sub-address the result is FF, the six address bytes, then the sub-address plus the
    // last argument: 0x11 + 1 = 0x12. Without one, the second argument comes back unchanged.
    EXPECT_EQ(PanelNetwork::linkAddress(NodeAddress(0x001A2B3C4D5E0011ull), 0x1234, 1), 0xFF001A2B3C4D5E12ull);
    EXPECT_EQ(PanelNetwork::linkAddress(NodeAddress(0x001A2B3C4D5E0011ull), 0x1234, 0), 0xFF001A2B3C4D5E11ull);
    EXPECT_EQ(PanelNetwork::linkAddress(NodeAddress(0x001A2B3C4D5E0000ull), 0x1234, 1), 0x1234ull);
}

TEST(PanelFrames, TransactionNumbersSkipZeroAfterTheWrap)
{
    struct Case
    {
        quint32 counter;
        quint8 next;
    };
    // From 255 the next low byte would be 0, which is skipped, giving 1.
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{254, 255}, Case{255, 1}}) {
        std::atomic<quint32> counter{c.counter};
        EXPECT_EQ(PanelNetwork::takeTransactionNumber(counter), c.next) << c.counter;
        // The counter itself is brought back to the number handed out, so after the wrap it holds
        // 1 and not 256 or 257.
        EXPECT_EQ(counter.load(), c.next);
    }
}

TEST(PanelFrames, ReadAndWriteRequestsByteForByte)
{
    // {2,0} and {28,0} to a version 4 card at number 1.
    EXPECT_BYTES(PanelNetwork::buildReadRequest(4, 1, 0, {PID(2, 0), PID(28, 0)}),
                 hexBytes("01 45 00 0E  # start, version 4 type 5, length 14\n"
                          "01 00 00 02  # transaction 1, sub slot 0, read, 2 items\n"
                          "00 02 00  00 1C 00  # {2,0} {28,0}"));
    // {700,0} = 01 2C to a version 1 card (no instance byte) and a version 2 card.
    const PanelNetwork::ParameterWrites write{{PID(700, 0), QByteArray::fromHex("012c")}};
    // Version 1 items are id, length and value: 2 + 1 + 2 bytes after the 8 of the header give 13
    // (0D). Version 2 puts an instance byte before the length, hence 14 (0E) for the same write.
    EXPECT_BYTES(PanelNetwork::buildWriteRequest(1, 9, 3, write), hexBytes("01 15 00 0D  09 03 02 01  02 BC 02 01 2C"));
    EXPECT_BYTES(PanelNetwork::buildWriteRequest(2, 9, 3, write),
                 hexBytes("01 25 00 0E  09 03 02 01  02 BC 00 02 01 2C"));
    // The reboot write.
    EXPECT_BYTES(PanelNetwork::buildWriteRequest(4, 5, 0, {{PID(0x7FFF, 0), QByteArray(1, char(0xC5))}}),
                 hexBytes("01 45 00 0D  05 00 02 01  7F FF 00 01 C5"));
}

TEST(PanelFrames, RequestsThatCannotBeBuiltAreEmpty)
{
    // The item count is a single header byte, so 256 items cannot be expressed. Taking one out
    // leaves 255, the largest request that can be built.
    std::set<PID> pids;
    for (quint16 id = 0; id < 256; ++id)
        pids.insert(PID(id, 0));
    EXPECT_TRUE(PanelNetwork::buildReadRequest(4, 1, 0, pids).isEmpty());
    pids.erase(PID(0, 0));
    EXPECT_EQ(PanelNetwork::buildReadRequest(4, 1, 0, pids).size(), 8 + 255 * 3);

    // A length byte of 255 would read as the error marker: 254 bytes is the longest value.
    for (const int tooLong : {255, 256})
        EXPECT_TRUE(PanelNetwork::buildWriteRequest(4, 1, 0, {{PID(1, 0), QByteArray(tooLong, 'x')}}).isEmpty())
            << tooLong;
    // The 4 are the item's own head: two id bytes, instance and length.
    EXPECT_EQ(PanelNetwork::buildWriteRequest(4, 1, 0, {{PID(1, 0), QByteArray(254, 'x')}}).size(), 8 + 4 + 254);
    // Six 254-byte values do not fit a 1512-byte buffer.
    PanelNetwork::ParameterWrites many;
    // Each item takes 4 + 254 = 258 bytes, so six and the header come to 1556; five would need
    // 1298.
    for (quint16 id = 1; id <= 6; ++id)
        many.push_back({PID(id, 0), QByteArray(254, 'x')});
    EXPECT_TRUE(PanelNetwork::buildWriteRequest(4, 1, 0, many).isEmpty());
}

TEST(PanelFrames, ItemsOfARequestAreReadBack)
{
    // The set keeps the items ordered, so {2,0} is item 0 and {0x800,3} is item 1.
    const QByteArray request = PanelNetwork::buildReadRequest(2, 7, 0, {PID(2, 0), PID(0x800, 3)});
    EXPECT_EQ(PanelNetwork::requestItemCount(request), 2);
    EXPECT_EQ(PanelNetwork::requestItemPid(request, 1), PID(0x800, 3));
    // Items are counted from 0; an index equal to the count yields a default PID instead of
    // reading past the items.
    EXPECT_EQ(PanelNetwork::requestItemPid(request, 2), PID());
    // Below version 2 there are no instances.
    EXPECT_EQ(PanelNetwork::requestItemPid(PanelNetwork::buildReadRequest(1, 7, 0, {PID(5, 0)}), 0), PID(5, 0));
}

} // namespace frames_test
