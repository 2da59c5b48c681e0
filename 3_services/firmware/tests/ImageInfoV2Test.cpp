#include "firmware/ImageInfoV2.h"

#include "FirmwareTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Firmware::ImageInfoV2;
using firmware_test::toQByteArray;
using testing_support::bytes;

TEST(ImageInfoV2Test, DisplayNames)
{
    EXPECT_STREQ(displayName(Result::Ok), "Ok");
    EXPECT_STREQ(displayName(Result::UnsupportedPlacementInfo), "UnsupportedPlacementInfo");
    EXPECT_STREQ(displayName(Result::VerificationDataInvalid), "VerificationDataInvalid");
    EXPECT_STREQ(displayName(Result::UnexpectedProduct), "UnexpectedProduct");
    EXPECT_STREQ(displayName(Result::IoOrderError), "IoOrderError");
    EXPECT_STREQ(displayName(Result::InternalError), "InternalError");
    EXPECT_STREQ(displayName(Result(21)), "Unknown");

    EXPECT_STREQ(displayName(VerificationPolicy::All), "All");
    EXPECT_STREQ(displayName(VerificationPolicy::AllSupported), "AllSupported");
    EXPECT_STREQ(displayName(VerificationPolicy::One), "One");
    EXPECT_STREQ(displayName(VerificationPolicy::None), "None");
    EXPECT_STREQ(displayName(VerificationPolicy(4)), "Unknown");

    EXPECT_STREQ(displayName(VerificationDataPolicy::All), "All");
    EXPECT_STREQ(displayName(VerificationDataPolicy::UnusedOnly), "UnusedOnly");
    EXPECT_STREQ(displayName(VerificationDataPolicy::OnDataValidationFail), "OnDataValidationFail");
    EXPECT_STREQ(displayName(VerificationDataPolicy::None), "None");
    EXPECT_STREQ(displayName(VerificationDataPolicy(4)), "Unknown");

    EXPECT_STREQ(displayName(VerificationType::Crc32b), "Crc32b");
    EXPECT_STREQ(displayName(VerificationType::Crc64EcmaMt25), "Crc64EcmaMt25");
    EXPECT_STREQ(displayName(VerificationType::Sha256), "Sha256");
    EXPECT_STREQ(displayName(VerificationType::Sha512), "Sha512");
    EXPECT_STREQ(displayName(VerificationType::Invalid), "Invalid");
    EXPECT_STREQ(displayName(VerificationType(1)), "Unknown");

    EXPECT_STREQ(displayName(EncryptionType::PlainText), "PlainText");
    EXPECT_STREQ(displayName(EncryptionType::Aes256Cbc), "Aes256Cbc");
    EXPECT_STREQ(displayName(EncryptionType::Aes256Ctr), "Aes256Ctr");
    EXPECT_STREQ(displayName(EncryptionType::ChaCha20Poly1305), "ChaCha20Poly1305");
    EXPECT_STREQ(displayName(EncryptionType(255)), "Unknown");

    EXPECT_STREQ(displayName(Product::Tarvo), "Tarvo");
    EXPECT_STREQ(displayName(Product(1)), "Unknown");
}

template<typename Record> QByteArray encoded(const Record &record)
{
    QByteArray out(int(Record::Size), '\x5A');
    record.encode(reinterpret_cast<uint8_t *>(out.data()));
    return out;
}

template<typename Record> Record decoded(const QByteArray &in)
{
    return Record::decode(reinterpret_cast<const uint8_t *>(in.constData()));
}

