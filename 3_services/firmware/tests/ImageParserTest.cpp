/*
 * Feeds image bytes to ImageParser and checks the Results, the log text and the number of reads
 * that come back. A test usually starts from a golden image, may damage a copy of it, wraps the
 * bytes in a plain reader or a ProbeReader, and hands that to a new parser. The damage is aimed
 * with helpers that decode the image's own records, so offsets follow the image and not a fixed
 * layout. An edit inside the header or the section list must be followed by the matching reseal
 * when the test is after a check that lies behind the CRC. A parser remembers what it has
 * verified, so policies are compared on separate parsers, and expectations inside one test depend
 * on the order of its calls.
 */
#include "firmware/ImageParser.h"
#include "firmware/ImageParserSequentialDataInterface.h"
#include "firmware/StdVectorRandomAccessDataInterface.h"

#include "FirmwareTestSupport.h"

#include "testing/LogCapture.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace Firmware::ImageInfoV2;
using firmware_test::golden;
using firmware_test::GoldenImages;
using firmware_test::pattern;
using firmware_test::ProbeReader;
using firmware_test::systemCalculators;
using testing_support::LogCapture;

// Builds a parser with the system calculators and a chunk size of 1024, which is why a log line
// further down speaks of 1024 bytes. The defaults are the lenient pair One and UnusedOnly, so a
// test that wants every entry checked has to ask for All. The view is the last parameter here but
// the second one of the constructor.
std::shared_ptr<ImageParser> parserOf(std::shared_ptr<AbstractRandomAccessDataInterface> reader,
                                      VerificationPolicy policy = VerificationPolicy::One,
                                      VerificationDataPolicy dataPolicy = VerificationDataPolicy::UnusedOnly,
                                      ImageParser::InPlaceCalculatorList inPlace = {}, uint32_t expectedProduct = 0,
                                      uint8_t view = 0)
{
    return std::make_shared<ImageParser>(std::move(reader), view, policy, dataPolicy, expectedProduct,
                                         std::move(inPlace), systemCalculators(), 1024);
}

// The vector is copied into shared storage, so an edit made to the caller's image afterwards does
// not reach a parser that already has this reader. Edit first, then wrap.
std::shared_ptr<AbstractRandomAccessDataInterface> readerOf(const ByteVector &image)
{
    return std::make_shared<StdVectorRandomAccessDataInterface>(std::make_shared<const ByteVector>(image));
}

// Where things lie in an image, read from its own records.
ImageHeader headerOf(const ByteVector &image)
{
    // Only a pointer is passed on, with no size, so the image must hold at least a whole header.
    // Nothing is verified here, which lets the helpers work on damaged images too.
    return ImageHeader::decode(image.data());
}

// Uses the list's offset in the image, not its destination offset, and does not compare the index
// with the section count. The header is decoded anew on each call, so the result follows edits
// already made to it.
size_t entryOffset(const ByteVector &image, uint32_t index)
{
    return headerOf(image).sectionList.imageOffset + SectionListHead::Size + SectionListEntry::Size * index;
}

// Returns a decoded copy: later changes to the bytes do not show in it, and changes to it do not
// reach the image. Take it before an edit if the old placement is still needed.
SectionListEntry entryOf(const ByteVector &image, uint32_t index)
{
    return SectionListEntry::decode(image.data() + entryOffset(image, index));
}

// The offset of slot `slot`'s field at `field` (0 type, 4 placement, 20 dataCrc) in a block.
size_t slotField(size_t blockOffset, uint32_t slot, size_t field)
{
    // The 8 bytes in front of the slots begin with the entry count. For the block at 120 in the
    // header, the dataCrc of slot 0 starts at 120 + 8 + 20 = 148, and slot 1 lies one
    // VerificationEntry::Size further on.
    return blockOffset + 8 + VerificationEntry::Size * slot + field;
}

// Shifts pick the bytes, so the result does not depend on the byte order of the host: 0xFFFFFFF0
// is stored as F0 FF FF FF. The caller must leave four bytes of room after the offset and reseal
// whatever CRC covers them.
void setLittleEndian32(ByteVector &image, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        image[offset + i] = uint8_t(value >> (8 * i));
}

// Keeps the order of the array, so comparing the result with the parser's list also checks the
// order of the slots, not just which types are present.
std::vector<VerificationType> typesOf(const QJsonArray &verification)
{
    std::vector<VerificationType> types;
    for (const QJsonValue &entry : verification)
        types.push_back(VerificationType(entry.toObject()["type"].toInt()));
    return types;
}

PlacementInfo placementOf(const QJsonArray &value)
{
    return {uint8_t(value[0].toInt()), uint8_t(value[1].toInt()), uint64_t(value[2].toDouble()),
            uint32_t(value[3].toDouble()), uint32_t(value[4].toDouble())};
}

