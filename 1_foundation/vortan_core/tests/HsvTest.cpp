#include "vortan_core/Hsv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

namespace {

struct Triple
{
    uint32_t a, b, c;
};

bool operator==(const Triple &x, const Triple &y)
{
    return x.a == y.a && x.b == y.b && x.c == y.c;
}

std::ostream &operator<<(std::ostream &os, const Triple &t)
{
    return os << "(" << t.a << ", " << t.b << ", " << t.c << ")";
}

using Conversion = void (*)(uint32_t, uint32_t, uint32_t, uint32_t &, uint32_t &, uint32_t &);

Triple convert(Conversion f, uint32_t a, uint32_t b, uint32_t c)
{
    Triple out{};
    f(a, b, c, out.a, out.b, out.c);
    return out;
}

// A reference in double precision: hue in (0, 1] (red is a full turn), saturation, value.
void referenceHsv(double r, double g, double b, double &h, double &s, double &v)
{
    v = std::max({r, g, b});
    const double d = v - std::min({r, g, b});
    s = v > 0 ? d / v : 0;
    h = 0;
    if (d == 0)
        return;
    if (v == r)
        h = (g - b) / d;
    else if (v == g)
        h = 2 + (b - r) / d;
    else
        h = 4 + (r - g) / d;
    if (h <= 0)
        h += 6;
    h /= 6;
}

double turnDistance(double a, double b)
{
    const double d = std::fabs(a - b) - std::floor(std::fabs(a - b));
    return std::min(d, 1 - d);
}

TEST(HsvTest, FloatingPointExamples)
{
    struct Case
    {
        float r, g, b;
        float h, s, v;
    } cases[] = {
        {1, 0, 0, 1, 1, 1}, // pure red is a full turn
        {2, 0, 0, 1, 1, 1}, // channels above 1 count as 1
        {1, 1, 0, 1.0f / 6, 1, 1},
        {0, 1, 0, 2.0f / 6, 1, 1},
        {0, 1, 1, 3.0f / 6, 1, 1},
        {0, 0, 1, 4.0f / 6, 1, 1},
        {1, 0, 1, 5.0f / 6, 1, 1},
        {1, 0.5f, 0, 1.0f / 12, 1, 1},
        {1, 0, 0.5f, 11.0f / 12, 1, 1},
        {0.5f, 1, 0, 1.5f / 6, 1, 1},
        {0, 1, 0.5f, 2.5f / 6, 1, 1},
        {0, 0.5f, 1, 3.5f / 6, 1, 1},
        {0.5f, 0, 1, 4.5f / 6, 1, 1},
        {0.5f, 0.5f, 0.5f, 0, 0, 0.5f},
        {0, 0, 0, 0, 0, 0},
        {0.8f, 0.4f, 0.2f, 1.0f / 18, 0.75f, 0.8f},
    };
    for (const Case &c : cases) {
        float h, s, v;
        rgbToHsv(c.r, c.g, c.b, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-6) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(s, c.s, 1e-6) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(v, c.v, 1e-6) << c.r << " " << c.g << " " << c.b;

        // And back, when the hue means something.
        float r, g, b;
        hsvToRgb(h, s, v, r, g, b);
        EXPECT_NEAR(r, std::min(c.r, 1.0f), 1e-6);
        EXPECT_NEAR(g, std::min(c.g, 1.0f), 1e-6);
        EXPECT_NEAR(b, std::min(c.b, 1.0f), 1e-6);
    }
}

TEST(HsvTest, FloatingPointToRgb)
{
    float r1, g1, b1, r2, g2, b2;
    hsvToRgb(1.25f, 0.6f, 0.9f, r1, g1, b1);
    hsvToRgb(0.25f, 0.6f, 0.9f, r2, g2, b2);
    EXPECT_FLOAT_EQ(r1, r2);
    EXPECT_FLOAT_EQ(g1, g2);
    EXPECT_FLOAT_EQ(b1, b2);
    hsvToRgb(-0.75f, 0.6f, 0.9f, r1, g1, b1);
    EXPECT_NEAR(r1, r2, 1e-6);
    EXPECT_NEAR(g1, g2, 1e-6);
    EXPECT_NEAR(b1, b2, 1e-6);

    hsvToRgb(0.3f, 0.0f, 0.4f, r1, g1, b1);
    EXPECT_FLOAT_EQ(r1, 0.4f);
    EXPECT_FLOAT_EQ(g1, 0.4f);
    EXPECT_FLOAT_EQ(b1, 0.4f);

    // A hue a hair below a whole turn rounds to 6 sixths: it is red, not the sixth sector.
    // A hue that is not a number is red too rather than undefined.
    for (float hue : {-1e-10f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        hsvToRgb(hue, 1.0f, 1.0f, r1, g1, b1);
        EXPECT_EQ(r1, 1.0f) << hue;
        EXPECT_EQ(g1, 0.0f) << hue;
        EXPECT_EQ(b1, 0.0f) << hue;
    }

    hueSaturationToRgb(4.0f / 6, 0.5f, r1, g1, b1);
    EXPECT_FLOAT_EQ(r1, 0.5f);
    EXPECT_FLOAT_EQ(g1, 0.5f);
    EXPECT_FLOAT_EQ(b1, 1.0f);

    EXPECT_EQ(minOf2(0.3f, -0.2f), -0.2f);
    EXPECT_EQ(minOf3(0.3f, 0.7f, 0.1f), 0.1f);
    EXPECT_EQ(minOf3(0.0f, 0.7f, 0.1f), 0.0f);
}

// Against a double-precision reference, in both directions, over random colours.
TEST(HsvTest, FloatingPointMatchesReference)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 20000; ++i) {
        const float r = unit(rng), g = unit(rng), b = unit(rng);
        float h, s, v;
        rgbToHsv(r, g, b, h, s, v);
        double rh, rs, rv;
        referenceHsv(r, g, b, rh, rs, rv);
        ASSERT_NEAR(s, rs, 1e-5);
        ASSERT_NEAR(v, rv, 1e-7);
        if (rs > 1e-3) {
            ASSERT_LT(turnDistance(h, rh), 1e-4) << r << " " << g << " " << b;
        }
        float r2, g2, b2;
        hsvToRgb(h, s, v, r2, g2, b2);
        ASSERT_NEAR(r2, r, 2e-6);
        ASSERT_NEAR(g2, g, 2e-6);
        ASSERT_NEAR(b2, b, 2e-6);
    }
}

