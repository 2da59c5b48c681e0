#pragma once
// Reads one firmware image through a random-access data interface: checks its header and section
// list, and reads and verifies sections on demand, whole, into a caller's buffer or in pieces.
//
// Verification streams: a section's bytes pass once, in chunks of `chunkSize` bytes, through every
// calculator paired with one of its verification entries, and the digests are compared with the
// ones the image stores. In-place calculators are asked first. The two policies say what must be
// verified and when the CRC-32 of a stored digest is checked. Section data never has to fit in
// memory: a pass holds one chunk at a time, or writes straight into the caller's buffer.
//
// The header and the section list are read at most once; their results, good or bad, stay for
// the parser's life. Each section moves from NotValidated to Validated or Failed on its first
// verification and never back; an I/O failure leaves it NotValidated. Every failure is one trace
// line and a Result; nothing throws. Held by shared pointer; used by one thread at a time.

#include "firmware/AbstractRandomAccessDataInterface.h"
#include "firmware/AbstractVerificationCalculator.h"
#include "firmware/ImageInfoV2.h"
#include "firmware/InPlaceVerificationCalculator.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Firmware::ImageInfoV2 {

class ImageParser
{
public:
    enum class ValidationState : uint8_t {
        NotValidated = 0,
        Failed = 1,
        Validated = 2,
    };

    // One section of the list, resolved in the parser's placement view.
    struct SectionInfo
    {
        std::string name; // at most 16 characters
        SectionId id;
        uint8_t encryption = uint8_t(EncryptionType::PlainText);
        uint8_t encryptionParam = 255;
        ValidationState state = ValidationState::NotValidated;
        uint8_t location = NoLocation;
        uint64_t offset = 0;
        uint32_t length = 0;
        uint32_t attributes = 0;
        uint8_t flags = 0;
    };

    using SectionMap = std::map<uint32_t, std::shared_ptr<SectionInfo>>; // by section key
    using CalculatorList = std::vector<std::shared_ptr<AbstractVerificationCalculator>>;
    using InPlaceCalculatorList = std::vector<std::shared_ptr<InPlaceVerificationCalculator>>;

    // Nothing is read here. `placementView` 1 resolves placements in the destination view, any
    // other value in the image view. `expectedProduct` AnyProduct accepts any product. Empty
    // calculator slots are skipped. A chunk size of 0 is taken as 1.
    ImageParser(std::shared_ptr<AbstractRandomAccessDataInterface> imageReader, uint8_t placementView,
                VerificationPolicy verificationPolicy, VerificationDataPolicy verificationDataPolicy,
                uint32_t expectedProduct, InPlaceCalculatorList inPlaceCalculators, CalculatorList calculators,
                uint32_t chunkSize);
    // Finishes the data interface.
    ~ImageParser();

    ImageParser(const ImageParser &) = delete;
    ImageParser &operator=(const ImageParser &) = delete;

    // Initialises the data interface, then reads and checks the header, once.
    Result readAndValidateHeader();
    // The header, then the section list: read, verified and indexed once.
    Result readAndValidateSectionList();

    // Verifies one whole section and, with a buffer of at least its length, reads it there.
    Result readSection(const SectionId &id, uint8_t *buffer, uint32_t size);
    Result validateSection(const SectionId &id) { return readSection(id, nullptr, 0); }
    // Reads `size` bytes from `offset` bytes into the section, after verifying the whole section
    // once; with no buffer it only verifies.
    Result readSection(const SectionId &id, uint32_t offset, uint8_t *buffer, uint32_t size);
    // Verifies every section in key order.
    Result validateAll();

    // Verifies one item against its entries and, with a buffer, leaves the item's bytes in it.
    Result readAndValidateData(uint8_t location, uint64_t offset, uint32_t length, const VerificationEntries &entries,
                               uint8_t *buffer);
    // The verification pass; `dataWasRead` tells whether the item's bytes passed through `buffer`.
    Result validateData(uint8_t location, uint64_t offset, uint32_t length, const VerificationEntries &entries,
                        uint8_t *buffer, bool &dataWasRead);
    // The in-place pass: appends the indices of the entries it verified to `used`.
    Result tryValidateDataWithInPlaceVcs(uint8_t location, uint64_t offset, uint32_t length,
                                         const VerificationEntries &entries, std::vector<uint32_t> &used);
    // Checks the `dataCrc` of the entries not in `used`, as the data policy asks.
    Result validateVerificationData(const VerificationEntries &entries, const std::vector<uint32_t> &used);
    // The stored digest of one entry.
    Result readVerificationData(const VerificationEntry &entry, ByteVector &out);
    // Reads through the data interface in chunks.
    Result readData(uint8_t location, uint64_t offset, uint32_t length, uint8_t *buffer);

    // These run readAndValidateHeader first and return its failure. Null out-values are skipped.
    Result getHeaderInfo(uint32_t *version, uint32_t *swVersion, uint32_t *product);
    // `fields` is copied only when the presence word is not 0.
    Result getProductSpecificFields(uint32_t *present, std::array<uint8_t, ProductSpecificFieldsSize> *fields);
    Result getSectionListPlacement(PlacementInfo &placement);
    Result getSectionListVerificationMethods(std::vector<VerificationType> &types);
    // SectionNotFound until the section list has been read.
    Result getSectionPlacement(const SectionId &id, PlacementInfo &placement);
    Result getSectionVerificationMethods(const SectionId &id, std::vector<VerificationType> &types);

    // The raw entries as read; empty before the section list has been read.
    const std::vector<SectionListEntry> &getSectionListEntries() const { return m_sectionListEntries; }
    // The first entry with the key of `id`, in list order; nullptr when none.
    const SectionListEntry *findSectionListEntry(const SectionId &id) const;
    // The sections, reading the section list when none are known yet; nullptr when still none.
    const SectionMap *getSectionList();
    std::shared_ptr<const SectionInfo> getSectionInfo(const SectionId &id);

private:
    // The section's info and raw entry, after the section list; logs for `operation` on failure.
    Result findSection(const SectionId &id, const char *operation, SectionInfo *&info, const SectionListEntry *&entry);
    // Verifies a section not yet verified and records the outcome in its state.
    Result verifySection(SectionInfo &info, const SectionListEntry &entry, uint8_t *buffer, const char *operation);
    bool checksDigestCrc(const VerificationEntry &entry, const ByteVector &stored) const;

    const std::shared_ptr<AbstractRandomAccessDataInterface> m_imageReader;
    const uint8_t m_placementView;
    const VerificationPolicy m_verificationPolicy;
    const VerificationDataPolicy m_verificationDataPolicy;
    const uint32_t m_expectedProduct;
    const uint32_t m_chunkSize;
    InPlaceCalculatorList m_inPlaceCalculators;
    CalculatorList m_calculators;

    ImageHeader m_header;
    bool m_headerRead = false;
    Result m_headerResult = Result::Ok;
    uint8_t m_headerState = 0; // 0 not checked, 1 CRC wrong, 2 CRC right

    SectionListHead m_sectionListHead;
    std::vector<SectionListEntry> m_sectionListEntries;
    SectionMap m_sections;
    bool m_sectionListRead = false;
    Result m_sectionListResult = Result::Ok;
    uint8_t m_sectionListState = 0; // 0 not read, 1 verification failed, 2 read and verified
};

} // namespace Firmware::ImageInfoV2