// Compares the parser with an independent reader field by field, so an error shared by the image
// writer and the parser's own decoding is less likely to go unseen.
TEST(ImageParserTest, ReadsTheGoldenImagesAsTheReferenceReaderDoes)
{
    for (const std::string &name : GoldenImages::names()) {
        SCOPED_TRACE(name);
        const QJsonObject reference = firmware_test::describeWithReference(GoldenImages::instance().path(name));
        // An ASSERT leaves the whole test, so one image that the reference rejects also ends the
        // comparison of the images after it. The trace above tells which image it was.
        ASSERT_EQ(reference["errors"].toArray().size(), 0) << "the reference reader finds the image valid";

        // With both policies at All the verification entries and the digests' own CRCs are
        // checked, the strictest of the combinations. The Validated state expected of the sections
        // below rests on this validateAll call.
        auto parser = parserOf(readerOf(golden(name)), VerificationPolicy::All, VerificationDataPolicy::All);
        ASSERT_EQ(parser->validateAll(), Result::Ok);

        uint32_t version = 0, swVersion = 0, product = 0, present = 0;
        std::array<uint8_t, ProductSpecificFieldsSize> fields{};
        ASSERT_EQ(parser->getHeaderInfo(&version, &swVersion, &product), Result::Ok);
        EXPECT_EQ(version, uint32_t(reference["version"].toInt()));
        // Read as a double since a 32-bit unsigned value can exceed the range of int, as in
        // placementOf.
        EXPECT_EQ(swVersion, uint32_t(reference["swVersion"].toDouble()));
        EXPECT_EQ(product, uint32_t(reference["product"].toDouble()));
        ASSERT_EQ(parser->getProductSpecificFields(&present, &fields), Result::Ok);
        EXPECT_EQ(present, uint32_t(reference["fieldsPresent"].toDouble()));
        // The bytes are compared only if the image reports at least one field as present. They are
        // turned into hex text because the reference gives them in that form.
        if (present) {
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(fields.data()), int(fields.size())).toHex(),
                      reference["fields"].toString().toLatin1());
        }

        const QJsonObject list = reference["sectionList"].toObject();
        PlacementInfo listPlacement;
        ASSERT_EQ(parser->getSectionListPlacement(listPlacement), Result::Ok);
        EXPECT_EQ(listPlacement, placementOf(list["placement"].toArray()));
        std::vector<VerificationType> types;
        ASSERT_EQ(parser->getSectionListVerificationMethods(types), Result::Ok);
        EXPECT_EQ(types, typesOf(list["verification"].toArray()));

        const QJsonArray sections = reference["sections"].toArray();
        ASSERT_EQ(parser->getSectionListEntries().size(), size_t(sections.size()));
        for (const QJsonValue &value : sections) {
            const QJsonObject section = value.toObject();
            const QJsonArray id = section["id"].toArray();
            const SectionId sectionId{uint8_t(id[0].toInt()), uint16_t(id[1].toInt()), uint8_t(id[2].toInt())};
            auto info = parser->getSectionInfo(sectionId);
            // An unknown id yields a null pointer, so this has to stop the test before the pointer
            // is dereferenced below.
            ASSERT_TRUE(info) << section["name"].toString().toStdString();
            EXPECT_EQ(info->name, section["name"].toString().toStdString());
            EXPECT_EQ(info->encryption, section["encryption"].toArray()[0].toInt());
            EXPECT_EQ(info->encryptionParam, section["encryption"].toArray()[1].toInt());
            EXPECT_EQ(info->attributes, uint32_t(section["attributes"].toDouble()));
            EXPECT_EQ(info->flags, section["flags"].toInt());
            EXPECT_EQ(info->state, ImageParser::ValidationState::Validated);
            const PlacementInfo placement = placementOf(section["placement"].toArray());
            PlacementInfo stored;
            ASSERT_EQ(parser->getSectionPlacement(sectionId, stored), Result::Ok);
            EXPECT_EQ(stored, placement);
            // This parser uses view 0, in which the reported offset is the one in the image.
            // DestinationView shows the other case.
            EXPECT_EQ(info->offset, placement.imageOffset);
            EXPECT_EQ(info->length, placement.length);
            ASSERT_EQ(parser->getSectionVerificationMethods(sectionId, types), Result::Ok);
            EXPECT_EQ(types, typesOf(section["verification"].toArray()));

            ByteVector data(info->length);
            ASSERT_EQ(parser->readSection(sectionId, data.data(), uint32_t(data.size())), Result::Ok);
            // Eight hex digits and the terminating zero. The width in %08x keeps leading zeros,
            // without which a CRC such as 0x00ab12cd would not match the reference's text. The
            // comparison with a std::string is by content, not by address.
            char crc[9];
            snprintf(crc, sizeof crc, "%08x", crc32Ieee(data.data(), uint32_t(data.size()), 0));
            EXPECT_EQ(crc, section["crc32"].toString().toStdString());
        }
    }
}

// Follows one parser through whole reads, partial reads, unknown ids and a stream. Later steps
// profit from earlier ones: once the application section has been verified, the partial reads test
// bounds and nothing else.
TEST(ImageParserTest, WholeAndPartialSectionReads)
{
    auto reader = std::make_shared<ProbeReader>(golden("several_sections"));
    auto parser = parserOf(reader);
    const SectionId application{2, 0x1234, 0};
    const ByteVector expected = pattern(2, 2048);

    // Reading the list up front separates its reads from those of the section, so the counter
    // taken next can prove that the refused call below touched no data.
    ASSERT_EQ(parser->readAndValidateSectionList(), Result::Ok);
    const int readsAfterList = reader->reads;
    ByteVector buffer(2047);
    LogCapture log;
    // One byte short of the section's 2048. The size is judged before the section is verified, so
    // a caller with too small a buffer does not pay for a verification.
    EXPECT_EQ(parser->readSection(application, buffer.data(), 2047), Result::BufferTooSmall);
    EXPECT_EQ(log.text(), "ImageParser::readSection() - provided buffer is too small (2047 < 2048)\n");
    EXPECT_EQ(reader->reads, readsAfterList) << "refused before any verification";

    buffer.assign(2048, 0);
    ASSERT_EQ(parser->readSection(application, buffer.data(), 2048), Result::Ok);
    EXPECT_EQ(buffer, expected);

    ByteVector tail(11);
    log.clear();
    // The bound is inclusive at the end: 2037 + 11 = 2048 just fits, while 2038 + 11 = 2049 is one
    // byte too many and is refused. The next read takes 10 bytes from 2038 and ends at 2048 again.
    EXPECT_EQ(parser->readSection(application, 2037, tail.data(), 11), Result::Ok);
    EXPECT_EQ(parser->readSection(application, 2038, tail.data(), 11), Result::OutOfBounds);
    EXPECT_EQ(log.text(), "ImageParser::readSection(partial) - read would overflow section\n");
    ASSERT_EQ(parser->readSection(application, 2038, tail.data(), 10), Result::Ok);
    // Only ten bytes were asked for, so the eleventh byte of the buffer is still left over from an
    // earlier read and is kept out of the comparison.
    EXPECT_EQ(ByteVector(tail.begin(), tail.begin() + 10), ByteVector(expected.end() - 10, expected.end()));
    // An offset and size whose 32-bit sum wraps to a small number are still refused.
    EXPECT_EQ(parser->readSection(application, 0xFFFFFFF0u, tail.data(), 0x20), Result::OutOfBounds);

    log.clear();
    EXPECT_EQ(parser->readSection(SectionId{9, 9, 9}, buffer.data(), 2048), Result::SectionNotFound);
    EXPECT_EQ(parser->readSection(SectionId{9, 9, 9}, 0, buffer.data(), 1), Result::SectionNotFound);
    EXPECT_EQ(log.text(),
              "ImageParser::readSection() - specified section not found\n"
              "ImageParser::readSection(partial) - specified section not found\n");
    // The lookup of an unknown section reports failure by a null pointer, while the calls that
    // return a Result use SectionNotFound.
    EXPECT_EQ(parser->getSectionInfo(SectionId{9, 9, 9}), nullptr);
    PlacementInfo placement;
    EXPECT_EQ(parser->getSectionPlacement(SectionId{9, 9, 9}, placement), Result::SectionNotFound);

    // A partial read without a buffer only verifies.
    const SectionId fpga{3, 7, 1};
    EXPECT_EQ(parser->readSection(fpga, 5, nullptr, 0), Result::Ok);
    // Nothing else in this test has verified this section, so the state can only come from the
    // read without a buffer.
    EXPECT_EQ(parser->getSectionInfo(fpga)->state, ImageParser::ValidationState::Validated);

    // The sequential stream over a section delivers it in pieces and then nothing.
    ImageParserSequentialDataInterface stream(parser, application, 2048);
    ASSERT_TRUE(stream.init());
    EXPECT_EQ(stream.size(), 2048u);
    ByteVector streamed, piece;
    do {
        // The size of the piece is the request, and read() shrinks it to what was delivered, so it
        // must be set again each round. The pieces are 700, 700 and 648 bytes, which makes 2048,
        // and the fourth is empty and ends the loop. The end of the section is thus a successful
        // read of nothing, not a failure.
        piece.assign(700, 0);
        ASSERT_TRUE(stream.read(piece));
        streamed.insert(streamed.end(), piece.begin(), piece.end());
    } while (!piece.empty());
    EXPECT_EQ(streamed, expected);
    EXPECT_TRUE(stream.finish());
    log.clear();
    // The piece is empty here, and even a write of 0 bytes is refused: the stream is for reading
    // only.
    EXPECT_FALSE(stream.write(piece.data(), 0));
    EXPECT_EQ(log.text(), "ImageParserSequentialDataInterface::write() - Not supported\n");
}

