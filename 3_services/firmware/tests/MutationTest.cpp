// Random byte flips, field overwrites and truncations of valid images, read by the parser and
// the merger. Built with AddressSanitizer and UndefinedBehaviorSanitizer, with allocations above
// 64 MiB treated as errors: no crash, no undefined behaviour, no allocation that follows a damaged
// length, and every answer a Result.

#include "firmware/ImageMerger.h"
#include "firmware/ImageParser.h"
#include "firmware/QByteArrayRandomAccessDataInterface.h"
#include "firmware/StdVectorRandomAccessDataInterface.h"

#include "FirmwareTestSupport.h"

#include <gtest/gtest.h>

#include <random>

extern "C" const char *__asan_default_options()
{
    return "max_allocation_size_mb=64:allocator_may_return_null=0:detect_leaks=1";
}

namespace {

using namespace Firmware::ImageInfoV2;
using firmware_test::buildImage;
using firmware_test::ImagePlan;
using firmware_test::pattern;
using firmware_test::systemCalculators;
using firmware_test::toQByteArray;

using firmware_test::Crc32;
using firmware_test::Crc64;

bool isResult(Result result)
{
    return uint32_t(result) <= uint32_t(Result::InternalError);
}

std::vector<ByteVector> baseImages()
{
    const std::array<uint8_t, ProductSpecificFieldsSize> fields{1, 2, 3};
    return {
        buildImage({0, 0x01020304, {Crc64, Crc32}, {}}),
        buildImage({0,
                    0x02000140,
                    {Crc64, Crc32},
                    {
                        {{1, 0, 0}, "boot", pattern(1, 5), {Crc64, Crc32}},
                        {{2, 0x1234, 0}, "application", pattern(2, 3000), {Crc32, Crc64}, {}, 0, 0x80},
                        {{3, 7, 1}, "locked", pattern(3, 100), {Crc64}, {17, 3}, 7, 1, 0, 0x4000},
                        {{4, 0, 0}, "external", pattern(4, 20), {Crc32}, {}, 0, 0, 2, 0x123456789Aull},
                        {{200, 0, 0}, "empty", {}, {Crc64, Crc32}},
                    },
                    &fields}),
        buildImage({0, 0x01000000, {}, {{{1, 0, 0}, "unguarded list", pattern(5, 64), {Crc32}}}}),
    };
}

void reseal(ByteVector &image, std::mt19937 &random)
{
    if (image.size() < ImageHeader::Size)
        return;
    // Half the time the CRCs are made right again, so that damage reaches past the checks.
    if (random() % 2)
        firmware_test::resealSectionList(image);
    if (random() % 2)
        firmware_test::resealHeader(image);
}

ByteVector mutate(ByteVector image, std::mt19937 &random)
{
    static const uint32_t extremes[] = {0,      1,      4,          5,          0xFF,       0x100,
                                        0xFFFF, 0xAFB0, 0x7FFFFFFF, 0x80000000, 0xFFFFFFF0, 0xFFFFFFFF};
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits && !image.empty(); ++e) {
        switch (random() % 4) {
        case 0: // one bit
            image[random() % image.size()] ^= uint8_t(1u << (random() % 8));
            break;
        case 1: // one byte
            image[random() % image.size()] = uint8_t(random());
            break;
        case 2: { // a 32-bit field: a length, an offset, a count
            if (image.size() < 4)
                break;
            const size_t at = (random() % (image.size() / 4)) * 4;
            const uint32_t value = random() % 3 ? extremes[random() % std::size(extremes)] : uint32_t(random());
            for (int i = 0; i < 4; ++i)
                image[at + i] = uint8_t(value >> (8 * i));
            break;
        }
        case 3: // truncation
            image.resize(random() % image.size());
            break;
        }
    }
    reseal(image, random);
    return image;
}

