#pragma once
// Helpers of the firmware container tests: byte conversions, the golden images of the independent
// Python writer and reader, re-sealing of edited images, and data interfaces that count or fail.

#include "firmware/AbstractRandomAccessDataInterface.h"
#include "firmware/AbstractVerificationCalculator.h"
#include "firmware/ImageBuilder.h"
#include "firmware/ImageInfoV2.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace firmware_test {

using Firmware::ImageInfoV2::ByteVector;

constexpr auto Crc32 = Firmware::ImageInfoV2::VerificationType::Crc32b;
constexpr auto Crc64 = Firmware::ImageInfoV2::VerificationType::Crc64EcmaMt25;

inline QByteArray toQByteArray(const ByteVector &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

inline ByteVector toVector(const QByteArray &bytes)
{
    return ByteVector(bytes.begin(), bytes.end());
}

inline ByteVector vectorOf(const std::string &text)
{
    return ByteVector(text.begin(), text.end());
}

inline std::string hexOf(const ByteVector &bytes)
{
    return testing_support::hex(toQByteArray(bytes));
}

// The section bytes of the golden cases: the Python writer makes the same ones.
ByteVector pattern(uint32_t seed, uint32_t length);

// The calculators as the fixture library registers them: CRC-64 first, CRC-32 second.
std::vector<std::shared_ptr<Firmware::ImageInfoV2::AbstractVerificationCalculator>> systemCalculators();

// Runs the Python reference tool (tests/iiv2_reference.py) with the arguments; the exit code, or
// -1 when it could not run. Standard output goes to `output`.
int runReference(const QStringList &arguments, QByteArray *output = nullptr);

// The golden images of the Python writer, written once per test program into a temporary folder.
class GoldenImages
{
public:
    static const GoldenImages &instance();
    // Empty when the Python writer failed (the test that asks fails with the reason).
    ByteVector image(const std::string &name) const;
    QString path(const std::string &name) const;
    static std::vector<std::string> names();

private:
    GoldenImages();
    QString m_folder;
    bool m_written = false;
};

// What the Python reader makes of an image file; the "errors" list is empty for a valid image.
QJsonObject describeWithReference(const QString &path);

// One section of an image that a test builds.
struct SectionPlan
{
    Firmware::ImageInfoV2::SectionId id;
    std::string name;
    ByteVector data;
    std::vector<Firmware::ImageInfoV2::VerificationType> methods;
    Firmware::ImageInfoV2::EncryptionInfo encryption = {};
    uint32_t attributes = 0;
    uint8_t flags = 0;
    uint8_t destinationLocation = 0;
    uint64_t destinationOffset = 0;
};

std::vector<Firmware::ImageInfoV2::VerificationMethod>
methodsOf(const std::vector<Firmware::ImageInfoV2::VerificationType> &types);
// A sequential source that keeps its bytes itself.
std::shared_ptr<Firmware::ImageInfoV2::AbstractSequentialDataInterface> sourceOf(ByteVector data);
std::shared_ptr<Firmware::ImageInfoV2::ImageBuilder::SectionInfo> builderSection(const SectionPlan &plan);

struct ImagePlan
{
    uint32_t product = 0;
    uint32_t swVersion = 0;
    std::vector<Firmware::ImageInfoV2::VerificationType> sectionListMethods;
    std::vector<SectionPlan> sections; // in the order they are added
    const std::array<uint8_t, Firmware::ImageInfoV2::ProductSpecificFieldsSize> *productSpecificFields = nullptr;
};

// Builds an image into a vector with the system's calculators; empty when the builder failed.
ByteVector buildImage(const ImagePlan &plan);

// After editing header bytes 0 to 239: stores their CRC again.
void resealHeader(ByteVector &image);
// After editing the section list: computes its digests (of the types its entries name, as far as
// their placements hold them) and every dataCrc again, then the header CRC. Placements outside the
// image are left alone.
void resealSectionList(ByteVector &image);

// A reader over bytes in memory that counts its calls and can be told to refuse reads.
class ProbeReader : public Firmware::ImageInfoV2::AbstractRandomAccessDataInterface
{
public:
    explicit ProbeReader(ByteVector image);

    bool init() override;
    bool finish() override;

    ByteVector image;
    int inits = 0;
    int finishes = 0;
    int reads = 0;
    uint32_t longestRead = 0;
    bool initResult = true;
    // Refuses a read when it returns true.
    std::function<bool(uint64_t offset, uint32_t length)> refuse;

protected:
    bool readInternal(uint8_t *buffer, uint32_t length, uint64_t offset, uint8_t location) override;
    bool writeInternal(const uint8_t *data, uint32_t length, uint64_t offset, uint8_t location) override;
};

// One golden image by name; a failure when the Python writer gave none.
inline ByteVector golden(const std::string &name)
{
    ByteVector image = GoldenImages::instance().image(name);
    EXPECT_FALSE(image.empty()) << "the Python writer gave no " << name;
    return image;
}

} // namespace firmware_test