// A failed verification must reach whoever uses the stream at each of its calls. The bad section
// fails in init(), finish() does not report success afterwards, and read() reports the section's
// failure again.
TEST(ImageParserTest, SequentialStreamReportsItsSectionsFailures)
{
    ByteVector image = golden("several_sections");
    // One flipped bit in the first data byte leaves the header and the section list intact, so the
    // parser gets as far as the section and fails there.
    image[entryOf(image, 0).placement.imageOffset] ^= 0x01; // boot's data
    auto parser = parserOf(readerOf(image));
    LogCapture log;
    ImageParserSequentialDataInterface boot(parser, SectionId{1, 0, 0}, 5);
    EXPECT_FALSE(boot.init());
    EXPECT_TRUE(log.contains("ImageParserSequentialDataInterface::init() - validateSection() for section (1, 0, 0) "
                             "returned VerificationFailed (7)\n"));
    EXPECT_FALSE(boot.finish());
    log.clear();
    ByteVector out(5);
    EXPECT_FALSE(boot.read(out));
    EXPECT_TRUE(log.contains(
        "ImageParserSequentialDataInterface::read() - readSection(1, 0, 0) returned VerificationFailed (7)\n"));

    log.clear();
    // A stream without a parser can be constructed; the failure shows only when it is used. All
    // three calls have to return false without touching the null pointer.
    ImageParserSequentialDataInterface orphan(nullptr, SectionId{1, 0, 0}, 5);
    EXPECT_FALSE(orphan.init());
    EXPECT_EQ(log.text(), "ImageParserSequentialDataInterface::init() - parser is nullptr\n");
    EXPECT_FALSE(orphan.read(out));
    EXPECT_FALSE(orphan.finish());
}

// One-byte corruptions and edits by region, crossed with the policies: the Result of validateAll
// for each verification policy (All, AllSupported, One, None; groups of four) and each data
// policy (All, UnusedOnly, OnDataValidationFail, None; within a group). O Ok, F
// VerificationFailed, D VerificationDataInvalid, I InvalidImage. The parser expects product 0
// and has the CRC-64 calculator first.
struct Corruption
{
    // Doubles as the key by which EdgeCaseLogLines finds a row, so renaming a row means renaming
    // it there too, and two rows must not share a text.
    const char *what;
    // Name of the golden image to start from. The edit gets a fresh copy, so rows cannot influence
    // each other.
    const char *base;
    // Changes the bytes in place and reseals where the row is about a check that comes after the
    // CRC. Without a reseal the CRC failure would hide that check.
    std::function<void(ByteVector &)> edit;
    // Sixteen letters with a space between the groups. In "DFDF DFDF DDOO DDOO" the third group
    // belongs to One: D under the data policies All and UnusedOnly, O under OnDataValidationFail
    // and None. The string is compared as a whole, so the spaces count.
    const char *expected;
};

// Sections of "several_sections" in key order: 0 boot [CRC-64, CRC-32], 1 application [CRC-32,
// CRC-64], 2 fpga, 3 empty. Its section list has [CRC-64, CRC-32].
const uint32_t Boot = 0, Application = 1;

// Gives the place of the digest bytes themselves, which lie outside the header. Flipping one
// leaves the header CRC right, so the damage is seen only when the section list is checked.
size_t listDigest(const ByteVector &image, uint32_t slot)
{
    return headerOf(image).sectionListVerification.entries[slot].placement.imageOffset;
}

// Same for a section's digest. The section list holds only its placement and dataCrc, so damage
// there needs no reseal and leaves the list valid.
size_t sectionDigest(const ByteVector &image, uint32_t section, uint32_t slot)
{
    return entryOf(image, section).verification.entries[slot].placement.imageOffset;
}

