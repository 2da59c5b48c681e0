/*
 * Checks the stream layouts, equality, copying and editing helpers of the camera settings and the
 * video properties, and the stream and texts of the camera state. Hand-written writers produce the
 * bytes an old or current stream version would hold; the class under test reads them, and
 * describe() turns the result into one line of text to compare. At the current version those same
 * writers also serve as the reference for what the classes write, so a layout change has to be
 * made in both places. The old video image is not part of the object read: it arrives through
 * legacyVideoImage(), shared state that beginLegacyLoad() has to start afresh before a read.
 */
#include "HiddenMarkerStreams.h"
#include "ObjectTestSupport.h"

#include "zentavo_objects/CameraState.h"
#include "zentavo_objects/LegacyHandOver.h"
#include "zentavo_objects/ValueStreams.h"
#include "zentavo_objects/VideoProperties.h"

#include "archive/ObjectFile.h"
#include "archive/TextOutStream.h"

#include "testing/Bytes.h"

#include <QFile>
#include <QTemporaryDir>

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

// Flattens the settings into one line, so a failed comparison shows all fields at once. The
// address is printed in hexadecimal, so 0x0A000002 appears as a000002.
std::string describe(const QuentSettings &q)
{
    // arg() fills the lowest-numbered marker still left. The password goes in last, so a percent
    // sign in it could not be taken for the place of a later argument.
    return QStringLiteral("mode %1 viewer %2 refresh %3 time %4 angle %5 custom %6 %7 address %8 password '%9'")
               .arg(int(q.mode))
               .arg(int(q.viewer))
               .arg(q.prioritiseRefreshRate ? "yes" : "no")
               .arg(q.time)
               .arg(q.angle)
               .arg(q.usingCustomFrameRate ? "yes" : "no")
               .arg(q.customFrameRate)
               .arg(q.cameraAddress, 0, 16)
               .arg(q.cameraPassword)
               .toStdString() +
        QStringLiteral(" sensor %1 readout %2 dark %3 mode %4 %5 %6")
            .arg(int(q.sensorType))
            .arg(q.sensorReadoutTime.count())
            .arg(q.insertDarkTime ? "yes" : "no")
            .arg(int(q.darkTimeMode))
            .arg(q.darkTime.count())
            .arg(q.darkTimePercent)
            .toStdString();
}

// One-line form of the video properties. The two low latency flags print as adjacent digits, so
// "low 10" means enabled but not required, and an "f" after the genlock rate marks it as
// fractional.
std::string describe(const VideoProperties &p)
{
    // Entries bring their own leading space, so an empty list leaves just "remap on" or "remap
    // off". A colour shows as #80ff0000 with alpha first, an offset as (3,-4).
    QString remap;
    for (const FrameRemappingSettings &entry : p.frameRemapping)
        remap += entry.isColour()
            ? QStringLiteral(" #%1").arg(entry.colour().rgba(), 0, 16)
            : QStringLiteral(" (%1,%2)").arg(entry.videoOffset().x()).arg(entry.videoOffset().y());
    return QStringLiteral("space %1 depth %2 delay %3 genlock %4/%5 at %6%7 phase %8 %9")
               .arg(p.outputColourSpace.kind)
               .arg(p.outputBitDepth)
               .arg(p.frameDelay)
               .arg(p.genlockSource.kind)
               .arg(p.genlockSource.index)
               .arg(p.genlockFrameRate.rate)
               .arg(p.genlockFrameRate.fractional ? "f" : "")
               .arg(int(p.phaseOffsetType))
               .arg(p.phaseOffsetFraction)
               .toStdString() +
        QStringLiteral(" x%1 rotation %2 low %3%4 remap %5%6 lock %7 overrides %8")
            .arg(p.frameRateMultiplicationFactor)
            .arg(p.inputRotation)
            .arg(p.lowLatencyEnabled)
            .arg(p.lowLatencyRequired)
            .arg(p.frameRemappingEnabled ? "on" : "off")
            .arg(remap)
            .arg(p.hiddenMarkerLockEnabled)
            .arg(p.hiddenMarkerOverrides.size())
            .toStdString();
}

// A duration is stored as its own block with id 40: the tick ratio as two 64-bit integers, then
// the count as a double. The ratio travels with the value so that a reader can refuse a count in
// another unit.
void writeDuration(OutStream &out, qint64 numerator, qint64 denominator, double count)
{
    out.beginType(40, true);
    out << numerator << denominator << count;
    out.endType(40);
}

// Camera settings with every field away from its default, in the layout of the version.
void writeOldQuent(OutStream &out, uint16_t version, quint8 mode)
{
    // The mode comes first in all versions. The viewer and the refresh flag were inserted right
    // behind it rather than appended, so they are conditional writes here, while the later
    // additions at the end can be handled by early returns.
    out << mode;
    if (version > 439)
        out << quint8(0);
    // Written as false because the default is true: the test can then tell a value that was read
    // from one left alone. Layouts up to 361 lack it and read back as "refresh yes".
    if (version > 361)
        out << false;
    out << 4.0 << 172.5 << true << 23.976 << quint32(0x0A000002) << QStringLiteral("s3cret");
    if (version <= 404)
        return;
    // Sensor type and readout time, from 405. The readout time is a bare double here, unlike the
    // dark time below, which needs a duration block.
    out << quint8(2) << 7.5;
    if (version <= 423)
        return;
    out << true;
    if (version <= 439)
        return;
    // From 440: the dark time mode, the dark time of 2.5 in units of 1/1000 second, and the
    // percentage. These end the layout, which the byte check on the tail of the current stream
    // relies on.
    out << quint8(1);
    writeDuration(out, 1, 1000, 2.5);
    out << 12.5;
}

