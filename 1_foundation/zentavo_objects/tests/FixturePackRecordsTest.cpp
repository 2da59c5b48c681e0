#include "zentavo_objects/CachedProfile.h"
#include "zentavo_objects/FixturePackEntry.h"
#include "zentavo_objects/FixturePackId.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/TypeCodes.h"

#include "zentavo_objects/tests/ObjectTestSupport.h"

#include <gtest/gtest.h>

using namespace object_test;

namespace {

const QUuid SomeUuid(QStringLiteral("{6b1f3c2a-9d4e-4f7a-8b21-0c5d3e7f9a10}"));

} // namespace

TEST(FixturePackRecordsTest, IdsOrderByVersionThenIssueThenUuid)
{
    const QUuid low(QStringLiteral("{00000000-0000-4000-8000-000000000001}"));
    const QUuid high(QStringLiteral("{00000000-0000-4000-8000-000000000002}"));
    // Ascending: a release before RC, RC before BETA, BETA before DEBUG of the same number.
    const FixturePackId ascending[] = {
        FixturePackId(high, SoftwareVersion(1, 1, 9, 0xC5), 9), FixturePackId(low, SoftwareVersion(1, 2, 0), 0),
        FixturePackId(high, SoftwareVersion(1, 2, 0), 0),       FixturePackId(low, SoftwareVersion(1, 2, 0), 1),
        FixturePackId(low, SoftwareVersion(1, 2, 0, 0x41), 0),  FixturePackId(low, SoftwareVersion(1, 2, 0, 0x81), 0),
        FixturePackId(low, SoftwareVersion(1, 2, 0, 0xC1), 0),  FixturePackId(low, SoftwareVersion(1, 2, 1), 0),
    };
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        EXPECT_LT(ascending[i], ascending[i + 1]) << i;
        EXPECT_FALSE(ascending[i + 1] < ascending[i]) << i;
        EXPECT_NE(ascending[i], ascending[i + 1]) << i;
    }
    EXPECT_TRUE(ascending[1].isSameRelease(FixturePackId(low, SoftwareVersion(1, 2, 0), 7)));
    EXPECT_FALSE(ascending[1].isSameRelease(ascending[2]));
}

TEST(FixturePackRecordsTest, IdTextAndByteForms)
{
    struct Case
    {
        FixturePackId id;
        const char *text;
    };
    const Case cases[] = {
        {FixturePackId(QUuid(), SoftwareVersion(0, 0, 0), 0), "{00000000-0000-0000-0000-000000000000}_0.0_Issue_A"},
        {FixturePackId(SomeUuid, SoftwareVersion(2, 1, 0), 1), "{6b1f3c2a-9d4e-4f7a-8b21-0c5d3e7f9a10}_2.1_Issue_B"},
        {FixturePackId(SomeUuid, SoftwareVersion(3, 6, 2, 0x84), 0),
         "{6b1f3c2a-9d4e-4f7a-8b21-0c5d3e7f9a10}_3.6.2.BETA4_Issue_A"},
        {FixturePackId(SomeUuid, SoftwareVersion(1, 0, 0), 25), "{6b1f3c2a-9d4e-4f7a-8b21-0c5d3e7f9a10}_1.0_Issue_Z"},
        {FixturePackId(SomeUuid, SoftwareVersion(1, 0, 0), 26), "{6b1f3c2a-9d4e-4f7a-8b21-0c5d3e7f9a10}_1.0_Issue_#"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.id.toString(), QString::fromLatin1(c.text));
        EXPECT_EQ(FixturePackId::fromByteArray(c.id.toByteArray()), c.id) << c.text;
    }

    const FixturePackId id(SomeUuid, SoftwareVersion(3, 6, 2, 4), 1);
    const QByteArray bytes = id.toByteArray();
    ASSERT_EQ(bytes.size(), FixturePackId::ByteSize);
    EXPECT_EQ(bytes.left(16), SomeUuid.toRfc4122());
    EXPECT_EQ(bytes.mid(16).toHex(), QByteArray("0306020401"));
    EXPECT_EQ(FixturePackId::fromByteArray(bytes + "tail"), id);
    EXPECT_EQ(FixturePackId::fromByteArray(bytes.left(20)), FixturePackId());
    EXPECT_EQ(FixturePackId().firmwareVersion, 0xFFFFFFFFu);
    EXPECT_EQ(FixturePackId().issue, 0xFF);
}

