#include "firmware/ImageBuilder.h"

#include "vortan_core/Log.h"

#include <algorithm>
#include <limits>

namespace Firmware::ImageInfoV2 {

namespace {

// Image offsets are 32-bit and destination offsets 48-bit: an item must end within them, or a
// cursor would wrap and a later item overwrite an earlier one. (Only destination location 0 has a
// cursor; other locations pass 0.)
bool fits(uint64_t imageCursor, uint64_t destinationOffset, uint32_t length)
{
    return imageCursor + length <= uint64_t(UINT32_MAX) + 1 && destinationOffset + length <= MaxDestinationOffset + 1;
}

} // namespace

ImageBuilder::ImageBuilder(std::shared_ptr<AbstractRandomAccessDataInterface> imageWriter, CalculatorList calculators,
                           uint32_t chunkSize)
    : m_imageWriter(std::move(imageWriter)), m_calculators(std::move(calculators)), m_chunkSize(chunkSize)
{ }

ImageBuilder::ImageBuilder(std::shared_ptr<AbstractRandomAccessDataInterface> imageWriter, uint32_t product,
                           uint32_t swVersion, CalculatorList calculators,
                           std::vector<VerificationMethod> sectionListVerificationMethods, uint32_t chunkSize)
    : ImageBuilder(std::move(imageWriter), std::move(calculators), chunkSize)
{
    m_header.product = product;
    m_header.swVersion = swVersion;
    m_sectionListVerificationMethods = std::move(sectionListVerificationMethods);
}

ImageBuilder::~ImageBuilder()
{
    if (m_imageWriter)
        m_imageWriter->finish();
}

void ImageBuilder::setProduct(uint32_t product)
{
    m_header.product = product;
}

void ImageBuilder::setSwVersion(uint32_t swVersion)
{
    m_header.swVersion = swVersion;
}

void ImageBuilder::setProductSpecificFields(uint32_t present,
                                            const std::array<uint8_t, ProductSpecificFieldsSize> *fields)
{
    m_header.productSpecificFieldsPresent = present;
    if (present != 0 && fields)
        m_header.productSpecificFields = *fields;
    else
        m_header.productSpecificFields.fill(0);
}

void ImageBuilder::setSectionListVerificationMethods(const std::vector<VerificationMethod> &methods)
{
    m_sectionListVerificationMethods = methods;
    m_placementsFinalised = false;
}

AbstractVerificationCalculator *ImageBuilder::calculatorFor(VerificationType type) const
{
    for (const auto &calculator : m_calculators)
        if (calculator && calculator->type() == type)
            return calculator.get();
    return nullptr;
}

Result ImageBuilder::addSection(const std::shared_ptr<SectionInfo> &section)
{
    if (!section || !section->data)
        return Result::InvalidArgument;
    if (section->id.type == InvalidSectionType) {
        logTrace(0, "ImageBuilder::addSection() - type == Invalid\n");
        return Result::InvalidArgument;
    }
    const uint32_t key = section->id.key();
    if (m_sections.count(key)) {
        logTrace(0, "ImageBuilder::addSection() - duplicate section\n");
        return Result::DuplicateSection;
    }
    // The section list counts its entries in one byte: a 256th section could never be read back.
    if (m_sections.size() >= MaxSections) {
        logTrace(0, "ImageBuilder::addSection() - too many sections %u > %u\n", uint32_t(m_sections.size() + 1),
                 MaxSections);
        return Result::InvalidArgument;
    }
    if (section->destinationLocation == NoLocation || section->destinationOffset > MaxDestinationOffset) {
        logTrace(0, "ImageBuilder::addSection() - unsupported placement\n");
        return Result::UnsupportedPlacementInfo;
    }
    if (section->verificationMethods.size() > MaxVerificationEntries) {
        logTrace(0, "ImageBuilder::addSection() - too many verification methods %u > %u\n",
                 uint32_t(section->verificationMethods.size()), MaxVerificationEntries);
        return Result::TooManyVerificationMethods;
    }
    for (const VerificationMethod &method : section->verificationMethods) {
        if (method.data.empty() && !calculatorFor(method.type)) {
            logTrace(0, "ImageBuilder::addSSection() - failed to find a VerificationCalculator for %s\n",
                     displayName(method.type));
            return Result::UnsupportedVerificationMethod;
        }
    }

    Section added{section, {}};
    added.entry.id = section->id;
    added.entry.encryption = section->encryptionInfo;
    added.entry.attributes = section->attributes;
    added.entry.flags = section->flags;
    added.entry.setName(section->name);
    m_sections.emplace(key, std::move(added));
    m_placementsFinalised = false;
    return Result::Ok;
}

Result ImageBuilder::addVerificationEntries(const std::vector<VerificationMethod> &methods, VerificationEntries &block,
                                            uint64_t &imageCursor, uint64_t &destinationCursor, uint32_t guardedLength)
{
    for (const VerificationMethod &method : methods) {
        uint32_t size = uint32_t(method.data.size());
        if (method.data.empty()) {
            const AbstractVerificationCalculator *calculator = calculatorFor(method.type);
            if (!calculator) {
                logTrace(0, "ImageBuilder::addVerificationEntries() - unsupported verification method %s(%x)\n",
                         displayName(method.type), uint32_t(method.type));
                return Result::UnsupportedVerificationMethod;
            }
            size = calculator->digestSize(guardedLength);
        }
        if (block.count >= MaxVerificationEntries) {
            logTrace(0, "ImageBuilder::addVerificationEntries() - too many verification methods %u > %u\n",
                     uint32_t(methods.size()), MaxVerificationEntries);
            return Result::TooManyVerificationMethods;
        }
        // Two methods of one type would share one calculator and give both slots a wrong digest;
        // readers refuse such a block too.
        const auto begin = block.entries.begin();
        if (std::any_of(begin, begin + block.count,
                        [&](const VerificationEntry &entry) { return entry.type == method.type; })) {
            logTrace(0, "ImageBuilder::addVerificationEntries() - verification method %s given twice\n",
                     displayName(method.type));
            return Result::InvalidArgument;
        }
        if (!fits(imageCursor, destinationCursor, size)) {
            logTrace(0, "ImageBuilder::addVerificationEntries() - verification data beyond the image's offsets\n");
            return Result::UnsupportedPlacementInfo;
        }
        VerificationEntry &entry = block.entries[block.count++];
        entry.type = method.type;
        entry.placement = {0, 0, destinationCursor, uint32_t(imageCursor), size};
        entry.dataCrc = 0;
        imageCursor += alignedLength(size);
        destinationCursor += alignedLength(size);
    }
    return Result::Ok;
}

Result ImageBuilder::assignPlacements()
{
    if (m_placementsFinalised)
        return Result::Ok;

    const uint32_t listLength = sectionListLength(uint32_t(m_sections.size()));
    m_header.sectionList = {0, 0, ImageHeader::Size, ImageHeader::Size, listLength};
    uint64_t imageCursor = ImageHeader::Size + listLength;
    uint64_t destinationCursor = imageCursor;

    // A placement after a change starts again from empty blocks rather than appending to the
    // entries of the previous one.
    m_header.sectionListVerification = VerificationEntries{};
    Result result = addVerificationEntries(m_sectionListVerificationMethods, m_header.sectionListVerification,
                                           imageCursor, destinationCursor, listLength);
    if (result != Result::Ok) {
        logTrace(0, "ImageBuilder::assignPlacements() - failed to add section list verification entrie\n");
        return result;
    }

    for (auto &[key, section] : m_sections) {
        const SectionInfo &info = *section.info;
        if (!info.data->init()) {
            logTrace(0, "ImageBuilder::assignPlacements() - failed to init the data interface for section \"%s\"\n",
                     info.name.c_str());
            return Result::IoError;
        }
        const uint64_t sourceLength = info.data->size();
        info.data->finish();
        // A section's length is 32 bits in the image: a longer source is refused, not cut.
        if (sourceLength > std::numeric_limits<uint32_t>::max()) {
            logTrace(0, "ImageBuilder::assignPlacements() - section \"%s\" is %llu bytes, more than a section holds\n",
                     info.name.c_str(), static_cast<unsigned long long>(sourceLength));
            return Result::UnsupportedPlacementInfo;
        }
        const auto length = uint32_t(sourceLength);

        uint64_t destinationOffset = info.destinationOffset;
        if (info.destinationLocation == 0) {
            if (destinationOffset == 0) {
                destinationOffset = destinationCursor;
            } else if (destinationOffset < destinationCursor) {
                logTrace(0,
                         "ImageInfoV2Builder::assignPlacements() - section \"%s\" destination offset %lx overwrites "
                         "previous written data\n",
                         info.name.c_str(), destinationOffset);
                return Result::UnsupportedPlacementInfo;
            }
        }
        if (!fits(imageCursor, info.destinationLocation == 0 ? destinationOffset : 0, length)) {
            logTrace(0, "ImageBuilder::assignPlacements() - section \"%s\" lies beyond the image's offsets\n",
                     info.name.c_str());
            return Result::UnsupportedPlacementInfo;
        }
        section.entry.placement = {0, info.destinationLocation, destinationOffset, uint32_t(imageCursor), length};
        imageCursor += alignedLength(length);
        if (info.destinationLocation == 0)
            destinationCursor = destinationOffset + alignedLength(length);

        section.entry.verification = VerificationEntries{};
        result = addVerificationEntries(info.verificationMethods, section.entry.verification, imageCursor,
                                        destinationCursor, length);
        if (result != Result::Ok) {
            logTrace(0, "ImageBuilder::assignPlacements() - failed to add verification entries for section \"%s\"\n",
                     info.name.c_str());
            return result;
        }
    }
    m_placementsFinalised = true;
    return Result::Ok;
}

Result ImageBuilder::startNewVerificationCalculation(const std::vector<VerificationMethod> &methods)
{
    m_activeCalculators.clear();
    for (const VerificationMethod &method : methods) {
        if (!method.data.empty())
            continue;
        AbstractVerificationCalculator *calculator = calculatorFor(method.type);
        if (!calculator) {
            logTrace(0, "ImageBuilder::startNewVerificationCalculation() - unsupported verification method %s(%x)\n",
                     displayName(method.type), uint32_t(method.type));
            return Result::UnsupportedVerificationMethod;
        }
        calculator->reset();
        m_activeCalculators.push_back(calculator);
    }
    return Result::Ok;
}

Result ImageBuilder::writeData(uint64_t offset, const uint8_t *data, uint32_t length, bool updateCalculators)
{
    if (!m_imageWriter->write(data, length, offset, 0)) {
        logTrace(0, "ImageBuilder::writeData() - imageWriter failed to write %u bytes\n", length);
        return Result::IoError;
    }
    if (updateCalculators)
        for (AbstractVerificationCalculator *calculator : m_activeCalculators)
            calculator->update(data, length);
    return Result::Ok;
}

Result ImageBuilder::writeVerificationData(VerificationEntries &block, const std::vector<VerificationMethod> &methods)
{
    for (uint32_t i = 0; i < block.count; ++i) {
        VerificationEntry &slot = block.entries[i];
        const auto method = std::find_if(methods.begin(), methods.end(),
                                         [&](const VerificationMethod &m) { return m.type == slot.type; });
        if (method == methods.end()) {
            logTrace(0, "ImageBuilder::writeVerificationData() - Unable to find VerificationType\n");
            return Result::InternalError;
        }
        ByteVector computed;
        const ByteVector *digest = &method->data;
        if (method->data.empty()) {
            const AbstractVerificationCalculator *calculator = calculatorFor(slot.type);
            if (!calculator) {
                logTrace(0,
                         "ImageBuilder::writeVerificationData() - unable to find verification calculator for %s(%x)\n",
                         displayName(slot.type), uint32_t(slot.type));
                return Result::InternalError;
            }
            calculator->finish(computed);
            digest = &computed;
        }
        const Result result = writeData(slot.placement.imageOffset, digest->data(), uint32_t(digest->size()), false);
        if (result != Result::Ok)
            return result;
        slot.dataCrc = crc32Ieee(digest->data(), uint32_t(digest->size()), 0);
    }
    return Result::Ok;
}

Result ImageBuilder::writeSectionDataAndVerificationData(Section &section)
{
    const SectionInfo &info = *section.info;
    Result result = startNewVerificationCalculation(info.verificationMethods);
    if (result != Result::Ok)
        return result;
    AbstractSequentialDataInterface &source = *info.data;
    if (!source.init()) {
        logTrace(0, "ImageBuilder::writeSectionDataAndVerificationData(%s) - failed to init data interface\n",
                 info.name.c_str());
        return Result::IoError;
    }
    uint64_t remaining = source.size();
    uint64_t offset = section.entry.placement.imageOffset;
    ByteVector buffer;
    while (remaining > 0) {
        buffer.resize(size_t(std::min<uint64_t>(remaining, m_chunkSize)));
        if (!source.read(buffer)) {
            logTrace(0, "ImageBuilder::writeSectionDataAndVerificationData(%s) - failed to read data\n",
                     info.name.c_str());
            source.finish();
            return Result::IoError;
        }
        if (buffer.empty()) {
            logTrace(0, "ImageBuilder::writeSectionDataAndVerificationData(%s) - read 0 bytes?\n", info.name.c_str());
            source.finish();
            return Result::IoError;
        }
        const auto count = uint32_t(std::min<uint64_t>(buffer.size(), remaining));
        result = writeData(offset, buffer.data(), count, true);
        if (result != Result::Ok) {
            logTrace(0, "ImageBuilder::writeSectionDataAndVerificationData(%s) - failed to write\n", info.name.c_str());
            source.finish();
            return result;
        }
        offset += count;
        remaining -= count;
    }
    source.finish();
    result = writeVerificationData(section.entry.verification, info.verificationMethods);
    if (result != Result::Ok) {
        logTrace(0, "ImageBuilder::writeSectionDataAndVerificationData(%s) - failed to write verification data\n",
                 info.name.c_str());
        return result;
    }
    return Result::Ok;
}

Result ImageBuilder::writeSectionListAndVerificationData()
{
    m_sectionListHead.count = uint8_t(m_sections.size());
    ByteVector list(sectionListLength(uint32_t(m_sections.size())));
    m_sectionListHead.encode(list.data());
    uint8_t *out = list.data() + SectionListHead::Size;
    for (const auto &[key, section] : m_sections) {
        section.entry.encode(out);
        out += SectionListEntry::Size;
    }
    Result result = startNewVerificationCalculation(m_sectionListVerificationMethods);
    if (result != Result::Ok)
        return result;
    result = writeData(m_header.sectionList.imageOffset, list.data(), uint32_t(list.size()), true);
    if (result != Result::Ok)
        return result;
    return writeVerificationData(m_header.sectionListVerification, m_sectionListVerificationMethods);
}

Result ImageBuilder::writeImage()
{
    if (m_header.product == AnyProduct) {
        logTrace(0, "ImageBuilder::writeImage() - Product field must be set\n");
        return Result::UnexpectedProduct;
    }
    Result result = assignPlacements();
    if (result != Result::Ok) {
        logTrace(0, "ImageBuilder::writeImage() - failed to assign placements\n");
        return result;
    }
    if (!m_imageWriter || !m_imageWriter->init()) {
        logTrace(0, "ImageBuilder::writeImage() - failed to init imageWriter\n");
        return Result::IoError;
    }
    for (auto &[key, section] : m_sections) {
        result = writeSectionDataAndVerificationData(section);
        if (result != Result::Ok) {
            logTrace(0, "ImageBuilder::writeImage() - failed to write section \"%s\"\n", section.info->name.c_str());
            return result;
        }
    }
    result = writeSectionListAndVerificationData();
    if (result != Result::Ok) {
        logTrace(0, "ImageBuilder::writeImage() - failed to write the section list\n");
        return result;
    }
    // Last: every dataCrc the header holds is final now.
    uint8_t header[ImageHeader::Size];
    m_header.encode(header);
    m_header.headerCrc = ImageHeader::computeCrc(header);
    m_header.encode(header);
    result = writeData(0, header, ImageHeader::Size, false);
    if (result != Result::Ok) {
        logTrace(0, "ImageBuilder::writeImage() - failed to write header\n");
        return result;
    }
    if (!m_imageWriter->finish()) {
        logTrace(0, "ImageBuilder::writeImage() - imageWrite.finish() failed\n");
        return Result::IoError;
    }
    return Result::Ok;
}

std::optional<PlacementInfo> ImageBuilder::getSectionPlacementInfo(const SectionId &id) const
{
    const auto found = m_sections.find(id.key());
    if (found == m_sections.end()) {
        logTrace(0, "ImageBuilder::getSectionPlacementInfo() - failed to find section (%u, %u, %u)\n", id.type,
                 id.index, id.subIndex);
        return std::nullopt;
    }
    return found->second.entry.placement;
}

Result ImageBuilder::layout(std::vector<LayoutRegion> &out, int32_t filter, uint8_t view) const
{
    out.clear();
    if (!m_placementsFinalised)
        return Result::PlacementsNotFinalised;
    auto add = [&](std::string name, const PlacementInfo &placement) {
        const uint8_t location = placement.location(view);
        if (filter == -1 || location == uint8_t(filter))
            out.push_back({std::move(name), location, placement.offset(view), placement.length});
    };
    add("Header", {0, 0, 0, 0, ImageHeader::Size});
    add("Section List", m_header.sectionList);
    const VerificationEntries &listEntries = m_header.sectionListVerification;
    for (uint32_t i = 0; i < listEntries.count; ++i)
        add("Section List, verification data" + std::to_string(i) + " (" + displayName(listEntries.entries[i].type) +
                ")",
            listEntries.entries[i].placement);
    for (const auto &[key, section] : m_sections) {
        add(section.info->name, section.entry.placement);
        const VerificationEntries &entries = section.entry.verification;
        for (uint32_t i = 0; i < entries.count; ++i)
            add(section.info->name + ", verification data #" + std::to_string(i) + " (" +
                    displayName(entries.entries[i].type) + ")",
                entries.entries[i].placement);
    }
    return Result::Ok;
}

Result ImageBuilder::imageLayout(std::vector<LayoutRegion> &out, int32_t filter) const
{
    return layout(out, filter, uint8_t(PlacementView::Image));
}

Result ImageBuilder::destinationLayout(std::vector<LayoutRegion> &out, int32_t filter) const
{
    return layout(out, filter, uint8_t(PlacementView::Destination));
}

} // namespace Firmware::ImageInfoV2