void readEverything(const ByteVector &image, VerificationPolicy policy, VerificationDataPolicy dataPolicy)
{
    auto parser = std::make_shared<ImageParser>(
        std::make_shared<StdVectorRandomAccessDataInterface>(std::make_shared<const ByteVector>(image)), 0, policy,
        dataPolicy, AnyProduct, ImageParser::InPlaceCalculatorList{}, systemCalculators(), 64);
    ASSERT_TRUE(isResult(parser->validateAll()));
    uint32_t version = 0, swVersion = 0, product = 0, present = 0;
    std::array<uint8_t, ProductSpecificFieldsSize> fields{};
    ASSERT_TRUE(isResult(parser->getHeaderInfo(&version, &swVersion, &product)));
    ASSERT_TRUE(isResult(parser->getProductSpecificFields(&present, &fields)));
    std::vector<VerificationType> types;
    ASSERT_TRUE(isResult(parser->getSectionListVerificationMethods(types)));
    for (const SectionListEntry &entry : parser->getSectionListEntries()) {
        ASSERT_TRUE(isResult(parser->getSectionVerificationMethods(entry.id, types)));
        auto info = parser->getSectionInfo(entry.id);
        ASSERT_TRUE(info);
        // The test's own buffer follows the stored length only while it is small.
        if (info->length <= 65536) {
            ByteVector data(info->length);
            ASSERT_TRUE(isResult(parser->readSection(entry.id, data.data(), uint32_t(data.size()))));
        }
        uint8_t piece[16];
        ASSERT_TRUE(isResult(parser->readSection(entry.id, info->length / 2, piece, 16)));
        ASSERT_TRUE(isResult(parser->readSection(entry.id, 0xFFFFFFF0u, piece, 16)));
    }
}

TEST(MutationTest, DamagedImagesGiveResults)
{
    std::mt19937 random(20261217);
    const std::vector<ByteVector> bases = baseImages();
    for (const ByteVector &base : bases)
        ASSERT_FALSE(base.empty());
    for (int round = 0; round < 20000; ++round) {
        const ByteVector &base = bases[size_t(round) % bases.size()];
        const ByteVector image = mutate(base, random);
        const auto policy = VerificationPolicy(random() % 4);
        const auto dataPolicy = VerificationDataPolicy(random() % 4);
        SCOPED_TRACE("round " + std::to_string(round));
        readEverything(image, policy, dataPolicy);
        if (HasFatalFailure())
            return;
    }
}

TEST(MutationTest, MergedDamagedImagesAreValidOrRefused)
{
    std::mt19937 random(17122026);
    const std::vector<ByteVector> bases = baseImages();
    const ByteVector partner =
        buildImage({0, 0x02000140, {Crc64, Crc32}, {{{9, 0, 0}, "partner", pattern(9, 200), {Crc64, Crc32}}}});
    for (int round = 0; round < 10000; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const ByteVector image = mutate(bases[1], random);
        auto writer = std::make_shared<StdVectorRandomAccessDataInterface>();
        ImageMerger merger(writer, VerificationPolicy::One, VerificationDataPolicy::UnusedOnly, systemCalculators(),
                           std::nullopt, 1024);
        Result result =
            merger.addImage(std::make_shared<QByteArrayRandomAccessDataInterface>(toQByteArray(partner)), true);
        ASSERT_EQ(result, Result::Ok);
        result = merger.addImage(std::make_shared<QByteArrayRandomAccessDataInterface>(toQByteArray(image)),
                                 random() % 2 == 0);
        ASSERT_TRUE(isResult(result));
        if (result != Result::Ok)
            continue;
        result = merger.writeImage();
        ASSERT_TRUE(isResult(result));
        if (result != Result::Ok)
            continue;
        // Whatever was accepted makes an image that reads back as its source did: under One the
        // merger passes on a digest it did not check, so only one per section has to match, but
        // every stored digest is intact.
        auto parser = std::make_shared<ImageParser>(
            std::make_shared<StdVectorRandomAccessDataInterface>(writer->getWriteData(0)), 0, VerificationPolicy::One,
            VerificationDataPolicy::All, AnyProduct, ImageParser::InPlaceCalculatorList{}, systemCalculators(), 1024);
        ASSERT_EQ(parser->validateAll(), Result::Ok);
    }
}

} // namespace
