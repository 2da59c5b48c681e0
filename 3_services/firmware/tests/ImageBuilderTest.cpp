#include "firmware/ImageBuilder.h"
#include "firmware/CFileRandomAccessDataInterface.h"
#include "firmware/Crc64ecmaMt25qBoostVerificationCalculator.h"
#include "firmware/ImageParser.h"
#include "firmware/StdVectorRandomAccessDataInterface.h"
#include "firmware/StdVectorSequentialDataInterface.h"

#include "FirmwareTestSupport.h"

#include "testing/Files.h"
#include "testing/LogCapture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Firmware::ImageInfoV2;
using firmware_test::builderSection;
using firmware_test::buildImage;
using firmware_test::GoldenImages;
using firmware_test::ImagePlan;
using firmware_test::methodsOf;
using firmware_test::pattern;
using firmware_test::SectionPlan;
using firmware_test::sourceOf;
using firmware_test::systemCalculators;
using firmware_test::toQByteArray;
using testing_support::LogCapture;

using firmware_test::Crc32;
using firmware_test::Crc64;
const std::vector<VerificationType> both = {Crc64, Crc32};

// The golden cases of the Python writer, described again here.
struct GoldenCase
{
    const char *name;
    ImagePlan image;
};

std::array<uint8_t, ProductSpecificFieldsSize> goldenFields()
{
    std::array<uint8_t, ProductSpecificFieldsSize> fields{};
    for (uint32_t i = 0; i < ProductSpecificFieldsSize; ++i)
        fields[i] = uint8_t(0xA0 + i);
    return fields;
}

const std::array<uint8_t, ProductSpecificFieldsSize> fields = goldenFields();

const GoldenCase goldenCases[] = {
    {"no_sections", {0, 0x01020304, both, {}}},
    {"one_section", {0, 0x00010000, {Crc32}, {{{1, 0, 0}, "boot", pattern(1, 100), {Crc32}}}}},
    {"several_sections",
     {0,
      0x02000140,
      both,
      {
          {{3, 7, 1}, "fpga", pattern(3, 1030), both, {uint8_t(EncryptionType::Aes256Ctr), 3}, 0xCAFEF00D},
          {{1, 0, 0}, "boot", pattern(1, 5), both},
          {{2, 0x1234, 0}, "application", pattern(2, 2048), {Crc32, Crc64}, {}, 0, 0x80},
          {{200, 0, 0}, "empty", {}, both},
      }}},
    {"locked_section",
     {0,
      0x03000000,
      {Crc32},
      {
          {{1, 0, 0}, "loader", pattern(4, 10), both},
          {{2, 0, 0}, "locked", pattern(5, 64), both, {}, 0, 1, 0, 0x2000},
          {{3, 0, 0}, "after", pattern(6, 7), {Crc32}},
      }}},
    {"destination_2",
     {0,
      0x01000000,
      both,
      {
          {{1, 0, 0}, "main", pattern(7, 33), {Crc64}},
          {{1, 1, 0}, "external", pattern(8, 17), both, {}, 0, 0, 2, 0x123456789Aull},
          {{1, 2, 0}, "next", pattern(9, 3), {Crc64}},
      }}},
    {"product_fields", {0, 0x01020300, both, {{{4, 0, 0}, "config", pattern(10, 12), {Crc32}}}, &fields}},
    {"long_names",
     {0,
      0x01000000,
      {},
      {
          {{1, 0, 0}, "sixteen-chars-ok", pattern(11, 8), {Crc32}},
          {{1, 0, 1}, "twenty-characters-xy", pattern(12, 8), {Crc32}},
      }}},
};

TEST(ImageBuilderTest, WritesTheGoldenImagesByteForByte)
{
    for (const GoldenCase &c : goldenCases) {
        SCOPED_TRACE(c.name);
        const ByteVector golden = GoldenImages::instance().image(c.name);
        ASSERT_FALSE(golden.empty()) << "the Python writer gave no image";
        EXPECT_BYTES(toQByteArray(buildImage(c.image)), toQByteArray(golden));
    }

    // Through a file, and with the constructor that takes the header values.
    QTemporaryDir dir;
    const std::string path = dir.filePath("several.iiv2").toStdString();
    const ImagePlan &several = goldenCases[2].image;
    {
        auto writer = std::make_shared<CFileRandomAccessDataInterface>(path, Mode::Write);
        ImageBuilder builder(writer, uint32_t(Product::Tarvo), several.swVersion, systemCalculators(),
                             methodsOf(several.sectionListMethods), 1024);
        for (const SectionPlan &s : several.sections)
            ASSERT_EQ(builder.addSection(builderSection(s)), Result::Ok);
        ASSERT_EQ(builder.writeImage(), Result::Ok);
    }
    EXPECT_BYTES(testing_support::readFileBytes(dir.filePath("several.iiv2")),
                 toQByteArray(GoldenImages::instance().image("several_sections")));
}

