/*
 * Checks how small project records are written to bytes, read back from old stream versions,
 * copied and migrated. Most cases build a stream by hand for a given version, read it into an
 * object and compare a one-line text of its fields, made by the describe helpers, with the
 * expected text; others compare the written bytes themselves. Version tables sit on both sides of
 * a layout change, so a limit moved by one fails. The last part needs a live database: its fixture
 * creates one, makes it current and commits each edit before the result is looked up.
 */
#include "ObjectTestSupport.h"

#include "zentavo_objects/GuiState.h"
#include "zentavo_objects/IpControlProfile.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/LegacyProjectProperties.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/RemoteAppState.h"
#include "zentavo_objects/TestPatternProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include "zentavo_objects/tests/LegacyPropertiesStream.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

namespace {

using object_test::baseBlock;
using object_test::BytesInStream;
using object_test::cloneOf;
using object_test::legacyStream;
using object_test::readObject;
using object_test::roundTrip;
using object_test::streamOf;
using testing_support::bytes;

// Turns the compared fields into one line, so that a failed comparison shows them together. The
// behaviour is cast to a number, an empty frame reads "none" to keep it apart from frame 0, and
// the loop word is in hexadecimal: 0xA5 reads "a5".
std::string describe(const ProjectProperties &p)
{
    return QStringLiteral("pattern %1 buttons %2 freeze %3 frame %4 loops %5 fade %6")
        .arg(p.testPattern)
        .arg(p.buttonsEnabled)
        .arg(quint32(p.freezeButtonBehaviour))
        .arg(p.freezeButtonFrame ? QString::number(*p.freezeButtonFrame) : QStringLiteral("none"))
        .arg(p.redundantNetworkLoops, 0, 16)
        .arg(p.blackoutFadeTime)
        .toStdString();
}

TEST(ProjectPropertiesTest, StreamsTheFreezeFrameFromItsVersion)
{
    // The optional is three bytes when empty, a two-byte type code 0x0025 and a 0 flag, so a
    // default object takes 3 + 3 + 4 + 1 = 11 bytes.
    const ProjectProperties defaults;
    EXPECT_BYTES(streamOf([&](OutStream &out) { defaults.write(out); }),
                 bytes({0x07, 0x01, 0x00, // test pattern, buttons, freeze behaviour
                        0x00, 0x25, 0x00, // an empty optional
                        0x00, 0x00, 0x00, 0x00, 0x02})); // loops, fade

    // Values differ from the defaults in every streamed field, and the frame has four different
    // bytes, so a swapped byte order or a field left out shows up. With the frame present, the
    // flag is 1 and four more bytes follow: 15 in all.
    ProjectProperties properties;
    properties.testPattern = 3;
    properties.buttonsEnabled = false;
    properties.freezeButtonBehaviour = ProjectProperties::FreezeButtonBehaviour(2);
    properties.freezeButtonFrame = 0x01020304;
    properties.redundantNetworkLoops = 0x80000001;
    properties.blackoutFadeTime = 15;
    EXPECT_BYTES(streamOf([&](OutStream &out) { properties.write(out); }),
                 bytes({0x03, 0x00, 0x02, 0x00, 0x25, 0x01, 0x01, 0x02, 0x03, 0x04, 0x80, 0x00, 0x00, 0x01, 0x0F}));
    // The pointers live in the braced list for the whole loop and are bound by reference, as a
    // unique_ptr cannot be copied. The null check stops the test before the copy is dereferenced.
    for (const std::unique_ptr<ProjectProperties> &copy : {roundTrip(properties), cloneOf(properties)}) {
        ASSERT_TRUE(copy);
        EXPECT_EQ(describe(*copy), describe(properties));
    }

    // From version 439 the optional stands between the behaviour and the loops.
    const QByteArray current = streamOf([&](OutStream &out) { properties.write(out); });
    for (const uint16_t version : {uint16_t(439), ProjectStreamVersion}) {
        ProjectProperties read;
        BytesInStream in(current, version);
        read.read(in.stream());
        // Nothing may be left over: a reader that skipped a field at the end would otherwise still
        // pass for the fields before it.
        EXPECT_EQ(in.stream().bytesLeft(), 0u);
        EXPECT_EQ(describe(read), describe(properties)) << version;
    }

    // Before version 439 there is no optional: the frame becomes empty whatever it was.
    for (const uint16_t version : {uint16_t(1), uint16_t(403), uint16_t(438)}) {
        const QByteArray old = streamOf(
            [](OutStream &out) { out << quint8(4) << true << quint8(1) << quint32(6) << quint8(30); }, version);
        // Starts from an object that already has a frame, so the "none" below shows that reading
        // clears it; a fresh object would have no frame anyway.
        ProjectProperties read = properties;
        BytesInStream in(old, version);
        read.read(in.stream());
        EXPECT_EQ(in.stream().bytesLeft(), 0u);
        EXPECT_EQ(describe(read), "pattern 4 buttons 1 freeze 1 frame none loops 6 fade 30") << version;
    }
}

TEST(ProjectPropertiesTest, LoopBitsAndFadeTime)
{
    ProjectProperties properties;
    // Bit n of the word stands for loop n, so loops 31 and 0 give 0x80000000 + 0x00000001. Loops
    // 32 and -1 have no bit and must change nothing; shifting a 32-bit word by such a count is
    // undefined in C++.
    properties.setLoopRedundant(31, true);
    properties.setLoopRedundant(0, true);
    properties.setLoopRedundant(32, true);
    properties.setLoopRedundant(-1, true);
    EXPECT_EQ(properties.redundantNetworkLoops, 0x80000001u);
    EXPECT_TRUE(properties.isLoopRedundant(31));
    EXPECT_FALSE(properties.isLoopRedundant(30));
    EXPECT_FALSE(properties.isLoopRedundant(32));
    EXPECT_FALSE(properties.isLoopRedundant(-1));
    // Clearing one loop must leave the others: 0x80000001 without bit 0 is 0x80000000.
    properties.setLoopRedundant(0, false);
    EXPECT_EQ(properties.redundantNetworkLoops, 0x80000000u);

    // Loops 0 to 31 at both ends, one by one: alone in an empty word, and read from a full one.
    const struct
    {
        int loop;
        // The bit the loop owns, or 0 for a loop out of range. The checks below derive all their
        // expected values from it.
        quint32 bit;
    } loops[] = {{-1, 0}, {0, 0x00000001}, {1, 0x00000002}, {30, 0x40000000}, {31, 0x80000000}, {32, 0}};
    // The words start empty and full because a wrapped shift would hide in the checks above: loop
    // 32 would fall on bit 0 and loop -1 on bit 31, which were already set there.
    for (const auto &l : loops) {
        ProjectProperties single;
        single.redundantNetworkLoops = 0;
        single.setLoopRedundant(l.loop, true);
        EXPECT_EQ(single.redundantNetworkLoops, l.bit) << l.loop;
        single.redundantNetworkLoops = 0xFFFFFFFF;
        EXPECT_EQ(single.isLoopRedundant(l.loop), l.bit != 0) << l.loop;
        single.setLoopRedundant(l.loop, false);
        // For a loop out of range the bit is 0 and ~0 is the full word, so this also checks that
        // clearing such a loop changes nothing.
        EXPECT_EQ(single.redundantNetworkLoops, ~l.bit) << l.loop;
    }

    // The fade is stored in tenths of a second in one byte, rounded and then held to 0 to 255.
    // 0.25 s is 2.5 tenths, stored as 3 and read back as 0.3; 0.04 s rounds down to 0; 30 s would
    // be 300 and stops at 255, which is 25.5 s. A negative time and NaN give 0; converting NaN
    // straight to an integer would be undefined.
    const struct
    {
        double seconds;
        quint8 stored;
        double readBack;
    } cases[] = {{0.25, 3, 0.3}, {0.2, 2, 0.2},  {0.0, 0, 0.0},     {10.0, 100, 10.0},
                 {0.04, 0, 0.0}, {-1.0, 0, 0.0}, {30.0, 255, 25.5}, {std::nan(""), 0, 0.0}};
    for (const auto &c : cases) {
        properties.setBlackoutFadeSeconds(c.seconds);
        EXPECT_EQ(properties.blackoutFadeTime, c.stored) << c.seconds;
        EXPECT_DOUBLE_EQ(properties.blackoutFadeSeconds(), c.readBack) << c.seconds;
    }
}

TEST(RemoteAppStateTest, ThumbnailsAreWantedOnlyFromAnActiveClientThatIsNotWaiting)
{
    // Three kinds of key are tried: one wanted, one wanted and then switched off, and {6, 1},
    // which was never set and shares its first number with the wanted one. thumbnailsVisible stays
    // true, so the table varies only the two other flags.
    RemoteAppState state;
    const VideoInputKey hdmi{6, 0};
    const VideoInputKey sdi{2, 1};
    state.setInputThumbnail(hdmi, true);
    state.setInputThumbnail(sdi, true);
    state.setInputThumbnail(sdi, false);
    state.thumbnailsVisible = true;
    const struct
    {
        bool active;
        bool waiting;
        bool all;
        bool hdmi;
    } cases[] = {{false, false, false, false},
                 {true, false, true, true},
                 {true, true, false, false},
                 {false, true, false, false}};
    // The same state is reused, so both flags are set anew in each round. Only active without
    // waiting lets thumbnails through, and then the key's own flag still decides: the two other
    // keys stay unwanted in all four rounds.
    for (const auto &c : cases) {
        state.active = c.active;
        state.waitingForFile = c.waiting;
        EXPECT_EQ(state.wantsThumbnails(), c.all) << c.active << c.waiting;
        EXPECT_EQ(state.wantsThumbnail(hdmi), c.hdmi) << c.active << c.waiting;
        EXPECT_FALSE(state.wantsThumbnail(sdi));
        EXPECT_FALSE(state.wantsThumbnail(VideoInputKey{6, 1}));
    }
}

TEST(RemoteAppStateTest, ReadsEveryLayout)
{
    for (const uint16_t version : {uint16_t(49), uint16_t(403), uint16_t(404), ProjectStreamVersion}) {
        const QByteArray stream = streamOf(
            [&](OutStream &out) {
                // Up to version 403 the block of the base class comes first; from 404 the record
                // starts with its own first flag.
                if (version < 404)
                    baseBlock(out);
                out << true;
                out.beginType(Archive::TypeCode::Map, true);
                // The count is that of the entries in the stream, not of the different keys: three
                // are written and two remain after reading.
                out << quint32(3);
                for (const auto &[key, wanted] :
                     {std::pair{VideoInputKey{6, 2}, true}, std::pair{VideoInputKey{1, 0}, true},
                      std::pair{VideoInputKey{6, 2}, false}}) {
                    // Old streams have an extra 16-bit value before each key. It is written by
                    // hand here, and a reader that did not skip it would take it for the start of
                    // the key.
                    if (version <= VideoInputKey::LastVersionWithLeadingValue)
                        out << quint16(0);
                    out << key << wanted;
                }
                // The waiting flag comes before the active flag; they differ, so reading them in
                // the wrong order fails.
                out << false << true;
            },
            version);
        const std::unique_ptr<RemoteAppState> read = readObject<RemoteAppState>(stream, version);
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->thumbnailsVisible);
        // The repeated key keeps the flag read last.
        EXPECT_EQ(read->inputThumbnails, (std::map<VideoInputKey, bool>{{{1, 0}, true}, {{6, 2}, false}})) << version;
        EXPECT_FALSE(read->waitingForFile);
        EXPECT_TRUE(read->active);
        // Objects read from old streams must survive copying as well, including the entry whose
        // flag is false: it is kept, not dropped as if it had never been set.
        for (const std::unique_ptr<RemoteAppState> &copy : {roundTrip(*read), cloneOf(*read)}) {
            ASSERT_TRUE(copy);
            EXPECT_EQ(copy->inputThumbnails, read->inputThumbnails);
            EXPECT_TRUE(copy->active);
        }
    }
}

