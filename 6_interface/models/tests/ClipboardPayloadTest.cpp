/*
 * Checks the binary clipboard format of fixtures and groups in both directions, and the collecting
 * of its records from a project. Fixed sample contents go through the payload writers, are
 * compared byte for byte with annotated hex and are then read back. Hand-built streams behind a
 * valid header, and each shorter prefix of the sample bytes, show what the readers refuse. The
 * readers take the number of links per template as a function, so these format tests use a fixed
 * answer and need no project. The project test commits its edits first and then compares stored
 * values with the values shown on the canvas.
 */
#include "models/ClipboardPayload.h"
#include "models/ClipboardContent.h"

#include "command_helpers/GeometryCache.h"
#include "commands/tests/CommandHarness.h"
#include "testing/Bytes.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QDataStream>

#include <gtest/gtest.h>

namespace clipboard_payload_test {

using namespace ClipboardPayload;
using command_test::commitEdit;
using command_test::SmallProject;
using testing_support::hexBytes;

// The layout follows the library's default stream version: a Qt upgrade that changes it must be
// looked at (and the golden bytes below with it) before it ships.
TEST(ClipboardPayloadFormat, StreamVersionIsPinned)
{
    // Qt gives 5.13, 5.14 and 5.15 the same stream version, 19. The name and the number are
    // checked separately, so a change of either one shows up.
    EXPECT_EQ(QDataStream().version(), int(QDataStream::Qt_5_15));
    EXPECT_EQ(QDataStream().version(), 19);
}

// The explicit length makes the version exactly four bytes, which appear in the stream behind a
// length prefix of 4. The process id takes eight bytes there: 12345 is 0x3039.
const Header goldenHeader{QByteArray("\x01\x02\x03\x41", 4), 12345};

ClipboardFixtures goldenFixtures()
{
    // The link leads to fixture 8, which has no record here, and the round trip still succeeds:
    // the reader does not demand that a link's target be part of the payload.
    ClipboardFixtures content;
    content.fixtures.push_back(ClipboardFixture{7, FixTemplateKey(4, 3, 0x0102), 1.0, 2.5, -160.0, 2});
    content.links.push_back(ClipboardLink{7, 0xFF, 8});
    return content;
}

// The text after each # is annotation. Doubles are big-endian IEEE 754: C0 64 has the sign bit
// set, exponent 7 and fraction 1.25, so it reads as -(1.25 * 128) = -160. The whole payload is 101
// bytes long, 32 of them the bounds at the end.
const char goldenFixturesHex[] = R"(
    00 00 00 04  01 02 03 41              # version: a 4-byte QByteArray
    00 00 00 00 00 00 30 39               # process id 12345
    00 00 00 01                           # one fixture record
    00 00 00 07                           #   fixture id 7
    01 02 03 04                           #   template key: maker 0x0102, family 3, product 4
    3F F0 00 00 00 00 00 00               #   x 1.0
    40 04 00 00 00 00 00 00               #   y 2.5
    C0 64 00 00 00 00 00 00               #   rotation -160
    00 00 00 02                           #   layer 2
    00 00 00 01                           # one link record
    00 00 00 07  FF  00 00 00 08          #   from 7, link -1, to 8
    00 00 00 00 00 00 00 00               # bounds x 0
    00 00 00 00 00 00 00 00               #        y 0
    40 24 00 00 00 00 00 00               #        width 10
    40 34 00 00 00 00 00 00               #        height 20
)";

ClipboardGroups goldenGroups()
{
    // One group has every field filled, the other is as empty as a group can be, so both the
    // ordinary and the null encodings are pinned. The capacity of 2200 is not written; only the
    // ids of the set bits are.
    ClipboardGroups content;
    ClipboardGroup group{QStringLiteral("G"), QColor(255, 0, 0), 1.0, 2.5, QPointF(0.5, 0.0), 10.0, Bitvector(2200)};
    group.members.set(3);
    group.members.set(5);
    content.groups.push_back(group);
    content.groups.push_back(ClipboardGroup{QString(), QColor(0, 0, 255), 0.0, 0.0, QPointF(), 0.0, Bitvector(2200)});
    return content;
}