TEST(ImageBuilderTest, NoSectionsIsAHeaderAListHeadAndItsDigests)
{
    const ByteVector image = buildImage(goldenCases[0].image);
    ASSERT_EQ(image.size(), 256u + 16 + 8 + 4);
    EXPECT_EQ(image[256], 0) << "no sections";
    EXPECT_EQ(ByteVector(image.begin() + 257, image.begin() + 272), ByteVector(15, 0));
    Crc64ecmaMt25qBoostVerificationCalculator crc64;
    crc64.update(image.data() + 256, 16);
    ByteVector digest;
    crc64.finish(digest);
    EXPECT_EQ(ByteVector(image.begin() + 272, image.begin() + 280), digest) << "the CRC-64 of the list from 272";
}

struct Layout
{
    std::vector<ImageBuilder::LayoutRegion> regions;
    std::string text() const
    {
        std::string out;
        char line[160];
        for (const auto &r : regions) {
            snprintf(line, sizeof line, "%s @%u:%lx+%u\n", r.name.c_str(), r.location, r.offset, r.length);
            out += line;
        }
        return out;
    }
};

TEST(ImageBuilderTest, LayoutListings)
{
    auto writer = std::make_shared<StdVectorRandomAccessDataInterface>();
    ImageBuilder builder(writer, systemCalculators(), 1024);
    builder.setSectionListVerificationMethods(methodsOf({Crc32}));
    for (const SectionPlan &s : goldenCases[4].image.sections) // destination_2
        ASSERT_EQ(builder.addSection(builderSection(s)), Result::Ok);

    Layout layout;
    layout.regions.push_back({});
    EXPECT_EQ(builder.imageLayout(layout.regions), Result::PlacementsNotFinalised);
    EXPECT_TRUE(layout.regions.empty());
    ASSERT_EQ(builder.assignPlacements(), Result::Ok);

    // List 256 + 544; its digest at 800; main 33 bytes at 804, digest at 840; external 17 bytes at
    // 848 (destination 2), digests at 868 and 876; next at 880, digest at 884.
    ASSERT_EQ(builder.imageLayout(layout.regions), Result::Ok);
    EXPECT_EQ(layout.text(),
              "Header @0:0+256\n"
              "Section List @0:100+544\n"
              "Section List, verification data0 (Crc32b) @0:320+4\n"
              "main @0:324+33\n"
              "main, verification data #0 (Crc64EcmaMt25) @0:348+8\n"
              "external @0:350+17\n"
              "external, verification data #0 (Crc64EcmaMt25) @0:364+8\n"
              "external, verification data #1 (Crc32b) @0:36c+4\n"
              "next @0:370+3\n"
              "next, verification data #0 (Crc64EcmaMt25) @0:374+8\n");

    // Destination location 2 takes no space of location 0; its digests do.
    ASSERT_EQ(builder.destinationLayout(layout.regions, 2), Result::Ok);
    EXPECT_EQ(layout.text(), "external @2:123456789a+17\n");
    ASSERT_EQ(builder.destinationLayout(layout.regions), Result::Ok);
    EXPECT_EQ(layout.regions[5].offset, 0x123456789Aull);
    EXPECT_EQ(layout.regions[6].offset, 0x350u) << "the digests go to the cursor of location 0";
    EXPECT_EQ(layout.regions[8].offset, 0x35Cu) << "the next section follows them there";

    const auto placement = builder.getSectionPlacementInfo(SectionId{1, 1, 0});
    ASSERT_TRUE(placement);
    EXPECT_EQ(*placement, (PlacementInfo{0, 2, 0x123456789Aull, 0x350, 17}));
    LogCapture log;
    EXPECT_FALSE(builder.getSectionPlacementInfo(SectionId{9, 8, 7}));
    EXPECT_EQ(log.text(), "ImageBuilder::getSectionPlacementInfo() - failed to find section (9, 8, 7)\n");
}