// Lists the fixtures in the order the layer holds them, so the expected texts also check that they
// come out ascending, whatever their order in the stream.
std::string describe(const Layer &layer)
{
    QString text =
        QStringLiteral("'%1' %2 %3 [").arg(layer.name).arg(layer.visible ? "shown" : "hidden").arg(layer.index);
    for (quint32 fixture : layer.fixtures)
        text += QStringLiteral(" %1").arg(fixture);
    return (text + QStringLiteral(" ]")).toStdString();
}

TEST(LayerTest, ReadsEveryLayout)
{
    // The layout grows in steps. Below 100 the stream holds only the base block and the layer
    // keeps its defaults; from 100 it has name, visibility and index; from 122 also the fixtures;
    // from 404 the base block is gone.
    const struct
    {
        uint16_t version;
        const char *read;
    } cases[] = {
        {1, "'Layer One' shown 0 [ ]"},
        {99, "'Layer One' shown 0 [ ]"},
        {100, "'Stage' hidden -100 [ ]"},
        {121, "'Stage' hidden -100 [ ]"},
        // Duplicates collapse.
        {122, "'Stage' hidden -100 [ 2 9 ]"},
        {403, "'Stage' hidden -100 [ 2 9 ]"},
        {404, "'Stage' hidden -100 [ 2 9 ]"},
        {ProjectStreamVersion, "'Stage' hidden -100 [ 2 9 ]"},
    };
    for (const auto &c : cases) {
        const QByteArray stream = streamOf(
            [&](OutStream &out) {
                if (c.version < 404)
                    baseBlock(out);
                // Leaving early ends the stream here, so a reader that asked for a name at version
                // 99 would run out of data.
                if (c.version < 100)
                    return;
                out << QStringLiteral("Stage") << false << qint32(-100);
                if (c.version < 122)
                    return;
                out.beginType(Archive::TypeCode::Set, true);
                // The count 3 includes the repeated 9. Read as 9, 2, 9, the set ends up as 2 and
                // 9.
                out << quint32(3) << quint32(9) << quint32(2) << quint32(9);
            },
            c.version);
        const std::unique_ptr<Layer> read = readObject<Layer>(stream, c.version);
        ASSERT_TRUE(read);
        EXPECT_EQ(describe(*read), c.read) << "version " << c.version;
    }

    // Adding 5 twice keeps one, and removing 7, which is not there, changes nothing. So the bytes
    // below hold a count of 2 and then 1 and 5, ascending although 5 was added first. The name is
    // stored as its length in bytes, 2, and one 16-bit character.
    Layer layer;
    layer.name = QStringLiteral("A");
    layer.addFixture(5);
    layer.addFixture(1);
    layer.addFixture(5);
    layer.removeFixture(7);
    EXPECT_BYTES(streamOf([&](OutStream &out) { layer.write(out); }),
                 bytes({0x00, 0x00, 0x00, 0x02, 0x00, 0x41, // name
                        0x01, 0x00, 0x00, 0x00, 0x00, // visible, index
                        0x00, 0x09, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05}));
    layer.removeFixture(1);
    for (const std::unique_ptr<Layer> &copy : {roundTrip(layer), cloneOf(layer)}) {
        ASSERT_TRUE(copy);
        EXPECT_EQ(describe(*copy), "'A' shown 0 [ 5 ]");
    }
}

