/*
 * Checks that canvas settings survive the stream in each layout they have had. One function writes
 * a set of stored values the way a given stream version laid them out, a second works out what a
 * reader should make of them, and a third turns a canvas into one line of text so that two
 * canvases compare as strings. The remaining tests pin the bytes of a default canvas, the round
 * trip and cloning, and the separate background object of older streams. Images from those streams
 * arrive through a buffer outside the canvas, so a test has to set it before reading.
 */
#include "ObjectTestSupport.h"

#include "zentavo_objects/CanvasBackground.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/LegacyHandOver.h"
#include "zentavo_objects/ValueStreams.h"

#include "testing/Bytes.h"

#include <QSizeF>

#include <gtest/gtest.h>

namespace {

using object_test::baseBlock;
using object_test::cloneOf;
using object_test::readObject;
using object_test::roundTrip;
using object_test::streamOf;
using testing_support::bytes;

// Flattens a canvas to one line, so that a single comparison covers these fields and a failure
// prints both canvases whole. A field left out here goes unnoticed by the tests that compare
// through it.
std::string describe(const CanvasProperties &canvas)
{
    const CanvasCapacity &capacity = canvas.capacity;
    // Each arg() fills the lowest-numbered marker still left, so the calls must stay in the order
    // of the numbers. The grid colour is printed as eight hex digits with alpha first: opaque
    // black gives ff000000.
    return QStringLiteral("%1x%2%3 %4Hz%5%6 pitch %7 %8 unit %9 hdr %10 grid %11/%12 background %13 (%14, %15) %16 "
                          "edits %17 names %18")
        .arg(capacity.resolution.width())
        .arg(capacity.resolution.height())
        .arg(capacity.customResolution ? " custom" : "")
        .arg(capacity.frameRate.rate)
        .arg(capacity.frameRate.fractional ? " fractional" : "")
        .arg(capacity.ultraLowLatency ? " ull" : "")
        .arg(canvas.pixelPitch)
        .arg(canvas.interpolated ? "interpolated" : "direct")
        .arg(int(canvas.unit))
        .arg(canvas.hdrEnabled)
        .arg(canvas.gridColour.rgba(), 8, 16)
        .arg(canvas.gridSpacing)
        .arg(canvas.backgroundScale)
        .arg(canvas.backgroundPosition.x())
        .arg(canvas.backgroundPosition.y())
        .arg(canvas.backgroundVisible ? "shown" : "hidden")
        .arg(canvas.editsEnabled)
        .arg(canvas.groupNamesVisible)
        .toStdString();
}

// What a writer stored, every field away from its default.
struct Stored
{
    CanvasCapacity capacity{QSize(4000, 2000), FrameRate(120.0, true)};
    double pitch = 2.5;
    bool interpolatedFlag = true;
    quint8 unit = 1;
    bool hdr = false;
    // Alpha 0x80 rather than opaque, so that a reader dropping the alpha would show up.
    quint32 grid = 0x80FF0000;
    quint16 spacing = 25;
    double backgroundScale = 3.0;
    QPointF backgroundPosition{10.0, -20.0};
    QByteArray image{"image bytes"};
    bool edits = false;
    bool backgroundVisible = false;
    bool groupNames = true;
    Stored()
    {
        // These two flags are not among the constructor arguments given above, so they are
        // switched on here.
        capacity.customResolution = true;
        capacity.ultraLowLatency = true;
    }
};

// Writes the fields in the order the given version used. The thresholds here and in expectedAt()
// describe the same history and must be changed together.
QByteArray canvasStream(uint16_t version, const Stored &s)
{
    return streamOf(
        [&](OutStream &out) {
            if (version < 404)
                baseBlock(out);
            if (version >= 302)
                writeValueBlock(out, s.capacity);
            // Before 36 the pitch was a width and height pair. The height of 7.0 differs from the
            // width of 2.5, so a reader that took the wrong half would fail.
            if (version >= 36)
                out << s.pitch;
            else
                out << QSizeF(s.pitch, 7.0);
            out << s.interpolatedFlag << s.unit;
            if (version >= 320)
                out << s.hdr;
            out << s.grid << s.spacing;
            // Up to 125 the background was a nested object with its own type tag and base block,
            // and it carried the image as well. From 126 on just scale and position remain,
            // inline.
            if (version >= 126) {
                out << s.backgroundScale << s.backgroundPosition;
            } else {
                out.beginType(CanvasBackground::staticTypeId(), true);
                baseBlock(out);
                out << s.image << s.backgroundScale << s.backgroundPosition;
            }
            if (version >= 38)
                out << s.edits;
            // Before 302 there is no capacity block at the front. Resolution and custom flag come
            // this late instead, and neither frame rate nor latency flag is stored.
            if (version < 302) {
                if (version >= 60)
                    out << s.capacity.resolution;
                if (version >= 282)
                    out << s.capacity.customResolution;
                // Streams before 124 end here, so nothing may be written after this point for
                // them.
                if (version < 124)
                    return;
            }
            out << s.backgroundVisible;
            if (version >= 163)
                out << s.groupNames;
        },
        version);
}

// What a reader makes of it.
CanvasProperties expectedAt(uint16_t version, const Stored &s)
{
    // Starts from the defaults, so a field that the version did not store is expected to keep its
    // default.
    CanvasProperties canvas;
    if (version >= 302) {
        canvas.capacity = s.capacity;
    } else {
        // Example for version 281: the stored 4000x2000 is read, but the custom flag stays false
        // and the frame rate stays at the default 60 Hz, although 120 Hz was in the source values.
        canvas.capacity.resolution = version >= 60 ? s.capacity.resolution : QSize(1920, 1080);
        canvas.capacity.customResolution = version >= 282 && s.capacity.customResolution;
    }
    canvas.pixelPitch = s.pitch;
    // Up to 250 the stored byte meant the opposite, so a stored true reads as not interpolated.
    canvas.interpolated = version <= 250 ? !s.interpolatedFlag : s.interpolatedFlag;
    canvas.unit = CanvasUnit(s.unit);
    if (version >= 320)
        canvas.hdrEnabled = s.hdr;
    canvas.gridColour.setRgba(s.grid);
    canvas.gridSpacing = s.spacing;
    canvas.backgroundScale = s.backgroundScale;
    canvas.backgroundPosition = s.backgroundPosition;
    if (version >= 38)
        canvas.editsEnabled = s.edits;
    if (version >= 124)
        canvas.backgroundVisible = s.backgroundVisible;
    if (version >= 163)
        canvas.groupNamesVisible = s.groupNames;
    return canvas;
}

// The versions come mostly in pairs on either side of a layout change, such as 35 and 36 or 125
// and 126, so a threshold off by one fails on one of the two. A new layout change needs its own
// pair here.
TEST(CanvasPropertiesTest, ReadsEveryLayout)
{
    const Stored stored;
    for (const uint16_t version : {1,   35,  36,  37,  38,  59,  60,  123, 124, 125, 126, 162, 163,
                                   250, 251, 281, 282, 300, 301, 302, 319, 320, 403, 404, 502}) {
        SCOPED_TRACE(testing::Message() << "version " << version);
        beginLegacyLoad();
        // Set after beginLegacyLoad() and before the read, so that the check below can tell an
        // untouched buffer from one the reader has written.
        legacyCanvasBackgroundImage() = QByteArray("left by the caller");
        const std::unique_ptr<CanvasProperties> read =
            readObject<CanvasProperties>(canvasStream(version, stored), version);
        ASSERT_TRUE(read);
        EXPECT_EQ(describe(*read), describe(expectedAt(version, stored)));
        // The image of old streams is handed over to the loader; newer ones leave the buffer alone.
        EXPECT_EQ(legacyCanvasBackgroundImage(), version <= 125 ? stored.image : QByteArray("left by the caller"));
    }
    beginLegacyLoad();
}

// The same stored byte on both sides of the change must give opposite results. This states the
// rule without going through expectedAt().
TEST(CanvasPropertiesTest, TheInterpolationFlagWasInvertedUpTo250)
{
    Stored stored;
    stored.interpolatedFlag = true;
    EXPECT_FALSE(readObject<CanvasProperties>(canvasStream(250, stored), 250)->interpolated);
    EXPECT_TRUE(readObject<CanvasProperties>(canvasStream(251, stored), 251)->interpolated);
}

TEST(CanvasPropertiesTest, DefaultsWriteAndReadBack)
{
    const CanvasProperties defaults;
    EXPECT_EQ(describe(defaults),
              "1920x1080 60Hz pitch 1 direct unit 2 hdr 1 grid ff000000/10 background 1 (0, 0) shown edits 1 names 0");
    const QByteArray written = streamOf([&](OutStream &out) { defaults.write(out); });
    // A round trip would still pass if writer and reader changed in the same way; the fixed bytes
    // would not. No base block comes first, as the current layout has none.
    EXPECT_BYTES(written,
                 bytes({
                     0x00, 0xCD, // capacity block
                     0x00, 0x00, 0x07, 0x80, 0x00, 0x00, 0x04, 0x38, // 1920 x 1080
                     0x00, // not custom
                     0x40, 0x4E, 0,    0,    0,    0,    0,    0,    0x00, // 60 Hz, not fractional
                     0x00, // no ultra low latency
                     0x3F, 0xF0, 0,    0,    0,    0,    0,    0, // pixel pitch 1.0
                     0x00, 0x02, 0x01, // direct, pixels, HDR
                     0xFF, 0x00, 0x00, 0x00, 0x00, 0x0A, // black grid, spacing 10
                     0x3F, 0xF0, 0,    0,    0,    0,    0,    0, // background scale
                     0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, // position
                     0x01, 0x01, 0x00, // edits, visible, names
                 }));
    EXPECT_EQ(describe(*roundTrip(defaults)), describe(defaults));
}

TEST(CanvasPropertiesTest, RoundTripAndCloneKeepEveryField)
{
    // Built from the values that differ from the defaults, since a field lost on the way would
    // otherwise come back as its default and look right.
    CanvasProperties canvas = expectedAt(ProjectStreamVersion, Stored());
    canvas.setId(0);
    EXPECT_EQ(describe(*roundTrip(canvas)), describe(canvas));
    EXPECT_EQ(describe(*cloneOf(canvas)), describe(canvas));
}

TEST(CanvasPropertiesTest, TheOldBackgroundReadsAndWritesAlike)
{
    CanvasBackground background;
    background.image = QByteArray("png");
    background.scale = 0.5;
    background.position = QPointF(1, 2);
    // The cast gives both elements of the braced list one type, which the deduction of the list
    // needs.
    for (const uint16_t version : {uint16_t(125), ProjectStreamVersion}) {
        const std::unique_ptr<CanvasBackground> read =
            readObject<CanvasBackground>(streamOf([&](OutStream &out) { background.write(out); }, version), version);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->image, background.image);
        EXPECT_EQ(read->scale, 0.5);
        EXPECT_EQ(read->position, QPointF(1, 2));
    }
    // The check below compares addresses through constData(), because data() on a non-const
    // QByteArray would detach it and give each its own copy.
    const std::unique_ptr<CanvasBackground> copy = cloneOf(background);
    EXPECT_EQ(copy->image, background.image);
    // Shared, not copied.
    EXPECT_EQ(copy->image.constData(), background.image.constData());
}

} // namespace