// A source that announces one size and delivers other bytes.
class FakeSource : public AbstractSequentialDataInterface
{
public:
    FakeSource(uint64_t announced, ByteVector data)
        : AbstractSequentialDataInterface(Mode::Read), m_announced(announced), m_data(std::move(data))
    { }

    bool init() override
    {
        ++inits;
        m_position = 0;
        return initResult;
    }
    bool finish() override
    {
        ++finishes;
        return true;
    }
    uint64_t size() override { return m_announced; }
    bool read(ByteVector &out) override
    {
        const size_t count = std::min(out.size(), m_data.size() - m_position);
        std::copy_n(m_data.begin() + m_position, count, out.begin());
        out.resize(count);
        m_position += count;
        return readResult;
    }
    bool write(const uint8_t *, uint32_t) override { return false; }

    int inits = 0;
    int finishes = 0;
    bool initResult = true;
    bool readResult = true;

private:
    uint64_t m_announced;
    ByteVector m_data;
    size_t m_position = 0;
};

std::shared_ptr<ImageBuilder::SectionInfo> plainSection(SectionId id,
                                                        std::shared_ptr<AbstractSequentialDataInterface> data,
                                                        std::vector<VerificationMethod> methods = {})
{
    auto section = std::make_shared<ImageBuilder::SectionInfo>();
    section->name = "s" + std::to_string(id.key());
    section->id = id;
    section->data = std::move(data);
    section->verificationMethods = std::move(methods);
    return section;
}

std::shared_ptr<AbstractSequentialDataInterface> bytesSource(uint32_t length)
{
    return sourceOf(pattern(length, length));
}

TEST(ImageBuilderTest, AddSectionRefusals)
{
    ImageBuilder builder(std::make_shared<StdVectorRandomAccessDataInterface>(), systemCalculators(), 1024);
    LogCapture log;
    EXPECT_EQ(builder.addSection(nullptr), Result::InvalidArgument);
    EXPECT_EQ(builder.addSection(plainSection({1, 0, 0}, nullptr)), Result::InvalidArgument);
    EXPECT_EQ(log.text(), "") << "nothing logged";

    struct Case
    {
        const char *what;
        std::function<void(ImageBuilder::SectionInfo &)> edit;
        Result expected;
        const char *log;
    };
    const Case cases[] = {
        {"type 255", [](auto &s) { s.id.type = 255; }, Result::InvalidArgument,
         "ImageBuilder::addSection() - type == Invalid\n"},
        {"the same key",
         [](auto &s) {
             s.id = {1, 0, 0};
         },
         Result::DuplicateSection, "ImageBuilder::addSection() - duplicate section\n"},
        {"destination location 255", [](auto &s) { s.destinationLocation = 255; }, Result::UnsupportedPlacementInfo,
         "ImageBuilder::addSection() - unsupported placement\n"},
        {"an offset beyond 48 bits", [](auto &s) { s.destinationOffset = 0x1000000000000ull; },
         Result::UnsupportedPlacementInfo, "ImageBuilder::addSection() - unsupported placement\n"},
        {"five methods",
         [](auto &s) {
             s.verificationMethods = methodsOf({Crc32, Crc64, Crc32, Crc64, Crc32});
         },
         Result::TooManyVerificationMethods, "ImageBuilder::addSection() - too many verification methods 5 > 4\n"},
        {"a method without its calculator",
         [](auto &s) { s.verificationMethods = methodsOf({VerificationType::Sha256}); },
         Result::UnsupportedVerificationMethod,
         "ImageBuilder::addSSection() - failed to find a VerificationCalculator for Sha256\n"},
    };
    ASSERT_EQ(builder.addSection(plainSection({1, 0, 0}, bytesSource(1))), Result::Ok);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto section = plainSection({2, 0, 0}, bytesSource(1));
        c.edit(*section);
        log.clear();
        EXPECT_EQ(builder.addSection(section), c.expected);
        EXPECT_EQ(log.text(), c.log);
    }
    // A method that brings its digest needs no calculator.
    EXPECT_EQ(
        builder.addSection(plainSection({3, 0, 0}, bytesSource(1), {{VerificationType::Sha256, ByteVector(32, 0x11)}})),
        Result::Ok);
    EXPECT_EQ(builder.assignPlacements(), Result::Ok);
}