QuentSettings readQuent(const QByteArray &data, uint16_t version)
{
    return object_test::readValue<QuentSettings>(data, version);
}

// The versions sit on both sides of the layout changes: 361/362 for the refresh flag, 404/405 for
// the sensor, 423/424 for the dark time flag and 439/440 for the viewer and dark time details.
// Fields a layout lacks must come out with their defaults.
TEST(QuentSettingsTest, ReadsEveryLayout)
{
    // The fields present in all layouts, with the values writeOldQuent() gives them. What lies
    // before and after this part depends on the version.
    const std::string common = " time 4 angle 172.5 custom yes 23.976 address a000002 password 's3cret'";
    const struct
    {
        uint16_t version;
        quint8 mode;
        std::string read;
    } cases[] = {
        {360, 2, "mode 2 viewer 1 refresh yes" + common + " sensor 0 readout 0 dark no mode 0 0 0"},
        {361, 0, "mode 0 viewer 0 refresh yes" + common + " sensor 0 readout 0 dark no mode 0 0 0"},
        {362, 2, "mode 2 viewer 1 refresh no" + common + " sensor 0 readout 0 dark no mode 0 0 0"},
        {404, 3, "mode 3 viewer 1 refresh no" + common + " sensor 0 readout 0 dark no mode 0 0 0"},
        {405, 2, "mode 2 viewer 1 refresh no" + common + " sensor 2 readout 7.5 dark no mode 0 0 0"},
        {423, 2, "mode 2 viewer 1 refresh no" + common + " sensor 2 readout 7.5 dark no mode 0 0 0"},
        {424, 2, "mode 2 viewer 1 refresh no" + common + " sensor 2 readout 7.5 dark yes mode 0 0 0"},
        // Up to 439 the viewer follows the mode.
        {439, 2, "mode 2 viewer 1 refresh no" + common + " sensor 2 readout 7.5 dark yes mode 0 0 0"},
        {439, 0, "mode 0 viewer 0 refresh no" + common + " sensor 2 readout 7.5 dark yes mode 0 0 0"},
        {440, 2, "mode 2 viewer 0 refresh no" + common + " sensor 2 readout 7.5 dark yes mode 1 2.5 12.5"},
        {ProjectStreamVersion, 1,
         "mode 1 viewer 0 refresh no" + common + " sensor 2 readout 7.5 dark yes mode 1 2.5 12.5"},
    };
    for (const auto &c : cases) {
        // The same version goes to the writer, the stream and the reader. The mode is the one
        // input that varies within a version: at 439, mode 2 gives viewer 1 and mode 0 gives
        // viewer 0, whereas at 440 the stored viewer 0 wins over mode 2.
        const QByteArray data = streamOf([&](OutStream &out) { writeOldQuent(out, c.version, c.mode); }, c.version);
        EXPECT_EQ(describe(readQuent(data, c.version)), c.read) << c.version << " mode " << int(c.mode);
    }
}

TEST(QuentSettingsTest, DefaultsAndCurrentBytes)
{
    const QuentSettings defaults;
    // No password is built in.
    EXPECT_EQ(describe(defaults),
              "mode 0 viewer 0 refresh yes time 0 angle 180 custom no 0 address c0a80001 "
              "password '' sensor 0 readout 0 dark no mode 0 0 0");
    // With the default sensor type the effective readout time is this fixed value, although the
    // stored readout time is 0. Equality compares the effective time, as a later test shows.
    EXPECT_EQ(defaults.effectiveReadoutTime().count(), 4294.967295);
    EXPECT_EQ(readQuent(streamOf([&](OutStream &out) { out << defaults; }), ProjectStreamVersion), defaults);

    // Reading the hand-written current layout and writing it again must give identical bytes. This
    // ties the newest branch of writeOldQuent() to the real writer, so neither can change alone.
    const QByteArray newest = streamOf([](OutStream &out) { writeOldQuent(out, ProjectStreamVersion, 3); });
    const QuentSettings read = readQuent(newest, ProjectStreamVersion);
    EXPECT_BYTES(streamOf([&](OutStream &out) { out << read; }), newest);

    QuentSettings dark;
    dark.darkTime = QuentSettings::MsAsDouble(0.5);
    dark.cameraPassword = QStringLiteral("pw");
    const QByteArray written = streamOf([&](OutStream &out) { out << dark; });
    // The last 34 bytes are the duration block (two bytes of id, then 8 each for numerator,
    // denominator and count) followed by the percentage. Numbers are big-endian: 0x03E8 is 1000
    // and 0x3FE0 followed by zeros is the double 0.5. Closing the block adds no bytes, as the
    // percentage follows directly.
    EXPECT_BYTES(written.right(2 + 8 + 8 + 8 + 8), bytes({0x00, 0x28, // duration block
                                                          0,    0,    0, 0, 0, 0, 0,    1, // numerator
                                                          0,    0,    0, 0, 0, 0, 0x03, 0xE8, // denominator 1000
                                                          0x3F, 0xE0, 0, 0, 0, 0, 0,    0, // 0.5 ms
                                                          0,    0,    0, 0, 0, 0, 0,    0})); // percentage
}

