/*
 * Checks how a fixture is stored, read back, copied and queried. The tests hand-write records with
 * fixtureStream in the layout of a chosen stream version, read them through readObject and compare
 * the result with an expected fixture by means of describe, so one string mismatch shows which
 * field went wrong. Literal bytes pin the current layout, and damaged records pin the error texts
 * and what survives of repeated keys. The last part opens a temporary database, fills it inside a
 * transaction and asks commonGroupOf which group a set of ids shares.
 */
#include "ObjectTestSupport.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/ValueStreams.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include "os/util/Bitvector.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using object_test::baseBlock;
using object_test::BytesInStream;
using object_test::cloneOf;
using object_test::failure;
using object_test::readObject;
using object_test::roundTrip;
using object_test::streamOf;
using testing_support::bytes;

// Every field of a fixture on one line, so that a failure shows the whole state.
std::string describe(const BaseFixture &fixture)
{
    QString text = QStringLiteral("template %1 node %2 links {").arg(fixture.templateId).arg(fixture.nodeAddress);
    for (const auto &[index, target] : fixture.links)
        text += QStringLiteral(" %1:%2").arg(index).arg(target);
    text += QStringLiteral(" } parameters {");
    // Values are printed in hex, so a null and an empty value look alike here; tests that care
    // about the difference ask isNull.
    for (const auto &[pid, value] : fixture.parameterValues)
        text += QStringLiteral(" %1.%2=%3").arg(pid.id).arg(pid.instance).arg(QString::fromLatin1(value.toHex()));
    text += QStringLiteral(" }");
    // A plain BaseFixture fails this cast and gets only the shared fields, which lets one function
    // serve both classes.
    if (const auto *full = dynamic_cast<const Fixture *>(&fixture))
        text += QStringLiteral(" at (%1, %2) rotation %3 z %4 layer %5 group %6 %7")
                    .arg(full->position.x())
                    .arg(full->position.y())
                    .arg(full->rotation)
                    .arg(full->zOrder)
                    .arg(full->layerId)
                    .arg(full->groupId)
                    .arg(full->locked ? "locked" : "unlocked");
    return text.toStdString();
}

// A fixture with every field set to something other than its default.
Fixture sampleFixture()
{
    // The values are picked to expose mistakes: link indexes with a gap, a negative z order, a PID
    // id with its top bit set and an empty but non-null value that must survive as an entry. The
    // rotation of 90 lies within the half turn, so reading leaves it alone.
    Fixture fixture(7);
    fixture.nodeAddress = 0x0011223344550000ull;
    fixture.links = {{0, 12}, {3, 14}};
    fixture.parameterValues = {{PID{0x20, 0}, QByteArray("\x01\x02", 2)}, {PID{0xA305, 2}, QByteArray("", 0)}};
    fixture.position = QPointF(120.5, -40.25);
    fixture.rotation = 90.0;
    fixture.zOrder = -3;
    fixture.layerId = 4;
    fixture.groupId = 9;
    fixture.locked = true;
    return fixture;
}

void writeLinkMap(OutStream &out, const std::map<quint8, quint32> &links)
{
    // Map code, 32-bit count, then an 8-bit index and a 32-bit target per link in ascending index
    // order. For {1 -> 5} the part after the code is 00 00 00 01, 01, 00 00 00 05.
    out.beginType(Archive::TypeCode::Map, true);
    out << quint32(links.size());
    for (const auto &[index, target] : links)
        out << index << target;
}

void writeParameterMap(OutStream &out, const std::map<PID, QByteArray> &values)
{
    // As for the links, but each key is preceded by the type id of PID, and the value carries its
    // own length. PID (2, 1) with the value AB gives 00 84, 00 02, 00 01, 00 00 00 01, AB after
    // the count.
    out.beginType(Archive::TypeCode::Map, true);
    out << quint32(values.size());
    for (const auto &[pid, value] : values)
        out << quint16(PID::staticTypeId()) << pid.id << pid.instance << value;
}

