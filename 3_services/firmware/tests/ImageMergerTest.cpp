#include "firmware/ImageMerger.h"
#include "firmware/QByteArrayRandomAccessDataInterface.h"
#include "firmware/StdVectorRandomAccessDataInterface.h"

#include "FirmwareTestSupport.h"

#include "testing/Files.h"
#include "testing/LogCapture.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Firmware::ImageInfoV2;
using firmware_test::buildImage;
using firmware_test::GoldenImages;
using firmware_test::ImagePlan;
using firmware_test::pattern;
using firmware_test::ProbeReader;
using firmware_test::systemCalculators;
using firmware_test::toQByteArray;
using testing_support::LogCapture;

using firmware_test::Crc32;
using firmware_test::Crc64;
using firmware_test::golden;

// A merger as the fixture library makes one: One and UnusedOnly, CRC-64 first, chunks of 1024,
// writing into a vector.
struct Merge
{
    explicit Merge(std::optional<uint32_t> swVersion = std::nullopt)
        : writer(std::make_shared<StdVectorRandomAccessDataInterface>()),
          merger(writer, VerificationPolicy::One, VerificationDataPolicy::UnusedOnly, systemCalculators(), swVersion,
                 1024)
    { }

    Result add(const ByteVector &image, bool useSwVersion = true)
    {
        return merger.addImage(std::make_shared<QByteArrayRandomAccessDataInterface>(toQByteArray(image)),
                               useSwVersion);
    }

    ByteVector output() const { return *writer->getWriteData(0); }

    std::shared_ptr<StdVectorRandomAccessDataInterface> writer;
    ImageMerger merger;
};

QJsonObject describe(const ByteVector &image)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath("merged.iiv2");
    EXPECT_TRUE(testing_support::writeFileBytes(path, toQByteArray(image)));
    return firmware_test::describeWithReference(path);
}

TEST(ImageMergerTest, AnImageMergedAloneIsWrittenAgainUnchanged)
{
    // Every item is placed by the same rules and the sections bring their digests, so the merged
    // image is the source again: sections, names, ids, encryption, attributes, flags, digests and
    // the offsets of locked sections (also those beyond 32 bits).
    for (const std::string &name : GoldenImages::names()) {
        if (name == "no_sections")
            continue;
        SCOPED_TRACE(name);
        const ByteVector source = golden(name);
        Merge merge;
        ASSERT_EQ(merge.add(source), Result::Ok);
        ASSERT_EQ(merge.merger.writeImage(), Result::Ok);
        EXPECT_BYTES(toQByteArray(merge.output()), toQByteArray(source));
        EXPECT_EQ(describe(merge.output())["errors"].toArray().size(), 0);
    }
}

TEST(ImageMergerTest, AnImageWithoutSectionsIsRefused)
{
    Merge merge;
    ASSERT_EQ(merge.add(golden("no_sections")), Result::Ok);
    LogCapture log;
    EXPECT_EQ(merge.merger.writeImage(), Result::InvalidImage);
    EXPECT_EQ(log.text(),
              "ImageMerger::addSections() - Failed to get sectionlist from parser\n"
              "ImageMerger::assignPlacements() - Failed to add locked / non-deault sections\n");
}

const ImagePlan partB = {0,
                         0x02000140,
                         {Crc64, Crc32},
                         {
                             {{0, 1, 0}, "first", pattern(20, 3000), {Crc64, Crc32}},
                             {{5, 0, 0}, "last", pattern(21, 777), {Crc32}, {uint8_t(EncryptionType::Aes256Cbc), 9}},
                         }};

TEST(ImageMergerTest, SectionsOfSeveralImagesInKeyOrder)
{
    const ByteVector a = golden("several_sections");
    const ByteVector b = buildImage(partB);
    Merge merge;
    ASSERT_EQ(merge.add(b, false), Result::Ok);
    ASSERT_EQ(merge.add(a, true), Result::Ok);
    ASSERT_EQ(merge.merger.writeImage(), Result::Ok);

    const QJsonObject merged = describe(merge.output());
    ASSERT_EQ(merged["errors"].toArray().size(), 0) << "the reference reader verifies every digest";
    EXPECT_EQ(merged["swVersion"].toInt(), 0x02000140);
    QStringList names;
    for (const QJsonValue &section : merged["sections"].toArray())
        names << section.toObject()["name"].toString();
    EXPECT_EQ(names, (QStringList{"first", "boot", "application", "fpga", "last", "empty"}));

    // Each section is the source's: its bytes, its digests and its other fields.
    const QJsonObject sourceA = describe(a), sourceB = describe(b);
    for (const QJsonValue &value : merged["sections"].toArray()) {
        QJsonObject section = value.toObject();
        bool found = false;
        for (const QJsonObject &source : {sourceA, sourceB}) {
            for (const QJsonValue &candidate : source["sections"].toArray()) {
                QJsonObject original = candidate.toObject();
                if (original["id"] != section["id"])
                    continue;
                found = true;
                for (const char *field : {"name", "encryption", "attributes", "flags", "crc32"})
                    EXPECT_EQ(section[field], original[field]) << field;
                QJsonArray digests, originalDigests;
                for (const QJsonValue &v : section["verification"].toArray())
                    digests.append(v.toObject()["digest"]);
                for (const QJsonValue &v : original["verification"].toArray())
                    originalDigests.append(v.toObject()["digest"]);
                EXPECT_EQ(digests, originalDigests);
            }
        }
        EXPECT_TRUE(found) << section["name"].toString().toStdString();
    }
    // The new section list's digests are of the first image's types.
    const QJsonArray listDigests = merged["sectionList"].toObject()["verification"].toArray();
    ASSERT_EQ(listDigests.size(), 2);
    EXPECT_EQ(listDigests[0].toObject()["type"].toInt(), 16);
    EXPECT_EQ(listDigests[1].toObject()["type"].toInt(), 0);
}

