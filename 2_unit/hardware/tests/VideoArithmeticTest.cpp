// The arithmetic of the FPGA video blocks, without any register: the converter words, the
// scaler's filters, the timing phase tables, thumbnail fits and test pattern parameters against
// the independent numpy reference of video_reference.py (VideoReference.h); VPID decoding from
// byte layouts written here; the proc amp settings; the SDI receiver microcode file.

#include "VideoReference.h"
#include "hardware/ColourSpaceConverter.h"
#include "hardware/GatedVideoInput.h"
#include "hardware/ProcAmpSettings.h"
#include "hardware/SdiRxMicrocode.h"
#include "hardware/TestPattern.h"
#include "hardware/Thumbnailer.h"
#include "hardware/TimingCoordinator.h"
#include "hardware/VideoScaler.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numeric>

using namespace Nerin;
using Hardware::ProcAmpSettings;

namespace {

// Reads a converter word as signed 16.16 fixed point. The cast to int32_t has to come before the
// division: 0xFFFF0000 is -1.0, while as an unsigned number it would read 65535.
double wordValue(uint32_t word)
{
    return double(int32_t(word)) / 65536;
}

} // namespace

TEST(VideoArithmeticTest, ConverterWordsMatchTheReference)
{
    for (const auto &c : VideoReference::converterCases) {
        const auto words = colourSpaceWords(c.colorimetry, c.twelveBitScale, c.rgb, c.fullRange, c.bits);
        ASSERT_TRUE(words);
        // Words 0 to 8 are three rows of factors for (Cb, Cr, Y), words 9 to 11 the constant added
        // to each row.
        for (size_t i = 0; i < 12; ++i) {
            EXPECT_EQ((*words)[i], c.words[i])
                << "colorimetry " << c.colorimetry << " 12-bit scale " << c.twelveBitScale << " rgb " << c.rgb
                << " full " << c.fullRange << " bits " << c.bits << " word " << i;
        }
    }
}

TEST(VideoArithmeticTest, ConverterRowsOfRec709At10Bits)
{
    // 12-bit scale: Ylo 256, Yhi 3760, Cmid 2048; the B row is (2.1202, 0, 1.1687) and every row
    // takes (Cb, Cr, Y) = (2048, 2048, 256), black, to 0.
    const auto words = colourSpaceWords(4, true, false, false, 10);
    ASSERT_TRUE(words);
    // Blue's Cb factor is 2 x (1 - 0.0722) x 4095 / 3584 = 2.1202, where 3584 is the chroma span
    // of 4 x 896; the luma factor is 4095 / (3760 - 256) = 1.1687. Blue takes nothing from Cr,
    // hence the exact 0 between them.
    EXPECT_NEAR(wordValue((*words)[0]), 2.1202, 1e-4);
    EXPECT_EQ((*words)[1], 0u);
    EXPECT_NEAR(wordValue((*words)[2]), 1.1687, 1e-4);
    for (int row = 0; row < 3; ++row) {
        const double black = wordValue((*words)[3 * row]) * 2048 + wordValue((*words)[3 * row + 1]) * 2048 +
            wordValue((*words)[3 * row + 2]) * 256 + wordValue((*words)[9 + row]);
        EXPECT_NEAR(black, 0, 0.1) << "row " << row;
    }
    // (each 16.16 word is floored: up to 3 x 2048 / 65536 off on the 4095 scale)
    // The native 10-bit scale of the SDI path: every value times 0.25 before the 16.16 words.
    const auto native = colourSpaceWords(2, false, false, false, 10);
    ASSERT_TRUE(native);
    // Luma runs from 64 to 940 in 10 bits, so g is 4.674658 and the luma word is floor(4.674658 x
    // 0.25 x 65536) = 76589.
    const double g = 4095.0 / (940 - 64);
    EXPECT_EQ((*native)[2], uint32_t(std::floor(g * 0.25 * 65536)));
    // The constant of the green row, with the weights 0.299, 0.587 and 0.114. Both chroma factors
    // of green are negative, so the bracket is about -805 - 1671 + 299 = -2177 and the constant
    // comes out positive, near 544 after the 0.25. The result passes through int32_t because
    // converting a negative double straight to an unsigned type is undefined.
    EXPECT_EQ((*native)[9 + 1],
              uint32_t(int32_t(std::floor(-(-0.114 * 0.886 * 4095 / (0.587 * 448) * 512 +
                                            -0.299 * 0.701 * 4095 / (0.587 * 448) * 512 + g * 64) *
                                          0.25 * 65536))));
}