void writeBasePart(OutStream &out, const Fixture &fixture)
{
    // Up to version 403 a base block leads the record; from 404 the template id comes first.
    if (out.version() <= 403)
        baseBlock(out);
    out << fixture.templateId;
    writeLinkMap(out, fixture.links);
    out << fixture.nodeAddress;
    writeParameterMap(out, fixture.parameterValues);
}

// The fixture as a writer of the given version laid it out. Streams before 162 hold a single link
// target (legacyTarget) instead of the link map.
QByteArray fixtureStream(uint16_t version, const Fixture &fixture, quint32 legacyTarget = 0xFFFFFFFF)
{
    // The thresholds below are the format itself: 21 adds the z order, 23 the parameters, 100 the
    // layer, 121 the lock, 162 the link map, and 256 gathers the base fields at the front.
    // Changing one here without the reader puts the stream out of step from that field on.
    return streamOf(
        [&](OutStream &out) {
            if (version >= 256) {
                // Between 256 and 403 the base part sits in the record under its own opening tag.
                if (version <= 403)
                    out.beginType(BaseFixture::staticTypeId(), true);
                writeBasePart(out, fixture);
            } else {
                // Before 256 only the template id stands at the front; links, node address and
                // parameters follow the group further down.
                baseBlock(out);
                out << fixture.templateId;
            }
            out << fixture.position << fixture.rotation;
            if (version >= 21)
                out << fixture.zOrder;
            out << fixture.groupId;
            // For version 162 the full order is base block, template, position, rotation, z order,
            // group, links, node address, parameters, layer, lock. Before 162 two 32-bit words
            // stand in place of the link map, and only the second is the target; the filler
            // pattern in the first would show up as a link if the reader took the wrong one.
            if (version < 256) {
                if (version >= 162)
                    writeLinkMap(out, fixture.links);
                else
                    out << quint32(0x5A5A5A5A) << legacyTarget;
                out << fixture.nodeAddress;
                if (version >= 23)
                    writeParameterMap(out, fixture.parameterValues);
                // These records end here, so the reader has to leave layer and lock at their
                // defaults instead of reading on.
                if (version < 100)
                    return;
            }
            out << fixture.layerId;
            if (version >= 121)
                out << fixture.locked;
        },
        version);
}

TEST(FixtureTest, ReadsEveryLayout)
{
    const Fixture sample = sampleFixture();
    // Each flag says whether a stream of that version holds the field. The versions come in pairs
    // around the thresholds, such as 20 and 21 or 161 and 162, so a comparison that is off by one
    // fails on one side.
    const struct
    {
        uint16_t version;
        bool zOrder;
        bool parameters;
        bool layer;
        bool lock;
        bool linkMap;
    } cases[] = {
        {1, false, false, false, false, false}, {20, false, false, false, false, false},
        {21, true, false, false, false, false}, {22, true, false, false, false, false},
        {23, true, true, false, false, false},  {99, true, true, false, false, false},
        {100, true, true, true, false, false},  {120, true, true, true, false, false},
        {121, true, true, true, true, false},   {161, true, true, true, true, false},
        {162, true, true, true, true, true},    {255, true, true, true, true, true},
        {256, true, true, true, true, true},    {403, true, true, true, true, true},
        {404, true, true, true, true, true},    {ProjectStreamVersion, true, true, true, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version);
        // Starts from the full sample and resets what the version cannot hold to the value of a
        // fresh fixture.
        Fixture expected = sample;
        if (!c.zOrder)
            expected.zOrder = 0;
        if (!c.parameters)
            expected.parameterValues.clear();
        // A missing layer reads as INVALID_OBJECT, not 0, because 0 could be a real id.
        if (!c.layer)
            expected.layerId = Archive::INVALID_OBJECT;
        if (!c.lock)
            expected.locked = false;
        // Streams before the link map hold one link, here none.
        if (!c.linkMap)
            expected.links.clear();
        const std::unique_ptr<Fixture> read = readObject<Fixture>(fixtureStream(c.version, sample), c.version);
        ASSERT_TRUE(read);
        EXPECT_EQ(describe(*read), describe(expected));
    }
}