// A duration stored in whole seconds must be refused, not taken as milliseconds or converted.
TEST(QuentSettingsTest, AnotherDurationRatioFailsTheRead)
{
    const QByteArray data = streamOf([](OutStream &out) { writeOldQuent(out, ProjectStreamVersion, 1); });
    // Replace the denominator 1000 by 1.
    QByteArray seconds = data;
    // Finds the block by its id bytes 00 28. The explicit length is needed because the literal
    // starts with a zero byte. The search takes the first match, so the values written before the
    // duration must not contain this pair, or the patch below would hit the wrong place.
    const int duration = seconds.indexOf(QByteArray("\x00\x28", 2));
    ASSERT_GT(duration, 0);
    // Skips the id (2 bytes) and the numerator (8) to reach the denominator, then changes its two
    // lowest bytes from 03 E8 to 00 01, that is from 1000 to 1.
    seconds[duration + 2 + 8 + 6] = 0;
    seconds[duration + 2 + 8 + 7] = 1;
    QuentSettings settings;
    BytesInStream in(seconds, ProjectStreamVersion);
    EXPECT_EQ(failure([&] { in.stream() >> settings; }),
              "Mismatched period when loading std::chrono::duration: ratio<1, 1>, expected ratio<1, 1000>");
}

// The stored readout time counts only for a rolling shutter. For the other two sensor types 5 ms
// and 10 ms compare equal, because the effective time is the same whatever is stored.
TEST(QuentSettingsTest, EqualityUsesTheEffectiveReadoutTime)
{
    const struct
    {
        CameraSensorType sensor;
        bool equal;
    } cases[] = {
        {CameraSensorType::Any, true},
        {CameraSensorType::GlobalShutter, true},
        {CameraSensorType::RollingShutter, false},
    };
    for (const auto &c : cases) {
        QuentSettings a;
        QuentSettings b;
        a.sensorType = b.sensorType = c.sensor;
        a.sensorReadoutTime = QuentSettings::MsAsDouble(5);
        b.sensorReadoutTime = QuentSettings::MsAsDouble(10);
        EXPECT_EQ(a == b, c.equal) << int(c.sensor);
    }
    // One change per entry, compared with untouched defaults. The readout time is absent on
    // purpose of the rule above: with the default sensor type, changing it alone leaves the
    // settings equal.
    const std::function<void(QuentSettings &)> changes[] = {
        [](QuentSettings &q) { q.viewer = QuentViewer::Camera; },
        [](QuentSettings &q) { q.mode = QuentMode::Speed; },
        [](QuentSettings &q) { q.prioritiseRefreshRate = false; },
        [](QuentSettings &q) { q.time = 1; },
        [](QuentSettings &q) { q.angle = 179.99; },
        [](QuentSettings &q) { q.usingCustomFrameRate = true; },
        [](QuentSettings &q) { q.customFrameRate = 24; },
        [](QuentSettings &q) { q.cameraAddress = 1; },
        [](QuentSettings &q) { q.cameraPassword = QStringLiteral("x"); },
        [](QuentSettings &q) { q.sensorType = CameraSensorType::GlobalShutter; },
        [](QuentSettings &q) { q.insertDarkTime = true; },
        [](QuentSettings &q) { q.darkTimeMode = DarkTimeMode::Percentage; },
        [](QuentSettings &q) { q.darkTime = QuentSettings::MsAsDouble(1); },
        [](QuentSettings &q) { q.darkTimePercent = 1; },
    };
    int index = 0;
    for (const auto &change : changes) {
        QuentSettings changed;
        change(changed);
        EXPECT_NE(changed, QuentSettings()) << "change " << index++;
    }
}

// A text export must not carry the camera-control password; the binary project stream keeps it.
TEST(QuentSettingsTest, TextExportsLeaveThePasswordOut)
{
    ZentavoObjects::registerTypes();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto properties = std::make_shared<VideoProperties>();
    // A distinctive text, so that a search through the raw file finds the password itself and not
    // a chance match in other data.
    properties->quentSettings.cameraPassword = QStringLiteral("Zq7-pass");
    properties->quentSettings.mode = QuentMode::FollowCamera;
    const Archive::ConstObjectPtr object(properties);
    // The same object goes through both formats, so the only difference between the two passes is
    // the format itself.
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        const QString path = dir.filePath(binary ? "video.bin" : "video.txt");
        ASSERT_TRUE(Archive::writeObjectFile(object, path, binary, ProjectStreamVersion));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        const Archive::ConstObjectPtr read = Archive::readObjectFile(path, binary, ProjectStreamVersion);
        ASSERT_TRUE(read);
        const auto &readProperties = dynamic_cast<const VideoProperties &>(*read);
        // The mode lies in the same settings as the password. Its survival shows that the text
        // form still carries the settings and that leaving out one field does not upset the
        // reading of the rest.
        EXPECT_EQ(readProperties.quentSettings.mode, QuentMode::FollowCamera);
        if (binary) {
            EXPECT_EQ(readProperties.quentSettings.cameraPassword, QStringLiteral("Zq7-pass"));
        } else {
            // Two separate conditions: the raw text does not contain the password, and the reader
            // copes with its absence by leaving the field empty.
            EXPECT_EQ(content.indexOf("Zq7-pass"), -1);
            EXPECT_TRUE(readProperties.quentSettings.cameraPassword.isEmpty());
        }
    }
}

