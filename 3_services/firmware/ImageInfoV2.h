#pragma once
// The firmware image container ("IIV2"): its records, constants, enumerations and display names,
// with their serialisers. Shared by the data interfaces, calculators, parser, builder and merger.
//
// An image is a 256-byte header at offset 0 of location 0, a section list of 16 + 176 x n bytes
// that the header points to, the sections and the items of verification data (digests). Every
// multi-byte field is little-endian except the header's software version, which is big-endian.
// Each placed item has a PlacementInfo with two views: where its bytes lie in the image, and
// where they are meant to go on the device (the destination). The header guards the section list
// and every section-list entry guards its section with up to four verification entries; each
// entry points to a digest and guards the digest with its own CRC-32 (`dataCrc`).
//
// Records decode every bit they hold, including values a valid image never has (a verification
// count above 4, a section-list length that disagrees with its count); the parser checks them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Firmware::ImageInfoV2 {

using ByteVector = std::vector<uint8_t>;

// Result of the parser, builder, merger and in-place calculators.
enum class Result : uint32_t {
    Ok = 0,
    UnsupportedPlacementInfo = 1,
    LocationNotSupported = 2,
    PlacementsFinalised = 3,
    PlacementsNotFinalised = 4,
    UnsupportedVerificationMethod = 5,
    TooManyVerificationMethods = 6,
    VerificationFailed = 7,
    VerificationDataInvalid = 8,
    InvalidImage = 9,
    UnexpectedProduct = 10,
    IoError = 11,
    IoOrderError = 12,
    AlignmentError = 13,
    OutOfBounds = 14,
    BufferTooSmall = 15,
    InsufficientData = 16,
    DuplicateSection = 17,
    SectionNotFound = 18,
    InvalidArgument = 19,
    InternalError = 20,
};

// Which verification entries of an item must be checked.
enum class VerificationPolicy : uint8_t {
    All = 0, // every entry
    AllSupported = 1, // every entry for which a calculator exists
    One = 2, // one entry is enough
    None = 3, // no entry: the data is not verified
};

// When the CRC-32 of a stored digest (`dataCrc`) is checked.
enum class VerificationDataPolicy : uint8_t {
    All = 0, // every entry's digest
    UnusedOnly = 1, // only the digests that were not used to verify the data
    OnDataValidationFail = 2, // a used digest when the data failed with it; unused ones never
    None = 3, // never
};

enum class VerificationType : uint8_t {
    Crc32b = 0,
    Crc64EcmaMt25 = 16,
    Sha256 = 64, // declared only: no calculator exists
    Sha512 = 65, // declared only: no calculator exists
    Invalid = 255,
};

// Recorded per section and copied by the merger; nothing in the system encrypts or decrypts.
enum class EncryptionType : uint8_t {
    PlainText = 0,
    Aes256Cbc = 16,
    Aes256Ctr = 17,
    ChaCha20Poly1305 = 32,
};

enum class Product : uint32_t {
    Tarvo = 0,
};

// How a reader resolves placements: where the bytes lie in the image, or where they go.
enum class PlacementView : uint8_t {
    Image = 0,
    Destination = 1,
};

// Mode of a data interface, fixed at construction.
enum class Mode : uint8_t {
    Read = 0,
    Write = 1,
    ReadWrite = 2,
};

// Display names; any other value gives "Unknown".
const char *displayName(Result result);
const char *displayName(VerificationPolicy policy);
const char *displayName(VerificationDataPolicy policy);
const char *displayName(VerificationType type);
const char *displayName(EncryptionType type);
const char *displayName(Product product);

constexpr uint32_t Magic1 = 0x32564949; // "IIV2"
constexpr uint32_t Magic2 = 0x88A709EC;
constexpr uint32_t FormatVersion = 1;
// A product field of 0xFFFFFFFF: any product (parser), not set (builder).
constexpr uint32_t AnyProduct = 0xFFFFFFFF;
constexpr uint8_t NoLocation = 255;
constexpr uint32_t MaxVerificationEntries = 4;
constexpr uint32_t MaxSections = 255; // the section count is one byte
constexpr uint64_t MaxDestinationOffset = 0xFFFFFFFFFFFFull; // 48 bits
constexpr uint32_t MaxSectionNameLength = 16;
constexpr uint8_t SectionFlagLocked = 0x01; // keeps its destination offset when images are merged
constexpr uint32_t ProductSpecificFieldsSize = 28;

// Digest sizes of the two supported types.
constexpr uint32_t Crc32bDigestSize = 4;
constexpr uint32_t Crc64DigestSize = 8;

// (type, index, subIndex); ordered and unique within an image by key().
struct SectionId
{
    uint8_t type = uint8_t(VerificationType::Invalid); // 255 = Invalid
    uint16_t index = 0;
    uint8_t subIndex = 0;

    uint32_t key() const { return uint32_t(type) << 24 | uint32_t(index) << 8 | subIndex; }
    static SectionId fromKey(uint32_t key) { return {uint8_t(key >> 24), uint16_t(key >> 8), uint8_t(key)}; }
    bool operator==(const SectionId &other) const { return key() == other.key(); }
    bool operator!=(const SectionId &other) const { return key() != other.key(); }
};