TEST(FixtureTest, TheSingleLinkOfOldStreamsBecomesLink255)
{
    // 1 and 161 are the lowest and the highest version tested with the single link.
    for (const uint16_t version : {uint16_t(1), uint16_t(161)}) {
        const std::unique_ptr<Fixture> linked =
            readObject<Fixture>(fixtureStream(version, sampleFixture(), 42), version);
        ASSERT_TRUE(linked);
        // Comparing the whole map also proves that the word before the target did not turn into a
        // second link.
        EXPECT_EQ(linked->links, (std::map<quint8, quint32>{{255, 42}}));
        EXPECT_EQ(linked->linkTarget(255), 42u);
        const std::unique_ptr<Fixture> unlinked =
            readObject<Fixture>(fixtureStream(version, sampleFixture(), 0xFFFFFFFF), version);
        ASSERT_TRUE(unlinked);
        // The target 0xFFFFFFFF stands for no link, so it must not leave an entry under 255.
        EXPECT_TRUE(unlinked->links.empty());
    }
}

TEST(FixtureTest, RotationsAboveAHalfTurnComeBackByWholeTurns)
{
    const double infinity = std::numeric_limits<double>::infinity();
    // Only values above 180 are reduced, by as many turns of 360 as bring them into the range
    // above -180 and up to 180: 540 - 360 = 180, and 900.5 - 3 * 360 = -179.5. Anything at or
    // below 180 stays, even -200.
    const struct
    {
        double stored;
        // Doubles are compared exactly here, hence expected values written as subtractions: 360.1
        // - 360.0 is not the same double as 0.1.
        double read;
    } cases[] = {
        {540.0, 180.0},
        {181.0, -179.0},
        {180.0, 180.0},
        {-200.0, -200.0},
        {-180.0, -180.0},
        {900.5, -179.5},
        {360.1, 360.1 - 360.0},
        {200.1, 200.1 - 360.0},
        {1080.0, 0.0},
        // A loop of whole turns would never end on this one.
        {infinity, 0.0},
        {-infinity, -infinity},
    };
    // One version from before the base fields moved to the front and the current one, so both
    // reading paths are seen to reduce the angle.
    for (const uint16_t version : {uint16_t(120), ProjectStreamVersion}) {
        for (const auto &c : cases) {
            Fixture fixture = sampleFixture();
            fixture.rotation = c.stored;
            const std::unique_ptr<Fixture> read = readObject<Fixture>(fixtureStream(version, fixture), version);
            ASSERT_TRUE(read);
            EXPECT_EQ(read->rotation, c.read) << "stored " << c.stored << " at version " << version;
        }
    }
    // Nor on a huge one: it ends in range.
    Fixture huge = sampleFixture();
    // Near 1e300 neighbouring doubles lie far more than 360 apart, so subtracting a single turn
    // gives the same number again. Only the range of the result is checked.
    huge.rotation = 1e300;
    const double hugeRead = roundTrip(huge)->rotation;
    EXPECT_GT(hugeRead, -180.0);
    EXPECT_LE(hugeRead, 180.0);

    Fixture notANumber = sampleFixture();
    notANumber.rotation = std::nan("");
    // NaN is unequal to itself, so EXPECT_EQ could not confirm it.
    EXPECT_TRUE(std::isnan(roundTrip(notANumber)->rotation));
}

