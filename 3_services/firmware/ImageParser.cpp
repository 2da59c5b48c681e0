#include "firmware/ImageParser.h"

#include "vortan_core/Log.h"

#include <algorithm>

namespace Firmware::ImageInfoV2 {

namespace {

bool contains(const std::vector<uint32_t> &indices, uint32_t index)
{
    return std::find(indices.begin(), indices.end(), index) != indices.end();
}

// The slots a loop may index: a count above four is refused where it is met, never indexed.
uint32_t usedSlots(const VerificationEntries &entries)
{
    return std::min<uint32_t>(entries.count, MaxVerificationEntries);
}

// The header copy before anything is read.
ImageHeader unreadHeader()
{
    ImageHeader header;
    header.magic1 = 0;
    header.magic2 = 0;
    header.version = 0;
    return header;
}

} // namespace

ImageParser::ImageParser(std::shared_ptr<AbstractRandomAccessDataInterface> imageReader, uint8_t placementView,
                         VerificationPolicy verificationPolicy, VerificationDataPolicy verificationDataPolicy,
                         uint32_t expectedProduct, InPlaceCalculatorList inPlaceCalculators, CalculatorList calculators,
                         uint32_t chunkSize)
    : m_imageReader(std::move(imageReader)),
      m_placementView(placementView),
      m_verificationPolicy(verificationPolicy),
      m_verificationDataPolicy(verificationDataPolicy),
      m_expectedProduct(expectedProduct),
      // A chunk of 0 bytes would never advance a read.
      m_chunkSize(std::max<uint32_t>(chunkSize, 1)),
      m_header(unreadHeader())
{
    for (auto &calculator : inPlaceCalculators)
        if (calculator)
            m_inPlaceCalculators.push_back(std::move(calculator));
    for (auto &calculator : calculators)
        if (calculator)
            m_calculators.push_back(std::move(calculator));
}

ImageParser::~ImageParser()
{
    if (m_imageReader)
        m_imageReader->finish();
}

Result ImageParser::readData(uint8_t location, uint64_t offset, uint32_t length, uint8_t *buffer)
{
    while (length > 0) {
        const uint32_t chunk = std::min(m_chunkSize, length);
        if (!m_imageReader || !m_imageReader->read(buffer, chunk, offset, location)) {
            logTrace(0, "ImageParser::readData() - failed to read %u bytes from location %u, offset %lx\n", chunk,
                     location, offset);
            return Result::IoError;
        }
        offset += chunk;
        buffer += chunk;
        length -= chunk;
    }
    return Result::Ok;
}

Result ImageParser::readVerificationData(const VerificationEntry &entry, ByteVector &out)
{
    // The length comes from the image: the buffer grows only as its bytes arrive, so a damaged
    // length cannot ask for more memory than the image holds.
    const uint8_t location = entry.placement.location(m_placementView);
    const uint64_t offset = entry.placement.offset(m_placementView);
    const uint32_t length = entry.placement.length;
    const uint32_t step = std::max<uint32_t>(m_chunkSize, 4096);
    out.clear();
    while (out.size() < length) {
        const auto done = uint32_t(out.size());
        const uint32_t count = std::min(step, length - done);
        out.resize(done + count);
        const Result result = readData(location, offset + done, count, out.data() + done);
        if (result != Result::Ok)
            return result;
    }
    return Result::Ok;
}

Result ImageParser::readAndValidateHeader()
{
    if (m_headerRead)
        return m_headerResult;
    m_headerRead = true;

    if (!m_imageReader) {
        logTrace(0, "ImageParser::readAndValidateHeader() - imageReader is nullptr\n");
        return m_headerResult = Result::IoError;
    }
    if (!m_imageReader->init()) {
        logTrace(0, "ImageParser::readAndValidateHeader() - failed to init imageReader\n");
        return m_headerResult = Result::IoError;
    }
    uint8_t raw[ImageHeader::Size];
    const Result read = readData(0, 0, ImageHeader::Size, raw);
    if (read != Result::Ok) {
        logTrace(0, "ImageParser::readAndValidateHeader() - failed to read header\n");
        return m_headerResult = read;
    }
    m_header = ImageHeader::decode(raw);

    if (m_header.magic1 != Magic1 || m_header.magic2 != Magic2) {
        logTrace(0, "ImageParser::readAndValidateHeader() - failed, magics: %x, %x, expected: %x, %x\n",
                 m_header.magic1, m_header.magic2, Magic1, Magic2);
        return m_headerResult = Result::InvalidImage;
    }
    if (m_header.headerCrc != ImageHeader::computeCrc(raw)) {
        logTrace(0, "ImageParser::readAndValidateHeader() - failed to validate header\n");
        m_headerState = 1;
        return m_headerResult = Result::VerificationFailed;
    }
    m_headerState = 2;

    // The version and the verification count are remembered and the checks go on, so that one
    // pass logs everything wrong with the header.
    bool invalid = false;
    if (m_header.version == 0) {
        logTrace(0, "ImageParser::readAndValidateHeader() - failed, IIV2 version %u < %u\n", m_header.version,
                 FormatVersion);
        invalid = true;
    }
    if (m_header.sectionListVerification.count > MaxVerificationEntries) {
        logTrace(0, "ImageParser::readAndValidateHeader() - failed, sectionList verification count %u > %u\n",
                 m_header.sectionListVerification.count, MaxVerificationEntries);
        invalid = true;
    }
    const bool wrongProduct = m_expectedProduct != AnyProduct && m_header.product != m_expectedProduct;
    if (m_header.sectionList.location(m_placementView) == NoLocation ||
        m_header.sectionList.length < SectionListHead::Size) {
        logTrace(0, "ImageParser::readAndValidateHeader() - failed, sectionList at location %u, len %u\n",
                 m_header.sectionList.location(m_placementView), m_header.sectionList.length);
        if (wrongProduct)
            logTrace(0, "ImageParser::readAndValidateHeader() - failed, product %u expected %u\n", m_header.product,
                     m_expectedProduct);
        return m_headerResult = Result::InvalidImage;
    }
    if (wrongProduct) {
        logTrace(0, "ImageParser::readAndValidateHeader() - failed, product %u expected %u\n", m_header.product,
                 m_expectedProduct);
        return m_headerResult = Result::InvalidImage;
    }
    return m_headerResult = invalid ? Result::InvalidImage : Result::Ok;
}

Result ImageParser::readAndValidateSectionList()
{
    if (m_sectionListRead)
        return m_sectionListResult;
    const Result header = readAndValidateHeader();
    if (header != Result::Ok)
        return header;
    m_sectionListRead = true;

    // A valid list holds at most 255 entries; a longer length is refused before anything is
    // allocated for it.
    const uint32_t length = m_header.sectionList.length;
    if (length > MaxSectionListLength) {
        logTrace(0, "ImageParser::readAndValidateSectionList() - failed, length sanity check (%u > %u)\n", length,
                 MaxSectionListLength);
        return m_sectionListResult = Result::InvalidImage;
    }
    ByteVector list(length, 0);
    const Result read = readAndValidateData(m_header.sectionList.location(m_placementView),
                                            m_header.sectionList.offset(m_placementView), length,
                                            m_header.sectionListVerification, list.data());
    if (read != Result::Ok) {
        logTrace(0, "ImageParser::readAndValidateSectionList() - failed to read and validate the sectionList\n");
        if (read == Result::VerificationFailed)
            m_sectionListState = 1;
        return m_sectionListResult = read;
    }
    m_sectionListState = 2;

    m_sectionListHead = SectionListHead::decode(list.data());
    const uint32_t expected = sectionListLength(m_sectionListHead.count);
    if (length != expected) {
        logTrace(0, "ImageParser::readAndValidateSectionList() - failed, length sanity check (%u != %u)\n", length,
                 expected);
        return m_sectionListResult = Result::InvalidImage;
    }

    m_sectionListEntries.reserve(m_sectionListHead.count);
    for (uint32_t i = 0; i < m_sectionListHead.count; ++i) {
        const SectionListEntry entry =
            SectionListEntry::decode(list.data() + SectionListHead::Size + i * SectionListEntry::Size);
        m_sectionListEntries.push_back(entry);
        auto info = std::make_shared<SectionInfo>();
        info->name = entry.name();
        info->id = entry.id;
        info->encryption = entry.encryption.encryption;
        info->encryptionParam = entry.encryption.encryptionParam;
        info->location = entry.placement.location(m_placementView);
        info->offset = entry.placement.offset(m_placementView);
        info->length = entry.placement.length;
        info->attributes = entry.attributes;
        info->flags = entry.flags;
        // A later entry with the same key replaces the earlier one.
        m_sections[entry.id.key()] = std::move(info);
    }
    return m_sectionListResult = Result::Ok;
}

Result ImageParser::tryValidateDataWithInPlaceVcs(uint8_t location, uint64_t offset, uint32_t length,
                                                  const VerificationEntries &entries, std::vector<uint32_t> &used)
{
    for (const auto &calculator : m_inPlaceCalculators) {
        for (uint32_t j = 0; j < usedSlots(entries); ++j) {
            const VerificationEntry &entry = entries.entries[j];
            if (contains(used, j) || entry.type != calculator->type())
                continue;
            const uint32_t digestSize = calculator->digestSize(length);
            if (entry.placement.length != digestSize) {
                logTrace(0,
                         "ImageParser::tryValidateDataWithInPlaceVcs() - failed, verification entry of unexpected len "
                         "(%u != %u)\n",
                         entry.placement.length, digestSize);
                return Result::VerificationFailed;
            }
            ByteVector stored;
            const Result read = readVerificationData(entry, stored);
            if (read != Result::Ok) {
                logTrace(0, "ImageParser::tryValidateDataWithInPlaceVcs() - failed to read verification data\n");
                return read;
            }
            const Result verified = calculator->verify(location, offset, length, stored);
            // Under the data policy All a damaged digest is reported whatever the data gave.
            if (m_verificationDataPolicy == VerificationDataPolicy::All && !checksDigestCrc(entry, stored)) {
                logTrace(0, "ImageInfoV2Parser::tryValidateDataWithInPlaceVcs() - failed verification data invalid\n");
                return Result::VerificationDataInvalid;
            }
            if (verified == Result::LocationNotSupported || verified == Result::AlignmentError)
                continue;
            if (verified != Result::Ok) {
                logTrace(0, "ImageParser::tryValidateDataWithInPlaceVcs() - verification failed using %s\n",
                         displayName(entry.type));
                return Result::VerificationFailed;
            }
            used.push_back(j);
            if (m_verificationPolicy == VerificationPolicy::One)
                return Result::Ok;
        }
    }
    return Result::Ok;
}

bool ImageParser::checksDigestCrc(const VerificationEntry &entry, const ByteVector &stored) const
{
    return crc32Ieee(stored.data(), uint32_t(stored.size()), 0) == entry.dataCrc;
}

Result ImageParser::validateData(uint8_t location, uint64_t offset, uint32_t length, const VerificationEntries &entries,
                                 uint8_t *buffer, bool &dataWasRead)
{
    dataWasRead = false;
    if (entries.count == 0)
        return Result::Ok;
    if (entries.count > MaxVerificationEntries) {
        logTrace(0, "ImageParser::validateData() - failed, verification entry count %u > %u\n", entries.count,
                 MaxVerificationEntries);
        return Result::InvalidImage;
    }
    if (m_verificationPolicy == VerificationPolicy::None)
        return validateVerificationData(entries, {});

    std::vector<uint32_t> used;
    const Result inPlace = tryValidateDataWithInPlaceVcs(location, offset, length, entries, used);
    if (inPlace != Result::Ok)
        return inPlace;
    const bool all = m_verificationPolicy == VerificationPolicy::All;
    const bool one = m_verificationPolicy == VerificationPolicy::One;
    if (!one && used.size() == entries.count)
        return Result::Ok;
    if (one && !used.empty())
        return validateVerificationData(entries, used);

    struct Pair
    {
        AbstractVerificationCalculator *calculator;
        uint32_t entry;
    };
    std::vector<Pair> active;
    for (const auto &calculator : m_calculators) {
        for (uint32_t j = 0; j < entries.count; ++j) {
            const VerificationEntry &entry = entries.entries[j];
            if (contains(used, j) || entry.type != calculator->type())
                continue;
            const uint32_t digestSize = calculator->digestSize(length);
            if (entry.placement.length != digestSize) {
                logTrace(0, "ImageParser::validateData() - failed, verification entry of unexpected len (%u != %u)\n",
                         entry.placement.length, digestSize);
                return Result::VerificationFailed;
            }
            // One calculator holds one digest: a block naming its type twice would feed it every
            // chunk twice and match neither digest.
            const bool paired = std::any_of(active.begin(), active.end(),
                                            [&](const Pair &pair) { return pair.calculator == calculator.get(); });
            if (paired) {
                logTrace(0, "ImageParser::validateData() - failed, verification type %s named twice\n",
                         displayName(entry.type));
                return Result::VerificationFailed;
            }
            active.push_back({calculator.get(), j});
            used.push_back(j);
            calculator->reset();
            if (one)
                break;
        }
        if (one && !active.empty())
            break;
    }
    if (used.empty()) {
        logTrace(0, "ImageParser::validateData() - failed to find a verification calculator for any entry\n");
        return Result::VerificationFailed;
    }
    if (all && used.size() != entries.count) {
        logTrace(0, "ImageParser::validateData() - failed to find a verification calculator for all entries\n");
        return Result::VerificationFailed;
    }
    if (active.empty())
        return validateVerificationData(entries, used);

    // One pass over the data feeds every paired calculator from the same chunk.
    ByteVector scratch(buffer ? 0 : std::min(m_chunkSize, length), 0);
    for (uint32_t done = 0; done < length;) {
        const uint32_t chunk = std::min(m_chunkSize, length - done);
        uint8_t *target = buffer ? buffer + done : scratch.data();
        if (!m_imageReader->read(target, chunk, offset + done, location)) {
            logTrace(0, "ImageParser::validateData() - failed to read %u bytes from location %u, offset %lx\n", chunk,
                     location, offset + done);
            return Result::IoError;
        }
        for (const Pair &pair : active)
            pair.calculator->update(target, chunk);
        done += chunk;
    }
    dataWasRead = buffer != nullptr;

    for (const Pair &pair : active) {
        const VerificationEntry &entry = entries.entries[pair.entry];
        ByteVector stored;
        const Result read = readVerificationData(entry, stored);
        if (read != Result::Ok) {
            logTrace(0, "ImageParser::validateData() - failed to read verification data\n");
            return read;
        }
        ByteVector computed;
        pair.calculator->finish(computed);
        const bool equal = computed == stored;
        const bool digestIntact = checksDigestCrc(entry, stored);
        const bool checkDigestFirst = m_verificationDataPolicy == VerificationDataPolicy::All ||
            (m_verificationDataPolicy == VerificationDataPolicy::OnDataValidationFail && !equal);
        if (checkDigestFirst && !digestIntact) {
            logTrace(0, "ImageInfoV2Parser::validateData() - failed verification data invalid\n");
            return Result::VerificationDataInvalid;
        }
        if (!equal) {
            logTrace(0, "ImageParser::validateData() - verification failed for %s\n", displayName(entry.type));
            return Result::VerificationFailed;
        }
    }
    return validateVerificationData(entries, used);
}

Result ImageParser::validateVerificationData(const VerificationEntries &entries, const std::vector<uint32_t> &used)
{
    if (m_verificationDataPolicy == VerificationDataPolicy::OnDataValidationFail ||
        m_verificationDataPolicy == VerificationDataPolicy::None)
        return Result::Ok;
    for (uint32_t j = 0; j < usedSlots(entries); ++j) {
        if (contains(used, j))
            continue;
        const VerificationEntry &entry = entries.entries[j];
        ByteVector stored;
        const Result read = readVerificationData(entry, stored);
        if (read != Result::Ok) {
            logTrace(0, "ImageParser::validateVerificationData() - failed to read verification data\n");
            return read;
        }
        if (!checksDigestCrc(entry, stored)) {
            logTrace(0, "ImageInfoV2Parser::validateVerificationData() - failed verification data invalid\n");
            return Result::VerificationDataInvalid;
        }
    }
    return Result::Ok;
}

Result ImageParser::readAndValidateData(uint8_t location, uint64_t offset, uint32_t length,
                                        const VerificationEntries &entries, uint8_t *buffer)
{
    bool dataWasRead = false;
    Result result = validateData(location, offset, length, entries, buffer, dataWasRead);
    if (result == Result::Ok && buffer && !dataWasRead)
        result = readData(location, offset, length, buffer);
    return result;
}

Result ImageParser::findSection(const SectionId &id, const char *operation, SectionInfo *&info,
                                const SectionListEntry *&entry)
{
    const Result list = readAndValidateSectionList();
    if (list != Result::Ok) {
        logTrace(0, "ImageParser::%s - failed to read and validate section list\n", operation);
        return list;
    }
    entry = findSectionListEntry(id);
    const auto found = m_sections.find(id.key());
    if (!entry || found == m_sections.end()) {
        logTrace(0, "ImageParser::%s - specified section not found\n", operation);
        return Result::SectionNotFound;
    }
    info = found->second.get();
    return Result::Ok;
}

Result ImageParser::verifySection(SectionInfo &info, const SectionListEntry &entry, uint8_t *buffer,
                                  const char *operation)
{
    const Result result = readAndValidateData(info.location, info.offset, info.length, entry.verification, buffer);
    if (result == Result::VerificationFailed) {
        info.state = ValidationState::Failed;
        logTrace(0, "ImageParser::%s - failed to validate section\n", operation);
    } else if (result == Result::Ok) {
        info.state = ValidationState::Validated;
    } else {
        // An I/O failure leaves the section unverified: the next read tries again.
        logTrace(0, "ImageParser::%s - failed to readAndValidateData()\n", operation);
    }
    return result;
}

Result ImageParser::readSection(const SectionId &id, uint8_t *buffer, uint32_t size)
{
    SectionInfo *info = nullptr;
    const SectionListEntry *entry = nullptr;
    const Result found = findSection(id, "readSection()", info, entry);
    if (found != Result::Ok)
        return found;
    if (buffer && size < info->length) {
        logTrace(0, "ImageParser::readSection() - provided buffer is too small (%u < %u)\n", size, info->length);
        return Result::BufferTooSmall;
    }
    if (info->state == ValidationState::Failed)
        return Result::VerificationFailed;
    if (info->state == ValidationState::Validated)
        return buffer ? readData(info->location, info->offset, info->length, buffer) : Result::Ok;
    return verifySection(*info, *entry, buffer, "readSection()");
}

Result ImageParser::readSection(const SectionId &id, uint32_t offset, uint8_t *buffer, uint32_t size)
{
    SectionInfo *info = nullptr;
    const SectionListEntry *entry = nullptr;
    const Result found = findSection(id, "readSection(partial)", info, entry);
    if (found != Result::Ok)
        return found;
    // In 64 bits: a 32-bit sum would wrap and let a read run past the section.
    if (uint64_t(offset) + size > info->length) {
        logTrace(0, "ImageParser::readSection(partial) - read would overflow section\n");
        return Result::OutOfBounds;
    }
    if (info->state == ValidationState::NotValidated) {
        const Result verified = verifySection(*info, *entry, nullptr, "readSection(partial)");
        if (verified != Result::Ok)
            return verified;
    }
    if (info->state == ValidationState::Failed)
        return Result::VerificationFailed;
    if (!buffer)
        return Result::Ok;
    return readData(info->location, info->offset + offset, size, buffer);
}

Result ImageParser::validateAll()
{
    const Result list = readAndValidateSectionList();
    if (list != Result::Ok) {
        logTrace(0, "ImageParser::validateAll() - failed to readAndValidateSectionList()\n");
        return list;
    }
    for (const auto &[key, info] : m_sections) {
        const Result result = validateSection(info->id);
        if (result != Result::Ok) {
            logTrace(0, "ImageParser::validateAll() - failed to validate section (%u, %u, %u), err: %s (%u)\n",
                     info->id.type, info->id.index, info->id.subIndex, displayName(result), uint32_t(result));
            return result;
        }
    }
    return Result::Ok;
}

Result ImageParser::getHeaderInfo(uint32_t *version, uint32_t *swVersion, uint32_t *product)
{
    const Result header = readAndValidateHeader();
    if (header != Result::Ok)
        return header;
    if (version)
        *version = m_header.version;
    if (swVersion)
        *swVersion = m_header.swVersion;
    if (product)
        *product = m_header.product;
    return Result::Ok;
}

Result ImageParser::getProductSpecificFields(uint32_t *present, std::array<uint8_t, ProductSpecificFieldsSize> *fields)
{
    const Result header = readAndValidateHeader();
    if (header != Result::Ok)
        return header;
    if (present)
        *present = m_header.productSpecificFieldsPresent;
    if (fields && m_header.productSpecificFieldsPresent != 0)
        *fields = m_header.productSpecificFields;
    return Result::Ok;
}

Result ImageParser::getSectionListPlacement(PlacementInfo &placement)
{
    const Result header = readAndValidateHeader();
    if (header != Result::Ok)
        return header;
    placement = m_header.sectionList;
    return Result::Ok;
}

Result ImageParser::getSectionListVerificationMethods(std::vector<VerificationType> &types)
{
    const Result header = readAndValidateHeader();
    if (header != Result::Ok)
        return header;
    types.clear();
    for (uint32_t i = 0; i < usedSlots(m_header.sectionListVerification); ++i)
        types.push_back(m_header.sectionListVerification.entries[i].type);
    return Result::Ok;
}

Result ImageParser::getSectionPlacement(const SectionId &id, PlacementInfo &placement)
{
    const Result header = readAndValidateHeader();
    if (header != Result::Ok)
        return header;
    const SectionListEntry *entry = findSectionListEntry(id);
    if (!entry)
        return Result::SectionNotFound;
    placement = entry->placement;
    return Result::Ok;
}

Result ImageParser::getSectionVerificationMethods(const SectionId &id, std::vector<VerificationType> &types)
{
    const Result header = readAndValidateHeader();
    if (header != Result::Ok)
        return header;
    const SectionListEntry *entry = findSectionListEntry(id);
    if (!entry)
        return Result::SectionNotFound;
    if (entry->verification.count > MaxVerificationEntries) {
        logTrace(0, "ImageParser::getSectionVerificationMethods() - failed, verification entry count %u > %u\n",
                 entry->verification.count, MaxVerificationEntries);
        return Result::InvalidImage;
    }
    types.clear();
    for (uint32_t i = 0; i < entry->verification.count; ++i)
        types.push_back(entry->verification.entries[i].type);
    return Result::Ok;
}

const SectionListEntry *ImageParser::findSectionListEntry(const SectionId &id) const
{
    const auto found = std::find_if(m_sectionListEntries.begin(), m_sectionListEntries.end(),
                                    [&](const SectionListEntry &entry) { return entry.id == id; });
    return found == m_sectionListEntries.end() ? nullptr : &*found;
}

const ImageParser::SectionMap *ImageParser::getSectionList()
{
    if (m_sections.empty())
        readAndValidateSectionList();
    return m_sections.empty() ? nullptr : &m_sections;
}

std::shared_ptr<const ImageParser::SectionInfo> ImageParser::getSectionInfo(const SectionId &id)
{
    if (m_sections.empty())
        readAndValidateSectionList();
    const auto found = m_sections.find(id.key());
    return found == m_sections.end() ? nullptr : found->second;
}

} // namespace Firmware::ImageInfoV2