// Digest rows show how the data policies differ. With a damaged digest that is used, All finds the
// bad digest at once (D), UnusedOnly trusts it and sees a mismatch (F), OnDataValidationFail looks
// at the digest after the mismatch (D), and None never looks (F). Under verification policy None
// no entry is used on the data, so UnusedOnly checks them all and gives D, while the last two give
// O.
const Corruption corruptions[] = {
    {"unchanged", "several_sections", [](ByteVector &) {}, "OOOO OOOO OOOO OOOO"},
    {"magic1", "several_sections", [](ByteVector &i) { i[1] ^= 0x40; }, "IIII IIII IIII IIII"},
    {"magic2", "several_sections", [](ByteVector &i) { i[6] ^= 0x01; }, "IIII IIII IIII IIII"},
    {"header version byte", "several_sections", [](ByteVector &i) { i[8] ^= 0x02; }, "FFFF FFFF FFFF FFFF"},
    {"header reserved byte 70", "several_sections", [](ByteVector &i) { i[70] ^= 0x80; }, "FFFF FFFF FFFF FFFF"},
    {"header byte 239", "several_sections", [](ByteVector &i) { i[239] ^= 0x01; }, "FFFF FFFF FFFF FFFF"},
    {"headerCrc", "several_sections", [](ByteVector &i) { i[241] ^= 0x10; }, "FFFF FFFF FFFF FFFF"},
    {"header bytes 244 to 255", "several_sections",
     [](ByteVector &i) {
         // These bytes follow the header CRC. Ok under all sixteen combinations shows that neither
         // the CRC nor another check covers them.
         for (int b = 244; b < 256; ++b)
             i[b] = 0x00;
     },
     "OOOO OOOO OOOO OOOO"},
    {"section list name byte", "several_sections", [](ByteVector &i) { i[entryOffset(i, Boot) + 31] ^= 0x20; },
     "FFFF FFFF FFFF OOOO"},
    {"section list CRC-64 digest", "several_sections", [](ByteVector &i) { i[listDigest(i, 0)] ^= 0x01; },
     "DFDF DFDF DFDF DDOO"},
    {"section list CRC-32 digest", "several_sections", [](ByteVector &i) { i[listDigest(i, 1) + 3] ^= 0x01; },
     "DFDF DFDF DDOO DDOO"},
    {"section list CRC-64 dataCrc, header resealed", "several_sections",
     [](ByteVector &i) {
         // Slot 0 of the list's block at 120, so this is byte 148. The digest still fits the list
         // and only its own CRC is wrong, so UnusedOnly notices it just where no entry is used,
         // under verification policy None.
         i[slotField(120, 0, 20)] ^= 0x01;
         firmware_test::resealHeader(i);
     },
     "DOOO DOOO DOOO DDOO"},
    {"section list CRC-32 dataCrc, header resealed", "several_sections",
     [](ByteVector &i) {
         // The CRC-32 entry this time. One is satisfied by CRC-64, whose calculator comes first,
         // which leaves this entry unused: UnusedOnly then gives D under One as well, unlike in
         // the row above.
         i[slotField(120, 1, 20)] ^= 0x01;
         firmware_test::resealHeader(i);
     },
     "DOOO DOOO DDOO DDOO"},
    {"section data", "several_sections", [](ByteVector &i) { i[entryOf(i, Boot).placement.imageOffset + 4] ^= 0x08; },
     "FFFF FFFF FFFF OOOO"},
    {"section CRC-64 digest", "several_sections", [](ByteVector &i) { i[sectionDigest(i, Boot, 0) + 7] ^= 0x01; },
     "DFDF DFDF DFDF DDOO"},
    {"section CRC-32 digest", "several_sections", [](ByteVector &i) { i[sectionDigest(i, Boot, 1)] ^= 0x01; },
     "DFDF DFDF DDOO DDOO"},
    // Calculator order decides which entry One uses, not slot order.
    {"CRC-32 digest in slot 0", "several_sections", [](ByteVector &i) { i[sectionDigest(i, Application, 0)] ^= 0x01; },
     "DFDF DFDF DDOO DDOO"},
    {"section dataCrc", "several_sections",
     [](ByteVector &i) { i[slotField(entryOffset(i, Boot) + 56, 1, 20)] ^= 0x01; }, "FFFF FFFF FFFF DDOO"},
    {"section dataCrc, list resealed", "several_sections",
     [](ByteVector &i) {
         // The verification block starts 56 bytes into a section's entry. The row above makes the
         // same edit without a reseal and fails on the list's digest; here the list is valid
         // again, and only the policies that look at this digest's CRC object.
         i[slotField(entryOffset(i, Boot) + 56, 1, 20)] ^= 0x01;
         firmware_test::resealSectionList(i);
     },
     "DOOO DOOO DDOO DDOO"},
    // Edits that keep every CRC right.
    {"version 0", "several_sections",
     [](ByteVector &i) {
         // With the header resealed the CRC passes, so it is the version check that rejects the
         // image. The result is InvalidImage under every policy, as policies do not govern checks
         // of the structure.
         setLittleEndian32(i, 8, 0);
         firmware_test::resealHeader(i);
     },
     "IIII IIII IIII IIII"},
    {"another product", "several_sections",
     [](ByteVector &i) {
         // The parsers of this table are built with expected product 0, so 7 cannot match.
         i[16] = 7;
         firmware_test::resealHeader(i);
     },
     "IIII IIII IIII IIII"},
    {"section list at location 255", "several_sections",
     [](ByteVector &i) {
         i[96] = 255;
         firmware_test::resealHeader(i);
     },
     "IIII IIII IIII IIII"},
    {"section list shorter than its head", "several_sections",
     [](ByteVector &i) {
         // A length of 15 cannot hold even the head of the list. It has to be refused before the
         // head is decoded from it.
         setLittleEndian32(i, 108, 15);
         firmware_test::resealHeader(i);
     },
     "IIII IIII IIII IIII"},
    {"section count one too few", "several_sections",
     [](ByteVector &i) {
         // The count is the first byte of the list. The image has four sections, so with 3 the
         // length no longer agrees with the count. The digests are resealed, which leaves that
         // disagreement as the only fault.
         i[headerOf(i).sectionList.imageOffset] = 3;
         firmware_test::resealSectionList(i);
     },
     "IIII IIII IIII IIII"},
    {"section list one byte longer", "long_names",
     [](ByteVector &i) {
         // Grows the length from 368 to 369, as the log test confirms. The list's own digests are
         // not resealed, yet the result is InvalidImage and not VerificationFailed, under all
         // policies.
         setLittleEndian32(i, 108, headerOf(i).sectionList.length + 1);
         firmware_test::resealHeader(i);
     },
     "IIII IIII IIII IIII"},
    {"section list of 4 GiB", "long_names",
     [](ByteVector &i) {
         // Tests the upper limit: 0xFFFFFFF0 is 4294967280, which must be turned down by
         // comparison with a bound and not by trying to read that much.
         setLittleEndian32(i, 108, 0xFFFFFFF0u);
         firmware_test::resealHeader(i);
     },
     "IIII IIII IIII IIII"},
    {"header verification count 5", "several_sections",
     [](ByteVector &i) {
         // Byte 120 is the count of the block, and a block has room for 4 entries. A count of 5
         // would lead a loop over the entries past the last slot, so the parser must reject it
         // whatever the policy.
         i[120] = 5;
         firmware_test::resealHeader(i);
     },
     "IIII IIII IIII IIII"},
    {"section verification count 5", "long_names", [](ByteVector &i) { i[entryOffset(i, 0) + 56] = 5; },
     "IIII IIII IIII IIII"},
    {"Sha256 entry without a calculator", "several_sections",
     [](ByteVector &i) {
         // Turns boot's CRC-32 entry into a type the system calculators do not offer. Only All
         // insists on a calculator for every entry; AllSupported skips this one and One is content
         // with CRC-64.
         i[slotField(entryOffset(i, Boot) + 56, 1, 0)] = uint8_t(VerificationType::Sha256);
         firmware_test::resealSectionList(i);
     },
     "FFFF OOOO OOOO OOOO"},
    {"CRC-64 entry with a 4-byte digest", "one_section",
     [](ByteVector &i) {
         // The type now calls for 8 bytes while the placement still says 4. This fails wherever
         // the entry would be used, and passes under verification policy None, where it is not.
         i[slotField(entryOffset(i, 0) + 56, 0, 0)] = uint8_t(VerificationType::Crc64EcmaMt25);
         firmware_test::resealSectionList(i);
     },
     "FFFF FFFF FFFF OOOO"},
    {"one type named twice", "several_sections",
     [](ByteVector &i) {
         const size_t block = entryOffset(i, Boot) + 56;
         // Slot 1 becomes an exact copy of slot 0, so both entries would verify on their own and
         // only the repetition is wrong. It is rejected under All and AllSupported, which go
         // through the entries, while One and None accept it.
         std::copy_n(i.begin() + slotField(block, 0, 0), VerificationEntry::Size, i.begin() + slotField(block, 1, 0));
         firmware_test::resealSectionList(i);
     },
     "FFFF FFFF OOOO OOOO"},
};