TEST(FixtureTest, WritesTheCurrentLayout)
{
    Fixture fixture(3);
    fixture.links = {{1, 5}};
    fixture.parameterValues = {{PID{2, 1}, QByteArray("\xAB", 1)}};
    // Group and layer differ so that swapping the two neighbouring words would change the bytes.
    fixture.groupId = 0x11;
    fixture.layerId = 0x22;
    const QByteArray written = streamOf([&](OutStream &out) { fixture.write(out); });
    // Spelled out by hand, because a writer and a reader that share a mistake would still pass a
    // round trip. Numbers are big-endian, and no base block precedes the template id.
    const QByteArray expected = bytes({
        0x00, 0x00, 0x00, 0x03, // template id
        0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x05, // links: map, count, 1 -> 5
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // node address
        0x00, 0x08, 0x00, 0x00, 0x00, 0x01, // parameters: map, count
        0x00, 0x84, 0x00, 0x02, 0x00, 0x01, // PID block (2, 1)
        0x00, 0x00, 0x00, 0x01, 0xAB, // value
        0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0, // position (0, 0)
        0,    0,    0,    0,    0,    0,    0,    0, // rotation
        0x00, 0x00, 0x00, 0x00, // z order
        0x00, 0x00, 0x00, 0x11, // group, before the layer
        0x00, 0x00, 0x00, 0x22, // layer
        0x00, // locked
    });
    EXPECT_BYTES(written, expected);
}

TEST(FixtureTest, RoundTripAndCloneKeepEveryField)
{
    Fixture fixture = sampleFixture();
    // The id is not part of what describe prints, so the comparisons below cover the fields alone.
    fixture.setId(17);
    const std::unique_ptr<Fixture> read = roundTrip(fixture);
    ASSERT_TRUE(read);
    EXPECT_EQ(describe(*read), describe(fixture));
    const std::unique_ptr<Fixture> copy = cloneOf(fixture);
    ASSERT_TRUE(copy);
    EXPECT_EQ(describe(*copy), describe(fixture));

    // Empty maps too.
    const Fixture bare(0);
    EXPECT_EQ(describe(*roundTrip(bare)), describe(bare));
}

TEST(FixtureTest, BaseFixtureReadsItsOwnStreamAndHasNoClone)
{
    const Fixture sample = sampleFixture();
    for (const uint16_t version : {uint16_t(403), uint16_t(404)}) {
        // No opening tag of the base type here: fixtureStream adds that only where the base part
        // is nested in a whole fixture. 403 and 404 lie on both sides of the leading base block.
        const QByteArray data = streamOf([&](OutStream &out) { writeBasePart(out, sample); }, version);
        const std::unique_ptr<BaseFixture> read = readObject<BaseFixture>(data, version);
        ASSERT_TRUE(read);
        // Built as a BaseFixture so that describe stops after the parameters on both sides.
        BaseFixture expected(sample.templateId);
        expected.nodeAddress = sample.nodeAddress;
        expected.links = sample.links;
        expected.parameterValues = sample.parameterValues;
        EXPECT_EQ(describe(*read), describe(expected)) << version;
        EXPECT_EQ(read->clone(), nullptr);
    }
}

