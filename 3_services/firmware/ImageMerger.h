#pragma once
// Combines several firmware images of one product into one: the image that a receiver card is
// given. Each added image is opened with its own parser and must agree with the images before it
// on the product, the section-list verification types, the product-specific fields and, where
// asked, the software version. When the merged image is written every section is verified and
// handed, with the digests its image stores, to an image builder: first the locked sections
// (flags bit 0, or a destination location other than 0), which keep their destination offset,
// then the rest, packed anew. Only the new section list's digests are computed.
//
// Section data is never held whole: it is verified in chunks, then copied in chunks. Nothing is
// undone after a failure; the caller discards the merger. Not locked: one thread at a time; the
// parsers and the builder share the calculators, and their uses never overlap.

#include "firmware/ImageBuilder.h"
#include "firmware/ImageParser.h"

#include <memory>
#include <optional>
#include <vector>

namespace Firmware::ImageInfoV2 {

class ImageMerger
{
public:
    // A given software version is used for the merged image.
    ImageMerger(std::shared_ptr<AbstractRandomAccessDataInterface> imageWriter, VerificationPolicy verificationPolicy,
                VerificationDataPolicy verificationDataPolicy, ImageBuilder::CalculatorList calculators,
                std::optional<uint32_t> swVersion, uint32_t chunkSize);

    ImageMerger(const ImageMerger &) = delete;
    ImageMerger &operator=(const ImageMerger &) = delete;

    // Reads and checks the header and section list of one more image; no section data is read.
    // With useSwVersion the image supplies or must match the software version.
    Result addImage(std::shared_ptr<AbstractRandomAccessDataInterface> imageReader, bool useSwVersion);
    // Hands every section to the builder and places them; does nothing once final.
    Result assignPlacements();
    Result writeImage();

    std::optional<PlacementInfo> getSectionPlacementInfo(const SectionId &id) const;
    Result imageLayout(std::vector<ImageBuilder::LayoutRegion> &out, int32_t filter = -1) const;
    Result destinationLayout(std::vector<ImageBuilder::LayoutRegion> &out, int32_t filter = -1) const;

    // One pass of assignPlacements: the locked sections of every image, or the others.
    Result addSections(bool lockedPass);

private:
    bool hasCalculator(VerificationType type) const;

    const ImageBuilder::CalculatorList m_calculators;
    const VerificationPolicy m_verificationPolicy;
    const VerificationDataPolicy m_verificationDataPolicy;
    const uint32_t m_chunkSize;
    bool m_placementsFinalised = false;
    std::vector<std::shared_ptr<ImageParser>> m_parsers;
    uint32_t m_product = AnyProduct;
    uint32_t m_productSpecificFieldsPresent = 0;
    std::array<uint8_t, ProductSpecificFieldsSize> m_productSpecificFields{};
    std::vector<VerificationType> m_sectionListVerificationMethods;
    std::optional<uint32_t> m_swVersion;
    ImageBuilder m_builder;
};

} // namespace Firmware::ImageInfoV2
