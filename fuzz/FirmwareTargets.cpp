// Targets of firmware: the image container (parse and verify every section, merge with a sound
// image and read the merge back) and the unit's software packages (".fw": the package check and
// the manifest version).

#include "FuzzTarget.h"

#include "firmware/Crc32bVerificationCalculator.h"
#include "firmware/Crc64ecmaMt25qBoostVerificationCalculator.h"
#include "firmware/ImageBuilder.h"
#include "firmware/ImageMerger.h"
#include "firmware/ImageParser.h"
#include "firmware/ProcessorFirmwareLibrary.h"
#include "firmware/QByteArrayRandomAccessDataInterface.h"
#include "firmware/StdVectorRandomAccessDataInterface.h"
#include "firmware/StdVectorSequentialDataInterface.h"

#include "vortan_core/FileArchive.h"
#include "vortan_core/SoftwareVersion.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <memory>

namespace fuzz {
namespace {

using namespace Firmware::ImageInfoV2;

// Returns new calculator objects on each call, so builders, parsers and mergers share no
// calculator state. The two kinds match the verification types that the seed images use.
ImageBuilder::CalculatorList calculators()
{
    return {std::make_shared<Crc64ecmaMt25qBoostVerificationCalculator>(),
            std::make_shared<Crc32bVerificationCalculator>()};
}

// The cast to unsigned lets one comparison cover both ends: a value of -1 becomes 0xFFFFFFFF and
// is refused. The test relies on InternalError being the highest enumerator, so a result added
// above it would be reported as no Result.
bool isResult(Result result)
{
    return uint32_t(result) <= uint32_t(Result::InternalError);
}

// A section source that owns its bytes.
class OwnedSource : public StdVectorSequentialDataInterface
{
public:
    // The base is built before m_data, so it receives the address of a member that does not exist
    // yet and must not read through it in its constructor. The bytes are moved in afterwards. The
    // object should stay where it was made, as under make_shared, because the address belongs to
    // this one instance.
    explicit OwnedSource(ByteVector data) : StdVectorSequentialDataInterface(&m_data), m_data(std::move(data)) { }

private:
    ByteVector m_data;
};

// One section for imageOf to build. The two destination members have defaults so that a plan can
// leave them out; the "external" seed sets them, with an offset too large for 32 bits. The name is
// a borrowed pointer, here to string literals.
struct SectionPlan
{
    SectionId id;
    const char *name;
    uint32_t length;
    std::vector<VerificationType> methods;
    uint8_t destinationLocation = 0;
    uint64_t destinationOffset = 0;
};

// Builds a whole image in memory and returns a copy of its bytes, so the result does not depend on
// the writer that held them. A refusal by the builder counts as a failure, since the targets need
// these images to be sound before anything is altered in them.
ByteVector imageOf(uint32_t swVersion, const std::vector<SectionPlan> &sections)
{
    auto writer = std::make_shared<StdVectorRandomAccessDataInterface>();
    ImageBuilder builder(writer, calculators(), 1024);
    builder.setProduct(0);
    builder.setSwVersion(swVersion);
    builder.setSectionListVerificationMethods({{VerificationType::Crc64EcmaMt25, {}}, {VerificationType::Crc32b, {}}});
    // The first three bytes are set and the rest are zero. The builder is given the address of
    // this local, which lives until after writeImage.
    const std::array<uint8_t, ProductSpecificFieldsSize> fields{1, 2, 3};
    builder.setProductSpecificFields(1, &fields);
    for (const SectionPlan &plan : sections) {
        auto section = std::make_shared<ImageBuilder::SectionInfo>();
        section->name = plan.name;
        section->id = plan.id;
        ByteVector data(plan.length);
        // The pattern depends on position and section type, so sections of different types hold
        // different bytes. For type 2 it starts 2, 9, 16 and wraps at index 37, where 261 becomes
        // 5. A length of 0 leaves the section empty.
        for (uint32_t i = 0; i < plan.length; ++i)
            data[i] = uint8_t(i * 7 + plan.id.type);
        section->data = std::make_shared<OwnedSource>(std::move(data));
        for (VerificationType type : plan.methods)
            section->verificationMethods.push_back({type, {}});
        section->destinationLocation = plan.destinationLocation;
        section->destinationOffset = plan.destinationOffset;
        if (builder.addSection(section) != Result::Ok)
            fail("the seed image's section is refused");
    }
    if (builder.writeImage() != Result::Ok)
        fail("the seed image is not written");
    return *writer->getWriteData(0);
}

QByteArray bytesOfImage(const ByteVector &image)
{
    return QByteArray(reinterpret_cast<const char *>(image.data()), int(image.size()));
}

// Reads every part of the image the parser offers; every answer is a Result.
void readEverything(const QByteArray &image, VerificationPolicy policy, VerificationDataPolicy dataPolicy)
{
    // The parser is questioned further even when validateAll reports an error, so the reading
    // functions also run on damaged images. A refusal is an acceptable answer throughout; a value
    // outside the Result range is not.
    ImageParser parser(std::make_shared<QByteArrayRandomAccessDataInterface>(image), 0, policy, dataPolicy, AnyProduct,
                       ImageParser::InPlaceCalculatorList{}, calculators(), 256);
    if (!isResult(parser.validateAll()))
        fail("validateAll gave no Result");
    uint32_t version = 0, swVersion = 0, product = 0;
    if (!isResult(parser.getHeaderInfo(&version, &swVersion, &product)))
        fail("getHeaderInfo gave no Result");
    for (const SectionListEntry &entry : parser.getSectionListEntries()) {
        const auto info = parser.getSectionInfo(entry.id);
        if (!info)
            fail("a listed section has no information");
        // The length comes from the image, so a small input can claim a huge section. The limit of
        // 65536 bytes keeps such a claim from causing a huge allocation; larger sections still get
        // the partial read below.
        if (info->length <= 65536) {
            std::vector<uint8_t> data(info->length);
            if (!isResult(parser.readSection(entry.id, data.data(), uint32_t(data.size()))))
                fail("readSection gave no Result");
        }
        // Reads from the middle of the section, which for short ones asks for more than is left:
        // with a length of 5 the offset is 2, three bytes remain and 16 are requested. An empty
        // section is read at offset 0.
        uint8_t piece[16];
        if (!isResult(parser.readSection(entry.id, info->length / 2, piece, sizeof piece)))
            fail("a partial readSection gave no Result");
    }
}

// Built at the first call and reused by later runs, which saves building it for each input. Its
// section type 9 does not occur in the seed images, so merging a seed with it brings no two
// sections of the same id together.
const ByteVector &partnerImage()
{
    static const ByteVector image =
        imageOf(0x02000140, {{{9, 0, 0}, "partner", 200, {VerificationType::Crc64EcmaMt25, VerificationType::Crc32b}}});
    return image;
}

// ---- firmware-image: the first byte chooses the policies, the rest is the image.

void runFirmwareImage(const uint8_t *data, size_t size)
{
    if (size == 0)
        return;
    // Bits 0 and 1 choose the policy, bits 2 and 3 the data policy, and bit 4 the flag given to
    // addImage further down. For 0x15 that is policy 1, data policy 1 and the flag set. An empty
    // input has no such byte and was turned away above.
    const auto policy = VerificationPolicy(data[0] % 4);
    const auto dataPolicy = VerificationDataPolicy((data[0] >> 2) % 4);
    const QByteArray image = bytesOf(data + 1, size - 1);
    readEverything(image, policy, dataPolicy);

    // Merged after a sound image: what the merger accepts makes an image that verifies.
    auto writer = std::make_shared<StdVectorRandomAccessDataInterface>();
    // The merger's policies are fixed and do not follow the first byte, which affects only the
    // reading above and the flag of the second addImage. The sound image goes in first, so its
    // refusal cannot be blamed on the input.
    ImageMerger merger(writer, VerificationPolicy::One, VerificationDataPolicy::UnusedOnly, calculators(), std::nullopt,
                       1024);
    if (merger.addImage(std::make_shared<QByteArrayRandomAccessDataInterface>(bytesOfImage(partnerImage())), true) !=
        Result::Ok)
        fail("the sound image is refused by the merger");
    const Result added =
        merger.addImage(std::make_shared<QByteArrayRandomAccessDataInterface>(image), (data[0] & 0x10) != 0);
    if (!isResult(added))
        fail("addImage gave no Result");
    // Refusing the input is a normal outcome and ends the run, as is a failed write below. Only an
    // image that was both accepted and written has to verify.
    if (added != Result::Ok)
        return;
    const Result written = merger.writeImage();
    if (!isResult(written))
        fail("writeImage gave no Result");
    if (written != Result::Ok)
        return;
    // The merged bytes still belong to the writer, which stays alive to the end of the function.
    // Unlike the first parse, this one must give Ok, whatever the input was.
    ImageParser merged(std::make_shared<StdVectorRandomAccessDataInterface>(writer->getWriteData(0)), 0,
                       VerificationPolicy::One, VerificationDataPolicy::All, AnyProduct,
                       ImageParser::InPlaceCalculatorList{}, calculators(), 1024);
    if (merged.validateAll() != Result::Ok)
        fail("a merged image does not verify");
}

std::vector<NamedInput> firmwareImageSeeds()
{
    using T = VerificationType;
    const std::vector<std::pair<const char *, ByteVector>> images = {
        {"no-sections", imageOf(0x01020304, {})},
        {"sections",
         imageOf(0x02000140,
                 {
                     {{1, 0, 0}, "boot", 5, {T::Crc64EcmaMt25, T::Crc32b}},
                     {{2, 0x1234, 0}, "application", 3000, {T::Crc32b, T::Crc64EcmaMt25}},
                     {{3, 7, 1}, "locked", 100, {T::Crc64EcmaMt25}},
                     {{4, 0, 0}, "external", 20, {T::Crc32b}, 2, 0x123456789Aull},
                     {{200, 0, 0}, "empty", 0, {T::Crc64EcmaMt25, T::Crc32b}},
                 })},
        {"one-crc32", imageOf(0x01000000, {{{1, 0, 0}, "single", 64, {T::Crc32b}}})},
    };
    std::vector<NamedInput> seeds;
    for (const auto &[name, image] : images) {
        // Each image is used twice, with the policy byte put in front: 0x00 and 0x15, which differ
        // in both policies and in the merge flag. Three images give six seeds, named by the byte's
        // decimal value, such as "sections-21".
        for (char policies : {char(0x00), char(0x15)})
            seeds.push_back(
                {QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(int(policies)), policies + bytesOfImage(image)});
    }
    return seeds;
}

// ---- software-package: the first byte chooses the unit's model, the rest is a ".fw" file,
// checked with and without its entry test, and read as a manifest for its version.

// The models whose packages differ (family tag, entries, oldest version), and one of no known kind.
constexpr int PackageModels[] = {-1, 0, 1, 3, 6};

void runSoftwarePackage(const uint8_t *data, size_t size)
{
    if (size == 0)
        return;
    // The byte is an index into PackageModels, not a model number. With five entries, 7 gives
    // index 2 and so model 1. The seeds' leading characters are indices in the same way: 4 stands
    // for model 6.
    const int model = PackageModels[data[0] % std::size(PackageModels)];
    // The provider is library-wide and stays installed after this function returns, so the lambda
    // captures the model by value. The next run replaces it.
    ProcessorFirmwareLibrary::setModelIdProvider([model] { return model; });
    ++data;
    --size;
    const QString path = scratchFolder() + QStringLiteral("/package.fw");
    {
        // The inner scope closes the file, which flushes it before the library opens it by path.
        // Truncate matters when an earlier run left a longer file behind.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytesOf(data, size)) != qint64(size))
            fail("cannot write the package");
    }
    for (bool testEntries : {true, false}) {
        SoftwareVersion version;
        QString error;
        const bool valid = ProcessorFirmwareLibrary::validatePackage(QFileInfo(path), testEntries, &version, &error);
        // Either the package is valid and the error text is empty, or it is invalid and there is a
        // text. Both mixed cases fail. The version and the text are declared inside the loop, so
        // nothing carries over from the check with the other setting.
        if (valid != error.isEmpty())
            fail("a package check's result disagrees with its error text");
        if (valid && version == SoftwareVersion())
            fail("a valid package without a version");
    }
    // The result is ignored, as the call just has to cope with whatever bytes are in the file. The
    // "manifest" seed, bare XML after the index byte, is meant for this call.
    ProcessorFirmwareLibrary::readManifestVersion(path);
    QFile::remove(path);
}

// A package of the model's entries after its family tag (none for a model of no known kind).
QByteArray packageOf(const QByteArray &tag, const std::vector<const char *> &entries, const QByteArray &manifest)
{
    // The tag is written to the buffer first and the archive follows at the position after it, so
    // the order of these steps is the file's layout. Each entry is filled with 300 copies of its
    // name's first letter, 'k' for "kernel.bin".
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    buffer.write(tag);
    FileArchive archive;
    if (!archive.open(FileArchive::Write, &buffer, FileArchive::TarGzip) ||
        !archive.addData(manifest, QStringLiteral("manifest.xml")))
        fail("cannot write the seed package");
    for (const char *entry : entries) {
        if (!archive.addData(QByteArray(300, entry[0]), QLatin1String(entry)))
            fail("cannot write the seed package");
    }
    // The archive has to be closed before the buffer's bytes are taken, since closing completes
    // what is written.
    if (!archive.close())
        fail("cannot write the seed package");
    return buffer.data();
}

std::vector<NamedInput> softwarePackageSeeds()
{
    const QByteArray manifest = "<?xml version=\"1.0\"?>\n<manifest><version>3.1.2</version></manifest>\n";
    const QByteArray nerinTag("\x16\x07\x16\x2B", 4);
    const QByteArray selvinTag("\x06\x06\x06\x2A", 4);
    return {
        {QStringLiteral("other-model"), char(0) + packageOf(QByteArray(), {"kernel.bin"}, manifest)},
        {QStringLiteral("casko"),
         char(1) + packageOf(selvinTag, {"kernel.flash", "rootfs.flash", "fpga.flash"}, manifest)},
        {QStringLiteral("selvin"),
         char(2) +
             packageOf(selvinTag, {"kernel.flash", "rootfs.flash", "selvin_ferro.flash", "selvin_dunlo.flash"},
                       manifest)},
        {QStringLiteral("varro"), char(3) + packageOf(nerinTag, {"kernel.bin", "rootfs.bin"}, manifest)},
        {QStringLiteral("orlen"), char(4) + packageOf(nerinTag, {"kernel.bin", "rootfs.bin"}, manifest)},
        {QStringLiteral("manifest"), char(0) + manifest},
    };
}

} // namespace

std::vector<Target> firmwareTargets()
{
    return {
        {"firmware-image", runFirmwareImage, firmwareImageSeeds, nullptr},
        {"software-package", runSoftwarePackage, softwarePackageSeeds, nullptr},
    };
}

} // namespace fuzz
