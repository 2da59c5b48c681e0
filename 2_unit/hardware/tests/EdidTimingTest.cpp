/*
 * Pins how the EDID code classifies, codes and computes display timings, mostly with tables of
 * inputs and expected values run through a loop. The first group calls the timing functions
 * directly and reads descriptors back through descriptorBytes() or decodeDescriptor(). The last
 * two tests instead take their expected values from edid-decode: listedVics() runs the program and
 * parses its listing, which is then held against the timing table and the VIC names, so these two
 * need the program installed. The tests share helpers but no state, and can run in any order.
 */
#include "hardware/EdidTiming.h"
#include "hardware/CeaVicTimings.h"
#include "hardware/CvtTiming.h"
#include "hardware/DetailedTimingDescriptor.h"
#include "hardware/EdidBaseBlock.h"
#include "hardware/EdidBuilder.h"

#include "EdidDecode.h"
#include "testing/Bytes.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

using testing_support::bytes;

namespace {

EdidTiming timing(uint32_t width, uint32_t height, float rate)
{
    return EdidTiming{width, height, rate, false};
}

std::string text(const EdidTiming &t)
{
    return timingText(t).toStdString();
}

// A refused timing becomes a readable text of 9 characters. It can never equal an expected
// descriptor of 18 bytes, so a refusal shows up as a mismatch in the byte comparison instead of
// dereferencing an empty optional.
QByteArray descriptorBytes(const std::optional<DetailedTimingDescriptor> &descriptor)
{
    if (!descriptor)
        return QByteArray("<refused>");
    return QByteArray(reinterpret_cast<const char *>(descriptor->data()), int(descriptor->size()));
}

// Reads horizontal and vertical totals and the pixel clock (10 kHz) back from a descriptor.
struct DescriptorValues
{
    uint32_t pixelClock, hActive, hBlank, vActive, vBlank, hFrontPorch, hSync, vFrontPorch, vSync;
};

// Undoes the packing of a detailed timing descriptor, whose upper bits sit in shared bytes. For
// 1920x1200 the clock bytes 0x34 0x3C give 0x3C34 = 15412, or 154.12 MHz, and the width is 0x80
// plus the upper half of 0x70, so 0x780 = 1920.
DescriptorValues decodeDescriptor(const DetailedTimingDescriptor &d)
{
    DescriptorValues v;
    v.pixelClock = d[0] | d[1] << 8;
    v.hActive = d[2] | (d[4] >> 4) << 8;
    v.hBlank = d[3] | (d[4] & 0x0F) << 8;
    v.vActive = d[5] | (d[7] >> 4) << 8;
    v.vBlank = d[6] | (d[7] & 0x0F) << 8;
    // Byte 11 holds the top two bits of four values, from bit 7 down: horizontal front porch,
    // horizontal sync, vertical front porch, vertical sync. The horizontal ones extend 8 bits to
    // 10, the vertical ones 4 bits to 6.
    v.hFrontPorch = d[8] | (d[11] >> 6) << 8;
    v.hSync = d[9] | ((d[11] >> 4) & 3) << 8;
    v.vFrontPorch = (d[10] >> 4) | ((d[11] >> 2) & 3) << 4;
    v.vSync = (d[10] & 0x0F) | (d[11] & 3) << 4;
    return v;
}

// Width decides before height and height before rate: 1280x2160 at 120 Hz still sorts below
// 1920x1080 at 60 Hz. The comparisons have to agree with each other, because timings are kept in a
// std::set.
TEST(EdidTiming, OrdersByWidthThenHeightThenRateIgnoringTheFirstPassFlag)
{
    const EdidTiming a = timing(1920, 1080, 60);
    EXPECT_LT(timing(1280, 2160, 120), a);
    EXPECT_LT(timing(1920, 720, 120), a);
    EXPECT_LT(timing(1920, 1080, 59.94f), a);
    EXPECT_FALSE(a < a);
    EXPECT_LE(a, a);
    EXPECT_LE(timing(1920, 1080, 50), a);
    EXPECT_FALSE(timing(1920, 1080, 61) <= a);

    EdidTiming flagged = a;
    flagged.firstPass = true;
    EXPECT_EQ(flagged, a);
    EXPECT_NE(timing(1920, 1080, 59.94f), a);

    // The flagged copy counts as a duplicate of a, so three insertions leave two elements. A set
    // therefore keeps whichever of two such timings came first, with its flag.
    const std::set<EdidTiming> set{a, flagged, timing(640, 480, 60)};
    EXPECT_EQ(set.size(), 2u);
}

// Many cases sit on either side of a limit. A standard timing stores width / 8 - 31, so 256 pixels
// gives 1, while 248 would give 0 and becomes Detailed. Its rate field holds 60 to 123 Hz, which
// is why 123 Hz is Standard and 123.5 Hz is not.
TEST(EdidTiming, ClassifiesWhereTheEdidCanAnnounceATiming)
{
    struct Case
    {
        EdidTiming timing;
        EdidTimingKind kind;
    };
    const Case cases[] = {
        {timing(1024, 768, 60), EdidTimingKind::Established},
        {timing(1024, 768, 85), EdidTimingKind::Standard},
        {timing(1920, 1080, 59.94f), EdidTimingKind::Cea}, // rounds to 60
        {timing(1920, 1080, 120), EdidTimingKind::Detailed},
        {timing(4096, 2160, 50), EdidTimingKind::Cea4096},
        {timing(3840, 2400, 60), EdidTimingKind::Detailed},
        {timing(832, 624, 74.9f), EdidTimingKind::Standard}, // established only at exactly 75 Hz
        {timing(832, 624, 75), EdidTimingKind::Established},
        {timing(640, 480, 59.94f), EdidTimingKind::Established},
        {timing(720, 400, 88), EdidTimingKind::Established},
        {timing(720, 576, 60), EdidTimingKind::Standard}, // 5:4
        {timing(720, 576, 50), EdidTimingKind::Cea},
        {timing(720, 480, 60), EdidTimingKind::Cea},
        {timing(720, 480, 59.94f), EdidTimingKind::Detailed}, // 3:2, and CEA only at exactly 60 Hz
        {timing(1280, 1024, 60), EdidTimingKind::Detailed},
        {timing(1280, 720, 23.976f), EdidTimingKind::Cea},
        {timing(3840, 2160, 100), EdidTimingKind::Cea},
        {timing(3840, 2160, 120), EdidTimingKind::Cea},
        {timing(4096, 2160, 100), EdidTimingKind::Detailed},
        {timing(3840, 1080, 60), EdidTimingKind::Detailed},
        {timing(1024, 640, 123), EdidTimingKind::Standard},
        {timing(1024, 640, 123.5f), EdidTimingKind::Detailed},
        {timing(1024, 576, 59.94f), EdidTimingKind::Detailed}, // below 60 Hz
        {timing(256, 192, 60), EdidTimingKind::Standard},
        {timing(248, 186, 60), EdidTimingKind::Detailed},
        {timing(1152, 864, 75), EdidTimingKind::Detailed}, // wider than 1024
    };
    for (const Case &c : cases)
        EXPECT_EQ(classifyTiming(c.timing), c.kind) << text(c.timing);
}

// The code is narrower than the classification: 3840x2160 at 100 and 120 Hz is of kind Cea in the
// test above, yet has no code here. A caller has to handle the empty result even for a Cea timing.
TEST(EdidTiming, LooksUpTheVideoIdentificationCode)
{
    struct Case
    {
        EdidTiming timing;
        int vic; // 0: none
    };
    const Case cases[] = {
        {timing(720, 480, 60), 2},          {timing(720, 480, 59.94f), 0},    {timing(720, 576, 50), 17},
        {timing(720, 576, 50.1f), 0},       {timing(1280, 720, 24), 60},      {timing(1280, 720, 48), 108},
        {timing(1280, 720, 60), 4},         {timing(1680, 720, 23.976f), 79}, {timing(1680, 720, 60), 83},
        {timing(1920, 1080, 24), 32},       {timing(1920, 1080, 29.97f), 34}, {timing(1920, 1080, 59.94f), 16},
        {timing(2560, 1080, 50), 89},       {timing(3840, 2160, 30), 95},     {timing(3840, 2160, 60), 97},
        {timing(3840, 2160, 100), 0},       {timing(3840, 2160, 120), 0},     {timing(4096, 2160, 24), 98},
        {timing(4096, 2160, 47.952f), 115}, {timing(4096, 2160, 60), 102},    {timing(1920, 1200, 60), 0},
        {timing(1920, 1080, 120), 0},
    };
    for (const Case &c : cases) {
        const std::optional<uint8_t> vic = vicForTiming(c.timing);
        // No format has the code 0, so 0 can stand for the empty optional in the table.
        EXPECT_EQ(vic.value_or(0), c.vic) << text(c.timing);
    }
}

// The first byte is width / 8 - 31, the second holds the aspect ratio in bits 7-6 and the rate
// minus 60 below. 1024x768 at 85 Hz gives 128 - 31 = 97 = 0x61, then 0x40 for 4:3 plus 25, which
// is 0x59.
TEST(EdidTiming, CodesStandardTimings)
{
    struct Case
    {
        EdidTiming timing;
        uint8_t first, second;
    };
    const Case cases[] = {
        {timing(1024, 768, 85), 0x61, 0x59},   {timing(1024, 576, 60), 0x61, 0xC0},
        {timing(800, 500, 60), 0x45, 0x00}, // 16:10 codes 0
        {timing(832, 624, 74.9f), 0x49, 0x4E}, // 74.9 Hz truncates to 74
        {timing(720, 576, 60), 0x3B, 0x80}, // 5:4
        {timing(1024, 640, 123), 0x61, 0x3F},
    };
    for (const Case &c : cases) {
        const uint16_t code = standardTimingCode(c.timing);
        // The first byte of the pair is the low byte of the 16-bit code.
        EXPECT_EQ(code & 0xFF, c.first) << text(c.timing);
        EXPECT_EQ(code >> 8, c.second) << text(c.timing);
    }
}

// A call may set one bit and must leave the rest of the block as it was, including the checksum in
// byte 127. For a timing without a bit the table has byte 0 and bit 0, so the expected block is
// the unchanged one.
TEST(EdidTiming, SetsTheEstablishedTimingBits)
{
    struct Case
    {
        EdidTiming timing;
        int byte; // 0: no bit
        uint8_t bit;
    };
    const Case cases[] = {
        {timing(720, 400, 70), 35, 0x80},   {timing(720, 400, 88), 35, 0x40},  {timing(640, 480, 59.94f), 35, 0x20},
        {timing(640, 480, 67), 35, 0x10},   {timing(640, 480, 72), 35, 0x08},  {timing(640, 480, 75), 35, 0x04},
        {timing(800, 600, 56), 35, 0x02},   {timing(800, 600, 60), 35, 0x01},  {timing(800, 600, 72), 36, 0x80},
        {timing(800, 600, 75), 36, 0x40},   {timing(832, 624, 75), 36, 0x20},  {timing(1024, 768, 87), 36, 0x10},
        {timing(1024, 768, 60), 36, 0x08},  {timing(1024, 768, 70), 36, 0x04}, {timing(1024, 768, 75), 36, 0x02},
        {timing(1280, 1024, 75), 36, 0x01}, {timing(1152, 870, 75), 37, 0x80}, {timing(1024, 768, 85), 0, 0},
        {timing(1920, 1080, 60), 0, 0},
    };
    for (const Case &c : cases) {
        EdidBaseBlock base;
        const EdidBaseBlock before = base;
        setEstablishedTiming(c.timing, base);
        for (int byte = 0; byte < 128; ++byte) {
            const uint8_t expected = byte == c.byte ? uint8_t(before[byte] | c.bit) : before[byte];
            EXPECT_EQ(base[byte], expected) << text(c.timing) << " byte " << byte;
        }
    }
}

// With reduced blanking the horizontal part is fixed: a front porch of 48, a sync of 32 and 160
// pixels of blanking in total, so 1920 gives 1968, 2000 and 2080. Without it the blanking depends
// on the timing and is wider here, 672 pixels.
TEST(EdidTiming, GeneratesCvtTimingsWithAndWithoutReducedBlanking)
{
    struct Case
    {
        bool reducedBlanking;
        int32_t hSyncStart, hSyncEnd, hTotal, vSyncStart, vSyncEnd, vTotal;
        float pixelClockMHz;
    };
    const Case cases[] = {
        {false, 2056, 2256, 2592, 1203, 1209, 1245, 193.47f},
        {true, 1968, 2000, 2080, 1203, 1209, 1235, 154.12f},
    };
    for (const Case &c : cases) {
        const CvtTiming cvt = cvtTiming(1920, 1200, false, c.reducedBlanking, false, 2, 60);
        EXPECT_EQ(cvt.hActive, 1920);
        EXPECT_EQ(cvt.hSyncStart, c.hSyncStart);
        EXPECT_EQ(cvt.hSyncEnd, c.hSyncEnd);
        EXPECT_EQ(cvt.hTotal, c.hTotal);
        EXPECT_EQ(cvt.vActive, 1200);
        EXPECT_EQ(cvt.vSyncStart, c.vSyncStart);
        EXPECT_EQ(cvt.vSyncEnd, c.vSyncEnd);
        EXPECT_EQ(cvt.vTotal, c.vTotal);
        EXPECT_FLOAT_EQ(cvt.pixelClockMHz, c.pixelClockMHz);
        EXPECT_FLOAT_EQ(cvt.requestedRate, 60.0f);
        // The clock is cut to 10 kHz steps, so the real rate is slightly off: 193.47 MHz / (2592 x
        // 1245) is 59.953 Hz. Hence the tolerance of 0.06.
        EXPECT_NEAR(cvt.actualRate, 60.0, 0.06);
        EXPECT_NEAR(cvt.hFreqKHz, c.pixelClockMHz * 1000 / c.hTotal, 1e-3);
        EXPECT_EQ(cvt.reducedBlanking, int32_t(c.reducedBlanking));
        EXPECT_EQ(cvt.interlaced, 0);
    }

    // The vertical sync width follows the aspect ratio: 4:3 4, 16:9 5, 16:10 6, 5:4 7, others 10.
    EXPECT_EQ(cvtTiming(1024, 768, false, false, false, 2, 60).vSyncEnd - 771, 4);
    // 1083 is the 1080 active lines plus a front porch of 3, so the difference is the sync width
    // alone. The other cases subtract their own height plus 3.
    EXPECT_EQ(cvtTiming(1920, 1080, false, false, false, 2, 60).vSyncEnd - 1083, 5);
    EXPECT_EQ(cvtTiming(1280, 1024, false, false, false, 2, 60).vSyncEnd - 1027, 7);
    EXPECT_EQ(cvtTiming(7680, 2160, false, true, false, 2, 60).vSyncEnd - 2163, 10);
    // The cell granularity rounds the width down; 0 means 8 pixels.
    EXPECT_EQ(cvtTiming(1366, 768, false, false, false, 0, 60).hActive, 1360);
    // 1366 is 170 cells of 8 pixels and 6 over, hence the 1360 above. It is a multiple of 2, so
    // here nothing is cut off.
    EXPECT_EQ(cvtTiming(1366, 768, false, false, false, 2, 60).hActive, 1366);
    // A request that describes no timing gives no clock instead of dividing by zero.
    EXPECT_EQ(cvtTiming(1920, 1080, false, true, false, 2, 0).pixelClockMHz, 0.0f);
    EXPECT_EQ(cvtTiming(0, 1080, false, false, false, 2, 60).pixelClockMHz, 0.0f);
}

// Compares complete 18-byte descriptors, then single values of further ones. The last six bytes,
// for image size, borders and flags, are expected to be zero.
TEST(EdidTiming, WritesDetailedTimingDescriptors)
{
    struct Case
    {
        EdidTiming timing;
        uint32_t flags;
        QByteArray expected;
    };
    const QByteArray zeros(6, '\0');
    const Case cases[] = {
        // No VIC, CVT above 120 MHz: reduced blanking, 154.12 MHz.
        {timing(1920, 1200, 60), 0,
         bytes({0x34, 0x3C, 0x80, 0xA0, 0x70, 0xB0, 0x23, 0x40, 0x30, 0x20, 0x36, 0x00}) + zeros},
        // VIC 16 from the table.
        {timing(1920, 1080, 60), 0,
         bytes({0x02, 0x3A, 0x80, 0x18, 0x71, 0x38, 0x2D, 0x40, 0x58, 0x2C, 0x45, 0x00}) + zeros},
        // VIC 31: the front porch of 528 needs byte 11's bits 7-6.
        {timing(1920, 1080, 50), 0,
         bytes({0x02, 0x3A, 0x80, 0xD0, 0x72, 0x38, 0x2D, 0x40, 0x10, 0x2C, 0x45, 0x80}) + zeros},
        // CVT without reduced blanking below 120 MHz: 1024x768 at 60 Hz is 63.52 MHz, totals 1328
        // and 798, sync from 1072 to 1176 (the CVT modeline, which rounds the clock to 63.50).
        {timing(1024, 768, 60), 0,
         bytes({0xD0, 0x18, 0x00, 0x30, 0x41, 0x00, 0x1E, 0x30, 0x30, 0x68, 0x34, 0x00}) + zeros},
    };
    for (const Case &c : cases)
        EXPECT_BYTES(descriptorBytes(detailedTimingDescriptor(c.timing, c.flags)), c.expected) << text(c.timing);

    // These formats have horizontal blankings above 255, so they also need the upper bits in byte
    // 4: 560 is 0x230. The clocks follow from the totals, as in 4400 x 2250 x 30 = 297 MHz.
    struct TableCase
    {
        EdidTiming timing;
        uint32_t pixelClock, hActive, hBlank, vBlank;
    };
    const TableCase tableCases[] = {
        {timing(3840, 2160, 30), 29700, 3840, 560, 90}, // VIC 95
        {timing(1920, 1080, 24), 7425, 1920, 830, 45}, // VIC 32
    };
    // Values wider than their fields have no descriptor (one would keep only their low bits): the
    // horizontal front porches of VIC 61 (2420) and VIC 93 (1276) in 10 bits, the width 4096 of
    // VIC 102 in 12 bits.
    for (const EdidTiming &t : {timing(1280, 720, 25), timing(3840, 2160, 24), timing(4096, 2160, 60)})
        EXPECT_FALSE(detailedTimingDescriptor(t, 0)) << text(t);
    for (const TableCase &c : tableCases) {
        const std::optional<DetailedTimingDescriptor> d = detailedTimingDescriptor(c.timing, 0);
        // Fatal, because the descriptor is dereferenced next.
        ASSERT_TRUE(d) << text(c.timing);
        const DescriptorValues v = decodeDescriptor(*d);
        EXPECT_EQ(v.pixelClock, c.pixelClock) << text(c.timing);
        EXPECT_EQ(v.hActive, c.hActive) << text(c.timing);
        EXPECT_EQ(v.hBlank, c.hBlank) << text(c.timing);
        EXPECT_EQ(v.vBlank, c.vBlank) << text(c.timing);
    }
}

TEST(EdidTiming, DescriptorFlagsChooseCvtAndDoubleTheHeight)
{
    // DetailedOnly computes even a VIC timing by CVT: 1920x1080 at 60 Hz with reduced blanking,
    // 1111 lines (CVT-RB's 138.50 MHz before the clock is rounded to 0.25 MHz).
    const std::optional<DetailedTimingDescriptor> cvt =
        detailedTimingDescriptor(timing(1920, 1080, 60), EdidBuilder::DetailedOnly);
    ASSERT_TRUE(cvt);
    DescriptorValues v = decodeDescriptor(*cvt);
    // 2080 x 1111 x 60 is 138.6528 MHz, cut to 13865 units of 10 kHz. The table entry for VIC 16
    // would give 14850, so this value shows that CVT was used.
    EXPECT_EQ(v.pixelClock, 13865u);
    EXPECT_EQ(v.hBlank, 160u);
    EXPECT_EQ(v.vBlank, 31u);

    // DoubleHeight gives CVT twice the lines; the table path keeps the height.
    const std::optional<DetailedTimingDescriptor> doubled =
        detailedTimingDescriptor(timing(1920, 1200, 30), EdidBuilder::DoubleHeight);
    ASSERT_TRUE(doubled);
    v = decodeDescriptor(*doubled);
    EXPECT_EQ(v.vActive, 2400u);
    const std::optional<DetailedTimingDescriptor> vic =
        detailedTimingDescriptor(timing(1920, 1080, 60), EdidBuilder::DoubleHeight);
    ASSERT_TRUE(vic);
    EXPECT_EQ(decodeDescriptor(*vic).vActive, 1080u);

    // DoubleHeight never fits to 594 MHz: 3840x1220 at 60 Hz doubled is 2440 lines at 602.40 MHz,
    // which 3840x2440 itself is fitted down from.
    const std::optional<DetailedTimingDescriptor> tall =
        detailedTimingDescriptor(timing(3840, 1220, 60), EdidBuilder::DoubleHeight);
    ASSERT_TRUE(tall);
    v = decodeDescriptor(*tall);
    EXPECT_EQ(v.vActive, 2440u);
    EXPECT_EQ(v.hBlank, 160u);
    EXPECT_EQ(v.vBlank, 70u);
    // 4000 x 2510 x 60 is 602.40 MHz. It is above the limit at which a timing is normally fitted,
    // so the unchanged clock proves that the fit was skipped.
    EXPECT_EQ(v.pixelClock, 60240u);
    const std::optional<DetailedTimingDescriptor> fitted = detailedTimingDescriptor(timing(3840, 2440, 60), 0);
    ASSERT_TRUE(fitted);
    EXPECT_EQ(decodeDescriptor(*fitted).pixelClock, 59400u);
}

// Estimates are whole MHz, rounded down, and 0 means that the timing cannot be described. Doubling
// comes before the rounding: 2560x1080 at 50 Hz is 185 MHz, but doubled it is 371, not 370.
TEST(EdidTiming, EstimatesPixelClocks)
{
    struct Case
    {
        EdidTiming timing;
        bool doubled;
        uint32_t mhz;
    };
    const Case cases[] = {
        {timing(1920, 1200, 60), false, 154}, // CVT with reduced blanking
        {timing(3840, 2160, 60), false, 594}, // VIC 97
        {timing(3840, 2160, 60), true, 1188}, {timing(720, 480, 60), false, 27}, // VIC 2
        {timing(2560, 1080, 50), false, 185}, // VIC 89: 185.625 MHz
        {timing(2560, 1080, 50), true, 371},  {timing(640, 480, 60), false, 23}, // no VIC: CVT 23.86 MHz
        {timing(1920, 1200, 60), true, 308},  {timing(1024, 768, 60), false, 63}, // CVT without reduced blanking
        {timing(3840, 2440, 60), false, 594}, // CVT 602.4 MHz fitted to 594
        {timing(7680, 2160, 60), true, 2090}, // 2 x 1045.22: doubled estimates are never fitted
        {timing(7680, 2160, 60), false, 0}, // cannot be reached at 594 MHz
    };
    for (const Case &c : cases)
        EXPECT_EQ(pixelClockMHz(c.timing, c.doubled), c.mhz) << text(c.timing) << (c.doubled ? " doubled" : "");
}

// fitPixelClock() changes the totals until the clock meets the target. For 3840x2440 at 60 Hz, 594
// MHz / 60 / 4000 leaves 2475 lines of the 2510 that CVT gave. For 3840x4944 at 30 Hz the 5014
// lines stay, and 594 MHz / 30 / 5014 gives 3949 pixels.
TEST(EdidTiming, FitsTimingsAbove600MHzTo594)
{
    struct Case
    {
        EdidTiming timing;
        int32_t hTotal, vTotal;
    };
    const Case cases[] = {
        // Wider than tall: the vertical blanking grows to reach 594 MHz, the horizontal total stays.
        {timing(3840, 2440, 60), 4000, 2475},
        // Taller than wide: the horizontal total first, then the vertical blanking.
        {timing(3840, 4944, 30), 3949, 5014},
    };
    for (const Case &c : cases) {
        CvtTiming cvt =
            cvtTiming(int32_t(c.timing.width), int32_t(c.timing.height), false, true, false, 2, c.timing.rate);
        // Guards the case itself: a timing at or below 600 MHz would not exercise the fit.
        ASSERT_GT(cvt.pixelClockMHz, 600.0f) << text(c.timing);
        const CvtTiming before = cvt;
        ASSERT_TRUE(fitPixelClock(594, c.timing, cvt)) << text(c.timing);
        EXPECT_EQ(cvt.hTotal, c.hTotal) << text(c.timing);
        EXPECT_EQ(cvt.vTotal, c.vTotal) << text(c.timing);
        // The sync pulses stay where CVT put them; the back porches take up the change in the
        // totals.
        EXPECT_EQ(cvt.hSyncStart, before.hSyncStart);
        EXPECT_EQ(cvt.vSyncEnd, before.vSyncEnd);
        // Rounded to 10 kHz plus 5 kHz, so that truncation gives the rounded rate.
        const double rate10kHz = std::round(double(cvt.hTotal) * cvt.vTotal * c.timing.rate / 10000.0);
        // For 3840x2440 the rate is 59400 units, so the clock becomes 594.005 MHz. Half a unit on
        // top keeps a small float error from truncating it to 59399.
        EXPECT_NEAR(cvt.pixelClockMHz, (rate10kHz * 10000 + 5000) / 1e6, 1e-4) << text(c.timing);

        const std::optional<DetailedTimingDescriptor> d = detailedTimingDescriptor(c.timing, 0);
        // 4944 lines do not fit the descriptor's 12 bits.
        if (c.timing.height > 4095) {
            // The fit itself succeeds for this case. It is the descriptor that has no room for the
            // height, so the two results have to be checked separately.
            EXPECT_FALSE(d) << text(c.timing);
            continue;
        }
        ASSERT_TRUE(d);
        const DescriptorValues v = decodeDescriptor(*d);
        EXPECT_EQ(v.pixelClock, uint32_t(rate10kHz));
        // The descriptor must carry the fitted totals, not those CVT first gave: 4000 - 3840 = 160
        // pixels and 2475 - 2440 = 35 lines.
        EXPECT_EQ(v.hBlank, uint32_t(c.hTotal) - c.timing.width);
        EXPECT_EQ(v.vBlank, uint32_t(c.vTotal) - c.timing.height);
    }

    // The vertical step alone takes a blanking only above 20 lines.
    CvtTiming cvt = cvtTiming(3840, 2440, false, true, false, 2, 60);
    fitVerticalBlank(594, timing(3840, 2440, 60), cvt);
    EXPECT_EQ(cvt.vTotal, 2475);
    cvt = cvtTiming(3840, 2460, false, true, false, 2, 60);
    const int32_t unchanged = cvt.vTotal;
    fitVerticalBlank(594, timing(3840, 2460, 60), cvt); // would need 2460 + 15 lines
    // 15 lines are not more than 20, so the call leaves the timing as it was. fitPixelClock()
    // would have to find the reduction in the horizontal total instead.
    EXPECT_EQ(cvt.vTotal, unchanged);
}

// At 594 MHz and 60 Hz a frame has 9.9 million pixels. Spread over 2160 lines that is 4583 per
// line, less than the 5120 or 7680 of the picture, so no blanking could make it fit.
TEST(EdidTiming, RefusesAFitThatCannotReachTheRate)
{
    // 7680x2160 at 60 Hz needs 1.04 GHz with reduced blanking; at 594 MHz its lines would have to
    // be shorter than the picture. Such a timing cannot be described at all.
    for (const EdidTiming &t :
         {timing(7680, 2160, 60), timing(3840, 2160, 120), timing(3840, 2160, 100), timing(5120, 2160, 60)}) {
        CvtTiming cvt = cvtTiming(int32_t(t.width), int32_t(t.height), false, true, false, 2, t.rate);
        ASSERT_GT(cvt.pixelClockMHz, 600.0f) << text(t);
        const CvtTiming before = cvt;
        EXPECT_FALSE(fitPixelClock(594, t, cvt)) << text(t);
        // A refused fit must not leave half of its changes behind: both totals and the clock are
        // compared with the copy taken before the call.
        EXPECT_EQ(cvt.hTotal, before.hTotal) << text(t);
        EXPECT_EQ(cvt.vTotal, before.vTotal) << text(t);
        EXPECT_EQ(cvt.pixelClockMHz, before.pixelClockMHz) << text(t);
        EXPECT_FALSE(detailedTimingDescriptor(t, 0)) << text(t);
        EXPECT_FALSE(detailedTimingDescriptor(t, EdidBuilder::DetailedOnly)) << text(t);
        EXPECT_EQ(pixelClockMHz(t, false), 0u) << text(t);
    }
    // A fit whose blanking stays positive but cannot hold the front porch and sync is refused
    // too: 3840x2968 at 50 Hz would get 70 pixels of blanking for 48 + 32.
    CvtTiming tight = cvtTiming(3840, 2968, false, true, false, 2, 50);
    ASSERT_GT(tight.pixelClockMHz, 600.0f);
    // The vertical step does not help either: 594 MHz / 50 / 4000 is 2970 lines, which leaves 2
    // lines of blanking for a height of 2968.
    EXPECT_FALSE(fitPixelClock(594, timing(3840, 2968, 50), tight));
}

TEST(EdidTiming, NamesVideoIdentificationCodes)
{
    struct Case
    {
        int vic;
        const char *name;
    };
    const Case cases[] = {
        {0, "????"},
        {1, "640x480p @ 59.94/60Hz"},
        {6, "720(1440)x480i @ 59.94/60Hz"},
        {12, "(2880)x240p @ 59.94/60Hz"},
        {39, "1920x1080i(1250 Total) @ 50Hz"},
        {65, "TODO"},
        {78, "TODO"},
        {79, "1680x720p @ 23.98/24 Hz"},
        {96, "3840x2160p @ 50 Hz"},
        {127, "5120x2160p @ 100 Hz"},
        {128, "????"},
        {192, "????"},
        {193, "5120x2160p @ 119.88/120 Hz"},
        {217, "10240x4320p @ 119.88/120 Hz"},
        {219, "4096x2160p @ 119.88/120 Hz"},
        {220, "????"},
        {255, "????"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vicName(uint8_t(c.vic)).toStdString(), c.name) << c.vic;

    int named = 0;
    for (int vic = 0; vic < 256; ++vic)
        named += vicName(uint8_t(vic)) != QLatin1String("????");
    EXPECT_EQ(named, 154);
}

// Whole rates are written without a decimal point, and the inexactness of a float must not show:
// 59.9400024 still reads 59.94.
TEST(EdidTiming, WritesTimingTexts)
{
    EXPECT_EQ(text(timing(3840, 2160, 59.94f)), "3840x2160@59.94");
    EXPECT_EQ(text(timing(1920, 1080, 60)), "1920x1080@60");
    EXPECT_EQ(text(timing(1280, 720, 23.976f)), "1280x720@23.976");
    EXPECT_EQ(text(timing(640, 480, 59.9400024f)), "640x480@59.94");
}

// A code without an entry gives a default VicTiming instead of an error, so callers recognise a
// miss by comparing with that value. The clock is in units of 10 kHz with the rest cut off.
TEST(EdidTiming, LooksUpTheTimingTable)
{
    EXPECT_EQ(ceaVicTimings().size(), 63u);
    EXPECT_EQ(vicTiming(5), VicTiming()); // interlaced, not in the table
    EXPECT_EQ(vicTiming(117), VicTiming()); // 1188 MHz, not in the table
    EXPECT_EQ(vicTiming(0), VicTiming());
    const VicTiming vic89 = vicTiming(89);
    EXPECT_EQ(vic89.pixelClock, 18562); // 185.625 MHz truncated
    EXPECT_EQ(vic89.hBlank, 740);
    EXPECT_EQ(vicTiming(1).pixelClock, 2517);
}

// --- Checked against Debian's edid-decode ---

struct ListedVic
{
    uint32_t width = 0;
    uint32_t height = 0;
    bool interlaced = false;
    // As printed, possibly with a fraction such as 59.94; the name test rounds it before
    // comparing.
    double rate = 0;
    VicTiming timing;
};

// `edid-decode --list-vics --long-timings`: one header line per VIC, then the horizontal and the
// vertical front porch, sync and back porch.
std::map<int, ListedVic> listedVics()
{
    const edid_decode::Result listing = edid_decode::run({"--list-vics", "--long-timings"});
    // A fatal assertion needs a function that returns void, so this one only records the failure.
    // If the program did not run, the map stays empty and the caller's own checks fail.
    EXPECT_TRUE(listing.ran && listing.exitCode == 0) << listing.output.toStdString();
    const QRegularExpression header(
        R"(^VIC\s+(\d+):\s+(\d+)x(\d+)(i?)\s+([\d.]+) Hz\s+\S+\s+[\d.]+ kHz\s+(\d+)\.(\d\d)\d* MHz)");
    const QRegularExpression porches(R"(^\s+([HV])front\s+(\d+)\s+[HV]sync\s+(\d+)\s+[HV]back\s+(\d+))");
    std::map<int, ListedVic> vics;
    // Points at the entry of the last header line, to which the porch lines below it belong. Later
    // insertions into a std::map do not move its elements, so the pointer stays valid.
    ListedVic *current = nullptr;
    for (const QString &line : listing.output.split('\n')) {
        const QRegularExpressionMatch h = header.match(line);
        if (h.hasMatch()) {
            current = &vics[h.captured(1).toInt()];
            current->width = h.captured(2).toUInt();
            current->height = h.captured(3).toUInt();
            current->interlaced = !h.captured(4).isEmpty();
            current->rate = h.captured(5).toDouble();
            current->timing.hActive = uint16_t(current->width);
            current->timing.vActive = uint16_t(current->height);
            // The pattern captures the whole MHz and exactly two decimals, dropping further ones.
            // 185.625 MHz arrives as 185 and 62 and becomes 18562, cut off in the same way as the
            // table entry.
            current->timing.pixelClock = uint16_t(h.captured(6).toUInt() * 100 + h.captured(7).toUInt());
            continue;
        }
        const QRegularExpressionMatch p = porches.match(line);
        // Skips other lines, and porch lines that come before the first header.
        if (!p.hasMatch() || !current)
            continue;
        const uint16_t front = uint16_t(p.captured(2).toUInt());
        const uint16_t sync = uint16_t(p.captured(3).toUInt());
        // The back porch is not stored by itself, only inside the blanking. VIC 16 has 88 + 44 +
        // 148 = 280 pixels.
        const uint16_t blank = uint16_t(front + sync + p.captured(4).toUInt());
        // An interlaced format lists both fields; the first is enough here.
        if (p.captured(1) == "H") {
            current->timing.hFrontPorch = front;
            current->timing.hSync = sync;
            current->timing.hBlank = blank;
        } else if (current->timing.vBlank == 0) {
            // A vertical blanking of 0 means that no V line was read for this format yet, so a
            // second field cannot overwrite the first.
            current->timing.vFrontPorch = front;
            current->timing.vSync = sync;
            current->timing.vBlank = blank;
        }
    }
    return vics;
}

// Comparing texts instead of structures makes a mismatch print both timings in full, with the
// differing value next to its name.
std::string describe(const VicTiming &t)
{
    char text[160];
    snprintf(text, sizeof text, "h %u blank %u front %u sync %u, v %u blank %u front %u sync %u, clock %u", t.hActive,
             t.hBlank, t.hFrontPorch, t.hSync, t.vActive, t.vBlank, t.vFrontPorch, t.vSync, t.pixelClock);
    return text;
}

TEST(EdidTimingDecode, TheTimingTableEqualsEdidDecodesCta861List)
{
    const std::map<int, ListedVic> listed = listedVics();
    // Stops on a missing program or a listing that no longer matches the patterns, before the
    // table is blamed for it.
    ASSERT_GE(listed.size(), 154u);

    // The ranges add up to 4 + 4 + 4 + 10 + 12 + 5 + 24 = 63 codes, the size checked elsewhere.
    // Comparing sets catches a missing code as well as an extra one.
    std::set<int> expectedVics;
    for (const auto &[first, last] : {std::pair{1, 4}, {16, 19}, {31, 34}, {60, 69}, {72, 83}, {86, 90}, {93, 116}}) {
        for (int vic = first; vic <= last; ++vic)
            expectedVics.insert(vic);
    }
    std::set<int> tableVics;
    for (const auto &[vic, entry] : ceaVicTimings())
        tableVics.insert(vic);
    EXPECT_EQ(tableVics, expectedVics);

    for (const auto &[vic, entry] : ceaVicTimings()) {
        const auto found = listed.find(vic);
        // Fatal, because found is dereferenced in the checks that follow.
        ASSERT_NE(found, listed.end()) << "VIC " << int(vic);
        EXPECT_FALSE(found->second.interlaced) << "VIC " << int(vic);
        EXPECT_EQ(describe(entry), describe(found->second.timing)) << "VIC " << int(vic);
    }
}

// Takes each name apart and checks its size, scan and rate against the listing. It works in both
// directions: a named format must be listed, and a code without a name must not be.
TEST(EdidTimingDecode, VicNamesNameEdidDecodesFormats)
{
    const std::map<int, ListedVic> listed = listedVics();
    // "720(1440)x480i @ 59.94/60Hz": the size as sent (in parentheses when repeated), the scan
    // (not given for 63 and 64, which are progressive), and the integer rate last.
    const QRegularExpression form(
        R"(^(?:(\d+)\((\d+)\)|\((\d+)\)|(\d+))x(\d+)([pi]?)(?:\(1250 Total\))? @ (?:[\d.]+/)?(\d+) ?Hz ?$)");
    int checked = 0;
    for (int vic = 1; vic < 256; ++vic) {
        const QString name = vicName(uint8_t(vic));
        if (name == QLatin1String("????")) {
            EXPECT_EQ(listed.count(vic), 0u) << "VIC " << vic << " is listed but has no name";
            continue;
        }
        if (name == QLatin1String("TODO")) {
            EXPECT_TRUE(vic >= 65 && vic <= 78) << vic;
            continue;
        }
        const QRegularExpressionMatch m = form.match(name);
        ASSERT_TRUE(m.hasMatch()) << vic << ": " << name.toStdString();
        const auto found = listed.find(vic);
        ASSERT_NE(found, listed.end()) << vic;
        const ListedVic &format = found->second;
        // The pattern has three forms of width, and one of them matches. "720(1440)" and "(2880)"
        // give the number in parentheses, a plain "1920" the number itself.
        const QString sentWidth = !m.captured(2).isEmpty() ? m.captured(2)
            : !m.captured(3).isEmpty()                     ? m.captured(3)
                                                           : m.captured(4);
        EXPECT_EQ(sentWidth.toUInt(), format.width) << vic << ": " << name.toStdString();
        EXPECT_EQ(m.captured(5).toUInt(), format.height) << vic << ": " << name.toStdString();
        // A name without a scan letter leaves this capture empty and so counts as progressive.
        EXPECT_EQ(m.captured(6) == "i", format.interlaced) << vic << ": " << name.toStdString();
        // Names end in the integer rate, so 59.94 from the listing is rounded to 60 and 23.976 to
        // 24.
        EXPECT_EQ(m.captured(7).toInt(), int(std::lround(format.rate))) << vic << ": " << name.toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, 154 - 14);
}

} // namespace