// A Result without a letter of its own, such as IoError, becomes '?'. No row expects that, so it
// shows up as a mismatch in the compared string.
char letterOf(Result result)
{
    switch (result) {
    case Result::Ok:
        return 'O';
    case Result::VerificationFailed:
        return 'F';
    case Result::VerificationDataInvalid:
        return 'D';
    case Result::InvalidImage:
        return 'I';
    default:
        return '?';
    }
}

TEST(ImageParserTest, CorruptionsByRegionAndPolicy)
{
    for (const Corruption &c : corruptions) {
        ByteVector image = golden(c.base);
        // The edits index into the image without a check, so an empty vector must end the test
        // before one of them runs.
        ASSERT_FALSE(image.empty());
        c.edit(image);
        std::string outcome;
        // The numbers are cast to the enums, so the groups in the table rely on the order of the
        // enumerators. Inserting or moving one would shift the expected letters.
        for (int policy = 0; policy < 4; ++policy) {
            if (policy)
                outcome += ' ';
            for (int dataPolicy = 0; dataPolicy < 4; ++dataPolicy) {
                // A new parser for each of the sixteen combinations: a parser that has once
                // verified or failed keeps that outcome and would not show the effect of the next
                // policy.
                auto parser = parserOf(readerOf(image), VerificationPolicy(policy), VerificationDataPolicy(dataPolicy));
                outcome += letterOf(parser->validateAll());
            }
        }
        EXPECT_EQ(outcome, c.expected) << c.what;
    }
}

// What the parser logs for some of the edits above, under the policies All and All.
TEST(ImageParserTest, EdgeCaseLogLines)
{
    // Throws for a name that is not in the table, so a renamed row breaks the test visibly. The
    // reference stays valid because the table lives as long as the program.
    const auto find = [](const char *what) -> const Corruption & {
        for (const Corruption &c : corruptions)
            if (std::string(c.what) == what)
                return c;
        throw std::logic_error(what);
    };
    // Applies a row's edit, runs validateAll and returns what was logged. Through the last
    // parameter the caller can keep the parser and look at the state that the failure left behind.
    const auto logOf = [&](const char *what, ByteVector *image = nullptr,
                           std::shared_ptr<ImageParser> *kept = nullptr) {
        const Corruption &c = find(what);
        ByteVector edited = golden(c.base);
        c.edit(edited);
        if (image)
            *image = edited;
        auto parser = parserOf(readerOf(edited), VerificationPolicy::All, VerificationDataPolicy::All);
        LogCapture log;
        parser->validateAll();
        if (kept)
            *kept = parser;
        return log.text();
    };

    // Two faults under a correct CRC. Both lines are expected, version before product, so the
    // header check does not stop at the first fault it finds.
    ByteVector image = golden("several_sections");
    image[16] = 7;
    setLittleEndian32(image, 8, 0);
    firmware_test::resealHeader(image);
    {
        auto parser = parserOf(readerOf(image), VerificationPolicy::All, VerificationDataPolicy::All);
        LogCapture log;
        EXPECT_EQ(parser->readAndValidateHeader(), Result::InvalidImage);
        EXPECT_EQ(log.text(),
                  "ImageParser::readAndValidateHeader() - failed, IIV2 version 0 < 1\n"
                  "ImageParser::readAndValidateHeader() - failed, product 7 expected 0\n");
    }
    image[16] = 0; // the CRC is wrong now: the version is not looked at
    {
        // A new parser is needed, since the one before has kept its InvalidImage and would not
        // read the edited header.
        auto parser = parserOf(readerOf(image), VerificationPolicy::All, VerificationDataPolicy::All);
        LogCapture log;
        EXPECT_EQ(parser->readAndValidateHeader(), Result::VerificationFailed);
        EXPECT_EQ(log.text(), "ImageParser::readAndValidateHeader() - failed to validate header\n");
    }

    std::shared_ptr<ImageParser> parser;
    EXPECT_TRUE(logOf("section list one byte longer", nullptr, &parser)
                    .find("ImageParser::readAndValidateSectionList() - failed, length sanity check (369 != 368)\n") !=
                std::string::npos);
    // The kept parser has already failed on its list. Both ways of asking for sections must come
    // back empty and not offer entries of a list that was refused.
    EXPECT_EQ(parser->getSectionList(), nullptr) << "the parser then has no sections";
    EXPECT_TRUE(parser->getSectionListEntries().empty());

    // Compared whole, not searched: exactly these two lines may appear, so nothing is logged about
    // a read or a verification of the oversized list.
    EXPECT_EQ(logOf("section list of 4 GiB"),
              "ImageParser::readAndValidateSectionList() - failed, length sanity check (4294967280 > 44896)\n"
              "ImageParser::validateAll() - failed to readAndValidateSectionList()\n");
    EXPECT_TRUE(logOf("header verification count 5")
                    .find("ImageParser::readAndValidateHeader() - failed, sectionList verification count 5 > 4\n") !=
                std::string::npos);
    EXPECT_TRUE(logOf("section verification count 5")
                    .find("ImageParser::validateData() - failed, verification entry count 5 > 4\n") !=
                std::string::npos);
    EXPECT_TRUE(logOf("CRC-64 entry with a 4-byte digest")
                    .find("ImageParser::validateData() - failed, verification entry of unexpected len (4 != 8)\n") !=
                std::string::npos);
    EXPECT_TRUE(logOf("Sha256 entry without a calculator")
                    .find("ImageParser::validateData() - failed to find a verification calculator for all entries\n") !=
                std::string::npos);
    EXPECT_TRUE(logOf("one type named twice")
                    .find("ImageParser::validateData() - failed, verification type Crc64EcmaMt25 named twice\n") !=
                std::string::npos);
    // Each level adds its line, from the check itself up to validateAll. Under data policy All the
    // damaged digest is recognised as bad verification data, so no mismatch of the section's data
    // is reported.
    EXPECT_EQ(logOf("section CRC-64 digest"),
              "ImageInfoV2Parser::validateData() - failed verification data invalid\n"
              "ImageParser::readSection() - failed to readAndValidateData()\n"
              "ImageParser::validateAll() - failed to validate section (1, 0, 0), err: VerificationDataInvalid (8)\n");
    // Here the digests are intact and the data is wrong. The type named is CRC-64 because its
    // calculator comes first, and the middle line differs from the one for unusable verification
    // data.
    EXPECT_EQ(logOf("section data"),
              "ImageParser::validateData() - verification failed for Crc64EcmaMt25\n"
              "ImageParser::readSection() - failed to validate section\n"
              "ImageParser::validateAll() - failed to validate section (1, 0, 0), err: VerificationFailed (7)\n");
}

