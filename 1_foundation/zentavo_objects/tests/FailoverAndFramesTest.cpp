#include "ObjectTestSupport.h"

#include "zentavo_objects/ArchiveImageData.h"
#include "zentavo_objects/FailoverNetworkState.h"
#include "zentavo_objects/FailoverProperties.h"
#include "zentavo_objects/FallbackFrame.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

namespace {

using object_test::baseBlock;
using object_test::cloneOf;
using object_test::failure;
using object_test::readObject;
using object_test::roundTrip;
using object_test::streamOf;
using testing_support::bytes;

std::string describe(const FailoverProperties &p)
{
    return QStringLiteral("%1 role %2 modes %3%4%5%6 timeouts %7/%8")
        .arg(p.enabled ? "on" : "off")
        .arg(int(p.role))
        .arg(p.modes[0])
        .arg(p.modes[1])
        .arg(p.modes[2])
        .arg(p.modes[3])
        .arg(p.partnerTimeout)
        .arg(p.partnerVideoTimeout)
        .toStdString();
}

std::string describe(const FailoverNetworkState &s)
{
    QString text = s.active ? QStringLiteral("active %1").arg(*s.active) : QStringLiteral("undecided");
    if (s.partner)
        text += QStringLiteral(" partner %1 '%2' '%3' %4/%5")
                    .arg(int(s.partner->role))
                    .arg(s.partner->serial, s.partner->name)
                    .arg(s.partner->absenceDuration)
                    .arg(s.partner->videoAbsenceDuration);
    return text.toStdString();
}

TEST(FailoverPropertiesTest, ReadsBothModeLayouts)
{
    const struct
    {
        uint16_t version;
        uint32_t code;
        int count; // -1: no count (the old fixed array)
        std::vector<bool> flags;
        const char *read;
    } cases[] = {
        {1, 33, -1, {false, true, false, true}, "on role 1 modes 0101 timeouts 7/9"},
        {403, 33, -1, {false, true, false, true}, "on role 1 modes 0101 timeouts 7/9"},
        {404, 34, 4, {false, true, false, true}, "on role 1 modes 0101 timeouts 7/9"},
        // Fewer flags leave the rest at their defaults (true, false, true, false).
        {404, 34, 2, {false, true}, "on role 1 modes 0110 timeouts 7/9"},
        {ProjectStreamVersion, 34, 0, {}, "on role 1 modes 1010 timeouts 7/9"},
        // More flags than modes: the extra ones are read and dropped.
        {ProjectStreamVersion, 34, 6, {false, false, false, false, true, true}, "on role 1 modes 0000 timeouts 7/9"},
    };
    for (const auto &c : cases) {
        const QByteArray data = streamOf(
            [&](OutStream &out) {
                out << true << quint8(1);
                out.beginType(c.code, true);
                if (c.count >= 0)
                    out << quint32(c.count);
                for (bool flag : c.flags)
                    out << flag;
                out << quint16(7) << quint16(9);
            },
            c.version);
        const std::unique_ptr<FailoverProperties> read = readObject<FailoverProperties>(data, c.version);
        ASSERT_TRUE(read);
        EXPECT_EQ(describe(*read), c.read) << c.version << " with " << c.count;
    }
}

TEST(FailoverPropertiesTest, DefaultsWriteAndReadBack)
{
    const FailoverProperties defaults;
    EXPECT_EQ(describe(defaults), "off role 0 modes 1010 timeouts 1/1");
    EXPECT_BYTES(streamOf([&](OutStream &out) { defaults.write(out); }),
                 bytes({0x00, 0x00, // off, primary
                        0x00, 0x22, 0x00, 0x00, 0x00, 0x04, // array block, 4
                        0x01, 0x00, 0x01, 0x00, // the modes
                        0x00, 0x01, 0x00, 0x01})); // timeouts
    EXPECT_EQ(describe(*roundTrip(defaults)), describe(defaults));

    FailoverProperties changed;
    changed.enabled = true;
    changed.role = FailoverRole::Backup;
    changed.setMode(FailoverMode::PreferPrimary, true);
    changed.setMode(FailoverMode::OnPartnerFail, false);
    changed.partnerTimeout = 30;
    changed.partnerVideoTimeout = 65535;
    EXPECT_TRUE(changed.mode(FailoverMode::PreferPrimary));
    EXPECT_EQ(describe(*roundTrip(changed)), describe(changed));
    EXPECT_EQ(describe(*cloneOf(changed)), describe(changed));
}

TEST(FailoverPropertiesTest, AModeCountBeyondTheDataFailsTheRead)
{
    const QByteArray data = streamOf([](OutStream &out) {
        out << true << quint8(0);
        out.beginType(34, true);
        out << quint32(1000000);
        out << true << true;
    });
    FailoverProperties properties;
    object_test::BytesInStream in(data, ProjectStreamVersion);
    EXPECT_EQ(failure([&] { properties.read(in.stream()); }), "Count 1000000 exceeds the data left in the stream");
}

TEST(FailoverNetworkStateTest, OptionalMembersOnTheStream)
{
    FailoverNetworkState unknown;
    EXPECT_BYTES(streamOf([&](OutStream &out) { unknown.write(out); }), bytes({0x00, 0x25, 0x00, 0x00}));
    EXPECT_EQ(describe(*roundTrip(unknown)), "undecided");

    FailoverNetworkState known;
    known.active = false;
    known.setPartnerRole(FailoverRole::Backup);
    known.setPartnerSerial(QStringLiteral("CV-1"));
    known.setPartnerName(QStringLiteral("Left"));
    known.setPartnerAbsenceDuration(12);
    known.setPartnerVideoAbsenceDuration(34);
    EXPECT_BYTES(streamOf([&](OutStream &out) { known.write(out); }),
                 bytes({0x00, 0x25, 0x01, 0x00, // active: present, false
                        0x01, 0x01, // partner, backup
                        0x00, 0x00, 0x00, 0x08, 0x00, 'C',  0x00, 'V', 0x00, '-', 0x00, '1', // serial
                        0x00, 0x00, 0x00, 0x08, 0x00, 'L',  0x00, 'e', 0x00, 'f', 0x00, 't', // name
                        0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x22}));
    EXPECT_EQ(describe(*roundTrip(known)), "active 0 partner 1 'CV-1' 'Left' 12/34");
    EXPECT_EQ(describe(*cloneOf(known)), describe(known));

    // Reading replaces what the object held.
    const std::unique_ptr<FailoverNetworkState> emptied = roundTrip(unknown);
    EXPECT_EQ(describe(*emptied), "undecided");
}

TEST(FailoverNetworkStateTest, OnlyTheRoleSetterMakesThePartnerKnown)
{
    FailoverNetworkState state;
    state.setPartnerName(QStringLiteral("Right"));
    state.setPartnerSerial(QStringLiteral("S"));
    state.setPartnerAbsenceDuration(5);
    state.setPartnerVideoAbsenceDuration(6);
    EXPECT_FALSE(state.partner);
    EXPECT_EQ(state.partnerText(), QString());
    state.setPartnerRole(FailoverRole::Primary);
    EXPECT_EQ(describe(state), "undecided partner 0 '' '' 0/0");
    state.setPartnerSerial(QStringLiteral("CV-2"));
    EXPECT_EQ(state.partnerText(), QStringLiteral("CV-2"));
    state.setPartnerName(QStringLiteral("Stage"));
    EXPECT_EQ(state.partnerText(), QStringLiteral("Stage (CV-2)"));
}

TEST(FallbackFrameTest, DefaultsAndRoundTrip)
{
    const FallbackFrame defaults;
    EXPECT_FALSE(defaults.enabled);
    EXPECT_EQ(defaults.frame, 0xFFFFFFFFu);
    EXPECT_BYTES(streamOf([&](OutStream &out) { defaults.write(out); }), bytes({0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
    FallbackFrame chosen;
    chosen.enabled = true;
    chosen.frame = 3;
    // No base block at any version.
    for (const uint16_t version : {uint16_t(300), ProjectStreamVersion}) {
        const std::unique_ptr<FallbackFrame> read =
            readObject<FallbackFrame>(streamOf([&](OutStream &out) { chosen.write(out); }, version), version);
        EXPECT_TRUE(read->enabled);
        EXPECT_EQ(read->frame, 3u);
    }
    EXPECT_EQ(cloneOf(chosen)->frame, 3u);
}

TEST(ArchiveImageDataTest, BaseBlockBefore404)
{
    ArchiveImageData image;
    image.data = QByteArray("\x89PNG", 4);
    const QByteArray current = streamOf([&](OutStream &out) { image.write(out); });
    EXPECT_BYTES(current, bytes({0x00, 0x00, 0x00, 0x04, 0x89, 'P', 'N', 'G'}));
    EXPECT_EQ(readObject<ArchiveImageData>(current, 404)->data, image.data);
    const QByteArray old = streamOf(
        [&](OutStream &out) {
            baseBlock(out);
            out << image.data;
        },
        403);
    EXPECT_EQ(readObject<ArchiveImageData>(old, 403)->data, image.data);
    const std::unique_ptr<ArchiveImageData> copy = cloneOf(image);
    EXPECT_EQ(copy->data.constData(), image.data.constData());
}

} // namespace
