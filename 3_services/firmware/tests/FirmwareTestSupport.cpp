#include "FirmwareTestSupport.h"

#include "firmware/Crc32bVerificationCalculator.h"
#include "firmware/Crc64ecmaMt25qBoostVerificationCalculator.h"
#include "firmware/StdVectorRandomAccessDataInterface.h"
#include "firmware/StdVectorSequentialDataInterface.h"

#include "testing/Files.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace firmware_test {

using namespace Firmware::ImageInfoV2;

ByteVector pattern(uint32_t seed, uint32_t length)
{
    ByteVector bytes(length);
    for (uint32_t i = 0; i < length; ++i)
        bytes[i] = uint8_t(seed + i * 7 + (i >> 3));
    return bytes;
}

std::vector<std::shared_ptr<AbstractVerificationCalculator>> systemCalculators()
{
    return {std::make_shared<Crc64ecmaMt25qBoostVerificationCalculator>(),
            std::make_shared<Crc32bVerificationCalculator>()};
}

std::vector<VerificationMethod> methodsOf(const std::vector<VerificationType> &types)
{
    std::vector<VerificationMethod> methods;
    for (VerificationType type : types)
        methods.push_back({type, {}});
    return methods;
}

namespace {

struct OwnedBytes
{
    ByteVector bytes;
};

// The vector source reads bytes it does not own: this one owns them, in a base built first.
struct OwnedSource : private OwnedBytes, public StdVectorSequentialDataInterface
{
    explicit OwnedSource(ByteVector data) : OwnedBytes{std::move(data)}, StdVectorSequentialDataInterface(&bytes) { }
};

} // namespace

std::shared_ptr<AbstractSequentialDataInterface> sourceOf(ByteVector data)
{
    return std::make_shared<OwnedSource>(std::move(data));
}

std::shared_ptr<ImageBuilder::SectionInfo> builderSection(const SectionPlan &plan)
{
    auto section = std::make_shared<ImageBuilder::SectionInfo>();
    section->name = plan.name;
    section->id = plan.id;
    section->encryptionInfo = plan.encryption;
    section->data = sourceOf(plan.data);
    section->verificationMethods = methodsOf(plan.methods);
    section->attributes = plan.attributes;
    section->flags = plan.flags;
    section->destinationLocation = plan.destinationLocation;
    section->destinationOffset = plan.destinationOffset;
    return section;
}

ByteVector buildImage(const ImagePlan &plan)
{
    auto writer = std::make_shared<StdVectorRandomAccessDataInterface>();
    ImageBuilder builder(writer, systemCalculators(), 1024);
    builder.setProduct(plan.product);
    builder.setSwVersion(plan.swVersion);
    builder.setSectionListVerificationMethods(methodsOf(plan.sectionListMethods));
    if (plan.productSpecificFields)
        builder.setProductSpecificFields(1, plan.productSpecificFields);
    for (const SectionPlan &section : plan.sections) {
        const Result added = builder.addSection(builderSection(section));
        if (added != Result::Ok) {
            ADD_FAILURE() << "section " << section.name << ": " << displayName(added);
            return {};
        }
    }
    const Result written = builder.writeImage();
    if (written != Result::Ok) {
        ADD_FAILURE() << "writeImage: " << displayName(written);
        return {};
    }
    return *writer->getWriteData(0);
}

int runReference(const QStringList &arguments, QByteArray *output)
{
    // Debian's interpreter: the tool needs nothing beyond the standard library. Tests run in
    // their source folder, beside the tool.
    QProcess process;
    process.start("/usr/bin/python3", QStringList{"iiv2_reference.py"} + arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "iiv2_reference.py did not run: " << process.errorString().toStdString();
        return -1;
    }
    if (output)
        *output = process.readAllStandardOutput();
    const QByteArray errors = process.readAllStandardError();
    if (!errors.isEmpty())
        ADD_FAILURE() << "iiv2_reference.py: " << errors.toStdString();
    return process.exitCode();
}

const GoldenImages &GoldenImages::instance()
{
    static const GoldenImages images;
    return images;
}

GoldenImages::GoldenImages()
{
    static QTemporaryDir folder;
    m_folder = folder.path();
    m_written = runReference({"write", m_folder}) == 0;
}

std::vector<std::string> GoldenImages::names()
{
    return {"no_sections",   "one_section",    "several_sections", "locked_section",
            "destination_2", "product_fields", "long_names"};
}

QString GoldenImages::path(const std::string &name) const
{
    return m_folder + "/" + QString::fromStdString(name) + ".iiv2";
}

ByteVector GoldenImages::image(const std::string &name) const
{
    if (!m_written)
        return {};
    return toVector(testing_support::readFileBytes(path(name)));
}

QJsonObject describeWithReference(const QString &path)
{
    QByteArray output;
    runReference({"describe", path}, &output);
    return QJsonDocument::fromJson(output).object();
}

void resealHeader(ByteVector &image)
{
    const uint32_t crc = ImageHeader::computeCrc(image.data());
    for (int i = 0; i < 4; ++i)
        image[ImageHeader::CrcOffset + i] = uint8_t(crc >> (8 * i));
}

void resealSectionList(ByteVector &image)
{
    ImageHeader header = ImageHeader::decode(image.data());
    const auto fits = [&](const PlacementInfo &p) {
        return p.imageOffset <= image.size() && p.length <= image.size() - p.imageOffset;
    };
    if (!fits(header.sectionList))
        return;
    const uint8_t *list = image.data() + header.sectionList.imageOffset;
    for (uint32_t i = 0; i < std::min<uint32_t>(header.sectionListVerification.count, 4); ++i) {
        VerificationEntry &entry = header.sectionListVerification.entries[i];
        if (!fits(entry.placement))
            continue;
        for (const auto &calculator : systemCalculators()) {
            if (calculator->type() != entry.type)
                continue;
            ByteVector digest;
            calculator->update(list, header.sectionList.length);
            calculator->finish(digest);
            std::copy_n(digest.begin(), std::min<size_t>(digest.size(), entry.placement.length),
                        image.begin() + entry.placement.imageOffset);
        }
        entry.dataCrc = crc32Ieee(image.data() + entry.placement.imageOffset, entry.placement.length, 0);
    }
    // Only the verification block changes; every other header byte stays as edited.
    header.sectionListVerification.encode(image.data() + 120);
    resealHeader(image);
}

ProbeReader::ProbeReader(ByteVector bytes) : AbstractRandomAccessDataInterface(Mode::Read), image(std::move(bytes)) { }

bool ProbeReader::init()
{
    ++inits;
    return initResult;
}

bool ProbeReader::finish()
{
    ++finishes;
    return true;
}

bool ProbeReader::readInternal(uint8_t *buffer, uint32_t length, uint64_t offset, uint8_t location)
{
    ++reads;
    longestRead = std::max(longestRead, length);
    if (location != 0 || (refuse && refuse(offset, length)) || offset > image.size() || length > image.size() - offset)
        return false;
    if (length)
        std::memcpy(buffer, image.data() + offset, length);
    return true;
}

bool ProbeReader::writeInternal(const uint8_t *, uint32_t, uint64_t, uint8_t)
{
    return false;
}

} // namespace firmware_test