// VideoProperties with every field away from its default, in the layout of the version.
QByteArray oldVideoProperties(uint16_t version, double rateInput, bool unknownAlternative = true)
{
    // rateInput is used up to version 301 only; later layouts write a fixed 48.0 with the
    // fractional flag set. unknownAlternative adds a third remapping entry that the current writer
    // would not reproduce, so byte comparisons have to switch it off.
    return streamOf(
        [&](OutStream &out) {
            if (version < 404)
                baseBlock(out);
            ColourSpace space;
            space.kind = ColourSpaceKind::Bt709;
            space.temperature = 6500;
            writeValueBlock(out, space);
            out << quint8(10);
            // Filler values such as 0x77, 0xABCD, 0xDEADBEEF and 0xBEEF stand where old layouts
            // hold data that is read and dropped. If the reader skipped the wrong number of bytes,
            // the fields after them would come out wrong.
            if (version <= 3)
                out << quint8(0x77);
            out << quint8(2);
            // The genlock source is a key from version 9, with a 32-bit kind and an 8-bit index,
            // and up to 49 a dropped 16-bit value precedes it. Older layouts have two single bytes
            // instead, which read as the empty source 0/0.
            if (version > 8) {
                if (version <= 49)
                    out << quint16(0xABCD);
                out << quint32(VideoInputKey::Hdmi) << quint8(3);
            } else {
                out << quint8(0) << quint8(255);
            }
            // Three forms of the genlock rate: a number with a fractional flag from 302, a bare
            // double from 15 to 301, and a one-byte code up to 14. By the expected texts code 3
            // means 30 fractional and code 4 plain 30.
            if (version > 301)
                out << 48.0 << true;
            else if (version > 14)
                out << rateInput;
            else
                out << quint8(rateInput);
            if (version > 303)
                out << quint8(2) << 0.25;
            if (version > 304)
                out << quint8(2);
            // Remapping is on by default, so false shows that the flag was read. Layouts 350 to
            // 363 have the list but not this flag and therefore read as "remap on" with entries.
            if (version > 363)
                out << false;
            if (version > 349) {
                out.beginType(6, true);
                // The count has to match the entries that follow: three with the unknown
                // alternative, two without. Each entry is a block of its own, starting with a byte
                // that selects offset (0) or colour (1).
                out << quint32(unknownAlternative ? 3 : 2);
                out.beginType(240, true);
                out << quint8(0) << QPoint(3, -4);
                out.endType(240);
                out.beginType(240, true);
                out << quint8(1) << quint32(0x80FF0000);
                out.endType(240);
                // An unknown alternative holds nothing more and reads as a new video entry.
                if (unknownAlternative) {
                    out.beginType(240, true);
                    out << quint8(7);
                    out.endType(240);
                }
                out.endType(6);
            }
            // Rotation and the enabled flag are in all layouts, the required flag from 281. That
            // is why the expected text changes from "low 10" to "low 11" between 280 and 281.
            out << quint16(90) << true;
            if (version > 280)
                out << true;
            // Leftovers of old layouts, in stream order. Their ranges overlap, for example version
            // 12 has the 32-bit value, the 16-bit value and the flag, so the order of these
            // conditions is part of the layout.
            if (version >= 3 && version <= 124)
                out << quint32(0xDEADBEEF);
            if (version == 11 || version == 12)
                out << quint16(0xBEEF);
            if (version == 12)
                out << true;
            // The image exists from 61 to 125. The reader must hand it over through
            // legacyVideoImage() rather than drop it like its neighbours.
            if (version >= 61 && version <= 125)
                out << QByteArray("old image");
            if (version <= 359)
                return;
            // The camera settings are nested with the same stream version, so the thresholds
            // inside writeOldQuent() apply here as well: at 360 the block has no refresh flag, at
            // 403 still no sensor fields.
            out.beginType(260, true);
            writeOldQuent(out, version, 2);
            out.endType(260);
            if (version <= 380)
                return;
            // The marker parameters come ready-made for this version and are copied in raw. The
            // same bytes serve for the common parameters and for both overrides, so one expected
            // value covers all three.
            const QByteArray parameters = hidden_marker_streams::oldParameters(version);
            out.beginType(280, true);
            out.writeRaw(parameters.constData(), uint32_t(parameters.size()));
            out.endType(280);
            out.beginType(8, true);
            // The override map is a count followed by pairs of id and parameter block. The lock
            // flag comes after the map and ends the layout, so it reads correctly only if the map
            // was consumed to the byte.
            out << quint32(2);
            for (quint32 id : {3u, 7u}) {
                out << id;
                out.beginType(280, true);
                out.writeRaw(parameters.constData(), uint32_t(parameters.size()));
                out.endType(280);
            }
            out.endType(8);
            out << true;
        },
        version);
}