// Uses ProbeReader's counters to pin down when the parser touches its reader: not at construction,
// once for the header and list, and not again after either success or failure.
TEST(ImageParserTest, HeaderAndSectionListAreReadOnce)
{
    ByteVector image = golden("several_sections");
    // Byte 0 belongs to the magic, so the parser gives up at the header and the list is not
    // reached.
    image[0] ^= 1;
    auto bad = std::make_shared<ProbeReader>(image);
    {
        auto parser = parserOf(bad);
        EXPECT_EQ(parser->readAndValidateSectionList(), Result::InvalidImage);
        const int reads = bad->reads;
        LogCapture log;
        EXPECT_EQ(parser->readAndValidateHeader(), Result::InvalidImage);
        EXPECT_EQ(parser->readAndValidateSectionList(), Result::InvalidImage);
        EXPECT_EQ(parser->validateSection(SectionId{1, 0, 0}), Result::InvalidImage);
        EXPECT_EQ(bad->reads, reads) << "a failure stays without touching the data interface";
        EXPECT_EQ(bad->inits, 1);
        uint32_t version = 0;
        // Null may be passed for values the caller does not want. A header that failed yields its
        // stored Result here and not Ok with zeros.
        EXPECT_EQ(parser->getHeaderInfo(&version, nullptr, nullptr), Result::InvalidImage);
        EXPECT_EQ(bad->finishes, 0);
    }
    // Placed after the inner scope on purpose: the parser has to be destroyed before its closing
    // call to the reader can be counted. The reader itself is still held by this test.
    EXPECT_EQ(bad->finishes, 1) << "finished once, when the parser goes";

    auto good = std::make_shared<ProbeReader>(golden("several_sections"));
    auto parser = parserOf(good);
    // Asking for the entries does not start a read, while getSectionList() below does. A caller
    // who uses the entries must have had the list read first.
    EXPECT_TRUE(parser->getSectionListEntries().empty()) << "nothing is read at construction";
    EXPECT_EQ(good->reads, 0);
    PlacementInfo placement;
    // The section exists in the image, so SectionNotFound can also mean that the list has not been
    // read yet.
    EXPECT_EQ(parser->getSectionPlacement(SectionId{1, 0, 0}, placement), Result::SectionNotFound)
        << "before the section list has been read";
    // The only call in this test that starts the reading for the good image. The counter taken
    // next must stay the same through the following calls, which are served from memory.
    ASSERT_NE(parser->getSectionList(), nullptr) << "reads the section list";
    const int reads = good->reads;
    EXPECT_EQ(parser->getSectionList()->size(), 4u);
    EXPECT_EQ(parser->readAndValidateSectionList(), Result::Ok);
    EXPECT_EQ(good->reads, reads);
    EXPECT_EQ(parser->getSectionPlacement(SectionId{1, 0, 0}, placement), Result::Ok);

    // A validated section is read again on every read, without a new verification.
    ByteVector data(5);
    ASSERT_EQ(parser->readSection(SectionId{1, 0, 0}, data.data(), 5), Result::Ok);
    const int afterFirst = good->reads;
    ASSERT_EQ(parser->readSection(SectionId{1, 0, 0}, data.data(), 5), Result::Ok);
    // One more read and no others: the section's 5 bytes fit in one chunk, and the digests are not
    // fetched again.
    EXPECT_EQ(good->reads, afterFirst + 1);
}

