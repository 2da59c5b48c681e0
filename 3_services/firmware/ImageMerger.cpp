#include "firmware/ImageMerger.h"

#include "firmware/ImageParserSequentialDataInterface.h"

#include "vortan_core/Log.h"

#include <algorithm>

namespace Firmware::ImageInfoV2 {

ImageMerger::ImageMerger(std::shared_ptr<AbstractRandomAccessDataInterface> imageWriter,
                         VerificationPolicy verificationPolicy, VerificationDataPolicy verificationDataPolicy,
                         ImageBuilder::CalculatorList calculators, std::optional<uint32_t> swVersion,
                         uint32_t chunkSize)
    : m_calculators(calculators),
      m_verificationPolicy(verificationPolicy),
      m_verificationDataPolicy(verificationDataPolicy),
      m_chunkSize(chunkSize),
      m_swVersion(swVersion),
      m_builder(std::move(imageWriter), std::move(calculators), chunkSize)
{
    if (m_swVersion)
        m_builder.setSwVersion(*m_swVersion);
}

bool ImageMerger::hasCalculator(VerificationType type) const
{
    return std::any_of(m_calculators.begin(), m_calculators.end(),
                       [type](const auto &calculator) { return calculator && calculator->type() == type; });
}

Result ImageMerger::addImage(std::shared_ptr<AbstractRandomAccessDataInterface> imageReader, bool useSwVersion)
{
    if (m_placementsFinalised) {
        logTrace(0, "ImageMerger::addImage() - Error placements already finalised\n");
        return Result::PlacementsFinalised;
    }
    if (!imageReader) {
        logTrace(0, "ImageMerger::addImage() - Error imageReader is null\n");
        return Result::InvalidArgument;
    }
    // No in-place calculators: sections are streamed through the given calculators.
    auto parser = std::make_shared<ImageParser>(std::move(imageReader), uint8_t(PlacementView::Image),
                                                m_verificationPolicy, m_verificationDataPolicy, AnyProduct,
                                                ImageParser::InPlaceCalculatorList{}, m_calculators, m_chunkSize);
    m_parsers.push_back(parser);

    Result result = parser->readAndValidateSectionList();
    if (result != Result::Ok) {
        logTrace(0, "ImageMerger::addImage() - Failed to validate headers\n");
        return result;
    }
    uint32_t version = 0, swVersion = 0, product = 0;
    result = parser->getHeaderInfo(&version, &swVersion, &product);
    if (result != Result::Ok) {
        logTrace(0, "ImageMerger::addImage() - Failed to get header info\n");
        return result;
    }
    if (version != FormatVersion) {
        logTrace(0, "ImageMerger::addImage() - Error IIV2 image older than expected\n");
        return Result::InvalidImage;
    }
    uint32_t fieldsPresent = 0;
    std::array<uint8_t, ProductSpecificFieldsSize> fields{};
    result = parser->getProductSpecificFields(&fieldsPresent, &fields);
    if (result != Result::Ok) {
        logTrace(0, "ImageMerger::addImage() - Failed to get productSpecificFields\n");
        return result;
    }
    std::vector<VerificationType> listTypes;
    result = parser->getSectionListVerificationMethods(listTypes);
    if (result != Result::Ok) {
        logTrace(0, "ImageMerger::addImage() - Failed to get sectionList verification methods\n");
        return result;
    }

    if (m_parsers.size() == 1) {
        m_product = product;
        m_builder.setProduct(product);
        m_productSpecificFieldsPresent = fieldsPresent;
        if (fieldsPresent != 0) {
            m_productSpecificFields = fields;
            m_builder.setProductSpecificFields(fieldsPresent, &fields);
        }
        // The merged section list gets digests of the same types, computed anew.
        m_sectionListVerificationMethods = listTypes;
        std::vector<VerificationMethod> methods;
        for (VerificationType type : listTypes)
            methods.push_back({type, {}});
        m_builder.setSectionListVerificationMethods(methods);
        for (VerificationType type : listTypes) {
            if (!hasCalculator(type)) {
                logTrace(0, "ImageMerger::addImage() - Unsupported sectionListVerificationMethod: %s (%x)\n",
                         displayName(type), uint32_t(type));
                return Result::UnsupportedVerificationMethod;
            }
        }
    } else {
        if (product != m_product) {
            logTrace(0, "ImageMerger::addImage() - Error product doesn't match previously added images\n");
            return Result::InvalidImage;
        }
        if (listTypes != m_sectionListVerificationMethods) {
            logTrace(0,
                     "ImageMerger::addImage() - Error sectionListVerificationMethods don't match previously added "
                     "images\n");
            return Result::InvalidImage;
        }
        if (fieldsPresent != 0) {
            if (m_productSpecificFieldsPresent == 0) {
                m_productSpecificFieldsPresent = fieldsPresent;
                m_productSpecificFields = fields;
                m_builder.setProductSpecificFields(fieldsPresent, &fields);
            } else if (fieldsPresent != m_productSpecificFieldsPresent || fields != m_productSpecificFields) {
                logTrace(0,
                         "ImageMerger::addImage() - Error productSpecificFields don't match previously added "
                         "images\n");
                return Result::InvalidImage;
            }
        }
    }

    if (useSwVersion) {
        if (!m_swVersion) {
            m_swVersion = swVersion;
            m_builder.setSwVersion(swVersion);
        } else if (*m_swVersion != swVersion) {
            logTrace(0, "ImageMerger::addImage() - Error SW version doesn't match previously added images\n");
            return Result::InvalidImage;
        }
    }
    return Result::Ok;
}

Result ImageMerger::addSections(bool lockedPass)
{
    for (const auto &parser : m_parsers) {
        const ImageParser::SectionMap *sections = parser->getSectionList();
        if (!sections) {
            logTrace(0, "ImageMerger::addSections() - Failed to get sectionlist from parser\n");
            return Result::InvalidImage;
        }
        for (const auto &[key, info] : *sections) {
            const SectionId id = info->id;
            const SectionListEntry *entry = parser->findSectionListEntry(id);
            if (!entry) {
                logTrace(0, "ImageMerger::addSections() - Failed to get raw sectionListEntry\n");
                return Result::InternalError;
            }
            const bool locked = (info->flags & SectionFlagLocked) || entry->placement.destinationLocation != 0;
            if (locked != lockedPass)
                continue;

            // The stored digests travel with the section; a count above four is refused by the
            // section's validation below.
            std::vector<VerificationMethod> methods;
            const uint32_t slotCount = std::min<uint32_t>(entry->verification.count, MaxVerificationEntries);
            for (uint32_t slot = 0; slot < slotCount; ++slot) {
                const VerificationEntry &verification = entry->verification.entries[slot];
                VerificationMethod method{verification.type, {}};
                const Result result = parser->readVerificationData(verification, method.data);
                if (result != Result::Ok) {
                    logTrace(0,
                             "ImageMerger::addSections() - Failed to read verification data for type: %s (%x) for "
                             "section %s (%u, %u, %u)\n",
                             displayName(verification.type), uint32_t(verification.type), info->name.c_str(), id.type,
                             id.index, id.subIndex);
                    return result;
                }
                methods.push_back(std::move(method));
            }
            Result result = parser->validateSection(id);
            if (result != Result::Ok) {
                logTrace(0, "ImageMerger::addSections() - Failed to validate section %s (%u, %u, %u)\n",
                         info->name.c_str(), id.type, id.index, id.subIndex);
                return result;
            }

            auto section = std::make_shared<ImageBuilder::SectionInfo>();
            section->name = info->name;
            section->id = id;
            section->encryptionInfo = {info->encryption, info->encryptionParam};
            section->data = std::make_shared<ImageParserSequentialDataInterface>(parser, id, info->length);
            section->verificationMethods = std::move(methods);
            section->attributes = info->attributes;
            section->destinationLocation = entry->placement.destinationLocation;
            // All 48 bits of a locked section's offset; the others are packed anew.
            section->destinationOffset = locked ? entry->placement.destinationOffset : 0;
            section->flags = info->flags;
            result = m_builder.addSection(section);
            if (result != Result::Ok) {
                logTrace(0, "ImageMerger::addSections() - Failed to add section (%u, %u, %u)\n", id.type, id.index,
                         id.subIndex);
                return result;
            }
        }
    }
    return Result::Ok;
}

Result ImageMerger::assignPlacements()
{
    if (m_placementsFinalised)
        return Result::Ok;
    Result result = addSections(true);
    if (result != Result::Ok) {
        logTrace(0, "ImageMerger::assignPlacements() - Failed to add locked / non-deault sections\n");
        return result;
    }
    result = addSections(false);
    if (result != Result::Ok) {
        logTrace(0, "ImageMerger::assignPlacements() - Failed to add remaining sections\n");
        return result;
    }
    result = m_builder.assignPlacements();
    if (result == Result::Ok)
        m_placementsFinalised = true;
    return result;
}

Result ImageMerger::writeImage()
{
    if (!m_placementsFinalised) {
        const Result result = assignPlacements();
        if (result != Result::Ok)
            return result;
    }
    if (!m_swVersion) {
        logTrace(0, "ImageMerger::writeImage() - No swVersion set, aborting\n");
        return Result::InvalidImage;
    }
    return m_builder.writeImage();
}

std::optional<PlacementInfo> ImageMerger::getSectionPlacementInfo(const SectionId &id) const
{
    return m_builder.getSectionPlacementInfo(id);
}

Result ImageMerger::imageLayout(std::vector<ImageBuilder::LayoutRegion> &out, int32_t filter) const
{
    return m_builder.imageLayout(out, filter);
}

Result ImageMerger::destinationLayout(std::vector<ImageBuilder::LayoutRegion> &out, int32_t filter) const
{
    return m_builder.destinationLayout(out, filter);
}

} // namespace Firmware::ImageInfoV2
