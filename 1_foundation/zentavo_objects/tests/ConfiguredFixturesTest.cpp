/*
 * Checks the bookkeeping and the streams of three panel-related objects. The fixture registry
 * keeps a panel index, a count of display fixtures and cached frame rate limits next to its two
 * maps, and the tests change the maps step by step and compare these derived values after each
 * change. The other two hold per-slot progress values and panel counters. Streams are compared
 * with bytes built by hand, and layouts on both sides of version 404, where the leading base block
 * disappears from two of the objects, must load alike.
 */
#include "ObjectTestSupport.h"

#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/PanelOutputState.h"
#include "zentavo_objects/PanelProgress.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/TypeCodes.h"
#include "testing/Bytes.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using object_test::baseBlock;
using object_test::failure;
using object_test::readObject;
using object_test::streamOf;
using Entry = ConfiguredFixtures::Entry;

// Stands for no panel in an entry and for no result in both directions of the lookup.
constexpr quint32 None = 0xFFFFFFFF;

Entry entry(qint32 fixtureClass, quint32 panelId, double maxFrameRate = 0.0, Panel::Interface at = {1, 0})
{
    Entry made;
    made.fixtureClass = fixtureClass;
    made.panelId = panelId;
    made.interface = at;
    made.maxFrameRate = maxFrameRate;
    return made;
}

// Count, limits and the panel lookups of the given panel ids, in one text.
std::string describe(const ConfiguredFixtures &configured, std::initializer_list<quint32> panels)
{
    // Putting everything into one text lets a single comparison cover the count, both limits and
    // the index, and a failure prints them all. A panel without a fixture appears as a dash.
    std::ostringstream text;
    text << "count " << configured.displayFixtureCount() << " min " << configured.minFrameRate() << " max "
         << configured.maxFrameRate();
    for (const quint32 panel : panels) {
        const quint32 fixture = configured.fixtureOfPanel(panel);
        text << " p" << panel << "=" << (fixture == None ? std::string("-") : std::to_string(fixture));
    }
    return text.str();
}

TEST(ConfiguredFixturesTest, PanelIndex)
{
    ConfiguredFixtures configured;
    configured.setFixture(7, entry(0, 12));
    EXPECT_EQ(configured.fixtureOfPanel(12), 7u);
    EXPECT_EQ(configured.panelOfFixture(7), 12u);
    EXPECT_EQ(configured.displayFixtureCount(), 1u);

    // Setting a fixture again replaces its entry, so the old panel must leave the index and the
    // count must not grow.
    configured.setFixture(7, entry(0, 13));
    EXPECT_EQ(configured.fixtureOfPanel(12), None);
    EXPECT_EQ(configured.fixtureOfPanel(13), 7u);
    EXPECT_EQ(configured.displayFixtureCount(), 1u);

    configured.setFixture(8, entry(0, 13)); // the panel moves to fixture 8
    EXPECT_EQ(configured.fixtureOfPanel(13), 8u);
    configured.removeFixture(7); // fixture 7 no longer owns the index entry
    EXPECT_EQ(configured.fixtureOfPanel(13), 8u);
    EXPECT_EQ(configured.panelOfFixture(7), None);

    configured.setSecondaryFixture(20, entry(1, 30));
    EXPECT_EQ(configured.fixtureOfPanel(30), 20u);
    EXPECT_EQ(configured.panelOfFixture(20), 30u);
    // An entry without a panel stays in the map but has no place in the index, so panel 30 must be
    // released.
    configured.setSecondaryFixture(20, entry(1, None));
    EXPECT_EQ(configured.fixtureOfPanel(30), None);
    EXPECT_EQ(configured.panelOfFixture(20), None);
    configured.setSecondaryFixture(20, entry(1, 31));
    configured.removeSecondaryFixture(20);
    // Fixture 21 was never set, and removing it has to be harmless.
    configured.removeSecondaryFixture(21);
    EXPECT_EQ(configured.fixtureOfPanel(31), None);
    EXPECT_TRUE(configured.secondaryFixtures().empty());
    EXPECT_EQ(configured.displayFixtureCount(), 1u); // secondary entries are not counted

    // The first map answers before the second.
    configured.setFixture(40, entry(0, 41));
    // The same id may stand in both maps with different panels. The lookup by fixture then gives
    // panel 41 from the first map, not 42.
    configured.setSecondaryFixture(40, entry(1, 42));
    EXPECT_EQ(configured.panelOfFixture(40), 41u);
    EXPECT_EQ(configured.panelOfFixture(99), None);
    EXPECT_EQ(configured.fixtureOfPanel(99), None);
}

