/*
 * Checks the small value types and conversions behind the video objects: input keys and their
 * names, stream forms, transfer functions, pixel and gain word layouts, parameter pages, hashes
 * and node addresses. Most tests walk a table of inputs with fixed results, chosen at the ends of
 * ranges and just beyond them. Where a conversion has an inverse, the test also goes back and
 * expects the starting value. Packing tests fill the buffer with a marker first, so bytes that
 * were wrongly written or wrongly left alone become visible.
 */
#include "ObjectTestSupport.h"

#include "zentavo_objects/HdrFormat.h"
#include "zentavo_objects/NodeAddress.h"
#include "zentavo_objects/PanelGainWords.h"
#include "zentavo_objects/PanelTransactionHash.h"
#include "zentavo_objects/ParameterPages.h"
#include "zentavo_objects/PhaseOffsetType.h"
#include "zentavo_objects/PqEncoding.h"
#include "zentavo_objects/SnapshotPixels.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/VideoInputKey.h"

#include "testing/Bytes.h"

#include <QImage>
#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <vector>

namespace {

using object_test::BytesInStream;
using object_test::streamOf;
using testing_support::bytes;

TEST(VideoInputKeyTest, TextsForLogsAndNamesForTheInterface)
{
    // For kind 0 the index selects a name; for the other known kinds the text is the kind plus
    // index + 1. The sum must not wrap in eight bits: index 255 gives "Unknown 256". Display names
    // leave the number out, except that SDI shows a letter, and the short form drops that too.
    const struct
    {
        quint32 kind;
        quint8 index;
        const char *text;
        const char *name;
        const char *shortName;
    } cases[] = {
        {0, 0, "Internal", "Internal", "Internal"},
        {0, 1, "Ref In", "Ref In", "Ref In"},
        {0, 2, "Active Input", "Active Input", "Active Input"},
        {0, 5, "Unknown 6", "Unknown", "Unknown"},
        {0, 255, "Unknown 256", "Unknown", "Unknown"},
        {1, 0, "DVI 1", "DVI", "DVI"},
        {2, 0, "SDI 1", "SDI A", "SDI"},
        {2, 1, "SDI 2", "SDI B", "SDI"},
        {3, 2, "Analog 3", "Analog", "Analog"},
        {4, 0, "DisplayPort 1", "DisplayPort", "DisplayPort"},
        {5, 1, "Screen Capture 2", "Screen Capture", "Screen Capture"},
        {6, 3, "HDMI 4", "HDMI", "HDMI"},
        {7, 0, "Unknown 1", "Unknown", "Unknown"},
        {0xFFFFFFFF, 9, "Unknown 10", "Unknown", "Unknown"},
    };
    for (const auto &c : cases) {
        const VideoInputKey key{c.kind, c.index};
        EXPECT_EQ(videoInputKeyText(key), QLatin1String(c.text)) << c.kind << "/" << int(c.index);
        EXPECT_EQ(videoInputKeyDisplayName(key), QLatin1String(c.name)) << c.kind << "/" << int(c.index);
        EXPECT_EQ(videoInputKeyDisplayName(key, true), QLatin1String(c.shortName)) << c.kind << "/" << int(c.index);
    }
}

TEST(VideoInputKeyTest, OrderAndDefault)
{
    EXPECT_EQ(VideoInputKey(), (VideoInputKey{0, 255}));
    // The entries are listed in reverse, so the ascending positions in the loop come from the
    // key's order alone: kind first, then index.
    std::map<VideoInputKey, int> ordered{{{6, 0}, 4}, {{2, 1}, 3}, {{2, 0}, 2}, {{0, 255}, 1}, {{0, 0}, 0}};
    int expected = 0;
    for (const auto &[key, position] : ordered)
        EXPECT_EQ(position, expected++) << key.kind << "/" << int(key.index);
    EXPECT_NE((VideoInputKey{1, 0}), (VideoInputKey{1, 1}));

    // A lookup by name finds only types that were registered under it, so this has to run before
    // the QMetaType::type calls.
    ZentavoObjects::registerTypes();
    EXPECT_EQ(QMetaType::type("VideoInputKey"), qMetaTypeId<VideoInputKey>());
    EXPECT_EQ(QVariant::fromValue(VideoInputKey{6, 2}).value<VideoInputKey>(), (VideoInputKey{6, 2}));
    EXPECT_EQ(QMetaType::type("PhaseOffsetType"), qMetaTypeId<PhaseOffsetType>());
}

// Streams up to version 49 hold a uint16 in front of the key.
TEST(VideoInputKeyTest, StreamFormAtBothSidesOfVersion50)
{
    const VideoInputKey key{6, 3};
    // The kind takes four bytes, high byte first, and the index one.
    EXPECT_BYTES(streamOf([&](OutStream &out) { out << key; }), bytes({0x00, 0x00, 0x00, 0x06, 0x03}));
    for (uint16_t version : {49, 50}) {
        const QByteArray data = streamOf(
            [&](OutStream &out) {
                // A value that is easy to spot. If the reader did not skip it, it would become the
                // upper half of the kind, and two bytes would be left over.
                if (version <= 49)
                    out << quint16(0xBEEF);
                out << quint32(2) << quint8(1);
            },
            version);
        EXPECT_EQ(data.size(), version <= 49 ? 7 : 5);
        BytesInStream in(data, version);
        VideoInputKey read;
        in.stream() >> read;
        EXPECT_EQ(read, (VideoInputKey{2, 1})) << version;
        EXPECT_EQ(in.stream().bytesLeft(), 0u) << version;
    }
}

TEST(VideoNamesTest, TransferFunctionsAndPhaseOffsets)
{
    // Only PQ and HLG count as HDR. Codes outside the known range, such as 5, get a name and are
    // not HDR.
    const struct
    {
        int format;
        const char *name;
        bool hdr;
    } formats[] = {{0, "Unknown", false}, {1, "From Input", false}, {2, "SDR", false},
                   {3, "PQ", true},       {4, "HLG", true},         {5, "Unknown", false}};
    for (const auto &f : formats) {
        EXPECT_EQ(transferFunctionName(HdrFormat(f.format)), QLatin1String(f.name)) << f.format;
        EXPECT_EQ(isHdrTransferFunction(HdrFormat(f.format)), f.hdr) << f.format;
    }
    // Every type tried from 3 upwards is named "Absolute", so that name is also the fallback for
    // unknown values.
    const struct
    {
        int type;
        const char *name;
    } offsets[] = {{0, "None"}, {1, "Angle"}, {2, "Fraction"}, {3, "Absolute"}, {4, "Absolute"}, {100, "Absolute"}};
    for (const auto &o : offsets)
        EXPECT_EQ(phaseOffsetTypeName(PhaseOffsetType(o.type)), QLatin1String(o.name)) << o.type;
}

// SMPTE ST 2084 reference values.
TEST(PqEncodingTest, PublishedSignalValues)
{
    // The curve does not start at zero: 0 nits gives about 7.3e-7. It spends most of its range on
    // dark levels, with 100 of 10000 nits already past the middle.
    const struct
    {
        double nits;
        double signal;
    } cases[] = {
        {0.0, 7.309559e-7}, {100.0, 0.508078},  {203.0, 0.580689},
        {1000.0, 0.751827}, {4000.0, 0.902572}, {10000.0, 1.0},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(pqEncode(c.nits), c.signal, 1e-6) << c.nits;
    EXPECT_DOUBLE_EQ(pqEncode(10000.0), 1.0);
    // Monotonic over the range callers use.
    double previous = -1.0;
    // Starting from -1 lets the first sample at 0 nits pass. The steps of 37 must each give a
    // strictly larger signal, so a flat stretch would fail as well.
    for (double nits = 0.0; nits <= 10000.0; nits += 37.0) {
        const double signal = pqEncode(nits);
        EXPECT_GT(signal, previous) << nits;
        previous = signal;
    }
}

TEST(SnapshotPixelsTest, FieldsMoveBetweenTheTwoLayouts)
{
    // The source word holds the high eight bits of red, green and blue in bits 16-23, 8-15 and
    // 0-7, and their low two bits in 28-29, 26-27 and 24-25. RGB30 wants each colour in one piece:
    // red from bit 20, green from bit 10, blue from bit 0. So 0x30FF0000, full red, becomes
    // 0x3FF00000.
    const struct
    {
        uint32_t fpga;
        uint32_t rgb30;
    } cases[] = {
        {0xFF000000, 0x00300C03}, // only the low bits and the two dropped bits: red, green, blue low 2 bits
        {0x00FF0000, 0x3FC00000}, // red high 8 bits
        {0x0000FF00, 0x000FF000}, // green high 8 bits
        {0x000000FF, 0x000003FC}, // blue high 8 bits
        {0x30000000, 0x00300000}, // red low 2 bits
        {0x0C000000, 0x00000C00}, // green low 2 bits
        {0x03000000, 0x00000003}, // blue low 2 bits
        {0x3FFFFFFF, 0x3FFFFFFF}, {0x00000000, 0x00000000},
    };
    for (const auto &c : cases) {
        uint32_t pixel = c.fpga;
        fpgaPixelToRgb30(&pixel, 1);
        EXPECT_EQ(pixel, c.rgb30) << std::hex << c.fpga;
    }
    // A word with only bits 24-31 set keeps only bits 0-1, 10-11 and 20-21.
    uint32_t top = 0xFF000000;
    fpgaPixelToRgb30(&top, 1);
    EXPECT_EQ(top, (3u << 0) | (3u << 10) | (3u << 20));

    // The inverse restores every word whose two top bits are clear, and a QImage reads the result.
    std::mt19937 random(11);
    // The generator has a fixed seed, so each run tests the same thousand words. The mask below
    // clears the top two bits, which the conversion drops and the inverse could not bring back.
    std::vector<uint32_t> pixels(1000);
    for (uint32_t &p : pixels)
        p = random() & 0x3FFFFFFF;
    std::vector<uint32_t> converted = pixels;
    fpgaPixelToRgb30(converted.data(), converted.size());
    for (uint32_t p : converted)
        EXPECT_EQ(p & 0xC0000000, 0u);
    std::vector<uint32_t> back = converted;
    rgb30ToFpgaPixel(back.data(), back.size());
    EXPECT_EQ(back, pixels);

    uint32_t red = 0x00FF0000 | 0x30000000; // red at full scale
    fpgaPixelToRgb30(&red, 1);
    // This QImage uses the word in place without copying it, so the variable has to outlive the
    // image. One line is four bytes long.
    const QImage image(reinterpret_cast<const uchar *>(&red), 1, 1, 4, QImage::Format_RGB30);
    const QColor colour = image.pixelColor(0, 0);
    // All ten bits are set, and Qt expands that to the full 16-bit value. A lost or misplaced low
    // bit would end below 0xFFFF.
    EXPECT_EQ(colour.rgba64().red(), 0xFFFF);
    EXPECT_EQ(colour.rgba64().green(), 0);
    EXPECT_EQ(colour.rgba64().blue(), 0);
}

TEST(ParameterPagesTest, NumbersAndPagePids)
{
    // The high byte of the number selects the page and the low byte is the index in it. Page 0 is
    // 0xA305 and page 1 is 0xA307, so the PIDs are not consecutive: 1535 is page 5, index 255, and
    // lands on 0xA30B.
    const struct
    {
        quint16 number;
        quint16 pid;
        quint8 index;
    } cases[] = {
        {0, 0xA305, 0}, {255, 0xA305, 255}, {256, 0xA307, 0}, {511, 0xA307, 255}, {512, 0xA308, 0}, {1535, 0xA30B, 255},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(parameterPid(c.number), c.pid) << c.number;
        EXPECT_EQ(parameterPidIndex(c.number), c.index) << c.number;
        EXPECT_EQ(parameterFromPid(c.pid, c.index), c.number) << c.number;
        EXPECT_TRUE(isParameterPagePid(c.pid)) << c.number;
    }
    // The neighbours on both sides of the range, and 0xA306, the gap inside it.
    for (quint16 pid : {0xA304, 0xA306, 0xA30C, 0x0000})
        EXPECT_FALSE(isParameterPagePid(pid)) << std::hex << pid;
}

TEST(PanelGainWordsTest, LogGainCodes)
{
    // The code is 1024 plus 512 times the logarithm of the factor to base 2.35, rounded. For 5.5
    // that is 1024 + 1021.55, so 2046. For 5.6 it would be 2056, more than 11 bits hold, so it is
    // limited to 2047. Zero, negative factors and NaN give 0.
    const struct
    {
        double factor;
        quint16 code;
    } cases[] = {
        {1.0, 1024},
        {2.35, 1536},
        {1.0 / 2.35, 512},
        {5.5, 2046},
        // Beyond the code's range the nearest end holds: the low 11 bits of 5.6's code would be 8.
        {5.6, 2047},
        {100.0, 2047},
        {std::numeric_limits<double>::infinity(), 2047},
        {0.18, 0},
        {0.0, 0},
        {-1.0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(logGainCode(c.factor), c.code) << c.factor;
    EXPECT_DOUBLE_EQ(logGainValue(1024), 1.0);
    EXPECT_NEAR(logGainValue(1536), 2.35, 1e-12);
    EXPECT_NEAR(logGainValue(2047), 5.5133, 1e-4);
    // 64 codes are an eighth of the 512 that make up one factor of 2.35, wherever on the scale
    // they lie.
    EXPECT_NEAR(logGainValue(1024 + 64) / logGainValue(1024), std::pow(2.35, 1.0 / 8), 1e-12);
    // Decoding and encoding again must return the same code, which holds only if the encoder
    // rounds to nearest; cutting off the fraction could land one lower.
    for (quint16 code = 0; code <= MaximumLogGainCode; code += 7)
        EXPECT_EQ(logGainCode(logGainValue(code)), code);
}

TEST(PanelGainWordsTest, GainWordsLeaveOutTheFullScaleLevel)
{
    // Two of the three levels fit in the word, so one at 0xFFFF is left out and its bit in the
    // mode is clear: mode 6 omits a, 5 omits b, 3 omits c. In the first row b gives 0x8000 >> 7 =
    // 0x100 and c gives 0x80. If no level is at full scale, c is dropped; if all are, a is.
    const struct
    {
        quint16 a, b, c;
        double factor;
        quint32 word;
    } cases[] = {
        // code 1024 in bits 21-31, mode in 18-20, levels >> 7 in 0-8 and 9-17
        {0xFFFF, 0x8000, 0x4000, 1.0, 1024u << 21 | 0x180000 | (0x80u << 9) | 0x100},
        {0x0080, 0xFFFF, 0xFF80, 1.0, 1024u << 21 | 0x140000 | (0x1FFu << 9) | 0x001},
        {0x1000, 0x2000, 0xFFFF, 2.35, 1536u << 21 | 0x0C0000 | (0x40u << 9) | 0x020},
        {0x1000, 0x2000, 0x3000, 1.0, 1024u << 21 | 0x0C0000 | (0x40u << 9) | 0x020},
        {0xFFFF, 0xFFFF, 0xFFFF, 100.0, 2047u << 21 | 0x180000 | (0x1FFu << 9) | 0x1FF},
    };
    for (const auto &c : cases) {
        // The word goes to bytes 2 to 5, high byte first. The marker must survive in the two bytes
        // on either side.
        QByteArray buffer(8, char(0xAA));
        ASSERT_TRUE(packPanelGainWord(reinterpret_cast<quint8 *>(buffer.data()), 8, c.a, c.b, c.c, c.factor));
        QByteArray expected(8, char(0xAA));
        expected[2] = char(c.word >> 24);
        expected[3] = char(c.word >> 16);
        expected[4] = char(c.word >> 8);
        expected[5] = char(c.word);
        EXPECT_BYTES(buffer, expected);
    }
    // The word ends at byte 5, which a buffer of five bytes does not have, so the call must
    // refuse.
    quint8 small[5] = {};
    EXPECT_FALSE(packPanelGainWord(small, sizeof small, 1, 2, 3, 1.0));
}

TEST(PanelGainWordsTest, EmptyDataBlock)
{
    PanelDataBlock block;
    // Filled with a nonzero value first, so that any byte the initialiser fails to set shows up
    // against the eight header bytes and 1024 zeros expected below.
    block.fill(0x55);
    panelDataBlockInit(block);
    QByteArray expected = bytes({0x01, 0x4A, 0x05, 0x8E, 0x00, 0x00, 0x01, 0x00});
    expected += QByteArray(1024, '\0');
    EXPECT_BYTES(QByteArray(reinterpret_cast<const char *>(block.data()), int(block.size())), expected);
}

// Test vectors of the FNV reference (Fowler, Noll, Vo).
TEST(PanelTransactionHashTest, FnvVectorsAndTheKeyLayout)
{
    const struct
    {
        const char *text;
        quint32 hash;
    } vectors[] = {{"", 0x811C9DC5}, {"a", 0xE40C292C}, {"foobar", 0xBF9CF968}};
    // strlen leaves the terminating zero out of the hash; including it would give other values.
    for (const auto &v : vectors)
        EXPECT_EQ(fnv1a32(reinterpret_cast<const quint8 *>(v.text), std::strlen(v.text)), v.hash) << v.text;

    const MacAddress mac{0x02, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    // a and b little-endian, then the address.
    const quint8 key[] = {0x05, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0x02, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    EXPECT_EQ(panelTransactionHash(mac, 5, -2), fnv1a32(key, sizeof key));
    // The fixed number holds the result still even if the key layout and the hash function were
    // changed together, which the comparison above would not notice.
    EXPECT_EQ(panelTransactionHash(mac, 5, -2), 0x547DD479u);
    // Swapping the two numbers swaps their bytes in the key, so the order of the arguments
    // matters.
    EXPECT_NE(panelTransactionHash(mac, -2, 5), panelTransactionHash(mac, 5, -2));
}

TEST(NodeAddressTest, MacAddressSubSlotAndText)
{
    // The upper 48 bits are the MAC address and the lower 16 the sub slot. The text adds the sub
    // slot in decimal after a comma, unless it is 0: 0x5E12 prints as 24082.
    const struct
    {
        quint64 value;
        const char *text;
        MacAddress mac;
        quint16 subSlot;
    } cases[] = {
        {0x001A2B3C4D5E0000, "00:1a:2b:3c:4d:5e", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, 0},
        {0x001A2B3C4D5E0011, "00:1a:2b:3c:4d:5e,17", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, 17},
        {0xFF001A2B3C4D5E12, "ff:00:1a:2b:3c:4d,24082", {0xFF, 0x00, 0x1A, 0x2B, 0x3C, 0x4D}, 0x5E12},
        {0, "00:00:00:00:00:00", {}, 0},
    };
    for (const auto &c : cases) {
        const NodeAddress address(c.value);
        EXPECT_EQ(address.toString(), QLatin1String(c.text));
        EXPECT_EQ(address.getMacAddress(), c.mac) << c.text;
        EXPECT_EQ(address.subSlot(), c.subSlot) << c.text;
        EXPECT_EQ(address.isRootNode(), c.subSlot == 0) << c.text;
        // Address and sub slot put together must give back the same value, so the split loses
        // nothing.
        EXPECT_EQ(NodeAddress::fromMacAddress(c.mac, c.subSlot), address) << c.text;
    }
    // Ordered as an unsigned number: a root node comes right before its sub-devices.
    EXPECT_LT(NodeAddress(0x001A2B3C4D5E0000), NodeAddress(0x001A2B3C4D5E0001));
    // The highest sub slot of one MAC address still sorts before the root node of the next.
    EXPECT_LT(NodeAddress(0x001A2B3C4D5EFFFF), NodeAddress(0x001A2B3C4D5F0000));
    // A signed comparison would turn this round, since the second value has the top bit set.
    EXPECT_LT(NodeAddress(0x7FFFFFFFFFFFFFFF), NodeAddress(0x8000000000000000));
}

} // namespace