// Separates two kinds of failure. Bad data is a fact about the image and is kept; a failed read
// may be passing, so it must not mark the section as failed.
TEST(ImageParserTest, FailedSectionsStayFailedAndIoFailuresAreRetried)
{
    ByteVector image = golden("several_sections");
    const PlacementInfo boot = entryOf(image, Boot).placement;
    const PlacementInfo fpga = entryOf(image, 2).placement;
    image[boot.imageOffset] ^= 0x01;
    auto reader = std::make_shared<ProbeReader>(image);
    auto parser = parserOf(reader);

    EXPECT_EQ(parser->validateSection(SectionId{1, 0, 0}), Result::VerificationFailed);
    EXPECT_EQ(parser->getSectionInfo(SectionId{1, 0, 0})->state, ImageParser::ValidationState::Failed);
    const int reads = reader->reads;
    ByteVector buffer(5);
    EXPECT_EQ(parser->readSection(SectionId{1, 0, 0}, buffer.data(), 5), Result::VerificationFailed);
    EXPECT_EQ(parser->readSection(SectionId{1, 0, 0}, 0, buffer.data(), 1), Result::VerificationFailed);
    // Neither the whole nor the partial read may hand out bytes of a section that failed, nor try
    // its verification again.
    EXPECT_EQ(reader->reads, reads) << "nothing is read again";
    EXPECT_EQ(parser->validateSection(SectionId{2, 0x1234, 0}), Result::Ok) << "other sections are not affected";

    // An I/O failure leaves the section unverified, so the next read tries again.
    bool failOnce = true;
    // Refuses the first read that starts inside the fpga section and clears the flag, so all later
    // reads pass. Only the start offset is looked at. The flag and the placement are captured by
    // reference and must outlive the reads.
    reader->refuse = [&](uint64_t offset, uint32_t) {
        const bool refuse = failOnce && offset >= fpga.imageOffset && offset < fpga.imageOffset + fpga.length;
        failOnce = failOnce && !refuse;
        return refuse;
    };
    LogCapture log;
    EXPECT_EQ(parser->validateSection(SectionId{3, 7, 1}), Result::IoError);
    EXPECT_TRUE(log.contains("ImageParser::validateData() - failed to read 1024 bytes from location 0, offset "));
    EXPECT_TRUE(log.contains("ImageParser::readSection() - failed to readAndValidateData()\n"));
    // NotValidated and not Failed: this is what allows the second validateSection below to try
    // again and succeed.
    EXPECT_EQ(parser->getSectionInfo(SectionId{3, 7, 1})->state, ImageParser::ValidationState::NotValidated);
    EXPECT_EQ(parser->validateSection(SectionId{3, 7, 1}), Result::Ok);
}

// Goes through the ways a reader can let the parser down: absent, refusing init, too short, and
// opened for writing. All of them end in IoError and not in a verdict about the image.
TEST(ImageParserTest, MissingOrFailingReader)
{
    LogCapture log;
    auto none = parserOf(nullptr);
    EXPECT_EQ(none->readAndValidateHeader(), Result::IoError);
    EXPECT_EQ(log.text(), "ImageParser::readAndValidateHeader() - imageReader is nullptr\n");

    auto reader = std::make_shared<ProbeReader>(golden("one_section"));
    reader->initResult = false;
    log.clear();
    EXPECT_EQ(parserOf(reader)->validateAll(), Result::IoError);
    EXPECT_TRUE(log.contains("ImageParser::readAndValidateHeader() - failed to init imageReader\n"));

    // The header needs 256 bytes and there are 100. The zeros have no valid magic either, but the
    // read fails first, so the result is IoError and not InvalidImage.
    auto shortImage = std::make_shared<ProbeReader>(ByteVector(100, 0));
    log.clear();
    EXPECT_EQ(parserOf(shortImage)->readAndValidateHeader(), Result::IoError);
    EXPECT_EQ(log.text(),
              "ImageParser::readData() - failed to read 256 bytes from location 0, offset 0\n"
              "ImageParser::readAndValidateHeader() - failed to read header\n");

    // A write-mode interface is refused through its front door.
    auto writer = std::make_shared<StdVectorRandomAccessDataInterface>();
    log.clear();
    EXPECT_EQ(parserOf(writer)->readAndValidateHeader(), Result::IoError);
    EXPECT_TRUE(log.contains("AbstractRandomAccessDataInterface::read() - In Write mode\n"));
}

TEST(ImageParserTest, AChunkSizeOfZeroStillAdvances)
{
    // Every read would ask for 0 bytes and never get anywhere: a chunk is at least one byte.
    auto reader = std::make_shared<ProbeReader>(golden("one_section"));
    // Built directly because parserOf fixes the chunk size at 1024. The last argument is the zero
    // under test.
    ImageParser parser(reader, 0, VerificationPolicy::All, VerificationDataPolicy::All, 0, {}, systemCalculators(), 0);
    EXPECT_EQ(parser.validateAll(), Result::Ok);
    // Together with the Ok above this shows that zero is treated as one: the whole image, header
    // included, was read a byte at a time.
    EXPECT_EQ(reader->longestRead, 1u);
}

// An in-place calculator that answers as told for items of one length and records what it was
// asked about them; it cannot check any other item (so the section list is streamed).
class FakeInPlaceCalculator : public InPlaceVerificationCalculator
{
public:
    // The item is recognised by its length alone, so the length must differ from that of the other
    // items the parser checks, above all the section list.
    FakeInPlaceCalculator(VerificationType type, uint32_t itemLength, Result answer, uint32_t digestSize = 8)
        : m_type(type), m_itemLength(itemLength), m_answer(answer), m_digestSize(digestSize)
    { }

    // Gives the configured size only for the chosen item and 8 for the rest, so a test with a
    // wrong size disturbs the section and leaves the section list alone.
    uint32_t digestSize(uint32_t length) const override { return length == m_itemLength ? m_digestSize : 8; }
    VerificationType type() const override { return m_type; }
    Result verify(uint8_t location, uint64_t offset, uint32_t length, const ByteVector &expected) override
    {
        // LocationNotSupported sends the parser on to streaming, as one of the cases below
        // confirms. Such questions are not recorded, so the calls hold only those about the chosen
        // item.
        if (length != m_itemLength)
            return Result::LocationNotSupported;
        calls.push_back({location, offset, length, expected});
        return m_answer;
    }

    struct Call
    {
        uint8_t location;
        uint64_t offset;
        uint32_t length;
        ByteVector expected;
    };
    std::vector<Call> calls;

private:
    VerificationType m_type;
    uint32_t m_itemLength;
    Result m_answer;
    uint32_t m_digestSize;
};