TEST(HsvTest, FixedPointPrimaries)
{
    struct Case
    {
        Triple rgb8;
        Triple hsv16; // rgb8ToHsv16
        Triple hsv20; // rgb8ToHsv20
        Triple rgb16; // the colour with 1.0 = 65536
        Triple hsv16t; // rgb16ToHsv16
    } cases[] = {
        {{255, 0, 0}, {65536, 65536, 65536}, {1048576, 1048576, 1048576}, {65536, 0, 0}, {65536, 65536, 65536}},
        {{255, 255, 0}, {10923, 65536, 65536}, {174763, 1048576, 1048576}, {65536, 65536, 0}, {10922, 65536, 65536}},
        {{0, 255, 0}, {21845, 65536, 65536}, {349525, 1048576, 1048576}, {0, 65536, 0}, {21845, 65536, 65536}},
        {{0, 255, 255}, {32768, 65536, 65536}, {524288, 1048576, 1048576}, {0, 65536, 65536}, {32768, 65536, 65536}},
        {{0, 0, 255}, {43691, 65536, 65536}, {699051, 1048576, 1048576}, {0, 0, 65536}, {43690, 65536, 65536}},
        {{255, 0, 255}, {54613, 65536, 65536}, {873813, 1048576, 1048576}, {65536, 0, 65536}, {54613, 65536, 65536}},
        {{255, 255, 255}, {0, 0, 65536}, {0, 0, 1048576}, {65536, 65536, 65536}, {0, 0, 65536}},
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        // Inputs above 255 (or 1.0) count as 255 (or 1.0).
        {{1000, 0, 0}, {65536, 65536, 65536}, {1048576, 1048576, 1048576}, {70000, 0, 0}, {65536, 65536, 65536}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(convert(rgb8ToHsv16, c.rgb8.a, c.rgb8.b, c.rgb8.c), c.hsv16) << c.rgb8;
        EXPECT_EQ(convert(rgb8ToHsv20, c.rgb8.a, c.rgb8.b, c.rgb8.c), c.hsv20) << c.rgb8;
        EXPECT_EQ(convert(rgb16ToHsv16, c.rgb16.a, c.rgb16.b, c.rgb16.c), c.hsv16t) << c.rgb16;
    }
}

TEST(HsvTest, FixedPointToRgb)
{
    struct Case
    {
        Triple hsv16;
        Triple rgb8;
        Triple rgb16;
    } cases[] = {
        {{0, 65536, 65536}, {255, 0, 0}, {65536, 0, 0}},
        {{65536, 65536, 65536}, {255, 0, 0}, {65536, 0, 0}}, // a full turn is red again
        {{10923, 65536, 65536}, {255, 255, 0}, {65534, 65536, 0}},
        {{21845, 65536, 65536}, {0, 255, 0}, {2, 65536, 0}},
        {{43691, 65536, 65536}, {0, 0, 255}, {2, 0, 65536}},
        {{0, 65536, 32768}, {128, 0, 0}, {32768, 0, 0}},
        {{12345, 0, 65536}, {255, 255, 255}, {65536, 65536, 65536}},
        {{12345, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{0, 32768, 65536}, {255, 127, 127}, {65536, 32768, 32768}},
        // Hue uses its low 16 bits; saturation and value above 1.0 count as 1.0.
        {{65536 * 3 + 10923, 65536, 65536}, {255, 255, 0}, {65534, 65536, 0}},
        {{0, 70000, 90000}, {255, 0, 0}, {65536, 0, 0}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(convert(hsv16ToRgb8, c.hsv16.a, c.hsv16.b, c.hsv16.c), c.rgb8) << c.hsv16;
        EXPECT_EQ(convert(hsv16ToRgb16, c.hsv16.a, c.hsv16.b, c.hsv16.c), c.rgb16) << c.hsv16;
    }
}

// Every 8-bit colour comes back within one step through the 16-bit hexcone.
TEST(HsvTest, Rgb8RoundTripWithinOneStep)
{
    for (uint32_t r = 0; r < 256; ++r)
        for (uint32_t g = 0; g < 256; ++g)
            for (uint32_t b = 0; b < 256; ++b) {
                const Triple hsv = convert(rgb8ToHsv16, r, g, b);
                ASSERT_LE(hsv.a, 65536u);
                ASSERT_LE(hsv.b, 65536u);
                ASSERT_LE(hsv.c, 65536u);
                const Triple back = convert(hsv16ToRgb8, hsv.a, hsv.b, hsv.c);
                ASSERT_LE(std::abs(int(back.a) - int(r)), 1) << Triple{r, g, b} << " via " << hsv;
                ASSERT_LE(std::abs(int(back.b) - int(g)), 1) << Triple{r, g, b} << " via " << hsv;
                ASSERT_LE(std::abs(int(back.c) - int(b)), 1) << Triple{r, g, b} << " via " << hsv;
            }
}

// HSV to RGB to HSV in the 16-bit members, where hue and saturation are well defined (saturation
// and value at least a quarter): value exactly, hue and saturation within a few steps.
TEST(HsvTest, Hsv16RoundTripWithinTheFixedPointStep)
{
    for (uint32_t h = 0; h < 65536; h += 97)
        for (uint32_t s = 16384; s <= 65536; s += 1021)
            for (uint32_t v = 16384; v <= 65536; v += 1021) {
                const Triple rgb = convert(hsv16ToRgb16, h, s, v);
                const Triple back = convert(rgb16ToHsv16, rgb.a, rgb.b, rgb.c);
                const int hueSteps = std::abs(int(back.a % 65536) - int(h));
                ASSERT_LE(std::min(hueSteps, 65536 - hueSteps), 4) << Triple{h, s, v} << " via " << rgb;
                ASSERT_LE(std::abs(int(back.b) - int(s)), 4) << Triple{h, s, v} << " via " << rgb;
                ASSERT_EQ(back.c, v) << Triple{h, s, v} << " via " << rgb;
            }
}

// The 20-bit member keeps every 8-bit colour close to the exact hexcone.
TEST(HsvTest, Rgb8ToHsv20MatchesReference)
{
    for (uint32_t r = 0; r < 256; r += 3)
        for (uint32_t g = 0; g < 256; g += 5)
            for (uint32_t b = 0; b < 256; ++b) {
                const Triple hsv = convert(rgb8ToHsv20, r, g, b);
                double rh, rs, rv;
                referenceHsv(r / 255.0, g / 255.0, b / 255.0, rh, rs, rv);
                ASSERT_NEAR(hsv.c / 1048576.0, rv, 1.0 / 1048576) << Triple{r, g, b};
                ASSERT_NEAR(hsv.b / 1048576.0, rs, 16.0 / 1048576) << Triple{r, g, b};
                if (rs > 0) {
                    ASSERT_LT(turnDistance(hsv.a / 1048576.0, rh), 32.0 / 1048576) << Triple{r, g, b};
                }
            }
}

// The picker's names, case by case through the hexcone's branches (hue in turns).
TEST(HsvTest, HsiBranches)
{
    struct Case
    {
        float red, green, blue;
        float hue, saturation, intensity;
    };
    const Case cases[] = {
        {1, 0, 0, 1, 1, 1}, // red largest, green = blue: (5 + nb) / 6
        {1, 0.5f, 0, 1.0f / 12, 1, 1}, // red largest, green above blue: (1 - ng) / 6
        {1, 0, 0.5f, 11.0f / 12, 1, 1}, // red largest, blue above green: (5 + nb) / 6
        {0.5f, 0, 1, 9.0f / 12, 1, 1}, // blue largest, red above green: (5 - nr) / 6
        {0.5f, 1, 0, 3.0f / 12, 1, 1}, // green largest, red above blue: (1 + nr) / 6
        {0, 1, 0.5f, 5.0f / 12, 1, 1}, // green largest, blue above red: (3 - nb) / 6
        {0, 0.5f, 1, 7.0f / 12, 1, 1}, // blue largest, green above red: (3 + ng) / 6
        {0.5f, 0.5f, 0.5f, 0, 0, 0.5f}, // grey: no hue
        {0, 0, 0, 0, 0, 0}, // black
        {2, 0, 0, 1, 1, 1}, // above 1 is taken as 1
        {0.5f, 0.25f, 0.25f, 1, 0.5f, 0.5f}, // half saturated
    };
    for (const Case &c : cases) {
        float hue = -1, saturation = -1, intensity = -1;
        rgbToHsi(c.red, c.green, c.blue, hue, saturation, intensity);
        EXPECT_NEAR(hue, c.hue, 1e-6) << c.red << "," << c.green << "," << c.blue;
        EXPECT_NEAR(saturation, c.saturation, 1e-6) << c.red << "," << c.green << "," << c.blue;
        EXPECT_NEAR(intensity, c.intensity, 1e-6) << c.red << "," << c.green << "," << c.blue;
    }
    float r = 0, g = 0, b = 0;
    hsiToRgb(0.25f, 0.5f, 0.8f, r, g, b); // sextant 1 at its middle: (0.5, 1, 0) shaded
    EXPECT_NEAR(r, 0.6f, 1e-6);
    EXPECT_NEAR(g, 0.8f, 1e-6);
    EXPECT_NEAR(b, 0.4f, 1e-6);
}

TEST(HsvTest, HsiRoundTripOverAGrid)
{
    for (int ri = 0; ri <= 16; ++ri)
        for (int gi = 0; gi <= 16; ++gi)
            for (int bi = 0; bi <= 16; ++bi) {
                const float red = ri / 16.0f, green = gi / 16.0f, blue = bi / 16.0f;
                float hue = 0, saturation = 0, intensity = 0, r = 0, g = 0, b = 0;
                rgbToHsi(red, green, blue, hue, saturation, intensity);
                hsiToRgb(hue, saturation, intensity, r, g, b);
                ASSERT_NEAR(r, red, 1e-5) << ri << "," << gi << "," << bi;
                ASSERT_NEAR(g, green, 1e-5) << ri << "," << gi << "," << bi;
                ASSERT_NEAR(b, blue, 1e-5) << ri << "," << gi << "," << bi;
            }
}

} // namespace
