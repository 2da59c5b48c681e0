/*
 * Tests the code that puts together an EDID of a 128-byte base block and a CTA-861 extension from
 * a set of display timings, from the single block setters up to the exported files. A typical
 * builder test fills an EdidBuilder with request(), adjusts flags or the preferred timing and
 * hands it to build(), which prepares both blocks, runs the builder and writes the checksums last.
 * The Built it returns has helpers that cut out the parts to compare. Expected descriptors come
 * from descriptorOf(), which calls the production function, so builder tests check where a timing
 * lands, while edid-decode judges conformity.
 */
#include "hardware/EdidBuilder.h"
#include "hardware/CeaExtensionBlock.h"
#include "hardware/DetailedTimingDescriptor.h"
#include "hardware/Edid.h"
#include "hardware/EdidBaseBlock.h"

#include "EdidDecode.h"
#include "testing/Bytes.h"
#include "testing/Files.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

using testing_support::bytes;
using testing_support::readFileBytes;
using testing_support::writeFileBytes;

namespace {

EdidTiming builderTiming(uint32_t width, uint32_t height, float rate, bool firstPass = false)
{
    return EdidTiming{width, height, rate, firstPass};
}

// There is no bounds check: first + count must not exceed N, or the copy reads past the block.
template<size_t N> QByteArray range(const std::array<uint8_t, N> &block, size_t first, size_t count)
{
    return QByteArray(reinterpret_cast<const char *>(block.data() + first), int(count));
}

// Gives the 18 bytes a placed descriptor must have, with the flags byte 17 set to 0x18 as it is
// expected in a finished EDID. A timing that cannot be described yields the nine-byte text
// "<refused>", which can never equal a real descriptor, so a wrong expectation fails instead of
// matching by chance.
QByteArray descriptorOf(const EdidTiming &t, uint32_t flags = 0)
{
    std::optional<DetailedTimingDescriptor> d = detailedTimingDescriptor(t, flags);
    if (!d)
        return QByteArray("<refused>");
    (*d)[17] = 0x18;
    return QByteArray(reinterpret_cast<const char *>(d->data()), int(d->size()));
}

// One build as the unit's input EDID code runs it: prepared blocks, the build, then the
// manufacturer and product, the input definition and both checksums. Every EDID built here must
// pass edid-decode's conformity check.
struct Built
{
    // What EdidBuilder::build() returned. The blocks and the bytes below are filled in either
    // case, so they only mean something for a finished EDID when this is true.
    bool result = false;
    EdidBaseBlock base;
    CeaExtensionBlock extension;
    QByteArray edid;