// Reads hand-written layouts on either side of the version changes. A mistake in one threshold
// shifts all later fields, so it shows up in the text even when the changed field itself is a
// dropped one.
TEST(VideoPropertiesTest, ReadsEveryLayout)
{
    // The final (0,0) is the entry with the unknown alternative 7, which reads as a video entry
    // without offset.
    const std::string remap = " remap off (3,-4) #80ff0000 (0,0)";
    const struct
    {
        uint16_t version;
        double rateInput; // the frame-rate code up to version 14, the plain rate up to 301
        std::string read;
        // These three flags tell which optional parts the layout has: the old image from 61 to
        // 125, the camera settings from 360 and the marker parameters from 381.
        bool videoImage;
        bool camera;
        bool markers;
    } cases[] = {
        {1, 3,
         "space 3 depth 10 delay 2 genlock 0/0 at 30f phase 0 0 x1 rotation 90 low 10 remap on lock 0 overrides 0",
         false, false, false},
        // Up to 3 a dropped byte follows the bit depth; from 3 a dropped 32-bit value follows the
        // rotation.
        {2, 4, "space 3 depth 10 delay 2 genlock 0/0 at 30 phase 0 0 x1 rotation 90 low 10 remap on lock 0 overrides 0",
         false, false, false},
        {3, 1, "space 3 depth 10 delay 2 genlock 0/0 at 24 phase 0 0 x1 rotation 90 low 10 remap on lock 0 overrides 0",
         false, false, false},
        {4, 2, "space 3 depth 10 delay 2 genlock 0/0 at 25 phase 0 0 x1 rotation 90 low 10 remap on lock 0 overrides 0",
         false, false, false},
        {8, 9, "space 3 depth 10 delay 2 genlock 0/0 at 60 phase 0 0 x1 rotation 90 low 10 remap on lock 0 overrides 0",
         false, false, false},
        // From 9 the genlock source is a key.
        {9, 4, "space 3 depth 10 delay 2 genlock 6/3 at 30 phase 0 0 x1 rotation 90 low 10 remap on lock 0 overrides 0",
         false, false, false},
        {10, 3,
         "space 3 depth 10 delay 2 genlock 6/3 at 30f phase 0 0 x1 rotation 90 low 10 remap on lock 0 overrides 0",
         false, false, false},
        {11, 0,
         "space 3 depth 10 delay 2 genlock 6/3 at 24f phase 0 0 x1 rotation 90 low 10 remap on lock 0 overrides 0",
         false, false, false},
        {12, 6,
         "space 3 depth 10 delay 2 genlock 6/3 at 60f phase 0 0 x1 rotation 90 low 10 remap on lock 0 overrides 0",
         false, false, false},
        {14, 5,
         "space 3 depth 10 delay 2 genlock 6/3 at 50 phase 0 0 x1 rotation 90 low 10 remap on lock 0 overrides 0",
         false, false, false},
        {15, 20.0,
         "space 3 depth 10 delay 2 genlock 6/3 at 23.5 phase 0 0 x1 rotation 90 low 10 remap on lock 0 overrides 0",
         false, false, false},
        {60, 29.97,
         "space 3 depth 10 delay 2 genlock 6/3 at 29.97 phase 0 0 x1 rotation 90 low 10 remap on lock 0 overrides 0",
         false, false, false},
        {61, 25,
         "space 3 depth 10 delay 2 genlock 6/3 at 25 phase 0 0 x1 rotation 90 low 10 remap on lock 0 overrides 0", true,
         false, false},
        {100, 20.0,
         "space 3 depth 10 delay 2 genlock 6/3 at 23.5 phase 0 0 x1 rotation 90 low 10 remap on lock 0 overrides 0",
         true, false, false},
        {124, 25,
         "space 3 depth 10 delay 2 genlock 6/3 at 25 phase 0 0 x1 rotation 90 low 10 remap on lock 0 overrides 0", true,
         false, false},
        {125, 50,
         "space 3 depth 10 delay 2 genlock 6/3 at 50 phase 0 0 x1 rotation 90 low 10 remap on lock 0 overrides 0", true,
         false, false},
        {126, 50,
         "space 3 depth 10 delay 2 genlock 6/3 at 50 phase 0 0 x1 rotation 90 low 10 remap on lock 0 overrides 0",
         false, false, false},
        {280, 50,
         "space 3 depth 10 delay 2 genlock 6/3 at 50 phase 0 0 x1 rotation 90 low 10 remap on lock 0 overrides 0",
         false, false, false},
        {281, 60,
         "space 3 depth 10 delay 2 genlock 6/3 at 60 phase 0 0 x1 rotation 90 low 11 remap on lock 0 overrides 0",
         false, false, false},
        {301, 24,
         "space 3 depth 10 delay 2 genlock 6/3 at 24 phase 0 0 x1 rotation 90 low 11 remap on lock 0 overrides 0",
         false, false, false},
        {302, 0,
         "space 3 depth 10 delay 2 genlock 6/3 at 48f phase 0 0 x1 rotation 90 low 11 remap on lock 0 overrides 0",
         false, false, false},
        {303, 0,
         "space 3 depth 10 delay 2 genlock 6/3 at 48f phase 0 0 x1 rotation 90 low 11 remap on lock 0 overrides 0",
         false, false, false},
        {304, 0,
         "space 3 depth 10 delay 2 genlock 6/3 at 48f phase 2 0.25 x1 rotation 90 low 11 remap on lock 0 overrides 0",
         false, false, false},
        {305, 0,
         "space 3 depth 10 delay 2 genlock 6/3 at 48f phase 2 0.25 x2 rotation 90 low 11 remap on lock 0 overrides 0",
         false, false, false},
        {349, 0,
         "space 3 depth 10 delay 2 genlock 6/3 at 48f phase 2 0.25 x2 rotation 90 low 11 remap on lock 0 overrides 0",
         false, false, false},
        {350, 0,
         "space 3 depth 10 delay 2 genlock 6/3 at 48f phase 2 0.25 x2 rotation 90 low 11 remap on (3,-4) #80ff0000 "
         "(0,0) lock 0 overrides 0",
         false, false, false},
        {359, 0,
         "space 3 depth 10 delay 2 genlock 6/3 at 48f phase 2 0.25 x2 rotation 90 low 11 remap on (3,-4) #80ff0000 "
         "(0,0) lock 0 overrides 0",
         false, false, false},
        {360, 0,
         "space 3 depth 10 delay 2 genlock 6/3 at 48f phase 2 0.25 x2 rotation 90 low 11 remap on (3,-4) #80ff0000 "
         "(0,0) lock 0 overrides 0",
         false, true, false},
        {363, 0,
         "space 3 depth 10 delay 2 genlock 6/3 at 48f phase 2 0.25 x2 rotation 90 low 11 remap on (3,-4) #80ff0000 "
         "(0,0) lock 0 overrides 0",
         false, true, false},
        {364, 0,
         "space 3 depth 10 delay 2 genlock 6/3 at 48f phase 2 0.25 x2 rotation 90 low 11" + remap +
             " lock 0 overrides 0",
         false, true, false},
        {380, 0,
         "space 3 depth 10 delay 2 genlock 6/3 at 48f phase 2 0.25 x2 rotation 90 low 11" + remap +
             " lock 0 overrides 0",
         false, true, false},
        {381, 0,
         "space 3 depth 10 delay 2 genlock 6/3 at 48f phase 2 0.25 x2 rotation 90 low 11" + remap +
             " lock 1 overrides 2",
         false, true, true},
        {403, 0,
         "space 3 depth 10 delay 2 genlock 6/3 at 48f phase 2 0.25 x2 rotation 90 low 11" + remap +
             " lock 1 overrides 2",
         false, true, true},
        {ProjectStreamVersion, 0,
         "space 3 depth 10 delay 2 genlock 6/3 at 48f phase 2 0.25 x2 rotation 90 low 11" + remap +
             " lock 1 overrides 2",
         false, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version);
        // Without a new start for each case an image could carry over: version 125 leaves one, and
        // 126 expects none.
        beginLegacyLoad();
        const std::unique_ptr<VideoProperties> read =
            readObject<VideoProperties>(oldVideoProperties(c.version, c.rateInput), c.version);
        ASSERT_TRUE(read);
        EXPECT_EQ(describe(*read), c.read);
        EXPECT_EQ(legacyVideoImage(), c.videoImage ? QByteArray("old image") : QByteArray());
        // The password stands for the whole camera block, which describe() does not print. It is
        // empty by default, so it shows whether the block was read.
        EXPECT_EQ(read->quentSettings.cameraPassword, c.camera ? "s3cret" : "");
        // The expected parameters are read from the same bytes by themselves. This test thus
        // checks that they are embedded at the right place, not how their own layout is decoded.
        const HiddenMarkerParameters expectedMarkers = c.markers
            ? object_test::readValue<HiddenMarkerParameters>(hidden_marker_streams::oldParameters(c.version), c.version)
            : HiddenMarkerParameters();

        EXPECT_EQ(read->hiddenMarkers, expectedMarkers);
        // For layouts without overrides this loop has nothing to visit; the lookups of ids 3 and 7
        // below check whether the entries exist. Id 5 is in no layout.
        for (const auto &[id, parameters] : read->hiddenMarkerOverrides)
            EXPECT_EQ(parameters, expectedMarkers) << id;
        EXPECT_EQ(read->hasHiddenMarkerOverride(3), c.markers);
        EXPECT_EQ(read->hasHiddenMarkerOverride(7), c.markers);
        EXPECT_FALSE(read->hasHiddenMarkerOverride(5));
    }
    // Leaves no old image behind for tests that run later in the same process.
    beginLegacyLoad();
}