TEST(VideoArithmeticTest, ConverterRefusesWhatItCannotConvert)
{
    for (int colorimetry : {0, 1, 6, 255})
        EXPECT_FALSE(colourSpaceWords(colorimetry, true, false, false, 10)) << colorimetry;
    // The accepted depths are pinned at both ends: 1 and 17 are refused here, 2 and 16 pass below.
    for (int bits : {1, 0, -1, 17, 32})
        EXPECT_FALSE(colourSpaceWords(4, true, false, true, bits)) << bits;
    EXPECT_TRUE(colourSpaceWords(3, true, false, true, 2));
    EXPECT_TRUE(colourSpaceWords(3, true, true, true, 16));
}

TEST(VideoArithmeticTest, ScalerTapCounts)
{
    // The expected counts are 2 x lobes x the downscale ratio, rounded up, with the ratio held at
    // 1 or more and the count at 12 or less. For 1920 to 1080 with 3 lobes that is 6 x 1.78 =
    // 10.67, so 11; 1921 to 1920 gives 4.002, so 5; enlarging 1920 to 3840 stays at 4.
    struct Case
    {
        uint32_t input;
        uint32_t output;
        int lobes;
        int taps;
    };
    const Case cases[] = {
        {1920, 1920, 2, 4}, // downscale 1
        {2880, 1920, 2, 6}, // 1.5
        {5760, 1920, 2, 12}, // 3
        {15360, 1920, 2, 12}, // 8, held at 12
        {3840, 1920, 2, 8},   {1920, 3840, 2, 4}, {1921, 1920, 2, 5}, {1920, 1080, 3, 11},
        {1080, 1920, 3, 6},   {1920, 1920, 1, 2}, {1920, 0, 2, 12}, // a zero output size widens to the most taps, no
                                                                    // division fault
    };
    for (const Case &c : cases)
        EXPECT_EQ(scalerTapCount(c.input, c.output, c.lobes), c.taps) << c.input << " to " << c.output;
}

TEST(VideoArithmeticTest, LanczosSetsMatchTheReference)
{
    for (const auto &c : VideoReference::scalerCases) {
        // The reference coefficients belong to one tap count, so a different count stops the test
        // before sets of different filters are compared.
        ASSERT_EQ(scalerTapCount(c.inputSize, c.outputSize, c.lobes), c.taps);
        const ScalerCoefficients set = lanczosCoefficients(c.lobes, c.taps);
        // A filter shorter than the available slots sits in the middle with zeros outside. For 12
        // slots and 5 taps first is 3: slots 0 to 2 and 9 to 11 must be 0, and the six slots
        // between are one more than the filter needs, so the spare one is checked against the
        // reference alone.
        const int first = (ScalerTaps - c.taps) / 2;
        for (int phase = 0; phase < ScalerPhases; ++phase) {
            int64_t sum = 0;
            for (int tap = 0; tap < ScalerTaps; ++tap) {
                // A sine may differ in its last bit between libraries: one step of 2^-17.
                EXPECT_NEAR(set[phase][tap], c.coefficients[phase][tap], 1)
                    << c.inputSize << " to " << c.outputSize << " phase " << phase << " tap " << tap;
                if (tap < first || tap >= ScalerTaps - first) {
                    EXPECT_EQ(set[phase][tap], 0);
                }
                sum += set[phase][tap];
            }
            // Each phase sums to 1.0 within what single precision and truncation move.
            EXPECT_NEAR(sum, ScalerUnity, ScalerTaps);
        }
    }
}