TEST(SmallProjectRecordsTest, GuiStateAndIpControlProfile)
{
    GuiState view;
    // Both values differ from a plain zero, and the centre has a negative fraction and a large
    // number to carry through the copies.
    view.zoomLevel = 12;
    view.viewCentre = QPointF(-0.5, 1e6);
    for (const std::unique_ptr<GuiState> &copy : {roundTrip(view), cloneOf(view)}) {
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->zoomLevel, 12);
        EXPECT_EQ(copy->viewCentre, view.viewCentre);
    }
    // No base block at any version.
    const QByteArray oldView = streamOf([](OutStream &out) { out << quint16(3) << QPointF(1, 2); }, 100);
    const std::unique_ptr<GuiState> readView = readObject<GuiState>(oldView, 100);
    ASSERT_TRUE(readView);
    EXPECT_EQ(readView->zoomLevel, 3);

    // The ports are in the stream only from version 352. Before that a profile has just the
    // enabled flag and keeps the default ports 23 and 80.
    const struct
    {
        uint16_t version;
        quint16 telnet;
        quint16 web;
    } cases[] = {{100, 23, 80}, {351, 23, 80}, {352, 2323, 8080}, {ProjectStreamVersion, 2323, 8080}};
    for (const auto &c : cases) {
        const QByteArray stream = streamOf(
            [&](OutStream &out) {
                out << true;
                if (c.version >= 352)
                    out << quint16(2323) << quint16(8080);
            },
            c.version);
        const std::unique_ptr<IpControlProfile> read = readObject<IpControlProfile>(stream, c.version);
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->enabled);
        EXPECT_EQ(read->telnetPort, c.telnet) << c.version;
        EXPECT_EQ(read->webPort, c.web) << c.version;
    }
    // Only the web port is changed, so the bytes show the defaults beside it: disabled is 0x00,
    // telnet port 23 is 0x0017 and 8443 is 0x20FB.
    IpControlProfile profile;
    profile.webPort = 8443;
    EXPECT_BYTES(streamOf([&](OutStream &out) { profile.write(out); }), bytes({0x00, 0x00, 0x17, 0x20, 0xFB}));
    const std::unique_ptr<IpControlProfile> copy = cloneOf(profile);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->webPort, 8443);
}