TEST(ConfiguredFixturesTest, DisplayCountFollowsEveryChange)
{
    // The steps build on one another, so their order matters. Classes 0 and 2 count as display
    // fixtures, 1 and -1 do not. Replacing an entry has to take off the old class and add the new
    // one: when fixture 1 turns from class 0 to class 1, the count drops from 2 to 1.
    const struct
    {
        const char *step;
        std::function<void(ConfiguredFixtures &)> change;
        quint32 count;
    } steps[] = {
        {"add a fixture", [](ConfiguredFixtures &c) { c.setFixture(1, entry(0, 10)); }, 1},
        {"add a root node", [](ConfiguredFixtures &c) { c.setFixture(2, entry(1, 11)); }, 1},
        {"add a subdevice", [](ConfiguredFixtures &c) { c.setFixture(3, entry(2, 12)); }, 2},
        {"fixture becomes a root node", [](ConfiguredFixtures &c) { c.setFixture(1, entry(1, 10)); }, 1},
        {"root node becomes a fixture", [](ConfiguredFixtures &c) { c.setFixture(2, entry(0, 11)); }, 2},
        {"subdevice set again", [](ConfiguredFixtures &c) { c.setFixture(3, entry(2, 12)); }, 2},
        {"subdevice becomes unknown", [](ConfiguredFixtures &c) { c.setFixture(3, entry(-1, 12)); }, 1},
        {"remove a root node", [](ConfiguredFixtures &c) { c.removeFixture(1); }, 1},
        {"remove an absent id", [](ConfiguredFixtures &c) { c.removeFixture(77); }, 1},
        {"remove the fixture", [](ConfiguredFixtures &c) { c.removeFixture(2); }, 0},
        {"remove the unknown", [](ConfiguredFixtures &c) { c.removeFixture(3); }, 0},
    };
    // One object lives through all steps, so an error in an early step also shows in the later
    // counts.
    ConfiguredFixtures configured;
    for (const auto &s : steps) {
        s.change(configured);
        EXPECT_EQ(configured.displayFixtureCount(), s.count) << s.step;
    }
    EXPECT_TRUE(configured.fixtures().empty());
}

TEST(ConfiguredFixturesTest, FrameRateLimitsFollowEveryChange)
{
    ConfiguredFixtures configured;
    EXPECT_EQ(describe(configured, {}), "count 0 min 0 max 0");
    configured.setFixture(1, entry(0, 10, 60));
    configured.setFixture(2, entry(0, 11, 120));
    configured.setFixture(3, entry(0, 12, 240));
    EXPECT_EQ(describe(configured, {}), "count 3 min 60 max 240");

    // Reading the highest first, as well as the lowest first, gives fresh values after a change.
    configured.setFixture(3, entry(0, 12, 100));
    // The rates are now 60, 120 and 100. The limits were read just before the change, so a cache
    // that is not dropped would still answer 240.
    EXPECT_EQ(configured.maxFrameRate(), 120);
    EXPECT_EQ(configured.minFrameRate(), 60);
    configured.removeFixture(2);
    EXPECT_EQ(configured.maxFrameRate(), 100);
    // A root node adds nothing to the display count, yet its rate does take part in the limits: 30
    // becomes the lowest.
    configured.setFixture(4, entry(1, 13, 30));
    EXPECT_EQ(configured.maxFrameRate(), 100);
    EXPECT_EQ(configured.minFrameRate(), 30);
    configured.removeFixture(1);
    configured.removeFixture(3);
    configured.removeFixture(4);
    // With no entries left there is no rate to compare, and both limits are 0.
    EXPECT_EQ(configured.maxFrameRate(), 0);
    EXPECT_EQ(configured.minFrameRate(), 0);

    // The second map plays no part in the limits.
    configured.setSecondaryFixture(5, entry(1, 14, 500));
    EXPECT_EQ(configured.maxFrameRate(), 0);
}

