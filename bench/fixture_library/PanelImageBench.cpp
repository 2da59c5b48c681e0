// Building a panel firmware image when a panel needs firmware (on the main thread): a sectioned
// container of three 2 MB sections for card type 3 and a merged ImageInfoV2 image of three 2 MB
// sections for card type 5, each read from the pack's files, checked and assembled, then
// released; the anchor in the same run copies the same bytes and computes their CRC-32. A second
// request while a handle holds the image only attaches it. Goals: a build under 50 ms, a second
// request under 10 us.
#include "fixture_library/DiskFixtureLibrary.h"
#include "fixture_library/tests/PackBuilder.h"

#include "firmware/Crc32bVerificationCalculator.h"
#include "firmware/Crc64ecmaMt25qBoostVerificationCalculator.h"
#include "firmware/ImageBuilder.h"
#include "firmware/StdVectorRandomAccessDataInterface.h"
#include "firmware/StdVectorSequentialDataInterface.h"
#include "os/util/Crc32.h"
#include "vortan_core/ProgressReporter.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>

namespace image_bench {

namespace {

// 2,097,152 bytes, so the three sections of a panel hold 6,291,456 bytes of payload.
constexpr int SectionBytes = 2 * 1024 * 1024;
const FixTemplateKey Sectioned(1, 1, 0x300);
const FixTemplateKey Merged(2, 1, 0x300);

// Fills a section with pseudo-random bytes that depend only on the seed, so every run measures the
// same data. The unsigned arithmetic wraps at 32 bits by design.
QByteArray sectionBytes(int seed)
{
    QByteArray bytes(SectionBytes, '\0');
    quint32 state = quint32(seed) * 2654435761u + 1;
    for (char &byte : bytes) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat soon: the lowest
        // byte has a period of at most 256 steps.
        byte = char(state >> 24);
    }
    return bytes;
}

// Wraps one section's data in an image of its own, built in memory. The section list is covered by
// both checksums and the data by CRC-32 alone; an empty array means that the builder refused the
// section or failed to write.
QByteArray iiv2Image(uint8_t type, uint32_t swVersion, const QByteArray &data)
{
    using namespace Firmware::ImageInfoV2;
    auto writer = std::make_shared<StdVectorRandomAccessDataInterface>();
    ImageBuilder builder(writer,
                         {std::make_shared<Crc64ecmaMt25qBoostVerificationCalculator>(),
                          std::make_shared<Crc32bVerificationCalculator>()},
                         1024);
    builder.setProduct(0);
    builder.setSwVersion(swVersion);
    builder.setSectionListVerificationMethods({{VerificationType::Crc64EcmaMt25, {}}, {VerificationType::Crc32b, {}}});
    // The data interface gets the address of this vector, so it is declared at function level to
    // outlive writeImage.
    const ByteVector bytes(data.begin(), data.end());
    auto section = std::make_shared<ImageBuilder::SectionInfo>();
    section->name = "bench";
    section->id = {type, 0, 0};
    section->data = std::make_shared<StdVectorSequentialDataInterface>(&bytes);
    section->verificationMethods = {{VerificationType::Crc32b, {}}};
    if (builder.addSection(section) != Result::Ok || builder.writeImage() != Result::Ok)
        return QByteArray();
    const ByteVector &out = *writer->getWriteData(0);
    // Makes a deep copy, because the writer that holds the output goes away on return.
    return QByteArray(reinterpret_cast<const char *>(out.data()), int(out.size()));
}

// One installed pack with two panel types, and a library that has loaded it. The folder is
// declared before the library, so on destruction the library goes first and the files are removed
// after it.
struct ImagePack
{
    QTemporaryDir dir;
    std::vector<QByteArray> sections;
    std::unique_ptr<DiskFixtureLibrary> library;