TEST(ImageInfoV2Test, PlacementInfoLayout)
{
    EXPECT_BYTES(encoded(PlacementInfo{}), bytes({0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    const PlacementInfo placement{2, 3, 0xA1B2C3D4E5F6ull, 0x01020304, 0x11223344};
    const QByteArray expected = bytes({
        0x02, // imageLocation
        0x03, // destinationLocation
        0xB2, 0xA1, // destinationOffset bits 47..32
        0xF6, 0xE5, 0xD4, 0xC3, // destinationOffset bits 31..0
        0x04, 0x03, 0x02, 0x01, // imageOffset
        0x44, 0x33, 0x22, 0x11, // length
    });
    EXPECT_BYTES(encoded(placement), expected);
    EXPECT_EQ(decoded<PlacementInfo>(expected), placement);

    EXPECT_EQ(placement.location(0), 2);
    EXPECT_EQ(placement.offset(0), 0x01020304u);
    EXPECT_EQ(placement.location(1), 3);
    EXPECT_EQ(placement.offset(1), 0xA1B2C3D4E5F6ull);
    // Any view but Destination is the image view.
    EXPECT_EQ(placement.location(7), 2);
}

TEST(ImageInfoV2Test, EncryptionAndVerificationRecords)
{
    EXPECT_BYTES(encoded(EncryptionInfo{}), bytes({0x00, 0x00, 0xFF, 0x00}));
    EXPECT_FALSE(EncryptionInfo{}.isEncrypted());
    const EncryptionInfo aes{uint8_t(EncryptionType::Aes256Ctr), 7};
    EXPECT_BYTES(encoded(aes), bytes({0x11, 0x00, 0x07, 0x00}));
    EXPECT_TRUE(aes.isEncrypted());
    EXPECT_EQ(decoded<EncryptionInfo>(bytes({0x11, 0xEE, 0x07, 0xEE})), aes) << "reserved bytes are ignored";

    QByteArray emptySlot(28, '\0');
    emptySlot[0] = char(0xFF);
    emptySlot[4] = char(0xFF);
    emptySlot[5] = char(0xFF);
    EXPECT_BYTES(encoded(VerificationEntry{}), emptySlot);

    VerificationEntry entry;
    entry.type = VerificationType::Crc64EcmaMt25;
    entry.placement = {0, 0, 0x120, 0x110, 8};
    entry.dataCrc = 0xDEADBEEF;
    const QByteArray entryBytes = encoded(entry);
    EXPECT_EQ(uint8_t(entryBytes[0]), 16);
    EXPECT_BYTES(entryBytes.mid(4, 16), encoded(entry.placement));
    EXPECT_BYTES(entryBytes.mid(20, 4), bytes({0xEF, 0xBE, 0xAD, 0xDE}));
    EXPECT_BYTES(entryBytes.mid(24, 4), bytes({0, 0, 0, 0}));

    VerificationEntries block;
    block.count = 1;
    block.entries[0] = entry;
    const QByteArray blockBytes = encoded(block);
    EXPECT_BYTES(blockBytes.left(8), bytes({1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_BYTES(blockBytes.mid(8, 28), entryBytes);
    for (int slot = 1; slot < 4; ++slot)
        EXPECT_BYTES(blockBytes.mid(8 + 28 * slot, 28), emptySlot) << "slot " << slot;

    // A count beyond four is kept as stored, for the reader to refuse.
    QByteArray damaged = blockBytes;
    damaged[0] = char(200);
    EXPECT_EQ(decoded<VerificationEntries>(damaged).count, 200);
}

TEST(ImageInfoV2Test, HeaderLayout)
{
    ImageHeader header;
    header.product = uint32_t(Product::Tarvo);
    header.swVersion = 0x01020304;
    header.productSpecificFieldsPresent = 1;
    for (uint32_t i = 0; i < ProductSpecificFieldsSize; ++i)
        header.productSpecificFields[i] = uint8_t(0xA0 + i);
    header.sectionList = {0, 0, 256, 256, 16};
    header.headerCrc = 0x04030201;

    const QByteArray out = encoded(header);
    ASSERT_EQ(out.size(), 256);
    EXPECT_EQ(out.left(4), QByteArray("IIV2"));
    EXPECT_BYTES(out.mid(4, 4), bytes({0xEC, 0x09, 0xA7, 0x88})); // magic2
    EXPECT_BYTES(out.mid(8, 8), bytes({1, 0, 0, 0, 0, 0, 0, 0})); // version, reserved
    EXPECT_BYTES(out.mid(16, 4), bytes({0, 0, 0, 0})); // product Tarvo
    EXPECT_BYTES(out.mid(20, 4), bytes({0x01, 0x02, 0x03, 0x04})); // swVersion, big-endian
    EXPECT_BYTES(out.mid(32, 4), bytes({1, 0, 0, 0})); // product-specific fields present
    EXPECT_EQ(uint8_t(out[36]), 0xA0);
    EXPECT_EQ(uint8_t(out[63]), 0xA0 + 27);
    EXPECT_BYTES(out.mid(64, 32), QByteArray(32, '\0'));
    EXPECT_BYTES(out.mid(96, 16), encoded(header.sectionList));
    EXPECT_BYTES(out.mid(112, 8), bytes({0x00, 0x00, 0xFF, 0x00, 0, 0, 0, 0}));
    EXPECT_BYTES(out.mid(120, 120), encoded(VerificationEntries{}));
    EXPECT_BYTES(out.mid(240, 4), bytes({0x01, 0x02, 0x03, 0x04})); // headerCrc as stored
    EXPECT_BYTES(out.mid(244, 12), QByteArray(12, '\xFF'));

    const ImageHeader back = decoded<ImageHeader>(out);
    EXPECT_EQ(back.magic1, Magic1);
    EXPECT_EQ(back.magic2, Magic2);
    EXPECT_EQ(back.swVersion, 0x01020304u);
    EXPECT_EQ(back.productSpecificFields, header.productSpecificFields);
    EXPECT_EQ(back.sectionList, header.sectionList);
    EXPECT_EQ(back.headerCrc, 0x04030201u);

    // The check covers bytes 0 to 239 only.
    QByteArray tail = out;
    tail[250] = 0;
    EXPECT_EQ(ImageHeader::computeCrc(reinterpret_cast<const uint8_t *>(tail.constData())),
              ImageHeader::computeCrc(reinterpret_cast<const uint8_t *>(out.constData())));
    QByteArray body = out;
    body[239] = 1;
    EXPECT_NE(ImageHeader::computeCrc(reinterpret_cast<const uint8_t *>(body.constData())),
              ImageHeader::computeCrc(reinterpret_cast<const uint8_t *>(out.constData())));
}

TEST(ImageInfoV2Test, SectionKeysOrderTypeFirst)
{
    const SectionId a{0, 65535, 255};
    const SectionId b{1, 0, 0};
    const SectionId high{200, 0, 0};
    EXPECT_LT(a.key(), b.key());
    EXPECT_LT(b.key(), high.key()) << "the key compares unsigned";
    EXPECT_EQ((SectionId{0x12, 0x3456, 0x78}.key()), 0x12345678u);
    EXPECT_EQ(SectionId::fromKey(0x12345678u), (SectionId{0x12, 0x3456, 0x78}));
}

TEST(ImageInfoV2Test, SectionListEntryLayout)
{
    SectionListEntry entry;
    entry.id = {2, 0x0102, 3};
    entry.placement = {0, 0, 0x400, 0x200, 100};
    entry.encryption = {uint8_t(EncryptionType::Aes256Cbc), 9};
    entry.attributes = 0xCAFEF00D;
    entry.flags = SectionFlagLocked;
    entry.setName("0123456789abcdef-cut");
    entry.verification.count = 1;
    entry.verification.entries[0].type = VerificationType::Crc32b;

    const QByteArray out = encoded(entry);
    ASSERT_EQ(out.size(), 176);
    EXPECT_BYTES(out.left(4), bytes({0x02, 0x02, 0x01, 0x03})); // type, index, subIndex
    EXPECT_BYTES(out.mid(4, 16), encoded(entry.placement));
    EXPECT_BYTES(out.mid(20, 4), bytes({0x10, 0x00, 0x09, 0x00}));
    EXPECT_BYTES(out.mid(24, 4), bytes({0x0D, 0xF0, 0xFE, 0xCA}));
    EXPECT_BYTES(out.mid(28, 3), bytes({0x01, 0x00, 0x00}));
    EXPECT_EQ(out.mid(31, 16), QByteArray("0123456789abcdef")) << "a longer name is cut to 16 characters";
    EXPECT_EQ(uint8_t(out[47]), 0);
    EXPECT_BYTES(out.mid(48, 8), QByteArray(8, '\0'));
    EXPECT_BYTES(out.mid(56, 120), encoded(entry.verification));

    const SectionListEntry back = decoded<SectionListEntry>(out);
    EXPECT_EQ(back.id, entry.id);
    EXPECT_EQ(back.placement, entry.placement);
    EXPECT_EQ(back.encryption, entry.encryption);
    EXPECT_EQ(back.attributes, entry.attributes);
    EXPECT_EQ(back.flags, entry.flags);
    EXPECT_EQ(back.name(), "0123456789abcdef");

    // The name ends at its first NUL byte and never runs past the field.
    QByteArray shortName = out;
    shortName[34] = 0;
    EXPECT_EQ(decoded<SectionListEntry>(shortName).name(), "012");
    QByteArray unterminated = out;
    unterminated[47] = 'X';
    EXPECT_EQ(decoded<SectionListEntry>(unterminated).name(), "0123456789abcdef");

    EXPECT_EQ(sectionListLength(0), 16u);
    EXPECT_EQ(MaxSectionListLength, 44896u);
}

} // namespace