// Prints the components with 16 bits each, so nothing is lost to 8-bit rounding. A default QColor
// reads {0 0 0 65535}: no colour, full alpha.
std::string describe(const QColor &colour)
{
    const QRgba64 c = colour.rgba64();
    return QStringLiteral("{%1 %2 %3 %4}").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()).toStdString();
}

std::string describe(const LegacyProjectProperties &p)
{
    // Each arg() call fills the lowest-numbered marker still open, so the calls must keep the
    // order of the text. The call with three strings fills %8 to %10 and leaves %11 to the last
    // value. The bar separates the fields that go to the project from those that go to the test
    // pattern.
    return QStringLiteral("pattern %1 dropped %2 project %3 flags %4 last %5 | %6 %7 %8 %9 %10 %11")
        .arg(p.testPattern)
        .arg(p.droppedFlag)
        .arg(p.projectByte)
        .arg(p.projectFlags, 0, 16)
        .arg(p.projectLastByte)
        .arg(p.patternByte)
        .arg(p.patternFlag)
        .arg(QString::fromStdString(describe(p.colour1)), QString::fromStdString(describe(p.colour2)),
             QString::fromStdString(describe(p.colour3)))
        .arg(p.patternValue)
        .toStdString();
}

TEST(LegacyProjectPropertiesTest, ReadsEveryLayout)
{
    // The old form carries no alpha, so the colour becomes opaque at 65535; the form read from
    // version 421 brings its own, here 32759.
    const char *const old = "{65535 32776 0 65535}";
    const char *const unset = "{0 0 0 65535}";
    const std::string four = "{65535 32776 0 32759}";
    // Fields missing at a version keep their defaults, which is what the early rows show. The
    // flags change at 181 (hexadecimal 11), the test pattern at 252, the last project byte and the
    // first two pattern fields at 320, the first colour at 384, the other two colours and the last
    // value at 402, and the alpha at 421.
    const struct
    {
        uint16_t version;
        std::string read;
    } cases[] = {
        {180,
         "pattern 7 dropped 0 project 3 flags 0 last 2 | 2 1 " + std::string(unset) + " " + unset + " " + unset + " 1"},
        {181,
         "pattern 7 dropped 0 project 3 flags 11 last 2 | 2 1 " + std::string(unset) + " " + unset + " " + unset +
             " 1"},
        {251,
         "pattern 7 dropped 0 project 3 flags 11 last 2 | 2 1 " + std::string(unset) + " " + unset + " " + unset +
             " 1"},
        {252,
         "pattern 4 dropped 0 project 3 flags 11 last 2 | 2 1 " + std::string(unset) + " " + unset + " " + unset +
             " 1"},
        {319,
         "pattern 4 dropped 0 project 3 flags 11 last 2 | 2 1 " + std::string(unset) + " " + unset + " " + unset +
             " 1"},
        {320,
         "pattern 4 dropped 0 project 3 flags 11 last 6 | 3 0 " + std::string(unset) + " " + unset + " " + unset +
             " 1"},
        {383,
         "pattern 4 dropped 0 project 3 flags 11 last 6 | 3 0 " + std::string(unset) + " " + unset + " " + unset +
             " 1"},
        {384,
         "pattern 4 dropped 0 project 3 flags 11 last 6 | 3 0 " + std::string(old) + " " + unset + " " + unset + " 1"},
        {401,
         "pattern 4 dropped 0 project 3 flags 11 last 6 | 3 0 " + std::string(old) + " " + unset + " " + unset + " 1"},
        {402, "pattern 4 dropped 0 project 3 flags 11 last 6 | 3 0 " + std::string(old) + " " + old + " " + old + " 2"},
        {403, "pattern 4 dropped 0 project 3 flags 11 last 6 | 3 0 " + std::string(old) + " " + old + " " + old + " 2"},
        {404, "pattern 4 dropped 0 project 3 flags 11 last 6 | 3 0 " + std::string(old) + " " + old + " " + old + " 2"},
        {420, "pattern 4 dropped 0 project 3 flags 11 last 6 | 3 0 " + std::string(old) + " " + old + " " + old + " 2"},
        {421, "pattern 4 dropped 0 project 3 flags 11 last 6 | 3 0 " + four + " " + four + " " + four + " 2"},
        {422, "pattern 4 dropped 0 project 3 flags 11 last 6 | 3 0 " + four + " " + four + " " + four + " 2"},
        {ProjectStreamVersion,
         "pattern 4 dropped 0 project 3 flags 11 last 6 | 3 0 " + four + " " + four + " " + four + " 2"},
    };
    for (const auto &c : cases) {
        const std::unique_ptr<LegacyProjectProperties> read =
            readObject<LegacyProjectProperties>(legacyStream(c.version), c.version);
        ASSERT_TRUE(read);
        EXPECT_EQ(describe(*read), c.read) << "version " << c.version;
    }
    // The counted old form keeps three components: more are dropped, missing ones are 0.
    const struct
    {
        int count;
        const char *colour;
    } counted[] = {{4, "{65535 32776 0 65535}"}, {2, "{65535 32776 0 65535}"}, {0, "{0 0 0 65535}"}};
    // Version 410 lies between 402, where all three colours are present, and 421, where alpha
    // arrives, so it uses the old form. The third colour is checked because it comes after the
    // others: a wrong number of components consumed earlier would shift it.
    for (const auto &c : counted) {
        const std::unique_ptr<LegacyProjectProperties> read =
            readObject<LegacyProjectProperties>(legacyStream(410, c.count), 410);
        ASSERT_TRUE(read);
        EXPECT_EQ(describe(read->colour3), c.colour) << c.count;
    }

    // The first ten bytes are the project fields, 1 + 1 + 1 + 4 + 1, and two pattern bytes. The
    // first colour fills bytes 10 to 17, so the second starts at 18 with its components in the
    // order red, green, blue, alpha, two bytes each. The stream ends with the low byte of the last
    // value, 0xFF.
    LegacyProjectProperties written;
    written.colour2 = QColor::fromRgba64(1, 2, 3, 4);
    written.patternValue = 0x1FF;
    const QByteArray bytesWritten = streamOf([&](OutStream &out) { written.write(out); });
    EXPECT_BYTES(bytesWritten.left(10), bytes({0x07, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x02, 0x01}));
    EXPECT_BYTES(bytesWritten.mid(18, 8), bytes({0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04}));
    EXPECT_BYTES(bytesWritten.right(1), bytes({0xFF}));
    const std::unique_ptr<LegacyProjectProperties> copy = cloneOf(written);
    ASSERT_TRUE(copy);
    EXPECT_EQ(describe(*copy), describe(written));
}

