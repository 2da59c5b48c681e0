/*
 * Checks the stored video states and presets: what their setters keep or discard, how they
 * compare, and which bytes they write and read. Most round trips write an object, read it back at
 * a stream version and compare fields or the bytes of a second write. Older layouts are built by
 * hand or with helpers from the test support headers, mostly on both sides of the version where a
 * field came in. Many of these tests also require that no bytes are left, because one field read
 * wrongly would shift whatever follows it.
 */
#include "ObjectTestSupport.h"
#include "VideoInputPresetStreams.h"

#include "zentavo_objects/ActiveAreaPreset.h"
#include "zentavo_objects/ColourSpace.h"
#include "zentavo_objects/ValueStreams.h"
#include "zentavo_objects/VideoInputPreset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoPipelineState.h"
#include "zentavo_objects/VideoTimingState.h"

#include "archive/TypeCodes.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

namespace {

using object_test::baseBlock;
using object_test::BytesInStream;
using object_test::oldInputPresetBody;
using object_test::readObject;
using object_test::roundTrip;
using object_test::streamOf;
using testing_support::bytes;

// Indexes count from zero, so the constant's number is the index plus one: sdi2 has index 1.
const VideoInputKey hdmi1{VideoInputKey::Hdmi, 0};
const VideoInputKey sdi2{VideoInputKey::Sdi, 1};
const VideoInputKey dvi1{VideoInputKey::Dvi, 0};

TEST(VideoInputStateTest, ResolutionTextAndSetters)
{
    VideoInputState state;
    state.resolution = QSize(1920, 1080);
    const struct
    {
        quint8 scan;
        const char *text;
    } cases[] = {{0, "1920x1080"}, {1, "1920x1080i"}, {2, "1920x1080PsF"}, {3, "1920x1080"}};
    // The size and the scan code are combined on each call, so changing scanType alone changes the
    // text. Code 1 adds "i" and code 2 adds "PsF"; 0 and 3 add nothing.
    for (const auto &c : cases) {
        state.scanType = c.scan;
        EXPECT_EQ(state.resolutionText(), QLatin1String(c.text));
    }

    VideoInputState::SignalFormat format;
    format.bytes = {{1, 2, 3}};
    format.valid = true;
    state.setSignalFormat(format);
    // The second format is marked invalid but carries new bytes. The bytes are replaced, while the
    // validity is combined with the earlier one and stays true.
    format.valid = false;
    format.bytes = {{4, 5, 6}};
    state.setSignalFormat(format);
    EXPECT_TRUE(state.signalFormat.valid) << "the validity only accumulates";
    EXPECT_EQ(state.signalFormat.bytes[0], 4);
    state.key = sdi2;
    state.setLocked(true);
    state.setLocked(false);
    EXPECT_TRUE(state.signalFormat.valid) << "only HDMI inputs lose it with the lock";
    state.key = hdmi1;
    // The lock was already released while the key was SDI. The call must clear the validity all
    // the same, so setLocked may not return early when the lock state is unchanged.
    state.setLocked(false);
    EXPECT_FALSE(state.locked);
    EXPECT_FALSE(state.signalFormat.valid);
}

TEST(VideoInputStateTest, ChromaticitiesFollowTargetsOrSignal)
{
    VideoInputState state;
    Spectrel::InputTargets targets;
    targets.setGamut(Spectrel::RgbTargets::Rec709);
    state.setInputTargets(targets);
    EXPECT_EQ(state.inputChromaticities.red(), StandardPrimaries::Bt709.red);

    HdrStatus status;
    status.red = QPointF(0.7, 0.3);
    status.green = QPointF(0.2, 0.7);
    status.blue = QPointF(0.15, 0.05);
    status.white = QPointF(0.32, 0.33);
    // The status is stored although it has no effect on the chromaticities yet; it is used as soon
    // as the targets below set overridesTargets.
    state.setHdrStatus(status);
    EXPECT_EQ(state.inputChromaticities.red(), StandardPrimaries::Bt709.red) << "targets without override";

    targets.overridesTargets = true;
    // Setting the targets evaluates the chromaticities again with the status stored earlier, so
    // the two setters may be called in either order.
    state.setInputTargets(targets);
    EXPECT_EQ(state.inputChromaticities.red(), QPointF(0.7, 0.3));
    EXPECT_EQ(state.inputChromaticities.white(), QPointF(0.32, 0.33));
    // A status without primaries keeps them; one that is fuzzy-equal changes nothing.
    HdrStatus whiteOnly;
    whiteOnly.white = QPointF(0.31, 0.32);
    state.setHdrStatus(whiteOnly);
    EXPECT_EQ(state.inputChromaticities.red(), QPointF(0.7, 0.3));
    EXPECT_EQ(state.inputChromaticities.white(), QPointF(0.31, 0.32));
    // Puts in a white point that no status has sent. If the next call recalculated the
    // chromaticities, 0.4 would be overwritten, so its survival shows that the call changed
    // nothing.
    state.inputChromaticities.setWhitePoint(QPointF(0.4, 0.4));
    HdrStatus nearlySame = whiteOnly;
    // A difference of 1e-14 at 0.31 is far below the relative tolerance of about 1e-12 that Qt's
    // fuzzy comparison has for doubles.
    nearlySame.white.rx() += 1e-14;
    state.setHdrStatus(nearlySame);
    EXPECT_EQ(state.inputChromaticities.white(), QPointF(0.4, 0.4));
    // The luminance range compares fuzzily too; the light levels exactly.
    nearlySame.minMasteringLuminance = 0.005;
    state.setHdrStatus(nearlySame);
    // This moves the value by a few of the smallest steps of a double. The exact comparison below
    // passes only if the stored 0.005 was not replaced.
    nearlySame.minMasteringLuminance *= 1.0 + 1e-15;
    state.setHdrStatus(nearlySame);
    EXPECT_EQ(state.hdrStatus.minMasteringLuminance, 0.005);
    nearlySame.maxContentLightLevel = 1;
    state.setHdrStatus(nearlySame);
    EXPECT_EQ(state.hdrStatus.maxContentLightLevel, 1);
}

TEST(VideoInputStateTest, StreamsEveryField)
{
    VideoInputState state;
    state.key = hdmi1;
    state.resolution = QSize(3840, 2160);
    state.totalSize = QSize(4400, 2250);
    state.scanType = 2;
    state.locked = true;
    state.signalValue = 0x1234;
    state.formatCode = 0x11;
    state.signalFormat = {{{7, 8, 9}}, true};
    state.hdrStatus.maxContentLightLevel = 1000;
    state.inputTargets.overridesTargets = true;
    state.inputChromaticities.setLuminance(600);
    state.counters = {{3, 4}};
    const QByteArray stream = streamOf([&](OutStream &out) { state.write(out); });
    // The length of the leading fields is measured by writing them, so the offsets below do not
    // depend on how a key or a QSize is encoded.
    const QByteArray head = streamOf([&](OutStream &out) { out << state.key << state.resolution << state.totalSize; });
    // Scan type 2, locked 1, the signal value 0x1234 with its high byte first, format code 0x11,
    // the three format bytes and the validity flag: nine bytes.
    EXPECT_BYTES(stream.mid(head.size(), 9), bytes({2, 1, 0x12, 0x34, 0x11, 7, 8, 9, 1}));
    // The counters end the record as two 16-bit numbers, high byte first.
    EXPECT_BYTES(stream.right(4), bytes({0, 3, 0, 4}));
    for (uint16_t version : {uint16_t(403), ProjectStreamVersion}) {
        // Up to version 403 a base block stands in front of the fields; from 404 on they start at
        // once. The fields themselves are the same in both.
        const QByteArray bytesIn = version < 404 ? streamOf(baseBlock) + stream : stream;
        const std::unique_ptr<VideoInputState> read = readObject<VideoInputState>(bytesIn, version);
        ASSERT_TRUE(read);
        // Writing the object again and comparing bytes covers every streamed field, including
        // those that the test does not name.
        EXPECT_BYTES(streamOf([&](OutStream &out) { read->write(out); }), stream);
    }
    const std::unique_ptr<VideoInputState> copy = object_test::cloneOf(state);
    EXPECT_BYTES(streamOf([&](OutStream &out) { copy->write(out); }), stream);
}

TEST(VideoModeStateTest, OverridesAndLayouts)
{
    VideoModeState state;
    EXPECT_EQ(state.overridePriority(), 0);
    // Each flag is set alone on a fresh state, so each must be enough to raise the priority from 0
    // to 1. fallbackFlag is not among them.
    for (bool VideoModeState::*flag :
         {&VideoModeState::overrideFlag, &VideoModeState::testPatternEnabled, &VideoModeState::freeze,
          &VideoModeState::blackout, &VideoModeState::mirelVideo}) {
        VideoModeState one;
        one.*flag = true;
        EXPECT_EQ(one.overridePriority(), 1);
    }
    state.fallbackFlag = true;
    // Choosing a mode ends the fallback, which is why the flag is set just before the call.
    // clearStillImage below drops the fallback and the test pattern together.
    state.setMode(true);
    EXPECT_TRUE(state.testPatternEnabled);
    EXPECT_FALSE(state.fallbackFlag);
    state.fallbackFlag = true;
    state.clearStillImage();
    EXPECT_FALSE(state.testPatternEnabled || state.fallbackFlag);

    state.stillImage = quint32(23);
    state.freeze = true;
    state.overrideFlag = true;
    // Type code 39 (0x0027), alternative index 1 for a quint32, the value 23, then six flags: test
    // pattern, freeze, blackout, mirelVideo, override, fallback. Freeze and override are the
    // second and the fifth, hence 0, 1, 0, 0, 1, 0.
    EXPECT_BYTES(streamOf([&](OutStream &out) { state.write(out); }),
                 bytes({0x00, 0x27, 0, 0, 0, 1, 0, 0, 0, 23, 0, 1, 0, 0, 1, 0}));
    const std::unique_ptr<VideoModeState> read = roundTrip(state);
    EXPECT_EQ(read->stillImage, VideoModeState::StillImage(quint32(23)));
    EXPECT_TRUE(read->freeze && read->overrideFlag);

    // Version 426: a uint16 pattern and no override flags.
    const QByteArray old = streamOf([](OutStream &out) { out << quint16(5) << true << false << true << false; }, 426);
    const std::unique_ptr<VideoModeState> from426 = readObject<VideoModeState>(old, 426);
    EXPECT_EQ(from426->stillImage, VideoModeState::StillImage(TestPatternType(5)));
    EXPECT_TRUE(from426->testPatternEnabled && from426->blackout);
    EXPECT_FALSE(from426->overrideFlag || from426->fallbackFlag);
    // Version 440: the variant, still without the two flags; an unknown index keeps the value.
    const QByteArray unknown = streamOf(
        [](OutStream &out) {
            out.beginType(39, true);
            // No alternative has index 7, and no payload follows it. The reader must take no
            // further bytes for it, or the four flags after the block would be read from the wrong
            // place.
            out << quint32(7);
            out.endType(39);
            out << false << false << false << true;
        },
        440);
    const std::unique_ptr<VideoModeState> from440 = readObject<VideoModeState>(unknown, 440);
    EXPECT_EQ(from440->stillImage, VideoModeState::StillImage(TestPatternType(0)));
    EXPECT_TRUE(from440->mirelVideo);
    // The first version of each newer layout: the variant from 427, the two flags from 441.
    const struct
    {
        uint16_t version;
        bool flags;
    } edges[] = {{427, false}, {441, true}};
    for (const auto &edge : edges) {
        const QByteArray layout = streamOf(
            [&](OutStream &out) {
                out.beginType(39, true);
                // Index 0 selects the test pattern, stored in one byte; before the variant it took
                // 16 bits. The index matters for equality too, since the variant tells a pattern 9
                // from a quint32 9.
                out << quint32(0) << quint8(9);
                out.endType(39);
                out << true << false << false << false;
                // Version 427 ends after four flags. Reading the two newer ones there would run
                // past the end, so overrideFlag has to keep its default of false.
                if (edge.flags)
                    out << true << false;
            },
            edge.version);
        const std::unique_ptr<VideoModeState> fromEdge = readObject<VideoModeState>(layout, edge.version);
        EXPECT_EQ(fromEdge->stillImage, VideoModeState::StillImage(TestPatternType(9))) << edge.version;
        EXPECT_TRUE(fromEdge->testPatternEnabled) << edge.version;
        EXPECT_EQ(fromEdge->overrideFlag, edge.flags) << edge.version;
    }
}

TEST(VideoTimingStateTest, RatesByInput)
{
    VideoTimingState state;
    // A rate of -1 means that none is stored for this input.
    EXPECT_EQ(state.inputFrameRate(hdmi1), -1.0);
    state.setInputFrameRate(sdi2, 50.0);
    state.setInputFrameRate(hdmi1, 59.94);
    // Setting a rate again replaces the earlier one, so the map has two entries after three calls.
    // The lookup needs kind and index to match: the second HDMI input below still has no rate.
    state.setInputFrameRate(hdmi1, 60.0);
    EXPECT_EQ(state.inputFrameRate(hdmi1), 60.0);
    EXPECT_EQ(state.inputFrameRate({VideoInputKey::Hdmi, 1}), -1.0);
    state.outputFrameRate = 50.0;
    const std::unique_ptr<VideoTimingState> read = roundTrip(state);
    EXPECT_EQ(read->inputFrameRates, state.inputFrameRates);
    EXPECT_EQ(read->outputFrameRate, 50.0);
    // SDI (kind 2) sorts before HDMI (kind 6).
    const QByteArray stream = streamOf([&](OutStream &out) { state.write(out); });
    // Type code 8, an entry count of 2, then the key of the first entry with kind 2 and index 1.
    EXPECT_BYTES(stream.left(11), bytes({0x00, 0x08, 0, 0, 0, 2, 0, 0, 0, 2, 1}));
    const std::unique_ptr<VideoTimingState> copy = object_test::cloneOf(state);
    EXPECT_EQ(copy->inputFrameRates, state.inputFrameRates);
}

TEST(VideoPipelineStateTest, AreaRoundTrip)
{
    VideoPipelineState state;
    EXPECT_TRUE(state.area.isNull());
    state.area = QRect(QPoint(10, 20), QSize(1920, 1080));
    // QRect counts its right edge inclusively: 10 + 1920 - 1 = 1929.
    EXPECT_EQ(state.area.right(), 1929);
    EXPECT_EQ(roundTrip(state)->area, state.area);
    // Version 403 still expects the base block ahead of the area.
    EXPECT_EQ(
        readObject<VideoPipelineState>(streamOf(baseBlock) + streamOf([&](OutStream &out) { state.write(out); }), 403)
            ->area,
        state.area);
}

TEST(VideoInputPresetTest, DefaultsByKind)
{
    // Only the HDR format depends on the kind of input: 1 for HDMI, 2 for the other kinds tried,
    // including a default key.
    const struct
    {
        VideoInputKey key;
        quint8 hdrFormat;
    } cases[] = {{hdmi1, 1}, {sdi2, 2}, {dvi1, 2}, {VideoInputKey(), 2}};
    for (const auto &c : cases) {
        const VideoInputPreset preset(c.key);
        EXPECT_EQ(preset.hdrFormat, c.hdrFormat);
        EXPECT_EQ(preset.procAmp, (std::array<qint16, 10>{{100, 100, 0, 100, 100, 100, 100, 100, 100, 100}}));
        EXPECT_EQ(preset.window, (std::array<qint16, 4>{{0, 0, 1920, 1080}}));
        EXPECT_EQ(preset.colourSpace, 3u);
        EXPECT_EQ(preset.pq.maxCll, 1000);
        EXPECT_TRUE(preset.pq.capToContent);
    }
    VideoInputPreset a(sdi2);
    VideoInputPreset b(sdi2);
    b.hdmiColourFormat = 4;
    EXPECT_EQ(a, b) << "the colour format counts only for DVI and HDMI";
    VideoInputPreset c(hdmi1);
    VideoInputPreset d(hdmi1);
    // The range counts for equality on HDMI but is not geometry; the window below is.
    d.quantisationRange = 1;
    EXPECT_NE(c, d);
    EXPECT_FALSE(c.differsInGeometry(d));
    d.window[2] = 1280;
    EXPECT_TRUE(c.differsInGeometry(d));
    // Both presets have the same default window, yet they belong to different inputs, and that
    // counts as a difference in geometry.
    EXPECT_TRUE(a.differsInGeometry(VideoInputPreset(dvi1)));
}

TEST(VideoInputPresetTest, WritesSignalFormatOnlyForDviAndHdmi)
{
    VideoInputPreset sdi(sdi2);
    VideoInputPreset hdmi(hdmi1);
    hdmi.hdmiColourFormat = 2;
    hdmi.quantisationRange = 1;
    const QByteArray sdiBytes = streamOf([&](OutStream &out) { out << sdi; });
    const QByteArray hdmiBytes = streamOf([&](OutStream &out) { out << hdmi; });
    // The two extra bytes are the colour format and the quantisation range, which an SDI preset
    // leaves out.
    EXPECT_EQ(hdmiBytes.size(), sdiBytes.size() + 2);
    EXPECT_BYTES(sdiBytes.left(2), bytes({2, 1}));
    // Skips the two key bytes and 28 bytes of numbers: ten for procAmp and four for the window,
    // two bytes each. Then come colour space 3, colour format 2 and range 1.
    EXPECT_BYTES(hdmiBytes.mid(2 + 28, 4), bytes({3, 2, 1, 1}));
    for (const VideoInputPreset &preset : {sdi, hdmi}) {
        VideoInputPreset read;
        BytesInStream in(streamOf([&](OutStream &out) { out << preset; }), ProjectStreamVersion);
        in.stream() >> read;
        EXPECT_EQ(read, preset);
        EXPECT_EQ(in.stream().bytesLeft(), 0u);
    }
}

TEST(VideoInputPresetTest, ReadsEveryLayout)
{
    // The table shows where fields enter: colour space in 16, procAmp[4] in 17, the HDR format in
    // 320. DVI has the signal format from 8 on. HDMI has it from 291 to 299 and again from 306;
    // versions 300 to 305 lack it, so a plain "from version" test would not do.
    const struct
    {
        uint16_t version;
        VideoInputKey key;
        bool withFormat;
        quint8 format;
        quint32 colourSpace;
        bool shadows;
        quint8 hdrFormat;
    } cases[] = {
        {5, dvi1, false, 0, 3, false, 2},   {6, dvi1, false, 0, 3, false, 2},
        {7, dvi1, false, 0, 3, false, 2},   {8, dvi1, true, 2, 3, false, 2},
        {15, hdmi1, false, 0, 3, false, 1}, {16, sdi2, false, 0, 7, false, 2},
        {17, dvi1, true, 2, 7, true, 2},    {290, hdmi1, false, 0, 7, true, 1},
        {291, hdmi1, true, 2, 7, true, 1},  {299, hdmi1, true, 2, 7, true, 1},
        {300, hdmi1, false, 0, 7, true, 1}, {305, hdmi1, false, 0, 7, true, 1},
        {306, hdmi1, true, 2, 7, true, 1},  {319, hdmi1, true, 2, 7, true, 1},
        {320, hdmi1, true, 2, 7, true, 3},  {ProjectStreamVersion, sdi2, false, 0, 7, true, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " kind " << c.key.kind);
        VideoInputPreset read(c.key);
        // A value that no layout holds. Where the stream lacks the format, the reader has to set 0
        // itself; leaving the field alone would show as 9.
        read.hdmiColourFormat = 9;
        BytesInStream in(oldInputPresetBody(c.version, c.key, c.withFormat), c.version);
        in.stream() >> read;
        EXPECT_EQ(in.stream().bytesLeft(), 0u);
        EXPECT_EQ(read.key, c.key);
        EXPECT_EQ(read.procAmp[3], 4);
        // The streams that carry this entry hold 5 in it; the others must leave the constructor's
        // 100.
        EXPECT_EQ(read.procAmp[4], c.shadows ? 5 : 100);
        EXPECT_EQ(read.window, (std::array<qint16, 4>{{11, 12, 13, 14}}));
        EXPECT_EQ(read.colourSpace, c.colourSpace);
        if (c.key.kind != VideoInputKey::Sdi) {
            EXPECT_EQ(read.hdmiColourFormat, c.format);
        }
        // Before version 320 the format follows from the kind of input, as in a new preset. From
        // 320 on the streamed 3 wins.
        EXPECT_EQ(read.hdrFormat, c.hdrFormat);
    }
}

TEST(VideoInputPresetTest, OldBlocksCarryKeyAndActiveArea)
{
    const struct
    {
        uint16_t version;
        bool area;
        bool mode;
    } cases[] = {{5, true, false},  {13, true, false}, {14, true, true},
                 {200, true, true}, {249, true, true}, {250, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version);
        const QByteArray stream = streamOf(
            [&](OutStream &out) {
                // Up to version 5 the key stands in front of the block. Later streams have no such
                // prefix, so the key then has to come out of the body.
                if (c.version <= 5)
                    out << quint8(sdi2.kind) << sdi2.index;
                out.beginType(VideoInputPreset::staticTypeId(), true);
                const QByteArray body = oldInputPresetBody(c.version, sdi2, false);
                out.writeRaw(body.constData(), uint32_t(body.size()));
                out.endType(VideoInputPreset::staticTypeId());
                // The active area follows the block up to version 249, with its mode byte from 14
                // on. Version 250 ends with the block.
                if (c.area)
                    out << QRect(1, 2, 3, 4);
                if (c.mode)
                    out << quint8(6);
            },
            c.version);
        for (const bool withTarget : {true, false}) {
            ActiveAreaPreset area;
            BytesInStream in(stream, c.version);
            // Context slot 1 holds a pointer to the preset that takes the area. The preset is
            // declared before the stream and so outlives it.
            if (withTarget)
                in.stream().setContext(1, QVariant::fromValue(&area));
            const std::unique_ptr<VideoInputPreset> read = VideoInputPreset::readBlock(in.stream());
            ASSERT_TRUE(read);
            EXPECT_EQ(read->key, sdi2);
            EXPECT_EQ(in.stream().bytesLeft(), 0u) << "the active area is read even without a target";
            // With no target the bytes are consumed and dropped, so the preset keeps its null area
            // and its mode 0.
            EXPECT_EQ(area.area, withTarget && c.area ? QRect(1, 2, 3, 4) : QRect());
            EXPECT_EQ(area.modeByte, withTarget && c.mode ? 6 : 0);
        }
    }
}

TEST(ActiveAreaPresetTest, ComparisonsAndLayouts)
{
    ActiveAreaPreset a;
    EXPECT_TRUE(a.area.isNull());
    EXPECT_TRUE(a.flag);
    ActiveAreaPreset b = a;
    b.modeByte = 1;
    EXPECT_TRUE(a.differs(b));
    // Only modeByte is ignored by this comparison; secondModeByte and flag, tried below, still
    // count.
    EXPECT_FALSE(a.differsIgnoringMode(b));
    b.secondModeByte = 2;
    EXPECT_TRUE(a.differsIgnoringMode(b));
    b = a;
    b.flag = false;
    EXPECT_TRUE(a.differsIgnoringMode(b));

    b.area = QRect(0, 0, 10, 10);
    b.modeByte = 3;
    b.secondModeByte = 4;
    const QByteArray stream = streamOf([&](OutStream &out) { out << b; });
    // Each older layout is a prefix of the current one: 16 bytes of area and the mode make 17, the
    // flag from version 254 makes 18, the second mode from 444 makes 19. The written flag is
    // false, so true at 253 can only be the default.
    const struct
    {
        uint16_t version;
        int size;
        bool flag;
        quint8 second;
    } cases[] = {{253, 17, true, 0}, {254, 18, false, 0}, {443, 18, false, 0}, {444, 19, false, 4}};
    for (const auto &c : cases) {
        ActiveAreaPreset read;
        BytesInStream in(stream.left(c.size), c.version);
        in.stream() >> read;
        EXPECT_EQ(in.stream().bytesLeft(), 0u) << c.version;
        EXPECT_EQ(read.area, b.area);
        EXPECT_EQ(read.modeByte, 3);
        EXPECT_EQ(read.flag, c.flag) << c.version;
        EXPECT_EQ(read.secondModeByte, c.second) << c.version;
    }
}

} // namespace