TEST(ImageBuilderTest, RefusesA256thSection)
{
    auto writer = std::make_shared<StdVectorRandomAccessDataInterface>();
    ImageBuilder builder(writer, systemCalculators(), 1024);
    builder.setProduct(0);
    for (uint32_t i = 0; i < 255; ++i)
        ASSERT_EQ(builder.addSection(plainSection(SectionId::fromKey(i), bytesSource(1))), Result::Ok) << i;
    LogCapture log;
    EXPECT_EQ(builder.addSection(plainSection(SectionId::fromKey(255), bytesSource(1))), Result::InvalidArgument);
    EXPECT_EQ(log.text(), "ImageBuilder::addSection() - too many sections 256 > 255\n");

    // The 255 that were taken make an image that reads back.
    ASSERT_EQ(builder.writeImage(), Result::Ok);
    auto parser = std::make_shared<ImageParser>(
        std::make_shared<StdVectorRandomAccessDataInterface>(writer->getWriteData(0)), 0, VerificationPolicy::All,
        VerificationDataPolicy::All, 0, ImageParser::InPlaceCalculatorList{}, systemCalculators(), 1024);
    EXPECT_EQ(parser->validateAll(), Result::Ok);
    EXPECT_EQ(parser->getSectionList()->size(), 255u);
}

