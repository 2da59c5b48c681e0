#pragma once
// Writes one firmware image. Given an image writer, the calculators it may use, header values and
// sections (each with a data source, a SectionId, a name, placement wishes and verification
// methods), it places the section list, every section and every item of verification data, then
// streams each section from its source into the image while the digests are computed in the same
// pass, writes the section list with its digests, and writes the header last, at offset 0.
//
// Layout: the header (0 to 255), the section list at 256, its digests, then each section in
// ascending key order followed by its digests; every item starts at a multiple of 4 and the bytes
// between items are left to the writer's zero fill. In destination location 0 a section with
// offset 0 goes right after what is already placed; other destination locations take the offset
// as given and use no space of location 0. Digests always lie in destination location 0.
//
// Every failure is one trace line and a Result; nothing is rolled back. Not locked: one thread at
// a time. The calculators may be shared, but not with a data source that uses them meanwhile.

#include "firmware/AbstractRandomAccessDataInterface.h"
#include "firmware/AbstractSequentialDataInterface.h"
#include "firmware/AbstractVerificationCalculator.h"
#include "firmware/ImageInfoV2.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Firmware::ImageInfoV2 {

// One way of guarding a section or the section list: with `data` empty the calculator of the type
// computes the digest while the guarded bytes are written; otherwise `data` is the digest.
struct VerificationMethod
{
    VerificationType type = VerificationType::Invalid;
    ByteVector data;
};

class ImageBuilder
{
public:
    struct SectionInfo
    {
        std::string name; // the first 16 bytes go into the section list
        SectionId id; // type 255 is refused
        EncryptionInfo encryptionInfo;
        std::shared_ptr<AbstractSequentialDataInterface> data; // its size is the section's length
        std::vector<VerificationMethod> verificationMethods; // at most 4, one per type
        uint32_t attributes = 0;
        uint8_t destinationLocation = 0; // 255 is refused
        // At most 48 bits; in destination location 0, 0 means right after what is placed there.
        uint64_t destinationOffset = 0;
        uint8_t flags = 0;
    };

    struct LayoutRegion
    {
        std::string name;
        uint8_t location = 0;
        uint64_t offset = 0;
        uint32_t length = 0;
    };

    using CalculatorList = std::vector<std::shared_ptr<AbstractVerificationCalculator>>;

    // The product is left not set (AnyProduct) and must be set before writeImage.
    ImageBuilder(std::shared_ptr<AbstractRandomAccessDataInterface> imageWriter, CalculatorList calculators,
                 uint32_t chunkSize);
    ImageBuilder(std::shared_ptr<AbstractRandomAccessDataInterface> imageWriter, uint32_t product, uint32_t swVersion,
                 CalculatorList calculators, std::vector<VerificationMethod> sectionListVerificationMethods,
                 uint32_t chunkSize);
    // Finishes the image writer once more, so a writer left by a failed writeImage is finished.
    ~ImageBuilder();

    ImageBuilder(const ImageBuilder &) = delete;
    ImageBuilder &operator=(const ImageBuilder &) = delete;

    void setProduct(uint32_t product);
    void setSwVersion(uint32_t swVersion);
    // The 28 bytes are copied when the presence word is not 0 and fields are given, else zeroed.
    void setProductSpecificFields(uint32_t present, const std::array<uint8_t, ProductSpecificFieldsSize> *fields);
    void setSectionListVerificationMethods(const std::vector<VerificationMethod> &methods);

    Result addSection(const std::shared_ptr<SectionInfo> &section);
    // Places every item; does nothing while the placements are final.
    Result assignPlacements();
    // Places when needed, then writes every section, the section list and the header.
    Result writeImage();

    std::optional<PlacementInfo> getSectionPlacementInfo(const SectionId &id) const;
    // Lists every placed item in one view; a filter other than -1 keeps one location.
    Result imageLayout(std::vector<LayoutRegion> &out, int32_t filter = -1) const;
    Result destinationLayout(std::vector<LayoutRegion> &out, int32_t filter = -1) const;

private:
    struct Section
    {
        std::shared_ptr<SectionInfo> info;
        SectionListEntry entry;
    };

    AbstractVerificationCalculator *calculatorFor(VerificationType type) const;
    Result addVerificationEntries(const std::vector<VerificationMethod> &methods, VerificationEntries &block,
                                  uint64_t &imageCursor, uint64_t &destinationCursor, uint32_t guardedLength);
    Result startNewVerificationCalculation(const std::vector<VerificationMethod> &methods);
    Result writeData(uint64_t offset, const uint8_t *data, uint32_t length, bool updateCalculators);
    Result writeVerificationData(VerificationEntries &block, const std::vector<VerificationMethod> &methods);
    Result writeSectionDataAndVerificationData(Section &section);
    Result writeSectionListAndVerificationData();
    Result layout(std::vector<LayoutRegion> &out, int32_t filter, uint8_t view) const;

    const std::shared_ptr<AbstractRandomAccessDataInterface> m_imageWriter;
    const CalculatorList m_calculators;
    const uint32_t m_chunkSize;
    ImageHeader m_header;
    SectionListHead m_sectionListHead;
    std::map<uint32_t, Section> m_sections; // by section key
    std::vector<VerificationMethod> m_sectionListVerificationMethods;
    std::vector<AbstractVerificationCalculator *> m_activeCalculators;
    bool m_placementsFinalised = false;
};

} // namespace Firmware::ImageInfoV2