TEST(ImageMergerTest, SectionDataIsReadInChunks)
{
    auto reader = std::make_shared<ProbeReader>(buildImage(partB));
    auto writer = std::make_shared<StdVectorRandomAccessDataInterface>();
    ImageMerger merger(writer, VerificationPolicy::One, VerificationDataPolicy::UnusedOnly, systemCalculators(),
                       0x01000000u, 1024);
    ASSERT_EQ(merger.addImage(reader, false), Result::Ok);
    ASSERT_EQ(merger.writeImage(), Result::Ok);
    EXPECT_LE(reader->longestRead, 1024u);
    EXPECT_EQ(ImageHeader::decode(writer->getWriteData(0)->data()).swVersion, 0x01000000u)
        << "the version given at construction";
}

ByteVector edited(ByteVector image, const std::function<void(ByteVector &)> &edit)
{
    edit(image);
    firmware_test::resealHeader(image);
    return image;
}

TEST(ImageMergerTest, ImagesThatDoNotMatch)
{
    const ByteVector several = golden("several_sections");
    const ByteVector withFields = golden("product_fields");
    const ByteVector otherFields = edited(withFields, [](ByteVector &i) { i[50] ^= 0xFF; });
    const ByteVector otherProduct = edited(several, [](ByteVector &i) { i[16] = 5; });
    const ByteVector otherVersion = edited(golden("one_section"), [](ByteVector &i) { i[23] = 9; });
    const ByteVector version2 = edited(several, [](ByteVector &i) { i[8] = 2; });

    struct Case
    {
        const char *what;
        std::vector<std::pair<ByteVector, bool>> images; // with useSwVersion
        Result lastAdd;
        const char *log;
    };
    const Case cases[] = {
        {"another product",
         {{several, true}, {otherProduct, false}},
         Result::InvalidImage,
         "ImageMerger::addImage() - Error product doesn't match previously added images\n"},
        {"other section-list types",
         {{several, true}, {golden("one_section"), false}},
         Result::InvalidImage,
         "ImageMerger::addImage() - Error sectionListVerificationMethods don't match previously added images\n"},
        {"other product-specific fields",
         {{several, true}, {withFields, false}, {otherFields, false}},
         Result::InvalidImage,
         "ImageMerger::addImage() - Error productSpecificFields don't match previously added images\n"},
        {"another software version",
         {{golden("one_section"), true}, {otherVersion, true}},
         Result::InvalidImage,
         "ImageMerger::addImage() - Error SW version doesn't match previously added images\n"},
        {"format version 2",
         {{version2, true}},
         Result::InvalidImage,
         "ImageMerger::addImage() - Error IIV2 image older than expected\n"},
        {"a damaged header",
         {{edited(several, [](ByteVector &i) { i[0] = 0; }), true}},
         Result::InvalidImage,
         "ImageParser::readAndValidateHeader() - failed, magics: 32564900, 88a709ec, expected: 32564949, 88a709ec\n"
         "ImageMerger::addImage() - Failed to validate headers\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Merge merge;
        for (size_t i = 0; i + 1 < c.images.size(); ++i)
            ASSERT_EQ(merge.add(c.images[i].first, c.images[i].second), Result::Ok) << i;
        LogCapture log;
        EXPECT_EQ(merge.add(c.images.back().first, c.images.back().second), c.lastAdd);
        EXPECT_EQ(log.text(), c.log);
    }

    // Fields an earlier image lacked are taken from the first image that has them, and then
    // compared; an image without fields is not compared.
    Merge fields;
    ASSERT_EQ(fields.add(several), Result::Ok);
    ASSERT_EQ(fields.add(withFields, false), Result::Ok);
    ASSERT_EQ(fields.add(buildImage({0, 0, {Crc64, Crc32}, {{{6, 0, 0}, "six", pattern(6, 6), {Crc32}}}}), false),
              Result::Ok);
    ASSERT_EQ(fields.merger.writeImage(), Result::Ok);
    const ImageHeader header = ImageHeader::decode(fields.output().data());
    EXPECT_EQ(header.productSpecificFieldsPresent, 1u);
    EXPECT_EQ(header.productSpecificFields, ImageHeader::decode(withFields.data()).productSpecificFields);
    EXPECT_EQ(header.swVersion, 0x02000140u) << "from the image added with its software version";
}

TEST(ImageMergerTest, FailuresWhenWriting)
{
    // No software version: placed, but not written.
    {
        Merge merge;
        ASSERT_EQ(merge.add(golden("one_section"), false), Result::Ok);
        LogCapture log;
        EXPECT_EQ(merge.merger.writeImage(), Result::InvalidImage);
        EXPECT_EQ(log.text(), "ImageMerger::writeImage() - No swVersion set, aborting\n");
        std::vector<ImageBuilder::LayoutRegion> layout;
        EXPECT_EQ(merge.merger.imageLayout(layout), Result::Ok) << "placement was done";
        EXPECT_TRUE(merge.merger.getSectionPlacementInfo(SectionId{1, 0, 0}));
    }
    // Two images with the same key.
    {
        Merge merge;
        ASSERT_EQ(merge.add(golden("one_section")), Result::Ok);
        ASSERT_EQ(merge.add(buildImage({0, 0x00010000, {Crc32}, {{{1, 0, 0}, "again", pattern(1, 9), {Crc32}}}})),
                  Result::Ok);
        LogCapture log;
        EXPECT_EQ(merge.merger.writeImage(), Result::DuplicateSection);
        EXPECT_EQ(log.text(),
                  "ImageBuilder::addSection() - duplicate section\n"
                  "ImageMerger::addSections() - Failed to add section (1, 0, 0)\n"
                  "ImageMerger::assignPlacements() - Failed to add remaining sections\n");
    }
    // A locked section whose offset lies below what a section of smaller key fills.
    {
        Merge merge;
        ASSERT_EQ(merge.add(golden("locked_section")), Result::Ok);
        ASSERT_EQ(
            merge.add(buildImage({0, 0x03000000, {Crc32}, {{{1, 5, 0}, "big", pattern(3, 0x2000), {Crc32}}}}), false),
            Result::Ok);
        LogCapture log;
        EXPECT_EQ(merge.merger.writeImage(), Result::UnsupportedPlacementInfo);
        EXPECT_TRUE(log.contains("ImageInfoV2Builder::assignPlacements() - section \"locked\" destination offset "
                                 "2000 overwrites previous written data\n"))
            << log.text();
    }
    // Damaged section data is found before anything is written.
    {
        ByteVector image = golden("one_section");
        image[image.size() - 10] ^= 1;
        Merge merge;
        ASSERT_EQ(merge.add(image), Result::Ok) << "only the header and list are checked here";
        LogCapture log;
        EXPECT_EQ(merge.merger.writeImage(), Result::VerificationFailed);
        EXPECT_TRUE(log.contains("ImageMerger::addSections() - Failed to validate section boot (1, 0, 0)\n"));
        EXPECT_TRUE(merge.output().empty()) << "nothing written";
    }
}

TEST(ImageMergerTest, RefusalsOfAddImage)
{
    Merge merge;
    LogCapture log;
    EXPECT_EQ(merge.merger.addImage(nullptr, true), Result::InvalidArgument);
    EXPECT_EQ(log.text(), "ImageMerger::addImage() - Error imageReader is null\n");

    ASSERT_EQ(merge.add(golden("one_section")), Result::Ok);
    ASSERT_EQ(merge.merger.writeImage(), Result::Ok);
    log.clear();
    EXPECT_EQ(merge.add(golden("one_section")), Result::PlacementsFinalised);
    EXPECT_EQ(log.text(), "ImageMerger::addImage() - Error placements already finalised\n");
    EXPECT_EQ(merge.merger.assignPlacements(), Result::Ok) << "nothing to do once final";

    // A section-list type the merger cannot compute for the merged list.
    auto writer = std::make_shared<StdVectorRandomAccessDataInterface>();
    ImageBuilder builder(writer, systemCalculators(), 1024);
    builder.setProduct(0);
    builder.setSectionListVerificationMethods({{Crc32, {}}, {VerificationType::Sha256, ByteVector(32, 7)}});
    ASSERT_EQ(builder.addSection(firmware_test::builderSection({{1, 0, 0}, "s", pattern(1, 4), {Crc32}})), Result::Ok);
    ASSERT_EQ(builder.writeImage(), Result::Ok);
    Merge unsupported;
    log.clear();
    EXPECT_EQ(unsupported.add(*writer->getWriteData(0)), Result::UnsupportedVerificationMethod);
    EXPECT_EQ(log.text(), "ImageMerger::addImage() - Unsupported sectionListVerificationMethod: Sha256 (40)\n");
}

} // namespace
