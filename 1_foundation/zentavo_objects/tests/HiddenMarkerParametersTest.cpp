/*
 * Checks how hidden marker parameters are read from old and current stream layouts, written,
 * compared and rejected when damaged. Helpers build the streams for a given version, and
 * describe() turns the parameters into one line of text, so a failing version shows which field is
 * off. Fields that a version lacks must come out as defaults. The remaining tests pin the bytes of
 * a control block, the fields that equality covers, arrays of unexpected length and broken input.
 */
#include "HiddenMarkerStreams.h"
#include "ObjectTestSupport.h"

#include "zentavo_objects/HiddenMarkerParameters.h"
#include "zentavo_objects/ValueStreams.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

namespace {

using object_test::BytesInStream;
using object_test::failure;
using object_test::streamOf;
using testing_support::bytes;
using namespace hidden_marker_streams;

using Controls = HiddenMarkerParameters::CommonControls;

// Gives enabled, distance, size, gain and seed, in that order. arg() prints a double with six
// significant digits, so 5 and 5.0000001 look alike here; tests that need the difference have to
// use operator==.
std::string describe(const Controls &c)
{
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(c.enabled ? "on" : "off")
        .arg(c.trackerDistance)
        .arg(c.markerSize)
        .arg(c.markerGain)
        .arg(c.markerSeed)
        .toStdString();
}

std::string describe(const HiddenMarkerParameters &p)
{
    std::string frames;
    // Writes the highest bit first, one character for each bit, so "100" means three bits with bit
    // 2 set. The bit count is therefore visible as well.
    boost::to_string(p.outputFrames, frames);
    std::string text = "controls " + std::string(p.controlsEnabled ? "on" : "off") + " frames " + frames +
        " background " + std::to_string(p.backgroundGain) + " blackout " +
        (p.blackoutHidesMarkers ? "hides" : "shows") + " star";
    for (const Controls &c : p.starTracker)
        text += " " + describe(c);
    // The modes are printed as numbers, which is what the expected texts hold.
    text += " mode " + std::to_string(int(p.markersMode)) + " scaling " + std::to_string(int(p.scalingMode)) +
        " image '" + p.imageFile.name.toStdString() + "' " + std::to_string(p.imageFile.data.size()) + " gains";
    for (qint32 gain : p.customMarkerColourGain)
        text += " " + std::to_string(gain);
    text += " redspy " + describe(p.redSpy) + " closed " + (p.closedShutterMarkers ? "yes" : "no");
    return text;
}

HiddenMarkerParameters readParameters(const QByteArray &data, uint16_t version)
{
    return object_test::readValue<HiddenMarkerParameters>(data, version);
}

// The three tracker controls as the old streams carry them. Each has its own values, so swapped
// places or swapped fields would show.
const std::string Star = " star on/1.5/50/60/7 on/2.5/51/61/8 on/3.5/52/62/9";
// Streams without a marker size leave the default of 100 where the others have 50, 51 and 52.
const std::string StarWithoutSizes = " star on/1.5/100/60/7 on/2.5/100/61/8 on/3.5/100/62/9";
const std::string Image = " mode 3 scaling 2 image 'marks.png' 4 gains 10 20 30";
// The defaults that stay in place up to version 420, before mode, scaling, image and colour gains
// are in the stream.
const std::string NoImage = " mode 0 scaling 0 image '' 0 gains 100 100 100";

TEST(HiddenMarkerParametersTest, ReadsEveryLayout)
{
    // Versions stand in pairs around each change: 382 brings the marker size, 383 the blackout
    // flag, 404 the counted array, 421 the image and gains, 432 the RedSpy controls and 446 the
    // closed shutter flag. Before its version, a field shows the default: blackout "hides" at 382
    // turns to "shows" at 383.
    const struct
    {
        uint16_t version;
        std::string read;
    } cases[] = {
        // No marker size in the control blocks and no blackout flag.
        {381,
         "controls on frames 100 background 80 blackout hides" + StarWithoutSizes + NoImage +
             " redspy off/5/100/100/100 closed yes"},
        {382,
         "controls on frames 100 background 80 blackout hides" + Star + NoImage +
             " redspy off/5/100/100/100 closed yes"},
        {383,
         "controls on frames 100 background 80 blackout shows" + Star + NoImage +
             " redspy off/5/100/100/100 closed yes"},
        // The old fixed array up to 403, the counted array from 404.
        {403,
         "controls on frames 100 background 80 blackout shows" + Star + NoImage +
             " redspy off/5/100/100/100 closed yes"},
        {404,
         "controls on frames 100 background 80 blackout shows" + Star + NoImage +
             " redspy off/5/100/100/100 closed yes"},
        {420,
         "controls on frames 100 background 80 blackout shows" + Star + NoImage +
             " redspy off/5/100/100/100 closed yes"},
        {421,
         "controls on frames 100 background 80 blackout shows" + Star + Image + " redspy off/5/100/100/100 closed yes"},
        {431,
         "controls on frames 100 background 80 blackout shows" + Star + Image + " redspy off/5/100/100/100 closed yes"},
        {432,
         "controls on frames 100 background 80 blackout shows" + Star + Image + " redspy on/9.25/70/71/72 closed yes"},
        {445,
         "controls on frames 100 background 80 blackout shows" + Star + Image + " redspy on/9.25/70/71/72 closed yes"},
        {446,
         "controls on frames 100 background 80 blackout shows" + Star + Image + " redspy on/9.25/70/71/72 closed no"},
        {ProjectStreamVersion,
         "controls on frames 100 background 80 blackout shows" + Star + Image + " redspy on/9.25/70/71/72 closed no"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(describe(readParameters(oldParameters(c.version), c.version)), c.read) << c.version;
}

TEST(HiddenMarkerParametersTest, DefaultsWriteAndReadBack)
{
    const HiddenMarkerParameters defaults;
    // The trackers differ by default only in their seeds, 100, 200 and 300.
    EXPECT_EQ(describe(defaults),
              "controls off frames 1 background 100 blackout hides star off/5/100/100/100 "
              "off/5/100/100/200 off/5/100/100/300" +
                  NoImage + " redspy off/5/100/100/100 closed yes");
    const QByteArray written = streamOf([&](OutStream &out) { out << defaults; });
    EXPECT_EQ(readParameters(written, ProjectStreamVersion), defaults);

    // The current layout is the newest old layout.
    const QByteArray newest = oldParameters(ProjectStreamVersion);
    const HiddenMarkerParameters changed = readParameters(newest, ProjectStreamVersion);
    // Writing what was read must give the same bytes back, so a field that is read but not
    // written, or written in another order, is caught.
    EXPECT_BYTES(streamOf([&](OutStream &out) { out << changed; }), newest);
    EXPECT_EQ(readParameters(newest, ProjectStreamVersion), changed);
}

TEST(HiddenMarkerParametersTest, ControlBlockBytes)
{
    // The constructor argument is the seed; its two bytes come last, as 01 02.
    HiddenMarkerParameters::RedSpyControls controls(0x0102);
    controls.enabled = true;
    controls.trackerDistance = 2.0;
    // A negative size shows that the field is a signed 32-bit number, all ones for -1.
    controls.markerSize = -1;
    controls.markerGain = 3;
    EXPECT_BYTES(streamOf([&](OutStream &out) { writeValueBlock(out, controls); }),
                 bytes({0x01, 0x19, // block 281
                        0x01, // enabled
                        0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 2.0
                        0xFF, 0xFF, 0xFF, 0xFF, // size
                        0x00, 0x00, 0x00, 0x03, // gain
                        0x01, 0x02})); // seed
    // Through the common type the code must still be 281, the one in the first two bytes above
    // (0x0119).
    const Controls &asCommon = controls;
    EXPECT_EQ(asCommon.typeId(), 281u);
}

TEST(HiddenMarkerParametersTest, EqualityLooksAtEveryField)
{
    const HiddenMarkerParameters defaults;
    // Each entry changes one field of a default object. A field that operator== forgot would leave
    // its entry equal to the defaults and fail with its index.
    const std::function<void(HiddenMarkerParameters &)> changes[] = {
        [](HiddenMarkerParameters &p) { p.markersMode = HiddenMarker::MarkersMode::RedSpy; },
        [](HiddenMarkerParameters &p) { p.scalingMode = Vortan::ScaleMode(3); },
        [](HiddenMarkerParameters &p) { p.imageFile.name = QStringLiteral("a"); },
        [](HiddenMarkerParameters &p) { p.imageFile.data = QByteArray("a"); },
        [](HiddenMarkerParameters &p) { p.controlsEnabled = true; },
        [](HiddenMarkerParameters &p) { p.outputFrames.set(1, true); },
        // Same set bits, another bit count.
        [](HiddenMarkerParameters &p) { p.outputFrames.resize(2); },
        [](HiddenMarkerParameters &p) { p.backgroundGain = 99; },
        [](HiddenMarkerParameters &p) { p.blackoutHidesMarkers = false; },
        [](HiddenMarkerParameters &p) { p.closedShutterMarkers = false; },
        [](HiddenMarkerParameters &p) { p.redSpy.markerSeed = 1; },
        [](HiddenMarkerParameters &p) { p.starTracker[2].trackerDistance = 5.0000001; },
        [](HiddenMarkerParameters &p) { p.starTracker[0].enabled = true; },
        [](HiddenMarkerParameters &p) { p.starTracker[1].markerSize = 1; },
        [](HiddenMarkerParameters &p) { p.starTracker[1].markerGain = 1; },
        [](HiddenMarkerParameters &p) { p.customMarkerColourGain[HiddenMarkerParameters::Blue] = 0; },
    };
    int index = 0;
    for (const auto &change : changes) {
        // Starts from the defaults again, so that a difference can only come from the current
        // change.
        HiddenMarkerParameters changed;
        change(changed);
        EXPECT_NE(changed, defaults) << "change " << index;
        // The other direction: a copy must compare equal, or an operator that always reports a
        // difference would pass.
        const HiddenMarkerParameters copy = changed;
        EXPECT_EQ(copy, changed) << "change " << index;
        ++index;
    }
}

TEST(HiddenMarkerParametersTest, ArraysOfOtherLengths)
{
    // Fewer controls keep the defaults of the places they do not fill; more are read and dropped.
    for (const quint32 count : {0u, 1u, 5u}) {
        const QByteArray data = streamOf([&](OutStream &out) {
            // The fields around the arrays are written with their default values, so the expected
            // object below needs to set only the array elements.
            out << false << makeBitvector(1, 0) << qint32(100) << true;
            // Type 34 wraps a counted array; the same count is used for the controls and for the
            // colour gains.
            out.beginType(34, true);
            out << count;
            for (quint32 i = 0; i < count; ++i)
                writeControls(out, ProjectStreamVersion, true, 1.0, 1, 2, quint16(3 + i));
            out.endType(34);
            out << quint8(0) << quint8(0) << QString() << QByteArray();
            out.beginType(34, true);
            out << count;
            for (quint32 i = 0; i < count; ++i) {
                // Each gain sits in its own block of type 320 inside the array.
                out.beginType(320, true);
                out << qint32(i);
                out.endType(320);
            }
            out.endType(34);
            // Follows the arrays, so a reader that left surplus elements unread would take them
            // for these controls and fail.
            writeControls(out, ProjectStreamVersion, false, 5.0, 100, 100, 100);
            out << true;
        });
        const HiddenMarkerParameters read = readParameters(data, ProjectStreamVersion);
        HiddenMarkerParameters expected;
        // There are three places. With a count of 5 they get the seeds 3, 4 and 5 and the rest is
        // dropped; with 1 only the first is filled, and the others keep the seeds 200 and 300 and
        // a gain of 100.
        for (quint32 i = 0; i < std::min(count, 3u); ++i) {
            expected.starTracker[i].enabled = true;
            expected.starTracker[i].trackerDistance = 1.0;
            expected.starTracker[i].markerSize = 1;
            expected.starTracker[i].markerGain = 2;
            expected.starTracker[i].markerSeed = quint16(3 + i);
            expected.customMarkerColourGain[i] = qint32(i);
        }
        EXPECT_EQ(describe(read), describe(expected)) << count;
    }

    // The stream ends right after the count of 2147483647. The reader has to compare the count
    // with the bytes left before it makes room for or reads any element.
    const QByteArray huge = streamOf([](OutStream &out) {
        out << false << makeBitvector(1, 0) << qint32(100) << true;
        out.beginType(34, true);
        out << quint32(0x7FFFFFFF);
    });
    HiddenMarkerParameters parameters;
    BytesInStream in(huge, ProjectStreamVersion);
    EXPECT_EQ(failure([&] { in.stream() >> parameters; }), "Count 2147483647 exceeds the data left in the stream");
}

TEST(HiddenMarkerParametersTest, DamagedStreamsFail)
{
    // A control block of another code, and a stream cut inside the RedSpy block.
    QByteArray wrongBlock = oldParameters(ProjectStreamVersion);
    const int firstControl = wrongBlock.indexOf(QByteArray("\x01\x19", 2));
    // indexOf() gives -1 if the code is not found, and the line below would then overwrite the
    // first byte of the stream.
    ASSERT_GT(firstControl, 0);
    // Changes the block code from 281 to 280, leaving the length and all other bytes as they were.
    wrongBlock[firstControl + 1] = '\x18';
    HiddenMarkerParameters parameters;
    BytesInStream wrong(wrongBlock, ProjectStreamVersion);
    EXPECT_THROW(wrong.stream() >> parameters, std::runtime_error);

    const QByteArray full = oldParameters(ProjectStreamVersion);
    // The last five bytes are the closed shutter flag, the two bytes of the seed and half of the
    // four-byte gain, so reading runs out within the gain.
    BytesInStream cut(full.left(full.size() - 5), ProjectStreamVersion);
    EXPECT_THROW(cut.stream() >> parameters, std::runtime_error);
}

} // namespace