    // The short video descriptors, in order.
    QByteArray vics() const
    {
        // Byte 4 is the header of the first data block: the top three bits are the tag, 0x40 for
        // video, and the low five the length. The video block can only stand first, so no search
        // is needed; any other block there means no short video descriptors were written.
        if ((extension[4] & 0xE0) != 0x40)
            return QByteArray();
        return range(extension.bytes(), 5, extension[4] & 0x1F);
    }
    // The data block with this header byte, whole; empty when there is none.
    QByteArray dataBlockWithHeader(uint8_t header) const
    {
        // The header byte holds tag and length together, so a search for 0x6E finds only a vendor
        // block of 14 bytes. Where two blocks share a header, such as 0xE2, the first one written
        // is returned.
        for (size_t i = 0; i < extension.dataBlockCount(); ++i) {
            const uint8_t *block = extension.dataBlock(i);
            if (block[0] == header)
                return QByteArray(reinterpret_cast<const char *>(block), 1 + dataBlockLength(block));
        }
        return QByteArray();
    }
    QByteArray extensionDescriptor(size_t i) const
    {
        // An index whose descriptor would not fit in the block gives a null pointer, which becomes
        // an empty array here, so a comparison fails without reading through the pointer.
        const uint8_t *d = extension.detailedTiming(i);
        return d ? QByteArray(reinterpret_cast<const char *>(d), 18) : QByteArray();
    }
};

// Pass false for checkWithEdidDecode when the EDID is meant to hold something edid-decode objects
// to, such as a name that is not printable ASCII or a missing video capability block.
Built build(const EdidBuilder &request, bool checkWithEdidDecode = true)
{
    Built built;
    built.base.reset();
    built.base.setDefaults();
    // Has to follow setDefaults(), which writes its own gamma byte 0x87; this call replaces it
    // with 0x86.
    built.base.setGamma(2.35f);
    built.extension.reset();
    built.result = request.build(built.base, built.extension);
    // The value is stored low byte first, so 0xD236 becomes the bytes 0x36 0xD2. Read as one
    // big-endian word they hold three five-bit letters: 13, 22 and 18. The checksums must come
    // after this and after the build, since both change bytes that are summed.
    built.base.setManufacturer(0xD236, 64); // "MVR", its high byte in byte 8
    built.base.updateChecksum();
    built.extension.updateChecksum();
    built.edid = edidBytes(built.base, built.extension);
    // A refused build leaves no complete EDID, so only a successful one goes to edid-decode.
    if (built.result && checkWithEdidDecode)
        EXPECT_EDID_DECODE_PASSES(built.edid);
    return built;
}

// The defaults let the usual cases through: 600 MHz leaves room for the 594 MHz of 3840x2160 at 60
// Hz, and the video capability block is one that edid-decode insists on. Tests that assign flags
// instead of adding to them lose that block unless they name it again.
EdidBuilder request(std::initializer_list<EdidTiming> timings, const QString &name = QStringLiteral("Corvane"))
{
    EdidBuilder r;
    r.timings = timings;
    r.monitorName = name;
    r.maxPixelClockMHz = 600;
    r.hasMaxPixelClock = true;
    r.flags = EdidBuilder::VideoCapabilityBlock;
    return r;
}

// --- Base block ---

TEST(EdidBaseBlock, DefaultsAreVersion13WithBt709Primaries)
{
    EdidBaseBlock base;
    base.reset();
    base.setDefaults();
    // Bytes 25 and 26 collect the low two bits of the eight coordinates and bytes 27 to 34 hold
    // their upper eight. Red x is 0xA3 * 4 + (0xEE >> 6) = 652 + 3 = 655, the code for 0.64. The
    // pairs of 0x01 from byte 38 mark unused standard timings.
    QByteArray expected(128, '\0');
    expected.replace(0, 8, bytes({0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}));
    expected.replace(18, 3, bytes({0x01, 0x03, 0x80}));
    expected.replace(23, 2, bytes({0x87, 0x2A}));
    expected.replace(25, 10, bytes({0xEE, 0x91, 0xA3, 0x54, 0x4C, 0x99, 0x26, 0x0F, 0x50, 0x54}));
    expected.replace(38, 16, QByteArray(16, '\x01'));
    // A display descriptor has its tag in its fourth byte, so the descriptors at 54 and 72 are
    // marked as dummies at 57 and 75. Later tests look at byte 75 to tell whether descriptor 2 was
    // used.
    expected[57] = char(0x10); // descriptors 1 and 2 are dummies until the build
    expected[75] = char(0x10);
    EXPECT_BYTES(range(base.bytes(), 0, 128), expected);

    // A second reset must wipe everything the defaults wrote and leave just the fixed eight-byte
    // header.
    base.reset();
    QByteArray empty(128, '\0');
    empty.replace(1, 6, QByteArray(6, '\xFF'));
    EXPECT_BYTES(range(base.bytes(), 0, 128), empty);
}

TEST(EdidBaseBlock, CodesChromaticityCoordinates)
{
    struct Case
    {
        double coordinate;
        uint16_t code;
    };
    // The code is the coordinate times 1024, rounded to the nearest integer: 0.64 gives 655.36 and
    // so 655, 0.33 gives 337.92 and so 338. The last two cases pin down the tie: exactly 1.5 goes
    // to 1, slightly more goes to 2.
    const Case cases[] = {
        {0.64, 655},        {0.33, 338},  {0.30, 307}, {0.60, 614},   {0.15, 154},     {0.06, 61},
        {0.3127, 320},      {0.329, 337}, {0.0, 0},    {0.999, 1023}, {1.5 / 1024, 1}, // exactly half way: down
        {1.5001 / 1024, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chromaticityCode(c.coordinate), c.code) << c.coordinate;
}

TEST(EdidBaseBlock, ColourSettersWriteTheirBitsAndRefuseOutOfRange)
{
    EdidBaseBlock base;
    base.setDefaults();
    // BT.2020 red and green change byte 25's pairs and their own bytes only.
    EdidBaseBlock before = base;
    // The low two bits of each code share byte 25, green in its lower half: 174 ends in 10 and 816
    // in 00, which makes 0b1000. The remaining eight bits go to bytes 29 and 30.
    ASSERT_TRUE(base.setGreenPrimary(0.17, 0.797)); // 174 (0b0010101110), 816 (0b1100110000)
    EXPECT_EQ(base[25], (before[25] & 0xF0) | 0x08);
    EXPECT_EQ(base[29], 174 >> 2);
    EXPECT_EQ(base[30], 816 >> 2);
    // Red owns the upper half of the shared byte: 725 ends in 01 and 299 in 11, which makes
    // 0b0111. A setter that wrote the whole byte would destroy green's bits.
    ASSERT_TRUE(base.setRedPrimary(0.708, 0.292)); // 725 (0b1011010101), 299 (0b0100101011)
    EXPECT_EQ(base[25] >> 4, 0x07);
    EXPECT_EQ(base[25] & 0x0F, 0x08); // green's pairs stay
    EXPECT_EQ(base[27], 725 >> 2);
    EXPECT_EQ(base[28], 299 >> 2);

    // One bad coordinate refuses the pair before either half is stored, whichever half it is. 1.0
    // would code to 1024, which needs eleven bits. 0.9991 would still round to 1023, so the setter
    // goes by the coordinate's range and not by the resulting code. NaN must be refused too.
    before = base;
    EXPECT_FALSE(base.setRedPrimary(1.0, 0.3));
    EXPECT_FALSE(base.setGreenPrimary(0.3, 0.9991));
    EXPECT_FALSE(base.setBluePrimary(-0.1, 0.3));
    EXPECT_FALSE(base.setWhitePoint(0.3, std::nan("")));
    EXPECT_EQ(base.bytes(), before.bytes());
}

TEST(EdidBaseBlock, CodesTheGammaInSinglePrecision)
{
    struct Case
    {
        float gamma;
        bool accepted;
        uint8_t byte23;
    };
    // The byte is gamma * 100 - 100, cut off and not rounded, so 2.2 gives 120 and the float
    // nearest to 2.35 gives 134. 3.54 is the largest value taken, with 254. The refused cases show
    // 0x87 because the byte from setDefaults() must stay.
    const Case cases[] = {
        {2.35f, true, 0x86}, // 134.99998: not 135
        {1.0f, true, 0x00},   {2.2f, true, 0x78},   {3.54f, true, 0xFE},
        {3.55f, false, 0x87}, {0.99f, false, 0x87}, {NAN, false, 0x87},
    };
    for (const Case &c : cases) {
        EdidBaseBlock base;
        base.setDefaults();
        EXPECT_EQ(base.setGamma(c.gamma), c.accepted) << c.gamma;
        EXPECT_EQ(base[23], c.byte23) << c.gamma;
    }
}

TEST(EdidBaseBlock, WritesManufacturerCountAndChecksum)
{
    EdidBaseBlock base;
    base.setDefaults();
    // Both numbers are stored low byte first, the manufacturer in bytes 8 and 9 and the product in
    // 10 and 11.
    base.setManufacturer(0xD236, 0x1234);
    EXPECT_BYTES(range(base.bytes(), 8, 4), bytes({0x36, 0xD2, 0x34, 0x12}));
    base.setExtensionCount(1);
    EXPECT_EQ(base[126], 1);
    base.updateChecksum();
    unsigned sum = 0;
    // Byte 127 is chosen so that all 128 bytes add up to a multiple of 256. Any later write to the
    // block breaks this until updateChecksum() runs again.
    for (uint8_t b : base.bytes())
        sum += b;
    EXPECT_EQ(sum % 256, 0u);
}

// --- Extension block ---

TEST(CeaExtensionBlock, StartsEmptyAndTakesShortVideoDescriptors)
{
    CeaExtensionBlock extension;
    // Byte 2 is the offset at which the data blocks end and the detailed timings begin. With no
    // data blocks it is 4, right behind the four header bytes.
    EXPECT_BYTES(range(extension.bytes(), 0, 6), bytes({0x02, 0x03, 0x04, 0x00, 0x00, 0x00}));
    EXPECT_EQ(extension.dataBlockCount(), 0u);
    EXPECT_EQ(extension.dataBlock(0), nullptr);
    EXPECT_EQ(extension.detailedTimingCount(), 0u);

    // The first call creates the video data block and the second extends it: the header becomes
    // 0x40 | 2 = 0x42, and the end moves to 4 + 1 + 2 = 7. It remains one data block.
    EXPECT_TRUE(extension.addShortVideoDescriptor(16));
    EXPECT_TRUE(extension.addShortVideoDescriptor(4));
    EXPECT_BYTES(range(extension.bytes(), 0, 8), bytes({0x02, 0x03, 0x07, 0x00, 0x42, 16, 4, 0x00}));
    EXPECT_EQ(extension.dataBlockCount(), 1u);

    // Thirty-one descriptors fill the length field.
    for (int vic = 3; vic <= 31; ++vic)
        ASSERT_TRUE(extension.addShortVideoDescriptor(uint8_t(vic)));
    EXPECT_EQ(extension[4], 0x5F);
    EXPECT_EQ(extension[2], 36);
    const auto full = extension.bytes();
    // The length has five bits. One more on the header 0x5F would carry into the tag and turn the
    // video block into 0x60, a vendor block, so the call must refuse and change nothing.
    EXPECT_FALSE(extension.addShortVideoDescriptor(32));
    EXPECT_EQ(extension.bytes(), full);

    // Behind another data block or a descriptor there is no place for the video data block.
    CeaExtensionBlock other;
    // The length comes from the header byte, here 0xE2 for two more bytes, so the zero inside the
    // literal does not end the block.
    ASSERT_TRUE(other.addDataBlock(reinterpret_cast<const uint8_t *>("\xE2\x00\xFF")));
    EXPECT_FALSE(other.addShortVideoDescriptor(16));
    CeaExtensionBlock withDescriptor;
    const QByteArray d = descriptorOf(builderTiming(1920, 1080, 60));
    ASSERT_TRUE(withDescriptor.addDetailedTiming(reinterpret_cast<const uint8_t *>(d.constData()), false));
    EXPECT_FALSE(withDescriptor.addShortVideoDescriptor(16));
}

TEST(CeaExtensionBlock, PlacesDetailedTimingsBehindTheDataBlocks)
{
    // Data blocks ending at byte 60 leave room for descriptors at 60, 78 and 96; one at 114 would
    // run into the checksum.
    CeaExtensionBlock extension;
    QByteArray block(32, '\0');
    block[0] = char(0x7F); // vendor-specific, 31 bytes
    // The two blocks take 32 and 24 bytes including their headers, so the collection ends at 4 +
    // 32 + 24 = 60.
    ASSERT_TRUE(extension.addDataBlock(reinterpret_cast<const uint8_t *>(block.constData())));
    block = QByteArray(24, '\x11');
    block[0] = char(0xF7); // extended tag, 23 bytes
    ASSERT_TRUE(extension.addDataBlock(reinterpret_cast<const uint8_t *>(block.constData())));
    ASSERT_EQ(extension[2], 60);
    EXPECT_EQ(extension.dataBlockCount(), 2u);

    const QByteArray descriptors[] = {
        descriptorOf(builderTiming(1920, 1080, 60)), descriptorOf(builderTiming(1280, 720, 60)),
        descriptorOf(builderTiming(1920, 1200, 60)), descriptorOf(builderTiming(3840, 2160, 30))};
    // Only the first is added as native, which is what the count in the low bits of byte 3 must
    // show. The third one occupies bytes 96 to 113.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(extension.addDetailedTiming(reinterpret_cast<const uint8_t *>(descriptors[i].constData()), i == 0));
    EXPECT_EQ(extension[3], 1); // one native descriptor
    const auto before = extension.bytes();
    // A fourth would fill bytes 114 to 131, past the checksum in byte 127. The refusal must leave
    // both the bytes and the native count as they were.
    EXPECT_FALSE(extension.addDetailedTiming(reinterpret_cast<const uint8_t *>(descriptors[3].constData()), false));
    EXPECT_EQ(extension.bytes(), before);

    EXPECT_EQ(extension.detailedTimingCount(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_NE(extension.detailedTiming(i), nullptr);
        EXPECT_EQ(extension.detailedTiming(i) - extension.data(), ptrdiff_t(60 + 18 * i));
        EXPECT_BYTES(QByteArray(reinterpret_cast<const char *>(extension.detailedTiming(i)), 18), descriptors[i]);
    }
    EXPECT_EQ(extension.detailedTiming(4), nullptr); // would end past the block
}

TEST(CeaExtensionBlock, CountsADescriptorWhoseClockHasAZeroLowByte)
{
    // 89.60 MHz is 0x2300: a descriptor is there while its pixel clock is not 0.
    CeaExtensionBlock extension;
    QByteArray d = descriptorOf(builderTiming(1920, 1080, 60));
    // The clock is stored low byte first in units of 10 kHz: 0x2300 is 8960, or 89.60 MHz. A test
    // of the first byte alone would take this descriptor for free space, and the next one would be
    // written over it.
    d[0] = 0x00;
    d[1] = 0x23;
    ASSERT_TRUE(extension.addDetailedTiming(reinterpret_cast<const uint8_t *>(d.constData()), false));
    EXPECT_EQ(extension.detailedTimingCount(), 1u);
    const QByteArray second = descriptorOf(builderTiming(1280, 720, 60));
    ASSERT_TRUE(extension.addDetailedTiming(reinterpret_cast<const uint8_t *>(second.constData()), false));
    EXPECT_BYTES(QByteArray(reinterpret_cast<const char *>(extension.detailedTiming(0)), 18), d);
    EXPECT_BYTES(QByteArray(reinterpret_cast<const char *>(extension.detailedTiming(1)), 18), second);
}

TEST(CeaExtensionBlock, ReplacesADataBlockOfTheSameTagAndMovesTheDescriptors)
{
    CeaExtensionBlock extension;
    ASSERT_TRUE(extension.addDataBlock(reinterpret_cast<const uint8_t *>("\x67\xD8\x5D\xC4\x01\x78\x80\x03")));
    ASSERT_TRUE(extension.addDataBlock(reinterpret_cast<const uint8_t *>("\xE2\x00\xFF")));
    const QByteArray d = descriptorOf(builderTiming(1920, 1080, 60));
    ASSERT_TRUE(extension.addDetailedTiming(reinterpret_cast<const uint8_t *>(d.constData()), false));
    // The blocks end at 4 + 8 + 3 = 15, and the descriptor starts there.
    ASSERT_EQ(extension[2], 15);

    // A vendor-specific block (tag 3) takes the place of the first one; the others move forward
    // and the new one goes to the end of the collection, in front of the descriptors.
    ASSERT_TRUE(extension.addDataBlock(reinterpret_cast<const uint8_t *>("\x65\x03\x0C\x00\x10\x00")));
    // The eight-byte block goes and a six-byte one comes: 15 - 8 + 6 = 13. Only the tag decides,
    // not the identifier behind it, which differs here. Two vendor blocks can therefore not both
    // be stored by calls like these, because the second removes the first.
    EXPECT_EQ(extension[2], 13);
    EXPECT_BYTES(range(extension.bytes(), 4, 9), bytes({0xE2, 0x00, 0xFF, 0x65, 0x03, 0x0C, 0x00, 0x10, 0x00}));
    EXPECT_EQ(extension.detailedTimingCount(), 1u);
    EXPECT_BYTES(range(extension.bytes(), 13, 18), d);
    // The descriptor now ends at 31, two bytes earlier than before. The bytes it left behind must
    // be cleared, since anything other than zero there could be read as the start of another
    // descriptor.
    EXPECT_BYTES(range(extension.bytes(), 31, 96), QByteArray(96, '\0'));

    ASSERT_EQ(extension.dataBlockCount(), 2u);
    const uint8_t *vendor = extension.dataBlock(1);
    ASSERT_NE(vendor, nullptr);
    // The tag is returned in place, as the top three bits of the header, and not shifted down.
    // Indexes for dataBlockByte() start behind the header, so 0 is the second byte of the block.
    EXPECT_EQ(dataBlockTag(vendor), 0x60);
    EXPECT_EQ(dataBlockLength(vendor), 5);
    EXPECT_EQ(dataBlockByte(vendor, 0), 0x03);
    EXPECT_EQ(extension.dataBlock(2), nullptr);

    // A block too long for what is left is refused.
    QByteArray large(32, '\0');
    large[0] = char(0x5F);
    // Five descriptors from 13 on reach to byte 103. The 32 bytes of the new block would push
    // their end to 135, beyond the checksum.
    for (int i = 0; i < 4; ++i)
        extension.addDetailedTiming(reinterpret_cast<const uint8_t *>(d.constData()), false);
    EXPECT_FALSE(extension.addDataBlock(reinterpret_cast<const uint8_t *>(large.constData())));
}

TEST(CeaExtensionBlock, HeaderAccessorsKeepTheOtherField)
{
    uint8_t block[4] = {0x43, 1, 2, 3};
    EXPECT_EQ(dataBlockTag(block), 0x40);
    EXPECT_EQ(dataBlockLength(block), 3);
    setDataBlockTag(block, 0xE0);
    EXPECT_EQ(block[0], 0xE3);
    setDataBlockLength(block, 2);
    EXPECT_EQ(block[0], 0xE2);
    // The length was just cut to 2, yet index 2 still reads the byte behind it: the accessor does
    // not check the index against the length, so a caller must do so.
    EXPECT_EQ(dataBlockByte(block, 2), 3);
    setDataBlockByte(block, 0, 0x0F);
    EXPECT_EQ(block[1], 0x0F);
}

// --- Builder ---

TEST(EdidBuilder, AnEmptySetBuildsNothing)
{
    EdidBuilder empty = request({});
    EdidBaseBlock base;
    base.setDefaults();
    CeaExtensionBlock extension;
    const auto baseBefore = base.bytes();
    const auto extensionBefore = extension.bytes();
    // The refusal has to come before anything is written, so that the caller's prepared blocks
    // stay as they were.
    EXPECT_FALSE(empty.build(base, extension));
    EXPECT_EQ(base.bytes(), baseBefore);
    EXPECT_EQ(extension.bytes(), extensionBefore);
}

TEST(EdidBuilder, WritesRangeLimitsAndTheMonitorName)
{
    struct Case
    {
        QString name;
        QByteArray bytes;
    };
    // The name field has 13 bytes. A shorter name is closed by a line feed and filled up with
    // blanks, one of 13 or more is cut and gets no line feed. The literal for the accented name is
    // split because a hex escape takes every hex digit that follows, and the "c" would become part
    // of it.
    const Case cases[] = {
        {"Corvane", QByteArray("Corvane\n     ")},
        {"ABCDEFGHIJKL", QByteArray("ABCDEFGHIJKL\n")}, // 12: line feed, no blank
        {"ABCDEFGHIJKLM", QByteArray("ABCDEFGHIJKLM")}, // 13: no line feed
        {"Corvane processor", QByteArray("Corvane proce")},
        {"Écran",
         QByteArray("\xC9"
                    "cran\n       ")}, // Latin-1
        {"", QByteArray("\n            ")},
    };
    for (const Case &c : cases) {
        // edid-decode wants printable ASCII in the name.
        const bool ascii = !c.name.isEmpty() && c.name.toLatin1() == c.name.toUtf8();
        const Built built = build(request({builderTiming(1920, 1080, 60)}, c.name), ascii);
        ASSERT_TRUE(built.result);
        EXPECT_BYTES(range(built.base.bytes(), 108, 18), bytes({0x00, 0x00, 0x00, 0xFC, 0x00}) + c.bytes)
            << c.name.toStdString();
        // The range limits descriptor takes the third place and the name the fourth. Byte 9 of it
        // counts in steps of 10 MHz, so 0x3C stands for 600 MHz.
        EXPECT_BYTES(range(built.base.bytes(), 90, 18),
                     bytes({0x00, 0x00, 0x00, 0xFD, 0x00, 0x17, 0x91, 0x0F, 0xFF, 0x3C, 0x00, 0x0A, 0x20, 0x20, 0x20,
                            0x20, 0x20, 0x20}));
        EXPECT_EQ(built.base[126], 1);
        EXPECT_EQ(built.extension[3], 0x30);
        EXPECT_TRUE(isValidEdid(built.edid));
    }
}

TEST(EdidBuilder, PlacesStandardTimingsInTheSlotsThenInDescriptor2)
{
    // 1024x768 at 61 to 77 Hz, without the established 70 and 75: fifteen standard timings,
    // placed from the largest (77 Hz) down.
    std::set<EdidTiming> standard;
    // 1024x768 at 60, 70 and 75 Hz has bits of its own among the established timings and would not
    // take up a standard timing slot. Seventeen rates less two leave the fifteen needed.
    for (int rate = 61; rate <= 77; ++rate) {
        if (rate != 70 && rate != 75)
            standard.insert(builderTiming(1024, 768, float(rate)));
    }
    ASSERT_EQ(standard.size(), 15u);
    // The first byte is width / 8 - 31, which is 128 - 31 = 97 or 0x61. In the second, 0x40 marks
    // the 4:3 shape and the low six bits hold the rate less 60, so 77 Hz gives 0x51.
    const auto code = [](int rate) { return bytes({0x61, 0x40 | (rate - 60)}); };

    // Eight fit in the slots and six more in the identifier descriptor. Nine is the smallest
    // number that needs that descriptor, and fifteen is one more than both can hold.
    for (size_t count : {9u, 15u}) {
        EdidBuilder r = request({builderTiming(1920, 1200, 60), builderTiming(1600, 900, 60)});
        r.hasPreferredTiming = true;
        r.preferredTiming = builderTiming(1920, 1200, 60);
        auto it = standard.rbegin();
        for (size_t i = 0; i < count; ++i, ++it)
            r.timings.insert(*it);
        const Built built = build(r);
        ASSERT_TRUE(built.result);

        QByteArray slotBytes;
        for (int rate : {77, 76, 74, 73, 72, 71, 69, 68})
            slotBytes += code(rate);
        EXPECT_BYTES(range(built.base.bytes(), 38, 16), slotBytes) << count;

        // The ninth and later sit in a standard builderTiming identifier descriptor in bytes 72-89.
        QByteArray identifier = bytes({0x00, 0x00, 0x00, 0xFA, 0x00}) + code(67);
        if (count == 9) {
            identifier += QByteArray(10, '\x01');
        } else {
            for (int rate : {66, 65, 64, 63, 62})
                identifier += code(rate); // 61 Hz, the fifteenth, is dropped
        }
        identifier += char(0x20);
        EXPECT_BYTES(range(built.base.bytes(), 72, 18), identifier) << count;
        EXPECT_BYTES(range(built.base.bytes(), 108, 18).left(5), bytes({0x00, 0x00, 0x00, 0xFC, 0x00}));

        // No second descriptor in the base block: 1600x900 goes to the extension.
        EXPECT_BYTES(range(built.base.bytes(), 54, 18), descriptorOf(builderTiming(1920, 1200, 60)));
        // Descriptor 2 is taken by the identifiers, so a timing that would otherwise stand there
        // has to move to the extension and must not be lost.
        EXPECT_EQ(built.extension.detailedTimingCount(), 1u);
        EXPECT_BYTES(built.extensionDescriptor(0), descriptorOf(builderTiming(1600, 900, 60)));
    }
}

TEST(EdidBuilder, SetsEstablishedTimingBits)
{
    const Built built = build(request({builderTiming(640, 480, 60), builderTiming(800, 600, 60),
                                       builderTiming(1024, 768, 60), builderTiming(1920, 1080, 60)}));
    ASSERT_TRUE(built.result);
    // 0x21 joins 640x480 (0x20) and 800x600 (0x01), and 0x08 in the next byte is 1024x768, each at
    // 60 Hz. The slots stay unused because a timing with an established bit is not repeated as a
    // standard timing.
    EXPECT_BYTES(range(built.base.bytes(), 35, 3), bytes({0x21, 0x08, 0x00}));
    EXPECT_BYTES(range(built.base.bytes(), 38, 16), QByteArray(16, '\x01'));
}

TEST(EdidBuilder, Announces4kTimingsAsShortVideoDescriptorsAndHdmiVics)
{
    // The only CEA timings are 3840x2160 at 24, 25 and 30 Hz and 4096x2160 at 24 Hz; the preferred
    // builderTiming is 1920x1200, which needs a detailed descriptor.
    EdidBuilder r =
        request({builderTiming(3840, 2160, 24), builderTiming(3840, 2160, 25), builderTiming(3840, 2160, 30),
                 builderTiming(4096, 2160, 24), builderTiming(1920, 1200, 60)});
    r.hasPreferredTiming = true;
    r.preferredTiming = builderTiming(1920, 1200, 60);
    const Built built = build(r);
    ASSERT_TRUE(built.result);
    // Short video descriptors run from the largest timing to the smallest, and at one size from
    // the highest rate down.
    EXPECT_BYTES(built.vics(), bytes({98, 95, 94, 93}));
    // HDMI VICs 4, 1, 2, 3 for 4096x2160 at 24, 3840x2160 at 30, 25 and 24 Hz.
    EXPECT_BYTES(built.dataBlockWithHeader(0x6E),
                 bytes({0x6E, 0x03, 0x0C, 0x00, 0x10, 0x00, 0x38, 0x3C, 0x20, 0x00, 0x80, 0x04, 0x01, 0x02, 0x03}));
    EXPECT_BYTES(range(built.base.bytes(), 54, 18), descriptorOf(builderTiming(1920, 1200, 60)));
    EXPECT_EQ(built.base[75], 0x10); // descriptor 2 stays a dummy
    EXPECT_EQ(built.extension.detailedTimingCount(), 0u);
}

TEST(EdidBuilder, WritesTheDataBlocksInOrder)
{
    EdidBuilder r = request({builderTiming(1920, 1080, 60), builderTiming(1280, 720, 60)});
    r.flags = EdidBuilder::VideoCapabilityBlock | EdidBuilder::HdrBlocks;
    const Built built = build(r);
    ASSERT_TRUE(built.result);
    QByteArray expected = bytes({0x02, 0x03, 0, 0x30});
    expected += bytes({0x42, 16, 4}); // video
    expected += bytes({0x67, 0x03, 0x0C, 0x00, 0x10, 0x00, 0x38, 0x3C}); // HDMI, no 4K
    expected += bytes({0x67, 0xD8, 0x5D, 0xC4, 0x01, 0x78, 0x80, 0x03}); // HDMI Forum
    expected += bytes({0xE1, 0x0F}); // YCbCr 4:2:0 map, empty
    expected += bytes({0xE2, 0x00, 0xFF}); // video capability
    expected += bytes({0xE3, 0x06, 0x0D, 0x01, 0xE3, 0x05, 0xC0, 0x00}); // HDR, colorimetry
    // Byte 2 is the end of the data blocks, which is the size of the expected bytes once they are
    // all appended: 4 + 3 + 8 + 8 + 2 + 3 + 8 = 36.
    expected[2] = char(expected.size());
    EXPECT_BYTES(range(built.extension.bytes(), 0, size_t(expected.size())), expected);
    EXPECT_EQ(built.extension.dataBlockCount(), 7u);
    EXPECT_EQ(built.extension.detailedTimingCount(), 0u);
    EXPECT_BYTES(range(built.base.bytes(), 54, 18), descriptorOf(builderTiming(1920, 1080, 60)));

    // Without the flags only the first four blocks are written. edid-decode then misses the
    // video capability block, which the unit's EDIDs always carry; nothing else.
    r.flags = 0;
    const Built plain = build(r, false);
    ASSERT_TRUE(plain.result);
    // Comparing the whole list, and not just looking for the one message, makes any further
    // complaint from edid-decode fail the test.
    EXPECT_EQ(edid_decode::failures(edid_decode::check(plain.edid)),
              QStringList({"Missing VCDB, needed for Set Selectable RGB Quantization to avoid interop issues."}));
    EXPECT_EQ(plain.extension[2], 4 + 3 + 8 + 8 + 2);
    EXPECT_EQ(plain.extension.dataBlockCount(), 4u);
}

TEST(EdidBuilder, MarksYuv420DescriptorsInTheCapabilityMap)
{
    // 4096x2160 at 24, 25 and 30 Hz are short video descriptors 0-2; 3840x2160 at 60 Hz is 3.
    EdidBuilder r = request({builderTiming(4096, 2160, 24), builderTiming(4096, 2160, 25),
                             builderTiming(4096, 2160, 30), builderTiming(3840, 2160, 60)});
    r.hasPreferredTiming = true;
    r.preferredTiming = builderTiming(3840, 2160, 60);
    const Built built = build(r);
    ASSERT_TRUE(built.result);
    EXPECT_BYTES(built.vics(), bytes({100, 99, 98, 97}));
    // Bit n of the map belongs to the n-th short video descriptor, counted from 0. VIC 97 is at
    // index 3, so the map is 1 << 3 = 0x08. The video capability block has the header 0xE2 as
    // well; the search finds the map because it is written first.
    EXPECT_BYTES(built.dataBlockWithHeader(0xE2).left(3), bytes({0xE2, 0x0F, 0x08}));
    EXPECT_BYTES(range(built.base.bytes(), 54, 18), descriptorOf(builderTiming(3840, 2160, 60)));
}

TEST(EdidBuilder, LeavesOut4kAt100And120Hz)
{
    // No VIC and no descriptor: at 594 MHz their rate cannot be reached, even as the preferred
    // builderTiming, whose place the largest builderTiming that can be described takes.
    for (bool preferred : {false, true}) {
        // Both ways of describing timings are tried, since either could let the impossible rates
        // in. The flag is added to the one from request(), so the video capability block stays.
        for (uint32_t flags : {0u, uint32_t(EdidBuilder::DetailedOnly)}) {
            EdidBuilder r = request(
                {builderTiming(3840, 2160, 100), builderTiming(3840, 2160, 120), builderTiming(1920, 1080, 60)});
            r.flags |= flags;
            r.hasPreferredTiming = preferred;
            r.preferredTiming = builderTiming(3840, 2160, 120);
            const Built built = build(r);
            ASSERT_TRUE(built.result);
            EXPECT_BYTES(range(built.base.bytes(), 54, 18), descriptorOf(builderTiming(1920, 1080, 60), flags));
            // The VIC of 1920x1080 at 60 Hz is 16. With DetailedOnly it is not given, and the
            // timing appears only as the first descriptor.
            EXPECT_EQ(built.vics(), flags ? QByteArray() : bytes({16}));
            EXPECT_EQ(built.base[75], 0x10);
            EXPECT_EQ(built.extension.detailedTimingCount(), 0u);
        }
    }

    // Nothing that can be described: no EDID.
    EdidBuilder none = request({builderTiming(3840, 2160, 120), builderTiming(7680, 2160, 60)});
    // Success needs at least one timing that can be described: neither entry can, so a set that is
    // not empty is refused as well.
    EXPECT_FALSE(build(none).result);
}

TEST(EdidBuilder, RefusesTheFitted7680x2160At60Hz)
{
    EdidBuilder r =
        request({builderTiming(7680, 2160, 60), builderTiming(3840, 2160, 60), builderTiming(2560, 1600, 60)});
    r.hasPreferredTiming = true;
    r.preferredTiming = builderTiming(7680, 2160, 60);
    // The outcome must be the same without a clock limit. It is the width of 7680, above the 4095
    // a descriptor can hold, that rules this timing out.
    for (bool limit : {true, false}) {
        r.hasMaxPixelClock = limit;
        const Built built = build(r);
        ASSERT_TRUE(built.result);
        EXPECT_BYTES(range(built.base.bytes(), 54, 18), descriptorOf(builderTiming(3840, 2160, 60)));
        EXPECT_BYTES(range(built.base.bytes(), 72, 18), descriptorOf(builderTiming(2560, 1600, 60)));
        EXPECT_EQ(built.extension.detailedTimingCount(), 0u);
        EXPECT_BYTES(built.vics(), bytes({97}));
    }
}

TEST(EdidBuilder, TurnsTheThirtySecondCeaTimingIntoADetailedCandidate)
{
    // Every CEA builderTiming with a VIC but 1280x720 at 24, 25, 30 and 48 Hz: 32 timings.
    EdidBuilder r = request({});
    // Six widths at six rates make 36, less the four slow rates of 1280x720. That is one more than
    // the 31 short video descriptors a video data block can count.
    for (uint32_t width : {1280u, 1680u, 1920u, 2560u, 3840u, 4096u}) {
        const uint32_t height = width >= 3840 ? 2160 : width >= 1920 ? 1080 : 720;
        for (float rate : {24.0f, 25.0f, 30.0f, 48.0f, 50.0f, 60.0f}) {
            if (width != 1280 || rate >= 50)
                r.timings.insert(builderTiming(width, height, rate));
        }
    }
    ASSERT_EQ(r.timings.size(), 32u);
    r.hasPreferredTiming = true;
    r.preferredTiming = builderTiming(3840, 2160, 60);
    const Built built = build(r);
    ASSERT_TRUE(built.result);

    QByteArray vics;
    // Walking from the largest timing down mirrors the order in the block. Dereferencing the
    // result of vicForTiming() relies on every timing in this set having a VIC.
    for (auto it = r.timings.rbegin(); vics.size() < 31; ++it)
        vics += char(*vicForTiming(*it));
    EXPECT_EQ(built.vics().size(), 31);
    EXPECT_BYTES(built.vics(), vics);
    EXPECT_FALSE(built.vics().contains(char(19)));
    // The thirty-second, 1280x720 at 50 Hz, is the second descriptor of the base block.
    EXPECT_BYTES(range(built.base.bytes(), 72, 18), descriptorOf(builderTiming(1280, 720, 50)));
}

TEST(EdidBuilder, PlacesThePreferredTimingOnce)
{
    EdidBuilder r = request({builderTiming(1920, 1200, 60), builderTiming(1600, 900, 60)});
    const Built built = build(r); // the largest is the preferred one
    ASSERT_TRUE(built.result);
    EXPECT_BYTES(range(built.base.bytes(), 54, 18), descriptorOf(builderTiming(1920, 1200, 60)));
    EXPECT_BYTES(range(built.base.bytes(), 72, 18), descriptorOf(builderTiming(1600, 900, 60)));
    EXPECT_EQ(built.extension.detailedTimingCount(), 0u);

    // A preferred timing that is not the largest goes first, and the largest of the others moves
    // to descriptor 2.
    r.hasPreferredTiming = true;
    r.preferredTiming = builderTiming(1600, 900, 60);
    const Built other = build(r);
    EXPECT_BYTES(range(other.base.bytes(), 54, 18), descriptorOf(builderTiming(1600, 900, 60)));
    EXPECT_BYTES(range(other.base.bytes(), 72, 18), descriptorOf(builderTiming(1920, 1200, 60)));
}

TEST(EdidBuilder, KeepsAsManyDetailedTimingsAsFit)
{
    // Ten detailed candidates: the preferred one, descriptor 2, then the extension until the
    // checksum: behind 25 bytes of data blocks five descriptors fit (25, 43, 61, 79, 97).
    EdidBuilder r = request({});
    for (uint32_t height : {600u, 650u, 700u, 750u, 800u, 850u, 900u, 950u, 1000u, 1050u})
        r.timings.insert(builderTiming(1600, height, 60));
    const Built built = build(r);
    ASSERT_TRUE(built.result);
    // No timing here has a VIC, so there is no video block and the others take 4 + 8 + 8 + 2 + 3 =
    // 25 bytes. Two descriptors stand in the base block and five in the extension, ending at 115;
    // a sixth would end at 133. The three smallest, 700 lines and below, are dropped.
    EXPECT_BYTES(range(built.base.bytes(), 54, 18), descriptorOf(builderTiming(1600, 1050, 60)));
    EXPECT_BYTES(range(built.base.bytes(), 72, 18), descriptorOf(builderTiming(1600, 1000, 60)));
    EXPECT_EQ(built.extension[2], 25);
    ASSERT_EQ(built.extension.detailedTimingCount(), 5u);
    const uint32_t heights[] = {950, 900, 850, 800, 750};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_BYTES(built.extensionDescriptor(i), descriptorOf(builderTiming(1600, heights[i], 60))) << i;
    EXPECT_BYTES(range(built.extension.bytes(), 115, 12), QByteArray(12, '\0'));
}

TEST(EdidBuilder, LeavesOutTimingsAboveTheClockLimit)
{
    EdidBuilder r = request({builderTiming(3840, 2160, 60), builderTiming(3840, 2160, 30),
                             builderTiming(2560, 1600, 60), builderTiming(1920, 1080, 60)});
    r.hasPreferredTiming = true;
    r.preferredTiming = builderTiming(1920, 1080, 60);
    r.maxPixelClockMHz = 300;
    Built built = build(r);
    ASSERT_TRUE(built.result);
    // 3840x2160 at 30 Hz needs 297 MHz and just passes the limit of 300.
    EXPECT_BYTES(built.vics(), bytes({95, 16})); // 594 MHz is above the limit
    EXPECT_BYTES(range(built.base.bytes(), 72, 18), descriptorOf(builderTiming(2560, 1600, 60))); // 268 MHz

    // Doubled estimates: 3840x2160 at 30 Hz needs 594, 2560x1600 536 MHz.
    r.flags |= EdidBuilder::DoubleHeight;
    built = build(r);
    ASSERT_TRUE(built.result);
    EXPECT_EQ(built.vics(), QByteArray()); // 1920x1080 is the preferred builderTiming: no descriptor
    EXPECT_EQ(built.base[75], 0x10);
    EXPECT_BYTES(range(built.base.bytes(), 54, 18), descriptorOf(builderTiming(1920, 1080, 60)));

    // Without a limit everything is placed.
    r.flags = EdidBuilder::VideoCapabilityBlock;
    r.hasMaxPixelClock = false;
    built = build(r);
    EXPECT_BYTES(built.vics(), bytes({97, 95, 16}));
}

TEST(EdidBuilder, DoubleHeightDescribesTwiceTheLines)
{
    EdidBuilder r =
        request({builderTiming(1920, 1080, 60), builderTiming(1280, 720, 60), builderTiming(1600, 450, 60)});
    r.flags |= EdidBuilder::DoubleHeight;
    const Built built = build(r);
    ASSERT_TRUE(built.result);
    EXPECT_BYTES(built.vics(), bytes({4})); // not the preferred 1920x1080
    // The preferred timing keeps its own line count, as the expected descriptor is made without
    // the flag. The other one that needs a descriptor is written with twice its 450 lines.
    EXPECT_BYTES(range(built.base.bytes(), 54, 18), descriptorOf(builderTiming(1920, 1080, 60)));
    const QByteArray second = range(built.base.bytes(), 72, 18);
    EXPECT_BYTES(second, descriptorOf(builderTiming(1600, 450, 60), EdidBuilder::DoubleHeight));
    // The active lines are split: the low eight bits in byte 5 and the upper four in the high half
    // of byte 7. 900 is 0x384, so byte 5 holds 0x84 and that half holds 3.
    EXPECT_EQ(uint8_t(second[5]) | (uint8_t(second[7]) >> 4) << 8, 900);
}

TEST(EdidBuilder, DetailedOnlyDescribesEveryTimingByCvt)
{
    EdidBuilder r = request({builderTiming(640, 480, 60), builderTiming(1024, 576, 60), builderTiming(1920, 1080, 60),
                             builderTiming(1920, 1080, 50)});
    r.flags |= EdidBuilder::DetailedOnly;
    const Built built = build(r);
    ASSERT_TRUE(built.result);
    EXPECT_EQ(built.vics(), QByteArray());
    // Only the 640x480 at 60 Hz that every CTA-861 sink must take.
    EXPECT_BYTES(range(built.base.bytes(), 35, 19), bytes({0x20, 0, 0}) + QByteArray(16, '\x01'));
    EXPECT_BYTES(range(built.base.bytes(), 54, 18),
                 descriptorOf(builderTiming(1920, 1080, 60), EdidBuilder::DetailedOnly));
    EXPECT_BYTES(range(built.base.bytes(), 72, 18),
                 descriptorOf(builderTiming(1920, 1080, 50), EdidBuilder::DetailedOnly));
    // 640x480 keeps its established bit and still gets a descriptor, last in line as the smallest.
    ASSERT_EQ(built.extension.detailedTimingCount(), 2u);
    EXPECT_BYTES(built.extensionDescriptor(0), descriptorOf(builderTiming(1024, 576, 60), EdidBuilder::DetailedOnly));
    EXPECT_BYTES(built.extensionDescriptor(1), descriptorOf(builderTiming(640, 480, 60), EdidBuilder::DetailedOnly));
}

// A detailed timing descriptor holds widths up to 4095: the CTA-861 4096x2160 timings (VICs 98-102
// and 115) and every wider timing have none, instead of one that keeps the low bits of the width.
TEST(EdidBuilder, ATimingWiderThanADescriptorIsGivenByItsVicAlone)
{
    // The width field has twelve bits, so 4096 would be stored as 0. The refusal must not depend
    // on the rate or on the way the timing is computed.
    for (float rate : {24.0f, 25.0f, 30.0f, 48.0f, 50.0f, 60.0f}) {
        for (uint32_t flags : {0u, uint32_t(EdidBuilder::DetailedOnly)})
            EXPECT_EQ(descriptorOf(builderTiming(4096, 2160, rate), flags), QByteArray("<refused>")) << rate;
    }
    EXPECT_EQ(descriptorOf(builderTiming(5120, 2160, 30)), QByteArray("<refused>"));
    // Shows that the helper does not refuse everything, without which the checks above would prove
    // little.
    EXPECT_NE(descriptorOf(builderTiming(3840, 2160, 60)), QByteArray("<refused>"));

    // Every mode a detailed timing: 4096x2160 at 60 Hz goes by its VIC, the preferred descriptor
    // is the largest timing that has one.
    EdidBuilder r = request({builderTiming(4096, 2160, 60), builderTiming(3840, 2160, 60)});
    r.flags |= EdidBuilder::DetailedOnly;
    r.hasPreferredTiming = true;
    r.preferredTiming = builderTiming(4096, 2160, 60);
    const Built built = build(r);
    ASSERT_TRUE(built.result);
    EXPECT_BYTES(range(built.base.bytes(), 54, 18),
                 descriptorOf(builderTiming(3840, 2160, 60), EdidBuilder::DetailedOnly));
    // DetailedOnly normally gives no VICs. This timing is the exception, because it would
    // otherwise be missing from the EDID altogether.
    EXPECT_TRUE(built.vics().contains(char(102))) << built.vics().toHex().toStdString();
    EXPECT_EQ(built.extension.detailedTimingCount(), 0u);

    // The standard way: 4096x2160 at every CTA-861 rate by VIC, the preferred 3840x2160 described.
    EdidBuilder standard = request({builderTiming(4096, 2160, 60), builderTiming(4096, 2160, 48),
                                    builderTiming(4096, 2160, 24), builderTiming(3840, 2160, 60)});
    standard.hasPreferredTiming = true;
    standard.preferredTiming = builderTiming(4096, 2160, 60);
    const Built viaVic = build(standard);
    ASSERT_TRUE(viaVic.result);
    EXPECT_BYTES(range(viaVic.base.bytes(), 54, 18), descriptorOf(builderTiming(3840, 2160, 60)));
    // These are the VICs of 4096x2160 at 60, 48 and 24 Hz.
    for (char vic : {char(102), char(115), char(98)})
        EXPECT_TRUE(viaVic.vics().contains(vic)) << int(vic);
}

TEST(EdidBuilder, PlacesFirstPassTimingsFirst)
{
    EdidBuilder r = request({builderTiming(1024, 768, 85), builderTiming(800, 600, 85),
                             builderTiming(640, 480, 85, true), builderTiming(1920, 1080, 60)});
    const Built built = build(r);
    ASSERT_TRUE(built.result);
    // The pairs are 640x480, 1024x768 and 800x600, each at 85 Hz: 640 / 8 - 31 = 49 or 0x31, and
    // 0x40 | 25 = 0x59. The first-pass entry comes before larger timings, and the rest follow from
    // the largest down.
    EXPECT_BYTES(range(built.base.bytes(), 38, 8), bytes({0x31, 0x59, 0x61, 0x59, 0x45, 0x59, 0x01, 0x01}));
}

TEST(EdidBuilder, BuildsTheUnitsInputEdids)
{
    // What the input EDID code builds: one size at the shared frame rates up to 60 Hz, the
    // preferred one first; and the standard mode list up to 3840x2160 preferring 60 Hz.
    const float rates[] = {23.976f, 24, 25, 29.97f, 30, 47.952f, 48, 50, 59.94f, 60};
    for (const auto &[width, height] : {std::pair{3840u, 2160u}, {1920u, 1080u}, {2560u, 1440u}, {1280u, 720u}}) {
        // These replace the flags set by request() instead of adding to them. The result is all
        // that is compared here; the real check is edid-decode, which build() runs on each of
        // these EDIDs.
        for (uint32_t flags : {0x8u, 0xAu, 0xCu, 0x9u}) {
            EdidBuilder r = request({});
            for (float rate : rates)
                r.timings.insert(builderTiming(width, height, rate));
            r.hasPreferredTiming = true;
            r.preferredTiming = builderTiming(width, height, 60);
            r.flags = flags;
            const Built built = build(r);
            EXPECT_TRUE(built.result) << width << "x" << height << " flags " << flags;
        }
    }
    EdidBuilder standard =
        request({builderTiming(3840, 2160, 60), builderTiming(3840, 2160, 50), builderTiming(3840, 2160, 30),
                 builderTiming(3840, 2160, 25), builderTiming(3840, 2160, 24), builderTiming(2560, 1080, 60),
                 builderTiming(2560, 1080, 50), builderTiming(1920, 1080, 60), builderTiming(1920, 1080, 50),
                 builderTiming(1920, 1080, 30), builderTiming(1680, 720, 60), builderTiming(1280, 720, 60),
                 builderTiming(1280, 720, 50), builderTiming(1024, 768, 60), builderTiming(800, 600, 60),
                 builderTiming(720, 576, 60), builderTiming(720, 576, 50), builderTiming(720, 480, 60),
                 builderTiming(640, 480, 60)});
    standard.hasPreferredTiming = true;
    standard.preferredTiming = builderTiming(3840, 2160, 60);
    for (uint32_t flags : {0x8u, 0xAu}) {
        standard.flags = flags;
        EXPECT_TRUE(build(standard).result) << flags;
    }
}

// --- Whole EDID ---

TEST(Edid, ChecksEveryCountedBlock)
{
    const Built built = build(request({builderTiming(1920, 1080, 60)}));
    ASSERT_TRUE(built.result);
    EXPECT_TRUE(isValidEdid(built.edid));
    EXPECT_FALSE(isValidEdid(built.edid.left(192))); // the extension is cut
    QByteArray damaged = built.edid;
    // Byte 200 lies in the extension and byte 10 in the base block. Either change spoils that
    // block's checksum, and one bad block is enough to reject the whole.
    damaged[200] = char(damaged[200] + 1);
    EXPECT_FALSE(isValidEdid(damaged));
    damaged = built.edid;
    damaged[10] = char(damaged[10] + 1);
    EXPECT_FALSE(isValidEdid(damaged));
    EXPECT_FALSE(isValidEdid(QByteArray()));
    EXPECT_FALSE(isValidEdid(built.edid.left(127)));

    // A base block counting two extensions of which one is there.
    QByteArray twoExtensions = built.edid;
    // The count goes up by one and the checksum down by one, so the base block still adds up. Only
    // the absent second extension can then cause the rejection, and appending a copy of the first
    // makes the EDID valid.
    twoExtensions[126] = 2;
    twoExtensions[127] = char(twoExtensions[127] - 1);
    EXPECT_FALSE(isValidEdid(twoExtensions));
    EXPECT_TRUE(isValidEdid(twoExtensions + built.edid.mid(128)));
    // Without extensions only the base block counts.
    QByteArray baseOnly = built.edid;
    // The checksum is balanced the other way for a count of 0. The damage at byte 200 must go
    // unnoticed, because a block that is not counted is not checked.
    baseOnly[126] = 0;
    baseOnly[127] = char(baseOnly[127] + 1);
    baseOnly[200] = char(baseOnly[200] + 1);
    EXPECT_TRUE(isValidEdid(baseOnly));
}

TEST(Edid, ReadsTheScreenSizeOfAConsistentBaseBlock)
{
    Built built = build(request({builderTiming(1920, 1080, 60)}));
    // Zero by zero means a valid base block that gives no size, while -1 by -1 means the block
    // could not be read. Callers have to tell the two apart.
    EXPECT_EQ(edidScreenSize(built.edid), std::make_pair(0, 0));
    built.base[21] = 160;
    built.base[22] = 90;
    // The size bytes are part of the sum, so without this the block would be reported as
    // unreadable, as the damaged copy below is.
    built.base.updateChecksum();
    const QByteArray edid = edidBytes(built.base, built.extension);
    EXPECT_EQ(edidScreenSize(edid), std::make_pair(160, 90));
    QByteArray damaged = edid;
    damaged[21] = char(161);
    EXPECT_EQ(edidScreenSize(damaged), std::make_pair(-1, -1));
    EXPECT_EQ(edidScreenSize(QByteArray()), std::make_pair(-1, -1));
}

TEST(Edid, ComparesAreasAndFlagGroups)
{
    EXPECT_TRUE(smallerArea(QSize(1920, 1080), QSize(1920, 1200)));
    // The comparison is strict and goes by area alone: a turned screen has the same area and is
    // not smaller.
    EXPECT_FALSE(smallerArea(QSize(1920, 1080), QSize(1080, 1920)));
    EXPECT_FALSE(smallerArea(QSize(4096, 2160), QSize(3840, 2160)));
    EXPECT_TRUE(smallerArea(QSize(65536, 65536), QSize(65536, 65537))); // beyond 32 bits

    struct Case
    {
        uint32_t mask;
        int group;
    };
    // A single bit in 0 to 7 is group 1 and one in 8 to 15 is group 2. Of the bits above, only bit
    // 23 counts, as group 3. No bit, several bits or any other bit give 0.
    const Case cases[] = {
        {0, 0},       {1, 1},        {0x80, 1},     {0x03, 0},     {0x100, 2},     {0x8000, 2},     {0x8001, 0},
        {0x10000, 0}, {0x400000, 0}, {0x800000, 3}, {0x800001, 0}, {0x1000000, 0}, {0x80000000, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(singleFlagGroup(c.mask), c.group) << std::hex << c.mask;
}

TEST(Edid, ExportsAsHexTextAndXml)
{
    const Built built = build(request({builderTiming(3840, 2160, 60), builderTiming(1920, 1080, 60)}));
    ASSERT_TRUE(built.result);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A longer file from before is replaced whole.
    ASSERT_TRUE(writeFileBytes(folder.filePath("in_edid2.xml"), QByteArray(4000, 'x')));

    writeEdidFiles(built.edid, folder.path(), "in", 2);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"in_edid2.bin", "in_edid2.xml"}));

    const QByteArray bin = readFileBytes(folder.filePath("in_edid2.bin"));
    // The .bin file holds hex text and not raw bytes. 256 bytes at 16 to a line make 16 lines, and
    // a line feed at the very end would show up here as a seventeenth, empty one.
    const QList<QByteArray> lines = bin.split('\n');
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines[0],
              "0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0x36, 0xd2, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, ");
    for (int i = 0; i < 16; ++i) {
        QByteArray line;
        for (int j = 0; j < 16; ++j) {
            line += "0x" + built.edid.mid(16 * i + j, 1).toHex();
            // Every byte is followed by a comma and a blank, also at the end of a line, except for
            // the very last byte.
            if (i < 15 || j < 15)
                line += ", ";
        }
        EXPECT_EQ(lines[i], line) << i;
    }

    const QByteArray xml = readFileBytes(folder.filePath("in_edid2.xml"));
    const QByteArray expectedXml = "<?xml version = \"1.0\" encoding = \"UTF-8\" standalone = \"no\"?>\n"
                                   "    <DATAOBJ>\n"
                                   "    <HEADER TYPE=\"DID\" VERSION=\"1.0\"/>\n"
                                   "    <DATA>\n"
                                   "        <BLOCK0>" +
        built.edid.left(128).toHex() +
        "</BLOCK0>\n"
        "        <BLOCK1>" +
        built.edid.mid(128).toHex() +
        "</BLOCK1>\n"
        "    </DATA>\n"
        "</DATAOBJ>";
    EXPECT_EQ(xml, expectedXml);

    // edid-decode reads the hex text back to the same bytes, and xmllint takes the XML.
    const edid_decode::Result decoded = edid_decode::run({"-c", folder.filePath("in_edid2.bin")});
    EXPECT_TRUE(edid_decode::passed(decoded)) << decoded.output.toStdString();
    QTemporaryDir rawFolder;
    const QString raw = rawFolder.filePath("raw.bin");
    // Converting the text to raw bytes and comparing them with the built EDID checks the export
    // without relying on this test's own idea of the format.
    const edid_decode::Result converted = edid_decode::run({"-o", "raw", folder.filePath("in_edid2.bin"), raw});
    EXPECT_EQ(readFileBytes(raw), built.edid) << converted.output.toStdString();

    QProcess xmllint;
    // xmllint reports errors on the error channel; merging it lets one readAll() see both.
    xmllint.setProcessChannelMode(QProcess::MergedChannels);
    xmllint.start("xmllint", {"--noout", folder.filePath("in_edid2.xml")});
    // False covers a program that could not be started as well as one that ran too long, hence the
    // hint about installing it.
    ASSERT_TRUE(xmllint.waitForFinished(60000)) << "xmllint (scripts/install-deps installs it)";
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAll().toStdString();
    // Reading takes the output out of the process. The readAll() in the check above is evaluated
    // only when that check fails, so on success the whole output is still there to be tested.
    EXPECT_TRUE(xmllint.readAll().isEmpty());
}

TEST(Edid, ExportSkipsWhatCannotBeWritten)
{
    const Built built = build(request({builderTiming(1920, 1080, 60)}));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    writeEdidFiles(built.edid.left(200), folder.path(), "out", 0); // not an EDID of two blocks
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    // A folder that does not exist must not make the export fall back to writing in the parent
    // folder.
    writeEdidFiles(built.edid, folder.filePath("missing/folder"), "out", 0);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    // A prefix with a marker in it is written as it is.
    writeEdidFiles(built.edid, folder.path(), "a%2", 7);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"a%2_edid7.bin", "a%2_edid7.xml"}));
}

} // namespace