// A group payload starts with a complete fixture section, here two zero counts, before the group
// count. "G" is a byte length of 2 and one UTF-16 unit, while a null string is the length FF FF FF
// FF with nothing behind it. Colour channels are 16 bits wide, so 255 becomes 255 * 257 = 0xFFFF.
const char goldenGroupsHex[] = R"(
    00 00 00 04  01 02 03 41              # version
    00 00 00 00 00 00 30 39               # process id 12345
    00 00 00 00  00 00 00 00              # an empty fixture section: 0 records, 0 links
    00 00 00 02                           # two group records
    00 00 00 02  00 47                    #   name "G"
    01 FF FF FF FF 00 00 00 00 00 00      #   colour: RGB form, alpha, red, green, blue, pad
    3F F0 00 00 00 00 00 00               #   offset x 1.0
    40 04 00 00 00 00 00 00               #          y 2.5
    3F E0 00 00 00 00 00 00               #   anchor x 0.5
    00 00 00 00 00 00 00 00               #          y 0
    40 24 00 00 00 00 00 00               #   rotation 10
    00 00 00 02  00 00 00 03  00 00 00 05 #   members 3 and 5
    FF FF FF FF                           #   a null name
    01 FF FF 00 00 00 00 FF FF 00 00      #   colour blue
    00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00   # offset 0, 0
    00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00   # anchor 0, 0
    00 00 00 00 00 00 00 00               #   rotation 0
    00 00 00 00                           #   no members
    00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00   # bounds
    00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00
)";

// Answers 2 for whatever template key it gets, which makes -1, 0 and 1 the link indexes the
// readers accept in these tests.
int twoLinks(const FixTemplateKey &)
{
    return 2;
}

// Flattens the records into one string, so that a failed comparison prints both sides in full. The
// golden fixtures give "f7 01020304 (1,2.5) r-160 l2;l7/-1/8;". The link index goes through qint8
// because it is held as an unsigned byte, where 0xFF stands for -1. Coordinates print with six
// significant digits, so smaller differences do not show.
std::string describe(const ClipboardFixtures &content)
{
    std::string text;
    for (const ClipboardFixture &f : content.fixtures)
        text += QStringLiteral("f%1 %2 (%3,%4) r%5 l%6;")
                    .arg(f.clipboardId)
                    .arg(packKey(f.key), 8, 16, QLatin1Char('0'))
                    .arg(f.x)
                    .arg(f.y)
                    .arg(f.rotation)
                    .arg(f.layerId)
                    .toStdString();
    for (const ClipboardLink &l : content.links)
        text += "l" + std::to_string(l.sourceId) + "/" + std::to_string(int(qint8(l.linkIndex))) + "/" +
            std::to_string(l.targetId) + ";";
    return text;
}

TEST(ClipboardPayloadFormat, GoldenBytesWriteAndReadBack)
{
    // Writing is compared with the hex text first, and only then are the same bytes read. A
    // mistake made alike in writer and reader would survive a round trip but not the fixed bytes.
    const QByteArray fixtures = writeFixturesPayload(goldenHeader, goldenFixtures(), QRectF(0, 0, 10, 20));
    EXPECT_BYTES(fixtures, hexBytes(goldenFixturesHex));
    Header header;
    ClipboardFixtures read;
    QRectF bounds;
    ASSERT_TRUE(readFixturesPayload(fixtures, header, read, bounds, &twoLinks));
    EXPECT_EQ(header.version, goldenHeader.version);
    EXPECT_EQ(header.processId, 12345);
    EXPECT_EQ(describe(read), describe(goldenFixtures()));
    EXPECT_EQ(bounds, QRectF(0, 0, 10, 20));

    const QByteArray groups = writeGroupsPayload(goldenHeader, goldenGroups(), QRectF());
    EXPECT_BYTES(groups, hexBytes(goldenGroupsHex));
    ClipboardGroups readGroups;
    ASSERT_TRUE(readGroupsPayload(groups, header, readGroups, bounds, &twoLinks));
    // The checks below index both groups, so a wrong size has to end the test here.
    ASSERT_EQ(readGroups.groups.size(), 2u);
    EXPECT_EQ(readGroups.groups[0].name, QStringLiteral("G"));
    EXPECT_EQ(readGroups.groups[0].colour, QColor(255, 0, 0));
    EXPECT_EQ(readGroups.groups[0].anchor, QPointF(0.5, 0.0));
    EXPECT_EQ(readGroups.groups[0].members, goldenGroups().groups[0].members);
    EXPECT_EQ(readGroups.groups[1].members.count(), 0u);
    // The capacity is not in the payload, so 2200 has to come from the reader, even for a group
    // without members.
    EXPECT_EQ(readGroups.groups[1].members.size(), 2200u);
}