// A single unity tap per phase makes an output sample copy one source sample instead of blending:
// tap 5 for phases 0 to 7, tap 6 from phase 8 on.
TEST(VideoArithmeticTest, NearestNeighbourSet)
{
    const ScalerCoefficients set = nearestNeighbourCoefficients();
    for (int phase = 0; phase < ScalerPhases; ++phase) {
        for (int tap = 0; tap < ScalerTaps; ++tap)
            EXPECT_EQ(set[phase][tap], tap == (phase < 8 ? 5 : 6) ? ScalerUnity : 0) << phase << " " << tap;
    }
}

TEST(VideoArithmeticTest, TimingPhasesMatchTheReference)
{
    for (const auto &c : VideoReference::timingCases) {
        TimingPhases expected;
        expected.a = c.a;
        expected.b = c.b;
        expected.halfPeriod = c.halfPeriod;
        expected.multiplierLess1 = c.multiplierLess1;
        EXPECT_EQ(timingPhases(c.period, c.multiplier, c.split, c.phase), expected)
            << c.period << " x" << c.multiplier << " split " << c.split << " phase " << c.phase;
    }
    // Two frames a period, a quarter frame late: a quarter and three quarters, repeated.
    const TimingPhases two = timingPhases(1000, 2, false, 0.25);
    // 250 is 0.25 x 1000 and 750 lies half a period further on; the pair repeats until the ten
    // entries are full.
    EXPECT_EQ(two.a, (std::array<uint32_t, 10>{250, 750, 250, 750, 250, 750, 250, 750, 250, 750}));
    EXPECT_EQ(two.b, (std::array<uint32_t, 10>{}));
    EXPECT_EQ(two.multiplierLess1, 1u);
    // A phase of whole frames is no phase; a negative one counts back from the period.
    EXPECT_EQ(timingPhases(1000, 1, false, 3.0).a[0], 0u);
    // -0.25 is taken as 0.75 of the period: 0.75 x 1000 = 750.
    EXPECT_EQ(timingPhases(1000, 1, false, -0.25).a[0], 750u);
    // A multiplier of 0 has no unsigned value for multiplier less 1; the default result comes
    // back.
    EXPECT_EQ(timingPhases(1000, 0, false, 0), TimingPhases());
}

TEST(VideoArithmeticTest, ThumbnailFits)
{
    for (const auto &c : VideoReference::thumbnailCases) {
        const auto fit = thumbnailFit(c.sourceWidth, c.sourceHeight, c.scale);
        // Has to be ASSERT, because the next line dereferences fit, which is empty for a refused
        // source.
        ASSERT_TRUE(fit) << c.sourceWidth << "x" << c.sourceHeight;
        EXPECT_EQ(*fit, (ThumbnailSize{c.width, c.height})) << c.sourceWidth << "x" << c.sourceHeight;
    }
    struct Refused
    {
        uint32_t width;
        uint32_t height;
        uint32_t scale;
    };
    // Size 0 (an unlocked input measures 0) and sources smaller than their thumbnail, which the
    // block would divide by a factor of 0.
    const Refused refused[] = {{0, 1080, 1}, {1920, 0, 1}, {0, 0, 2}, {50, 30, 1}, {150, 80, 2}, {95, 53, 1}};
    for (const Refused &r : refused)
        EXPECT_FALSE(thumbnailFit(r.width, r.height, r.scale)) << r.width << "x" << r.height << " scale " << r.scale;
    EXPECT_TRUE(thumbnailFit(96, 54, 1));
    // One row separates this from the refused 95x53: a source a column short of 96 still fits as
    // long as it has 54 rows.
    EXPECT_TRUE(thumbnailFit(95, 54, 1));
}