    ImagePack()
    {
        FixturePack pack = pack_test::packRecord();
        pack.fixtures.clear();
        pack.files.clear();
        pack.manufacturers.clear();
        pack.manufacturers.insert(ManufacturerNames::value_type(0x300, QStringLiteral("Bench")));
        const QString folder = dir.filePath(QStringLiteral("fixture_packs/")) + pack.id.toString();
        // Both panels get the same three payloads, since the section type is the seed. That makes
        // the two build benchmarks comparable.
        for (const FixTemplateKey &key : {Sectioned, Merged}) {
            FixturePack::FixtureEntry entry;
            entry.key = key;
            entry.name = QStringLiteral("Panel %1").arg(key.productId);
            for (quint32 type = 1; type <= 3; ++type) {
                FixturePack::FirmwarePart part;
                part.sectionType = type;
                const QString file = key.toHexString() + QStringLiteral("_%1.bin").arg(type);
                part.options = {{FixturePack::FirmwarePart::AnyCardType, file}};
                entry.parts.push_back(part);
                QByteArray bytes = sectionBytes(int(type));
                // The merged panel's files are complete images, the sectioned panel's are raw
                // bytes. Only the raw ones are kept in memory, which leaves three sections for the
                // copy benchmark and not six.
                if (key == Merged)
                    bytes = iiv2Image(uint8_t(type), 0x01000000, bytes);
                else
                    sections.push_back(bytes);
                pack_test::writeBytes(folder + QLatin1Char('/') + file, bytes);
            }
            pack.fixtures[key] = entry;
            pack.files.insert(pack_test::definitionFile(key));
            pack_test::saveXml(FixtureTemplateStreamer(),
                               folder + QLatin1Char('/') + fixTemplateFileName(key, FileType::FixtureDefinition),
                               pack_test::panelTemplate(key, entry.name));
        }
        // Written after the loop, because the manifest lists the fixtures and files collected
        // there.
        pack_test::saveXml(FixturePackStreamer(), folder + QStringLiteral("/manifest.xml"), pack);
        pack_test::saveXml(ManufacturersXmlStreamer(), folder + QStringLiteral("/manufacturers.xml"),
                           pack.manufacturers);
        pack_test::writeBytes(folder + QStringLiteral("/revision_log.xml"), "<RevisionLog/>\n");
        pack_test::writeBytes(folder + QStringLiteral(".ldx"), pack_test::bundleHeader(1, pack.id));
        QDir().mkpath(dir.filePath(QStringLiteral("builtin_fixture_packs")));
        library = std::make_unique<DiskFixtureLibrary>(dir.filePath(QStringLiteral("fixture_packs")),
                                                       dir.filePath(QStringLiteral("builtin_fixture_packs")), 2, [] {});
        ProgressReporter silent;
        // The load comes last, when the pack folder, its bundle file and the empty built-in folder
        // are all on disk.
        library->loadLibrary(silent, nullptr);
    }
};

ImagePack &imagePack()
{
    static ImagePack pack;
    return pack;
}

// The handle lives for one iteration only. Its release at the end of the loop body is timed too,
// and it makes the next request build the image again and not attach to a held one.
void build(benchmark::State &state, const FixTemplateKey &key, int cardType)
{
    DiskFixtureLibrary &library = *imagePack().library;
    for (auto _ : state) {
        PanelImageHandle handle;
        // The returned optional holds the error text; an empty one means success, and only then is
        // the blob read.
        if (std::optional<QString> failed = library.buildPanelImage(handle, key, cardType)) {
            state.SkipWithError(failed->toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(handle.blob()->data.size());
    }
    // The iteration count is 64 bits wide and comes first, so the whole product is computed in 64
    // bits. Ten iterations give 62,914,560 bytes, counting the payload without image headers.
    state.SetBytesProcessed(state.iterations() * 3 * SectionBytes);
}

} // namespace

void copyAndCrcSections(benchmark::State &state)
{
    const std::vector<QByteArray> &sections = imagePack().sections;
    // Allocated once outside the loop, so the copy benchmark does not time the allocation.
    QByteArray target(3 * SectionBytes, '\0');
    for (auto _ : state) {
        quint32 crc = 0;
        int offset = 0;
        for (const QByteArray &section : sections) {
            std::memcpy(target.data() + offset, section.constData(), std::size_t(section.size()));
            // Each section's CRC starts from 0 and the three are combined by XOR. The result is no
            // checksum of the whole; it only gives DoNotOptimize one value that depends on every
            // section.
            crc ^= crc32Update(section.constData(), quint32(section.size()), 0);
            // The sections land at offsets 0, 2,097,152 and 4,194,304 and fill the target exactly.
            offset += section.size();
        }
        benchmark::DoNotOptimize(crc);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * 3 * SectionBytes);
}

void buildSectionedImage(benchmark::State &state)
{
    build(state, Sectioned, 3);
}

void buildMergedImage(benchmark::State &state)
{
    build(state, Merged, 5);
}

void secondRequestWhileHeld(benchmark::State &state)
{
    DiskFixtureLibrary &library = *imagePack().library;
    // Must stay alive for the whole loop. Without it, each round would release the last handle and
    // the next request would build the image again.
    PanelImageHandle held;
    // A value here is an error text, so the branch is taken on failure.
    if (library.buildPanelImage(held, Sectioned, 3)) {
        state.SkipWithError("the image did not build");
        return;
    }
    for (auto _ : state) {
        PanelImageHandle again;
        library.buildPanelImage(again, Sectioned, 3);
        benchmark::DoNotOptimize(again.device());
    }
}

BENCHMARK(copyAndCrcSections)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(buildSectionedImage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(buildMergedImage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
// No fixed iteration count, unlike the builds: a request this short needs many rounds for a steady
// figure, and the benchmark library chooses how many.
BENCHMARK(secondRequestWhileHeld)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace image_bench