// Puts a valid header in front of whatever the callback writes, so a refusal comes from the body
// and not from the header. The callback can stream raw integers and so build sections that the
// regular writer would not produce.
QByteArray hostile(const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    writeHeader(stream, goldenHeader);
    write(stream);
    return bytes;
}

TEST(ClipboardPayloadFormat, HostilePayloadsAreRefused)
{
    // The groups flag selects the reader the bytes go to, and accepted is the result that reader
    // has to return.
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool groups;
        bool accepted;
    };
    // A count of 0x7FFFFFFF is the largest positive qint32, so a test for negative counts alone
    // would let it through. No matching records follow it, and the reader has to return false.
    const Case cases[] = {
        {"a count of 0x7FFFFFFF fixtures", hostile([](QDataStream &s) { s << qint32(0x7FFFFFFF); }), false, false},
        {"a count of 0x7FFFFFFF links", hostile([](QDataStream &s) { s << qint32(0) << qint32(0x7FFFFFFF); }), false,
         false},
        {"a negative count", hostile([](QDataStream &s) { s << qint32(-1); }), false, false},
        {"a link index of 99", hostile([](QDataStream &s) {
             // The section is well formed and the bounds follow it, which leaves the index 99 as
             // the reason for the refusal.
             writeFixtureSection(
                 s, ClipboardFixtures{{ClipboardFixture{1, FixTemplateKey(1, 1, 1)}}, {ClipboardLink{1, 99, 1}}});
             s << QRectF();
         }),
         false, false},
        {"link index -2", hostile([](QDataStream &s) {
             // 0xFE is -2 as a signed byte, one below the lowest index allowed.
             writeFixtureSection(
                 s, ClipboardFixtures{{ClipboardFixture{1, FixTemplateKey(1, 1, 1)}}, {ClipboardLink{1, 0xFE, 1}}});
             s << QRectF();
         }),
         false, false},
        {"the last link slot", hostile([](QDataStream &s) {
             // Index 1 is the highest one when a template has two links. This is the one accepted
             // case of the table, and it shows that the refusals around it are not caused by the
             // way the payloads are built. The fixture also links to itself, which the reader
             // allows.
             writeFixtureSection(
                 s, ClipboardFixtures{{ClipboardFixture{1, FixTemplateKey(1, 1, 1)}}, {ClipboardLink{1, 1, 1}}});
             s << QRectF();
         }),
         false, true},
        {"a count of 0x7FFFFFFF groups",
         hostile([](QDataStream &s) { s << qint32(0) << qint32(0) << qint32(0x7FFFFFFF); }), true, false},
        {"a count of 0x7FFFFFFF members", hostile([](QDataStream &s) {
             // Fields follow in payload order: name, colour, offset, anchor, rotation, member
             // count, members. The count promises 0x7FFFFFFF ids and a single one follows.
             s << qint32(0) << qint32(0) << qint32(1) << QString() << QColor(1, 2, 3) << QPointF() << QPointF() << 0.0
               << qint32(0x7FFFFFFF) << qint32(1);
         }),
         true, false},
        {"a colour in HSV form", hostile([](QDataStream &s) {
             // QColor streams its own form, so an HSV colour is a valid QColor on the wire. The
             // payload is complete up to the bounds, and it is the form that gets it refused.
             s << qint32(0) << qint32(0) << qint32(1) << QString() << QColor::fromHsv(100, 10, 10) << QPointF()
               << QPointF() << 0.0 << qint32(0) << QRectF();
         }),
         true, false},
        {"a colour form byte of 65", hostile([](QDataStream &s) {
             // A QColor cannot hold form 65, so its eleven bytes are written by hand: the form,
             // then alpha, three channels and the pad as 16-bit values.
             s << qint32(0) << qint32(0) << qint32(1) << QString() << qint8(65) << quint16(0xFFFF) << quint16(1)
               << quint16(2) << quint16(3) << quint16(0) << QPointF() << QPointF() << 0.0 << qint32(0) << QRectF();
         }),
         true, false},
        {"a version of 5 bytes", QByteArray::fromHex("00000005010203040500000000000000000000000000000000"), false,
         false},
        {"nothing", QByteArray(), false, false},
    };
    // Each case gets a fresh header, bounds and content, so nothing left by an earlier read can
    // influence the result. The trace adds the case's name to a failure message.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Header header;
        QRectF bounds;
        if (c.groups) {
            ClipboardGroups content;
            EXPECT_EQ(readGroupsPayload(c.bytes, header, content, bounds, &twoLinks), c.accepted);
        } else {
            ClipboardFixtures content;
            EXPECT_EQ(readFixturesPayload(c.bytes, header, content, bounds, &twoLinks), c.accepted);
        }
    }
}