void writeEntry(OutStream &out, quint32 fixtureId, quint8 fixtureClass, quint32 panelId, qint32 output, quint8 index,
                double rate)
{
    // The map key stands outside the entry's block. Inside it the class takes one byte, so -1 is
    // stored as 0xFF, and the interface has a nested block before the rate. An output of -1 is
    // stored as 0xFFFFFFFF.
    out << fixtureId;
    out.beginType(179, true);
    out << fixtureClass << panelId;
    out.beginType(173, true);
    out << quint32(output) << index;
    out.endType(173);
    out << rate;
    out.endType(179);
}

TEST(ConfiguredFixturesTest, StreamForm)
{
    ConfiguredFixtures configured;
    configured.setFixture(3, entry(0, 12, 60, {2, 1}));
    // This entry has neither panel, output nor known class, so the extremes of the layout are
    // written too.
    configured.setFixture(5, entry(-1, None, 0, {-1, 0}));
    configured.setSecondaryFixture(9, entry(1, 20, 0, {4, 0}));
    // It must be called before writing, because the stream holds the limits as cached: without it
    // they would be written as absent.
    const double highest = configured.maxFrameRate(); // fills both caches

    const QByteArray expected = streamOf([&](OutStream &out) {
        out.beginType(Archive::TypeCode::Map, true);
        out << quint32(2);
        writeEntry(out, 3, 0, 12, 2, 1, 60);
        writeEntry(out, 5, 0xFF, None, -1, 0, 0);
        out.endType(Archive::TypeCode::Map);
        out.beginType(Archive::TypeCode::Map, true);
        out << quint32(1);
        writeEntry(out, 9, 1, 20, 4, 0, 0);
        out.endType(Archive::TypeCode::Map);
        // The count is stored as well. It is 1, because of the two fixtures only number 3 has a
        // display class and the second map is not counted.
        out << quint32(1);
        // The highest limit comes before the lowest. The lowest is 0 here, since fixture 5 has a
        // rate of 0.
        for (int cache = 0; cache < 2; ++cache) {
            out.beginType(Archive::TypeCode::Optional, true);
            out << true << (cache == 0 ? highest : 0.0);
            out.endType(Archive::TypeCode::Optional);
        }
    });
    EXPECT_BYTES(streamOf([&](OutStream &out) { configured.write(out); }), expected);

    const auto read = readObject<ConfiguredFixtures>(expected, ProjectStreamVersion);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->fixtures().at(3), entry(0, 12, 60, {2, 1}));
    // A class of -1 comes back as 255 and is not a display class.
    EXPECT_EQ(read->fixtures().at(5).fixtureClass, 255);
    EXPECT_EQ(read->secondaryFixtures().at(9), entry(1, 20, 0, {4, 0}));
    // Fixture 5 was stored without a panel, and looking up that placeholder must not lead to it.
    // The index is not in the stream, so the reader has to rebuild it from both maps.
    EXPECT_EQ(describe(*read, {12, 20, None}), "count 1 min 0 max 60 p12=3 p20=9 p4294967295=-");
    // After reading, the class is 255 instead of -1, and removing the entry must still leave the
    // count alone.
    read->removeFixture(5);
    EXPECT_EQ(read->displayFixtureCount(), 1u);
    read->removeFixture(3);
    EXPECT_EQ(read->displayFixtureCount(), 0u);

    // The copy has to answer panel lookups as well, so its index must match its maps.
    const auto copy = object_test::cloneOf(configured);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->fixtures(), configured.fixtures());
    EXPECT_EQ(copy->secondaryFixtures(), configured.secondaryFixtures());
    EXPECT_EQ(describe(*copy, {12, 20}), describe(configured, {12, 20}));
}

