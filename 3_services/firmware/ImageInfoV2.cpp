#include "firmware/ImageInfoV2.h"

#include "os/util/ByteOrder.h"
#include "os/util/Crc32.h"

#include <algorithm>
#include <cstring>

namespace Firmware::ImageInfoV2 {

const char *displayName(Result result)
{
    static const char *const names[] = {
        "Ok",
        "UnsupportedPlacementInfo",
        "LocationNotSupported",
        "PlacementsFinalised",
        "PlacementsNotFinalised",
        "UnsupportedVerificationMethod",
        "TooManyVerificationMethods",
        "VerificationFailed",
        "VerificationDataInvalid",
        "InvalidImage",
        "UnexpectedProduct",
        "IoError",
        "IoOrderError",
        "AlignmentError",
        "OutOfBounds",
        "BufferTooSmall",
        "InsufficientData",
        "DuplicateSection",
        "SectionNotFound",
        "InvalidArgument",
        "InternalError",
    };
    const auto value = uint32_t(result);
    return value < std::size(names) ? names[value] : "Unknown";
}

const char *displayName(VerificationPolicy policy)
{
    switch (policy) {
    case VerificationPolicy::All:
        return "All";
    case VerificationPolicy::AllSupported:
        return "AllSupported";
    case VerificationPolicy::One:
        return "One";
    case VerificationPolicy::None:
        return "None";
    }
    return "Unknown";
}

const char *displayName(VerificationDataPolicy policy)
{
    switch (policy) {
    case VerificationDataPolicy::All:
        return "All";
    case VerificationDataPolicy::UnusedOnly:
        return "UnusedOnly";
    case VerificationDataPolicy::OnDataValidationFail:
        return "OnDataValidationFail";
    case VerificationDataPolicy::None:
        return "None";
    }
    return "Unknown";
}

const char *displayName(VerificationType type)
{
    switch (type) {
    case VerificationType::Crc32b:
        return "Crc32b";
    case VerificationType::Crc64EcmaMt25:
        return "Crc64EcmaMt25";
    case VerificationType::Sha256:
        return "Sha256";
    case VerificationType::Sha512:
        return "Sha512";
    case VerificationType::Invalid:
        return "Invalid";
    }
    return "Unknown";
}

const char *displayName(EncryptionType type)
{
    switch (type) {
    case EncryptionType::PlainText:
        return "PlainText";
    case EncryptionType::Aes256Cbc:
        return "Aes256Cbc";
    case EncryptionType::Aes256Ctr:
        return "Aes256Ctr";
    case EncryptionType::ChaCha20Poly1305:
        return "ChaCha20Poly1305";
    }
    return "Unknown";
}

const char *displayName(Product product)
{
    return product == Product::Tarvo ? "Tarvo" : "Unknown";
}

uint32_t crc32Ieee(const uint8_t *data, uint32_t length, uint32_t previous)
{
    return crc32UpdateReflected(data, length, previous);
}

uint8_t PlacementInfo::location(uint8_t view) const
{
    return view == uint8_t(PlacementView::Destination) ? destinationLocation : imageLocation;
}

uint64_t PlacementInfo::offset(uint8_t view) const
{
    return view == uint8_t(PlacementView::Destination) ? destinationOffset : imageOffset;
}

void PlacementInfo::encode(uint8_t *out) const
{
    out[0] = imageLocation;
    out[1] = destinationLocation;
    writeLittleEndian16(out + 2, uint16_t(destinationOffset >> 32));
    writeLittleEndian32(out + 4, uint32_t(destinationOffset));
    writeLittleEndian32(out + 8, imageOffset);
    writeLittleEndian32(out + 12, length);
}

PlacementInfo PlacementInfo::decode(const uint8_t *in)
{
    PlacementInfo placement;
    placement.imageLocation = in[0];
    placement.destinationLocation = in[1];
    placement.destinationOffset = uint64_t(readLittleEndian16(in + 2)) << 32 | readLittleEndian32(in + 4);
    placement.imageOffset = readLittleEndian32(in + 8);
    placement.length = readLittleEndian32(in + 12);
    return placement;
}

bool PlacementInfo::operator==(const PlacementInfo &other) const
{
    return imageLocation == other.imageLocation && destinationLocation == other.destinationLocation &&
        destinationOffset == other.destinationOffset && imageOffset == other.imageOffset && length == other.length;
}

void EncryptionInfo::encode(uint8_t *out) const
{
    out[0] = encryption;
    out[1] = 0;
    out[2] = encryptionParam;
    out[3] = 0;
}

EncryptionInfo EncryptionInfo::decode(const uint8_t *in)
{
    return {in[0], in[2]};
}

void VerificationEntry::encode(uint8_t *out) const
{
    std::memset(out, 0, Size);
    out[0] = uint8_t(type);
    placement.encode(out + 4);
    writeLittleEndian32(out + 20, dataCrc);
}

VerificationEntry VerificationEntry::decode(const uint8_t *in)
{
    VerificationEntry entry;
    entry.type = VerificationType(in[0]);
    entry.placement = PlacementInfo::decode(in + 4);
    entry.dataCrc = readLittleEndian32(in + 20);
    return entry;
}

void VerificationEntries::encode(uint8_t *out) const
{
    std::memset(out, 0, 8);
    out[0] = count;
    for (uint32_t i = 0; i < MaxVerificationEntries; ++i)
        entries[i].encode(out + 8 + i * VerificationEntry::Size);
}

VerificationEntries VerificationEntries::decode(const uint8_t *in)
{
    VerificationEntries block;
    block.count = in[0];
    for (uint32_t i = 0; i < MaxVerificationEntries; ++i)
        block.entries[i] = VerificationEntry::decode(in + 8 + i * VerificationEntry::Size);
    return block;
}

void ImageHeader::encode(uint8_t *out) const
{
    std::memset(out, 0, Size);
    writeLittleEndian32(out + 0, magic1);
    writeLittleEndian32(out + 4, magic2);
    writeLittleEndian32(out + 8, version);
    writeLittleEndian32(out + 16, product);
    writeBigEndian32(out + 20, swVersion);
    writeLittleEndian32(out + 32, productSpecificFieldsPresent);
    std::copy(productSpecificFields.begin(), productSpecificFields.end(), out + 36);
    sectionList.encode(out + 96);
    sectionListEncryption.encode(out + 112);
    sectionListVerification.encode(out + 120);
    writeLittleEndian32(out + CrcOffset, headerCrc);
    std::memset(out + 244, 0xFF, Size - 244);
}

ImageHeader ImageHeader::decode(const uint8_t *in)
{
    ImageHeader header;
    header.magic1 = readLittleEndian32(in + 0);
    header.magic2 = readLittleEndian32(in + 4);
    header.version = readLittleEndian32(in + 8);
    header.product = readLittleEndian32(in + 16);
    header.swVersion = readBigEndian32(in + 20);
    header.productSpecificFieldsPresent = readLittleEndian32(in + 32);
    std::copy(in + 36, in + 36 + ProductSpecificFieldsSize, header.productSpecificFields.begin());
    header.sectionList = PlacementInfo::decode(in + 96);
    header.sectionListEncryption = EncryptionInfo::decode(in + 112);
    header.sectionListVerification = VerificationEntries::decode(in + 120);
    header.headerCrc = readLittleEndian32(in + CrcOffset);
    return header;
}

uint32_t ImageHeader::computeCrc(const uint8_t *bytes)
{
    return crc32Ieee(bytes, CrcOffset, 0);
}

void SectionListHead::encode(uint8_t *out) const
{
    std::memset(out, 0, Size);
    out[0] = count;
}

SectionListHead SectionListHead::decode(const uint8_t *in)
{
    SectionListHead head;
    head.count = in[0];
    return head;
}

std::string SectionListEntry::name() const
{
    const auto *begin = reinterpret_cast<const char *>(nameField.data());
    return std::string(begin, strnlen(begin, MaxSectionNameLength));
}

void SectionListEntry::setName(const std::string &name)
{
    nameField.fill(0);
    std::copy_n(name.begin(), std::min<size_t>(name.size(), MaxSectionNameLength), nameField.begin());
}

void SectionListEntry::encode(uint8_t *out) const
{
    std::memset(out, 0, Size);
    out[0] = id.type;
    writeLittleEndian16(out + 1, id.index);
    out[3] = id.subIndex;
    placement.encode(out + 4);
    encryption.encode(out + 20);
    writeLittleEndian32(out + 24, attributes);
    out[28] = flags;
    std::copy(nameField.begin(), nameField.end() - 1, out + 31);
    verification.encode(out + 56);
}

SectionListEntry SectionListEntry::decode(const uint8_t *in)
{
    SectionListEntry entry;
    entry.id = {in[0], readLittleEndian16(in + 1), in[3]};
    entry.placement = PlacementInfo::decode(in + 4);
    entry.encryption = EncryptionInfo::decode(in + 20);
    entry.attributes = readLittleEndian32(in + 24);
    entry.flags = in[28];
    std::copy(in + 31, in + 31 + NameFieldSize, entry.nameField.begin());
    entry.verification = VerificationEntries::decode(in + 56);
    return entry;
}

} // namespace Firmware::ImageInfoV2