TEST(VideoPropertiesTest, DefaultsWriteAndReadBack)
{
    const VideoProperties defaults;
    EXPECT_EQ(describe(defaults),
              "space 0 depth 12 delay 0 genlock 0/0 at 60 phase 0 0 x1 rotation 0 low 00 remap on lock 0 overrides 0");
    EXPECT_EQ(defaults.outputColourSpace, ColourSpace());
    const std::unique_ptr<VideoProperties> read = roundTrip(defaults);
    EXPECT_EQ(*read, defaults);

    // The current layout is the newest old layout.
    const QByteArray newest = oldVideoProperties(ProjectStreamVersion, 0, false);
    const std::unique_ptr<VideoProperties> full = readObject<VideoProperties>(newest, ProjectStreamVersion);
    ASSERT_TRUE(full);
    EXPECT_BYTES(streamOf([&](OutStream &out) { full->write(out); }), newest);
    EXPECT_EQ(*cloneOf(*full), *full);
    // Guards the two checks before it: if reading had left the object at its defaults, a copy
    // would still equal it.
    EXPECT_NE(*full, defaults);
}

TEST(VideoPropertiesTest, EqualityLooksAtEveryField)
{
    // One small change per entry must make the object unequal to a new one and must survive
    // cloning. Rates and fractions are compared exactly, as 60.0000001 and 1e-12 show. Storing a
    // default remapping entry or a default override counts as a change too, because the list or
    // map is then no longer empty.
    const std::function<void(VideoProperties &)> changes[] = {
        [](VideoProperties &p) { p.outputColourSpace.gamma = 1; },
        [](VideoProperties &p) { p.outputBitDepth = 8; },
        [](VideoProperties &p) { p.frameDelay = 1; },
        [](VideoProperties &p) { p.genlockSource.index = 1; },
        [](VideoProperties &p) { p.genlockSource.kind = VideoInputKey::Sdi; },
        [](VideoProperties &p) { p.genlockFrameRate.fractional = true; },
        [](VideoProperties &p) { p.genlockFrameRate.rate = 60.0000001; },
        [](VideoProperties &p) { p.phaseOffsetType = PhaseOffsetType::Angle; },
        [](VideoProperties &p) { p.phaseOffsetFraction = 1e-12; },
        [](VideoProperties &p) { p.frameRateMultiplicationFactor = 2; },
        [](VideoProperties &p) { p.inputRotation = 180; },
        [](VideoProperties &p) { p.lowLatencyEnabled = true; },
        [](VideoProperties &p) { p.lowLatencyRequired = true; },
        [](VideoProperties &p) { p.frameRemappingEnabled = false; },
        [](VideoProperties &p) { p.setFrameRemappingSettings(0, FrameRemappingSettings()); },
        [](VideoProperties &p) { p.quentSettings.angle = 90; },
        [](VideoProperties &p) { p.hiddenMarkerLockEnabled = true; },
        [](VideoProperties &p) { p.hiddenMarkers.backgroundGain = 0; },
        [](VideoProperties &p) { p.hiddenMarkerOverrides[4]; },
    };
    int index = 0;
    for (const auto &change : changes) {
        VideoProperties changed;
        change(changed);
        EXPECT_NE(changed, VideoProperties()) << "change " << index;
        EXPECT_EQ(*cloneOf(changed), changed) << "change " << index;
        ++index;
    }

    // Entries compare by alternative and value; override maps by ids and parameters.
    VideoProperties a;
    VideoProperties b;
    // A video entry also reports black as its colour, so a black colour entry and a default video
    // entry differ only in their alternative. Comparing the visible values would wrongly call them
    // equal.
    FrameRemappingSettings black;
    black.setColour(Qt::black);
    a.setFrameRemappingSettings(0, black);
    b.setFrameRemappingSettings(0, FrameRemappingSettings());
    EXPECT_NE(a, b);
    b.setFrameRemappingSettings(0, black);
    EXPECT_EQ(a, b);
    a.hiddenMarkerOverrides[1].redSpy.enabled = true;
    // operator[] inserts default parameters, so both maps hold id 1 and the difference lies in the
    // parameters alone.
    b.hiddenMarkerOverrides[1];
    EXPECT_NE(a, b);
}

