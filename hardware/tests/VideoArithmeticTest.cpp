// The arithmetic of the FPGA video blocks, without any register: the proc amp settings against the
// independent numpy reference of video_reference.py (VideoReference.h).

#include "VideoReference.h"
#include "hardware/ProcAmpSettings.h"

#include <gtest/gtest.h>

#include <cmath>

using Hardware::ProcAmpSettings;

// Base and trim are added, the sum is clamped to the parameter's range and then scaled. Black
// level, highlights and shadows give (sum - 100) / 100 within -1 to 1, so 130 becomes 0.3 and 201
// stops at 1. Contrast gives sum / 100 within 0 to 2. Hue is clamped to 180 degrees either way and
// turned into radians.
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
    // Every parameter is set in each case, so no default value takes part in the comparison.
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
    // Matrix entries are fixed-point numbers with 1024 for 1.0, so neutral settings give the
    // identity matrix and no offsets.
    EXPECT_EQ(neutral.coefficients(), (Coefficients{{1024, 0, 0, 0, 1024, 0, 0, 0, 1024}, {0, 0, 0}}));

    ProcAmpSettings black;
    black.setBase(ProcAmpSettings::BlackLevel, 130);
    // The diagonal is 0.9 * 1024 = 921.6 with the fraction cut off, not rounded up to 922.
    EXPECT_EQ(black.coefficients(), (Coefficients{{921, 0, 0, 0, 921, 0, 0, 0, 921}, {409, 409, 409}}));
    black.setTrim(ProcAmpSettings::BlackLevel, -30);
    // The trim brings the sum back to 100, so the result must follow the new sum and not the
    // coefficients computed before.
    EXPECT_EQ(black.coefficients(), neutral.coefficients());

    // No saturation: every output row is the luminance (0.2126, 0.7152, 0.0722) times its gains.
    ProcAmpSettings grey;
    grey.setBase(ProcAmpSettings::Saturation, 0);
    grey.setBase(ProcAmpSettings::HighlightRed + 1, 130); // green's gain 1 / 0.9
    const Coefficients luminance = grey.coefficients();
    const double luma[3] = {0.2126, 0.7152, 0.0722};
    // 130 maps to 0.3, a third of which is 0.1, so green is divided by 0.9 and gains about 1.111.
    const double gains[3] = {1, 1 / (1 - 0.3 / 3), 1};
    for (int out = 0; out < 3; ++out) {
        // The input picks the group of three and the output the place within it. Green to green is
        // entry 4: 0.7152 / 0.9 * 1024 = 813.7, truncated to 813.
        for (int in = 0; in < 3; ++in)
            EXPECT_NEAR(luminance.matrix[3 * in + out], std::trunc(luma[in] * gains[out] * 1024), 1) << out << in;
    }
}

// Follows the change marks through their life: a new object has all of them set, reading a value
// or the coefficients clears them, and a setter sets one again only when the number differs.
TEST(VideoArithmeticTest, ProcAmpChangeMarks)
{
    ProcAmpSettings settings;
    EXPECT_TRUE(settings.baseChanged().all());
    EXPECT_TRUE(settings.trimChanged().all());
    // Reading one value clears both the base and the trim mark of that parameter and leaves the
    // others.
    EXPECT_FLOAT_EQ(settings.value(ProcAmpSettings::Contrast), 1.0f);
    EXPECT_FALSE(settings.baseChanged().test(ProcAmpSettings::Contrast));
    EXPECT_FALSE(settings.trimChanged().test(ProcAmpSettings::Contrast));
    // Called only for its side effect: computing the coefficients uses every parameter and so
    // clears every mark.
    settings.coefficients();
    EXPECT_TRUE(settings.baseChanged().none());
    EXPECT_TRUE(settings.trimChanged().none());

    settings.setBase(ProcAmpSettings::Hue, 0); // unchanged: not marked
    settings.setTrim(ProcAmpSettings::Hue, 0);
    EXPECT_TRUE(settings.baseChanged().none());
    EXPECT_TRUE(settings.trimChanged().none());
    settings.setBase(ProcAmpSettings::Hue, 45);
    settings.setTrim(ProcAmpSettings::Saturation, 10);
    EXPECT_EQ(settings.baseChanged().to_ulong(), 1ul << ProcAmpSettings::Hue);
    EXPECT_EQ(settings.trimChanged().to_ulong(), 1ul << ProcAmpSettings::Saturation);
    EXPECT_FLOAT_EQ(settings.value(ProcAmpSettings::Saturation), 1.1f);
    // base() and trim() return the stored numbers without clearing a mark, so Hue still counts as
    // changed at the end of the test.
    EXPECT_EQ(settings.base(ProcAmpSettings::Hue), 45);
    EXPECT_EQ(settings.trim(ProcAmpSettings::Saturation), 10);

    settings.clearTrims();
    // Every trim is marked, including those that were zero already.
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
    // Hue is the one base mark left, so the refused index 10 has marked nothing.
    EXPECT_EQ(settings.baseChanged().count(), 1u);
}