// Same idea for the successor that takes the test pattern fields. The orientation is cast to print
// as a number, and all three colours are shown so that a mix-up between them is visible.
std::string describePattern(const TestPatternProperties &t)
{
    return QStringLiteral("pattern %1 format %2 restricted %3 %4 %5 %6 orientation %7")
        .arg(t.testPattern)
        .arg(t.format)
        .arg(t.coloursRestricted)
        .arg(QString::fromStdString(describe(t.customColour)), QString::fromStdString(describe(t.foregroundColour)),
             QString::fromStdString(describe(t.backgroundColour)))
        .arg(int(t.gradientOrientation))
        .toStdString();
}

TEST(LegacyProjectPropertiesTest, MapsOntoItsSuccessors)
{
    const struct
    {
        const char *name;
        // Changes a default object, so a case names only the fields it is about; the rest show the
        // defaults in the expected texts.
        std::function<void(LegacyProjectProperties &)> change;
        const char *project;
        const char *testPattern;
    } cases[] = {
        {"defaults", [](LegacyProjectProperties &) {}, "pattern 7 buttons 1 freeze 0 frame none loops 0 fade 20",
         "pattern 7 format 2 restricted 1 {0 0 0 65535} {0 0 0 65535} {0 0 0 65535} orientation 1"},
        {"every field",
         [](LegacyProjectProperties &p) {
             // Values differ from field to field, so crossed fields show. The test pattern goes to
             // both successors. The dropped flag reaches neither: it is false here and the buttons
             // still read 1. The project byte becomes the freeze behaviour unchanged, even at 255,
             // and the last byte, whole seconds, becomes tenths: 25 gives 250.
             p.testPattern = 200;
             p.droppedFlag = false;
             p.projectByte = 255;
             p.projectFlags = 0xA5;
             p.projectLastByte = 25;
             p.patternByte = 4;
             p.patternFlag = false;
             p.colour1 = QColor::fromRgba64(1, 2, 3, 4);
             p.colour2 = QColor::fromRgba64(5, 6, 7, 8);
             p.colour3 = QColor::fromRgba64(9, 10, 11, 12);
             p.patternValue = 2;
         },
         "pattern 200 buttons 1 freeze 255 frame none loops a5 fade 250",
         "pattern 200 format 4 restricted 0 {1 2 3 4} {5 6 7 8} {9 10 11 12} orientation 2"},
        // A direction that is none of the two takes the default.
        {"unknown direction", [](LegacyProjectProperties &p) { p.patternValue = 255; },
         "pattern 7 buttons 1 freeze 0 frame none loops 0 fade 20",
         "pattern 7 format 2 restricted 1 {0 0 0 65535} {0 0 0 65535} {0 0 0 65535} orientation 1"},
        // A fade past 25.5 s does not wrap to a short one.
        {"long fade", [](LegacyProjectProperties &p) { p.projectLastByte = 26; },
         "pattern 7 buttons 1 freeze 0 frame none loops 0 fade 255",
         "pattern 7 format 2 restricted 1 {0 0 0 65535} {0 0 0 65535} {0 0 0 65535} orientation 1"},
    };
    // Both successors are made from the same object. In the long fade case 26 s would be 260
    // tenths; kept in one byte that would wrap to 4, or 0.4 s, so 255 is expected instead.
    for (const auto &c : cases) {
        LegacyProjectProperties legacy;
        c.change(legacy);
        EXPECT_EQ(describe(legacy.projectProperties()), c.project) << c.name;
        EXPECT_EQ(describePattern(legacy.testPatternProperties()), c.testPattern) << c.name;
    }
}