TEST(ClipboardPayloadFormat, MemberIdsOutsideTheFixtureRangeAreIgnored)
{
    const QByteArray bytes = hostile([](QDataStream &s) {
        // The first 5 in this line is the member count. The ids are then -1, the smallest qint32,
        // 5, 2199 and 2200. With a capacity of 2200 the valid ids end at 2199, so two remain, and
        // the read succeeds all the same. The smallest value is written as a subtraction because
        // 2147483648 does not fit an int literal.
        s << qint32(0) << qint32(0) << qint32(1) << QString() << QColor(1, 2, 3) << QPointF() << QPointF() << 0.0
          << qint32(5) << qint32(-1) << qint32(-2147483647 - 1) << qint32(5) << qint32(2199) << qint32(2200)
          << QRectF();
    });
    Header header;
    QRectF bounds;
    ClipboardGroups content;
    ASSERT_TRUE(readGroupsPayload(bytes, header, content, bounds, &twoLinks));
    ASSERT_EQ(content.groups.size(), 1u);
    const Bitvector &members = content.groups[0].members;
    EXPECT_EQ(members.count(), 2u);
    EXPECT_TRUE(members.test(5));
    EXPECT_TRUE(members.test(2199));
}

TEST(ClipboardPayloadFormat, EveryTruncationFailsTheWholeRead)
{
    for (const bool groups : {false, true}) {
        const QByteArray golden = hexBytes(groups ? goldenGroupsHex : goldenFixturesHex);
        // Stops one byte short of the full length, since the complete bytes are valid. The bounds
        // come last, so even a payload with all its records is refused when part of the bounds is
        // missing.
        for (int size = 0; size < golden.size(); ++size) {
            SCOPED_TRACE(std::to_string(size) + (groups ? " of groups" : " of fixtures"));
            Header header;
            QRectF bounds;
            ClipboardGroups content;
            const bool read = groups
                ? readGroupsPayload(golden.left(size), header, content, bounds, &twoLinks)
                : readFixturesPayload(golden.left(size), header, content.fixtures, bounds, &twoLinks);
            EXPECT_FALSE(read);
        }
    }
}

// The writer from the committed project.
class ClipboardContentTest : public command_test::CommandHarnessTest
{ };