TEST(FixtureTest, DamagedStreamsFailOrKeepTheLastValue)
{
    // A count larger than the data fails before anything is sized.
    const QByteArray hugeCount = streamOf([](OutStream &out) {
        // The record ends right after the count, so no entry could follow.
        out << quint32(1);
        out.beginType(Archive::TypeCode::Map, true);
        out << quint32(0xFFFFFFFF);
    });
    Fixture fixture;
    BytesInStream in(hugeCount);
    EXPECT_EQ(failure([&] { fixture.read(in.stream()); }), "Count 4294967295 exceeds the data left in the stream");

    // A key held twice keeps the value read last; a null value stores nothing.
    const QByteArray data = streamOf([&](OutStream &out) {
        out << quint32(1);
        out.beginType(Archive::TypeCode::Map, true);
        // The count is that of the entries in the stream, not of distinct keys: two entries under
        // index 1 leave one link, to 6.
        out << quint32(2) << quint8(1) << quint32(5) << quint8(1) << quint32(6);
        out << quint64(0);
        out.beginType(Archive::TypeCode::Map, true);
        // Three entries, of which one remains: the second value for PID (4, 0) replaces the first,
        // and the null value for PID (5, 0) is dropped.
        out << quint32(3);
        writeValueBlock(out, PID{4, 0});
        out << QByteArray("a");
        writeValueBlock(out, PID{4, 0});
        out << QByteArray("b");
        writeValueBlock(out, PID{5, 0});
        out << QByteArray();
        // Completes the record with position, rotation, z order, group 1, layer 2 and lock, since
        // the reader goes on past the maps.
        out << QPointF() << 0.0 << qint32(0) << quint32(1) << quint32(2) << false;
    });
    const std::unique_ptr<Fixture> read = readObject<Fixture>(data, ProjectStreamVersion);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->links, (std::map<quint8, quint32>{{1, 6}}));
    EXPECT_EQ(read->parameterValues, (std::map<PID, QByteArray>{{PID{4, 0}, QByteArray("b")}}));

    // A block that does not open with the map code.
    const QByteArray wrongTag = streamOf([](OutStream &out) {
        out << quint32(1);
        out.beginType(Archive::TypeCode::Vector, true);
    });
    BytesInStream wrong(wrongTag);
    ZentavoObjects::registerTypes();
    // The message names the tag that was expected, not the one found.
    EXPECT_EQ(failure([&] { Fixture().read(wrong.stream()); }), "Tag mismatch when trying to read opening tag map");
}

TEST(FixtureTest, LinkAndParameterSetters)
{
    Fixture fixture;
    EXPECT_EQ(fixture.linkTarget(0), Archive::INVALID_OBJECT);
    // The target comes first and the index second; both are integers, so swapped arguments would
    // still compile. Setting INVALID_OBJECT where nothing is linked must not create an entry.
    fixture.setLinkTarget(Archive::INVALID_OBJECT, 2);
    EXPECT_TRUE(fixture.links.empty());
    fixture.setLinkTarget(8, 2);
    fixture.setLinkTarget(9, 2);
    EXPECT_EQ(fixture.linkTarget(2), 9u);
    // On an existing link the same value removes the entry, so the map holds real targets only.
    fixture.setLinkTarget(Archive::INVALID_OBJECT, 2);
    EXPECT_TRUE(fixture.links.empty());

    const PID pid{0x30, 1};
    EXPECT_TRUE(fixture.parameterValue(pid).isNull());
    fixture.setParameterValue(pid, QByteArray());
    EXPECT_TRUE(fixture.parameterValues.empty());
    // An empty string is a value, a null one is the absence of a value: QByteArray("") is stored,
    // while QByteArray() stores nothing here and removes an existing entry below.
    fixture.setParameterValue(pid, QByteArray(""));
    ASSERT_EQ(fixture.parameterValues.size(), 1u);
    EXPECT_FALSE(fixture.parameterValue(pid).isNull());
    EXPECT_TRUE(fixture.parameterValue(pid).isEmpty());
    fixture.setParameterValue(pid, QByteArray("\x07", 1));
    EXPECT_EQ(fixture.parameterValue(pid), QByteArray("\x07", 1));
    fixture.setParameterValue(pid, QByteArray());
    EXPECT_TRUE(fixture.parameterValues.empty());
}

TEST(FixtureTest, DuplicateDropsAssociationLinksLayerAndGroup)
{
    Fixture fixture = sampleFixture();
    // Gives the source an id, so that the check at the end shows the duplicate does not take it
    // over.
    fixture.setId(3);
    const Archive::ObjectPtr duplicate = fixture.duplicate();
    ASSERT_TRUE(duplicate);
    EXPECT_EQ(duplicate.sequence(), 0u);
    EXPECT_EQ(duplicate.stamp(), 0u);
    // A raw pointer into the object held by duplicate, which therefore has to stay in scope.
    const Fixture *copy = duplicate.as<Fixture>();
    ASSERT_TRUE(copy);
    // Template, parameters, position, rotation, z order and lock carry over; the four fields reset
    // below tie a fixture to its surroundings.
    Fixture expected = sampleFixture();
    expected.nodeAddress = 0;
    expected.links.clear();
    expected.layerId = Archive::INVALID_OBJECT;
    expected.groupId = Archive::INVALID_OBJECT;
    EXPECT_EQ(describe(*copy), describe(expected));
    EXPECT_EQ(copy->id(), Archive::INVALID_OBJECT);
}