TEST(ConfiguredFixturesTest, OlderStreams)
{
    // Before 404: the base block first, and the caches without their optional blocks.
    const auto writeOld = [](OutStream &out, bool base, bool wrapped, quint32 storedCount) {
        if (base)
            baseBlock(out);
        out.beginType(Archive::TypeCode::Map, true);
        out << quint32(3);
        writeEntry(out, 1, 0, 7, 0, 0, 120);
        writeEntry(out, 2, 2, 7, 0, 1, 240); // the same panel: the first entry keeps the index
        writeEntry(out, 2, 2, 8, 0, 1, 240); // the same fixture again: the last values stay
        out.endType(Archive::TypeCode::Map);
        out.beginType(Archive::TypeCode::Map, true);
        out << quint32(1);
        // Panel 7 is already taken by fixture 1 from the first map, and this later entry must not
        // take it over.
        writeEntry(out, 4, 1, 7, 1, 0, 0);
        out.endType(Archive::TypeCode::Map);
        out << storedCount;
        if (wrapped)
            out.beginType(Archive::TypeCode::Optional, true);
        // The highest limit is absent and only the lowest is stored, so the reader has to handle a
        // filled cache beside an empty one.
        out << false;
        if (wrapped) {
            out.endType(Archive::TypeCode::Optional);
            out.beginType(Archive::TypeCode::Optional, true);
        }
        // The true lowest rate of the entries is 120, so a result of 240 shows that the stored
        // number was used.
        out << true << 240.0;
        if (wrapped)
            out.endType(Archive::TypeCode::Optional);
    };
    // Versions 403 and 404 lie on either side of the change: up to 403 there is a base block and
    // bare optionals, from 404 no base block and wrapped optionals.
    const struct
    {
        uint16_t version;
        bool base;
        bool wrapped;
    } versions[] = {{0, true, false}, {403, true, false}, {404, false, true}, {ProjectStreamVersion, false, true}};
    for (const auto &v : versions) {
        // A drifted count from an older writer is counted again.
        const auto read = readObject<ConfiguredFixtures>(
            streamOf([&](OutStream &out) { writeOld(out, v.base, v.wrapped, 5); }, v.version), v.version);
        ASSERT_TRUE(read) << v.version;
        // Three entries are read but two share the id 2, which leaves two fixtures. Both have
        // display classes, so the count is 2 and not the stored 5.
        EXPECT_EQ(read->fixtures().size(), 2u);
        EXPECT_EQ(read->fixtures().at(2).panelId, 8u);
        // The stored lowest limit (240) is used as stored; the highest is worked out.
        EXPECT_EQ(describe(*read, {7, 8}), "count 2 min 240 max 240 p7=1 p8=2") << v.version;
    }
}

TEST(PanelProgressTest, ValuesAndStream)
{
    PanelProgress progress;
    ASSERT_EQ(progress.values.size(), 2048u);
    for (const quint16 value : progress.values)
        ASSERT_EQ(value, 0xFFFF);
    // The list is replaced as a whole and shrinks from 2048 values to 3, which is the count found
    // in the stream.
    progress.setValues({0x1132, 0x0280, 0xFFFF});

    const QByteArray bytes = streamOf([](OutStream &out) {
        out.beginType(Archive::TypeCode::Vector, true);
        out << quint32(3) << quint16(0x1132) << quint16(0x0280) << quint16(0xFFFF);
        out.endType(Archive::TypeCode::Vector);
    });
    EXPECT_BYTES(streamOf([&](OutStream &out) { progress.write(out); }), bytes);
    // The casts give all three versions one type, which the braced list needs for its element type
    // to be deduced.
    for (const uint16_t version : {uint16_t(403), uint16_t(404), ProjectStreamVersion}) {
        const auto read = readObject<PanelProgress>(streamOf(
                                                        [&](OutStream &out) {
                                                            if (version < 404)
                                                                baseBlock(out);
                                                            out.beginType(Archive::TypeCode::Vector, true);
                                                            out << quint32(3) << quint16(0x1132) << quint16(0x0280)
                                                                << quint16(0xFFFF);
                                                            out.endType(Archive::TypeCode::Vector);
                                                        },
                                                        version),
                                                    version);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->values, progress.values) << version;
    }
    const auto copy = object_test::cloneOf(progress);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->values, progress.values);
}

