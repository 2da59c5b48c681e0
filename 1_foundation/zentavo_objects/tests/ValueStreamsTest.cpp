/*
 * Pins the exact bytes, version rules and arithmetic of small display values such as frame rates,
 * colours, luminance settings, HDR status and canvas sizes. The usual path is to build a value,
 * let streamOf collect its bytes through an OutStream, compare them with a literal, then read them
 * back through BytesInStream and test for equality. Older layouts are assembled by hand from raw
 * fields, and BytesInStream gets the same version number so that the reader takes the matching
 * branch. Multi-byte numbers are big-endian in the expected literals.
 */
#include "ObjectTestSupport.h"

#include "zentavo_objects/CanvasCapacity.h"
#include "zentavo_objects/FrameRate.h"
#include "zentavo_objects/HdrStatus.h"
#include "zentavo_objects/PID.h"
#include "zentavo_objects/PqLuminanceSettings.h"
#include "zentavo_objects/ValueStreams.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

namespace {

using object_test::BytesInStream;
using object_test::failure;
using object_test::streamOf;
using testing_support::bytes;

TEST(ValueStreamsTest, FrameRateIsItsTwoFieldsWithoutABlock)
{
    const FrameRate rate(60.0, true);
    const QByteArray written = streamOf([&](OutStream &out) { out << rate; });
    // double 60.0, bool true
    EXPECT_BYTES(written, bytes({0x40, 0x4E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}));
    BytesInStream in(written);
    // Starts with other values in both fields, so equality afterwards shows that the read replaced
    // the rate as well as the flag.
    FrameRate read(24.0, false);
    in.stream() >> read;
    EXPECT_EQ(read, rate);
}

TEST(ValueStreamsTest, PixelCapacityOfFrameRates)
{
    // The rows fit a budget of 540,000,000 pixels a second, capped at 9,000,000 a frame. At 120
    // that gives 4,500,000; the fractional flag scales the rate by 1000/1001, giving 4,504,500;
    // ultra low latency halves 4,500,000 to 2,250,000. Without ultra low latency, 24 would give
    // 22,500,000 and is cut to the cap, and a rate of zero also yields the cap.
    const struct
    {
        double rate;
        bool fractional;
        bool ultraLowLatency;
        // Whole pixels, rounded down: for 144 fractional the exact quotient is 3,753,750, but the
        // double lands just under it and is floored to 3,753,749.
        int64_t pixels;
    } cases[] = {
        {60.0, false, false, 9000000},
        {60.0, true, false, 9000000},
        {120.0, false, false, 4500000},
        {120.0, true, false, 4504500},
        {120.0, false, true, 2250000},
        // f is exactly 1.0: the floor branch, still the whole budget.
        {30.0, false, true, 9000000},
        {144.0, false, false, 3750000},
        {144.0, true, false, 3753749},
        {250.0, false, false, 2160000},
        {0.0, false, false, 9000000},
        {24.0, false, false, 9000000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FrameRate(c.rate, c.fractional).pixelCapacity(c.ultraLowLatency), c.pixels)
            << c.rate << (c.fractional ? " fractional" : "") << (c.ultraLowLatency ? " ultra low latency" : "");
}

TEST(ValueStreamsTest, ColourComponentsWidenTwelveBitValuesOfOldStreams)
{
    // Up to version 421 the value is widened by repeating its top four bits at the bottom: 0x0ABC
    // becomes 0xABC0 | 0xA = 0xABCA. Full scale 0x0FFF thus reaches 0xFFFF and zero stays zero.
    // From 422 on the sixteen bits are taken as stored.
    const struct
    {
        uint16_t version;
        quint16 stored;
        quint16 read;
    } cases[] = {
        {421, 0x0ABC, 0xABCA},
        {421, 0x0000, 0x0000},
        {421, 0x0800, 0x8008},
        {421, 0x0FFF, 0xFFFF},
        // Bits above the twelve are not part of the value.
        {421, 0xFFFF, 0xFFFF},
        {422, 0x0ABC, 0x0ABC},
        {502, 0xFFFF, 0xFFFF},
    };
    for (const auto &c : cases) {
        const QByteArray data = streamOf(
            [&](OutStream &out) {
                // The tag is written by hand because writeColourComponent emits the plain form
                // even for old versions, so it cannot produce this block.
                if (c.version <= 421)
                    out.beginType(ValueStreams::TwelveBitComponentCode, true);
                out << c.stored;
            },
            c.version);
        BytesInStream in(data, c.version);
        EXPECT_EQ(readColourComponent(in.stream()), c.read) << c.version << " " << c.stored;
        // Nothing may remain: the reader has to consume the tag where there is one and exactly two
        // bytes of value.
        EXPECT_EQ(in.stream().bytesLeft(), 0u);
    }
    // Written in the plain form whatever the version.
    EXPECT_BYTES(streamOf([](OutStream &out) { writeColourComponent(out, 0x1234); }, 300), bytes({0x12, 0x34}));
}

TEST(ValueStreamsTest, ColoursAreFourComponents)
{
    const QColor colour = QColor::fromRgba64(0x1111, 0x2222, 0x3333, 0xFFFF);
    const QByteArray written = streamOf([&](OutStream &out) { writeColour16(out, colour); });
    EXPECT_BYTES(written, bytes({0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0xFF, 0xFF}));
    BytesInStream in(written);
    EXPECT_EQ(readColour16(in.stream()).rgba64(), colour.rgba64());

    // Version 421: each component in its 12-bit block.
    const QByteArray old = streamOf(
        [](OutStream &out) {
            // The literals are unsigned int; the quint16 loop variable narrows them so that two
            // bytes are written per component.
            for (quint16 component : {0x0FFFu, 0x0800u, 0x0000u, 0x0FFFu}) {
                out.beginType(ValueStreams::TwelveBitComponentCode, true);
                out << component;
            }
        },
        421);
    BytesInStream oldIn(old, 421);
    // Alpha is widened like the colours, so a stored 0x0FFF reads back as fully opaque 0xFFFF.
    EXPECT_EQ(readColour16(oldIn.stream()).rgba64(), QColor::fromRgba64(0xFFFF, 0x8008, 0x0000, 0xFFFF).rgba64());
}

TEST(ValueStreamsTest, PqLuminanceSettingsTakeTheOverrideFromVersion321)
{
    const PqLuminanceSettings written{true, 4000, 0.5, false};
    const QByteArray current = streamOf([&](OutStream &out) { out << written; });
    // bool, uint16, double, bool
    EXPECT_BYTES(current, bytes({0x01, 0x0F, 0xA0, 0x3F, 0xE0, 0, 0, 0, 0, 0, 0, 0x00}));
    // 321 is the lowest version with the four-field layout, so the same bytes must read alike
    // there and at 502.
    for (uint16_t version : {321, 502}) {
        BytesInStream in(current, version);
        PqLuminanceSettings read;
        in.stream() >> read;
        EXPECT_EQ(read, written) << version;
    }

    // Version 320 holds only the scale and the flag; the other two keep what they had.
    const QByteArray old = streamOf([](OutStream &out) { out << 2.0 << true; }, 320);
    BytesInStream in(old, 320);
    PqLuminanceSettings read;
    // A non-zero marker: if the old-version read reset maxCll instead of leaving it alone, the 77
    // expected below would be lost.
    read.maxCll = 77;
    in.stream() >> read;
    EXPECT_EQ(read, (PqLuminanceSettings{false, 77, 2.0, true}));
    EXPECT_EQ(in.stream().bytesLeft(), 0u);

    // The form with a format byte in front.
    const QByteArray withFormat =
        streamOf([&](OutStream &out) { writePqLuminanceSettingsWithFormat(out, 3, written); });
    BytesInStream formatIn(withFormat);
    quint8 format = 0;
    PqLuminanceSettings readWithFormat;
    readPqLuminanceSettingsWithFormat(formatIn.stream(), format, readWithFormat);
    EXPECT_EQ(format, 3);
    EXPECT_EQ(readWithFormat, written);
}

TEST(ValueStreamsTest, HdrStatusRoundTripsInFieldOrder)
{
    HdrStatus status;
    status.format = 3;
    status.minMasteringLuminance = 0.005;
    status.maxMasteringLuminance = 1000;
    status.maxContentLightLevel = 800;
    status.maxFrameAverageLightLevel = 400;
    status.red = QPointF(0.68, 0.32);
    status.green = QPointF(0.265, 0.69);
    status.blue = QPointF(0.15, 0.06);
    status.white = QPointF(0.3127, 0.329);
    const QByteArray written = streamOf([&](OutStream &out) { out << status; });
    // uint8, double, three uint16, four points of two doubles.
    ASSERT_EQ(written.size(), 1 + 8 + 3 * 2 + 4 * 16);
    // Offset 9 skips the format byte and the first double. The three words are 1000 (0x03E8), 800
    // (0x0320) and 400 (0x0190). A round trip alone would not notice two fields swapped in both
    // the writer and the reader.
    EXPECT_EQ(written.mid(9, 6), bytes({0x03, 0xE8, 0x03, 0x20, 0x01, 0x90}));
    BytesInStream in(written);
    HdrStatus read;
    in.stream() >> read;
    EXPECT_EQ(read, status);
}

TEST(ValueStreamsTest, ValueBlocksCarryTheirTypeCode)
{
    const PID pid{0xA305, 7};
    const QByteArray written = streamOf([&](OutStream &out) { writeValueBlock(out, pid); });
    // The type code 0x0084 comes first, then the two 16-bit fields, with no length in between.
    EXPECT_BYTES(written, bytes({0x00, 0x84, 0xA3, 0x05, 0x00, 0x07}));
    BytesInStream in(written);
    PID read;
    readValueBlock(in.stream(), read);
    EXPECT_EQ(read, pid);

    // Another code in front fails the read with the stream's tag mismatch.
    ZentavoObjects::registerTypes();
    // The payload is the same as above and only the code differs, 0x85 for 0x84, so the failure
    // comes from the tag and not from the fields.
    BytesInStream wrong(bytes({0x00, 0x85, 0xA3, 0x05, 0x00, 0x07}));
    EXPECT_EQ(failure([&] { readValueBlock(wrong.stream(), read); }),
              "Tag mismatch when trying to read opening tag PID");
}

TEST(ValueStreamsTest, CanvasCapacityFieldsAndSetters)
{
    CanvasCapacity capacity;
    EXPECT_EQ(capacity.resolution, QSize(1920, 1080));
    EXPECT_FALSE(capacity.customResolution);
    EXPECT_EQ(capacity.frameRate, FrameRate(60.0, false));
    // Changing one dimension keeps the other and marks the resolution as custom. The constructor
    // used below takes a whole size and leaves that mark off.
    capacity.setWidth(2000);
    EXPECT_EQ(capacity.resolution, QSize(2000, 1080));
    EXPECT_TRUE(capacity.customResolution);

    CanvasCapacity platform(QSize(3840, 2160), FrameRate(50.0, false));
    EXPECT_FALSE(platform.customResolution);
    platform.setHeight(1000);
    EXPECT_EQ(platform.resolution, QSize(3840, 1000));
    EXPECT_TRUE(platform.customResolution);

    // Makes the last two bools differ: the expected bytes end in 0x00, 0x01, so swapping the
    // fractional flag with this one would show.
    platform.ultraLowLatency = true;
    const QByteArray written = streamOf([&](OutStream &out) { out << platform; });
    // QSize (two int32), bool, double 50.0, bool, bool
    EXPECT_BYTES(written, bytes({0, 0, 0x0F, 0, 0, 0, 0x03, 0xE8, 0x01, 0x40, 0x49, 0, 0, 0, 0, 0, 0, 0x00, 0x01}));
    BytesInStream in(written);
    CanvasCapacity read;
    in.stream() >> read;
    EXPECT_EQ(read, platform);
}

TEST(ValueStreamsTest, SnakeTopologies)
{
    // Snake topologies run from 9 to 16 inclusive; 8 and 17 probe just outside the two ends.
    const struct
    {
        int topology;
        bool snake;
    } cases[] = {{0, false}, {8, false}, {9, true}, {12, true}, {16, true}, {17, false}};
    for (const auto &c : cases)
        EXPECT_EQ(isSnakeTopology(c.topology), c.snake) << c.topology;
}

} // namespace