// Gives each test a fresh database with a single fixture array and makes it current, since
// addObject and commonGroupOf are not told which database to use. TearDown destroys it even after
// a failed assertion.
class CommonGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZentavoObjects::registerTypes();
        Archive::DatabaseSettings settings;
        settings.name = QStringLiteral("fixtures");
        settings.streamVersion = ProjectStreamVersion;
        // The EndOfTable row closes the list of arrays and must stay last. The 2200 matches the
        // size of the bit set built in setOf.
        databaseId = Archive::createDatabase(settings,
                                             {{FIXTURE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture"), 2200},
                                              {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
        Archive::setCurrentDatabaseId(databaseId);
    }
    void TearDown() override { Archive::destroyDatabase(databaseId); }

    // Adds fixtures in the given groups; returns their ids.
    std::vector<Archive::ObjectId> addFixtures(const std::vector<quint32> &groups)
    {
        std::vector<Archive::ObjectId> ids;
        // The fixtures are added inside one transaction, committed before the ids are handed out
        // for lookups.
        Archive::EditTransaction transaction;
        for (quint32 group : groups) {
            auto fixture = std::make_unique<Fixture>(0);
            fixture->groupId = group;
            // Passed by reference: addObject replaces INVALID_OBJECT with the id it assigned, so
            // ids lines up with groups by position.
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(FIXTURE_ARRAY_ID, id, Archive::ObjectPtr(std::move(fixture)));
            ids.push_back(id);
        }
        transaction.commit();
        return ids;
    }

    static Bitvector setOf(const std::vector<Archive::ObjectId> &ids)
    {
        // Valid bits run from 0 to 2199; a test may set the bit of a slot that holds no fixture.
        Bitvector bits(2200);
        for (Archive::ObjectId id : ids)
            bits.set(id);
        return bits;
    }

    Archive::DatabaseId databaseId = Archive::INVALID_ID;
};

TEST_F(CommonGroupTest, FindsTheGroupShared)
{
    const std::vector<Archive::ObjectId> ids = addFixtures({5, 5, 6, Archive::INVALID_OBJECT, Archive::INVALID_OBJECT});
    // Starts at a value that is no expected answer, so the checks prove that commonGroupOf wrote
    // the result.
    quint32 group = 0;
    EXPECT_TRUE(commonGroupOf(setOf({ids[0], ids[1]}), group));
    EXPECT_EQ(group, 5u);
    EXPECT_FALSE(commonGroupOf(setOf({ids[0], ids[2]}), group));
    // A mixed set also clears the group, so the 5 from the call before does not linger.
    EXPECT_EQ(group, Archive::INVALID_OBJECT);
    // None in a group is a common answer too.
    group = 0;
    // The return value is what separates this from a failure: the group is INVALID_OBJECT in both
    // cases, but true means the fixtures agree on having none.
    EXPECT_TRUE(commonGroupOf(setOf({ids[3], ids[4]}), group));
    EXPECT_EQ(group, Archive::INVALID_OBJECT);
    // Empty slots are skipped.
    EXPECT_TRUE(commonGroupOf(setOf({ids[0], 100, 2199}), group));
    EXPECT_EQ(group, 5u);
    group = 0;
    // With no fixture behind any of the bits there is nothing to agree on, hence false, as for the
    // set without bits below.
    EXPECT_FALSE(commonGroupOf(setOf({100, 101}), group));
    EXPECT_EQ(group, Archive::INVALID_OBJECT);
    group = 0;
    EXPECT_FALSE(commonGroupOf(Bitvector(), group));
    EXPECT_EQ(group, Archive::INVALID_OBJECT);
}

} // namespace