TEST(VideoPropertiesTest, FrameRemappingList)
{
    VideoProperties properties;
    FrameRemappingSettings red;
    red.setColour(QColor(255, 0, 0, 128));
    EXPECT_TRUE(red.isColour());
    EXPECT_EQ(red.videoOffset(), QPoint());
    EXPECT_EQ(red.colour(), QColor(255, 0, 0, 128));
    // Setting an entry past the end grows the list to fit: index 3 in an empty list gives four
    // entries, with 0 to 2 filled by default video entries.
    properties.setFrameRemappingSettings(3, red);
    ASSERT_EQ(properties.frameRemappingList().size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(properties.frameRemappingList()[i].isColour()) << i;
        EXPECT_EQ(properties.frameRemappingList()[i].videoOffset(), QPoint(0, 0)) << i;
        EXPECT_EQ(properties.frameRemappingList()[i].colour(), QColor(Qt::black)) << i;
    }
    EXPECT_EQ(properties.frameRemappingSettings(3), red);
    // Past the end: a new video entry.
    EXPECT_EQ(properties.frameRemappingSettings(10), FrameRemappingSettings());

    FrameRemappingSettings moved;
    moved.setVideoOffset(QPoint(-2, 5));
    // Replacing an entry inside the list leaves the size at 4, which also shows that the lookup of
    // index 10 above did not extend it.
    properties.setFrameRemappingSettings(1, moved);
    EXPECT_EQ(properties.frameRemappingSettings(1).videoOffset(), QPoint(-2, 5));
    EXPECT_EQ(properties.frameRemappingList().size(), 4u);
    // Block id 240 (00 F0), alternative 1 for a colour, then the colour with alpha first: 80 is
    // the 128 given above, FF 00 00 is red.
    EXPECT_BYTES(streamOf([&](OutStream &out) { writeValueBlock(out, properties.frameRemappingSettings(3)); }),
                 bytes({0x00, 0xF0, 0x01, 0x80, 0xFF, 0x00, 0x00}));
    properties.clearFrameRemapping();
    EXPECT_TRUE(properties.frameRemappingList().empty());
}