TEST(VideoArithmeticTest, TestPatternParameters)
{
    const auto ramp = rampRegisters(1920, 1080);
    ASSERT_TRUE(ramp);
    EXPECT_EQ(ramp->first, 955u << 16 | 364u);
    EXPECT_EQ(ramp->second, 445u + (53u << 16)); // d = 205 + 240; 65536 / (1680 - 445)
    EXPECT_TRUE(rampRegisters(2, 1));
    // A ramp needs a width of at least 2 and a height of at least 1, so the 2x1 above is the
    // smallest size accepted.
    for (auto size : {std::pair<uint16_t, uint16_t>{0, 1080}, {1, 1080}, {1920, 0}})
        EXPECT_FALSE(rampRegisters(size.first, size.second)) << size.first << "x" << size.second;

    // The second word is 65536 divided by the width or, with the flag set, by the height,
    // truncated and placed in the upper half: 65536 / 1920 = 34.1 gives 34 << 16, and 65536 / 1080
    // = 60.7 gives 60 << 16.
    EXPECT_EQ(bandRegisters(false, 1920, 1080), std::make_pair(0u, (0x10000u / 1920) << 16));
    EXPECT_EQ(bandRegisters(true, 1920, 1080), std::make_pair(1u, (0x10000u / 1080) << 16));
    EXPECT_FALSE(bandRegisters(false, 0, 1080));
    EXPECT_FALSE(bandRegisters(true, 1920, 0));
    // Just the divisor has to be non-zero: with the flag set the width is not used, so 0 passes.
    EXPECT_TRUE(bandRegisters(true, 0, 1080));

    // Each 8-bit channel widens to 12 bits by repeating its high digit at the end: 0x12 becomes
    // 0x121, 0x34 becomes 0x343 and 0x56 becomes 0x565. Red and green share the first word, blue
    // is the second, and the top byte is ignored. The repetition makes 0xFF reach the full 0xFFF,
    // as the next case shows.
    EXPECT_EQ(testPatternColour(0xFF123456), std::make_pair(0x121343u, 0x565u));
    EXPECT_EQ(testPatternColour(0x00FFFFFF), std::make_pair(0xFFFFFFu, 0xFFFu));
}