// Gives each test its own database with a single array, in which both the legacy object and its
// successors live. The tests change it only through the two helpers, which open and commit a
// transaction themselves.
class MigrationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The types are registered first, before a database exists that holds objects of them.
        ZentavoObjects::registerTypes();
        Archive::DatabaseSettings settings;
        settings.name = QStringLiteral("legacy-migration-test");
        settings.streamVersion = ProjectStreamVersion;
        // The array has 21 slots, enough for the ids 6 and 14 used below, and the table must close
        // with the EndOfTable entry.
        m_databaseId = Archive::createDatabase(settings,
                                               {{MISC_ARRAY_ID, 0x80000000u, QStringLiteral("misc"), 21},
                                                {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
        // The helpers and lookups below pass no database id, so they depend on this one being
        // current.
        Archive::setCurrentDatabaseId(m_databaseId);
    }
    void TearDown() override { Archive::destroyDatabase(m_databaseId); }

    // Takes ownership of the object and puts it at exactly this id. The commit comes before the
    // return, so the next step finds the object in place.
    void add(Archive::ObjectId id, std::unique_ptr<Archive::ObjectBase> object)
    {
        Archive::EditTransaction transaction;
        Archive::addObject(MISC_ARRAY_ID, id, Archive::ObjectPtr(std::move(object)));
        transaction.commit();
    }

    // Runs the migration in one transaction, so the removal of the old object and the new
    // successors are committed together. The commit happens also when there was nothing to
    // migrate; the result tells the two apart.
    bool migrate()
    {
        Archive::EditTransaction transaction;
        const bool migrated = migrateLegacyProjectProperties();
        transaction.commit();
        return migrated;
    }

    // Invalid until SetUp has created the database; TearDown destroys the one named here.
    Archive::DatabaseId m_databaseId = Archive::INVALID_ID;
};

TEST_F(MigrationTest, MovesTheLegacyObjectIntoItsSuccessors)
{
    // Three fields are changed to follow them across: the test pattern reaches both successors,
    // one second becomes a fade of 10 tenths, and the pattern byte 3 becomes the format.
    auto legacy = std::make_unique<LegacyProjectProperties>();
    legacy->testPattern = 9;
    legacy->projectLastByte = 1;
    legacy->patternByte = 3;
    add(6, std::move(legacy));
    // A successor already in its place is replaced.
    auto stale = std::make_unique<ProjectProperties>();
    // Serves as a marker: the legacy object has no frame, so "frame none" below shows that the
    // whole object was replaced and not merged with the old one.
    stale->freezeButtonFrame = 4;
    add(14, std::move(stale));

    // Only the project successor had a predecessor in its slot; the test pattern object did not
    // exist, so both replacing and adding are covered.
    ASSERT_TRUE(migrate());
    // The legacy slot must be empty afterwards, or the next run would migrate again and overwrite
    // later edits.
    EXPECT_FALSE(Archive::getObject(MISC_ARRAY_ID, 6));
    const auto *project = Archive::getObject(projectPropertiesRef).as<ProjectProperties>();
    ASSERT_TRUE(project);
    EXPECT_EQ(describe(*project), "pattern 9 buttons 1 freeze 0 frame none loops 0 fade 10");
    const auto *testPattern = Archive::getObject(testPatternPropertiesRef).as<TestPatternProperties>();
    ASSERT_TRUE(testPattern);
    EXPECT_EQ(describePattern(*testPattern),
              "pattern 9 format 3 restricted 1 {0 0 0 65535} {0 0 0 65535} {0 0 0 65535} orientation 1");

    // Nothing left to migrate, and another class in slot 6 is not touched.
    EXPECT_FALSE(migrate());
    // The slot number alone must not decide: an object of another class there gives false and is
    // still found, with its class, afterwards.
    add(6, std::make_unique<GuiState>());
    EXPECT_FALSE(migrate());
    EXPECT_TRUE(Archive::getObject(MISC_ARRAY_ID, 6).as<GuiState>());
}

} // namespace