constexpr uint8_t InvalidSectionType = 255;

// Where an item lies in the image view and where it goes in the destination view (16 bytes).
struct PlacementInfo
{
    static constexpr uint32_t Size = 16;

    uint8_t imageLocation = NoLocation;
    uint8_t destinationLocation = NoLocation;
    uint64_t destinationOffset = 0; // 48 bits
    uint32_t imageOffset = 0;
    uint32_t length = 0; // the same in both views

    // The location and offset in a view: 1 is Destination, any other value Image.
    uint8_t location(uint8_t view) const;
    uint64_t offset(uint8_t view) const;

    void encode(uint8_t *out) const;
    static PlacementInfo decode(const uint8_t *in);
    bool operator==(const PlacementInfo &other) const;
    bool operator!=(const PlacementInfo &other) const { return !(*this == other); }
};

// Encryption of the described bytes (4 bytes); the default is PlainText with no parameter.
struct EncryptionInfo
{
    static constexpr uint32_t Size = 4;

    uint8_t encryption = uint8_t(EncryptionType::PlainText);
    uint8_t encryptionParam = 255; // 255: no parameter

    bool isEncrypted() const { return encryption != 0; }
    void encode(uint8_t *out) const;
    static EncryptionInfo decode(const uint8_t *in);
    bool operator==(const EncryptionInfo &other) const
    {
        return encryption == other.encryption && encryptionParam == other.encryptionParam;
    }
};

// One way an item is verified: the placement of its stored digest and the digest's CRC-32
// (28 bytes). An empty slot has type Invalid and the unplaced placement.
struct VerificationEntry
{
    static constexpr uint32_t Size = 28;

    VerificationType type = VerificationType::Invalid;
    PlacementInfo placement;
    uint32_t dataCrc = 0;

    void encode(uint8_t *out) const;
    static VerificationEntry decode(const uint8_t *in);
};

// Up to four verification entries of one item (120 bytes). `count` is kept as stored: a reader
// must refuse a count above MaxVerificationEntries before it indexes the slots.
struct VerificationEntries
{
    static constexpr uint32_t Size = 120;

    uint8_t count = 0;
    std::array<VerificationEntry, MaxVerificationEntries> entries{};

    void encode(uint8_t *out) const;
    static VerificationEntries decode(const uint8_t *in);
};

// The image header (256 bytes at offset 0 of location 0). Reserved bytes 244 to 255 are 0xFF and
// lie outside the header check; all other reserved bytes are 0.
struct ImageHeader
{
    static constexpr uint32_t Size = 256;
    static constexpr uint32_t CrcOffset = 240; // headerCrc covers bytes 0 to 239

    uint32_t magic1 = Magic1;
    uint32_t magic2 = Magic2;
    uint32_t version = FormatVersion;
    uint32_t product = AnyProduct;
    uint32_t swVersion = 0; // stored big-endian
    uint32_t productSpecificFieldsPresent = 0;
    std::array<uint8_t, ProductSpecificFieldsSize> productSpecificFields{};
    PlacementInfo sectionList;
    EncryptionInfo sectionListEncryption;
    VerificationEntries sectionListVerification;
    uint32_t headerCrc = 0;

    // Writes every field as it is, headerCrc included.
    void encode(uint8_t *out) const;
    static ImageHeader decode(const uint8_t *in);
    // The CRC-32 of bytes 0 to 239 of an encoded header.
    static uint32_t computeCrc(const uint8_t *bytes);
};

// The first 16 bytes of the section list: byte 0 is the number of entries.
struct SectionListHead
{
    static constexpr uint32_t Size = 16;

    uint8_t count = 0;

    void encode(uint8_t *out) const;
    static SectionListHead decode(const uint8_t *in);
};

// One entry of the section list (176 bytes).
struct SectionListEntry
{
    static constexpr uint32_t Size = 176;
    static constexpr uint32_t NameFieldSize = 17;

    SectionId id;
    PlacementInfo placement;
    EncryptionInfo encryption;
    uint32_t attributes = 0;
    uint8_t flags = 0;
    std::array<uint8_t, NameFieldSize> nameField{}; // NUL-padded; the last byte is written 0
    VerificationEntries verification;

    // The name up to its first NUL byte, at most 16 characters.
    std::string name() const;
    // Stores the first 16 bytes of the name, padded with NUL bytes.
    void setName(const std::string &name);

    void encode(uint8_t *out) const;
    static SectionListEntry decode(const uint8_t *in);
};

// Length of a section list of n entries.
constexpr uint32_t sectionListLength(uint32_t sectionCount)
{
    return SectionListHead::Size + SectionListEntry::Size * sectionCount;
}
// The longest valid section list: 44,896 bytes.
constexpr uint32_t MaxSectionListLength = sectionListLength(MaxSections);

// The CRC-32 of IEEE 802.3 (zlib's), continued from `previous`; 0 starts a new one.
uint32_t crc32Ieee(const uint8_t *data, uint32_t length, uint32_t previous);

// Rounds a length up to the 4-byte alignment of items in a written image.
constexpr uint64_t alignedLength(uint64_t length)
{
    return (length + 3) & ~uint64_t(3);
}

} // namespace Firmware::ImageInfoV2