TEST(VideoPropertiesTest, GenlockAndCameraProperties)
{
    VideoProperties properties;
    properties.setGenlockSettings({VideoInputKey::Sdi, 1}, FrameRate(24, true), PhaseOffsetType::Fraction, 0.5);
    EXPECT_EQ(
        describe(properties),
        "space 0 depth 12 delay 0 genlock 2/1 at 24f phase 2 0.5 x1 rotation 0 low 00 remap on lock 0 overrides 0");

    VideoProperties::CameraProperties camera;
    camera.frameRemappingEnabled = false;
    camera.frameRemapping.resize(2);
    camera.quentSettings.mode = QuentMode::Angle;
    camera.hiddenMarkerLockEnabled = true;
    camera.hiddenMarkers.controlsEnabled = true;
    camera.hiddenMarkerOverrides[9].backgroundGain = 1;
    // The copy has to be made before the move, which empties the containers of the source.
    const VideoProperties::CameraProperties expected = camera;
    properties.takeCameraProperties(std::move(camera));
    // The cast limits the comparison to the camera part, the base of VideoProperties, so the
    // genlock values set above play no role in it.
    EXPECT_TRUE(static_cast<const VideoProperties::CameraProperties &>(properties) == expected);
    // Shows that the list and the map were moved over rather than copied.
    EXPECT_TRUE(camera.frameRemapping.empty());
    EXPECT_TRUE(camera.hiddenMarkerOverrides.empty());
    // The network properties stay.
    EXPECT_EQ(properties.genlockSource, (VideoInputKey{VideoInputKey::Sdi, 1}));
}

// A stream cut short must end in an exception at whatever point the data runs out. The last cut
// lacks just one byte, the final lock flag.
TEST(VideoPropertiesTest, DamagedStreamsFail)
{
    const QByteArray full = oldVideoProperties(ProjectStreamVersion, 0);
    for (const int cut : {1, 10, 40, full.size() / 2, full.size() - 1}) {
        VideoProperties properties;
        BytesInStream in(full.left(cut), ProjectStreamVersion);
        EXPECT_THROW(properties.read(in.stream()), std::runtime_error) << cut;
    }
    // A remapping count beyond the data.
    const QByteArray huge = streamOf([](OutStream &out) {
        writeValueBlock(out, ColourSpace());
        // The fields must follow the order of the current layout up to the remapping list,
        // otherwise the read would fail earlier and for another reason.
        out << quint8(12) << quint8(0) << VideoInputKey{} << FrameRate() << quint8(0) << 0.0 << quint8(1) << true;
        out.beginType(6, true);
        // The count alone, with no entries behind it. The expected message shows that it is
        // checked against the data left, so a damaged count is refused as such instead of starting
        // a hundred million reads.
        out << quint32(100000000);
    });
    VideoProperties properties;
    BytesInStream in(huge, ProjectStreamVersion);
    EXPECT_EQ(failure([&] { properties.read(in.stream()); }), "Count 100000000 exceeds the data left in the stream");
}

TEST(CameraStateTest, StreamAndTexts)
{
    CameraState state;
    state.connection = CameraState::Connected;
    state.shutterAngle = 172.8;
    state.frameRate = 24;
    state.reserved = -1;
    const QByteArray written = streamOf([&](OutStream &out) { state.write(out); });
    // One byte for the connection and three doubles, 25 bytes in all, with the connection first.
    EXPECT_EQ(written.size(), 1 + 3 * 8);
    EXPECT_EQ(written.at(0), 5);
    // The layout does not depend on the version: the same bytes must give the same state when read
    // as version 1, 403 or the current one.
    for (const uint16_t version : {uint16_t(1), uint16_t(403), ProjectStreamVersion}) {
        const std::unique_ptr<CameraState> read = readObject<CameraState>(written, version);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->shutterAngle, 172.8);
        EXPECT_EQ(read->reserved, -1);
        EXPECT_EQ(read->frameRate, 24);
        EXPECT_EQ(read->connection, 5);
    }
    EXPECT_EQ(cloneOf(state)->summaryText(), QStringLiteral("172.8\u00B0 @ 24 FPS"));

    // The connection is a raw byte, so values outside the known states can occur. For 6 and 255
    // the text is empty.
    const struct
    {
        quint8 connection;
        const char *text;
    } cases[] = {
        {0, "Disconnected"},
        {1, "Incompatible Camera"},
        {2, "Incompatible Firmware"},
        {3, "Wrong Password"},
        {4, "Too Many Clients"},
        {5, "Connected"},
        {6, ""},
        {255, ""},
    };
    for (const auto &c : cases) {
        CameraState s;
        s.connection = c.connection;
        s.shutterAngle = 180;
        s.frameRate = 23.976;
        EXPECT_EQ(s.connectionText(), QLatin1String(c.text)) << int(c.connection);
        // The summary needs state 5. In the other states it stays empty although angle and frame
        // rate are set, so old values are not shown for a camera that is not connected.
        EXPECT_EQ(s.summaryText(), c.connection == 5 ? QStringLiteral("180\u00B0 @ 23.976 FPS") : QString())
            << int(c.connection);
    }
}

} // namespace