TEST(ImageBuilderTest, DestinationOffsetsInLocationZero)
{
    struct Case
    {
        const char *what;
        uint64_t secondOffset;
        Result expected;
        const char *log;
    };
    // The first section (5 bytes at 624, after a list of two, no digests) leaves the destination
    // cursor at 632.
    const Case cases[] = {
        {"0: the next free offset", 0, Result::Ok, ""},
        {"at the cursor", 632, Result::Ok, ""},
        {"beyond the cursor", 0x400, Result::Ok, ""},
        {"below the cursor", 631, Result::UnsupportedPlacementInfo,
         "ImageInfoV2Builder::assignPlacements() - section \"s33554432\" destination offset 277 overwrites previous "
         "written data\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ImageBuilder builder(std::make_shared<StdVectorRandomAccessDataInterface>(), systemCalculators(), 1024);
        ASSERT_EQ(builder.addSection(plainSection({1, 0, 0}, bytesSource(5))), Result::Ok);
        auto second = plainSection({2, 0, 0}, bytesSource(3));
        second->destinationOffset = c.secondOffset;
        ASSERT_EQ(builder.addSection(second), Result::Ok);
        LogCapture log;
        EXPECT_EQ(builder.assignPlacements(), c.expected);
        EXPECT_EQ(log.text(), c.log);
        if (c.expected != Result::Ok)
            continue;
        EXPECT_EQ(builder.getSectionPlacementInfo({2, 0, 0})->imageOffset, 624u + 8)
            << "a 5-byte section moves the image cursor by 8";
        EXPECT_EQ(builder.getSectionPlacementInfo({2, 0, 0})->destinationOffset,
                  c.secondOffset ? c.secondOffset : 632u);
    }
}

TEST(ImageBuilderTest, WriteFailures)
{
    struct Case
    {
        const char *what;
        uint32_t chunkSize;
        std::function<std::shared_ptr<FakeSource>()> source;
        Result expected;
        const char *log;
    };
    const Case cases[] = {
        {"a chunk size of 0", 0, [] { return std::make_shared<FakeSource>(4, ByteVector(4, 1)); }, Result::IoError,
         "ImageBuilder::writeSectionDataAndVerificationData(part) - read 0 bytes?\n"
         "ImageBuilder::writeImage() - failed to write section \"part\"\n"},
        {"a source shorter than it said", 1024, [] { return std::make_shared<FakeSource>(8, ByteVector(5, 1)); },
         Result::IoError,
         "ImageBuilder::writeSectionDataAndVerificationData(part) - read 0 bytes?\n"
         "ImageBuilder::writeImage() - failed to write section \"part\"\n"},
        {"a failing read", 1024,
         [] {
             auto s = std::make_shared<FakeSource>(8, ByteVector(8, 1));
             s->readResult = false;
             return s;
         },
         Result::IoError,
         "ImageBuilder::writeSectionDataAndVerificationData(part) - failed to read data\n"
         "ImageBuilder::writeImage() - failed to write section \"part\"\n"},
        {"a source that cannot start", 1024,
         [] {
             auto s = std::make_shared<FakeSource>(8, ByteVector(8, 1));
             s->initResult = false;
             return s;
         },
         Result::IoError,
         "ImageBuilder::assignPlacements() - failed to init the data interface for section \"part\"\n"
         "ImageBuilder::writeImage() - failed to assign placements\n"},
        // Image offsets are 32-bit: an image that would pass 4 GiB is refused, not wrapped.
        {"a section beyond 4 GiB", 1024, [] { return std::make_shared<FakeSource>(0xFFFFFF00u, ByteVector{}); },
         Result::UnsupportedPlacementInfo,
         "ImageBuilder::assignPlacements() - section \"part\" lies beyond the image's offsets\n"
         "ImageBuilder::writeImage() - failed to assign placements\n"},
        // A source of 4 GiB or more does not fit a section's 32-bit length: refused, not cut.
        {"a source of 4 GiB", 1024, [] { return std::make_shared<FakeSource>(uint64_t(1) << 32, ByteVector{}); },
         Result::UnsupportedPlacementInfo,
         "ImageBuilder::assignPlacements() - section \"part\" is 4294967296 bytes, more than a section holds\n"
         "ImageBuilder::writeImage() - failed to assign placements\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ImageBuilder builder(std::make_shared<StdVectorRandomAccessDataInterface>(), systemCalculators(), c.chunkSize);
        builder.setProduct(0);
        auto source = c.source();
        auto section = plainSection({1, 0, 0}, source, methodsOf({Crc32}));
        section->name = "part";
        ASSERT_EQ(builder.addSection(section), Result::Ok);
        LogCapture log;
        EXPECT_EQ(builder.writeImage(), c.expected);
        EXPECT_EQ(log.text(), c.log);
        EXPECT_EQ(source->inits, source->finishes + (source->initResult ? 0 : 1))
            << "every source that started is finished";
    }
}

// A writer that counts what it is asked and can refuse writes.
class ProbeWriter : public AbstractRandomAccessDataInterface
{
public:
    ProbeWriter() : AbstractRandomAccessDataInterface(Mode::Write) { }
    bool init() override
    {
        ++inits;
        return true;
    }
    bool finish() override
    {
        ++finishes;
        return true;
    }
    int inits = 0, finishes = 0, writes = 0;
    bool failWrites = false;

protected:
    bool readInternal(uint8_t *, uint32_t, uint64_t, uint8_t) override { return false; }
    bool writeInternal(const uint8_t *, uint32_t, uint64_t, uint8_t) override
    {
        ++writes;
        return !failWrites;
    }
};

TEST(ImageBuilderTest, WriterUseAndProductCheck)
{
    auto writer = std::make_shared<ProbeWriter>();
    {
        ImageBuilder builder(writer, systemCalculators(), 1024);
        ASSERT_EQ(builder.addSection(plainSection({1, 0, 0}, bytesSource(4))), Result::Ok);
        LogCapture log;
        EXPECT_EQ(builder.writeImage(), Result::UnexpectedProduct);
        EXPECT_EQ(log.text(), "ImageBuilder::writeImage() - Product field must be set\n");
        EXPECT_EQ(writer->inits + writer->writes + writer->finishes, 0) << "the writer is not touched";

        builder.setProduct(0);
        writer->failWrites = true;
        log.clear();
        EXPECT_EQ(builder.writeImage(), Result::IoError);
        EXPECT_EQ(log.text(),
                  "ImageBuilder::writeData() - imageWriter failed to write 4 bytes\n"
                  "ImageBuilder::writeSectionDataAndVerificationData(s16777216) - failed to write\n"
                  "ImageBuilder::writeImage() - failed to write section \"s16777216\"\n");
        EXPECT_EQ(writer->finishes, 0) << "a failed write leaves the writer unfinished";
    }
    EXPECT_EQ(writer->finishes, 1) << "until the builder goes";

    ImageBuilder noWriter(nullptr, systemCalculators(), 1024);
    noWriter.setProduct(0);
    LogCapture log;
    EXPECT_EQ(noWriter.writeImage(), Result::IoError);
    EXPECT_EQ(log.text(), "ImageBuilder::writeImage() - failed to init imageWriter\n");
}

TEST(ImageBuilderTest, PlacingAgainStartsFromEmptyBlocks)
{
    // Placed, then changed, then written: the same bytes as when everything came at once.
    const ImagePlan &c = goldenCases[2].image;
    auto writer = std::make_shared<StdVectorRandomAccessDataInterface>();
    ImageBuilder builder(writer, systemCalculators(), 1024);
    builder.setProduct(0);
    builder.setSwVersion(c.swVersion);
    builder.setSectionListVerificationMethods(methodsOf({Crc32}));
    ASSERT_EQ(builder.addSection(builderSection(c.sections[0])), Result::Ok);
    ASSERT_EQ(builder.assignPlacements(), Result::Ok);
    builder.setSectionListVerificationMethods(methodsOf(c.sectionListMethods));
    ASSERT_EQ(builder.assignPlacements(), Result::Ok);
    for (size_t i = 1; i < c.sections.size(); ++i) {
        ASSERT_EQ(builder.addSection(builderSection(c.sections[i])), Result::Ok);
        ASSERT_EQ(builder.assignPlacements(), Result::Ok);
    }
    ASSERT_EQ(builder.writeImage(), Result::Ok);
    EXPECT_BYTES(toQByteArray(*writer->getWriteData(0)),
                 toQByteArray(GoldenImages::instance().image("several_sections")));
}

TEST(ImageBuilderTest, GivenDigestsAreWrittenUnchanged)
{
    auto writer = std::make_shared<StdVectorRandomAccessDataInterface>();
    ImageBuilder builder(writer, systemCalculators(), 1024);
    builder.setProduct(0);
    const ByteVector given = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(builder.addSection(plainSection({1, 0, 0}, bytesSource(8), {{Crc32, given}, {Crc64, {}}})), Result::Ok);
    ASSERT_EQ(builder.writeImage(), Result::Ok);
    const ByteVector &image = *writer->getWriteData(0);
    const SectionListEntry entry = SectionListEntry::decode(image.data() + 272);
    const VerificationEntry &stored = entry.verification.entries[0];
    EXPECT_EQ(stored.placement.length, 6u) << "the length of the given digest";
    EXPECT_EQ(
        ByteVector(image.begin() + stored.placement.imageOffset, image.begin() + stored.placement.imageOffset + 6),
        given);
    EXPECT_EQ(stored.dataCrc, crc32Ieee(given.data(), 6, 0));
    EXPECT_EQ(entry.verification.entries[1].placement.imageOffset, stored.placement.imageOffset + 8)
        << "the next item starts at the next multiple of 4";
}

TEST(ImageBuilderTest, MethodListsRefusedAtPlacement)
{
    struct Case
    {
        const char *what;
        std::vector<VerificationMethod> sectionList;
        std::vector<VerificationMethod> section;
        Result expected;
        const char *log;
    };
    const Case cases[] = {
        {"a section-list method without a calculator",
         methodsOf({VerificationType::Sha512}),
         {},
         Result::UnsupportedVerificationMethod,
         "ImageBuilder::addVerificationEntries() - unsupported verification method Sha512(41)\n"
         "ImageBuilder::assignPlacements() - failed to add section list verification entrie\n"},
        {"five section-list methods",
         {{VerificationType::Sha256, ByteVector(32, 1)},
          {VerificationType::Sha512, ByteVector(64, 2)},
          {VerificationType(1), ByteVector(4, 3)},
          {VerificationType(2), ByteVector(4, 4)},
          {VerificationType(3), ByteVector(4, 5)}},
         {},
         Result::TooManyVerificationMethods,
         "ImageBuilder::addVerificationEntries() - too many verification methods 5 > 4\n"
         "ImageBuilder::assignPlacements() - failed to add section list verification entrie\n"},
        {"one type twice for the section list",
         methodsOf({Crc32, Crc32}),
         {},
         Result::InvalidArgument,
         "ImageBuilder::addVerificationEntries() - verification method Crc32b given twice\n"
         "ImageBuilder::assignPlacements() - failed to add section list verification entrie\n"},
        {"one type twice for a section",
         {},
         {{Crc64, {}}, {Crc64, ByteVector(8, 0)}},
         Result::InvalidArgument,
         "ImageBuilder::addVerificationEntries() - verification method Crc64EcmaMt25 given twice\n"
         "ImageBuilder::assignPlacements() - failed to add verification entries for section \"s16777216\"\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ImageBuilder builder(std::make_shared<StdVectorRandomAccessDataInterface>(), systemCalculators(), 1024);
        builder.setSectionListVerificationMethods(c.sectionList);
        ASSERT_EQ(builder.addSection(plainSection({1, 0, 0}, bytesSource(8), c.section)), Result::Ok);
        LogCapture log;
        EXPECT_EQ(builder.assignPlacements(), c.expected);
        EXPECT_EQ(log.text(), c.log);
    }
}

} // namespace