TEST(VideoArithmeticTest, VpidDecoding)
{
    // SMPTE ST 352 bytes 1 to 4 of the first link.
    struct Case
    {
        const char *name;
        std::array<uint8_t, 4> bytes;
        // In byte 2, bit 7 is the progressive transport, bit 6 the progressive picture and the low
        // four bits the rate: 0x46 is 0100 0110, so false, true, 6. Byte 3 gives the sampling in
        // its low bits and the colorimetry from bit 4 up: 0x20 is 0 and 2. Byte 4 gives the depth
        // code in its low bits and one more field in bits 3 and 4: 0x19 is 1 and 3.
        VpidFields fields;
        // The payload code decides which bit counts. 0x85 follows the transport bit, while 0x84
        // and 0x8A follow the picture bit: 0x8A with 0x86 has a progressive transport and is still
        // interlaced.
        bool interlaced;
        // True in the rows that are progressive and have sampling 0 and depth code 1; the others
        // each break one of these conditions.
        bool supported;
    };
    const Case cases[] = {
        {"1080p50 4:2:2 10-bit, level A",
         {0x89, 0xC9, 0x00, 0x01}, // payload; progressive transport and picture, rate 9; 4:2:2 Rec. 709; 10-bit
         {0x89, true, true, 9, 0, 0, 1, 0},
         false,
         true},
        {"1080i50 transport",
         {0x85, 0x49, 0x00, 0x01}, // transport interlaced: picture bit 6 does not count
         {0x85, false, true, 9, 0, 0, 1, 0},
         true,
         false},
        {"1080 level A, progressive picture",
         {0x84, 0x46, 0x20, 0x01}, // 0x84 reads the picture bit; colorimetry 2
         {0x84, false, true, 6, 0, 2, 1, 0},
         false,
         true},
        {"1080 dual link, interlaced picture",
         {0x8A, 0x86, 0x00, 0x01},
         {0x8A, true, false, 6, 0, 0, 1, 0},
         true,
         false},
        {"12-bit", {0x89, 0xC9, 0x00, 0x02}, {0x89, true, true, 9, 0, 0, 2, 0}, false, false},
        {"4:4:4", {0x89, 0xC9, 0x01, 0x01}, {0x89, true, true, 9, 1, 0, 1, 0}, false, false},
        {"byte 4 bits 3-4", {0x89, 0xCA, 0x10, 0x19}, {0x89, true, true, 10, 0, 1, 1, 3}, false, true},
    };
    for (const Case &c : cases) {
        const VpidFields fields = decodeVpid(true, c.bytes);
        EXPECT_EQ(fields, c.fields) << c.name;
        // The receiver's own inference is passed in as the opposite of the expected answer, so the
        // check holds only if a valid VPID overrides it.
        const bool interlaced = sdiInterlaced(true, true, fields, !c.interlaced);
        EXPECT_EQ(interlaced, c.interlaced) << c.name;
        EXPECT_EQ(vpidSupported(true, interlaced, fields), c.supported) << c.name;
    }

    // Not available: the values that say so; colorimetry 3.
    EXPECT_EQ(decodeVpid(false, {0x89, 0xC9, 0x20, 0x01}), VpidFields());
    EXPECT_EQ(VpidFields().colorimetry, 3);
    EXPECT_EQ(VpidFields().pictureRateCode, 255);
    // Validity: present without error, and a payload code.
    EXPECT_TRUE(isVpidValid(1, 0x89));
    // 5 keeps the present bit of 1 and adds bit 2, the error, which is enough to refuse the VPID.
    EXPECT_FALSE(isVpidValid(5, 0x89));
    EXPECT_FALSE(isVpidValid(0, 0x89));
    EXPECT_FALSE(isVpidValid(1, 0));
    // No VPID: the receiver's inference; unlocked: progressive.
    EXPECT_TRUE(sdiInterlaced(true, false, VpidFields(), true));
    EXPECT_FALSE(sdiInterlaced(true, false, VpidFields(), false));
    EXPECT_FALSE(sdiInterlaced(false, false, VpidFields(), true));
    // These bytes are supported in the first case of the table; here the missing lock alone
    // refuses them.
    EXPECT_FALSE(vpidSupported(false, false, decodeVpid(true, {0x89, 0xC9, 0x00, 0x01})));
}

TEST(VideoArithmeticTest, ProcAmpMappings)
{
    struct Case
    {
        int index;
        int32_t base;
        int32_t trim;
        float value;
    };
    const float pi = 3.1415927f;
    // Base and trim are added first, then scaled and clamped. Black level, highlights and shadows
    // map 100 to 0 and clamp to -1 to 1: 130 gives (130 - 100) / 100 = 0.3. Contrast is the sum /
    // 100 within 0 to 2, and hue is in degrees, held to 180 either way and turned into radians.
    const Case cases[] = {
        {ProcAmpSettings::BlackLevel, 100, 0, 0.0f},
        {ProcAmpSettings::BlackLevel, 130, 0, 0.3f},
        {ProcAmpSettings::BlackLevel, 130, -30, 0.0f},
        {ProcAmpSettings::BlackLevel, 0, 0, -1.0f},
        {ProcAmpSettings::BlackLevel, 201, 0, 1.0f},
        {ProcAmpSettings::Contrast, 250, 0, 2.0f},
        {ProcAmpSettings::Contrast, 0, 0, 0.0f},
        {ProcAmpSettings::Contrast, 150, 0, 1.5f},
        {ProcAmpSettings::Saturation, -20, 0, 0.0f},
        {ProcAmpSettings::Hue, 200, 0, pi},
        {ProcAmpSettings::Hue, -200, 0, -pi},
        {ProcAmpSettings::Hue, -179, 0, -179 * pi / 180},
        {ProcAmpSettings::Hue, 90, 0, 90 * pi / 180},
        {ProcAmpSettings::HighlightRed + 2, 50, 0, -0.5f},
        // base + trim beyond 32 bits clamps rather than wrapping
        {ProcAmpSettings::Contrast, INT32_MAX, 1, 2.0f},
        {ProcAmpSettings::ShadowRed, INT32_MIN, -1, -1.0f},
    };
    for (const Case &c : cases) {
        ProcAmpSettings settings;
        settings.setBase(c.index, c.base);
        settings.setTrim(c.index, c.trim);
        EXPECT_FLOAT_EQ(settings.value(c.index), c.value) << "index " << c.index << " " << c.base << " + " << c.trim;
    }
}