TEST_F(ClipboardContentTest, RecordsOfTheProject)
{
    SmallProject &p = smallProject();
    const quint32 a0 = p.fixtures[0];
    const quint32 a1 = p.fixtures[1];
    const quint32 root = p.fixtures[5];
    // All changes go into one committed edit before anything is collected. The two copied fixtures
    // link to each other, and each also gets a link that must not appear in the result.
    commitEdit([&] {
        Archive::editObject(FIXTURE_TEMPLATE_ARRAY_ID, p.panelTemplate).as<FixtureTemplate>()->key =
            FixTemplateKey(4, 3, 0x0102);
        auto *first = Archive::editObject(FIXTURE_ARRAY_ID, a0).as<Fixture>();
        first->rotation = 170.0;
        first->setLinkTarget(a1, 0xFF);
        first->setLinkTarget(root, 0xFF - 1); // out of the template's range: never written
        auto *second = Archive::editObject(FIXTURE_ARRAY_ID, a1).as<Fixture>();
        second->setLinkTarget(a0, 0xFF);
        second->setLinkTarget(p.fixtures[3], 0); // to a fixture not copied
        auto *preset = Archive::editObject(editPresetRef).as<Preset>();
        preset->positionPreset->setGroupRotation(p.groupA, 30.0);
    });
    const Bitvector ids = command_test::idSet({a0, a1});

    const ClipboardFixtures stored = clipboardFixturesOf(ids, true);
    ASSERT_EQ(stored.fixtures.size(), 2u);
    // Maker 0x0102, family 3 and product 4 pack into 0x01020304, the same key as in the golden
    // bytes.
    EXPECT_EQ(packKey(stored.fixtures[0].key), 0x01020304);
    EXPECT_EQ(stored.fixtures[0].rotation, 170.0);
    EXPECT_EQ(stored.fixtures[0].layerId, qint32(p.firstLayer));
    EXPECT_EQ(QPointF(stored.fixtures[1].x, stored.fixtures[1].y), QPointF(320, 0));
    // Passing no fixtures limits the text to the links. Of the four links set above, two remain:
    // a0 to a1 and a1 to a0, both with index -1.
    EXPECT_EQ(describe(ClipboardFixtures{{}, stored.links}),
              "l" + std::to_string(a0) + "/-1/" + std::to_string(a1) + ";l" + std::to_string(a1) + "/-1/" +
                  std::to_string(a0) + ";");

    // As the canvas shows it: the group's turn of 30 degrees is added and wrapped.
    const ClipboardFixtures shown = clipboardFixturesOf(ids, false);
    // 170 + 30 = 200, which wraps to 200 - 360 = -160.
    EXPECT_DOUBLE_EQ(shown.fixtures[0].rotation, -160.0);
    // The group turns the first pixel's centre, half a pixel inside the stored corner (0, 0).
    const QPointF half(0.5, 0.5);
    // The centre is mapped and the half pixel is then taken off again to get back to a corner
    // position. Mapping the corner directly would give another point, because the half pixel would
    // not be turned with the group.
    const QPointF expected = GeometryCache::instance().groupTransform(p.groupA).map(half) - half;
    EXPECT_NEAR(shown.fixtures[0].x, expected.x(), 1e-9);
    EXPECT_NEAR(shown.fixtures[0].y, expected.y(), 1e-9);

    // A group payload lists each member once and every group of the copy.
    Header header;
    QRectF bounds;
    ClipboardGroups groups;
    ASSERT_TRUE(readGroupsPayload(copyGroups(command_test::idSet({p.groupA, p.groupB})), header, groups, bounds,
                                  &templateLinkCount));
    EXPECT_EQ(header.version, currentHeader().version);
    EXPECT_EQ(groups.fixtures.fixtures.size(), 5u);
    ASSERT_EQ(groups.groups.size(), 2u);
    EXPECT_EQ(groups.groups[0].members.count(), 3u);
    EXPECT_EQ(groups.groups[0].anchor, QPointF(480, 80));
    EXPECT_EQ(groups.groups[0].offsetX, 10.0);
    EXPECT_EQ(groups.groups[1].rotation, 90.0);
    EXPECT_FALSE(bounds.isEmpty());

    // An empty group selection still writes a payload, with no fixtures and no groups.
    ASSERT_TRUE(readGroupsPayload(copyGroups(Bitvector(200)), header, groups, bounds, &templateLinkCount));
    // The read goes into the same object that held two groups and five fixtures, so the empty
    // lists also show that a read replaces earlier content instead of adding to it.
    EXPECT_TRUE(groups.fixtures.fixtures.empty());
    EXPECT_TRUE(groups.groups.empty());
}

} // namespace clipboard_payload_test