TEST(ImageParserTest, InPlaceCalculatorsAreAskedFirst)
{
    const ByteVector image = golden("several_sections");
    const SectionListEntry application = entryOf(image, Application);
    const PlacementInfo data = application.placement;
    // The application section has its CRC-64 entry in slot 1. This is a reference into the local
    // entry above, which must stay alive while it is used.
    const VerificationEntry &crc64 = application.verification.entries[1];
    const SectionId id{2, 0x1234, 0};
    // The streaming pass would read the section's data: refuse it, so only the in-place pass can
    // pass the section.
    const auto noDataReads = [data](uint64_t offset, uint32_t) {
        // Covers reads that start within the section's data. The digests lie elsewhere and stay
        // readable, so the parser can still fetch the expected value for the in-place check.
        return offset >= data.imageOffset && offset < data.imageOffset + data.length;
    };

    struct Case
    {
        const char *what;
        VerificationPolicy policy;
        VerificationDataPolicy dataPolicy;
        // What the fake returns for the section. LocationNotSupported and AlignmentError mean that
        // it could not check and lead to streaming; OutOfBounds is taken as a failed check and
        // ends in VerificationFailed.
        Result answer;
        uint32_t digestSize;
        // False makes reads of the section's data fail. An Ok is then proof that the in-place
        // answer alone was enough, and a failure cannot have come from a streamed check.
        bool streamingAllowed;
        bool damageDigest;
        Result expected;
        // Text that must appear in the log. An empty one means that the log is not checked, not
        // that it has to be empty.
        const char *log;
    };
    const Case cases[] = {
        {"One: the in-place check is enough", VerificationPolicy::One, VerificationDataPolicy::UnusedOnly, Result::Ok,
         8, false, false, Result::Ok, ""},
        {"All: the CRC-32 entry is still streamed", VerificationPolicy::All, VerificationDataPolicy::All, Result::Ok, 8,
         true, false, Result::Ok, ""},
        {"cannot check this location: streamed instead", VerificationPolicy::One, VerificationDataPolicy::UnusedOnly,
         Result::LocationNotSupported, 8, true, false, Result::Ok, ""},
        {"alignment: streamed instead", VerificationPolicy::One, VerificationDataPolicy::UnusedOnly,
         Result::AlignmentError, 8, true, false, Result::Ok, ""},
        {"a mismatch", VerificationPolicy::One, VerificationDataPolicy::UnusedOnly, Result::OutOfBounds, 8, false,
         false, Result::VerificationFailed,
         "ImageParser::tryValidateDataWithInPlaceVcs() - verification failed using Crc64EcmaMt25\n"},
        {"a damaged digest under data policy All, whatever the data gave", VerificationPolicy::One,
         VerificationDataPolicy::All, Result::Ok, 8, false, true, Result::VerificationDataInvalid,
         "ImageInfoV2Parser::tryValidateDataWithInPlaceVcs() - failed verification data invalid\n"},
        {"another digest size", VerificationPolicy::One, VerificationDataPolicy::UnusedOnly, Result::Ok, 7, false,
         false, Result::VerificationFailed,
         "ImageParser::tryValidateDataWithInPlaceVcs() - failed, verification entry of unexpected len (8 != 7)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ByteVector edited = image;
        // Flips a bit in the digest but not in its dataCrc. The fake still answers Ok, so only the
        // check of the digest itself can produce VerificationDataInvalid.
        if (c.damageDigest)
            edited[crc64.placement.imageOffset] ^= 1;
        auto reader = std::make_shared<ProbeReader>(edited);
        if (!c.streamingAllowed)
            reader->refuse = noDataReads;
        auto inPlace = std::make_shared<FakeInPlaceCalculator>(VerificationType::Crc64EcmaMt25, data.length, c.answer,
                                                               c.digestSize);
        // The null in front of the fake must be skipped: the recorded call further down shows that
        // the parser still reaches the second element.
        auto parser = parserOf(reader, c.policy, c.dataPolicy, {nullptr, inPlace});
        // Done before the log capture starts, so the captured text concerns the section alone. The
        // fake declines the list because of its length, and the list is streamed.
        ASSERT_EQ(parser->readAndValidateSectionList(), Result::Ok);
        LogCapture log;
        EXPECT_EQ(parser->validateSection(id), c.expected);
        if (*c.log) {
            EXPECT_TRUE(log.contains(c.log)) << log.text();
        }
        // With a size of 7 the entry's 8-byte digest does not fit and the parser fails on the
        // length, so no recorded call is expected there.
        if (c.digestSize == 8) {
            ASSERT_EQ(inPlace->calls.size(), 1u);
            EXPECT_EQ(inPlace->calls[0].location, 0);
            EXPECT_EQ(inPlace->calls[0].offset, data.imageOffset);
            EXPECT_EQ(inPlace->calls[0].length, data.length);
            // Taken from the edited image, so in the damaged case the calculator must receive the
            // digest as it is stored, flipped bit included.
            EXPECT_EQ(inPlace->calls[0].expected,
                      ByteVector(edited.begin() + crc64.placement.imageOffset,
                                 edited.begin() + crc64.placement.imageOffset + 8));
        }
    }
}

// Checks that the Destination view takes all places from the destination offsets: the list, its
// digests, the sections and their digests.
TEST(ImageParserTest, DestinationView)
{
    // Lay the items of an image out at their destination offsets, as a device holds them.
    const ByteVector image = golden("locked_section");
    ByteVector destination;
    // Grows the buffer with zeros when an item reaches beyond its end, so items may be placed in
    // any order and gaps between them read as zero.
    const auto place = [&](const PlacementInfo &placement) {
        if (destination.size() < placement.destinationOffset + placement.length)
            destination.resize(placement.destinationOffset + placement.length, 0);
        std::copy_n(image.begin() + placement.imageOffset, placement.length,
                    destination.begin() + placement.destinationOffset);
    };
    const ImageHeader header = headerOf(image);
    // The header has no placement record of its own, so one is made up that keeps it at offset 0
    // in both layouts.
    place({0, 0, 0, 0, ImageHeader::Size});
    place(header.sectionList);
    for (uint32_t slot = 0; slot < header.sectionListVerification.count; ++slot)
        place(header.sectionListVerification.entries[slot].placement);
    for (uint32_t i = 0; i < 3; ++i) {
        const SectionListEntry entry = entryOf(image, i);
        place(entry.placement);
        for (uint32_t slot = 0; slot < entry.verification.count; ++slot)
            place(entry.verification.entries[slot].placement);
    }
    // If the two layouts were alike, a parser that ignored the view would pass as well. A
    // different size shows that something really moved.
    ASSERT_NE(destination.size(), image.size()) << "the locked section moves";

    auto parser = parserOf(readerOf(destination), VerificationPolicy::All, VerificationDataPolicy::All, {}, 0,
                           uint8_t(PlacementView::Destination));
    ASSERT_EQ(parser->validateAll(), Result::Ok);
    auto locked = parser->getSectionInfo(SectionId{2, 0, 0});
    ASSERT_TRUE(locked);
    // In this view the reported offset is the destination offset, unlike in the golden image test,
    // where it is the offset in the image.
    EXPECT_EQ(locked->offset, 0x2000u);
    ByteVector data(64);
    ASSERT_EQ(parser->readSection(SectionId{2, 0, 0}, data.data(), 64), Result::Ok);
    EXPECT_EQ(data, pattern(5, 64));

    // The same bytes read in the image view are wrong places.
    EXPECT_NE(parserOf(readerOf(destination))->validateAll(), Result::Ok);
}

} // namespace