TEST(VideoArithmeticTest, ProcAmpCoefficientsMatchTheReference)
{
    for (const auto &c : VideoReference::procAmpCases) {
        ProcAmpSettings settings;
        for (int i = 0; i < ProcAmpSettings::Count; ++i) {
            settings.setBase(i, c.base[i]);
            settings.setTrim(i, c.trim[i]);
        }
        const ProcAmpSettings::Coefficients coefficients = settings.coefficients();
        for (int i = 0; i < 9; ++i) {
            // The reference inverts the matrix numerically: truncation may fall one step apart.
            EXPECT_NEAR(coefficients.matrix[i], c.matrix[i], 1)
                << "case " << (&c - VideoReference::procAmpCases) << " c" << i;
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(coefficients.offsets[i], c.offsets[i], 1) << "case " << (&c - VideoReference::procAmpCases);
    }
}

TEST(VideoArithmeticTest, ProcAmpEdgeCases)
{
    using Coefficients = ProcAmpSettings::Coefficients;
    ProcAmpSettings neutral;
    // 1024 stands for 1.0 in the matrix, so neutral settings give the identity with no offset.
    EXPECT_EQ(neutral.coefficients(), (Coefficients{{1024, 0, 0, 0, 1024, 0, 0, 0, 1024}, {0, 0, 0}}));

    ProcAmpSettings black;
    black.setBase(ProcAmpSettings::BlackLevel, 130);
    // Black level 0.3 lifts black by 0.3 / 3 = 0.1 and shrinks the gain to 0.9, which keeps white
    // at 1. 0.9 x 1024 = 921.6 is cut to 921, and a tenth of the 12-bit range to 409.
    EXPECT_EQ(black.coefficients(), (Coefficients{{921, 0, 0, 0, 921, 0, 0, 0, 921}, {409, 409, 409}}));
    // The sum is back at 100. The coefficients call above cleared the change marks, so this also
    // checks that a new trim alone leads to a fresh result.
    black.setTrim(ProcAmpSettings::BlackLevel, -30);
    EXPECT_EQ(black.coefficients(), neutral.coefficients());

    // No saturation: every output row is the luminance (0.2126, 0.7152, 0.0722) times its gains.
    ProcAmpSettings grey;
    grey.setBase(ProcAmpSettings::Saturation, 0);
    grey.setBase(ProcAmpSettings::HighlightRed + 1, 130); // green's gain 1 / 0.9
    const Coefficients luminance = grey.coefficients();
    const double luma[3] = {0.2126, 0.7152, 0.0722};
    const double gains[3] = {1, 1 / (1 - 0.3 / 3), 1};
    for (int out = 0; out < 3; ++out) {
        // The matrix is stored by input: entry 3 * in + out is the weight of one input in one
        // output. For green into green that is 0.7152 / 0.9 x 1024 = 813.7, cut to 813.
        for (int in = 0; in < 3; ++in)
            EXPECT_NEAR(luminance.matrix[3 * in + out], std::trunc(luma[in] * gains[out] * 1024), 1) << out << in;
    }
}

TEST(VideoArithmeticTest, ProcAmpChangeMarks)
{
    ProcAmpSettings settings;
    // New settings start with every parameter marked, so a first reader sees them all as changed.
    EXPECT_TRUE(settings.baseChanged().all());
    EXPECT_TRUE(settings.trimChanged().all());
    // Reading a value has a side effect: it clears the base and trim marks of that parameter, as
    // the next two checks show.
    EXPECT_FLOAT_EQ(settings.value(ProcAmpSettings::Contrast), 1.0f);
    EXPECT_FALSE(settings.baseChanged().test(ProcAmpSettings::Contrast));
    EXPECT_FALSE(settings.trimChanged().test(ProcAmpSettings::Contrast));
    // Called for its effect on the marks; it clears those of all the parameters at once.
    settings.coefficients();
    EXPECT_TRUE(settings.baseChanged().none());
    EXPECT_TRUE(settings.trimChanged().none());

    settings.setBase(ProcAmpSettings::Hue, 0); // unchanged: not marked
    settings.setTrim(ProcAmpSettings::Hue, 0);
    EXPECT_TRUE(settings.baseChanged().none());
    EXPECT_TRUE(settings.trimChanged().none());
    settings.setBase(ProcAmpSettings::Hue, 45);
    settings.setTrim(ProcAmpSettings::Saturation, 10);
    // The bit number is the parameter index. Both mark checks have to come before value() below,
    // which would clear the saturation mark.
    EXPECT_EQ(settings.baseChanged().to_ulong(), 1ul << ProcAmpSettings::Hue);
    EXPECT_EQ(settings.trimChanged().to_ulong(), 1ul << ProcAmpSettings::Saturation);
    EXPECT_FLOAT_EQ(settings.value(ProcAmpSettings::Saturation), 1.1f);
    EXPECT_EQ(settings.base(ProcAmpSettings::Hue), 45);
    EXPECT_EQ(settings.trim(ProcAmpSettings::Saturation), 10);

    settings.clearTrims();
    // clearTrims marks every trim, even those that were 0 already, unlike setTrim with an
    // unchanged number.
    EXPECT_TRUE(settings.trimChanged().all());
    EXPECT_FLOAT_EQ(settings.value(ProcAmpSettings::Saturation), 1.0f);
    EXPECT_EQ(settings.trim(ProcAmpSettings::Saturation), 0);

    // An index outside 0 to 9 is reported and changes nothing.
    ::testing::internal::CaptureStderr();
    settings.setBase(10, 5);
    settings.setTrim(-1, 5);
    EXPECT_EQ(settings.value(10), 0.0f);
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("Logic error: proc amp parameter index 10"), std::string::npos) << messages;
    EXPECT_TRUE(settings.baseChanged().test(ProcAmpSettings::Hue));
    // Hue is the one base mark left: reading it through base() did not clear it, and the refused
    // index 10 added none.
    EXPECT_EQ(settings.baseChanged().count(), 1u);
}