TEST(FixturePackRecordsTest, ArchiveForms)
{
    const FixturePackId id(SomeUuid, SoftwareVersion(3, 6, 2, 4), 1);
    const QByteArray idBytes = streamOf([&](OutStream &out) { out << id; });
    EXPECT_EQ(idBytes.mid(idBytes.size() - 5).toHex(), QByteArray("0306020401"));
    FixturePackId readId;
    BytesInStream idIn(idBytes);
    idIn.stream() >> readId;
    EXPECT_EQ(readId, id);

    FixturePackFixtureEntry entry;
    entry.key = FixTemplateKey(10, 1, 0x032C);
    entry.name = QStringLiteral("Panel");
    entry.toolVersion = SoftwareVersion(2, 3, 4, 0x45);
    entry.revision = 12;
    entry.releaseNote = QStringLiteral("note");
    entry.parts.push_back({FixturePackFirmwarePart{3, {{-1, QStringLiteral("x.ldc")}}}});
    const QByteArray entryBytes = streamOf([&](OutStream &out) { writeValueBlock(out, entry); });
    FixturePackFixtureEntry readEntry;
    BytesInStream entryIn(entryBytes);
    readValueBlock(entryIn.stream(), readEntry);
    EXPECT_EQ(readEntry.key, entry.key);
    // -1 travels as its low 8 bits and reads back as 255; parts are not stored.
    EXPECT_EQ(readEntry.spare1, 255);
    EXPECT_EQ(readEntry.spare2, 255);
    EXPECT_EQ(readEntry.spare3, 255);
    EXPECT_EQ(readEntry.fixtureClass, 255);
    EXPECT_EQ(readEntry.name, entry.name);
    EXPECT_EQ(readEntry.toolVersion, entry.toolVersion);
    EXPECT_EQ(readEntry.revision, 12);
    EXPECT_EQ(readEntry.releaseNote, entry.releaseNote);
    EXPECT_TRUE(readEntry.parts.empty());
}

TEST(FixturePackRecordsTest, CachedProfileStreamsEverythingButItsPath)
{
    Calvio::CachedProfile profile;
    profile.metadata.name = QStringLiteral("Warm");
    profile.metadata.id = SomeUuid;
    profile.metadata.identity = FixTemplateKey(2, 1, 0x032C);
    profile.metadata.softwareVersion = SoftwareVersion(2, 1, 0, 0x43);
    profile.metadata.firmwareVersion = SoftwareVersion(1, 4, 2);
    profile.metadata.firmwareRevision = 12;
    profile.metadata.note = QStringLiteral("n");
    profile.metadata.operatingModes = {{0, QStringLiteral("Normal")}, {3, QStringLiteral("Bright")}};
    profile.metadata.timestamp = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
    profile.path = QStringLiteral("/profiles/warm.kvp");
    const QByteArray bytes = streamOf([&](OutStream &out) { profile.write(out); });
    // The software version right after the key block: 2.1.0 RC3 as major, minor, patch, suffix.
    EXPECT_TRUE(bytes.toHex().contains("02010043"));

    Calvio::CachedProfile read;
    read.metadata.operatingModes = {{9, QStringLiteral("stale")}};
    BytesInStream in(bytes);
    read.read(in.stream());
    EXPECT_EQ(read.metadata, profile.metadata);
    EXPECT_TRUE(read.path.isEmpty());

    const std::unique_ptr<Archive::ObjectBase> copy = profile.clone();
    const auto *clone = dynamic_cast<const Calvio::CachedProfile *>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->metadata, profile.metadata);
    EXPECT_EQ(clone->path, profile.path);
    EXPECT_EQ(clone->id(), Archive::INVALID_OBJECT);

    // A count beyond the data fails before anything is allocated.
    const QByteArray corrupt = streamOf([&](OutStream &out) {
        out << profile.metadata.name << profile.metadata.id;
        writeValueBlock(out, profile.metadata.identity);
        out << quint32(0) << quint32(0) << quint16(0) << QString();
        out.beginType(Archive::TypeCode::Map, true);
        out << quint32(0x7FFFFFFF);
    });
    Calvio::CachedProfile damaged;
    BytesInStream corruptIn(corrupt);
    EXPECT_ANY_THROW(damaged.read(corruptIn.stream()));

    Calvio::CachedProfile factory;
    EXPECT_EQ(factory.metadata.identity, FixTemplateKey());
    EXPECT_EQ(factory.metadata.firmwareRevision, 0xFFFF);
    EXPECT_TRUE(factory.path.isEmpty());
}