TEST(PanelProgressTest, CountsAreBounded)
{
    const struct
    {
        // The written number of values is separate from the count, so that the two can disagree.
        // With 2049 all the data is there and only the slot limit can refuse it; with 1000 the
        // count is within the limit, but 2000 bytes are announced and 20 follow.
        quint32 count;
        quint32 valuesWritten;
        bool reads;
    } cases[] = {
        {2048, 2048, true},     {2049, 2049, false}, // more than the panel slots
        {0xFFFFFFFF, 1, false}, // would size the vector at 8 GiB
        {1000, 10, false}, // more than the bytes left
        {0, 0, true},
    };
    for (const auto &c : cases) {
        const QByteArray bytes = streamOf([&](OutStream &out) {
            out.beginType(Archive::TypeCode::Vector, true);
            out << c.count;
            for (quint32 i = 0; i < c.valuesWritten; ++i)
                out << quint16(i);
            out.endType(Archive::TypeCode::Vector);
        });
        // A new object for each case starts with 2048 values. That makes a failed read that
        // already resized the list visible, and shows that a count of 0 empties it.
        PanelProgress progress;
        object_test::BytesInStream in(bytes, ProjectStreamVersion);
        if (c.reads) {
            progress.read(in.stream());
            EXPECT_EQ(progress.values.size(), c.count);
        } else {
            // The helper gives the text "no exception" when the call returns normally, so any
            // other text means that reading threw.
            EXPECT_NE(failure([&] { progress.read(in.stream()); }), "no exception") << c.count;
            EXPECT_EQ(progress.values.size(), 2048u) << "a failed read keeps the values";
        }
    }
}

TEST(PanelOutputStateTest, CountsAndStream)
{
    PanelOutputState state;
    const struct
    {
        // One panel can count toward both numbers. Firmware 2.9.0 is old and lacks Quent, 3.1.0
        // only lacks Quent, and 3.4.0 is new enough but its template has no Quent. That makes 1
        // old panel and 3 without support.
        SoftwareVersion firmware;
        bool templateHasQuent;
    } panels[] = {
        {SoftwareVersion(2, 9, 0), true},
        {SoftwareVersion(3, 1, 0), true},
        {SoftwareVersion(3, 4, 0), false},
        {SoftwareVersion(3, 2, 0), true}, // counts toward neither
    };
    for (const auto &p : panels)
        state.countPanel(p.firmware, p.templateHasQuent);
    EXPECT_EQ(state.oldFirmwarePanelCount, 1u);
    EXPECT_EQ(state.quentUnsupportedPanelCount, 3u);
    PanelOutputState unreported;
    // A default version stands for a panel that has not reported its firmware. It counts as old
    // and as unsupported, even though its template has Quent.
    unreported.countPanel(SoftwareVersion(), true);
    EXPECT_EQ(unreported.oldFirmwarePanelCount, 1u);
    EXPECT_EQ(unreported.quentUnsupportedPanelCount, 1u);

    const QByteArray bytes = streamOf([](OutStream &out) { out << quint32(1) << quint32(3); });
    EXPECT_BYTES(streamOf([&](OutStream &out) { state.write(out); }), bytes);
    // This object has no base block at any of these versions, so the same eight bytes must load
    // before and after 404.
    for (const uint16_t version : {uint16_t(300), uint16_t(403), ProjectStreamVersion}) {
        const auto read = readObject<PanelOutputState>(
            streamOf([](OutStream &out) { out << quint32(1) << quint32(3); }, version), version);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, state) << version;
    }
}

} // namespace