TEST(VideoArithmeticTest, SdiRxMicrocodeFile)
{
    std::vector<uint16_t> words(SdiRxMicrocode::WordCount);
    // The multiplier is odd, so no two of the words are equal modulo 65536 and a swapped, shifted
    // or lost word shows up in the comparison.
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = uint16_t(i * 0x9E37 + 0x1234);
    const std::vector<uint8_t> file = SdiRxMicrocode::encode(words);
    // The size adds up to 8 header bytes (magic 4, version 2, word count 2), 1927 x 2 = 3854 bytes
    // of words and a 4-byte checksum, 3866 in all.
    ASSERT_EQ(file.size(), SdiRxMicrocode::FileBytes);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "SRXM");
    EXPECT_EQ(file[4], 1); // version, little-endian
    EXPECT_EQ(file[6], SdiRxMicrocode::WordCount & 0xFF);
    EXPECT_EQ(file[7], SdiRxMicrocode::WordCount >> 8);

    std::vector<uint16_t> decoded;
    std::string error;
    ASSERT_TRUE(SdiRxMicrocode::decode(file.data(), file.size(), decoded, error)) << error;
    EXPECT_EQ(decoded, words);

    struct Damage
    {
        const char *name;
        // Offset 100 lies in the low byte of word (100 - 8) / 2 = 46. Damage to a header field
        // must be reported as that field, not as a checksum mismatch.
        size_t offset; // byte flipped; FileBytes: the file cut by one byte
        const char *error;
    };
    const Damage damages[] = {
        {"magic", 0, "not an SDI receiver microcode file"},
        {"version", 4, "format version"},
        {"word count", 6, "words, not 1927"},
        {"a word", 100, "checksum mismatch"},
        {"the checksum", SdiRxMicrocode::FileBytes - 1, "checksum mismatch"},
        {"length", SdiRxMicrocode::FileBytes, "size 3865 bytes"},
    };
    for (const Damage &d : damages) {
        std::vector<uint8_t> bad = file;
        if (d.offset == SdiRxMicrocode::FileBytes)
            bad.pop_back();
        else
            bad[d.offset] ^= 0x01;
        // Fresh for each case, to show that a refused file leaves no partly decoded words behind.
        std::vector<uint16_t> none;
        error.clear();
        EXPECT_FALSE(SdiRxMicrocode::decode(bad.data(), bad.size(), none, error)) << d.name;
        EXPECT_NE(error.find(d.error), std::string::npos) << d.name << ": " << error;
        EXPECT_TRUE(none.empty()) << d.name;
    }

    // Through a file; a longer file is refused too.
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/sdi_rx.mcode";
    // The stream is a temporary: it is closed, and the bytes written out, at the end of this
    // statement, before load opens the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(file.data()), long(file.size()));
    EXPECT_TRUE(SdiRxMicrocode::load(path, decoded));
    // Appends one zero byte, which makes 3866 + 1 = 3867 bytes, the size named in the message
    // below.
    std::ofstream(path, std::ios::binary | std::ios::app).put(0);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(SdiRxMicrocode::load(path, decoded));
    EXPECT_FALSE(SdiRxMicrocode::load(dir.path().toStdString() + "/missing", decoded));
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("refused: size 3867 bytes"), std::string::npos) << messages;
    EXPECT_NE(messages.find("missing cannot be opened"), std::string::npos) << messages;
}

