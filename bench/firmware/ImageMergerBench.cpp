// Merge throughput of the firmware image merger beside its anchor, the plain CRC-64 plus CRC-32
// pass over the same section bytes. Eight images of 2 MiB (four sections of 512 KiB each, every
// one guarded by a CRC-64 and a CRC-32 entry) are merged with the policies One and UnusedOnly,
// CRC-64 first, in chunks of 1024 bytes, from byte arrays into a vector: as the fixture library
// assembles a receiver card's image. Two further figures tell the merger's own work from the cost
// of a new 16 MiB output: the merge into an output vector that keeps its memory, and the growth of
// a new vector alone.
#include "firmware/Crc32bVerificationCalculator.h"
#include "firmware/Crc64ecmaMt25qBoostVerificationCalculator.h"
#include "firmware/ImageBuilder.h"
#include "firmware/ImageMerger.h"
#include "firmware/QByteArrayRandomAccessDataInterface.h"
#include "firmware/StdVectorRandomAccessDataInterface.h"
#include "firmware/StdVectorSequentialDataInterface.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <memory>
#include <vector>

namespace {

using namespace Firmware::ImageInfoV2;

constexpr int ImageCount = 8;
constexpr int SectionsPerImage = 4;
constexpr uint32_t SectionLength = 512 * 1024;
constexpr int64_t TotalSectionBytes = int64_t(ImageCount) * SectionsPerImage * SectionLength;

ImageBuilder::CalculatorList calculators()
{
    return {std::make_shared<Crc64ecmaMt25qBoostVerificationCalculator>(),
            std::make_shared<Crc32bVerificationCalculator>()};
}

struct Images
{
    Images()
    {
        data.reserve(ImageCount * SectionsPerImage);
        for (int image = 0; image < ImageCount; ++image) {
            auto writer = std::make_shared<StdVectorRandomAccessDataInterface>();
            ImageBuilder builder(writer, uint32_t(Product::Tarvo), 0x01000000, calculators(),
                                 {{VerificationType::Crc64EcmaMt25, {}}, {VerificationType::Crc32b, {}}}, 1024);
            for (int section = 0; section < SectionsPerImage; ++section) {
                ByteVector &bytes = data.emplace_back(SectionLength);
                for (uint32_t i = 0; i < SectionLength; ++i)
                    bytes[i] = uint8_t(i * 131 + (i >> 9) + image * 7 + section);
                auto info = std::make_shared<ImageBuilder::SectionInfo>();
                info->name = "part";
                info->id = {uint8_t(image + 1), uint16_t(section), 0};
                info->data = std::make_shared<StdVectorSequentialDataInterface>(&bytes);
                info->verificationMethods = {{VerificationType::Crc64EcmaMt25, {}}, {VerificationType::Crc32b, {}}};
                builder.addSection(info);
            }
            builder.writeImage();
            const ByteVector &written = *writer->getWriteData(0);
            images.push_back(QByteArray(reinterpret_cast<const char *>(written.data()), int(written.size())));
        }
    }

    std::vector<ByteVector> data; // reserved up front: the sources point into it
    std::vector<QByteArray> images;
};

const Images &testImages()
{
    static const Images instance;
    return instance;
}

// Merges all images; false when the merge failed.
bool mergeInto(const std::shared_ptr<StdVectorRandomAccessDataInterface> &writer, const Images &images)
{
    ImageMerger merger(writer, VerificationPolicy::One, VerificationDataPolicy::UnusedOnly, calculators(), std::nullopt,
                       1024);
    for (const QByteArray &image : images.images)
        merger.addImage(std::make_shared<QByteArrayRandomAccessDataInterface>(image), true);
    return merger.writeImage() == Result::Ok;
}

// As the fixture library merges: into a new vector each time, which grows to the image's 16 MiB.
void mergeThroughput(benchmark::State &state)
{
    const Images &images = testImages();
    size_t mergedSize = 0;
    for (auto _ : state) {
        auto writer = std::make_shared<StdVectorRandomAccessDataInterface>();
        if (!mergeInto(writer, images)) {
            state.SkipWithError("merge failed");
            return;
        }
        mergedSize = writer->getWriteData(0)->size();
        benchmark::DoNotOptimize(mergedSize);
    }
    state.SetBytesProcessed(state.iterations() * TotalSectionBytes);
    state.counters["merged_MiB"] = double(mergedSize) / (1 << 20);
}

// The merger's own work: the output vector keeps its memory from one merge to the next.
void mergeIntoReusedOutput(benchmark::State &state)
{
    const Images &images = testImages();
    auto writer = std::make_shared<StdVectorRandomAccessDataInterface>();
    for (auto _ : state) {
        if (!mergeInto(writer, images)) {
            state.SkipWithError("merge failed");
            return;
        }
        benchmark::DoNotOptimize(writer->getWriteData(0)->data());
    }
    state.SetBytesProcessed(state.iterations() * TotalSectionBytes);
}

// What a new 16 MiB output costs on its own here: a vector grown by 1 KiB appends.
void freshOutputAnchor(benchmark::State &state)
{
    const ByteVector chunk(1024, 0x5A);
    for (auto _ : state) {
        ByteVector output;
        for (int64_t written = 0; written < TotalSectionBytes; written += 1024)
            output.insert(output.end(), chunk.begin(), chunk.end());
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(state.iterations() * TotalSectionBytes);
}

// The anchor: each section's bytes once through the CRC-64 and once through the CRC-32.
void plainCrcPass(benchmark::State &state)
{
    const Images &images = testImages();
    Crc64ecmaMt25qBoostVerificationCalculator crc64;
    Crc32bVerificationCalculator crc32;
    ByteVector digest;
    for (auto _ : state) {
        for (const ByteVector &bytes : images.data) {
            crc64.reset();
            crc64.update(bytes.data(), uint32_t(bytes.size()));
            crc64.finish(digest);
            benchmark::DoNotOptimize(digest.data());
            crc32.reset();
            crc32.update(bytes.data(), uint32_t(bytes.size()));
            crc32.finish(digest);
            benchmark::DoNotOptimize(digest.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * TotalSectionBytes);
}

BENCHMARK(plainCrcPass)->Unit(benchmark::kMillisecond);
BENCHMARK(freshOutputAnchor)->Unit(benchmark::kMillisecond);
BENCHMARK(mergeThroughput)->Unit(benchmark::kMillisecond);
BENCHMARK(mergeIntoReusedOutput)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
