/*
 * Checks how DorskConfiguration and DorskFixture are read, written and cloned, and how a
 * configuration behaves when positions are set, cleared or queried. Streams in older layouts are
 * put together by hand, in configurationStream() or inside a test, and read back under the version
 * they were built for; a mismatch between the two would make the reader expect other blocks than
 * the stream holds. describe() reduces a configuration to one line of text, so a comparison also
 * covers absent entries and the number of slots in each output.
 */
#include "ObjectTestSupport.h"

#include "zentavo_objects/DorskConfiguration.h"
#include "zentavo_objects/DorskFixture.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

namespace {

using object_test::baseBlock;
using object_test::BytesInStream;
using object_test::cloneOf;
using object_test::failure;
using object_test::readObject;
using object_test::roundTrip;
using object_test::streamOf;
using testing_support::bytes;

// The configuration on one line: outputs separated by "|", absent entries as "-".
std::string describe(const DorskConfiguration &configuration)
{
    // An output without entries becomes an empty string, so only the separators around it show.
    // Names must not contain markers such as %1, because the chained arg() calls would replace
    // them.
    QStringList outputs;
    for (const DorskConfiguration::Chain &chain : configuration.units) {
        QStringList entries;
        for (const auto &entry : chain)
            entries << (entry ? QStringLiteral("%1/%2/%3/%4/%5")
                                    .arg(entry->name)
                                    .arg(entry->screenBrightness)
                                    .arg(entry->showIdTimeout)
                                    .arg(entry->blackoutTimeout)
                                    .arg(entry->linkLedBlackout)
                              : QStringLiteral("-"));
        outputs << entries.join(QLatin1Char(' '));
    }
    return outputs.join(QStringLiteral(" | ")).toStdString();
}

// The three fixed values differ from the defaults 1, 0 and false, so a field lost on the way
// through a stream shows up.
DorskProperties unit(const QString &name, quint8 brightness)
{
    DorskProperties properties;
    properties.name = name;
    properties.screenBrightness = brightness;
    properties.showIdTimeout = 5;
    properties.blackoutTimeout = 9;
    properties.linkLedBlackout = true;
    return properties;
}

// Two outputs: {A, absent}, {B}.
DorskConfiguration sampleConfiguration()
{
    DorskConfiguration configuration;
    configuration.setProperties({0, 0}, unit(QStringLiteral("A"), 80));
    // Setting and then clearing leaves an absent entry in its slot. Clearing alone would not
    // create the slot, since clearProperties() does not grow the vectors.
    configuration.setProperties({0, 1}, unit(QStringLiteral("X"), 1));
    configuration.clearProperties({0, 1});
    configuration.setProperties({1, 0}, unit(QStringLiteral("B"), 60));
    return configuration;
}

// The sample as a writer of the given version laid it out.
QByteArray configurationStream(uint16_t version, const DorskConfiguration &configuration)
{
    return streamOf(
        [&](OutStream &out) {
            // Up to version 403 the base block comes first; from 404 on the stream starts directly
            // with the outer vector.
            if (version <= 403)
                baseBlock(out);
            out.beginType(Archive::TypeCode::Vector, true);
            out << quint32(configuration.units.size());
            for (const auto &chain : configuration.units) {
                out.beginType(Archive::TypeCode::Vector, true);
                // The first layout has no absent entries: its writer skipped them.
                quint32 count = 0;
                // For the output {A, absent} the count is 1 in version 254 and 2 from version 255
                // on. It has to agree with the loop below, which writes nothing for an absent
                // entry before 255.
                for (const auto &entry : chain)
                    count += (version >= 255 || entry) ? 1 : 0;
                out << count;
                for (const auto &entry : chain) {
                    // The order within an entry is fixed: the Optional header from 404 on, the
                    // presence flag from 255 on, then the properties if present. Version 254
                    // therefore writes bare properties.
                    if (version >= 404)
                        out.beginType(Archive::TypeCode::Optional, true);
                    if (version >= 255)
                        out << entry.has_value();
                    if (entry)
                        writeDorskProperties(out, *entry);
                }
            }
        },
        version);
}

TEST(DorskConfigurationTest, ReadsEveryLayout)
{
    const DorskConfiguration sample = sampleConfiguration();
    // The versions sit on both sides of each layout change: 254 and 255 for the presence flag, 403
    // and 404 for the base block and the Optional header. Below 255 the stream does hold A and B,
    // yet the configuration has to come out empty: entries of the first layout are read but not
    // kept.
    const struct
    {
        uint16_t version;
        bool kept;
    } cases[] = {{1, false}, {254, false}, {255, true}, {403, true}, {404, true}, {ProjectStreamVersion, true}};
    for (const auto &c : cases) {
        const std::unique_ptr<DorskConfiguration> read =
            readObject<DorskConfiguration>(configurationStream(c.version, sample), c.version);
        ASSERT_TRUE(read);
        EXPECT_EQ(describe(*read), c.kept ? describe(sample) : std::string()) << c.version;
    }
    // Pins the literal text, because comparing two describe() results would also pass if both were
    // wrong in the same way.
    EXPECT_EQ(describe(sample), "A/80/5/9/1 - | B/60/5/9/1");
}

TEST(DorskConfigurationTest, CurrentLayoutBytes)
{
    DorskConfiguration configuration;
    // Filling entry 1 makes entry 0 exist as absent, so this small object covers both values of
    // the presence flag.
    configuration.setProperties({0, 1}, DorskProperties());
    const QByteArray written = streamOf([&](OutStream &out) { configuration.write(out); });
    // An absent entry ends with its flag; the next entry's header follows at once, without a
    // properties block.
    EXPECT_BYTES(written,
                 bytes({
                     0x00, 0x06, 0x00, 0x00, 0x00, 0x01, // outputs: vector, 1
                     0x00, 0x06, 0x00, 0x00, 0x00, 0x02, // output 0: vector, 2
                     0x00, 0x25, 0x00, // absent
                     0x00, 0x25, 0x01, // present:
                     0x00, 0xAE, // properties block
                     0xFF, 0xFF, 0xFF, 0xFF, // null name
                     0x64, 0x01, 0x00, 0x00, // 100, 1, 0, false
                 }));
    EXPECT_EQ(describe(*roundTrip(configuration)), describe(configuration));
}

TEST(DorskConfigurationTest, RoundTripAndCloneKeepAbsentEntriesAbsent)
{
    const DorskConfiguration sample = sampleConfiguration();
    EXPECT_EQ(describe(*roundTrip(sample)), describe(sample));
    EXPECT_EQ(describe(*cloneOf(sample)), describe(sample));
    EXPECT_EQ(describe(*roundTrip(DorskConfiguration())), "");
}

TEST(DorskConfigurationTest, PositionsGrowTheVectorsButNeverShrinkThem)
{
    DorskConfiguration configuration;
    EXPECT_FALSE(configuration.properties({0, 0}));
    // On an empty configuration this creates four outputs, the first three without entries, and
    // fills entries 0 and 1 of the last one as absent.
    configuration.setProperties({3, 2}, unit(QStringLiteral("C"), 10));
    EXPECT_EQ(describe(configuration), " |  |  | - - C/10/5/9/1");
    EXPECT_EQ(configuration.properties({3, 2}), unit(QStringLiteral("C"), 10));
    // Four ways for a position to hold nothing: an absent entry, an index past the end of its
    // output, an output past the end, and an output without entries.
    EXPECT_FALSE(configuration.properties({3, 1}));
    EXPECT_FALSE(configuration.properties({3, 3}));
    EXPECT_FALSE(configuration.properties({4, 0}));
    EXPECT_FALSE(configuration.properties({0, 0}));

    configuration.setProperties({3, 0}, unit(QStringLiteral("D"), 20));
    configuration.setProperties({3, 0}, unit(QStringLiteral("E"), 30));
    EXPECT_EQ(describe(configuration), " |  |  | E/30/5/9/1 - C/10/5/9/1");
    // Clearing the last entry keeps its slot, hence the two dashes in the result. Clearing it
    // again, or clearing a position that does not exist, changes nothing.
    configuration.clearProperties({3, 2});
    configuration.clearProperties({3, 2});
    configuration.clearProperties({7, 7});
    configuration.clearProperties({0, 5});
    EXPECT_EQ(describe(configuration), " |  |  | E/30/5/9/1 - -");
}

TEST(DorskConfigurationTest, PropertiesDefaultsAndEquality)
{
    const DorskProperties defaults;
    EXPECT_TRUE(defaults.name.isEmpty());
    EXPECT_EQ(defaults.screenBrightness, 100);
    EXPECT_EQ(defaults.showIdTimeout, 1);
    EXPECT_EQ(defaults.blackoutTimeout, 0);
    EXPECT_FALSE(defaults.linkLedBlackout);
    DorskProperties other = defaults;
    other.linkLedBlackout = true;
    EXPECT_NE(other, defaults);
    other = defaults;
    other.name = QStringLiteral("n");
    EXPECT_NE(other, defaults);

    // The reader starts from the defaults, whatever the value held before.
    BytesInStream in(streamOf([&](OutStream &out) { writeDorskProperties(out, unit(QStringLiteral("F"), 7)); }));
    DorskProperties read = unit(QStringLiteral("G"), 1);
    readDorskProperties(in.stream(), read);
    EXPECT_EQ(read, unit(QStringLiteral("F"), 7));
}

TEST(DorskConfigurationTest, CountsBeyondTheDataFailTheRead)
{
    // The casts give the braced list one element type, which the loop needs. The versions stand
    // for a base block without presence flags, a base block with them, and the current layout.
    for (const uint16_t version : {uint16_t(254), uint16_t(403), ProjectStreamVersion}) {
        // An outer count, then an inner count, each far beyond the bytes that follow.
        const QByteArray outer = streamOf(
            [&](OutStream &out) {
                if (version <= 403)
                    baseBlock(out);
                out.beginType(Archive::TypeCode::Vector, true);
                out << quint32(0x10000000);
            },
            version);
        // One object serves both reads, so the second starts from whatever the failed first one
        // left in it.
        DorskConfiguration configuration;
        BytesInStream outerIn(outer, version);
        // The message names the count (0x10000000 is 268435456), which shows that the read stopped
        // at the count and not later at a missing element.
        EXPECT_EQ(failure([&] { configuration.read(outerIn.stream()); }),
                  "Count 268435456 exceeds the data left in the stream")
            << version;
        const QByteArray inner = streamOf(
            [&](OutStream &out) {
                if (version <= 403)
                    baseBlock(out);
                out.beginType(Archive::TypeCode::Vector, true);
                // An outer count of 1 is accepted, so the read gets as far as the inner vector and
                // its count, the largest 32-bit value.
                out << quint32(1);
                out.beginType(Archive::TypeCode::Vector, true);
                out << quint32(0xFFFFFFFF);
            },
            version);
        BytesInStream innerIn(inner, version);
        EXPECT_EQ(failure([&] { configuration.read(innerIn.stream()); }),
                  "Count 4294967295 exceeds the data left in the stream")
            << version;
    }
}

TEST(DorskFixtureTest, HoldsItsBasePartInABlockBeforeVersion404)
{
    DorskFixture fixture(12);
    // Needs all 64 bits, so an address cut to 32 bits would differ.
    fixture.nodeAddress = 0xAABBCCDDEEFF0000ull;
    fixture.links = {{1, 2}};
    // The length is given because the value starts with a zero byte; without it the array would
    // end there and be empty.
    fixture.parameterValues = {{PID{0x800, 0}, QByteArray("\x00\x01", 2)}};
    const QByteArray current = streamOf([&](OutStream &out) { fixture.write(out); });
    for (const uint16_t version : {uint16_t(403), uint16_t(404), ProjectStreamVersion}) {
        // From 404 on the output of write() is read as it is. For 403 the same bytes follow a
        // BaseFixture type header and a base block, and both forms have to give the same fixture.
        const QByteArray data = version >= 404 ? current : streamOf([&](OutStream &out) {
            out.beginType(BaseFixture::staticTypeId(), true);
            baseBlock(out);
            out.writeRaw(current.constData(), uint32_t(current.size()));
        });
        const std::unique_ptr<DorskFixture> read = readObject<DorskFixture>(data, version);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->templateId, 12u);
        EXPECT_EQ(read->nodeAddress, fixture.nodeAddress);
        EXPECT_EQ(read->links, fixture.links);
        EXPECT_EQ(read->parameterValues, fixture.parameterValues);
    }
    fixture.setId(5);
    const std::unique_ptr<DorskFixture> copy = cloneOf(fixture);
    ASSERT_TRUE(copy);
    // The clone has to keep the concrete class and not just its BaseFixture part; the literal pins
    // the type id.
    EXPECT_EQ(copy->typeId(), 180u);
    EXPECT_EQ(copy->parameterValues, fixture.parameterValues);
    EXPECT_EQ(copy->links, fixture.links);
    EXPECT_EQ(copy->nodeAddress, fixture.nodeAddress);
}

} // namespace