TEST(VideoArithmeticTest, SdiRxLoadTable)
{
    std::vector<uint16_t> words(SdiRxMicrocode::WordCount);
    // The words count up from 0x9000 to 0x9786 without wrapping, so a value in the table tells
    // which word it came from.
    std::iota(words.begin(), words.end(), uint16_t(0x9000));
    const std::vector<SdiRxEntry> table = SdiRxMicrocode::loadTable(words);
    // 2 entries before the words, 1927 words and 5 entries after them.
    ASSERT_EQ(table.size(), 1934u);
    // Takes entry numbers from 1, so entry n is table[n - 1].
    auto entry = [&](size_t n) { return std::make_pair(table[n - 1].address, table[n - 1].value); };
    using Pair = std::pair<uint16_t, uint16_t>;
    EXPECT_EQ(entry(1), Pair(0x0059, 0x0501));
    EXPECT_EQ(entry(2), Pair(0x0051, 0x0301));
    EXPECT_EQ(entry(3), Pair(0x6480, 0x9000));
    // The last word: its address is 0x6480 + 1926 = 0x6C06, so the addresses rise by one per word.
    EXPECT_EQ(entry(1929), Pair(0x6C06, uint16_t(0x9000 + 1926)));
    // Passes on the address at which the words begin; the two entries after it write 1 and then 0
    // to the same register, so their order matters.
    EXPECT_EQ(entry(1930), Pair(0x000D, 0x6480));
    EXPECT_EQ(entry(1931), Pair(0x0002, 0x0001));
    EXPECT_EQ(entry(1932), Pair(0x0002, 0x0000));
    // The last two entries return to the registers of the first two and write the same values with
    // bit 0 cleared.
    EXPECT_EQ(entry(1933), Pair(0x0059, 0x0500));
    EXPECT_EQ(entry(1934), Pair(0x0051, 0x0300));
}
